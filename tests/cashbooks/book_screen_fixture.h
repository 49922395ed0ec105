#pragma once
// A book screen run headless on the installed 2026 data tree: the accounts
// of the chart, the supervisor code, a book opened as the accounting menu
// opens it, and the rows of a book read back by another station.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "core/codes.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks::testing {

// The bar's first item with an empty filter form (the from-date alone,
// then to-date, account, text and flag).
inline const std::string kAll = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

inline const std::vector<int> kSupervisor{'c', 'h', 'e', 'f', '2', '0', '2', '4'};

class ScreenTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    cs.st.g.P_SVC = core::legacy_form(kSupervisor);
    cs.hs.clock.set_local({2026, 5, 20, 9, 0, 0});
    db::WorkArea* codes = core::open_table(cs.st, {"BH_CODES"});
    ASSERT_NE(codes, nullptr);
    for (const auto& [code, art] : {std::pair{"1200", "BANK"}, std::pair{"4400", "MIETE"}, std::pair{"8400", "ERLOESE"}}) {
      ASSERT_TRUE(codes->append_blank());
      codes->set_text("CODE", code);
      codes->set_text("ART", art);
      codes->commit();
      codes->unlock();
    }
    cs.st.areas.close_all();
  }

  // Opens the book as the accounting menu does and runs its screen with
  // `keys`; the screen as shown when they ran out (or when it ended).
  pelora::testing::ScreenText run(const OpenBook& b, std::string_view keys) {
    EXPECT_TRUE(KASSE_OP(cs.st, b.KASSE, b.X_JAHR, b.area));
    cs.hs.type(keys);
    try {
      if (b.X_MENU <= 4) BH_K(cs.st, b);
      else BH_X(cs.st, b);
      ended = true;
    } catch (const console::ScriptExhausted&) {
      ended = false;
    }
    auto s = shown();
    cs.st.areas.close_all();
    return s;
  }

  db::WorkArea& open(std::string_view prefix, std::string_view year = "2026", int area = kBookArea) {
    EXPECT_TRUE(KASSE_OP(cs.st, prefix, year, area));
    return cs.st.areas.area(area);
  }

  // "field|field" per row of a book, deleted rows with a leading "*".
  std::vector<std::string> rows(std::string_view name, const std::vector<std::string>& fields) {
    core::testing::OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, name, db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    std::vector<std::string> out;
    for (a.go_top(); !a.eof(); a.skip()) {
      std::string line = a.deleted() ? "*" : "";
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += "|";
        const expr::Value v = a.get(fields[i]);
        if (v.is_number()) {
          std::ostringstream n;
          n << v.number();
          line += n.str();
        } else if (v.is_date()) {
          line += text::to_dtoc(v.date());
        } else {
          line += std::string(text::rtrim(v.text()));
        }
      }
      out.push_back(line);
    }
    return out;
  }

  static OpenBook box(int n) { return {1, box_prefix(n), "2026", kBookArea, ""}; }
  static OpenBook agency(std::string code) { return {5, agency_prefix(code), "2026", kBookArea, code}; }
  static OpenBook cash() { return {7, std::string(kCashPrefix), "2026", kCashArea, ""}; }
  static OpenBook cheques() { return {8, std::string(kChequePrefix), "2026", kChequeArea, ""}; }

  bool ended = false;
};

}  // namespace pelora::cashbooks::testing

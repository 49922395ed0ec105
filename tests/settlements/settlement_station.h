#pragma once
// A logged-in headless station on a fixture year of settlements.

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <filesystem>
#include <initializer_list>

#include "../core/core_fixture.h"
#include "core/globals.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::settlements::testing {

using core::testing::CoreStation;

// A logged-in station of variant `variant` on a fixture year 2026: agency
// 011 with three lines (one cancelled), a credit and a price difference,
// agency 012 with one line, and agency settlement 5 of 011 (direct
// collection) with its one line.
struct SettlementStation {
  explicit SettlementStation(std::string_view script, std::string_view variant = "V2") : cs(script) {
    core::testing::install_sample(cs.st);
    core::Globals& g = cs.st.g;
    g.P_LANG = "DE";
    g.P_VERSION = std::string(variant);
    g.P_JAHR = "2026";
    g.P_BC_NR = 1;
    g.P_BENUTZER = "ANNA";
    for (int n = 1; n <= 20; ++n) g.B(n) = true;
    core::set_directories(g);
    core::set_year_names(g);
    core::set_user_names(g);
    cs.st.apply_directories();

    // Opened with their indexes, so that seeks and sorts find the lines.
    EXPECT_NE(core::open_table(cs.st, {"PL_"}), nullptr);
    line([](db::WorkArea& a) {
      a.set_text("AGT_CODE", "011");
      a.set_text("NAME", "MEIER");
      a.set_num("BCH_NR", 101);
      a.set_num("VK_PRS", 100.40);
      a.set_num("RECH_NR", 101);
      a.set_num("LST_PRS", 110.00);
      a.set_num("AGT_PROVX", 8.00);
      a.set_num("RCKERST1", 12.50);
    });
    line([](db::WorkArea& a) {
      a.set_text("AGT_CODE", "011");
      a.set_text("NAME", "SCHULZ");
      a.set_num("BCH_NR", 102);
      a.set_num("VK_PRS", 100.30);
      a.set_num("RECH_NR", 102);
      a.set_num("PRS_DIF2", 0.30);
    });
    line([](db::WorkArea& a) {
      a.set_text("AGT_CODE", "011");
      a.set_text("NAME", "STORNIERT");
      a.set_text("BEMERKUNG", "STORNO");
      a.set_num("VK_PRS", 500.00);
    });
    line([](db::WorkArea& a) {
      a.set_text("AGT_CODE", "012");
      a.set_text("NAME", "FREMD");
      a.set_num("VK_PRS", 77.00);
    });
    line([](db::WorkArea& a) {
      a.set_text("AGT_CODE", "011");
      a.set_text("NAME", "ALTLINIE");
      a.set_text("BEZ_KND", "+");
      a.set_text("DI_AGT", "J");
      a.set_num("ABR_A_NR", 5);
      a.set_num("AGT_PROVX", 20.00);
      a.set_num("AGT_MWST", 3.80);
      a.set_num("RCKERST1", 4.00);
      a.set_num("RCK_ANR1", 5);
    });
    cs.st.areas.close(1);
    EXPECT_NE(core::open_table(cs.st, {"ABRA"}), nullptr);
    db::WorkArea& abra = cs.st.areas.area(11);
    EXPECT_TRUE(abra.append_blank());
    abra.set_num("ABR_A_NR", 5);
    abra.set_text("AGT_CODE", "011");
    abra.set_text("DI_AGT", "J");
    abra.set_num("BETRAG", 23.80);
    abra.unlock();
    cs.st.areas.close(11);
    // Invoices of MEIER's and SCHULZ's bookings; SCHULZ's already noted
    // settlement 12.
    EXPECT_NE(core::open_table(cs.st, {"RECH"}), nullptr);
    db::WorkArea& rech = cs.st.areas.area(10);
    for (const auto& [bch, remark] : {std::pair{101, ""}, std::pair{102, "AGT-ABR-NR:12,"}}) {
      EXPECT_TRUE(rech.append_blank());
      rech.set_num("BCH_NR", bch);
      rech.set_num("RECH_NR", bch);
      rech.set_text("BEMERKUNG", remark);
      rech.unlock();
    }
    cs.st.areas.close(10);
  }

  // The rows of a table of the data directory, read afresh: the given
  // fields, right-trimmed, joined by "|"; a row marked deleted starts "*".
  std::vector<std::string> rows(std::string_view file, std::initializer_list<std::string_view> fields) {
    CoreStation other(cs, "");
    std::vector<std::string> out;
    const auto path = cs.st.data_dir() / (std::string(file) + ".DBF");
    if (!std::filesystem::exists(path)) return out;
    EXPECT_TRUE(other.st.areas.use_file(1, path, db::OpenMode::Shared));
    db::WorkArea& a = other.st.areas.area(1);
    for (a.go_top(); !a.eof(); a.skip()) {
      std::string r = a.deleted() ? "*" : "";
      bool first = true;
      for (std::string_view f : fields) {
        if (!first) r += "|";
        first = false;
        const expr::Value v = a.get(f);
        if (v.is_number())  // whole numbers without decimals
          r += text::str_trimmed(v.number(), v.number() == static_cast<double>(static_cast<long long>(v.number())) ? 0 : 2);
        else
          r += std::string(text::rtrim(v.text()));
      }
      out.push_back(r);
    }
    return out;
  }

  void line(const std::function<void(db::WorkArea&)>& fill) {
    db::WorkArea& a = cs.st.areas.area(1);
    EXPECT_TRUE(a.append_blank());
    a.set_text("BEZ_KND", "-");
    a.set_text("BEZ_VER", "-");
    fill(a);
    a.unlock();
  }

  // The passenger line of that name, read afresh.
  std::string field_of(std::string_view name, std::string_view field) {
    CoreStation other(cs, "");
    EXPECT_TRUE(other.st.areas.use_file(1, cs.st.data_dir() / "PL_2026.DBF", db::OpenMode::Shared));
    db::WorkArea& a = other.st.areas.area(1);
    for (a.go_top(); !a.eof(); a.skip())
      if (std::string(a.text("NAME")).starts_with(name)) return std::string(a.text(field));
    return "<no line>";
  }

  // The screen as the station last showed it, at its last key wait (a box
  // that a guard put away while the exhausted script unwound included).
  pelora::testing::ScreenText screen() { return pelora::testing::ScreenText(cs.hs.backend.screen()); }
  CoreStation cs;
};

}  // namespace pelora::settlements::testing

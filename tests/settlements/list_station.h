#pragma once
// A settlement station whose passenger list holds only the lines of the
// open-items and accounting-list tests: two agencies, the own agency and
// two operators, travel and booking dates around March 2026, paid,
// cancelled, settled and direct-collection lines.

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "settlement_station.h"
#include "core/form_vars.h"
#include "platform/db/table_ops.h"
#include "settlements/lists.h"
#include "settlements/work_copy.h"

namespace pelora::settlements::testing {

struct ListLine {
  const char* name;
  const char* agt;
  const char* ver;
  const char* kind;
  double bch_nr;
  const char* bch_dat;  // yyyymmdd
  const char* out;
  const char* ret;
  const char* bez_knd = "-";
  const char* bez_ver = "-";
  const char* di_agt = " ";
  const char* status = "";
  const char* ticket = "";
  double abr_v_nr = 0;
};

// The window of the tests is March 2026.
inline const ListLine kListLines[] = {
    {"A1OPEN", "011", "V01", "P", 301, "20260110", "20260310", "20260317", "-", "-", " ", "", "1111"},
    {"A1DIREKT", "011", "V01", "P", 302, "20260111", "20260312", "20260319", "-", "-", "J"},
    {"A1STORNO", "011", "V01", "P", 303, "20260112", "20260312", "", "-", "-", " ", "STORNO"},
    {"A1PAID", "011", "V01", "P", 304, "20260112", "20260314", "", "+", "+"},
    {"A2OPEN", "012", "V02", "C", 305, "20260201", "20260320", "20260327", "-", "-", " ", "", "2222"},
    {"OWNOPEN", "001", "V01", "C", 306, "20260202", "20260321", "", "-", "-"},
    // Outbound before the window, return inside: the earlier date decides.
    {"A1EARLY", "011", "V02", "C", 307, "20260203", "20260220", "20260305", "-", "-"},
    // Booked in March, travelling in May.
    {"A1LATE", "011", "V02", "P", 308, "20260315", "20260501", "", "-", "-"},
    // Settled with the operator already.
    {"V1SETTLED", "011", "V01", "P", 309, "20260116", "20260315", "", "+", "-", " ", "", "", 7},
};

struct ListStation : SettlementStation {
  explicit ListStation(std::string_view script, std::string_view variant = "V2")
      : SettlementStation(script, variant) {
    cs.st.g.P_AGT = "001";
    // Only the lines of these tests.
    {
      db::WorkArea* pl = core::open_table(cs.st, {.table = "PL_", .mode = db::OpenMode::Exclusive});
      EXPECT_NE(pl, nullptr);
      pl->zap();
      cs.st.areas.close(1);
    }
    EXPECT_NE(core::open_table(cs.st, {"PL_"}), nullptr);
    for (const ListLine& l : kListLines) add(l);
    cs.st.areas.close(1);
    // The two agencies with their fax numbers.
    db::WorkArea* agt = core::open_table(cs.st, {"AGT"});
    EXPECT_NE(agt, nullptr);
    for (const auto& [code, name, fax] : {std::tuple{"011", "NORD REISEN", "0211 1111"},
                                          std::tuple{"012", "SUED TOURS", "0711 2222"}}) {
      EXPECT_TRUE(agt->append_blank());
      agt->set_text("AGT_CODE", code);
      agt->set_text("AGENTUR", name);
      agt->set_text("TELEFAX", fax);
      agt->set_text("STRASSE", "Ring 1");
      agt->commit();
      agt->unlock();
    }
    cs.st.areas.close(agt->number());
  }

  void add(const ListLine& l) {
    line([&](db::WorkArea& a) {
      a.set_text("NAME", l.name);
      a.set_text("VORNAME", "ANNA");
      a.set_text("SEX", "MRS");
      a.set_text("AGT_CODE", l.agt);
      a.set_text("VER_CODE", l.ver);
      a.set_text("BCH_ART", l.kind);
      a.set_num("BCH_NR", l.bch_nr);
      a.set_date("BCH_DAT", text::from_dtos(l.bch_dat));
      a.set_date("H_ABFLGDAT", text::from_dtos(l.out));
      a.set_date("R_ABFLGDAT", text::from_dtos(l.ret));
      a.set_text("H_VON", "DUS");
      a.set_text("H_NACH", "PMI");
      a.set_text("BEZ_KND", l.bez_knd);
      a.set_text("BEZ_VER", l.bez_ver);
      a.set_text("DI_AGT", l.di_agt);
      a.set_text("BEMERKUNG", l.status);
      a.set_text("E_TIX_NR", l.ticket);
      a.set_num("ABR_V_NR", l.abr_v_nr);
      a.set_text("F_P", "P");
      a.set_num("LST_PRS", 100);
      a.set_num("NETTO", 90);
      a.set_num("VK_PRS", 100);
      a.set_num("EK_PRS", 85);
      a.set_num("AGT_PROVX", 10);
      a.set_num("VER_PROVX", 15);
    });
  }

  // The names of the lines in the work copy TMPA_<n>, as copied.
  std::vector<std::string> copied() {
    std::vector<std::string> names;
    db::WorkArea& a = cs.st.areas.area(kCopyArea);
    if (!a.used()) return names;
    for (a.go_top(); !a.eof(); a.skip()) names.emplace_back(text::rtrim(a.text("NAME")));
    return names;
  }

  // Applies `filter` with the variables of `x` to the passenger list and
  // copies what it shows through the window into TMPA_<n>; the names copied.
  std::vector<std::string> select(ListVars& x, const std::string& filter, const TravelWindow& w) {
    db::WorkArea* pl = core::open_table(cs.st, {"PL_"});
    EXPECT_NE(pl, nullptr);
    pl->set_order(0);
    const core::VarList vars = core::vars_of(x);
    {
      core::FilterScope scope(*pl, cs.st.vars, vars);
      scope.set(filter);
      EXPECT_GE(copy_selection(cs.st, *pl, w), 0);
    }
    return copied();
  }

  // The sorted copy in area 16 for a report, by `keys`.
  void sorted(const std::vector<db::SortKey>& keys) {
    cs.st.areas.select(kCopyArea);
    ASSERT_GE(sort_copy_by(cs.st, keys), 0);
    ASSERT_NE(core::open_table(cs.st, {"TMPB_", kSortedArea, db::OpenMode::Exclusive, false}), nullptr);
  }
};

inline text::Date day(const char* yyyymmdd) { return text::from_dtos(yyyymmdd); }

}  // namespace pelora::settlements::testing

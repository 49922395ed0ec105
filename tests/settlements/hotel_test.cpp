// The hotel settlement on a fixture year: its filter, the totals box and
// the two line edits of its browse, run by key scripts on a headless station.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "core/form_vars.h"
#include "core/tables.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/headless_backend.h"
#include "platform/db/table_ops.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "settlement_station.h"
#include "settlements/accounts.h"
#include "settlements/hotel.h"

namespace pelora::settlements {
namespace {

using testing::SettlementStation;

// Hotel lines beside the settlement fixture's lines (whose kind is blank,
// so they never show): an active package line, a cancelled hotel line, a
// flight-only line and a package line marked for the purge, all "PALMA".
struct HotelStation : SettlementStation {
  explicit HotelStation(std::string_view script, std::string_view variant = "V2")
      : SettlementStation(script, variant) {
    EXPECT_NE(core::open_table(cs.st, {"PL_"}), nullptr);
    auto hotel = [&](const char* name, const char* kind, const char* status, const char* code, const char* hotel_name,
                     double sales, double purchase, double costs) {
      line([&](db::WorkArea& a) {
        a.set_text("NAME", name);
        a.set_text("BCH_ART", kind);
        a.set_text("BEMERKUNG", status);
        a.set_text("HTL_CODE", code);
        a.set_text("HOTEL", hotel_name);
        a.set_num("HTL_PRS", sales);
        a.set_num("HTLEKPRS", purchase);
        a.set_num("AGT_I_KOST", costs);
        a.set_text("BEZ_HTL", std::string_view(name) == "HOTELA" ? "+" : "-");
        a.set_text("F_P", "F");
      });
    };
    hotel("HOTELA", "P", "", "PMI01", "SOL Y MAR PALMA", 500, 400, 20);
    hotel("HOTELB", "H", "STORNO", "PMI02", "PALMA BEACH", 300, 250, 10);
    hotel("FLUG", "F", "", "PMI01", "PALMA AIR", 1000, 900, 0);
    hotel("GELOESCHT", "P", "LOESCHEN", "PMI01", "PALMA GONE", 2000, 1000, 0);
    cs.st.areas.close(1);
  }
};

TEST(HotelSettlement, FilterSelectsHotelLinesOnly) {
  struct Case {
    const char* what;
    std::function<void(HotelVars&)> fill;
    std::set<std::string> names;
  } cases[] = {
      {"empty form: package and hotel lines, cancelled kept", [](HotelVars&) {}, {"HOTELA", "HOTELB"}},
      {"part of a name", [](HotelVars& x) { x.X_HOTEL = "BEACH"; }, {"HOTELB"}},
      {"name common to all", [](HotelVars& x) { x.X_HOTEL = "PALMA"; }, {"HOTELA", "HOTELB"}},
      {"hotel code", [](HotelVars& x) { x.X_HTL_CODE = "PMI01"; }, {"HOTELA"}},
      {"paid flag", [](HotelVars& x) { x.X_BEZ_HTL = "-"; }, {"HOTELB"}},
      // Typed text is a value, never part of the expression.
      {"quote in the name", [](HotelVars& x) { x.X_HOTEL = "PALMA' .or. 'X"; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HotelStation s("");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    db::WorkArea& pl = s.cs.st.areas.area(1);
    HotelVars x;
    c.fill(x);
    const core::VarList vars = core::vars_of(x);
    core::FilterScope filter(pl, s.cs.st.vars, vars);
    filter.set(hotel_filter(vars));
    std::set<std::string> names;
    pl.for_each([&] {
      names.insert(std::string(text::rtrim(pl.text("NAME"))));
      return true;
    });
    EXPECT_EQ(names, c.names);
  }
}

TEST(HotelSettlement, TotalsBoxShowsBalanceWithoutIncomingCosts) {
  // The cancelled line counts at its full hotel prices; the flight-only and
  // the purged line do not count.
  HotelStation s("{Enter}PALMA{PgDn}{F7}");
  EXPECT_THROW(ABR_HTL(s.cs.st), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_EQ(screen.text_at(13, 38, 24), " HOTEL (VK):      800.00");
  EXPECT_EQ(screen.text_at(14, 38, 24), " HOTEL (EK):      650.00");
  EXPECT_EQ(screen.text_at(16, 38, 24), "      SALDO:      150.00");
  EXPECT_EQ(screen.text_at(18, 38, 24), "   AGT(Inc):       30.00");
}

TEST(HotelSettlement, NoLineSaysSoAndClosesTables) {
  HotelStation s("NIRGENDWO{PgDn}");
  EXPECT_THROW(ABR_HTL(s.cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag !   Bitte eine Taste druecken !");
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
}

TEST(HotelSettlement, EscInTheFormEndsWithTablesClosed) {
  HotelStation s("{Esc}");
  ABR_HTL(s.cs.st);
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
}

// Keys that move the browse's cursor to the column `entry` of layout 2.
std::string to_column(std::string_view entry) {
  const auto cols = passengerlist::PL_T2();
  const auto it = std::find_if(cols.begin(), cols.end(), [&](const core::BrowseCol& c) { return c.expression == entry; });
  std::string keys;
  for (auto i = cols.begin(); i != it; ++i) keys += "{Right}";
  return keys;
}

TEST(HotelSettlement, CancellationFeeEditsThroughThePriceEditorWithTheRight) {
  // HOTELB is the cancelled line (the second of the browse).
  const std::string script = "{PgDn}{Down}" + to_column("STORNO_GEB") + "{Enter}45{PgDn}{Esc}";
  {
    HotelStation s(script);
    ABR_HTL(s.cs.st);
    EXPECT_EQ(text::alltrim(s.field_of("HOTELB", "STORNO_GEB")), "45.00");
    // The price formula ran over the whole line (hotel price and fee), not
    // just the one cell.
    EXPECT_EQ(text::alltrim(s.field_of("HOTELB", "VK_PRS")), "345.00");
  }
  {
    HotelStation s(script);
    s.cs.st.g.B(5) = false;
    ABR_HTL(s.cs.st);
    EXPECT_EQ(text::alltrim(s.field_of("HOTELB", "STORNO_GEB")), "");  // never written
  }
}

TEST(HotelSettlement, OperatorCommissionNeedsTheRightAndAnOpenFixedLine) {
  // HOTELA: fixed price, operator side open.
  const std::string script = "{PgDn}" + to_column("VER_PROVX") + "{Enter}12{Enter}{Esc}";
  {
    HotelStation s(script);
    ABR_HTL(s.cs.st);
    EXPECT_EQ(text::alltrim(s.field_of("HOTELA", "VER_PROVX")), "12.00");
    // The purchase price follows: list price 500.00 less the commission.
    EXPECT_EQ(text::alltrim(s.field_of("HOTELA", "EK_PRS")), "488.00");
  }
  {
    HotelStation s(script);
    s.cs.st.g.B(10) = false;
    ABR_HTL(s.cs.st);
    EXPECT_EQ(text::alltrim(s.field_of("HOTELA", "VER_PROVX")), "");  // never written
  }
}

// Sixty more package lines of one hotel, for a second page.
void many(HotelStation& s) {
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  for (int i = 1; i <= 60; ++i)
    s.line([&](db::WorkArea& a) {
      a.set_text("NAME", "GAST" + std::to_string(i));
      a.set_text("VORNAME", "ANNA");
      a.set_text("BCH_ART", "P");
      a.set_num("BCH_NR", 200 + i);
      a.set_text("HTL_CODE", "PMI03");
      a.set_text("HOTEL", "CALA PALMA");
      a.set_text("AGT_I_CODE", "INC");
      a.set_text("AGENTUR_I", "INCOMING MALLORCA");
      a.set_text("VERPF", "HP");
      a.set_text("ZIM_ART", "DZ");
      a.set_num("HTL_PRS", 100);
      a.set_num("HTLEKPRS", 80);
      a.set_num("AGT_I_KOST", 5);
    });
  s.cs.st.areas.close(1);
}

TEST(HotelSettlement, PrintoutBreaksPagesWithSubtotalsOnPaper) {
  HotelStation s("{Enter}{Enter}{Enter}");
  many(s);
  core::Station& st = s.cs.st;
  ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
  db::WorkArea& pl = st.areas.area(1);
  HotelVars x;
  x.X_HTL_CODE = "PMI03";
  const core::VarList vars = core::vars_of(x);
  {
    core::FilterScope filter(pl, st.vars, vars);
    filter.set(hotel_filter(vars));
    ASSERT_EQ(db::sort_to(pl, *st.path_of(st.g.P_TMPA), {{"NAME"}}), 60);
  }
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Printer);
  ABR_HTLD(st, job, req);
  const std::string& out = job.text();
  EXPECT_NE(out.find("H O T E L - A B R E C H N U N G"), std::string::npos) << out;
  EXPECT_NE(out.find("AGENTUR (Inc.) L E I S T U N G"), std::string::npos) << out;
  // The following pages have their own heading, after the subtotal.
  EXPECT_NE(out.find("A G E N T U R  L E I S T U N G"), std::string::npos) << out;
  EXPECT_NE(out.find("ZWISCHENSUMME:"), std::string::npos) << out;
  EXPECT_NE(out.find("Seite:  2"), std::string::npos) << out;
  // A line: number, name, booking, incoming agency, hotel, board/room, prices.
  EXPECT_NE(out.find("  1      GAST1, ANNA          P    201 INC INCOMING M CALA PALMA           HP/DZ"),
            std::string::npos) << out;
  // Sixty lines at 100.00, 80.00 and 5.00.
  EXPECT_NE(out.find("SUMME:    6000.00         4800.00     300.00"), std::string::npos) << out;
  EXPECT_FALSE(st.areas.area(15).used());
}

// The sort menu of the printout carries its title.
TEST(HotelSettlement, SortMenuShowsItsTitle) {
  HotelStation s("{PgDn}{F9}P{Enter}{F12}");
  std::optional<pelora::testing::ScreenText> menu;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { menu.emplace(s.cs.hs.screen()); });
  EXPECT_THROW(ABR_HTL(s.cs.st), console::ScriptExhausted);
  ASSERT_TRUE(menu.has_value());
  EXPECT_SCREEN_CONTAINS(*menu, "Sortierordnung");
  EXPECT_SCREEN_CONTAINS(*menu, "Htl-Code, Bch-Nr, Datum");
}

TEST(HotelSettlement, PrintedToPdfFromTheBrowse) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  // Empty form, F9, PDF, the first sort order, the key after the output,
  // then leave.
  HotelStation s("{PgDn}{F9}P{Enter}{Enter}{Enter}{Esc}");
  s.cs.st.reports.add("ABR_HTLD", ABR_HTLD);
  ABR_HTL(s.cs.st);
  const std::filesystem::path dir = s.cs.st.paths.dir(sys::Dir::Pdf);
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  const std::string& t = r.stdout_text;
  EXPECT_NE(t.find("H O T E L"), std::string::npos) << t;
  EXPECT_NE(t.find("HOTELA"), std::string::npos) << t;
  EXPECT_NE(t.find("HOTELB"), std::string::npos) << t;
  EXPECT_EQ(t.find("FLUG"), std::string::npos) << t;
  EXPECT_NE(t.find("800.00"), std::string::npos) << t;
  EXPECT_EQ(t.find("ZWISCHENSUMME:"), std::string::npos) << t;  // pages break only on paper
}

}  // namespace
}  // namespace pelora::settlements

// The own customers' open items and the cash report: their selections
// (filters, travel-date window, one date only, variant "A"), the deposits
// of each booking taken once, the totals box shown twice alike, the
// currency line, and both printouts, read from the job and back from PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "list_station.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "settlements/cash_report.h"
#include "settlements/list_common.h"
#include "settlements/own_customers.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

using testing::day;
using testing::ListStation;
using Names = std::vector<std::string>;

struct OwnLine {
  const char* name;
  const char* agt;
  const char* ver;
  const char* kind;
  double bch_nr;
  const char* bch_dat;
  const char* out;
  const char* ret;
  double vk;
  const char* ticket = "";
  const char* status = "";
  const char* bez_knd = "-";
  const char* di_knd = " ";
  const char* currency = "DEM";
};

// The own agency 001's customers beside the lines of the list station (whose
// only own line is OWNOPEN, booking 306, kind C, 100.00, out 21.03.).
// Booking 401 has two lines with different operators and an invoice with
// 200.00 paid as deposits.
const OwnLine kOwnLines[] = {
    {"OWN1", "001", "V01", "P", 401, "20260302", "20260310", "20260317", 400, "abc12345"},
    {"OWN2", "001", "V02", "P", 401, "20260302", "20260305", "20260312", 350, "ABC"},
    {"OWN3", "001", "V01", "H", 405, "20260220", "20260415", "", 50},
    {"OWNDIREKT", "001", "V01", "P", 406, "20260302", "20260310", "", 70, "", "", "-", "J"},
    {"OWNSTORNO", "001", "V01", "P", 407, "20260302", "20260310", "", 80, "", "STORNO"},
    {"OWNLOESCH", "001", "V01", "P", 408, "20260302", "20260310", "", 90, "", "LOESCHEN"},
    {"OWNPAID", "001", "V01", "P", 409, "20260302", "20260310", "", 60, "", "", "+"},
};

struct OwnStation : ListStation {
  explicit OwnStation(std::string_view script = "", std::string_view variant = "V2")
      : ListStation(script, variant) {
    core::Station& st = cs.st;
    EXPECT_NE(core::open_table(st, {"PL_"}), nullptr);
    for (const OwnLine& l : kOwnLines)
      line([&l](db::WorkArea& a) {
        a.set_text("NAME", l.name);
        a.set_text("VORNAME", "Anna");
        a.set_text("SEX", "MRS");
        a.set_text("AGT_CODE", l.agt);
        a.set_text("VER_CODE", l.ver);
        a.set_text("BCH_ART", l.kind);
        a.set_num("BCH_NR", l.bch_nr);
        a.set_date("BCH_DAT", day(l.bch_dat));
        a.set_date("H_ABFLGDAT", day(l.out));
        a.set_date("R_ABFLGDAT", day(l.ret));
        a.set_text("H_VON", "DUS");
        a.set_text("H_NACH", "PMI");
        a.set_text("E_TIX_NR", l.ticket);
        a.set_text("BEMERKUNG", l.status);
        a.set_text("BEZ_KND", l.bez_knd);
        a.set_text("DI_KND", l.di_knd);
        a.set_text("WAEHRUNG", l.currency);
        a.set_num("LST_PRS", l.vk);
        a.set_num("VK_PRS", l.vk);
        a.set_num("STORNO_GEB", 40);
      });
    st.areas.close(1);
    EXPECT_NE(core::open_table(st, {"RECH"}), nullptr);
    db::WorkArea& rech = st.areas.area(10);
    EXPECT_TRUE(rech.append_blank());
    rech.set_num("BCH_NR", 401);
    rech.set_num("RECH_NR", 401);
    rech.set_num("ANZAHLNG_G", 200);
    rech.unlock();
    st.areas.close(10);
  }
  core::OutputRequest req{.KD = "N"};  // printer without letterhead

  // The own customers' lines the form's values select, copied.
  Names own(ListVars& x, bool by_booking_date = false) {
    return select(x, own_customers_filter(x, text::alltrim(cs.st.g.P_VERSION) == "A", by_booking_date),
                  {x.X_DAT_VON, x.X_DAT_BIS, by_booking_date});
  }
};

TEST(OwnCustomersSelection, FiltersWindowAndVariant) {
  struct Case {
    const char* what;
    std::function<void(ListVars&)> fill;
    bool by_booking_date;
    std::string_view variant;
    Names names;
  } cases[] = {
      // Paid, cancelled, purge-marked and directly collected lines never.
      {"no filter", [](ListVars&) {}, false, "V2", {"OWNOPEN", "OWN1", "OWN2", "OWN3"}},
      {"ticket J: filled from the fourth position", [](ListVars& x) { x.X_TIX_EINT = "J"; }, false, "V2",
       {"OWN1"}},
      {"ticket N", [](ListVars& x) { x.X_TIX_EINT = "N"; }, false, "V2", {"OWNOPEN", "OWN2", "OWN3"}},
      {"operator", [](ListVars& x) { x.X_VER_CODE = "V02"; }, false, "V2", {"OWN2"}},
      {"kind", [](ListVars& x) { x.X_BCH_ART = "H"; }, false, "V2", {"OWN3"}},
      // The earlier travel date lies in March.
      {"both dates: travel window",
       [](ListVars& x) {
         x.X_DAT_VON = day("20260301");
         x.X_DAT_BIS = day("20260331");
       },
       false, "V2", {"OWNOPEN", "OWN1", "OWN2"}},
      {"from-date only: no window", [](ListVars& x) { x.X_DAT_VON = day("20260301"); }, false, "V2",
       {"OWNOPEN", "OWN1", "OWN2", "OWN3"}},
      {"booking-date setting",
       [](ListVars& x) {
         x.X_DAT_VON = day("20260301");
         x.X_DAT_BIS = day("20260331");
       },
       true, "V2", {"OWN1", "OWN2"}},
      // Variant "A": the customers of every agency.
      {"variant A",
       [](ListVars& x) { x.X_VER_CODE = "V01"; }, false, "A",
       {"A1OPEN", "A1DIREKT", "OWNOPEN", "OWN1", "OWN3"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OwnStation s("", k.variant);
    ListVars x;
    k.fill(x);
    EXPECT_EQ(s.own(x, k.by_booking_date), k.names);
  }
}

TEST(OwnCustomersTotals, DepositsOncePerBookingAlsoWhenItsLinesArePartedBySort) {
  OwnStation s;
  ListVars x;
  s.own(x);
  // Operator first: booking 401 is parted by booking 405 of V01.
  s.sorted({{"VER_CODE"}, {"BCH_NR"}});
  const std::optional<OwnCustomerTotals> t = own_customer_totals(s.cs.st, s.cs.st.areas.area(kSortedArea), true);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->sums.VK_PRS_GES, Money::units(900));
  EXPECT_EQ(t->deposits, Money::units(200));
  EXPECT_EQ(t->end_sum(), Money::units(700));
  EXPECT_FALSE(s.cs.st.areas.area(10).used());
}

TEST(OwnCustomersScreen, SecondF7ShowsTheSameTotals) {
  // No operator or dates, kind P, no ticket answer; first sort order; F7,
  // a key, F7 again (the script ends while its box waits).
  OwnStation s("{Enter}{Enter}{Enter}P{PgDn}{Enter}{F7}{Enter}{F7}");
  EXPECT_THROW(ABRK_OP(s.cs.st), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_SCREEN_CONTAINS(screen, " =        VK-PRS :      750.00");
  EXPECT_SCREEN_CONTAINS(screen, " -   ANZAHLUNGEN :      200.00");
  EXPECT_SCREEN_CONTAINS(screen, " =      ENDSUMME :      550.00");
  EXPECT_SCREEN_CONTAINS(screen, " +    STORNO-GEB :        0.00");
}

TEST(OwnCustomersRules, CurrencyLineWithoutSign) {
  struct Case {
    double end;
    const char* currency;
    std::optional<CurrencyLine> line;
  } cases[] = {
      {195.58, "DEM", CurrencyLine{Money::units(100.00), "DEM", "EUR"}},
      {-195.58, "DEM", CurrencyLine{Money::units(100.00), "DEM", "EUR"}},
      {100.00, "EUR", CurrencyLine{Money::units(195.58), "EUR", "DEM"}},
      {100.00, "USD", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end) + c.currency);
    EXPECT_EQ(currency_line(Money::units(c.end), c.currency), c.line);
  }
}

// The kind-P customers (booking 401) sorted for a printout.
void booking_401(OwnStation& s, ListVars& x) {
  x.X_BCH_ART = "P";
  s.own(x);
  s.sorted({{"VER_CODE"}, {"BCH_NR"}});
}

TEST(OwnCustomersPrintout, LinesSumsDepositsAndCurrencyLine) {
  OwnStation s;
  OwnCustomersRun run;
  booking_401(s, run.x);
  run.footnote = {"Zahlbar sofort."};
  print::PrintJob job(print::Destination::Printer);
  ABRK_OPD(s.cs.st, job, s.req, run);
  const std::string& out = job.text();
  EXPECT_NE(out.find("O F F E N E  P O S T E N  (Kunden)"), std::string::npos) << out;
  // Ticket and name upper case; the outbound leg: date, then the route.
  EXPECT_NE(out.find("  1 ABC12345        10.03.26 DUS-PMI"), std::string::npos) << out;
  EXPECT_NE(out.find("OWN1, ANNA"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("SUMME:", 77)), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= VK-PRS:", 77) + "    750.00"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("- ANZAHLUNGEN:", 77) + "    200.00"), std::string::npos) << out;
  // 550.00 DEM are 281.21 EUR.
  EXPECT_NE(out.find(lists::right("= ENDSUMME:", 77) + "    550.00 DEM"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string(77, ' ') + "    281.21 EUR"), std::string::npos) << out;
  // No cancellation fee, transfer, PTA fee or discount: no rows for them.
  EXPECT_EQ(out.find("STORNOGEBUEHR"), std::string::npos) << out;
  EXPECT_NE(out.find("Zahlbar sofort."), std::string::npos) << out;
  // Printed twice, the same deposits.
  print::PrintJob again(print::Destination::Printer);
  ABRK_OPD(s.cs.st, again, s.req, run);
  EXPECT_NE(again.text().find(lists::right("- ANZAHLUNGEN:", 77) + "    200.00"), std::string::npos);
}

// ---- The cash report -----------------------------------------------------------------------

struct CashStation : ListStation {
  explicit CashStation(std::string_view variant = "V2", std::string_view script = "")
      : ListStation(script, variant) {
    EXPECT_NE(core::open_table(cs.st, {"PL_"}), nullptr);
    // Booked and travelling in March.
    add({"MARCHBOTH", "011", "V01", "P", 310, "20260305", "20260325", ""});
    // Agency 013: three adults at 100.00 purchase and 130.00 sales price.
    for (const char* name : {"KASSE1", "KASSE2", "KASSE3"})
      line([name](db::WorkArea& a) {
        a.set_text("NAME", name);
        a.set_text("VORNAME", "Otto");
        a.set_text("SEX", "MR");
        a.set_text("FLG_ART", "RT");
        a.set_text("AGT_CODE", "013");
        a.set_text("VER_CODE", "V03");
        a.set_num("BCH_NR", 320);
        a.set_date("H_ABFLGDAT", day("20260310"));
        a.set_num("EK_PRS", 100);
        a.set_num("VK_PRS", 130);
        a.set_text("BEZ_VER", "+");
        // An open credit and price difference that no calculator here takes.
        if (std::string_view(name) == "KASSE1") {
          a.set_num("RCKERST1", 12.50);
          a.set_num("PRS_DIF1", 3.00);
        }
      });
    cs.st.areas.close(1);
  }
  core::OutputRequest req{.KD = "N"};  // printer without letterhead
  Names cash(ListVars& x, std::string_view by) {
    return select(x, cash_report_filter(x, by), {x.X_DAT_VON, x.X_DAT_BIS, false});
  }
};

TEST(CashReportSelection, BookingOrTravelDatesOneOrTwo) {
  struct Case {
    const char* what;
    const char* by;
    const char* from;
    const char* to;
    const char* agency;
    Names names;
  } cases[] = {
      // Both dates: booked in March and travelling in March.
      {"B, March", "B", "20260301", "20260331", "011", {"MARCHBOTH"}},
      {"B, from-date only", "B", "20260301", "", "011", {"A1LATE", "MARCHBOTH"}},
      // Outbound or return on or after the date; A1EARLY is back on 05.03.
      {"F, from-date only", "F", "20260315", "", "011", {"A1OPEN", "A1DIREKT", "A1LATE", "V1SETTLED", "MARCHBOTH"}},
      // A line without a return flight does not pass a to-date by its empty
      // return date.
      {"F, to-date only", "F", "", "20260305", "011", {"A1EARLY"}},
      {"F, March: the earlier travel date", "F", "20260301", "20260331", "011",
       {"A1OPEN", "A1DIREKT", "A1PAID", "V1SETTLED", "MARCHBOTH"}},
      {"no agency, no dates: every active line", "F", "", "", "",
       {"A1OPEN", "A1DIREKT", "A1PAID", "A2OPEN", "OWNOPEN", "A1EARLY", "A1LATE", "V1SETTLED", "MARCHBOTH", "KASSE1",
        "KASSE2", "KASSE3"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CashStation s;
    ListVars x;
    x.X_AGT_CODE = text::padr(k.agency, 3);
    x.X_DAT_VON = day(k.from);
    x.X_DAT_BIS = day(k.to);
    EXPECT_EQ(s.cash(x, k.by), k.names);
  }
}

// The report of agency 013 printed into a job.
std::string agency_013(CashStation& s) {
  ListVars x;
  x.X_AGT_CODE = "013";
  s.cash(x, "F");
  s.sorted({{"VER_CODE"}, {"BCH_NR"}, {"NAME"}});
  print::PrintJob job(print::Destination::Printer);
  KAS_BERD(s.cs.st, job, s.req, x);
  return job.text();
}

TEST(CashReportPrintout, SumsSaldoAndCounts) {
  CashStation s;
  const std::string out = agency_013(s);
  EXPECT_NE(out.find("K A S S E N B E R I C H T   (Einnahmen/Ausgaben)"), std::string::npos) << out;
  // Operator, agency, purchase and sales price and the two paid flags.
  EXPECT_NE(out.find("KASSE1, OTTO" + std::string(13, ' ') + "V03 013      100.00      130.00  + -"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(lists::right("SUMME:", 94) + "    300.00      390.00"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= SALDO:", 94) + std::string(12, ' ') + "     90.00"), std::string::npos) << out;
  // Each line counted once: three adults.
  EXPECT_NE(out.find("Anz.-GESAMT:            3"), std::string::npos) << out;
  // A second printout starts from zero.
  EXPECT_EQ(agency_013(s), out);
}

TEST(CashReportPrintout, VariantAPrintsNoAgency) {
  CashStation s("A");
  const std::string out = agency_013(s);
  EXPECT_NE(out.find("KASSE1, OTTO" + std::string(13, ' ') + "V03" + std::string(10, ' ') + "100.00"), std::string::npos) << out;
  EXPECT_EQ(out.find("VER AGT"), std::string::npos) << out;
  EXPECT_NE(out.find("VER          EK-PRS"), std::string::npos) << out;
}

// On paper a page ends after row 57 with the subtotal, which the next page
// repeats under its "Seite:" head, 10 rows down without the letterhead and
// 2 with it.
TEST(CashReportPrintout, BreaksPagesWithTheSubtotalCarriedOver) {
  CashStation s;
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  for (int i = 0; i < 60; ++i)
    s.line([i](db::WorkArea& a) {
      a.set_text("NAME", "MEHR" + std::to_string(i));
      a.set_text("AGT_CODE", "013");
      a.set_text("VER_CODE", "V03");
      a.set_num("BCH_NR", 330 + i);
      a.set_date("H_ABFLGDAT", day("20260311"));
      a.set_num("EK_PRS", 10);
      a.set_num("VK_PRS", 20);
    });
  s.cs.st.areas.close(1);
  for (const auto& [KD, head_row] : {std::pair{"N", 10}, std::pair{"J", 2}}) {
    SCOPED_TRACE(KD);
    s.req.KD = KD;
    const std::string out = agency_013(s);
    const std::size_t ff = out.find('\f'), head = out.find("Seite:  2");
    ASSERT_NE(ff, std::string::npos) << out;
    ASSERT_NE(head, std::string::npos) << out;
    EXPECT_EQ(out.find("Seite:"), head) << "the first page has no number";
    const std::string above = out.substr(ff + 1, head - ff - 1);
    int rows = 0;
    for (std::size_t p = 0; (p = above.find("\r\n", p)) != std::string::npos; p += 2) ++rows;
    EXPECT_EQ(rows, head_row);
    const std::size_t foot = out.rfind("ZWISCHENSUMME:", ff), carry = out.find("ZWISCHENSUMME:", head);
    ASSERT_NE(foot, std::string::npos);
    ASSERT_NE(carry, std::string::npos);
    const auto line_at = [&out](std::size_t p) { return out.substr(p, out.find_first_of("\r\f", p) - p); };
    EXPECT_EQ(line_at(foot), line_at(carry));
    EXPECT_NE(out.find(lists::right("SUMME:", 94) + "    900.00     1590.00"), std::string::npos) << out;
  }
}

TEST(CashReportScreen, CalculatorsLeaveCreditsAndPriceDifferencesAtZero) {
  // Agency 013, travel dates, no dates; first sort order; Ctrl+F7.
  CashStation s("V2", "{Enter}013{Enter}F{Enter}{PgDn}{Enter}{Ctrl+F7}");
  EXPECT_THROW(KAS_BER(s.cs.st), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_SCREEN_CONTAINS(screen, "[F6]:Pas.-Zahl [Alt+F7]:EK-PRS [Strg+F7]:VK-PRS [F9]:Druck [Esc]:Ende");
  EXPECT_EQ(screen.text_at(17, 56, 12), "      390.00");
  EXPECT_EQ(screen.text_at(18, 56, 12), "        0.00");
  EXPECT_EQ(screen.text_at(19, 56, 12), "        0.00");
  EXPECT_EQ(screen.text_at(21, 56, 12), "      390.00");
}

TEST(OwnReportPrintouts, EachReadsBackFromPdf) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  struct Case {
    const char* name;
    std::function<void(OwnStation&, print::PrintJob&, core::OutputRequest&)> report;
    Names texts;
  } cases[] = {
      {"ABRK_OPD",
       [](OwnStation& s, print::PrintJob& job, core::OutputRequest& req) {
         OwnCustomersRun run;
         booking_401(s, run.x);
         ABRK_OPD(s.cs.st, job, req, run);
       },
       {"(Kunden)", "OWN2, ANNA", "550.00 DEM"}},
      {"KAS_BERD",
       [](OwnStation& s, print::PrintJob& job, core::OutputRequest& req) {
         ListVars x;
         x.X_AGT_CODE = "001";
         s.select(x, cash_report_filter(x, "F"), {});
         s.sorted({{"VER_CODE"}, {"BCH_NR"}});
         KAS_BERD(s.cs.st, job, req, x);
       },
       {"K A S S E N B E R I C H T", "OWN1, ANNA", "= SALDO:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnStation s("{Enter}{Enter}");  // the keys after the viewer and messages
    core::Station& st = s.cs.st;
    lists::PrintAnswers a;
    a.AD = "P";
    a.KD = "J";
    const std::filesystem::path dir = st.paths.dir(sys::Dir::Pdf);
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    lists::dispatch(st, c.name, a,
                    [&](core::Station&, print::PrintJob& job, core::OutputRequest& req) { c.report(s, job, req); });
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty());
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
    const sys::ProcessResult r = sys::run_process(argv);
    ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
    for (const std::string& t : c.texts) EXPECT_NE(r.stdout_text.find(t), std::string::npos) << t << r.stdout_text;
  }
}

}  // namespace
}  // namespace pelora::settlements

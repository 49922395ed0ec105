// The open items per agency and per operator: the amount rules, the work
// table with its account balances, the browse and its box, the printouts
// read back from PDF, and two stations running the report at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bookings/price_formula.h"
#include "cashbooks/cashbooks.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/sys/temp_files.h"
#include "print_station.h"
#include "settlement_station.h"
#include "settlements/open_item_report.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "support/files.h"
#include "support/processes.h"

namespace pelora::settlements {
namespace {

using testing::SettlementStation;

using testing::day;
using testing::m;

// `s` with every run of blanks as one blank.
std::string squeezed(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

// The screen row that shows `what` ("" when none does).
std::string row_of(const pelora::testing::ScreenText& s, std::string_view what) {
  const auto at = s.find(what);
  return at ? s.line(at->row) : std::string();
}

// ---- Amount rules ---------------------------------------------------------------

TEST(OpenItemAmounts, SalesOfAnAgencyLine) {
  Line l;
  l.NETTO = m(50000);
  l.TAX_1 = m(100), l.TAX_2 = m(200), l.TAX_3 = m(300);
  l.ZUSCHLAG = m(10), l.ZUSCHLAG_2 = m(20), l.ZUSCHLAG_3 = m(30), l.ZUSCHLAG_4 = m(40), l.ZUSCHLAG_5 = m(50);
  l.SG_OW = m(1000), l.SG_RT = m(2000), l.VERS_PRS_1 = m(1), l.VERS_PRS_2 = m(2), l.VERS_PRS_3 = m(3);
  l.STORNO_GEB = m(4000), l.TRANS_PRS = m(5000), l.PTA_GEB = m(850), l.RABATT = m(1500);
  // Prices the sum leaves out.
  l.LST_PRS = m(99999), l.VK_PRS = m(88888), l.AGT_PROVX = m(7777), l.EK_PRS = m(6666);
  EXPECT_EQ(open_sales(l), m(50000 + 600 + 150 + 3000 + 6 + 4000 + 5000 + 850 - 1500));
}

// The ruled example: one operator line of kind "C", list price 340.00,
// taxes 41.00, surcharge 17.00, PTA fee 8.50. In fixed-commission mode
// (51.00 typed) the price formula puts the fee into EK_PRS already, so the
// open cost is EK_PRS alone, 355.50, not 364.00; the same line at 15 %
// gives 51.00 commission and the same 355.50 by the percentage rule.
TEST(OpenItemAmounts, TheFixedCommissionLineCountsItsPtaFeeOnce) {
  bookings::PriceSet x;
  x.X_BCH_ART = 'C';
  x.X_LST_PRS = bookings::Money::units(340);
  x.X_TAX_3 = bookings::Money::units(41);
  x.X_ZUSCHLAG = bookings::Money::units(17);
  x.X_PTA_GEB = bookings::Money::units(8.5);
  x.X_MWST = bookings::Rate::percent(0);
  x.X_F_P = 'F';
  x.X_VER_PX = bookings::Money::units(51);
  x.X_AGT_PROV = bookings::Rate::percent(0);
  bookings::BCH_PRSX(x, bookings::PriceRules{});
  ASSERT_EQ(x.X_EK_PRS.stored(), 355.50);

  Line fixed;
  fixed.F_P = 'F';
  fixed.LST_PRS = m(34000), fixed.VER_PROVX = m(5100), fixed.TAX_3 = m(4100), fixed.ZUSCHLAG = m(1700), fixed.PTA_GEB = m(850);
  fixed.EK_PRS = Money::units(x.X_EK_PRS.stored());
  Line percent = fixed;
  percent.F_P = 'P';
  struct Case {
    const char* what;
    const Line& line;
    bool typed;
    Money cost;
  } cases[] = {
      {"fixed: EK_PRS alone", fixed, false, m(35550)},
      {"percentage: by the formula", percent, false, m(35550)},
      {"purchase price typed: the fee added", fixed, true, m(36400)},
      {"percentage ignores the typed setting", percent, true, m(35550)},
  };
  for (const Case& c : cases) EXPECT_EQ(open_cost(c.line, c.typed), c.cost) << c.what;
}

// ---- The work table ------------------------------------------------------------------

struct ReportStation : SettlementStation {
  explicit ReportStation(std::string_view script = "") : SettlementStation(script) {
    core::Station& st = cs.st;
    st.g.P_AGT = "001";
    st.g.P_KD = "N";
    cs.hs.clock.set_local({2026, 7, 20, 9, 0, 0});
    {
      db::WorkArea* pl = core::open_table(st, {.table = "PL_", .mode = db::OpenMode::Exclusive});
      EXPECT_NE(pl, nullptr);
      pl->zap();
      st.areas.close_all();
    }
    party("AGT", "001", "REISEBUERO SONNE", 0);
    party("AGT", "011", "NORD REISEN", 5000);
    party("AGT", "012", "SUED TOURS", 0);
    party("AGT", "013", "OHNE KASSE", 0);
    party("VER", "007", "FLIEGER TOURS", 20000);
    EXPECT_NE(core::open_table(st, {"PL_"}), nullptr);
    // 011: two open lines of 500.00 in March, and what adds nothing there.
    add("OPEN1", "011", 500, day(2026, 3, 10));
    add("OPEN2", "011", 500, day(2026, 3, 20), day(2026, 3, 27));
    add("PAID", "011", 700, day(2026, 3, 12), {}, "+");
    add("STORNO", "011", 800, day(2026, 3, 12), {}, "-", "STORNO");
    add("MAY", "011", 40, day(2026, 5, 1));
    // Outbound before the window, return inside: the earlier date decides.
    add("EARLY", "012", 60, day(2026, 2, 20), day(2026, 3, 5));
    add("OWN", "001", 25, day(2026, 3, 15));
    add("STRANGER", "099", 30, day(2026, 3, 15));
    st.areas.close_all();
    // 011 owes 300.00 on its account: 500 settled, 200 paid.
    book("A011", {{500, 0}, {0, 200}});
  }

  void party(std::string_view table, std::string_view code, std::string_view name, double limit) {
    const bool agt = table == "AGT";
    db::WorkArea* a = core::open_table(cs.st, {table});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append_blank());
    a->set_text(agt ? "AGT_CODE" : "VER_CODE", code);
    a->set_text(agt ? "AGENTUR" : "VERANST", name);
    a->set_num(agt ? "AGT_LIM" : "VER_LIM", limit);
    a->commit();
    a->unlock();
    cs.st.areas.close_all();
  }

  void add(const char* name, const char* agt, double netto, text::Date out, text::Date ret = {},
           const char* paid = "-", const char* status = "") {
    line([&](db::WorkArea& a) {
      a.set_text("NAME", name);
      a.set_text("AGT_CODE", agt);
      a.set_text("VER_CODE", "007");
      a.set_text("F_P", "F");
      a.set_num("NETTO", netto);
      a.set_num("EK_PRS", netto + 50);
      a.set_text("BEZ_KND", paid);
      a.set_text("BEMERKUNG", status);
      a.set_date("H_ABFLGDAT", out);
      a.set_date("R_ABFLGDAT", ret);
    });
  }

  // Rows of BETRAG / EINNAHME into a party's book.
  void book(std::string_view prefix, std::initializer_list<std::pair<double, double>> rows) {
    ASSERT_TRUE(cashbooks::KASSE_OP(cs.st, prefix, "2026", 20));
    db::WorkArea& b = cs.st.areas.area(20);
    for (const auto& [betrag, einnahme] : rows) {
      ASSERT_TRUE(b.append_blank());
      b.set_date("DATUM", day(2026, 1, 10));
      b.set_text("CODE", "ABR");
      b.set_num("BETRAG", betrag);
      b.set_num("EINNAHME", einnahme);
      b.set_num("AUSGABE", 0);
      b.unlock();
    }
    cs.st.areas.close_all();
  }

  // "open|balance" per code of the work table built for `side`.
  std::map<std::string, std::string> build(Side side, OpenReportWindow w) {
    std::map<std::string, std::string> out;
    EXPECT_TRUE(build_open_report(cs.st, side, w));
    db::WorkArea& t = cs.st.areas.area(kOpenReportArea);
    const bool a = side == Side::Agency;
    for (t.go_top(); !t.eof(); t.skip()) {
      std::ostringstream s;
      s << t.num(a ? "AGT_OP" : "VER_OP") << "|" << t.num(a ? "AGT_KASSE" : "VER_KASSE");
      out[std::string(text::rtrim(t.text(a ? "AGT_CODE" : "VER_CODE")))] = s.str();
    }
    cs.st.areas.close_all();
    return out;
  }

  bool has_book(std::string_view name) {
    return std::filesystem::exists(cs.st.data_dir() / (std::string(name) + ".DBF"));
  }
};

const OpenReportWindow kMarch{day(2026, 3, 1), day(2026, 3, 31)};

TEST(OpenItemReport, RowsPerAgencyWithAndWithoutWindowAndOwnAgency) {
  ReportStation s;
  EXPECT_FALSE(s.has_book("A0122026"));
  struct Case {
    const char* what;
    OpenReportWindow window;
    bool own_accounting;
    std::map<std::string, std::string> rows;
  } cases[] = {
      {"March: paid, cancelled, later and earlier lines add nothing", kMarch, false,
       {{"011", "1000|300"}, {"012", "0|0"}, {"013", "0|0"}}},
      {"no window: every unpaid active line", {}, false, {{"011", "1040|300"}, {"012", "60|0"}, {"013", "0|0"}}},
      {"own-agency accounting lists the own agency", kMarch, true,
       {{"001", "25|0"}, {"011", "1000|300"}, {"012", "0|0"}, {"013", "0|0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.cs.st.settings.put(kOwnAgencyAccounting, c.own_accounting);
    EXPECT_EQ(s.build(Side::Agency, c.window), c.rows);
  }
  // Every agency without a book got an empty one, made from the template.
  for (const char* b : {"A0012026", "A0122026", "A0132026"}) {
    EXPECT_TRUE(s.has_book(b)) << b;
    EXPECT_EQ(s.rows(b, {"BETRAG"}).size(), 0u) << b;
  }
  EXPECT_FALSE(s.has_book("A0992026"));
  // The operator side: every line is unpaid to the operator, so all but
  // the cancelled one count, with EK_PRS (fixed commission) each.
  s.cs.st.settings.put(kOwnAgencyAccounting, false);
  EXPECT_EQ(s.build(Side::Operator, {}), (std::map<std::string, std::string>{{"007", "2205|0"}}));
  EXPECT_TRUE(s.has_book("V0072026"));
}

// The screen shows the values negated; F7 sums them; item 5 of the side
// sub-menu runs the report.
TEST(OpenItemReport, TheBrowseAndTheTotalsBoxNegate) {
  ReportStation s("01.03.26{Enter}31.03.26{Enter}{F7}");
  try {
    AV_OP_AB(s.cs.st);
  } catch (const console::ScriptExhausted&) {
  }
  auto shown = s.screen();
  for (const char* t : {"AGT-CODE", "AGENTUR", "AGT-LIMIT", "AGT-OP", "AGT-KASSE", "OP (Gesamt)", "NORD REISEN",
                        "[F7]:Berechnung    [F9]:Druck    [Esc]:Ende", "      AGT-OP :    -1,000.00",
                        " + AGT-KASSE :      -300.00", " = GESAMT OP :    -1,300.00"})
    EXPECT_SCREEN_CONTAINS(shown, t);
  EXPECT_NE(row_of(shown, "NORD REISEN").find("5000.00"), std::string::npos) << row_of(shown, "NORD REISEN");
  EXPECT_NE(row_of(shown, "NORD REISEN").find("-1000.00"), std::string::npos) << row_of(shown, "NORD REISEN");
  EXPECT_NE(row_of(shown, "NORD REISEN").find("-1300.00"), std::string::npos) << row_of(shown, "NORD REISEN");
  EXPECT_NE(row_of(shown, "SUED TOURS").find("0.00"), std::string::npos) << row_of(shown, "SUED TOURS");
  EXPECT_EQ(row_of(shown, "SUED TOURS").find('-'), std::string::npos) << "no negative zero";
  s.cs.st.areas.close_all();

  ReportStation m("{Down}{Down}{Down}{Down}{Enter}{Esc}{Enter}");
  try {
    ABR_MENU(m.cs.st, Side::Operator);
  } catch (const console::ScriptExhausted&) {
  }
  shown = m.screen();
  EXPECT_SCREEN_CONTAINS(shown, "VER-KASSE");
  EXPECT_SCREEN_CONTAINS(shown, "FLIEGER TOURS");
  EXPECT_FALSE(shown.contains("nicht verfuegbar"));
}

TEST(OpenItemReport, BothPrintoutsReadBackFromPdf) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  struct Case {
    Side side;
    std::string keys;
    std::vector<std::string> texts;
  } cases[] = {
      {Side::Agency,
       "01.03.26{Enter}31.03.26{Enter}{F9}P{Enter}{Enter}{Enter}{Esc}",
       {"O F F E N E   P O S T E N  (AGT) /  B E R I C H T", "20.07.26", "von: 01.03.26  bis: 31.03.26",
        "AGENTUR                       AGT-LIMIT     AGT-OP  AGT-KASSE  OP GESAMT",
        "011 NORD REISEN                 5000.00   -1000.00    -300.00   -1300.00",
        "SUMME:   -1000.00    -300.00   -1300.00"}},
      {Side::Operator,
       "{Esc}{F9}P{Enter}{Enter}{Enter}{Esc}",
       {"O F F E N E   P O S T E N  (VER) /  B E R I C H T",
        "VERANSTALTER                  VER-LIMIT     VER-OP  VER-KASSE  OP GESAMT",
        "007 FLIEGER TOURS              20000.00   -2205.00       0.00   -2205.00"}},
  };
  for (const Case& c : cases) {
    ReportStation s(c.keys);
    core::Station& st = s.cs.st;
    const std::filesystem::path dir = st.paths.dir(sys::Dir::Pdf);
    std::filesystem::create_directories(dir);
    try {
      c.side == Side::Agency ? AV_OP_AB(st) : AV_OP_VB(st);
    } catch (const console::ScriptExhausted&) {
    }
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty());
    const sys::ProcessResult r =
        sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
    ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
    // The PDF text keeps the columns but may narrow a run of blanks, so
    // both sides are compared with every run of blanks as one.
    const std::string out = squeezed(r.stdout_text);
    for (const std::string& t : c.texts) EXPECT_NE(out.find(squeezed(t)), std::string::npos) << t << "\n" << r.stdout_text;
    if (c.side == Side::Operator) {
      EXPECT_EQ(r.stdout_text.find("von:"), std::string::npos) << "no window, no range";
    }
  }
}

// Two stations run the agency report at once where no agency has a book
// yet: each book is made once and both reports come out complete and
// equal.
TEST(OpenItemReport, TwoStationsAtOnceMakeEachBookOnce) {
  ReportStation s;
  for (const char* b : {"A0112026"}) std::filesystem::remove(s.cs.st.data_dir() / (std::string(b) + ".DBF"));
  for (const auto& e : std::filesystem::directory_iterator(s.cs.st.data_dir()))
    if (e.path().filename().string().starts_with("A01")) std::filesystem::remove(e.path());
  const std::filesystem::path out = s.cs.hs.root.path();
  const bool ok = pelora::testing::run_in_processes(2, [&](int i) {
    // A real clock: the station that finds a book's index missing while
    // the other one builds it waits for it in earnest.
    pelora::testing::HeadlessStation hs;
    sys::SystemClock clock;
    core::Station st(hs.console, clock, s.cs.st.paths.root(), core::testing::test_options());
    st.g = s.cs.st.g;
    st.g.P_BC_NR = 1 + i;  // each station its own work tables
    core::set_user_names(st.g);
    st.apply_directories();
    if (!build_open_report(st, Side::Agency, {})) return 1;
    std::ofstream f(out / ("report" + std::to_string(i) + ".txt"));
    db::WorkArea& t = st.areas.area(kOpenReportArea);
    for (t.go_top(); !t.eof(); t.skip())
      f << text::rtrim(t.text("AGT_CODE")) << "|" << t.num("AGT_OP") << "|" << t.num("AGT_KASSE") << "\n";
    st.areas.close_all();
    return hs.backend.screen().dump().find("Datenfehler") == std::string::npos ? 0 : 2;
  });
  ASSERT_TRUE(ok);
  auto slurp = [&](int i) {
    return pelora::testing::file_bytes(out / ("report" + std::to_string(i) + ".txt"));
  };
  EXPECT_EQ(slurp(0), "011|1040|0\n012|60|0\n013|0|0\n");
  EXPECT_EQ(slurp(0), slurp(1));
  int books = 0;
  for (const auto& e : std::filesystem::directory_iterator(s.cs.st.data_dir())) {
    const std::string n = e.path().filename().string();
    EXPECT_FALSE(sys::is_temporary_name(n)) << n;
    if (n.starts_with("A01") && n.ends_with("2026.DBF")) ++books;
  }
  EXPECT_EQ(books, 3);
  for (const char* b : {"A0112026", "A0122026", "A0132026"}) {
    EXPECT_TRUE(std::filesystem::exists(s.cs.st.data_dir() / (std::string(b) + ".NTX"))) << b;
    EXPECT_EQ(s.rows(b, {"BETRAG"}).size(), 0u) << b;
  }
}

}  // namespace
}  // namespace pelora::settlements

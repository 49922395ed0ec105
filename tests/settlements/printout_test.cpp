// The settlement printouts ABRA_NED and ABRV_NED and their print dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/form_vars.h"
#include "platform/console/headless_backend.h"
#include "platform/db/table_ops.h"
#include "platform/sys/process.h"
#include "print_station.h"
#include "settlements/accounts.h"
#include "settlements/printout.h"
#include "settlements/screen.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

using print::Destination;
using testing::joined;
using testing::lines_from;
using testing::PrintStation;
using testing::SettlementStation;

// A settlement screen's state as F9 finds it: the tables of the side
// sub-menu, the filter of a new settlement (or of old settlement
// `number`), the collectors' copies and the print copy sorted by name.
struct PrintRun {
  // Builds the state F9 works from: a party's lines in area 1 under the settlement filter, the
  // credit and price-difference copies collected into the screen, and the print copy sorted into
  // P_TMPA. A nonzero old_number selects the old-settlement mode and filter; zero means a new
  // settlement.
  PrintRun(core::Station& station, Side side, std::string_view party, bool direct = false,
           std::int64_t old_number = 0)
      : st(station), screen(st, side, old_number ? Mode::OldSettlement : Mode::NewSettlement) {
    // PL_ goes into area 1, which every later step of this constructor and the printout reads; the
    // other three tables sit in areas 10 to 12.
    EXPECT_TRUE(core::open_tables(st, {{"RECH", 10}, {"ABRA", 11}, {"ABRV", 12}, {"PL_", 1}}));
    db::WorkArea& pl = st.areas.area(1);
    // Order 0 is set on area 1 before the filter goes on, so the collection and the sort below
    // start from that order.
    pl.set_order(0);
    // The party, the direct-collection answer ("J" or blank) and the settlement number must be in
    // the screen before its variables are taken on the next step.
    screen.party() = std::string(party);
    screen.direct_answer() = direct ? "J" : " ";
    screen.number() = static_cast<double>(old_number);
    // The filter is built on these variables, so this copy has to follow the screen fields above
    // and come before the filter.
    vars = core::vars_of(screen.x);
    // The filter is kept in an optional so it can be built only once `vars` is filled, and it
    // stays in place on area 1 for as long as the run lives, including during print().
    filter.emplace(pl, st.vars, vars);
    // An old settlement is chosen by its number through the old filter; a new one uses the
    // screen's values and the station's selection settings.
    filter->set(old_number ? old_settlement_filter(side, true)
                           : new_settlement_filter(side, screen.x, selection_settings(st)));
    // Both kinds are handled alike: credits go to the P_TMPB copy in kCreditCopyArea, price
    // differences to the P_TMPC copy in kDiffCopyArea.
    for (const SlotKind kind : {SlotKind::Credit, SlotKind::PriceDifference}) {
      const bool credits = kind == SlotKind::Credit;
      const int area = credits ? kCreditCopyArea : kDiffCopyArea;
      // The copy gets PL_'s field layout before it is opened, so collect_slots can write lines of
      // the same structure into it.
      db::copy_structure(pl, *st.path_of(credits ? st.g.P_TMPB : st.g.P_TMPC));
      db::WorkArea* copy = core::open_table(st, {credits ? "TMPB_" : "TMPC_", area, db::OpenMode::Shared, false});
      EXPECT_NE(copy, nullptr);
      // collect_slots fills the copy with the party's matching lines and returns them with their
      // total, which is moved into the screen's credits or diffs.
      Collection c = collect_slots(pl, copy, side, kind, party, old_number);
      (credits ? screen.credits : screen.diffs) = std::move(c);
    }
    // The screen totals take the two collected totals, as the settlement screen holds them when F9
    // is pressed.
    screen.totals.RCK_GES = screen.credits.total;
    screen.totals.PDF_GES = screen.diffs.total;
    // Area 1 is made current again after the copies were opened in their own areas.
    st.areas.select(1);
    // The filtered lines are written to P_TMPA ordered by NAME, then VER_BCH_NR; a negative result
    // counts as a failure.
    EXPECT_GE(db::sort_to(pl, *st.path_of(st.g.P_TMPA), {{"NAME"}, {"VER_BCH_NR"}}), 0);
  }

  // Each call prints afresh from the same screen state, so one run can be printed to several
  // destinations in turn.
  std::string print(const PrintChoices& c, Destination d = Destination::Screen) {
    print::PrintJob job(d);
    // `req` is passed as it stands, so a test can change its fields before calling print.
    settlement_printout(st, job, req, print_request(screen, c));
    return job.text();
  }

  // A reference only, so the Station must outlive the run.
  core::Station& st;
  core::OutputRequest req;
  SettlementScreen screen;
  core::VarList vars;
  std::optional<core::FilterScope> filter;
};


// NB is the amount answer, where "B" means gross and "N" net. ZS set to true prints the payment
// state (the balance block).
PrintChoices choices(std::string_view nb, bool zs = false, bool ap = false) {
  PrintChoices c;
  c.NB = std::string(nb);
  c.ZS = zs;
  c.AP = ap;
  return c;
}

// The agency letter of a new settlement of 011 before its payment: the two
// open lines, MEIER's open credit and SCHULZ's price difference, gross.
TEST(SettlementPrintout, AgencyLetterGross) {
  PrintStation s;
  // Gross prices, with the footnote text below printed after the VAT note.
  PrintChoices c = choices("B", false, true);
  c.footnote = {"Bitte ueberweisen Sie den Betrag", "innerhalb von 8 Tagen."};
  db::WorkArea* fn = core::open_table(s.cs.st, {"RECH_FN"});
  ASSERT_NE(fn, nullptr);
  // The first RECH_FN row is reused if there is one, and appended only when the table is empty.
  fn->go_top();
  if (fn->eof()) {
    ASSERT_TRUE(fn->append_blank());
  }
  // The row is locked before its fields are written and unlocked afterwards, whether it was found
  // or appended.
  ASSERT_TRUE(fn->lock_record(fn->recno()));
  fn->set_text("Z1", "Sparkasse Koeln  BLZ 370 501 98");
  // Z2 is left empty; the expected text shows Z1 and Z3 on consecutive rows.
  fn->set_text("Z2", "");
  fn->set_text("Z3", "IBAN DE12 3705 0198 0000 1234 56");
  fn->unlock();
  // The tables are closed so that PrintRun opens its own areas from scratch.
  s.cs.st.areas.close_all();
  PrintRun run(s.cs.st, Side::Agency, "011");
  const std::string out = run.print(c);
  // The ENDSUMME 188.50 is the VK-PREIS sum plus the price difference less the credit: 100.40 +
  // 100.30 = 200.70, and 200.70 + 0.30 − 12.50 = 188.50.
  EXPECT_EQ(joined(lines_from(out, "REISEBUERO MOND")),
            "REISEBUERO MOND                           Agt.-Code    : (011)\n"
            "Frau Mond Luise                           Agt.-Tel.    : 0221 5555\n"
            "Mondweg 5                                 Agt.-Fax     : 0221 5556\n"
            "                                          AGT-Finanzamt: Koeln-Mitte\n"
            "50667 Koeln                               AGT-Steuer-Nr: 214/5555/0001\n"
            "                                          Bearbeiter   : ANNA\n"
            "\n"
            "A G E N T U R A B R E C H N U N G\n"
            "---------------------------------                        15.01.26\n"
            "\n"
            "\n"
            "NR.  BCH-NR.  TICKET-NR       HINFLUG           RUECKFLUG         NAME                  BRUTTO ZUSCHL.     TAX RUECKER. VK-PREIS K\n"
            "---- -------- --------------  ----------------  ----------------  --- -------------- --------- ------- ------- ------- --------- -\n"
            "   1 P    101 2201234567890   01.03.26 DUS-PMI  15.03.26 PMI-DUS  MR  MEIER, HANS       110.00    2.00    8.40            100.40 -\n"
            "   2 P    102                 VOID              OPEN     PMI-DUS      SCHULZ, EVA       105.00    0.00    0.00            100.30 -\n"
            "   3 P    101 2201234567890   01.03.26 DUS-PMI  15.03.26 PMI-DUS  MR  MEIER, HANS                                12.50\n"
            "   4 P    102                 VOID              OPEN     PMI-DUS      SCHULZ, EVA                                           0.30\n"
            "----------------------------------------------------------------------------------------------------------------------------------\n"
            "                                                                            = SUMME:    215.00    2.00    8.40   12.50    200.70\n"
            "                                                                         - AGT-PROV:     12.30\n"
            "                                                                            = NETTO:    188.00\n"
            "                                                                         + ZUSCHLAG:      2.00\n"
            "                                                                              + TAX:      8.40\n"
            "                                                                    + PRS-DIFFERENZ:      0.30\n"
            "                                                                         - GUTHABEN:     12.50\n"
            "                                                                         = ENDSUMME:    188.50\n"
            "\n"
            "          Die Agenturprovision enthaelt (19.00%) MwSt.=   1.96\n"
            "\n"
            "Bitte ueberweisen Sie den Betrag\n"
            "innerhalb von 8 Tagen.\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "Sparkasse Koeln  BLZ 370 501 98\n"
            "IBAN DE12 3705 0198 0000 1234 56\n") << out;
}

TEST(SettlementPrintout, OperatorLetterNet) {
  PrintStation s;
  PrintRun run(s.cs.st, Side::Operator, "007");
  const std::string out = run.print(choices("N", false, true));
  // Ver.-Fax prints empty because the VER row in the fixture sets no TELEFAX. ENDSUMME follows the
  // EK-PREIS sum: 90.00 + 88.00 = 178.00, then 178.00 + 0.30 − 12.50 = 165.80. The 1.90 VAT equals
  // MEIER's VER_MWST in the fixture.
  EXPECT_EQ(joined(lines_from(out, "FLIEGER TOURS")),
            "FLIEGER TOURS                             Ver.-Code   : (007)\n"
            "Am Hafen 1                                Ver.-Tel.   : 040 777\n"
            "                                          Ver.-Fax    :\n"
            "20095 Hamburg                             Bearbeiter  : ANNA\n"
            "\n"
            "V E R A N S T A L T E R A B R E C H N U N G\n"
            "-------------------------------------------              15.01.26\n"
            "\n"
            "\n"
            "NR.  VERBCHNR TICKET-CODE/NR  HINFLUG           RUECKFLUG         NAME                   NETTO ZUSCHLAG      TAX RUECKERS. EK-PREIS V\n"
            "---- -------- --------------  ----------------  ----------------  --- -------------- --------- -------- -------- -------- --------- -\n"
            "   1 V1001    2201234567890   01.03.26 DUS-PMI  15.03.26 PMI-DUS  MR  MEIER, HANS        98.10F    2.00     8.40              90.00 -\n"
            "   2 V1002                    VOID              OPEN     PMI-DUS      SCHULZ, EVA       105.00F    0.00     0.00              88.00 -\n"
            "   3 V1001    2201234567890   01.03.26 DUS-PMI  15.03.26 PMI-DUS  MR  MEIER, HANS                                   12.50\n"
            "   4 V1002                    VOID              OPEN     PMI-DUS      SCHULZ, EVA                                              0.30\n"
            "-------------------------------------------------------------------------------------------------------------------------------------\n"
            "                                                                            SUMME:      203.10     2.00     8.40    12.50    165.80\n"
            "                                                                          = NETTO:    203.10\n"
            "                                                                       + ZUSCHLAG:      2.00\n"
            "                                                                            + TAX:      8.40\n"
            "                                                                    + PRS-DIFFERENZ:      0.30\n"
            "                                                                       - GUTHABEN:     12.50\n"
            "                                                                       = ENDSUMME:    165.80\n"
            "\n"
            "          Die MwSt der Veranstalterprovision betraegt :   1.90\n"
            "\n"
            "\n") << out;
}

// The amount answer: "B" gross, "N" net, anything else no heading (agency:
// net prices; operator: no price).
TEST(SettlementPrintout, AmountAnswerChoosesPriceAndHeading) {
  struct Case {
    Side side;
    const char* party;
    const char* nb;
    const char* heading;  // "" for none
    const char* meier;    // MEIER's price column
  };
  // Each row gives the heading text expected for an answer, and MEIER's nine price columns. For
  // "X", the agency still prints MEIER's net 92.00, while the operator leaves the column blank.
  const Case cases[] = {
      {Side::Agency, "011", "B", "BRUTTO ZUSCHL.", "   110.00"},
      {Side::Agency, "011", "N", " NETTO ZUSCHL.", "    92.00"},
      {Side::Agency, "011", "X", "", "    92.00"},
      {Side::Operator, "007", "B", "BRUTTO ZUSCHLAG", "   110.00"},
      {Side::Operator, "007", "N", " NETTO ZUSCHLAG", "    98.10"},
      {Side::Operator, "007", "X", "", "         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.party) + " " + c.nb);
    // Each case uses a fresh station, so no lock, open area or temporary file carries over from
    // the case before.
    PrintStation s;
    PrintRun run(s.cs.st, c.side, c.party);
    const std::string out = run.print(choices(c.nb));
    if (*c.heading) {
      EXPECT_NE(out.find(c.heading), std::string::npos) << out;
    } else {
      // With no heading expected, the absence of the column header row "NR.  " stands in for it.
      EXPECT_EQ(out.find("NR.  "), std::string::npos) << out;
    }
    std::string meier;
    for (const std::string& l : lines_from(out, "MEIER"))
      if (l.find("MEIER, HANS") != std::string::npos) {
        // Columns 85 to 93 hold the price right-aligned under the heading: on the agency's gross
        // letter this reads "   110.00".
        meier = l.substr(85, 9);
        break;
      }
    EXPECT_EQ(meier, c.meier) << out;
  }
}


// An old direct-collection settlement: its commission and VAT less the
// credit it took, its payment rows, the commission note.
TEST(SettlementPrintout, OldDirectCollectionSettlement) {
  PrintStation s;
  core::Station& st = s.cs.st;
  ASSERT_NE(core::open_table(st, {"ABRA"}), nullptr);
  // The row is written through area 11, where this test relies on ABRA having been opened.
  db::WorkArea& abra = st.areas.area(11);
  ASSERT_TRUE(abra.append_blank());
  // The settlement number is 5, which is what the PrintRun below asks for as its old settlement.
  abra.set_num("ABR_A_NR", 5);
  abra.set_text("AGT_CODE", "011");
  abra.set_num("EINNAHME", 10);
  abra.set_date("ZAHL_DAT", testing::day(2026, 2, 3));
  abra.set_text("ZAHL_ART", "BAR");
  abra.set_text("BELEG_NR", "Q-17");
  abra.unlock();
  st.areas.close_all();
  // direct is true and old_number is 5, so the run uses the old-settlement mode and the old filter
  // with its direct flag set.
  PrintRun run(st, Side::Agency, "011", true, 5);
  const std::string out = run.print(choices("N", false, true));
  // The saldo shows the recorded payment: 19.80 − 10.00 = 9.80, still due ([SOLL]).
  EXPECT_EQ(joined(lines_from(out, "= SUMME:")),
            "                                                                            = SUMME:      0.00    0.00    0.00    4.00      0.00\n"
            "                                                                         + ZUSCHLAG:      0.00\n"
            "                                                                             - MWST:      3.80\n"
            "                                                                         - GUTHABEN:      4.00\n"
            "                                                                         = ENDSUMME:     19.80\n"
            "                                                                      >>> AGT-PROV.:     20.00\n"
            "\n"
            "             Abrechnungsbetrag ...........:       19.80\n"
            "             Einzahlung  .................:        0.00\n"
            "             Zahlungsdatum/-art...........:\n"
            "             Einzahlung  .................:       10.00\n"
            "             Zahlungsdatum/-art...........:03.02.26  BAR\n"
            "             Belegnummer .................:Q-17\n"
            "             Saldo ............... [SOLL] :        9.80\n"
            "\n"
            "          Die Agenturprovision enthaelt (19.00%) MwSt.=   3.19\n"
            "\n"
            "\n") << out;
}

// A long settlement on paper: the page ends after row 57 with the subtotal,
// which the next page repeats under its page number.
TEST(SettlementPrintout, PageBreaksOnPaperOnly) {
  PrintStation s;
  // PL_ is open while the 60 lines are added and closed again before the run.
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  for (int i = 0; i < 60; ++i)
    s.line([&](db::WorkArea& a) {
      a.set_text("AGT_CODE", "011");
      a.set_text("NAME", "GAST" + std::to_string(100 + i));
      a.set_num("LST_PRS", 10);
      a.set_num("NETTO", 9);
      a.set_num("VK_PRS", 10);
    });
  s.cs.st.areas.close_all();
  // The sixty GAST lines carry agency 011 so the new-settlement filter picks them up along with
  // the fixture's lines.
  PrintRun run(s.cs.st, Side::Agency, "011");
  run.req.KD = "N";
  // Only the printer destination breaks pages, so the subtotal and "Seite: 2" appear here and not
  // in the PDF text below.
  const std::string paper = run.print(choices("B"), Destination::Printer);
  EXPECT_NE(paper.find("Seite: 2"), std::string::npos) << paper;
  const std::size_t sub = paper.find("ZWISCHENSUMME:");
  ASSERT_NE(sub, std::string::npos) << paper;
  // Searching again from one past the first hit proves the subtotal is printed at least twice.
  EXPECT_NE(paper.find("ZWISCHENSUMME:", sub + 1), std::string::npos) << "repeated on page 2";
  EXPECT_EQ(run.print(choices("B"), Destination::Pdf).find("ZWISCHENSUMME:"), std::string::npos);
  // 62 lines: every line numbered, the sum over all of them.
  EXPECT_NE(paper.find("  62 P"), std::string::npos) << paper;
  // The gross sum covers every line: 60 × 10.00 + 110.00 + 105.00 = 815.00.
  EXPECT_NE(paper.find("= SUMME:    815.00"), std::string::npos) << paper;
}

// The spool file is read in binary so carriage returns and form feeds reach the test unchanged.
std::string printer_file(SettlementStation& s) {
  std::ifstream in(s.cs.hs.root.path() / "spool.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // Searching from one past each hit counts overlapping matches too.
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Paid on the screen, then printed with F9 to the printer (a file here):
// the payment block, no balance block; the credit only when the run took it.
TEST(SettlementPrintout, PaymentBlockAfterThePaymentOfTheScreen) {
  struct Case {
    const char* credits;  // answer to "GUTHABEN beruecksichtigen"
    const char* paid;     // the amount paid in cash
    const char* row;      // the settlement row's number and amount
    int credit_lines;     // MEIER's line printed once more as a credit
  };
  // The two payments differ by the credit: 188.50 + 12.50 = 201.00 when the credit is not taken.
  for (const Case& c : {Case{"J", "188.50", "6|188.50", 1}, Case{"N", "201.00", "6|201", 0}}) {
    SCOPED_TRACE(c.credits);
    PrintStation s(std::string("{Enter}011{PgDn}  ") + "{Alt+F7} J{Enter}" + c.credits + "{Enter} " +
                   "{Enter} J{Enter}{Enter}{Enter}" + c.paid + "{Enter}{Enter}{Enter}" +
                   "{Enter}{Enter}{Enter} " +                                // receipt no., note, "Kasse :", number
                   "{F9}D{Enter}N{Enter}{Enter}{Enter}B{Enter}J{Enter}{Enter}{Enter}"  // printer, gross, state J
                   "{Enter}{Esc}");                                          // first order; leave
    // The printer output goes to the spool file that printer_file reads back.
    s.cs.st.g.P_DOSPRN = (s.cs.hs.root.path() / "spool.txt").string();
    // The menu plays the station's key script: the payment is made on the screen, then F9 prints.
    ABR_MENU(s.cs.st, Side::Agency);
    // Row 5 with 23.80 is in ABRA2026 before the run; the payment adds row 6 with the amount paid.
    EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG"}),
              (std::vector<std::string>{"5|23.80", c.row}));
    const std::string out = printer_file(s);
    // MEIER's line prints once as a ticket, and once more only when the credit was taken.
    EXPECT_EQ(count(out, "MEIER, HANS"), 1u + c.credit_lines) << out;
    EXPECT_EQ(count(out, "- GUTHABEN:"), static_cast<std::size_t>(c.credit_lines)) << out;
    const std::string paid = std::string(c.paid);
    EXPECT_NE(out.find("= ENDSUMME:    " + paid), std::string::npos) << out;
    EXPECT_NE(out.find("Abrechnungsbetrag ...........:      " + paid), std::string::npos) << out;
    EXPECT_NE(out.find("Einzahlung  .................:      " + paid), std::string::npos) << out;
    EXPECT_EQ(out.find("Bisherige"), std::string::npos) << "no balance block after a posted payment";
    // The new settlement's number, 6, appears on the printout.
    EXPECT_NE(out.find("Nr.: 6"), std::string::npos) << out;
  }
}

// Before a payment, "Zahlungsstand drucken" J prints the balance block
// with the letter's amount as the open amount.
TEST(SettlementPrintout, BalanceBlockWhenNothingWasPosted) {
  PrintStation s;
  // The account book gets a row with BETRAG 100 and EINNAHME 60, and with it an earlier balance.
  s.book("A011", {{"ABR", 100, 60, 0, 0}});
  PrintRun run(s.cs.st, Side::Agency, "011");
  const std::string out = run.print(choices("B", true));
  EXPECT_NE(out.find("= ENDSUMME:    188.50"), std::string::npos) << out;
  EXPECT_NE(out.find("Offene Posten ...............:      188.50"), std::string::npos) << out;
  // The saldo adds the book's open 40.00 (100 − 60) to the letter's 188.50, giving 228.50.
  EXPECT_NE(out.find("= Saldo ................[SOLL] :      228.50"), std::string::npos) << out;
  // With nothing posted yet, the payment block is left out.
  EXPECT_EQ(out.find("Abrechnungsbetrag"), std::string::npos) << out;
}

// F9 to PDF on a new settlement of each side, read back as text.
TEST(SettlementPrintout, PrintedToPdfFromTheBrowse) {
  // The test is skipped rather than failed when the PDF cannot be turned into text.
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  struct Case {
    Side side;
    const char* party;
    const char* title;
  };
  for (const Case& c : {Case{Side::Agency, "011", "A G E N T U R A B R E C H N U N G"},
                        Case{Side::Operator, "007", "V E R A N S T A L T E R A B R E C H N U N G"}}) {
    SCOPED_TRACE(c.party);
    // Form, collector boxes, F9 with PDF and the defaults, the first
    // order, the key after the output, leave.
    PrintStation s(std::string("{Enter}") + c.party + "{PgDn}  {F9}P{Enter}{PgDn}{Enter}{Enter}{Esc}");
    // The script chooses PDF with the defaults, so the file lands in the station's PDF directory.
    ABR_MENU(s.cs.st, c.side);
    const std::filesystem::path dir = s.cs.st.paths.dir(sys::Dir::Pdf);
    std::filesystem::path pdf;
    // The extension is matched in either case; if there are several files, the last one listed is
    // taken.
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty());
    // -layout keeps the columns, so the spaced title and the aligned "= ENDSUMME:" can be found;
    // "-" sends the text to standard output.
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
    const sys::ProcessResult r = sys::run_process(argv);
    // On failure, the run's error and its stderr are shown.
    ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
    const std::string& t = r.stdout_text;
    EXPECT_NE(t.find(c.title), std::string::npos) << t;
    EXPECT_NE(t.find("MEIER, HANS"), std::string::npos) << t;
    EXPECT_NE(t.find("= ENDSUMME:"), std::string::npos) << t;
  }
}

}  // namespace
}  // namespace pelora::settlements

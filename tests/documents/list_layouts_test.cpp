// The four passenger-list layouts as their spool text: request marks, leg
// cells, intermediate legs, hotel and note lines, totals, seats and
// allotments, page breaks, and one document per flight, agency or hotel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "list_fixture.h"
#include "platform/text/strings.h"
#include "support/spool_text.h"

namespace pelora::documents {
namespace {

using namespace testing;

// What a layout prints to the printer (codes empty, no letterhead) with
// trailing blanks removed from every line and a page end shown as "[FF]".
std::string printed(core::Station& st, const ListPrint& o) {
  // Prints to the printer with AD "D" and KD "N", so no codes come out. The spool text is then
  // normalised: CR is dropped, a form feed becomes "[FF]" on the line it ends, and each line loses
  // its trailing blanks. For example, "AB  \r\n\f" becomes "AB\n[FF]".
  print::PrintJob job(print::Destination::Printer);
  core::OutputRequest req{.AD = "D", .KD = "N"};
  lists::print_layout(st, job, req, o, nullptr);
  std::string out, line;
  for (char c : job.text()) {
    if (c == '\r') continue;
    // A form feed does not end the line, so "[FF]" stays at the end of the text it follows, as in
    // "...-----[FF]" in the expected lists.
    if (c == '\f') {
      line += "[FF]";
      continue;
    }
    if (c == '\n') {
      out += std::string(text::rtrim(line)) + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  // The last line gets no "\n", which is why every expected list ends right after its "[FF]".
  return out + std::string(text::rtrim(line));
}

// Writes the text beside the test for a look when PELORA_DUMP_LISTS is set.
void dump(const std::string& name, const std::string& text) {
  // Writes nothing unless PELORA_DUMP_LISTS is set; the file is named `name` inside that
  // directory.
  if (const char* dir = std::getenv("PELORA_DUMP_LISTS")) std::ofstream(std::string(dir) + "/" + name) << text;
}

// P_RB is the name printed under each title, and the clock at 20.06.26 is the date printed at the
// title's right. Each test adds its own lines and sorts them into TMPB.
class ListLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Globals& g = st().g;
    g.P_RB = "Reisebuero Sonne GmbH";
    cs->hs.clock.set_local({2026, 6, 20, 9, 0, 0});
    add_masters(st());
  }
  core::Station& st() { return cs->st; }
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
};

// Three bookings that show every cell and line a row can have.
std::vector<Fields> sample_lines() {
  // Four lines for three bookings: booking 3 has a second line for an infant. merged() lets legs()
  // overwrite the fields given to pax(). So Berg's FLG_ART "RT" becomes "OW" and his R_ fields
  // stay, and Adler alone is a return trip, with return date 15.07.26.
  return {
      // Both legs on request, a hotel with transfer and its remark, a note
      // and a ticket remark, an insurance of 20.
      merged(pax(1, "Adler", "A01",
                 {{"BCH_BEM", "REQ-HR"}, {"E_TIX_NR", "tk1234567890"}, {"TIX_BEM", "OK"},
                  {"NOTIZ", "Rollstuhl"}, {"VERS_PRS_1", "20"}, {"LST_PRS", "500"}, {"NETTO", "450"},
                  {"EK_PRS", "430"}, {"VK_PRS", "520"}, {"TAX_1", "40"}, {"ZUSCHLAG", "10"},
                  {"SG_RT", "5"}, {"HOTEL", "Hotel Sonnenstrand"}, {"HTL_CODE", "SUNAYT01"},
                  {"HTL_VON", "20260701"}, {"HTL_BIS", "20260715"}, {"VERPF", "HP"},
                  {"ZIM_ART", "DZ"}, {"TRANSFER", "+"}, {"HTL_BEM", "Meerblick"}, {"PTA", "+"}}),
             legs("20260701", "20260715")),
      // Return on request and open; intermediate leg 1 dated, leg 2 open;
      // a free ticket and an operator booking number; insurance 30.
      merged(pax(2, "Berg", "A02",
                 {{"BCH_BEM", "REQ-R"}, {"TIX_ART", "FREEV"}, {"VER_BCH_NR", "V-778"},
                  {"VERS_PRS_1", "30"}, {"R_BEM", "OPEN"}, {"R_VON", "AYT"}, {"R_NACH", "DUS"},
                  {"FLG_ART", "RT"}, {"S_FLG_CODE", "TK"}, {"S_FLG_NR", "2710"}, {"S_VON", "IST"},
                  {"S_NACH", "AYT"}, {"S_ABFLGDAT", "20260702"}, {"T_BEM", "OPEN"}, {"T_VON", "AYT"},
                  {"T_NACH", "IST"}}),
             legs("20260701")),
      // Outbound on request, no return (VOID); insurance 50; and an infant.
      merged(pax(3, "Corn", "A01", {{"BCH_BEM", "REQ-H"}, {"VERS_PRS_2", "50"}}), legs("20260701")),
      merged(pax(3, "Corn", "A01", {{"SEX", "INF"}, {"VORNAME", "Lea"}}), legs("20260701")),
  };
}

// Worked totals from sample_lines. VERSICH. 100 is 20 + 30 + 50. AGT-PROV 50 is BRUTTO 500 minus
// NETTO 450. ZUSCHLAG 15 matches Adler's ZUSCHLAG 10 plus SG_RT 5. Counts: ERW 3 and INF 1, but
// ERW+CHD stays 3, so the infant is left out of it. RETURN 1 is Adler. ONEWAY has Berg and Corn
// plus the infant. REQUEST 3 counts the three "REQ-" remarks.
TEST_F(ListLayouts, UngroupedListWithEveryCellLineAndTotal) {
  add_lines(st(), sample_lines());
  lines_to_tmpb(st());
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  // The same date as both bounds prints a single "ABFLUGDATUM : 01.07.26" line.
  o.X_DAT_VON = o.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 1);
  o.PS = true;
  o.HB = true;
  o.BE = true;
  const std::string text = printed(st(), o);
  dump("d.txt", text);
  EXPECT_EQ(text, R"(



P A S S A G I E R L I S T E     ( H I N F L U G )
-------------------------------------------------      20.06.26

Reisebuero Sonne GmbH

ABFLUGDATUM  : 01.07.26


      NR.  N A M E                  TICKET-NR.     A G E N T U R        BCH-NR.  H I N F L U G            R U E C K F L U G        V K T
      ---  --- -------------------- -------------- -------------------- -------- ------------------------ ------------------------ - - -
        1HRMR  ADLER, MAX           TK1234567890   A01 REISEN NORD      C      1 XQ0100  DUS-AYT 01.07.26 XQ0101  AYT-DUS 15.07.26P- - +
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
           HTL-BEM:Meerblick
           NOTIZ  :Rollstuhl
           TIX-BEM:OK
        2R MR  BERG, MAX                          FA02 SUED TOURS       C      2 XQ0100  DUS-AYT 01.07.26         AYT-DUS OPEN     - -
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
           INF CORN, LEA                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
      ----------------------------------------------------------------------------------------------------------------------------------
      ----------------------
      EK-PRS   :      430.00
      BRUTTO   :      500.00
      NETTO    :      450.00
      AGT-PROV :       50.00
      TAX      :       40.00
      ZUSCHLAG :       15.00
      VERSICH. :      100.00
      VK-PRS   :      520.00
      ----------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            3         0         1         3
      RETURN (RT):            1         0         0         1
      ONEWAY (OW):            2         0         1         2
      ZWI.FLG (1):            1         0         0         1
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            1         0         0         1
      PTA        :            1         0         0         1
      REQUEST    :            3         0         0         3
      -------------------------------------------------------[FF])");
}

// With FLG "H" and one date, the heading gains the XQ 0100 block from FLGKONT (180/42). The
// expected rows show no agency names, no outbound column, no note lines and no price block. Berg's
// V-778 appears in the V-BCH-NR column.
TEST_F(ListLayouts, OperatorNumbersAndSingleFlightHeading) {
  add_lines(st(), sample_lines());
  lines_to_tmpb(st());
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  o.FLG = "H";
  o.X_DAT_VON = o.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 1);
  o.BN = 'V';
  o.AE = false;
  o.NO = false;
  o.TB = false;
  const std::string text = printed(st(), o);
  dump("d_flight.txt", text);
  EXPECT_EQ(text, R"(



P A S S A G I E R L I S T E     ( H I N F L U G )
-------------------------------------------------      20.06.26

Reisebuero Sonne GmbH


FLG-NR.   VON  NACH  VIA  ABFLUGDATUM  ABFLUG  ANKNFT   KONT(G/R)
--------  ---  ----  ---  -----------  ------  -------  ---------
XQ 0100   DUS   AYT       01.07.26 MI    6.30   10.45    180/  42


      NR.  N A M E                  TICKET-NR.     A G E N T U R        BCH-NR.  R U E C K F L U G        V-BCH-NR V K T
      ---  --- -------------------- -------------- -------------------- -------- ------------------------ -------- - - -
        1HRMR  ADLER, MAX           TK1234567890   A01                           XQ0101  AYT-DUS 15.07.26              +
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
        2R MR  BERG, MAX                          FA02                  V-778            AYT-DUS OPEN     V-778
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX                           A01                                           VOID
           INF CORN, LEA                           A01                                           VOID
      ------------------------------------------------------------------------------------------------------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            3         0         1         3
      RETURN (RT):            1         0         0         1
      ONEWAY (OW):            2         0         1         2
      ZWI.FLG (1):            1         0         0         1
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            1         0         0         1
      PTA        :            1         0         0         1
      REQUEST    :            3         0         0         3
      -------------------------------------------------------[FF])");
}

// There are 30 passengers, each with a NOTIZ line, so 60 rows, more than the first page holds.
// Menu 3 is used, and its heading ends in "V K".
TEST_F(ListLayouts, PageBreakAfterRow57RepeatsTheHeading) {
  std::vector<Fields> many;
  for (int i = 1; i <= 30; ++i)
    many.push_back(merged(pax(i, "Name" + std::to_string(i), "A01", {{"NOTIZ", "Notiz"}}), legs("20260701")));
  add_lines(st(), many);
  lines_to_tmpb(st());
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 3;
  const std::string text = printed(st(), o);
  dump("d_pages.txt", text);
  // The first "[FF]" is the page break. The check below requires that the second one is also the
  // last, so the text holds exactly two.
  const std::size_t ff = text.find("[FF]");
  ASSERT_NE(ff, std::string::npos);
  EXPECT_EQ(text.find("[FF]", ff + 1), text.rfind("[FF]"));  // the page and the document's end
  const std::string page2 = text.substr(ff + 4);
  // Page 2 starts with 10 blank lines, "Seite: 2" after 99 blanks, and two empty lines. The
  // repeated column heading then begins after six blanks.
  EXPECT_EQ(page2.substr(0, page2.find("NR.")), std::string(10, '\n') + std::string(99, ' ') + "Seite: 2\n\n\n" + std::string(6, ' '));
  // The repeated heading ends in "V K".
  EXPECT_NE(page2.find("R U E C K F L U G        V K\n"), std::string::npos);
  // Every passenger is printed once, numbered 1 to 30.
  for (int i = 1; i <= 30; ++i) {
    // "%3d" right-aligns the number in three places, for example "  7" or " 30". Two blanks
    // follow, because these lines have no request mark.
    char num[8];
    std::snprintf(num, sizeof num, "%3d", i);
    EXPECT_NE(text.find(std::string(num) + "  MR  NAME" + std::to_string(i) + ", MAX"), std::string::npos) << i;
  }
}

// Berg flies XQ 0200 and the others fly XQ 0100, so there are two flight groups, and the expected
// text has the XQ 0200 group first. Each group repeats the title, shows its own seats (120/7 and
// 180/42), and lists its FLGKONTA allotments between two rules. XQ 0200 has none, so its rules
// stand together. Numbering restarts at 1.
TEST_F(ListLayouts, FlightGroupsEachWithTheirSeatsAndAllotments) {
  add_lines(st(), {merged(pax(1, "Adler", "A01"), legs("20260701")),
                   merged(pax(2, "Berg", "A02"), legs("20260701", "", "0200")),
                   merged(pax(3, "Corn", "A02"), legs("20260701"))});
  lines_to_tmpb(st(), lists::sort_keys(1, 'F', 0, false));
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'F';
  const std::string text = printed(st(), o);
  dump("gf.txt", text);
  EXPECT_EQ(text, R"(

P A S S A G I E R L I S T E
---------------------------                            20.06.26

Reisebuero Sonne GmbH



FLUG-NR   VON  NACH  VIA  ABFLUGDATUM  ABFLUG  ANKUNFT  KONT(G/R)
--------  ---  ----  ---  -----------  ------  -------  ---------
XQ 0200   DUS   AYT       01.07.26 MI   14.00   18.15    120/   7


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        R U E C K F L U G        V-BCH-NR V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ -------- - -
        1  MR  BERG, MAX                           C      2 A02 SUED TOURS                       VOID
      ----------------------------------------------------------------------------------------------------------------
      ----------------------------------------
      ----------------------------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            1         0         0         1
      RETURN (RT):            0         0         0         0
      ONEWAY (OW):            1         0         0         1
      ZWI.FLG (1):            0         0         0         0
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            0         0         0         0
      PTA        :            0         0         0         0
      REQUEST    :            0         0         0         0
      -------------------------------------------------------[FF]

P A S S A G I E R L I S T E
---------------------------                            20.06.26

Reisebuero Sonne GmbH



FLUG-NR   VON  NACH  VIA  ABFLUGDATUM  ABFLUG  ANKUNFT  KONT(G/R)
--------  ---  ----  ---  -----------  ------  -------  ---------
XQ 0100   DUS   AYT       01.07.26 MI    6.30   10.45    180/  42


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        R U E C K F L U G        V-BCH-NR V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ -------- - -
        1  MR  ADLER, MAX                          C      1 A01 REISEN NORD                      VOID
        2  MR  CORN, MAX                           C      3 A02 SUED TOURS                       VOID
      ----------------------------------------------------------------------------------------------------------------
      ----------------------------------------
      A01  Reisen Nord                 20/   5
      A02  Sued Tours                  10/   0
      ----------------------------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            2         0         0         2
      RETURN (RT):            0         0         0         0
      ONEWAY (OW):            2         0         0         2
      ZWI.FLG (1):            0         0         0         0
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            0         0         0         0
      PTA        :            0         0         0         0
      REQUEST    :            0         0         0         0
      -------------------------------------------------------[FF])");
}

// The sums restart per agency. A01 has Adler and Corn, so VERSICH. is 20 + 50 = 70, and A02 has
// Berg's 30 alone. Berg is numbered 1 again. With only X_DAT_VON set, the date line reads "von:
// 01.07.26" and has no "bis".
TEST_F(ListLayouts, AgencyGroupsRestartTotalsAndCounts) {
  add_lines(st(), sample_lines());
  lines_to_tmpb(st(), lists::sort_keys(1, 'A', 0, false));
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'A';
  o.PS = true;
  o.X_DAT_VON = *text::Date::from_ymd(2026, 7, 1);
  const std::string text = printed(st(), o);
  dump("ga.txt", text);
  EXPECT_EQ(text, R"(



    P A S S A G I E R L I S T E     ( H I N F L U G )
    -------------------------------------------------      20.06.26

    Reisebuero Sonne GmbH

    AGENTUR:(A01) Reisen Nord

    ABFLUGDATUM  : von: 01.07.26


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            R U E C K F L U G        V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ ------------------------ - -
        1HRMR  ADLER, MAX           TK1234567890   C      1 A01 REISEN NORD      XQ0100  DUS-AYT 01.07.26 XQ0101  AYT-DUS 15.07.26
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
           NOTIZ  :Rollstuhl
           TIX-BEM:OK
        2H MR  CORN, MAX                           C      3 A01 REISEN NORD      XQ0100  DUS-AYT 01.07.26                 VOID
           INF CORN, LEA                           C      3 A01 REISEN NORD      XQ0100  DUS-AYT 01.07.26                 VOID
      --------------------------------------------------------------------------------------------------------------------------------
      ----------------------
      EK-PRS   :      430.00
      BRUTTO   :      500.00
      NETTO    :      450.00
      AGT-PROV :       50.00
      TAX      :       40.00
      ZUSCHLAG :       15.00
      VERSICH. :       70.00
      VK-PRS   :      520.00
      ----------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            2         0         1         2
      RETURN (RT):            1         0         0         1
      ONEWAY (OW):            1         0         1         1
      ZWI.FLG (1):            0         0         0         0
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            1         0         0         1
      PTA        :            1         0         0         1
      REQUEST    :            2         0         0         2
      -------------------------------------------------------[FF]



    P A S S A G I E R L I S T E     ( H I N F L U G )
    -------------------------------------------------      20.06.26

    Reisebuero Sonne GmbH

    AGENTUR:(A02) Sued Tours

    ABFLUGDATUM  : von: 01.07.26


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            R U E C K F L U G        V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ ------------------------ - -
        1R MR  BERG, MAX                          FC      2 A02 SUED TOURS       XQ0100  DUS-AYT 01.07.26         AYT-DUS OPEN
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
      --------------------------------------------------------------------------------------------------------------------------------
      ----------------------
      EK-PRS   :        0.00
      BRUTTO   :        0.00
      NETTO    :        0.00
      AGT-PROV :        0.00
      TAX      :        0.00
      ZUSCHLAG :        0.00
      VERSICH. :       30.00
      VK-PRS   :        0.00
      ----------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            1         0         0         1
      RETURN (RT):            0         0         0         0
      ONEWAY (OW):            1         0         0         1
      ZWI.FLG (1):            1         0         0         1
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            0         0         0         0
      PTA        :            0         0         0         0
      REQUEST    :            1         0         0         1
      -------------------------------------------------------[FF])");
}

TEST_F(ListLayouts, HotelListWithoutNumberForTheInfant) {
  std::vector<Fields> lines = sample_lines();
  // map::insert does not replace keys that are already there. Adler keeps his own hotel fields,
  // which have the same values, and only ZUS_BETT is new to his line. Every other line gets all
  // five fields.
  for (Fields& l : lines) l.insert({{"HOTEL", "Hotel Sonnenstrand"}, {"HTL_CODE", "SUNAYT01"},
                                    {"HTL_VON", "20260701"}, {"HTL_BIS", "20260715"}, {"ZUS_BETT", "1"}});
  add_lines(st(), lines);
  lines_to_tmpb(st(), lists::sort_keys(6, 'H', 0, false));
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 6;
  o.GFA = 'H';
  o.HB = true;
  o.X_DAT_VON = *text::Date::from_ymd(2026, 7, 1);
  o.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 31);
  const std::string text = printed(st(), o);
  dump("gh.txt", text);
  EXPECT_EQ(text, R"(







H O T E L M E L D E L I S T E
-----------------------------                          20.06.26

Reisebuero Sonne GmbH

HOTEL:(SUNAYT01) Hotel Sonnenstrand

DATUM: von: 01.07.26 bis: 31.07.26


      NR.  N A M E                  BCH-NR.  H I N F L U G            R U E C K F L U G         HTL (von-bis)     VERPF ZIM.-ART TR
      ---  --- -------------------- -------- ------------------------ ------------------------  ----------------- ----- -------- --
        1HRMR  ADLER, MAX           C      1 XQ0100  DUS-AYT 01.07.26 XQ0101  AYT-DUS 15.07.26  01.07.26-15.07.26   HP  DZ  ZB:1  +
           HTL-BEM:Meerblick
           NOTIZ  :Rollstuhl
           TIX-BEM OK
        2R MR  BERG, MAX            C      2 XQ0100  DUS-AYT 01.07.26         AYT-DUS OPEN      01.07.26-15.07.26           ZB:1
                ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX            C      3 XQ0100  DUS-AYT 01.07.26                 VOID      01.07.26-15.07.26           ZB:1
           INF CORN, LEA            C      3 XQ0100  DUS-AYT 01.07.26                 VOID      01.07.26-15.07.26           ZB:1
      -----------------------------------------------------------------------------------------------------------------------------[FF])");
}

// Price totals of a large list: the column widens for them, its rules
// with it, and no total turns into stars.
TEST_F(ListLayouts, PriceTotalsTooLargeForThePictureWidenTheColumn) {
  // Two lines with the same prices double every total: BRUTTO 18,000,000.00, NETTO 16,200,000.00,
  // and AGT-PROV 1,800,000.00 (18.0M − 16.2M). TAX is 2 × 40 = 80, and ZUSCHLAG is 0 because no
  // line sets it.
  const Fields prices = {{"LST_PRS", "9000000"}, {"NETTO", "8100000"}, {"EK_PRS", "8000000"},
                         {"VK_PRS", "9500000"},  {"TAX_1", "40"}};
  add_lines(st(), {merged(pax(1, "Adler", "A01", prices), legs("20260701")),
                   merged(pax(2, "Berg", "A01", prices), legs("20260701"))});
  lines_to_tmpb(st());
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  o.X_DAT_VON = o.X_DAT_BIS = *text::Date::from_ymd(2026, 7, 1);
  o.PS = true;
  const std::string text = printed(st(), o);
  // The search needs six blanks, exactly 23 dashes and a line break. The wider table rule has more
  // dashes, so it cannot match, and the normal price rule has only 22. The block is cut at the
  // first blank line.
  const std::string block = text.substr(text.find("      -----------------------\n"));
  EXPECT_EQ(block.substr(0, block.find("\n\n")), R"(      -----------------------
      EK-PRS   :16,000,000.00
      BRUTTO   :18,000,000.00
      NETTO    :16,200,000.00
      AGT-PROV : 1,800,000.00
      TAX      :        80.00
      ZUSCHLAG :         0.00
      VERSICH. :         0.00
      VK-PRS   :19,000,000.00
      -----------------------)");
}

// Outcomes from the table below. With only_dated false, a trip counts in any case. OW counts only
// with an outbound date. RT needs both dates, with the return not before the outbound. A blank
// trip type never counts. request_mark keeps what follows "REQ-", and an empty remark gives an
// empty mark.
TEST(ListRules, TotalsOnlyForDatedTrips) {
  const text::Date d1 = *text::Date::from_ymd(2026, 7, 1), d2 = *text::Date::from_ymd(2026, 7, 15);
  struct Case {
    bool only_dated;
    const char* art;
    text::Date out, ret;
    bool want;
  } cases[] = {
      {false, "RT", {}, {}, true}, {true, "OW", d1, {}, true},  {true, "OW", {}, d1, false},
      {true, "RT", d1, d2, true},  {true, "RT", d2, d1, false}, {true, "RT", d1, {}, false},
      {true, "  ", d1, d2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lists::adds_to_totals(c.only_dated, c.art, c.out, c.ret), c.want) << c.art;
  EXPECT_EQ(lists::request_mark("REQ-HR"), "HR");
  EXPECT_EQ(lists::request_mark("REQ-H"), "H");
  EXPECT_EQ(lists::request_mark("REQ-R"), "R");
  EXPECT_EQ(lists::request_mark(""), "");
}

// A grouped list with the letterhead and the printer codes: where the
// pitch, the margin and the letterhead come, document by document.
TEST_F(ListLayouts, AgencyDocumentsWithLetterheadAndCodesOnThePrinter) {
  // With KD "J" and marked codes, spool_text shows the printer codes as tags. Each agency document
  // opens with the letterhead and the address block, and the "[FF]" ending each document comes
  // after a "<10>" tag. There is no date line, because no date is set.
  core::testing::set_marked_printer_codes(st().g);
  add_lines(st(), {merged(pax(1, "Adler", "A01"), legs("20260701")), merged(pax(2, "Berg", "A02"), legs("20260701"))});
  lines_to_tmpb(st(), lists::sort_keys(1, 'A', 0, false));
  open_layout_tables(st());
  ListPrint o;
  o.P_MENU = 1;
  o.GFA = 'A';
  print::PrintJob job(print::Destination::Printer);
  core::OutputRequest req{.AD = "D", .KD = "J"};
  // Called directly rather than through printed(), so the codes stay in the text, and "[FF]" comes
  // from spool_text.
  lists::print_layout(st(), job, req, o, nullptr);
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<10><W>
   Reisebuero Sonne GmbH</W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>



    P A S S A G I E R L I S T E     ( H I N F L U G )
    -------------------------------------------------      20.06.26

    AGENTUR:(A01) Reisen Nord<17>


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            R U E C K F L U G        V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ ------------------------ - -
        1  MR  ADLER, MAX                          C      1 A01 REISEN NORD      XQ0100  DUS-AYT 01.07.26                 VOID
      --------------------------------------------------------------------------------------------------------------------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            1         0         0         1
      RETURN (RT):            0         0         0         0
      ONEWAY (OW):            1         0         0         1
      ZWI.FLG (1):            0         0         0         0
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            0         0         0         0
      PTA        :            0         0         0         0
      REQUEST    :            0         0         0         0
      -------------------------------------------------------<10>[FF]<10><W>
   Reisebuero Sonne GmbH</W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>



    P A S S A G I E R L I S T E     ( H I N F L U G )
    -------------------------------------------------      20.06.26

    AGENTUR:(A02) Sued Tours<17>


      NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            R U E C K F L U G        V K
      ---  --- -------------------- -------------- -------- -------------------- ------------------------ ------------------------ - -
        1  MR  BERG, MAX                           C      2 A02 SUED TOURS       XQ0100  DUS-AYT 01.07.26                 VOID
      --------------------------------------------------------------------------------------------------------------------------------

                            ERW       CHD       INF   ERW+CHD
      -------------------------------------------------------
      Anz.-GESAMT:            1         0         0         1
      RETURN (RT):            0         0         0         0
      ONEWAY (OW):            1         0         0         1
      ZWI.FLG (1):            0         0         0         0
      ZWI.FLG (2):            0         0         0         0
      Mit Zuschl.:            0         0         0         0
      PTA        :            0         0         0         0
      REQUEST    :            0         0         0         0
      -------------------------------------------------------<10>[FF])");
}

// The passenger rows (and the lines under them) of the settings that move
// cells: the ticket remark beside the name, the operator's booking number
// in the last column, and the return-flight list with its PTA mark.
TEST_F(ListLayouts, RowsUnderTheSettingsThatMoveCells) {
  add_lines(st(), sample_lines());
  lines_to_tmpb(st());
  open_layout_tables(st());
  // Each case turns one setting on for a layout and FLG. Only the passenger rows are compared: the
  // lines between the column heading's rule and the closing rule.
  struct Case {
    const char* name;
    core::Flag setting;
    int menu;
    const char* flg;
    const char* want;
  } cases[] = {
      {"ticket remark beside the name", lists::kTicketRemarkBesideName, 1, "", R"(        1HRMR  ADLER, MAX        OK TK1234567890   A01 REISEN NORD      C      1 XQ0100  DUS-AYT 01.07.26 XQ0101  AYT-DUS 15.07.26P- - +
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
           NOTIZ  :Rollstuhl
        2R MR  BERG, MAX                          FA02 SUED TOURS       C      2 XQ0100  DUS-AYT 01.07.26         AYT-DUS OPEN     - -
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
           INF CORN, LEA                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
)"},
      {"operator number last", lists::kOperatorBookingLastColumn, 1, "", R"(        1HRMR  ADLER, MAX           TK1234567890   A01 REISEN NORD      C      1 XQ0100  DUS-AYT 01.07.26 XQ0101  AYT-DUS 15.07.26P- -
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
           NOTIZ  :Rollstuhl
           TIX-BEM:OK
        2R MR  BERG, MAX                          FA02 SUED TOURS       C      2 XQ0100  DUS-AYT 01.07.26         AYT-DUS OPEN     - - V-778
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
           INF CORN, LEA                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26                 VOID     - -
)"},
      {"return list", lists::kTicketRemarkBesideName, 2, "R", R"(        1HRMR  ADLER, MAX        OK TK1234567890   A01 REISEN NORD      C      1 XQ0100  DUS-AYT 01.07.26P         - - +
           HOTEL-1:Hotel Sonnenstrand               von:01.07.26 bis:15.07.26   VERPF:HP   ZIM-ART:DZ   TRANSFER:JA
           NOTIZ  :Rollstuhl
        2R MR  BERG, MAX                          FA02 SUED TOURS       C      2 XQ0100  DUS-AYT 01.07.26 V-778    - -
           ZWI-FLG-1: TK2710  IST-AYT 02.07.26   ZWI-FLG-2: OPEN    AYT-IST
        3H MR  CORN, MAX                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26          - -
           INF CORN, LEA                           A01 REISEN NORD      C      3 XQ0100  DUS-AYT 01.07.26          - -
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting is switched back off at the end of the case, so each case runs with only its own
    // setting on. EXPECT_EQ does not return early, so the reset is always reached.
    st().settings.put(c.setting, true);
    ListPrint o;
    o.P_MENU = c.menu;
    o.FLG = c.flg;
    // Every case prints the note lines, so the effect of moving the ticket remark is visible: its
    // "TIX-BEM:OK" line disappears and "OK" moves beside the name.
    o.BE = true;
    const std::string text = printed(st(), o);
    std::string rows;
    bool in = false;
    // `to` becomes text.size() when no line break is left, so the last line is also read.
    for (std::size_t from = 0, to; from < text.size(); from = to + 1) {
      to = std::min(text.find('\n', from), text.size());
      const std::string line = text.substr(from, to - from);
      // The heading rule "      ---  ---" is told apart from the closing rule by the blank after
      // its first three dashes. The closing rule starts with ten dashes in a row.
      if (line.starts_with("      ---  ---")) {
        in = true;
      } else if (line.starts_with("      ----------")) {
        in = false;
      } else if (in) {
        rows += line + "\n";
      }
    }
    // Each want string ends in "\n", because every collected row has one appended.
    EXPECT_EQ(rows, c.want);
    st().settings.put(c.setting, false);
  }
}

}  // namespace
}  // namespace pelora::documents

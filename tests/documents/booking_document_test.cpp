// The booking document printout: the rules of its blocks (titles, totals,
// deposits, other currency, info block) as tables, and whole documents
// printed from a work copy of the booking's lines, checked against texts
// whose amounts are worked out here by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/core.h"
#include "core/output.h"
#include "core/tables.h"
#include "documents/booking_document.h"
#include "documents/document_settings.h"
#include "documents/documents.h"
#include "platform/db/table_ops.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/spool_text.h"

namespace pelora::documents {
namespace {

namespace fs = std::filesystem;
using masterdata::testing::add_records;
using masterdata::testing::Fields;
using testing::add_lines;
using testing::lines_of;

// ---- Rules ------------------------------------------------------------------------------

TEST(DocumentRules, TitlesAndTheirDashes) {
  // The document's menu item, the choice r_b between invoice, confirmation or both, and the
  // reminder count mahn select the title; dashes is the length of the underline row.
  struct Case {
    int item;
    char r_b;
    double mahn;
    const char* title;
    int dashes;
  } cases[] = {
      {2, 'R', 0, "R E C H N U N G   ( Nr.: 7 )", 15},
      {3, 'B', 0, "B E S T A E T I G U N G   ( Nr.: 7 )", 23},
      {2, 'X', 0, "B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )", 45},
      {4, 'X', 0, "S T O R N O - R E C H N U N G", 29},
      {5, 'X', 0, "R E I S E A N M E L D U N G", 27},
      {7, 'X', 0, "H O T E L A N M E L D U N G  ( Nr.: 7 )", 27},
      {9, 'X', 0, "E R I N N E R U N G", 19},
      {10, 'X', 0, "M A H N U N G   ", 13},
      {11, 'X', 2, "M A H N U N G   2", 13},
      {12, 'X', 0, "T I C K E T - O R D E R", 23},
      {13, 'X', 0, "F L U G A N M E L D U N G", 25},
  };
  // The underline covers the spaced words without the number part: 15 for R E C H N U N G, 45 for
  // the combined title, and 13 for M A H N U N G with or without a count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // 7 is the number shown in "( Nr.: 7 )"; for the reminder items, mahn 0 leaves three trailing
    // blanks and 2 is printed after them.
    const DocumentTitle t = document_title(c.item, c.r_b, 7, c.mahn);
    EXPECT_EQ(t.text, c.title);
    EXPECT_EQ(t.dashes, c.dashes);
  }
}

// Builds a Money of whole units, fractions allowed, as in u(30.40).
text::Money u(double units) { return text::Money::units(units); }

// Sums of a package booking: fare 1600, taxes 80, flight surcharge 50,
// service fee 10, insurance 30.
InvoiceTotals package_sums() {
  // Surcharge slot 0 and the surcharge total both hold 50, so the single surcharge and the sum
  // agree.
  InvoiceTotals t;
  t.LST_PRS_GES = u(1600);
  t.TAX_GES = u(80);
  t.ZUSCHL_GES[0] = u(50);
  t.ZUSCHLAG_GES = u(50);
  t.SG_GES = u(10);
  t.VERSICH_GES = u(30);
  return t;
}

// Renders each row as "label|amount" with two decimals, a dashes row as ten dashes, and a row with
// a gap with a leading "^", so a whole block compares as one vector of strings.
std::vector<std::string> shown(const std::vector<TotalRow>& rows) {
  std::vector<std::string> out;
  for (const TotalRow& r : rows) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", r.amount);
    out.push_back(r.dashes ? "----------" : (r.gap ? "^" : "") + r.label + "|" + amount);
  }
  return out;
}

TEST(DocumentRules, TotalsByDocumentKindAndAddressee) {
  struct Case {
    const char* name;
    TotalsInput in;
    InvoiceTotals t;
    std::vector<std::string> rows;
    double amount;
  };
  // The commission is 10 % of the fare 1600, which is 160; its VAT is 19 % of 160, which is 30.40.
  InvoiceTotals agency = package_sums();
  agency.AGT_PROV_GES = u(160);  // 10 % of the fare
  agency.AGT_MWST_GES = u(30.40);
  // TOURP1_GES counts for the flight booking kind C: 1770 + 45 = 1815.
  InvoiceTotals flight = package_sums();
  flight.TOURP1_GES = u(45);
  InvoiceTotals extras = package_sums();
  // A surcharge of 12 in slot 4 raises the surcharge total from 50 to 62, and a discount of 20, a
  // transfer price of 15 and a rebooking fee of 25 follow. The gross is 1600 + 80 + 62 + 10 + 30 +
  // 15 + 25 - 20 = 1802.
  extras.ZUSCHL_GES[4] = u(12);
  extras.ZUSCHLAG_GES = u(62);
  extras.RABATT_GES = u(20);
  extras.TR_GEB_GES = u(15);
  extras.UB_GEB_GES = u(25);
  // The rows above "GESAMT =" add up to it, and it is the invoice amount
  // the record stores: every fee listed is added, for every kind.
  const std::vector<Case> cases = {
      // 1600 + 80 + 50 + 10 + 30.
      {"customer invoice",
       {2, 'P'},
       package_sums(),
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "FLUGZUSCHLAG +|50.00", "SERVICE-GEBUEHR +|10.00",
        "VERSICHERUNG +|30.00", "----------", "GESAMT =|1770.00"},
       1770},
      // Flight only: the tours come on top: 1770 + 45.
      {"flight booking", {2, 'C'}, flight, {}, 1815},
      {"imported booking", {2, 'S'}, package_sums(), {}, 1770},
      // Agency, percentage mode: 1770 - 160 - 30.40.
      {"agency invoice",
       {3, 'P', 'A', false, false, 10, "P", 19},
       agency,
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "FLUGZUSCHLAG +|50.00", "SERVICE-GEBUEHR +|10.00",
        "VERSICHERUNG +|30.00", "----------", "LST-PRS/BRUTTO =|1770.00", "AGENTURPROVISION 10.00% -|160.00",
        "MwSt 19.00% -|30.40", "----------", "GESAMT =|1579.60"},
       1579.60},
      {"agency invoice, fixed commission",
       {3, 'P', 'A', false, false, 10, "F", 19},
       agency,
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "FLUGZUSCHLAG +|50.00", "SERVICE-GEBUEHR +|10.00",
        "VERSICHERUNG +|30.00", "----------", "LST-PRS/BRUTTO =|1770.00", "AGENTURPROVISION Fest -|160.00",
        "MwSt 19.00% -|30.40", "----------", "GESAMT =|1579.60"},
       1579.60},
      // 1650 + 80 + 12 + 10 + 30 + 15 + 25 - 20: the rebooking fee has its row.
      {"merged surcharge, alternative labels, rebooking fee",
       {2, 'P', 'K', true, true},
       extras,
       {"|1650.00", "FLUGHAFENGEBUEHR +|80.00", "TICKET SERVICE CHARGE +|12.00", "SERVICE-GEBUEHR +|10.00",
        "DIVERSE +|30.00", "TRANSFERPREIS +|15.00", "UMBUCHUNGSGEBUEHR +|25.00", "RABATT -|20.00", "----------",
        "GESAMTBETRAG =|1802.00"},
       1802},
      {"reminder with a rebooking fee",
       {9, 'C'},
       extras,
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "SERVICE CHARGE +|12.00", "FLUGZUSCHLAG +|50.00",
        "SERVICE-GEBUEHR +|10.00", "VERSICHERUNG +|30.00", "TRANSFERPREIS +|15.00", "UMBUCHUNGSGEBUEHR +|25.00",
        "RABATT -|20.00", "----------", "GESAMT =|1802.00"},
       1802},
      // The registrations keep their own totals (no deposits follow them).
      {"operator registration",
       {6, 'P'},
       extras,
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "SERVICE CHARGE +|12.00", "FLUGZUSCHLAG +|50.00",
        "SERVICE-GEBUEHR +|10.00", "VERSICHERUNG +|30.00", "----------", "GESAMT =|1772.00"},
       1802},
      // 1600+80+62+10+30-20+15.
      {"customer registration",
       {5, 'P'},
       extras,
       {"|1600.00", "FLUGHAFENGEBUEHR +|80.00", "SERVICE CHARGE +|12.00", "FLUGZUSCHLAG +|50.00",
        "SERVICE-GEBUEHR +|10.00", "VERSICHERUNG +|30.00", "RABATT -|20.00", "TRANSFERPREIS +|15.00",
        "----------", "GESAMT =|1777.00"},
       1802},
      {"ticket order", {12, 'P'}, package_sums(), {}, 0},
  };
  // For the registrations, X_BETRAG stays 1802 while the printed GESAMT leaves rows out. The
  // operator's 1772 has no discount, transfer price or rebooking fee. The customer's 1777 takes
  // the discount and transfer price but not the rebooking fee.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TotalsBlock b = totals_block(c.t, c.in);
    // A case with no rows checks only the amount, except the ticket order, whose amount 0 also
    // demands an empty block.
    if (!c.rows.empty() || c.amount == 0) {
      EXPECT_EQ(shown(b.rows), c.rows);
    }
    EXPECT_DOUBLE_EQ(b.X_BETRAG, c.amount);
  }
}

TEST(DocumentRules, CancellationFee) {
  // Gross 1000: fare 900, taxes 60, surcharge 30, service fee 10.
  InvoiceTotals t;
  // Fare 900, taxes 60 and surcharge 30 make 990; the service fee 10 has no row of its own in this
  // block but counts in the gross of 1000.
  t.LST_PRS_GES = u(900);
  t.TAX_GES = u(60);
  t.ZUSCHLAG_GES = u(30);
  t.ZUSCHL_GES[0] = u(30);
  t.SG_GES = u(10);
  t.STX_GEB_GES = u(150);  // two lines of 75 fixed
  struct Case {
    const char* name;
    char ak, kind;
    std::vector<std::string> tail;  // the rows after "LST-PRS/BRUTTO ="
    double amount;
  } cases[] = {
      {"20 % to the customer", 'K', 'P', {"^STORNOGEBUEHR 20.00% =|200.00"}, 200},
      // Commission 10 % of 200 = 20, its VAT 19 % = 3.80 (no VAT flag asked).
      {"20 % to the agency",
       'A',
       'P',
       {"^STORNOGEBUEHR 20.00% =|200.00", "AGENTURPROVISION 10.00% -|20.00", "MwSt 19.00% -|3.80", "----------",
        "GESAMT =|176.20"},
       176.20},
      {"fixed to the customer", 'K', 'F', {"^STORNOGEBUEHR =|150.00"}, 150},
      {"no fee: the gross stays", 'K', ' ', {}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The positional fields are read as in the totals cases above: item 4, addressee c.ak,
    // commission 10 % in mode "P", VAT 19, and a fee of kind c.kind at 20 %. The fixed fee 150
    // comes from STX_GEB_GES, not from the percentage.
    TotalsInput in{4, 'P', c.ak, false, false, 10, "P", 19, c.kind, 20};
    const TotalsBlock b = totals_block(t, in);
    // Every kind shares the head of the block up to LST-PRS/BRUTTO; only the rows after it differ.
    std::vector<std::string> want = {"|900.00", "FLUGHAFENGEBUEHR +|60.00", "ZUSCHLAG +|30.00", "----------",
                                     "LST-PRS/BRUTTO =|1000.00"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(shown(b.rows), want);
    EXPECT_DOUBLE_EQ(b.X_BETRAG, c.amount);
  }
  // A fee of an exact half cent is rounded up once: 15 % of 33.30 is 4.995
  // (4.99 when computed in binary fractions).
  InvoiceTotals small;
  small.LST_PRS_GES = u(33.30);
  // Fee kind P at 15 % goes to customer K; the fare alone makes the gross of 33.30.
  const TotalsInput in{4, 'P', 'K', false, false, 10, "P", 19, 'P', 15};
  EXPECT_DOUBLE_EQ(totals_block(small, in).X_BETRAG, 5.00);
}

TEST(DocumentRules, DepositsRestAndCredit) {
  InvoiceRecord rec;
  // Slots 0 and 2 hold deposits and each label takes the slot index plus one, so the empty slot 1
  // leaves 2. out between 1.ANZAHLUNG and 3.ANZAHLUNG.
  rec.slots[0] = {300, *text::Date::from_ymd(2026, 3, 5), "BAR"};
  rec.slots[2] = {200, *text::Date::from_ymd(2026, 3, 9), "UEBERWEISUNG"};
  // 1760 - 300 - 200 = 1260 still to pay.
  EXPECT_EQ(shown(deposit_rows(rec, 1760, false)),
            (std::vector<std::string>{"BAR 05.03.26 1.ANZAHLUNG -|300.00", "UEBERWEISUNG 09.03.26 3.ANZAHLUNG -|200.00",
                                      "----------", "RESTBETRAG :|1260.00"}));
  // 450 - 500 = -50: more was paid than owed, which shows as a credit of 50.
  EXPECT_EQ(shown(deposit_rows(rec, 450, false)).back(), "GUTSCHRIFT :|50.00") << "credit: the positive difference";
  // With the third argument true, the last row reads OFFENER BETRAG instead of RESTBETRAG.
  EXPECT_EQ(shown(deposit_rows(rec, 1760, true)).back(), "OFFENER BETRAG =|1260.00");
  // An amount of -5 with no deposits still gives a RESTBETRAG row, which shows 5.00.
  EXPECT_EQ(shown(deposit_rows(InvoiceRecord{}, -5, false)),
            (std::vector<std::string>{"----------", "RESTBETRAG :|5.00"}))
      << "no deposits: never a credit";
}

TEST(DocumentRules, OtherCurrency) {
  const text::Date before = *text::Date::from_ymd(2002, 2, 28), after = *text::Date::from_ymd(2002, 3, 1);
  // The fixed DEM rate 1.95583 is used in both directions. 195.58 / 1.95583 = 99.998 is shown as
  // 100 EUR, and 100 × 1.95583 = 195.583 is shown as 195.58 DEM.
  const OtherCurrency dem = other_currency("DEM", 195.58, after);
  EXPECT_TRUE(dem.shown);
  EXPECT_DOUBLE_EQ(dem.amount, 100);
  EXPECT_EQ(dem.currency, "EUR");
  const OtherCurrency eur = other_currency("EUR", 100, before);
  EXPECT_TRUE(eur.shown);
  EXPECT_DOUBLE_EQ(eur.amount, 195.58);
  EXPECT_EQ(eur.currency, "DEM");
  EXPECT_FALSE(other_currency("EUR", 100, after).shown) << "no DEM row after 01.03.2002";
  // A currency other than EUR and DEM gets no second amount.
  EXPECT_FALSE(other_currency("TRY", 100, before).shown);
}

TEST(DocumentRules, InfoBlockRowsByDocument) {
  InfoValues base;
  base.BCH_NR = 7;
  base.BCH_DAT = *text::Date::from_ymd(2026, 3, 1);
  base.RECH = 2;
  base.code = "005";
  base.phone = "0211 1";
  base.fax = "0211 2";
  base.KND_NR = 4712;
  base.customer_phone = "0221 4711";
  base.steuer_nr = "123/456";
  struct Case {
    const char* name;
    int item;
    std::string rb;
    char ak, hi;
    std::vector<std::string> rows;
  } cases[] = {
      {"customer invoice", 2, "R", 'K', 'H',
       {"KND-Nr.      : 4712", "KND-Tel.     : 0221 4711", "Rech.-Nr.    : 7/2", "Steuer-Nr.   : 123/456",
        "Buchungs-Nr. : 7", "Buchungs-Dat.: 01.03.26"}},
      {"agency reminder", 9, "R", 'A', 'H',
       {"AGT-Code     : (005)", "AGT-Tel.     : 0211 1", "AGT-Fax      : 0211 2", "Rech.-Nr.    : 7/2",
        "Buchungs-Nr. : 7", "Buchungs-Dat.: 01.03.26"}},
      {"operator registration", 6, "RA", 'V', 'H',
       {"VER-Code     : (005)", "VER-Tel.     : 0211 1", "VER-Fax      : 0211 2", "Buchungs-Nr. : 7",
        "Buchungs-Dat.: 01.03.26"}},
      {"hotel registration to the incoming agency", 7, "RA", 'V', 'I',
       {"AGT-I-Code   : (005)", "AGT-I-Tel.   : 0211 1", "AGT-I-Fax    : 0211 2", "Buchungs-Nr. : 7",
        "Buchungs-Dat.: 01.03.26"}},
      {"customer registration", 5, "RA", 'K', 'H', {"Buchungs-Nr. : 7", "Buchungs-Dat.: 01.03.26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InfoValues v = base;
    v.X_MENU = c.item;
    v.RB = c.rb;
    v.AK = c.ak;
    v.HI = c.hi;
    // The customer invoice shows the customer's number and phone and the Steuer-Nr. Agency and
    // operator documents show the code in parentheses with phone and fax. The registrations have
    // no Rech.-Nr. row, and the customer registration shows only the booking rows.
    EXPECT_EQ(info_rows(v), c.rows);
  }
  // Tax data of the agency, receipt, operator booking, clerk; no counter yet.
  InfoValues v = base;
  v.X_MENU = 3;
  v.AK = 'A';
  // RECH is 0 because there is no counter yet, so Rech.-Nr. prints the booking number 7 without a
  // slash and counter.
  v.RECH = 0;
  v.tax_number = "99/1";
  v.BELEG_NR = "B-17";
  v.VER_BCH_NR = "ST-4711";
  v.EXPEDIENT = "PETRA";
  // clerk_line adds the Bearbeiter row with the user after Expedient.
  v.clerk_line = true;
  v.user = "ANNA";
  // With steuer_nr cleared and ust_id_nr set, a USt-ID-Nr. row appears; the tax office row prints
  // empty because v sets none.
  v.steuer_nr.clear();
  v.ust_id_nr = "DE123";
  EXPECT_EQ(info_rows(v), (std::vector<std::string>{
                              "AGT-Code     : (005)", "AGT-Tel.     : 0211 1", "AGT-Fax      : 0211 2",
                              "AGT-Finanzamt: ", "AGT-Steuer-Nr: 99/1", "Rech.-Nr.    : 7", "Beleg.-Nr.   : B-17",
                              "USt-ID-Nr.   : DE123", "Buchungs-Nr. : 7", "Buchungs-Dat.: 01.03.26",
                              "Ver.-Bch.Nr. : ST-4711", "Expedient    : PETRA", "Bearbeiter   : ANNA"}));
}

TEST(DocumentRules, InstallationTexts) {
  // Pieces split at "|" become lines, %VER% takes the operator name, and the empty pieces from the
  // trailing "||" give no line.
  EXPECT_EQ(setting_lines("Der Flug wird im Namen von %VER% berechnet.|Er ist steuerfrei.||", "SUNTOURS"),
            (std::vector<std::string>{"Der Flug wird im Namen von SUNTOURS berechnet.", "Er ist steuerfrei."}));
  EXPECT_TRUE(setting_lines("").empty());
}

// ---- Whole documents ------------------------------------------------------------------

// Booking 7 of the own agency: two package passengers on the same flights
// and in the same hotel room type.
Fields package_line() {
  // One passenger line of booking 7. Times are numbers with the minutes after the point: 8.3
  // prints as 08.30 and 22.4 as 22.40. The return flight leaves at 22.40 and lands at 01.15, which
  // the itinerary marks with "+".
  return {{"BCH_NR", "7"},          {"BCH_ART", "P"},          {"BCH_DAT", "20260301"},
          {"VER_BCH_NR", "ST-4711"}, {"EXPEDIENT", "PETRA"},    {"KND_NR", "4712"},
          {"SEX", "MR"},            {"NAME", "MEIER"},         {"VORNAME", "HANS"},
          {"GEB_DAT", "19700102"},  {"AGT_CODE", "001"},       {"AGENTUR", "SONNE REISEN"},
          {"VER_CODE", "SUN"},      {"VERANST", "SUNTOURS"},   {"MWST", "19"},
          {"WAEHRUNG", "EUR"},      {"FLG_ART", "RT"},         {"H_FLG_CODE", "XQ"},
          {"H_FLG_NR", "0140"},     {"H_VON", "DUS"},          {"H_NACH", "AYT"},
          {"H_ABFLGDAT", "20260601"}, {"H_ABFLUG", "8.3"},     {"H_ANKUNFT", "12.45"},
          {"H_FG", "20"},           {"R_FLG_CODE", "XQ"},      {"R_FLG_NR", "0141"},
          {"R_VON", "AYT"},         {"R_NACH", "DUS"},         {"R_ABFLGDAT", "20260615"},
          {"R_ABFLUG", "22.4"},     {"R_ANKUNFT", "1.15"},     {"R_FG", "20"},
          {"HTL_CODE", "AYT001"},   {"HOTEL", "SUNSET BEACH"}, {"HTL_VON", "20260601"},
          {"HTL_BIS", "20260615"},  {"ZIM_ART", "DZ"},         {"VERPF", "HP"},
          {"LST_PRS", "800"},       {"TAX_1", "40"},           {"ZUSCHLAG", "25"}};
}

using testing::with;

// Hans: insurance 30; Erika: service fee 10.
std::vector<Fields> package_booking() {
  // Both lines belong to the same booking on the same flights; the first passenger carries the 30
  // insurance and the second the 10 service fee, so the totals list each once.
  return {with(package_line(), {{"VERS_1", "REISERUECKTRITT"}, {"VERS_PRS_1", "30"}}),
          with(package_line(), {{"SEX", "MRS"}, {"VORNAME", "ERIKA"}, {"GEB_DAT", "19720304"}, {"SG_OW", "10"}})};
}

// A master-data test station with the records a document looks up: airline XQ, agency 005,
// operators ABC and SUN, hotel AYT001, incoming agency I01, customer 4712 and the footer lines of
// RECH_FN. The keys answer the dialogs the printout raises, such as taking the customer.
struct DocStation {
  std::unique_ptr<core::testing::CoreStation> cs;
  core::Station& st;
  explicit DocStation(std::string_view keys = "{Enter}") : cs(masterdata::testing::station(keys)), st(cs->st) {
    add_records(st, "FLGGES", {{{"FLG_CODE", "XQ"}, {"FLGGES", "SunExpress"}}});
    add_records(st, "AGT", {{{"AGT_CODE", "005"}, {"AGENTUR", "REISEWELT GMBH"}, {"ANREDE", "Firma"},
                             {"VORNAME", "Jan"}, {"NAME", "Berg"}, {"STRASSE", "Ring 1"}, {"PLZ", "40210"},
                             {"ORT", "Duesseldorf"}, {"TELEFON", "0211 100"}, {"TELEFAX", "0211 101"},
                             {"FINANZAMT", "Duesseldorf-Sued"}, {"STEUER_NR", "133/5000/1"},
                             {"EMAIL", "info@reisewelt.de"}}});
    add_records(st, "VER", {{{"VER_CODE", "ABC"}, {"VERANST", "ALPHA TOURS"}, {"STRASSE", "Weg 9"}},
                            {{"VER_CODE", "SUN"}, {"VERANST", "SUNTOURS"}, {"VORNAME", "Eva"}, {"NAME", "Sonne"},
                             {"STRASSE", "Hafen 2"}, {"PLZ", "20095"}, {"ORT", "Hamburg"}, {"TELEFON", "040 1"},
                             {"TELEFAX", "040 2"}}});
    add_records(st, "HTL", {{{"HTL_CODE", "AYT001"}, {"HOTEL", "SUNSET BEACH"}, {"STRASSE", "Lara Cad. 5"},
                             {"PLZ", "07100"}, {"ORT", "Antalya"}, {"TELEFON", "0090 1"}, {"TELEFAX", "0090 2"}}});
    add_records(st, "AGT_I", {{{"AGT_I_CODE", "I01"}, {"AGENTUR_I", "ANTALYA INCOMING"}, {"STRASSE", "Ataturk 1"},
                               {"PLZ", "07000"}, {"ORT", "Antalya"}, {"TELEFON", "0090 7"}}});
    add_records(st, "KND", {{{"KND_NR", "4712"}, {"ANREDE", "Herrn"}, {"NAME", "MEIER"}, {"VORNAME", "HANS"},
                             {"STRASSE", "Lindenweg 3"}, {"PLZ", "50667"}, {"ORT", "Koeln"},
                             {"TELEFON", "0221 4711"}}});
    add_records(st, "RECH_FN", {{{"DE_Z1", "Es gelten die Reisebedingungen des Veranstalters."},
                                 {"Z1", "Sparkasse Koeln  IBAN DE12 3705 0198 0000 0000 00"},
                                 {"Z3", "Geschaeftsfuehrer: A. Sonne"}}});
    // The footer starts at row 60 (checked as all[60] below), and P_ADR_Z 8 puts the printer
    // address at row 9.
    st.g.P_FUSS_Z = 60;
    st.g.P_ADR_Z = 8;
    st.g.P_INFO_S = 100;
  }
  // The booking's lines in the passenger list and in the work copy.
  void booking(const std::vector<Fields>& lines) {
    // The lines go into the passenger list first. PL_ is opened in area 1 only to copy its
    // structure to the work file named by P_TMPA, then closed. The same lines then go into that
    // work copy (TMPA_), which RECH_D prints from.
    add_lines(st, lines);
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
    ASSERT_NE(pl, nullptr);
    db::copy_structure(*pl, *st.path_of(st.g.P_TMPA));
    st.areas.close(1);
    add_lines(st, lines, false, "TMPA_");
  }
  // Each call uses a fresh job for destination d; `out` keeps the addressee's fax number, mail
  // address and subject that the document set, for checks after the call.
  std::vector<std::string> print(const DocumentRequest& req, print::Destination d = print::Destination::Screen) {
    print::PrintJob job(d);
    RECH_D(st, job, out, req);
    return lines_of(job.text());
  }
  core::OutputRequest out;  // what the document addressed
};

using testing::joined;

// The document from its first row that starts with `first` (the letterhead
// above it is the company's).
std::vector<std::string> from(const std::vector<std::string>& lines, std::string_view first) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(first, 0) == 0) return {lines.begin() + static_cast<long>(i), lines.end()};
  ADD_FAILURE() << "no row starting with " << first << "\n" << joined(lines);
  // An empty result also makes the callers' size checks fail.
  return {};
}

// Uses whole-line equality, not a substring search.
bool has(const std::vector<std::string>& lines, std::string_view row) {
  for (const std::string& l : lines)
    if (l == row) return true;
  return false;
}

// A row of the totals block: the label right-aligned in 56 columns, the
// amount at column 57.
std::string total(std::string_view label, std::string_view amount) {
  // 56 + 1 + 10 gives a row 67 characters long, with the amount right-aligned at its end.
  return text::padl(label, 56) + " " + text::padl(amount, 10);
}

DocumentRequest customer_invoice() {
  // Two passengers, and invoice counter 2, printed as "7/2".
  DocumentRequest r;
  r.X_PAX = 2;
  r.rec.RECH = 2;
  r.UT = *text::Date::from_ymd(2026, 6, 1);
  return r;
}

TEST(BookingDocument, CustomerInvoiceOfAPackageBooking) {
  DocStation d("{Enter}{Enter}{Enter}");  // the customer taken in each of the three runs
  d.booking(package_booking());
  DocumentRequest req = customer_invoice();
  // A cash deposit of 300 in slot 0 prints as 1.ANZAHLUNG and brings the rest down from 1770 to
  // 1470.
  req.rec.slots[0] = {300, *text::Date::from_ymd(2026, 3, 5), "BAR"};
  // The address block's first row starts with Herrn; from() drops the letterhead above it.
  const auto doc = from(d.print(req), "Herrn");
  // The date to the right of the title's dashes is the station's today in DTOC form.
  const std::string today = text::to_dtoc(d.st.today());
  // Taxes 2 x 40, flight surcharge 2 x 25, the service fee of 10 and the
  // insurance: 1600 + 80 + 50 + 10 + 30 = 1770; less 300 paid.
  const std::vector<std::string> want = {
      "Herrn                                     KND-Nr.      : 4712",
      "HANS MEIER                                KND-Tel.     : 0221 4711",
      "Lindenweg 3                               Rech.-Nr.    : 7/2",
      "50667 Koeln                               Buchungs-Nr. : 7",
      "                                          Buchungs-Dat.: 01.03.26",
      "                                          Ver.-Bch.Nr. : ST-4711",
      "                                          Expedient    : PETRA",
      "B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )",
      "---------------------------------------------              " + today,
      "PAX:2  VER-BCH-NR:ST-4711  VERANSTALTER:SUNTOURS",
      "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS",
      "",
      "FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK",
      "--------  --- ---- ---  -----------  ------ -------  -----------",
      "XQ  0140  DUS  AYT      01.06.26      08.30   12.45     20 kg",
      "XQ  0141  AYT  DUS      15.06.26      22.40   01.15+    20 kg",
      "---------------------------------------------------------------",
      "",
      "UNTERKUNFT:01.06.26-15.06.26    HOTEL:SUNSET BEACH",
      "ZIMMER-ART:DZ   VERPFLEGUNG:HP ",
      "",
      "KUNDEN-NAME                    GEB.-DATUM STATUS  ART         PREIS",
      "----------------------------------------- ------- ------ ----------",
      " 1 MR MEIER, HANS               02.01.70  OK      RT         800.00",
      "Vers-1 ...:REISERUECKTRITT  (EUR 30.00)",
      " 2 MRS MEIER, ERIKA             04.03.72  OK      RT         800.00",
      "-------------------------------------------------------------------",
      "                                                            1600.00",
      "                                      FLUGHAFENGEBUEHR +      80.00",
      "                                          FLUGZUSCHLAG +      50.00",
      "                                       SERVICE-GEBUEHR +      10.00",
      "                                          VERSICHERUNG +      30.00",
      "                                                         ----------",
      "                                                GESAMT =    1770.00",
      "                              BAR 05.03.26 1.ANZAHLUNG -     300.00",
      "                                                         ----------",
      "                                            RESTBETRAG :    1470.00 EUR",
      "",
      "Es gelten die Reisebedingungen des Veranstalters.",
  };
  // Only the first want.size() rows are compared; the text after them is not checked here.
  ASSERT_GE(doc.size(), want.size()) << joined(doc);
  EXPECT_EQ(std::vector<std::string>(doc.begin(), doc.begin() + static_cast<long>(want.size())), want);
  // The bank lines at the foot row 60 (the second one empty).
  const std::vector<std::string> all = d.print(req);
  ASSERT_GE(all.size(), 63u);
  EXPECT_EQ(all[60], "Sparkasse Koeln  IBAN DE12 3705 0198 0000 0000 00");
  EXPECT_EQ(all[61], "");
  EXPECT_EQ(all[62], "Geschaeftsfuehrer: A. Sonne");
  EXPECT_EQ(d.out.E_EML_E, std::string(40, ' ')) << "the customer has no address";

  // Without deposits: the deposit and the rest payment are due (no due
  // date set: the empty date counts as reached).
  req = customer_invoice();
  req.ANZX = 291;  // 15 % of the travel total 1740, and the insurance 30
  // 291 + 1479 = 1770: deposit and rest make the total.
  req.ANZR = 1479;
  const auto open = d.print(req);
  // With no deposit recorded, the rest is the whole 1770.
  EXPECT_TRUE(has(open, "                                            RESTBETRAG :    1770.00 EUR")) << joined(open);
  EXPECT_TRUE(has(open, "Anzahlung :     291.00 EUR sofort zu zahlen")) << joined(open);
  // The empty due date prints as dots and blanks.
  EXPECT_TRUE(has(open, "Restbetrag:    1479.00 EUR faellig bis:  .  .  ")) << joined(open);
}

TEST(BookingDocument, DifferentRoomsPrintTheHotelPerPassenger) {
  DocStation d("{Enter}{Enter}");
  std::vector<Fields> lines = package_booking();
  // The second passenger has room type EZ, one extra bed and an extra of 45. Because the rooms
  // differ, the hotel moves into each passenger's rows and the header's birth-date column becomes
  // VERPFLEGUNG.
  lines[1]["ZIM_ART"] = "EZ";
  lines[1]["ZUS_BETT"] = "1";
  lines[1]["HTL_ZUSX"] = "MEERBLICK";
  lines[1]["HTL_ZUS1"] = "45";
  d.booking(lines);
  const auto doc = from(d.print(customer_invoice()), "KUNDEN-NAME");
  const std::vector<std::string> want = {
      "KUNDEN-NAME                   VERPFLEGUNG STATUS  ART         PREIS",
      "----------------------------------------- ------- ------ ----------",
      " 1 MR MEIER, HANS             DZ/HP       OK      RT         800.00",
      "GEB.-DATUM:02.01.70",
      "HOTEL-1:SUNSET BEACH                   UNTERKUNFT:01.06.26-15.06.26",
      "Vers-1 ...:REISERUECKTRITT  (EUR 30.00)",
      " 2 MRS MEIER, ERIKA           EZ/HP  ZB:1 OK      RT         800.00",
      "GEB.-DATUM:04.03.72",
      "HOTEL-1:SUNSET BEACH                   UNTERKUNFT:01.06.26-15.06.26",
      "SONDERLEISTUNGEN:MEERBLICK  >>>ZUSCHLAG:45.00 EUR",
      "-------------------------------------------------------------------",
  };
  ASSERT_GE(doc.size(), want.size()) << joined(doc);
  EXPECT_EQ(std::vector<std::string>(doc.begin(), doc.begin() + static_cast<long>(want.size())), want);
  const auto all = d.print(customer_invoice());
  EXPECT_FALSE(has(all, "UNTERKUNFT:01.06.26-15.06.26    HOTEL:SUNSET BEACH")) << "no common hotel block";
}

// Booking 8 of agency 005: two flight-only passengers of 500, taxes 30
// each, commission 10 % with VAT.
std::vector<Fields> agency_booking(std::string_view mode) {
  // Flight-only kind C for agency 005 with no hotel. The commission is 10 in mode `mode`, or 40
  // per line when fixed, and the VAT flag is J. The gross is 2 × 500 + 2 × 30 = 1060.
  Fields l = with(package_line(), {{"BCH_NR", "8"}, {"BCH_ART", "C"}, {"AGT_CODE", "005"},
                                   {"AGENTUR", "REISEWELT GMBH"}, {"LST_PRS", "500"}, {"TAX_1", "30"},
                                   {"ZUSCHLAG", "0"}, {"AGT_PROV", "10"}, {"AGT_F_P", std::string(mode)},
                                   {"AGT_PROVX", "40"}, {"AGT_MW", "J"}, {"HOTEL", ""}, {"HTL_CODE", ""}});
  return {l, with(l, {{"SEX", "MRS"}, {"VORNAME", "ERIKA"}})};
}

TEST(BookingDocument, AgencyInvoiceInPercentageAndFixedMode) {
  struct Case {
    const char* mode;
    std::vector<std::string> rows;
  } cases[] = {
      // 10 % of 1000 = 100, VAT 19 = 19: 1060 - 119 = 941.
      {"P",
       {total("LST-PRS/BRUTTO =", "1060.00"),
        total("AGENTURPROVISION 10.00% -", "100.00"),
        total("MwSt 19.00% -", "19.00"),
        total("GESAMT =", "941.00"),
        total("RESTBETRAG :", "941.00") + " EUR"}},
      // Fixed 2 x 40 = 80, VAT 15.20: 1060 - 95.20 = 964.80.
      {"F",
       {total("AGENTURPROVISION Fest -", "80.00"),
        total("MwSt 19.00% -", "15.20"),
        total("GESAMT =", "964.80")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DocStation d("");
    d.booking(agency_booking(c.mode));
    DocumentRequest req = customer_invoice();
    // The agency invoice with addressee A and R_B 'R' carries the plain R E C H N U N G title and
    // the agency's address with its tax office rows.
    req.X_MENU = item::kAgencyInvoice;
    req.RA = "Agentur-Rechnung";
    req.AK = 'A';
    req.R_B = 'R';
    const auto doc = d.print(req);
    for (const std::string& row : c.rows) EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
    for (const char* row : {"REISEWELT GMBH                            AGT-Code     : (005)",
                            "Firma                                     AGT-Tel.     : 0211 100",
                            "Jan Berg                                  AGT-Fax      : 0211 101",
                            "Ring 1                                    AGT-Finanzamt: Duesseldorf-Sued",
                            "40210 Duesseldorf                         AGT-Steuer-Nr: 133/5000/1",
                            "R E C H N U N G   ( Nr.: 8 )"})
      EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
    // RECH_D sets the addressee's fax number and mail address in out; rtrim removes the field
    // padding.
    EXPECT_EQ(text::rtrim(d.out.F_FAX_NR), "0211 101");
    EXPECT_EQ(text::rtrim(d.out.E_EML_E), "info@reisewelt.de") << "another agency gets its mail";
  }
}

TEST(BookingDocument, InvoiceConfirmationAndCombinedTitle) {
  struct Case {
    char r_b;
    const char* title;
    const char* dashes;
  } cases[] = {{'R', "R E C H N U N G   ( Nr.: 7 )", "---------------"},
               {'B', "B E S T A E T I G U N G   ( Nr.: 7 )", "-----------------------"},
               {'X', "B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )",
                "---------------------------------------------"}};
  for (const Case& c : cases) {
    DocStation d;
    d.booking(package_booking());
    DocumentRequest req = customer_invoice();
    // The first word of the dashes row is the underline: 15, 23 or 45 dashes.
    req.R_B = c.r_b;
    // from() starts at the title itself, so doc[1] is the dashes row.
    const auto doc = from(d.print(req), c.title);
    ASSERT_GE(doc.size(), 2u);
    EXPECT_EQ(doc[1].substr(0, doc[1].find(' ')), c.dashes);
  }
}

// Booking 9: two cancelled flight-only lines of 450 with taxes 50 (gross
// 1000) to the customer or agency 005 (10 %, VAT 19 %).
std::vector<Fields> cancelled_booking(std::string_view agency) {
  // Cancelled flight-only lines: the STORNO in BEMERKUNG shows in the status column. The gross is
  // 2 × 450 + 2 × 50 = 1000.
  Fields l = with(package_line(), {{"BCH_NR", "9"}, {"BCH_ART", "C"}, {"AGT_CODE", std::string(agency)},
                                   {"LST_PRS", "450"}, {"TAX_1", "50"}, {"ZUSCHLAG", "0"}, {"AGT_PROV", "10"},
                                   {"AGT_F_P", "P"}, {"BEMERKUNG", "STORNO"}, {"HOTEL", ""}});
  return {l, with(l, {{"SEX", "MRS"}, {"VORNAME", "ERIKA"}})};
}

TEST(BookingDocument, CancellationInvoiceWithFeeKinds) {
  struct Case {
    const char* name;
    char ak, fee;
    std::vector<std::string> rows;
  } cases[] = {
      {"percentage to the customer", 'K', 'P',
       {total("STORNOGEBUEHR 20.00% =", "200.00"),
        total("RESTBETRAG :", "200.00") + " EUR"}},
      {"percentage to the agency", 'A', 'P',
       {total("STORNOGEBUEHR 20.00% =", "200.00"),
        total("AGENTURPROVISION 10.00% -", "20.00"),
        total("MwSt 19.00% -", "3.80"),
        total("GESAMT =", "176.20"),
        total("RESTBETRAG :", "176.20") + " EUR"}},
      // Fixed 75 on each of the two lines.
      {"fixed to the customer", 'K', 'F',
       {total("STORNOGEBUEHR =", "150.00"),
        total("RESTBETRAG :", "150.00") + " EUR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One Enter takes the customer when the addressee is K; agency 005 needs none.
    DocStation d(c.ak == 'K' ? "{Enter}" : "");
    d.booking(cancelled_booking(c.ak == 'K' ? "001" : "005"));
    DocumentRequest req;
    // STXG is the fee kind, STX_P the percentage 20 and STX_F the fixed 75 per line, which makes
    // 150 for two lines.
    req.X_MENU = item::kCancellationInvoice;
    req.RA = "Storno-Rechnung";
    req.RB = "S";
    req.AK = c.ak;
    req.STXG = c.fee;
    req.STX_P = 20;
    req.STX_F = 75;
    const auto doc = d.print(req);
    for (const std::string& row : c.rows) EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
    // These rows are shared by every kind: the title, the first passenger with status STORNO, the
    // gross 1000 and the due note.
    for (const std::string& row : std::vector<std::string>{"S T O R N O - R E C H N U N G", " 1 MR MEIER, HANS                02.01.70 STORNO  RT         450.00",
                            total("LST-PRS/BRUTTO =", "1000.00"),
                            "Die Rechnung ist sofort faellig."})
      EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
  }
}

TEST(BookingDocument, CreditDirectCollectionAndReminder) {
  {
    // Deposits above the amount: the credit.
    DocStation d;
    d.booking(package_booking());
    DocumentRequest req = customer_invoice();
    // 2000 paid against 1770 leaves a credit of 230.
    req.rec.slots[0] = {2000, *text::Date::from_ymd(2026, 3, 5), "BAR"};
    const auto doc = d.print(req);
    EXPECT_TRUE(has(doc, total("GUTSCHRIFT :", "230.00") + " EUR")) << joined(doc);
  }
  {
    // Paid to the operator directly: no deposit rows, the note instead.
    DocStation d;
    std::vector<Fields> lines = package_booking();
    // DI_VER "J" is set on every line, so the deposit rows and payment terms give way to the
    // direct-collection note.
    for (Fields& l : lines) l["DI_VER"] = "J";
    d.booking(lines);
    const auto doc = d.print(customer_invoice());
    EXPECT_TRUE(has(doc, "< Zahlung: DIREKTINKASSO >")) << joined(doc);
    EXPECT_TRUE(has(doc, "Diese Rechnung ist direkt (ohne Abzuege) an den Veranstalter zu entrichten."));
    EXPECT_EQ(joined(doc).find("Anzahlung :"), std::string::npos);
  }
  {
    DocStation d;
    d.booking(package_booking());
    DocumentRequest req = customer_invoice();
    req.X_MENU = item::kReminder;
    req.RA = "Erinnerung";
    const auto doc = d.print(req);
    EXPECT_TRUE(has(doc, "E R I N N E R U N G")) << joined(doc);
    // The due date is today plus seven days.
    EXPECT_TRUE(has(doc, "Die Rechnung ist faellig am " + text::to_dtoc(d.st.today() + 7))) << joined(doc);
  }
}

}  // namespace
}  // namespace pelora::documents

namespace pelora::documents {
namespace {

TEST(BookingDocument, TicketOrderAddressedThroughTheOperatorPicker) {
  // The picker starts on the booking's operator; Esc keeps it, a picked one
  // replaces it.
  struct Case {
    const char* keys;
    const char* operator_row;
    const char* code_row;
  } cases[] = {{"{Esc}", "SUNTOURS", "VER-Code     : (SUN)"}, {"{Up}{Enter}", "ALPHA TOURS", "VER-Code     : (ABC)"}};
  // The picker opens on SUN; Esc keeps it, while Up moves to ABC before Enter takes it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    DocStation d(c.keys);
    d.booking(package_booking());
    DocumentRequest req;
    req.X_MENU = item::kTicketOrder;
    req.RA = "Ticket-Order";
    req.RB = "RA";
    // AK 'V' addresses the operator; the one picked replaces the booking's.
    req.AK = 'V';
    const auto doc = d.print(req);
    EXPECT_TRUE(has(doc, c.operator_row)) << joined(doc);
    EXPECT_EQ(joined(doc).find(c.code_row), std::string::npos) << "no info block on the ticket order";
    // A ticket order lists only the name and ART for each passenger.
    EXPECT_TRUE(has(doc, " 1 MR MEIER, HANS                                 RT")) << joined(doc);
    for (const char* row : {"T I C K E T - O R D E R", "KUNDEN-NAME                                       ART",
                            "------------------------------------------------- ------",
                            "--------------------------------------------------------", "Wir bitten um Bestaetigung."})
      EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
  }
}

TEST(BookingDocument, HotelRegistrationToTheHotelAndToTheIncomingAgency) {
  struct Case {
    char hi;
    std::vector<std::string> rows;
  } cases[] = {
      {'H',
       {"SUNSET BEACH                              HTL-Code     : (AYT001)",
        "Lara Cad. 5                               HTL-Tel.     : 0090 1",
        "07100 Antalya                             HTL-Fax      : 0090 2"}},
      {'I',
       {"ANTALYA INCOMING                          AGT-I-Code   : (I01)",
        "Ataturk 1                                 AGT-I-Tel.   : 0090 7",
        "07000 Antalya                             AGT-I-Fax    : "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hi);
    DocStation d("");
    std::vector<Fields> lines = package_booking();
    // AGT_I_CODE I01 on both lines lets HI 'I' find the incoming agency. Its record has no fax, so
    // that row ends after the colon.
    for (Fields& l : lines) l["AGT_I_CODE"] = "I01";
    d.booking(lines);
    DocumentRequest req;
    req.X_MENU = item::kHotelRegistration;
    req.RA = "Hotel-Anmeldung";
    req.RB = "RA";
    req.AK = 'V';
    req.HI = c.hi;
    const auto doc = d.print(req);
    for (const std::string& row : c.rows) EXPECT_TRUE(has(doc, row)) << row << "\n" << joined(doc);
    EXPECT_TRUE(has(doc, "H O T E L A N M E L D U N G  ( Nr.: 7 )"));
    // No prices, no insurance rows, no amounts, no closing text.
    EXPECT_TRUE(has(doc, " 1 MR MEIER, HANS               02.01.70  OK      RT")) << joined(doc);
    const std::string text = joined(doc);
    for (const char* absent : {"Vers-1", "GESAMT", "RESTBETRAG", "faellig", "Bestaetigung."})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

TEST(BookingDocument, PageBreakAfterRow55OnThePrinter) {
  DocStation d("");
  // 40 flight-only passengers of an agency booking, one row each.
  std::vector<Fields> lines(40, agency_booking("P").front());
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i]["VORNAME"] = "P" + std::to_string(i + 1);
  d.booking(lines);
  DocumentRequest req = customer_invoice();
  req.X_MENU = item::kAgencyInvoice;
  req.AK = 'A';
  // KD "N" prints no letterhead.
  d.out.KD = "N";
  const auto doc = d.print(req, print::Destination::Printer);
  const std::string text = joined(doc);
  // padl("Seite:", 70) followed by " 2" is the right-aligned page label of page 2.
  const auto seite = text.find(text::padl("Seite:", 64 + 6) + " 2");
  ASSERT_NE(seite, std::string::npos) << text;
  const std::string after = text.substr(seite);
  // On the printer, rows start with six blanks; the passenger header repeats on the new page.
  EXPECT_NE(after.find("      KUNDEN-NAME                                STATUS    ART      PREIS"), std::string::npos)
      << after;
  const std::string before = text.substr(0, seite);
  EXPECT_NE(before.find("      " + std::string(67, '-')), std::string::npos);
  // Every passenger once, the page break between two of them.
  for (int i = 1; i <= 40; ++i)
    EXPECT_NE(text.find("MR MEIER, P" + std::to_string(i) + " "), std::string::npos) << i;
}

// A few layout settings, each against the document without it.
TEST(BookingDocument, LayoutSettings) {
  struct Case {
    const char* name;
    core::Flag setting;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"merged surcharge layout", kMergedSurchargeLayout,
       {" 1 MR MEIER, HANS               02.01.70  OK      RT         825.00", total("", "1650.00"),
        total("GESAMTBETRAG =", "1770.00"), total("OFFENER BETRAG =", "1770.00") + " EUR"},
       {total("FLUGZUSCHLAG +", "50.00")}},
      {"alternative charge labels", kAlternativeChargeLabels, {total("DIVERSE +", "30.00")},
       {total("VERSICHERUNG +", "30.00")}},
      {"hotel details per passenger", kHotelDetailsPerPassenger,
       {"HOTEL-1:SUNSET BEACH                   UNTERKUNFT:01.06.26-15.06.26",
        "KUNDEN-NAME                   VERPFLEGUNG STATUS  ART         PREIS"},
       {"UNTERKUNFT:01.06.26-15.06.26    HOTEL:SUNSET BEACH"}},
  };
  // With the merged surcharge layout, each passenger's price is 800 + 25 = 825, 1650 in all, with
  // no surcharge row, and the total stays 1770.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocStation d("{Enter}{Enter}");
    d.booking(package_booking());
    // The same station prints with the setting off, then on, so the setting is the only difference
    // between the two texts.
    const auto off = d.print(customer_invoice());
    d.st.settings.put(c.setting, true);
    const auto on = d.print(customer_invoice());
    for (const std::string& row : c.present) {
      EXPECT_TRUE(has(on, row)) << row << "\n" << joined(on);
      EXPECT_FALSE(has(off, row)) << row;
    }
    for (const std::string& row : c.absent) {
      EXPECT_FALSE(has(on, row)) << row << "\n" << joined(on);
      EXPECT_TRUE(has(off, row)) << row;
    }
  }
}

// Where the head's blocks stand: the address block on the printer at the
// address row, right under the letterhead when compact; the title one row
// under the info block, four with the header offset.
TEST(BookingDocument, HeadPositions) {
  // Returns the index of the first row containing `start`, or -1.
  auto row_of = [](const std::vector<std::string>& doc, std::string_view start) {
    for (std::size_t i = 0; i < doc.size(); ++i)
      if (doc[i].find(start) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  struct Case {
    const char* name;
    bool compact, offset, letterhead;
    int address_row, title_gap;
  } cases[] = {
      {"printer, no letterhead", false, false, false, 9, 1},   // P_ADR_Z + 1
      {"compact, no letterhead", true, false, false, 6, 1},    // P_ADR_Z - 2
      {"header offset", false, true, false, 9, 4},
  };
  // P_ADR_Z is 8, so the address is at row 9 on the printer, or row 6 when compact. The header
  // offset adds three rows between the info block's last row and the title.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocStation d("{Enter}");
    d.booking(package_booking());
    d.st.settings.put(kCompactAddressBlock, c.compact);
    d.st.settings.put(kDocumentHeaderOffset, c.offset);
    // KD "J" prints the letterhead above the document.
    d.out.KD = c.letterhead ? "J" : "N";
    const auto doc = d.print(customer_invoice(), print::Destination::Printer);
    EXPECT_EQ(row_of(doc, "Herrn"), c.address_row) << joined(doc);
    EXPECT_EQ(row_of(doc, "B E S T A E E T I G U N G") - row_of(doc, "Expedient    : PETRA"), c.title_gap)
        << joined(doc);
  }
  // Compact after the letterhead: the address right under its last row.
  DocStation d("{Enter}{Enter}");
  d.booking(package_booking());
  d.out.KD = "J";
  const auto normal = d.print(customer_invoice(), print::Destination::Printer);
  d.st.settings.put(kCompactAddressBlock, true);
  const auto compact = d.print(customer_invoice(), print::Destination::Printer);
  // This is the letterhead's last row, its mail line.
  const int mail = row_of(compact, "E-Mail: info@sonne.de");
  ASSERT_GT(mail, 0) << joined(compact);
  EXPECT_EQ(row_of(compact, "Herrn"), mail + 1) << joined(compact);
  // Without compact, the address is at row 9 or just under the letterhead, whichever is lower.
  EXPECT_EQ(row_of(normal, "Herrn"), std::max(9, row_of(normal, "E-Mail: info@sonne.de") + 1)) << joined(normal);
}

// The footnote chosen for the document prints also when the itinerary
// looked up the airports' cities.
TEST(BookingDocument, FootnoteAfterAnItineraryWithAirportNames) {
  DocStation d;
  add_records(d.st, "FLGHAFEN", {{{"FH_CODE", "AYT"}, {"ORT", "Antalya"}}, {{"FH_CODE", "DUS"}, {"ORT", "Duesseldorf"}}});
  add_records(d.st, "FUSSNOTE", {{{"Z1", "Gute Reise !"}, {"Z2", "Ihr Sonne-Team"}}});
  d.booking(package_booking());
  // With kAirportNamesInItineraries, the itinerary looks the airports up in FLGHAFEN and prints
  // their cities.
  d.st.settings.put(kAirportNamesInItineraries, true);
  DocumentRequest req = customer_invoice();
  // FNRECNO picks record 1 of FUSSNOTE as the document's footnote.
  req.FNRECNO = 1;
  const auto doc = d.print(req);
  EXPECT_TRUE(has(doc, "          Duesseldorf => Antalya")) << joined(doc);
  const std::string text = joined(doc);
  const auto note = text.find("Gute Reise !\nIhr Sonne-Team\n");
  ASSERT_NE(note, std::string::npos) << text;
  // The footnote comes after the closing text of RECH_FN.
  EXPECT_LT(text.find("Es gelten die Reisebedingungen"), note);
}

// ---- Through the output dispatcher --------------------------------------------------

using testing::squeezed;

TEST(BookingDocument, CustomerInvoiceToPdf) {
  // The customer taken; the message naming the PDF file.
  DocStation d("{Enter}{Enter}");
  std::vector<Fields> lines = package_booking();
  // The name is stored in code page 850; the PDF text, extracted as UTF-8, must show the umlaut.
  lines[1]["NAME"] = text::utf8_to_cp850("MÜLLER");
  d.booking(lines);
  const DocumentRequest req = customer_invoice();
  // Registered under kDocumentReport so that the dispatcher PLR_ADF can run RECH_D with this
  // request; req is captured by reference and must outlive the call.
  d.st.reports.add(kDocumentReport,
                   [&req](core::Station& s, print::PrintJob& job, core::OutputRequest& o) { RECH_D(s, job, o, req); });
  // AD "P" sends the output to a PDF file in the Pdf directory; ADF names the registered report.
  d.out.AD = "P";
  d.out.AC = 1;
  d.out.ADF = std::string(kDocumentReport);
  core::PLR_ADF(d.st, d.out);
  std::string text;
  for (const auto& e : fs::directory_iterator(d.st.paths.dir(sys::Dir::Pdf))) {
    if (e.path().extension() != ".PDF") continue;
    // pdftotext with -layout keeps the columns; the squeezed output is compared with single-spaced
    // strings.
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", e.path().string(), "-"};
    const sys::ProcessResult r = sys::run_process(argv);
    ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
    text = squeezed(r.stdout_text);
  }
  // With no deposit, RESTBETRAG equals GESAMT, and the footer lines print in the PDF too.
  for (const char* want : {"B E S T A E E T I G U N G - R E C H N U N G ( Nr.: 7 )", "2 MRS MÜLLER, ERIKA 04.03.72 OK RT 800.00",
                           "GESAMT = 1770.00", "RESTBETRAG : 1770.00 EUR",
                           "Sparkasse Koeln IBAN DE12 3705 0198 0000 0000 00", "Geschaeftsfuehrer: A. Sonne"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// ---- From the documents menu -------------------------------------------------------

std::string spool_of(core::Station& st) {
  // Reads the whole spool file named by P_TMPT in binary, so CR and LF bytes come through as
  // written.
  std::ifstream in(*st.path_of(st.g.P_TMPT), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DocumentsMenuPrintout, CustomerInvoiceShownOnTheScreen) {
  // Kunden-Rechnung, "Weiter"; the options: on the screen; the deposit box
  // and its message; the customer taken; the viewer left.
  DocStation d("{Enter}{Enter}A{PgDn}{PgDn}{Enter}{Enter}{Timeout}{Esc}");
  d.booking(package_booking());
  // RECH runs the whole menu path for booking 7 with the scripted keys and leaves the printout in
  // the spool file.
  RECH(d.st, RechMode::Known, 7);
  const std::string spool = spool_of(d.st);
  for (const char* want : {"B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )", "Rech.-Nr.    : 7",
                           "GESAMT =    1770.00", "RESTBETRAG :    1770.00 EUR",
                           // Edition "V1": 10 % of the travel total 1740 (with the service fee) + 30
                           // insurance; the rest of the stored amount 1770: both make the total.
                           "Anzahlung :     204.00 EUR sofort zu zahlen", "Restbetrag:    1566.00 EUR faellig bis:"})
    EXPECT_NE(spool.find(want), std::string::npos) << want << "\n" << spool;
  // The record written before the printout: counter 1, the lines stamped.
  EXPECT_EQ(masterdata::testing::rows_of(d.st, "RECH2026", {"BCH_NR", "RECH", "BETRAG"}),
            (std::vector<std::string>{"7|1|1770.00"}));
  EXPECT_FALSE(d.st.areas.area(15).used()) << "tables closed";
}

// The one amount of an invoice, from the invoice run through the payment
// to the printed invoice and its reminder: booking 12 of agency 005, one
// package passenger: fare 420, taxes 48.81, service fee 10, commission
// fixed 40 with 19 % VAT: 478.81 - 40 - 7.60 = 431.21; with a rebooking
// fee of 15 on top, 446.21. Paid in full through "Rechnung begleichen".
TEST(DocumentsMenuPrintout, AgencyInvoicePaidInFullAndItsReminderShowTheStoredAmount) {
  struct Case {
    const char* name;
    const char* rebooking;
    const char* amount;
  } cases[] = {{"service fee", "0", "431.21"}, {"service and rebooking fee", "15", "446.21"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Agentur-Rechnung, "Rechnung begleichen", "J", in cash: date, remark,
    // the cash panel; the options: on the screen; the viewer left.
    DocStation d("{Down}{Enter}{Left}{Enter}J{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}A{PgDn}{Timeout}{Esc}");
    d.booking({with(package_line(), {{"BCH_NR", "12"}, {"AGT_CODE", "005"}, {"AGENTUR", "REISEWELT GMBH"},
                                     {"LST_PRS", "420"}, {"TAX_1", "48.81"}, {"ZUSCHLAG", "0"}, {"SG_OW", "10"},
                                     {"UMBCH_GEB", c.rebooking}, {"AGT_F_P", "F"}, {"AGT_PROVX", "40"},
                                     {"AGT_MW", "J"}})});
    RECH(d.st, RechMode::Known, 12);
    // Taken and stored: the invoice amount, paid in full.
    EXPECT_EQ(masterdata::testing::rows_of(d.st, "BAR_2026", {"EINNAHME"}), std::vector<std::string>{c.amount});
    EXPECT_EQ(masterdata::testing::rows_of(d.st, "RECH2026", {"BETRAG", "ANZAHLNG_1", "RESTBETRAG"}),
              std::vector<std::string>{std::string(c.amount) + "|" + c.amount + "|0.00"});
    const auto invoice = lines_of(spool_of(d.st));
    std::vector<std::string> rows = {total("LST-PRS/BRUTTO =", "478.81"), total("AGENTURPROVISION Fest -", "40.00"),
                                     total("MwSt 19.00% -", "7.60"), total("GESAMT =", c.amount),
                                     total("RESTBETRAG :", "0.00") + " EUR"};
    // has() ignores order, so the rebooking fee row only needs to appear somewhere when the fee is
    // set.
    if (std::string(c.rebooking) != "0") rows.push_back(total("UMBUCHUNGSGEBUEHR +", "15.00"));
    for (const std::string& row : rows) EXPECT_TRUE(has(invoice, row)) << row << "\n" << joined(invoice);
    // The payment equals the amount exactly, so there is no credit row.
    EXPECT_EQ(joined(invoice).find("GUTSCHRIFT"), std::string::npos) << joined(invoice);

    // The reminder to the agency: the same amount, nothing open.
    d.cs->hs.type("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}A{PgDn}{Timeout}{Esc}");
    RECH(d.st, RechMode::Known, 12);
    const auto reminder = lines_of(spool_of(d.st));
    EXPECT_TRUE(has(reminder, "E R I N N E R U N G")) << joined(reminder);
    for (const std::string& row : rows) EXPECT_TRUE(has(reminder, row)) << row << "\n" << joined(reminder);
    EXPECT_EQ(joined(reminder).find("GUTSCHRIFT"), std::string::npos) << joined(reminder);
  }
}

// A customer invoice of 30 package passengers, fare 164.50 and service fee
// 10 each: 5235.00. The deposit (10 %) and the rest payment make that
// total; after a payment of 1000 the deposit row and the rest do.
TEST(DocumentsMenuPrintout, CustomerInvoiceDepositAndRestMakeTheTotal) {
  // Kunden-Rechnung, "Weiter"; the options on the screen; the deposit box
  // and its message; the customer taken; the viewer left.
  const std::string print = "A{PgDn}{PgDn}{Enter}{Enter}{Timeout}{Esc}";
  // 30 × 164.50 = 4935, plus 30 × 10 service fee, gives 5235. The deposit of 10 % is 523.50, and
  // the rest is 5235 - 523.50 = 4711.50.
  DocStation d("{Enter}{Enter}" + print);
  std::vector<Fields> lines;
  for (int i = 0; i < 30; ++i)
    lines.push_back(with(package_line(), {{"VORNAME", "GAST " + std::to_string(i + 1)}, {"TAX_1", "0"},
                                          {"ZUSCHLAG", "0"}, {"LST_PRS", "164.50"}, {"SG_OW", "10"}}));
  d.booking(lines);
  RECH(d.st, RechMode::Known, 7);
  std::string spool = spool_of(d.st);
  for (const char* want : {"SERVICE-GEBUEHR +     300.00", "GESAMT =    5235.00", "RESTBETRAG :    5235.00 EUR",
                           "Anzahlung :     523.50 EUR sofort zu zahlen", "Restbetrag:    4711.50 EUR faellig bis:"})
    EXPECT_NE(spool.find(want), std::string::npos) << want << "\n" << spool;
  EXPECT_EQ(masterdata::testing::rows_of(d.st, "RECH2026", {"BETRAG"}), std::vector<std::string>{"5235.00"});

  // "Rechnung begleichen", "J", 1000 in cash.
  d.cs->hs.type("{Enter}{Left}{Enter}J{Enter}{Enter}{Enter}1000{Enter}{Enter}{Enter}{Enter}" + print);
  RECH(d.st, RechMode::Known, 7);
  spool = spool_of(d.st);
  // The payment is dated today and lands in slot 0 as 1.ANZAHLUNG; the rest falls to 5235 - 1000 =
  // 4235.
  const std::string paid = "BAR " + text::to_dtoc(d.st.today()) + " 1.ANZAHLUNG -    1000.00";
  for (const std::string& want : {std::string("GESAMT =    5235.00"), paid, std::string("RESTBETRAG :    4235.00 EUR")})
    EXPECT_NE(spool.find(want), std::string::npos) << want << "\n" << spool;
  // ANZAHLNG_G holds the 1000 paid.
  EXPECT_EQ(masterdata::testing::rows_of(d.st, "RECH2026", {"BETRAG", "ANZAHLNG_G", "RESTBETRAG"}),
            std::vector<std::string>{"5235.00|1000.00|4235.00"});
}

TEST(DocumentsMenuPrintout, CancellationInvoiceAsksItsQuestions) {
  // Storno-Rechnung; to the customer; with deposits; 20 %; on the screen;
  // the customer taken; the viewer left.
  DocStation d("{Down}{Down}{Enter}K{Enter}{Enter}P{Enter}20{Enter}A{PgDn}{Enter}{Timeout}{Esc}");
  std::vector<Fields> lines = cancelled_booking("001");
  lines.push_back(with(package_line(), {{"BCH_NR", "9"}, {"BCH_ART", "C"}, {"LST_PRS", "999"}}));  // active: not on it
  d.booking(lines);
  RECH(d.st, RechMode::Known, 9);
  const std::string spool = spool_of(d.st);
  for (const char* want : {"S T O R N O - R E C H N U N G", "STORNOGEBUEHR 20.00% =     200.00",
                           "RESTBETRAG :     200.00 EUR", "Die Rechnung ist sofort faellig.", "Herrn"})
    EXPECT_NE(spool.find(want), std::string::npos) << want << "\n" << spool;
  EXPECT_EQ(spool.find("999.00"), std::string::npos) << spool;
  EXPECT_TRUE(masterdata::testing::rows_of(d.st, "RECH2026", {"BCH_NR"}).empty()) << "nothing written";
}

// Failures: no work copy ends the printout with the message naming it;
// an addressee not found leaves the address empty; nothing is written.
TEST(BookingDocument, OpenErrorAndAddresseeNotFound) {
  {
    DocStation d("");
    print::PrintJob job(print::Destination::Screen);
    // Without a booking() call the work copy TMPA_1.DBF does not exist. The message waits for a
    // key, there is none, and the job holds no text.
    EXPECT_THROW(RECH_D(d.st, job, d.out, customer_invoice()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(d.cs->hs, "Datei TMPA_1.DBF fehlt !");
    EXPECT_TRUE(job.text().empty());
  }
  DocStation d("");
  std::vector<Fields> lines = agency_booking("P");
  // Agency 077 has no AGT record, so the address stays empty and the info block shows an empty
  // code.
  for (Fields& l : lines) l["AGT_CODE"] = "077";
  d.booking(lines);
  DocumentRequest req = customer_invoice();
  req.X_MENU = item::kAgencyInvoice;
  req.AK = 'A';
  // The info block's first row has an empty code; the next row is the phone with nothing after the
  // colon.
  const auto doc = from(d.print(req), "                                          AGT-Code     : ()");
  EXPECT_EQ(doc.at(1), "                                          AGT-Tel.     : ");
  // The fax number field stays at 18 blanks.
  EXPECT_EQ(d.out.F_FAX_NR, std::string(18, ' '));
  // Both lines of PL_2026 keep RECH_NR 0: printing alone writes no invoice number.
  EXPECT_EQ(masterdata::testing::rows_of(d.st, "PL_2026", {"RECH_NR"}), (std::vector<std::string>{"0", "0"}));
}

// Faxed to the agency: its number on the fax server's control line; a note
// of the booking that reads like a control line is broken up.
TEST(BookingDocument, FaxToTheAgencyKeepsDataOffTheControlLines) {
  DocStation d("x");  // the message naming the number
  std::vector<Fields> lines = agency_booking("P");
  // A note that begins with the fax server's control-line marker.
  lines[0]["NOTIZ"] = "@@NMR 0900 666";
  d.booking(lines);
  DocumentRequest req = customer_invoice();
  req.X_MENU = item::kAgencyInvoice;
  req.AK = 'A';
  d.st.reports.add(kDocumentReport,
                   [&req](core::Station& s, print::PrintJob& job, core::OutputRequest& o) { RECH_D(s, job, o, req); });
  d.st.g.P_FAXM = "1";
  d.out.AD = "F";
  d.out.AC = 1;
  d.out.ADF = std::string(kDocumentReport);
  core::PLR_ADF(d.st, d.out);
  const std::string drop = pelora::testing::file_bytes(*d.st.path_of(d.st.g.P_TMPF));
  // The agency's number stands on a control line of its own, between CR LF pairs.
  EXPECT_NE(drop.find("\r\n@@NMR 0211 101\r\n"), std::string::npos) << drop;
  EXPECT_EQ(drop.find("@@NMR 0900"), std::string::npos) << drop;
  // The note's marker is broken by a blank, so it cannot act as a control line.
  EXPECT_NE(drop.find("@ @NMR 0900 666"), std::string::npos) << drop;
}

// E-mail: the subject names the document and the invoice number; the
// customer's address of a booking of the own agency.
TEST(BookingDocument, MailSubjectAndTheCustomersAddress) {
  DocStation d("{Enter}{Enter}");  // the customer taken; the mail step's message
  // Customer 4713 has a mail address and is named on both lines.
  add_records(d.st, "KND", {{{"KND_NR", "4713"}, {"NAME", "MEIER"}, {"VORNAME", "ERIKA"}, {"EMAIL", "erika@example.com"}}});
  std::vector<Fields> lines = package_booking();
  for (Fields& l : lines) l["KND_NR"] = "4713";
  d.booking(lines);
  d.st.g.P_MAILAPP = "PQX";
  const auto doc = d.print(customer_invoice(), print::Destination::Email);
  // The subject is the padded document name, then RECH-NR.: and the booking number 7.
  EXPECT_EQ(d.out.E_EML_SB, "Kunden-Rechnung    RECH-NR.: 7");
  EXPECT_EQ(text::rtrim(d.out.E_EML_E), "erika@example.com");
  EXPECT_NE(joined(doc).find("B E S T A E E T I G U N G"), std::string::npos);
}

// The customer invoice as the printer gets it, letterhead and codes marked.
TEST(BookingDocument, WholeTextOnThePrinter) {
  DocStation d("{Enter}");
  d.booking(package_booking());
  // Printer codes show as marked tags such as <10> and <17>; spool_text shows CR and form feed as
  // [CR] and [FF].
  core::testing::set_marked_printer_codes(d.st.g);
  d.out.KD = "J";
  print::PrintJob job(print::Destination::Printer);
  RECH_D(d.st, job, d.out, customer_invoice());
  // The letterhead block comes from the fixture. With no ANZX or ANZR set, the payment terms print
  // 0.00 and the empty due date.
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<W>
   </W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>
      Herrn<17>                                                                                         KND-Nr.      : 4712<10>
      HANS MEIER<17>                                                                                    KND-Tel.     : 0221 4711<10>
      Lindenweg 3<17>                                                                                   Rech.-Nr.    : 7/2<10>
      50667 Koeln<17>                                                                                   Buchungs-Nr. : 7<10><17>
                                                                                                    Buchungs-Dat.: 01.03.26<10><17>
                                                                                                    Ver.-Bch.Nr. : ST-4711<10><17>
                                                                                                    Expedient    : PETRA<10>[CR]      <10>
      B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )
      ---------------------------------------------              15.01.26
      PAX:2  VER-BCH-NR:ST-4711  VERANSTALTER:SUNTOURS
      FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS

      FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK
      --------  --- ---- ---  -----------  ------ -------  -----------
      XQ  0140  DUS  AYT      01.06.26      08.30   12.45     20 kg
      XQ  0141  AYT  DUS      15.06.26      22.40   01.15+    20 kg
      ---------------------------------------------------------------

      UNTERKUNFT:01.06.26-15.06.26    HOTEL:SUNSET BEACH
      ZIMMER-ART:DZ   VERPFLEGUNG:HP |

      KUNDEN-NAME                    GEB.-DATUM STATUS  ART         PREIS
      ----------------------------------------- ------- ------ ----------
       1 MR MEIER, HANS               02.01.70  OK      RT         800.00<17><10><17>
           Vers-1 ...:REISERUECKTRITT  (EUR 30.00)<10>
       2 MRS MEIER, ERIKA             04.03.72  OK      RT         800.00<17><10><17><10>
      -------------------------------------------------------------------
                                                                  1600.00
                                            FLUGHAFENGEBUEHR +      80.00
                                                FLUGZUSCHLAG +      50.00
                                             SERVICE-GEBUEHR +      10.00
                                                VERSICHERUNG +      30.00
                                                               ----------
                                                      GESAMT =    1770.00
                                                               ----------
                                                  RESTBETRAG :    1770.00 EUR<17>

           Es gelten die Reisebedingungen des Veranstalters.

           Anzahlung :       0.00 EUR sofort zu zahlen
           Restbetrag:       0.00 EUR faellig bis:  .  .  <10><10>









      Sparkasse Koeln  IBAN DE12 3705 0198 0000 0000 00

      Geschaeftsfuehrer: A. Sonne<10>[FF])");
}

}  // namespace
}  // namespace pelora::documents

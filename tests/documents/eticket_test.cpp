// The e-ticket: the printed page (golden texts of its rows and of the
// coupons in each of their shapes), the passengers it names and marks, the
// dialog on a passenger line with single and serial printing, and a ticket
// read back from its PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/core.h"
#include "core/output.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "platform/db/scoped_lock.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "platform/text/cp850.h"
#include "support/files.h"
#include "support/spool_text.h"

namespace pelora::documents {
namespace {

namespace fs = std::filesystem;
using masterdata::testing::add_records;
using masterdata::testing::Fields;
using masterdata::testing::rows_of;
using testing::add_lines;
using testing::lines_of;


using testing::joined;

// Master data of the tickets: airports, airlines, agency 005, customer 4711.
void add_ticket_masters(core::Station& st) {
  // Airport names appear in brackets under each coupon row; ADB is needed for the open-jaw case
  // and IST for the intermediate leg.
  add_records(st, "FLGHAFEN",
              {{{"FH_CODE", "AYT"}, {"ORT", "Antalya"}},
               {{"FH_CODE", "ADB"}, {"ORT", "Izmir"}},
               {{"FH_CODE", "DUS"}, {"ORT", "Duesseldorf"}},
               {{"FH_CODE", "IST"}, {"ORT", "Istanbul"}}});
  // Airline names are printed in capitals on the carrier line; a code missing here, such as ZZ,
  // adds no name.
  add_records(st, "FLGGES", {{{"FLG_CODE", "XQ"}, {"FLGGES", "SunExpress"}},
                             {{"FLG_CODE", "TK"}, {"FLGGES", "Turkish Airlines"}}});
  // Agency 005's fax and mail address are used when a ticket is addressed to the agency (AK 'A').
  add_records(st, "AGT", {{{"AGT_CODE", "005"}, {"AGENTUR", "REISEWELT"}, {"TELEFAX", "0221 555"},
                           {"EMAIL", "info@reisewelt.de"}}});
  // Customer 4711's address is the default target, as ThePageOfOnePassenger checks.
  add_records(st, "KND", {{{"KND_NR", "4711"}, {"NAME", "MEIER"}, {"TELEFAX", "0211 999"},
                           {"EMAIL", "meier@example.com"}}});
}

// Booking 5: outbound XQ 0140 DUS-AYT, return XQ 0141 AYT-DUS arriving
// after midnight, fare basis longer than nine characters.
Fields ticket_line() {
  // Times are numeric hours.minutes, so "8.3" prints as 08.30 and "22.4" as 22.40. The
  // 11-character fare basis "ylowtrntde1" prints in capitals cut to nine, YLOWTRNTD. Dates
  // yyyymmdd print as dd.mm.yy, so 20260601 gives 01.06.26.
  return {{"BCH_NR", "5"},           {"VER_BCH_NR", "XQ-4711"},   {"SEX", "MR"},
          {"NAME", "MEIER"},         {"VORNAME", "HANS"},         {"GEB_DAT", "19700102"},
          {"E_TIX_NR", "5642100012345"}, {"AGT_CODE", "001"},     {"AGENTUR", "SONNE"},
          {"KND_NR", "4711"},        {"H_FLG_CODE", "XQ"},        {"H_FLG_NR", "0140"},
          {"H_VON", "DUS"},          {"H_NACH", "AYT"},           {"H_ABFLGDAT", "20260601"},
          {"H_ABFLUG", "8.3"},       {"H_ANKUNFT", "12.45"},      {"H_TIX_FB", "ylowtrntde1"},
          {"H_FG", "20"},            {"R_FLG_CODE", "XQ"},        {"R_FLG_NR", "0141"},
          {"R_VON", "AYT"},          {"R_NACH", "DUS"},           {"R_ABFLGDAT", "20260615"},
          {"R_ABFLUG", "22.4"},      {"R_ANKUNFT", "1.15"},       {"R_TIX_FB", "YLOW"},
          {"R_FG", "20"}};
}
using testing::with;
// An intermediate leg with S_ fields; it has no fare basis or allowance, so those columns stay
// blank on its coupon row.
const Fields kStopIst = {{"S_FLG_CODE", "TK"}, {"S_FLG_NR", "1990"}, {"S_VON", "AYT"},  {"S_NACH", "IST"},
                         {"S_ABFLGDAT", "20260610"}, {"S_ABFLUG", "9.05"}, {"S_ANKUNFT", "10.3"}};

// Classes Y for the outbound and C for the return, status RQ for the return; the outbound status
// is left as it is, which the page prints as OK.
TicketRequest request() {
  TicketRequest r;
  r.X_CL_H = "Y ";
  r.X_CL_R = "C ";
  r.X_ST_R = "RQ ";
  return r;
}

// A station with the ticket master data and footnote row 60, whose ticket() prints the line that
// area 1 stands on and hands back the page as text lines.
struct TicketStation {
  // cs is declared before st, so it is built first; st refers into it and would dangle if the two
  // members swapped places.
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
  core::Station& st = cs->st;
  TicketStation() {
    add_ticket_masters(st);
    // Footnote row 60 leaves room below the coupons, which end on row 26; FootnoteOnlyAboveItsRow
    // lowers it to show that the footnote is then dropped.
    st.g.P_FUSS_Z = 60;
  }
  // Area 1 on the `n`-th line (record number).
  void on_line(std::uint32_t n) {
    // The lines were added through "PL_" and land in PL_2026, as rows_of shows; the ticket code
    // finds its line in area 1, which the tests also read back.
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
    ASSERT_NE(pl, nullptr);
    // Order 0 is also the order the dialog tests expect to find restored after printing.
    pl->set_order(0);
    pl->go_to(n);
  }
  // Prints to the screen by default; other tests pass Fax or Email, which also fill `out` with the
  // address used.
  std::vector<std::string> ticket(const TicketRequest& req = request(),
                                  print::Destination d = print::Destination::Screen) {
    print::PrintJob job(d);
    TX_ETX(st, job, out, req);
    return lines_of(job.text());
  }
  // Filled by TX_ETX: the tests read the padded e-mail address (40 wide) and fax number (18 wide)
  // it chose.
  core::OutputRequest out;  // what the ticket addressed
};

// The coupon rows: between the two dashed lines.
std::vector<std::string> coupons(const std::vector<std::string>& page) {
  // 76 dashes, the width of the line above and below the coupon rows on the golden page.
  const std::string dashes(76, '-');
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : page) {
    if (l == dashes) {
      // The second dashed line ends the coupons; a page with no dashed line gives an empty list,
      // as the "no shape" case expects.
      if (in) break;
      in = true;
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

// The whole screen page of one passenger; the issue date comes from the station's today, so the
// expected row is built the same way.
TEST(ETicket, ThePageOfOnePassenger) {
  TicketStation t;
  add_lines(t.st, {ticket_line()});
  t.on_line(1);
  const std::vector<std::string> want = {
      "",
      "",
      " ",
      "ELECTRONIC PASSENGER TICKET  /  ELEKTRONIK YOLCU BILETI",
      "",
      "",
      "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS",
      "",
      "Passenger Name / Yolcu Adi ..... : MR  MEIER, HANS (GEB.-DAT:02.01.70)",
      "PNR / Rezervasyon No. .......... : XQ-4711",
      "Ticket Number / Bilet No. ...... : 5642100012345",
      "Agent / Duzenleyen ............. : Reisebuero Sonne GmbH (Tel:0211 123456)",
      "Date of Issue / Duzenleme Tarihi : " + text::to_dtoc(t.st.today()),
      "Place of Issue / Duzenleme Yeri  : Duesseldorf",
      "",
      "FROM/TO    CARRIER  FLIGHT CLASS DATE    TIME (D/A)   FARE BASIS STAT. ALLOW",
      "DEN/A      TASIYICI  UCUS  SINIF TARIH   SAAT (K/V)  UCRET ESASI DURUM BAGAJ",
      std::string(76, '-'),
      "DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20",
      "[ Duesseldorf ]",
      "",
      "AYT          XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20",
      "[ Antalya ]",
      "",
      "DUS",
      "[ Duesseldorf ]",
      std::string(76, '-'),
  };
  // On failure the page is printed again, to show what came out.
  EXPECT_EQ(t.ticket(), want) << joined(t.ticket());
  // Printing marks the line GEDRUCKT in TIX_BEM.
  EXPECT_EQ(rows_of(t.st, "PL_2026", {"TIX_BEM"}), std::vector<std::string>{"GEDRUCKT"});
  // The ticket leaves area 1 on the line it printed.
  EXPECT_EQ(t.st.areas.area(1).recno(), 1u);
  // With no AK given, the address is the customer's, padded to 40; the fax number is padded to 18.
  EXPECT_EQ(t.out.E_EML_E, text::padr("meier@example.com", 40)) << "the customer's address by default";
  EXPECT_EQ(t.out.F_FAX_NR, text::padr("0211 999", 18));
}

TEST(ETicket, CouponShapes) {
  // Blanking a departure date is what removes that leg from the shape.
  const Fields undated_h = {{"H_ABFLGDAT", ""}}, undated_r = {{"R_ABFLGDAT", ""}};
  // `what` names the shape in a failure message; `want` holds only the rows between the dashed
  // lines.
  struct Case {
    const char* what;
    Fields line;
    std::vector<std::string> want;
  } cases[] = {
      {"1 two-way trip, open jaw: arrival and departure joined",
       with(ticket_line(), {{"R_VON", "ADB"}}),
       {"DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "",
        "AYT/ADB      XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20", "[ Antalya ]/[ Izmir ]", "",
        "DUS", "[ Duesseldorf ]"}},
      {"2 with an intermediate leg",
       with(ticket_line(), kStopIst),
       {"DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "", "AYT",
        "[ Antalya ]", "", "AYT          TK      1990   Y   10.06.26 09.05/10.30              OK      ",
        "[ Antalya ]", "", "IST", "", "[ Istanbul ]",
        "AYT          XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20", "[ Antalya ]", "", "DUS",
        "[ Duesseldorf ]"}},
      {"3 reversed two-way trip: the return first, class of H and status of R",
       with(ticket_line(), {{"H_ABFLGDAT", "20260620"}}),
       {"AYT          XQ      0141   Y   15.06.26 22.40/01.15  YLOW        RQ    20", "[ Antalya ]", "",
        "DUS          XQ      0140   C   20.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "", "AYT",
        "[ Antalya ]"}},
      {"4 one way, no open return",
       with(ticket_line(), undated_r),
       {"DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "",
        "AYT                             VOID", "[ Antalya ]", "", "VOID"}},
      {"4 one way with an open return",
       with(ticket_line(), {{"R_ABFLGDAT", ""}, {"R_BEM", "OPEN"}}),
       {"DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "",
        "AYT                             OPEN", "[ Antalya ]", "", "DUS", "[ Duesseldorf ]"}},
      {"5 return only",
       with(ticket_line(), undated_h),
       {"AYT          XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20", "[ Antalya ]", "",
        "DUS                             VOID", "[ Duesseldorf ]", "", "VOID"}},
      {"6 outbound with an intermediate leg",
       with(with(ticket_line(), undated_r), kStopIst),
       {"DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20", "[ Duesseldorf ]", "AYT",
        "[ Antalya ]", "AYT          TK      1990   Y   10.06.26 09.05/10.30              OK      ", "[ Antalya ]",
        "IST", "[ Istanbul ]"}},
      {"7 return with an intermediate leg",
       with(with(ticket_line(), undated_h), kStopIst),
       {"AYT          XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20", "[ Antalya ]", "DUS",
        "[ Duesseldorf ]", "AYT          TK      1990   Y   10.06.26 09.05/10.30              OK      ", "[ Antalya ]",
        "IST", "[ Istanbul ]"}},
      {"no shape: neither leg dated", with(with(ticket_line(), undated_h), undated_r), {}},
  };
  // Each case gets a fresh station, so exactly one line exists and on_line(1) finds it.
  for (const Case& c : cases) {
    TicketStation t;
    add_lines(t.st, {c.line});
    t.on_line(1);
    const auto page = t.ticket();
    // Case 1: R_VON ADB differs from H_NACH AYT, so the row reads AYT/ADB with both airport names.
    // Case 3: the outbound date 20.06 is after the return's 15.06, so the return prints first.
    // Cases 4 and 5: the missing leg prints VOID unless R_BEM is OPEN.
    EXPECT_EQ(coupons(page), c.want) << c.what << "\n" << joined(coupons(page));
  }
}

// Row 6 of the page is the carrier line. A second name is added only when the return carrier has a
// date, differs from the outbound one and is found in FLGGES.
TEST(ETicket, CarrierLine) {
  struct Case {
    Fields changes;
    std::string want;
  } cases[] = {
      {{}, "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS"},
      {{{"R_FLG_CODE", "TK"}}, "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS / TURKISH AIRLINES"},
      {{{"R_FLG_CODE", ""}, {"R_ABFLGDAT", ""}}, "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS"},  // one way
      {{{"R_FLG_CODE", "ZZ"}}, "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS"},  // airline not found
  };
  for (const Case& c : cases) {
    TicketStation t;
    add_lines(t.st, {with(ticket_line(), c.changes)});
    t.on_line(1);
    // at() throws if the page is shorter than seven rows, and gtest reports that as a failure.
    EXPECT_EQ(t.ticket().at(6), c.want);
  }
}

// Booking 5 of agency 005: MEIER, a cancelled SCHULZ, MUELLER (no birth
// date); booking 6 of another customer.
void add_booking(core::Station& st) {
  // All three booking-5 lines belong to agency 005, so addressing the agency uses its fax and mail
  // address.
  const Fields agency = {{"AGT_CODE", "005"}, {"AGENTUR", "REISEWELT"}};
  // Record numbers follow append order: 1 MEIER, 2 SCHULZ, 3 MUELLER, 4 OTHER. on_line and
  // DialogStation go to lines by these numbers.
  add_lines(st, {with(ticket_line(), agency),
                 with(with(ticket_line(), agency),
                      {{"NAME", "SCHULZ"}, {"E_TIX_NR", "5642100012346"}, {"BEMERKUNG", "STORNO"}}),
                 with(with(ticket_line(), agency),
                      {{"SEX", "MRS"}, {"NAME", "MUELLER"}, {"VORNAME", "ANNA"}, {"GEB_DAT", ""},
                       {"E_TIX_NR", "5642100012347"}}),
                 with(ticket_line(), {{"BCH_NR", "6"}, {"NAME", "OTHER"}})});
}

TEST(ETicket, WholeBookingListsItsActivePassengersAndMarksThem) {
  TicketStation t;
  add_booking(t.st);
  t.on_line(3);
  TicketRequest req = request();
  req.X_EG = 'G';
  req.AK = 'A';
  const auto page = t.ticket(req);
  const std::vector<std::string> want = {
      "Passenger Name / Yolcu Adi ..... :",
      " > MR  MEIER, HANS  TIX-Nr./Bilet No: 5642100012345 (GEB.-DAT:02.01.70)",
      " > MRS MUELLER, ANNA  TIX-Nr./Bilet No: 5642100012347",
      "PNR / Rezervasyon No. .......... : XQ-4711",
      "Agent / Duzenleyen ............. : REISEWELT",
  };
  // Page rows 8 to 12: each active passenger has a " > " row. SCHULZ is left out because BEMERKUNG
  // is STORNO, booking 6 is left out, and MUELLER has no birth date part.
  EXPECT_EQ(std::vector<std::string>(page.begin() + 8, page.begin() + 13), want) << joined(page);
  // Only the listed lines are marked; the cancelled line and booking 6 keep TIX_BEM empty.
  EXPECT_EQ(rows_of(t.st, "PL_2026", {"NAME", "TIX_BEM"}),
            (std::vector<std::string>{"MEIER|GEDRUCKT", "SCHULZ|", "MUELLER|GEDRUCKT", "OTHER|"}));
  // After walking the booking, area 1 is back on record 3.
  EXPECT_EQ(t.st.areas.area(1).recno(), 3u) << "back on the line it started from";
  EXPECT_EQ(t.out.E_EML_E, text::padr("info@reisewelt.de", 40)) << "the agency's address";
  EXPECT_EQ(t.out.F_FAX_NR, text::padr("0221 555", 18));
}

TEST(ETicket, ALineLockedElsewhereIsPrintedButNotMarked) {
  TicketStation t;
  add_booking(t.st);
  // A second station on the same tree, which holds the lock while this station prints.
  auto other = masterdata::testing::station_on(*t.cs);
  db::WorkArea* pl = core::open_table(other->st, {.table = "PL_", .area = 1}, false);
  ASSERT_NE(pl, nullptr);
  // The lock on record 3 lasts to the end of the test, over the whole print.
  db::RecordLock held(*pl, 3);
  ASSERT_TRUE(held);
  t.on_line(1);
  TicketRequest req = request();
  req.X_EG = 'G';
  const std::string page = joined(t.ticket(req));
  EXPECT_NE(page.find("MUELLER, ANNA"), std::string::npos) << page;
  // MUELLER is printed but keeps an empty TIX_BEM, because its record could not be locked for
  // marking.
  EXPECT_EQ(rows_of(t.st, "PL_2026", {"TIX_BEM"}), (std::vector<std::string>{"GEDRUCKT", "", "", ""}));
}

TEST(ETicket, FootnoteOnlyAboveItsRow) {
  // Each pass builds its own station; row 60 lies below the coupons and row 26 is the row the
  // coupons end on.
  for (const double fuss_z : {60.0, 26.0}) {
    TicketStation t;
    add_lines(t.st, {ticket_line()});
    add_records(t.st, "FUSSNOTE", {{{"Z1", "Gute Reise !"}, {"Z2", "Check-in 2 Stunden vorher."}}});
    t.st.g.P_FUSS_Z = fuss_z;  // the coupons end on row 26
    t.on_line(1);
    TicketRequest req = request();
    // Record 1 of FUSSNOTE is the footnote the ticket prints.
    req.FNRECNO = 1;
    const auto page = t.ticket(req);
    const std::string text = joined(page);
    if (fuss_z == 60) {
      // ASSERT_GE ends the whole test on failure, so rows 27 to 29 are never read past the page's
      // end.
      ASSERT_GE(page.size(), 30u) << text;
      EXPECT_EQ(page[27], "");
      EXPECT_EQ(page[28], "Gute Reise !");
      EXPECT_EQ(page[29], "Check-in 2 Stunden vorher.");
    } else {
      // At row 26 neither footnote line is printed.
      EXPECT_EQ(text.find("Gute Reise"), std::string::npos) << text;
    }
  }
}

// The agency's fax number reaches the fax server's control lines only
// through the dispatcher's check: one that could add control lines of its
// own is refused, and the ticket carries no control line.
TEST(ETicket, FaxNumberOfTheAgencyIsCheckedBeforeItsControlLine) {
  struct Case {
    const char* fax;
    bool addressed;
  } cases[] = {{"0221 555", true}, {"0221@@NMR 0900", false}};
  for (const Case& c : cases) {
    TicketStation t;
    // One key answers the message that names the number, or the refusal.
    t.cs->hs.type("{Enter}");  // the message naming the number, or the refusal
    masterdata::testing::add_records(t.st, "AGT", {{{"AGT_CODE", "006"}, {"TELEFAX", c.fax}}});
    add_lines(t.st, {with(ticket_line(), {{"AGT_CODE", "006"}})});
    t.on_line(1);
    // Fax mode set as a station setting before printing; the fax destination is passed to ticket()
    // below.
    t.st.g.P_FAXM = "1";
    TicketRequest req = request();
    req.AK = 'A';
    const std::string page = joined(t.ticket(req, print::Destination::Fax));
    // "@@" shows up only in the control line the dispatcher writes for an accepted number; a
    // refused number leaves none and does not appear on the page.
    EXPECT_EQ(page.find("@@") != std::string::npos, c.addressed) << c.fax << "\n" << page;
    EXPECT_EQ(page.find("0221 555") != std::string::npos, c.addressed) << page;
    // The ticket itself is printed in both cases.
    EXPECT_NE(page.find("ELECTRONIC PASSENGER TICKET"), std::string::npos);
  }
}

// E-mail: the subject "E-TICKET" and the customer's address in the queue
// header, unless the address could add header lines of its own.
TEST(ETicket, MailAddressOfTheCustomerIsCheckedBeforeTheHeader) {
  struct Case {
    std::string mail;
    bool addressed;
  } cases[] = {{"meier@example.com", true}, {"meier@example.com\r\nBcc: all@example.com", false}};
  for (const Case& c : cases) {
    TicketStation t;
    t.cs->hs.type("{Enter}");  // the message naming the address, or the refusal
    masterdata::testing::add_records(t.st, "KND", {{{"KND_NR", "4712"}, {"EMAIL", c.mail}}});
    // The sender: the own agency's address.
    masterdata::testing::add_records(t.st, "AGT", {{{"AGT_CODE", "009"}, {"EMAIL", "tickets@sonne.de"}}});
    // The sender is the station's own agency, 009.
    t.st.g.P_AGT = "009";
    add_lines(t.st, {with(ticket_line(), {{"KND_NR", "4712"}})});
    t.on_line(1);
    t.st.g.P_MAILAPP = "PQX";
    const std::string page = joined(t.ticket(request(), print::Destination::Email));
    // The subject is E-TICKET whether the address is accepted or not.
    EXPECT_EQ(t.out.E_EML_SB, "E-TICKET");
    EXPECT_EQ(page.find("meier@example.com") != std::string::npos, c.addressed) << page;
    // No Bcc line reaches the text in either case.
    EXPECT_EQ(page.find("Bcc"), std::string::npos) << page;
    EXPECT_NE(page.find("ELECTRONIC PASSENGER TICKET"), std::string::npos);
  }
}

// ---- The dialog -----------------------------------------------------------------------

using pelora::testing::file_bytes;

// Counts occurrences by restarting the search one character after each hit, so overlapping hits
// count: "aa" occurs twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A station whose printer is a file, with booking 5 and area 1 on line `n`.
struct DialogStation {
  // Declared before st and printer, which the constructor builds from it.
  std::unique_ptr<core::testing::CoreStation> cs;
  core::Station& st;
  fs::path printer;
  explicit DialogStation(std::string_view keys, std::uint32_t n = 1)
      : cs(masterdata::testing::station(keys)), st(cs->st), printer(cs->hs.root.path() / "printer.txt") {
    add_ticket_masters(st);
    add_booking(st);
    // P_DOSPRN sends printer output to that file.
    st.g.P_DOSPRN = printer.string();
    // Area 1 is put on line n the same way TicketStation::on_line does it.
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
    EXPECT_NE(pl, nullptr);
    pl->set_order(0);
    pl->go_to(n);
  }
};

// The keys accept printer, customer and no footnote, answer J to serial printing, confirm the form
// with PgDn, and let two pauses time out.
TEST(ETicketDialog, SerialPrintingGivesEachActiveLineItsTicket) {
  // Printer, customer, no footnote, serial printing; the pauses pass.
  DialogStation d("{Enter}{Enter}{Enter}J{Enter}{PgDn}{Timeout}{Timeout}");
  TIX_PRT(d.st);
  const std::string out = file_bytes(d.printer);
  // Two tickets: MEIER and MUELLER; cancelled SCHULZ and booking 6 get none.
  EXPECT_EQ(count_of(out, "ELECTRONIC PASSENGER TICKET"), 2) << out;
  EXPECT_EQ(count_of(out, "Ticket Number / Bilet No. ...... : 5642100012345"), 1) << out;
  EXPECT_EQ(count_of(out, "Ticket Number / Bilet No. ...... : 5642100012347"), 1) << out;
  EXPECT_EQ(out.find("SCHULZ"), std::string::npos) << "a cancelled line gets no ticket";
  // Tickets follow record order, so MEIER comes before MUELLER.
  EXPECT_LT(out.find("MEIER"), out.find("MUELLER"));
  EXPECT_EQ(rows_of(d.st, "PL_2026", {"TIX_BEM"}), (std::vector<std::string>{"GEDRUCKT", "", "GEDRUCKT", ""}));
  // Serial printing leaves area 1 on the line and in the order it started with.
  EXPECT_EQ(d.st.areas.area(1).recno(), 1u);
  EXPECT_EQ(d.st.areas.area(1).order(), 0);
}

TEST(ETicketDialog, SingleTicketWithTheTypedClassAndStatus) {
  // Whole booking, status R "RQ", classes "Y" and "C".
  DialogStation d("{Enter}{Enter}{Enter}{Enter}G{Enter}{Enter}RQ{Enter}Y{Enter}C{Enter}", 3);
  TIX_PRT(d.st);
  const std::string out = file_bytes(d.printer);
  // The whole booking gives one ticket that lists the passengers, MEIER with " > ".
  EXPECT_EQ(count_of(out, "ELECTRONIC PASSENGER TICKET"), 1) << out;
  EXPECT_NE(out.find(" > MR  MEIER, HANS"), std::string::npos) << out;
  EXPECT_NE(out.find("   Y   01.06.26 08.30/12.45"), std::string::npos) << out;
  EXPECT_NE(out.find("   C   15.06.26 22.40/01.15  YLOW        RQ "), std::string::npos) << out;
}

// Esc, serial printing of the whole booking, a line locked elsewhere, and a cancelled line with no
// keys at all: in each, no printer file and no mark.
TEST(ETicketDialog, NothingIsPrinted) {
  struct Case {
    const char* what;
    std::string keys;
    std::uint32_t line;
    bool locked_elsewhere;
  } cases[] = {
      {"Esc", "{Enter}{Enter}{Esc}", 1, false},
      {"serial printing of the whole booking", "{Enter}{Enter}{Enter}J{Enter}G{PgDn}", 1, false},
      {"the line is locked elsewhere (the refusal takes a key)", "{PgDn}{Enter}", 1, true},
      {"a cancelled line", "", 2, false},
  };
  for (const Case& c : cases) {
    DialogStation d(c.keys, c.line);
    std::unique_ptr<core::testing::CoreStation> other;
    // The lock is held until the end of the pass, across the call to TIX_PRT.
    std::optional<db::RecordLock> held;
    if (c.locked_elsewhere) {
      other = masterdata::testing::station_on(*d.cs);
      db::WorkArea* pl = core::open_table(other->st, {.table = "PL_", .area = 1}, false);
      ASSERT_NE(pl, nullptr);
      held.emplace(*pl, c.line);
    }
    TIX_PRT(d.st);
    // The printer file is never created, so nothing reached the printer.
    EXPECT_FALSE(fs::exists(d.printer)) << c.what;
    EXPECT_EQ(rows_of(d.st, "PL_2026", {"TIX_BEM"}), (std::vector<std::string>{"", "", "", ""})) << c.what;
  }
}

// The dialog's screen when the keys run out (the box is taken down afterwards).
std::string dialog_screen(core::Station& st) {
  try {
    TIX_PRT(st);
  } catch (const console::ScriptExhausted& e) {
    return e.what();
  }
  // Reached only if TIX_PRT returned without asking for another key.
  ADD_FAILURE() << "the dialog did not wait for a key";
  return {};
}

// Each block builds its own station and reads the screen once its keys run out.
TEST(ETicketDialog, QuestionsDefaultsAndLanguages) {
  {
    // German: printer, customer, no footnote; the company setting offers
    // the whole booking.
    DialogStation d("");
    // With this company setting the whole-booking question offers G; the Dutch block below has no
    // setting and is offered E.
    d.st.settings.put(kETicketForWholeBooking, true);
    const std::string screen = dialog_screen(d.st);
    for (const std::string& want :
         {std::string("(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? ..:D"),
          std::string("E-Ticket fuer (A)gentur / (K)unde ? ...................:K"),
          std::string("Fussnote einfuegen (J/N) ? ............................:N"),
          std::string("Seriendruck (J/N) ? ...................................:N"),
          std::string("(E)inzelne / (G)esamte Buchung (E/G) ? ................:G"),
          std::string("Status R (OK) ? .......................................:OK"), std::string(60, '-')})
      EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
  }
  {
    // Dutch: "A" is the printer and "D" is refused: the cursor stays there.
    DialogStation d("D{Enter}X{Enter}");
    // In Dutch "A" is the printer, so the typed D is refused and the X typed next stays in the
    // first field.
    d.st.g.P_LANG = "NL";
    const std::string screen = dialog_screen(d.st);
    for (const char* want : {"(O)p sherm / (A)fdrukken / (F)axen / (E)mail / (P)DF ? :X",
                             "(E)nkeling / (G)ehele boeking (E/G) ? .................:E",
                             "Class H ? .............................................:"})
      EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
    // The dialog stopped before printing, so the printer file does not exist.
    EXPECT_FALSE(fs::exists(d.printer));
  }
}

// ---- Read back from PDF ----------------------------------------------------------------

// The text of the PDF with every run of blanks made one: the converter's
// layout spaces words by their position, not by the spool's columns.
using testing::squeezed;

// Takes the first file with the upper-case extension .PDF in the station's PDF directory and turns
// it into UTF-8 text with pdftotext in layout mode, written to standard output ("-").
std::string pdf_text(core::Station& st) {
  const fs::path dir = st.paths.dir(sys::Dir::Pdf);
  for (const auto& e : fs::directory_iterator(dir)) {
    // The extension is compared case-sensitively, so ".pdf" is skipped.
    if (e.path().extension() != ".PDF") continue;
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", e.path().string(), "-"};
    const sys::ProcessResult r = sys::run_process(argv);
    EXPECT_TRUE(r.ok()) << r.error << r.stderr_text;
    return squeezed(r.stdout_text);
  }
  // Reached only when the directory holds no such file.
  ADD_FAILURE() << "no PDF in " << dir;
  return {};
}

// P chooses PDF; the message about the written file takes the last key.
TEST(ETicketDialog, PrintedToPdf) {
  // PDF; the message about the file takes a key.
  DialogStation d("P{Enter}{PgDn}{Enter}");
  // Every area is closed before the fifth line is added, then area 1 is reopened on it.
  d.st.areas.close_all();
  // The stored name is in code page 850; the UTF-8 text of the PDF must show it as
  // MÜLLER-LÜDENSCHEIDT.
  add_lines(d.st, {with(ticket_line(), {{"BCH_NR", "9"}, {"NAME", text::utf8_to_cp850("MÜLLER-LÜDENSCHEIDT")}})});
  db::WorkArea* pl = core::open_table(d.st, {.table = "PL_", .area = 1}, false);
  ASSERT_NE(pl, nullptr);
  pl->set_order(0);
  // Record 5: the line just added after the four of add_booking.
  pl->go_to(5);
  TIX_PRT(d.st);
  const std::string text = pdf_text(d.st);
  // Compared after squeezing blanks; with the dialog's defaults no class is printed and the return
  // status is OK.
  for (const char* want : {"ELECTRONIC PASSENGER TICKET / ELEKTRONIK YOLCU BILETI",
                           "Passenger Name / Yolcu Adi ..... : MR MÜLLER-LÜDENSCHEIDT, HANS (GEB.-DAT:02.01.70)",
                           "DUS XQ 0140 01.06.26 08.30/12.45 YLOWTRNTD OK 20", "[ Duesseldorf ]",
                           "AYT XQ 0141 15.06.26 22.40/01.15 YLOW OK 20", "[ Antalya ]"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// The itinerary blocks print inside the booking documents and vouchers; a
// small report stands in for them here: the common flight block with the
// airport names, the hotel block and the chosen footnote after them.
TEST(ItineraryBlocksPdf, FlightAndHotelBlockThenTheFootnote) {
  // One Enter is scripted for the station's dialog.
  auto cs = masterdata::testing::station("{Enter}");
  core::Station& st = cs->st;
  add_ticket_masters(st);
  // The footnote text is stored in code page 850, like the names.
  add_records(st, "FUSSNOTE", {{{"Z1", text::utf8_to_cp850("Gute Reise wünscht Ihr Reisebüro")}}});
  // A line with hotel fields, so the hotel block has something to print.
  add_lines(st, {with(ticket_line(), {{"HOTEL", "SUNSET BEACH"}, {"HTL_VON", "20260601"}, {"HTL_BIS", "20260615"},
                                      {"ZIM_ART", "DZ"}, {"VERPF", "HP"}})});
  // This setting adds the "Duesseldorf => Antalya" rows to the flight block.
  st.settings.put(kAirportNamesInItineraries, true);
  // The report selects area 15 and reads the line through it.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 15, .alias = "TMPA"}, false);
  ASSERT_NE(pl, nullptr);
  pl->set_order(0);
  // Each block prints only when its _VE check passes; the footnote lines then go one row below
  // wherever the job stands, so they follow both blocks.
  st.reports.add("ITIN_T", [](core::Station& s, print::PrintJob& job, core::OutputRequest&) {
    s.areas.select(15);
    if (FLG_GL_VE(s)) FLG_GL(s, job, 'P');
    if (HTL_GL_VE(s)) HTL_GL(s, job);
    for (const std::string& l : core::footnote_lines(s, 1)) job.at(job.row() + 1, 0, l);
  });
  // AD "P" writes a PDF, and ADF names the report just added.
  core::OutputRequest req{.AD = "P", .ADF = "ITIN_T"};
  core::PLR_ADF(st, req);
  const std::string text = pdf_text(st);
  // The return arrives after midnight, so its arrival reads 01.15+.
  for (const char* want : {"FLUG-NR. VON NACH VIA ABFLUGDATUM ABFLUG ANKUNFT FREIGEPAECK",
                           "XQ 0140 DUS AYT 01.06.26 08.30 12.45 20 kg", "Duesseldorf => Antalya",
                           "XQ 0141 AYT DUS 15.06.26 22.40 01.15+ 20 kg", "Antalya => Duesseldorf",
                           "UNTERKUNFT:01.06.26-15.06.26 HOTEL:SUNSET BEACH", "ZIMMER-ART:DZ VERPFLEGUNG:HP",
                           "Gute Reise wünscht Ihr Reisebüro"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // The footnote comes after the last flight row.
  EXPECT_LT(text.find("Antalya => Duesseldorf"), text.find("Gute Reise")) << text;
}

TEST(ETicket, WholeTextOnThePrinter) {
  TicketStation t;
  // Printer codes set so that spool_text shows them as marks in the text.
  core::testing::set_marked_printer_codes(t.st.g);
  add_lines(t.st, {ticket_line()});
  t.on_line(1);
  print::PrintJob job(print::Destination::Printer);
  TX_ETX(t.st, job, t.out, request());
  // Unlike the screen page, each printed row starts three columns in; the job ends in a form feed,
  // shown as [FF].
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<10>

    |
   ELECTRONIC PASSENGER TICKET  /  ELEKTRONIK YOLCU BILETI


   FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS

   Passenger Name / Yolcu Adi ..... : MR  MEIER, HANS (GEB.-DAT:02.01.70)
   PNR / Rezervasyon No. .......... : XQ-4711
   Ticket Number / Bilet No. ...... : 5642100012345
   Agent / Duzenleyen ............. : Reisebuero Sonne GmbH (Tel:0211 123456)
   Date of Issue / Duzenleme Tarihi : 15.01.26
   Place of Issue / Duzenleme Yeri  : Duesseldorf

   FROM/TO    CARRIER  FLIGHT CLASS DATE    TIME (D/A)   FARE BASIS STAT. ALLOW
   DEN/A      TASIYICI  UCUS  SINIF TARIH   SAAT (K/V)  UCRET ESASI DURUM BAGAJ
   ----------------------------------------------------------------------------
   DUS          XQ      0140   Y   01.06.26 08.30/12.45  YLOWTRNTD   OK    20
   [ Duesseldorf ]

   AYT          XQ      0141   C   15.06.26 22.40/01.15  YLOW        RQ    20
   [ Antalya ]

   DUS
   [ Duesseldorf ]
   ----------------------------------------------------------------------------<10>[FF])");
}

}  // namespace
}  // namespace pelora::documents

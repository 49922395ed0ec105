// The invoice record of a booking: the totals per booking kind and
// addressee, the deposit slots, the silent record after booking entry and
// the customer and agency invoice run from the documents menu.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "documents/invoice_totals.h"
#include "platform/console/headless_backend.h"

namespace pelora::documents {
namespace {

using masterdata::testing::Fields;
using masterdata::testing::rows_of;
using testing::add_lines;

InvoiceLine line(char kind, double lst) {
  InvoiceLine l;
  l.BCH_ART = kind;
  l.LST_PRS = lst;
  l.MWST = 19;
  return l;
}

TEST(InvoiceTotals, PerKindAndAddressee) {
  // A line of 500 list price, taxes 40+40+20, surcharges 10/5/3/2/7 (the
  // service charge 7 is ZUSCHLAG_5), service fees 4+6, PTA 8, insurances
  // 12+3, discount 25, rebooking 9, transfer 11, tours 30+20, car 50,
  // boat 60.
  auto full = [](char kind) {
    InvoiceLine l = line(kind, 500);
    l.TAX_1 = 40, l.TAX_2 = 40, l.TAX_3 = 20;
    l.ZUSCHLAG[0] = 10, l.ZUSCHLAG[1] = 5, l.ZUSCHLAG[2] = 3, l.ZUSCHLAG[3] = 2, l.ZUSCHLAG[4] = 7;
    l.SG_OW = 4, l.SG_RT = 6, l.PTA_GEB = 8;
    l.VERS_PRS[0] = 12, l.VERS_PRS[1] = 3;
    l.RABATT = 25, l.UMBCH_GEB = 9, l.TRANS_PRS = 11;
    l.TOUR_PRS_1 = 30, l.TOUR_PRS_2 = 20, l.MW_PRS = 50, l.BJ_PRS = 60;
    l.AGT_F_P = "P", l.AGT_PROV = 10, l.AGT_TP = "J", l.AGT_ZP = "J", l.AGT_MW = "J", l.AGT_PROVX = 99;
    l.F_P = "F", l.VER_PROVX = 33, l.VER_MW = "J";
    return l;
  };
  // Travel total of one customer line: 500 + 100 + 27 + 10 - 25 + 9 + 11 + 8 = 640.
  struct Case {
    const char* what;
    std::vector<InvoiceLine> lines;
    Addressee ak;
    double rs, betrag, agt_prov, agt_mwst, ver_prov, ver_mwst;
  } cases[] = {
      // Package: the tours are in the package price, only insurance is added.
      {"P customer", {full('P')}, Addressee::Customer, 640, 655, 0, 0, 33, 6.27},
      // Flight only: tours, car and boat come on top (15 + 160).
      {"C customer", {full('C')}, Addressee::Customer, 640, 815, 0, 0, 33, 6.27},
      {"B two lines", {full('B'), full('B')}, Addressee::Customer, 1280, 1630, 0, 0, 66, 12.54},
      // Agency: 10 % of 500 + 100 taxes + 20 surcharges 1-4 + 8 PTA = 62.80,
      // VAT 11.93; the travel total is net of both. The stored 99 is ignored.
      {"P agency", {full('P')}, Addressee::Agency, 640 - 62.80 - 11.93, 640 - 62.80 - 11.93 + 15, 62.80, 11.93, 0,
       0},
      // An imported line is invoiced as a package line is: what its prices
      // add up to, which is also what its printed invoice shows.
      {"S customer", {full('S')}, Addressee::Customer, 640, 655, 0, 0, 33, 6.27},
      {"no lines", {}, Addressee::Customer, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InvoiceTotals t = invoice_totals(c.lines, c.ak);
    EXPECT_DOUBLE_EQ(t.RS_PRS_GES.stored(), c.rs);
    EXPECT_DOUBLE_EQ(t.X_BETRAG.stored(), c.betrag);
    EXPECT_DOUBLE_EQ(t.AGT_PROV_GES.stored(), c.agt_prov);
    EXPECT_DOUBLE_EQ(t.AGT_MWST_GES.stored(), c.agt_mwst);
    EXPECT_DOUBLE_EQ(t.VER_PROV_GES.stored(), c.ver_prov);
    EXPECT_DOUBLE_EQ(t.VER_MWST_GES.stored(), c.ver_mwst);
  }
  // Fixed mode takes the stored amount; taxes and surcharges stay out when
  // the flags say "N".
  InvoiceLine f = full('P');
  f.AGT_F_P = "F";
  EXPECT_DOUBLE_EQ(invoice_totals({f}, Addressee::Agency).AGT_PROV_GES.stored(), 99);
  f.AGT_F_P = "P", f.AGT_TP = "N", f.AGT_ZP = "N", f.AGT_MW = "N";
  const InvoiceTotals t = invoice_totals({f}, Addressee::Agency);
  EXPECT_DOUBLE_EQ(t.AGT_PROV_GES.stored(), 50);
  EXPECT_DOUBLE_EQ(t.AGT_MWST_GES.stored(), 0);
  // A commission of an exact half cent, summed exactly and rounded once:
  // 15 % of 33.30 is 4.995, so 5.00; two such lines 9.99.
  InvoiceLine half = line('P', 33.30);
  half.AGT_F_P = "P", half.AGT_PROV = 15;
  EXPECT_DOUBLE_EQ(invoice_totals({half}, Addressee::Agency).AGT_PROV_GES.stored(), 5.00);
  EXPECT_DOUBLE_EQ(invoice_totals({half, half}, Addressee::Agency).AGT_PROV_GES.stored(), 9.99);
}

TEST(InvoiceRecord, DepositsFillTheLowestEmptySlot) {
  InvoiceRecord r;
  r.BETRAG = 1000;
  const text::Date d = *text::Date::from_ymd(2026, 3, 1);
  EXPECT_EQ(add_deposit(r, 200, d, "BAR"), 1);
  EXPECT_EQ(add_deposit(r, 300, d, "SCHECK"), 2);
  r.slots[0].amount = 0;  // a slot given back is taken first
  EXPECT_EQ(add_deposit(r, 100.005, d, "PAYPAL"), 1);
  EXPECT_DOUBLE_EQ(r.slots[0].amount, 100.01);
  EXPECT_DOUBLE_EQ(r.ANZAHLNG_G, 400.01);
  EXPECT_DOUBLE_EQ(r.RESTBETRAG, 599.99);
  EXPECT_FALSE(invoice_paid(r.RESTBETRAG, r.ANZAHLNG_G));
  for (int i = 0; i < 6; ++i) EXPECT_GT(add_deposit(r, 100, d, "BAR"), 0);
  EXPECT_EQ(add_deposit(r, 1, d, "BAR"), 0) << "eight slots used";
  EXPECT_DOUBLE_EQ(r.RESTBETRAG, -0.01);
  EXPECT_TRUE(invoice_paid(r.RESTBETRAG, r.ANZAHLNG_G));
  EXPECT_FALSE(invoice_paid(0, 0)) << "nothing to pay and nothing paid is not paid";
}

// Booking 7 (own agency 001): two active package lines and a cancelled one;
// booking 8 of agency 005; booking 9 cancelled.
std::unique_ptr<core::testing::CoreStation> invoice_station(std::string_view script = {}) {
  auto cs = masterdata::testing::station(script);
  add_lines(cs->st,
            {
                {{"BCH_NR", "7"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"NAME", "MEIER"}, {"SEX", "MR"},
                 {"LST_PRS", "400"}, {"TAX_1", "20"}, {"VERS_PRS_1", "15"}, {"WAEHRUNG", "EUR"}},
                {{"BCH_NR", "7"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"NAME", "MEIER"}, {"SEX", "INF"},
                 {"LST_PRS", "100"}, {"WAEHRUNG", "EUR"}},
                {{"BCH_NR", "7"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"NAME", "MEIER"}, {"SEX", "MRS"},
                 {"LST_PRS", "999"}, {"BEMERKUNG", "STORNO"}},
                {{"BCH_NR", "8"}, {"BCH_ART", "C"}, {"AGT_CODE", "005"}, {"AGT_PROV", "10"}, {"AGT_F_P", "P"},
                 {"LST_PRS", "300"}, {"ABR_A_NR", "0"}},
                {{"BCH_NR", "9"}, {"BCH_ART", "C"}, {"AGT_CODE", "001"}, {"LST_PRS", "300"},
                 {"BEMERKUNG", "STORNO"}},
            });
  return cs;
}

std::vector<std::string> invoices(core::Station& st) {
  return rows_of(st, "RECH2026", {"RECH_NR", "BCH_NR", "RECH", "BETRAG", "ANZAHLNG_G", "RESTBETRAG", "BEARBEITER",
                                  "WAEHRUNG"});
}
std::vector<std::string> stamps(core::Station& st) {
  return rows_of(st, "PL_2026", {"BCH_NR", "RECH_NR", "BEZ_KND"});
}

TEST(SilentInvoice, WritesOneRecordPerBookingAndStampsItsLines) {
  auto cs = invoice_station();
  core::Station& st = cs->st;
  RECH(st, RechMode::Silent, 7);
  // Only the active lines count (435 + 100); counter 2; nothing on screen.
  EXPECT_EQ(invoices(st), (std::vector<std::string>{"7|7|2|535.00|0.00|535.00|ANNA|EUR"}));
  EXPECT_EQ(rows_of(st, "RECH2026", {"RECH_DAT"}).front(), text::to_dtos(st.today()));
  EXPECT_EQ(stamps(st), (std::vector<std::string>{"7|7|-", "7|7|-", "7|7|-", "8|0|-", "9|0|-"}));
  EXPECT_FALSE(st.areas.area(10).used()) << "tables closed";

  // A second silent call (a commit finished again) keeps the one record.
  RECH(st, RechMode::Silent, 7);
  EXPECT_EQ(invoices(st).size(), 1u);
  EXPECT_EQ(invoices(st).front(), "7|7|2|535.00|0.00|535.00|ANNA|EUR");

  // Unknown and cancelled bookings: nothing written, nothing shown.
  RECH(st, RechMode::Silent, 42);
  RECH(st, RechMode::Silent, 9);
  EXPECT_EQ(invoices(st).size(), 1u);
  EXPECT_EQ(stamps(st).back(), "9|0|-");
}

TEST(SilentInvoice, PaidDepositsMakeTheLinesPaidUnlessASettlementCoversThem) {
  auto cs = invoice_station();
  core::Station& st = cs->st;
  RECH(st, RechMode::Silent, 7);
  {
    db::WorkArea* rech = core::open_table(st, {"RECH"});
    ASSERT_NE(rech, nullptr);
    ASSERT_TRUE(find_invoice(*rech, 7));
    ASSERT_TRUE(rech->rlock());
    InvoiceRecord r = read_invoice(*rech);
    add_deposit(r, 535, st.today(), "BAR");
    write_invoice(*rech, r);
    rech->unlock();
    db::WorkArea* pl = core::open_table(st, {"PL_"});
    ASSERT_NE(pl, nullptr);
    // The second line is covered by an agency settlement.
    pl->go_to(2);
    ASSERT_TRUE(pl->rlock());
    pl->set_num("ABR_A_NR", 55);
    pl->unlock();
    EXPECT_EQ(stamp_booking_lines(*pl, 7, &r), 3);
    st.areas.close_all();
  }
  EXPECT_EQ(stamps(st), (std::vector<std::string>{"7|7|+", "7|7|-", "7|7|+", "8|0|-", "9|0|-"}));
}

struct RunOutcome {
  bool ended = true;
};
RunOutcome run_rech(core::Station& st, RechMode mode, double nr) {
  RunOutcome r;
  try {
    RECH(st, mode, nr);
  } catch (const console::ScriptExhausted&) {
    r.ended = false;
  }
  return r;
}

TEST(DocumentsMenu, CustomerInvoiceShowsTotalsAndWritesTheRecord) {
  // Kunden-Rechnung is highlighted first; "Weiter" on the bar; then the
  // output options wait (F12 takes a picture of them).
  auto cs = invoice_station("{Enter}{Enter}{F12}");
  core::Station& st = cs->st;
  std::optional<pelora::testing::ScreenText> shot;
  cs->hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs->hs.screen()); });
  const RunOutcome r = run_rech(st, RechMode::Known, 7);
  EXPECT_FALSE(r.ended);
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_CONTAINS(*shot, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:D");
  EXPECT_EQ(invoices(st), (std::vector<std::string>{"7|7|1|535.00|0.00|535.00|ANNA|EUR"}));
  EXPECT_EQ(stamps(st).front(), "7|7|-");
}

TEST(DocumentsMenu, InvoiceScreenAfterTheSilentRecord) {
  // F12 (no key of the bar) takes a picture of the screen with the bar
  // waiting; the screen is put back when the run is left.
  auto cs = invoice_station("{Enter}{F12}");
  core::Station& st = cs->st;
  std::optional<pelora::testing::ScreenText> shot;
  cs->hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs->hs.screen()); });
  RECH(st, RechMode::Silent, 7);
  EXPECT_FALSE(run_rech(st, RechMode::Known, 7).ended);
  ASSERT_TRUE(shot);
  // The record's counter is shown, and the slots for a user with the
  // payment right and a booking of the own agency.
  EXPECT_SCREEN_CONTAINS(*shot, " Brutto .....:     500.00");
  EXPECT_SCREEN_CONTAINS(*shot, " Versicherung:      15.00");
  EXPECT_SCREEN_CONTAINS(*shot, " GESAMT .....:     535.00");
  EXPECT_SCREEN_CONTAINS(*shot, "Rechnungs-Nr.: 7/2");
  EXPECT_SCREEN_CONTAINS(*shot, "BCH.-Datum/Nr:   .  .   / P 7");
  EXPECT_SCREEN_CONTAINS(*shot, "KND.-Nr/Name : 0 / MEIER");
  EXPECT_SCREEN_CONTAINS(*shot, " Anzahlung 8.:       0.00");
  EXPECT_SCREEN_CONTAINS(*shot, " RESTBETRAG  :     535.00");
  EXPECT_SCREEN_CONTAINS(*shot, "Info   Rechnung begleichen   Weiter   Ausgang");
  EXPECT_EQ(invoices(st).front(), "7|7|2|535.00|0.00|535.00|ANNA|EUR") << "nothing written yet";
}

// "Info" on the bar: the booking's lines in a small grid with its key help.
TEST(DocumentsMenu, TheInfoWindowShowsItsKeyHelp) {
  auto cs = invoice_station("{Enter}{Home}{Enter}{F12}");
  std::optional<pelora::testing::ScreenText> shot;
  cs->hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs->hs.screen()); });
  EXPECT_FALSE(run_rech(cs->st, RechMode::Known, 7).ended);
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_CONTAINS(*shot, "RUECKFLUG");
  EXPECT_EQ(shot->text_at(21, 3, 13), "└─[Esc]:Ende─") << shot->dump();
  // The invoice screen's frame stays whole around the window.
  std::string bottom = "╚";
  for (int i = 0; i < 78; ++i) bottom += "═";
  EXPECT_EQ(shot->line(23), bottom + "╝") << shot->dump();
}

TEST(DocumentsMenu, RefusalsAndAusgangWriteNothing) {
  struct Case {
    const char* keys;
    double nr;
    const char* message;
  } cases[] = {
      {"{Enter}", 8, "Rechnungserstellung ist nur unter Menuepunkt [Agentur-Rechnung] moeglich !.."},
      {"{Down}{Enter}", 7, "Rechnungserstellung ist nur unter Menuepunkt [Kunden-Rechnung] moeglich !.."},
      {"{Enter}", 9, "Buchung storniert/geloescht ! Bitte eine Taste druecken !"},
      {"{Enter}", 42, "Buchungs-Nr. existiert nicht ! Bitte eine Taste druecken !"},
      // Storno-Rechnung: its first question waits; nothing is written for it.
      {"{Down}{Down}{Enter}", 7, "Storno-Rechnung: fuer (A)gentur oder (K)unde ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto cs = invoice_station(c.keys);
    EXPECT_FALSE(run_rech(cs->st, RechMode::Known, c.nr).ended);
    EXPECT_SCREEN_CONTAINS(cs->hs, c.message);
    EXPECT_TRUE(invoices(cs->st).empty());
  }
  // "Ausgang" on the bar, and Esc in the menu.
  for (const char* keys : {"{Enter}{Right}{Enter}", "{Esc}"}) {
    SCOPED_TRACE(keys);
    auto cs = invoice_station(keys);
    EXPECT_TRUE(run_rech(cs->st, RechMode::Known, 7).ended);
    EXPECT_TRUE(invoices(cs->st).empty());
  }
}

// The customer and the agency invoice run while another station holds the
// invoice table (the booking has no record yet, so the run needs the
// table's lock) or the booking's record: at "Weiter" the refusal names the
// table and says that nothing was stored or printed; the run ends there,
// the record and the lines as they were.
TEST(DocumentsMenu, AnInvoiceHeldElsewhereIsNamedAndNothingIsWrittenOrPrinted) {
  struct Case {
    const char* name;
    const char* keys;  // the item and "Weiter"
    double nr;
  } cases[] = {
      {"customer invoice", "{Enter}{Enter}", 7},
      {"agency invoice", "{Down}{Enter}{Enter}", 8},
  };
  for (const Case& c : cases) {
    for (const bool recorded : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (recorded ? ", its record held" : ", the table held"));
      auto cs = invoice_station(std::string(c.keys) + "{F12}{Enter}");
      core::Station& st = cs->st;
      if (recorded) RECH(st, RechMode::Silent, c.nr);
      const std::vector<std::string> records = invoices(st), lines = stamps(st);
      core::testing::OtherStation other(st.data_dir());
      ASSERT_TRUE(other.areas.use(1, "RECH2026", db::OpenMode::Shared));
      if (recorded) {
        ASSERT_TRUE(other.areas.area(1).rlock());
      } else {
        ASSERT_TRUE(other.areas.area(1).flock());
      }
      std::optional<pelora::testing::ScreenText> shot;
      cs->hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs->hs.screen()); });
      EXPECT_TRUE(run_rech(st, RechMode::Known, c.nr).ended) << "no output options";
      ASSERT_TRUE(shot);
      EXPECT_SCREEN_CONTAINS(*shot, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (RECH2026.DBF)");
      EXPECT_SCREEN_CONTAINS(*shot, "Rechnung nicht gespeichert, nichts gedruckt !");
      other.areas.close_all();
      EXPECT_EQ(invoices(st), records);
      EXPECT_EQ(stamps(st), lines);
    }
  }
}

TEST(DocumentsMenu, AgencyInvoiceNetOfCommission) {
  // Booking 8 of agency 005: 10 % of 300, no VAT flag.
  auto cs = invoice_station("{Down}{Enter}{Enter}");
  core::Station& st = cs->st;
  EXPECT_FALSE(run_rech(st, RechMode::Known, 8).ended);
  EXPECT_EQ(invoices(st), (std::vector<std::string>{"8|8|1|270.00|0.00|270.00|ANNA|"}));
}

}  // namespace
}  // namespace pelora::documents

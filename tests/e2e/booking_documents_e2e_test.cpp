// A new clerk in a real terminal enters a booking of the own agency, says
// yes to the documents question, chooses the customer invoice and reads it
// on the screen.

#include <gtest/gtest.h>

#include <string>

#include "../masterdata/masterdata_fixture.h"
#include "../products/flight_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace mdt = pelora::masterdata::testing;

TEST(BookingDocumentsE2E, CustomerInvoiceRightAfterTheBooking) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto office = mdt::station();
  pelora::core::Station& st = office->st;
  // The operator has code 010, which the clerk types later on.
  mdt::add_records(st, "VER", {{{"VER_CODE", "010"}, {"VERANST", "ALPENSONNE"}, {"VER_PROV", "12.5"}}});
  // Customer 1, MUELLER, is the record the customer look-up finds while the invoice is made.
  mdt::add_records(st, "KND", {{{"KND_NR", "1"}, {"NAME", "MUELLER"}, {"VORNAME", "HANS"}, {"ANREDE", "Herrn"},
                                {"ORT", "Koeln"}}});
  {
    // The outbound flight on 6 July carries an allotment for agency 001, and the return flies on
    // 20 July. The store closes its own areas when done.
    const pelora::products::FlightId out{"XQ", "812", "DUS", "AYT", ""};
    const pelora::products::FlightId back{"XQ", "813", "AYT", "DUS", ""};
    pelora::products::testing::FlightStore store(st.data_dir());
    store.add_flight(*pelora::text::Date::from_ymd(2026, 7, 6), out, 100, 60);
    store.add_allotment(*pelora::text::Date::from_ymd(2026, 7, 6), out, "001", 10, 5);
    store.add_flight(*pelora::text::Date::from_ymd(2026, 7, 20), back, 100, 50);
    store.areas.close_all();
  }
  // The station's areas are closed before the program starts on the same root.
  st.areas.close_all();
  const std::filesystem::path root = st.paths.root();
  TmuxSession t("booking-documents-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Left");
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchung [Camping]")) << dump(t.screen());
  t.key("Enter");
  // No booking exists yet, so the new one gets number 1.
  ASSERT_TRUE(wait_for(t, "Letzte Buchungsnummer: 0")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "DIREKTINKASSO (J/N) ?:")) << dump(t.screen());
  t.key("Enter");
  // The operator and the own agency by their codes, the operator's booking
  // number and the clerk.
  ASSERT_TRUE(wait_for(t, "Veranstalter-Code eingeben !")) << dump(t.screen());
  // An entry that starts with '=' is typed as text without the '='; any other entry is sent as a
  // key name. For example, "=010" types 010. The helper settles after each entry so the screen
  // keeps up.
  auto keys = [&](std::initializer_list<const char*> ks) {
    for (const char* k : ks) {
      if (k[0] == '=') t.type(k + 1); else t.key(k);
      settle(t);
    }
  };
  // The clerk enters operator 010, agency 001 and operator booking number VB-77.
  keys({"=010", "Enter", "Enter", "=001", "Enter", "Enter", "=VB-77", "Enter", "Enter"});
  // Outbound on the agency's allotment, return on the flight.
  keys({"Enter", "=060726", "NPage", "Enter", "Enter"});
  ASSERT_TRUE(wait_for(t, "XQ  812   DUS  AYT")) << dump(t.screen());
  keys({"Enter", "=200726", "NPage", "Enter", "=x", "Enter"});
  ASSERT_TRUE(wait_for(t, "XQ  813   AYT  DUS")) << dump(t.screen());
  // The customer's data: one passenger.
  keys({"Enter", "=MR", "Enter", "=Mueller", "Enter", "=Hans", "Enter", "Enter", "Enter", "Enter", "NPage", "NPage",
        "Enter", "Enter", "NPage", "Enter"});
  ASSERT_TRUE(wait_for(t, "MR  MUELLER      HANS")) << dump(t.screen());
  // "Ende", stored; yes to the documents question.
  keys({"Escape", "Enter"});
  // The stored booking gets number 1, which follows from "Letzte Buchungsnummer: 0".
  ASSERT_TRUE(wait_for(t, "Buchung gespeichert !  Buchungsnummer: 1")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Rechnung, Bestaetigung, Voucher oder Reiseanmeldung drucken (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  // "Kunden-Rechnung", then "Weiter" past the invoice screen.
  ASSERT_TRUE(wait_for(t, "Flug-Anmeldung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Info   Rechnung begleichen   Weiter   Ausgang")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:")) << dump(t.screen());
  // A chooses "Anzeigen", which shows the invoice on the screen.
  keys({"=A", "NPage", "NPage", "Enter"});
  // The customer look-up while the invoice is made, then the viewer.
  ASSERT_TRUE(wait_for(t, "KUNDEN-NR:")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungs-Nr. : 1")) << dump(t.screen());
  // The helper looks at the current page and then up to six pages further, seven looks in all. It
  // returns false if the text never shows.
  auto page_to = [&](const std::string& text) {
    for (int i = 0; i < 6; ++i) {
      if (pelora::testing::walk::row_of(t, text) >= 0) return true;
      t.key("NPage");
      settle(t);
    }
    return pelora::testing::walk::row_of(t, text) >= 0;
  };
  EXPECT_TRUE(page_to("( Nr.: 1 )")) << dump(t.screen());
  EXPECT_TRUE(page_to("MR MUELLER, HANS")) << dump(t.screen());
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());

  // The same invoice again from PASLIST "Rechnung".
  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 3, "Rechnungen fuer Agenturen, Kunden")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Flug-Anmeldung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "BCH-NR.(Eig.):")) << dump(t.screen());
  // Two fields down, the clerk enters 1, and NPage shows the matching booking.
  keys({"Down", "Down", "=1", "NPage"});
  ASSERT_TRUE(wait_for(t, "MUELLER")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Info   Rechnung begleichen   Weiter   Ausgang")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:")) << dump(t.screen());
  keys({"=A", "NPage", "NPage", "Enter"});
  ASSERT_TRUE(wait_for(t, "KUNDEN-NR:")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungs-Nr. : 1")) << dump(t.screen());
  EXPECT_TRUE(page_to("( Nr.: 1 )")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  // Exactly one passenger line exists for booking 1, so showing the invoice twice added no rows.
  // Each row comes as its fields joined by '|'.
  EXPECT_EQ(mdt::rows_of(st, "PL_2026", {"BCH_NR", "NAME"}), std::vector<std::string>{"1|MUELLER"});
}

}  // namespace

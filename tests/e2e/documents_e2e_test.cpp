// A clerk in a real terminal prints the customer invoice of a booking of
// the own agency from PASLIST "Rechnung": finds the booking, goes past the
// invoice screen, shows the invoice on the screen and reads its title, its
// passengers and its total, the same as the invoice screen's and the
// stored one.

#include <gtest/gtest.h>

#include <string>

#include "../masterdata/masterdata_fixture.h"
#include "../documents/booking_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace mdt = pelora::masterdata::testing;

TEST(DocumentsE2E, CustomerInvoiceFromPaslistOnTheScreen) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto office = mdt::station();
  pelora::core::Station& st = office->st;
  mdt::add_records(st, "KND", {{{"KND_NR", "4712"}, {"ANREDE", "Herrn"}, {"NAME", "MEIER"}, {"VORNAME", "HANS"},
                                {"STRASSE", "Lindenweg 3"}, {"PLZ", "50667"}, {"ORT", "Koeln"}}});
  const mdt::Fields line = {{"BCH_NR", "7"},        {"BCH_ART", "P"},         {"BCH_DAT", "20260301"},
                            {"KND_NR", "4712"},     {"SEX", "MR"},            {"NAME", "MEIER"},
                            {"VORNAME", "HANS"},    {"AGT_CODE", "001"},      {"VER_CODE", "SUN"},
                            {"VERANST", "SUNTOURS"}, {"WAEHRUNG", "EUR"},     {"FLG_ART", "RT"},
                            {"H_FLG_CODE", "XQ"},   {"H_FLG_NR", "0140"},     {"H_VON", "DUS"},
                            {"H_NACH", "AYT"},      {"H_ABFLGDAT", "20260601"}, {"HOTEL", "SUNSET BEACH"},
                            {"HTL_VON", "20260601"}, {"HTL_BIS", "20260615"}, {"LST_PRS", "800"},
                            {"TAX_1", "40"}};
  mdt::Fields second = line;
  second["SEX"] = "MRS";
  second["VORNAME"] = "ERIKA";
  second["SG_OW"] = "10";  // a service fee: in the screen's, the stored and the printed total alike
  pelora::documents::testing::add_lines(st, {line, second});
  st.areas.close_all();
  const std::filesystem::path root = st.paths.root();
  TmuxSession t("documents-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  // "Rechnung" is the fourth entry of the bar.
  ASSERT_TRUE(open_paslist_entry(t, 3, "Rechnungen fuer Agenturen, Kunden")) << dump(t.screen());
  t.key("Enter");
  // The documents menu, "Kunden-Rechnung" highlighted first.
  ASSERT_TRUE(wait_for(t, "Flug-Anmeldung")) << dump(t.screen());
  t.key("Enter");
  // The search dialog: the booking by its number.
  ASSERT_TRUE(wait_for(t, "BCH-NR.(Eig.):")) << dump(t.screen());
  t.key("Down");
  t.key("Down");
  t.type("7");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "MEIER")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Info   Rechnung begleichen   Weiter   Ausgang")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, " GESAMT .....:    1690.00")) << dump(t.screen());
  t.key("Enter");
  // The output options: on the screen, the rest as offered.
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Zu zahlen bis :")) << dump(t.screen());
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  // The customer look-up on the screen while the invoice is made.
  ASSERT_TRUE(wait_for(t, "KUNDEN-NR:4712")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Herrn")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "KND-Nr.      : 4712")) << dump(t.screen());
  // Paging down the viewer to a text.
  auto page_to = [&](const std::string& text) {
    for (int i = 0; i < 6; ++i) {
      if (pelora::testing::walk::row_of(t, text) >= 0) return true;
      t.key("NPage");
      settle(t);
    }
    return pelora::testing::walk::row_of(t, text) >= 0;
  };
  EXPECT_TRUE(page_to("B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 7 )")) << dump(t.screen());
  EXPECT_TRUE(page_to("MRS MEIER, ERIKA")) << dump(t.screen());
  EXPECT_TRUE(page_to("GESAMT =    1690.00")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Rechnungen fuer Agenturen, Kunden")) << dump(t.screen());
  EXPECT_EQ(mdt::rows_of(st, "RECH2026", {"BCH_NR", "BETRAG"}), std::vector<std::string>{"7|1690.00"});
}

}  // namespace

// A clerk in a real terminal deletes an agency that still has bookings and
// a receipt in its account book: the refusal says why, the agency stays,
// the screen is as it was, and the next new agency gets a code of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "masterdata/masterdata_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

TEST(MasterdataE2E, AnAgencyInUseIsNotDeletedAndTheNextOneGetsANewCode) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st);
  pelora::masterdata::testing::log_in(office.st);
  namespace md = pelora::masterdata::testing;
  md::add_records(office.st, "AGT",
                  {{{"AGT_CODE", "001"}, {"AGENTUR", "REISEBUERO SONNE"}},
                   {{"AGT_CODE", "002"}, {"AGENTUR", "REISEBUERO NORD"}},
                   {{"AGT_CODE", "003"}, {"AGENTUR", "REISEBUERO SUED"}},
                   {{"AGT_CODE", "004"}, {"AGENTUR", "REISEBUERO OST"}}});
  md::plant_uses(office.st, {{"PL_", 2026, {{"BCH_NR", "1"}, {"NAME", "ADLER"}, {"AGT_CODE", "004"}}},
                             {"PL_", 2026, {{"BCH_NR", "1"}, {"NAME", "ADLER"}, {"AGT_CODE", "004"}}},
                             {"PL_", 2026, {{"BCH_NR", "1"}, {"NAME", "ADLER"}, {"AGT_CODE", "004"}}},
                             {"A004", 2026, {{"EINNAHME", "1490"}, {"BCH_NR", "1"}}, false, true}});
  office.st.areas.close_all();
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("masterdata-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // KONTAKTE > Agenturen, Suchen by the code, the agency taken.
  t.keys({"Home", "Enter"});
  ASSERT_TRUE(wait_for(t, "Agenturen Veranstalter Flugges.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "AGT.-BANK  :")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "Reindex")) << dump(t.screen());
  t.key("Enter");
  t.type("4");
  t.key("Enter");
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "REISEBUERO OST")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  const std::vector<std::string> before = t.screen();

  // Loeschen, J: refused, named, nothing deleted.
  t.keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "Bestaetigung (J/N):")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "AGT-CODE in Buchungen 2026 ! Loeschen nicht moeglich !")) << dump(t.screen());
  const int row = pelora::testing::walk::row_of(t, "AGT-CODE in Buchungen 2026");
  EXPECT_GE(row, 21);
  EXPECT_LE(row, 23);
  t.key("Enter");
  settle(t);
  // The message gone, the agency and the frames as they were.
  EXPECT_EQ(t.screen(), before) << dump(t.screen());

  // Eingeben: the next agency gets 005, not the code of the one still there.
  t.keys({"Up", "Enter"});
  ASSERT_TRUE(wait_for(t, "AGT-CODE   :005")) << dump(t.screen());
  t.type("REISEBUERO WEST");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "REISEBUERO WEST")) << dump(t.screen());
  settle(t);
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Agenturen Veranstalter Flugges.")) << dump(t.screen());

  EXPECT_EQ(md::rows_of(office.st, "AGT", {"AGT_CODE", "AGENTUR"}),
            (std::vector<std::string>{"001|REISEBUERO SONNE", "002|REISEBUERO NORD", "003|REISEBUERO SUED",
                                      "004|REISEBUERO OST", "005|REISEBUERO WEST"}));
}

}  // namespace

// A new clerk in a real terminal imports yesterday's airline file: "Buchung
// [AMS]", the source, the proposed date, the review, Ctrl+F8, and then finds
// the imported passenger in the passenger list.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>

#include "../masterdata/masterdata_fixture.h"
#include "bookings/ams_import.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace mdt = pelora::masterdata::testing;

// Yesterday as the program will see it (the real clock, local time).
pelora::text::Date yesterday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return *pelora::text::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - 1;
}

TEST(AmsImportE2E, ImportTransferAndFindThePassenger) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto office = mdt::station();
  pelora::core::Station& st = office->st;
  mdt::add_records(st, "VER", {{{"VER_CODE", "020"}, {"VERANST", "PEGASUS FLUG"}}});
  st.apply_directories();
  const std::string name = pelora::bookings::import_file_name(yesterday(), "PGS");
  const std::filesystem::path file = *st.path_of(st.g.P_AMS + name);
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out << "S|PX-1|2451234567890|MR|Gündoğdu|Ali|PC|1001|10.07.26|DUS|AYT|10.30|14.45|"
           "||||||||||||||PC|1002|24.07.26|AYT|DUS|16.00|18.30|200.00|30.00|20.00|260.00||||\r\n";
  }
  st.areas.close_all();
  TmuxSession t("ams-import-e2e");
  if (!t.start({PELORA_BINARY, "--root", st.paths.root().string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Left");
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchung [AMS]")) << dump(t.screen());
  for (int i = 0; i < 7; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "PEGASUS")) << dump(t.screen());
  t.key("Enter");  // source 1
  ASSERT_TRUE(wait_for(t, "Datum:")) << dump(t.screen());
  t.key("Enter");  // yesterday, as proposed
  ASSERT_TRUE(wait_for(t, "Anzahl der Eintraege: 1")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "AMS-Datei: " + name)) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Fertig ! Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[Strg+F8]:Daten uebertr.")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "NDOGDU")) << dump(t.screen());
  t.key("C-F8");
  ASSERT_TRUE(wait_for(t, "Anzahl der Buchungseintraege, die uebertragen werden : 1")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Fertig ! 1 Buchungseintraege wurden uebertragen !")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Weiter mit beliebiger Taste !")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());

  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "NDOGDU")) << dump(t.screen());
  EXPECT_TRUE(std::filesystem::exists(file.parent_path() / ("_" + name)));
}

}  // namespace

// A new clerk in a real terminal imports yesterday's airline file: "Buchung
// [AMS]", the source, the proposed date, the review, Ctrl+F8, and then finds
// the imported passenger in the passenger list. A station stopped in the
// review after its transfer has renamed the file all the same.

#include <gtest/gtest.h>

#include <signal.h>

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

// An office with operator "PEGASUS FLUG" and yesterday's file of source 1
// with one passenger.
struct ImportOffice {
  ImportOffice() : office(mdt::station()), st(office->st) {
    mdt::add_records(st, "VER", {{{"VER_CODE", "020"}, {"VERANST", "PEGASUS FLUG"}}});
    st.apply_directories();
    name = pelora::bookings::import_file_name(yesterday(), "PGS");
    file = *st.path_of(st.g.P_AMS + name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << "S|PX-1|2451234567890|MR|Gündoğdu|Ali|PC|1001|10.07.26|DUS|AYT|10.30|14.45|"
           "||||||||||||||PC|1002|24.07.26|AYT|DUS|16.00|18.30|200.00|30.00|20.00|260.00||||\r\n";
    st.areas.close_all();
  }
  std::unique_ptr<pelora::core::testing::CoreStation> office;
  pelora::core::Station& st;
  std::string name;
  std::filesystem::path file;
};

// From the main bar after the login: "Buchung [AMS]", source 1 and the date
// proposed; true once `shown` shows.
bool open_import(TmuxSession& t, const std::string& shown) {
  t.key("Left");
  if (!wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) return false;
  t.key("Enter");
  if (!wait_for(t, "Buchung [AMS]")) return false;
  for (int i = 0; i < 7; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  if (!wait_for(t, "PEGASUS")) return false;
  t.key("Enter");  // source 1
  if (!wait_for(t, "Datum:")) return false;
  t.key("Enter");  // yesterday, as proposed
  return wait_for(t, shown);
}

// The review of that file, from the main bar.
bool open_review(TmuxSession& t, const std::string& name) {
  if (!open_import(t, "Anzahl der Eintraege: 1") || !wait_for(t, "AMS-Datei: " + name)) return false;
  t.key("Enter");
  if (!wait_for(t, "Fertig ! Bitte eine Taste druecken !")) return false;
  t.key("Enter");
  return wait_for(t, "[Strg+F8]:Daten uebertr.") && wait_for(t, "NDOGDU");
}

// Ctrl+F8 in the review: the count, "Fertig !"; true once the review waits
// again.
bool transfer_in_review(TmuxSession& t) {
  t.key("C-F8");
  if (!wait_for(t, "Anzahl der Buchungseintraege, die uebertragen werden : 1")) return false;
  t.key("Enter");
  if (!wait_for(t, "Fertig ! 1 Buchungseintraege wurden uebertragen !")) return false;
  t.key("Enter");
  settle(t);
  return true;
}

TEST(AmsImportE2E, ImportTransferAndFindThePassenger) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ImportOffice o;
  pelora::core::Station& st = o.st;
  const std::string& name = o.name;
  const std::filesystem::path& file = o.file;
  TmuxSession t("ams-import-e2e");
  if (!t.start({PELORA_BINARY, "--root", st.paths.root().string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_review(t, name)) << dump(t.screen());
  ASSERT_TRUE(transfer_in_review(t)) << dump(t.screen());
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Weiter mit beliebiger Taste !")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());

  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "NDOGDU")) << dump(t.screen());
  EXPECT_TRUE(std::filesystem::exists(file.parent_path() / ("_" + name)));
}

// The station stopped in the review after its transfer: after a new start
// the file is not offered again (it was renamed with the transfer) and the
// passenger is in the list.
TEST(AmsImportE2E, StoppedInTheReviewAfterTheTransfer) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ImportOffice o;
  TmuxSession t("ams-import-stop-e2e");
  if (!t.start({PELORA_BINARY, "--root", o.st.paths.root().string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_review(t, o.name)) << dump(t.screen());
  ASSERT_TRUE(transfer_in_review(t)) << dump(t.screen());
  const int pid = std::atoi(t.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(t.wait_dead()) << dump(t.screen());

  TmuxSession again("ams-import-stop-e2e-again");
  ASSERT_TRUE(again.start({PELORA_BINARY, "--root", o.st.paths.root().string()}));
  ASSERT_TRUE(pelora::testing::walk::log_in(again)) << dump(again.screen());
  ASSERT_TRUE(open_import(again, "AMS-Datei nicht gefunden. Weiter mit beliebiger Taste !")) << dump(again.screen());
  again.key("Enter");
  ASSERT_TRUE(wait_for(again, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(again.screen());
  again.key("Right");
  ASSERT_TRUE(wait_for(again, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(again.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(again, "NDOGDU")) << dump(again.screen());
  EXPECT_TRUE(std::filesystem::exists(o.file.parent_path() / ("_" + o.name)));
}

}  // namespace

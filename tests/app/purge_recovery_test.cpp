// The assembled program finishes a purge that a killed station left half
// done at the next login, before the user can reach either list.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include "../passengerlist/pl_station.h"
#include "app/assembly.h"
#include "core/startup.h"
#include "office/session.h"
#include "passengerlist/purge.h"
#include "support/processes.h"

namespace pelora::app::testing {
namespace {

using passengerlist::testing::names_in;
using passengerlist::testing::PlStation;
using passengerlist::testing::Presence;
using Names = std::map<std::string, Presence>;

TEST(ProgramTest, LoginFinishesAPurgeKilledAfterMarkingItsLines) {
  PlStation office;
  office.line("AKTIV", 1);
  office.line("WEG", 2, "LOESCHEN");
  office.line("LETZTE", 3);
  office.st().areas.close_all();
  const pid_t pid = pelora::testing::spawn([&] {
    PlStation child(office, "");
    core::Station& st = child.st();
    if (!core::open_tables(st, {{.table = "ST_", .area = 3, .mode = db::OpenMode::Exclusive},
                                {.table = "PL_", .area = 1, .mode = db::OpenMode::Exclusive}},
                           false))
      return 2;
    passengerlist::move_marked_lines(st, st.areas.area(1), st.areas.area(3), [](passengerlist::PurgeStep p) {
      if (p == passengerlist::PurgeStep::LinesMarked) ::kill(::getpid(), SIGKILL);
    });
    return 3;
  });
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  ASSERT_EQ(names_in(office.st(), "PL_").at("WEG"), (Presence{0, 1}));

  // Log in, "N" to the option question, ENDE, leave at the login prompt.
  core::testing::CoreStation cs(office.cs, "geheim1{Enter}{Enter}{Esc}{Enter}{Esc}x");
  assemble(cs.st);
  EXPECT_EQ(office::PELORA(cs.st), 0);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_EQ(names_in(office.st(), "PL_"), (Names{{"AKTIV", {1, 0}}, {"LETZTE", {1, 0}}}));
  EXPECT_EQ(names_in(office.st(), "ST_"), (Names{{"WEG", {1, 0}}}));
  EXPECT_FALSE(std::filesystem::exists(office.st().data_dir() / "ST_2026.JNL"));
}

}  // namespace
}  // namespace pelora::app::testing

// The error boundary around the main menu's entries: a fault in a screen
// (here a damaged index that cannot be rebuilt while another station works
// on the table) shows a message naming the file and returns to the menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <string>

#include "app_fixture.h"
#include "core/boundary.h"
#include "core/program_log.h"
#include "core/registry.h"
#include "core/tables.h"
#include "platform/expr/error.h"

namespace pelora::app::testing {
namespace {

namespace fs = std::filesystem;
using core::testing::OtherStation;
using ::testing::ElementsAre;

// Overwrites every page of an index but its header with garbage, as a disk
// error or a foreign tool might.
void damage_index(const fs::path& ntx) {
  const auto size = fs::file_size(ntx);
  std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(1024);
  f << std::string(size - 1024, '\xFF');
}

class BoundaryTest : public MenuTest {
 protected:
  std::unique_ptr<CoreStation> installed(std::string_view script) {
    auto cs = station(script);
    core::testing::install_sample(cs->st, 2026);
    return cs;
  }

  // The operator screen stand-in: opens its table and moves through it
  // after the index was damaged under it.
  EntryFn damaged_screen(const fs::path& data) {
    return [data](core::Station& st, const EntryArgs&) {
      db::WorkArea* ver = core::open_table(st, {"VER"});
      ASSERT_NE(ver, nullptr);
      damage_index(data / "VER.NTX");
      ver->seek("ZZZ");
      ver->go_top();
      ver->skip(1);
    };
  }
};

TEST_F(BoundaryTest, ADamagedIndexUnderAnOpenScreenGivesTheMessageAndTheMenu) {
  const std::string to_screen = kAnswerOption + choose_main(1) + choose_sub(2);
  auto probe = installed(to_screen);
  const fs::path data = probe->st.data_dir();
  // Another station works on the operators: the index cannot be rebuilt.
  OtherStation other(data);
  ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
  db::WorkArea& v = other.areas.area(1);
  for (const char* name : {"ALPHA", "BETA", "GAMMA"}) {
    ASSERT_TRUE(v.append_blank());
    v.set_text("VERANST", name);
  }
  v.unlock();
  ASSERT_TRUE(v.lock_record(1));

  const ScreenText s = run_until_keys_run_out(*probe, recorder({{"VER", damaged_screen(data)}}));
  EXPECT_SCREEN_CONTAINS(s, "Datenfehler in VER.NTX ! Bitte eine Taste druecken !");

  // A key ends the message: the sub-menu is back and works on.
  auto cs = station_on(*probe, to_screen + "{Enter}{Esc}" + kLeave);
  run(*cs, recorder({{"VER", damaged_screen(data)}}));
  EXPECT_THAT(call_names(), ElementsAre("VER", "VER"));
  EXPECT_FALSE(cs->st.areas.area(51).used());
  // The details went to the program's log.
  std::ifstream log(core::program_log_path(cs->st));
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_NE(line.find("VER.NTX"), std::string::npos) << line;
}

TEST(BoundaryFaults, WhatPassesAndWhatIsCaught) {
  struct Case {
    std::function<void()> fault;
    const char* message;  // shown while it waits for its key
  };
  const Case cases[] = {
      {[] { throw core::NotBuilt("BCH_PRSX"); }, "Diese Funktion ist noch nicht verfuegbar !"},
      {[] { throw expr::ExprError(expr::ExprError::Kind::Syntax, "bad", "1+"); },
       "Datenfehler ! Bitte eine Taste druecken !"},
      {[] { throw db::DbError("KX.DBF: not a valid table: file too short"); },
       "Datenfehler in KX.DBF ! Bitte eine Taste druecken !"},
      {[] { throw fs::filesystem_error("copy", fs::path("/x/PLRDAT/RECH2026.DBF"), std::error_code()); },
       "Datenfehler in RECH2026.DBF ! Bitte eine Taste druecken !"},
      // A table held elsewhere, or by a stopped station's posting still to
      // be finished (a pack waits for it): no data error.
      {[] { throw db::TableInUse("BAR_2026.DBF: a posting of a stopped station is not finished yet"); },
       "Offene Datei, Zugriff zur Zeit nicht moeglich ! (BAR_2026.DBF)"},
  };
  for (const Case& c : cases) {
    CoreStation cs("");
    EXPECT_THROW(core::guarded(cs.st, "X", c.fault), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs.hs, c.message);
  }
  // A write the system refused is no data error: the file (a table, or a
  // posting's journal by its place under the program root, or by its whole
  // path where the data folder lies elsewhere) and the cause, a used-up
  // quota as such.
  struct Refused {
    std::function<std::string(const fs::path& root)> technical;
    std::string message;
  };
  const Refused refused[] = {
      {[](const fs::path&) { return "PL_2026.DBF: cannot write to disk: No space left on device"; },
       "Datei PL_2026.DBF nicht zugaenglich (Datentraeger voll) !"},
      {[](const fs::path& root) {
         return "cannot write the journal " + (root / "PLRDAT" / "JOURNAL" / "3.JNL").string() +
                ": No space left on device";
       },
       "Datei PLRDAT/JOURNAL/3.JNL nicht zugaenglich (Datentraeger voll) !"},
      {[](const fs::path&) {
         return "cannot write the journal /mnt/t/PLRDAT/JOURNAL/1.JNL: No space left on device";
       },
       "Datei /mnt/t/PLRDAT/JOURNAL/1.JNL nicht zugaenglich (Datentraeger voll) !"},
      {[](const fs::path&) { return "PL_2026.DBF: cannot write: Disk quota exceeded"; },
       "Datei PL_2026.DBF nicht zugaenglich (Speicherkontingent ueberschritten) !"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.message);
    CoreStation cs("");
    const std::string technical = c.technical(cs.st.paths.root());
    fs::create_directories(core::program_log_path(cs.st).parent_path());
    EXPECT_THROW(core::guarded(cs.st, "X", [&] { throw db::DbError(technical); }), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs.hs, c.message);
    EXPECT_SCREEN_LACKS(cs.hs, "Datenfehler");
    // The log says where it failed.
    std::ifstream log(core::program_log_path(cs.st));
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("X: " + technical), std::string::npos) << logged;
  }
  CoreStation cs("{Enter}");
  EXPECT_FALSE(core::guarded(cs.st, "X", [] { throw core::NotBuilt("GEFX"); }));
  EXPECT_TRUE(core::guarded(cs.st, "X", [] {}));
  // The end of the program and the end of a key script pass through.
  EXPECT_THROW(core::guarded(cs.st, "X", [] { throw core::ProgramEnd{3}; }), core::ProgramEnd);
  EXPECT_THROW(core::guarded(cs.st, "X", [] { throw console::ScriptExhausted("end"); }),
               console::ScriptExhausted);
}

}  // namespace
}  // namespace pelora::app::testing

// The year switch (Alt+F10), the stop file and the ONLINE directory switch,
// each reached the way a user reaches it: from the main menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/online_switch.h"
#include "core/stop_file.h"
#include "core/year_switch.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_file.h"
#include "platform/sys/files.h"
#include "support/temp_dir.h"

namespace pelora::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

void make_table(const fs::path& p) { db::DbfFile::create(p, {{"BCH_NR", db::FieldType::Numeric, 7, 0}}); }

// ---- Year switch -----------------------------------------------------------------------

class YearSwitchTest : public MenuTest {
 protected:
  std::unique_ptr<CoreStation> office(std::string_view script) {
    auto cs = station(script);
    for (const char* y : {"2025", "2026", "1990"}) make_table(cs->st.data_dir() / ("PL_" + std::string(y) + ".DBF"));
    cs->st.hooks.prepare_year = [this](core::Station& st) {
      prepared_.push_back(st.g.P_JAHR);
      // The preparation leaves a table open; the screen below must not
      // find it.
      ASSERT_TRUE(st.use(60, st.g.P_PL, db::OpenMode::Exclusive));
    };
    return cs;
  }
  std::shared_ptr<Entries> program() { return std::make_shared<Entries>(standard_entries()); }
  std::vector<std::string> prepared_;
};

TEST_F(YearSwitchTest, BoxWithTheWorkingYear) {
  auto cs = office(kAnswerOption + "{Alt+F10}");
  const ScreenText s = run_until_keys_run_out(*cs, program());
  EXPECT_EQ(s.text_at(11, 6, 19), "PASSAGIERLISTE : PL");
  EXPECT_EQ(s.text_at(11, 26, 4), "2026");
  EXPECT_EQ(s.text_at(10, 5, 1), "┌");
  EXPECT_EQ(s.text_at(12, 30, 1), "┘");
}

TEST_F(YearSwitchTest, SwitchesToAYearWithItsPassengerList) {
  auto cs = office(kAnswerOption + "{Alt+F10}{Home}2025{Enter}");
  const std::string tmpa = cs->st.g.P_TMPA;
  const ScreenText s = run_until_keys_run_out(*cs, program());
  const core::Globals& g = cs->st.g;
  EXPECT_EQ(g.P_JAHR, "2025");
  EXPECT_EQ(g.P_PL, "PL_2025.DBF");
  EXPECT_EQ(g.P_PL_O, "PL_O2025.NTX");
  EXPECT_EQ(g.P_ST, "ST_2025.DBF");
  EXPECT_EQ(g.P_RECH, "RECH2025.DBF");
  EXPECT_EQ(g.P_ABRA, "ABRA2025.DBF");
  EXPECT_EQ(g.P_ABRV, "ABRV2025.DBF");
  EXPECT_EQ(g.P_ABRS, "ABRS2025.DBF");
  EXPECT_EQ(g.P_VERS, "VERS2025.DBF");
  EXPECT_EQ(g.P_TMPA, tmpa);
  EXPECT_THAT(prepared_, ElementsAre("2025"));
  EXPECT_FALSE(cs->st.areas.area(60).used());
  // Box gone, the new year on the status line.
  EXPECT_SCREEN_LACKS(s, "PASSAGIERLISTE");
  EXPECT_EQ(s.text_at(24, 75, 4), "2025");
  EXPECT_EQ(s.text_at(24, 1, 4), "ANNA");
}

TEST_F(YearSwitchTest, RefusesAYearWithoutPassengerListOrBefore1991) {
  {
    auto cs = office(kAnswerOption + "{Alt+F10}{Home}2024{Enter}");
    const ScreenText s = run_until_keys_run_out(*cs, program());
    EXPECT_SCREEN_CONTAINS(s, "PASSAGIERLISTE existiert nicht !");
  }
  {
    auto cs = office(kAnswerOption + "{Alt+F10}{Home}2024{Enter}{Enter}" + kLeave);
    run(*cs, program());
    EXPECT_EQ(cs->st.g.P_JAHR, "2026");
    EXPECT_EQ(cs->st.g.P_PL, "PL_2026.DBF");
    EXPECT_TRUE(prepared_.empty());
  }
  {
    // 1990 is not taken (its list exists): the field keeps the cursor.
    auto cs = office(kAnswerOption + "{Alt+F10}{Home}1990{Enter}");
    const ScreenText s = run_until_keys_run_out(*cs, program());
    EXPECT_SCREEN_CONTAINS(s, "PASSAGIERLISTE : PL 1990");
    EXPECT_EQ(cs->st.g.P_JAHR, "2026");
  }
  {
    auto cs = office(kAnswerOption + "{Alt+F10}{Home}1990{Enter}{Esc}" + kLeave);
    run(*cs, program());
    EXPECT_EQ(cs->st.g.P_JAHR, "2026");
    EXPECT_TRUE(prepared_.empty());
  }
}

TEST_F(YearSwitchTest, DoesNothingOverAnOpenTableAndWorksFromSubMenus) {
  // A screen over the passenger list (area 1 current): Alt+F10 passes by,
  // "x" ends the screen.
  auto screen = [](core::Station& st, const EntryArgs&) {
    ASSERT_TRUE(st.use(1, st.g.P_PL, db::OpenMode::Shared));
    while (st.console.wait_key() != 'x') {
    }
  };
  auto cs = office(kAnswerOption + choose_main(1) + choose_sub(2) + "{Alt+F10}x" + "{Alt+F10}{Home}2025{Enter}{Esc}" +
                   kLeave);
  auto entries = recorder({{"VER", screen}});
  entries->set("PL_X", [](core::Station& st, const EntryArgs&) { core::PL_X(st); });
  run(*cs, entries);
  // The second Alt+F10 came from the sub-menu, where no table is open.
  EXPECT_THAT(prepared_, ElementsAre("2025"));
  EXPECT_EQ(cs->st.g.P_JAHR, "2025");
}

// ---- Stop file -------------------------------------------------------------------------

TEST_F(MenuTest, StopFileEndsEveryStationThatComesBackToTheMainBar) {
  // Station B works in KONTAKTE / Veranstalter while the administrator puts
  // the stop file in and station A, at its main bar, sees it.
  auto b = station(kAnswerOption + choose_main(1) + choose_sub(2) + "{Esc}{F3}");
  const fs::path stop = b->st.paths.root() / "EXIT.PLR";
  bool a_ended = false;
  std::int64_t a_waited = -1;
  ScreenText a_notice(b->hs.console.screen());
  auto admin_and_a = [&](core::Station&, const EntryArgs&) {
    std::ofstream(stop) << "update\n";
    auto a = station_on(*b, "");  // A types nothing
    try {
      run_main_menu(a->st, recorder());
    } catch (const core::ProgramEnd& end) {
      a_ended = end.code == 0;
    }
    a_waited = a->hs.clock.monotonic_ms();
    a_notice = ScreenText(a->hs.backend.screen());  // as last presented
  };
  bool b_ended = false;
  try {
    run_main_menu(b->st, recorder({{"VER", admin_and_a}}));
  } catch (const core::ProgramEnd& end) {
    b_ended = end.code == 0;
  }
  EXPECT_TRUE(a_ended);
  EXPECT_EQ(a_waited, 30000);  // the stuffed Enter did not cut the notice short
  EXPECT_TRUE(a_notice.contains("PELORA wird wegen Program-Update in 30 Sekunden beendet !"));
  // B came back to its main bar after A had ended: the file is still there,
  // so B ends too, at once on a key (F3 opens nothing during the notice).
  EXPECT_TRUE(b_ended);
  EXPECT_EQ(b->hs.backend.keys_left(), 0u);
  EXPECT_THAT(call_names(), ElementsAre("VER"));
  EXPECT_TRUE(sys::file_exists(stop));
  EXPECT_TRUE(b->st.areas.free_area() == 1);
}

TEST_F(MenuTest, StopFileFollowsTheProgramDirectory) {
  auto cs = station("");
  EXPECT_EQ(core::stop_file_path(cs->st), cs->st.paths.root() / "EXIT.PLR");
  EXPECT_FALSE(core::stop_file_present(cs->st));
  std::ofstream(cs->st.paths.root() / "exit.plr") << "x";  // any letter case
  EXPECT_TRUE(core::stop_file_present(cs->st));
}

// ---- ONLINE directory switch -------------------------------------------------------------

class OnlineTest : public MenuTest {
 protected:
  // Drive T is the other computer, its tree holding a data directory.
  void map_remote(CoreStation& cs) {
    cs.st.paths.map_drive('T', remote_.path());
    ASSERT_FALSE(sys::make_directories(remote_.path() / "PELORA" / "PLRDAT"));
    make_table(remote_.path() / "PELORA" / "PLRDAT" / "FERN.DBF");
  }
  // The booking menu's ONLINE item and the answers to its two questions.
  static std::string online(std::string_view answer, std::string_view drive) {
    return choose_main(4) + repeat("{Down}", 6) + "{Enter}" + "{Enter}" + std::string(answer) + "{Enter}" +
           std::string(drive) + "{Enter}";
  }
  pelora::testing::TempDir remote_;
};

TEST_F(OnlineTest, ActivatesTheOtherTreeAndBack) {
  // PASLIST between the switches looks at the tree.
  std::vector<std::string> seen;
  auto look = [&](core::Station& st, const EntryArgs&) {
    seen.push_back(st.g.P_PLR + " " + st.g.P_DAT + " " + st.g.P_BAK + " " + st.g.P_PDF);
    seen.push_back(st.areas.resolve("FERN") ? "remote table" : "no remote table");
  };
  auto cs = station(kAnswerOption + online("A", "t") + choose_main(5) + online("D", "") + choose_main(5) + kLeave);
  map_remote(*cs);
  cs->st.g.P_AMS = "T:\\PELORA\\PLRAMS\\";  // remote exchange directory from start-up
  run(*cs, recorder({{"PL", look}}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "T:\\PELORA\\ T:\\PELORA\\PLRDAT\\ T:\\PELORA\\PLRDAT.BAK\\ \\PELORA\\PLRPDF\\");
  EXPECT_EQ(seen[1], "remote table");
  EXPECT_EQ(seen[2], "\\PELORA\\ \\PELORA\\PLRDAT\\ \\PELORA\\PLRDAT.BAK\\ \\PELORA\\PLRPDF\\");
  EXPECT_EQ(seen[3], "no remote table");
  // Back home the exchange directory is the local one in every case.
  EXPECT_EQ(cs->st.g.P_AMS, "\\PELORA\\PLRAMS\\");
}

TEST_F(OnlineTest, EveryDirectoryButPdfMovesAndTheUserFilesStay) {
  auto cs = station("");
  map_remote(*cs);
  core::Globals& g = cs->st.g;
  const core::Globals before = g;
  ASSERT_TRUE(core::set_online_directories(cs->st, 't'));
  EXPECT_EQ(g.P_PLR, "T:\\PELORA\\");
  EXPECT_EQ(g.P_DAT, "T:\\PELORA\\PLRDAT\\");
  EXPECT_EQ(g.P_TXT, "T:\\PELORA\\PLRTXT\\");
  EXPECT_EQ(g.P_TMP, "T:\\PELORA\\PLRTMP\\");
  EXPECT_EQ(g.P_UTL, "T:\\PELORA\\PLRUTL\\");
  EXPECT_EQ(g.P_AMS, "T:\\PELORA\\PLRAMS\\");
  EXPECT_EQ(g.P_EML, "T:\\PELORA\\PLREML\\");
  EXPECT_EQ(g.P_FAX, "T:\\PELORA\\PLRFAX\\");
  EXPECT_EQ(g.P_ARC, "T:\\PELORA\\PLRARC\\");
  EXPECT_EQ(g.P_BAK, "T:\\PELORA\\PLRDAT.BAK\\");
  EXPECT_EQ(g.P_PDF, before.P_PDF);
  for (auto m : {&core::Globals::P_TMPA, &core::Globals::P_TMPB, &core::Globals::P_TMPC, &core::Globals::P_TMPD,
                 &core::Globals::P_TMPT, &core::Globals::P_TMPX, &core::Globals::P_TMPF, &core::Globals::P_TMPE,
                 &core::Globals::P_TMPP})
    EXPECT_EQ(g.*m, before.*m);
  EXPECT_EQ(cs->st.areas.search_path(), std::vector<fs::path>{remote_.path() / "PELORA" / "PLRDAT"});
}

TEST_F(OnlineTest, UnreachableDriveOrNoLetter) {
  {
    // Q is not mapped: a message, and the tree stays local.
    auto cs = station(kAnswerOption + online("A", "Q"));
    map_remote(*cs);
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_CONTAINS(s, "Laufwerk Q: nicht erreichbar !");
    EXPECT_EQ(cs->st.g.P_DAT, "\\PELORA\\PLRDAT\\");
  }
  {
    // Already online, then "A" without a letter: back to the local tree.
    auto cs = station(kAnswerOption + online("A", "T") + online("A", "") + kLeave);
    map_remote(*cs);
    run(*cs, recorder());
    EXPECT_EQ(cs->st.g.P_DAT, "\\PELORA\\PLRDAT\\");
    EXPECT_EQ(cs->st.areas.search_path(), std::vector<fs::path>{cs->st.paths.dir(sys::Dir::Data)});
  }
  {
    // The notice and the first question.
    auto cs = station(kAnswerOption + choose_main(4) + repeat("{Down}", 6) + "{Enter}");
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_CONTAINS(s, "ONLINE Buchungsmodul nicht installiert ! Bitte eine Taste druecken !");
    auto cs2 = station(kAnswerOption + choose_main(4) + repeat("{Down}", 6) + "{Enter}{Enter}");
    EXPECT_SCREEN_CONTAINS(run_until_keys_run_out(*cs2, recorder()),
                           "ONLINE Verbindung (A)ktivieren / (D)eaktivieren ?");
    auto cs3 = station(kAnswerOption + choose_main(4) + repeat("{Down}", 6) + "{Enter}{Enter}A{Enter}");
    EXPECT_SCREEN_CONTAINS(run_until_keys_run_out(*cs3, recorder()), "Laufwerksbezeichnung fuer Ferncomputer ?");
  }
}

}  // namespace
}  // namespace pelora::app::testing

// The purge of lines marked "LOESCHEN" into the purged-bookings list: the
// lines that move and those that stay, the messages, the indexes of both
// lists, the refusal while another station has the list open, a kill of
// the purging station at each step of the move, and the next open of
// either list finishing a killed purge (but not a running one).

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>

#include "passengerlist/install.h"
#include "office/passenger_list_menu.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/purge.h"
#include "passengerlist/purged_list.h"
#include "pl_station.h"
#include "platform/console/headless_backend.h"
#include "support/files.h"
#include "support/processes.h"

namespace pelora::passengerlist {
namespace {

using office::PL;
using office::kDirectStandardList;

using testing::names_in;
using testing::PlStation;
using testing::Presence;
using testing::kDeleted;
using testing::kLive;
using Names = std::map<std::string, Presence>;

// An active line, two marked ones, a cancelled one, a marked line of
// booking 5 and, with `seed`, the year rollover's seed line (deleted,
// marked, booking 1005).
void purge_fixture(PlStation& s, bool seed) {
  s.line("AKTIV", 1);
  s.line("WEG1", 2, "LOESCHEN");
  s.line("STORNO", 3, "STORNO");
  s.line("WEG2", 4, "LOESCHEN");
  s.line("LETZTE", 5, "LOESCHEN");
  if (seed)
    s.line([](db::WorkArea& a) {
      a.set_text("NAME", "SEED");
      a.set_num("BCH_NR", 1005);
      a.set_text("BEMERKUNG", "LOESCHEN");
      a.delete_record();
    });
  s.st().areas.close_all();
}

using testing::last_screen;

using pelora::testing::file_bytes;

// The name of the line an index finds for a key, "" when none.
std::string seek_name(core::Station& st, std::string_view table, int order, const expr::Value& key) {
  db::WorkArea* a = core::open_table(st, {.table = table, .area = 50, .alias = "X"});
  EXPECT_NE(a, nullptr);
  a->set_order(order);
  const bool found = a->seek(key, db::SeekMode::Exact);
  std::string name = found ? std::string(text::rtrim(a->text("NAME"))) : "";
  st.areas.close(50);
  return name;
}

TEST(PurgeTest, MarkedLinesMoveWithTheirIndexesAndSeedAndHighestBookingStay) {
  struct Case {
    bool seed;
    Names pl, st;
  };
  const Case cases[] = {
      // The seed is the highest booking: every other marked line moves.
      {true,
       {{"AKTIV", kLive}, {"STORNO", kLive}, {"SEED", kDeleted}},
       {{"WEG1", kLive}, {"WEG2", kLive}, {"LETZTE", kLive}}},
      // Without a seed booking 5 is the highest: its line stays, so the
      // next booking does not get number 5 again.
      {false,
       {{"AKTIV", kLive}, {"STORNO", kLive}, {"LETZTE", kLive}},
       {{"WEG1", kLive}, {"WEG2", kLive}}},
  };
  for (const Case& c : cases) {
    // "J", the removal message, "N" to the purged list.
    PlStation s("J{Enter}{Enter}{Enter}");
    purge_fixture(s, c.seed);
    EXPECT_TRUE(purge(s.st()));
    EXPECT_EQ(s.cs.hs.backend.keys_left(), 0u);
    EXPECT_EQ(names_in(s.st(), "PL_"), c.pl) << c.seed;
    EXPECT_EQ(names_in(s.st(), "ST_"), c.st) << c.seed;
    // Both lists' indexes know where the lines are now.
    EXPECT_EQ(seek_name(s.st(), "ST_", 1, expr::Value(4)), "WEG2");
    EXPECT_EQ(seek_name(s.st(), "ST_", 2, expr::Value("WEG1")), "WEG1");
    EXPECT_EQ(seek_name(s.st(), "PL_", 1, expr::Value(4)), "");
    EXPECT_EQ(seek_name(s.st(), "PL_", 2, expr::Value("STORNO")), "STORNO");
    EXPECT_FALSE(std::filesystem::exists(s.st().data_dir() / "ST_2026.JNL"));
  }
}

TEST(PurgeTest, MessagesAfterTheMove) {
  {
    PlStation s("J{Enter}");
    purge_fixture(s, true);
    EXPECT_THROW(purge(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Entfernt ! Bitte eine Taste druecken !");
  }
  {
    PlStation s("J{Enter}{Enter}");
    purge_fixture(s, true);
    EXPECT_THROW(purge(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Liste der geloeschten Buchungen ansehen (J/N) ?");
  }
  {
    // Anything but "J" to the first question changes nothing.
    PlStation s("{Enter}");
    purge_fixture(s, true);
    EXPECT_TRUE(purge(s.st()));
    EXPECT_EQ(names_in(s.st(), "ST_"), Names{});
  }
}

TEST(PurgeTest, NothingToMoveLeavesBothFilesAsTheyWere) {
  // An active line, a cancelled one and the seed (marked, but deleted).
  PlStation s("J{Enter}");
  s.line("AKTIV", 1);
  s.line("STORNO", 2, "STORNO");
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "SEED");
    a.set_num("BCH_NR", 1002);
    a.set_text("BEMERKUNG", "LOESCHEN");
    a.delete_record();
  });
  s.st().areas.close_all();
  const auto dir = s.st().data_dir();
  const std::string pl = file_bytes(dir / "PL_2026.DBF"), st = file_bytes(dir / "ST_2026.DBF");
  EXPECT_THROW(purge(s.st()), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(last_screen(s), "Keine geloeschte Buchung zum entfernen gefunden !");
  EXPECT_EQ(file_bytes(dir / "PL_2026.DBF"), pl);
  EXPECT_EQ(file_bytes(dir / "ST_2026.DBF"), st);
}

TEST(PurgeTest, RefusedWhileAnotherStationHasTheListOpen) {
  PlStation s("{Right}{Enter}J{Enter}");
  purge_fixture(s, false);
  core::testing::OtherStation other(s.st().data_dir());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared));
  EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(last_screen(s), "Offene Datei, Zugriff zur Zeit nicht moeglich !");

  // After the message the passenger-list menu is left as well.
  PlStation again(s, "{Right}{Enter}J{Enter}{Enter}");
  PL(again.st());
  EXPECT_EQ(again.cs.hs.backend.keys_left(), 0u);
  other.areas.close_all();
  EXPECT_EQ(names_in(s.st(), "ST_"), Names{});
  EXPECT_EQ(names_in(s.st(), "PL_").at("WEG1"), kLive);
}

bool open_exclusive(core::Station& st) {
  return core::open_tables(st, {{.table = "ST_", .area = 3, .mode = db::OpenMode::Exclusive},
                                {.table = "PL_", .area = 1, .mode = db::OpenMode::Exclusive}},
                           false);
}

// Kills a purging station at one step of the move; returns how it ended.
int purge_killed_at(PlStation& s, PurgeStep step, int occurrence) {
  s.st().areas.close_all();
  const pid_t pid = pelora::testing::spawn([&] {
    PlStation child(s, "");
    core::Station& st = child.st();
    if (!open_exclusive(st)) return 2;
    int seen = 0;
    move_marked_lines(st, st.areas.area(1), st.areas.area(3), [&](PurgeStep p) {
      if (p == step && ++seen == occurrence) ::kill(::getpid(), SIGKILL);
    });
    return 3;  // the step never came
  });
  return pelora::testing::exit_code(pid);
}

TEST(PurgeCrashTest, KilledAtEachStepEveryLineEndsInExactlyOneList) {
  struct Case {
    PurgeStep step;
    int occurrence;
  };
  const Case cases[] = {
      {PurgeStep::JournalWritten, 1}, {PurgeStep::LineCopied, 1}, {PurgeStep::LineCopied, 3},
      {PurgeStep::CopiesVerified, 1}, {PurgeStep::LinesMarked, 1}, {PurgeStep::Packed, 1},
      {PurgeStep::KeptMarked, 1},
  };
  const Names pl_after = {{"AKTIV", kLive}, {"STORNO", kLive}, {"SEED", kDeleted}};
  const Names st_after = {{"WEG1", kLive}, {"WEG2", kLive}, {"LETZTE", kLive}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.occurrence);
    PlStation s;
    purge_fixture(s, true);
    ASSERT_EQ(purge_killed_at(s, c.step, c.occurrence), -SIGKILL) << what;

    // Right after the kill no line is lost.
    const Names pl = names_in(s.st(), "PL_"), st = names_in(s.st(), "ST_");
    for (const char* name : {"AKTIV", "STORNO", "WEG1", "WEG2", "LETZTE"}) {
      const int live = (pl.count(name) ? pl.at(name).live : 0) + (st.count(name) ? st.at(name).live : 0);
      EXPECT_GE(live, 1) << what << " " << name;
    }

    // The next purge finishes the move first; nothing is left to move then.
    ASSERT_TRUE(open_exclusive(s.st())) << what;
    const PurgeResult r = move_marked_lines(s.st(), s.st().areas.area(1), s.st().areas.area(3));
    s.st().areas.close_all();
    EXPECT_EQ(r.recovered, 3u) << what;
    EXPECT_EQ(r.moved, 0u) << what;
    EXPECT_EQ(names_in(s.st(), "PL_"), pl_after) << what;
    EXPECT_EQ(names_in(s.st(), "ST_"), st_after) << what;
    EXPECT_EQ(seek_name(s.st(), "ST_", 1, expr::Value(5)), "LETZTE") << what;
    EXPECT_EQ(seek_name(s.st(), "PL_", 2, expr::Value("WEG2")), "") << what;
  }
}

TEST(PurgeCrashTest, TheNextOpenOfEitherListFinishesAKilledPurge) {
  struct Case {
    const char* what;
    PurgeStep step;
    bool list_screen;  // the purged-list screen, else an open of the passenger list
  };
  const Case cases[] = {
      {"killed while marking, passenger list opened", PurgeStep::LineMarked, false},
      {"killed while marking, purged list opened", PurgeStep::LineMarked, true},
      {"killed past marking, passenger list opened", PurgeStep::LinesMarked, false},
      {"killed past marking, purged list opened", PurgeStep::LinesMarked, true},
  };
  const Names pl_after = {{"AKTIV", kLive}, {"STORNO", kLive}, {"SEED", kDeleted}};
  const Names st_after = {{"WEG1", kLive}, {"WEG2", kLive}, {"LETZTE", kLive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlStation s;
    purge_fixture(s, true);
    ASSERT_EQ(purge_killed_at(s, c.step, 1), -SIGKILL);
    // What the kill leaves: the moving lines are in the purged list, and in
    // the passenger list still live (all but the first) or marked deleted;
    // the seed has lost its delete mark for the pack.
    const bool marking = c.step == PurgeStep::LineMarked;
    const Presence second = marking ? kLive : kDeleted;
    ASSERT_EQ(names_in(s.st(), "PL_"), (Names{{"AKTIV", kLive},
                                             {"WEG1", kDeleted},
                                             {"STORNO", kLive},
                                             {"WEG2", second},
                                             {"LETZTE", second},
                                             {"SEED", kLive}}));
    ASSERT_EQ(names_in(s.st(), "ST_"), st_after);

    PlStation next(s, "{Esc}{Enter}");  // Esc and "N" for the list screen
    install_hooks(next.st());
    if (c.list_screen) {
      STOR_LST(next.st());
      EXPECT_EQ(next.cs.hs.backend.keys_left(), 0u);
    } else {
      // The open itself sees the finished move: no line of it is left.
      db::WorkArea* pl = core::open_table(next.st(), {"PL_"});
      ASSERT_NE(pl, nullptr);
      EXPECT_EQ(pl->lastrec(), 3u);
      pl->set_order(2);
      EXPECT_FALSE(pl->seek(expr::Value("WEG2"), db::SeekMode::Exact));
    }
    next.st().areas.close_all();
    EXPECT_EQ(names_in(s.st(), "PL_"), pl_after);
    EXPECT_EQ(names_in(s.st(), "ST_"), st_after);
    EXPECT_EQ(seek_name(s.st(), "ST_", 1, expr::Value(5)), "LETZTE");
    EXPECT_FALSE(std::filesystem::exists(s.st().data_dir() / "ST_2026.JNL"));
  }
}

TEST(PurgeCrashTest, AnOpenWhileThePurgeRunsIsRefusedAndLeavesTheMoveToIt) {
  PlStation s;
  purge_fixture(s, true);
  s.st().areas.close_all();
  pelora::testing::Pipe marked, go_on;
  const pid_t pid = pelora::testing::spawn([&] {
    PlStation child(s, "");
    core::Station& st = child.st();
    if (!open_exclusive(st)) return 2;
    move_marked_lines(st, st.areas.area(1), st.areas.area(3), [&](PurgeStep p) {
      if (p != PurgeStep::LinesMarked) return;
      marked.send();
      go_on.wait();
    });
    return 0;
  });
  ASSERT_EQ(marked.wait(), 'x');
  // The journal is there, but its station is alive and holds both lists.
  ASSERT_TRUE(std::filesystem::exists(s.st().data_dir() / "ST_2026.JNL"));
  PlStation other(s, "");
  install_hooks(other.st());
  EXPECT_EQ(core::try_open_table(other.st(), {"PL_"}).status, db::OpenStatus::InUse);
  EXPECT_EQ(core::try_open_table(other.st(), {.table = "ST_", .mode = db::OpenMode::Exclusive}).status,
            db::OpenStatus::InUse);
  go_on.send();
  EXPECT_EQ(pelora::testing::exit_code(pid), 0);
  EXPECT_EQ(names_in(s.st(), "PL_"), (Names{{"AKTIV", kLive}, {"STORNO", kLive}, {"SEED", kDeleted}}));
  EXPECT_EQ(names_in(s.st(), "ST_"), (Names{{"WEG1", kLive}, {"WEG2", kLive}, {"LETZTE", kLive}}));
  // Done: the hook lets the next open through at once.
  EXPECT_TRUE(core::try_open_table(other.st(), {"PL_"}));
}

TEST(PurgeCrashTest, LineChangedAfterTheKillStaysAndItsCopyIsTakenBack) {
  PlStation s;
  purge_fixture(s, true);
  ASSERT_EQ(purge_killed_at(s, PurgeStep::CopiesVerified, 1), -SIGKILL);
  // Another station brings WEG1 back before anyone purges again.
  {
    PlStation other(s, "");
    db::WorkArea& pl = other.pl();
    pl.set_order(2);
    ASSERT_TRUE(pl.seek("WEG1"));
    ASSERT_TRUE(pl.rlock());
    pl.set_text("BEMERKUNG", "");
    pl.unlock();
    other.st().areas.close_all();
  }
  ASSERT_TRUE(open_exclusive(s.st()));
  const PurgeResult r = move_marked_lines(s.st(), s.st().areas.area(1), s.st().areas.area(3));
  s.st().areas.close_all();
  EXPECT_EQ(r.recovered, 2u);
  EXPECT_EQ(names_in(s.st(), "PL_").at("WEG1"), kLive);
  EXPECT_EQ(names_in(s.st(), "ST_").at("WEG1"), kDeleted);
  EXPECT_EQ(names_in(s.st(), "ST_").at("WEG2"), kLive);
}

}  // namespace
}  // namespace pelora::passengerlist

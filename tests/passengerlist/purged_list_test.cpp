// The purged-bookings list: the restore mark and the restore of marked
// entries into the passenger list (also when the booking number is taken
// again), the delete mark with and without the right and the supervisor
// setting, the closing question and its pack, the count box, and a
// restore killed at each step.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>

#include "core/codes.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/purge.h"
#include "passengerlist/purged_list.h"
#include "passengerlist/restore.h"
#include "pl_station.h"
#include "platform/console/headless_backend.h"
#include "support/processes.h"

namespace pelora::passengerlist {
namespace {

using testing::names_in;
using testing::PlStation;
using testing::Presence;
using testing::kDeleted;
using testing::kLive;
using Names = std::map<std::string, Presence>;

// An entry of the purged list as the purge leaves it ("LOESCHEN").
void purged(PlStation& s, std::string_view name, double nr, std::string_view remark = "LOESCHEN",
            bool deleted = false, std::string_view sex = "MR") {
  core::Station& st = s.st();
  db::WorkArea* a = core::open_table(st, {.table = "ST_", .area = kPurgedArea});
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->append_blank());
  a->set_text("NAME", name);
  a->set_num("BCH_NR", nr);
  a->set_text("BEMERKUNG", remark);
  a->set_text("SEX", sex);
  if (deleted) a->delete_record();
  a->commit();
  a->unlock();
  st.areas.close(kPurgedArea);
}

// A supervisor with every right whose supervisor code is "chef2024".
void supervisor(PlStation& s, bool sv = true) {
  s.st().g.P_SV = sv;
  s.st().g.P_SVC = *core::hash_code(core::code_bytes("chef2024"), core::kCheapestHashCost);
}

// Runs the list to its end (the keys must end it).
void run_list(PlStation& s) {
  s.st().areas.close_all();
  STOR_LST(s.st());
  EXPECT_EQ(s.cs.hs.backend.keys_left(), 0u);
}

std::string remark_of(PlStation& s, std::string_view table, std::string_view name) {
  db::WorkArea* a = core::open_table(s.st(), {.table = table, .area = 50, .indexes = false}, false);
  std::string out = "?";
  for (std::uint32_t r = 1; a != nullptr && r <= a->lastrec(); ++r) {
    a->go_to(r);
    if (text::rtrim(a->text("NAME")) == name) out = std::string(text::rtrim(a->text("BEMERKUNG")));
  }
  s.st().areas.close(50);
  return out;
}

TEST(PurgedList, RestoreMarkAndRestoreBringTheEntryBack) {
  // Alt+F8 on the first entry (order B: booking 2), Ctrl+F8, "J", the
  // message, Esc, "N" to the closing question.
  PlStation s("{Alt+F8}{Ctrl+F8}J{Enter}{Enter}{Esc}{Enter}");
  supervisor(s);
  s.line("AKTIV", 1);
  s.st().areas.close_all();
  purged(s, "WEG3", 3);
  purged(s, "WEG2", 2);
  run_list(s);
  EXPECT_EQ(names_in(s.st(), "PL_"), (Names{{"AKTIV", kLive}, {"WEG2", kLive}}));
  EXPECT_EQ(remark_of(s, "PL_", "WEG2"), "");
  EXPECT_EQ(names_in(s.st(), "ST_"), (Names{{"WEG3", kLive}}));
  EXPECT_FALSE(std::filesystem::exists(s.st().data_dir() / "ST_2026.RST"));
}

TEST(PurgedList, RestoreMessages) {
  struct Case {
    const char* what;
    std::string keys;
    bool taken;  // booking 2 is in the passenger list again
    const char* message;
  };
  const Case cases[] = {
      {"nothing marked", "{Ctrl+F8}J{Enter}", false, "Keine Buchung markiert (Alt+F8). Nichts zurueckgeholt !"},
      {"restored", "{Alt+F8}{Ctrl+F8}J{Enter}", false, "Markierte Buchungen werden zurueckgeholt !"},
      {"number taken again", "{Alt+F8}{Ctrl+F8}J{Enter}", true,
       "Buchung 2 ist wieder in der Passagierliste: nicht zurueckgeholt !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlStation s(c.keys);
    supervisor(s);
    s.line("AKTIV", 1);
    if (c.taken) s.line("NEU", 2);
    s.st().areas.close_all();
    purged(s, "WEG2", 2);
    EXPECT_THROW(STOR_LST(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.cs.hs, c.message);
    s.st().areas.close_all();
    if (c.taken) {
      // The entry stays purged, without a delete mark the pack would take.
      EXPECT_EQ(names_in(s.st(), "ST_"), (Names{{"WEG2", kLive}}));
      EXPECT_EQ(remark_of(s, "ST_", "WEG2"), "LOESCHEN");
      EXPECT_EQ(names_in(s.st(), "PL_").count("WEG2"), 0u);
    }
  }
}

TEST(PurgedList, MarksAndTheClosingQuestion) {
  struct Case {
    const char* what;
    std::string keys;
    bool b20, sv, setting;
    Names st;
    const char* remark;
  };
  const Case cases[] = {
      // Alt+F8 twice: purged as before, "LOESCHEN" without the delete
      // mark, so the closing pack leaves the entry.
      {"Alt+F8 twice, J", "{Alt+F8}{Alt+F8}{Esc}J{Enter}", true, true, false,
       {{"WEG2", kLive}, {"WEG3", kLive}}, "LOESCHEN"},
      {"Alt+F8 twice, N", "{Alt+F8}{Alt+F8}{Esc}{Enter}", true, true, false,
       {{"WEG2", kLive}, {"WEG3", kLive}}, "LOESCHEN"},
      // Marked for restore but not restored: the entry keeps waiting for the
      // restore, the closing pack does not take it.
      {"Alt+F8 once, J", "{Alt+F8}{Esc}J{Enter}", true, true, false, {{"WEG2", kDeleted}, {"WEG3", kLive}}, ""},
      // Without P_B20 no question is asked and nothing is removed.
      {"Alt+F8 twice, no B20", "{Alt+F8}{Alt+F8}{Esc}", false, true, false, {{"WEG2", kLive}, {"WEG3", kLive}},
       "LOESCHEN"},
      {"Del, J", "{Del}{Esc}J{Enter}", true, false, false, {{"WEG3", kLive}}, "?"},
      // The mark taken back and given again: removed.
      {"Alt+F8 twice, Del, J", "{Alt+F8}{Alt+F8}{Del}{Esc}J{Enter}", true, true, false, {{"WEG3", kLive}}, "?"},
      {"Del without B20", "{Del}{Esc}", false, false, false, {{"WEG2", kLive}, {"WEG3", kLive}}, "LOESCHEN"},
      // The company setting: Del only for a supervisor with the code.
      {"setting, no supervisor", "{Del}{Esc}{Enter}", true, false, true, {{"WEG2", kLive}, {"WEG3", kLive}},
       "LOESCHEN"},
      {"setting, supervisor, code once", "{Del}chef2024{Down}{Del}{Esc}{Enter}", true, true, true,
       {{"WEG2", kDeleted}, {"WEG3", kDeleted}}, "LOESCHEN"},
      // Alt+F8 is a supervisor's key.
      {"Alt+F8 without P_SV", "{Alt+F8}{Esc}{Enter}", true, false, false, {{"WEG2", kLive}, {"WEG3", kLive}},
       "LOESCHEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlStation s;
    supervisor(s, c.sv);
    s.st().g.B(20) = c.b20;
    s.st().settings.put(kSupervisorCodeForPurgedList, c.setting);
    purged(s, "WEG3", 3);
    purged(s, "WEG2", 2);
    s.cs.hs.type(c.keys);
    run_list(s);
    EXPECT_EQ(names_in(s.st(), "ST_"), c.st);
    EXPECT_EQ(remark_of(s, "ST_", "WEG2"), c.remark);
  }
}

TEST(PurgedList, EmptyListAndCountBox) {
  {
    PlStation s;
    EXPECT_THROW(STOR_LST(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.cs.hs, "Kein Eintrag ! Bitte eine Taste druecken !");
  }
  PlStation s("{F6}");
  purged(s, "A", 2, "LOESCHEN", false, "MR");
  purged(s, "B", 2, "LOESCHEN", false, "CHD");
  purged(s, "C", 3, "LOESCHEN", true, "MRS");  // delete-marked entries count too
  purged(s, "D", 3, "LOESCHEN", false, "INF");
  EXPECT_THROW(STOR_LST(s.st()), console::ScriptExhausted);
  const pelora::testing::ScreenText screen(s.cs.hs.backend.screen());
  // GESAMT: adults 2, children 1, infants 1, adults and children 3.
  EXPECT_EQ(screen.text_at(11, 11, 13), " GESAMT      ");
  EXPECT_EQ(screen.text_at(11, 25, 5), "    2");
  EXPECT_EQ(screen.text_at(11, 33, 5), "    1");
  EXPECT_EQ(screen.text_at(11, 41, 5), "    1");
  EXPECT_EQ(screen.text_at(11, 49, 6), "     3");
}

// ---- A restore killed at each step -------------------------------------------------------

bool open_for_restore(core::Station& st) {
  return core::open_tables(st, {{.table = "PL_", .area = 1},
                                {.table = "ST_", .area = kPurgedArea, .mode = db::OpenMode::Exclusive}},
                           false);
}

// Kills a restoring station at one step; returns how it ended.
int restore_killed_at(PlStation& s, RestoreStep step, int occurrence) {
  s.st().areas.close_all();
  const pid_t pid = pelora::testing::spawn([&] {
    PlStation child(s, "");
    core::Station& st = child.st();
    if (!open_for_restore(st)) return 2;
    int seen = 0;
    restore_marked_lines(st, st.areas.area(1), st.areas.area(kPurgedArea), db::WaitPolicy::once(),
                         [&](RestoreStep p) {
                           if (p == step && ++seen == occurrence) ::kill(::getpid(), SIGKILL);
                         });
    return 3;  // the step never came
  });
  return pelora::testing::exit_code(pid);
}

TEST(PurgedListCrash, RestoreKilledAtEachStepLeavesEveryLineInExactlyOneList) {
  struct Case {
    RestoreStep step;
    int occurrence;
  };
  const Case cases[] = {
      {RestoreStep::JournalWritten, 1}, {RestoreStep::LineAppended, 1}, {RestoreStep::LineAppended, 2},
      {RestoreStep::LineAppended, 3},   {RestoreStep::CopiesVerified, 1}, {RestoreStep::Packed, 1},
      {RestoreStep::KeptMarked, 1},
  };
  const char* kAll[] = {"AKTIV", "R2A", "R2B", "R4", "BLEIBT", "WEG"};
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.occurrence);
    SCOPED_TRACE(what);
    PlStation s;
    s.line("AKTIV", 1);
    s.st().areas.close_all();
    purged(s, "R2A", 2, "", true);  // marked for restore (Alt+F8)
    purged(s, "BLEIBT", 3);
    purged(s, "R4", 4, "", true);
    purged(s, "WEG", 5, "LOESCHEN", true);  // delete-marked: stays for the closing question
    purged(s, "R2B", 2, "", true);
    ASSERT_EQ(restore_killed_at(s, c.step, c.occurrence), -SIGKILL);

    // Right after the kill no line is lost.
    {
      const Names pl = names_in(s.st(), "PL_"), st = names_in(s.st(), "ST_");
      for (const char* name : kAll) {
        const int n = (pl.count(name) ? pl.at(name).live : 0) + (st.count(name) ? st.at(name).live + st.at(name).deleted : 0);
        EXPECT_GE(n, 1) << name;
      }
    }
    // The next open of the list finishes the restore (Esc, "N").
    s.cs.hs.type("{Esc}{Enter}");
    run_list(s);
    EXPECT_EQ(names_in(s.st(), "PL_"), (Names{{"AKTIV", kLive}, {"R2A", kLive}, {"R2B", kLive}, {"R4", kLive}}));
    EXPECT_EQ(names_in(s.st(), "ST_"), (Names{{"BLEIBT", kLive}, {"WEG", kDeleted}}));
    EXPECT_FALSE(std::filesystem::exists(s.st().data_dir() / "ST_2026.RST"));
  }
}

TEST(PurgedListCrash, TheNextPurgeFinishesAnInterruptedRestoreFirst) {
  PlStation s;
  s.line("AKTIV", 1);
  s.line("NEU", 9, "LOESCHEN");
  s.line("LETZTE", 10);
  s.st().areas.close_all();
  purged(s, "R4", 4, "", true);
  ASSERT_EQ(restore_killed_at(s, RestoreStep::JournalWritten, 1), -SIGKILL);
  s.cs.hs.type("J{Enter}{Enter}{Enter}");
  EXPECT_TRUE(purge(s.st()));
  EXPECT_EQ(names_in(s.st(), "PL_"), (Names{{"AKTIV", kLive}, {"R4", kLive}, {"LETZTE", kLive}}));
  EXPECT_EQ(names_in(s.st(), "ST_"), (Names{{"NEU", kLive}}));
}

}  // namespace
}  // namespace pelora::passengerlist

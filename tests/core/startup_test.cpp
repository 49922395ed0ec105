#include "core/startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <functional>
#include <stdexcept>

#include "core/batch.h"
#include "core/catalogue.h"
#include "core/codes.h"
#include "core/first_run.h"
#include "core/globals.h"
#include "core/program_log.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core_fixture.h"
#include "office/backup.h"
#include "office/session.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_file.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/kill_points.h"
#include "support/processes.h"

namespace pelora::core {
namespace {

using office::PELORA;

namespace fs = std::filesystem;
using console::ScriptExhausted;
using testing::CoreStation;
using testing::OtherStation;

// What the main menu saw of each login.
struct Login {
  std::string user, year, pl, bc, svc, fett_ein;
  double bc_nr = 0;
};

// An installed office (year 2026, user ANNA with code "geheim1") and a
// station about to start on it; the main menu records each login.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_ = std::make_unique<CoreStation>();
    testing::install_sample(keep_->st);
    root_ = keep_->st.paths.root();
  }

  // A station on the office with `script` as its keys.
  std::unique_ptr<CoreStation> station(std::string_view script, StationOptions o = testing::test_options()) {
    auto cs = std::make_unique<CoreStation>(*keep_, script);
    cs->st.options = std::move(o);
    cs->st.hooks.main_menu = [this](Station& st) {
      Login l;
      l.user = std::string(text::rtrim(st.g.P_BENUTZER));
      l.year = st.g.P_JAHR;
      l.pl = st.g.P_PL;
      l.bc = st.g.P_BC;
      l.svc = st.g.P_SVC;
      l.fett_ein = st.g.P_FETT_EIN;
      l.bc_nr = st.g.P_BC_NR;
      logins_.push_back(l);
      if (menu_) menu_(st);
    };
    return cs;
  }

  fs::path data() const { return root_ / "PLRDAT"; }

  void edit_users(const std::function<void(db::WorkArea&)>& fn) { testing::edit_users(data(), fn); }

  fs::path root_;
  std::unique_ptr<CoreStation> keep_;
  std::vector<Login> logins_;
  std::function<void(Station&)> menu_;
};

TEST_F(StartupTest, LoginWithAHashedCodeAndBackToTheLoginScreen) {
  edit_users([](db::WorkArea& u) {
    u.go_top();
    u.set_num("PRT", 2);  // the ESC/P printer
  });
  auto cs = station("geheim1{Enter}{Esc}x");
  EXPECT_EQ(PELORA(cs->st), 0);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
  ASSERT_EQ(logins_.size(), 1u);
  const Login& l = logins_[0];
  EXPECT_EQ(l.user, "ANNA");
  EXPECT_EQ(l.year, "2026");
  EXPECT_EQ(l.pl, "PL_2026.DBF");
  EXPECT_EQ(l.bc_nr, 1);
  EXPECT_EQ(l.bc, legacy_form(std::vector<int>{'g', 'e', 'h', 'e', 'i', 'm', '1'}));
  EXPECT_TRUE(is_code_hash(l.svc));
  EXPECT_EQ(l.fett_ein, "chr(27)+chr(69)");
}

TEST_F(StartupTest, CodeEntryCases) {
  // A user whose code has exactly eight keys.
  edit_users([](db::WorkArea& u) {
    ASSERT_TRUE(u.append_blank());
    u.set_text("BENUTZER", "BERT");
    u.set_text("BC_HASH", *hash_code(code_bytes("abcdefgh"), kCheapestHashCost));
    u.set_text("JAHR", "2026");
  });
  struct Case {
    std::string_view name, keys;
    std::vector<std::string> users;  // logged in, in order
  } cases[] = {
      // Eight keys complete the code; the ninth belongs to the main menu.
      {"eight keys", "abcdefgh{Enter}{Esc}x", {"BERT"}},
      {"enter on empty prompt", "{Enter}geheim1{Enter}{Esc}x", {"ANNA"}},
      {"wrong code", "falsch{Enter}geheim1{Enter}{Esc}x", {"ANNA"}},
      {"esc first", "{Esc}x", {}},
      {"esc seventh", "abcdef{Esc}x", {}},
      // Esc as the eighth key completes a code that matches nobody.
      {"esc eighth", "abcdefg{Esc}geheim1{Enter}{Esc}x", {"ANNA"}},
      {"case counts", "GEHEIM1{Enter}{Esc}x", {}},
  };
  for (const Case& c : cases) {
    logins_.clear();
    int after_menu_key = 0;
    menu_ = nullptr;
    if (c.name == "eight keys") menu_ = [&](Station& st) { after_menu_key = st.console.wait_key(); };
    auto cs = station(c.keys);
    EXPECT_EQ(PELORA(cs->st), 0) << c.name;
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u) << c.name;
    std::vector<std::string> users;
    for (const Login& l : logins_) users.push_back(l.user);
    EXPECT_EQ(users, c.users) << c.name;
    if (c.name == "eight keys") {
      EXPECT_EQ(after_menu_key, console::key::kEnter);
    }
  }
}

TEST_F(StartupTest, TwoStationsLoggedInAtTheSameTime) {
  edit_users([](db::WorkArea& u) {
    ASSERT_TRUE(u.append_blank());
    u.set_text("BENUTZER", "BERT");
    u.set_text("BC_HASH", *hash_code(code_bytes("bert"), kCheapestHashCost));
    u.set_text("JAHR", "2026");
  });
  auto a = station("geheim1{Enter}{Esc}x");
  auto b = station("bert{Enter}{Esc}x");
  bool b_ran = false;
  // While ANNA is in her main menu, BERT logs in at the other station.
  menu_ = [&](Station& st) {
    if (&st != &a->st || b_ran) return;
    b_ran = true;
    EXPECT_EQ(PELORA(b->st), 0);
  };
  EXPECT_EQ(PELORA(a->st), 0);
  ASSERT_EQ(logins_.size(), 2u);
  EXPECT_EQ(logins_[0].user, "ANNA");
  EXPECT_EQ(logins_[1].user, "BERT");
  EXPECT_EQ(logins_[0].bc_nr, 1);
  EXPECT_EQ(logins_[1].bc_nr, 2);
  EXPECT_EQ(a->st.g.P_TMPA, "\\PELORA\\PLRTMP\\TMPA_1.DBF");
  EXPECT_EQ(b->st.g.P_TMPA, "\\PELORA\\PLRTMP\\TMPA_2.DBF");
}

// A posting a stopped station left in its journal is finished at the next
// login, before anyone works; the log says whose it was and, as nobody is
// logged in at the prompt yet, the account of the station that finished
// it.
TEST_F(StartupTest, APostingOfAStoppedStationIsFinishedAtTheLoginAndLoggedWithWhoseItWas) {
  const pid_t pid = pelora::testing::spawn([&] {
    CoreStation cs(*keep_, "");
    cs.st.g.P_BENUTZER = "BERT";
    db::WorkArea* users = open_table(cs.st, {.table = "EINSTELL", .area = 1});
    if (users == nullptr) return 2;
    Batch b(cs.st, "Probe");
    b.lock_record(*users, 1);
    b.plan([&](db::Intent& in) { in.change(*users, 1).set_text("BENUTZER", "ANNE"); });
    pelora::testing::KillSwitch kill(2);  // once its intent is on disk
    kill.arm(cs.st.areas);
    b.run();
    return 0;
  });
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  auto cs = station("geheim1{Enter}{Esc}x");
  EXPECT_EQ(PELORA(cs->st), 0);
  std::ifstream in(program_log_path(cs->st));
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find(" (not logged in yet): posting of a stopped station finished from journal 1.JNL: Probe (BERT)"),
            std::string::npos)
      << log.str();
  ASSERT_EQ(logins_.size(), 1u);
  EXPECT_EQ(logins_[0].user, "ANNE") << "finished before the login read the user";
}

TEST_F(StartupTest, WrongCodeShowsNoMessageAndTheMaskIsEmptyAgain) {
  StationOptions no_pause = testing::test_options();
  no_pause.login_idle_s = 0;  // stop at the prompt, not at the pause screen
  auto cs = station("falsch{Enter}", no_pause);
  EXPECT_THROW(PELORA(cs->st), ScriptExhausted);
  auto s = cs->hs.screen();
  EXPECT_EQ(s.text_at(23, 4, 24), "Benutzer-Code ? ........");
  EXPECT_FALSE(s.find("┌").has_value() && s.find("┌")->row >= 20);
  auto typing = station("geh", no_pause);
  EXPECT_THROW(PELORA(typing->st), ScriptExhausted);
  EXPECT_EQ(typing->hs.screen().text_at(23, 20, 8), "¦¦¦.....");
}

TEST_F(StartupTest, EnterOnAnEmptyPromptLooksNothingUp) {
  // The user table held exclusively elsewhere: a look-up would end the run
  // with the open-error message.
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Exclusive));
  auto cs = station("{Enter}{Enter}{Esc}x");
  EXPECT_EQ(PELORA(cs->st), 0);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
}

TEST_F(StartupTest, PauseAfterThreeMinutesAndItsTwoWaysOut) {
  auto paused = station("ge{Timeout}");
  EXPECT_THROW(PELORA(paused->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(paused->hs, "P A U S E   Bitte eine Taste druecken !");
  EXPECT_EQ(paused->hs.screen().text_at(24, 11, 10), "          ");
  EXPECT_EQ(paused->hs.screen().text_at(10, 11, 2), "██");

  // Any key: the login screen again, what was typed before is gone.
  auto resumed = station("ge{Timeout}qgeheim1{Enter}{Esc}x");
  EXPECT_EQ(PELORA(resumed->st), 0);
  EXPECT_EQ(resumed->hs.backend.keys_left(), 0u);
  ASSERT_EQ(logins_.size(), 1u);

  // Esc: the end, after the backup reminder.
  logins_.clear();
  auto ended = station("{Timeout}{Esc}x");
  EXPECT_EQ(PELORA(ended->st), 0);
  EXPECT_EQ(ended->hs.backend.keys_left(), 0u);
  EXPECT_TRUE(logins_.empty());
}

TEST_F(StartupTest, YearQuestionWhenTheWorkingYearIsNotTheCalendarYear) {
  CoreStation year2025(*keep_, "");
  ASSERT_TRUE(install_tables(year2025.st, 2025, testing::sample_answers()).ok());
  edit_users([](db::WorkArea& u) {
    u.go_top();
    u.set_text("JAHR", "2025");
  });
  auto asked = station("geheim1{Enter}");
  EXPECT_THROW(PELORA(asked->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(asked->hs, "Passagierliste nicht mehr aktuell ! Einstellung aendern !");

  struct Case {
    std::string_view answer;
    bool settings;
  } cases[] = {{"N", false}, {"{Enter}", false}, {"J", true}, {"E", true}};
  for (const Case& c : cases) {
    logins_.clear();
    auto cs = station("geheim1{Enter}x" + std::string(c.answer) + (c.answer == "{Enter}" ? "" : "{Enter}") +
                      "{Esc}x");
    bool settings = false;
    cs->st.hooks.settings_menu = [&](Station&) { settings = true; };
    EXPECT_EQ(PELORA(cs->st), 0) << c.answer;
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u) << c.answer;
    EXPECT_EQ(settings, c.settings) << c.answer;
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_EQ(logins_[0].year, "2025");  // "N" goes on with the old year
    EXPECT_EQ(logins_[0].pl, "PL_2025.DBF");
  }
}

TEST_F(StartupTest, UpdateReminderAfterNinetyDays) {
  struct Case {
    int age;  // days; < 0: no program file
    bool reminds;
  } cases[] = {{90, false}, {91, true}, {400, true}, {-1, false}};
  for (const Case& c : cases) {
    logins_.clear();
    StationOptions o = testing::test_options();
    o.program_file = root_ / "PLR.EXE";
    fs::remove(o.program_file);
    auto cs = station("geheim1{Enter}", o);
    if (c.age >= 0) {
      std::ofstream(o.program_file) << "x";
      testing::set_file_date(o.program_file, cs->st.today() - c.age);
    }
    menu_ = [](Station&) { throw ProgramEnd{7}; };
    if (c.reminds) {
      EXPECT_THROW(PELORA(cs->st), ScriptExhausted) << c.age;
      EXPECT_SCREEN_CONTAINS(cs->hs, "Bitte ueberpruefen Sie, ob eine neue UPDATE verfuegbar ist !");
    } else {
      EXPECT_EQ(PELORA(cs->st), 7) << c.age;
    }
  }
}

TEST_F(StartupTest, BackupReminder) {
  const fs::path copy = root_ / "PLRDAT.BAK" / "PL_2026.DBF";
  struct Case {
    int age;  // days; < 0: no copy
    std::string_view message;
  } cases[] = {
      {0, ""},
      {7, ""},
      {8, "Datensicherung seit 8 Tagen nicht gemacht !"},
      {-1, "Datensicherung nicht vergessen !"},
  };
  for (const Case& c : cases) {
    auto cs = station("");
    set_directories(cs->st.g);
    cs->st.g.P_JAHR = "2026";
    set_year_names(cs->st.g);
    fs::remove(copy);
    if (c.age >= 0) {
      std::ofstream(copy) << "x";
      testing::set_file_date(copy, cs->st.today() - c.age);
    }
    if (c.message.empty()) {
      EXPECT_NO_THROW(DAT_SICH(cs->st)) << c.age;
    } else {
      EXPECT_THROW(DAT_SICH(cs->st), ScriptExhausted) << c.age;
      EXPECT_SCREEN_CONTAINS(cs->hs, std::string(c.message));
    }
  }
  // Before the first login no passenger list is named yet.
  auto before = station("");
  set_directories(before->st.g);
  EXPECT_THROW(DAT_SICH(before->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(before->hs, "Datensicherung nicht vergessen !");
}

TEST_F(StartupTest, OwnAgencySeededOnTheFirstStartOnly) {
  for (int start = 0; start < 2; ++start) {
    auto cs = station("");
    AGT_NRX(cs->st);
    EXPECT_EQ(cs->st.areas.find("AGT"), nullptr);  // closed again
  }
  OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "AGT", db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  ASSERT_EQ(a.lastrec(), 1u);
  a.go_top();
  EXPECT_EQ(text::rtrim(a.text("AGT_CODE")), "001");
  EXPECT_EQ(text::rtrim(a.text("AGENTUR")), "Reisebuero Sonne GmbH");
  EXPECT_EQ(text::rtrim(a.text("STRASSE")), "Hauptstr. 1");
  EXPECT_EQ(text::rtrim(a.text("PLZ")), "40210");
  EXPECT_EQ(text::rtrim(a.text("ORT")), "Duesseldorf");
  EXPECT_EQ(text::rtrim(a.text("TELEFON")), "0211 123456");
  EXPECT_EQ(text::rtrim(a.text("TELEFAX")), "0211 123457");
  EXPECT_EQ(text::rtrim(a.text("INTERNET")), "www.sonne.de");
  EXPECT_EQ(text::rtrim(a.text("EMAIL")), "info@sonne.de");
  // Both indexes are there and find the agency.
  ASSERT_TRUE(o.areas.set_index(1, {"AGT", "AGENTUR"}));
  EXPECT_TRUE(a.seek("001"));
  a.set_order(2);
  EXPECT_TRUE(a.seek("Reisebuero"));
}

TEST_F(StartupTest, AgencyTableInUseGivesTheOpenErrorAndNoSeed) {
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "AGT", db::OpenMode::Exclusive));
  auto cs = station("x");
  AGT_NRX(cs->st);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);  // the message took the key
  EXPECT_EQ(other.areas.area(1).lastrec(), 0u);
}

TEST_F(StartupTest, FailedOpensAtLogin) {
  struct Case {
    std::string_view table, keys;
    int code;
    std::string_view name;
  } cases[] = {
      // The user table: the open-error message, then the end.
      {"EINSTELL", "geheim1{Enter}x", 1, "user table"},
      // The printer table: the message, the backup reminder, the end.
      {"DRUCKER", "geheim1{Enter}xx", 0, "printer table"},
      // The passenger list: the message and the login prompt again.
      {"PL_2026", "geheim1{Enter}x{Esc}x", 0, "passenger list"},
  };
  for (const Case& c : cases) {
    logins_.clear();
    OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, c.table, db::OpenMode::Exclusive));
    auto cs = station(c.keys);
    EXPECT_EQ(PELORA(cs->st), c.code) << c.name;
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u) << c.name;
    EXPECT_TRUE(logins_.empty()) << c.name;
  }
  auto shown = station("geheim1{Enter}");
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  EXPECT_THROW(PELORA(shown->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
}

std::string log_text(const Station& st) {
  return fs::exists(program_log_path(st)) ? pelora::testing::file_bytes(program_log_path(st)) : std::string();
}

// A fault that no screen's boundary catches never ends a station with a raw
// line: one of a login (here a write the full disk refuses) is said in the
// program's words and the prompt begins again; any other is said, logged,
// and ends the program in its words.
TEST_F(StartupTest, AFaultOutsideTheScreensIsSaidInTheProgramsWordsAndLogged) {
  struct Case {
    std::string_view name;
    std::function<void(Station&)> at_login, in_menu;
    std::string_view keys;
    int code;
    std::vector<std::string> said;
    std::string logged;
  } cases[] = {
      {"a refused write at the login",
       [](Station&) { throw db::DbError("index file /x/PLRDAT/PL_B2026.NTX: cannot grow: No space left on device"); },
       nullptr, "geheim1{Enter}{F12}{Enter}{Esc}x", 0,
       {"Datei PL_B2026.NTX nicht zugaenglich (Datentraeger voll) !"},
       "ANNA: login: index file /x/PLRDAT/PL_B2026.NTX: cannot grow"},
      {"a fault of the program", nullptr, [](Station&) { throw std::logic_error("no such step"); },
       "geheim1{Enter}{F12}{Enter}{F12}{Enter}", 1,
       {"Programmfehler (siehe PLRTMP/PELORA.LOG) !", "Programm wird beendet ! Bitte eine Taste druecken !"},
       "ANNA: PELORA: no such step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cs = station(c.keys);
    cs->st.hooks.finish_commits = c.at_login;
    menu_ = c.in_menu;
    std::vector<pelora::testing::ScreenText> seen;
    cs->hs.console.bind_hot_key(console::key::kF12, [&] { seen.push_back(cs->hs.screen()); });
    EXPECT_EQ(PELORA(cs->st), c.code);
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    ASSERT_EQ(seen.size(), c.said.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_SCREEN_CONTAINS(seen[i], c.said[i]);
    EXPECT_NE(log_text(cs->st).find(c.logged), std::string::npos) << log_text(cs->st);
  }
}

// ---- Missing and damaged files ---------------------------------------------------------------

TEST_F(StartupTest, EveryBrokenFileIsNamedForWhatIsWrongWithItAndTheLogSaysWhy) {
  const std::string table = pelora::testing::file_bytes(data() / "PL_2026.DBF");
  const std::string index = pelora::testing::file_bytes(data() / "PL_B2026.NTX");
  auto put = [&](const char* file, const std::string& bytes) {
    std::ofstream(data() / file, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    std::string_view what;
    std::function<void()> arrange;
    std::string_view shown;
    std::string_view file;  // what the log line names
  } cases[] = {
      {"missing", [&] { fs::remove(data() / "PL_2026.DBF"); }, "Datei PL_2026.DBF fehlt !", "PL_2026.DBF"},
      {"garbled header", [&] { put("PL_2026.DBF", std::string(32, 'x') + table.substr(32)); },
       "Datei PL_2026.DBF beschaedigt !", "PL_2026.DBF"},
      {"empty file", [&] { put("PL_2026.DBF", ""); }, "Datei PL_2026.DBF beschaedigt !", "PL_2026.DBF"},
      {"folder under the name",
       [&] {
         fs::remove(data() / "PL_2026.DBF");
         fs::create_directory(data() / "PL_2026.DBF");
       },
       "Datei PL_2026.DBF beschaedigt !", "PL_2026.DBF"},
      {"wrong field list", [&] { put("PL_2026.DBF", pelora::testing::file_bytes(data() / "AGT.DBF")); },
       "Datei PL_2026.DBF beschaedigt !", "PL_2026.DBF"},
      {"another index under the name", [&] { put("PL_B2026.NTX", pelora::testing::file_bytes(data() / "PL_N2026.NTX")); },
       "Datei PL_B2026.NTX beschaedigt !", "PL_B2026.NTX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    auto cs = station("");
    cs->st.g.P_JAHR = "2026";
    const std::string log_before = log_text(cs->st);
    EXPECT_THROW(open_table(cs->st, {.table = "PL_"}), ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs->hs, std::string(c.shown));
    EXPECT_SCREEN_LACKS(cs->hs, "Offene Datei");
    const std::string logged = log_text(cs->st).substr(log_before.size());
    EXPECT_NE(logged.find(c.file), std::string::npos) << logged;
    fs::remove_all(data() / "PL_2026.DBF");
    put("PL_2026.DBF", table);
    put("PL_B2026.NTX", index);
  }
  // Only a table another station holds is "in use", and that is no fault.
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  auto cs = station("");
  cs->st.g.P_JAHR = "2026";
  const std::string log_before = log_text(cs->st);
  EXPECT_THROW(open_table(cs->st, {.table = "PL_"}), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (PL_2026.DBF)");
  EXPECT_EQ(log_text(cs->st), log_before);
}

TEST_F(StartupTest, WithoutItsPassengerListOnlyASupervisorLogsInAndOnlyToTheRestore) {
  edit_users([](db::WorkArea& u) {
    ASSERT_TRUE(u.append_blank());
    u.set_text("BENUTZER", "BERT");
    u.set_text("BC_HASH", *hash_code(code_bytes("bert"), kCheapestHashCost));
    u.set_text("JAHR", "2026");
  });
  keep_->st.g.P_JAHR = "2026";
  set_year_names(keep_->st.g);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data()))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  ASSERT_TRUE(office::backup_files(keep_->st, names).ok());
  fs::remove(data() / "PL_2026.DBF");

  // Any other user: the message, and the login prompt again.
  auto bert = station("bert{Enter}");
  EXPECT_THROW(PELORA(bert->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(bert->hs, "Datei PL_2026.DBF fehlt !");
  StationOptions no_pause = testing::test_options();
  no_pause.login_idle_s = 0;  // stop at the prompt, not at the pause screen
  bert = station("bert{Enter}x", no_pause);
  EXPECT_THROW(PELORA(bert->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(bert->hs, "Benutzer-Code ?");
  EXPECT_TRUE(logins_.empty());

  // The supervisor: after the message the restore, and nothing else.
  auto anna = station("geheim1{Enter}x");
  EXPECT_THROW(PELORA(anna->st), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(anna->hs, "Gesicherte Dateien zurueckholen");
  EXPECT_SCREEN_LACKS(anna->hs, "Dateien sichern");
  EXPECT_TRUE(logins_.empty());
  // Restored, the next login goes on to the main menu.
  anna = station("geheim1{Enter}x{Enter}{Enter}{Enter}584306{Enter}J{Enter}{Enter}geheim1{Enter}");
  EXPECT_THROW(PELORA(anna->st), ScriptExhausted);
  EXPECT_TRUE(fs::exists(data() / "PL_2026.DBF"));
  ASSERT_EQ(logins_.size(), 1u);
  EXPECT_EQ(logins_[0].user, "ANNA");
}

TEST_F(StartupTest, CodeInTheOlderFormIsAcceptedAndHashedAtLogin) {
  const std::vector<int> keys{'a', 'l', 't', '1', '2', '3'};
  edit_users([&](db::WorkArea& u) {
    ASSERT_TRUE(u.append_blank());
    u.set_text("BENUTZER", "CARLA");
    u.set_text("BC", legacy_form(keys));
    u.set_text("JAHR", "2026");
  });
  auto cs = station("alt123{Enter}{Esc}xalt123{Enter}{Esc}x");
  // Two runs: the second logs in with the hash written by the first.
  EXPECT_EQ(PELORA(cs->st), 0);
  auto again = station("alt123{Enter}{Esc}x");
  EXPECT_EQ(PELORA(again->st), 0);
  ASSERT_EQ(logins_.size(), 2u);
  EXPECT_EQ(logins_[0].user, "CARLA");
  EXPECT_EQ(logins_[0].bc_nr, 2);
  EXPECT_EQ(logins_[1].user, "CARLA");
  edit_users([&](db::WorkArea& u) {
    u.go_to(2);
    EXPECT_EQ(text::rtrim(u.text("BC")), "");
    EXPECT_TRUE(is_code_hash(u.text("BC_HASH")));
    EXPECT_TRUE(verify_hash(u.text("BC_HASH"), code_bytes(keys)));
  });
}

TEST_F(StartupTest, UserTableOfAnOlderInstallationWithoutHashFields) {
  // The user table as another installation wrote it: no hash fields.
  const TableDef* def = find_table("EINSTELL");
  std::vector<FieldDef> older;
  for (const FieldDef& f : def->fields)
    if (f.name != "BC_HASH" && f.name != "SVC_HASH") older.push_back(f);
  fs::remove(data() / "EINSTELL.DBF");
  db::DbfFile::create(data() / "EINSTELL.DBF", to_field_specs(older));
  const std::vector<int> keys{'a', 'l', 't'};
  edit_users([&](db::WorkArea& u) {
    ASSERT_TRUE(u.append_blank());
    u.set_text("BENUTZER", "DORA");
    u.set_text("BC", legacy_form(keys));
    u.set_text("SVC", legacy_form(std::vector<int>{'s', 'v'}));
    u.set_text("JAHR", "2026");
  });
  auto cs = station("alt{Enter}{Esc}x");
  EXPECT_EQ(PELORA(cs->st), 0);
  ASSERT_EQ(logins_.size(), 1u);
  EXPECT_EQ(logins_[0].user, "DORA");
  EXPECT_EQ(logins_[0].svc, legacy_form(std::vector<int>{'s', 'v'}));
  edit_users([&](db::WorkArea& u) {
    u.go_top();
    EXPECT_EQ(text::rtrim(u.text("BC")), legacy_form(keys));  // kept: nowhere to put a hash
  });
}

// Users U2 .. U<last> with the codes "code2" .. after ANNA ("geheim1"),
// hashed but without a look-up tag, as in an office set up before the tags.
// `login` logs in with a code in a run of the program and says how many
// code hashes it checked and who logged in ("" nobody).
class LoginHashTest : public StartupTest {
 protected:
  void add_users(int last) {
    edit_users([&](db::WorkArea& u) {
      for (int n = 2; n <= last; ++n) {
        ASSERT_TRUE(u.append_blank());
        u.set_text("BENUTZER", "U" + std::to_string(n));
        u.set_text("BC_HASH", *hash_code(code_bytes("code" + std::to_string(n)), kCheapestHashCost));
        u.set_text("JAHR", "2026");
      }
    });
  }

  std::pair<int, std::string> login(std::string_view code) {
    int hashes = 0;
    StationOptions o = testing::test_options();
    o.on_code_hash = [&hashes] { ++hashes; };
    logins_.clear();
    auto cs = station(std::string(code) + "{Enter}{Esc}x", o);
    EXPECT_EQ(PELORA(cs->st), 0) << code;
    return {hashes, logins_.empty() ? std::string() : logins_[0].user};
  }
  using Seen = std::pair<int, std::string>;
};

TEST_F(LoginHashTest, ALoginAndAWrongCodeCheckOneHashWhateverTheNumberOfUsers) {
  add_users(6);
  // Users without a tag are found by checking their hashes in turn, once:
  // the login stores the tag that finds them from then on.
  EXPECT_EQ(login("code6"), Seen(6, "U6"));
  EXPECT_EQ(login("code6"), Seen(1, "U6"));
  EXPECT_EQ(login("falsch"), Seen(5, ""));  // the five still without a tag
  for (const char* code : {"geheim1", "code2", "code3", "code4", "code5"}) login(code);
  struct Case {
    std::string_view code;
    Seen seen;
  } cases[] = {
      {"code6", {1, "U6"}},       // the last user
      {"geheim1", {1, "ANNA"}},   // the first
      {"falsch", {1, ""}},        // nobody's: one hash all the same
      {"abcdefgh", {1, ""}},      // eight keys, nobody's
      {"code3", {1, "U3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(login(c.code), c.seen) << c.code;
}

TEST_F(LoginHashTest, WithoutTheKeyFileNobodyIsLockedOut) {
  add_users(3);
  for (const char* code : {"geheim1", "code2", "code3"}) login(code);
  ASSERT_EQ(login("code3"), Seen(1, "U3"));
  // Lost: a new key is made, the tags of the old one count for nothing, and
  // each user is found the slow way once more.
  fs::remove(root_ / "PELORA.KEY");
  EXPECT_EQ(login("code3"), Seen(3, "U3"));
  EXPECT_EQ(login("code3"), Seen(1, "U3"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "PELORA.KEY"));
  // Unreadable: every login checks the users in turn, and still logs in.
  fs::remove(root_ / "PELORA.KEY");
  fs::create_directory(root_ / "PELORA.KEY");
  EXPECT_EQ(login("code2"), Seen(2, "U2"));
  EXPECT_EQ(login("code2"), Seen(2, "U2"));
  EXPECT_EQ(login("falsch"), Seen(3, ""));
}

TEST_F(StartupTest, DeletedUserCannotLogIn) {
  edit_users([](db::WorkArea& u) {
    u.go_top();
    u.delete_record();
  });
  auto cs = station("geheim1{Enter}{Esc}x");
  EXPECT_EQ(PELORA(cs->st), 0);
  EXPECT_TRUE(logins_.empty());
}

TEST_F(StartupTest, StartScreenShowsTheCompanyAndTheVersion) {
  StationOptions o = testing::test_options();
  o.program_file = root_ / "PLR.EXE";
  std::ofstream(o.program_file) << "x";
  auto cs = station("", o);
  testing::set_file_date(o.program_file, *text::Date::from_ymd(2025, 12, 24));
  cs->st.options.start_wait_s = 3;
  set_startup_globals(cs->st);
  FIRMA(cs->st);
  EXPECT_EQ(cs->st.g.P_RB, "Reisebuero Sonne GmbH");
  EXPECT_EQ(cs->st.g.P_VERSION, "V1");
  EXPECT_FALSE(cs->st.g.P_KND_ADR);
  EXPECT_EQ(cs->st.g.P_FAXM, "0");
  EXPECT_EQ(cs->st.g.P_SRT, "1");
  EXPECT_EQ(cs->st.g.P_T3, 105);
  EXPECT_EQ(cs->st.g.P_DOS, 64);
  EXPECT_EQ(cs->st.g.P_LANG, "DE");
  EXPECT_EQ(cs->st.g.P_DAT, "\\PELORA\\PLRDAT\\");
  EXPECT_EQ(cs->st.g.P_FARBEN, 3);
  EXPECT_EQ(cs->st.areas.find("PLR"), nullptr);
  EXPECT_EQ(cs->st.areas.selected(), 1);
  EXP_CENT(cs->st);
  cs->hs.type("{Timeout}");
  // Stop while the start screen waits: it waits three seconds at most.
  const auto before = cs->hs.clock.monotonic_ms();
  start_screen(cs->st);
  EXPECT_EQ(cs->hs.clock.monotonic_ms() - before, 3000);
  auto s = cs->hs.screen();
  EXPECT_EQ(s.text_at(23, 1, 78).find("R e i s e b u e r o   S o n n e   G m b H"), 18u);
  EXPECT_EQ(s.text_at(16, 40, 23), " Version: 24.12.25 [V1]");
  EXPECT_EQ(s.text_at(14, 11, 9), "██       ");  // the block letters stay
  EXPECT_FALSE(s.contains("Reiseverwaltung im Mehrplatzbetrieb"));  // cleared after the wait
}

}  // namespace
}  // namespace pelora::core

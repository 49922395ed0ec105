// The settings menu: the year switch and the rollover into the next year
// (seeds, indexes, the stored year, the first booking number after it, a
// station killed in the middle), the ranges of the user's own settings,
// the supervisor-only items, the company-wide values written into every
// user record under one file lock or not at all, the mail password kept
// sealed, and the printer name that only the named user may change.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/booking_number.h"
#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/first_run.h"
#include "core/mail_secret.h"
#include "core/numbering.h"
#include "core/permissions.h"
#include "core/printers.h"
#include "office/settings_menu.h"
#include "core/startup.h"
#include "core/tables.h"
#include "office/session.h"
#include "office/year_rollover.h"
#include "../core/core_fixture.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/processes.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
using console::ScriptExhausted;
using testing::CoreStation;
using testing::OtherStation;

// The menu keys of the six items.
constexpr std::string_view kYear = "{Enter}", kColours = "{Down}{Enter}", kPrinter = "{Down*2}{Enter}",
                           kConstants = "{Down*3}{Enter}", kTone = "{Down*4}{Enter}", kMail = "{Down*5}{Enter}";

// The yearly tables of a year and their nineteen indexes.
std::vector<std::string> year_files(int year) {
  NameArgs args;
  args.year = year;
  std::vector<std::string> files;
  for (std::string_view t : {"PL_", "ST_", "RECH", "ABRA", "ABRV", "ABRS", "VERS"}) {
    const TableDef* def = find_table(t);
    files.push_back(*table_file_name(*def, args));
    for (const IndexDef& ix : def->indexes) files.push_back(*index_file_name(ix, args));
  }
  return files;
}

using pelora::testing::file_bytes;

// An office working in 2025 (the calendar says 2026): ANNA (supervisor,
// record 1) and BERT (no supervisor, record 2); the booking numbers of
// 2025 go up to 4711, the last invoice is 4705, the last agency, operator
// and insurance settlements 17, 9 and 230.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    office_ = std::make_unique<CoreStation>();
    testing::install_sample(office_->st, 2025);
    testing::edit_users(data(), [](db::WorkArea& u) {
      u.go_top();
      const std::string first(u.raw_record());
      ASSERT_TRUE(u.append_record(first));
      u.set_text("BENUTZER", "BERT");
      u.set_logical("SV", false);
      u.set_text("BC_HASH", "");
      u.commit();
    });
    fill(2025);
  }

  // Rows in the 2025 tables; the booking numbers out of order, so the
  // highest is found by the index, and a deleted line holds the highest.
  void fill(int year) {
    auto add = [&](std::string_view table, const std::vector<std::pair<std::string, double>>& rows, int deleted_row) {
      NameArgs args;
      args.year = year;
      OtherStation o(data());
      ASSERT_TRUE(o.areas.use(1, *table_file_name(*find_table(table), args), db::OpenMode::Exclusive));
      std::vector<std::string> idx;
      for (const IndexDef& ix : find_table(table)->indexes) idx.push_back(*index_file_name(ix, args));
      ASSERT_TRUE(o.areas.set_index(1, idx));
      db::WorkArea& a = o.areas.area(1);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(a.append_blank());
        a.set_num(rows[i].first, rows[i].second);
        if (static_cast<int>(i) == deleted_row) a.delete_record();
        a.commit();
      }
    };
    add("PL_", {{"BCH_NR", 4700}, {"BCH_NR", 4711}, {"BCH_NR", 4702}}, 1);
    add("RECH", {{"RECH_NR", 4711}, {"RECH_NR", 4705}}, -1);
    add("ABRA", {{"ABR_A_NR", 17}}, -1);
    add("ABRV", {{"ABR_V_NR", 12}, {"ABR_V_NR", 9}}, -1);
    add("ABRS", {{"ABR_S_NR", 230}}, 0);
  }

  fs::path data() const { return office_->st.paths.root() / "PLRDAT"; }

  // The names in the data directory, folders included.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(data())) names.insert(e.path().filename().string());
    return names;
  }

  // A workstation logged in as user `recno` working in 2025.
  std::unique_ptr<CoreStation> station(std::string_view script, std::uint32_t recno = 1) {
    auto cs = std::make_unique<CoreStation>(*office_, script);
    Station& st = cs->st;
    set_startup_globals(st);
    st.areas.set_default_mode(db::OpenMode::Shared);
    EXPECT_TRUE(st.use(4, "EINSTELL", db::OpenMode::Shared));
    db::WorkArea& u = st.areas.area(4);
    u.go_to(recno);
    st.g.P_BC_NR = recno;
    st.g.P_BENUTZER = std::string(u.text("BENUTZER"));
    st.g.P_JAHR = "2025";
    st.g.P_FARBEN = u.num("FARBEN");
    st.g.P_VERSION = "V1";
    set_year_names(st.g);
    set_user_names(st.g);
    st.hooks.prepare_year = prepare_data_files;
    st.areas.close_all();
    return cs;
  }

  // Runs the menu; false when it stopped waiting for a key the script lacks.
  static bool run(CoreStation& cs) {
    try {
      EINSTELL(cs.st);
      return true;
    } catch (const ScriptExhausted&) {
      cs.st.areas.close_all();
      return false;
    }
  }

  // A field of every user record, trimmed.
  std::vector<std::string> every_user(std::string_view field) {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "EINSTELL", db::OpenMode::Shared));
    db::WorkArea& u = o.areas.area(1);
    std::vector<std::string> v;
    for (u.go_top(); !u.eof(); u.skip(1)) v.emplace_back(text::alltrim(u.text(field)));
    return v;
  }

  // The one record of a new-year table: its number field and deletion mark.
  struct Seed {
    std::size_t records = 0;
    double number = 0;
    bool deleted = false;
    std::string remark;
  };
  Seed seed(const std::string& file, std::string_view field) {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, file, db::OpenMode::Shared)) << file;
    db::WorkArea& a = o.areas.area(1);
    Seed s;
    s.records = a.lastrec();
    a.go_top();
    if (!a.eof() && !field.empty()) {
      s.number = a.num(field);
      s.deleted = a.deleted();
      if (a.field_index("BEMERKUNG") >= 0) s.remark = text::alltrim(a.text("BEMERKUNG"));
    }
    return s;
  }

  // Every file of the year's tables and indexes is there, or none is.
  void expect_year_whole(int year, bool present) {
    for (const std::string& f : year_files(year)) EXPECT_EQ(fs::exists(data() / f), present) << f;
  }

  // The new year as the rollover from the fixture's 2025 makes it.
  void expect_2026_seeded(double booking_seed) {
    expect_year_whole(2026, true);
    const Seed pl = seed("PL_2026", "BCH_NR");
    EXPECT_EQ(pl.records, 1u);
    EXPECT_EQ(pl.number, booking_seed);
    EXPECT_TRUE(pl.deleted);
    EXPECT_EQ(pl.remark, "LOESCHEN");
    EXPECT_EQ(seed("ST_2026", "").records, 0u);
    EXPECT_EQ(seed("VERS2026", "").records, 0u);
    struct Case {
      const char* file;
      const char* field;
      double number;
    };
    for (const Case& c : {Case{"RECH2026", "RECH_NR", 4705}, Case{"ABRA2026", "ABR_A_NR", 17},
                          Case{"ABRV2026", "ABR_V_NR", 9}, Case{"ABRS2026", "ABR_S_NR", 1230}}) {
      const Seed s = seed(c.file, c.field);
      EXPECT_EQ(s.records, 1u) << c.file;
      EXPECT_EQ(s.number, c.number) << c.file;
      EXPECT_TRUE(s.deleted) << c.file;
    }
    EXPECT_FALSE(fs::exists(data() / rollover_folder_name(2026)));
  }

  // The booking number the first booking of 2026 draws.
  double first_booking_2026() {
    CoreStation cs(*office_, "");
    cs.st.g.P_JAHR = "2026";
    set_year_names(cs.st.g);
    cs.st.apply_directories();
    db::WorkArea* pl = open_table(cs.st, {"PL_"});
    EXPECT_NE(pl, nullptr);
    if (pl == nullptr) return 0;
    core::NumberDraw n = draw_booking_number(*pl);
    n.release();
    cs.st.areas.close_all();
    return n ? static_cast<double>(n.number()) : 0;
  }

  std::unique_ptr<CoreStation> office_;
};

// ---- The year ---------------------------------------------------------------------------------

TEST_F(SettingsTest, RolloverIntoTheNextYearSeedsIndexesStoresTheYearAndNumbersOn) {
  const std::map<std::string, std::string> old_year = [&] {
    std::map<std::string, std::string> m;
    for (const std::string& f : year_files(2025)) m[f] = file_bytes(data() / f);
    return m;
  }();
  const std::set<std::string> before = entries();
  auto cs = station(std::string(kYear) + "{Home}2026{Enter}{Esc}");
  ASSERT_TRUE(run(*cs));

  expect_2026_seeded(5711);
  // Nothing but the year's tables and indexes, the cash books the
  // preparation makes for it and the rollover's lock file.
  std::set<std::string> expected;
  for (const std::string& f : year_files(2026)) expected.insert(f);
  for (const char* book : {"BANK", "BAR_", "S_U_", "FPOS"})
    for (const char* ext : {".DBF", ".NTX"}) expected.insert(book + std::string("2026") + ext);
  expected.insert(std::string(kRolloverLockFile));
  std::set<std::string> added;
  for (const std::string& e : entries())
    if (!before.contains(e)) added.insert(e);
  EXPECT_EQ(added, expected);
  EXPECT_EQ(first_booking_2026(), 5712);
  EXPECT_EQ(every_user("JAHR"), (std::vector<std::string>{"2026", "2026"}));
  EXPECT_EQ(cs->st.g.P_JAHR, "2026");
  EXPECT_EQ(cs->st.g.P_PL, "PL_2026.DBF");
  EXPECT_TRUE(fs::exists(data() / "BANK2026.DBF"));  // the year's files were prepared
  EXPECT_EQ(cs->hs.screen().text_at(24, 75, 4), "2026");
  for (const auto& [file, bytes] : old_year) EXPECT_EQ(file_bytes(data() / file), bytes) << file;
  // A second station finds the year made and only switches.
  auto next = station(std::string(kYear) + "{Home}2026{Enter}{Esc}", 2);
  ASSERT_TRUE(run(*next));
  EXPECT_EQ(seed("PL_2026", "BCH_NR").records, 1u);
  EXPECT_EQ(next->st.g.P_JAHR, "2026");
}

TEST_F(SettingsTest, WithoutGapTheNewYearsBookingNumbersFollowDirectly) {
  auto cs = station(std::string(kYear) + "{Home}2026{Enter}{Esc}");
  cs->st.settings.put(kBookingNumbersWithoutGap, true);
  ASSERT_TRUE(run(*cs));
  expect_2026_seeded(4711);
  EXPECT_EQ(first_booking_2026(), 4712);
}

TEST(RolloverSeeds, OnlyBookingsAndInsuranceSettlementsJump) {
  const LastNumbers last{4711, 4705, 17, 9, 230};
  const RolloverSeeds gap = rollover_seeds(last, false), none = rollover_seeds(last, true);
  EXPECT_EQ(gap.booking, 5711);
  EXPECT_EQ(none.booking, 4711);
  for (const RolloverSeeds& s : {gap, none}) {
    EXPECT_EQ(s.invoice, 4705);
    EXPECT_EQ(s.agency, 17);
    EXPECT_EQ(s.operator_, 9);
    EXPECT_EQ(s.insurance, 1230);
  }
}

TEST_F(SettingsTest, AYearWithoutPassengerListIsRefusedAndNothingChanges) {
  // Two years on, and one year back: neither has a passenger list.
  for (std::string_view year : {"2027", "2024"}) {
    SCOPED_TRACE(year);
    auto cs = station(std::string(kYear) + "{Home}" + std::string(year) + "{Enter}");
    EXPECT_FALSE(run(*cs));
    EXPECT_SCREEN_CONTAINS(cs->hs, "PASSAGIERLISTE <PL_" + std::string(year) +
                                       ".DBF> existiert nicht ! Bitte eine Taste druecken !");
    EXPECT_EQ(cs->st.g.P_JAHR, "2025");
    EXPECT_EQ(every_user("JAHR"), (std::vector<std::string>{"2025", "2025"}));
    expect_year_whole(std::atoi(std::string(year).c_str()), false);
  }
  // Beyond next year the field does not let go.
  auto late = station(std::string(kYear) + "{Home}2028{Enter}");
  EXPECT_FALSE(run(*late));
  EXPECT_SCREEN_CONTAINS(late->hs, "PASSAGIERLISTE : PL 2028");
  expect_year_whole(2028, false);
  expect_year_whole(2027, false);
}

TEST_F(SettingsTest, SwitchingToAnExistingEarlierYearStoresItForEveryUser) {
  const InstallResult r = install_tables(office_->st, 2024, testing::sample_answers());
  ASSERT_TRUE(r.ok()) << r.error;
  auto cs = station(std::string(kYear) + "{Home}2024{Enter}{Esc}");
  ASSERT_TRUE(run(*cs));
  EXPECT_EQ(every_user("JAHR"), (std::vector<std::string>{"2024", "2024"}));
  EXPECT_EQ(cs->st.g.P_JAHR, "2024");
  EXPECT_EQ(cs->st.g.P_RECH, "RECH2024.DBF");
}

TEST_F(SettingsTest, ATableOfTheNewYearIsNeverReplaced) {
  const InstallResult r = install_tables(office_->st, 2024, testing::sample_answers());
  ASSERT_TRUE(r.ok()) << r.error;
  fs::copy_file(data() / "RECH2024.DBF", data() / "RECH2026.DBF");
  const std::string before = file_bytes(data() / "RECH2026.DBF");
  auto cs = station(std::string(kYear) + "{Home}2026{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Datei <RECH2026.DBF> existiert bereits ! Neues Jahr nicht angelegt !");
  EXPECT_EQ(file_bytes(data() / "RECH2026.DBF"), before);
  EXPECT_FALSE(fs::exists(data() / "PL_2026.DBF"));
  EXPECT_FALSE(fs::exists(data() / "ABRA2026.DBF"));
  EXPECT_EQ(every_user("JAHR"), (std::vector<std::string>{"2025", "2025"}));
}

TEST_F(SettingsTest, ASecondStationIsToldThatTheRolloverIsRunning) {
  SetupLock running(data(), kRolloverLockFile);
  ASSERT_TRUE(running.lock(false));
  auto cs = station(std::string(kYear) + "{Home}2026{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Jahreswechsel laeuft an einer anderen Station ! Bitte eine Taste druecken !");
  expect_year_whole(2026, false);
  EXPECT_EQ(cs->st.g.P_JAHR, "2025");
}

TEST_F(SettingsTest, TwoStationsRollingOverAtOnceMakeTheYearOnce) {
  // Each process tells by its exit code what its rollover did.
  auto station_rolls = [&](pelora::testing::Pipe& go) {
    return pelora::testing::spawn([&] {
      auto cs = station("");
      if (!open_tables(cs->st, {{"PL_"}, {"ST_"}, {"RECH"}, {"ABRA"}, {"ABRV"}, {"ABRS"}, {"VERS"}})) return 1;
      cs->st.areas.area(1).set_order(1);
      go.wait();
      return 10 + static_cast<int>(roll_over(cs->st, 2026).status);
    });
  };
  pelora::testing::Pipe go;
  const pid_t a = station_rolls(go), b = station_rolls(go);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  go.send();
  go.send();
  const int first = pelora::testing::exit_code(a), second = pelora::testing::exit_code(b);
  const int created = 10 + static_cast<int>(RolloverStatus::Created);
  const int running = 10 + static_cast<int>(RolloverStatus::Running);
  const int existed = 10 + static_cast<int>(RolloverStatus::Existed);
  EXPECT_TRUE((first == created) != (second == created)) << first << " " << second;
  for (int code : {first, second}) EXPECT_TRUE(code == created || code == running || code == existed) << code;
  expect_2026_seeded(5711);
}

TEST_F(SettingsTest, ARolloverKilledAtAnyStepLeavesTheOldYearAndTheNewOneWholeOrAbsent) {
  const std::map<std::string, std::string> old_year = [&] {
    std::map<std::string, std::string> m;
    for (const std::string& f : year_files(2025)) m[f] = file_bytes(data() / f);
    return m;
  }();
  // The rollover with the working year's tables open, as the year item runs it.
  auto roll = [&](const RolloverCheckpoint& cp) {
    auto cs = station("");
    if (!open_tables(cs->st, {{"PL_"}, {"ST_"}, {"RECH"}, {"ABRA"}, {"ABRV"}, {"ABRS"}, {"VERS"}})) return RolloverResult{};
    cs->st.areas.area(1).set_order(1);
    return roll_over(cs->st, 2026, cp);
  };
  // Killed after the first step, after the second, ... until the rollover
  // runs through: seven tables built, the ready mark, 26 files renamed.
  std::size_t kill_at = 0;
  for (;; ++kill_at) {
    SCOPED_TRACE("killed after step " + std::to_string(kill_at + 1));
    const pid_t pid = pelora::testing::spawn([&] {
      std::size_t passed = 0;
      const RolloverResult r = roll([&](std::string_view) {
        if (passed++ == kill_at) ::raise(SIGKILL);
      });
      return r.status == RolloverStatus::Created ? 0 : 1;
    });
    ASSERT_GT(pid, 0);
    const int code = pelora::testing::exit_code(pid);
    if (code == 0) break;
    ASSERT_EQ(code, -SIGKILL);
    for (const auto& [file, bytes] : old_year) EXPECT_EQ(file_bytes(data() / file), bytes) << file;
    if (fs::exists(data() / "PL_2026.DBF")) expect_year_whole(2026, true);
    // The next rollover finishes the year (or finds it finished).
    const RolloverResult again = roll({});
    EXPECT_TRUE(again.status == RolloverStatus::Created || again.status == RolloverStatus::Existed)
        << static_cast<int>(again.status) << again.file;
    expect_2026_seeded(5711);
    for (const std::string& f : year_files(2026)) fs::remove(data() / f);
  }
  EXPECT_EQ(kill_at, 7u + 1u + 26u);
  expect_2026_seeded(5711);
}

TEST_F(SettingsTest, WhatAKilledRolloverLeftGoesOnceTheYearIsThereButAReadyFolderWaitsForIt) {
  const fs::path folder = data() / rollover_folder_name(2026);
  // A rollover killed after `step`, as the year item runs it.
  auto killed_after = [&](std::string_view step) {
    const pid_t pid = pelora::testing::spawn([&] {
      auto cs = station("");
      if (!open_tables(cs->st, {{"PL_"}, {"ST_"}, {"RECH"}, {"ABRA"}, {"ABRV"}, {"ABRS"}, {"VERS"}})) return 1;
      cs->st.areas.area(1).set_order(1);
      roll_over(cs->st, 2026, [&](std::string_view passed) {
        if (passed == step) ::raise(SIGKILL);
      });
      return 2;
    });
    ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
    ASSERT_TRUE(fs::exists(folder));
  };
  auto start_station = [&] {
    CoreStation cs(*office_, "{Esc}x");
    EXPECT_EQ(PELORA(cs.st), 0);
  };
  auto forget_2026 = [&] {
    fs::remove_all(folder);
    for (const std::string& f : year_files(2026)) fs::remove(data() / f);
  };
  struct Case {
    std::string_view step;
    bool folder_stays;  // at the next start
  } cases[] = {
      {"built PL_", false},           // never ready: of no use
      {"ready", true},                // ready, the year not yet in: the next rollover needs it
      {"moved PL_2026.DBF", false},   // the year is in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    killed_after(c.step);
    start_station();
    EXPECT_EQ(fs::exists(folder), c.folder_stays);
    forget_2026();
  }
  // Killed after its last rename, the year is there: a station that then
  // switches to it leaves no folder behind either.
  killed_after("moved PL_2026.DBF");
  auto next = station(std::string(kYear) + "{Home}2026{Enter}{Esc}", 2);
  ASSERT_TRUE(run(*next));
  EXPECT_EQ(next->st.g.P_JAHR, "2026");
  expect_2026_seeded(5711);
  EXPECT_FALSE(fs::exists(folder));
}

// A station stopped while it makes the new year's cash books (the files
// may grow no further: the write of the bank book ends the process) leaves
// the book it was writing under its temporary name. The next start removes
// it, and so the next station makes the book.
TEST_F(SettingsTest, ACashBookAStationWasMakingWhenItStoppedGoesAtTheNextStart) {
  const auto leftovers = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(data())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("BANK2026", 0) == 0 && n != "BANK2026.DBF" && n != "BANK2026.NTX") names.insert(n);
    }
    return names;
  };
  const pid_t pid = pelora::testing::spawn([&] {
    auto cs = station(std::string(kYear) + "{Home}2026{Enter}{Esc}");
    cs->st.hooks.prepare_year = [](Station& st) {
      PLRDAT_P(st);
      const rlimit no_core{0, 0}, tiny{16, RLIM_INFINITY};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::setrlimit(RLIMIT_FSIZE, &tiny);
      PLRDAT_X(st);
    };
    run(*cs);
    return 0;
  });
  ASSERT_GT(pid, 0);
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGXFSZ);
  ASSERT_TRUE(fs::exists(data() / "PL_2026.DBF")) << "the rollover itself was done";
  EXPECT_FALSE(fs::exists(data() / "BANK2026.DBF"));
  ASSERT_EQ(leftovers().size(), 1u) << "stopped while writing the bank book";

  {
    CoreStation cs(*office_, "{Esc}x");
    EXPECT_EQ(PELORA(cs.st), 0);
  }
  EXPECT_EQ(leftovers(), std::set<std::string>{});
  auto next = station(std::string(kYear) + "{Home}2026{Enter}{Esc}", 2);
  ASSERT_TRUE(run(*next));
  EXPECT_EQ(next->st.g.P_JAHR, "2026");
  EXPECT_TRUE(fs::exists(data() / "BANK2026.DBF"));
  EXPECT_EQ(leftovers(), std::set<std::string>{});
}

// Every file the program writes whole is written under a marked temporary
// name, in whichever folder of the tree: what a stopped writer left goes at
// the next start, what a running one (of this machine or another) is
// writing stays.
TEST_F(SettingsTest, TheStartClearsWhatStoppedWritersLeftInTheTreeButNotWhatOneStillWrites) {
  const fs::path root = office_->st.paths.root();
  const fs::path stopped[] = {root / "PELORA.KEY", root / "PLRTXT" / "BRIEF", root / "PLRFAX" / "F_1.FAX",
                              root / "PLRDAT.BAK" / "SICHERUNG.MAN.neu"};
  for (const fs::path& target : stopped) {
    const pid_t pid = pelora::testing::spawn([&] {
      sys::MarkedTemp t(target);
      if (!t || t.write("halb")) return 1;
      ::raise(SIGKILL);
      return 2;
    });
    ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL) << target;
  }
  pelora::testing::Pipe ready, done;
  const pid_t live = pelora::testing::spawn([&] {
    sys::MarkedTemp t(root / "PLRPDF" / "P_1_X.PDF");
    if (!t) return 1;
    ready.send();
    done.wait();
    return t.put_in_place() ? 2 : 0;
  });
  ASSERT_EQ(ready.wait(), 'x');
  const auto temporaries = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (sys::is_temporary_name(e.path().filename().string()))
        names.insert(fs::relative(e.path(), root).parent_path().string());
    return names;
  };
  ASSERT_EQ(temporaries(), (std::set<std::string>{"", "PLRTXT", "PLRFAX", "PLRDAT.BAK", "PLRPDF"}));
  {
    CoreStation cs(*office_, "{Esc}x");
    EXPECT_EQ(PELORA(cs.st), 0);
  }
  EXPECT_EQ(temporaries(), std::set<std::string>{"PLRPDF"});
  done.send();
  EXPECT_EQ(pelora::testing::exit_code(live), 0);
  EXPECT_TRUE(fs::exists(root / "PLRPDF" / "P_1_X.PDF"));
  EXPECT_EQ(temporaries(), std::set<std::string>{});
}

// ---- The user's own settings -------------------------------------------------------------------

TEST_F(SettingsTest, ColourSchemeAcceptsOneToSix) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  for (const Case& c : {Case{"7", false}, Case{"0", false}, Case{"6", true}}) {
    SCOPED_TRACE(c.typed);
    auto cs = station(std::string(kColours) + c.typed + "{Enter}");
    EXPECT_FALSE(run(*cs));
    // Refused: still in the field; taken: the box is gone and the menu waits.
    EXPECT_EQ(cs->hs.screen().contains("FARBPALETTE"), !c.accepted) << cs->hs.screen().dump();
    EXPECT_EQ(every_user("FARBEN")[0], c.accepted ? "6" : "3");
    EXPECT_EQ(cs->st.g.P_FARBEN, c.accepted ? 6 : 3);
  }
}

TEST_F(SettingsTest, PrintRowsStayInTheirRanges) {
  // Zeilen: the address row, then the title, footnote and information rows.
  const std::string rows = std::string(kPrinter) + "{Down*2}{Enter}";
  struct Case {
    std::string keys;   // after the menu
    bool accepted;      // the form let go of the value
    const char* field;
    const char* stored;  // what the record holds afterwards
  };
  const Case cases[] = {
      {"06{Enter}", false, "ADR_Z", ""},      {"15{Enter}", false, "ADR_Z", ""},
      {"{Enter}21{Enter}", false, "KOPF_Z", ""}, {"{Enter}{Enter}66{Enter}", false, "FUSS_Z", ""},
      {"{Enter*3}111{Enter}", false, "INFO_S", ""},
      {"14{Enter}30{Enter}65{Enter}110{Enter}", true, "INFO_S", "110"},
      {"07{Enter}22{Enter}50{Enter}0{Enter}", true, "ADR_Z", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::vector<std::string> before = every_user(c.field);
    auto cs = station(rows + c.keys);
    EXPECT_FALSE(run(*cs));
    EXPECT_EQ(cs->hs.screen().contains("ADR-ZEILE"), !c.accepted) << cs->hs.screen().dump();
    EXPECT_EQ(every_user(c.field)[0], c.accepted ? std::string(c.stored) : before[0]);
  }
}

TEST_F(SettingsTest, PrinterChoiceStoresTheUsersPrinterAndLoadsItsCodesAtOnce) {
  // The second printer type of the list.
  auto cs = station(std::string(kPrinter) + "{Enter}{Down}{Enter}{Esc}");
  ASSERT_TRUE(run(*cs));
  EXPECT_EQ(every_user("PRT"), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(cs->st.g.P_PRT, 2);
  const std::string_view bold = shipped_printers()[1].fett_ein;
  EXPECT_EQ(cs->st.g.P_FETT_EIN, bold);
  EXPECT_FALSE(bold.empty());
}

TEST_F(SettingsTest, AWarningToneOnlyJOrN) {
  auto cs = station(std::string(kTone) + "X{Enter}J{Enter}{Esc}");
  ASSERT_TRUE(run(*cs));
  EXPECT_EQ(every_user("TON")[0], "T");
  EXPECT_NE(every_user("TON")[1], "T");
  EXPECT_TRUE(cs->st.g.P_TON);
}

// A blank tone flag (an older file) shows as "N": the answer is stored as
// typed, "N" over the blank included.
TEST_F(SettingsTest, ABlankWarningToneIsStoredAsAnswered) {
  for (const auto& [typed, stored] : {std::pair{"N", "F"}, std::pair{"J", "T"}}) {
    SCOPED_TRACE(typed);
    testing::edit_users(data(), [](db::WorkArea& u) {
      u.go_top();
      u.set_raw(u.field("TON"), " ");
      u.commit();
    });
    ASSERT_EQ(every_user("TON")[0], "");
    auto cs = station(std::string(kTone) + typed + "{Enter}{Esc}");
    ASSERT_TRUE(run(*cs));
    EXPECT_EQ(every_user("TON")[0], stored);
    EXPECT_EQ(cs->st.g.P_TON, std::string(stored) == "T");
  }
}

TEST_F(SettingsTest, AUserWhoseRecordIsGoneHasNoAccess) {
  testing::edit_users(data(), [](db::WorkArea& u) {
    u.go_to(2);
    u.delete_record();
    u.commit();
  });
  auto cs = station("", 2);
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Kein Zugang ! Bitte eine Taste druecken !");
}

// ---- Company-wide values -------------------------------------------------------------------------

TEST_F(SettingsTest, ConstantsAndMailOnlyForTheSupervisor) {
  for (std::string_view item : {kConstants, kMail}) {
    auto bert = station(item, 2);
    EXPECT_FALSE(run(*bert));
    EXPECT_FALSE(bert->hs.screen().contains("MwSt")) << bert->hs.screen().dump();
    EXPECT_FALSE(bert->hs.screen().contains("Mail-App.")) << bert->hs.screen().dump();
    auto anna = station(item, 1);
    EXPECT_FALSE(run(*anna));
    EXPECT_TRUE(anna->hs.screen().contains(item == kConstants ? "MwSt" : "Mail-App.")) << anna->hs.screen().dump();
  }
}

TEST_F(SettingsTest, ConstantsGoIntoEveryRecordUnderOneLockOrIntoNone) {
  const std::vector<std::string> before = every_user("MWST");
  ASSERT_NE(before[0], "7.50");
  // Another station holds BERT's record: the file lock is refused, and
  // ANNA's record is not written either.
  {
    OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Shared));
    db::RecordLock held(other.areas.area(1), 2);
    ASSERT_TRUE(held);
    auto refused = station(std::string(kConstants) + "7.50{Enter*4}");
    EXPECT_FALSE(run(*refused));
    EXPECT_SCREEN_CONTAINS(refused->hs, "Einstellung nicht gespeichert ! Bitte eine Taste druecken !");
    EXPECT_EQ(every_user("MWST"), before);
    EXPECT_NE(refused->st.g.P_MWST, 7.5);
  }
  auto cs = station(std::string(kConstants) + "7.50{Enter}DE123{Enter*3}{Esc}");
  ASSERT_TRUE(run(*cs));
  EXPECT_EQ(every_user("MWST"), (std::vector<std::string>{"7.50", "7.50"}));
  EXPECT_EQ(every_user("STEUER_NR"), (std::vector<std::string>{"DE123", "DE123"}));
  EXPECT_EQ(cs->st.g.P_MWST, 7.5);
  EXPECT_EQ(text::rtrim(cs->st.g.P_STEUER_NR), "DE123");
}

TEST_F(SettingsTest, TheOwnAgencyIsFixedInVariantA) {
  testing::edit_users(data(), [](db::WorkArea& u) {
    for (u.go_top(); !u.eof(); u.skip(1)) u.set_text("AGT_NR", "042");
    u.commit();
  });
  // Variant "A": the field shows "001" and is passed by; it is stored with
  // the other constants.
  auto a = station(std::string(kConstants) + "7.50{Enter*3}{Esc}");
  a->st.g.P_VERSION = "A";
  ASSERT_TRUE(run(*a));
  EXPECT_EQ(every_user("AGT_NR"), (std::vector<std::string>{"001", "001"}));
  EXPECT_EQ(a->st.g.P_AGT, "001");
  // Elsewhere it is typed.
  auto v1 = station(std::string(kConstants) + "{Enter*3}077{Enter}{Esc}");
  ASSERT_TRUE(run(*v1));
  EXPECT_EQ(every_user("AGT_NR"), (std::vector<std::string>{"077", "077"}));
}

TEST_F(SettingsTest, TheMailPasswordIsStoredSealedAndNeverShown) {
  // Mail-App., server, port, protocol, SPA, user, then the password.
  const std::string to_password = std::string(kMail) + "{Enter*6}";
  auto cs = station(to_password + "Streng-7{Enter}{Enter}{Enter}{Esc}");
  ASSERT_TRUE(run(*cs));
  const std::vector<std::string> stored = every_user("M_PASS");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_TRUE(is_sealed_password(stored[0])) << stored[0];
  EXPECT_EQ(open_mail_password(office_->st.paths.root(), stored[0]).value, "Streng-7");

  // The form shows no password, and passing its field keeps the stored one.
  auto shown = station(std::string(kMail));
  EXPECT_FALSE(run(*shown));
  EXPECT_SCREEN_CONTAINS(shown->hs, "PW :");
  EXPECT_FALSE(shown->hs.screen().contains("Streng")) << shown->hs.screen().dump();
  auto pass = station(std::string(kMail) + "{Enter*4}X{Enter*5}{Esc}");
  ASSERT_TRUE(run(*pass));
  EXPECT_EQ(every_user("M_AUTH"), (std::vector<std::string>{"X", "X"}));
  EXPECT_EQ(open_mail_password(office_->st.paths.root(), every_user("M_PASS")[1]).value, "Streng-7");
  for (const auto& f : fs::directory_iterator(data()))
    EXPECT_EQ(file_bytes(f.path()).find("Streng-7"), std::string::npos) << f.path();
}

// ---- Printer codes ------------------------------------------------------------------------------

TEST_F(SettingsTest, OnlyTheRawEditUserRenamesAPrinter) {
  const std::string name(text::rtrim(shipped_printers()[1].name));
  auto printer_2 = [&](std::string_view field) {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "DRUCKER", db::OpenMode::Shared));
    o.areas.area(1).go_to(2);
    return std::string(text::rtrim(o.areas.area(1).text(field)));
  };
  for (bool privileged : {false, true}) {
    SCOPED_TRACE(privileged);
    auto cs = station("{Ctrl+Y}chr(7){PgDn}");
    if (privileged) cs->st.settings.put(kRawEditUser.def(), "ANNA");
    ASSERT_TRUE(cs->st.use(8, "DRUCKER", db::OpenMode::Shared));
    cs->st.areas.area(8).go_to(2);
    PRT_CODE(cs->st);
    cs->st.areas.close_all();
    if (privileged) {
      EXPECT_EQ(printer_2("DRUCKER"), "CHR(7)");
    } else {
      // The keys went into the first code field; the name stayed.
      EXPECT_EQ(printer_2("DRUCKER"), name);
      EXPECT_EQ(printer_2("INIT"), "chr(7)");
    }
  }
  // What the form shows while it waits (F12 takes a picture of it).
  auto shown = [&](std::string_view keys) {
    auto cs = station(keys);
    std::string picture;
    cs->hs.console.bind_hot_key(console::key::kF12, [&] { picture = cs->hs.screen().dump(); });
    EXPECT_TRUE(cs->st.use(8, "DRUCKER", db::OpenMode::Shared));
    cs->st.areas.area(8).go_to(3);
    PRT_CODE(cs->st);
    cs->st.areas.close_all();
    return picture;
  };
  // Others see the name as text on the first row.
  const std::string name_3(text::rtrim(shipped_printers()[2].name));
  EXPECT_NE(shown("{F12}{Esc}").find("DRUCKER   : " + name_3), std::string::npos);
  // A code that gives no control string is refused where it is typed.
  EXPECT_NE(shown("{Ctrl+Y}chr({PgDn}{F12}{Esc}{Esc}").find("Drucker-Code ungueltig !"), std::string::npos);
  EXPECT_EQ(printer_2("DRUCKER"), "CHR(7)");
}

}  // namespace
}  // namespace pelora::core

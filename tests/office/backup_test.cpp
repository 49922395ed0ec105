/*
 * Tests the backup, restore and archive routines against a sample installation of year 2026.
 * Folders are compared as maps from file name to size and checksum, so each test states what must
 * be left behind by comparing snapshots taken before and after. Other stations are simulated in
 * two ways: a second station in the same process opens the same tables, or a child process linked
 * by pipes appends lines, holds a login, or runs a restore that dies at a chosen step. Refusal
 * cases check both the returned status and that the folders stayed as they were.
 */
#include "office/backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "office/archiv.h"
#include "core/codes.h"
#include "core/company_settings.h"
#include "core/globals.h"
#include "office/settings_tool.h"
#include "../core/core_fixture.h"
#include "support/files.h"
#include "support/processes.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;

const std::vector<std::string> kPlIndexes = {"PL_B2026", "PL_N2026", "PL_T2026", "PL_H2026",
                                             "PL_R2026", "PL_V2026", "PL_O2026"};

// What a folder holds: file name -> size and checksum.
std::map<std::string, sys::FileSum> contents(const fs::path& dir) {
  // Only regular files are listed, so the ERSETZT subfolder never shows in a data snapshot. A
  // folder that does not exist gives an empty map.
  std::map<std::string, sys::FileSum> m;
  if (!fs::exists(dir)) return m;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::error_code ec;
    m[e.path().filename().string()] = *sys::file_sum(e.path(), ec);
  }
  return m;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> v;
  // The map is ordered by name, so the vector comes out sorted, which the exact list comparisons
  // in the archive test rely on.
  for (const auto& [n, s] : contents(dir)) v.push_back(n);
  return v;
}

// A separate station opens PL_2026 exclusively with all seven indexes, so the indexes follow the
// new record. Closing everything frees the table again. A failed assertion here ends only this
// helper, not the calling test.
void append_line(const fs::path& data, double bch_nr, std::string_view name) {
  testing::OtherStation o(data);
  ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  ASSERT_TRUE(o.areas.set_index(1, kPlIndexes));
  db::WorkArea& a = o.areas.area(1);
  ASSERT_TRUE(a.append_blank());
  a.set_num("BCH_NR", bch_nr);
  a.set_text("NAME", name);
  a.commit();
  o.areas.close_all();
}

// The installed year 2026 with a few passenger lines.
class BackupTest : public ::testing::Test {
 protected:
  // Each test starts from year 2026 with German texts, the year's file names derived from P_JAHR,
  // and three passenger lines numbered 1 to 3.
  void SetUp() override {
    testing::install_sample(st(), 2026);
    st().g.P_JAHR = "2026";
    st().g.P_LANG = "DE";
    set_year_names(st().g);
    for (int i = 1; i <= 3; ++i) append_line(data(), i, "KUNDE");
  }

  Station& st() { return cs.st; }
  fs::path data() const { return cs.st.data_dir(); }
  fs::path bak() const { return *cs.st.path_of(cs.st.g.P_BAK); }
  fs::path arc() const { return *cs.st.path_of(cs.st.g.P_ARC); }
  std::vector<std::string> data_names() const { return names_in(data()); }

  testing::CoreStation cs;
};

// The year is read from the four digits right before the extension, or at the end of a name
// without one. So A2002028.DBF belongs to 2028, and X2024A.DBF to no year because a letter follows
// the digits.
TEST(FileNames, YearByTheDigitsBeforeTheExtension) {
  struct Case {
    const char* name;
    const char* year;
    bool belongs;
  } cases[] = {
      {"PL_2024.DBF", "2024", true},  {"PL_B2024.NTX", "2024", true}, {"RECH2024.DBF", "2024", true},
      {"A2002028.DBF", "2002", false},  // agency 200, year 2028
      {"A2002028.DBF", "2028", true},  {"PL_2024", "2024", true},     {"X2024A.DBF", "2024", false},
      {"2024.DBF", "2024", true},      {"DATEN.DBF", "2024", false},  {"PL_2024.DBF", "2025", false},
  };
  for (const Case& c : cases) EXPECT_EQ(belongs_to_year(c.name, c.year), c.belongs) << c.name << " " << c.year;
  // The listing table in either case, the journal, the manifest and scratch names ending in .neu,
  // .rst or .tmp4711 are excluded. Ordinary table names such as TMP.DBF are included.
  for (const char* n : {"DATEN.DBF", "daten.dbf", "RUECKHOL.JNL", "SICHERUNG.MAN", "PL_2026.DBF.neu",
                        "PL_2026.DBF.rst", "PL_2026.DBF.tmp4711"})
    EXPECT_FALSE(is_backed_up_file(n)) << n;
  EXPECT_TRUE(is_backed_up_file("PL_2026.DBF"));
  EXPECT_TRUE(is_backed_up_file("TMP.DBF"));
}

TEST(Manifest, ReadsBackWhatWasWrittenAndRejectsACutText) {
  // A file name containing a blank must survive the round trip, and the order of the files is
  // kept.
  Manifest m{"2026", "15.12.2026", "10:30:00", {{"PL_2026.DBF", {1234, 0xfeedbeef}}, {"A B.TXT", {0, 1}}}};
  const std::string text = manifest_text(m);
  const std::optional<Manifest> back = parse_manifest(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->year, "2026");
  ASSERT_EQ(back->files.size(), 2u);
  EXPECT_EQ(back->files[1].name, "A B.TXT");
  EXPECT_EQ(back->files[0].sum, (sys::FileSum{1234, 0xfeedbeef}));
  EXPECT_FALSE(parse_manifest(text.substr(0, text.size() - 5)));  // no end line
  EXPECT_FALSE(parse_manifest("PELORA-SICHERUNG 1\nJAHR 2026\nDATEI xx 1 ../X\nENDE\n"));
}

// Each backup after the first writes its copies over the files the one
// before replaced (longer or shorter than the new copies); a leftover of a
// table that is no longer backed up goes.
TEST_F(BackupTest, BackupCopiesEveryFileButTheListingWithAManifest) {
  // This leftover scratch copy belongs to a table that no longer exists in the data directory.
  fs::create_directories(bak());
  std::ofstream(bak() / "ALT.DBF.neu") << "copy of a table since deleted";
  for (int round = 0; round < 3; ++round) {
    // Round 1 makes the passenger list longer and NOTIZ.TXT shorter than round 0's copies. Copies
    // are thus written over files both larger and smaller than themselves, and round 2 repeats
    // round 1's contents.
    if (round == 1) append_line(data(), 9, "LAENGER");
    std::ofstream(data() / "NOTIZ.TXT", std::ios::binary | std::ios::trunc)
        << (round == 0 ? std::string(300000, 'n') : std::string("kurz"));
    // The names include DATEN.DBF. It is dropped from the live side below because the listing
    // table is not copied.
    const FileOpResult r = backup_files(st(), data_names());
    ASSERT_TRUE(r.ok()) << r.file;
    std::map<std::string, sys::FileSum> live = contents(data());
    live.erase("DATEN.DBF");
    std::map<std::string, sys::FileSum> copied = contents(bak());
    EXPECT_EQ(copied.count("SICHERUNG.MAN"), 1u);
    copied.erase("SICHERUNG.MAN");
    // Scratch files kept for the next backup are left out. What remains must match the data
    // directory by size and checksum.
    std::erase_if(copied, [](const auto& f) { return is_backup_scratch(f.first); });
    EXPECT_EQ(copied, live) << round;
    EXPECT_TRUE(verify_backup(st()).ok()) << round;
  }
  EXPECT_FALSE(fs::exists(bak() / "ALT.DBF.neu"));
  // The reminder at program end reads the passenger list's copy.
  EXPECT_TRUE(fs::exists(bak() / "PL_2026.DBF"));
}

// A station appends passenger lines without pause while the backup runs:
// every copied table agrees with its indexes and with the manifest.
TEST_F(BackupTest, BackupWhileAnotherProcessAppends) {
  pelora::testing::Pipe stop, started;
  const fs::path dir = data();
  // Exit codes 2 and 3 tell a failed open or index set-up apart from a normal end.
  const pid_t writer = pelora::testing::spawn([&] {
    testing::RealClockStation o(dir);
    if (!o.areas.use(1, "PL_2026", db::OpenMode::Shared)) return 2;
    if (!o.areas.set_index(1, kPlIndexes)) return 3;
    db::WorkArea& a = o.areas.area(1);
    int n = 100;
    bool told = false;
    while (!stop.ready()) {
      try {
        if (a.append_blank()) {
          a.set_num("BCH_NR", ++n);
          a.set_text("NAME", "SCHREIBER");
          a.commit();
          a.unlock();
          // Numbers start at 101, so started is sent after the 51st append. The backup thus begins
          // while the writer is well under way.
          if (!told && n > 150) {
            started.send();
            told = true;
          }
        }
      } catch (const db::DbError&) {
        // the backup took the file lock between append and commit
      }
    }
    return 0;
  });
  ASSERT_GT(writer, 0);
  started.wait();
  FileOpHooks hooks;
  // The pause really sleeps, so the backup's lock retries take wall time while the writer keeps
  // appending.
  hooks.lock_wait = db::WaitPolicy::retries(400, 5);
  hooks.lock_wait.pause = [](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
  };
  const FileOpResult r = backup_files(st(), data_names(), hooks);
  stop.send();
  EXPECT_EQ(pelora::testing::exit_code(writer), 0);
  ASSERT_TRUE(r.ok()) << r.file;
  EXPECT_TRUE(verify_backup(st()).ok());
  // Each of the seven copied index files is checked against the copied passenger list.
  for (const std::string& ix : kPlIndexes) EXPECT_NTX_OK(bak() / "PL_2026.DBF", bak() / (ix + ".NTX"));
}

TEST_F(BackupTest, BackupRefusedLeavesThePreviousBackupWhole) {
  ASSERT_TRUE(backup_files(st(), data_names()).ok());
  // Both refusals below must leave this snapshot identical, manifest included.
  const auto before = contents(bak());
  append_line(data(), 9, "NEU");
  // Another station holds a record of the passenger list locked.
  testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Shared));
  ASSERT_TRUE(o.areas.area(1).lock_record(1));
  FileOpHooks hooks;
  // A single attempt, so the locked record refuses the backup at once.
  hooks.lock_wait = db::WaitPolicy::once();
  FileOpResult r = backup_files(st(), data_names(), hooks);
  EXPECT_EQ(r.status, FileOpStatus::LockRefused);
  EXPECT_EQ(r.file, "PL_2026.DBF");
  EXPECT_EQ(contents(bak()), before);
  // ... and while it holds the table exclusively.
  o.areas.close_all();
  ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  r = backup_files(st(), data_names(), hooks);
  EXPECT_EQ(r.status, FileOpStatus::InUse);
  EXPECT_EQ(r.file, "PL_2026.DBF");
  EXPECT_EQ(contents(bak()), before);
}

TEST_F(BackupTest, RestorePutsTheBackupBackAndKeepsTheReplacedFilesUntilTheNextBackup) {
  ASSERT_TRUE(backup_files(st(), data_names()).ok());
  auto backed = contents(bak());
  // The manifest is not restored into the data directory, so it is left out of the expected files.
  backed.erase("SICHERUNG.MAN");
  const auto live_before = contents(data());
  // The data now differ from the backup by one line, so the restore has something to replace.
  append_line(data(), 9, "SPAETER");
  const auto changed = contents(data());
  const FileOpResult r = restore_backup(st());
  ASSERT_TRUE(r.ok()) << r.file;
  auto now = contents(data());
  now.erase("DATEN.DBF");
  EXPECT_EQ(now, backed);
  const fs::path aside = data() / "ERSETZT";
  // The replaced passenger list, including the later line, is kept in ERSETZT unchanged.
  EXPECT_EQ(contents(aside).at("PL_2026.DBF"), changed.at("PL_2026.DBF"));
  EXPECT_FALSE(fs::exists(data() / "RUECKHOL.JNL"));
  ASSERT_TRUE(backup_files(st(), data_names()).ok());
  // The next backup clears the kept files.
  EXPECT_TRUE(contents(aside).empty());
  (void)live_before;
}

// Every refusal leaves the data directory exactly as it was.
TEST_F(BackupTest, RestoreRefusalsTouchNothing) {
  ASSERT_TRUE(backup_files(st(), data_names()).ok());
  append_line(data(), 9, "SPAETER");
  struct Case {
    const char* what;
    std::function<std::function<void()>()> arrange;  // returns the undo
    FileOpStatus status;
  };
  // This lives outside the cases so the other station's table stays open through the restore and
  // closes only in the undo.
  std::optional<testing::OtherStation> other;
  // Each case breaks one precondition and returns the undo that puts it back, so the next case
  // starts from a valid backup again.
  const Case cases[] = {
      {"another year's backup",
       [&] {
         st().g.P_JAHR = "2027";
         return std::function<void()>([&] { st().g.P_JAHR = "2026"; });
       },
       FileOpStatus::OtherYear},
      {"a copy changed after the backup",
       [&] {
         const std::string keep = pelora::testing::file_bytes(bak() / "PL_2026.DBF");
         std::string bad = keep;
         // Flipping one bit keeps the size and changes only the checksum.
         bad[bad.size() - 2] ^= 1;
         std::ofstream(bak() / "PL_2026.DBF", std::ios::binary) << bad;
         // keep is captured by value because it is local to the arrange lambda, which has already
         // returned when the undo runs.
         return std::function<void()>([&, keep] { std::ofstream(bak() / "PL_2026.DBF", std::ios::binary) << keep; });
       },
       FileOpStatus::Changed},
      {"a table open at another station",
       [&] {
         other.emplace(data());
         EXPECT_TRUE(other->areas.use(1, "AGT", db::OpenMode::Shared));
         return std::function<void()>([&] { other.reset(); });
       },
       FileOpStatus::InUse},
      {"no manifest",
       [&] {
         fs::rename(bak() / "SICHERUNG.MAN", bak() / "X.MAN");
         return std::function<void()>([&] { fs::rename(bak() / "X.MAN", bak() / "SICHERUNG.MAN"); });
       },
       FileOpStatus::NoBackup},
  };
  for (const Case& c : cases) {
    const auto before = contents(data());
    const std::function<void()> undo = c.arrange();
    const FileOpResult r = restore_backup(st());
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(contents(data()), before) << c.what;
    undo();
  }
  // Another station logged in (a process of its own).
  pelora::testing::Pipe in, out;
  // The child holds a login presence until told to finish. The restore is refused while the child
  // lives and succeeds once it has exited.
  const pid_t logged_in = pelora::testing::spawn([&] {
    testing::CoreStation other_station(cs, "");
    const LoginPresence presence(other_station.st);
    out.send();
    in.wait();
    return 0;
  });
  ASSERT_GT(logged_in, 0);
  out.wait();
  const auto before = contents(data());
  EXPECT_EQ(restore_backup(st()).status, FileOpStatus::OthersLoggedIn);
  EXPECT_EQ(contents(data()), before);
  in.send();
  EXPECT_EQ(pelora::testing::exit_code(logged_in), 0);
  EXPECT_TRUE(restore_backup(st()).ok());
}

// A restore killed at each step: the data directory holds either the old
// files (killed before the journal) or, after the next start, the backup.
TEST_F(BackupTest, RestoreKilledDuringTheSwapIsFinishedAtTheNextStart) {
  ASSERT_TRUE(backup_files(st(), data_names()).ok());
  auto backed = contents(bak());
  backed.erase("SICHERUNG.MAN");
  append_line(data(), 9, "SPAETER");
  // Killed at the second copy, the restore has written no journal yet, so the old files stay.
  // Killed after the journal or during the swap, at its first or fifth call, the next start must
  // complete the restore.
  struct Case {
    RestoreStep step;
    int nth;  // the how-many-th call of that step
    bool restored;
  } cases[] = {{RestoreStep::Copied, 2, false},
               {RestoreStep::JournalWritten, 1, true},
               {RestoreStep::Swapped, 1, true},
               {RestoreStep::Swapped, 5, true}};
  for (const Case& c : cases) {
    auto live = contents(data());
    live.erase("DATEN.DBF");
    // The hook leaves through _exit, skipping all cleanup as a killed process would. Returning 1
    // means the step was never reached, which fails the exit code check.
    const pid_t child = pelora::testing::spawn([&] {
      int seen = 0;
      FileOpHooks hooks;
      hooks.step = [&](RestoreStep s, std::string_view) {
        if (s == c.step && ++seen == c.nth) ::_exit(0);
      };
      restore_backup(st(), hooks);
      return 1;  // not killed
    });
    ASSERT_EQ(pelora::testing::exit_code(child), 0);
    EXPECT_EQ(fs::exists(data() / "RUECKHOL.JNL"), c.restored);
    // The next start.
    testing::CoreStation next(cs, "");
    next.st.g.P_JAHR = "2026";
    EXPECT_TRUE(finish_interrupted_restore(next.st).ok());
    auto now = contents(data());
    now.erase("DATEN.DBF");
    // Copies left by the copy step are ignored.
    for (auto it = now.begin(); it != now.end();)  // leftovers of the copy step
      it = it->first.ends_with(".rst") ? now.erase(it) : std::next(it);
    EXPECT_EQ(now, c.restored ? backed : live) << static_cast<int>(c.step) << " " << c.nth;
    EXPECT_FALSE(fs::exists(data() / "RUECKHOL.JNL"));
    // The next case needs data that differ from the backup, or a completed restore could not be
    // told from an untouched directory.
    append_line(data(), 10 + c.nth, "WIEDER");  // differs from the backup again
  }
}

TEST_F(BackupTest, ArchiveMovesExactlyTheYearsFilesAndItsRestoreKeepsDataFiles) {
  for (const char* n : {"PL_2024.DBF", "RECH2024.DBF", "A2002028.DBF", "A2002024.DBF"})
    fs::copy_file(data() / "AGT.DBF", data() / n);
  std::ofstream(data() / "PL_B2024.NTX") << "index";
  std::vector<std::string> of_2024;
  // A2002028.DBF is left out because it belongs to 2028.
  for (const std::string& n : data_names())
    if (belongs_to_year(n, "2024")) of_2024.push_back(n);
  EXPECT_EQ(of_2024, (std::vector<std::string>{"A2002024.DBF", "PL_2024.DBF", "PL_B2024.NTX", "RECH2024.DBF"}));
  const auto before = contents(data());

  // Refused while a table of that year is open elsewhere: nothing moved.
  {
    // The other station lives only in this block, so RECH2024 is closed again before the real
    // archive. The refusal moves no file, not even the names sorted before it.
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "RECH2024", db::OpenMode::Shared));
    const FileOpResult r = archive_files(st(), of_2024);
    EXPECT_EQ(r.status, FileOpStatus::InUse);
    EXPECT_EQ(r.file, "RECH2024.DBF");
    EXPECT_EQ(contents(data()), before);
  }
  const FileOpResult r = archive_files(st(), of_2024);
  ASSERT_TRUE(r.ok()) << r.file;
  EXPECT_EQ(names_in(arc()), of_2024);
  for (const std::string& n : of_2024) {
    EXPECT_FALSE(fs::exists(data() / n)) << n;
    EXPECT_EQ(contents(arc()).at(n), before.at(n)) << n;
  }
  EXPECT_TRUE(fs::exists(data() / "A2002028.DBF"));

  // Back again, with one of them recreated in the data directory meanwhile.
  std::ofstream(data() / "PL_B2024.NTX") << "new index";
  const auto kept = contents(data()).at("PL_B2024.NTX");
  // The recreated index is skipped: the data copy stays and the archived copy remains in the
  // archive. The other three files come back unchanged.
  const FileOpResult back = restore_archived(st(), of_2024);
  EXPECT_EQ(back.skipped, std::vector<std::string>{"PL_B2024.NTX"});
  EXPECT_EQ(contents(data()).at("PL_B2024.NTX"), kept);
  EXPECT_EQ(names_in(arc()), std::vector<std::string>{"PL_B2024.NTX"});
  for (const char* n : {"A2002024.DBF", "PL_2024.DBF", "RECH2024.DBF"})
    EXPECT_EQ(contents(data()).at(n), before.at(n)) << n;
}

TEST_F(BackupTest, RestoreCodeIsStoredHashedAndNeverListed) {
  const auto keys = [](std::string_view s) { return std::vector<int>(s.begin(), s.end()); };
  EXPECT_TRUE(restore_code_matches(st(), keys("584306")));
  EXPECT_FALSE(restore_code_matches(st(), keys("584307")));
  EXPECT_FALSE(restore_code_matches(st(), keys("")));
  std::ostringstream out, err;
  SettingsToolIo io{out, err, [] { return std::optional<std::string>("chef2024"); }};
  const std::vector<std::string> args = {"restore code", "913377"};
  ASSERT_EQ(settings_tool(st(), args, io), kSettingsOk) << err.str();
  // The output never shows the new code. The stored value is a hash that matches the new code and
  // no longer the installed one.
  EXPECT_EQ(out.str().find("913377"), std::string::npos);
  const std::string stored = st().settings.get(kRestoreCode);
  EXPECT_TRUE(is_code_hash(stored));
  EXPECT_TRUE(restore_code_matches(st(), keys("913377")));
  EXPECT_FALSE(restore_code_matches(st(), keys("584306")));
  std::ostringstream list;
  SettingsToolIo io2{list, err, {}};
  // The listing names the restore code setting but does not print its stored hash.
  ASSERT_EQ(settings_tool(st(), std::vector<std::string>{}, io2), kSettingsOk);
  EXPECT_NE(list.str().find("restore code"), std::string::npos);
  EXPECT_EQ(list.str().find(stored), std::string::npos);
}

}  // namespace
}  // namespace pelora::core

/*
 * Exercises the file helpers: name patterns with ? and * matched without regard to case, file
 * facts with local date and time, copying that replaces its target and leaves no temporaries,
 * rename with and without overwrite, deletion and directory creation, and sorted, filtered
 * listings. Errors come back as std::error_code values compared against std::errc, and an empty
 * code means success. A last test checks facts about the host and the running test binary.
 */
#include "platform/sys/files.h"

#include <ctime>
#include <fstream>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_dir.h"

namespace pelora::sys {
namespace {

using pelora::testing::TempDir;

// Binary mode writes the bytes unchanged, replacing any earlier content.
void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

using pelora::testing::file_bytes;

TEST(SysFiles, PatternMatchIgnoresCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern must cover the whole name: *.DBF refuses a trailing .BAK, and ? needs exactly one
  // character. *.* also matches a name without a dot, and an empty pattern matches only an empty
  // name.
  const Case cases[] = {
      {"*.DBF", "PL_2026.DBF", true},   {"*.DBF", "pl_2026.dbf", true},
      {"*.DBF", "PL_2026.NTX", false},  {"*.DBF", "X.DBF.BAK", false},
      {"PL_20??.DBF", "PL_2026.DBF", true}, {"PL_20??.DBF", "PL_226.DBF", false},
      {"*.*", "README", true},          {"*", "a.b.c", true},
      {"A*B*C", "AxxBxxC", true},       {"A*B*C", "AxxBxx", false},
      {"E_1_*.PQX", "E_1_0930.PQX", true}, {"", "", true},
      {"?", "", false},                 {"*\x8E*", "X\x84Y", true},  // Ä matches ä
  };
  for (const auto& c : cases)
    EXPECT_EQ(pattern_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(SysFiles, InfoExistsSizeDateTime) {
  TempDir tmp;
  const fs::path f = tmp / "PL_2026.DBF";
  // Both checks run before the file exists; file_info gives an empty optional then.
  EXPECT_FALSE(file_exists(f));
  EXPECT_FALSE(file_info(f));
  write(f, "12345");
  EXPECT_TRUE(file_exists(f));
  EXPECT_FALSE(file_exists(tmp.path()));  // a directory is not a file
  EXPECT_TRUE(directory_exists(tmp.path()));

  // Modification time 2026-03-01 14:05:09 local.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0. tm_isdst of -1 lets mktime decide daylight saving,
  // so the stamp is the local time that file_info should report back.
  tm.tm_year = 126;
  tm.tm_mon = 2;
  tm.tm_mday = 1;
  tm.tm_hour = 14;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const auto sys_time = std::chrono::system_clock::from_time_t(t);
  // The conversion goes through system_clock, because file_time_type's clock need not share its
  // epoch.
  fs::last_write_time(f, fs::file_time_type::clock::from_sys(sys_time));

  const auto info = file_info(f);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 5u);
  EXPECT_EQ(info->name, "PL_2026.DBF");
  // The date is compared as its eight-digit year-month-day text, and the time in HH:MM:SS form.
  EXPECT_EQ(text::to_dtos(info->date), "20260301");
  EXPECT_EQ(info->time, "14:05:09");
  EXPECT_FALSE(info->is_directory);
}

TEST(SysFiles, CopyReplacesAndLeavesNoTemporaries) {
  TempDir tmp;
  write(tmp / "A.DBF", std::string(200'000, 'a'));
  write(tmp / "B.DBF", "old");
  // An empty error means success, and the copy replaces B's old content in full.
  EXPECT_FALSE(copy_file_to(tmp / "A.DBF", tmp / "B.DBF"));
  EXPECT_EQ(file_bytes(tmp / "B.DBF"), std::string(200'000, 'a'));
  EXPECT_FALSE(copy_file_to(tmp / "A.DBF", tmp / "C.DBF"));
  EXPECT_TRUE(file_exists(tmp / "C.DBF"));

  EXPECT_EQ(copy_file_to(tmp / "MISSING.DBF", tmp / "D.DBF"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(file_exists(tmp / "D.DBF"));
  // A missing target folder is an error; it is not created.
  EXPECT_TRUE(copy_file_to(tmp / "A.DBF", tmp / "nodir" / "E.DBF"));  // target folder missing
  EXPECT_EQ(copy_file_to(tmp.path(), tmp / "F.DBF"), std::errc::is_a_directory);

  const auto all = list_directory(tmp.path(), "*", true);
  // The listing is sorted by name, and exactly three entries show that no temporary copy file
  // remained.
  ASSERT_EQ(all.size(), 3u);  // A, B, C: no ".copy-" leftovers
  EXPECT_EQ(all[0].name, "A.DBF");
  EXPECT_EQ(all[2].name, "C.DBF");
}

TEST(SysFiles, RenameRefusesToOverwriteUnlessAsked) {
  TempDir tmp;
  write(tmp / "A", "a");
  write(tmp / "B", "b");
  // Without the overwrite flag, an existing target is an error and keeps its content.
  EXPECT_EQ(rename_file(tmp / "A", tmp / "B"), std::errc::file_exists);
  EXPECT_EQ(file_bytes(tmp / "B"), "b");
  EXPECT_FALSE(rename_file(tmp / "A", tmp / "C"));
  EXPECT_FALSE(file_exists(tmp / "A"));
  EXPECT_EQ(file_bytes(tmp / "C"), "a");
  // The third argument allows replacing B.
  EXPECT_FALSE(rename_file(tmp / "C", tmp / "B", true));
  EXPECT_EQ(file_bytes(tmp / "B"), "a");
  EXPECT_EQ(rename_file(tmp / "NONE", tmp / "X"), std::errc::no_such_file_or_directory);
}

TEST(SysFiles, DeleteAndMakeDirectories) {
  TempDir tmp;
  write(tmp / "X.TXT", "x");
  EXPECT_FALSE(delete_file(tmp / "X.TXT"));
  EXPECT_FALSE(file_exists(tmp / "X.TXT"));
  // A second delete reports the file as missing.
  EXPECT_EQ(delete_file(tmp / "X.TXT"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(make_directories(tmp / "a" / "b" / "c"));
  EXPECT_FALSE(make_directories(tmp / "a" / "b" / "c"));  // already there: fine
  // delete_file refuses a directory and leaves it in place.
  EXPECT_EQ(delete_file(tmp / "a"), std::errc::is_a_directory);
  EXPECT_TRUE(directory_exists(tmp / "a"));
  write(tmp / "f", "");
  EXPECT_TRUE(make_directories(tmp / "f"));  // a file of that name is in the way
}

TEST(SysFiles, ListingFiltersSortsAndReportsSizes) {
  TempDir tmp;
  write(tmp / "pl_2026.dbf", "1234");
  write(tmp / "AGT.DBF", "12");
  write(tmp / "AGT.NTX", "1");
  fs::create_directory(tmp / "SUB.DBF");
  // A directory and a dangling link, both named like DBF files, are kept out of the plain listing.
  fs::create_symlink(tmp / "gone", tmp / "DANGLING.DBF");

  const auto dbf = list_directory(tmp.path(), "*.DBF");
  ASSERT_EQ(dbf.size(), 2u);
  EXPECT_EQ(dbf[0].name, "AGT.DBF");
  EXPECT_EQ(dbf[0].size, 2u);
  EXPECT_EQ(dbf[1].name, "pl_2026.dbf");
  EXPECT_EQ(dbf[1].size, 4u);
  EXPECT_EQ(dbf[1].path, tmp / "pl_2026.dbf");
  EXPECT_FALSE(dbf[1].date.empty());
  EXPECT_EQ(dbf[1].time.size(), 8u);

  // With the extra flag one more entry appears; the test fixes only the count, not which entry it
  // is.
  EXPECT_EQ(list_directory(tmp.path(), "*.DBF", true).size(), 3u);
  // list_matching takes the directory and the pattern as one path, and AGT.* matches both AGT
  // files.
  EXPECT_EQ(list_matching(tmp / "AGT.*").size(), 2u);
  EXPECT_TRUE(list_directory(tmp / "missing").empty());
}

TEST(SysFiles, MachineFacts) {
  EXPECT_FALSE(computer_name().empty());
  // os_name must begin with "Linux " on this platform.
  EXPECT_EQ(os_name().rfind("Linux ", 0), 0u) << os_name();
  const auto free = free_disk_space(fs::temp_directory_path());
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  // A nonexistent path gives no value rather than zero.
  EXPECT_FALSE(free_disk_space("/no/such/place"));
  const auto exe = program_file_info();
  ASSERT_TRUE(exe);
  // program_file_info describes the running test binary, which is named sys_tests.
  EXPECT_EQ(exe->name, "sys_tests");
  EXPECT_GT(exe->size, 0u);
  EXPECT_FALSE(exe->date.empty());
}

}  // namespace
}  // namespace pelora::sys

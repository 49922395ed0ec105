/*
 * Tests how the program turns DOS-style path texts into real paths. It chooses the program root
 * from a --root option, an environment value or the working directory, and maps backslash paths
 * and drive letters into the root or mapped directories. Existing names match without regard to
 * case, and anything that would leave its tree is refused. PathResult carries either a path or an
 * error text, and the tables mark an expected error with an empty expectation. PathMapper holds
 * the root, drive mappings and fallback settings, so each test builds its own.
 */
#include "platform/sys/paths.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelora::sys {
namespace {

using pelora::testing::TempDir;

// Parent directories are created first, so files can be planted at any depth.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(SysPaths, ProgramRootFromOptionEnvironmentOrDefault) {
  const fs::path cwd = "/home/u/work";
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string_view> env;
    const char* expected;  // "" = error
  };
  // The first --root wins, then a non-empty environment value, then PELORA under the working
  // directory. Relative values resolve against the working directory with .. folded. A --root
  // without a value is an error, not a fall-back.
  const Case cases[] = {
      {{}, std::nullopt, "/home/u/work/PELORA"},
      {{}, "", "/home/u/work/PELORA"},
      {{}, "/srv/pelora", "/srv/pelora"},
      {{}, "data/p", "/home/u/work/data/p"},
      {{"--root", "/opt/p"}, "/srv/pelora", "/opt/p"},
      {{"-x", "--root=../p"}, "/srv/pelora", "/home/u/p"},
      {{"--root", "/a", "--root", "/b"}, std::nullopt, "/a"},
      {{"--root"}, "/srv/pelora", ""},
      {{"--root="}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const PathResult r = resolve_program_root(c.args, c.env, cwd);
    // An empty expected text marks a case that must fail.
    if (*c.expected == '\0') {
      EXPECT_FALSE(r.ok()) << r.path;
    } else {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.path, fs::path(c.expected));
    }
  }
}

TEST(SysPaths, DirectoryNamesAndOriginalForms) {
  // dir_name gives the folder name under the root, and original_dir gives the DOS form with
  // leading and trailing backslashes.
  EXPECT_EQ(dir_name(Dir::Data), "PLRDAT");
  EXPECT_EQ(dir_name(Dir::Backup), "PLRDAT.BAK");
  EXPECT_EQ(dir_name(Dir::Exchange), "PLRAMS");
  EXPECT_EQ(original_dir(Dir::Work), "\\PELORA\\PLRTMP\\");
  PathMapper m("/r");
  EXPECT_EQ(m.dir(Dir::Mail), fs::path("/r/PLREML"));
}

TEST(SysPaths, MapsOriginalPathTexts) {
  TempDir tmp;
  const fs::path root = tmp / "root";
  const fs::path t = tmp / "t";
  const fs::path c = tmp / "c";
  PathMapper m(root);
  m.map_drive('t', t);
  m.map_drive('C', c);
  // create_tree must succeed before files are planted.
  ASSERT_FALSE(m.create_tree());
  touch(root / "PLRDAT" / "pl_2026.dbf");  // exists in another case
  touch(t / "pelora" / "PLRDAT" / "AGT.DBF");

  struct Case {
    const char* original;
    fs::path expected;  // empty = error
  };
  // Existing names match ignoring case, while new names keep their spelling. Trailing blanks are
  // dropped; forward slashes, . and doubled separators are accepted; and .. is resolved. Drive
  // letters match in either case. On a mapped drive PELORA is an ordinary folder, found as the
  // existing pelora. A drive without a backslash and a bare name resolve relative to the drive's
  // directory or the root.
  const Case cases[] = {
      {"\\PELORA\\PLRDAT\\PL_2026.DBF", root / "PLRDAT" / "pl_2026.dbf"},
      {"\\pelora\\plrdat\\PL_2025.DBF", root / "PLRDAT" / "PL_2025.DBF"},  // new file keeps its name
      {"\\PELORA\\PLRDAT\\", root / "PLRDAT"},
      {"\\PELORA\\PLRDAT\\          ", root / "PLRDAT"},
      {"\\PELORA\\", root},
      {"/PELORA/PLRTXT/HILFE.TXT", root / "PLRTXT" / "HILFE.TXT"},
      {"\\PELORA\\PLRDAT.BAK\\X", root / "PLRDAT.BAK" / "X"},
      {"\\PELORA\\.\\PLRDAT\\\\AGT.DBF", root / "PLRDAT" / "AGT.DBF"},
      {"\\PELORA\\PLRTMP\\..\\PLRDAT\\PL_2026.DBF", root / "PLRDAT" / "pl_2026.dbf"},
      {"T:\\PELORA\\PLRDAT\\AGT.DBF", t / "pelora" / "PLRDAT" / "AGT.DBF"},
      {"t:\\PELORA\\PLRDAT\\", t / "pelora" / "PLRDAT"},
      {"C:\\PLR_KND\\SMS.TXT", c / "PLR_KND" / "SMS.TXT"},
      {"C:PLR_KND", c / "PLR_KND"},
      {"PL_2026.DBF", root / "PL_2026.DBF"},
      {"PLRDAT\\PL_2026.DBF", root / "PLRDAT" / "pl_2026.dbf"},
      {"EXIT.PLR", root / "EXIT.PLR"},
      // Errors.
      {"X:\\PELORA\\PLRDAT\\", {}},  // unmapped drive
      {"\\TEMP\\X.TXT", {}},         // outside the root, no default drive
      {"\\\\server\\share\\X", {}},
      {"\\PELORA\\..\\etc\\passwd", {}},
      {"..\\X", {}},
      {"C:\\..\\X", {}},
      {"1:\\X", {}},
      {"\\PELORA\\A\x01" "B", {}},
      {"   ", {}},
  };
  for (const auto& cs : cases) {
    const PathResult r = m.map(cs.original);
    // Refused: unmapped drives, absolute paths outside the program tree when no default drive is
    // set, UNC names, any climb above the root or a drive, non-letter drives, control characters
    // and blank-only input.
    if (cs.expected.empty()) {
      EXPECT_FALSE(r.ok()) << cs.original << " -> " << r.path;
    } else {
      EXPECT_TRUE(r.ok()) << cs.original << ": " << r.error;
      EXPECT_EQ(r.path, cs.expected) << cs.original;
    }
  }
}

TEST(SysPaths, UnmappedDrivesAndDefaultDriveWhenConfigured) {
  PathMapper m("/r");
  const PathResult refused = m.map("T:\\PELORA\\PLRDAT\\");
  EXPECT_FALSE(refused.ok());
  // The error text names the refused drive.
  EXPECT_NE(refused.error.find("T:"), std::string::npos) << refused.error;

  // With the fallback on, an unmapped drive is accepted only for paths inside the program tree,
  // which go to the local root.
  m.set_local_root_for_unmapped_drives(true);
  EXPECT_EQ(m.map("T:\\PELORA\\PLRDAT\\").path, fs::path("/r/PLRDAT"));
  EXPECT_FALSE(m.map("T:\\OTHER\\").ok());  // only the program tree falls back

  m.map_drive('C', "/c");
  // A default drive takes absolute paths outside the program tree, while program-tree paths still
  // go to the root. The second argument to map is the directory a relative name resolves against.
  m.set_default_drive('c');
  EXPECT_EQ(m.map("\\TEMP\\X.TXT").path, fs::path("/c/TEMP/X.TXT"));
  EXPECT_EQ(m.map("\\PELORA\\PLRDAT\\").path, fs::path("/r/PLRDAT"));  // the root still wins
  EXPECT_EQ(m.map("X.DBF", "/r/PLRDAT").path, fs::path("/r/PLRDAT/X.DBF"));
}

TEST(SysPaths, CodePage850NamesBecomeUtf8OnDisk) {
  TempDir tmp;
  PathMapper m(tmp.path());
  const std::string name = "\\PELORA\\M\x9A" "LLER.TXT";  // MÜLLER.TXT in code page 850
  // A code-page-850 name becomes UTF-8 on disk and keeps its case while it is new; once a file
  // differing only in case exists, map finds that file.
  EXPECT_EQ(m.map(name).path, tmp / "MÜLLER.TXT");
  touch(tmp / "müller.txt");
  EXPECT_EQ(m.map(name).path, tmp / "müller.txt");
}

TEST(SysPaths, SafeNameStaysInsideItsDirectory) {
  TempDir tmp;
  touch(tmp / "agt.dbf");
  struct Case {
    std::string name;
    fs::path expected;  // empty = refused
  };
  // Only one plain name is allowed: trailing blanks are trimmed, inner blanks are kept, and an
  // existing file is matched ignoring case. Any separator, drive, .. anywhere in the name, lone
  // dot, tab, NUL, or empty or blank name is refused.
  const Case cases[] = {
      {"AGT.DBF", tmp / "agt.dbf"},
      {"KND", tmp / "KND"},
      {"KND     ", tmp / "KND"},
      {"MY TEXT", tmp / "MY TEXT"},
      {"..", {}},
      {"..\\EINSTELL", {}},
      {"A..B", {}},
      {".", {}},
      {"../etc/passwd", {}},
      {"/etc/passwd", {}},
      {"SUB\\X", {}},
      {"C:X", {}},
      {"X\tY", {}},
      {std::string("X\0Y", 3), {}},
      {"", {}},
      {"        ", {}},
  };
  for (const auto& c : cases) {
    const PathResult r = safe_name_in(tmp.path(), c.name);
    if (c.expected.empty()) {
      EXPECT_FALSE(r.ok()) << '"' << c.name << "\" -> " << r.path;
    } else {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.error;
      EXPECT_EQ(r.path, c.expected) << c.name;
    }
  }
}

TEST(SysPaths, CaseInsensitiveLookupPrefersTheExactName) {
  TempDir tmp;
  touch(tmp / "pl.dbf");
  touch(tmp / "PL.DBF");
  touch(tmp / "Pl.Ntx");
  // An exact spelling is returned when it exists, even alongside another case variant.
  EXPECT_EQ(find_name_ignoring_case(tmp.path(), "pl.dbf"), "pl.dbf");
  EXPECT_EQ(find_name_ignoring_case(tmp.path(), "PL.DBF"), "PL.DBF");
  EXPECT_EQ(find_name_ignoring_case(tmp.path(), "pL.dBf"), "PL.DBF");  // first by sorted name
  EXPECT_EQ(find_name_ignoring_case(tmp.path(), "PL.NTX"), "Pl.Ntx");
  // No match and a missing directory both give nullopt.
  EXPECT_EQ(find_name_ignoring_case(tmp.path(), "NONE"), std::nullopt);
  EXPECT_EQ(find_name_ignoring_case(tmp / "missing", "X"), std::nullopt);
}

}  // namespace
}  // namespace pelora::sys

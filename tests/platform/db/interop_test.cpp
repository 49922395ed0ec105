// Tables written here read back field for field by python3-dbfread, and a
// table written by python3-dbf opens here.

#include <gtest/gtest.h>

#include <cstdio>

#include "db_fixture.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::python_with;
using testing::Station;
using testing::write_file;

// Runs cmd through the shell and returns all it printed; callers add 2>&1 so Python errors land in
// the compared text, and a failed popen gives an empty string.
std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* f = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    ::pclose(f);
  }
  return out;
}

TEST(Interop, DbfreadReadsOurTablesFieldForField) {
  // An empty result means no interpreter with the module was found, and the test is skipped rather
  // than failed.
  std::string py = python_with("dbfread");
  if (py.empty()) GTEST_SKIP() << "python3-dbfread is not installed (Debian package python3-dbfread)";
  pelora::testing::TempDir dir;
  // A wide table: more than 128 fields.
  std::vector<FieldSpec> fields = {{"NAME", FieldType::Character, 24, 0},
                                   {"NR", FieldType::Numeric, 7, 0},
                                   {"NETTO", FieldType::Numeric, 10, 2},
                                   {"BCH_DAT", FieldType::Date, 8, 0},
                                   {"BEZAHLT", FieldType::Logical, 1, 0}};
  // Five named fields plus X0 to X199 make the 205 the script prints first.
  for (int i = 0; i < 200; ++i) fields.push_back({"X" + std::to_string(i), FieldType::Character, 3, 0});
  DbfFile::create(dir / "WIDE.DBF", fields);
  Station st(dir.path());
  // Rows appended in shared mode stay locked until a.unlock() below, which comes before the Python
  // process reads the file.
  ASSERT_TRUE(st.areas.use(1, "WIDE", OpenMode::Shared));
  WorkArea& a = st.areas.area(1);
  struct Row {
    const char* name;
    double nr, netto;
    const char* dat;
    bool paid;
  } rows[] = {{"M\x9aLLER", 1, 10.5, "20240229", true},  // "MÜLLER" in code page 850
              {"", 0, -3.14159, "", false},
              {"O'BRIEN \"X\"", 9999999, 1234567.89, "19991231", true}};
  // Each row also sets X199, the last field, so 'END' read back at the far end of the record
  // checks every field offset; X0 stays blank.
  for (const Row& r : rows) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("NAME", r.name);
    a.set_num("NR", r.nr);
    a.set_num("NETTO", r.netto);
    // The second row's empty date string gives a blank date, which dbfread reports as None.
    a.set_date("BCH_DAT", text::from_dtos(r.dat));
    a.set_logical("BEZAHLT", r.paid);
    a.set_text("X199", "END");
  }
  a.unlock();
  std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='cp850')\n"
      "print(len(t.fields))\n"
      "for r in t:\n"
      "  print('|'.join(repr(r[k]) for k in ('NAME','NR','NETTO','BCH_DAT','BEZAHLT','X0','X199')))\n";
  write_file(dir / "read.py", script);
  std::string out = run(py + " " + (dir / "read.py").string() + " " + (dir / "WIDE.DBF").string() + " 2>&1");
  // The second row's -3.14159 in a field of width 10 with 2 decimals reads back as -3.14, and
  // 9999999 fills NR's seven digits.
  EXPECT_EQ(out,
            "205\n"
            "'MÜLLER'|1|10.5|datetime.date(2024, 2, 29)|True|''|'END'\n"
            "''|0|-3.14|None|False|''|'END'\n"
            "'O\\'BRIEN \"X\"'|9999999|1234567.89|datetime.date(1999, 12, 31)|True|''|'END'\n")
      << "(0x9A is U-umlaut in code page 850)";
}

TEST(Interop, TablesWrittenByPythonDbfOpenHere) {
  std::string py = python_with("dbf");
  if (py.empty()) GTEST_SKIP() << "python3-dbf is not installed (Debian package python3-dbf)";
  pelora::testing::TempDir dir;
  // Writes a dBase III table in code page 850 with three rows, then marks the third deleted.
  std::string script =
      "import sys, datetime, dbf\n"
      "t = dbf.Table(sys.argv[1], 'NAME C(12); NR N(6,0); BETRAG N(9,2); DATUM D; OK L',"
      " dbf_type='db3', codepage='cp850')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('M\\u00fcller', 42, 1234.5, datetime.date(2023, 7, 1), True))\n"
      "t.append(('Zweiter', -7, -0.5, None, False))\n"
      "t.append(('Geloescht', 1, 0, None, None))\n"
      "dbf.delete(t[2])\n"
      "t.close()\n";
  write_file(dir / "write.py", script);
  std::string out = run(py + " " + (dir / "write.py").string() + " " + (dir / "PYDBF.DBF").string() + " 2>&1");
  ASSERT_TRUE(fs::exists(dir / "PYDBF.DBF")) << out;
  Station st(dir.path());
  OpenResult r = st.areas.use(1, "PYDBF", OpenMode::Shared);
  ASSERT_TRUE(r) << r.message;
  WorkArea& a = st.areas.area(1);
  // The deleted third row still counts.
  ASSERT_EQ(a.lastrec(), 3u);
  a.go_to(1);
  // Character fields come back as the file's code page 850 bytes, unconverted, space-padded to the
  // 12 of C(12).
  EXPECT_EQ(a.text("NAME"), "M\x81ller      ");
  EXPECT_EQ(a.num("NR"), 42);
  EXPECT_EQ(a.num("BETRAG"), 1234.5);
  EXPECT_EQ(text::to_dtos(a.date("DATUM")), "20230701");
  EXPECT_TRUE(a.logical("OK"));
  EXPECT_FALSE(a.deleted());
  a.go_to(2);
  EXPECT_EQ(a.num("NR"), -7);
  EXPECT_EQ(a.num("BETRAG"), -0.5);
  // A date stored as None reads as an empty date.
  EXPECT_TRUE(a.date("DATUM").empty());
  EXPECT_FALSE(a.logical("OK"));
  a.go_to(3);
  EXPECT_TRUE(a.deleted());
  // And it takes our appends and an index.
  ASSERT_TRUE(a.append_blank());
  a.set_text("NAME", "NEU");
  a.unlock();
  // The index is built after the new row is unlocked; seeking "Zw" finds "Zweiter" by its leading
  // characters, and EXPECT_NTX_OK checks the index against the table.
  a.create_index(dir / "PYDBF.NTX", "NAME");
  EXPECT_TRUE(a.seek("Zw"));
  EXPECT_NTX_OK(dir / "PYDBF.DBF", dir / "PYDBF.NTX");
}

}  // namespace
}  // namespace pelora::db

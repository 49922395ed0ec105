// The accounting export: the line rules, the file as a whole, and the copy
// to the export folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "cashbooks/export.h"
#include "cashbooks_fixture.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"

namespace pelora::cashbooks {
namespace {

namespace fs = std::filesystem;
using testing::BookTest;
using testing::day;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExportLineTest, FieldsAsTheOutsideProgramReadsThem) {
  struct Case {
    ExportRow row;
    std::string line;
  };
  const Case cases[] = {
      {{day(2011, 3, 12), "Q17         ", "EINZAHLUNG   ", 0, 250, 0, "1000    "},
       "12.03.11;Q17;EINZAHLUNG;0.00;250.00;0.00;1000"},
      // A ";" in a text makes an extra field: nothing is quoted.
      {{day(2026, 1, 2), " 7", "MIETE; JANUAR", 1234.5, 0, -0.004, "4210"},
       "02.01.26;7;MIETE; JANUAR;1234.50;0.00;0.00;4210"},
      // A carry-forward row has no date; negative amounts keep their sign.
      {{text::Date(), "", "VORTRAG", 0, 0, -17.25, ""}, ";;VORTRAG;0.00;0.00;-17.25;"},
      // Texts go out as stored (code page 850: "\x81" is u-umlaut).
      {{day(2026, 12, 31), "A1", "GEB\x9A" "HR M\x81NCHEN", 99.999, 0.005, 0, "1200"},
       "31.12.26;A1;GEB\x9A" "HR M\x81NCHEN;100.00;0.01;0.00;1200"},
      // Amounts under one keep their leading zero and sign; large ones every digit.
      {{day(2026, 6, 30), "Z9", "UMBUCHUNG", 12345678.9, -0.5, -0.07, "1800"},
       "30.06.26;Z9;UMBUCHUNG;12345678.90;-0.50;-0.07;1800"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_line(c.row), c.line);
}

TEST(ExportLineTest, DateRangeWithTheEmptyDateBeforeEveryDate) {
  const text::Date none, d1 = day(2026, 3, 1), d2 = day(2026, 3, 31), in = day(2026, 3, 15),
                         before = day(2026, 2, 28);
  struct Case {
    text::Date row, from, to;
    bool taken;
  };
  const Case cases[] = {
      {none, none, none, true},    {in, none, none, false},  // both empty: only undated rows
      {none, none, d2, true},      {before, none, d2, true},  // no lower bound
      {none, d1, d2, false},       {d1, d1, d2, true},        {d2, d1, d2, true},
      {in, d1, d2, true},          {before, d1, d2, false},   {d2 + 1, d1, d2, false},
      {in, d1, none, false},  // an empty to-date takes only rows without a date
  };
  for (const Case& c : cases)
    EXPECT_EQ(in_export_range(c.row, c.from, c.to), c.taken)
        << c.row.day_number() << " " << c.from.day_number() << " " << c.to.day_number();
}

// The free space behind "  Freier Platz. :" in the box: "Bytes" where the
// box line has it up to ten digits, further right for longer numbers,
// never joined to the digits and never past the box's right line.
TEST(ExportLineTest, FreeSpaceInTheDiskBox) {
  struct Case {
    std::uintmax_t bytes;
    const char* shown;
  } cases[] = {
      {0, "          0 Bytes  "},
      {1457664, "    1457664 Bytes  "},
      {9999999999, " 9999999999 Bytes  "},
      {74496929792, " 74496929792 Bytes "},
      {744969297920, " 744969297920 Bytes"},
      {7449692979200, " 7104580 MB        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(free_space_text(c.bytes), c.shown);
  }
}

TEST(ExportLineTest, FolderFaultsByTheSystemsError) {
  const std::pair<int, FolderFault> cases[] = {
      {EROFS, FolderFault::WriteProtected}, {EACCES, FolderFault::WriteProtected},
      {ENOENT, FolderFault::NotReady},      {ENOTDIR, FolderFault::NotReady},
      {ENOMEDIUM, FolderFault::NotReady},   {ENOSPC, FolderFault::Other},
      {EIO, FolderFault::Other},
  };
  for (const auto& [err, fault] : cases) EXPECT_EQ(folder_fault({err, std::generic_category()}), fault) << err;
}

class ExportTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    ASSERT_TRUE(KASSE_OP(cs.st, kCashPrefix, "2026", kCashArea));
    ASSERT_TRUE(KASSE_OP(cs.st, kBankPrefix, "2026", kBankArea));
  }
  void row(int area, text::Date d, std::string_view beleg, std::string_view art, double aus, double ein,
           double betrag, std::string_view code, bool deleted = false) {
    db::WorkArea& a = cs.st.areas.area(area);
    ASSERT_TRUE(a.append_blank());
    a.set_date("DATUM", d);
    a.set_text("BELEG_NR", beleg);
    a.set_text("ART", art);
    a.set_num("AUSGABE", aus);
    a.set_num("EINNAHME", ein);
    a.set_num("BETRAG", betrag);
    a.set_text("CODE", code);
    if (deleted) a.delete_record();
    a.commit();
    a.unlock();
  }
  void fixture() {
    row(kCashArea, text::Date(), "", "VORTRAG", 0, 0, 500, "1000");
    row(kCashArea, day(2026, 3, 20), "Q18", "PORTO", 4.5, 0, 0, "4910");
    row(kCashArea, day(2026, 3, 12), "Q17", "EINZAHLUNG", 0, 250, 0, "1000");
    row(kCashArea, day(2026, 3, 13), "Q19", "STORNIERT", 9, 0, 0, "4910", true);
    row(kCashArea, day(2026, 4, 1), "Q20", "APRIL", 1, 0, 0, "4910");
    row(kBankArea, day(2026, 3, 1), "B1", "UEBERWEISUNG", 0, 1000, 0, "1200");
  }
  fs::path exported() const { return *export_path(cs.st); }
};

TEST_F(ExportTest, CashRowsThenBankRowsOfTheRangeInBookOrder) {
  fixture();
  const ExportResult r = write_export(cs.st, day(2026, 3, 1), day(2026, 3, 31));
  ASSERT_TRUE(r.written) << r.error.message();
  EXPECT_EQ(r.rows, 3u);
  // The deleted row and the rows outside March stay out; the bank row of
  // 1 March comes after the cash rows. CR LF between lines, none at the end.
  EXPECT_EQ(read_file(exported()),
            std::string(kExportHeading) +
                "\r\n20.03.26;Q18;PORTO;4.50;0.00;0.00;4910"
                "\r\n12.03.26;Q17;EINZAHLUNG;0.00;250.00;0.00;1000"
                "\r\n01.03.26;B1;UEBERWEISUNG;0.00;1000.00;0.00;1200");
  // The work tables hold what was exported.
  db::WorkArea& lines = cs.st.areas.area(101);
  lines.go_top();
  EXPECT_EQ(text::rtrim(lines.text("EXP")), "20.03.26;Q18;PORTO;4.50;0.00;0.00;4910");
  cs.st.areas.close_all();

  // Both dates empty: only the carry-forward row. The file is replaced.
  ASSERT_TRUE(write_export(cs.st, text::Date(), text::Date()).written);
  EXPECT_EQ(read_file(exported()), std::string(kExportHeading) + "\r\n;;VORTRAG;0.00;0.00;500.00;1000");
}

TEST_F(ExportTest, AnotherStationExportingMakesThisOneFailAndWritesNothing) {
  fixture();
  ASSERT_TRUE(write_export(cs.st, text::Date(), text::Date()).written);
  const std::string before = read_file(exported());
  cs.st.areas.close_all();

  testing::CoreStation other(cs, "{Enter}");
  log_in(other.st);
  ASSERT_NE(core::open_table(other.st, {.table = "BH_EXPO", .mode = db::OpenMode::Exclusive, .indexes = false}),
            nullptr);
  cs.hs.type("{Enter}");  // the open-error message
  const ExportResult r = write_export(cs.st, day(2026, 1, 1), day(2026, 12, 31));
  EXPECT_FALSE(r.written);
  EXPECT_EQ(read_file(exported()), before);
}

TEST_F(ExportTest, DailyUseThroughTheMenuAndTheCopyToTheExportFolder) {
  fixture();
  cs.st.areas.close_all();
  const fs::path folder = cs.hs.root.path() / "stick";
  fs::create_directories(folder);
  // An earlier export on the stick stays when the copy is declined.
  std::ofstream(folder / "BH_EXP.TXT") << "alt";
  cs.st.settings.put(kExportFolder.def(), folder.string());

  std::string keys = "{Home}";
  for (int i = 0; i < 13; ++i) keys += "{Down}";
  keys += "{Enter}";                       // Daten-Export
  keys += "01.03.26{Enter}31.03.26{Enter}";  // the range
  keys += "{Enter}";                       // "Exportdatei fertig !"
  keys += "{Enter}";                       // insert the disk
  cs.hs.type(keys + "N{Enter}");
  BH(cs.st);
  EXPECT_EQ(read_file(folder / "BH_EXP.TXT"), "alt");
  const std::string file = read_file(exported());
  EXPECT_NE(file.find("12.03.26;Q17;EINZAHLUNG"), std::string::npos);

  cs.hs.type(keys + "J{Enter}{Enter}");  // copy; "Fertig !"
  BH(cs.st);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_EQ(read_file(folder / "BH_EXP.TXT"), file);
  // The write test left no file of its own behind.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"BH_EXP.TXT"});
}

TEST_F(ExportTest, CopyStepWithoutAUsableFolder) {
  fixture();
  // No folder configured: the step says so and ends.
  EXPECT_THROW(EXP_DISK(cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Kein Exportordner eingestellt ! Bitte eine Taste druecken !");
  cs.hs.type("{Enter}");
  EXP_DISK(cs.st);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);

  // A folder that is not there (the disk not mounted): the message again
  // after every key, until Esc.
  cs.st.settings.put(kExportFolder.def(), (cs.hs.root.path() / "nicht_da").string());
  cs.hs.type("{Enter}{Enter}");
  EXPECT_THROW(EXP_DISK(cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Laufwerk nicht bereit !");
  cs.hs.type("{Enter}{Enter}{Enter}{Esc}");
  EXP_DISK(cs.st);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_FALSE(fs::exists(cs.hs.root.path() / "nicht_da"));
}

}  // namespace
}  // namespace pelora::cashbooks

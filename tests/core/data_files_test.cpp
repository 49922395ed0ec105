/*
 * Tests prepare_data_files, copy_template and PL_ALT against an installed data tree for 2026.
 * DataFilesTest installs the sample, sets the year names and fills five rows into the passenger
 * list and the agencies, so rebuilt indexes have keys to check. RecordingBackend sits under the
 * console and records each new message row 23 shows, plus every row telling of a table made empty.
 * Tests delete index or table files, run the preparation, then compare messages, file times and
 * index contents with the catalogue. Other stations hold tables open to show an open error ending
 * a part, and LastYear copies this year's list as 2025's to test PL_ALT.
 */
#include "core/data_files.h"
#include "core/last_year.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/program_log.h"
#include "core/tables.h"
#include "core_fixture.h"
#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "support/headless_station.h"
#include "support/temp_dir.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

// Only the year is set, enough to resolve catalogue names such as the passenger list's PL_2026
// file.
NameArgs year_2026() {
  NameArgs a;
  a.year = 2026;
  return a;
}

// A headless back end that also keeps every message row 23 showed (from
// column 0, so the column shows too).
class RecordingBackend final : public console::Backend {
 public:
  explicit RecordingBackend(sys::VirtualClock& clock) : inner_(clock) {}
  // The inner back end gets each frame first, so keys and screen behave as usual; the frame's text
  // is read after.
  void present(const console::ScreenBuffer& s, const console::CursorState& c) override {
    inner_.present(s, c);
    const pelora::testing::ScreenText text(s);
    const std::string row = text.trimmed(23);
    // A row equal to the last one kept is skipped, so a message that stays up across many frames
    // counts once; empty rows are skipped too.
    if (!row.empty() && (messages.empty() || messages.back() != row)) messages.push_back(row);
    for (int r = 0; r < 25; ++r)
      if (text.trimmed(r).find("leer angelegt") != std::string::npos) notices.push_back(text.trimmed(r));
  }
  std::optional<int> wait_key(std::int64_t max_ms) override { return inner_.wait_key(max_ms); }
  void drain_typeahead() override { inner_.drain_typeahead(); }
  void tone(double hz, double ticks) override { inner_.tone(hz, ticks); }
  void type(std::string_view keys) { inner_.type(keys); }
  std::size_t keys_left() const { return inner_.keys_left(); }

  std::vector<std::string> messages;
  std::vector<std::string> notices;  // rows telling of a table made again

 private:
  console::HeadlessBackend inner_;
};

// A logged-in station on an installed root of 2026 with a few rows in the
// tables whose indexes the tests delete.
class DataFilesTest : public ::testing::Test {
 protected:
  // The year globals are set after installing so that set_year_names builds the 2026 names.
  void SetUp() override {
    testing::install_sample(st, 2026);
    st.g.P_JAHR = "2026";
    set_year_names(st.g);
    // Booking numbers run from 100 down to 96 and names alternate between ABEL and MEIER, so order
    // by name differs from record order.
    fill("PL_", [](db::WorkArea& a, int i) {
      a.set_num("BCH_NR", 100 - i);
      a.set_text("NAME", i % 2 ? "MEIER" : "ABEL");
      a.set_text("VORNAME", "K" + std::to_string(i));
    });
    // Codes 001 to 005 with names running back from Z REISEN, again in opposite orders.
    fill("AGT", [](db::WorkArea& a, int i) {
      a.set_text("AGT_CODE", "00" + std::to_string(i + 1));
      a.set_text("AGENTUR", std::string(1, static_cast<char>('Z' - i)) + " REISEN");
    });
  }

  void fill(std::string_view table, void (*row)(db::WorkArea&, int)) {
    const std::string file = *table_file_name(*find_table(table), year_2026());
    testing::OtherStation o(data());
    // Opened exclusive with every index of the table attached, so the new rows enter the indexes
    // and the tree is consistent before a test deletes files.
    ASSERT_TRUE(o.areas.use(1, file, db::OpenMode::Exclusive));
    db::WorkArea& a = o.areas.area(1);
    std::vector<std::string> idx;
    for (const IndexDef& ix : find_table(table)->indexes)
      idx.push_back(*index_file_name(ix, year_2026()));
    ASSERT_TRUE(o.areas.set_index(1, idx));
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(a.append_blank());
      row(a, i);
      a.commit();
    }
  }

  fs::path data() const { return st.data_dir(); }

  // Every index file of the data directory, by name, with its time.
  std::map<std::string, fs::file_time_type> index_times() const {
    std::map<std::string, fs::file_time_type> m;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().extension() == ".NTX") m[e.path().filename().string()] = fs::last_write_time(e.path());
    return m;
  }

  // Checks every index of the catalogue's data tables of 2026 against its table.
  void expect_every_index_sound() {
    const NameArgs args = year_2026();
    int checked = 0;
    for (const TableDef& t : all_tables()) {
      if (t.dir != Directory::Data) continue;
      const auto file = table_file_name(t, args);
      // Tables whose file is absent are skipped, but every index of a present table must exist.
      if (!file || !fs::exists(data() / *file)) continue;
      for (const IndexDef& ix : t.indexes) {
        const auto ntx = index_file_name(ix, args);
        ASSERT_TRUE(fs::exists(data() / *ntx)) << *ntx;
        EXPECT_NTX_OK(data() / *file, data() / *ntx);
        ++checked;
      }
    }
    // The count guards against a loop that checks nothing.
    EXPECT_GE(checked, 30);
  }

  pelora::testing::TempDir root;
  sys::VirtualClock clock;
  RecordingBackend backend{clock};
  console::Console console{backend, clock};
  // Members are declared so that each is built before the member that takes it by reference.
  Station st{console, clock, root.path(), testing::test_options()};
};

TEST_F(DataFilesTest, WithEverythingPresentNothingIsOpenedOrShown) {
  const auto before = index_times();
  const auto book_time = fs::last_write_time(data() / "BANK2026.DBF");
  // With nothing missing, no message shows, no index or book is rewritten, and every work area is
  // closed afterwards.
  prepare_data_files(st);
  EXPECT_TRUE(backend.messages.empty());
  EXPECT_EQ(index_times(), before);
  EXPECT_EQ(fs::last_write_time(data() / "BANK2026.DBF"), book_time);
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n) EXPECT_FALSE(st.areas.area(n).used()) << n;
}

TEST_F(DataFilesTest, ExactlyTheMissingIndexesAndBooksAreBuiltWithTheirMessages) {
  fs::remove(data() / "PL_N2026.NTX");
  fs::remove(data() / "AGENTUR.NTX");  // the agencies' other index comes along
  fs::remove(data() / "BANK2026.DBF");
  fs::remove(data() / "BANK2026.NTX");
  const auto before = index_times();

  prepare_data_files(st);

  EXPECT_EQ(backend.messages,
            (std::vector<std::string>{
                "    Datei <PASSAGIERLISTE> wird indiziert (NAME+VORNAME) ! Bitte warten !",
                "    Datei <AGENTUREN> wird indiziert ! Bitte warten !",
                "    Datei <BANK> wird erzeugt/indiziert ! Bitte warten !",
            }));
  // Row 23 is blank again after the last message.
  EXPECT_TRUE(pelora::testing::ScreenText(console.screen()).trimmed(23).empty());
  const auto after = index_times();
  for (const auto& [name, time] : before) {
    // Of the present indexes only AGT.NTX changes, since the agencies' indexes are built together;
    // all others keep their time.
    const bool rebuilt = name == "AGT.NTX";
    EXPECT_EQ(after.at(name) != time, rebuilt) << name;
  }
  EXPECT_TRUE(after.count("PL_N2026.NTX") && after.count("AGENTUR.NTX") && after.count("BANK2026.NTX"));
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n) EXPECT_FALSE(st.areas.area(n).used()) << n;

  // The new book is an empty copy of the template.
  testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "BANK2026", db::OpenMode::Shared));
  // An empty copy with the KX template's fields.
  EXPECT_EQ(o.areas.area(1).lastrec(), 0u);
  EXPECT_EQ(o.areas.area(1).field_count(), static_cast<int>(find_table("KX")->fields.size()));
  o.areas.close_all();
  expect_every_index_sound();
}

TEST_F(DataFilesTest, ABookWithoutItsIndexIsLeftAsItIs) {
  // A missing index of an existing book is neither reported nor built.
  fs::remove(data() / "FPOS2026.NTX");
  prepare_data_files(st);
  EXPECT_TRUE(backend.messages.empty());
  EXPECT_FALSE(fs::exists(data() / "FPOS2026.NTX"));
}

TEST_F(DataFilesTest, ATableInUseElsewhereEndsItsPartAfterTheOpenErrorMessage) {
  fs::remove(data() / "PL_N2026.NTX");
  fs::remove(data() / "RECH2026.NTX");
  fs::remove(data() / "VERANST.NTX");
  fs::remove(data() / "KNDC.NTX");
  fs::remove(data() / "FPOS2026.DBF");
  testing::OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.use(2, "VER", db::OpenMode::Shared));
  // Two Enters answer the open-error message once for each table held elsewhere.
  backend.type("{Enter}{Enter}");

  prepare_data_files(st);

  EXPECT_EQ(backend.keys_left(), 0u) << "the open-error message twice";
  EXPECT_EQ(backend.messages.front(), "    Datei <PASSAGIERLISTE> wird indiziert (NAME+VORNAME) ! Bitte warten !");
  // The yearly part stopped at the passenger list, the master part at the operators.
  EXPECT_FALSE(fs::exists(data() / "PL_N2026.NTX"));
  EXPECT_FALSE(fs::exists(data() / "RECH2026.NTX"));
  EXPECT_FALSE(fs::exists(data() / "VERANST.NTX"));
  EXPECT_FALSE(fs::exists(data() / "KNDC.NTX"));
  // The book after the passenger list in the yearly part is not made either.
  EXPECT_FALSE(fs::exists(data() / "FPOS2026.DBF"));

  other.areas.close_all();
  backend.messages.clear();
  prepare_data_files(st);
  // Once the tables are free, a rerun builds the four indexes and the book: five messages.
  EXPECT_EQ(backend.messages.size(), 5u);
  EXPECT_TRUE(fs::exists(data() / "PL_N2026.NTX") && fs::exists(data() / "RECH2026.NTX") &&
              fs::exists(data() / "VERANST.NTX") && fs::exists(data() / "KNDC.NTX") &&
              fs::exists(data() / "FPOS2026.DBF") && fs::exists(data() / "FPOS2026.NTX"));
}

TEST_F(DataFilesTest, AMissingPurgedListOrInsuranceTableIsMadeEmptyWithItsIndexesAndAMessage) {
  // The purged list held lines: its index files, which stay, still name them.
  fill("ST_", [](db::WorkArea& a, int i) { a.set_num("BCH_NR", 200 + i); });
  fs::remove(data() / "ST_2026.DBF");
  fs::remove(data() / "VERS2026.DBF");
  // Zero while the log does not exist yet.
  const auto log_size = [&] {
    return fs::exists(program_log_path(st)) ? fs::file_size(program_log_path(st)) : std::uintmax_t{0};
  };
  const std::uintmax_t log_before = log_size();
  // One Enter for each notice of a table made empty.
  backend.type("{Enter}{Enter}");
  prepare_data_files(st);
  EXPECT_EQ(backend.keys_left(), 0u) << "one message each";
  EXPECT_NE(std::find(backend.messages.begin(), backend.messages.end(),
                      "    Datei <STORNOLISTE> wird erzeugt/indiziert ! Bitte warten !"),
            backend.messages.end());
  auto told = [&](std::string_view file) {
    return std::any_of(backend.notices.begin(), backend.notices.end(), [&](const std::string& n) {
      return n.find("Datei " + std::string(file) + " fehlte, leer angelegt !") != std::string::npos;
    });
  };
  EXPECT_TRUE(told("ST_2026.DBF"));
  EXPECT_TRUE(told("VERS2026.DBF"));
  EXPECT_GT(log_size(), log_before);
  // Empty, shaped like the passenger list, and its indexes fit it.
  testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "ST_2026", db::OpenMode::Shared));
  EXPECT_EQ(o.areas.area(1).lastrec(), 0u);
  EXPECT_EQ(o.areas.area(1).field_count(), static_cast<int>(find_table("PL_")->fields.size()));
  o.areas.close_all();
  for (const char* k : {"B", "N", "T", "H", "R", "V", "O"})
    EXPECT_NTX_OK(data() / "ST_2026.DBF", data() / ("ST_" + std::string(k) + "2026.NTX"));
  EXPECT_NTX_OK(data() / "VERS2026.DBF", data() / "VERS2026.NTX");
  ASSERT_NE(open_table(st, {.table = "ST_"}), nullptr);
  st.areas.close_all();
  // No kMissingTablesFolder folder is left in the data directory.
  EXPECT_FALSE(fs::exists(data() / std::string(kMissingTablesFolder)));
  // Made once: the next preparation finds both.
  backend.notices.clear();
  prepare_data_files(st);
  EXPECT_TRUE(backend.notices.empty());
}

TEST_F(DataFilesTest, ABookIsNeverCopiedOverOneThatExists) {
  testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "BAR_2026", db::OpenMode::Shared));
  ASSERT_TRUE(o.areas.area(1).append_blank());
  o.areas.area(1).set_text("ART", "KASSE");
  o.areas.close_all();
  // Existed leaves the row in place; a new name, with or without .DBF, is Created; without KX.DBF
  // the result is NoTemplate and no file.
  EXPECT_EQ(copy_template(st, "KX", "BAR_2026.DBF"), TemplateCopy::Existed);
  EXPECT_EQ(copy_template(st, "KX", "BAR_2027"), TemplateCopy::Created);
  ASSERT_TRUE(o.areas.use(1, "BAR_2026", db::OpenMode::Shared));
  EXPECT_EQ(o.areas.area(1).lastrec(), 1u);
  o.areas.close_all();
  fs::remove(data() / "KX.DBF");
  EXPECT_EQ(copy_template(st, "KX", "BAR_2028"), TemplateCopy::NoTemplate);
  EXPECT_FALSE(fs::exists(data() / "BAR_2028.DBF"));
}

// ---- Last year's passenger list -------------------------------------------------------------

namespace last_year_test {

class LastYear : public DataFilesTest {
 protected:
  // Last year's list: this year's table copied, without any index.
  void make_last_year() { fs::copy_file(data() / "PL_2026.DBF", data() / "PL_2025.DBF"); }
  // Letters of the 2025 indexes present, in the order B N T H R V O.
  std::vector<std::string> last_year_indexes() const {
    std::vector<std::string> v;
    for (const char* k : {"B", "N", "T", "H", "R", "V", "O"})
      if (fs::exists(data() / ("PL_" + std::string(k) + "2025.NTX"))) v.push_back(k);
    return v;
  }
};

TEST_F(LastYear, WithoutLastYearsListNothingIsAsked) {
  // No key in the script: a question would end the run with ScriptExhausted.
  EXPECT_FALSE(PL_ALT(st));
  EXPECT_FALSE(st.areas.area(kLastYearArea).used());
}

TEST_F(LastYear, MissingIndexesAreBuiltAndTheListOpensOnJ) {
  make_last_year();
  // A copied index shows that an index already present is kept.
  fs::copy_file(data() / "PL_T2026.NTX", data() / "PL_T2025.NTX");
  const auto kept = fs::last_write_time(data() / "PL_T2025.NTX");
  backend.type("J{Enter}");
  // Area 7 is still selected after the call, even though the list opens in kLastYearArea.
  st.areas.select(7);
  ASSERT_TRUE(PL_ALT(st));
  EXPECT_EQ(st.areas.selected(), 7);
  EXPECT_EQ(last_year_indexes(), (std::vector<std::string>{"B", "N", "T", "H", "R", "V", "O"}));
  EXPECT_EQ(fs::last_write_time(data() / "PL_T2025.NTX"), kept);  // present ones are left alone
  for (const char* k : {"B", "N", "H", "R", "V", "O"})
    EXPECT_NTX_OK(data() / "PL_2025.DBF", data() / ("PL_" + std::string(k) + "2025.NTX"));
  db::WorkArea& a = st.areas.area(kLastYearArea);
  // The list opens under alias PL_A with all seven indexes; order 2, by name, puts ABEL first.
  EXPECT_EQ(a.alias(), "PL_A");
  EXPECT_EQ(a.index_count(), 7);
  a.set_order(2);  // by name
  a.go_top();
  EXPECT_EQ(std::string(text::rtrim(a.text("NAME"))), "ABEL");
}

TEST_F(LastYear, AnyOtherAnswerLeavesItClosed) {
  make_last_year();
  backend.type("N{Enter}");
  EXPECT_FALSE(PL_ALT(st));
  EXPECT_FALSE(st.areas.area(kLastYearArea).used());
  // The indexes are built before the question, whatever the answer.
  EXPECT_EQ(last_year_indexes().size(), 7u);  // built before the question
}

}  // namespace last_year_test

}  // namespace
}  // namespace pelora::core

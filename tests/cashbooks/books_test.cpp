/*
 * Tests the cash books: how a prefix and year become a display name, which free names a user may
 * choose, and how books are opened, created with their DATUM index, purged, reindexed and summed.
 * Each BookTest starts with a logged-in station on a sample data tree of 2026. Keys typed into the
 * headless console answer message boxes. When a message waits and no key is left, the wait throws
 * ScriptExhausted, which lets a test read the screen as it was shown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "core/catalogue.h"
#include "core/data_files.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/clock.h"
#include "platform/sys/temp_files.h"
#include "support/processes.h"

namespace pelora::cashbooks {
namespace {

namespace fs = std::filesystem;
using testing::add_row;
using testing::BookTest;
using testing::day;

// K_NAME returns the display name for a valid prefix and year, and an empty string for anything
// that is not a book. Each case pairs one input with its expected name.
TEST(BookNames, DisplayNameOfEveryPrefix) {
  struct Case {
    std::string prefix, year, name;
  };
  const std::vector<Case> cases = {
      {"K1_", "2026", "KASSE-1 2026"},
      {"K5_", "2026", "KASSE-5 2026"},
      {"M1_", "2025", "MONATSKASSE 1/2025"},
      {"M12_", "2026", "MONATSKASSE 12/2026"},
      {"BH_", "2026", "BCH.-KASSE 2026"},
      {"A005", "2026", "AGT-KASSE (005) 2026"},
      {"V012", "2026", "VER-KASSE (012) 2026"},
      {"BAR_", "2026", "BAR-KASSE 2026"},
      {"S_U_", "2026", "SCHECK/UEBERWEISUNG 2026"},
      {"BANK", "2026", "BANK 2026"},
      {"FPOS", "2026", "FPOS 2026"},
      {"REISE_1", "", "REISE_1"},
      // Not books: box and month out of range, a leading zero, a year that
      // is not four digits, codes that are not three digits, unknown prefixes.
      {"K6_", "2026", ""},
      {"M13_", "2026", ""},
      {"M01_", "2026", ""},
      {"BAR_", "26", ""},
      {"BAR_", "20x6", ""},
      {"A05", "2026", ""},
      {"AX05", "2026", ""},
      {"RECH", "2026", ""},
      {"ABRA", "2026", ""},
  };
  // The prefix and year are streamed so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(K_NAME(c.prefix, c.year), c.name) << c.prefix << c.year;
  EXPECT_EQ(box_prefix(3), "K3_");
  EXPECT_EQ(month_prefix(7), "M7_");
  EXPECT_EQ(agency_prefix("005"), "A005");
  EXPECT_EQ(operator_prefix("012"), "V012");
}

TEST(BookNames, FreeBookNames) {
  // Eight letters is the longest accepted name ("ABCDEFGH"), and nine is refused. A bare prefix
  // such as "BAR_" or "K1_" is accepted, while the same prefix with a year appended is refused
  // below.
  for (const char* ok : {"KASSE", "REISE_1", "X", "ABCDEFGH", "BAR_", "A005", "K1_"})
    EXPECT_TRUE(free_book_name_ok(ok)) << ok;
  const char* const refused[] = {
      "", "ABCDEFGHI", "kasse", "A B", "../X", "..", "X.DBF", "C:X", "KASSE/1", "\x8E" "RGER",
      // protected books with a year
      "BAR_2026", "S_U_2026", "BANK2026", "FPOS2026", "A0052026", "V0122026", "K1_2026",
      "M7_2026", "BH_2026",
      // system tables and their indexes, the template, work tables
      "ABRA2026", "RECH2026", "PL_2026", "PL_N2026", "EINSTELL", "AGT", "AGENTUR", "BH_CODES",
      "KX", "PLR", "TMPA_1", "BCHX_3"};
  for (const char* bad : refused) EXPECT_FALSE(free_book_name_ok(bad)) << bad;
}

TEST_F(BookTest, AMissingBookIsCreatedWithItsIndexAndReopenedWithItsRows) {
  ASSERT_FALSE(exists("BAR_2027.DBF"));
  // Opening a missing book creates the table and its index, selects the area and names the alias
  // after the file.
  ASSERT_TRUE(KASSE_OP(cs.st, "BAR_", "2027", kCashArea));
  EXPECT_TRUE(exists("BAR_2027.DBF"));
  EXPECT_TRUE(exists("BAR_2027.NTX"));
  db::WorkArea& a = cs.st.areas.area(kCashArea);
  EXPECT_EQ(cs.st.areas.selected(), kCashArea);
  EXPECT_EQ(a.alias(), "BAR_2027");
  ASSERT_EQ(a.index_count(), 1);
  EXPECT_EQ(a.order(), 1);
  EXPECT_EQ(a.index_info(1).key_expr, "DATUM");
  // Rows go in with the later date first, so finding "ERSTE" at the top after reopening shows the
  // DATUM index orders the rows.
  add_row(a, day(2027, 3, 2), "ZWEITE");
  add_row(a, day(2027, 3, 1), "ERSTE");
  // The book is closed before reopening so the second KASSE_OP sees an existing file rather than
  // an open area.
  cs.st.areas.close_all();

  ASSERT_TRUE(KASSE_OP(cs.st, "BAR_", "2027", kCashArea));
  a.go_top();
  EXPECT_EQ(a.lastrec(), 2u);
  EXPECT_EQ(::pelora::text::rtrim(a.text("ART")), "ERSTE");
  cs.st.areas.close_all();
  // Checks that the index file agrees with the table after everything is closed.
  EXPECT_NTX_OK(data() / "BAR_2027.DBF", data() / "BAR_2027.NTX");
}

TEST_F(BookTest, AMissingIndexIsBuiltAtTheNextOpen) {
  ASSERT_TRUE(KASSE_OP(cs.st, "K2_", "2026", kBookArea));
  db::WorkArea& a = cs.st.areas.area(kBookArea);
  // This adds ten rows on February 28, 25, 22, 19, 16, 13, 10, 7, 4 and 1. Day 13 is among them,
  // so the seek after reopening succeeds only if the index was rebuilt.
  for (int d = 28; d >= 1; d -= 3) add_row(a, day(2026, 2, d), "ROW");
  cs.st.areas.close_all();
  fs::remove(data() / "K2_2026.NTX");

  ASSERT_TRUE(KASSE_OP(cs.st, "K2_", "2026", kBookArea));
  EXPECT_TRUE(a.seek(expr::Value(day(2026, 2, 13))));
  cs.st.areas.close_all();
  EXPECT_NTX_OK(data() / "K2_2026.DBF", data() / "K2_2026.NTX");
}

TEST_F(BookTest, AFreeBookHasNoYearAndIsTheSameInEveryYear) {
  ASSERT_TRUE(KASSE_OP(cs.st, "REISE", "", kBookArea));
  add_row(cs.st.areas.area(kBookArea), day(2026, 5, 1), "FAHRT");
  cs.st.areas.close_all();
  EXPECT_TRUE(exists("REISE.DBF"));
  // Changing the year must not change a free book's file, which still holds the one row written
  // under 2026.
  cs.st.g.P_JAHR = "2025";
  ASSERT_TRUE(KASSE_OP(cs.st, "REISE", "", kBookArea));
  EXPECT_EQ(cs.st.areas.area(kBookArea).lastrec(), 1u);
}

TEST_F(BookTest, NamesAndTablesThatAreNoBooksAreRefused) {
  // The settlement table of the year, a path, a name that is too long.
  for (auto [prefix, year] : std::vector<std::pair<std::string, std::string>>{
           {"ABRA", "2026"}, {"ABRA2026", ""}, {"../X", ""}, {"LANGERNAME", ""}}) {
    // One Enter is queued per case. No key left afterwards means a refusal message was shown and
    // dismissed.
    cs.hs.type("{Enter}");
    EXPECT_FALSE(KASSE_OP(cs.st, prefix, year, kBookArea)) << prefix << year;
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u) << "a message was shown";
    EXPECT_FALSE(cs.st.areas.area(kBookArea).used());
  }
  EXPECT_FALSE(exists("LANGERNAME.DBF"));
  EXPECT_FALSE(fs::exists(data().parent_path() / "X.DBF"));

  // A table of another structure under a free name is left alone.
  db::DbfFile::create(data() / "EXPORT.DBF", {{"ZEILE", db::FieldType::Character, 80, 0}});
  const auto size = fs::file_size(data() / "EXPORT.DBF");
  // No key is queued, so the refusal message throws ScriptExhausted and leaves its text on the
  // screen.
  EXPECT_THROW(KASSE_OP(cs.st, "EXPORT", "", kBookArea), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Datei ist keine Kasse !");
  cs.hs.type("{Enter}");
  EXPECT_FALSE(KASSE_OP(cs.st, "EXPORT", "", kBookArea));
  EXPECT_FALSE(cs.st.areas.area(kBookArea).used());
  EXPECT_FALSE(exists("EXPORT.NTX"));
  // The unchanged size shows the foreign table was neither rebuilt nor written to.
  EXPECT_EQ(fs::file_size(data() / "EXPORT.DBF"), size);
}

TEST_F(BookTest, WithoutTheTemplateNoBookIsMade) {
  // Without the KX template a missing book cannot be made. The open fails with a message, and no
  // book file is left behind.
  fs::remove(data() / "KX.DBF");
  EXPECT_THROW(KASSE_OP(cs.st, "K1_", "2026", kBookArea), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Offene Datei, Zugriff zur Zeit nicht moeglich !");
  EXPECT_FALSE(exists("K1_2026.DBF"));
  EXPECT_FALSE(cs.st.areas.area(kBookArea).used());
}

TEST_F(BookTest, PurgeRemovesTheMarkedRowsUnlessAnotherStationHasTheBookOpen) {
  ASSERT_TRUE(KASSE_OP(cs.st, "BANK", "2026", kBankArea));
  db::WorkArea& a = cs.st.areas.area(kBankArea);
  add_row(a, day(2026, 1, 3), "BLEIBT");
  add_row(a, day(2026, 1, 2), "weg");
  {
    // The lock converts to true when record 2 is locked. go() moves onto that record so
    // delete_record marks it.
    db::RecordLock lock(a, 2);
    ASSERT_TRUE(lock);
    lock.go();
    a.delete_record();
  }

  // Another station holds the book open: the exclusive open fails, the mark stays.
  {
    // This station keeps BANK2026 open shared until the end of the block. That makes the exclusive
    // open inside ENTF fail.
    core::testing::OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, "BANK2026", db::OpenMode::Shared));
    cs.hs.type("{Enter}");
    EXPECT_FALSE(ENTF(cs.st, "BANK", "2026", kBankArea));
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u) << "the open-error message";
    // After a failed purge the book is open again, shared, with both rows still in it.
    ASSERT_TRUE(a.used()) << "reopened shared";
    EXPECT_EQ(a.lastrec(), 2u);
  }

  // The other station has closed the book, so the purge removes the marked row and reopens the
  // book non-exclusively.
  EXPECT_TRUE(ENTF(cs.st, "BANK", "2026", kBankArea));
  ASSERT_TRUE(a.used());
  EXPECT_FALSE(a.exclusive());
  EXPECT_EQ(a.lastrec(), 1u);
  a.go_top();
  EXPECT_EQ(::pelora::text::rtrim(a.text("ART")), "BLEIBT");
  cs.st.areas.close_all();
  EXPECT_NTX_OK(data() / "BANK2026.DBF", data() / "BANK2026.NTX");
}

TEST_F(BookTest, ReindexBuildsTheDateIndexAndUpperCasesTheTexts) {
  ASSERT_TRUE(KASSE_OP(cs.st, "FPOS", "2026", kDueArea));
  db::WorkArea& a = cs.st.areas.area(kDueArea);
  add_row(a, day(2026, 4, 1), "miete april");
  add_row(a, day(2026, 3, 1), "Gr\x81\xE1" "e");  // "Grüße" in code page 850
  cs.st.areas.close_all();
  // An index left over from something else is replaced.
  {
    // Another station builds an index on ART under the book's index name. KASSE_NTX must replace
    // it with the DATUM index.
    core::testing::OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, "FPOS2026", db::OpenMode::Exclusive));
    other.areas.area(1).create_index(data() / "FPOS2026.NTX", "ART");
  }

  ASSERT_TRUE(KASSE_NTX(cs.st, "FPOS", "2026", kDueArea));
  ASSERT_TRUE(a.used());
  EXPECT_EQ(a.index_info(1).key_expr, "DATUM");
  a.go_top();
  // The March row comes first by date. Its letters are upper-cased in code page 850, and the byte
  // E1 is kept as it is.
  EXPECT_EQ(::pelora::text::rtrim(a.text("ART")), "GR\x9A\xE1" "E");
  a.skip();
  EXPECT_EQ(::pelora::text::rtrim(a.text("ART")), "MIETE APRIL");
  cs.st.areas.close_all();
  EXPECT_NTX_OK(data() / "FPOS2026.DBF", data() / "FPOS2026.NTX");
}

TEST_F(BookTest, SelectingABookAreaByNumber) {
  cs.st.areas.select(1);
  // Area 19 is not taken, so area 1 stays selected. Areas 20, 24 and 27 are taken, and 28 leaves
  // 27 selected.
  KASSE_SEL(cs.st, 19);
  EXPECT_EQ(cs.st.areas.selected(), 1);
  for (int area : {20, 24, 27}) {
    KASSE_SEL(cs.st, area);
    EXPECT_EQ(cs.st.areas.selected(), area);
  }
  KASSE_SEL(cs.st, 28);
  EXPECT_EQ(cs.st.areas.selected(), 27);
}

TEST_F(BookTest, SumsLeaveOutRowsMarkedDeleted) {
  ASSERT_TRUE(KASSE_OP(cs.st, "A005", "2026", kBookArea));
  db::WorkArea& a = cs.st.areas.area(kBookArea);
  // The trailing numbers are EINNAHME, AUSGABE and BETRAG, in the order add_row takes them.
  add_row(a, day(2026, 1, 1), "ABRECHNUNG", 0, 0, 500);
  add_row(a, day(2026, 1, 2), "ZAHLUNG", 200);
  add_row(a, day(2026, 1, 3), "UEBERTRAGEN", 300);  // moved out, waiting for the pack
  add_row(a, day(2026, 1, 4), "AUSZAHLUNG", 0, 50);
  {
    db::RecordLock lock(a, 3);
    lock.go();
    a.delete_record();
  }
  // book_sums walks the table, so the record number is set first to check that it is restored.
  a.go_to(2);
  const BookSums s = book_sums(a);
  EXPECT_EQ(a.recno(), 2u) << "position kept";
  EXPECT_EQ(s.BETRAG, Money::units(500));
  // Row 3 is marked deleted and is left out, so EINNAHME is 200 rather than 200 + 300 = 500.
  EXPECT_EQ(s.EINNAHME, Money::units(200));
  EXPECT_EQ(s.AUSGABE, Money::units(50));
  EXPECT_EQ(agency_balance(s), Money::units(350));
  EXPECT_EQ(operator_balance(s), Money::units(650));
}

// Two workstations open the same missing books at the same moment and each
// writes a row at once: no copy of the template ever replaces a book the
// other one made (and wrote into) a moment earlier.
TEST_F(BookTest, TwoStationsCreatingTheSameMissingBooksKeepEveryRow) {
  const fs::path root = cs.st.paths.root();
  // Twelve different years give twelve books that are missing for both stations when they start.
  constexpr int kBooks = 12;
  // Each of the two processes builds its own console, clock and station on the same root. It gets
  // p = 0 or 1 and returns 0 on success or a failure code.
  const bool ok = pelora::testing::run_in_processes(2, [&](int p) {
    pelora::testing::HeadlessStation hs;
    sys::SystemClock clock;
    core::Station st(hs.console, clock, root, core::testing::test_options());
    log_in(st);
    // Prints the station's screen to stderr and returns the code. 10 + i means the open of book i
    // failed, and 40 + i means its append never succeeded.
    auto fail = [&](int code) {
      std::fprintf(stderr, "station %d: %d\n%s\n", p, code, hs.backend.screen().dump().c_str());
      return code;
    };
    for (int i = 0; i < kBooks; ++i) {
      if (!KASSE_OP(st, "K3_", std::to_string(2030 + i), kBookArea)) return fail(10 + i);
      db::WorkArea& a = st.areas.area(kBookArea);
      // An append is turned away while the other station holds the file
      // lock for a moment (building the index); a writer tries again.
      for (int tries = 0;; ++tries) {
        // That is 101 attempts 20 ms apart, about two seconds, before the station gives up.
        if (tries > 100) return fail(40 + i);
        if (!a.append_blank()) {
          clock.sleep_ms(20);
          continue;
        }
        // Day 1 + p makes the two stations' rows differ.
        a.set_date("DATUM", day(2030 + i, 1, 1 + p));
        a.set_text("ART", "STATION " + std::to_string(p));
        // A commit that throws DbError is retried from a fresh append.
        try {
          a.commit();
          break;
        } catch (const db::DbError&) {
          clock.sleep_ms(20);
        }
      }
      st.areas.close_all();
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  for (int i = 0; i < kBooks; ++i) {
    const std::string year = std::to_string(2030 + i);
    ASSERT_TRUE(KASSE_OP(cs.st, "K3_", year, kBookArea));
    // Two rows in each book mean neither station's row was overwritten by a fresh copy of the
    // template.
    EXPECT_EQ(cs.st.areas.area(kBookArea).lastrec(), 2u) << year;
    cs.st.areas.close_all();
    EXPECT_NTX_OK(data() / ("K3_" + year + ".DBF"), data() / ("K3_" + year + ".NTX"));
  }
  // A leftover temporary name would mean a template copy was never finished or removed.
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_FALSE(sys::is_temporary_name(e.path().filename().string())) << "no copy in progress left behind";
}

}  // namespace
}  // namespace pelora::cashbooks

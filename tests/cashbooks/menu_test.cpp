#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "platform/console/headless_backend.h"

namespace pelora::cashbooks {
namespace {

namespace fs = std::filesystem;
using testing::BookTest;


class MenuTest : public BookTest {
 protected:
  // Runs the menu with `keys` until they run out; the screen then.
  pelora::testing::ScreenText run_until_out(std::string_view keys) {
    cs.hs.type(keys);
    EXPECT_THROW(BH(cs.st), console::ScriptExhausted);
    return shown();
  }
  // Runs the menu to its end; every key used.
  void run(std::string_view keys) {
    cs.hs.type(keys);
    BH(cs.st);
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  }
  // From the preset: entry n of the full menu.
  static std::string entry(int n) { return "{Home}" + std::string() + down(n - 1) + "{Enter}"; }
  static std::string down(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Down}";
    return s;
  }
};

TEST_F(MenuTest, EntriesSeparatorTrianglesAndStartPerPermission) {
  const auto s = run_until_out("");
  const std::vector<std::string> labels = {
      "Kassen (1-5)    \u25BA", "Monatskassen    \u25BA", "Diverse Kassen  \u25BA", "Buchungskasse    ",
      "-----------------",     "AGT.-Kassen     \u25BA", "VER.-Kassen     \u25BA", "Barkasse         ",
      "Scheck/Ueberw.   ",     "Bank             ",     "Faellige Posten  ", "Kassenbericht AGT",
      "Kassenbericht VER",     "Konten           ",     "Daten-Export     "};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(s.text_at(6 + static_cast<int>(i), 46, 17), labels[i]) << i;
  EXPECT_NE(s.attr(13, 46), s.attr(12, 46)) << "the highlight starts on Barkasse";

  // Without P_B8 only the first four, and the highlight on the first.
  cs.st.g.P_B8 = false;
  const auto s3 = run_until_out("");
  EXPECT_EQ(s3.text_at(9, 46, 17), "Buchungskasse    ");
  EXPECT_EQ(s3.text_at(10, 46, 17), std::string(17, ' '));
  EXPECT_NE(s3.attr(6, 46), s3.attr(7, 46));
}

TEST_F(MenuTest, CashBoxesOpenOnlyForADigitFromOneToFive) {
  run(entry(1) + "7{Enter}");
  EXPECT_FALSE(exists("K7_2026.DBF"));
  const auto s = run_until_out(entry(1) + "3{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Listen/Aendern/Eingeben");  // the book's screen
  EXPECT_EQ(s.text_at(3, 58, 14), "[KASSE-3 2026]");
  EXPECT_TRUE(exists("K3_2026.DBF"));
  EXPECT_TRUE(exists("K3_2026.NTX"));
}

TEST_F(MenuTest, MonthBooksTakeTheTypedYear) {
  run(entry(2) + "13{Enter}2025{Enter}");
  EXPECT_FALSE(exists("M13_2025.DBF"));
  run_until_out(entry(2) + "7{Enter}2025{Enter}");
  EXPECT_TRUE(exists("M7_2025.DBF"));
}

TEST_F(MenuTest, FreeBooksAreNamedWithoutYearAndOtherTablesAreRefused) {
  run(entry(3) + "reise{Enter}{Esc}");  // Esc leaves the book's screen
  EXPECT_TRUE(exists("REISE.DBF"));
  EXPECT_FALSE(exists("REISE2026.DBF"));
  const auto s = run_until_out(entry(3) + "ABRA2026{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Ungueltiger Kassenname !");
  cs.st.areas.close_all();
  for (const char* name : {"BAR_2026", "A0052026", "ABRA2026", "EINSTELL", "KX", "BH_CODES", "../X", "PL_N2026"}) {
    SCOPED_TRACE(name);
    const auto time = fs::last_write_time(data() / "EINSTELL.DBF");
    run(entry(3) + std::string(name) + "{Enter}{Enter}");  // the message takes the second Enter
    EXPECT_EQ(fs::last_write_time(data() / "EINSTELL.DBF"), time);
    EXPECT_FALSE(cs.st.areas.area(kBookArea).used());
  }
  EXPECT_FALSE(exists("EINSTELL.NTX"));
  EXPECT_FALSE(exists("KX.NTX"));
}

TEST_F(MenuTest, PermissionsAndTheTravelAgencyVariant) {
  // A refused entry returns without a word.
  cs.st.g.P_B14 = false;
  run(entry(1));
  cs.st.g.P_B17 = false;
  run(entry(7));
  cs.st.g.P_B17 = true;

  cs.st.g.P_VERSION = "A";
  for (int n : {5, 11}) {
    const auto s = run_until_out(entry(n));
    EXPECT_SCREEN_CONTAINS(s, "Funktionsmodul nur in Vermittler/Veranstalter-Version verfuegbar!");
  }
  // The operator books work in every variant: their picker comes up.
  const auto s = run_until_out(entry(6));
  EXPECT_FALSE(s.contains("Funktionsmodul"));
}

TEST_F(MenuTest, TheCashBookOfAYearWithoutOneIsCreated) {
  cs.st.g.P_JAHR = "2027";
  const auto s = run_until_out("{Enter}");  // Barkasse is the preset
  EXPECT_EQ(s.text_at(3, 52, 16), "[BAR-KASSE 2027]");
  EXPECT_TRUE(exists("BAR_2027.DBF"));
  EXPECT_TRUE(cs.st.areas.area(kCashArea).used());
  run("{Enter}{Esc}");
  EXPECT_FALSE(cs.st.areas.area(kCashArea).used()) << "closed on the way out";
  EXPECT_EQ(cs.st.areas.selected(), 1);
}

}  // namespace
}  // namespace pelora::cashbooks

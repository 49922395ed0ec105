// The desk tools: the calendar's month rule and drawing, the calculator's
// steps, the information lines in both languages, and the raw table
// browser's gate (supervisor with the code, plain names inside the data
// directory), its edits, pack and masked code fields.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/codes.h"
#include "office/desk_tools.h"
#include "core/globals.h"
#include "core/tables.h"
#include "../core/core_fixture.h"
#include "platform/console/headless_backend.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
using console::ScriptExhausted;

TEST(Calendar, DaysInMonth) {
  const struct {
    int year, month, days;
  } cases[] = {{2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28}, {2024, 2, 29}, {2026, 2, 28},
               {2026, 4, 30}, {2026, 11, 30}, {2026, 1, 31}, {2026, 12, 31}};
  for (const auto& c : cases) EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(Calendar, MonthLayout) {
  // March 2026 starts on a Sunday and has 31 days: six rows, the last with
  // the 30th and 31st. November 2026 starts on a Sunday with 30 days: the
  // last row holds one day.
  const std::vector<CalendarDay> march = month_layout(2026, 3);
  ASSERT_EQ(march.size(), 31u);
  EXPECT_EQ(march.front().row, 9);
  EXPECT_EQ(march.front().col, 74);
  EXPECT_EQ(march[1].row, 10);  // Monday the 2nd starts the next row
  EXPECT_EQ(march[1].col, 56);
  EXPECT_EQ(march[29].row, 14);
  EXPECT_EQ(march[29].col, 56);
  EXPECT_EQ(march[30].row, 14);
  EXPECT_EQ(march[30].col, 59);
  const std::vector<CalendarDay> november = month_layout(2026, 11);
  EXPECT_EQ(november.back().row, 14);
  EXPECT_EQ(november.back().col, 56);
  EXPECT_EQ(november[28].row, 13);
  // July 2026 starts on a Wednesday.
  EXPECT_EQ(month_layout(2026, 7).front().col, 62);
}

TEST(Calendar, DrawsTheMonthAndMovesByMonthAndYear) {
  testing::CoreStation cs("{Down}");
  cs.hs.clock.set_local({2000, 1, 31, 14, 5, 0});
  EXPECT_THROW(KALENDER(cs.st), ScriptExhausted);
  const pelora::testing::ScreenText s(cs.hs.backend.screen());
  EXPECT_EQ(s.text_at(5, 57, 9), "Februar  ");
  EXPECT_EQ(s.text_at(5, 71, 4), "2000");
  EXPECT_EQ(s.text_at(7, 55, 22), " Mo Di Mi Do Fr Sa So ");
  EXPECT_EQ(s.text_at(9, 59, 2), "01");  // 1 February 2000 was a Tuesday
  EXPECT_EQ(s.text_at(13, 59, 2), "29");
  EXPECT_EQ(s.text_at(16, 64, 5), "14:05");
}

TEST(Calculator, Steps) {
  const struct {
    double result;
    char op;
    double number, expected;
  } cases[] = {{0, ' ', 10, 10}, {10, '+', 5, 15}, {10, '-', 15, -5}, {10, '*', 3, 30},
               {10, '/', 4, 2.5}, {10, '/', 0, 10}, {10, 'C', 7, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(calculator_step(c.result, c.op, c.number), c.expected) << c.op;
}

TEST(Calculator, KeysDivisionByZeroAndClear) {
  struct Case {
    std::string keys;
    const char* shown;
  } cases[] = {
      {"10{Enter}", "        10.00"},
      {"10{Enter}/{Enter}0{Enter}", "        10.00"},
      {"10{Enter}+{Enter}5{Enter}", "        15.00"},
      {"10{Enter}C{Enter}{Enter}", "         0.00"},
      {"10{Enter}{Esc}x{Enter}", "        10.00"},  // Esc on the operator does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::CoreStation cs(c.keys);
    EXPECT_THROW(RECHNER(cs.st), ScriptExhausted);
    const pelora::testing::ScreenText s(cs.hs.backend.screen());
    EXPECT_EQ(s.text_at(5, 59, 13), c.shown);
  }
  // Esc on the number closes it and puts the screen back.
  testing::CoreStation cs("{Esc}");
  RECHNER(cs.st);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  const pelora::testing::ScreenText s(cs.hs.backend.screen());
  EXPECT_EQ(text::rtrim(s.line(9)), "");
}

TEST(Info, LinesInGermanAndDutch) {
  testing::CoreStation cs;
  cs.st.g.P_FAXM = "0";
  cs.st.g.P_LANG = "DE";
  std::vector<InfoLine> de = info_lines(cs.st);
  ASSERT_EQ(de.size(), 5u);
  EXPECT_EQ(de[0].label, "  Betriebssystem .:");
  EXPECT_EQ(de[1].label, "  Netzwerk/PC Name:");
  EXPECT_EQ(de[2].value, "Nicht installiert");
  EXPECT_EQ(de[3].value, "Installiert");
  EXPECT_EQ(de[4].label, "  PELORA-Version .:");
  EXPECT_NE(de[4].value.find(" / 64 Bit"), std::string::npos);
  cs.st.g.P_LANG = "NL";
  cs.st.g.P_FAXM = "1";
  std::vector<InfoLine> nl = info_lines(cs.st);
  EXPECT_EQ(nl[0].label, "  Besturingssyst. :");
  EXPECT_EQ(nl[1].label, "  Netwerk/PC Naam :");
  EXPECT_EQ(nl[2].value, "Geinstalleerd");
  EXPECT_EQ(nl[4].label, "  PELORA-Versie ..:");

  testing::CoreStation shown("{Esc}");
  shown.st.g.P_LANG = "NL";
  INFO(shown.st);
  EXPECT_SCREEN_LACKS(shown.hs, "S Y S T E M");  // rows 6-21 cleared after the key
}

// ---- Raw table browser ------------------------------------------------------------------

class RawBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(cs.st, 2026);
    cs.st.g.P_JAHR = "2026";
    cs.st.g.P_LANG = "DE";
    set_year_names(cs.st.g);
    cs.st.g.P_SV = true;
    cs.st.g.P_SVC = *hash_code(code_bytes("chef2024"), kCheapestHashCost);
  }
  // Runs the browser with `keys`; true when it ended by itself.
  bool run(std::string_view keys) {
    cs.hs.type(keys);
    try {
      raw_table_browser(cs.st);
    } catch (const ScriptExhausted&) {
      return false;
    }
    return true;
  }
  testing::CoreStation cs;
};

TEST_F(RawBrowser, RefusedWithoutSupervisorRightsAndForNamesThatAreNotPlain) {
  EXPECT_FALSE(plain_table_name(""));
  EXPECT_FALSE(plain_table_name("..\\PL_2026"));
  EXPECT_FALSE(plain_table_name("../X"));
  EXPECT_FALSE(plain_table_name("/etc/pw"));
  EXPECT_FALSE(plain_table_name("ABCDEFGHI"));
  EXPECT_TRUE(plain_table_name("PL_2026"));
  EXPECT_TRUE(plain_table_name("einstell"));

  cs.st.g.P_SV = false;
  EXPECT_TRUE(run(""));  // nothing asked
  cs.st.g.P_SV = true;
  // A wrong code: the supervisor code's message.
  EXPECT_FALSE(run("falsch12"));
  EXPECT_SCREEN_LACKS(cs.hs, "DBF:");

  // A link in the data directory to a table outside it is no table here.
  const fs::path outside = cs.hs.root.path() / "AUSSEN.DBF";
  fs::copy_file(cs.st.data_dir() / "VER.DBF", outside);
  fs::create_symlink(outside, cs.st.data_dir() / "LINK.DBF");
  const struct {
    const char* keys;
  } names[] = {{"chef2024../VER{Enter}"}, {"chef2024LINK{Enter}"}, {"chef2024NICHTDA{Enter}"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.keys);
    EXPECT_TRUE(run(n.keys));  // the browser ends, nothing opened
    EXPECT_FALSE(cs.st.areas.current().used());
  }
}

TEST_F(RawBrowser, SupervisorChangesAFieldMarksAndPacks) {
  {
    testing::OtherStation o(cs.st.data_dir());
    ASSERT_TRUE(o.areas.use(1, "VER", db::OpenMode::Exclusive));
    db::WorkArea& a = o.areas.area(1);
    for (const char* code : {"AAA", "BBB"}) {
      ASSERT_TRUE(a.append_blank());
      a.set_text("VER_CODE", code);
      a.set_text("VERANST", std::string("Veranstalter ") + code);
    }
    o.areas.close_all();
  }
  // Code, the name, Enter on the first field of record 1 with a new value,
  // Del on record 2, Esc, "J" to the pack, Esc to the next name.
  ASSERT_TRUE(run("chef2024VER{Enter}{Enter}CCC{Enter}{Down}{Del}{Esc}J{Enter}{Esc}"));
  db::WorkArea* a = open_table(cs.st, {"VER"});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->lastrec(), 1u);
  a->go_to(1);
  EXPECT_EQ(text::rtrim(a->text("VER_CODE")), "CCC");
  // The index followed the edit.
  EXPECT_TRUE(a->seek("CCC", db::SeekMode::Exact));
  cs.st.areas.close_all();
}

TEST_F(RawBrowser, CodeFieldsAreMaskedAndNotEdited) {
  for (const char* f : {"BC", "SVC", "BC_HASH", "SVC_HASH", "M_PASS"}) EXPECT_TRUE(masked_field(f)) << f;
  for (const char* f : {"BENUTZER", "SV", "B20", "HASH"}) EXPECT_FALSE(masked_field(f)) << f;
  EXPECT_FALSE(run("chef2024EINSTELL{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "BENUTZER");
  EXPECT_SCREEN_CONTAINS(cs.hs, "ANNA");
  EXPECT_SCREEN_CONTAINS(cs.hs, "********");
}

}  // namespace
}  // namespace pelora::core

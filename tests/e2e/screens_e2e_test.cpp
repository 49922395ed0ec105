// Screens a clerk in a real terminal found drawn wrong, each looked at on
// the rows where it went wrong: the printout's filter box under its
// empty-list message, the due-items entry form with an account that is
// not in the chart, and the tax window of a passenger line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "../passengerlist/editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::row_with;
using pelora::testing::walk::column_of;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

std::string glyphs(const std::string& g, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += g;
  return out;
}

// The first and last glyph of a screen line (UTF-8): the frame's sides.
std::string first_glyph(const std::string& line) {
  std::size_t n = 1;
  while (n < line.size() && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) ++n;
  return line.substr(0, n);
}
std::string last_glyph(const std::string& line) {
  std::size_t i = line.size();
  while (i > 0 && (static_cast<unsigned char>(line[i - 1]) & 0xC0) == 0x80) --i;
  return i == 0 ? std::string() : line.substr(i - 1);
}

// Paslst(H/R), "Hinflug" with today's date and nothing booked on it: the
// filter box stays whole under "Passagierliste leer !" (corners and sides
// of rows 5 to 13, no line of the main frame over them), and once the
// message is gone the main frame's sides of those rows are whole again.
TEST(ScreensE2E, TheOutboundListsFilterBoxStaysWholeUnderTheEmptyListMessage) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  office.st.areas.close_all();
  TmuxSession t("screens-e2e-list");
  if (!t.start({PELORA_BINARY, "--root", office.st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_paslist_entry(t, 2, "Passagierlisten (Hinflug / Rueckflug)"))
      << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Hotelmeldeliste")) << dump(t.screen());
  t.key("Enter");  // "Hinflug"
  ASSERT_TRUE(wait_for(t, "(P)assagierliste oder (S)tornoliste ?")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM(von-bis) FLG-CODE/NR")) << dump(t.screen());
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Passagierliste leer !")) << dump(t.screen());

  const std::vector<std::string> s = t.screen();
  EXPECT_EQ(s[5].rfind("┌─Filter:─", 0), 0U) << dump(s);
  EXPECT_EQ(last_glyph(s[5]), "┐") << dump(s);
  EXPECT_EQ(s[13], "└" + glyphs("─", 78) + "┘") << dump(s);
  for (int row = 6; row <= 12; ++row) {
    EXPECT_EQ(first_glyph(s[static_cast<std::size_t>(row)]), "│") << row << "\n" << dump(s);
    EXPECT_EQ(last_glyph(s[static_cast<std::size_t>(row)]), "│") << row << "\n" << dump(s);
  }
  EXPECT_EQ(s[4], "╠" + glyphs("═", 78) + "╣") << dump(s);

  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Passagierlisten (Hinflug / Rueckflug)")) << dump(t.screen());
  const std::vector<std::string> after = t.screen();
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(first_glyph(after[static_cast<std::size_t>(row)]), "║") << row << "\n" << dump(after);
    EXPECT_EQ(last_glyph(after[static_cast<std::size_t>(row)]), "║") << row << "\n" << dump(after);
    EXPECT_EQ(after[static_cast<std::size_t>(row)].find("Filter:"), std::string::npos) << dump(after);
  }
}

// "Faellige Posten", F6, an account that is not in the chart, the message
// and the empty chooser passed: each input stands on its label's row (the
// posting text on BUCHUNGSTEXT's, the amount on BETRAG's, the rate on
// MWST-SATZ's), and the row is stored as typed.
TEST(ScreensE2E, TheDueItemsFormShowsEachInputOnItsLabelsRow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  office.st.areas.close_all();
  TmuxSession t("screens-e2e-due");
  if (!t.start({PELORA_BINARY, "--root", office.st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
  t.key("Home");
  for (int i = 0; i < 9; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[FPOS 2026]")) << dump(t.screen());
  t.key("Enter");  // "Listen/Aendern/Eingeben"
  ASSERT_TRUE(wait_for(t, "BCH-TXT:")) << dump(t.screen());
  for (int i = 0; i < 5; ++i) {
    t.key("Enter");
    settle(t);
  }
  ASSERT_TRUE(wait_for(t, "Kein Eintrag !")) << dump(t.screen());
  t.key("Space");
  ASSERT_TRUE(wait_for(t, "[F6]:Eingeben")) << dump(t.screen());

  t.key("F6");
  ASSERT_TRUE(wait_for(t, "FAELLIG.-DATUM:")) << dump(t.screen());
  t.key("Enter");  // today
  t.type("9999");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Konto nicht im Kontenplan !")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");  // the chart's chooser, empty
  settle(t);
  t.type("MIETE GARAGE");
  ASSERT_TRUE(wait_for(t, "MIETE GARAGE")) << dump(t.screen());
  EXPECT_NE(row_with(t, "BUCHUNGSTEXT .:").find("MIETE GARAGE"), std::string::npos) << dump(t.screen());
  t.key("Enter");
  t.type("250");
  t.key("Enter");
  t.type("19");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "250.00")) << dump(t.screen());
  const std::vector<std::string> s = t.screen();
  EXPECT_NE(row_with(t, "BUCHUNGSTEXT .:").find("MIETE GARAGE"), std::string::npos) << dump(s);
  EXPECT_EQ(row_with(t, "BUCHUNGSTEXT .:").find("0.00"), std::string::npos) << dump(s);
  EXPECT_NE(row_with(t, "BETRAG .......:").find("250.00"), std::string::npos) << dump(s);
  EXPECT_NE(row_with(t, "MWST-SATZ ....:").find("19.00"), std::string::npos) << dump(s);
  t.key("Enter");  // currency
  t.type("PARKHAUS");
  t.key("Enter");  // remark: the form ends, the row is stored
  ASSERT_TRUE(wait_for(t, "[F6]:Eingeben")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "MIETE GARAGE")) << dump(t.screen());
  EXPECT_NE(row_with(t, "MIETE GARAGE").find("250.00"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());

  const std::vector<std::string> rows = pelora::masterdata::testing::rows_of(
      office.st, "FPOS2026", {"CODE", "ART", "BETRAG", "MWST_S", "BEMERKUNG"});
  EXPECT_EQ(rows, (std::vector<std::string>{"9999|MIETE GARAGE|250.00|19.00|PARKHAUS"}));
}

// Enter on the taxes of a line in the standard list: the window's first
// row reads " TAX-H ..:" with the amount right behind it and the frame
// after one blank, no character of the label's placeholder left over.
TEST(ScreensE2E, TheTaxWindowLeavesNothingOfItsPlaceholderBesideTheInput) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  namespace plt = pelora::passengerlist::testing;
  plt::EditorStation office;
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20),
                  {{"BCH_ART", "C"}, {"NAME", "STEUER"}, {"LST_PRS", "300"}, {"TAX_1", "12.5"},
                   {"TAX_2", "7"}, {"BEZ_KND", "-"}, {"BEZ_VER", "-"}});
  office.st().areas.close_all();
  TmuxSession t("screens-e2e-tax");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "STEUER")) << dump(t.screen());
  const int taxes = column_of("TAX_1+TAX_2+TAX_3");
  ASSERT_GT(taxes, 0);
  for (int i = 0; i < taxes; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "19.50")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "TAX-HR .:")) << dump(t.screen());
  EXPECT_NE(row_with(t, "TAX-H ..:").find("│ TAX-H ..:   12.50 │"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row_with(t, "TAX-R ..:").find("│ TAX-R ..:    7.00 │"), std::string::npos) << dump(t.screen());
  // A new amount typed over the first: still nothing beside it.
  t.type("8");
  t.key("Enter");
  settle(t);
  EXPECT_NE(row_with(t, "TAX-H ..:").find("│ TAX-H ..:    8.00 │"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "15.00")) << dump(t.screen());
  EXPECT_EQ(pelora::testing::walk::row_of(t, "TAX-H ..:"), -1) << dump(t.screen());
}

}  // namespace

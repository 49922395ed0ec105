// A user in a real terminal starts a new agency settlement, prints it with
// F9 to the screen and looks at the agency's balance with Ctrl+F7; and
// comes back to the settlement menu after a deletion, after "Kein Eintrag"
// and from the accounting list's sort menu to find it as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../passengerlist/pl_station.h"
#include "core/tables.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::shows;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::row_with;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

TEST(SettlementsE2E, NewAgencySettlementPrintedAndItsBalanceAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  // Each line belongs to agency 011, with list and sales price equal and NETTO ten below them.
  auto passenger = [&](double nr, const char* name, double price) {
    office.line([&](pelora::db::WorkArea& a) {
      a.set_num("BCH_NR", nr);
      a.set_text("BCH_ART", "P");
      a.set_text("NAME", name);
      a.set_text("VORNAME", "MAX");
      a.set_text("AGT_CODE", "011");
      a.set_num("LST_PRS", price);
      a.set_num("NETTO", price - 10);
      a.set_num("VK_PRS", price);
    });
  };
  // 300 + 250.50 = 550.50, the total expected later as the ENDSUMME and as the current settlement
  // amount.
  passenger(1, "SONNE", 300);
  passenger(2, "ZANDER", 250.50);
  office.st().areas.close_all();
  // Agency 011 needs a record in AGT so the settlement has a name and address block to print.
  pelora::db::WorkArea* agt = pelora::core::open_table(office.st(), {"AGT"});
  ASSERT_NE(agt, nullptr);
  ASSERT_TRUE(agt->append_blank());
  agt->set_text("AGT_CODE", "011");
  agt->set_text("AGENTUR", "REISEBUERO MOND");
  // The record is unlocked after its fields are set and before the areas are closed.
  agt->unlock();
  office.st().areas.close_all();

  TmuxSession t("settlements-e2e");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agentur-Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Neue Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Filter:")) << dump(t.screen());
  t.type("011");
  t.key("NPage");
  // Two message boxes, the credit total and the price-difference total, each wait for a key before
  // the browse opens.
  for (int box = 0; box < 2; ++box) {  // the credit and price-difference totals
    ASSERT_TRUE(wait_for(t, "Weiter mit beliebiger Taste")) << dump(t.screen());
    t.key("Enter");
    settle(t);
  }
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "ZANDER")) << dump(t.screen());

  t.key("F9");
  ASSERT_TRUE(wait_for(t, "Zahlungsstand drucken (J/N)")) << dump(t.screen());
  // "A" goes into the form's first field and PgDn ends the form, which leads on to the sort order.
  t.type("A");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Sortierordnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agt.-Code    : (011)")) << dump(t.screen());
  // page_to pages through the viewer until the heading is found.
  ASSERT_TRUE(pelora::testing::walk::page_to(t, "A G E N T U R A B R E C H N U N G")) << dump(t.screen());
  // The letter is wider than the viewer: twenty columns to the right the
  // sum block shows whole.
  for (int i = 0; i < 20; ++i) t.key("Right");
  settle(t);
  // After scrolling right, the viewer pages down to the sum line, which must read 300 + 250.50.
  ASSERT_TRUE(pelora::testing::walk::page_to(t, "= ENDSUMME:")) << dump(t.screen());
  EXPECT_NE(row_with(t, "= ENDSUMME:").find("550.50"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());

  // Ctrl+F7 opens the agency's balance. With nothing paid, the 550.50 is owed, so the balance is
  // marked SOLL.
  t.key("C-F7");
  ASSERT_TRUE(wait_for(t, "Jetziger Abrechnungsbetrag")) << dump(t.screen());
  EXPECT_NE(row_with(t, "Jetziger Abrechnungsbetrag").find("550.50"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row_with(t, "= Saldo").find("[ SOLL ]"), std::string::npos) << dump(t.screen());
  t.key("Enter");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());
  t.key("Escape");
}

// The cells of a screen line (one UTF-8 character each).
std::vector<std::string> cells(const std::string& line) {
  // Splits a UTF-8 line by the length its lead byte announces. Below 0x80 is one byte, below 0xE0
  // two, below 0xF0 three, else four. For example "┌" starts with 0xE2 and so takes three bytes.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

// What is wrong with the single-line box at top..bottom, left..right: its
// corners, its sides and its bottom edge (the top edge may hold a title).
std::string box_faults(const std::vector<std::string>& screen, int top, int left, int bottom, int right) {
  std::string wrong;
  // Columns count screen cells, not bytes, since box glyphs take three bytes each. A column past
  // the line's end reads as an empty string and is reported as a fault.
  auto cell = [&](int row, int col) {
    const std::vector<std::string> c = cells(screen[static_cast<std::size_t>(row)]);
    return col < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(col)] : std::string();
  };
  auto expect = [&](int row, int col, const char* glyph) {
    if (cell(row, col) != glyph)
      wrong += "row " + std::to_string(row) + " col " + std::to_string(col) + ": \"" + cell(row, col) + "\" not \"" +
               glyph + "\"\n";
  };
  // For the box at rows 11 to 20 and columns 38 to 76, this checks 4 corners, 2 sides on each of
  // the 8 inner rows and 37 bottom cells.
  expect(top, left, "┌");
  expect(top, right, "┐");
  expect(bottom, left, "└");
  expect(bottom, right, "┘");
  for (int row = top + 1; row < bottom; ++row) {
    expect(row, left, "│");
    expect(row, right, "│");
  }
  // The bottom edge is checked between the corners only. The top edge is left out because it may
  // carry a title.
  for (int col = left + 1; col < right; ++col) expect(bottom, col, "─");
  return wrong;
}

// The rows where two screens differ, both versions.
std::string differences(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::string out;
  // A row missing from one screen compares as an empty string, so screens of different heights
  // still list every row that differs. An empty result means the screens are equal.
  for (std::size_t r = 0; r < std::max(before.size(), after.size()); ++r) {
    const std::string b = r < before.size() ? before[r] : "", a = r < after.size() ? after[r] : "";
    if (a != b) out += "row " + std::to_string(r) + " before: |" + b + "|\n       after:  |" + a + "|\n";
  }
  return out;
}

TEST(SettlementsE2E, TheSettlementMenuStandsAloneAfterADeletionAKeinEintragAndTheSortMenu) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  office.line([&](pelora::db::WorkArea& a) {
    a.set_num("BCH_NR", 1);
    a.set_text("BCH_ART", "P");
    a.set_text("NAME", "SONNE");
    a.set_text("AGT_CODE", "011");
    a.set_num("LST_PRS", 300);
    a.set_num("VK_PRS", 300);
  });
  office.st().areas.close_all();
  // Settlement 1 of agency 011, paid before.
  pelora::db::WorkArea* abra = pelora::core::open_table(office.st(), {"ABRA"});
  ASSERT_NE(abra, nullptr);
  ASSERT_TRUE(abra->append_blank());
  abra->set_num("ABR_A_NR", 1);
  abra->set_text("AGT_CODE", "011");
  abra->set_num("BETRAG", 300);
  abra->unlock();
  office.st().areas.close_all();

  TmuxSession t("settlements-menu-e2e");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Kassenbericht")) << dump(t.screen());
  settle(t);
  // The menu as first drawn, after settle, is the reference each return to the menu is compared
  // with in full.
  const std::vector<std::string> menu = t.screen();
  // Back in the menu: the screen as it was, nothing of the screen left.
  auto back_in_menu = [&](const char* after) {
    ASSERT_TRUE(wait_for(t, "Kassenbericht")) << after << "\n" << dump(t.screen());
    settle(t);
    EXPECT_EQ(differences(menu, t.screen()), "") << after;
  };

  // "Alte Abrech. (Resultat)", settlement 1 deleted.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Alte Abrech. (Resultat)")) << dump(t.screen());
  t.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "ABRECH-NR. von:")) << dump(t.screen());
  t.keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(wait_for(t, "[Enter]:Aendern")) << dump(t.screen());
  t.key("DC");
  ASSERT_TRUE(wait_for(t, "SUPERVISOR-CODE")) << dump(t.screen());
  // No Enter follows the code: the next wait expects the deletion question straight after it is
  // typed.
  t.type("chef2024");
  ASSERT_TRUE(wait_for(t, "Wird diese Abrechnung geloescht (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Loeschvorgang wird bearbeitet.")) << dump(t.screen());
  t.key("Enter");
  back_in_menu("the deletion");

  // "Neue Abrechnung" for agency 101 with direct collection, nothing to
  // settle.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Neue Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Filter:")) << dump(t.screen());
  // Agency 101 has no passenger lines. Eight Enters pass the other fields to direct collection,
  // and "J" there makes the selection empty.
  t.type("101");
  for (int i = 0; i < 8; ++i) t.key("Enter");  // on to "Direkt-Inkasso (J/N):"
  t.type("J");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Kein Eintrag ! Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  back_in_menu("Kein Eintrag");

  // "Abrech.->Buchhaltung", F9: the sort menu whole in its box.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Abrech.->Buchhaltung")) << dump(t.screen());
  // The five Downs land on the sixth entry of this sub-menu.
  for (int i = 0; i < 5; ++i) t.key("Down");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Direktinkasso (J/N/X) ?:")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM:")) << dump(t.screen());
  t.key("NPage");
  // The departure date is left empty, which brings the period message before the list.
  ASSERT_TRUE(wait_for(t, "Zeitraum nicht eingegeben")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F9]:Druck")) << dump(t.screen());
  t.key("F9");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Sortierordnung", 11)) << dump(t.screen());
  const std::vector<std::string> sort = t.screen();
  // The sort menu must stand whole in the box from row 11, column 38 to row 20, column 76, with
  // the title in its top edge.
  EXPECT_EQ(box_faults(sort, 11, 38, 20, 76), "") << dump(sort);
  EXPECT_NE(sort[11].find("┌           Sortierordnung            ┐"), std::string::npos) << dump(sort);
  EXPECT_NE(sort[17].find("│ Abflugdatum, Name, Bch-Nr, Agt-Code │"), std::string::npos) << dump(sort);
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[F9]:Druck")) << dump(t.screen());
  // Esc leaves the list and the settlement menu with it.
  t.key("Escape");
  settle(t);
  EXPECT_FALSE(shows(t.screen(), "Kassenbericht")) << dump(t.screen());
}

}  // namespace

// The three column layouts over a fixture line: column counts, the entries
// the key handlers recognise, and each interesting cell as the grid shows
// it (text, width, picture), read off the headless screen.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "passengerlist/passengerlist.h"
#include "pl_station.h"
#include "platform/ui/browse.h"
#include "platform/ui/work_area_source.h"

namespace pelora::passengerlist {
namespace {

using testing::day;
using testing::PlStation;

// A package line with a dated outbound leg, an open return leg, an
// intermediate leg, two hotels and a set of prices.
void fixture_line(db::WorkArea& a) {
  a.set_text("TIX_MARK", "x");
  a.set_text("BCH_ART", "P");
  a.set_num("BCH_NR", 1234);
  a.set_text("VER_BCH_NR", "VB-778899001");
  a.set_date("BCH_DAT", day(2026, 3, 1));
  a.set_text("E_TIX_NR", "220241234567890");
  a.set_text("TIX_ART", "FREE");
  a.set_text("SEX", "HR");
  a.set_text("NAME", "MUELLER");
  a.set_text("VORNAME", "HANS");
  a.set_num("KND_NR", 1234567);
  a.set_text("H_FLG_CODE", "LH");
  a.set_text("H_FLG_NR", "0123");
  a.set_date("H_ABFLGDAT", day(2026, 7, 15));
  a.set_text("H_FLG_TAG", "MI");
  a.set_text("H_VON", "FRA");
  a.set_text("H_NACH", "AYT");
  a.set_num("H_ABFLUG", 8.30);
  a.set_text("R_BEM", "OPEN");
  a.set_text("R_VON", "AYT");
  a.set_text("R_NACH", "FRA");
  a.set_text("S_FLG_CODE", "XQ");
  a.set_text("S_FLG_NR", "456");
  a.set_text("FLG_ART", "RT");
  a.set_text("ZIM_ART", "DZ");
  a.set_text("VERPF", "HP");
  a.set_text("ZIM_ART_2", "EZ");
  a.set_text("VERPF_2", "AI");
  a.set_text("HTL_CODE", "AYT001");
  a.set_text("HOTEL", "SUNSET BEACH");
  a.set_text("VER_TP", "J");
  a.set_text("VER_ZP", "N");
  a.set_text("VER_MW", "J");
  a.set_text("AGT_TP", "N");
  a.set_text("AGT_ZP", "J");
  a.set_text("AGT_MW", "N");
  a.set_num("ZUSCHLAG", 500);
  a.set_num("ZUSCHLAG_2", 400);
  a.set_num("TRANS_PRS", 250.50);
  a.set_num("TAX_1", 10.10);
  a.set_num("TAX_3", 5);
  a.set_num("VER_MWST", 19.95);
  a.set_num("RECH_NR", 1234567);
  a.set_text("ID", "12345678901");
}

// The grid over the fixture line on a headless station: the cell of
// column n as shown, and its heading.
struct Grid {
  explicit Grid(Layout layout) {
    s.line(fixture_line);
    db::WorkArea& pl = s.pl();
    pl.set_order(0);
    pl.go_top();
    std::vector<ui::BrowseColumn> cols;
    for (const core::BrowseCol& c : layout_columns(layout))
      cols.push_back(ui::area_column(pl, std::string(c.heading), c.expression, std::string(c.picture)));
    source = std::make_unique<ui::WorkAreaSource>(pl);
    grid = std::make_unique<ui::Browse>(s.st().console, *source, 6, 2, 20, 77, std::move(cols));
    grid->refresh();
  }
  // Text and width of the cell of column n.
  std::string cell(int n) {
    grid->set_current_column(n);
    grid->refresh();
    const ui::Browse::Cell c = grid->current_cell();
    return s.cs.hs.screen().text_at(c.row, c.col, c.width);
  }
  std::string heading(int n) {
    grid->set_current_column(n);
    grid->refresh();
    const ui::Browse::Cell c = grid->current_cell();
    return s.cs.hs.screen().text_at(6, c.col, c.width);
  }

  PlStation s;
  std::unique_ptr<ui::WorkAreaSource> source;
  std::unique_ptr<ui::Browse> grid;
};

TEST(LayoutsTest, CountsEntriesAndTheColumnsEachLayoutLeavesOut) {
  struct Case {
    Layout layout;
    std::size_t count;
    std::vector<std::string_view> absent;
  };
  const Case cases[] = {
      {Layout::T1, 67, {"HOTEL", "S_FLG_CODE+' '+S_FLG_NR"}},
      {Layout::T2, 68, {"TIX_MARK", "KND_NR", "H_FG", "UMBCH_GEB", "ID", "S_FLG_CODE+' '+S_FLG_NR"}},
      {Layout::T3, 105, {"TIX_MARK", "H_FG", "UMBCH_GEB", "ID", "HOTEL", "HOTEL_2"}},
  };
  for (const Case& c : cases) {
    const auto cols = layout_columns(c.layout);
    EXPECT_EQ(cols.size(), c.count);
    std::set<std::string_view> entries;
    for (const core::BrowseCol& col : cols) {
      EXPECT_FALSE(col.heading.empty());
      EXPECT_FALSE(col.expression.empty());
      entries.insert(col.expression);
    }
    for (std::string_view e : c.absent) EXPECT_EQ(entries.count(e), 0u) << e;
    // The entries the editors are found by are spelled alike in every layout.
    for (std::string_view e : {"ZIM_ART+'/'+VERPF", "TAX_1+TAX_2+TAX_3", "DI_VER+DI_AGT+DI_KND",
                               "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS",
                               "dtoc(H_ABFLGDAT)+' '+H_FLG_TAG", "R_VON+' '+R_VIA+' '+R_NACH", "BEMERKUNG"})
      EXPECT_EQ(entries.count(e), 1u) << e;
  }
  EXPECT_EQ(PL_T1().size(), kLayout1Columns);
  EXPECT_EQ(PL_T3()[89].expression, "VER_MWST");  // column 90
  EXPECT_EQ(PL_T3()[8].picture, "@!S10");         // column 9 keeps its window
  EXPECT_EQ(PL_T1()[32].picture, "");             // the commission flags
}

struct CellCase {
  int column;
  std::string heading;
  std::string cell;
};

void expect_cells(Layout layout, const std::vector<CellCase>& cases) {
  Grid g(layout);
  for (const CellCase& c : cases) {
    EXPECT_EQ(g.heading(c.column), c.heading) << "column " << c.column;
    EXPECT_EQ(g.cell(c.column), c.cell) << "column " << c.column;
  }
}

TEST(LayoutsTest, Layout1CellsOfTheFixtureLine) {
  expect_cells(Layout::T1, {
      {1, "S", "X"},
      {3, "BCH-NR ", "   1234"},
      {4, "V-BCH-NR", "VB-77889"},
      {5, "BCH-DAT ", "01.03.26"},
      {8, "TA", "FR"},
      {12, "KND-NR  ", " 1234567"},
      {13, "H-FLG-NR", "LH  0123"},
      {14, "H-DATUM    ", "15.07.26 MI"},
      {15, "VON VIA NACH", "FRA     AYT "},
      {16, "H-ABF", " 8.30"},
      // The open return leg: its route, no date, "OP".
      {20, "R-DATUM    ", "  .  .     "},
      {21, "VON VIA NACH", "AYT     FRA "},
      {24, "OP", "OP"},
      {28, "LEIST.", "DZ /HP"},
      {33, "PROVS ", "JNJNJN"},
      {44, "TAX    ", "  15.10"},
      {45, "ZUSCHLAG", " 1150.50"},
      {56, "RECH-NR", "1234567"},
      {63, "ID/TCKN    ", "12345678901"},
  });
}

TEST(LayoutsTest, Layout2And3CellsOfTheFixtureLine) {
  expect_cells(Layout::T2, {
      {1, "B", "P"},
      {3, "VER-BCH-NR", "VB-7788990"},
      {5, "TIX-NR      ", "220241234567"},
      {25, "HOTEL-1   ", "SUNSET BEA"},
      // Six characters of the services, in a column as wide as its heading.
      {26, "LEIST-1", "DZ /HP "},
      {28, "LEIST-2", "EZ /AI "},
      {36, "PROV. ", "JNJNJN"},
      {58, "RECH-NR", "1234567"},
  });
  expect_cells(Layout::T3, {
      {11, "KND-NR  ", " 1234567"},
      {12, "H-FLG-NR", "LH  0123"},
      {24, "Z1-FLG-NR", "XQ  456  "},
      {25, "Z1-DATUM   ", "  .  .     "},
      {62, "HOTEL-1   ", "AYT001   S"},
      {90, "VER-MWST", "   19.95"},
  });
}

}  // namespace
}  // namespace pelora::passengerlist

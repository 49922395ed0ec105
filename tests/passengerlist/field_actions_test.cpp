// The field editors of a passenger line: the raw cell edit and the editors
// with their refusals and follow-up rules.

#include <gtest/gtest.h>

#include "cell_browse.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using testing::browse_cells;
using testing::d;
using testing::EditorStation;
using testing::OtherPl;

const std::vector<core::BrowseCol> kRawCols = {
    {"NAME", "NAME", "@!"}, {"TAXEN", "TAX_1+TAX_2+TAX_3", "9999.99"}, {"TAX-H", "TAX_1", "9999.99"}};

TEST(RawCellEdit, PlainFieldIsEditedComputedColumnNever) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"TAX_1", "10"}, {"TAX_2", "5"}});
  bool changed = false;
  // Name: typed over the cell; the sum column: refused; the tax: typed.
  s.cs->hs.type("{Enter}SCH{Enter}{Right}{Enter}77{Enter}{Right}{Enter}12.5{Enter}{Esc}");
  browse_cells(s, kRawCols, [&](const Cell& c) { changed = P_AENDX(s.st(), c) || changed; });
  s.pl().go_bottom();
  EXPECT_TRUE(changed);
  EXPECT_EQ(s.field("NAME"), "SCHLLER");
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_1"), 12.5);
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_2"), 5);
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_3"), 0);
}

TEST(RawCellEdit, LockedLineIsNotEdited) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  OtherPl other(s, s.pl().recno());
  db::RecordLock held(other.pl());
  ASSERT_TRUE(held);
  bool changed = true;
  s.cs->hs.type("{Enter}SCH{Enter}{Esc}");
  browse_cells(s, kRawCols, [&](const Cell& c) { changed = P_AENDX(s.st(), c); });
  EXPECT_FALSE(changed);
  held.release();
  s.pl().go_bottom();
  EXPECT_EQ(s.field("NAME"), "MUELLER");
}

}  // namespace
}  // namespace pelora::passengerlist

namespace pelora::passengerlist {
namespace {

}  // namespace
}  // namespace pelora::passengerlist

// The browse rows that start the search dialog, the identity editors and
// the leg changes: key, column and condition pick the editor.

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "passengerlist/editor_keys.h"

namespace pelora::passengerlist {
namespace {

using testing::d;
using testing::EditorStation;
namespace key = console::key;

// Each case presses one key on one column of one layout, over a line booked 6 to 20 July, and
// checks whether an editor starts and what its first screen shows.
TEST(EditorKeys, KeyColumnAndConditionPickTheEditor) {
  struct Case {
    const char* name;
    Layout layout;
    int k;
    std::string column;
    // Merged into the fixture line before the two intermediate-leg fields are added; a cancelled
    // line sets BEMERKUNG to STORNO here.
    masterdata::testing::Fields line;  // beyond a booked active line
    bool runs;
    std::string shows;  // what the editor started shows first
  };
  const Case cases[] = {
      {"F5: leg menu", Layout::T1, key::kF5, "NAME", {}, true, "FLUGAENDERUNG"},
      {"F5 on a cancelled line", Layout::T1, key::kF5, "NAME", {{"BEMERKUNG", "STORNO"}}, false, ""},
      {"F8: search", Layout::T2, key::kF8, "NAME", {{"BEMERKUNG", "STORNO"}}, true, "TICKET-NR. ..:"},
      {"Enter on the name", Layout::T1, key::kEnter, "NAME", {}, true, "GEBURTSDATUM :"},
      {"Enter on the outbound date", Layout::T1, key::kEnter, "dtoc(H_ABFLGDAT)+' '+H_FLG_TAG", {}, true,
       "Hinflug aendern (J/N) ?"},
      {"Enter on a booked return's remark", Layout::T2, key::kEnter, "R_BEM", {}, true,
       "Rueckflug -> OPEN (J/N) ?"},
      {"Enter on an open outbound's remark", Layout::T1, key::kEnter, "H_BEM",
       {{"H_ABFLGDAT", ""}, {"H_BEM", "OPEN"}}, true, "OPEN -> Hinflug (J/N) ?"},
      {"without the flight-change right", Layout::T1, key::kEnter, "H_BEM", {{"H_BEM", ""}}, false, ""},
      {"intermediate leg in layout 1", Layout::T1, key::kEnter, "S_BEM", {}, false, ""},
      {"intermediate leg in layout 3", Layout::T3, key::kEnter, "S_BEM", {}, true,
       "Zwischenflug-1 -> OPEN (J/N) ?"},
      {"free baggage in layout 1", Layout::T1, key::kEnter, "H_FG", {}, true, "FREIGEPAECK (kg)"},
      {"free baggage not in layout 2", Layout::T2, key::kEnter, "H_FG", {}, false, ""},
      {"Alt+F5: leg states", Layout::T3, key::kAltF5, "NAME", {}, true, "Flugart aendern (J/N) ?"},
      {"F9: e-ticket", Layout::T2, key::kF9, "NAME", {}, true, "E-Ticket fuer (A)gentur / (K)unde ?"},
      {"F9 on a cancelled line", Layout::T1, key::kF9, "NAME", {{"BEMERKUNG", "STORNO"}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    // emplace keeps a value the case already set, so the intermediate leg XQ on 10 July is only a
    // default under the case's own fields.
    masterdata::testing::Fields f = c.line;
    f.emplace("S_FLG_CODE", "XQ");
    f.emplace("S_ABFLGDAT", "20260710");
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), f);
    // Only the case with exactly this name clears right B(9); renaming that case would silently
    // drop the condition it tests.
    if (std::string_view(c.name) == "without the flight-change right") s.st().g.B(9) = false;
    bool ran = false;
    // ran counts only when press returns 2; F12 in the keys captures the screen into s.seen.
    s.run("{F12}", [&] { ran = testing::press(s, c.layout, c.k, c.column) == 2; });
    // A refused key must neither return 2 nor leave a captured screen, since no editor ran to
    // reach F12.
    if (!c.runs) {
      EXPECT_FALSE(ran);
      EXPECT_FALSE(s.seen);
      continue;
    }
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, c.shows);
  }
}

}  // namespace
}  // namespace pelora::passengerlist

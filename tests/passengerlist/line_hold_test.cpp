// Two stations on the editors of one passenger line: while one station has
// an editor of the line open, every editor of another station is refused
// with a message and opens nothing, so no station writes the copy it
// loaded over a change saved by the other.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cell_browse.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/scoped_lock.h"

namespace pelora::passengerlist {
namespace {

using testing::browse_cells;
using testing::d;
using testing::EditorStation;
using testing::OtherPl;
namespace key = console::key;

constexpr std::string_view kBusy = "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !";

// A types a first name in the name editor while B saves a note on the same
// line, and the other way round: the station that comes second is told and
// saves nothing; the first one's save keeps what is stored. With the line
// free each saves, and the other's next save keeps it.
TEST(LineHold, NameEditorAndNoteEditorOfTwoStationsLoseNoChange) {
  EditorStation a;
  a.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"NOTIZ", "ALT"}});
  const std::uint32_t recno = a.pl().recno();
  EditorStation b(a, "V1");
  b.pl().go_to(recno);
  auto stored = [&](std::string_view f) {
    a.pl().go_to(recno);
    return a.field(f);
  };

  // A in the name editor; at F11 B tries the note: told, no window (its
  // script holds no key for one).
  bool b_done = false;
  a.cs->hs.console.bind_hot_key(key::kF11, [&] { b_done = b.run("{F12}{Enter}", [&] { P_NOTIZ(b.st()); }); });
  EXPECT_TRUE(a.run("{Enter}{Enter}{Ctrl+Y}PETRA{F11}{PgDn}", [&] { P_NAME(a.st()); }));
  EXPECT_TRUE(b_done);
  ASSERT_TRUE(b.seen);
  EXPECT_SCREEN_CONTAINS(*b.seen, kBusy);
  EXPECT_EQ(stored("VORNAME"), "PETRA");
  EXPECT_EQ(stored("NOTIZ"), "ALT");

  // The line free: B's note is saved, and A's next name keeps it.
  EXPECT_TRUE(b.run("{Ctrl+Y}NEU{Enter}", [&] { P_NOTIZ(b.st()); }));
  EXPECT_TRUE(a.run("{Enter}{Enter}{Ctrl+Y}EVA{PgDn}", [&] { P_NAME(a.st()); }));
  EXPECT_EQ(stored("NOTIZ"), "NEU");
  EXPECT_EQ(stored("VORNAME"), "EVA");

  // B in the note editor; at F11 A tries the name editor: told, no window.
  bool a_done = false;
  a.seen.reset();
  b.cs->hs.console.bind_hot_key(key::kF11, [&] { a_done = a.run("{F12}{Enter}", [&] { P_NAME(a.st()); }); });
  EXPECT_TRUE(b.run("{Ctrl+Y}NOCH NEUER{F11}{Enter}", [&] { P_NOTIZ(b.st()); }));
  EXPECT_TRUE(a_done);
  ASSERT_TRUE(a.seen);
  EXPECT_SCREEN_CONTAINS(*a.seen, kBusy);
  EXPECT_EQ(stored("NOTIZ"), "NOCH NEUER");
  EXPECT_EQ(stored("VORNAME"), "EVA");
}

// Every editor of a line, while another station holds the line (as each
// of that station's editors does while it is open): the message, no
// window, nothing written.
TEST(LineHold, EveryEditorOfAHeldLineSaysSoAndOpensNothing) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20),
             {{"NOTIZ", "ALT"}, {"HTL_CODE", "H1"}, {"HOTEL", "SONNE"}, {"LST_PRS", "100"}, {"BCH_BEM", "OK"},
              {"BEZ_KND", "-"}, {"BEZ_VER", "-"}, {"F_P", "P"}, {"AGT_F_P", "P"}});
  const std::uint32_t recno = s.pl().recno();
  OtherPl other(s, recno);
  db::RecordLock held(other.pl());
  ASSERT_TRUE(held);
  auto fields = [&] {
    s.pl().go_to(recno);
    return std::string(s.pl().raw_record());
  };
  const std::string before = fields();

  struct Windowed {
    const char* name;
    std::function<void(core::Station&)> editor;
  };
  const std::vector<Windowed> windowed = {
      {"name", P_NAME},       {"ticket", P_TIX},         {"note", P_NOTIZ},
      {"ticket remark", P_TX_BEM},                       {"hotel", [](core::Station& st) { P_HTL(st, 1); }},
      {"incoming agency", P_AGT_I},                      {"operator", P_VER},
      {"agency", P_AGT},      {"free baggage", P_FG},    {"services", P_LEIST},
      {"taxes", P_TAX},       {"surcharges", P_ZUSCHL},  {"insurances", P_VERSICH},
      {"cancellation fee", P_STR},                       {"direct collection", P_DI},
      {"commission flags", P_PROVS},                     {"refunds", P_RCK},
      {"price differences", P_PDF},                      {"price window", P_PRS_X},
  };
  for (const Windowed& w : windowed) {
    SCOPED_TRACE(w.name);
    s.seen.reset();
    s.st().areas.select(1);
    s.pl().go_to(recno);
    // F12 looks at the message, Enter closes it; a window would wait for more.
    EXPECT_TRUE(s.run("{F12}{Enter}", [&] { w.editor(s.st()); }));
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, kBusy);
  }

  struct InPlace {
    const char* name;
    std::function<void(core::Station&, const Cell&)> editor;
    core::BrowseCol column;
  };
  const std::vector<InPlace> in_place = {
      {"raw cell edit", [](core::Station& st, const Cell& c) { P_AENDX(st, c); }, {"NAME", "NAME", "@!"}},
      {"booking data", P_AEND, {"BEM", "BCH_BEM", "@!"}},
      {"ticket kind", P_TX_ART, {"ART", "TIX_ART", "@!"}},
      {"price in place", P_PRS, {"LST-PRS", "LST_PRS", "9999999.99"}},
  };
  for (const InPlace& e : in_place) {
    SCOPED_TRACE(e.name);
    s.seen.reset();
    s.st().areas.select(1);
    s.pl().go_to(recno);
    s.cs->hs.type("{Enter}{F12}{Enter}");
    browse_cells(s, {e.column}, [&](const Cell& c) { e.editor(s.st(), c); });
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, kBusy);
  }
  EXPECT_EQ(fields(), before);

  // Free again, an editor opens: the refusals were the hold's doing.
  held.release();
  s.st().areas.select(1);
  s.pl().go_to(recno);
  EXPECT_TRUE(s.run("{Ctrl+Y}NEU{Enter}", [&] { P_NOTIZ(s.st()); }));
  s.pl().go_to(recno);
  EXPECT_EQ(s.field("NOTIZ"), "NEU");
}

}  // namespace
}  // namespace pelora::passengerlist

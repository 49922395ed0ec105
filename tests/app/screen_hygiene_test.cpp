// A walk through the whole program of each business variant: every entry
// of the main bar, of its sub-menus and of the menus behind them is opened
// on a logged-in station and left again with Esc (questions answered "N"),
// and the screen the walk comes back to must be exactly the screen it left:
// no text left over, no line of the main frame broken, the status line
// whole. One station per variant, on one office installed for the program.
//
// Every message box, question, wait box and wait note that opens on the
// way must give back the cells it covered once it closes (a check set on
// the station's console). The message walks take booking entry, the
// passenger list, the settlements and the product screens through their
// messages on an office with data: each key of their grids, Enter on each
// column, and the paths that end in a wait (a table another station
// holds, marks removed, flights marked).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../core/core_fixture.h"
#include "../documents/booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "app/assembly.h"
#include "app/main_menu.h"
#include "core/company_settings.h"
#include "core/startup.h"
#include "core/tables.h"
#include "office/session.h"
#include "platform/console/frame.h"
#include "platform/db/work_areas.h"
#include "support/box_check.h"
#include "support/station_driver.h"

namespace pelora::app {
namespace {

using core::testing::CoreStation;
using pelora::testing::BoxCheck;
using pelora::testing::ScreenText;
using pelora::testing::StationDriver;

std::string repeat(std::string_view key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}
// The highlight onto item n (1-based) of a menu of each kind.
std::string across(int n) { return "{Home}" + repeat("{Right}", n - 1); }
std::string down(int n) { return "{Home}" + repeat("{Down}", n - 1); }

// One menu on the way to an entry: the keys that move its highlight onto
// the item, the key that chooses it, and whether the menu shows again when
// the item is done (a menu loop), so that the walk comes back to it. A
// screen's own menu may also end with the screen when Esc leaves the item
// (a filter form left with Esc ends the screen): the walk then goes on to
// the menu before it.
struct Hop {
  std::string highlight;
  bool shows_again = true;
  std::string choose = "{Enter}";
  bool may_end = false;
};

struct Visit {
  std::string name;
  std::vector<Hop> hops;  // from the main bar down
  // Message paths: a part of the text of each box that must open on the
  // way (in or after the hops), so that a path that no longer reaches its
  // messages fails; and what is done before the hops and after them (a
  // table another station holds while the keys go).
  std::vector<std::string> boxes = {};
  std::function<void()> before = {}, after_hops = {};
};

// A screen the walk left and must find again as it was.
struct Level {
  std::string highlight;  // the keys that put the highlight where it was
  ScreenText screen;
  console::CursorState cursor;
  bool may_end = false;
};

bool frame_cell(int row, int col) {
  return row == 0 || row == 2 || row == 4 || row == 22 || row == 24 || col == 0 || col == console::kCols - 1;
}

// Where a screen differs from the one before: each row whose text differs,
// with both versions, and rows where the main frame's colours differ.
std::string differences(const ScreenText& before, const ScreenText& after) {
  std::string out;
  for (int r = 0; r < console::kRows; ++r) {
    if (before.line(r) != after.line(r)) {
      out += "row " + std::to_string(r) + " before: |" + before.line(r) + "|\n";
      out += "row " + std::to_string(r) + " after:  |" + after.line(r) + "|\n";
      continue;
    }
    for (int c = 0; c < console::kCols; ++c)
      if (frame_cell(r, c) && before.attr(r, c) != after.attr(r, c)) {
        out += "row " + std::to_string(r) + ": the frame's colours differ from column " + std::to_string(c) + "\n";
        break;
      }
  }
  return out;
}

class Walker {
 public:
  // `boxes`: the check of the station's message and wait boxes, whose
  // faults each visit reports under its name.
  Walker(StationDriver& d, const BoxCheck& boxes) : d_(d), boxes_(boxes) {}

  // Types the code and answers the questions of the login until the main
  // bar waits.
  void log_in() {
    const BoxFaults faults(boxes_);
    d_.type("geheim1{Enter}");
    for (int i = 0; i < 6 && !at_main_bar(); ++i) d_.type(answer());
    ASSERT_TRUE(at_main_bar()) << d_.screen().dump();
    const ScreenText s = d_.screen();
    // The frame itself, once: double lines across rows 0, 2, 4, 22 and 24
    // (the status line over the last), the sides of rows 1 to 23 whole.
    EXPECT_EQ(s.text_at(24, 5, 70), repeat("═", 70)) << s.dump();
    for (int row : {0, 2, 4, 22}) {
      EXPECT_EQ(s.text_at(row, 1, 78), repeat("═", 78)) << row << "\n" << s.dump();
      EXPECT_NE(s.text_at(row, 0, 1), " ") << row;
      EXPECT_NE(s.text_at(row, 79, 1), " ") << row;
    }
    for (int row = 1; row <= 23; ++row) {
      if (row == 2 || row == 4 || row == 22) continue;
      EXPECT_EQ(s.text_at(row, 0, 1), "║") << row;
      EXPECT_EQ(s.text_at(row, 79, 1), "║") << row;
    }
    EXPECT_EQ(s.text_at(24, 1, 4), "ANNA") << s.dump();
    EXPECT_EQ(s.text_at(24, 75, 4), "2026") << s.dump();
  }

  void visit(const Visit& v) {
    SCOPED_TRACE(v.name);
    const BoxFaults faults(boxes_);
    const ExpectedBoxes expected(boxes_, v.boxes);
    std::vector<Level> back;
    if (v.before) v.before();
    for (const Hop& h : v.hops) {
      if (!d_.type(h.highlight)) break;
      if (h.shows_again) back.push_back({h.highlight, d_.screen(), d_.cursor(), h.may_end});
      if (!d_.type(h.choose)) break;
    }
    if (v.after_hops) v.after_hops();
    for (std::size_t i = back.size(); i-- > 0;) {
      if (!come_back_to(back[i], i == 0 ? nullptr : &back[i - 1])) {
        // On to the main bar, so that the next entry starts from there.
        for (int n = 0; n < 20 && !d_.ended() && !at_main_bar(); ++n) d_.type(answer());
        return;
      }
    }
  }

  // ENDE on the main bar: back at the login prompt.
  void leave() {
    d_.type(across(8) + "{Enter}");
    EXPECT_SCREEN_CONTAINS(d_.screen(), "Benutzer-Code ?");
  }

 private:
  bool at_main_bar() const {
    const ScreenText s = d_.screen();
    return d_.cursor().row == 1 && s.line(1).find("KONTAKTE KONTINGENTE PREISE") != std::string::npos;
  }

  // Whether the station waits in the menu of `l` again: on the same item
  // (whatever else the row shows), or anywhere on the main bar (the option
  // question moves its highlight on to PASLIST).
  bool at(const Level& l) const {
    const console::CursorState c = d_.cursor();
    if (l.cursor.row == 1) return c.row == 1 && d_.screen().line(1) == l.screen.line(1);
    const int width = std::min(12, console::kCols - c.col);
    return c.row == l.cursor.row && c.col == l.cursor.col &&
           d_.screen().text_at(c.row, c.col, width) == l.screen.text_at(c.row, c.col, width);
  }

  // The key that leaves what is shown: "N" to a yes/no question, Enter on
  // "Ende" of the booking screen's menu (where Esc only moves to it), else
  // Esc.
  std::string answer() const {
    const ScreenText s = d_.screen();
    if (s.line(22).find("(J/N)") != std::string::npos) return "N{Enter}";
    const console::CursorState c = d_.cursor();
    const std::size_t kunden = s.line(1).find("Kundendaten");
    if (c.row == 1 && kunden != std::string::npos) {
      for (const pelora::testing::TextPos& p : s.find_all("Ende"))
        if (p.row == 1 && p.col == c.col) return "{Enter}";
    }
    return "{Esc}";
  }

  // Leaves what is open until the station waits in the menu of `l` again,
  // then compares the screen with the one the walk left there. False when
  // it did not come back (the failure says where it stopped).
  bool come_back_to(const Level& l, const Level* outer) {
    constexpr int kMaxKeys = 12;
    for (int n = 0;; ++n) {
      if (d_.ended()) {
        ADD_FAILURE() << "the program ended: " << d_.error() << "\n" << d_.screen().dump();
        return false;
      }
      if (at(l)) break;
      if (outer != nullptr && at(*outer)) {
        if (l.may_end) return true;
        ADD_FAILURE() << "left past the menu the entry was chosen from; that menu was:\n"
                      << l.screen.dump() << "now:\n"
                      << d_.screen().dump();
        return false;
      }
      if (n == kMaxKeys) {
        ADD_FAILURE() << "Esc does not leave:\n" << d_.screen().dump();
        return false;
      }
      d_.type(answer());
    }
    d_.type(l.highlight);
    const ScreenText now = d_.screen();
    const std::string diff = differences(l.screen, now);
    EXPECT_TRUE(diff.empty()) << "the screen is not as it was:\n" << diff << "now:\n" << now.dump();
    return true;
  }

  // Checks, when it goes, that a box holding each text opened while it
  // lived.
  struct ExpectedBoxes {
    ExpectedBoxes(const BoxCheck& c, const std::vector<std::string>& t) : check(c), texts(t), before(c.seen().size()) {}
    ~ExpectedBoxes() {
      const auto& seen = check.seen();
      const auto from = seen.begin() + static_cast<std::ptrdiff_t>(before);
      for (const std::string& t : texts) {
        if (std::any_of(from, seen.end(), [&](const std::string& box) { return box.find(t) != std::string::npos; }))
          continue;
        std::string opened;
        for (auto it = from; it != seen.end(); ++it) opened += "  \"" + *it + "\"\n";
        ADD_FAILURE() << "no box \"" << t << "\" on the way; the boxes were:\n" << opened;
      }
    }
    const BoxCheck& check;
    const std::vector<std::string>& texts;
    std::size_t before;
  };

  // Reports the box faults that came up while it lived.
  struct BoxFaults {
    explicit BoxFaults(const BoxCheck& c) : check(c), before(c.faults().size()) {}
    ~BoxFaults() {
      for (std::size_t i = before; i < check.faults().size(); ++i) ADD_FAILURE() << check.faults()[i];
    }
    const BoxCheck& check;
    std::size_t before;
  };

  StationDriver& d_;
  const BoxCheck& boxes_;
};

// ---- The entries of the program, per variant ------------------------------------

Hop main_entry(int n) { return {across(n)}; }
Hop sub_item(int n) { return {across(n)}; }

std::vector<Visit> visits(std::string_view variant) {
  std::vector<Visit> out;
  const auto add = [&](std::string name, std::vector<Hop> hops) { out.push_back({std::move(name), std::move(hops)}); };
  // Items 1..n of the menu at the end of `path`, highlighted by `move`; the
  // menu shows again after each item or not.
  const auto each = [&](const std::string& name, const std::vector<Hop>& path, int n, std::string (*move)(int),
                        bool again) {
    for (int i = 1; i <= n; ++i) {
      std::vector<Hop> hops = path;
      hops.push_back({move(i), again, "{Enter}", true});
      add(name + " / " + std::to_string(i), std::move(hops));
    }
  };
  const bool a = variant == "A", tour_operator = variant == "V1" || variant == "V2";

  // KONTAKTE: each screen, and the items of its side menu.
  const char* kontakte[] = {"Agenturen", "Veranstalter", "Flugges.", "Hotels", "Kunden", "Privat", "Flughaefen",
                            "Agt.(Inc.)"};
  const int side_items[] = {6, 6, 6, 6, 9, 6, 6, 6};
  for (int i = 1; i <= 8; ++i) {
    const std::string name = std::string("KONTAKTE / ") + kontakte[i - 1];
    add(name, {main_entry(1), sub_item(i)});
    const bool own_agency = a && i == 1, refused = a && i == 8;
    if (!own_agency && !refused) each(name, {main_entry(1), sub_item(i)}, side_items[i - 1], down, true);
  }

  // KONTINGENTE and PREISE: each screen and the items of its bar.
  const char* kontingente[] = {"Fluege (Gesamt)", "Fluege (Einzeln)", "AGT-Kont.", "Hotel-Kontingente/Preise"};
  const int kontingente_items[] = {3, 3, 2, 5};
  for (int i = 1; i <= 4; ++i) {
    const std::string name = std::string("KONTINGENTE / ") + kontingente[i - 1];
    add(name, {main_entry(2), sub_item(i)});
    if (i <= 2 || tour_operator) each(name, {main_entry(2), sub_item(i)}, kontingente_items[i - 1], across, true);
  }
  const char* preise[] = {"Flugpreise", "Flugtaxe", "Flugzuschlaege", "Hotel-Kontingente/Preise"};
  const int preise_items[] = {3, 3, 3, 5};
  for (int i = 1; i <= 4; ++i) {
    const std::string name = std::string("PREISE / ") + preise[i - 1];
    add(name, {main_entry(3), sub_item(i)});
    if (i <= 3 || tour_operator) each(name, {main_entry(3), sub_item(i)}, preise_items[i - 1], across, true);
  }

  // The booking menu does not repeat: the walk comes back to the main bar.
  // Each kind of booking also up to its booking screen: past the last
  // booking number and the direct-collection box.
  const bool exchange = variant == "V2";
  for (int i = 1; i <= (exchange ? 9 : 8); ++i) {
    add("BUCHUNG / " + std::to_string(i), {main_entry(4), {down(i), false}});
    if (i <= 6) add("BUCHUNG / " + std::to_string(i) + " / screen", {main_entry(4), {down(i), false, "{Enter}{Enter}{Enter}"}});
  }

  // PASLIST and the menus behind its items.
  const char* pl[] = {"Suchen/Aendern", "Loeschen", "Paslst(H/R)", "Rechnung", "Abrechnung", "Flugaend.",
                      "Statistik"};
  for (int i = 1; i <= 7; ++i) add(std::string("PASLIST / ") + pl[i - 1], {main_entry(5), sub_item(i)});
  each("PASLIST / Suchen/Aendern", {main_entry(5), sub_item(1)}, 4, down, false);
  each("PASLIST / Paslst(H/R)", {main_entry(5), sub_item(3)}, 8, down, false);
  each("PASLIST / Rechnung", {main_entry(5), sub_item(4)}, 13, down, false);
  each("PASLIST / Abrechnung", {main_entry(5), sub_item(5)}, 5, down, false);
  if (!a) each("PASLIST / Abrechnung / Agentur", {main_entry(5), sub_item(5), {down(1), false}}, 6, down, false);
  if (variant != "V1")
    each("PASLIST / Abrechnung / Veranstalter", {main_entry(5), sub_item(5), {down(2), false}}, 6, down, false);
  each("PASLIST / Flugaend.", {main_entry(5), sub_item(6)}, 4, down, false);
  each("PASLIST / Statistik", {main_entry(5), sub_item(7)}, 3, down, false);

  each("BCHHALT.", {main_entry(6)}, 14, down, false);

  // EXTRAS and the menus behind its items.
  const char* extras[] = {"Text", "Fussnoten", "Benutzer", "Einstellung", "Reorg.", "Loeschliste", "Archiv"};
  for (int i = 1; i <= 7; ++i) add(std::string("EXTRAS / ") + extras[i - 1], {main_entry(7), sub_item(i)});
  each("EXTRAS / Text", {main_entry(7), sub_item(1)}, 6, across, true);
  for (const char* answer : {"F", "R", "B"})
    add(std::string("EXTRAS / Fussnoten / ") + answer,
        {main_entry(7), {across(2), true, std::string("{Enter}") + answer + "{Enter}"}});
  each("EXTRAS / Fussnoten / F", {main_entry(7), {across(2), true, "{Enter}F{Enter}"}}, 4, down, true);
  each("EXTRAS / Benutzer", {main_entry(7), sub_item(3)}, 5, down, true);
  each("EXTRAS / Einstellung", {main_entry(7), sub_item(4)}, 6, down, true);
  each("EXTRAS / Reorg.", {main_entry(7), sub_item(5)}, 10, down, true);
  each("EXTRAS / Reorg. / Reindex", {main_entry(7), sub_item(5), {down(1)}}, 9, down, true);
  each("EXTRAS / Archiv", {main_entry(7), sub_item(7)}, 4, down, false);

  add("*", {main_entry(9)});
  add("* / raw table browser", {{across(9), true, "{Enter}{Ctrl+Enter}"}});
  add("option question", {main_entry(10)});
  add("calendar", {main_entry(11)});
  for (const char* key : {"{F1}", "{F2}", "{Alt+F2}", "{F3}", "{Alt+F3}", "{Ctrl+F3}", "{Shift+F3}", "{F4}",
                          "{Alt+F4}", "{Shift+F4}", "{Ctrl+F4}", "{Shift+F9}", "{Alt+F10}"})
    add(std::string("hot key ") + key, {{across(1), true, key}});
  return out;
}

// The office every test of this program works in, installed once, with
// one booking line so that the passenger list's screens open.
CoreStation& office() {
  static const std::unique_ptr<CoreStation> o = [] {
    auto cs = std::make_unique<CoreStation>();
    core::testing::install_sample(cs->st);
    core::testing::OtherStation other(cs->st.data_dir());
    EXPECT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
    db::WorkArea& pl = other.areas.area(1);
    EXPECT_TRUE(pl.append_blank());
    pl.set_num("BCH_NR", 1);
    pl.set_text("BCH_ART", "C");
    pl.set_text("SEX", "MR");
    pl.set_text("NAME", "MEIER");
    pl.set_text("VORNAME", "HANS");
    pl.set_text("AGT_CODE", "001");
    pl.set_text("BEZ_KND", "-");
    pl.set_text("BEZ_VER", "-");
    pl.commit();
    other.areas.close_all();
    return cs;
  }();
  return *o;
}

// The company's business variant and the settings that open more entries.
void set_variant(CoreStation& at, std::string_view variant) {
  core::testing::OtherStation o(at.st.data_dir());
  ASSERT_TRUE(o.areas.use(1, "PLR", db::OpenMode::Exclusive));
  db::WorkArea& plr = o.areas.area(1);
  plr.go_top();
  plr.set_text("T13", variant);
  o.areas.close_all();
  ASSERT_TRUE(core::save_setting(at.st, kBookingPackageExchange.def(), variant == "V2" ? "J" : "N"));
}

// A station of an office (the walk's by default) running the program,
// logged in, on the main bar.
struct Session {
  explicit Session(std::string_view variant = "V1", CoreStation& at = office())
      : variant_set((set_variant(at, variant), true)), cs(at, "") {
    walker.log_in();
  }
  ~Session() { EXPECT_EQ(driver.error(), ""); }
  ScreenText screen() const { return driver.screen(); }
  void type(std::string_view keys) { driver.type(keys); }

  // In this order: the variant stored before the station starts, the
  // program assembled before the driver runs it.
  bool variant_set;
  CoreStation cs;
  bool assembled = (assemble(cs.st), true);
  BoxCheck boxes{cs.hs.console};
  StationDriver driver{cs.hs, [this] { office::PELORA(cs.st); }};
  Walker walker{driver, boxes};
};

// The main frame's lines on a screen: the rules of `rows` and the sides of
// rows top..bottom.
::testing::AssertionResult frame_whole(const ScreenText& s, std::vector<int> rules, int top, int bottom) {
  std::string wrong;
  for (int row : rules)
    if (s.text_at(row, 1, 78) != repeat("═", 78) || s.text_at(row, 0, 1) == " " || s.text_at(row, 79, 1) == " ")
      wrong += "rule of row " + std::to_string(row) + "\n";
  for (int row = top; row <= bottom; ++row) {
    if (row == 2 || row == 4 || row == 22) continue;
    if (s.text_at(row, 0, 1) != "║" || s.text_at(row, 79, 1) != "║") wrong += "sides of row " + std::to_string(row) + "\n";
  }
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << s.dump();
}

class ScreenHygieneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenHygieneTest, EveryEntryLeftWithEscLeavesTheScreenItCameFromAsItWas) {
  const std::string variant = GetParam();
  Session s(variant);
  if (HasFatalFailure()) return;
  for (const Visit& v : visits(variant)) s.walker.visit(v);
  s.walker.leave();
}

INSTANTIATE_TEST_SUITE_P(Variants, ScreenHygieneTest, ::testing::Values("A", "V1", "V2", "V3"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// ---- Screens of single entries ------------------------------------------------------

// The fare, tax and surcharge screens show their own bar and title on row
// 3, nothing of the PREISE sub-menu they were chosen from.
TEST(EntryScreens, PriceScreensHaveRow3ToThemselves) {
  Session s;
  const char* titles[] = {"[ FLUG-PREISE ]", "[ FLUG-TAXE ]", "[ FLUG-ZUSCHLAEGE ]"};
  s.type(across(3) + "{Enter}");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(titles[i - 1]);
    s.type(across(i) + "{Enter}");
    const ScreenText shown = s.screen();
    const std::string title = titles[i - 1];
    const int title_col = 79 - static_cast<int>(title.size());
    EXPECT_EQ(shown.text_at(3, 0, title_col),
              "║ Listen/Aendern/Eingeben  Loeschen  Sortieren" + std::string(static_cast<std::size_t>(title_col - 46), ' '))
        << shown.dump();
    EXPECT_EQ(shown.text_at(3, title_col, static_cast<int>(title.size()) + 1), title + "║") << shown.dump();
    s.type("{Esc}");
  }
  s.type("{Esc}");
}

// The import of airline files keeps the rule of row 4, on its own screen
// and back on the main bar.
TEST(EntryScreens, AirlineImportKeepsTheRuleOfRow4) {
  Session s;
  // BUCHUNG, "Buchung [AMS]", the first source, yesterday's date: no such file.
  s.type(across(4) + "{Enter}" + down(8) + "{Enter}{Enter}{Enter}");
  const ScreenText message = s.screen();
  EXPECT_SCREEN_CONTAINS(message, "Datei nicht gefunden");
  EXPECT_TRUE(frame_whole(message, {2, 4}, 1, 20));
  s.type("{Enter}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
}

// The system information and the raw table browser behind it keep the
// sides of the work area's rows.
TEST(EntryScreens, SystemInformationAndRawTableBrowserKeepTheSides) {
  Session s;
  s.type(across(9) + "{Enter}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "S Y S T E M I N F O R M A T I O N E N");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
  s.type("{Ctrl+Enter}chef2024");  // eight characters end the code field
  EXPECT_SCREEN_CONTAINS(s.screen(), "DBF:");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4}, 1, 20));
  s.type("AGT{Enter}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "AGT_CODE");  // the browser's heading
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
  s.type("{Esc}N{Enter}{Esc}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
}

// After a new colour scheme the settings' frame shows user and year on the
// status line at once, not only once the settings close.
TEST(EntryScreens, TheColourRedrawKeepsTheStatusLine) {
  Session s;
  const int scheme = static_cast<int>(s.cs.st.g.P_FARBEN);
  const int other = scheme == 3 ? 4 : 3;
  // EXTRAS, "Einstellung", "Bildschirmfarben".
  s.type(across(7) + "{Enter}" + across(4) + "{Enter}" + down(2) + "{Enter}" + std::to_string(other) + "{Enter}");
  EXPECT_EQ(s.screen().text_at(24, 1, 4), "ANNA") << s.screen().dump();
  EXPECT_EQ(s.screen().text_at(24, 75, 4), "2026") << s.screen().dump();
  // The scheme the office had, for the other tests.
  s.type("{Enter}" + std::to_string(scheme) + "{Enter}{Esc}{Esc}");
  EXPECT_EQ(s.screen().text_at(24, 1, 4), "ANNA") << s.screen().dump();
}

// The filter forms of the passenger list and of its printouts are as wide
// as the screen; once they are left the main frame's sides are whole.
TEST(EntryScreens, FilterFormsGiveTheFrameItsSidesBack) {
  Session s;
  // PASLIST, "Suchen/Aendern", "Filter [Standard]", left with Esc.
  s.type(across(5) + "{Enter}" + across(1) + "{Enter}" + down(4) + "{Enter}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "Filter:");
  s.type("{Esc}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23)) << "passenger list";
  // "Paslst(H/R)": the outbound list (form A) and the list by booking
  // date (form B), each left with Esc.
  for (int type : {1, 5}) {
    SCOPED_TRACE(type);
    s.type(across(3) + "{Enter}" + down(type) + "{Enter}{Enter}");
    EXPECT_SCREEN_CONTAINS(s.screen(), "Filter:");
    s.type("{Esc}");
    EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
  }
  s.type("{Esc}");
}

// The filter box of rows top..bottom whole, as wide as the screen: its
// corners and sides, no line of the main frame over them.
::testing::AssertionResult filter_box_whole(const ScreenText& s, int top, int bottom) {
  std::string wrong;
  if (s.text_at(top, 0, 2) != "┌─" || s.text_at(top, 79, 1) != "┐") wrong += "top corners\n";
  if (s.text_at(bottom, 0, 80) != "└" + repeat("─", 78) + "┘") wrong += "bottom line\n";
  for (int row = top + 1; row < bottom; ++row)
    if (s.text_at(row, 0, 1) != "│" || s.text_at(row, 79, 1) != "│") wrong += "sides of row " + std::to_string(row) + "\n";
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << s.dump();
}

// A filter that finds nothing: while its message shows, the filter box
// stays whole; once the message is gone the frame's sides are whole.
TEST(EntryScreens, FilterBoxesStayWholeUnderTheMessageOfAnEmptyResult) {
  Session s;
  // PASLIST, "Suchen/Aendern", "Filter [Standard]", an operator nobody has.
  s.type(across(5) + "{Enter}" + across(1) + "{Enter}" + down(4) + "{Enter}ZZZ{PgDn}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag");
  EXPECT_TRUE(filter_box_whole(s.screen(), 5, 12)) << "passenger list";
  s.type("{Enter}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23)) << "passenger list";
  // "Paslst(H/R)", "Hinflug" of today: nobody flies.
  s.type(across(3) + "{Enter}" + down(1) + "{Enter}{Enter}{PgDn}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "Passagierliste leer !");
  EXPECT_TRUE(filter_box_whole(s.screen(), 5, 13)) << "outbound list";
  s.type("{Enter}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23)) << "outbound list";
  s.type("{Esc}");
}

// The browse of the cash book keeps the rule of row 22 under its balance
// line, and so does the main menu afterwards.
TEST(EntryScreens, TheCashBookBrowseKeepsTheRuleOfRow22) {
  Session s;
  // BCHHALT., "Barkasse", "Listen/Aendern/Eingeben", the filter form
  // passed, "Kein Eintrag" answered: the empty book opens.
  s.type(across(6) + "{Enter}" + down(7) + "{Enter}{Enter}" + repeat("{Enter}", 5) + "{Enter}");
  EXPECT_SCREEN_CONTAINS(s.screen(), "SALDO (Gesamt/Monat/Tag):");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
  s.type("{Esc}{Esc}");
  EXPECT_TRUE(frame_whole(s.screen(), {2, 4, 22}, 1, 23));
}


// ---- Messages and boxes inside the screens ---------------------------------------------

// An office for a message walk, each walk's own (the walks change its
// data): two agencies, an operator, a dated flight and two booking lines
// on it (one through the clerk's own agency; both with an option date in
// the coming week, a mark and a discount), the clerk's agency set and
// booking entry capturing the customer's address.
std::unique_ptr<CoreStation> message_office() {
  auto cs = std::make_unique<CoreStation>();
  core::testing::install_sample(cs->st);
  using masterdata::testing::add_records;
  add_records(cs->st, "AGT", {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENES BUERO"}},
                              {{"AGT_CODE", "002"}, {"AGENTUR", "REISEWELT"}, {"AGT_PROV", "10"}}});
  add_records(cs->st, "VER", {{{"VER_CODE", "010"}, {"VERANST", "ALPENSONNE"}, {"VER_PROV", "12.5"}}});
  add_records(cs->st, "FLGKONT", {{{"FLG_CODE", "XQ"}, {"FLG_NR", "812"}, {"VON", "DUS"}, {"NACH", "AYT"},
                                   {"G_DAT", "20260202"}, {"KONT_G", "100"}, {"KONT_R", "98"}, {"KLASSE", "Y"}}});
  core::testing::edit_users(cs->st.data_dir(), [](db::WorkArea& users) {
    for (users.go_top(); !users.eof(); users.skip()) users.set_text("AGT_NR", "001");
  });
  {
    core::testing::OtherStation other(cs->st.data_dir());
    EXPECT_TRUE(other.areas.use(1, "PLR", db::OpenMode::Exclusive));
    other.areas.area(1).go_top();
    other.areas.area(1).set_text("T16", "T");
    other.areas.close_all();
  }
  const auto line = [](std::string nr, std::string name, std::string vorname, std::string agt) {
    return masterdata::testing::Fields{
        {"BCH_NR", nr},        {"BCH_ART", "C"},      {"BCH_DAT", "20260110"}, {"SEX", "MR"},
        {"NAME", name},        {"VORNAME", vorname},  {"AGT_CODE", agt},       {"VER_CODE", "010"},
        {"OPTION", "20260118"}, {"H_FLG_CODE", "XQ"}, {"H_FLG_NR", "812"},     {"H_VON", "DUS"},
        {"H_NACH", "AYT"},     {"H_ABFLGDAT", "20260202"}, {"BCH_MARK", "A1"}, {"LST_PRS", "500"},
        {"RABATT", "20"},      {"BEZ_KND", "-"},      {"BEZ_VER", "-"}};
  };
  // The list with every index kept.
  CoreStation w(*cs, "");
  w.st.g.P_JAHR = "2026";
  core::set_directories(w.st.g);
  core::set_year_names(w.st.g);
  w.st.apply_directories();
  documents::testing::add_lines(w.st, {line("1", "MEIER", "HANS", "001"), line("2", "SCHULZ", "EVA", "002")});
  w.st.areas.close_all();
  return cs;
}

// A station of an office of its own for a message walk, logged in as
// variant `variant`.
struct MessageSession {
  explicit MessageSession(std::string_view variant = "V1") : session(variant, *office) {}
  std::unique_ptr<CoreStation> office = message_office();
  Session session;
};

// Runs the visits, every box checked, coming back to the main bar after
// each.
void walk_messages(MessageSession& s, const std::vector<Visit>& visits) {
  for (const Visit& v : visits) s.session.walker.visit(v);
  s.session.walker.leave();
}

// The keys from the main bar into booking entry of the first kind up to
// its screen's menu, operator and agency entered: the last booking number
// and the direct-collection box passed.
const std::string kToBookingScreen = "{Enter}{Enter}{Enter}";
const std::string kParties = "010{Enter}{Enter}001{Enter}{Enter}VB-77{Enter}{Enter}";
// From the menu on "Hinflug": the dated flight XQ 812.
const std::string kOutboundFlight = "{Enter}020226{Enter}XQ{Enter}812{Enter}DUS{Enter}AYT{Enter}{Enter}{Enter}{Enter}";
// From the menu on "Hinflug": "Kundendaten", one passenger of that name
// (a name booked before would be shown first), `customer` in the customer
// window, no free baggage, the prices as offered, no insurance, no
// further passenger.
std::string passenger(std::string_view name, std::string_view customer = "{Esc}{Esc}") {
  return "{Right*4}{Enter}MR{Enter}" + std::string(name) + "{Enter}HANS{Enter}" + std::string(customer) +
         "{Enter}N{Enter}{PgDn}{Enter}N{Enter}{Esc}{Esc}";
}

Visit booking(std::string name, std::string keys, std::vector<std::string> boxes) {
  return {std::move(name), {main_entry(4), {down(1), false, kToBookingScreen + keys}}, std::move(boxes)};
}

// One visit per key: `path` into a screen, then the key (what it opens
// left as the walk leaves everything: "N" to questions, Esc).
std::vector<Visit> each_key(const std::string& name, std::vector<Hop> path, const std::vector<std::string>& keys) {
  std::vector<Visit> out;
  for (const std::string& k : keys) {
    std::vector<Hop> hops = path;
    hops.back().choose += k;
    out.push_back({name + " " + k, std::move(hops)});
  }
  return out;
}

// Enter on each of the first `n` columns of a grid (from its first).
std::vector<std::string> enter_on_columns(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("{Home}{Ctrl+Home}" + repeat("{Right}", i) + "{Enter}");
  return out;
}

TEST(MessageWalk, PassengerList) {
  MessageSession s;
  if (HasFatalFailure()) return;
  // "Suchen/Aendern", layout 1 on the two lines.
  const std::vector<Hop> grid = {main_entry(5), sub_item(1), {down(1), false}};
  std::vector<Visit> visits = each_key(
      "layout 1", grid,
      {"{F5}", "{Alt+F5}", "{Shift+F5}", "{Shift+F6}", "{F6}", "{Alt+F6}", "{F7}", "{Ctrl+F7}", "{F8}", "{Ctrl+F8}",
       "{F9}", "{F10}", "{Ctrl+F4}", "{Ctrl+F5}", "{Ctrl+F6}", "{Ctrl+F10}", "{Del}", "{Alt+F}", "{Ctrl+Enter}"});
  for (Visit& v : each_key("layout 1", grid, enter_on_columns(60))) visits.push_back(std::move(v));
  for (int layout : {2, 3}) {
    const std::string name = "layout " + std::to_string(layout);
    const std::vector<Hop> other = {main_entry(5), sub_item(1), {down(layout), false}};
    for (Visit& v : each_key(name, other, {"{F6}", "{F7}", "{F9}", "{F10}", "{Del}"})) visits.push_back(std::move(v));
    for (Visit& v : each_key(name, other, enter_on_columns(60))) visits.push_back(std::move(v));
  }
  // The filter form passed as it stands.
  for (Visit& v : each_key("filter", {main_entry(5), sub_item(1), {down(4), false, "{Enter}{PgDn}"}}, {"{F6}"}))
    visits.push_back(std::move(v));
  // "Paslst(H/R)", "Buchungen mit Option": its keys.
  for (Visit& v : each_key("option list", {main_entry(5), sub_item(3), {down(7), false}}, {"{F6}", "{F7}", "{F9}"}))
    visits.push_back(std::move(v));
  // Del and the questions behind it, then "Loeschen" answered "J".
  const auto del = [&](std::string name, std::string keys, std::vector<std::string> boxes) {
    Visit v{std::move(name), grid, std::move(boxes)};
    v.hops.back().choose += keys;
    visits.push_back(std::move(v));
  };
  del("Del, S, E", "{Del}S{Enter}E{Enter}", {"Buchung (S)tornieren oder (L)oeschen ?", "stornieren ? (E/G):"});
  del("Del, L, E", "{Down}{Del}L{Enter}E{Enter}", {"zum Loeschen markieren ? (E/G):"});
  visits.push_back({"purge", {main_entry(5), {across(2), true, "{Enter}J{Enter}"}}, {"(J/N)"}});
  walk_messages(s, visits);
}

TEST(MessageWalk, Settlements) {
  MessageSession s("V2");
  if (HasFatalFailure()) return;
  // "Abrechnung", the agency's or the operator's "Neue Abrechnung" for
  // one party, past the boxes of its credits and price differences.
  const auto grid = [](int side, const std::string& party) {
    return std::vector<Hop>{main_entry(5), sub_item(5), {down(side), false},
                            {down(1), false, "{Enter}" + party + "{PgDn}{Enter}{Enter}"}};
  };
  const std::vector<std::string> keys = {"{Ctrl+F10}", "{F10}",  "{F6}",  "{Tab}",  "{Ctrl+Enter}",
                                         "{Shift+Tab}", "{Ctrl+BackSpace}", "{F7}", "{Alt+F7}", "{Ctrl+F7}",
                                         "{F8}",       "{Ctrl+F8}", "{Ctrl+F5}", "{F9}"};
  std::vector<Visit> visits;
  for (const auto& [side, party, name] : {std::tuple{1, "002", "agency"}, std::tuple{2, "010", "operator"}}) {
    for (Visit& v : each_key(name, grid(side, party), keys)) visits.push_back(std::move(v));
    for (Visit& v : each_key(name, grid(side, party), enter_on_columns(25))) visits.push_back(std::move(v));
    // A mark on the first line, then every mark removed.
    Visit marks{std::string(name) + " marks removed", grid(side, party),
                {"Markierung:", "Markierungen entfernen (J/N) ?", "Markierungen werden entfernt ! Bitte warten !"}};
    marks.hops.back().choose += "{Tab}{Enter}{Ctrl+BackSpace}J{Enter}";
    visits.push_back(std::move(marks));
  }
  // Runs that end with a message (answered with Enter, so the settlement
  // menu shows again) must leave nothing of their screen under it: an
  // agency with nothing to settle, and the deletion of settlement 1 of
  // 002 in "Alte Abrech. (Resultat)". And the accounting list's sort menu,
  // left with Esc.
  {
    CoreStation w(*s.office, "");
    w.st.g.P_JAHR = "2026";
    core::set_directories(w.st.g);
    core::set_year_names(w.st.g);
    w.st.apply_directories();
    db::WorkArea* abra = core::open_table(w.st, {"ABRA"});
    ASSERT_NE(abra, nullptr);
    ASSERT_TRUE(abra->append_blank());
    abra->set_num("ABR_A_NR", 1);
    abra->set_text("AGT_CODE", "002");
    abra->set_num("BETRAG", 100);
    abra->unlock();
    w.st.areas.close_all();
  }
  const auto agency_item = [](int item, std::string then, bool menu_ends = false) {
    return std::vector<Hop>{main_entry(5), sub_item(5), {down(1), true, "{Enter}", menu_ends},
                            {down(item), false, "{Enter}" + std::move(then)}};
  };
  visits.push_back({"agency 101, direct collection, nothing to settle",
                    agency_item(1, "101" + repeat("{Enter}", 8) + "J{PgDn}{Enter}"),
                    {"Kein Eintrag ! Bitte eine Taste druecken !"}});
  visits.push_back({"old settlement deleted", agency_item(3, "{Enter}{Enter}{Enter}{Del}chef2024J{Enter}{Enter}"),
                    {"Wird diese Abrechnung geloescht (J/N) ?", "Loeschvorgang wird bearbeitet."}});
  visits.push_back({"accounting list, sort menu", agency_item(6, "{Enter}{PgDn}{Enter}{F9}A{PgDn}", true),
                    {"Zeitraum nicht eingegeben"}});
  walk_messages(s, visits);
}

TEST(MessageWalk, Products) {
  MessageSession s;
  if (HasFatalFailure()) return;
  // "Fluege (Einzeln)", "Listen/Aendern", the filter passed.
  const std::vector<Hop> flights = {main_entry(2), sub_item(2), {across(1), true, "{Enter}{PgDn}"}};
  std::vector<Visit> visits = each_key("dated flights", flights, {"{F9}", "{F10}", "{Shift+F10}"});
  for (Visit& v : each_key("dated flights", flights, enter_on_columns(14))) visits.push_back(std::move(v));
  for (const auto& [keys, done] : {std::pair{"{F10}J{Enter}", "markiert"}, std::pair{"{Shift+F10}J{Enter}", "zurueckgeholt"}}) {
    Visit all{std::string("dated flights, all ") + keys, flights, {"Bitte warten !", done}};
    all.hops.back().choose += keys;
    visits.push_back(std::move(all));
  }
  // "Flugaend.", the outbound flight XQ 812 of 2 February.
  const std::vector<Hop> change = {main_entry(5), sub_item(6),
                                   {down(1), false, "{Enter}020226{Enter}XQ{Enter}812{Enter}{Enter*5}"}};
  for (Visit& v : each_key("flight change", change, {"{F6}", "{F8}", "{F9}", "{Tab}", "{Shift+Tab}", "{Ctrl+BackSpace}"}))
    visits.push_back(std::move(v));
  Visit marks{"flight change, marks removed", change,
              {"Markierung:", "entfernen (J/N) ?", "werden entfernt !   Bitte warten !"}};
  marks.hops.back().choose += "{Tab}{Enter}{Ctrl+BackSpace}J{Enter}";
  visits.push_back(std::move(marks));
  Visit print{"flight change, printout left at its sort order", change, {"Bitte warten !"}};
  print.hops.back().choose += "{F9}P{Enter}{Enter}{Esc}";
  visits.push_back(std::move(print));
  walk_messages(s, visits);
}

TEST(MessageWalk, BookingEntry) {
  MessageSession s;
  if (HasFatalFailure()) return;
  // "Ende" while another station holds the passenger list: the wait
  // box, its nine pauses run out, "N" to trying again; the list is free
  // again before the walk goes back (and stores the booking).
  std::string ten_tries;
  for (int i = 0; i < 9; ++i) ten_tries += "{Timeout}";
  std::optional<core::testing::OtherStation> holder;
  Visit held = booking("the passenger list held by another station",
                       kParties + passenger("WARTEN") + "{Esc}{Enter}" + ten_tries + "N{Enter}",
                       {"Passagierliste wird von einem anderen Arbeitsplatz benutzt ! Bitte warten ...",
                        "Passagierliste gesperrt ! Nochmal versuchen (J/N) ?",
                        "Buchung nicht gespeichert !", "Buchung gespeichert !"});
  held.before = [&] {
    holder.emplace(s.office->st.data_dir());
    ASSERT_TRUE(holder->areas.use(1, "PL_2026", db::OpenMode::Shared));
    ASSERT_TRUE(holder->areas.area(1).flock());
  };
  held.after_hops = [&] { holder.reset(); };
  walk_messages(s, {
      held,
      booking("an unknown operator", "999{Enter}",
              {"Veranstalter nicht gefunden !", "Ohne Veranstalter-Eingabe ist keine Buchung moeglich !"}),
      booking("an unknown agency", "010{Enter}{Enter}999{Enter}",
              {"Agentur nicht gefunden !", "Buchung ohne Agentur-Eingabe ist nicht moeglich !"}),
      booking("an intermediate flight", kParties + "{Right*2}{Enter}", {"Zwischenflug (1-2) ?"}),
      booking("a flight", kParties + kOutboundFlight, {"Agenturkontingent nicht vergeben oder voll !"}),
      booking("a passenger stored", kParties + passenger("GESPEICHERT"),
              {"Nicht gefunden !", "FREIGEPAECK", "Versicherung abschliessen", "Buchung gespeichert !",
               "Rechnung, Bestaetigung, Voucher oder Reiseanmeldung drucken (J/N) ?"}),
      booking("a customer captured", kParties + passenger("KUNDE", "{Enter*5}KOELN{PgDn}{Enter}"), {"Nicht gefunden !"}),
  });
}

}  // namespace
}  // namespace pelora::app

#include "app/hot_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_file.h"
#include "platform/text/strings.h"

namespace pelora::app::testing {
namespace {

namespace key = console::key;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A table of five names in the data directory with an index on NAME.
void make_names_table(core::Station& st) {
  const auto dir = st.data_dir();
  db::DbfFile::create(dir / "NAMEN.DBF", {{"NAME", db::FieldType::Character, 10, 0}});
  ASSERT_TRUE(st.use(1, "NAMEN", db::OpenMode::Exclusive));
  db::WorkArea& a = st.areas.area(1);
  for (const char* n : {"EMIL", "DORA", "CARL", "BERT", "ANNA"}) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("NAME", n);
  }
  a.create_index(dir / "NAMEN.NTX", "NAME");
  st.areas.close(1);
}

// The state of the caller's work area as a screen below a hot key sees it.
std::string area_state(core::Station& st) {
  db::WorkArea& a = st.areas.current();
  return std::to_string(st.areas.selected()) + " rec " + std::to_string(a.recno()) + " order " +
         std::to_string(a.order()) + " filter " + a.filter_text();
}

// The keys of the table, pressed one after the other inside a screen over a
// table, and what each opened in each variant ("-": nothing, the screen
// got the key).
const int kKeys[] = {key::kF1,      key::kF2,     key::kAltF2,   key::kF3,     key::kAltF3,
                     key::kCtrlF3,  key::kShiftF3, key::kF4,     key::kAltF4,  key::kShiftF4,
                     key::kCtrlF4,  key::kShiftF9, key::kAltF10};
const std::vector<std::string> kOpens[4] = {
    {"HILFE", "KALENDER", "RECHNER", "VERX", "KNDX", "-", "ADRX", "FLGKONTX", "-", "-", "-", "DOSPRNX", "PL_X"},
    {"HILFE", "KALENDER", "RECHNER", "AGTX", "VERX", "KNDX", "ADRX", "FLGKONTX", "FLGKONTY", "FLGKONTZ",
     "HTL_KP_X", "DOSPRNX", "PL_X"},
    {"HILFE", "KALENDER", "RECHNER", "AGTX", "VERX", "KNDX", "ADRX", "FLGKONTX", "FLGKONTY", "FLGKONTZ",
     "HTL_KP_X", "DOSPRNX", "PL_X"},
    {"HILFE", "KALENDER", "RECHNER", "AGTX", "VERX", "KNDX", "ADRX", "FLGKONTX", "-", "-", "-", "DOSPRNX",
     "PL_X"},
};

TEST_F(MenuTest, HotKeysPerVariantLeaveTheCallersAreaAsItWas) {
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(kVariants[v]);
    calls_.clear();
    // KONTAKTE / Veranstalter stands for a screen over a table: area 50,
    // index order 1, a filter, on record 4 ("BERT"). Each hot key is
    // followed by "." after which the screen looks at its area.
    std::string keys;
    for (int k : kKeys) keys += "{" + console::key::key_name(k) + "}.";
    auto cs = station(kAnswerOption + choose_main(1) + choose_sub(2) + keys + "x{Esc}" + kLeave, kVariants[v]);
    make_names_table(cs->st);
    std::vector<std::string> opened, states, own_key_bound;
    std::vector<bool> bound_after;
    auto screen = [&](core::Station& st, const EntryArgs&) {
      ASSERT_TRUE(st.use(50, "NAMEN", db::OpenMode::Shared));
      ASSERT_TRUE(st.areas.set_index(50, {"NAMEN"}));
      db::WorkArea& a = st.areas.area(50);
      a.set_filter("NAME <> 'DORA'");
      a.go_to(4);
      const std::string before = area_state(st);
      ASSERT_EQ(before, "50 rec 4 order 1 filter NAME <> 'DORA'");
      std::size_t before_key = calls_.size();
      for (;;) {
        const int k = st.console.wait_key();
        if (k == 'x') {
          for (int key_code : kKeys) bound_after.push_back(st.console.hot_key_bound(key_code));
          break;
        }
        if (k != '.') continue;  // a key no window took
        states.push_back(area_state(st));
        opened.push_back(calls_.size() > before_key ? calls_.back().name : "-");
        before_key = calls_.size();
      }
    };
    // Every window moves the caller's table and leaves another area selected.
    auto window = [&](int own) {
      return [&, own](core::Station& st, const EntryArgs&) {
        own_key_bound.push_back(st.console.hot_key_bound(own) ? "bound" : "unbound");
        db::WorkArea& a = st.areas.area(50);
        st.areas.select(50);
        a.clear_filter();
        a.set_order(0);
        a.go_top();
        st.areas.select(7);
      };
    };
    std::map<std::string, EntryFn> overrides = {{"VER", screen}};
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
      if (kOpens[v][i] != "-") overrides[kOpens[v][i]] = window(kKeys[i]);
    run(*cs, recorder(overrides));

    EXPECT_EQ(opened, kOpens[v]);
    EXPECT_THAT(states, ::testing::Each(std::string("50 rec 4 order 1 filter NAME <> 'DORA'")));
    EXPECT_EQ(states.size(), std::size(kKeys));
    EXPECT_THAT(own_key_bound, ::testing::Each(std::string("unbound")));
    // Every key bound again after its window.
    ASSERT_EQ(bound_after.size(), std::size(kKeys));
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
      EXPECT_EQ(bound_after[i], kOpens[v][i] != "-") << key::key_name(kKeys[i]);
  }
}

TEST_F(MenuTest, AWindowGetsItsOwnKeyAndStillReachesTheOthers) {
  // Inside the agency look-up (F3) F3 comes to the window as a key, F4
  // opens the flight look-up over it.
  std::vector<int> window_keys;
  auto agency = [&](core::Station& st, const EntryArgs&) {
    for (;;) {
      const int k = st.console.wait_key();
      if (k == key::kEsc) return;
      window_keys.push_back(k);
    }
  };
  auto cs = station(kAnswerOption + "{F3}{F3}{F4}{Esc}{F3}{Esc}" + kLeave, "V1");
  run(*cs, recorder({{"AGTX", agency}}));
  EXPECT_THAT(call_names(), ElementsAre("AGTX", "FLGKONTX", "AGTX"));
  EXPECT_THAT(window_keys, ElementsAre(key::kF3));
}

TEST_F(MenuTest, TheFlightLookUpDoesNotOpenAgainFromInsideItself) {
  // F4 opens the flight look-up; F4 in its input row does nothing: the
  // half-typed date is still there (a second window would show an empty row).
  auto cs = station(kAnswerOption + "{F4}0607{F4}{F12}", "V1");
  core::testing::install_sample(cs->st, 2026);
  ASSERT_TRUE(cs->st.use(1, "FLGKONT", db::OpenMode::Shared));
  db::WorkArea& flights = cs->st.areas.area(1);
  ASSERT_TRUE(flights.append_blank());
  flights.set_text("FLG_CODE", "XQ");
  cs->st.areas.close_all();
  std::optional<ScreenText> seen;
  cs->st.console.bind_hot_key(key::kF12, [&] { seen.emplace(cs->hs.screen()); });
  run_until_keys_run_out(*cs, std::make_shared<Entries>(standard_entries()));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->find_all("ABFLUGDATUM  FLUG-NR.").size(), 1u) << seen->dump();
  EXPECT_EQ(seen->text_at(8, 3, 8), "06.07.  ") << seen->dump();
}

TEST_F(MenuTest, HotKeysAreUnboundWhenTheMainMenuIsLeft) {
  auto cs = station(kAnswerOption + kLeave, "V1");
  // Nobody is logged in after ENDE: no hot key may run with the last rights.
  run(*cs, recorder());
  for (int k : all_hot_keys()) EXPECT_FALSE(cs->st.console.hot_key_bound(k)) << key::key_name(k);
}

TEST(HotKeyPauseTest, BindsTheKeyAgainOnEveryWayOut) {
  pelora::testing::HeadlessStation hs;
  int fired = 0;
  auto handler = [&fired] { ++fired; };
  hs.console.bind_hot_key(key::kF3, handler);
  try {
    HotKeyPause pause(hs.console, key::kF3, handler);
    EXPECT_FALSE(hs.console.hot_key_bound(key::kF3));
    throw std::runtime_error("window failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(hs.console.hot_key_bound(key::kF3));
  hs.type("{F3}x");
  EXPECT_EQ(hs.console.wait_key(), 'x');
  EXPECT_EQ(fired, 1);
  // A key that was not bound stays unbound.
  { HotKeyPause pause(hs.console, key::kF4, handler); }
  EXPECT_FALSE(hs.console.hot_key_bound(key::kF4));
}

TEST_F(MenuTest, SelectionGuardWhenTheWindowReplacedTheTableOrStoodAtTheEnd) {
  auto cs = station("");
  make_names_table(cs->st);
  core::Station& st = cs->st;
  ASSERT_TRUE(st.use(5, "NAMEN", db::OpenMode::Shared));
  db::WorkArea& a = st.areas.area(5);
  a.go_bottom();
  a.skip(1);
  ASSERT_TRUE(a.eof());
  {
    SelectionGuard g(st.areas);
    a.go_top();
    st.areas.select(9);
  }
  EXPECT_EQ(st.areas.selected(), 5);
  EXPECT_TRUE(a.eof());
  {
    SelectionGuard g(st.areas);
    ASSERT_TRUE(st.use(5, "NAMEN", db::OpenMode::Shared));  // another open of it
    st.areas.area(5).go_to(2);
    st.areas.select(1);
  }
  EXPECT_EQ(st.areas.selected(), 5);
  EXPECT_EQ(st.areas.area(5).recno(), 2u);  // not the old open's position
  {
    SelectionGuard g(st.areas);
    st.areas.close(5);
  }
  EXPECT_EQ(st.areas.selected(), 5);
}

TEST_F(MenuTest, HelpShowsTheHelpTextAndPutsTheScreenBack) {
  auto cs = station(kAnswerOption + "{F1}");
  {
    std::ofstream(cs->st.paths.dir(sys::Dir::Texts) / "HILFE.TXT") << "F3 Agenturen\nF4 Fluege\n";
  }
  const ScreenText s = run_until_keys_run_out(*cs, std::make_shared<Entries>(standard_entries()));
  EXPECT_EQ(s.text_at(8, 10, 12), "F3 Agenturen");
  EXPECT_EQ(s.text_at(9, 10, 9), "F4 Fluege");
  EXPECT_EQ(s.text_at(7, 9, 1), "┌");

  auto cs2 = station(kAnswerOption + "{F1}{F1}{Esc}");
  std::ofstream(cs2->st.paths.dir(sys::Dir::Texts) / "HILFE.TXT") << "F3 Agenturen\n";
  const ScreenText before = [&] {
    auto probe = station(kAnswerOption);
    return run_until_keys_run_out(*probe, std::make_shared<Entries>(standard_entries()));
  }();
  const ScreenText after = run_until_keys_run_out(*cs2, std::make_shared<Entries>(standard_entries()));
  for (int r = 0; r < 25; ++r) EXPECT_EQ(after.line(r), before.line(r)) << "row " << r;
}

// A new office has no help file; one of blank lines is no help either. F1
// says so and names the file on the disk, and closing the message leaves
// the screen as it was.
TEST_F(MenuTest, HelpWithoutAHelpTextSaysWhereTheFileGoes) {
  const ScreenText before = [&] {
    auto probe = station(kAnswerOption);
    return run_until_keys_run_out(*probe, std::make_shared<Entries>(standard_entries()));
  }();
  for (const char* content : {static_cast<const char*>(nullptr), " \r\n\r\n\t\r\n"}) {
    SCOPED_TRACE(content ? "blank lines" : "no file");
    auto cs = station(kAnswerOption + "{F1}");
    const std::filesystem::path file = cs->st.paths.dir(sys::Dir::Texts) / "HILFE.TXT";
    if (content) std::ofstream(file) << content;
    const ScreenText shown = run_until_keys_run_out(*cs, std::make_shared<Entries>(standard_entries()));
    EXPECT_SCREEN_CONTAINS(shown, "Noch kein Hilfetext gespeichert !");
    EXPECT_SCREEN_CONTAINS(shown, "Der Administrator legt ihn als Textdatei an:");
    EXPECT_SCREEN_CONTAINS(shown, file.string());
    EXPECT_EQ(shown.line(7), before.line(7));  // no empty help window behind it

    auto closed = station(kAnswerOption + "{F1}{Esc}");
    if (content) std::ofstream(closed->st.paths.dir(sys::Dir::Texts) / "HILFE.TXT") << content;
    const ScreenText after = run_until_keys_run_out(*closed, std::make_shared<Entries>(standard_entries()));
    for (int r = 0; r < 25; ++r) EXPECT_EQ(after.line(r), before.line(r)) << "row " << r;
  }
}

TEST_F(MenuTest, PrinterPathForTheRun) {
  // A Linux path keeps its case; a DOS-style one is upper-cased as before.
  const struct {
    std::string_view typed, path;
  } cases[] = {{"/tmp/Druck/lp0", "/tmp/Druck/lp0"}, {"c:\\prn\\out", "C:\\PRN\\OUT"}, {"lpt1", "LPT1"}};
  for (const auto& c : cases) {
    auto cs = station(kAnswerOption + "{Shift+F9}" + std::string(c.typed) + "{Enter}" + kLeave);
    run(*cs, std::make_shared<Entries>(standard_entries()));
    EXPECT_EQ(text::rtrim(cs->st.g.P_DOSPRN), c.path);
  }
}

}  // namespace
}  // namespace pelora::app::testing

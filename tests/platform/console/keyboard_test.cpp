// The keyboard of the console: type-ahead, stuffing, time-outs on the
// virtual clock, hot keys.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "support/headless_station.h"

namespace pelora::console {
namespace {

using pelora::testing::HeadlessStation;

TEST(Keyboard, StuffedKeysComeFirstAndTheResetLeavesCtrlU) {
  HeadlessStation st("a{Enter}");
  auto& c = st.console;
  c.stuff_key(key::kEnter);
  c.stuff_key('x');
  EXPECT_EQ(c.wait_key(), key::kEnter);
  EXPECT_EQ(c.last_key(), key::kEnter);

  // The keyboard reset: empty the buffer, put one Ctrl+U in it. Keys the
  // script types later are not in the buffer yet and stay.
  c.clear_typeahead();
  EXPECT_TRUE(c.typeahead_empty());
  c.stuff_key(key::kCtrlU);
  EXPECT_EQ(c.wait_key(), 21);
  EXPECT_EQ(c.last_key(), 21);
  EXPECT_EQ(c.wait_key(), 'a');
  EXPECT_EQ(c.wait_key(), key::kEnter);
}

TEST(Keyboard, PollTakesOnlyKeysAlreadyThere) {
  HeadlessStation st("b");
  auto& c = st.console;
  EXPECT_EQ(c.poll_key(), 0);  // the script's keys are typed only when waited for
  c.stuff_key(key::kF3);
  EXPECT_EQ(c.poll_key(), key::kF3);
  EXPECT_EQ(c.last_key(), key::kF3);
  EXPECT_EQ(c.poll_key(), 0);
  EXPECT_EQ(c.last_key(), key::kF3);
  EXPECT_EQ(c.wait_key(), 'b');
}

TEST(Keyboard, TimeoutsRunOnTheVirtualClock) {
  HeadlessStation st("{Timeout}x{Timeout}");
  auto& c = st.console;
  const auto t0 = st.clock.monotonic_ms();
  EXPECT_EQ(c.wait_key(180), 0);  // the 180-second pause, passed at once
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 180'000);
  EXPECT_EQ(c.wait_key(30), 'x');  // a key in time: the clock stays
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 180'000);
  EXPECT_EQ(c.wait_key(2.5), 0);
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 182'500);
  // With the script used up a timed wait still runs out...
  EXPECT_EQ(c.wait_key(3), 0);
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 185'500);
  // ...but a wait for ever ends the run with the screen in the message.
  c.write(12, 30, "Warte auf Taste");
  try {
    c.wait_key();
    FAIL() << "no ScriptExhausted";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("Warte auf Taste"), std::string::npos) << e.what();
  }
}

TEST(Keyboard, ScriptMistakesAreErrorsNotHangs) {
  {
    HeadlessStation st("{Timeout}");
    EXPECT_THROW(st.console.wait_key(), ScriptError);  // the program waits for ever
  }
  {
    // A loop of timed waits after the script ran out is a hang too.
    HeadlessStation st;
    EXPECT_THROW(
        for (;;) st.console.wait_key(1), ScriptExhausted);
  }
}

TEST(HotKeys, FireFromAWaitAndTheWaitGoesOn) {
  HeadlessStation st("{F1}q{F1}w{Esc}");
  auto& c = st.console;
  std::vector<int> seen;
  c.bind_hot_key(key::kF1, [&] {
    seen.push_back(c.last_key());
    seen.push_back(c.wait_key());  // the handler reads keys of its own
  });
  EXPECT_EQ(c.wait_key(), key::kEsc);
  EXPECT_EQ(seen, (std::vector<int>{key::kF1, 'q', key::kF1, 'w'}));
  EXPECT_EQ(c.poll_key(), 0);
}

TEST(HotKeys, UnboundKeysComeBackAsKeys) {
  HeadlessStation st("{F2}a{F2}{F2}b");
  auto& c = st.console;
  int fired = 0;
  c.bind_hot_key(key::kF2, [&] { ++fired; });
  EXPECT_TRUE(c.hot_key_bound(key::kF2));
  EXPECT_EQ(c.wait_key(), 'a');
  c.unbind_hot_key(key::kF2);
  EXPECT_FALSE(c.hot_key_bound(key::kF2));
  EXPECT_EQ(c.wait_key(), key::kF2);
  c.bind_hot_key(key::kF2, [&] { ++fired; });
  EXPECT_EQ(c.wait_key(), 'b');
  EXPECT_EQ(fired, 2);
}

TEST(HotKeys, NoReentryUnlessBoundAgainInside) {
  HeadlessStation st("{F3}{F3}x{F3}y.{F4}{F4}ab{F4}c{Esc}");
  auto& c = st.console;
  std::vector<int> inner;

  int f3 = 0;
  c.bind_hot_key(key::kF3, [&] {
    ++f3;
    inner.push_back(c.wait_key());  // F3 pressed in here is an ordinary key
  });
  EXPECT_EQ(c.wait_key(), 'x');
  EXPECT_EQ(c.wait_key(), '.');  // the next F3 fires again and reads "y"
  EXPECT_EQ(f3, 2);
  EXPECT_EQ(inner, (std::vector<int>{key::kF3, 'y'}));

  // A handler that binds its key anew inside may be entered again.
  inner.clear();
  int f4 = 0;
  std::function<void()> handler = [&] {
    if (++f4 == 1) c.bind_hot_key(key::kF4, handler);
    inner.push_back(c.wait_key());
  };
  c.bind_hot_key(key::kF4, handler);
  EXPECT_EQ(c.wait_key(), key::kEsc);
  EXPECT_EQ(f4, 3);
  EXPECT_EQ(inner, (std::vector<int>{'a', 'b', 'c'}));
}

TEST(HotKeys, AHandlerThatThrowsCanFireAgain) {
  HeadlessStation st("{F5}{F5}k");
  auto& c = st.console;
  int fired = 0;
  c.bind_hot_key(key::kF5, [&] {
    if (++fired == 1) throw std::runtime_error("window failed");
  });
  EXPECT_THROW(c.wait_key(), std::runtime_error);
  EXPECT_EQ(c.wait_key(), 'k');
  EXPECT_EQ(fired, 2);
}

TEST(HotKeys, TheTimeoutStartsAgainAfterAHandler) {
  HeadlessStation st("{F6}{Timeout}");
  auto& c = st.console;
  c.bind_hot_key(key::kF6, [&] { st.clock.advance_ms(10'000); });  // the user was busy
  const auto t0 = st.clock.monotonic_ms();
  EXPECT_EQ(c.wait_key(5), 0);
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 15'000);
  EXPECT_EQ(st.backend.keys_left(), 0u);
}

TEST(Console, WaitsShowTheScreenAndTonesAreRecorded) {
  HeadlessStation st("x");
  auto& c = st.console;
  c.write(3, 4, "sichtbar");
  c.set_pos(3, 8);
  c.set_cursor_shape(CursorShape::insert);
  c.tone(400, 5);
  EXPECT_EQ(c.wait_key(), 'x');
  EXPECT_EQ(st.backend.screen().row_text(3).substr(4, 8), "sichtbar");
  EXPECT_EQ(st.backend.cursor(), (CursorState{3, 8, CursorShape::insert}));
  EXPECT_EQ(st.backend.tones(), (std::vector<ToneEvent>{{400, 5}}));
}

}  // namespace
}  // namespace pelora::console

#pragma once
// What a headless station shows once its key script is used up: every
// screen it then waits on (a message, a question, a menu) is kept and
// answered, so that a test need not know in advance how many messages a
// run shows or where it stops.
//
//   pelora::testing::ScreensWaitedOn seen(cs.hs);
//   cs.hs.type("...keys up to the posting...");
//   try { run(); } catch (const console::ScriptExhausted&) {}
//   EXPECT_TRUE(seen.contains("Buchung gespeichert !"));

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/headless_station.h"

namespace pelora::testing {

class ScreensWaitedOn {
 public:
  // `reply` may answer a screen it knows by typing keys into `hs` (true:
  // answered, not kept); every other screen is kept and answered with
  // `answer`, the first `limit` times; after that the run ends as an
  // exhausted script ends it.
  explicit ScreensWaitedOn(HeadlessStation& hs, std::string answer = "{Esc}", int limit = 12,
                           std::function<bool(const ScreenText&)> reply = {});
  ScreensWaitedOn(const ScreensWaitedOn&) = delete;
  ScreensWaitedOn& operator=(const ScreensWaitedOn&) = delete;

  bool contains(std::string_view text) const;
  // The screens kept, numbered, for a failure message.
  std::string dump() const;
  // Forgets the screens kept and starts counting the answers again.
  void clear() { seen_.clear(); }

 private:
  std::vector<ScreenText> seen_;
};

}  // namespace pelora::testing

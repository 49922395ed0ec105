/*
 * Registers a callback the headless backend calls when its keys run out: reply may handle the
 * screen, otherwise it is kept and answered with answer while the count kept stays within limit.
 * Past the limit nothing is typed.
 */
#include "support/screens_waited_on.h"

#include <algorithm>

namespace pelora::testing {

ScreensWaitedOn::ScreensWaitedOn(HeadlessStation& hs, std::string answer, int limit,
                                 std::function<bool(const ScreenText&)> reply) {
  // The callback holds this and hs, so both must outlive the backend's calls.
  hs.backend.on_out_of_keys([this, &hs, answer = std::move(answer), limit, reply = std::move(reply)] {
    const ScreenText screen = hs.screen();
    if (reply && reply(screen)) return;
    seen_.push_back(screen);
    // With limit 12, the 13th kept screen gets no keys.
    if (static_cast<int>(seen_.size()) <= limit) hs.type(answer);
  });
}

bool ScreensWaitedOn::contains(std::string_view text) const {
  return std::any_of(seen_.begin(), seen_.end(), [&](const ScreenText& s) { return s.contains(text); });
}

std::string ScreensWaitedOn::dump() const {
  std::string all;
  for (const ScreenText& s : seen_) all += s.dump() + "\n";
  return all;
}

}  // namespace pelora::testing

#pragma once
// Checks every box a program opens over its screen (message boxes,
// questions, wait boxes, notes on a box's edge): once a box has closed,
// each cell it drew on must be as it was before the box opened. Set on a
// console for as long as the object lives.
//
//   BoxCheck check(cs.hs.console);
//   ... run the screen ...
//   EXPECT_TRUE(check.faults().empty()) << check.report();

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace pelora::testing {

class BoxCheck final : public console::BoxWatch {
 public:
  // REQUIRES: the console outlives the check, and the program on it does
  // not run while the check is made or destroyed.
  explicit BoxCheck(console::Console& console);
  ~BoxCheck() override;
  BoxCheck(const BoxCheck&) = delete;
  BoxCheck& operator=(const BoxCheck&) = delete;

  // One text per box that left cells changed: the box's text and each row
  // it left differing, before and after.
  const std::vector<std::string>& faults() const { return faults_; }
  std::string report() const;
  // Boxes that opened and closed so far.
  int boxes_closed() const { return closed_; }
  // The texts of the boxes closed so far, in order.
  const std::vector<std::string>& seen() const { return seen_; }

  void opening(const console::ScreenBuffer& screen, std::string_view what) override;
  void shown(const console::ScreenBuffer& screen) override;
  void closed(const console::ScreenBuffer& screen) override;

 private:
  struct Open {
    std::string what;
    console::ScreenBuffer before;
    std::vector<bool> drawn;  // row by row: the cells the box changed
  };

  console::Console& console_;
  std::vector<Open> open_;
  std::vector<std::string> faults_;
  std::vector<std::string> seen_;
  int closed_ = 0;
};

}  // namespace pelora::testing

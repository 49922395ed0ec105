#pragma once
// RowSource: what a browse grid walks over. The grid never counts rows or
// reads ahead; it only moves a position row by row and remembers the rows
// it shows by bookmark, so a grid over a large filtered table reads only the
// rows on the screen. A work area (its order, filter and deleted records)
// and an in-memory list are the two sources the system uses.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pelora::ui {

class RowSource {
 public:
  virtual ~RowSource() = default;

  // Moves to the first / last row; false (and not on a row) when there is
  // none.
  virtual bool go_top() = 0;
  virtual bool go_bottom() = 0;

  // Moves up to |n| rows, forward when n > 0, and returns how many rows it
  // moved (negative backwards). At either end it stays on the last row it
  // reached: skip never leaves a row.
  // REQUIRES: on_row()
  virtual long skip(long n) = 0;

  // Whether the position is on a row (false for an empty source or at the
  // end of a table).
  virtual bool on_row() const = 0;

  // The identity of the current row, and the way back to it. go_to()
  // returns false when that row is no longer there or no longer shown
  // (removed, filtered out); the position is then unspecified.
  // REQUIRES (bookmark): on_row()
  virtual std::uint64_t bookmark() const = 0;
  virtual bool go_to(std::uint64_t mark) = 0;

  // Whether the current row carries a deletion mark.
  virtual bool deleted() const { return false; }

  // What fixes the current row's place in the order besides its identity
  // (the index key of a record); empty where rows cannot change places.
  // REQUIRES: on_row()
  virtual std::string place() const { return {}; }
  // Moves onto row `mark` and tells whether it is still there, still shown
  // and still at the place place() gave then, without walking to it from
  // another row: a redraw re-checks the rows on the screen this way. After
  // false the position is unspecified.
  virtual bool recheck(std::uint64_t mark, std::string_view place) {
    return go_to(mark) && this->place() == place;
  }
};

// A list held by the caller (a vector, a table of lines in memory): rows
// 0 .. count()-1 by index. The count is asked each time, so the list may
// grow or shrink while it is browsed.
class ListSource final : public RowSource {
 public:
  explicit ListSource(std::function<std::size_t()> count,
                      std::function<bool(std::size_t)> deleted = {});

  // The current row. REQUIRES: on_row()
  std::size_t index() const { return index_; }
  // Moves to row i; false when there is no such row.
  bool set_index(std::size_t i);

  bool go_top() override;
  bool go_bottom() override;
  long skip(long n) override;
  bool on_row() const override { return index_ < count_(); }
  std::uint64_t bookmark() const override { return index_; }
  bool go_to(std::uint64_t mark) override;
  bool deleted() const override;

 private:
  std::function<std::size_t()> count_;
  std::function<bool(std::size_t)> deleted_;
  std::size_t index_ = 0;
};

}  // namespace pelora::ui

/*
 * ListSource walks a position over a list the caller holds. The size is asked through count_ on
 * every call, so the list may grow or shrink between moves. Bookmarks are plain indexes, and
 * deletion marks come from an optional callback.
 */
#include "platform/ui/row_source.h"

#include <algorithm>
#include <utility>

namespace pelora::ui {

ListSource::ListSource(std::function<std::size_t()> count, std::function<bool(std::size_t)> deleted)
    : count_(std::move(count)), deleted_(std::move(deleted)) {}

bool ListSource::set_index(std::size_t i) {
  if (i >= count_()) return false;
  index_ = i;
  return true;
}

bool ListSource::go_top() {
  index_ = 0;
  return on_row();
}

bool ListSource::go_bottom() {
  const std::size_t n = count_();
  index_ = n == 0 ? 0 : n - 1;
  return n != 0;
}

long ListSource::skip(long n) {
  const std::size_t count = count_();
  if (count == 0) return 0;
  // If the list shrank since the last move, the position is first pulled back onto the last row.
  // For example, index 9 with a count of 5 becomes 4 before skipping.
  if (index_ >= count) index_ = count - 1;
  long moved = 0;
  if (n > 0) {
    const std::size_t room = count - 1 - index_;
    moved = static_cast<long>(std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  } else if (n < 0) {
    moved = -static_cast<long>(std::min<std::size_t>(index_, static_cast<std::size_t>(-n)));
  }
  index_ = static_cast<std::size_t>(static_cast<long>(index_) + moved);
  return moved;
}

bool ListSource::go_to(std::uint64_t mark) {
  if (mark >= count_()) return false;
  index_ = static_cast<std::size_t>(mark);
  return true;
}

// With no deleted_ callback, no row is ever marked. on_row() keeps the callback from being asked
// about an index past the end.
bool ListSource::deleted() const { return deleted_ && on_row() && deleted_(index_); }

}  // namespace pelora::ui

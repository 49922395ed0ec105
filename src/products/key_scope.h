#pragma once
// KeyScope: puts an area on one order (a flight or allotment area on its
// key index, order 1; the series table on its natural order) without a
// filter for the length of one operation, and back afterwards. A grid or a
// chooser may be running on the area with a filter that would hide the
// record an operation looks for; they find it as they left it. Private to
// the products folder.

#include <cstdint>
#include <string>

#include "platform/db/work_area.h"

namespace pelora::products {

class KeyScope {
 public:
  // A null area is allowed and left alone.
  // REQUIRES: the area has at least `order` indexes attached.
  explicit KeyScope(db::WorkArea* a, int order = 1);
  ~KeyScope();
  KeyScope(const KeyScope&) = delete;
  KeyScope& operator=(const KeyScope&) = delete;

 private:
  db::WorkArea* a_;
  int order_ = 0;
  std::string filter_;
  std::uint32_t recno_ = 0;
};

}  // namespace pelora::products

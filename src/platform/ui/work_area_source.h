#pragma once
// WorkAreaSource: a browse grid over a work area, in its controlling order,
// through its filter, deleted records included and marked. Rows are records
// (bookmark = record number); nothing is counted and nothing read ahead of
// what the grid shows, so a grid over 100,000 records with a filter that
// keeps one in ten draws by reading about ten records per row.

#include <string>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/ui/browse.h"
#include "platform/ui/row_source.h"

namespace pelora::ui {

class WorkAreaSource final : public RowSource {
 public:
  // REQUIRES: area outlives the source and has a table open while browsed.
  explicit WorkAreaSource(db::WorkArea& area) : area_(area) {}

  bool go_top() override;
  bool go_bottom() override;
  long skip(long n) override;
  bool on_row() const override;
  std::uint64_t bookmark() const override { return area_.recno(); }
  // A record the filter no longer shows counts as gone; the area then
  // stands on the next record it shows (EOF when none).
  bool go_to(std::uint64_t mark) override;
  bool deleted() const override;
  // The key of the controlling index; empty in record order.
  std::string place() const override { return area_.current_key(); }
  // By record number: goes there and tests the filter and the key, never
  // walks on to the next record shown.
  bool recheck(std::uint64_t mark, std::string_view place) override;

  db::WorkArea& area() { return area_; }

 private:
  db::WorkArea& area_;
};

// A column over the area's records: `expression` is a field name or an
// expression text, compiled once now against the area (its fields, the
// other areas' aliases and the memory variables). A bare numeric field
// shows with its own width and decimals when the picture has no template.
// Throws expr::ExprError when the text does not compile.
BrowseColumn area_column(db::WorkArea& area, std::string heading, std::string_view expression,
                         std::string picture = {});

}  // namespace pelora::ui

/*
 * Builds a grid over every field of a work area and runs it. Each field becomes a column that
 * reads the current record, or shows asterisks when the caller masks it. The rectangle's first
 * column is kept for the deletion marker. The grid's exception callback handles Esc, Del and
 * Enter. Every write goes through a record lock, then commit and unlock, and a refused lock writes
 * nothing.
 */
#include "platform/ui/table_browser.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/picture.h"
#include "platform/ui/work_area_source.h"

namespace pelora::ui {
namespace key = console::key;

namespace {

// Maps a field's storage type to the value type its edit uses. Types not listed, such as
// Character, edit as text.
expr::Type value_type(db::FieldType t) {
  switch (t) {
    case db::FieldType::Numeric: return expr::Type::Number;
    case db::FieldType::Date: return expr::Type::Date;
    case db::FieldType::Logical: return expr::Type::Logical;
    default: return expr::Type::Text;
  }
}

// The picture a field is shown and edited with.
std::string field_picture(const db::FieldDesc& f) {
  // Character and other unlisted types get an empty picture and keep the grid's default
  // formatting.
  switch (f.type) {
    case db::FieldType::Numeric: return text::number_template(f.width, f.decimals);
    case db::FieldType::Date: return "@D";
    case db::FieldType::Logical: return "L";
    default: return {};
  }
}

}  // namespace

int browse_table(console::Console& console, db::WorkArea& area, int top, int left, int bottom, int right,
                 TableBrowserOptions options) {
  WorkAreaSource source(area);
  std::vector<BrowseColumn> columns;
  std::vector<bool> masked;
  const std::vector<db::FieldDesc> fields = area.fields();
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const db::FieldDesc& f = fields[static_cast<std::size_t>(i)];
    const db::FieldRef ref = area.field(i);
    // masked is filled in field order, so Enter can use column - 1 to find whether a cell must not
    // be edited.
    const bool hidden = options.masked && options.masked(f.name);
    masked.push_back(hidden);
    // The masked column captures only the width and never reads the field. A width of 10 shows ten
    // asterisks.
    BrowseColumn c = hidden ? BrowseColumn::of(f.name, [w = f.width](expr::Value& out) {
                                out = expr::Value(std::string(static_cast<std::size_t>(w), '*'));
                              })
                            : BrowseColumn::of(f.name, [&area, ref](expr::Value& out) { out = area.get(ref); },
                                               field_picture(f));
    c.expression = f.name;
    c.number_width = f.width;
    c.number_decimals = f.decimals;
    // Only character columns get a fixed width; numeric width and decimals are passed on
    // separately.
    if (f.type == db::FieldType::Character) c.width = f.width;
    columns.push_back(std::move(c));
  }
  BrowseOptions grid = options.grid;
  // The marker stands in the rectangle's first column, and the grid starts one column to its
  // right.
  grid.deleted_marker_col = left;
  Browse browse(console, source, top, left + 1, bottom, right, std::move(columns), grid);

  return browse.run([&](Browse& b, int mode, int column) {
    // Only exceptions, the keys the grid does not handle itself, are acted on here; every other
    // mode simply continues.
    if (mode != Browse::kException) return Browse::kContinue;
    const int k = console.last_key();
    if (k == key::kEsc) return Browse::kAbort;
    if (k == key::kDel) {
      // Del toggles the mark only when the lock is obtained. Either way, the current row is
      // redrawn.
      if (area.rlock()) {
        if (area.deleted())
          area.recall();
        else
          area.delete_record();
        area.commit();
        area.unlock();
      }
      b.refresh_current();
      return Browse::kContinue;
    }
    if (k == key::kEnter) {
      // Grid columns count from 1 and fields from 0, so column 3 edits field 2.
      if (masked[static_cast<std::size_t>(column - 1)]) return Browse::kContinue;
      const db::FieldDesc& f = fields[static_cast<std::size_t>(column - 1)];
      const db::FieldRef ref = area.field(column - 1);
      FieldBinding binding;
      binding.type = value_type(f.type);
      binding.width = f.width;
      binding.decimals = f.decimals;
      binding.get = [&area, ref] { return area.get(ref); };
      binding.set = [&area, ref](const expr::Value& v) {
        if (!area.rlock()) return;  // another station holds it: nothing is written
        area.put(ref, v);
        area.commit();
        area.unlock();
      };
      b.edit_cell(std::move(binding), field_picture(f));
      // A changed key field may have moved the record in the order.
      return Browse::kRefresh;
    }
    return Browse::kContinue;
  });
}

}  // namespace pelora::ui

/*
 * Moves a work area one record at a time on behalf of a browse grid. Each skip reads only the
 * records it passes and never counts the table. At either end, skip steps back onto the record it
 * left. go_to and recheck turn record numbers back into positions. area_column builds grid columns
 * from expressions compiled against the area.
 */
#include "platform/ui/work_area_source.h"

#include <memory>
#include <utility>

#include "platform/text/strings.h"

namespace pelora::ui {

bool WorkAreaSource::go_top() {
  if (!area_.used()) return false;
  area_.go_top();
  return !area_.eof();
}

bool WorkAreaSource::go_bottom() {
  if (!area_.used()) return false;
  area_.go_bottom();
  return !area_.eof();
}

long WorkAreaSource::skip(long n) {
  long moved = 0;
  // Each step is a single record, so reaching the end is noticed at once. For example, skip(5)
  // with two records left moves 2; the third step reaches EOF and returns to the last record.
  while (moved < n) {
    const std::uint32_t here = area_.recno();
    area_.skip(1);
    if (area_.eof()) {
      area_.go_to(here);  // back onto the last record shown
      break;
    }
    ++moved;
  }
  while (moved > n) {
    const std::uint32_t here = area_.recno();
    area_.skip(-1);
    if (area_.bof()) {
      area_.go_to(here);
      break;
    }
    --moved;
  }
  return moved;
}

// Record number 0 counts as no row, even when the area is not at EOF.
bool WorkAreaSource::on_row() const { return area_.used() && !area_.eof() && area_.recno() > 0; }

bool WorkAreaSource::go_to(std::uint64_t mark) {
  if (!area_.used()) return false;
  area_.go_to(static_cast<std::uint32_t>(mark));
  if (area_.eof()) return false;
  if (area_.visible()) return true;
  area_.skip(1);  // the record after it in the order, as the language's SKIP does
  return false;
}

bool WorkAreaSource::recheck(std::uint64_t mark, std::string_view place) {
  // Marks of 0 or wider than 32 bits are refused before the cast, which would otherwise truncate
  // them to another record number.
  if (!area_.used() || mark == 0 || mark > 0xFFFFFFFFu) return false;
  area_.go_to(static_cast<std::uint32_t>(mark));
  return !area_.eof() && area_.visible() && area_.current_key() == place;
}

bool WorkAreaSource::deleted() const { return on_row() && area_.deleted(); }

BrowseColumn area_column(db::WorkArea& area, std::string heading, std::string_view expression,
                         std::string picture) {
  // The expression is compiled once and shared with the value callback, so drawing a cell only
  // evaluates it.
  auto compiled = std::make_shared<expr::Expr>(area.compile(expression));
  BrowseColumn c;
  c.heading = std::move(heading);
  c.expression = std::string(expression);
  c.picture = std::move(picture);
  // Width and decimals are taken only when the trimmed expression is exactly the name of a numeric
  // field.
  const int index = area.field_index(text::alltrim(expression));
  if (index >= 0) {
    const db::FieldDesc& f = area.fields()[static_cast<std::size_t>(index)];
    if (f.type == db::FieldType::Numeric) {
      c.number_width = f.width;
      c.number_decimals = f.decimals;
    }
  }
  c.value = [compiled](expr::Value& out) { compiled->eval(out); };
  return c;
}

}  // namespace pelora::ui

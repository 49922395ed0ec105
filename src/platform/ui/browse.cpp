/*
 * Keeps a window rows_ of at most page_ rows. Each row holds the source's bookmark, its place, its
 * deleted flag and cells already formatted to the column widths. Drawing reads only rows_, while
 * moves and refreshes reach the source through go_to and skip and fill rows with read_row at its
 * position. Column widths are measured once, from the first row read, and layout_columns picks the
 * span first_col_..last_col_ that fits the rectangle. run() alternates between idle handler calls,
 * made when no key is waiting, and keys. Movement keys change cur_row_ and cur_col_ and redraw,
 * and every other key goes to the handler, before which go_current puts the source on the
 * highlighted row.
 */
#include "platform/ui/browse.h"

#include <algorithm>
#include <utility>

#include "platform/expr/error.h"
#include "platform/text/strings.h"

namespace pelora::ui {
namespace key = console::key;

// ---- Columns ---------------------------------------------------------------

BrowseColumn BrowseColumn::of(std::string heading, std::function<void(expr::Value&)> value,
                              std::string picture) {
  BrowseColumn c;
  c.heading = std::move(heading);
  c.value = std::move(value);
  c.picture = std::move(picture);
  return c;
}

// Compiled once, here; a compile error propagates to the caller. The shared_ptr lets the column
// and its copies share one compiled expression.
BrowseColumn BrowseColumn::compiled(std::string heading, std::string_view expression, std::string picture,
                                    const expr::Bindings& bindings) {
  auto compiled = std::make_shared<expr::Expr>(expr::Expr::compile(expression, bindings));
  BrowseColumn c;
  c.heading = std::move(heading);
  c.expression = std::string(expression);
  c.picture = std::move(picture);
  c.value = [compiled](expr::Value& out) { compiled->eval(out); };
  return c;
}

// ---- Grid ------------------------------------------------------------------

Browse::Browse(console::Console& console, RowSource& source, int top, int left, int bottom, int right,
               std::vector<BrowseColumn> columns, BrowseOptions options)
    : console_(console),
      source_(source),
      top_(top),
      left_(left),
      bottom_(bottom),
      right_(right),
      columns_(std::move(columns)),
      options_(std::move(options)) {
  // pictures_ runs parallel to columns_, by index.
  for (const BrowseColumn& c : columns_) pictures_.push_back(text::parse_picture(c.picture));
  widths_.assign(columns_.size(), 1);
  int heading_rows = 0;
  // The headings take one line, or two with a separator. With top_ 5 and "-", data rows start at
  // screen row 7.
  if (options_.headings) heading_rows = options_.heading_separator.empty() ? 1 : 2;
  data_top_ = top_ + heading_rows;
  // At least one data row, even in a rectangle too small for it.
  page_ = std::max(1, bottom_ - data_top_ + 1);
  colours_ = console_.colours();
}

std::string Browse::format_cell(const BrowseColumn& c, const expr::Value& v, int width) const {
  // The column index is found from the address, so c must be an element of columns_ and not a
  // copy.
  const text::Picture& pic = pictures_[static_cast<std::size_t>(&c - columns_.data())];
  std::string s;
  bool right_align = false;
  switch (v.type()) {
    case expr::Type::Text:
      // A text passes unchanged unless the picture has a template, upper-casing or a scroll width.
      s = pic.has_template() || pic.upper || pic.scroll_width > 0 ? text::transform(v.text(), pic) : v.text();
      break;
    case expr::Type::Number:
      s = text::transform(v.number(), pic, c.number_width, c.number_decimals);
      right_align = true;
      break;
    case expr::Type::Date:
      s = text::transform(v.date(), pic);
      break;
    case expr::Type::Logical:
      s = text::transform_logical(v.logical(), pic);
      break;
    case expr::Type::Nil:
      break;
  }
  // Width -1 returns the unpadded text, which compute_widths uses to measure.
  if (width < 0) return s;
  // Numbers are right-aligned only when shorter than the width. A longer one is cut by padr to its
  // first characters: "12345" at width 3 shows "123".
  return right_align && static_cast<int>(s.size()) < width ? text::padl(s, width) : text::padr(s, width);
}

void Browse::compute_widths() {
  const int room = right_ - left_ + 1;
  const bool on_row = source_.on_row();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const BrowseColumn& c = columns_[i];
    const text::Picture& pic = pictures_[i];
    int w = 0;
    // The order of choice is explicit width, scroll window, template length, 8 for dates, then the
    // first row's value. Afterwards the width is raised to the heading's length and clamped to
    // 1..room.
    if (c.width > 0) {
      w = c.width;
    } else if (pic.scroll_width > 0) {
      w = pic.scroll_width;
    } else if (pic.has_template()) {
      w = static_cast<int>(pic.templ.size());
    } else if (pic.date) {
      w = 8;
    } else if (on_row && c.value) {
      try {
        // Evaluated at the source's current row; a failing value measures as 1.
        c.value(scratch_);
        w = static_cast<int>(format_cell(c, scratch_, -1).size());
      } catch (const expr::ExprError&) {
        w = 1;
      }
    }
    w = std::max(w, static_cast<int>(c.heading.size()));
    widths_[i] = std::clamp(w, 1, std::max(room, 1));
  }
  // Off any row, the widths stay unknown, and the next read_row measures again.
  widths_known_ = on_row;
}

void Browse::read_row(Row& row) {
  // The first row read measures the widths.
  if (!widths_known_) compute_widths();
  row.mark = source_.bookmark();
  row.place = source_.place();
  row.deleted = source_.deleted();
  row.cells.resize(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const BrowseColumn& c = columns_[i];
    try {
      if (c.value)
        c.value(scratch_);
      else
        scratch_.set_nil();
      row.cells[i] = format_cell(c, scratch_, widths_[i]);
    } catch (const expr::ExprError&) {
      // A value that cannot be computed for this row shows as a marked cell
      // instead of ending the screen.
      row.cells[i] = text::padr("?", widths_[i], '?');
    }
  }
}

// If top_mark can't be reached, the page stays empty. Otherwise the walk goes down until the page
// is full or skip moves no further.
void Browse::fill_from(std::uint64_t top_mark) {
  rows_.clear();
  if (!source_.go_to(top_mark)) return;
  rows_.emplace_back();
  read_row(rows_.back());
  while (static_cast<int>(rows_.size()) < page_ && source_.skip(1) == 1) {
    rows_.emplace_back();
    read_row(rows_.back());
  }
  fill_above();
}

// skip(-missing) returns the negative number of rows it moved. With page_ 10, 6 rows shown and
// only 2 rows above, up is 2: the two are read top-down and put in front.
long Browse::fill_above() {
  // Near the end: fill the page from above rather than leave it half empty.
  const int missing = page_ - static_cast<int>(rows_.size());
  if (missing <= 0 || rows_.empty() || !source_.go_to(rows_.front().mark)) return 0;
  const long up = -source_.skip(-missing);
  std::vector<Row> above(static_cast<std::size_t>(up));
  for (long i = 0; i < up; ++i) {
    read_row(above[static_cast<std::size_t>(i)]);
    if (i + 1 < up) source_.skip(1);
  }
  rows_.insert(rows_.begin(), std::make_move_iterator(above.begin()), std::make_move_iterator(above.end()));
  return up;
}

// Rows are re-read in place until the first one the source rejects.
bool Browse::recheck_rows() {
  std::size_t keep = 0;
  for (; keep < rows_.size(); ++keep) {
    Row& r = rows_[keep];
    if (!source_.recheck(r.mark, r.place)) break;
    read_row(r);
  }
  // The current row or one above it failed, so the caller anchors anew.
  if (keep <= static_cast<std::size_t>(cur_row_)) return false;
  // Below the first row that no longer qualifies (or below the last row of
  // a page that was not full: rows may have been added at the end) the
  // page is walked again.
  rows_.resize(keep);
  // A short page is completed downward from the last kept row.
  if (static_cast<int>(rows_.size()) < page_ && source_.go_to(rows_.back().mark)) {
    while (static_cast<int>(rows_.size()) < page_ && source_.skip(1) == 1) {
      rows_.emplace_back();
      read_row(rows_.back());
    }
  }
  // Rows inserted above push the highlighted row down by the same count.
  cur_row_ += static_cast<int>(fill_above());
  return true;
}

// Shows mark on screen line screen_row by stepping back that many rows and filling from there.
// Near the top, the step stops early. With screen_row 5 and only 2 rows before mark, the page
// starts at the first row and cur_row_ becomes 2. If mark is not on the page, the first row is
// highlighted.
void Browse::anchor(std::uint64_t mark, int screen_row) {
  if (!source_.go_to(mark)) {
    // Gone or no longer shown: the row after it, else the last one.
    if (!source_.on_row() && !source_.go_bottom()) {
      rows_.clear();
      cur_row_ = 0;
      return;
    }
    mark = source_.bookmark();
  }
  source_.skip(-std::max(screen_row, 0));
  fill_from(source_.bookmark());
  cur_row_ = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].mark == mark) {
      cur_row_ = static_cast<int>(i);
      break;
    }
  }
}

void Browse::go_current() {
  // Does nothing on an empty grid.
  if (!rows_.empty()) source_.go_to(rows_[static_cast<std::size_t>(cur_row_)].mark);
}

// last_from adds widths plus separators while they fit. With room 20, separator 1 and widths 8, 8,
// 8: 8+1+8=17 fits, but adding 1+8 gives 26, so last is the second column.
void Browse::layout_columns() {
  const int room = right_ - left_ + 1;
  const int sep = static_cast<int>(options_.column_separator.size());
  const int n = column_count();
  cur_col_ = std::clamp(cur_col_, 0, n - 1);
  first_col_ = std::clamp(first_col_, 0, n - 1);
  if (cur_col_ < first_col_) first_col_ = cur_col_;
  auto last_from = [&](int first) {
    int total = widths_[static_cast<std::size_t>(first)];
    int last = first;
    while (last + 1 < n && total + sep + widths_[static_cast<std::size_t>(last + 1)] <= room) {
      ++last;
      total += sep + widths_[static_cast<std::size_t>(last)];
    }
    return last;
  };
  last_col_ = last_from(first_col_);
  // The span is rebuilt backward from the current column, then extended right again.
  if (cur_col_ > last_col_) {
    // Bring the current column in from the right, as many before it as fit.
    first_col_ = cur_col_;
    int total = widths_[static_cast<std::size_t>(cur_col_)];
    while (first_col_ > 0 && total + sep + widths_[static_cast<std::size_t>(first_col_ - 1)] <= room) {
      --first_col_;
      total += sep + widths_[static_cast<std::size_t>(first_col_)];
    }
    last_col_ = last_from(first_col_);
  }
}

void Browse::draw_headings() {
  if (!options_.headings) return;
  const int room = right_ - left_ + 1;
  const console::Attr attr = colours_.standard();
  std::string line;
  for (int i = first_col_; i <= last_col_; ++i) {
    if (i > first_col_) line += options_.column_separator;
    line += text::padr(columns_[static_cast<std::size_t>(i)].heading, widths_[static_cast<std::size_t>(i)]);
  }
  // Padded to the full width so a longer earlier line is cleared.
  console_.write(top_, left_, text::padr(line, room), attr);
  if (!options_.heading_separator.empty()) {
    const std::string& s = options_.heading_separator;
    // Repeated one extra time, then cut. With room 20 and a 2-character separator, reps is 11,
    // giving 22 characters cut to 20.
    const int reps = room / static_cast<int>(s.size()) + 1;
    console_.write(top_ + 1, left_, text::padr(text::replicate(s, reps), room), attr);
  }
}

void Browse::draw_row(std::size_t i) {
  const int row = data_top_ + static_cast<int>(i);
  const int room = right_ - left_ + 1;
  const console::Attr normal = colours_.standard();
  // Lines below the last row are blanked, marker column included.
  if (i >= rows_.size()) {
    console_.fill(row, left_, row, right_, ' ', normal);
    if (options_.deleted_marker_col >= 0) console_.write(row, options_.deleted_marker_col, " ", normal);
    return;
  }
  const Row& r = rows_[i];
  const bool current = static_cast<int>(i) == cur_row_;
  int x = left_;
  for (int c = first_col_; c <= last_col_; ++c) {
    if (c > first_col_) {
      console_.write(row, x, options_.column_separator, normal);
      x += static_cast<int>(options_.column_separator.size());
    }
    const std::string& cell = r.cells[static_cast<std::size_t>(c)];
    const bool hot = current && c == cur_col_;
    // A cell is clipped at the right edge, but x advances by its full width. A column after that
    // starts past right_, so w <= 0 skips its text.
    const int w = std::min(static_cast<int>(cell.size()), right_ - x + 1);
    if (w > 0) console_.write(row, x, std::string_view(cell).substr(0, static_cast<std::size_t>(w)), hot ? colours_.enhanced() : normal);
    x += static_cast<int>(cell.size());
  }
  // The rest of the line is cleared after the last cell.
  if (x <= left_ + room - 1) console_.fill(row, x, row, right_, ' ', normal);
  if (options_.deleted_marker_col >= 0)
    console_.write(row, options_.deleted_marker_col, r.deleted ? "*" : " ", normal);
}

void Browse::draw_rows() {
  for (int i = 0; i < page_; ++i) draw_row(static_cast<std::size_t>(i));
  const Cell c = current_cell();
  console_.set_pos(c.row, c.col);
}

Browse::Cell Browse::current_cell() const {
  Cell c;
  c.row = data_top_ + cur_row_;
  int x = left_;
  const int sep = static_cast<int>(options_.column_separator.size());
  // The widths and separators of the columns before the current one on screen are summed.
  for (int i = first_col_; i < cur_col_; ++i) x += widths_[static_cast<std::size_t>(i)] + sep;
  c.col = x;
  // Clipped to the room left on the line, and never negative.
  c.width = std::max(0, std::min(widths_[static_cast<std::size_t>(cur_col_)], right_ - x + 1));
  return c;
}

void Browse::set_current_column(int n) {
  // n is 1-based and clamped to the existing columns.
  cur_col_ = std::clamp(n - 1, 0, column_count() - 1);
  layout_columns();
  draw_headings();
  draw_rows();
}

// The target is the source's row if it is on one, else the highlighted row.
void Browse::refresh() {
  std::uint64_t target = 0;
  bool have = false;
  if (source_.on_row()) {
    target = source_.bookmark();
    have = true;
  } else if (!rows_.empty()) {
    target = rows_[static_cast<std::size_t>(cur_row_)].mark;
    have = true;
  }
  // On the row already highlighted, the rows on the screen are re-checked
  // by record rather than walked again from above: with a selective filter
  // the walk reads every record the filter skips between them. (A row that
  // now qualifies between two rows still shown appears after the next move.)
  if (have && !rows_.empty() && target == rows_[static_cast<std::size_t>(cur_row_)].mark &&
      recheck_rows()) {
    // The page stands.
  } else if (have) {
    // Keeps the row on its screen line, or the next row when it is gone.
    anchor(target, cur_row_);
  } else if (source_.go_top()) {
    anchor(source_.bookmark(), 0);
  } else {
    rows_.clear();
    cur_row_ = 0;
  }
  layout_columns();
  draw_headings();
  draw_rows();
  go_current();
}

// read_row reads at the source's position, so go_current must come first.
void Browse::refresh_current() {
  if (rows_.empty()) return;
  go_current();
  read_row(rows_[static_cast<std::size_t>(cur_row_)]);
  draw_row(static_cast<std::size_t>(cur_row_));
}

// With the source off every row: an empty grid starts at the top, and otherwise the source goes
// back to the highlighted row. If that row is gone, the whole page is refreshed.
void Browse::resync_to_source() {
  if (!source_.on_row()) {
    if (rows_.empty()) {
      if (source_.go_top()) anchor(source_.bookmark(), 0);
    } else if (!source_.go_to(rows_[static_cast<std::size_t>(cur_row_)].mark)) {
      refresh();
      return;
    }
  }
  if (!source_.on_row()) {
    draw_rows();
    return;
  }
  const std::uint64_t mark = source_.bookmark();
  // A row already on screen is highlighted and only that row is re-read; otherwise the row is
  // anchored on the current screen line.
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.mark == mark; });
  if (it != rows_.end()) {
    cur_row_ = static_cast<int>(it - rows_.begin());
    read_row(*it);
  } else {
    anchor(mark, rows_.empty() ? 0 : cur_row_);
  }
  draw_rows();
  go_current();
}

// Inside the page only the highlight moves. Past its end, the row after the last one is read, and
// the first row is dropped once the page exceeds page_.
bool Browse::move_down() {
  if (cur_row_ + 1 < static_cast<int>(rows_.size())) {
    ++cur_row_;
    return true;
  }
  if (!source_.go_to(rows_.back().mark) || source_.skip(1) != 1) return false;
  rows_.emplace_back();
  read_row(rows_.back());
  if (static_cast<int>(rows_.size()) > page_)
    rows_.erase(rows_.begin());
  cur_row_ = static_cast<int>(rows_.size()) - 1;
  return true;
}

bool Browse::move_up() {
  if (cur_row_ > 0) {
    --cur_row_;
    return true;
  }
  // A short page gets an empty slot at the end. The rotation moves the last row to the front,
  // where read_row overwrites it: [A,B,C] becomes [C,A,B], then [Z,A,B].
  if (!source_.go_to(rows_.front().mark) || source_.skip(-1) != -1) return false;
  // The page keeps its size: the bottom row goes, the rows move down one.
  if (static_cast<int>(rows_.size()) < page_) rows_.emplace_back();
  std::rotate(rows_.rbegin(), rows_.rbegin() + 1, rows_.rend());
  read_row(rows_.front());
  cur_row_ = 0;
  return true;
}

bool Browse::page_down() {
  go_current();
  // Moves up to page_ rows from the highlighted row, fewer near the end; 0 means already at the
  // end. The screen line is kept.
  const long moved = source_.skip(page_);
  if (moved == 0) return false;
  anchor(source_.bookmark(), cur_row_);
  return true;
}

bool Browse::page_up() {
  go_current();
  const long moved = source_.skip(-page_);
  if (moved == 0) return false;
  anchor(source_.bookmark(), cur_row_);
  return true;
}

// The first row is highlighted.
void Browse::go_top_rows() {
  rows_.clear();
  cur_row_ = 0;
  if (source_.go_top()) fill_from(source_.bookmark());
  cur_row_ = 0;
}

void Browse::go_bottom_rows() {
  rows_.clear();
  cur_row_ = 0;
  // The last row is anchored on the bottom line; if fewer rows come before it, fill_above tops up
  // the page from above.
  if (source_.go_bottom()) anchor(source_.bookmark(), page_ - 1);
}

ReadResult Browse::edit_cell(FieldBinding binding, std::string_view picture, FormOptions options) {
  go_current();
  const Cell cell = current_cell();
  // Uses the given picture, else the current column's.
  std::string pic(picture.empty() ? std::string_view(column(current_column()).picture) : picture);
  // A value wider than the cell scrolls inside it.
  const text::Picture parsed = text::parse_picture(pic);
  const int value_width = binding.type == expr::Type::Text && binding.get
                              ? std::max(binding.width, static_cast<int>(binding.get().is_text() ? binding.get().text().size() : 0))
                              : 0;
  // A text longer than the cell, by value, binding width or template, gets a scroll window of the
  // cell's width. At width 10, "!" becomes "@S10 !", and "@! XXX" becomes "@!S10 XXX".
  if (binding.type == expr::Type::Text && parsed.scroll_width == 0 &&
      std::max(value_width, static_cast<int>(parsed.templ.size())) > cell.width && cell.width > 0) {
    const std::string window = "S" + std::to_string(cell.width);
    if (pic.empty() || pic[0] != '@') {
      pic = "@" + window + (pic.empty() ? "" : " " + pic);
    } else {
      const auto blank = pic.find(' ');
      pic.insert(blank == std::string::npos ? pic.size() : blank, window);
    }
  }
  // The form draws in the grid's colours. It is destroyed in its own scope before the caller's
  // colours are restored.
  const console::Colours saved = console_.colours();
  console_.set_colours(colours_);
  ReadResult result;
  {
    Form form(console_, options);
    form.get(cell.row, cell.col, std::move(binding), pic);
    result = form.read();
  }
  console_.set_colours(saved);
  refresh_current();
  return result;
}

// widths_known_ is reset so the first row read measures. An empty source still gets widths from
// pictures and headings.
int Browse::run(Handler handler) {
  colours_ = console_.colours();
  widths_known_ = false;  // measured on the first row read
  if (!source_.on_row()) source_.go_top();
  if (source_.on_row())
    anchor(source_.bookmark(), 0);
  else
    rows_.clear();
  if (!widths_known_) compute_widths();
  layout_columns();
  draw_headings();
  draw_rows();

  // The handler call that follows a move, made once no key is waiting.
  bool idle_due = true;
  // The handler gets an idle call before the first key.
  int idle_mode = rows_.empty() ? kEmpty : kIdle;

  // What the handler's answer means; false: leave the grid.
  auto after = [&](int answer, bool from_idle) {
    if (answer == kAbort) return false;
    if (answer == kRefresh) {
      refresh();
      if (!from_idle) {
        idle_due = true;
        idle_mode = rows_.empty() ? kEmpty : kIdle;
      }
      return true;
    }
    const std::uint64_t before = rows_.empty() ? 0 : rows_[static_cast<std::size_t>(cur_row_)].mark;
    const bool was_empty = rows_.empty();
    resync_to_source();
    const bool moved = rows_.empty() != was_empty ||
                       (!rows_.empty() && rows_[static_cast<std::size_t>(cur_row_)].mark != before);
    if (moved && !from_idle) {
      idle_due = true;
      idle_mode = rows_.empty() ? kEmpty : kIdle;
    }
    return true;
  };

  for (;;) {
    // Keys typed ahead are handled first; the idle call waits until none is waiting.
    if (idle_due && handler && console_.typeahead_empty()) {
      idle_due = false;
      go_current();
      if (!after(handler(*this, idle_mode, cur_col_ + 1), true)) return console_.last_key();
    }
    const Cell cell = current_cell();
    console_.set_pos(cell.row, cell.col);
    const int k = console_.wait_key();

    bool movement = true;
    bool moved = false;
    int hit = kIdle;
    const bool empty = rows_.empty();
    // Kept so the headings are redrawn only when the column span changed.
    const int old_col = cur_col_, old_first = first_col_;
    switch (k) {
      case key::kDown:
        if (!empty && !(moved = move_down())) hit = kHitBottom;
        break;
      case key::kUp:
        if (!empty && !(moved = move_up())) hit = kHitTop;
        break;
      case key::kPgDn:
        if (!empty && !(moved = page_down())) hit = kHitBottom;
        break;
      case key::kPgUp:
        if (!empty && !(moved = page_up())) hit = kHitTop;
        break;
      case key::kCtrlPgDn:
      // It counts as a move only if the highlighted row changed; otherwise the handler gets the
      // end that was hit.
      case key::kCtrlPgUp: {
        if (empty) break;
        const bool down = k == key::kCtrlPgDn;
        const std::uint64_t was = rows_[static_cast<std::size_t>(cur_row_)].mark;
        if (down) go_bottom_rows(); else go_top_rows();
        moved = !rows_.empty() && rows_[static_cast<std::size_t>(cur_row_)].mark != was;
        if (!moved) hit = down ? kHitBottom : kHitTop;
        break;
      }
      case key::kRight: cur_col_ = std::min(cur_col_ + 1, column_count() - 1); break;
      case key::kLeft: cur_col_ = std::max(cur_col_ - 1, 0); break;
      case key::kHome: cur_col_ = first_col_; break;
      case key::kEnd: cur_col_ = last_col_; break;
      case key::kCtrlHome: cur_col_ = 0; break;
      case key::kCtrlEnd: cur_col_ = column_count() - 1; break;
      // Pans only while columns remain off the right; the current column follows so it stays on
      // screen.
      case key::kCtrlRight:
        if (last_col_ < column_count() - 1) {
          first_col_ = std::min(first_col_ + 1, column_count() - 1);
          cur_col_ = std::max(cur_col_, first_col_);
        }
        break;
      // The layout is computed at once to find the new last column. Without this, layout_columns
      // would move first_col_ back to the current column and undo the pan.
      case key::kCtrlLeft:
        if (first_col_ > 0) {
          --first_col_;
          layout_columns();
          cur_col_ = std::min(cur_col_, last_col_);
        }
        break;
      default:
        movement = false;
        break;
    }

    if (movement) {
      if (cur_col_ != old_col || first_col_ != old_first) {
        layout_columns();
        draw_headings();
      }
      draw_rows();
      // A vertical key on an empty grid gives kEmpty.
      if (empty && (k == key::kDown || k == key::kUp || k == key::kPgDn || k == key::kPgUp ||
                    k == key::kCtrlPgDn || k == key::kCtrlPgUp)) {
        idle_due = true;
        idle_mode = kEmpty;
      } else if (hit != kIdle) {
        idle_due = true;
        idle_mode = hit;
      } else if (moved) {
        idle_due = true;
        idle_mode = kIdle;
      }
      continue;
    }

    // Without a handler, only Enter and Esc leave; other keys are ignored.
    if (!handler) {
      if (k == key::kEnter || k == key::kEsc) {
        go_current();
        return k;
      }
      continue;
    }
    go_current();
    // Other keys go to the handler as kException; on kAbort that key is returned.
    if (!after(handler(*this, kException, cur_col_ + 1), false)) return k;
  }
}

}  // namespace pelora::ui

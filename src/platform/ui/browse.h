#pragma once
// Browse: the grid that shows rows of a RowSource in columns, moves a
// highlighted cell with the cursor keys and hands everything else to a key
// handler. Lists, pickers and the passenger list are all this grid with a
// handler of a few lines.
//
// Behaviour the screens rely on:
// - Columns have a heading, a value (an expression text compiled once
//   against the browsed work area and the variables, or a callback) and a
//   display picture; the picture's width is the column width (else the
//   wider of heading and first value). A column wider than the grid is
//   clipped. The heading line is followed by a separator line (the
//   heading separator repeated, e.g. "-") and columns are parted by the
//   column separator (e.g. "|"). Texts are left-aligned, numbers right.
// - The grid opens on the source's current row (its first row when it is
//   on none). Only the rows on the screen are read: Up/Down move one row,
//   PgUp/PgDn a page, Ctrl+PgUp/Ctrl+PgDn to the first/last row, Left/Right
//   one column (the columns scroll sideways), Home/End to the first/last
//   column on the screen, Ctrl+Home/Ctrl+End to the first/last column,
//   Ctrl+Left/Ctrl+Right pan the columns.
// - The handler gets the mode and the current column (1-based) and returns
//   kAbort (leave the grid), kContinue, or kRefresh (read every shown row
//   again). Modes: kIdle after the grid moved, once no key is waiting (also
//   at the start); kHitTop / kHitBottom in place of it when a move ran into
//   either end; kEmpty in place of it when there is no row; kException for
//   every key the grid does not handle (Enter, Esc, function keys ...). The
//   handler reads the key from the console's last key and the row from the
//   source, which the grid puts on the highlighted row before each call.
// - The handler may move the position (the grid follows it: the row shows
//   on the same screen line when it is not on the screen already), edit the
//   row (the current row is read again after every call), append, delete,
//   change order or filter (return kRefresh: the grid stays on the same row
//   if it is still shown, else on the next one).
// - Without a handler Enter and Esc leave the grid.
// - Deleted rows can be marked with "*" at a given screen column (the
//   marker column of the system's browses); current_cell() tells a handler
//   where the current cell is, for in-place input and markers of its own.
// - Colours: cells, headings and separators in the standard slot of the
//   colours current at run(), the current cell in the enhanced slot.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/expr/expr.h"
#include "platform/expr/value.h"
#include "platform/text/picture.h"
#include "platform/ui/form.h"
#include "platform/ui/row_source.h"

namespace pelora::ui {

struct BrowseColumn {
  std::string heading;
  // The column's field entry as written by the screen (a field name or an
  // expression text).
  std::string expression;
  // What the column's in-place editing is, as the screen numbers it (an
  // enum of the screen's; 0: nothing of its own). Handlers choose the
  // editor by it, never by the expression text.
  int editor = 0;
  // The cell value of the source's current row.
  std::function<void(expr::Value&)> value;
  std::string picture;
  // Columns on screen; <= 0: from the picture, else heading and first value.
  int width = 0;
  // Numbers without a template in the picture: STR() width and decimals.
  int number_width = 10, number_decimals = 0;

  // A column computed by a callback.
  static BrowseColumn of(std::string heading, std::function<void(expr::Value&)> value,
                         std::string picture = {});
  // A column from an expression text, compiled now against `bindings`.
  // Throws expr::ExprError when the text does not compile.
  static BrowseColumn compiled(std::string heading, std::string_view expression,
                               std::string picture, const expr::Bindings& bindings);
};

struct BrowseOptions {
  std::string heading_separator = "-";  // repeated under the headings; "" none
  std::string column_separator = "|";   // between columns
  bool headings = true;                 // false: no heading line either
  int deleted_marker_col = -1;          // screen column of "*"; < 0 none
};

class Browse {
 public:
  // Handler modes.
  static constexpr int kIdle = 0, kHitTop = 1, kHitBottom = 2, kEmpty = 3, kException = 4;
  // Handler results.
  static constexpr int kAbort = 0, kContinue = 1, kRefresh = 2;

  using Handler = std::function<int(Browse& grid, int mode, int column)>;

  // The grid occupies rows top..bottom and columns left..right (inclusive).
  // REQUIRES: console and source outlive the grid; at least one column;
  // the rectangle holds the heading lines and one row.
  Browse(console::Console& console, RowSource& source, int top, int left, int bottom,
         int right, std::vector<BrowseColumn> columns, BrowseOptions options = {});
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // Runs until the handler returns kAbort (without a handler: Enter or Esc).
  // Returns the last key. The source is left where the handler left it.
  int run(Handler handler = {});

  // ---- For handlers ----------------------------------------------------

  int column_count() const { return static_cast<int>(columns_.size()); }
  // REQUIRES: 1 <= n <= column_count()
  const BrowseColumn& column(int n) const { return columns_[static_cast<std::size_t>(n - 1)]; }
  int current_column() const { return cur_col_ + 1; }
  void set_current_column(int n);

  // Where the current cell stands on the screen.
  struct Cell {
    int row = 0, col = 0, width = 0;
  };
  Cell current_cell() const;
  // Screen row of the current row.
  int current_row() const { return data_top_ + cur_row_; }

  // Reads every shown row again and draws the grid, staying on the source's
  // current row (kRefresh does this). Also the measure of a redraw.
  void refresh();
  // Reads the current row again and draws it.
  void refresh_current();

  // Edits the current cell in place with a one-field form over it. The
  // binding reads and writes the value (under the caller's record lock);
  // the picture defaults to the column's. Returns the read's result; the
  // row is read again afterwards.
  ReadResult edit_cell(FieldBinding binding, std::string_view picture = {},
                       FormOptions options = {});

 private:
  struct Row {
    std::uint64_t mark = 0;
    std::string place;  // the source's place() when read
    bool deleted = false;
    std::vector<std::string> cells;  // formatted to the column widths
  };

  void compute_widths();
  void read_row(Row& row);                 // at the source's position
  void fill_from(std::uint64_t top_mark);  // rows from top_mark down
  // Near the end: fills the page from above rows_.front(); returns how
  // many rows were put in front.
  long fill_above();
  // Re-reads the shown rows in place; false when the current row or one
  // above it no longer qualifies (see refresh()).
  bool recheck_rows();
  void anchor(std::uint64_t mark, int screen_row);
  void resync_to_source();                 // after the handler moved
  void draw_headings();
  void draw_rows();
  void draw_row(std::size_t i);
  void layout_columns();                   // which columns fit on screen
  void go_current();                       // source to the highlighted row
  void go_top_rows();
  void go_bottom_rows();
  bool move_down();
  bool move_up();
  bool page_down();
  bool page_up();
  std::string format_cell(const BrowseColumn& c, const expr::Value& v, int width) const;

  console::Console& console_;
  RowSource& source_;
  int top_, left_, bottom_, right_;
  std::vector<BrowseColumn> columns_;
  std::vector<text::Picture> pictures_;
  std::vector<int> widths_;
  BrowseOptions options_;
  int data_top_ = 0;   // screen row of the first data row
  int page_ = 1;       // data rows on the screen
  std::vector<Row> rows_;
  int cur_row_ = 0;    // index into rows_
  int cur_col_ = 0;    // index into columns_
  int first_col_ = 0;  // first column on screen
  int last_col_ = 0;   // last column on screen (inclusive)
  console::Colours colours_;
  expr::Value scratch_;
  bool widths_known_ = false;
};

}  // namespace pelora::ui

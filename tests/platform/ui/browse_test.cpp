// The browse grid over an in-memory list: drawing, the movement keys, every
// handler mode and return code, idle calls, the handler moving, appending
// and deleting, sideways scrolling, deleted marks and in-place edits.

#include "platform/ui/browse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/expr/variables.h"
#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;
namespace key = console::key;

// One row of the test list. deleted feeds the source's deletion callback, which the marker column
// reads.
struct Item {
  int nr;
  std::string name;
  double amount;
  bool deleted = false;
};

// Rows are numbered 1 to n, named with a three-digit number and given amount 1.5 per number, so
// row 6 shows 9.00.
std::vector<Item> items(int n) {
  std::vector<Item> v;
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Name %03d", i);
    v.push_back({i, name, i * 1.5});
  }
  return v;
}

// A grid over `data` at rows 5-12 (heading, dashes, six rows), columns 2-40.
struct ListGrid {
  // The source reports the list size and each row's deleted flag. Each column reads data_ at
  // source.index(), so the grid must move the source to a row before it evaluates that row's
  // cells.
  ListGrid(HeadlessStation& st, std::vector<Item>& data, BrowseOptions options = {})
      : data_(data),
        source([&data] { return data.size(); }, [&data](std::size_t i) { return data[i].deleted; }),
        grid(st.console, source, 5, 2, 12, 40,
             {BrowseColumn::of("NR", [this](expr::Value& v) { v = data_[source.index()].nr; }, "999"),
              BrowseColumn::of("NAME", [this](expr::Value& v) { v = data_[source.index()].name; }),
              BrowseColumn::of("BETRAG", [this](expr::Value& v) { v = data_[source.index()].amount; }, "9999.99")},
             options) {}
  // Declaration order matters: data_ and source are set up before grid, whose constructor takes
  // source and whose column lambdas read both through this.
  std::vector<Item>& data_;
  ListSource source;
  Browse grid;
};

// One recorded handler call: the mode, the current column, the console's last key and the source
// index at the time of the call.
struct Call {
  int mode, column, key;
  std::size_t index;
  friend bool operator==(const Call&, const Call&) = default;
};
// Lets gtest print a Call in failure messages.
void PrintTo(const Call& c, std::ostream* os) {
  *os << "{mode " << c.mode << ", col " << c.column << ", key " << c.key << ", row " << c.index << "}";
}

TEST(Browse, DrawsHeadingsSeparatorsAndTheFirstPage) {
  HeadlessStation st("{Esc}");
  auto data = items(20);
  ListGrid g(st, data);
  EXPECT_EQ(g.grid.run(), key::kEsc);
  const auto s = st.screen();
  // Each column is as wide as the wider of its heading and its values: NR takes the three of its
  // picture and NAME the eight of "Name 001". The heading is on row 5, dashes on row 6 and data
  // from row 7.
  EXPECT_EQ(s.text_at(5, 2, 39), "NR |NAME    |BETRAG" + std::string(20, ' '));
  EXPECT_EQ(s.text_at(6, 2, 39), std::string(39, '-'));
  EXPECT_EQ(s.text_at(7, 2, 21), "  1|Name 001|   1.50 ");
  EXPECT_EQ(s.text_at(12, 2, 21), "  6|Name 006|   9.00 ");
  // Only the current cell is drawn in the enhanced colour; the rest of the row uses the standard
  // colour.
  EXPECT_EQ(s.attr(7, 2), st.console.colours().enhanced());  // the current cell
  EXPECT_EQ(s.attr(7, 6), st.console.colours().standard());
  EXPECT_EQ(g.source.index(), 0u);
}

TEST(Browse, HandlerModesFollowTheMoves) {
  HeadlessStation st("{Down}{Up}{Up}{Ctrl+PgDn}{Down}{Right}{F6}{Esc}");
  auto data = items(20);
  ListGrid g(st, data);
  std::vector<Call> calls;
  const int last = g.grid.run([&](Browse&, int mode, int column) {
    calls.push_back({mode, column, st.console.last_key(), g.source.index()});
    return mode == Browse::kException && st.console.last_key() == key::kEsc ? Browse::kAbort : Browse::kContinue;
  });
  EXPECT_EQ(last, key::kEsc);
  // The first idle call comes before any key, so its key is 0. The second Up at the top gives
  // kHitTop instead of idle. Ctrl+PgDn jumps to the last index, 19, where Down gives kHitBottom.
  const std::vector<Call> want = {
      {Browse::kIdle, 1, 0, 0},
      {Browse::kIdle, 1, key::kDown, 1},
      {Browse::kIdle, 1, key::kUp, 0},
      {Browse::kHitTop, 1, key::kUp, 0},
      {Browse::kIdle, 1, key::kCtrlPgDn, 19},
      {Browse::kHitBottom, 1, key::kDown, 19},
      {Browse::kException, 2, key::kF6, 19},  // Right moved the column without a call
      {Browse::kException, 2, key::kEsc, 19},
  };
  EXPECT_EQ(calls, want);
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(12, 2, 12), " 20|Name 020");  // the last row at the bottom
  EXPECT_EQ(s.text_at(7, 2, 12), " 15|Name 015");
}

TEST(Browse, PagesKeepTheScreenLineAndStopAtTheEnds) {
  HeadlessStation st("{Down}{Down}{PgDn}");
  auto data = items(20);
  ListGrid g(st, data);
  // The script has no Esc, so run throws when the keys run out; the state left by the keys can
  // still be checked.
  EXPECT_THROW(g.grid.run(), console::ScriptExhausted);
  EXPECT_EQ(g.grid.current_row(), 9);
  EXPECT_EQ(st.screen().text_at(9, 2, 3), "  9");
  EXPECT_EQ(st.screen().text_at(7, 2, 3), "  7");
}

TEST(Browse, PageDownNearTheEndShowsAFullLastPage) {
  HeadlessStation st("{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Esc}");
  auto data = items(20);
  ListGrid g(st, data);
  std::vector<int> modes;
  g.grid.run([&](Browse&, int mode, int) {
    modes.push_back(mode);
    return st.console.last_key() == key::kEsc ? Browse::kAbort : Browse::kContinue;
  });
  EXPECT_EQ(g.source.index(), 19u);
  // The initial idle call and four page moves give idle calls, and four pages reach index 19. The
  // fifth PgDn hits the bottom, and Esc gives the exception mode.
  EXPECT_EQ(modes, (std::vector<int>{0, 0, 0, 0, 0, 2, 4}));
  const auto s = st.screen();
  // The last page is drawn full, rows 15 to 20, instead of leaving blank lines below row 20.
  EXPECT_EQ(s.text_at(7, 2, 3), " 15");
  EXPECT_EQ(s.text_at(12, 2, 3), " 20");
}

TEST(Browse, EmptyListGivesModeThreeAndKeysStillReachTheHandler) {
  HeadlessStation st("{Down}{F6}{Esc}");
  std::vector<Item> data;
  ListGrid g(st, data);
  std::vector<Call> calls;
  g.grid.run([&](Browse&, int mode, int column) {
    calls.push_back({mode, column, st.console.last_key(), 0});
    if (mode == Browse::kException && st.console.last_key() == key::kF6) {
      data.push_back({1, "Neu", 0});  // F6 on an empty list adds the first row
      return Browse::kRefresh;
    }
    return st.console.last_key() == key::kEsc ? Browse::kAbort : Browse::kContinue;
  });
  // On an empty list, idle and movement calls use kEmpty, and keys the grid does not handle still
  // reach the handler as exceptions. kRefresh re-reads the size, so the next idle call is a
  // regular one.
  const std::vector<Call> want = {
      {Browse::kEmpty, 1, 0, 0},
      {Browse::kEmpty, 1, key::kDown, 0},
      {Browse::kException, 1, key::kF6, 0},
      {Browse::kIdle, 1, key::kF6, 0},  // after the refresh the row is there
      {Browse::kException, 1, key::kEsc, 0},
  };
  EXPECT_EQ(calls, want);
  EXPECT_EQ(st.screen().text_at(7, 2, 8), "  1|Neu ");
}

TEST(Browse, WithoutHandlerEnterOrEscLeaves) {
  HeadlessStation st("{Down}{F6}{Enter}");
  auto data = items(5);
  ListGrid g(st, data);
  // run returns the key that ended it. F6 with no handler is ignored, and Down has left index 1
  // selected.
  EXPECT_EQ(g.grid.run(), key::kEnter);
  EXPECT_EQ(g.source.index(), 1u);  // the picker's result: the highlighted row
}

TEST(Browse, HandlerMovesTheRowAndTheGridFollows) {
  HeadlessStation st("{Down}{F8}{Esc}");
  auto data = items(100);
  ListGrid g(st, data);
  std::vector<Call> calls;
  g.grid.run([&](Browse&, int mode, int) {
    calls.push_back({mode, 0, st.console.last_key(), g.source.index()});
    // The handler moves the source directly; the grid then redraws around the new index and keeps
    // the cursor's screen line.
    if (mode == Browse::kException && st.console.last_key() == key::kF8) g.source.set_index(49);  // a search
    return st.console.last_key() == key::kEsc ? Browse::kAbort : Browse::kContinue;
  });
  EXPECT_EQ(g.source.index(), 49u);
  EXPECT_EQ(g.grid.current_row(), 8);  // same screen line as before the search
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(8, 2, 3), " 50");
  EXPECT_EQ(s.text_at(7, 2, 3), " 49");
  // The five calls are the initial idle, idle after Down, the F8 exception, idle after the move
  // and the Esc exception.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3], (Call{Browse::kIdle, 0, key::kF8, 49}));  // idle after the handler's move
}

TEST(Browse, RefreshAfterDeleteStaysOnTheLineAndShowsTheNextRow) {
  HeadlessStation st("{Down}{Del}{Esc}");
  auto data = items(10);
  ListGrid g(st, data);
  g.grid.run([&](Browse&, int mode, int) {
    if (mode != Browse::kException) return Browse::kContinue;
    if (st.console.last_key() == key::kDel) {
      data.erase(data.begin() + static_cast<long>(g.source.index()));
      return Browse::kRefresh;
    }
    return Browse::kAbort;
  });
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(8, 2, 3), "  3");
  EXPECT_EQ(g.source.index(), 1u);
  EXPECT_EQ(g.grid.current_row(), 8);
}

TEST(Browse, TypedAheadKeysSkipTheIdleCall) {
  HeadlessStation st("{Esc}");
  // Stuffed keys are read before the script. While keys are waiting, the grid skips idle calls, so
  // only one idle call comes, after the third Down at index 3.
  for (int i = 0; i < 3; ++i) st.console.stuff_key(key::kDown);
  auto data = items(20);
  ListGrid g(st, data);
  std::vector<Call> calls;
  g.grid.run([&](Browse&, int mode, int) {
    calls.push_back({mode, 0, st.console.last_key(), g.source.index()});
    return st.console.last_key() == key::kEsc ? Browse::kAbort : Browse::kContinue;
  });
  const std::vector<Call> want = {{Browse::kIdle, 0, key::kDown, 3}, {Browse::kException, 0, key::kEsc, 3}};
  EXPECT_EQ(calls, want);
}

TEST(Browse, IdleRefreshDoesNotLoop) {
  HeadlessStation st("{Esc}");
  auto data = items(5);
  ListGrid g(st, data);
  int idle = 0;
  // An idle call that returns kRefresh redraws the grid but does not trigger another idle call
  // before the next key, so the count stays at 1.
  g.grid.run([&](Browse&, int mode, int) {
    if (mode == Browse::kIdle) {
      ++idle;
      return Browse::kRefresh;
    }
    return Browse::kAbort;
  });
  EXPECT_EQ(idle, 1);
}

TEST(Browse, WideColumnsScrollSideways) {
  HeadlessStation st("{Right}{Right}{Right}");
  auto data = items(3);
  ListSource source([&] { return data.size(); });
  std::vector<BrowseColumn> cols;
  for (int c = 0; c < 6; ++c)
    cols.push_back(BrowseColumn::of("COL" + std::to_string(c + 1),
                                    [&, c](expr::Value& v) { v = std::string(8, static_cast<char>('A' + c)); }));
  // Each column is eight wide plus a separator, so three columns take 26 of the 27 places. Moving
  // right to column 4 shifts the view to columns 2 to 4.
  Browse grid(st.console, source, 5, 2, 10, 28, std::move(cols));  // 27 wide: three columns fit
  EXPECT_THROW(grid.run(), console::ScriptExhausted);
  const auto s = st.screen();
  EXPECT_EQ(grid.current_column(), 4);
  EXPECT_EQ(s.text_at(5, 2, 27), "COL2    |COL3    |COL4     ");
  EXPECT_EQ(s.text_at(7, 2, 26), "BBBBBBBB|CCCCCCCC|DDDDDDDD");
  // The current cell starts at column 2, plus two columns of 8 and two separators, which gives 20.
  EXPECT_EQ(grid.current_cell().col, 20);
}

TEST(Browse, DeletedRowsAreMarked) {
  HeadlessStation st("{Esc}");
  auto data = items(4);
  data[1].deleted = true;
  BrowseOptions o;
  o.deleted_marker_col = 1;
  ListGrid g(st, data, o);
  g.grid.run();
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(7, 1, 1), " ");
  EXPECT_EQ(s.text_at(8, 1, 1), "*");
}

TEST(Browse, EditCellWritesThroughTheBindingAndRedrawsTheRow) {
  // Down selects row 2 and Right selects NAME. Enter reaches the handler, which starts the edit;
  // Ctrl+Y then clears the field, "Otto" is typed and Enter confirms it.
  HeadlessStation st("{Down}{Right}{Enter}{Ctrl+Y}Otto{Enter}{Esc}");
  auto data = items(5);
  ListGrid g(st, data);
  g.grid.run([&](Browse& b, int mode, int column) {
    if (mode != Browse::kException) return Browse::kContinue;
    if (st.console.last_key() == key::kEnter && column == 2) {
      const std::size_t i = g.source.index();
      FieldBinding fb;
      fb.get = [&data, i] { return expr::Value(data[i].name); };
      fb.set = [&data, i](const expr::Value& v) { data[i].name = v.text(); };
      // edit_cell reads the value through fb.get, edits it in place under "@!", writes it back
      // through fb.set and redraws the row. The stored text keeps the eight places of the old
      // name.
      const ReadResult r = b.edit_cell(fb, "@!");
      EXPECT_FALSE(r.escaped);
      return Browse::kContinue;
    }
    return Browse::kAbort;
  });
  EXPECT_EQ(data[1].name, "OTTO    ");
  EXPECT_EQ(st.screen().text_at(8, 2, 12), "  2|OTTO    ");
}

TEST(Browse, CompiledColumnsEvaluateAgainstTheBindings) {
  // A column text compiled once against a scope of variables.
  expr::Variables vars;
  std::string name = "Meier";
  // The variable is bound by address, so a column reads the current value of name each time it is
  // drawn.
  vars.bind("X_NAME", &name);
  expr::Bindings b;
  b.variables = &vars;
  HeadlessStation st("{Esc}");
  std::vector<int> rows = {1, 2};
  ListSource source([&] { return rows.size(); });
  Browse grid(st.console, source, 5, 2, 9, 40,
              {BrowseColumn::compiled("WER", "upper(X_NAME)+'!'", "", b)});
  // Columns are numbered from 1, and the column keeps its source text.
  EXPECT_EQ(grid.column(1).expression, "upper(X_NAME)+'!'");
  grid.run();
  EXPECT_EQ(st.screen().text_at(7, 2, 6), "MEIER!");
  // An unknown function fails when the column is compiled and throws ExprError then, not later
  // when the grid is drawn.
  EXPECT_THROW(BrowseColumn::compiled("X", "NOSUCH(1)", "", b), expr::ExprError);
}

}  // namespace
}  // namespace pelora::ui

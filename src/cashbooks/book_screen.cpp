// The frame of the cash-book screens (see book_screen.h) and the rules
// they share: the filter, the VAT amount of a row, the date-range sums and
// the balance line.

#include "cashbooks/book_screen.h"

#include <string>

#include "cashbooks/texts.h"
#include "core/screens.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/work_area_source.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;
namespace bt = book_screen_text;

// Row of the filter inputs, the middle row of the box that read_filter draws over rows 5 to 7.
constexpr int kFilterRow = 6;
// Row of the key line, also used by reindex for its wait message.
constexpr int kBookKeyRow = 23;
// Row of the menu bar and of the bracketed book name.
constexpr int kNameRow = 3;

// The parts of the filter in their order; only filled inputs count.
constexpr core::FilterPart kFilterParts[] = {
    {"X_DAT_VON", "DATUM>=X_DAT_VON"},
    {"X_DAT_BIS", "DATUM<=X_DAT_BIS"},
    {"X_CODE", "X_CODE=CODE"},
    {"X_ART", "alltrim(X_ART)$ART"},
    {"X_BEZ", "BEZ=X_BEZ"},
};

// The column of each input in the filter line (written from column 2).
int filter_col(std::string_view label) {
  // Columns are measured on the German filter line, whatever the language shown. Example: in "
  // DATUM von:" the label "von:" starts at index 7, so the input goes at column 2 + 7 + 4 = 13,
  // just after the colon.
  const std::string_view line = bt::kFilterLine.de;
  return 2 + static_cast<int>(line.find(label) + label.size());
}

// The valid inputs of the BEZ. field: "+", "-" or the single blank it starts with.
bool flag_ok(const std::string& bez) { return bez == "+" || bez == "-" || bez == " "; }

}  // namespace

// The filter refers to the names bound by vars_of, so a value typed later is read through the
// variable, not pasted into the filter text.
std::string book_filter(FilterVars& f) {
  const core::VarList v = core::vars_of(f);
  return core::filter_text(kFilterParts, v);
}

// The date fields only need to be non-empty; the three text inputs must be blank, padding
// included.
bool dates_only(const FilterVars& f) {
  return !f.X_DAT_VON.empty() && !f.X_DAT_BIS.empty() && text::is_blank(f.X_CODE) &&
         text::is_blank(f.X_ART) && text::is_blank(f.X_BEZ);
}

// Writing `!(rate > 0)` also returns 0 for a NaN rate. A receipt above zero wins; the payment is
// used only when the receipt is zero or negative.
double contained_vat(double receipt, double payment, double rate) {
  if (!(rate > 0)) return 0;
  if (receipt > 0) return contained_vat(Money::units(receipt), Rate::percent(rate)).stored();
  if (payment > 0) return contained_vat(Money::units(payment), Rate::percent(rate)).stored();
  return 0;
}

// The filter text and the record number are saved, the filter is cleared so that every row counts,
// and both are put back at the end. Rows after `to` count nowhere. Example: for March, a February
// row goes into before_in and before_out, and an April row into neither.
RangeSums range_sums(db::WorkArea& book, text::Date from, text::Date to) {
  RangeSums s;
  const std::string filter = book.filter_text();
  const std::uint32_t recno = book.recno();
  book.clear_filter();
  const db::FieldRef datum = book.field(core::kx::DATUM), in = book.field(core::kx::EINNAHME),
                     out = book.field(core::kx::AUSGABE);
  for (book.go_top(); !book.eof(); book.skip()) {
    if (book.deleted()) continue;
    const text::Date d = book.date(datum);
    if (d < from) {
      s.before_in += Money::units(book.num(in));
      s.before_out += Money::units(book.num(out));
    } else if (d <= to) {
      s.in += Money::units(book.num(in));
      s.out += Money::units(book.num(out));
    }
  }
  book.set_filter(filter);
  book.go_to(recno);
  return s;
}

// Unlike range_sums, this keeps the area's filter, so the sums follow what the browse shows. For
// the month, only the month number is compared, and rows with an empty date are left out of it.
BalanceLine balance_line(db::WorkArea& book, text::Date today) {
  BalanceLine b;
  const db::FieldRef datum = book.field(core::kx::DATUM), in = book.field(core::kx::EINNAHME),
                     out = book.field(core::kx::AUSGABE);
  const std::uint32_t recno = book.recno();
  const bool at_end = book.eof();
  book.for_each([&] {
    if (book.deleted()) return true;
    const Money net = Money::units(book.num(in)) - Money::units(book.num(out));
    const text::Date d = book.date(datum);
    b.total += net;
    if (!d.empty() && d.month() == today.month()) b.month += net;
    if (d == today) b.day += net;
    return true;
  });
  if (!at_end) book.go_to(recno);
  return b;
}

std::string balance_text(const BalanceLine& b) {
  return "SALDO (Gesamt/Monat/Tag): " + b.total.plain() + " / " + b.month.plain() + " / " + b.day.plain();
}

// ---- The frame ------------------------------------------------------------------------

BookScreen::BookScreen(core::Station& s, const OpenBook& b)
    : st(s), book(b), K_NAME(cashbooks::K_NAME(b.KASSE, b.X_JAHR)) {}

// Does nothing while the book is closed, for example between a purge and the reopen in browse().
void BookScreen::set_filter() {
  db::WorkArea& a = area();
  if (!a.used()) return;
  if (X_FILTER.empty()) a.clear_filter();
  else a.set_filter(X_FILTER);
}

// browse() reads these two fields once grid.run returns. kAbort is what makes the grid end.
int BookScreen::reopen_at(std::uint32_t recno) {
  reopen_ = true;
  reopen_recno_ = recno;
  return ui::Browse::kAbort;
}

// A refused code leaves X_SVR false, so the next call asks again. run() resets the flag, so one
// grant lasts for one run of the screen.
bool BookScreen::supervisor_once() {
  if (X_SVR) return true;
  X_SVR = core::SV_CODE(st);
  return X_SVR;
}

// Grid columns are counted from 1, so anything outside 1 to column_count falls back to Plain.
CellEditor BookScreen::editor_at(const ui::Browse& grid, int column) {
  if (column < 1 || column > grid.column_count()) return CellEditor::Plain;
  return core::editor_of<CellEditor>(grid, column);
}

// Without the right, the key does nothing, silently.
void BookScreen::raw_edit(ui::Browse& grid) {
  if (!core::may(st, core::Right::RawCellEdit)) return;
  passengerlist::P_AENDX(st, passengerlist::current_cell(grid));
}

// Returns kContinue when nothing was done, and kRefresh after a refused lock or a "no". The inner
// block releases the record lock before the commit and the purge run.
int BookScreen::delete_row(bool ask_code, std::string_view deleted_text) {
  db::WorkArea& a = area();
  if (a.eof()) return ui::Browse::kContinue;
  const std::uint32_t recno = a.recno();
  {
    if (!core::may(st, core::Right::SupervisorRights)) return ui::Browse::kContinue;
    db::RecordLock lock(a, recno, db::WaitPolicy::once());
    if (!lock) {
      core::NF(st, core::held_elsewhere(a), st.say(book_text::kRowNotDeleted));
      return ui::Browse::kRefresh;
    }
    if (ask_code && !supervisor_once()) return ui::Browse::kContinue;
    if (!core::ask_yes_no(st, st.say(bt::kDeleteQuestion))) return ui::Browse::kRefresh;
    lock.go();
    a.delete_record();
  }
  db::durable_commit(st.areas);
  // Marked rows are counted nowhere, so a failed purge (another station has
  // the book open) leaves a row that shows with its mark and sums to
  // nothing until a later purge takes it.
  if (ENTF(st, book.KASSE, book.X_JAHR, book.area)) core::WARN(st, deleted_text);
  return reopen_at(recno);
}

// The column's expression, upper-cased, must name a field of the book; computed columns are not
// edited here.
bool BookScreen::edit_cell(ui::Browse& grid, int column) {
  db::WorkArea& a = area();
  if (a.eof()) return false;
  const std::string name = text::upper(grid.column(column).expression);
  if (a.field_index(name) < 0) return false;
  db::RecordLock lock(a, a.recno(), db::WaitPolicy::once());
  if (!lock) {
    core::NF(st, core::held_elsewhere(a), core::kUndoneChange);
    return false;
  }
  const db::FieldRef fld = a.field(name);
  const db::FieldDesc& d = a.field_desc(fld);
  const std::uint32_t recno = lock.recno();
  const bool card = editor_at(grid, column) == CellEditor::CardNumber;
  ui::FieldBinding b;
  // Any field type other than numeric, date and logical is edited as text.
  b.type = d.type == db::FieldType::Numeric ? expr::Type::Number
           : d.type == db::FieldType::Date  ? expr::Type::Date
           : d.type == db::FieldType::Logical ? expr::Type::Logical
                                               : expr::Type::Text;
  b.width = d.width;
  b.decimals = d.decimals;
  // Both accessors move to the locked record before each use, so they act on it wherever the grid
  // has moved the area in between.
  b.get = [&a, fld, recno] {
    a.go_to(recno);
    return a.get(fld);
  };
  b.set = [&a, fld, recno, card](const expr::Value& v) {
    a.go_to(recno);
    // A card number is never stored in full, whichever way it is typed.
    if (card) a.set_text(fld, mask_card_number(v.text()));
    else a.put(fld, v);
  };
  // The lock is released before the commit, and only an edit that changed the field is committed.
  const ui::ReadResult r = grid.edit_cell(b);
  lock.release();
  if (r.updated) db::durable_commit(st.areas);
  return true;
}

// range_sums restores the old filter, and set_filter then applies X_FILTER again. Row 12 holds the
// rows before the range, row 15 the range itself and row 17 their sum. Example: before 100/40 and
// range 50/20 give a total of 150, 60 and a balance of 90.
void BookScreen::BH_SUM_X() {
  db::WorkArea& a = area();
  const RangeSums s = range_sums(a, f.X_DAT_VON, f.X_DAT_BIS);
  set_filter();
  core::BoxLayout b{.top = 10, .left = 3, .bottom = 18, .right = 75};
  constexpr std::string_view kPic = "9,999,999.99";
  auto values = [&](int row, Money in, Money out) {
    b.amount(row, 16, in.stored(), kPic);
    b.amount(row, 41, out.stored(), kPic);
    b.amount(row, 62, (in - out).stored(), kPic);
  };
  auto labelled = [&](int row, Money in, Money out) {
    b.add(row, 4, " EINNAHMEN:");
    b.add(row, 31, "AUSGABEN:");
    b.add(row, 55, "SALDO:");
    values(row, in, out);
  };
  const std::string von = text::to_dtoc(f.X_DAT_VON), bis = text::to_dtoc(f.X_DAT_BIS);
  b.add(11, 4, " bis " + von);
  labelled(12, s.before_in, s.before_out);
  b.add(13, 4, std::string(71, '-'));
  b.add(14, 4, " von " + von + " bis " + bis);
  labelled(15, s.in, s.out);
  b.add(16, 4, std::string(71, '-'));
  b.add(17, 4, " GESAMT   :");
  values(17, s.before_in + s.in, s.before_out + s.out);
  // Sums too large for the picture move their row on and widen the box
  // rather than showing stars.
  core::fit_box(b);
  core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
  core::paint_box(st.console, b, st.console.colours().standard());
  st.console.wait_key();
}

// ClearFilter is declared after `bound`, so its destructor runs first. It also runs on the early
// return when BH_CODES does not open.
void BookScreen::run() {
  f = FilterVars{};
  X_SVR = false;
  X_B = false;
  X_FILTER.clear();
  core::VarList vars = core::vars_of(f);
  core::VarScope bound(st.vars, vars);
  // The filter names the variables: it goes before they are unbound.
  struct ClearFilter {
    BookScreen& s;
    ~ClearFilter() {
      if (s.area().used()) s.area().clear_filter();
    }
  } clear_filter{*this};

  if (!core::open_table(st, {"BH_CODES"})) return;
  st.areas.select(book.area);
  const std::string name = "[" + K_NAME + "]";
  const std::vector<core::LoopItem> items = {
      {std::string(st.say(bt::kListItem)), "", [this] { return list(); }},
      {std::string(st.say(bt::kReindexItem)), "", [this] { return reindex(); }},
  };
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = kNameRow;
  layout.col = 2;
  layout.gap = 3;
  // The bar starts on its first item and redraws the bracketed name each time it is shown.
  core::menu_loop(st, layout, items, 1, [&] {
    core::CLSX(st);
    core::FARBE(st, core::Colour::StatusLine);
    st.console.write(kNameRow, name_col, name);
    core::FARBE(st, core::Colour::Base);
  });
}

// After a successful rebuild, the browse filter is put back on the book.
bool BookScreen::reindex() {
  db::WorkArea& a = area();
  if (!a.used()) {
    core::NF(st);
    return false;
  }
  st.console.clear(kBookKeyRow, 1, kBookKeyRow, 78);
  st.console.write(kBookKeyRow, 2, "Datei <" + K_NAME + "> wird indiziert ! Bitte warten !");
  const bool done = KASSE_NTX(st, book.KASSE, book.X_JAHR, book.area);
  st.console.clear(kBookKeyRow, 1, kBookKeyRow, 78);
  if (!done) return false;  // KASSE_NTX said why
  set_filter();
  return true;
}

// The from-date is read alone so that Esc leaves early. The to-date then starts as the from-date,
// which makes a single day the default range.
bool BookScreen::read_filter() {
  f = FilterVars{};
  core::FARBE(st, core::Colour::ListBox);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(5, 1, 7, 78, console::Line::single, attr, true);
  st.console.write(5, 2, st.say(bt::kFilterTitle), attr);
  st.console.write(kFilterRow, 2, st.say(bt::kFilterLine), attr);
  {
    ui::Form from(st.console);
    from.get(kFilterRow, filter_col("von:"), f.X_DAT_VON);
    if (from.read().escaped) return false;
  }
  f.X_DAT_BIS = f.X_DAT_VON;
  ui::Form rest(st.console);
  rest.get(kFilterRow, filter_col("bis:"), f.X_DAT_BIS);
  rest.get(kFilterRow, filter_col("KONTO:"), f.X_CODE, "@!");
  rest.get(kFilterRow, filter_col("BCH-TXT:"), f.X_ART, "@!S10");
  rest.get(kFilterRow, filter_col("BEZ.:"), f.X_BEZ).valid([this] { return flag_ok(f.X_BEZ); });
  if (rest.read().escaped) return false;
  // The posting-text fragment is padded back to the 60 characters of FilterVars after SZ.
  f.X_ART = text::padr(core::SZ(st, f.X_ART), 60);
  return true;
}

// A form left with Esc returns true, which keeps the bar running. False means the book was closed
// during the browse.
bool BookScreen::list() {
  if (!read_filter()) return true;
  X_B = dates_only(f);
  X_FILTER = book_filter(f);
  db::WorkArea& a = area();
  set_filter();
  a.go_top();
  if (a.eof()) {
    core::WARN(st, st.say(bt::kNoEntry));
    // An empty book opens all the same: its first row is entered there.
    if (a.lastrec() > 0) return true;
  }
  browse();
  return area().used();
}

// Each pass builds the box and the grid anew. The loop ends unless a handler asked for a reopen,
// or when the book cannot be opened again.
void BookScreen::browse() {
  for (;;) {
    db::WorkArea& a = area();
    core::FARBE(st, core::Colour::ListBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(8, 1, grid_bottom, 78, console::Line::single, attr, true);
    st.console.clear(kBookKeyRow, 1, kBookKeyRow, 78);
    st.console.write(kBookKeyRow, 1, key_line, attr);
    ui::WorkAreaSource source(a);
    ui::BrowseOptions options;
    options.deleted_marker_col = 2;
    ui::Browse grid(st.console, source, 9, 3, grid_bottom - 1, 77, columns(a), options);
    reopen_ = false;
    if (after_draw) after_draw();
    const ui::Browse::Handler handler = core::handler_of(st, keys);
    grid.run([this, &handler](ui::Browse& g, int mode, int column) {
      const int r = handler(g, mode, column);
      // A handler may close the book, so the area is selected again only while it is still open.
      if (area().used()) st.areas.select(book.area);
      return r;
    });
    if (!reopen_) return;
    if (!area().used() && !KASSE_OP(st, book.KASSE, book.X_JAHR, book.area)) return;
    st.areas.select(book.area);
    set_filter();
    db::WorkArea& b = area();
    b.go_to(reopen_recno_);
    // If the saved record no longer exists or the filter hides it, the grid starts at the top.
    if (b.eof() || !b.visible()) b.go_top();
  }
}

}  // namespace pelora::cashbooks

#pragma once
// Screens as data. A form is a table of labels and a table of fields (row,
// column, field or variable name, picture) bound to the current record of a
// work area or to a struct of form variables; a browse is a table of
// columns (heading, expression text, picture) plus a key-to-action map with
// the common defaults; a box of totals is a list of labels and amounts
// (Boxes, below). The widgets (platform/ui) do the work; a business screen
// is its tables and a few lines.
//
// A master-data form (the operator screen's edit form, shortened):
//
//   constexpr core::FormLabel kVerLabels[] = {
//       {6, 4, "VER-CODE   :        VERANST:"},
//       {12, 4, "PLZ/ORT    :        /"},
//   };
//   constexpr core::FormItem kVerEdit[] = {
//       {6, 16, "VER_CODE", "@!"},  {6, 32, "VERANST", "@!"},
//       {12, 16, "PLZ", "@!S8"},    {12, 25, "ORT", "@!S31"},
//       {18, 16, "VER_PROV", "99.99%"},
//   };
//   db::WorkArea& ver = st.areas.area(area::kOperators);
//   db::RecordLock lock(ver);                 // the edit form holds the lock
//   if (!lock) return;                        // refused: nothing happens
//   ui::Form form(st.console);
//   core::say_labels(form, kVerLabels);
//   core::FormFields f = core::add_fields(form, ver, kVerEdit);  // bound to record lock.recno()
//   f["VER_PROV"].range(0, 99.99);
//   form.read();                              // each field written when left after a change
//
// A search form over a variable struct (core/form_vars.h):
//
//   VerSearch x;                              // X_VER_CODE, X_VERANST, ...
//   core::VarList v = core::vars_of(x);
//   ui::Form form(st.console);
//   core::add_fields(form, v, kVerSearch);    // {6, 16, "X_VER_CODE", "@!"}, ...
//   form.read();
//   core::FilterScope filter(ver, st.vars, v);
//   filter.set(core::filter_text({{"X_VER_CODE", "alltrim(X_VER_CODE)$VER_CODE"}, ...}, v));
//
// A picker (the operator picker, shortened):
//
//   constexpr core::BrowseCol kVerCols[] = {{"VERANSTALTER:[   ] [                        ]",
//                                            "VER_CODE+'   '+VERANST", "@!"}};
//   core::TON(st, core::Tone::Dialog);
//   db::WorkArea* ver = core::open_table(st, {"VER"});
//   if (!ver) return false;                   // NF shown
//   core::ScreenGuard screen(st);             // region, colours, cursor back on return
//   core::FARBE(st, core::Colour::Picker);
//   st.console.box(6, 2, 20, 48, console::Line::single, st.console.colours().standard(), true);
//   core::BrowseKeys keys;                    // tone at the ends, Esc leaves
//   keys.enter_leaves = true;
//   keys.on(console::key::kCtrlEnter, [&](ui::Browse&, int) { search(st, *ver); return ui::Browse::kRefresh; });
//   const int last = core::run_browse(st, *ver, {7, 3, 17, 47, kVerCols}, keys);
//   return last == console::key::kEnter;

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/form_vars.h"
#include "core/screen_roles.h"
#include "core/station.h"
#include "platform/console/console.h"
#include "platform/db/work_area.h"
#include "platform/ui/browse.h"
#include "platform/ui/form.h"

namespace pelora::core {

// ---- Forms ----------------------------------------------------------------------

struct FormLabel {
  int row = 0, col = 0;
  std::string_view text;  // code page 850
};

struct FormItem {
  int row = 0, col = 0;
  std::string_view name;  // a field of the work area, or a variable of the list
  std::string_view picture = {};
  // What the master-data screen (masterdata/master_def.h) reads besides;
  // add_fields() ignores them.
  std::string_view insert_picture = {};  // in an insert form; "" = picture
  bool shown_only = false;   // shown, never offered for input
  bool insert_only = false;  // offered when a record is inserted, shown when changed
  bool folded = false;       // the typed value passes through SZ
};

// The fields a table added, by name, to attach when/valid/range checks.
class FormFields {
 public:
  // REQUIRES: the name is one of the table's (else std::out_of_range).
  ui::Field& operator[](std::string_view name) const;
  void add(std::string_view name, ui::Field& f) { fields_.emplace_back(std::string(name), &f); }
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::pair<std::string, ui::Field*>> fields_;
};

void say_labels(ui::Form& form, std::span<const FormLabel> labels);

// Fields bound to the record the area stands on now: each reads and writes
// that record by its number, whatever the current record is by the time it
// is written (a hot-key window may have moved the area meanwhile). A text
// field is as wide as the table field, a number shows the field's width
// and decimals. Throws db::DbError for a name the table does not have.
// REQUIRES: the area is on a record (not at EOF) and stays open while the
// form lives; writes need the caller's record lock.
FormFields add_fields(ui::Form& form, db::WorkArea& area, std::span<const FormItem> items);

// The binding of one field of the record the area stands on now, by record
// number, as add_fields makes it (also for a browse's in-place cell edit).
// Throws db::DbError for a name the table does not have.
ui::FieldBinding record_binding(db::WorkArea& area, std::string_view name);

// Where a table's rows and columns count from: a table placed at a row or
// column the screen finds at run time (a hotel slot's column, the line of
// the passenger being entered) counts from that origin.
struct FormOrigin {
  int row = 0, col = 0;
};

// Fields bound to form variables, in the order of the table. Throws
// std::out_of_range for a name the list does not have. REQUIRES: the
// variables outlive the form.
FormFields add_fields(ui::Form& form, const VarList& vars, std::span<const FormItem> items,
                      FormOrigin at = {});

// A search filter: for each (variable, condition) pair whose variable is
// filled (not blank, not zero, not an empty date), the condition, joined
// with " .and."; "" when none is filled (no filter).
struct FilterPart {
  std::string_view var;
  std::string_view condition;
};
std::string filter_text(std::span<const FilterPart> parts, const VarList& vars);

// ---- Browses ----------------------------------------------------------------------

struct BrowseCol {
  std::string_view heading;
  std::string_view expression;  // a field name or expression text over the area
  std::string_view picture = {};
  int editor = 0;               // ui::BrowseColumn::editor: the screen's enum
};

// The editor id a column of the grid carries, as the screen's enum.
// REQUIRES: 1 <= column <= grid.column_count().
template <class Editor>
Editor editor_of(const ui::Browse& grid, int column) {
  return static_cast<Editor>(grid.column(column).editor);
}

struct BrowseSpec {
  int top = 0, left = 0, bottom = 0, right = 0;  // the grid, inclusive
  std::span<const BrowseCol> columns;
  ui::BrowseOptions options = {};
};

// What a key does in a browse: returns ui::Browse::kAbort, kContinue or
// kRefresh.
using KeyAction = std::function<int(ui::Browse& grid, int column)>;

// The key-to-action map with the common defaults: a tone when the grid
// runs into its top or bottom or is empty, Esc leaves, every other key not
// in the map is ignored.
struct BrowseKeys {
  std::map<int, KeyAction> keys;
  bool esc_leaves = true;
  bool enter_leaves = false;
  std::optional<Tone> edge_tone = Tone::Attention;  // TON at the ends and on an empty grid
  std::function<void(ui::Browse&)> idle;      // after each move, once no key waits
  KeyAction other;                            // keys not in the map; null: ignored
  // Asked before all of the above in every call (idle, the ends, keys);
  // a value ends the call with it, nothing goes on as above. For a screen
  // that redraws something at every call, or a column that takes every key.
  std::function<std::optional<int>(ui::Browse&, int mode, int column)> first;

  BrowseKeys& on(int key, KeyAction action) {
    keys[key] = std::move(action);
    return *this;
  }
};

// The grid's handler from a key map (for a browse built by hand).
ui::Browse::Handler handler_of(Station& st, const BrowseKeys& keys);

// Runs a browse over the area in its order and filter. Returns the key
// that ended it. Throws expr::ExprError for a column that does not compile.
int run_browse(Station& st, db::WorkArea& area, const BrowseSpec& spec, const BrowseKeys& keys);

// ---- Boxes ----------------------------------------------------------------------

// A box of labels and amounts as data: the rectangle, its colour role and
// every text with its place and role. A screen builds one, fits it and
// paints it; a test reads what it shows without a screen.
//
// Amounts stand as the printouts print them (text::amount_text and
// text::amount_start): right-aligned where their picture ends; one too
// large for its picture loses its thousands separators, then takes the
// blanks before it and, past them, moves the rest of its row to the right.
// A longer row takes the blanks before the frame down to one; past them
// the box widens (and the rules that reached as far as the texts widen
// with it), and moves left where the screen would end first. A total is
// never shown as stars, nor over the frame.
//
//   core::BoxLayout b{.top = 12, .left = 22, .bottom = 14, .right = 45, .role = core::Colour::Message};
//   b.add(13, 23, " GESAMT: ");
//   b.amount(13, 32, sum.stored(), "9,999,999.99");
//   core::fit_box(b);
//   core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
//   core::paint_box(st, b);

struct BoxText {
  int row = 0, col = 0;
  std::string text;  // code page 850
  Colour role = Colour::MainFrame;
  // An amount: the width of its picture, which starts at `origin`; 0: a text.
  int picture = 0;
  // Where the text was put (an amount: where its picture starts); fit_box()
  // lays out from here.
  int origin = 0;
};

struct BoxLayout {
  int top = 0, left = 0, bottom = 0, right = 0;
  Colour role = Colour::MainFrame;
  std::vector<BoxText> texts;

  // A text at (row, col), in the box's role unless given.
  void add(int row, int col, std::string text);
  void add(int row, int col, std::string text, Colour text_role);
  // `x` as an amount of a column whose `picture` starts at `col`; it
  // stands where fit_box() puts it.
  void amount(int row, int col, double x, std::string_view picture);
  void amount(int row, int col, double x, std::string_view picture, Colour text_role);
};

// Lays out the amounts and widens or moves the box as described above.
// Texts and amounts that fit keep their columns, and the box its size.
// REQUIRES: the texts were put with add() and amount(); once per layout.
void fit_box(BoxLayout& b);

// One amount written straight onto the screen (a box drawn line by line,
// a form's total), placed as fit_box() places it: `used` is the first
// column after the label before it on its row (0: nothing before it).
void write_amount(console::Console& c, int row, int col, double x, std::string_view picture, int used = 0);

// The box, filled, in its role, and every text in its own.
void paint_box(Station& st, const BoxLayout& b);
// The box and every text in `attr` (a box in the colour the screen has).
void paint_box(console::Console& c, const BoxLayout& b, console::Attr attr);

}  // namespace pelora::core

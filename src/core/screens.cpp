/*
 * Builds screens from tables: form items become fields bound either to one record of a work area
 * by its number or to form variables; browse columns and a key map become a grid with its handler;
 * boxes of labels and amounts are laid out by fit_box and drawn by paint_box. Bindings and the
 * handler keep pointers or references to the area, the variables and the key map, so these must
 * outlive the form or the grid run.
 */
#include "core/screens.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"
#include "platform/text/amount_text.h"
#include "platform/text/strings.h"
#include "platform/ui/work_area_source.h"

namespace pelora::core {
namespace {

// Every field type other than numeric, date and logical is bound as text.
expr::Type type_of(db::FieldType t) {
  switch (t) {
    case db::FieldType::Numeric: return expr::Type::Number;
    case db::FieldType::Date: return expr::Type::Date;
    case db::FieldType::Logical: return expr::Type::Logical;
    default: return expr::Type::Text;
  }
}

// A variable counts as given when its text is not blank once trimmed, its number is not 0, its
// date is not empty or its logical is true; a bound field is judged by its value's type, and any
// other type counts as not given.
bool filled(const VarList::Var& v) {
  struct Visit {
    bool operator()(const std::string* s) const { return !text::alltrim(*s).empty(); }
    bool operator()(const double* d) const { return *d != 0; }
    bool operator()(const text::Date* d) const { return !d->empty(); }
    bool operator()(const bool* b) const { return *b; }
    bool operator()(const ui::FieldBinding& b) const {
      const expr::Value v = b.get();
      if (v.is_text()) return !text::alltrim(v.text()).empty();
      if (v.is_number()) return v.number() != 0;
      if (v.is_date()) return !v.date().empty();
      return v.is_logical() && v.logical();
    }
  };
  return std::visit(Visit{}, v.ref);
}

}  // namespace

ui::Field& FormFields::operator[](std::string_view name) const {
  // Linear and without letter case; of two entries with one name, the first added wins.
  const std::string want = text::upper(name);
  for (const auto& [n, f] : fields_)
    if (text::upper(n) == want) return *f;
  throw std::out_of_range("no form field " + std::string(name));
}

void say_labels(ui::Form& form, std::span<const FormLabel> labels) {
  for (const FormLabel& l : labels) form.say(l.row, l.col, l.text);
}

ui::FieldBinding record_binding(db::WorkArea& area, std::string_view name) {
  // Taken once; each read and write first returns the area to this record, and each write commits
  // at once.
  const std::uint32_t recno = area.recno();
  db::WorkArea* a = &area;
  const db::FieldRef f = area.field(name);
  const db::FieldDesc& d = area.field_desc(f);
  ui::FieldBinding b;
  b.type = type_of(d.type);
  b.width = d.width;
  b.decimals = d.type == db::FieldType::Numeric ? d.decimals : -1;
  // By record number: the form may wait for keys while a hot-key window
  // moves the area.
  b.get = [a, f, recno] {
    if (a->recno() != recno) a->go_to(recno);
    return a->get(f);
  };
  b.set = [a, f, recno](const expr::Value& v) {
    if (a->recno() != recno) a->go_to(recno);
    a->put(f, v);
    a->commit();
  };
  return b;
}

FormFields add_fields(ui::Form& form, db::WorkArea& area, std::span<const FormItem> items) {
  FormFields out;
  for (const FormItem& it : items)
    out.add(it.name, form.get(it.row, it.col, record_binding(area, it.name), it.picture));
  return out;
}

FormFields add_fields(ui::Form& form, const VarList& vars, std::span<const FormItem> items, FormOrigin at) {
  FormFields out;
  // A copy, so the origin offset leaves the caller's table unchanged.
  for (FormItem it : items) {
    it.row += at.row;
    it.col += at.col;
    const VarList::Var* v = vars.find(it.name);
    if (!v) throw std::out_of_range("no form variable " + std::string(it.name));
    ui::Field* f = nullptr;
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          // A number variable also passes the width and decimals the list keeps for it; a binding
          // goes in as it is.
          if constexpr (std::is_same_v<R, ui::FieldBinding>)
            f = &form.get(it.row, it.col, r, it.picture);
          else if constexpr (std::is_same_v<R, double*>)
            f = &form.get(it.row, it.col, *r, it.picture, v->width, v->decimals);
          else
            f = &form.get(it.row, it.col, *r, it.picture);
        },
        v->ref);
    out.add(it.name, *f);
  }
  return out;
}

std::string filter_text(std::span<const FilterPart> parts, const VarList& vars) {
  std::string out;
  for (const FilterPart& p : parts) {
    const VarList::Var* v = vars.find(p.var);
    if (!v) throw std::out_of_range("no form variable " + std::string(p.var));
    // With parts A and B and only B's variable filled, the result is B's condition alone; with
    // both filled, "A .and. B" in that order.
    if (!filled(*v)) continue;
    if (!out.empty()) out += " .and. ";
    out += p.condition;
  }
  return out;
}

ui::Browse::Handler handler_of(Station& st, const BrowseKeys& keys) {
  // st and keys are captured by reference, so the key map must outlive the grid run; map entries
  // are checked before the Esc and Enter defaults and so override them.
  return [&st, &keys](ui::Browse& grid, int mode, int column) -> int {
    if (keys.first)
      if (const std::optional<int> r = keys.first(grid, mode, column)) return *r;
    switch (mode) {
      case ui::Browse::kIdle:
        if (keys.idle) keys.idle(grid);
        return ui::Browse::kContinue;
      case ui::Browse::kHitTop:
      case ui::Browse::kHitBottom:
      case ui::Browse::kEmpty:
        if (keys.edge_tone) TON(st, *keys.edge_tone);
        if (mode == ui::Browse::kEmpty && keys.idle) keys.idle(grid);
        return ui::Browse::kContinue;
      default: break;
    }
    const int k = st.console.last_key();
    if (const auto it = keys.keys.find(k); it != keys.keys.end()) return it->second(grid, column);
    if (k == console::key::kEsc && keys.esc_leaves) return ui::Browse::kAbort;
    if (k == console::key::kEnter && keys.enter_leaves) return ui::Browse::kAbort;
    if (keys.other) return keys.other(grid, column);
    return ui::Browse::kContinue;
  };
}

int run_browse(Station& st, db::WorkArea& area, const BrowseSpec& spec, const BrowseKeys& keys) {
  std::vector<ui::BrowseColumn> cols;
  for (const BrowseCol& c : spec.columns) {
    cols.push_back(ui::area_column(area, std::string(c.heading), c.expression, std::string(c.picture)));
    cols.back().editor = c.editor;
  }
  ui::WorkAreaSource source(area);
  ui::Browse grid(st.console, source, spec.top, spec.left, spec.bottom, spec.right, std::move(cols), spec.options);
  return grid.run(handler_of(st, keys));
}

// ---- Boxes ----------------------------------------------------------------------

namespace {

int box_text_width(const BoxText& t) { return static_cast<int>(t.text.size()); }

// The column after a text as it was put (an amount: its picture's end).
int box_put_end(const BoxText& t) { return t.origin + (t.picture > 0 ? t.picture : box_text_width(t)); }

// A rule: one line character repeated (dashes under a column of amounts,
// a line across the box).
bool is_box_rule(std::string_view s) {
  // At least three characters, all equal to a first one that is among the four line characters
  // tested.
  if (s.size() < 3) return false;
  const char c = s.front();
  if (c != '-' && c != '_' && c != '=' && c != '\xC4') return false;
  return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

}  // namespace

void BoxLayout::add(int row, int col, std::string text) { add(row, col, std::move(text), role); }

void BoxLayout::add(int row, int col, std::string text, Colour text_role) {
  texts.push_back({row, col, std::move(text), text_role, 0, col});
}

void BoxLayout::amount(int row, int col, double x, std::string_view picture) { amount(row, col, x, picture, role); }

void BoxLayout::amount(int row, int col, double x, std::string_view picture, Colour text_role) {
  std::string t = text::amount_text(x, picture);
  const int p = static_cast<int>(picture.size());
  // An 8-character text under a 12-wide picture at column 32 starts at 36; a text longer than its
  // picture starts before col until fit_box places it.
  const int at = col + p - static_cast<int>(t.size());
  texts.push_back({row, at, std::move(t), text_role, p, col});
}

void fit_box(BoxLayout& b) {
  // The last column the texts (not the rules) reached as they were put.
  int put_last = b.left;
  for (const BoxText& t : b.texts)
    if (t.picture > 0 || !is_box_rule(t.text)) put_last = std::max(put_last, box_put_end(t) - 1);

  // Row by row, left to right as put: an amount takes the blanks before
  // its column and keeps one blank after what stands before it; whatever
  // follows an amount or text that had to move right keeps one blank after
  // it.
  std::map<int, std::vector<BoxText*>> rows;
  for (BoxText& t : b.texts) rows[t.row].push_back(&t);
  int last = put_last;
  for (auto& [row, pieces] : rows) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const BoxText* x, const BoxText* y) { return x->origin < y->origin; });
    // used is the first column after the farthest piece so far on the row; moved_end is the end of
    // the last piece that ended past where it was put, or -1 while none has.
    int used = 0, moved_end = -1;
    for (BoxText* t : pieces) {
      const int w = box_text_width(*t);
      int start = t->origin;
      if (t->picture > 0)
        start = text::amount_start(t->origin, t->picture, w, used, used > 0 && used == moved_end);
      else if (moved_end >= 0 && start <= moved_end)
        start = moved_end + 1;
      t->col = start;
      const int end = start + w;
      if (end > box_put_end(*t)) moved_end = end;
      used = std::max(used, end);
      // A rule that has not moved does not raise last; it is widened with the box below.
      if (t->picture > 0 || start != t->origin || !is_box_rule(t->text)) last = std::max(last, end - 1);
    }
  }

  // A longer row takes the blanks before the frame down to one (none where
  // the texts reached the frame already); past them the box widens, and the
  // rules that reached as far as the texts widen with it.
  const int room = std::min(2, std::max(1, b.right - put_last));
  const int wider = last + room - b.right;
  if (wider > 0) {
    b.right += wider;
    for (BoxText& t : b.texts)
      if (t.picture == 0 && t.col == t.origin && box_put_end(t) - 1 >= put_last && is_box_rule(t.text))
        t.text.append(static_cast<std::size_t>(wider), t.text.front());
  }
  // Inside the screen: the box moves left as far as it has to and can.
  const int over = std::min(b.left, b.right - (console::kCols - 1));
  if (over > 0) {
    b.left -= over;
    b.right -= over;
    for (BoxText& t : b.texts) t.col -= over;
  }
}

void write_amount(console::Console& c, int row, int col, double x, std::string_view picture, int used) {
  const std::string t = text::amount_text(x, picture);
  c.write(row, text::amount_start(col, static_cast<int>(picture.size()), static_cast<int>(t.size()), used), t);
}

void paint_box(Station& st, const BoxLayout& b) {
  // FARBE runs with the box's role before the frame and fill, then again before each text with
  // that text's own role.
  FARBE(st, b.role);
  st.console.box(b.top, b.left, b.bottom, b.right, console::Line::single, st.console.colours().standard(), true);
  for (const BoxText& t : b.texts) {
    FARBE(st, t.role);
    st.console.write(t.row, t.col, t.text);
  }
}

void paint_box(console::Console& c, const BoxLayout& b, console::Attr attr) {
  // The frame, the fill and every text share attr; the roles stored in the layout are not used
  // here.
  c.box(b.top, b.left, b.bottom, b.right, console::Line::single, attr, true);
  for (const BoxText& t : b.texts) c.write(t.row, t.col, t.text, attr);
}

}  // namespace pelora::core

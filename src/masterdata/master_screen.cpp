#include "masterdata/master_screen.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/dialog.h"
#include "core/form_vars.h"
#include "core/numbering.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/address_list.h"
#include "masterdata/code_uses.h"
#include "masterdata/masterdata.h"
#include "masterdata/masterdata_defs.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_read.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::masterdata {
namespace {

namespace key = console::key;

constexpr int kMessageRow = 23;
constexpr int kLockRetries = 20;  // about two seconds for the file lock of an insert

constexpr std::string_view kNotFound = "Nicht gefunden ! Bitte eine Taste druecken !";
constexpr std::string_view kCount = "Anzahl der Eintraege: ";
constexpr std::string_view kConfirm = "Bestaetigung (J/N):";
constexpr std::string_view kCodeTaken = " schon vergeben ! Bitte korrigieren !";
constexpr std::string_view kCodeDigits = ": nur Ziffern ! Bitte korrigieren !";
// What a deletion refused says was not done, under the reason.
constexpr std::string_view kNotDeleted = "Loeschen nicht moeglich !";
constexpr std::string_view kOnlyMarked = "Eintrag nur zum Loeschen markiert !";
constexpr std::string_view kNotStored = "Eintrag nicht gespeichert !";
constexpr std::string_view kCodeNotChanged = "Code nicht geaendert !";

// ---- Table access ---------------------------------------------------------------

// Opens the screen's table in `area` with its indexes, in record order (no
// index controls the order until a step selects one). No message.
// The table of `def` opened in `area`, in natural order; a failure is
// the refused open, for NF.
db::OpenResult open_table(core::Station& st, const MasterDef& def, int area, db::OpenMode mode,
                          std::string_view alias = {}) {
  const db::OpenResult r = core::try_open_table(st, {.table = def.table, .area = area, .mode = mode, .alias = alias});
  if (r) st.areas.area(area).set_order(0);
  return r;
}

// The code of the area's current record as the places that use it hold it
// (a number without decimals; 0 names nothing).
std::string record_code(db::WorkArea& a, std::string_view field) {
  const db::FieldRef f = a.field(field);
  if (a.field_desc(f).type != db::FieldType::Numeric) return std::string(text::alltrim(a.text(f)));
  const long long n = std::llround(a.num(f));
  return n == 0 ? std::string() : std::to_string(n);
}

// Whether another record than `except` holds `value` in the key of `order`
// (compared whole, blanks included). Looked up through a second open of the
// table so that the screen's own area keeps its record, order and filter.
bool key_taken(core::Station& st, const MasterDef& def, int order, std::string_view value,
               std::uint32_t except) {
  const int scratch = st.areas.free_area();
  if (scratch == 0) return false;
  const core::SelectionGuard keep(st.areas);
  bool taken = false;
  if (open_table(st, def, scratch, db::OpenMode::Shared, "LOOKUP")) {
    db::WorkArea& a = st.areas.area(scratch);
    a.set_order(order);
    if (a.seek(value, db::SeekMode::Exact)) {
      for (; !a.eof() && a.current_key() == value; a.skip())
        if (a.recno() != except) {
          taken = true;
          break;
        }
    }
  }
  st.areas.close(scratch);
  return taken;
}

// ---- Values -------------------------------------------------------------------------

expr::Type value_type(db::FieldType t) {
  switch (t) {
    case db::FieldType::Numeric: return expr::Type::Number;
    case db::FieldType::Date: return expr::Type::Date;
    case db::FieldType::Logical: return expr::Type::Logical;
    case db::FieldType::Character: break;
  }
  return expr::Type::Text;
}

expr::Value blank_value(const db::FieldDesc& f) {
  switch (f.type) {
    case db::FieldType::Numeric: return expr::Value(0.0);
    case db::FieldType::Date: return expr::Value(text::Date());
    case db::FieldType::Logical: return expr::Value(false);
    case db::FieldType::Character: break;
  }
  return expr::Value(std::string(static_cast<std::size_t>(f.width), ' '));
}

// A value given as text in a table definition, in the field's type.
expr::Value typed_value(const db::FieldDesc& f, std::string_view v) {
  switch (f.type) {
    case db::FieldType::Numeric: return expr::Value(std::stod(std::string(v)));
    case db::FieldType::Logical: return expr::Value(v == "T" || v == "J");
    case db::FieldType::Date:
    case db::FieldType::Character: break;
  }
  return expr::Value(text::padr(v, f.width));
}

// The form's values held apart from the record ("Eingeben", and "Aendern"
// of tables that edit copies).
class ItemValues {
 public:
  ItemValues(db::WorkArea& a, std::span<const FormItem> items) : items_(items) {
    for (const FormItem& it : items) {
      const db::FieldDesc& f = a.field_desc(a.field(it.name));
      descs_.push_back(f);
      values_.push_back(blank_value(f));
    }
  }
  void load(db::WorkArea& a) {
    for (std::size_t i = 0; i < items_.size(); ++i) values_[i] = a.get(items_[i].name);
  }
  void set(std::string_view field, std::string_view text) {
    if (const int i = index(field); i >= 0)
      values_[static_cast<std::size_t>(i)] = typed_value(descs_[static_cast<std::size_t>(i)], text);
  }
  int index(std::string_view field) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].name == field) return static_cast<int>(i);
    return -1;
  }
  expr::Value& value(std::size_t i) { return values_[i]; }
  const db::FieldDesc& desc(std::size_t i) const { return descs_[i]; }
  std::string text(std::string_view field) const {
    const int i = index(field);
    if (i < 0) return {};
    const expr::Value& v = values_[static_cast<std::size_t>(i)];
    return v.is_text() ? v.text() : std::string();
  }

 private:
  std::span<const FormItem> items_;
  std::vector<db::FieldDesc> descs_;
  std::vector<expr::Value> values_;
};

// ---- The screen --------------------------------------------------------------------------

class MasterScreen {
 public:
  MasterScreen(core::Station& st, const MasterDef& def)
      : st_(st), con_(st.console), def_(def), search_(def.search) {
    bind_filter();
  }
  MasterScreen(const MasterScreen&) = delete;
  MasterScreen& operator=(const MasterScreen&) = delete;

  void run();

 private:
  db::WorkArea& area() { return st_.areas.area(def_.area); }
  bool has_records() { return area().lastrec() > 0; }
  bool permitted() const { return def_.permission == 0 || st_.g.B(def_.permission); }
  // The search values bound for the filters of the table now open (again
  // after the reopen of a deletion). The filter names them, so it is
  // cleared before they go, at the latest when the screen ends.
  void bind_filter() {
    filter_.reset();
    filter_.emplace(area(), st_.vars, search_.vars());
  }

  void draw_frame();
  void clear_values();
  void show_record();
  void help(std::string_view text);
  // One step of the viewer keys; false for a key that is no step.
  bool step(int k);

  void search();
  void viewer();
  void change();
  void edit_form(db::RecordLock& lock);
  void edit_direct();
  // Returns the refusals to show once the record is written and released.
  // A changed code is checked and written under the file lock, taken into
  // `code_lock` and given up by the caller with the record's lock.
  std::vector<std::string> edit_copies(std::optional<db::FileLock>& code_lock);
  void insert();
  void insert_typed_code();
  void insert_typed();
  bool remove();  // false: the screen ends
  void reindex();
  void print();

  core::Station& st_;
  console::Console& con_;
  const MasterDef& def_;
  SearchValues search_;
  std::optional<core::FilterScope> filter_;  // after search_: cleared before the values go
  bool chosen_ = false;
};

void MasterScreen::help(std::string_view text) {
  core::FARBE(st_, core::Colour::Base);
  con_.clear(kMessageRow, 1, kMessageRow, 78);
  const int col = std::max(1, (80 - static_cast<int>(text.size())) / 2);
  con_.write(kMessageRow, col, text);
}

void MasterScreen::draw_frame() {
  core::FARBE(st_, core::Colour::MasterForm);
  con_.box(def_.frame_top, def_.frame_left, def_.frame_bottom, def_.frame_right,
           console::Line::single, con_.colours().standard(), true);
  for (const FormLabel& l : def_.labels) con_.write(l.row, l.col, l.text);
}

// Makes what a step wrote reach the disk before the screen goes on.
void make_durable(core::Station& st) { db::durable_commit(st.areas); }

// A form field over a field of the area's current record. With `recno`
// the field is written back to that record, wherever the area stands
// then (a hot-key window may have moved it meanwhile).
ui::FieldBinding record_binding(db::WorkArea& a, std::string_view name, std::uint32_t recno = 0) {
  const db::FieldRef ref = a.field(name);
  const db::FieldDesc& d = a.field_desc(ref);
  ui::FieldBinding b;
  b.type = value_type(d.type);
  b.width = d.width;
  b.decimals = d.decimals;
  b.get = [&a, ref] { return a.get(ref); };
  b.set = [&a, ref, recno](const expr::Value& v) {
    if (recno == 0) return;
    if (a.recno() != recno) a.go_to(recno);
    a.put(ref, v);
  };
  return b;
}

void MasterScreen::clear_values() {
  db::WorkArea& a = area();
  if (!a.used()) {
    draw_frame();
    return;
  }
  core::FARBE(st_, core::Colour::MasterForm);
  ui::Form f(con_);
  for (const FormItem& it : def_.items) f.get(it.row, it.col, record_binding(a, it.name), it.picture);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const ui::Field& field = f.field(i);
    con_.write(field.row(), field.col(), text::space(field.display_width()));
  }
  if (def_.hooks.decorate) def_.hooks.decorate(st_, nullptr);
}

void MasterScreen::show_record() {
  core::FARBE(st_, core::Colour::SearchBox);
  db::WorkArea& a = area();
  ui::Form f(con_);
  for (const FormItem& it : def_.items) {
    ui::FieldBinding b = record_binding(a, it.name);
    const expr::Value v = b.get();
    f.get(it.row, it.col, std::move(b), remark_picture(it.picture, v.is_text() ? v.text() : ""))
        .read_only();
  }
  f.display();
  if (def_.hooks.decorate) def_.hooks.decorate(st_, &a);
}

bool MasterScreen::step(int k) { return core::step_record(area(), k); }

// ---- Suchen ---------------------------------------------------------------------------------

void MasterScreen::search() {
  if (!has_records()) return;
  db::WorkArea& a = area();
  clear_values();
  filter_->clear();
  search_.blank();
  if (def_.help_before_search) help(def_.viewer_help);
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (std::size_t i = 0; i < search_.size(); ++i) {
    const SearchField& s = def_.search[i];
    f.get(s.row, s.col, search_.value(i), s.picture);
  }
  con_.set_cursor_shape(console::CursorShape::normal);
  f.read();  // left with Esc too, the values typed so far are searched
  con_.set_cursor_shape(console::CursorShape::hidden);
  for (std::size_t i = 0; i < search_.size(); ++i) {
    const SearchField& s = def_.search[i];
    if (s.folded) search_.value(i) = text::padr(core::SZ(st_, search_.value(i)), s.width);
  }
  // A seek starts from the whole table: a filter of an earlier search
  // would otherwise report a record outside it as not found.
  const std::optional<SeekWay> way = def_.hooks.seek_way ? def_.hooks.seek_way(search_.values()) : std::nullopt;
  bool found = false;
  if (way) {
    a.set_order(way->order);
    found = a.seek(way->key, db::SeekMode::Exact);
  } else {
    if (def_.search_order >= 0) a.set_order(def_.search_order);
    filter_->set(search_.filter());
    if (def_.viewer_order > 0) a.set_order(def_.viewer_order);
    a.go_top();
    found = !a.eof();
  }
  if (!found) {
    if (def_.viewer_order > 0) a.set_order(0);
    clear_values();
    core::WARN(st_, kNotFound);
    chosen_ = false;
    return;
  }
  chosen_ = true;
  viewer();
  if (def_.viewer_order > 0) a.set_order(0);
}

void MasterScreen::viewer() {
  help(def_.viewer_help);
  for (;;) {
    show_record();
    const int k = con_.wait_key();
    if (step(k)) continue;
    if (k == key::kEnter) {
      chosen_ = true;
      return;
    }
    if (k == key::kEsc) {
      clear_values();
      chosen_ = false;
      return;
    }
    if (k == key::kF6) core::WARN(st_, std::string(kCount) + std::to_string(area().lastrec()));
  }
}

// ---- Aendern ----------------------------------------------------------------------------------

void MasterScreen::change() {
  if (!has_records() || !chosen_ || !permitted()) return;
  db::WorkArea& a = area();
  // Each edit takes the record's lock afresh, and gives it up.
  const auto edit_current = [&](bool first) {
    db::RecordLock lock(a);
    if (!lock) {
      core::NF(st_, core::held_elsewhere(a), kNotChanged);
      return false;
    }
    lock.go();
    if (first) help(def_.edit_help);
    edit_form(lock);
    return true;
  };
  if (a.eof() || !edit_current(true)) return;
  for (;;) {
    show_record();
    const int k = con_.wait_key();
    if (step(k)) continue;
    if (k == key::kEsc) return;
    if (k == key::kEnter && !a.eof()) edit_current(false);
  }
}

// REQUIRES: `lock` holds the current record; it is released here.
void MasterScreen::edit_form(db::RecordLock& lock) {
  db::WorkArea& a = area();
  con_.set_cursor_shape(console::CursorShape::normal);
  std::vector<std::string> refusals;
  std::optional<db::FileLock> code_lock;
  if (def_.edit == EditKind::Direct)
    edit_direct();
  else
    refusals = edit_copies(code_lock);
  con_.set_cursor_shape(console::CursorShape::hidden);
  make_durable(st_);
  code_lock.reset();
  lock.release();
  // Told only now: no lock is held while a message waits for its key.
  for (const std::string& why : refusals) core::WARN(st_, why);
  if (def_.order_after_edit > 0) a.set_order(def_.order_after_edit);
}

void MasterScreen::edit_direct() {
  db::WorkArea& a = area();
  const std::uint32_t recno = a.recno();
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (const FormItem& it : def_.items) {
    ui::FieldBinding b = record_binding(a, it.name, recno);
    const std::string_view pic = remark_picture(it.picture, b.get().is_text() ? b.get().text() : "");
    ui::Field& field = f.get(it.row, it.col, std::move(b), pic);
    if (it.shown_only || it.insert_only) {
      field.read_only();
      continue;
    }
    if (def_.insert == InsertKind::DrawnCode && it.name == def_.code_field) {
      // A code stays all digits and names one record: the passenger lines,
      // settlements and account books of the old code would otherwise be
      // found under two records, and the next code could not be drawn.
      field.valid([this, &a, recno, ref = a.field(it.name)] {
        if (a.recno() != recno) a.go_to(recno);
        const std::string code(a.text(ref));
        if (!text::is_digits(code) || static_cast<int>(code.size()) != def_.code_digits) {
          core::WARN(st_, std::string(def_.code_label) + std::string(kCodeDigits));
          return false;
        }
        if (key_taken(st_, def_, def_.code_order, code, recno)) {
          core::WARN(st_, std::string(def_.code_label) + std::string(kCodeTaken));
          return false;
        }
        return true;
      });
    }
  }
  f.read();
  if (a.recno() != recno) a.go_to(recno);
}

std::vector<std::string> MasterScreen::edit_copies(std::optional<db::FileLock>& code_lock) {
  db::WorkArea& a = area();
  a.set_order(0);
  const std::uint32_t recno = a.recno();
  ItemValues values(a, def_.items);
  values.load(a);
  std::vector<bool> offered(def_.items.size(), false);
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    const FormItem& it = def_.items[i];
    expr::Value& v = values.value(i);
    const db::FieldDesc& d = values.desc(i);
    const std::string_view pic = remark_picture(it.picture, v.is_text() ? v.text() : "");
    ui::Field& field = f.get(it.row, it.col, v, pic, d.width, d.decimals);
    offered[i] = !it.shown_only && !it.insert_only &&
                 (!def_.hooks.editable || def_.hooks.editable(st_, a, it.name));
    if (!offered[i]) field.read_only();
  }
  f.read();
  if (def_.hooks.more_input)
    def_.hooks.more_input(st_, [&](std::string_view field, std::string_view value) {
      values.set(field, value);
      if (const int i = values.index(field); i >= 0) offered[static_cast<std::size_t>(i)] = true;
    });
  if (a.recno() != recno) a.go_to(recno);
  std::vector<std::string> refusals;
  // A typed code names one record, as at insertion: a change to a code that
  // another record holds is refused. Looked up and written under the file
  // lock (given up with the record's lock after the write), so that no
  // insertion or change at another station takes the code in between.
  const int code_at = def_.code_typed ? values.index(def_.code_field) : -1;
  if (code_at >= 0 && offered[static_cast<std::size_t>(code_at)]) {
    const std::size_t c = static_cast<std::size_t>(code_at);
    const std::string code = text::padr(values.text(def_.code_field), values.desc(c).width);
    if (code != a.text(def_.code_field)) {
      std::string why;
      code_lock.emplace(a, db::WaitPolicy::retries(kLockRetries));
      if (!*code_lock)
        why = core::refusal_text(core::open_error_text(st_, core::held_elsewhere(a)), {}, kCodeNotChanged);
      else if (key_taken(st_, def_, def_.code_order, code, recno))
        why = def_.duplicate_code;
      if (!why.empty()) {
        refusals.push_back(why);
        offered[c] = false;
      }
    }
  }
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    if (!offered[i]) continue;
    expr::Value v = values.value(i);
    if (v.is_text() && def_.items[i].folded) v = expr::Value(core::SZ(st_, v.text()));
    if (v.is_text() && def_.hooks.edit_value)
      v = expr::Value(def_.hooks.edit_value(st_, def_.items[i].name, v.text()));
    if (v.is_text() && def_.hooks.refuse_change) {
      if (std::string why = def_.hooks.refuse_change(st_, a, def_.items[i].name, v.text()); !why.empty()) {
        refusals.push_back(std::move(why));
        continue;
      }
    }
    a.put(def_.items[i].name, v);
  }
  return refusals;
}

// ---- Eingeben ------------------------------------------------------------------------------------

void MasterScreen::insert() {
  if (!permitted()) return;
  if (def_.insert == InsertKind::TypedKey) {
    insert_typed();
    return;
  }
  if (def_.code_typed) {
    insert_typed_code();
    return;
  }
  db::WorkArea& a = area();
  // An insertion ends the last search.
  filter_->clear();
  a.set_order(0);
  const bool coded = !def_.code_field.empty();
  ItemValues values(a, def_.items);
  for (const auto& [field, value] : def_.defaults) values.set(field, value);
  if (coded) {
    // The code shown is the one the next record would get now; the one it
    // gets is drawn again under the file lock when it is stored.
    const core::NumberDraw preview = peek_code(st_, a, code_spec(def_));
    if (!preview) {
      core::WARN(st_, st_.say(core::kNumbersExhausted));
      return;
    }
    values.set(def_.code_field, preview.code());
  }

  clear_values();
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    const FormItem& it = def_.items[i];
    const db::FieldDesc& d = values.desc(i);
    const std::string_view pic = it.insert_picture.empty() ? it.picture : it.insert_picture;
    ui::Field& field = f.get(it.row, it.col, values.value(i), pic, d.width, d.decimals);
    if (it.shown_only || (coded && it.name == def_.code_field)) field.read_only();
  }
  con_.set_cursor_shape(console::CursorShape::normal);
  const ui::ReadResult r = f.read();
  con_.set_cursor_shape(console::CursorShape::hidden);
  if (r.escaped) {
    clear_values();
    return;
  }
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    expr::Value& v = values.value(i);
    if (def_.items[i].folded && v.is_text())
      v = expr::Value(text::padr(core::SZ(st_, v.text()), values.desc(i).width));
  }

  // The key the duplicate check looks up: the name, or the name fields
  // together, each at its width.
  const std::span<const std::string_view> key_fields =
      def_.duplicate_fields.empty() ? std::span<const std::string_view>(&def_.name_field, 1)
                                    : def_.duplicate_fields;
  std::string key;
  for (std::string_view field : key_fields)
    key += text::padr(values.text(field), a.field_desc(a.field(field)).width);
  const bool accept = def_.hooks.accept_duplicates && def_.hooks.accept_duplicates(st_);
  const auto duplicate = [&] {
    return !def_.duplicate_name.empty() && key_taken(st_, def_, def_.name_order, key, 0);
  };
  if (!text::is_blank(key) && duplicate()) {
    core::WARN(st_, def_.duplicate_name);
    if (!accept) {
      for (std::string_view field : key_fields) values.set(field, "");
      key.clear();
    }
  }
  if (text::is_blank(values.text(def_.name_field))) {
    clear_values();
    return;
  }

  // Drawn and appended under the file lock, so that two stations never
  // store the same code, nor the same name.
  const db::WaitPolicy policy = db::WaitPolicy::retries(kLockRetries);
  std::optional<core::NumberDraw> code;
  std::optional<db::FileLock> lock;
  if (coded)
    code.emplace(draw_code(st_, a, code_spec(def_), policy));
  else
    lock.emplace(a, policy);
  if ((code && code->status() == core::DrawStatus::LockRefused) || (lock && !*lock)) {
    core::NF(st_, core::held_elsewhere(a), kNotStored);
    clear_values();
    return;
  }
  std::string refusal;
  if (code && !*code)
    refusal = st_.say(core::kNumbersExhausted);
  else if (!accept && !text::is_blank(key) && duplicate())
    refusal = def_.duplicate_name;
  else if (!a.append_blank())
    refusal = core::refusal_text(core::open_error_text(st_, core::held_elsewhere(a)), {}, kNotStored);
  if (!refusal.empty()) {
    if (code) code->release();
    lock.reset();
    a.set_order(def_.start_order);
    core::WARN(st_, refusal);
    clear_values();
    return;
  }
  for (std::size_t i = 0; i < def_.items.size(); ++i)
    if (!coded || def_.items[i].name != def_.code_field) a.put(def_.items[i].name, values.value(i));
  if (coded) {
    const db::FieldRef ref = a.field(def_.code_field);
    a.put(ref, typed_value(a.field_desc(ref), code->code()));
  }
  for (std::string_view field : def_.zero_on_insert) a.set_num(field, 0);
  make_durable(st_);
  if (code) code->release();
  lock.reset();
  a.set_order(def_.start_order);
  chosen_ = true;
  show_record();
}

// A table whose codes are typed: the code first, refused when it is
// taken; then the rest of the form and what the table asks besides, in any
// case; stored when code and name are filled and the form was not left
// with Esc.
void MasterScreen::insert_typed_code() {
  db::WorkArea& a = area();
  // An insertion ends the last search.
  filter_->clear();
  a.set_order(0);
  ItemValues values(a, def_.items);
  for (const auto& [field, value] : def_.defaults) values.set(field, value);
  const int code_at = values.index(def_.code_field);
  const int code_width = a.field_desc(a.field(def_.code_field)).width;
  const auto code = [&] { return text::padr(values.text(def_.code_field), code_width); };
  const auto taken = [&] { return key_taken(st_, def_, def_.code_order, code(), 0); };

  clear_values();
  core::FARBE(st_, core::Colour::SearchBox);
  con_.set_cursor_shape(console::CursorShape::normal);
  {
    const FormItem& it = def_.items[static_cast<std::size_t>(code_at)];
    ui::Form f(con_);
    f.get(it.row, it.col, values.value(static_cast<std::size_t>(code_at)),
          it.insert_picture.empty() ? it.picture : it.insert_picture, code_width, 0);
    f.read();
  }
  if (!text::is_blank(code()) && taken()) {
    core::WARN(st_, def_.duplicate_code);
    values.set(def_.code_field, "");
  }
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    const FormItem& it = def_.items[i];
    const db::FieldDesc& d = values.desc(i);
    const std::string_view pic = it.insert_picture.empty() ? it.picture : it.insert_picture;
    ui::Field& field = f.get(it.row, it.col, values.value(i), pic, d.width, d.decimals);
    if (it.shown_only || static_cast<int>(i) == code_at) field.read_only();
  }
  const ui::ReadResult r = f.read();
  if (def_.hooks.more_input)
    def_.hooks.more_input(st_, [&](std::string_view field, std::string_view value) {
      values.set(field, value);
    });
  con_.set_cursor_shape(console::CursorShape::hidden);
  if (r.escaped || text::is_blank(code()) || text::is_blank(values.text(def_.name_field))) {
    clear_values();
    return;
  }
  // Checked again and appended under the file lock, so that two stations
  // never store the same code.
  db::FileLock lock(a, db::WaitPolicy::retries(kLockRetries));
  if (!lock) {
    core::NF(st_, core::held_elsewhere(a), kNotStored);
    clear_values();
    return;
  }
  std::string refusal;
  if (taken())
    refusal = def_.duplicate_code;
  else if (!a.append_blank())
    refusal = core::refusal_text(core::open_error_text(st_, core::held_elsewhere(a)), {}, kNotStored);
  if (!refusal.empty()) {
    lock.release();
    a.set_order(0);
    core::WARN(st_, refusal);
    clear_values();
    return;
  }
  for (std::size_t i = 0; i < def_.items.size(); ++i) a.put(def_.items[i].name, values.value(i));
  for (std::string_view field : def_.zero_on_insert) a.set_num(field, 0);
  make_durable(st_);
  lock.release();
  a.set_order(0);
  chosen_ = true;
  show_record();
}

void MasterScreen::insert_typed() {
  db::WorkArea& a = area();
  filter_->clear();
  a.set_order(0);
  ItemValues values(a, def_.items);
  for (const auto& [field, value] : def_.defaults) values.set(field, value);

  clear_values();
  core::FARBE(st_, core::Colour::SearchBox);
  ui::Form f(con_);
  for (std::size_t i = 0; i < def_.items.size(); ++i) {
    const FormItem& it = def_.items[i];
    const db::FieldDesc& d = values.desc(i);
    const std::string_view pic = it.insert_picture.empty() ? it.picture : it.insert_picture;
    ui::Field& field = f.get(it.row, it.col, values.value(i), pic, d.width, d.decimals);
    if (it.shown_only) field.read_only();
  }
  con_.set_cursor_shape(console::CursorShape::normal);
  const ui::ReadResult r = f.read();
  con_.set_cursor_shape(console::CursorShape::hidden);
  if (r.escaped ||
      (text::is_blank(values.text(def_.code_field)) && text::is_blank(values.text(def_.name_field)))) {
    clear_values();
    return;
  }
  if (!a.append_blank()) {
    core::NF(st_, core::held_elsewhere(a), kNotStored);
    clear_values();
    return;
  }
  for (std::size_t i = 0; i < def_.items.size(); ++i) a.put(def_.items[i].name, values.value(i));
  make_durable(st_);
  a.unlock();
  a.set_order(0);
  show_record();
}

// ---- Loeschen -----------------------------------------------------------------------------------

bool MasterScreen::remove() {
  if (!has_records() || !chosen_ || !permitted()) return true;
  if (!core::ask_yes_no(st_, kConfirm)) return true;
  db::WorkArea& a = area();
  std::optional<UseFound> use;
  std::string kept;  // why the table keeps the record itself
  {
    // Without the record's lock nothing is marked and nothing packed.
    db::RecordLock lock(a);
    if (!lock) {
      core::NF(st_, core::held_elsewhere(a), kNotDeleted);
      return true;
    }
    lock.go();  // read afresh: the mark is written with the record
    if (def_.hooks.refuse_delete) kept = def_.hooks.refuse_delete(st_, a);
    // A record whose code other records use stays: the next record given
    // its code would take over its lines, account book and settlements.
    if (kept.empty() && !def_.uses.empty()) use = find_use(st_, def_.uses, record_code(a, def_.code_field));
    if (kept.empty() && !use) {
      a.delete_record();
      make_durable(st_);
    }
  }
  // Either refusal is shown with the record's lock given up.
  if (!kept.empty()) {
    core::WARN(st_, kept);
    return true;
  }
  if (use) {
    refuse_deletion(st_, def_.code_label, *use);
    return true;
  }

  const int pack_area = def_.pack_in_place ? def_.area : core::area::kMain;
  const auto close = [&] {
    if (def_.pack_in_place)
      st_.areas.close(def_.area);
    else
      st_.areas.close_all();
  };
  close();
  // Packing needs the table to itself: while another station has it open
  // the record stays marked (and shown) until a later pack, and the
  // message says so.
  if (const db::OpenResult r = open_table(st_, def_, pack_area, db::OpenMode::Exclusive); !r) {
    core::NF(st_, r, kOnlyMarked);
    return false;
  }
  {
    db::WorkArea& x = st_.areas.area(pack_area);
    const db::FileLock lock(x);
    x.pack();
    make_durable(st_);
  }
  chosen_ = false;
  clear_values();
  core::WARN(st_, def_.deleted_message);
  close();
  if (const db::OpenResult r = open_table(st_, def_, def_.area, db::OpenMode::Shared); !r) {
    core::NF(st_, r);
    return false;
  }
  area().set_order(def_.start_order);
  bind_filter();
  return true;
}

// ---- Reindex -------------------------------------------------------------------------------------

void MasterScreen::reindex() {
  if (!has_records()) return;
  db::WorkArea& a = area();
  db::FileLock lock(a);
  if (!lock) {
    core::NF(st_, core::held_elsewhere(a));
    return;
  }
  help(def_.reindex_message);
  con_.flush();
  // Each index is built beside the old one and renamed over it, so other
  // stations never read a half-built index.
  a.reindex();
  make_durable(st_);
  help("");
  lock.release();
  a.set_order(def_.start_order);
}

// ---- Side menu -------------------------------------------------------------------------------------

void MasterScreen::run() {
  draw_frame();
  bool ended = false;  // a failed reopen after a deletion ends the screen as it stands
  const auto act = [](auto step) {
    return [step] {
      step();
      return true;
    };
  };
  std::vector<core::LoopItem> items = {
      {"Suchen   ", "", act([this] { search(); })},
      {"Aendern  ", "", act([this] { change(); })},
      {"Eingeben ", "", act([this] { insert(); })},
      {"Loeschen ", "", [this, &ended] { return !(ended = !remove()); }},
      {"Reindex  ", "", act([this] { reindex(); })},
      {"Drucken  ", "", act([this] { print(); })},
  };
  for (const MenuExtra& extra : def_.extras) {
    items.push_back({std::string(extra.label), "", [this, &ended, &extra] {
                       if (!has_records()) return true;
                       ended = !extra.action(st_, area());
                       return !ended;
                     }});
  }
  core::LoopLayout layout;
  layout.box = ui::MenuBox{5, 66, 6 + static_cast<int>(items.size()), 76};
  layout.colour_role = core::Colour::PopupMenu;
  core::menu_loop(st_, layout, items, 1, [this] { help(""); });
  if (ended) return;
  core::FARBE(st_, core::Colour::Base);
  con_.clear(5, 1, 21, 78);
  con_.clear(kMessageRow, 1, kMessageRow, 78);
}

void MasterScreen::print() {
  if (!has_records()) return;
  LBL_PRT(st_, def_.dat);
  draw_frame();
  if (chosen_) show_record();
}

}  // namespace

std::string_view remark_picture(std::string_view picture, std::string_view value) {
  if (picture.empty() || picture.front() != '(') return picture;
  const bool tagged = value.size() >= 3 && value[0] == '(' && value[2] == ')';
  return text::is_blank(value) || tagged ? picture : std::string_view("@!");
}

void run_master(core::Station& st, const MasterDef& def) {
  if (const db::OpenResult r = open_table(st, def, def.area, db::OpenMode::Shared); !r) {
    core::NF(st, r);
    return;
  }
  st.areas.area(def.area).set_order(def.start_order);
  MasterScreen screen(st, def);
  screen.run();
}

}  // namespace pelora::masterdata

// ---- Uses of codes (code_uses.h) -----------------------------------------------------------

namespace pelora::masterdata {
namespace {

// The years a place is looked at in: the working year first.
std::vector<int> years_of(const core::Station& st, const CodeUse& u) {
  if (!u.yearly) return {0};
  const int year = std::atoi(st.g.P_JAHR.c_str());
  return {year, year - 1, year + 1};
}

// The value of a field in a raw record, without surrounding blanks.
struct RawField {
  int offset = -1, width = 0;
  std::string_view in(const char* record) const {
    if (offset < 0) return {};
    return text::alltrim(std::string_view(record + offset, static_cast<std::size_t>(width)));
  }
};

// A field the table lacks (one of an older structure) holds no code.
RawField raw_field(db::WorkArea& a, std::string_view name) {
  const int i = name.empty() ? -1 : a.field_index(name);
  if (i < 0) return {};
  const db::FieldDesc& d = a.fields()[static_cast<std::size_t>(i)];
  return {d.offset, d.width};
}

// Whether the open failed only because the table's file does not exist
// (a year without lines, an office without allotments): nothing is used there.
bool table_missing(const db::OpenResult& r) {
  if (r.status != db::OpenStatus::NotFound) return false;
  const std::string file = text::upper(r.file);
  return file.size() < 4 || file.substr(file.size() - 4) != ".NTX";
}

// Calls `fn` with the code of every record of the table `u` names in
// `year` (both fields, when it has two), until it returns false; read in
// place, in record order. A record marked deleted is on its way out and
// uses nothing, unless `with_deleted`. The open's result: a missing table
// reads nothing and is no failure.
db::OpenResult read_codes(core::Station& st, const CodeUse& u, int year,
                          const std::function<bool(std::string_view)>& fn, bool with_deleted = false) {
  const int scratch = st.areas.free_area();
  if (scratch == 0) return db::OpenResult(db::OpenStatus::IoError, "no free work area");
  const core::SelectionGuard keep(st.areas);
  db::OpenResult r = core::try_open_table(
      st, {.table = u.table, .area = scratch, .indexes = false, .alias = "CODEUSE", .year = year});
  if (!r) return table_missing(r) ? db::OpenResult() : r;
  db::WorkArea& a = st.areas.area(scratch);
  a.set_order(0);
  const RawField first = raw_field(a, u.field), second = raw_field(a, u.field2);
  a.scan([&](const char* record, std::uint32_t) {
    if (record[0] == '*' && !with_deleted) return true;
    if (first.offset >= 0 && !fn(first.in(record))) return false;
    return second.offset < 0 || fn(second.in(record));
  });
  st.areas.close(scratch);
  return r;
}

// Whether the table `u` names carries `code`, sought in its first index.
// Without that index every record is read.
db::OpenResult seek_code(core::Station& st, const CodeUse& u, std::string_view code, bool& found) {
  found = false;
  const int scratch = st.areas.free_area();
  if (scratch == 0) return db::OpenResult(db::OpenStatus::IoError, "no free work area");
  {
    const core::SelectionGuard keep(st.areas);
    const db::OpenResult r =
        core::try_open_table(st, {.table = u.table, .area = scratch, .alias = "CODEUSE"});
    if (r) {
      db::WorkArea& a = st.areas.area(scratch);
      a.set_order(1);
      found = a.seek(text::padr(code, raw_field(a, u.field).width), db::SeekMode::Exact);
      st.areas.close(scratch);
      return r;
    }
    if (table_missing(r)) return {};
    // Held or refused: not known. A missing or damaged index: read it all.
    if (r.status != db::OpenStatus::NotFound && r.status != db::OpenStatus::BadIndex) return r;
  }
  return read_codes(st, u, 0, [&](std::string_view c) { return !(found = c == code); });
}

// Whether the party's account book letter + code + year has a row not
// marked deleted; `used_as` is then its display name. A book that does not
// exist has none.
db::OpenResult book_rows(core::Station& st, const CodeUse& u, std::string_view code, int year,
                         std::string& used_as) {
  used_as.clear();
  const std::string prefix = std::string(u.table) + std::string(code);
  const std::string y = std::to_string(year);
  const std::string name = cashbooks::K_NAME(prefix, y);
  if (name.empty()) return {};  // no book has such a name
  const auto path = st.areas.resolve(prefix + y, ".DBF");
  if (!path) return {};
  db::TableRead book;
  db::OpenResult r = db::read_table(*path, book);
  if (!r) {
    if (r.file.empty()) r.file = path->filename().string();
    return r.status == db::OpenStatus::NotFound ? db::OpenResult() : r;
  }
  for (std::uint32_t n = 1; n <= book.count(); ++n)
    if (book.record(n)[0] != '*') {
      used_as = name;
      break;
    }
  return r;
}

// Whether the place `u` of `year` uses `code`, and how the refusal names it.
std::optional<UseFound> use_in(core::Station& st, const CodeUse& u, int year, std::string_view code) {
  if (u.book) {
    std::string name;
    db::OpenResult r = book_rows(st, u, code, year, name);
    if (!r) return UseFound{std::string(u.table) + std::string(code) + std::to_string(year), std::move(r)};
    if (!name.empty()) return UseFound{name, {}};
    return std::nullopt;
  }
  bool found = false;
  db::OpenResult r = u.seek ? seek_code(st, u, code, found)
                            : read_codes(st, u, year, [&](std::string_view c) { return !(found = c == code); });
  if (!r || found) return UseFound{std::string(u.what) + (u.yearly ? " " + std::to_string(year) : ""), std::move(r)};
  return std::nullopt;
}

// A code of digits as its number; nothing for any other code.
std::optional<std::int64_t> code_number(std::string_view code) {
  if (code.empty() || code.size() > 18 || !text::is_digits(code)) return std::nullopt;
  std::int64_t n = 0;
  std::from_chars(code.data(), code.data() + code.size(), n);
  return n;
}

std::string code_text(std::int64_t n, int digits) {
  std::string s = std::to_string(n);
  if (digits > static_cast<int>(s.size())) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return s;
}

// Whether no place looked up one code at a time (an account book, a price
// sheet sought in its index) uses the code `n`; one that cannot be read is
// passed over.
bool unused_where_sought(core::Station& st, const CodeSpec& spec, std::int64_t n) {
  const std::string code = code_text(n, spec.number.digits);
  for (const CodeUse& u : spec.uses) {
    if (!u.book && !u.seek) continue;
    for (int year : years_of(st, u)) {
      const std::optional<UseFound> f = use_in(st, u, year, code);
      if (f && f->readable()) return false;
    }
  }
  return true;
}

core::NumberDraw next_code(core::Station& st, db::WorkArea& table, const CodeSpec& spec,
                           std::optional<db::FileLock> lock) {
  const core::NumberSpec& ns = spec.number;
  const int digits = ns.digits > 0 ? ns.digits : table.field_desc(table.field(ns.field)).width;
  std::int64_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  const std::int64_t highest = core::highest_number(table, ns);
  const auto drawn = [&](std::int64_t n) {
    return core::NumberDraw(core::DrawStatus::Drawn, n, code_text(n, ns.digits), std::move(lock));
  };
  // The codes the places read record by record use (lines, settlements,
  // allotments), each table of each year read once for the whole draw.
  std::unordered_set<std::int64_t> taken;
  const auto collect = [&](const CodeUse& u, int year, bool with_deleted) {
    read_codes(
        st, u, year,
        [&](std::string_view c) {
          if (const std::optional<std::int64_t> n = code_number(c)) taken.insert(*n);
          return true;
        },
        with_deleted);
  };
  for (const CodeUse& u : spec.uses)
    if (!u.book && !u.seek)
      for (int year : years_of(st, u)) collect(u, year, false);
  const auto free = [&](std::int64_t n) { return !taken.contains(n) && unused_where_sought(st, spec, n); };
  // Every day's rule: the highest + 1; when that is used (the lines of a
  // record deleted before uses were looked at, lines taken in from
  // elsewhere), the first free code above it.
  for (std::int64_t n = highest + 1; n < limit; ++n)
    if (free(n)) return drawn(n);
  // Past the last code: the first free one from 1 up, passing over the
  // codes records hold (marked ones too, until the pack).
  collect(CodeUse{.table = spec.table, .field = ns.field}, 0, true);
  for (std::int64_t n = 1; n < std::min(highest, limit); ++n)
    if (free(n)) return drawn(n);
  return core::NumberDraw(core::DrawStatus::Exhausted, 0, {}, std::nullopt);
}

}  // namespace

std::optional<UseFound> find_use(core::Station& st, std::span<const CodeUse> uses, std::string_view code) {
  code = text::alltrim(code);
  if (code.empty()) return std::nullopt;
  // The working year's places first, then those of the years beside it.
  for (std::size_t pass = 0; pass < 3; ++pass)
    for (const CodeUse& u : uses) {
      if (!u.yearly && pass > 0) continue;
      const std::vector<int> years = years_of(st, u);
      if (pass >= years.size()) continue;
      if (std::optional<UseFound> f = use_in(st, u, years[pass], code)) return f;
    }
  return std::nullopt;
}

void refuse_deletion(core::Station& st, std::string_view code_label, const UseFound& use) {
  if (use.readable())
    core::WARN(st, std::string(code_label) + " in " + use.where + " ! " + std::string(kNotDeleted));
  else
    core::NF(st, use.read, kNotDeleted);
}

core::NumberDraw draw_code(core::Station& st, db::WorkArea& table, const CodeSpec& spec,
                           const db::WaitPolicy& policy) {
  db::FileLock lock(table, policy);
  if (!lock) return core::NumberDraw(core::DrawStatus::LockRefused, 0, {}, std::nullopt);
  return next_code(st, table, spec, std::move(lock));
}

core::NumberDraw peek_code(core::Station& st, db::WorkArea& table, const CodeSpec& spec) {
  return next_code(st, table, spec, std::nullopt);
}

CodeSpec code_spec(const MasterDef& def) {
  return {def.table, {def.code_field, def.code_order, def.code_digits}, def.uses};
}

namespace {
CodeSpec party_spec(Party party) { return code_spec(party == Party::Operator ? operator_def() : agency_def()); }
}  // namespace

core::NumberDraw peek_party_code(core::Station& st, db::WorkArea& table, Party party) {
  return peek_code(st, table, party_spec(party));
}

core::NumberDraw draw_party_code(core::Station& st, db::WorkArea& table, Party party, const db::WaitPolicy& policy) {
  return draw_code(st, table, party_spec(party), policy);
}

}  // namespace pelora::masterdata

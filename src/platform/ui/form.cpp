/*
 * Builds a GET/READ style form: labels and fields are recorded as they are added and drawn at
 * once, and read() then walks the fields in order, handing each to edit(). edit() runs a key loop
 * over an EditBuffer made from the field's current value, and every move off the field except Esc
 * must pass leave_ok(), which writes the typed value through the binding's setter and runs the
 * range and valid checks. read() snapshots every value first and marks which fields were written,
 * so that restore_on_escape can put them back. read_masked is a separate key-by-key code prompt
 * that shares only the console.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <utility>

#include "platform/text/strings.h"

namespace pelora::ui {
namespace key = console::key;

namespace {

// Every fresh view of a field (for drawing, width, enterability or editing) is built here from
// what the getter returns at that moment.
EditBuffer make_buffer(const FieldBinding& b, const text::Picture& pic, const expr::Value& v) {
  return EditBuffer(pic, b.type, v, b.width, b.decimals);
}

bool in_range(const expr::Value& v, const std::optional<expr::Value>& low,
              const std::optional<expr::Value>& high) {
  // A field without a range has both bounds empty and always passes; both range() overloads set
  // the two bounds together.
  if (!low || !high) return true;
  // Bounds are compared only when the typed value and the low bound are of the same kind; texts,
  // logicals and mismatched kinds fall through to true.
  if (v.is_number() && low->is_number()) return v.number() >= low->number() && v.number() <= high->number();
  if (v.is_date() && low->is_date()) return v.date() >= low->date() && v.date() <= high->date();
  return true;
}

// Only key codes 32..255 are typed into the buffer, and Ctrl+Backspace is kept out even where its
// code falls inside that span.
bool printable(int k) { return k >= 32 && k <= 255 && k != key::kCtrlBackSpace; }

}  // namespace

// ---- Field -----------------------------------------------------------------

Field::Field(int row, int col, FieldBinding binding, std::string_view picture,
             const console::Colours& colours)
    : row_(row),
      col_(col),
      binding_(std::move(binding)),
      picture_text_(picture),
      picture_(text::parse_picture(picture)),
      colours_(colours) {}

// Each modifier returns the field itself so calls chain after Form::get, as in
// form.get(...).range(1, 9).valid(check).
Field& Field::when(std::function<bool()> condition) {
  when_ = std::move(condition);
  return *this;
}

Field& Field::valid(std::function<bool()> check) {
  valid_ = std::move(check);
  return *this;
}

Field& Field::range(double low, double high) {
  low_ = expr::Value(low);
  high_ = expr::Value(high);
  return *this;
}

Field& Field::range(text::Date low, text::Date high) {
  low_ = expr::Value(low);
  high_ = expr::Value(high);
  return *this;
}

Field& Field::colour(std::string_view colour_string) {
  // The parsed string is laid over the colours copied when the field was added, so slots it does
  // not name keep that earlier setting.
  colours_ = console::parse_colour_string(colour_string).apply_to(colours_);
  return *this;
}

Field& Field::masked(unsigned char glyph) {
  mask_glyph_ = glyph;
  return *this;
}

Field& Field::read_only() {
  read_only_ = true;
  return *this;
}

Field& Field::start_at_end() {
  start_at_end_ = true;
  return *this;
}

// Width is measured from a buffer built on the current value, so a text field is as wide as its
// variable or template. Only non-number fields are narrowed by @S: a 30-character text with @S10
// takes 10 columns, while a number keeps its full width.
int Field::display_width() const {
  const EditBuffer buf = make_buffer(binding_, picture_, binding_.get());
  const int w = static_cast<int>(buf.buffer().size());
  if (picture_.scroll_width > 0 && binding_.type != expr::Type::Number) return std::min(w, picture_.scroll_width);
  return w;
}

// ---- Form ------------------------------------------------------------------

Form::Form(console::Console& console, FormOptions options) : console_(console), options_(options) {}

// Labels are kept as well as drawn so display() can repaint them at the start of each read.
void Form::say(int row, int col, std::string_view cp850) { say(row, col, cp850, console_.colours().standard()); }

void Form::say(int row, int col, std::string_view cp850, console::Attr attr) {
  labels_.push_back({row, col, std::string(cp850), attr});
  console_.write(row, col, cp850, attr);
}

Field& Form::get(int row, int col, FieldBinding binding, std::string_view picture) {
  // A binding lacking a getter reads as an empty text and one lacking a setter discards what is
  // typed, so later code calls both without checking.
  if (!binding.get) binding.get = [] { return expr::Value(std::string()); };
  if (!binding.set) binding.set = [](const expr::Value&) {};
  // Fields are held by unique_ptr so the Field& returned here stays valid while later get() calls
  // grow the vector.
  fields_.push_back(std::unique_ptr<Field>(new Field(row, col, std::move(binding), picture, console_.colours())));
  Field& f = *fields_.back();
  draw_field(f, nullptr, 0);
  return f;
}

Field& Form::get(int row, int col, std::string& var, std::string_view picture) {
  FieldBinding b;
  b.type = expr::Type::Text;
  b.get = [&var] { return expr::Value(var); };
  // A non-text value assigned back becomes an empty string; the number, date and logical setters
  // below likewise fall back to 0, an empty Date and false.
  b.set = [&var](const expr::Value& v) { var = v.is_text() ? v.text() : std::string(); };
  return get(row, col, std::move(b), picture);
}

Field& Form::get(int row, int col, double& var, std::string_view picture, int width, int decimals) {
  FieldBinding b;
  b.type = expr::Type::Number;
  b.width = width;
  b.decimals = decimals;
  b.get = [&var] { return expr::Value(var); };
  b.set = [&var](const expr::Value& v) { var = v.is_number() ? v.number() : 0.0; };
  return get(row, col, std::move(b), picture);
}

Field& Form::get(int row, int col, text::Date& var, std::string_view picture) {
  FieldBinding b;
  b.type = expr::Type::Date;
  b.get = [&var] { return expr::Value(var); };
  b.set = [&var](const expr::Value& v) { var = v.is_date() ? v.date() : text::Date(); };
  return get(row, col, std::move(b), picture);
}

Field& Form::get(int row, int col, bool& var, std::string_view picture) {
  FieldBinding b;
  b.type = expr::Type::Logical;
  b.get = [&var] { return expr::Value(var); };
  b.set = [&var](const expr::Value& v) { var = v.is_logical() && v.logical(); };
  return get(row, col, std::move(b), picture);
}

Field& Form::get(int row, int col, expr::Value& var, std::string_view picture, int width, int decimals) {
  FieldBinding b;
  // The type is fixed from the value as it is when the field is added; a nil value is edited as
  // text and read back by the getter as an empty string.
  b.type = var.is_nil() ? expr::Type::Text : var.type();
  b.width = width;
  b.decimals = decimals;
  b.get = [&var] { return var.is_nil() ? expr::Value(std::string()) : var; };
  b.set = [&var](const expr::Value& v) { var = v; };
  return get(row, col, std::move(b), picture);
}

void Form::display() {
  for (const Label& l : labels_) console_.write(l.row, l.col, l.text, l.attr);
  for (const auto& f : fields_) draw_field(*f, nullptr, 0);
}

// With editing null the field is at rest: its value is rebuilt from the getter and shown from
// column 0 in the unselected slot. While editing, the live buffer is shown from scroll in the
// enhanced slot.
void Form::draw_field(const Field& f, const EditBuffer* editing, int scroll) const {
  std::string shown;
  if (editing != nullptr) {
    shown = editing->buffer();
  } else {
    shown = make_buffer(f.binding_, f.picture_, f.binding_.get()).buffer();
    // A left-justified number moves its leading blanks to the end, keeping the width: "   42" is
    // shown as "42   ".
    if (f.binding_.type == expr::Type::Number && f.picture_.left_justify) {
      const auto first = shown.find_first_not_of(' ');
      if (first != std::string::npos && first > 0) shown = shown.substr(first) + std::string(first, ' ');
    }
  }
  // Masking keeps the entry's length but not its text: each position up to the last non-blank
  // shows the glyph and the rest blanks, so "abc  " shows three glyphs and two spaces.
  if (f.mask_glyph_) {
    const std::string_view used = text::rtrim(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i < used.size() ? static_cast<char>(*f.mask_glyph_) : ' ';
  }
  const int width = f.display_width();
  // Only a buffer wider than the field is cut; scroll is the first buffer column shown, kept by
  // edit() so the cursor stays in view.
  if (static_cast<int>(shown.size()) > width) shown = shown.substr(static_cast<std::size_t>(scroll), static_cast<std::size_t>(width));
  const console::Attr attr = editing != nullptr ? f.colours_.enhanced() : f.colours_.unselected();
  console_.write(f.row_, f.col_, shown, attr);
}

// The when-condition is evaluated on every visit, so it may depend on variables written by earlier
// fields.
bool Form::can_enter(const Field& f) const {
  if (f.read_only_) return false;
  if (!make_buffer(f.binding_, f.picture_, f.binding_.get()).editable_anywhere()) return false;
  return !f.when_ || f.when_();
}

// Decides whether the cursor may leave the field; a false return keeps edit() looping on the same
// field.
bool Form::leave_ok(Field& f, EditBuffer& buf, bool& assigned, ReadResult& result) {
  if (buf.bad_date()) {
    buf.home();
    return false;
  }
  if (buf.changed()) {
    const expr::Value typed = buf.value();
    // The range is tested before the variable is written, so an out-of-range entry never reaches
    // it.
    if (!in_range(typed, f.low_, f.high_)) {
      buf.home();
      return false;
    }
    const expr::Value old = f.binding_.get();
    // The variable is written before the valid-check runs, so that check sees the new value;
    // assigned lets Esc in edit() put back the value from entry.
    f.binding_.set(typed);
    assigned = true;
    // The field is located by address to mark its slot in written_ for restore_on_escape.
    const auto index = static_cast<std::size_t>(
        std::find_if(fields_.begin(), fields_.end(), [&](const auto& p) { return p.get() == &f; }) -
        fields_.begin());
    if (index < written_.size()) written_[index] = true;
    // Retyping the same value still writes the variable but does not count as an update.
    if (!(typed == old)) result.updated = true;
    buf.reset(f.binding_.get());
  }
  // The valid-check runs on every leave, whether or not the entry changed.
  if (f.valid_ && !f.valid_()) {
    // A hidden entry cannot be corrected in place: it is typed again whole.
    if (f.mask_glyph_) {
      buf.home();
      buf.clear_to_end();
    }
    return false;
  }
  return true;
}

// Only Move::escape returns without passing leave_ok; every other move has been accepted by it.
Form::Move Form::edit(std::size_t i, ReadResult& result) {
  Field& f = *fields_[i];
  // Kept so that Esc can undo a write made earlier in this visit, for instance before a failed
  // valid-check.
  const expr::Value entry_value = f.binding_.get();
  EditBuffer buf = make_buffer(f.binding_, f.picture_, entry_value);
  if (f.start_at_end_) buf.to_last();
  // What was typed into a masked field cannot be seen, so it cannot be
  // edited either: each visit types it anew.
  if (f.mask_glyph_) {
    buf.home();
    buf.clear_to_end();
  }
  bool assigned = false;
  int scroll = 0;
  const int width = f.display_width();
  // With no shared flag the mode is held in this form's local_insert_ and keeps its state from one
  // field to the next.
  bool& insert = options_.insert_mode != nullptr ? *options_.insert_mode : local_insert_;
  const console::CursorShape caller_shape = console_.cursor_shape();
  // The cursor shape is driven only when the caller left it hidden or once Insert has been
  // pressed; it then shows the mode and is put back on every exit.
  bool mode_shape = caller_shape == console::CursorShape::hidden;

  for (;;) {
    const int pos = buf.cursor();
    // scroll keeps the cursor inside the columns shown: with width 10, cursor 12 sets scroll to 3,
    // and moving back to 2 sets it to 2.
    if (pos < scroll) scroll = pos;
    if (pos >= scroll + width) scroll = pos - width + 1;
    draw_field(f, &buf, scroll);
    console_.set_pos(f.row_, f.col_ + pos - scroll);
    if (mode_shape)
      console_.set_cursor_shape(insert ? console::CursorShape::insert : console::CursorShape::normal);
    const int k = console_.wait_key();
    Move move = Move::stay;
    switch (k) {
      case key::kEnter:
      case key::kDown:
      case key::kTab:
        move = Move::next;
        break;
      case key::kUp:
      case key::kShiftTab:
        move = Move::prev;
        break;
      case key::kPgUp:
      case key::kPgDn:
      case key::kCtrlEnd:  // also Ctrl+W
        move = Move::end;
        break;
      case key::kEsc:
        // Esc undoes only this visit's write; fields left earlier keep their values unless read()
        // restores them.
        if (assigned) f.binding_.set(entry_value);
        draw_field(f, nullptr, 0);
        if (mode_shape) console_.set_cursor_shape(caller_shape);
        return Move::escape;
      case key::kLeft: buf.left(); break;
      case key::kRight: buf.right(); break;
      case key::kHome: buf.home(); break;
      case key::kEnd: buf.end(); break;
      case key::kBackSpace: buf.backspace(); break;
      case key::kDel: buf.del(); break;
      case key::kCtrlU: buf.undo(); break;
      case 25:  // Ctrl+Y
        buf.clear_to_end();
        break;
      case key::kIns:
        insert = !insert;
        mode_shape = true;
        break;
      default:
        if (printable(k)) buf.type_char(static_cast<unsigned char>(k), insert);
        break;
    }
    // Editing keys keep the field open; a move key must pass leave_ok, and a failure resumes the
    // loop.
    if (move == Move::stay) continue;
    if (!leave_ok(f, buf, assigned, result)) continue;
    draw_field(f, nullptr, 0);
    if (mode_shape) console_.set_cursor_shape(caller_shape);
    return move;
  }
}

// The snapshot and written marks are taken afresh on each call, so restore_on_escape returns
// values to how they were when this read began.
ReadResult Form::read() {
  ReadResult result;
  before_.clear();
  for (const auto& f : fields_) before_.push_back(f->binding_.get());
  written_.assign(fields_.size(), false);
  display();

  std::size_t i = 0;
  while (i < fields_.size() && !can_enter(*fields_[i])) ++i;
  // With no enterable field the result is returned untouched, with exit_key 0.
  if (i == fields_.size()) return result;

  for (;;) {
    const Move move = edit(i, result);
    if (move == Move::escape) {
      result.escaped = true;
      // Only fields written during this read are set back and redrawn, and updated is cleared
      // since they again hold their starting values.
      if (options_.restore_on_escape) {
        for (std::size_t j = 0; j < fields_.size(); ++j) {
          if (written_[j]) {
            fields_[j]->binding_.set(before_[j]);
            draw_field(*fields_[j], nullptr, 0);
          }
        }
        result.updated = false;
      }
      break;
    }
    if (move == Move::end) break;
    if (move == Move::next) {
      std::size_t j = i + 1;
      while (j < fields_.size() && !can_enter(*fields_[j])) ++j;
      if (j == fields_.size()) break;  // past the last field: the read ends
      i = j;
    } else {  // prev: the first field stays
      // Up searches backwards for an enterable field; if none is found, i is unchanged and the
      // same field is edited again.
      std::size_t j = i;
      while (j > 0) {
        --j;
        if (can_enter(*fields_[j])) {
          i = j;
          break;
        }
      }
    }
  }
  result.exit_key = console_.last_key();
  return result;
}

// ---- Masked entry ------------------------------------------------------------

MaskedEntry read_masked(console::Console& console, int row, int col, const MaskedEntryOptions& options) {
  // Enter ends the entry without being stored; Esc is stored and echoed with a glyph, then ends
  // it.
  MaskedEntry out;
  const console::Attr attr = console.colours().standard();
  // The placeholder run is max_keys wide; a max_keys of zero or below draws nothing and reads no
  // key.
  if (options.placeholder != 0)
    console.write(row, col, std::string(static_cast<std::size_t>(std::max(options.max_keys, 0)),
                                        static_cast<char>(options.placeholder)),
                  attr);
  const console::CursorShape shape = console.cursor_shape();
  // A hidden cursor is shown during entry, and the caller's shape is restored at the end.
  if (shape == console::CursorShape::hidden) console.set_cursor_shape(console::CursorShape::normal);
  int n = 0;
  while (n < options.max_keys) {
    console.set_pos(row, col + n);
    const int k = console.wait_key();
    out.last_key = k;
    if (k == key::kEnter) break;
    out.keys.push_back(k);
    console.write(row, col + n, std::string(1, static_cast<char>(options.glyph)), attr);
    ++n;
    if (options.on_key) options.on_key();
    if (k == key::kEsc) break;
  }
  console.set_cursor_shape(shape);
  return out;
}

}  // namespace pelora::ui

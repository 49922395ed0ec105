#pragma once
// Form: input fields at screen positions, bound to variables, read in one
// pass (the language's GET ... READ). Business screens place labels and
// fields, attach checks, and call read(); the variables hold the answers.
//
// Behaviour the screens rely on:
// - Fields bind std::string, double, Date, bool or expr::Value by reference,
//   or any getter/setter pair (a record field). Every value is shown before
//   input starts. A field's variable is written when the field is left after
//   a change, and only then (a field bound to a record writes nothing when
//   untouched).
// - Pictures: templates "9 # ! X A N L Y", literal characters, "." decimal
//   point and "," separators of numbers, functions "@!" "@D" "@B" "@K" "@R"
//   "@S<n>" (shows n columns and scrolls) "@X" "@Z" "@9" "@#" (see
//   text/picture.h and edit_buffer.h for what each does to a key).
// - Enter confirms a field and goes to the next; on the last field it ends
//   the read. Typing past the end does not leave a field (confirmation on).
//   Up goes to the previous field and stays on the first; Down goes to the
//   next and ends the read after the last; PgUp, PgDn, Ctrl+W and Ctrl+End
//   end the read with the current field taken. Tab/Shift+Tab are Down/Up.
// - Esc ends the read and abandons the edit of the current field; fields
//   already left keep what they wrote (callers rely on this: a form left
//   with Esc still stores the lines typed before). With
//   FormOptions::restore_on_escape every variable the read wrote is set
//   back to the value it had when the read began.
// - A when-condition is asked each time a field would be entered; false
//   skips it in the direction of travel (it stays shown, read-only).
// - A range (numbers, dates) and a valid-check are tested when a field is
//   left by any key but Esc (the range only after a change, as the language
//   does); a failure keeps the cursor in the field. The valid-check sees the
//   variable already holding the new value and may show a message itself.
//   An unreadable date (not blank, not a valid dd.mm.yy) also keeps it.
// - Insert toggles insert/overwrite (cursor block/underline); the mode may
//   be shared between forms through FormOptions::insert_mode.
// - Colours: a field takes the colour setting current when it was added;
//   the field being edited shows in the enhanced slot, the others in the
//   unselected slot. Labels take the standard slot.
// - A masked field shows one glyph per character typed instead of the text.
//   It starts empty each time it is entered and again after a failed
//   valid-check: a hidden entry cannot be corrected in place.
// - Hot keys fire from the key wait as everywhere; other unknown keys are
//   ignored. Ctrl+U undoes the current field's edit.
// - The key that ended the read is returned and stays the console's last key.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/expr/value.h"
#include "platform/text/date.h"
#include "platform/text/picture.h"
#include "platform/ui/edit_buffer.h"

namespace pelora::ui {

// How a field reads and writes the value it edits.
struct FieldBinding {
  expr::Type type = expr::Type::Text;
  std::function<expr::Value()> get;
  std::function<void(const expr::Value&)> set;
  int width = -1;     // texts: the value's width; numbers: total width
  int decimals = -1;  // numbers without a template
};

// The glyph of masked input: "¦" in code page 850.
inline constexpr unsigned char kMaskGlyph = 0xDD;

class Field {
 public:
  // Condition asked before the field is entered; false skips it.
  Field& when(std::function<bool()> condition);
  // Check asked when the field is left (not by Esc); false keeps it.
  Field& valid(std::function<bool()> check);
  // Inclusive bounds of a number or date.
  Field& range(double low, double high);
  Field& range(text::Date low, text::Date high);
  // Colour string put over the colours the field was added with.
  Field& colour(std::string_view colour_string);
  // Shows `glyph` for each character instead of the text.
  Field& masked(unsigned char glyph = kMaskGlyph);
  // Never entered; shown only.
  Field& read_only();
  // The cursor starts on the last position instead of the first.
  Field& start_at_end();

  int row() const { return row_; }
  int col() const { return col_; }
  // Columns the field takes on the screen.
  int display_width() const;

 private:
  friend class Form;
  Field(int row, int col, FieldBinding binding, std::string_view picture,
        const console::Colours& colours);

  int row_, col_;
  FieldBinding binding_;
  std::string picture_text_;
  text::Picture picture_;
  console::Colours colours_;
  std::function<bool()> when_;
  std::function<bool()> valid_;
  std::optional<expr::Value> low_, high_;
  std::optional<unsigned char> mask_glyph_;
  bool read_only_ = false;
  bool start_at_end_ = false;
};

struct FormOptions {
  // Shared insert/overwrite state (the language keeps one per station);
  // null: each read starts in overwrite mode.
  bool* insert_mode = nullptr;
  // Esc sets back every variable the read wrote.
  bool restore_on_escape = false;
};

struct ReadResult {
  int exit_key = 0;      // the key that ended the read (0: nothing to edit)
  bool escaped = false;  // ended by Esc
  bool updated = false;  // some variable got a different value
};

class Form {
 public:
  // REQUIRES: console outlives the form.
  explicit Form(console::Console& console, FormOptions options = {});
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Fixed text shown with the form, in the standard slot of the colours
  // current now (or in `attr`). Drawn at once and again by read().
  void say(int row, int col, std::string_view cp850);
  void say(int row, int col, std::string_view cp850, console::Attr attr);

  // Fields, in reading order. A text field is as wide as the variable (or
  // its template); pad the variable first. REQUIRES: the variable outlives
  // the form.
  Field& get(int row, int col, std::string& var, std::string_view picture = {});
  // Numbers without a template show `width` columns with `decimals`.
  Field& get(int row, int col, double& var, std::string_view picture = {}, int width = 10,
             int decimals = 0);
  Field& get(int row, int col, text::Date& var, std::string_view picture = {});
  Field& get(int row, int col, bool& var, std::string_view picture = {});
  // Type of the value as it is now (nil counts as an empty text).
  Field& get(int row, int col, expr::Value& var, std::string_view picture = {}, int width = -1,
             int decimals = -1);
  Field& get(int row, int col, FieldBinding binding, std::string_view picture = {});

  // Shows every label and field in its current value.
  void display();

  // Reads the fields. Returns at once (exit_key 0) when no field can be
  // entered.
  ReadResult read();

  std::size_t size() const { return fields_.size(); }
  Field& field(std::size_t i) { return *fields_[i]; }

 private:
  struct Label {
    int row, col;
    std::string text;
    console::Attr attr;
  };
  enum class Move { next, prev, stay, end, escape };

  void draw_field(const Field& f, const EditBuffer* editing, int scroll) const;
  // Edits field i until it is left; returns how.
  Move edit(std::size_t i, ReadResult& result);
  bool leave_ok(Field& f, EditBuffer& buf, bool& assigned, ReadResult& result);
  bool can_enter(const Field& f) const;

  console::Console& console_;
  FormOptions options_;
  bool local_insert_ = false;
  std::vector<Label> labels_;
  std::vector<std::unique_ptr<Field>> fields_;
  // Values before the read, for restore_on_escape, and whether written.
  std::vector<expr::Value> before_;
  std::vector<bool> written_;
};

// Reads a code key by key without showing it: one glyph per key at (row,
// col) onward. Used for user and supervisor codes.
struct MaskedEntryOptions {
  int max_keys = 8;
  unsigned char glyph = kMaskGlyph;
  // Shown in every position first (the dots of a code prompt); 0: none.
  unsigned char placeholder = 0;
  // Called after each key taken (the key click).
  std::function<void()> on_key;
};

struct MaskedEntry {
  std::vector<int> keys;  // every key but Enter, Esc included
  int last_key = 0;
};

// Ends after max_keys keys, on Enter, or on Esc (which is kept as a key).
// Drawn in the standard slot of the current colours.
MaskedEntry read_masked(console::Console& console, int row, int col,
                        const MaskedEntryOptions& options = {});

}  // namespace pelora::ui

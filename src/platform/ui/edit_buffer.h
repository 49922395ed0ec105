#pragma once
// EditBuffer: the text of one input field while it is being edited, laid out
// by the field's picture, and the editing operations the keys map to. It
// knows nothing of the screen; the form draws buffer() and puts the cursor
// at cursor().
//
// Layout: one buffer position per template position. Positions whose
// template character takes input ("9 # ! X A N L Y") are editable; the rest
// are literals the cursor steps over. Texts keep the literals as part of the
// value (so "(!)" stores the parentheses) unless the picture has "@R".
// Numbers show their template with "." as the decimal point; dates use
// "99.99.99" (dd.mm.yy); logicals one position ("L" T/F, "Y" Y/N).
//
// Behaviour:
// - Typing overwrites (or, in insert mode, shifts the rest of the run of
//   editable positions right, refused when that would push a character
//   out) and moves to the next editable position. Typing into the last
//   position leaves the cursor there and marks the field full: further
//   characters are refused (confirmation is on, the field is not left).
// - Numbers, and texts under "@K", clear the whole buffer when the first key
//   typed lands on the first editable position before anything else was
//   changed or moved. In a number "." or "," moves the integer part typed so
//   far to the right of the integer positions and the cursor behind the
//   decimal point.
// - Backspace deletes left of the cursor, Del under it (the rest of the run
//   moves left); Ctrl+Y blanks from the cursor to the end; undo() goes back
//   to the value the field started with.
// - value() reads the buffer back: texts as they stand, numbers by their
//   digits, sign and decimal point, dates by "dd.mm.yy" with epoch 1960
//   (bad_date() when neither blank nor a valid date), logicals T/Y = true.

#include <string>
#include <string_view>

#include "platform/expr/value.h"
#include "platform/text/picture.h"

namespace pelora::ui {

class EditBuffer {
 public:
  // `type` is the field's value type (Text, Number, Date, Logical).
  // `width` is the text width when the picture has no template (the
  // variable's length) or the number width; `decimals` the number's
  // decimals when the picture has no template.
  EditBuffer(const text::Picture& picture, expr::Type type, const expr::Value& initial,
             int width = -1, int decimals = -1);

  const std::string& buffer() const { return buffer_; }
  // Position in buffer() of the cursor (always an editable position when
  // the field has one).
  int cursor() const { return pos_; }
  bool changed() const { return changed_; }
  bool full() const { return full_; }
  bool editable_anywhere() const { return first_ >= 0; }
  expr::Type type() const { return type_; }
  const std::string& mask() const { return mask_; }

  // Typing. Returns false when the key was refused.
  bool type_char(unsigned char c, bool insert);
  void left();
  void right();
  void home();
  void end();
  void backspace();
  void del();
  void clear_to_end();  // Ctrl+Y
  void undo();          // Ctrl+U: the starting value, unchanged again
  // Puts the cursor on the last editable position.
  void to_last();

  // The value typed. REQUIRES: !bad_date()
  expr::Value value() const;
  bool bad_date() const;

  // Reloads the buffer from a value (after the form assigned it), unchanged.
  void reset(const expr::Value& v);

 private:
  bool is_edit(int i) const;
  int next_edit(int i) const;  // first editable > i, or -1
  int prev_edit(int i) const;  // last editable < i, or -1
  int run_end(int i) const;    // last editable position of the run holding i
  void load(const expr::Value& v);
  void to_decimal_point();
  bool accepts(int i, unsigned char c) const;
  unsigned char store(int i, unsigned char c) const;
  void moved() { clear_pending_ = false; }

  text::Picture picture_;
  expr::Type type_;
  int width_, decimals_;
  std::string mask_;    // template, one character per buffer position
  std::string buffer_;
  std::string tail_;    // text beyond the template, kept as it was
  expr::Value initial_;
  int pos_ = 0;
  int first_ = -1, last_ = -1;  // first and last editable positions
  int point_ = -1;              // decimal point position of a number
  bool changed_ = false;
  bool full_ = false;
  bool clear_pending_ = false;  // numbers and "@K": the first key clears
};

}  // namespace pelora::ui

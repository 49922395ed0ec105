/*
 * Keeps one field's edit text as a buffer exactly as long as a mask, where the mask comes from the
 * picture template or is built from the value type and width. The constructor fixes the mask, the
 * editable range first_..last_ and the decimal point, and load() fills the buffer from the
 * starting value. Key handlers move pos_ between editable positions and write through accepts()
 * and store(), and value() parses the buffer back by type. moved() drops the pending clear, so any
 * cursor key before the first typed key keeps the old contents. type_char() refuses every key
 * while full_ is set, and left(), home(), end(), to_last(), backspace(), clear_to_end(), undo()
 * and reset() clear it.
 */
#include "platform/ui/edit_buffer.h"

#include <algorithm>
#include <vector>

#include "platform/text/date.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::ui {

EditBuffer::EditBuffer(const text::Picture& picture, expr::Type type, const expr::Value& initial,
                       int width, int decimals)
    : picture_(picture), type_(type), width_(width), decimals_(decimals), initial_(initial) {
  // A value with no type is edited as text.
  if (type_ == expr::Type::Nil) type_ = expr::Type::Text;
  switch (type_) {
    case expr::Type::Number:
      // A template with no digit positions would leave a number nothing to edit, so the mask then
      // falls back to the template generated from width and decimals.
      mask_ = picture_.has_template() && picture_.integer_digits() + picture_.decimal_digits() > 0
                  ? picture_.templ
                  : text::number_template(width_, decimals_);
      // point_ stays -1 when the mask has no '.', and type_char() then refuses '.' and ','.
      if (const std::size_t point = mask_.find('.'); point != std::string::npos) point_ = static_cast<int>(point);
      break;
    case expr::Type::Date:
      mask_ = "99.99.99";
      break;
    case expr::Type::Logical:
      mask_ = picture_.templ.find('Y') != std::string::npos ? "Y" : "L";
      break;
    default: {
      if (picture_.has_template()) {
        mask_ = picture_.templ;
      } else {
        // Without a template or width, the field is as wide as the starting text. An empty or
        // non-text start gives an empty mask and no editable position.
        const int w = width_ >= 0 ? width_
                                  : (initial_.is_text() ? static_cast<int>(initial_.text().size()) : 0);
        mask_.assign(static_cast<std::size_t>(w), 'X');
      }
      break;
    }
  }
  // first_ and last_ stay -1 when nothing is editable, and the methods that write test first_
  // before indexing the buffer.
  for (int i = 0; i < static_cast<int>(mask_.size()); ++i) {
    if (is_edit(i)) {
      if (first_ < 0) first_ = i;
      last_ = i;
    }
  }
  load(initial_);
  pos_ = std::max(first_, 0);
  clear_pending_ = type_ == expr::Type::Number || picture_.clear_on_key;
}

bool EditBuffer::is_edit(int i) const {
  // Out-of-range indices count as not editable, which lets run_end() and the scans stop at either
  // end.
  if (i < 0 || i >= static_cast<int>(mask_.size())) return false;
  const char t = mask_[static_cast<std::size_t>(i)];
  // In a number only digit positions take input, and the other template characters, such as the
  // point, stay literals.
  if (type_ == expr::Type::Number) return text::Picture::is_digit_position(t);
  return text::Picture::is_template_char(t);
}

int EditBuffer::next_edit(int i) const {
  for (int j = i + 1; j < static_cast<int>(mask_.size()); ++j)
    if (is_edit(j)) return j;
  return -1;
}

int EditBuffer::prev_edit(int i) const {
  for (int j = i - 1; j >= 0; --j)
    if (is_edit(j)) return j;
  return -1;
}

// i itself is not tested, so the result is the end of the contiguous editable stretch that follows
// i.
int EditBuffer::run_end(int i) const {
  while (is_edit(i + 1)) ++i;
  return i;
}

void EditBuffer::load(const expr::Value& v) {
  // tail_ is rebuilt on every load, so only the overflow of the value being loaded is kept.
  tail_.clear();
  switch (type_) {
    case expr::Type::Number: {
      text::Picture edit = picture_;
      edit.templ = mask_;
      // The copy uses the mask as its template, with justification and debit/credit marks switched
      // off. resize then pads or cuts the result to one character per mask position, which the
      // index-based methods rely on.
      edit.left_justify = edit.debit = edit.credit = false;
      buffer_ = text::transform(v.is_number() ? v.number() : 0.0, edit);
      buffer_.resize(mask_.size(), ' ');
      break;
    }
    case expr::Type::Date:
      buffer_ = text::to_dtoc(v.is_date() ? v.date() : text::Date());
      break;
    case expr::Type::Logical:
      buffer_ = text::transform_logical(v.is_logical() && v.logical(), picture_);
      break;
    default: {
      const std::string_view s = v.is_text() ? std::string_view(v.text()) : std::string_view();
      buffer_.assign(mask_.size(), ' ');
      std::size_t used = 0;
      // Each editable position takes the next character of the text, or a blank once the text runs
      // out. Literal positions show the mask character and, unless raw_literals is set, also
      // consume a text character. Example: mask "(!)" with text "(a)" skips "(", stores "a" at 1
      // and skips ")", leaving used at 3 and no tail.
      for (std::size_t i = 0; i < mask_.size(); ++i) {
        if (is_edit(static_cast<int>(i))) {
          const auto c = used < s.size() ? static_cast<unsigned char>(s[used]) : ' ';
          ++used;
          buffer_[i] = static_cast<char>(picture_.has_template() || picture_.upper
                                             ? text::template_store(mask_[i], c, picture_)
                                             : c);
        } else {
          buffer_[i] = mask_[i];
          if (!picture_.raw_literals) ++used;
        }
      }
      // Characters beyond the mask are kept unchanged and appended again by value().
      if (used < s.size()) tail_ = std::string(s.substr(used));
      break;
    }
  }
}

bool EditBuffer::accepts(int i, unsigned char c) const {
  const char t = mask_[static_cast<std::size_t>(i)];
  switch (type_) {
    case expr::Type::Number:
      // Any position of a number takes a digit, a minus sign or a blank, whatever its template
      // character is.
      return text::is_digit(c) || c == '-' || c == ' ';
    case expr::Type::Date:
      return text::is_digit(c) || c == ' ';
    default:
      // A text without a template takes what "@9" or nothing allows.
      return text::template_accepts(picture_.has_template() ? t : '\0', c, picture_);
  }
}

unsigned char EditBuffer::store(int i, unsigned char c) const {
  // Numbers and dates store keys as typed. Texts pass through template_store with the position's
  // template character and the picture.
  if (type_ == expr::Type::Number || type_ == expr::Type::Date) return c;
  return text::template_store(mask_[static_cast<std::size_t>(i)], c, picture_);
}

bool EditBuffer::type_char(unsigned char c, bool insert) {
  if (first_ < 0) return false;
  // In a number, '.' and ',' are never stored; they jump to the decimal part.
  if (type_ == expr::Type::Number && (c == '.' || c == ',')) {
    if (point_ < 0) return false;
    to_decimal_point();
    return true;
  }
  if (full_ || !accepts(pos_, c)) return false;
  // The pending clear fires only for the first key, and only while the cursor still sits on the
  // first editable position.
  if (clear_pending_ && pos_ == first_) {
    for (int i = first_; i >= 0; i = next_edit(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
    changed_ = true;
  }
  clear_pending_ = false;
  if (insert) {
    // Insert shifts only within the current run of editable positions, so literals and later runs
    // never move.
    const int e = run_end(pos_);
    if (e != pos_ && buffer_[static_cast<std::size_t>(e)] != ' ') return false;  // would push a character out
    for (int j = e; j > pos_; --j) buffer_[static_cast<std::size_t>(j)] = buffer_[static_cast<std::size_t>(j - 1)];
  }
  buffer_[static_cast<std::size_t>(pos_)] = static_cast<char>(store(pos_, c));
  changed_ = true;
  const int n = next_edit(pos_);
  // Typing into the last editable position keeps the cursor on it and sets full_, so later keys
  // are refused until the cursor moves back or a character is deleted.
  if (n < 0)
    full_ = true;
  else
    pos_ = n;
  return true;
}

void EditBuffer::left() {
  moved();
  // After the field filled, the cursor already stands on the last position, so Left only ends the
  // full state.
  if (full_) {
    full_ = false;
    return;
  }
  const int p = prev_edit(pos_);
  if (p >= 0) pos_ = p;
}

void EditBuffer::right() {
  moved();
  const int n = next_edit(pos_);
  if (n >= 0) pos_ = n;
}

void EditBuffer::home() {
  moved();
  full_ = false;
  pos_ = std::max(first_, 0);
}

void EditBuffer::end() {
  moved();
  full_ = false;
  // Example: editable positions 0..4 holding "ab   " give last_text 1, and the cursor goes to 2.
  // If text fills the last position, the cursor stays on it.
  int last_text = -1;
  for (int i = first_; i >= 0; i = next_edit(i))
    if (buffer_[static_cast<std::size_t>(i)] != ' ') last_text = i;
  if (last_text < 0) {
    pos_ = std::max(first_, 0);
    return;
  }
  const int n = next_edit(last_text);
  pos_ = n >= 0 ? n : last_text;
}

void EditBuffer::to_last() {
  moved();
  full_ = false;
  if (last_ >= 0) pos_ = last_;
}

void EditBuffer::del() {
  if (first_ < 0) return;
  moved();
  const int e = run_end(pos_);
  // Characters right of the cursor within its run move one place left, and the run's end becomes
  // blank. Positions beyond the run are untouched, and full_ is left as it was.
  for (int j = pos_; j < e; ++j) buffer_[static_cast<std::size_t>(j)] = buffer_[static_cast<std::size_t>(j + 1)];
  buffer_[static_cast<std::size_t>(e)] = ' ';
  changed_ = true;
}

void EditBuffer::backspace() {
  if (first_ < 0) return;
  // When the field is full, the cursor is on the last typed character, so Backspace deletes that
  // one without moving.
  if (full_) {
    full_ = false;
    del();
    return;
  }
  const int p = prev_edit(pos_);
  // At the first editable position nothing is deleted; only the pending clear is dropped.
  if (p < 0) {
    moved();
    return;
  }
  pos_ = p;
  del();
}

void EditBuffer::clear_to_end() {
  if (first_ < 0) return;
  moved();
  full_ = false;
  // Unlike del(), this blanks every editable position from the cursor on, across literals and into
  // later runs.
  for (int i = pos_; i >= 0; i = next_edit(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
  changed_ = true;
}

void EditBuffer::undo() {
  // Unlike reset(), undo also puts the cursor home and rearms the first-key clear.
  load(initial_);
  changed_ = false;
  full_ = false;
  pos_ = std::max(first_, 0);
  clear_pending_ = type_ == expr::Type::Number || picture_.clear_on_key;
}

void EditBuffer::reset(const expr::Value& v) {
  // The value becomes the new target of undo(), while the cursor and the pending clear stay as
  // they were.
  initial_ = v;
  load(v);
  changed_ = false;
  full_ = false;
}

void EditBuffer::to_decimal_point() {
  // This is the same first-key clear as in type_char(), so a "." typed first into a number blanks
  // the old value.
  if (clear_pending_ && pos_ == first_) {
    for (int i = first_; i >= 0; i = next_edit(i)) buffer_[static_cast<std::size_t>(i)] = ' ';
  }
  clear_pending_ = false;
  full_ = false;
  // The integer part typed so far moves to the right of its positions.
  std::string typed;
  std::vector<int> positions;
  // Example: mask "999.99" with "12 " in the integer part gives typed "12", which is written back
  // from the right as " 12".
  for (int i = first_; i >= 0 && i < point_; i = next_edit(i)) {
    positions.push_back(i);
    const char c = buffer_[static_cast<std::size_t>(i)];
    if (c != ' ') typed += c;
  }
  std::size_t next = typed.size();
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    buffer_[static_cast<std::size_t>(*it)] = next > 0 ? typed[--next] : ' ';
  // Separators show only where a digit stands to their left.
  bool digit_seen = false;
  // Example: mask "9,999.99" with "12" right-aligned leaves no digit before the comma at 1, so it
  // is blanked.
  for (int i = 0; i < point_; ++i) {
    const char t = mask_[static_cast<std::size_t>(i)];
    if (is_edit(i)) {
      if (text::is_digit(static_cast<unsigned char>(buffer_[static_cast<std::size_t>(i)]))) digit_seen = true;
    } else if (t == ',') {
      buffer_[static_cast<std::size_t>(i)] = digit_seen ? ',' : ' ';
    }
  }
  changed_ = true;
  // The cursor lands on the first decimal position. With no decimals, it stays where it was.
  const int n = next_edit(point_);
  if (n >= 0) pos_ = n;
}

bool EditBuffer::bad_date() const {
  if (type_ != expr::Type::Date) return false;
  // If the day, month and year positions are all blank, the date is empty, not bad. Otherwise the
  // buffer is bad when from_ctod yields an empty date.
  if (text::is_blank(buffer_.substr(0, 2) + buffer_.substr(3, 2) + buffer_.substr(6, 2))) return false;
  return text::from_ctod(buffer_).empty();
}

expr::Value EditBuffer::value() const {
  switch (type_) {
    case expr::Type::Number: {
      std::string digits;
      bool negative = false;
      // Blanks and literals are skipped, a '-' in any editable position makes the result negative,
      // and '.' is added at point_. Example: " -12.50" in mask "9999.99" gives digits "12.50" and
      // the value -12.5.
      for (int i = 0; i < static_cast<int>(mask_.size()); ++i) {
        const char c = buffer_[static_cast<std::size_t>(i)];
        if (i == point_) {
          digits += '.';
        } else if (is_edit(i)) {
          if (c == '-') negative = true;
          if (text::is_digit(static_cast<unsigned char>(c))) digits += c;
        }
      }
      const double n = text::val(digits);
      return expr::Value(negative ? -n : n);
    }
    case expr::Type::Date: {
      if (text::is_blank(buffer_.substr(0, 2) + buffer_.substr(3, 2) + buffer_.substr(6, 2)))
        return expr::Value(text::Date());
      return expr::Value(text::from_ctod(buffer_));
    }
    case expr::Type::Logical: {
      // Only the first character decides: 'T', 'Y' and 'J' read as true, and anything else,
      // including an empty buffer, reads as false.
      const char c = buffer_.empty() ? 'F' : buffer_[0];
      return expr::Value(c == 'T' || c == 'Y' || c == 'J');
    }
    default: {
      std::string out;
      // raw_literals drops the literals from the value, matching load(), which then consumed no
      // text for them.
      if (picture_.raw_literals) {
        for (int i = 0; i < static_cast<int>(mask_.size()); ++i)
          if (is_edit(i)) out += buffer_[static_cast<std::size_t>(i)];
      } else {
        out = buffer_;
      }
      out += tail_;
      return expr::Value(std::move(out));
    }
  }
}

}  // namespace pelora::ui

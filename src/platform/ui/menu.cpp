/*
 * Light-bar menu: items are stored with positions and a selectable flag, and run() draws them all,
 * then loops on keys moving a 1-based cursor that counts only selectable items. index_of maps that
 * number back to a position in items_, so separators are drawn but never reached. horizontal and
 * vertical_menu only compute positions and padding and return a menu ready for run().
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <utility>

#include "platform/text/strings.h"

namespace pelora::ui {
namespace key = console::key;

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A label that is only a line (dashes or box rules) or nothing at all.
bool is_separator_text(std::string_view s) {
  // A blank label counts as a separator; otherwise the trimmed label must consist only of dash or
  // rule characters, as in "  ----  ".
  if (text::rtrim(s).empty()) return true;
  const std::string_view t = text::alltrim(s);
  return std::all_of(t.begin(), t.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '-' || u == 0xC4 || u == 0xCD;
  });
}

}  // namespace

Menu::Menu(console::Console& console, MenuOptions options) : console_(console), options_(options) {}

Menu& Menu::item(int row, int col, std::string text, std::string message) {
  items_.push_back({row, col, std::move(text), std::move(message), true});
  return *this;
}

Menu& Menu::separator(int row, int col, std::string text) {
  items_.push_back({row, col, std::move(text), {}, false});
  return *this;
}

Menu& Menu::frame(const MenuBox& box) {
  has_box_ = true;
  box_top_ = box.top;
  box_left_ = box.left;
  box_bottom_ = box.bottom;
  box_right_ = box.right;
  box_line_ = box.line;
  return *this;
}

int Menu::size() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const MenuItem& m) { return m.selectable; }));
}

// Counts selectable items only: with items [A, separator, B], number 2 gives index 2.
std::size_t Menu::index_of(int number) const {
  int n = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].selectable) continue;
    if (++n == number) return i;
  }
  return npos;
}

void Menu::draw_item(std::size_t index, bool highlighted) const {
  const MenuItem& m = items_[index];
  const console::Attr attr = highlighted ? console_.colours().enhanced() : console_.colours().standard();
  console_.write(m.row, m.col, m.text, attr);
}

void Menu::show_message(std::size_t index) const {
  // Nothing happens when messages are off or no item carries one, so such menus never clear the
  // message row.
  if (options_.message_row < 0) return;
  const bool any = std::any_of(items_.begin(), items_.end(), [](const MenuItem& m) { return !m.message.empty(); });
  if (!any) return;
  const int row = options_.message_row;
  console_.clear(row, options_.message_clear_left, row, options_.message_clear_right);
  const std::string& msg = items_[index].message;
  if (msg.empty()) return;
  // A 20-character message with kCols 80 starts at column 30; one wider than the screen starts at
  // 0.
  const int col = options_.message_centre ? std::max(0, (console::kCols - static_cast<int>(msg.size())) / 2)
                                          : options_.message_col;
  console_.write(row, col, msg);
}

int Menu::run(int preset) {
  if (has_box_) console_.box(box_top_, box_left_, box_bottom_, box_right_, box_line_, console_.colours().standard(), true);
  for (std::size_t i = 0; i < items_.size(); ++i) draw_item(i, false);
  const int count = size();
  if (count == 0) return 0;
  // preset is clamped into 1..count, so 0 starts on the first choosable item and a number too
  // large on the last.
  int cur = std::clamp(preset, 1, count);

  for (;;) {
    const std::size_t index = index_of(cur);
    draw_item(index, true);
    show_message(index);
    console_.set_pos(items_[index].row, items_[index].col);
    const int k = console_.wait_key();
    int next = cur;
    switch (k) {
      case key::kEnter:
      case key::kPgUp:
      case key::kPgDn:
        return cur;
      case key::kEsc:
        return 0;
      case key::kUp:
      case key::kLeft:
        // At either end the cursor wraps only with wrap on; otherwise it stays where it is.
        next = cur > 1 ? cur - 1 : (options_.wrap ? count : cur);
        break;
      case key::kDown:
      case key::kRight:
        next = cur < count ? cur + 1 : (options_.wrap ? 1 : cur);
        break;
      case key::kHome:
        next = 1;
        break;
      case key::kEnd:
        next = count;
        break;
      default:
        break;  // Ctrl+U and everything else: nothing
    }
    // The old highlight is removed only when the cursor moves; the next pass highlights the new
    // item and shows its message.
    if (next != cur) {
      draw_item(index, false);
      cur = next;
    }
  }
}

Menu Menu::horizontal(console::Console& console, int row, int col, const std::vector<std::string>& labels,
                      int gap, MenuOptions options) {
  Menu m(console, options);
  for (const std::string& label : labels) {
    m.item(row, col, label);
    // Each label starts gap columns after the previous one ends: "File" and "Edit" from column 1
    // with gap 2 stand at 1 and 7.
    col += static_cast<int>(label.size()) + gap;
  }
  return m;
}

Menu vertical_menu(console::Console& console, const MenuBox& box,
                   const std::vector<std::pair<std::string, std::string>>& items_and_messages,
                   bool dashes_separate, MenuOptions options) {
  Menu m(console, options);
  m.frame(box);
  // inner is the width between the frame sides; labels are padded to it so the highlight spans the
  // row, and keep their length when the box has no inner width.
  const int inner = box.right - box.left - 1;
  int row = box.top + 1;
  for (const auto& [label, message] : items_and_messages) {
    std::string padded = inner > 0 ? text::padr(label, inner) : label;
    if (dashes_separate && is_separator_text(label))
      m.separator(row, box.left + 1, std::move(padded));
    else
      m.item(row, box.left + 1, std::move(padded), message);
    ++row;
  }
  return m;
}

}  // namespace pelora::ui

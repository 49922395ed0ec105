/*
 * Provides the shared steps of a maintenance item. open_for_item opens the item's tables all or
 * none and words a refusal with table_in_use_message. show_wait and ProgressBox report progress on
 * the console, and end_item closes every table and returns to the main area.
 */
#include "core/maintenance_item.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/areas.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"

namespace pelora::core::maintenance {
namespace {

constexpr Text3 kInUse{"<%> an anderer Station offen ! Dort verlassen !",
                       "<%> is op een ander station open ! Daar eerst verlaten !",
                       "<%> baska istasyonda acik ! Lutfen orada kapatin !"};

}  // namespace

std::string table_in_use_message(const Station& st, std::string_view label) {
  std::string m(st.say(kInUse));
  const std::size_t at = m.find('%');
  // Only the first '%' is replaced, so the label stands between the angle brackets of the text.
  if (at != std::string::npos) m.replace(at, 1, label);
  return m;
}

bool open_for_item(Station& st, const std::vector<ItemTable>& tables) {
  std::vector<int> opened;
  for (const ItemTable& t : tables) {
    const db::OpenResult r =
        try_open_table(st, {.table = t.table, .area = t.area, .mode = t.mode, .indexes = t.indexes});
    if (!r) {
      // The tables this call already opened are closed before the refusal is reported, so a
      // refused item leaves nothing open.
      for (int n : opened) st.areas.close(n);
      if (r.status == db::OpenStatus::InUse)
        WARN(st, table_in_use_message(st, t.label));
      else
        NF(st, r);
      return false;
    }
    // This is the area selected after the open; it is closed again if a later table fails.
    opened.push_back(st.areas.selected());
  }
  return true;
}

void show_wait(Station& st) {
  // Columns 1-78 are cleared first so that no tail of a longer earlier message remains.
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  st.console.write(kMessageRow, kMessageCol, "Bitte warten !");
  st.console.flush();
}

void end_item(Station& st) {
  st.areas.close_all();
  st.areas.select(area::kMain);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  WARN(st, kPressKey);
}

ProgressBox::ProgressBox(Station& st, int top, int left, int bottom, int right,
                         std::vector<std::string_view> labels)
    : st_(st), top_(top), left_(left), right_(right), labels_(std::move(labels)) {
  FARBE(st, Colour::Viewer);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  for (std::size_t i = 0; i < labels_.size(); ++i)
    st.console.write(top_ + 1 + static_cast<int>(i), left_ + 1, labels_[i]);
  st.console.flush();
}

void ProgressBox::set(std::size_t i, std::string_view value) {
  // Right behind its label, as the boxes are measured ("NR.:" at column 4
  // of a box from column 3, its count from column 8).
  const int col = left_ + 1 + static_cast<int>(labels_[i].size());
  // Padded over the value before it (a shorter ticket number after a
  // longer one) and cut at the box's right line.
  const int room = std::max(0, right_ - col);
  // For example, a box from column 3 with the label "NR.:" writes at column 8; with right at 40,
  // that leaves 32 characters.
  st_.console.write(top_ + 1 + static_cast<int>(i), col,
                    text::padr(value, room).substr(0, static_cast<std::size_t>(room)));
}

void ProgressBox::set(std::size_t i, double number, int width) { set(i, number_text(number, width)); }

std::string number_text(double n, int width) {
  // The cast drops the fraction toward zero: 12.9 in width 7 gives five blanks and then 12.
  return text::padl(std::to_string(static_cast<long long>(n)), width);
}


}  // namespace pelora::core::maintenance

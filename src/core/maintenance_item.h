#pragma once
// One item of table maintenance (the reorganisation's items, the rebuild of
// the booking book): the all-or-nothing exclusive open that refuses naming
// the table another station holds, the progress box and the closing of an
// item.

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::core::maintenance {

inline constexpr int kMessageRow = 23, kMessageCol = 4;
inline constexpr std::string_view kPressKey = "Bitte eine Taste druecken !";

// The message shown when another station has the table open that an item
// needs for itself: names the table by its label and asks for that
// station to leave it.
std::string table_in_use_message(const Station& st, std::string_view label);

// One table an item needs.
struct ItemTable {
  std::string_view table;  // catalogue name
  std::string_view label;  // how the refusal names it
  int area = 0;            // 0: the catalogue's fixed area
  bool indexes = true;     // attach the catalogue's indexes (order 1)
  db::OpenMode mode = db::OpenMode::Exclusive;
};

// Opens every table, all or none, before the item changes anything. When
// another station holds one of them, nothing stays open and the message
// names that table (a missing table: NF). False then.
bool open_for_item(Station& st, const std::vector<ItemTable>& tables);

// A whole number right-aligned in `width` characters (picture "9999999").
std::string number_text(double n, int width = 7);

// "Bitte warten !" on the message row.
void show_wait(Station& st);

// The end of an item: every table closed, area::kMain, the message row
// cleared and the key message.
void end_item(Station& st);

// A box of labelled values in colour role Viewer that an item updates for every
// line it works on ("BCH-NR ....:", "NR. .......:").
class ProgressBox {
 public:
  ProgressBox(Station& st, int top, int left, int bottom, int right,
              std::vector<std::string_view> labels);
  // The value of label `i`, written after it.
  void set(std::size_t i, std::string_view value);
  void set(std::size_t i, double number, int width = 7);

 private:
  Station& st_;
  int top_, left_, right_;
  std::vector<std::string_view> labels_;
};

}  // namespace pelora::core::maintenance

#pragma once
// Drawing the next number or code: booking, invoice, settlement and
// customer numbers, three-digit operator and agency codes. The next value is
// the highest one in the table plus 1 (deleted records count: the year
// rollover seeds a deleted line so that numbering continues). It is drawn
// under the table's file lock, and the lock stays held until the caller has
// appended its record, so two stations can never draw the same value.
//
//   core::NumberDraw n = core::draw_next(area, {"VER_CODE", 1, 3});
//   if (!n) { ...n.status()...; return; }   // lock refused or codes used up
//   area.append_blank();                     // still under the file lock
//   area.set_text("VER_CODE", n.code());
//   n.release();                             // or leave the scope
//
// A code of fixed digits never wraps ("999" is the last code; the draw
// after it refuses instead of giving "000", which would collide with the
// first code).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/texts.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::core {

// Company setting: the new year's booking numbers follow the old year's
// highest directly instead of 1000 higher (the seed the year rollover
// leaves in the new passenger list).
inline constexpr Flag kBookingNumbersWithoutGap{"booking numbers without gap"};

// What is numbered.
struct NumberSpec {
  std::string_view field;  // a number field, or a text field holding digits
  // The index order whose last key is the highest value (its key is the
  // field); 0, or an order the area does not have: every record is read.
  int order = 0;
  // > 0: a code of that many digits with leading zeros, which never wraps.
  int digits = 0;
};

enum class DrawStatus { Drawn, LockRefused, Exhausted };

// The drawn value and the file lock that keeps it ours until the append.
class NumberDraw {
 public:
  NumberDraw(DrawStatus status, std::int64_t number, std::string code, std::optional<db::FileLock> lock)
      : status_(status), number_(number), code_(std::move(code)), lock_(std::move(lock)) {}

  DrawStatus status() const { return status_; }
  bool ok() const { return status_ == DrawStatus::Drawn; }
  explicit operator bool() const { return ok(); }
  std::int64_t number() const { return number_; }
  // The value as the field stores it: digits with leading zeros for a code,
  // the number's digits otherwise.
  const std::string& code() const { return code_; }
  // Commits and releases the file lock (after the append).
  void release() {
    if (lock_) lock_->release();
  }

 private:
  DrawStatus status_;
  std::int64_t number_;
  std::string code_;
  std::optional<db::FileLock> lock_;
};

// The message for DrawStatus::Exhausted.
inline constexpr Text3 kNumbersExhausted{"Keine freie Nummer mehr ! Bitte eine Taste druecken !",
                                         "Geen vrij nummer meer ! Druk op een toets !",
                                         "Bos numara kalmadi ! Bir tusa basin !"};

// Draws the next value. The area's order, filter and position are put back
// afterwards; the filter is set aside for the draw (a search must not hide
// the highest record).
// REQUIRES: a table is open in `area` (shared or exclusive).
NumberDraw draw_next(db::WorkArea& area, const NumberSpec& spec,
                     const db::WaitPolicy& policy = db::WaitPolicy::retries(50));

// The value the next draw would give now, read without the lock: for a
// screen that shows the code before the record is stored (and draws it
// again under the lock then). Drawn or Exhausted; it holds no lock.
NumberDraw peek_next(db::WorkArea& area, const NumberSpec& spec);

// The highest value of the field, read as draw_next reads it; the caller
// holds the file lock (or the table exclusively).
std::int64_t highest_number(db::WorkArea& area, const NumberSpec& spec);

}  // namespace pelora::core

#include "core/numbering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/db/field_codec.h"
#include "platform/db/journal.h"
#include "platform/db/work_areas.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

// The value a stored field holds (raw bytes of the field's width, as a
// record or a posting's draft holds them); nullopt when it is no number. A
// code typed by hand long ago ("A12") is none: it sorts after every code
// of digits and must not hide the highest of them, nor count as 0.
std::optional<std::int64_t> value_in(const db::FieldDesc& d, std::string_view raw) {
  if (d.type == db::FieldType::Numeric) return std::llround(db::parse_number(raw));
  const std::string_view t = text::alltrim(raw);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return v;
}

// The same of the current record of `a`.
std::optional<std::int64_t> value_of(db::WorkArea& a, const db::FieldRef& f) {
  return value_in(a.field_desc(f), a.text(f));
}

// Puts order, filter and position of an area back however the draw ends.
class AreaState {
 public:
  explicit AreaState(db::WorkArea& a)
      : a_(a), order_(a.order()), filter_(a.filter_text()), recno_(a.recno()), eof_(a.eof()) {}
  ~AreaState() {
    try {
      if (a_.filter_text() != filter_) a_.set_filter(filter_);
      a_.set_order(order_);
      if (eof_) {
        a_.go_bottom();
        if (!a_.eof()) a_.skip(1);
      } else {
        a_.go_to(recno_);
      }
    } catch (const std::exception&) {
    }
  }
  AreaState(const AreaState&) = delete;
  AreaState& operator=(const AreaState&) = delete;

 private:
  db::WorkArea& a_;
  int order_;
  std::string filter_;
  std::uint32_t recno_;
  bool eof_;
};

std::string digits_of(std::int64_t n, int width) {
  std::string s = std::to_string(n);
  if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

std::int64_t highest_number(db::WorkArea& a, const NumberSpec& spec) {
  const db::FieldRef f = a.field(spec.field);
  AreaState keep(a);
  if (!a.filter_text().empty()) a.clear_filter();
  std::int64_t highest = 0;
  if (spec.order > 0 && spec.order <= a.index_count()) {
    // Under the file lock the index is current: its last key is the highest.
    a.set_order(spec.order);
    for (a.go_bottom(); !a.eof() && !a.bof(); a.skip(-1)) {
      if (const std::optional<std::int64_t> v = value_of(a, f)) {
        highest = *v;
        break;
      }
    }
    // The newest record too: one appended by a station that had not
    // attached this index is missing from it, and its value must not come
    // again.
    a.set_order(0);
    a.go_bottom();
    if (const std::optional<std::int64_t> v = a.eof() ? std::nullopt : value_of(a, f))
      highest = std::max(highest, *v);
  } else {
    a.set_order(0);
    a.for_each([&] {
      if (const std::optional<std::int64_t> v = value_of(a, f)) highest = std::max(highest, *v);
      return true;
    });
  }
  // A value that a posting not yet finished appends is given already (a
  // stopped station's, one whose write the disk refused): it must not
  // come again.
  const db::FieldDesc& d = a.field_desc(f);
  const auto at = static_cast<std::size_t>(d.offset), width = static_cast<std::size_t>(d.width);
  a.owner().journal().waiting_appends(a.table_path(), [&](std::string_view record) {
    if (record.size() < at + width) return;
    if (const std::optional<std::int64_t> v = value_in(d, record.substr(at, width))) highest = std::max(highest, *v);
  });
  return highest;
}

namespace {

// The value after the highest one, or Exhausted; `lock` goes with a drawn one.
NumberDraw next_after(db::WorkArea& area, const NumberSpec& spec, std::optional<db::FileLock> lock) {
  const std::int64_t next = highest_number(area, spec) + 1;
  if (spec.digits > 0) {
    std::int64_t limit = 1;
    for (int i = 0; i < spec.digits; ++i) limit *= 10;
    if (next >= limit) return NumberDraw(DrawStatus::Exhausted, 0, {}, std::nullopt);
  }
  return NumberDraw(DrawStatus::Drawn, next, digits_of(next, spec.digits), std::move(lock));
}

}  // namespace

NumberDraw draw_next(db::WorkArea& area, const NumberSpec& spec, const db::WaitPolicy& policy) {
  db::FileLock lock(area, policy);
  if (!lock) return NumberDraw(DrawStatus::LockRefused, 0, {}, std::nullopt);
  return next_after(area, spec, std::move(lock));
}

NumberDraw peek_next(db::WorkArea& area, const NumberSpec& spec) { return next_after(area, spec, std::nullopt); }

}  // namespace pelora::core

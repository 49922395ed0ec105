#pragma once
// RecordImage: a whole record of an open table built in memory and
// appended in one write, so that a station killed halfway leaves either no
// record or a complete one, never a blank record with a blank key. Private
// to the products folder.

#include <string_view>
#include <vector>

#include "platform/db/field_codec.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_series.h"

namespace pelora::products {

class RecordImage {
 public:
  // A blank record of the table open in `a`. REQUIRES: a.used()
  explicit RecordImage(db::WorkArea& a)
      : a_(a), raw_(a.file()->blank_record().begin(), a.file()->blank_record().end()) {}

  void text(std::string_view name, std::string_view v) {
    const db::FieldDesc& f = desc(name);
    db::format_text(v, raw_.data() + f.offset, f.width);
  }
  void num(std::string_view name, double v) {
    const db::FieldDesc& f = desc(name);
    db::format_number(v, raw_.data() + f.offset, f.width, f.decimals);
  }
  void date(std::string_view name, text::Date v) {
    db::format_date(v, raw_.data() + desc(name).offset);
  }

  // Appends the record; with `keep_lock` it stays current and locked.
  // False when another station holds the file lock (nothing appended).
  bool append(bool keep_lock = false) {
    return a_.append_record({raw_.data(), raw_.size()}, keep_lock);
  }

 private:
  const db::FieldDesc& desc(std::string_view name) { return a_.field_desc(a_.field(name)); }

  db::WorkArea& a_;
  std::vector<char> raw_;
};

// The values a series and its dated flights share: identity, times, seats
// (KONT_G), class and remark.
inline void put_flight_values(RecordImage& rec, const FlightSeries& s) {
  rec.text("FLG_CODE", s.id.code);
  rec.text("FLG_NR", s.id.nr);
  rec.text("VON", s.id.von);
  rec.text("NACH", s.id.nach);
  rec.text("VIA", s.id.via);
  rec.num("ABFLUG", s.abflug);
  rec.num("ANKUNFT", s.ankunft);
  rec.num("KONT_G", s.seats);
  rec.text("KLASSE", s.klasse);
  rec.text("BEMERKUNG", s.bemerkung);
}

}  // namespace pelora::products

#pragma once
// RecordImage: a whole record of an open table built in memory and
// appended in one write, so that a station killed halfway leaves either no
// record or a complete one, never a blank record with a blank key. Private
// to the products folder.

#include <string_view>
#include <vector>

#include "core/fields.h"
#include "platform/db/field_codec.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_series.h"

namespace pelora::products {

// `Table` is the catalogue structure the record is of (core/fields.h): the
// image takes only that table's field constants.
template <class Table>
class RecordImage {
 public:
  // A blank record of the table open in `a`. REQUIRES: a.used()
  explicit RecordImage(db::WorkArea& a)
      : a_(a), raw_(a.file()->blank_record().begin(), a.file()->blank_record().end()) {}

  void set(const db::Field<Table, 'C'>& f, std::string_view v) {
    const db::FieldDesc& d = desc(f);
    db::format_text(v, raw_.data() + d.offset, d.width);
  }
  void set(const db::Field<Table, 'N'>& f, double v) {
    const db::FieldDesc& d = desc(f);
    db::format_number(v, raw_.data() + d.offset, d.width, d.decimals);
  }
  void set(const db::Field<Table, 'D'>& f, text::Date v) { db::format_date(v, raw_.data() + desc(f).offset); }

  // Appends the record; with `keep_lock` it stays current and locked.
  // False when another station holds the file lock (nothing appended).
  bool append(bool keep_lock = false) {
    return a_.append_record({raw_.data(), raw_.size()}, keep_lock);
  }

 private:
  template <char C>
  const db::FieldDesc& desc(const db::Field<Table, C>& f) {
    return a_.field_desc(a_.field(f));
  }

  db::WorkArea& a_;
  std::vector<char> raw_;
};

// The values a series and its dated flights share: identity, times, seats
// (KONT_G), class and remark. Each field is looked up in `Table` while
// compiling, so both structures must have it.
template <class Table>
void put_flight_values(RecordImage<Table>& rec, const FlightSeries& s) {
  using core::typed_field;
  rec.set(typed_field<Table, "FLG_CODE">, s.id.code);
  rec.set(typed_field<Table, "FLG_NR">, s.id.nr);
  rec.set(typed_field<Table, "VON">, s.id.von);
  rec.set(typed_field<Table, "NACH">, s.id.nach);
  rec.set(typed_field<Table, "VIA">, s.id.via);
  rec.set(typed_field<Table, "ABFLUG">, s.abflug);
  rec.set(typed_field<Table, "ANKUNFT">, s.ankunft);
  rec.set(typed_field<Table, "KONT_G">, s.seats);
  rec.set(typed_field<Table, "KLASSE">, s.klasse);
  rec.set(typed_field<Table, "BEMERKUNG">, s.bemerkung);
}

}  // namespace pelora::products

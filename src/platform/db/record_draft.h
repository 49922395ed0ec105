#pragma once
// Draft: a record of one open table being prepared in memory, before any
// of it reaches the file. A posting over several tables describes every
// record it will write as drafts first (journal.h), so that the whole of
// it can be written down before the first table changes.
//
// Fields are set and read as on a work area (the same rounding, padding and
// asterisks for a number too wide), through typed constants or by name.
// The draft keeps the layout of the area it was made from; the area must
// keep that table open while the draft is in use.

#include <string>
#include <string_view>

#include "platform/db/typed_field.h"
#include "platform/db/work_area.h"

namespace pelora::db {

class Draft {
 public:
  // A draft of `raw` (deletion byte first) in the layout of `area`'s table.
  // REQUIRES: area.used(), raw.size() is the table's record length.
  Draft(WorkArea& area, std::string raw);

  WorkArea& area() const { return *area_; }
  // The record as it stands, deletion byte first.
  const std::string& raw() const { return raw_; }

  // ---- Reading -----------------------------------------------------------
  std::string_view text(std::string_view name) const { return bytes(index_of(name)); }
  double num(std::string_view name) const;
  text::Date date(std::string_view name) const;
  bool logical(std::string_view name) const;
  bool deleted() const { return raw_[0] == kDeletedMark; }
  template <class T>
  std::string_view get(const Field<T, 'C'>& f) const { return bytes(index_of(f.name, f.index)); }
  template <class T>
  double get(const Field<T, 'N'>& f) const { return num_at(index_of(f.name, f.index)); }
  template <class T>
  text::Date get(const Field<T, 'D'>& f) const { return date_at(index_of(f.name, f.index)); }
  template <class T>
  bool get(const Field<T, 'L'>& f) const { return logical_at(index_of(f.name, f.index)); }

  // ---- Writing -----------------------------------------------------------
  // Throws DbError naming table and field for an unknown field or a value
  // of another type than the field's.
  Draft& set_text(std::string_view name, std::string_view value) { return text_at(index_of(name), value); }
  Draft& set_num(std::string_view name, double value) { return num_at(index_of(name), value); }
  Draft& set_date(std::string_view name, text::Date value) { return date_at(index_of(name), value); }
  Draft& set_logical(std::string_view name, bool value) { return logical_at(index_of(name), value); }
  template <class T>
  Draft& set(const Field<T, 'C'>& f, std::string_view value) { return text_at(index_of(f.name, f.index), value); }
  template <class T>
  Draft& set(const Field<T, 'N'>& f, double value) { return num_at(index_of(f.name, f.index), value); }
  template <class T>
  Draft& set(const Field<T, 'D'>& f, text::Date value) { return date_at(index_of(f.name, f.index), value); }
  template <class T>
  Draft& set(const Field<T, 'L'>& f, bool value) { return logical_at(index_of(f.name, f.index), value); }
  // By the field's position in the layout (index_of).
  Draft& set_text(int index, std::string_view value) { return text_at(index, value); }
  Draft& set_num(int index, double value) { return num_at(index, value); }
  Draft& set_date(int index, text::Date value) { return date_at(index, value); }
  Draft& set_logical(int index, bool value) { return logical_at(index, value); }
  // The field's bytes as stored elsewhere (a copy between tables of one
  // layout). REQUIRES: value.size() is the field's width.
  Draft& set_raw(int index, std::string_view value);
  Draft& delete_record() { raw_[0] = kDeletedMark; return *this; }
  Draft& recall() { raw_[0] = kActiveMark; return *this; }

  // The field's position in the layout; throws DbError when there is none.
  int index_of(std::string_view name) const;
  int index_of(std::string_view name, int position) const;
  const FieldDesc& desc(int index) const;

 private:
  std::string_view bytes(int index) const;
  double num_at(int index) const;
  text::Date date_at(int index) const;
  bool logical_at(int index) const;
  Draft& text_at(int index, std::string_view value);
  Draft& num_at(int index, double value);
  Draft& date_at(int index, text::Date value);
  Draft& logical_at(int index, bool value);
  char* at(int index, FieldType type);

  WorkArea* area_;
  std::string raw_;
};

}  // namespace pelora::db

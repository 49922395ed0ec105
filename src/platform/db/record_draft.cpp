/*
 * Draft holds a copy of one record's bytes and reads and writes its fields in place, using the
 * field layout of the work area it was made from. Name lookups go through index_of, which takes a
 * remembered position when its name still matches. desc and bytes slice raw_ by a field's offset
 * and width. Setters go through at(), which checks the field type, then leave padding and rounding
 * to the field_codec formatters. No step here touches the file.
 */
#include "platform/db/record_draft.h"

#include <utility>

#include "platform/db/field_codec.h"

namespace pelora::db {

namespace {

// Gives the word for the wrong-type error message; "?" is returned only for a value that no case
// names.
const char* type_word(FieldType t) {
  switch (t) {
    case FieldType::Character: return "text";
    case FieldType::Numeric: return "numeric";
    case FieldType::Date: return "date";
    case FieldType::Logical: return "logical";
  }
  return "?";
}

}  // namespace

// Checking the length here is what keeps every layout offset and width inside raw_ for bytes(),
// at() and set_raw().
Draft::Draft(WorkArea& area, std::string raw) : area_(&area), raw_(std::move(raw)) {
  if (!area.used() || raw_.size() != area.file()->record_length())
    throw DbError(area.table_name() + ": a record draft of the wrong length");
}

int Draft::index_of(std::string_view name) const {
  const int i = area_->field_index(name);
  if (i < 0) throw DbError(area_->table_name() + ": no field " + std::string(name));
  return i;
}

// The position is only a hint. If field 3 is named "QTY" and the caller passes ("QTY", 3), the
// result is 3 with no search; on any mismatch or out-of-range position, the lookup falls back to
// the name.
int Draft::index_of(std::string_view name, int position) const {
  const std::vector<FieldDesc>& fs = area_->fields();
  if (position >= 0 && static_cast<std::size_t>(position) < fs.size() &&
      fs[static_cast<std::size_t>(position)].name == name)
    return position;
  return index_of(name);
}

// vector::at throws std::out_of_range for a bad index, not DbError.
const FieldDesc& Draft::desc(int index) const { return area_->fields().at(static_cast<std::size_t>(index)); }

std::string_view Draft::bytes(int index) const {
  const FieldDesc& d = desc(index);
  return std::string_view(raw_).substr(static_cast<std::size_t>(d.offset), static_cast<std::size_t>(d.width));
}

double Draft::num(std::string_view name) const { return num_at(index_of(name)); }
text::Date Draft::date(std::string_view name) const { return date_at(index_of(name)); }
bool Draft::logical(std::string_view name) const { return logical_at(index_of(name)); }
double Draft::num_at(int index) const { return parse_number(bytes(index)); }
text::Date Draft::date_at(int index) const { return parse_date(bytes(index)); }
bool Draft::logical_at(int index) const { return parse_logical(bytes(index)); }

// Fails before any byte is written, so a wrong-type set leaves raw_ unchanged.
char* Draft::at(int index, FieldType type) {
  const FieldDesc& d = desc(index);
  if (d.type != type)
    throw DbError(area_->table_name() + ": field " + d.name + " is not a " + type_word(type) + " field");
  return raw_.data() + d.offset;
}

Draft& Draft::text_at(int index, std::string_view value) {
  format_text(value, at(index, FieldType::Character), desc(index).width);
  return *this;
}

Draft& Draft::num_at(int index, double value) {
  const FieldDesc& d = desc(index);
  format_number(value, at(index, FieldType::Numeric), d.width, d.decimals);
  return *this;
}

Draft& Draft::date_at(int index, text::Date value) {
  format_date(value, at(index, FieldType::Date));
  return *this;
}

Draft& Draft::logical_at(int index, bool value) {
  format_logical(value, at(index, FieldType::Logical));
  return *this;
}

// Skips the type check and formatting and copies the bytes exactly as given.
Draft& Draft::set_raw(int index, std::string_view value) {
  const FieldDesc& d = desc(index);
  if (value.size() != static_cast<std::size_t>(d.width))
    throw DbError(area_->table_name() + ": field " + d.name + ": a value of the wrong width");
  raw_.replace(static_cast<std::size_t>(d.offset), value.size(), value);
  return *this;
}

}  // namespace pelora::db

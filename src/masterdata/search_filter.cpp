/*
 * Turns the values typed on a search form into a table filter. search_value_filled decides which
 * values count. search_filter writes one condition for each counted value, naming the form
 * variable rather than the value. SearchValues holds the values at their widths and lists them
 * under their variable names, so they can be bound while the filter is in force.
 */
#include "masterdata/search_filter.h"

#include "platform/text/strings.h"

namespace pelora::masterdata {

namespace {

// Appended after every condition; the last one is cut off again using its size.
constexpr std::string_view kAnd = " .and.";
constexpr std::string_view kEmptyTag = "( )";

}  // namespace

bool search_value_filled(const SearchField& field, std::string_view value) {
  const std::string_view v = text::alltrim(value);
  // A blank value, or one belonging to a SeekOnly field, never takes part in the filter.
  if (v.empty() || field.match == Match::SeekOnly) return false;
  return field.match != Match::Tag || v != kEmptyTag;
}

std::string search_filter(std::span<const SearchField> fields, std::span<const std::string> values) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SearchField& f = fields[i];
    // Example: with X_VER_CODE "AB " and X_PLZ "12345" filled and every other value blank, the
    // filter is "alltrim(X_VER_CODE)$VER_CODE .and.X_PLZ=PLZ".
    if (!search_value_filled(f, values[i])) continue;
    switch (f.match) {
      case Match::Contains:
        out.append("alltrim(").append(f.var).append(")$").append(f.field);
        break;
      case Match::Equals:
        out.append(f.var).append("=").append(f.field);
        break;
      case Match::Exact:
        out.append(f.var).append("==").append(f.field);
        break;
      case Match::Tag:
        out.append(f.var).append("$").append(f.field);
        break;
      case Match::SeekOnly:
        break;
    }
    out.append(kAnd);
  }
  if (!out.empty()) out.resize(out.size() - kAnd.size());
  return out;
}

SearchValues::SearchValues(std::span<const SearchField> fields) : fields_(fields), values_(fields.size()) {
  blank();
}

core::VarList SearchValues::vars() {
  core::VarList v;
  for (std::size_t i = 0; i < fields_.size(); ++i) v(fields_[i].var, values_[i]);
  return v;
}

void SearchValues::blank() {
  // Each value becomes exactly its field's width in blanks, the length the form's input edits.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    values_[i].assign(static_cast<std::size_t>(fields_[i].width), ' ');
}

}  // namespace pelora::masterdata

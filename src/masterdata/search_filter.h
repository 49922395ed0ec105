#pragma once
// The search form of a master screen turned into a table filter. The
// filter text never contains what the user typed: it names the form
// variables ("alltrim(X_VER_CODE)$VER_CODE .and.X_PLZ=PLZ"), which a
// core::FilterScope keeps bound to the evaluator for as long as the filter
// is in force, so a quote, ")" or ".or." typed into a search field is only
// ever a value.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/form_vars.h"

namespace pelora::masterdata {

// How a filled search value selects records.
enum class Match : std::uint8_t {
  Contains,  // the value without surrounding blanks occurs in the field
  Equals,    // whole values equal, trailing blanks ignored
  Exact,     // whole values equal, blanks included
  Tag,       // the remark tag "(x)" occurs in the field
  SeekOnly,  // takes part only in a seek, never in the filter
};

// One input of a search form.
struct SearchField {
  std::string_view var;    // the form variable the filter names ("X_VER_CODE")
  std::string_view field;  // the table field it is compared with
  Match match = Match::Contains;
  int width = 0;            // characters of the value
  std::string_view picture;
  int row = 0, col = 0;     // where it is typed on the form
  bool folded = false;      // passes through SZ, as the names it is compared with
};

// Whether a typed value takes part in the search: not blank, and for a
// tag not the empty tag "( )" the tag picture leaves behind when its one
// character is cleared (it would otherwise select only records carrying
// that empty tag).
bool search_value_filled(const SearchField& field, std::string_view value);

// The filter text for the values typed: one condition per filled value, in
// the order of the fields, each followed by " .and." with the last one cut
// off; "" when no value is filled (every record qualifies).
// REQUIRES: values.size() == fields.size().
std::string search_filter(std::span<const SearchField> fields, std::span<const std::string> values);

// The values of one search form under their form variables' names.
class SearchValues {
 public:
  // Every value blank at its field's width.
  explicit SearchValues(std::span<const SearchField> fields);
  SearchValues(const SearchValues&) = delete;
  SearchValues& operator=(const SearchValues&) = delete;

  // Blanks every value (at its width).
  void blank();
  std::size_t size() const { return values_.size(); }
  // REQUIRES: i < size()
  std::string& value(std::size_t i) { return values_[i]; }
  const std::string& value(std::size_t i) const { return values_[i]; }
  std::span<const SearchField> fields() const { return fields_; }
  std::span<const std::string> values() const { return values_; }

  std::string filter() const { return search_filter(fields_, values_); }
  // The values by their variables' names, for the scope that binds them
  // while a filter built by filter() is in force.
  core::VarList vars();

 private:
  std::span<const SearchField> fields_;
  // Sized once and never resized: the variable list points into it.
  std::vector<std::string> values_;
};

}  // namespace pelora::masterdata

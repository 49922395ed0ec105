#pragma once
// Field<Table, Type>: one field of a known table structure as a typed
// constant. It carries the field's name, its position in the structure,
// its width and decimals, and the C++ type its values have, so that
// `area.get(f)` returns a double for a number field and `area.set(f, x)`
// accepts only a value of the field's type. Code names fields through such
// constants (core/fields.h makes them from the table catalogue), so that a
// misspelt or renamed field is a compile error rather than a DbError at
// run time.
//
// The table store itself knows nothing of catalogues: a constant is a name
// with a position hint. A work area takes the field at that position when
// the open table has a field of that name there, and looks the name up
// otherwise (a table made from an older structure), so a constant reads
// and writes exactly what its name does.

#include <string_view>

#include "platform/text/date.h"

namespace pelora::db {

// Type is the field type letter: 'C' text, 'N' number, 'D' date, 'L' logical.
// Table is a tag type naming the structure the field belongs to; constants
// of different tables are different types.
template <class Table, char Type>
struct Field {
  static_assert(Type == 'C' || Type == 'N' || Type == 'D' || Type == 'L', "unknown field type");
  using table = Table;
  static constexpr char type = Type;

  std::string_view name;  // upper case, as stored in the table header
  int index = -1;         // position in the table's structure, from 0
  int width = 0;
  int decimals = 0;
};

// The C++ type of a field's values as a program keeps them.
template <char Type> struct FieldValue;
template <> struct FieldValue<'C'> { using type = std::string_view; };
template <> struct FieldValue<'N'> { using type = double; };
template <> struct FieldValue<'D'> { using type = text::Date; };
template <> struct FieldValue<'L'> { using type = bool; };

}  // namespace pelora::db

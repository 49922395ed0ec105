#pragma once
// Converting field values to and from their bytes in a record: texts padded
// with blanks, numbers right-aligned with their decimals, dates as
// "yyyymmdd" (eight blanks when empty), logicals as "T"/"F".
//
// A number too wide for its field is stored as asterisks, as the language
// does, and an asterisk field reads back as 0. Callers that must not lose a
// value check fits_number() first.

#include <cstdint>
#include <string_view>

#include "platform/db/dbf_header.h"
#include "platform/text/date.h"

namespace pelora::db {

// Reading. `raw` is the field's bytes (exactly its width).
double parse_number(std::string_view raw);
// A number field with up to two decimals in cents, read straight from its
// digits (no detour through a double, which costs more than the sums of a
// year's lines); any other form takes parse_number and is rounded to the
// cent, half away from zero.
std::int64_t parse_cents(std::string_view raw);
text::Date parse_date(std::string_view raw);
bool parse_logical(std::string_view raw);

// Writing into `out`, which is exactly `width` bytes.
// Texts longer than the width are cut, shorter ones padded with blanks.
void format_text(std::string_view value, char* out, int width);
// Rounded half away from zero to `decimals`, right-aligned; asterisks when it
// does not fit (or is not a finite number).
void format_number(double value, char* out, int width, int decimals);
// True when format_number would store the value without asterisks.
bool fits_number(double value, int width, int decimals);
// REQUIRES: out holds 8 bytes.
void format_date(text::Date value, char* out);
// REQUIRES: out holds 1 byte.
void format_logical(bool value, char* out);

}  // namespace pelora::db

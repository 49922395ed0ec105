#pragma once
// Printed amounts that always show their value. A number picture such as
// "9,999,999.99" turns a value too large for it into asterisks; a total on
// a printout must never do that, however large the office's year gets.
//
// amount_column() chooses the picture a column of amounts is printed with:
// wider where the line leaves room, so the amounts stay aligned; without
// thousands separators where it does not. amount_text() lays out one value
// and, should the value still not fit, falls back to fewer separators and
// then to a text as wide as the value needs.
//
// The pictures meant here are plain number templates: digit positions "9",
// optional thousands separators ",", a decimal point (no "@" functions).

#include <span>
#include <string>
#include <string_view>

namespace pelora::text {

// Whether `x` shows in `picture` without asterisks.
bool amount_fits(double x, std::string_view picture);

// The picture of a column that is to hold every one of `values`:
// - `picture` itself when they all fit it;
// - else the same picture with more integer positions in front (its
//   thousands separators continued when it has them), the narrowest that
//   holds them all, when that is at most `room` characters wide;
// - else, without thousands separators, the narrowest such picture at
//   least as wide as `picture` that holds them all, even when it is wider
//   than `room` (a value is never replaced by asterisks).
// REQUIRES: `picture` is a number template as described above.
std::string amount_column(std::string_view picture, std::span<const double> values, int room);

// `x` laid out in `picture`; when it does not fit: without thousands
// separators in the same width when that holds it, else as many
// characters as the value needs. Never asterisks for a finite value.
std::string amount_text(double x, std::string_view picture);

// Where an amount text `width` characters wide starts on its row when its
// column's picture, `picture_width` wide, starts at `col`: right-aligned
// where the picture ends. `used` is the first column after what the row
// already shows (0: nothing). A text that would start before `used`, or
// right at it while wider than its picture or after an amount that had to
// move right (`after_moved`), starts one blank after it instead: a wide
// amount takes the blanks before its column and, past them, reaches
// beyond the column's end, so the rest of its row moves right.
int amount_start(int col, int picture_width, int width, int used, bool after_moved = false);

}  // namespace pelora::text

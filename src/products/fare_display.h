#pragma once
// The fare display of booking entry: FLGPRSX shows the fare the price step
// found with its seven classes, KAT lets the user point at one class with
// an arrow, and PRS_KAT (fare_class.h) takes it into the caller's values.
// The wide fare box is also the layout of the fare form of the fare screen,
// so both draw from fare_form_places().

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/work_area.h"
#include "products/fare_class.h"
#include "products/products.h"

namespace pelora::products {

// The wide fare box: rows 6-20, columns 3-76; the narrow fare-basis box:
// rows 8-20, columns 55-76. Class Kn stands on row 10 + n in both.
inline constexpr int kFareBoxTop = 6, kFareBoxLeft = 3, kFareBoxBottom = 20, kFareBoxRight = 76;
inline constexpr int kNarrowBoxTop = 8, kNarrowBoxLeft = 55;
inline constexpr int kFirstClassRow = 11;
inline constexpr int kArrowCol = 75;

// Where one value of a fare stands in the wide box.
struct FarePlace {
  int row, col;
  std::string field;
  std::string_view picture;
};

// The 63 values in input order: operator, from, to, first and last day,
// per class the six prices, designator and fare basis, remark, currency.
const std::vector<FarePlace>& fare_form_places();

// The fixed lines of the wide box, top to bottom from row 7. The display
// speaks the station's language ("DE", "NL"); the fare screen's entry form
// is German and words its first line slightly differently for a new fare.
enum class FareBoxUse { Display, EditFare, NewFare };
std::vector<std::string> fare_box_lines(FareBoxUse use, std::string_view lang = "DE");

// FLGPRSX, the display itself, is declared in products.h.

// The arrow at column 75 of rows 11-17, starting on K1. Enter takes the
// class under it; Esc blanks designator and both fare bases and keeps the
// list price. Returns the class taken (1-7), 0 after Esc.
int KAT(core::Station& st, const Fare& fare, FareChoice& x);

}  // namespace pelora::products

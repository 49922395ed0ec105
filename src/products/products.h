#pragma once
// Products: what other subsystems call: the flight chooser, the fare
// display with class choice, the seat rule of dated flights and agency
// allotments, and the season finder of the hotel price sheet.
//
// Routines whose screens are not built yet show the not-available message
// and choose nothing; the rules without a screen throw core::NotBuilt.

#include <string_view>

#include "core/station.h"
#include "products/fare_display.h"
#include "platform/text/date.h"

namespace pelora::products {

// Fixed work areas of the product tables.
inline constexpr int kAreaFLGKONTG = 30, kAreaFLGKONT = 31, kAreaFLGKONTA = 32;

// The column the chooser shows: expression text, heading and picture (the
// original's X_FELD, X_KOPF, X_PICT).
struct ChooserColumn {
  std::string_view expression;
  std::string_view heading;
  std::string_view picture;
};

// Flight chooser. The caller selects the area holding FLGKONT (31) or
// FLGKONTA (32) with its index, sets its filter and positions the record.
// Shows the grid and restores the screen region and colours it used.
// True when a record was chosen with Enter: the area then stands on it
// (the caller applies FLG_BEM and its seat rules); false after Esc.
bool FLG_LST(core::Station& st, const ChooserColumn& column);

// Fare display and class choice (FLGPRSX, KAT) over the booking's
// FareChoiceVars: products/fare_display.h, included above.

// ---- Seat rule -------------------------------------------------------------------

// Seat counters of one dated flight or agency allotment.
struct Seats {
  int KONT_G = 0;  // total
  int KONT_R = 0;  // left
};

// Whether a line takes a seat at all: not an infant ("INF") and not
// cancelled or marked for deletion.
bool takes_seat(std::string_view sex, std::string_view bemerkung);

// Season letter ("S", "A" to "I", or blank) of the current record of the
// hotel price sheet for a date: the seasons are tried in the order S, A..I,
// the first whose periods contain the date wins.
char H_SAISON(core::Station& st, text::Date date);

}  // namespace pelora::products

#pragma once
// The flight-series screen "Fluege (Gesamt)" (FLGKONTG): the series table
// with its filter box and grid, where a new series is expanded at once into
// its dated flights and changes of a series are carried to the dated
// flights of a chosen date range; removal of marked series with their
// dated flights, the physical sort of the table and the printout.

#include <string>

#include "core/form_vars.h"
#include "core/station.h"
#include "platform/text/date.h"
#include "platform/ui/browse.h"
#include "products/flight_series.h"

namespace pelora::products {

// The form values the filter box and the new-series form share: after the
// list was opened the new-series form starts with the filter's airline,
// number, from, to and weekday; Alt+F6 puts the current series into them.
struct SeriesVars {
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_VIA = std::string(3, ' ');
  std::string X_FLG_TAG = std::string(2, ' ');
  double X_ABFLUG = 0;
  double X_ANKUNFT = 0;
  text::Date X_G_DAT_V;
  text::Date X_G_DAT_B;
  double X_KONT_G = 0;
  std::string X_KLASSE = std::string(1, ' ');
  std::string X_BEMERKUNG = std::string(8, ' ');
  // The values are what a refused new series held: saved at the next F6
  // even when nothing more is typed.
  bool kept_after_refusal = false;

  void describe(core::VarList& v);
  FlightSeries series() const;
  static SeriesVars of(const FlightSeries& s);
};

// The filter the filter box puts on the series: one equality per filled
// value of airline, number, from, to and weekday, naming the variables
// (never the typed text); "" when none is filled.
std::string series_filter(SeriesVars& x);

// The screen (menu entry "Fluege (Gesamt)").
void FLGKONTG(core::Station& st);

}  // namespace pelora::products

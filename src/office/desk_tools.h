#pragma once
// The desk tools that pop up over any screen: the calendar (F2 and the
// date item of the main bar), the calculator (Alt+F2) and the system
// information (the main bar's "*"), which leads with Ctrl+Enter to the raw
// table browser. Each puts back the screen region, colours and cursor it
// used; unbinding its own hot key while open is the hot key's business.
// The rules are plain functions so they can be tested without a screen.

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"

namespace pelora::office {

// ---- Calendar ---------------------------------------------------------------------------

// Days of a month of the Gregorian calendar (February 29 in leap years).
int days_in_month(int year, int month);

// Where the calendar writes each day of a month: the first day in the
// column of its weekday (Monday 56 ... Sunday 74) on row 9, each next day
// three columns on, a new row at column 56 after Sunday.
struct CalendarDay {
  int row = 0, col = 0, day = 0;
};
std::vector<CalendarDay> month_layout(int year, int month);

// The month name as the calendar shows it.
std::string_view calendar_month_name(int month);

void KALENDER(core::Station& st);

// ---- Calculator -------------------------------------------------------------------------

// One step of the calculator: `op` is blank on the first step, then one of
// "+", "-", "*", "/" or "C". Division only by a number above 0 (otherwise
// the result stays); "C" clears the result.
double calculator_step(double result, char op, double number);

void RECHNER(core::Station& st);

// ---- System information and raw table browser ------------------------------------------

// The lines of the information box in the station's language (labels and
// values), as drawn from column 12 and 32.
struct InfoLine {
  std::string label, value;
};
std::vector<InfoLine> info_lines(const core::Station& st);

void INFO(core::Station& st);

// Whether a typed table name may be opened by the raw table browser: one
// to eight letters, digits or "_".
bool plain_table_name(std::string_view name);

// Fields the raw table browser shows masked and never edits: the stored
// user and supervisor codes and the sealed mail password.
bool masked_field(std::string_view field_name);

// The raw table browser (after Ctrl+Enter in INFO): only for a supervisor
// who gives the supervisor code; tables of the data directory by plain name.
void raw_table_browser(core::Station& st);

}  // namespace pelora::office

#pragma once
// Pieces the open-items and accounting-list screens share: the
// direct-collection question, the browse keys every one of them has, the
// print dialog's questions, and the printed columns of a passenger line.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/output_request.h"
#include "core/report_frame.h"
#include "core/reports.h"
#include "core/screens.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "settlements/calculation.h"

namespace pelora::settlements::lists {

// "Direktinkasso (J/N/X) ?:" until the answer is J, N, X or blank; the
// answer, upper case, one character.
std::string ask_direct(core::Station& st);

// The raw cell edit (named right), F6 counts and F7 totals of a side over
// the browsed copy; each goes back to the browse's line.
void common_keys(core::Station& st, core::BrowseKeys& keys, db::WorkArea& copy, Side totals_side);

// The answers of a print dialog.
struct PrintAnswers {
  std::string AD, KD, FN = "N", NB = "B", MR = "M";
  double AC = 1;
};
// A question of the print dialog: label, variable, picture, allowed letters
// (empty: any).
struct Question {
  std::string_view label;
  std::string* var;
  std::string_view letters;
};
// The dialog box with its questions (row by row from top + 1; an empty
// label is a dashed line) and the copies question after the letterhead
// one; false after Esc. For screen, fax, e-mail and PDF the letterhead is
// always printed and one copy made. `footnote_label` replaces the agency
// statements' footnote question where a screen words it differently.
bool print_dialog(core::Station& st, int top, int bottom, PrintAnswers& a, bool with_email, bool with_footnote,
                  bool with_amounts, std::string_view footnote_label = {});

// Runs `report` through the output dispatcher under `name` with the
// answers as the output request (fax number and recipient blank, so they
// are asked); `fax_drop` names the fax drop file when it is not the
// user's own.
void dispatch(core::Station& st, std::string_view name, const PrintAnswers& a, const core::ReportFunction& report,
              std::string fax_drop = {});

// The column of the input behind `label` in a filter row written as it
// stands from column `from`, placeholders and all: the field covers the
// placeholder that follows the label. A label the row does not have stops
// the build where the form is a constant table.
constexpr int after_label(std::string_view row, std::string_view label, int from = 2) {
  const std::size_t at = row.find(label);
  if (at == std::string_view::npos) throw std::out_of_range("no such label in the form row");
  return from + static_cast<int>(at + label.size());
}

// `s` padded on the left so that it ends just before column `end`.
std::string right(std::string_view s, int end);

// A flight leg of the line ('H' outbound, 'R' return): the airline code
// (code_col < 0: none), the route (from and to joined by a hyphen) and the
// date; without a date its remark in the date's place, or "VOID" when
// route and remark are both empty.
void print_leg(print::PrintJob& job, int row, db::WorkArea& a, char leg, int code_col, int route_col, int date_col);

// The same leg as the cells of a column table: each is empty where
// print_leg() prints nothing.
struct LegCells {
  core::Cell code, route, date;
};
LegCells leg_cells(db::WorkArea& a, char leg);

// Name and first name joined by ", ", cut or padded to `width`.
std::string name_of(db::WorkArea& a, std::size_t width);

// The settlement line of the current record.
Line line_of(db::WorkArea& a);

}  // namespace pelora::settlements::lists

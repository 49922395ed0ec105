#pragma once
// The frame the product lists print in (price lists, flight series): the
// e-mail subject and addressing, the letterhead, the spaced-out title with
// its underline, the column heading repeated on every printer page, one
// line per record the grid shows, the closing line, and the fax hand-over.
// Each list gives its texts and how one record's line is printed.

#include <functional>
#include <optional>
#include <string_view>

#include "core/output_request.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"

namespace pelora::products {

// When a list prints the company letterhead.
enum class LetterheadRule {
  Always,                // every destination, whatever the answer
  AnsweredOrNotPrinter,  // the answer "J", or any destination but the printer
};

struct ListFrame {
  std::string_view subject;  // e-mail subject
  LetterheadRule letterhead;
  std::string_view title;      // printed six rows down, then a dashed line of its length
  std::string_view heading;    // column heading, three rows further down
  std::string_view underline;  // the line under it
  // Printer and fax: the title is printed at 10 characters per inch with a
  // margin of 4; heading and lines at this pitch and margin.
  int pitch = 10;
  int margin = 4;
  int closing_width = 0;  // "-" of the closing line
};

// Prints the visible records of `area` in its current order, one call of
// `line` each with the printer row to print on; on printer and fax a page
// that passes row 57 is followed by a new sheet and the heading again. The
// area is put back on the record it was on.
void print_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListFrame& frame,
                db::WorkArea& area, const std::function<void(int row)>& line);

// Asks the destination ("(A)nzeigen / (D)rucken / (F)axen / (E)mail /
// (P)DF ?", default "D") and then `letterhead_question` (default P_KD);
// the request of one copy with fax number and e-mail address blank.
// nullopt after Esc or an unknown destination (the letterhead is then not
// asked).
std::optional<core::OutputRequest> ask_list_destination(core::Station& st, std::string_view letterhead_question);

// The F9 of the product grids: asks the destination ("(A)nzeigen /
// (D)rucken / (F)axen / (E)mail / (P)DF ?", default "D") and "Kopf drucken
// ?" (default P_KD), then hands the report `report` to the output
// dispatcher for one copy with empty fax number and e-mail address. Esc or
// an unknown destination prints nothing. The area's record is put back.
void print_product_list(core::Station& st, db::WorkArea& area, std::string_view report);

}  // namespace pelora::products

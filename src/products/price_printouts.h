#pragma once
// The printouts of the three flight price tables (FLGPRS_D, FLGTAX_D,
// FLGZUS_D): one layout description per table over one report routine.
// Each lists the records the table's grid shows (its filter), in table
// order, one line per record with the key and a few amounts.

#include <span>
#include <string_view>

#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "products/list_printout.h"

namespace pelora::products {

// One amount column of a price list.
struct PrintAmount {
  std::string_view field;
  int col;
  std::string_view picture;
};

struct PriceListLayout {
  int area;                     // work area of the table (with the grid's filter)
  std::string_view subject;     // e-mail subject
  LetterheadRule letterhead;
  std::string_view title;       // spaced-out title and its underline
  std::string_view heading;     // column heading
  std::string_view underline;   // the line under it
  std::span<const PrintAmount> amounts;
  int closing_width;            // "-" of the closing line
};

const PriceListLayout& fare_list_layout();
const PriceListLayout& tax_list_layout();
const PriceListLayout& surcharge_list_layout();

// The report routine all three run.
void print_price_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const PriceListLayout& layout);

// The report functions by the names the output dispatcher knows.
void FLGPRS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);
void FLGTAX_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);
void FLGZUS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

}  // namespace pelora::products

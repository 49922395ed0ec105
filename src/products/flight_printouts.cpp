/*
 * Prints two lists: the dated flights and the agency allotments. Each report function takes its
 * table's area and a column table of fixed start columns and print pictures, then hands
 * `print_list` a callback that prints the current record's cells at the given row. `flight_cells`
 * builds the ten flight cells both lists share. The allotment list puts the agency code in front
 * of them.
 */
#include "products/flight_printouts.h"

#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/report_frame.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/list_printout.h"

namespace pelora::products {

namespace {

const ListFrame kFlightList{
    "Flug-Kontingente / (Fluege Einzeln)",
    LetterheadRule::Always,
    "F L U G - K O N T I N G E N T E  [Fluege (Einzeln)]",
    "FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R",
    "------- --- ---- --- ------- ------ ------- ----------- ------ ------",
    10,
    4,
    69};

const ListFrame kAllotmentList{
    "Agentur-Kontingente",
    LetterheadRule::AnsweredOrNotPrinter,
    "A G E N T U R - K O N T I N G E N T E",
    "AGT-CODE FLUG-NR VON NACH VIA TAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R",
    "-------- ------- --- ---- --- --- ------ ------- ----------- ------ ------",
    10,
    4,
    74};

// The flight cells both lists print, from the airline on, after `cells`,
// from a dated flight or an allotment (`Table`: both have these fields).
template <class Table>
std::vector<core::Cell> flight_cells(db::WorkArea& a, std::vector<core::Cell> cells = {}) {
  using core::typed_field;
  // Ten cells follow whatever the caller passed in, so reserving ten more avoids a regrowth.
  cells.reserve(cells.size() + 10);
  // Airline code and number go into one cell with no blank between them, under the single FLUG-NR
  // heading; for example "LH" and "1234" print as "LH1234".
  cells.emplace_back(std::string(a.get(typed_field<Table, "FLG_CODE">)) +
                     std::string(a.get(typed_field<Table, "FLG_NR">)));
  cells.emplace_back(std::string(a.get(typed_field<Table, "VON">)));
  cells.emplace_back(std::string(a.get(typed_field<Table, "NACH">)));
  cells.emplace_back(std::string(a.get(typed_field<Table, "VIA">)));
  cells.emplace_back(std::string(a.get(typed_field<Table, "FLG_TAG">)));
  cells.emplace_back(a.get(typed_field<Table, "ABFLUG">));
  cells.emplace_back(a.get(typed_field<Table, "ANKUNFT">));
  // Only the date is turned into text here; times and seats stay values, so the column table's
  // "99.99" and "9999" pictures format them.
  cells.emplace_back(text::to_dtoc(a.get(typed_field<Table, "G_DAT">)));
  cells.emplace_back(a.get(typed_field<Table, "KONT_G">));
  cells.emplace_back(a.get(typed_field<Table, "KONT_R">));
  return cells;
}

}  // namespace

void FLGKONT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAreaFLGKONT);
  // Ten columns for the ten cells of `flight_cells`; the count and order must stay in step with it
  // and with the heading line.
  const core::ColumnTable columns(
      {{0}, {8}, {12}, {17}, {24}, {30, "99.99"}, {37, "99.99"}, {46}, {58, "9999"}, {65, "9999"}});
  print_list(st, job, req, kFlightList, a,
             [&](int row) { columns.print(job, row, flight_cells<core::FlgkontTable>(a)); });
}

void FLGKONTA_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAreaFLGKONTA);
  // Eleven columns: the agency code at 0, then the same ten flight cells, moved right to fit the
  // wider heading.
  const core::ColumnTable columns(
      {{0}, {11}, {19}, {23}, {28}, {33}, {37, "99.99"}, {44, "99.99"}, {53}, {65, "9999"}, {72, "9999"}});
  print_list(st, job, req, kAllotmentList, a, [&](int row) {
    // The agency cell is built first and moved in, so it comes before the flight cells in the
    // printed row.
    std::vector<core::Cell> agency;
    agency.emplace_back(std::string(a.get(core::flgkonta::AGT_CODE)));
    columns.print(job, row, flight_cells<core::FlgkontaTable>(a, std::move(agency)));
  });
}

}  // namespace pelora::products

/*
 * Describes the three flight price lists as data and prints any of them through print_list. Each
 * layout names the table's area, the texts, the amount columns with their print column and
 * picture, and the width of the closing line. print_price_list builds a column table from four
 * fixed key columns followed by the layout's amounts, and prints one row per record the area
 * shows. FLGPRS_D, FLGTAX_D and FLGZUS_D each run it with their own layout.
 */
#include "products/price_printouts.h"

#include <vector>

#include "core/report_frame.h"
#include "platform/text/date.h"
#include "products/products.h"

namespace pelora::products {
namespace {

// Only the six amounts of fare class 1 are printed, at columns 41 to 86 in steps of 9.
constexpr PrintAmount kFareAmounts[] = {
    {"K1_ERW_RT", 41, "999.99"}, {"K1_ERW_OW", 50, "999.99"}, {"K1_CHD_RT", 59, "999.99"},
    {"K1_CHD_OW", 68, "999.99"}, {"K1_INF_RT", 77, "999.99"}, {"K1_INF_OW", 86, "999.99"},
};
// Same start column and step as the fares, with one more digit in the picture.
constexpr PrintAmount kTaxAmounts[] = {
    {"TAX_1", 41, "9999.99"}, {"TAX_2", 50, "9999.99"}, {"TAX_3", 59, "9999.99"}};
// The service fees are not printed.
constexpr PrintAmount kSurchargeAmounts[] = {
    {"ZUSCHLAG_1", 44, "9999.99"}, {"ZUSCHLAG_2", 57, "9999.99"}, {"ZUSCHLAG_3", 70, "9999.99"}};

// The fields follow PriceListLayout's order: area, subject, letterhead rule, title, heading,
// underline, amounts, closing width.
const PriceListLayout kFareList{
    kFareArea,
    "Flug-Preise",
    LetterheadRule::Always,
    "F L U G P R E I S E",
    "VER.-CODE  VON  NACH  Gueltig (von-bis)  ERW-RT   ERW-OW   CHD-RT   CHD-OW   INF-RT   INF-OW",
    "---------  ---  ----  -----------------  -------  -------  -------  -------  -------  -------",
    kFareAmounts,
    93};
const PriceListLayout kTaxList{
    kTaxArea,
    "Flughafengebuehren",
    LetterheadRule::Always,
    "F L U G H A F E N G E B U E H R E N",
    "VER.-CODE  VON  NACH  Gueltig (von-bis)    TAX-H    TAX-R   TAX-HR",
    "---------  ---  ----  -----------------  -------  -------  -------",
    kTaxAmounts,
    66};
// Unlike the fare and tax lists, the surcharge list prints the letterhead only when the answer
// asks for it or the output is not the printer.
const PriceListLayout kSurchargeList{
    kSurchargeArea,
    "Flugzuschlaege",
    LetterheadRule::AnsweredOrNotPrinter,
    "F L U G Z U S C H L A E G E",
    "VER.-CODE  VON  NACH  Gueltig (von-bis)  FLUG-ZUSCHL. FEST-ZUSCHL. BS-ZUSCHL.  ",
    "---------  ---  ----  -----------------  ------------ ------------ ----------",
    kSurchargeAmounts,
    79};

}  // namespace

// These return the same objects the three report functions pass to print_price_list.
const PriceListLayout& fare_list_layout() { return kFareList; }
const PriceListLayout& tax_list_layout() { return kTaxList; }
const PriceListLayout& surcharge_list_layout() { return kSurchargeList; }

void print_price_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const PriceListLayout& l) {
  // Heading and lines always print at pitch 17 with margin 6, whatever the ListFrame defaults are;
  // print_list still prints the title at 10/4.
  const ListFrame frame{l.subject, l.letterhead, l.title, l.heading, l.underline, 17, 6,
                        l.closing_width};
  db::WorkArea& a = st.areas.area(l.area);
  // The field references are looked up once, before the record loop starts.
  const db::FieldRef ver = a.field("VER_CODE"), von = a.field("VON"), nach = a.field("NACH"),
                     from = a.field("G_DAT_V"), to = a.field("G_DAT_B");
  // The key columns 3, 11, 17 and 22 have no picture. The validity is one text cell starting at
  // column 22.
  std::vector<core::Column> columns = {{3}, {11}, {17}, {22}};
  std::vector<db::FieldRef> amounts;
  for (const PrintAmount& p : l.amounts) {
    columns.push_back({p.col, p.picture});
    amounts.push_back(a.field(p.field));
  }
  const core::ColumnTable table(std::move(columns));
  // The line printer captures the area, the field references and the table by reference. It runs
  // only inside print_list, while they still exist.
  print_list(st, job, req, frame, a, [&](int row) {
    std::vector<core::Cell> cells = {std::string(a.text(ver)), std::string(a.text(von)), std::string(a.text(nach)),
                                     text::to_dtoc(a.date(from)) + "-" + text::to_dtoc(a.date(to))};
    // The amounts are appended in the layout's order, so the cells line up with the columns pushed
    // in the loop above.
    for (const db::FieldRef& f : amounts) cells.emplace_back(a.num(f));
    table.print(job, row, cells);
  });
}

void FLGPRS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  print_price_list(st, job, req, kFareList);
}
void FLGTAX_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  print_price_list(st, job, req, kTaxList);
}
void FLGZUS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  print_price_list(st, job, req, kSurchargeList);
}

}  // namespace pelora::products

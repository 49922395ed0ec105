#include "products/price_printouts.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/letterhead.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"
#include "products/fare_lookup.h"

namespace pelora::products {
namespace {

using print::Destination;

// Printer and fax pages hold records up to this row; the heading starts the next.
constexpr int kLastRow = 57;

constexpr PrintAmount kFareAmounts[] = {
    {"K1_ERW_RT", 41, "999.99"}, {"K1_ERW_OW", 50, "999.99"}, {"K1_CHD_RT", 59, "999.99"},
    {"K1_CHD_OW", 68, "999.99"}, {"K1_INF_RT", 77, "999.99"}, {"K1_INF_OW", 86, "999.99"},
};
constexpr PrintAmount kTaxAmounts[] = {
    {"TAX_1", 41, "9999.99"}, {"TAX_2", 50, "9999.99"}, {"TAX_3", 59, "9999.99"}};
// The service fees are not printed.
constexpr PrintAmount kSurchargeAmounts[] = {
    {"ZUSCHLAG_1", 44, "9999.99"}, {"ZUSCHLAG_2", 57, "9999.99"}, {"ZUSCHLAG_3", 70, "9999.99"}};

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
const PriceListLayout kSurchargeList{
    kSurchargeArea,
    "Flugzuschlaege",
    LetterheadRule::AnsweredOrNotPrinter,
    "F L U G Z U S C H L A E G E",
    "VER.-CODE  VON  NACH  Gueltig (von-bis)  FLUG-ZUSCHL. FEST-ZUSCHL. BS-ZUSCHL.  ",
    "---------  ---  ----  -----------------  ------------ ------------ ----------",
    kSurchargeAmounts,
    79};

void print_heading(print::PrintJob& job, const PriceListLayout& l, int row) {
  job.at(row, 0, l.heading);
  job.at(job.row() + 1, 0, l.underline);
}

}  // namespace

const PriceListLayout& fare_list_layout() { return kFareList; }
const PriceListLayout& tax_list_layout() { return kTaxList; }
const PriceListLayout& surcharge_list_layout() { return kSurchargeList; }

void print_price_list(core::Station& st, print::PrintJob& job, const PriceListLayout& l) {
  const Destination dest = job.destination();
  const bool paper = job.codes_enabled();  // printer or fax: pitch, margin, pages
  if (dest == Destination::Email) {
    st.g.E_EML_SB = std::string(l.subject);
    core::PLR_EML(st, job);
  }
  const bool letterhead = l.letterhead == LetterheadRule::Always ||
                          text::alltrim(st.g.KD) == "J" || dest != Destination::Printer;
  if (letterhead) core::KOPF(st, job);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(4);
  }
  job.at(job.row() + 6, 0, l.title);
  job.at(job.row() + 1, 0, std::string(l.title.size(), '-'));
  if (paper) {
    core::CPI(st, job, 17);
    job.set_margin(6);
  }
  print_heading(job, l, job.row() + 3);

  db::WorkArea& a = st.areas.area(l.area);
  const db::FieldRef ver = a.field("VER_CODE"), von = a.field("VON"), nach = a.field("NACH"),
                     from = a.field("G_DAT_V"), to = a.field("G_DAT_B");
  std::vector<db::FieldRef> amounts;
  for (const PrintAmount& p : l.amounts) amounts.push_back(a.field(p.field));
  const std::uint32_t kept = a.recno();
  a.go_top();
  while (!a.eof()) {
    if (paper && job.row() >= kLastRow) {
      core::PRTP(st);
      job.eject();
      print_heading(job, l, 1);
    }
    const int row = job.row() + 1;
    job.at(row, 3, a.text(ver));
    job.at(row, 11, a.text(von));
    job.at(row, 17, a.text(nach));
    job.at(row, 22, text::to_dtoc(a.date(from)) + "-" + text::to_dtoc(a.date(to)));
    for (std::size_t i = 0; i < amounts.size(); ++i)
      job.at(row, l.amounts[i].col, a.num(amounts[i]), l.amounts[i].picture);
    a.skip();
  }
  if (kept > 0) a.go_to(kept);  // the grid goes on where it was
  job.at(job.row() + 1, 0, std::string(static_cast<std::size_t>(l.closing_width), '-'));
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(0);
    job.eject();
  }
  if (dest == Destination::Fax && std::atoi(st.g.P_FAXM.c_str()) > 0) core::PLR_FAX(st, job);
}

void FLGPRS_D(core::Station& st, print::PrintJob& job) { print_price_list(st, job, kFareList); }
void FLGTAX_D(core::Station& st, print::PrintJob& job) { print_price_list(st, job, kTaxList); }
void FLGZUS_D(core::Station& st, print::PrintJob& job) { print_price_list(st, job, kSurchargeList); }

void register_price_reports(core::ReportRegistry& reports) {
  reports.add("FLGPRS_D", FLGPRS_D);
  reports.add("FLGTAX_D", FLGTAX_D);
  reports.add("FLGZUS_D", FLGZUS_D);
}

}  // namespace pelora::products

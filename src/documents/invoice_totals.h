#pragma once
// The invoice totals of a booking: what each line adds (RECH_BER) and what
// follows from the sums (commission VAT, travel total, invoice amount).
// Plain data in, plain data out; the document run and the printout read
// the lines and show or print the result.

#include <string>
#include <vector>

#include "platform/db/work_area.h"
#include "platform/text/money.h"

namespace pelora::documents {

// Whom the invoice is addressed to (AK): the customer or the booking agency.
enum class Addressee : char { Customer = 'K', Agency = 'A' };

// The fields of a passenger line the totals read.
struct InvoiceLine {
  char BCH_ART = ' ';
  std::string SEX;
  double LST_PRS = 0, TAX_1 = 0, TAX_2 = 0, TAX_3 = 0;
  double ZUSCHLAG[5] = {0, 0, 0, 0, 0};  // ZUSCHLAG, ZUSCHLAG_2 .. ZUSCHLAG_5
  double SG_OW = 0, SG_RT = 0, PTA_GEB = 0;
  double VERS_PRS[3] = {0, 0, 0};
  double RABATT = 0, STORNO_GEB = 0, TRANS_PRS = 0, UMBCH_GEB = 0;
  double TOUR_PRS_1 = 0, TOUR_PRS_2 = 0, MW_PRS = 0, BJ_PRS = 0;
  double STX_GEB = 0;  // cancellation fee the printout sets per line; 0 otherwise
  // Commission of each party: mode "F"/"P", on taxes, on surcharges, VAT flag,
  // rate and stored amount.
  std::string AGT_F_P, AGT_TP, AGT_ZP, AGT_MW;
  double AGT_PROV = 0, AGT_PROVX = 0;
  std::string F_P, VER_TP, VER_ZP, VER_MW;
  double VER_PROV = 0, VER_PROVX = 0;
  double MWST = 0;
};

// Reads the current record of a passenger list (or a copy of its structure).
InvoiceLine invoice_line_of(db::WorkArea& area);

// Sums in the program's money type: exact until close_totals() rounds
// each once to the cent.
struct InvoiceTotals {
  text::Money LST_PRS_GES, TAX_GES, ZUSCHLAG_GES;
  text::Money ZUSCHL_GES[5];  // ZUSCHL1_GES .. ZUSCHL5_GES
  text::Money SG_GES, PTA_GEB_GES, VERSICH_GES, RABATT_GES;
  text::Money UB_GEB_GES, ST_GEB_GES, TR_GEB_GES;
  text::Money TOURP1_GES, TOURP2_GES, MW_PRS_GES, BJ_PRS_GES;
  text::Money STX_GEB_GES;
  text::Money AGT_PROV_GES, AGT_MWST_GES, VER_PROV_GES, VER_MWST_GES;
  text::Money RS_PRS_GES;
  text::Money X_BETRAG;  // the invoice amount
};

// Adds one line. `kind` is the booking's kind (its first line's BCH_ART):
// tours, rental car and boat are summed only for kinds "C" and "B" (the
// package price of "P" and "H" holds them already).
void RECH_BER(InvoiceTotals& t, const InvoiceLine& line, char kind, Addressee ak);

// After the lines: the commission VAT at the booking's rate with the
// booking's VAT flags (`first` is the booking's first line), the travel
// total and the invoice amount. Every total is rounded to cents.
void close_totals(InvoiceTotals& t, const InvoiceLine& first, char kind, Addressee ak);

// The invoice amount over the sums (commission and its VAT as summed for
// the addressee): list prices, taxes, surcharges, service and rebooking
// fees, cancellation fee, transfer and PTA fee, less discount, commission
// and its VAT, plus the insurance; for kinds "C" and "B" also the tours,
// rental car and boat. It is the one amount of an invoice: the record
// stores it, the invoice screen and the payment take it, and the printed
// invoice, reminder and dunning letter show it as "GESAMT =".
text::Money invoice_amount(const InvoiceTotals& t, char kind);

// The whole computation over a booking's lines (empty: all zero).
InvoiceTotals invoice_totals(const std::vector<InvoiceLine>& lines, Addressee ak);

}  // namespace pelora::documents

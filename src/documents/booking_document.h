#pragma once
// The booking document printout RECH_D: invoices and confirmations to the
// customer or the agency, the cancellation invoice, the travel, hotel and
// flight registrations, reminders, dunning letters and the ticket order.
// The documents entry (rech.cpp) hands it what the run decided; the rules
// of its blocks (title, info block, totals, deposits) are plain functions
// here so that they can be tested by themselves.

#include <string>
#include <vector>

#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "documents/documents.h"
#include "documents/invoice_totals.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"

namespace pelora::documents {

// Menu items of the documents menu that RECH_D prints.
namespace item {
inline constexpr int kCustomerInvoice = 2;
inline constexpr int kAgencyInvoice = 3;
inline constexpr int kCancellationInvoice = 4;
inline constexpr int kCustomerRegistration = 5;
inline constexpr int kOperatorRegistration = 6;
inline constexpr int kHotelRegistration = 7;
inline constexpr int kReminder = 9;
inline constexpr int kDunning = 10;
inline constexpr int kDunningCancelled = 11;
inline constexpr int kTicketOrder = 12;
inline constexpr int kFlightRegistration = 13;
}  // namespace item

// What the documents entry decided for one printout.
struct DocumentRequest {
  int X_MENU = item::kCustomerInvoice;
  std::string RA = "Kunden-Rechnung";  // title text of the chosen document (e-mail subject)
  std::string RB = "R";                // "R" invoice, "S" cancellation invoice, "RA" registration
  char AK = 'K';                       // 'K' customer, 'A' agency, 'V' operator/hotel side
  char R_B = 'X';                      // 'R' invoice, 'B' confirmation, 'X' both
  char HI = 'H';                       // item 7: 'H' to the hotel, 'I' to the incoming agency
  bool AP = false;                     // the commission's VAT share line
  double FNRECNO = 0;                  // footnote record, 0 none
  int X_PAX = 0;                       // lines that are not infants
  // The invoice record as the run read it (issue and dunning counters,
  // receipt number, slots); a document without deposits has empty slots.
  InvoiceRecord rec;
  text::Date UT, FD, ANZD;  // start of travel, due date, due date of the rest
  double ANZX = 0, ANZR = 0;  // deposit and rest payment of the customer invoice
  char STXG = ' ';            // cancellation fee kind 'F' fixed, 'P' percentage
  double STX_F = 0, STX_P = 0;
  // Where the work copy of the booking's lines (TMPA_<n>) is reopened.
  core::Area copy = core::area::kTmpa;
};

// The printout through `job` (report "RECH_D"). Reads the booking's lines
// from the work copy TMPA_<n>, which it reopens in `req.copy`, and the
// master tables of the addressee in their own slots. Writes nothing.
void RECH_D(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const DocumentRequest& req);
inline constexpr std::string_view kDocumentReport = "RECH_D";

// ---- Rules of the blocks ----------------------------------------------------------

struct DocumentTitle {
  std::string text;
  int dashes = 0;
};
DocumentTitle document_title(int menu_item, char r_b, double bch_nr, double mahn);

// One row of the totals block: a labelled amount, or the dashes under the
// amounts (`dashes`). An empty label is the fare total's row.
struct TotalRow {
  std::string label;
  double amount = 0;
  bool dashes = false;
  bool gap = false;  // printed two rows down
  friend bool operator==(const TotalRow&, const TotalRow&) = default;
};

// What the totals block reads besides the sums.
struct TotalsInput {
  int X_MENU = item::kCustomerInvoice;
  char kind = 'P';  // the booking's BCH_ART
  char AK = 'K';
  bool merged = false;        // merged flight surcharge layout
  bool alt_labels = false;    // alternative charge labels
  double agt_rate = 0;        // AGT_PROV of the booking
  std::string agt_mode;       // AGT_F_P: "P" percentage, else fixed
  double vat_rate = 0;        // MWST
  char STXG = ' ';
  double STX_P = 0;
};

struct TotalsBlock {
  std::vector<TotalRow> rows;
  double X_BETRAG = 0;
};
// The totals block of the document over the booking's sums (commission and
// its VAT as the totals computed them for the addressee). Invoices,
// confirmations, reminders and dunning letters end in "GESAMT =" with the
// invoice amount (invoice_amount()), the record's amount; the registrations
// to the customer and the operator show their own totals. Nothing for the
// hotel registration, the ticket order and the flight registration.
TotalsBlock totals_block(const InvoiceTotals& t, const TotalsInput& in);

// Deposits and the open amount: a row per slot above 0, the dashes and the
// rest (or credit) row with the absolute open amount.
std::vector<TotalRow> deposit_rows(const InvoiceRecord& rec, double x_betrag, bool merged);

// The row under the open amount in the other currency: the amount and its
// currency, or nothing. DEM amounts are shown in EUR as well; EUR amounts in
// DEM only before 01.03.2002.
struct OtherCurrency {
  bool shown = false;
  double amount = 0;
  std::string currency;
};
OtherCurrency other_currency(std::string_view currency, double amount, text::Date today);

// The info block's rows, in print order.
struct InfoValues {
  int X_MENU = item::kCustomerInvoice;
  std::string RB = "R";
  char AK = 'K';
  char HI = 'H';
  // The addressee's code, phone and fax (agency, operator, hotel or
  // incoming agency), and the agency's tax office and tax number.
  std::string code, phone, fax, tax_office, tax_number;
  double KND_NR = 0;
  std::string customer_phone;
  double BCH_NR = 0;
  double RECH = 0;  // issue counter
  std::string BELEG_NR;
  std::string steuer_nr, ust_id_nr;  // P_STEUER_NR, P_UST_ID_NR
  text::Date BCH_DAT;
  std::string VER_BCH_NR, EXPEDIENT;
  bool clerk_line = false;
  std::string user;
};
std::vector<std::string> info_rows(const InfoValues& v);

// An installation text as printed: lines split at "|" (or line ends),
// "%VER%" replaced by `operator_name`, blank lines at the end dropped.
std::vector<std::string> setting_lines(std::string_view text, std::string_view operator_name = {});

}  // namespace pelora::documents

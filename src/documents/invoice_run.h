#pragma once
// The state of one run of the booking documents entry for one booking: the
// document chosen, the booking's first line, its lines' totals and the
// invoice record as the run holds it before writing. The invoice screen,
// the invoice payment and (later) the printout read it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/station.h"
#include "documents/documents.h"
#include "documents/invoice_totals.h"
#include "platform/text/date.h"

namespace pelora::documents {

// What the booking's first line tells the documents.
struct BookingHead {
  double BCH_NR = 0;
  char BCH_ART = ' ';
  text::Date BCH_DAT;
  std::string VER_CODE, VERANST, AGT_CODE, AGENTUR, VER_BCH_NR;
  double KND_NR = 0;
  std::string NAME, VORNAME, WAEHRUNG, BEMERKUNG;
  double ABR_A_NR = 0;
};

struct DocumentRun {
  explicit DocumentRun(core::Station& station) : st(station) {}
  core::Station& st;
  // Its tables: the passenger list the booking is found in, the invoices,
  // and the work copy of the booking's lines the grid and printout read.
  core::Area pl = core::area::kPassengerList;
  core::Area invoices = core::area::kInvoices;
  core::Area copy = core::area::kTmpa;
  RechMode mode = RechMode::Known;
  int X_MENU = 2;                       // the menu item
  std::string RA;                       // title of the document
  Addressee AK = Addressee::Customer;   // to whom
  BookingHead head;
  std::vector<InvoiceLine> lines;       // the lines the document covers
  int X_PAX = 0;                        // of them, those that are not infants
  InvoiceTotals totals;
  InvoiceRecord rec;                    // as read (or new) and then as to be written
  std::optional<std::uint32_t> rec_recno;  // the stored record, when there is one
  bool X_SVR = false;                   // the supervisor code was given correctly in this run

  // For the printout: the document kind ("R", "S", "RA"), the issue counter
  // as read before this run raised it, start of travel and due date, the
  // cancellation fee asked for the cancellation invoice.
  std::string RB = "R";
  char AKX = 'K';  // 'K', 'A' or 'V' (operator, hotel or incoming agency)
  double X_RECH = 0;
  text::Date UT, FD;
  char STXG = ' ';
  double STX_F = 0, STX_P = 0;
};

// The document run of every printed item but the customer and agency
// invoice (whose run is the invoice screen and record write): the booking
// found, the work copy, the questions of the item, the invoice record read.
// True when the run goes on to the output options.
bool document_run(DocumentRun& run, double bch_nr);

// The output options of a document run, then the printout RECH_D through
// the output dispatcher.
void print_document(DocumentRun& run);

// Start of travel: the earlier of the outbound and return dates when both
// are set, the one set, else the first hotel's check-in.
text::Date start_of_travel(text::Date outbound, text::Date back, text::Date check_in);

// What the invoice payment leaves for the record write: the amount taken
// (0 when nothing was posted), its date and payment type, and what the
// deposit slot receives: the amount paid, or for an agency invoice (paid
// in full) the invoice amount less the deposits before the slot.
struct PaymentResult {
  double X_EINNAHME = 0;
  text::Date X_ZAHL_DAT;
  std::string X_ZAHL_ART;
  double slot_amount = 0;
};

// The invoice payment of the invoice screen ("Rechnung begleichen"): its
// checks, the payment dialog and the postings. Defined in its own file.
PaymentResult RECH_BEZ(DocumentRun& run);

}  // namespace pelora::documents

#pragma once
// The invoice list of the working year (first item of the documents menu):
// the filter form, the browse with its keys, the deposit editor, the list
// printout and the deletion of an invoice with its payment rows.

#include <string>
#include <string_view>

#include "core/output_request.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/print/print_job.h"

namespace pelora::documents {

// Company setting: a logged-in supervisor gives the supervisor code once
// per list before the deposit editor opens.
inline constexpr core::Flag kSupervisorCodeForDepositEdits{"supervisor code for deposit edits"};

// The first item of the documents menu: the invoice table and the
// passenger list opened, then the list.
void invoice_list(core::Station& st);

// The list. REQUIRES: the invoice table open in area::kInvoices and the
// passenger list in area::kPassengerList (as the documents menu opens them). Every
// table is closed when it ends.
void RECH_ALT(core::Station& st);

// The list printout over the invoice table in area::kInvoices as its filter
// shows it (report "RECH_ALD").
void RECH_ALD(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

// The filter of the list: booking numbers from and to (0 = open) and the
// payment state '+' paid, '/' partly paid, '-' nothing paid, ' ' any. The
// text names the form variables X_BCH_NR_V, X_BCH_NR_B and X_BEZ.
struct InvoiceFilter {
  double X_BCH_NR_V = 0, X_BCH_NR_B = 0;
  std::string X_BEZ = " ";
};
std::string invoice_filter_text(const InvoiceFilter& f);

// Whether a cash-book row is a payment of invoice `nr`: its code is the
// invoice payment account code and its text ends in "BCH-NR:" followed by
// exactly the number (trailing blanks ignored), so invoice 1 never takes
// the rows of invoices 10 or 100.
bool is_invoice_payment(std::string_view code, std::string_view art, std::string_view payment_code, double nr);

// The deletion of invoice `nr` with its payment rows in BAR_<year>,
// S_U_<year> and (operator editions) the booking agency's account. Every
// table it changes is opened exclusively and every line of the invoice
// locked first; when one cannot be had nothing is changed and `refused`
// names it. Otherwise the payment rows are marked, the lines lose their
// invoice number (and their customer-paid flag unless an agency
// settlement covers them), the invoice is marked last and the tables are
// packed. A station killed in between leaves the invoice in the list
// (marked or not) and deleting it again finishes the work. Every table is
// closed at the end.
struct InvoiceDeletion {
  bool done = false;
  std::string refused;  // the table that could not be had
};
InvoiceDeletion delete_invoice(core::Station& st, double nr);

}  // namespace pelora::documents

#pragma once
// What a settlement payment writes and what its deletion takes back: the
// posting texts and codes as plain functions, the posting of a new
// settlement (number, settlement row, account row, cash row, lines,
// invoices), a later payment of an old settlement, and the deletion cascade.
// The dialogs that gather the answers are in payment.cpp and old_list.cpp.
//
// A posting spans several tables and there are no transactions, so every
// lock a posting needs is taken before its first write: the lines it
// settles, the books it posts into, and last the settlement table's file
// lock under which the number is drawn. A refused lock stops the posting
// with nothing written. The deletion cascade likewise has every table open
// exclusively, and every line it resets locked, before its first mark.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/station.h"
#include "platform/db/dbf_file.h"
#include "settlements/calculation.h"
#include "settlements/credits.h"

namespace pelora::settlements {

// The settlement table of a side: ABRA (agency) or ABRV (operator).
inline core::Area settlement_area(Side side) {
  return side == Side::Agency ? core::area::kAgencySettlements : core::area::kOperatorSettlements;
}

// The tables a payment posts into, by the slots they are open in. The
// settlement screen has the lines, the invoices and both settlement tables
// open; the posting opens the party's account book and the cash book
// itself and closes them again.
struct PostingTables {
  core::Area lines = core::area::kPassengerList;  // the screen's lines, under its filter
  core::Area invoices = core::area::kInvoices;    // RECH
  core::Area agency_rows = core::area::kAgencySettlements;      // ABRA
  core::Area operator_rows = core::area::kOperatorSettlements;  // ABRV
  core::Area account = core::area::kBooks;  // where the party's account book is opened
  core::Area rows(Side side) const { return side == Side::Agency ? agency_rows : operator_rows; }
};

// ---- Texts and codes ------------------------------------------------------------------

// The settlement posting code of a side: "ABR", or with own-agency
// accounting "0050" (agency) and "0100" (operator).
std::string posting_code(Side side, bool own_agency_accounting);
// ART of the account and cash rows of a new settlement:
// "AGT:" + code + "    AGT-ABR-NR:" + n, or "AGT:" + code + " DI-AGT-ABR-NR:" + n
// (operator: "VER:" / "VER-ABR-NR:").
std::string settlement_text(Side side, std::string_view party, std::int64_t number, bool direct);
// ART of a later payment: the account row "AGT-ABR-NR:" + n, the cash row
// "AGT:" + code + "   AGT-ABR-NR:" + n.
std::string later_account_text(Side side, std::int64_t number);
std::string later_cash_text(Side side, std::string_view party, std::int64_t number);
// Whether a book row's ART belongs to settlement `number` of the side: it
// ends (trailing blanks ignored) with "AGT-ABR-NR:" + number, so settlement
// 1 never takes the postings of 10 or 100.
bool posting_of(Side side, std::string_view art, std::int64_t number);
// The invoice remark after agency settlement `number`: the number and a
// comma appended, preceded by "AGT-ABR-NR:" unless the remark already holds
// the letters "ABR".
std::string invoice_remark(std::string_view remark, std::int64_t number);

// ---- Paying a new settlement ----------------------------------------------------------------

// A payment as the dialog gathered it.
struct PaymentEntry {
  cashbooks::PaymentVars pay;  // date, type, received, paid out, credited, remark, note, bank and card
  int cash_year = 0;           // the year of the cash book ("Kasse :")
};

// A new settlement over the lines the passenger list shows under the
// screen's filter.
struct NewSettlement {
  Side side = Side::Agency;
  std::string party;   // agency or operator code
  bool direct = false;  // the screen's direct-collection answer
  Money base;       // the settlement base the amount was worked from
  Money amount;     // final_amount(), as shown and paid
  Totals sums;          // the calculator's totals of those lines
  // Operator side: a direct-collection settlement of the own agency's
  // lines with the setting on also marks the customer side paid.
  bool mark_customers_paid = false;
  PaymentEntry entry;
  // The credits and price differences the amount deducted, stamped with
  // the settlement as part of its posting; null: none.
  const Collection* credits = nullptr;
  const Collection* diffs = nullptr;
};

enum class PostStatus {
  Posted,
  LineLocked,     // a line of the settlement is being edited at another station
  LinesChanged,   // the lines are no longer the ones totalled
  BookNotOpened,  // a book could not be opened (message shown)
  BookLocked,     // a book's file lock was refused
  NumberRefused,  // the settlement table's file lock was refused
};

struct PostResult {
  PostStatus status = PostStatus::Posted;
  std::int64_t number = 0;
  bool account_written = false;  // the printout shows the payment block
  int lines_stamped = 0;
  int invoices_noted = 0;
  // Deducted credits and price differences that could not be stamped (a
  // line locked elsewhere, a slot another settlement took meanwhile).
  std::vector<CollectedSlot> not_stamped;
  // A refusal for a lock: what another station held, looked at again once
  // ("BCH-NR 1234" for a line, the file of a book or of the settlement
  // table); empty when it was free again by then.
  std::string held;
  // When what was held is held by a posting still to be finished (a
  // stopped station's, or one the disk refused in part), not by another
  // station: its table, as core::held_elsewhere() gives it.
  std::optional<db::OpenResult> still_being_booked;
};

// The report of a posting that was refused (nothing written).
std::string_view refusal_text(PostStatus status);

// Tells the clerk that a posting was refused, nothing written: that what
// it needed is still being booked, or what the status says with what was
// held (a book not opened has said so already).
void tell_refusal(core::Station& st, const PostResult& r);

// Locks every line of the screen, checks that they are the lines totalled
// (same amount), takes the books' file locks, draws the next number under
// the settlement table's file lock, and posts as one: the settlement row,
// the account row, the cash row, the lines' number and paid flag, the
// stamps of the deducted credits and price differences (a line locked
// elsewhere keeps its slot open) and the invoices' remarks (an invoice
// locked elsewhere keeps its remark). Nothing is written unless every lock
// was had; a killed station leaves all of it or none of it. The lines, the invoices and
// the side's settlement table are those of `t`, open.
PostResult post_settlement(core::Station& st, const NewSettlement& s, const PostingTables& t = {});

// ---- Later payments --------------------------------------------------------------------------

struct LaterPayment {
  Side side = Side::Agency;
  std::string party;
  std::int64_t number = 0;
  PaymentEntry entry;
};

// The settlement row (amount 0 and the new receipt or payout), the account
// row of the working year, and, when something was received (agency) or
// paid out (operator), the cash row; every lock first. The side's
// settlement table of `t` is open. `held`, when given, is set for a
// refusal for a lock as PostResult::held.
PostStatus post_later_payment(core::Station& st, const LaterPayment& p, const PostingTables& t = {},
                              std::string* held = nullptr);

// ---- Deletion ------------------------------------------------------------------------------------

// Where a deletion cascade stopped; Done when it ran whole.
enum class DeleteStep { Done, CashBook, ChequeBook, Settlements, AccountBook, Lines };

// Deletes settlement `number` of `party` (agency: an empty code means the
// own agency): closes every table, finishes what stopped stations left
// half posted, opens the working year's BAR_ and S_U_, the settlement table
// and the party's account book exclusively and locks every passenger line
// of the settlement, and only when all of that was had posts as one the
// marks of the book rows, the settlement's rows (marked deleted, with
// nothing but their number and party), the lines and their credit and
// price-difference slots. The packs follow (pack_deleted_settlements); the
// highest settlement number stays in the table as a deleted row, so
// numbers are never given twice. Refused (DeleteStep::Settlements) while a
// stopped station's posting that writes a row of this settlement waits to
// be finished: it would bring the settlement back. Every table is closed
// at the end; Done once the posting is made, whether the packs could run
// or not.
DeleteStep delete_settlement(core::Station& st, Side side, std::string_view party, std::int64_t number);

// The packs that deleted settlements of the side still wait for: the
// working year's BAR_ and S_U_, the account books of their parties and the
// settlement table, which keeps the row of the highest number alone. They
// follow a deletion, and whoever comes next (a deletion, the old-settlements
// list) runs them when that one could not: the deleting station was
// stopped, or another station had a table open. Nothing is shown; false
// when they still wait. The side's settlement table stays open in its area
// when nothing waited (it is opened shared when it was not open); after
// packs, or a try at them, it is closed. REQUIRES: this station has none of
// the books open.
bool pack_deleted_settlements(core::Station& st, Side side);

}  // namespace pelora::settlements

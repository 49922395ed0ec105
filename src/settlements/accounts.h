#pragma once
// What the settlement files share beyond the public settlements.h: the
// calculators and the account balances.
//
// The two calculators sum the passenger lines of the current work area
// (from its first to its last record under its filter and order) into
// settlement totals: ABRA_BER for the agency side (the amount is the sales
// price total) and ABRV_BER for the operator side (the purchase price
// total). They set the sums and leave RCK_GES and PDF_GES as the caller
// has them; only the collectors of a settlement screen and its amount box
// change those. The area keeps its record.
//
// The amount a settlement is paid and printed with is final_amount()
// (settlements/calculation.h): rounded once, there, and taken as it is by
// every later use.

#include <string>
#include <string_view>

#include "core/station.h"
#include "platform/print/print_job.h"
#include "settlements/calculation.h"
#include "settlements/settlements.h"

namespace pelora::settlements {

// With `silent` false the totals box is shown and waits for a key.
void ABRA_BER(core::Station& st, SettlementTotals& totals, bool silent = false);
void ABRV_BER(core::Station& st, SettlementTotals& totals, bool silent = false);

// ---- Account balance -----------------------------------------------------------------
// The balance of an agency's or an operator's account: the sums of its
// account book A<agency><working year> or V<operator><working year> (read
// with the cash books' account rule, own-agency accounting included) plus
// the current amount. The box (ABRA_K / ABRV_K) and the printed block
// (ABRA_RD / ABRV_RD) show the same figures for the same amount.

struct AccountBalance {
  Money earlier;  // BETRAG: settlement amounts booked so far
  Money current;  // the amount not booked yet (0 for a numbered settlement)
  Money paid;     // agency: receipts EINNAHME; operator: payouts AUSGABE
  Money credits;  // GUTSCHRIFT
  Money back;     // agency: payouts AUSGABE; operator: receipts EINNAHME
  Money subtotal() const { return earlier + current; }
  // Positive: the party owes ("SOLL"); negative: it is owed ("HABEN").
  Money balance() const { return earlier + current - paid - credits + back; }
  friend bool operator==(const AccountBalance&, const AccountBalance&) = default;
};

// The party whose account is read: the code without blanks around it (an
// empty agency code means the own agency P_AGT); "" when it is not a code
// of three digits that exists in AGT (agency) or VER (operator). Only such
// a code names an account book, so nothing typed reaches a file name.
std::string account_party(core::Station& st, Side side, std::string_view party);

// Opens the party's account book of the working year through KASSE_OP in
// area::kBooks (created empty when missing), sums it and closes it again;
// the caller's area stays selected. A party that account_party() refuses,
// or a book that cannot be opened (message shown), counts as an empty book.
AccountBalance account_balance(core::Station& st, Side side, std::string_view party, Money current);

// The account of a party listed from its own table, so only the form of
// the code is checked (three digits): its book of the working year read
// in area::kBooks and closed again, a missing book created empty through
// KASSE_OP. A code of another form, or a book that cannot be opened
// (message shown), gives an empty account. The current amount is 0.
AccountBalance listed_account(core::Station& st, Side side, std::string_view code);

// The box of Ctrl+F7 with the balance for `current`, the amount a payment
// of the screen would post; waits for a key.
void ABRA_K(core::Station& st, std::string_view party, Money current);
void ABRV_K(core::Station& st, std::string_view party, Money current);

// The printed balance block from the next row on (17 characters per inch,
// margin 10 on printer and fax; the margin is left at 10). `open_amount` is
// the printout's amount; a `numbered` settlement is already among the
// earlier amounts, so it adds nothing and its "Offene Posten" rows are not
// printed.
void ABRA_RD(core::Station& st, print::PrintJob& job, std::string_view party, Money open_amount, bool numbered);
void ABRV_RD(core::Station& st, print::PrintJob& job, std::string_view party, Money open_amount, bool numbered);

}  // namespace pelora::settlements

#pragma once
// What the settlement boxes show, as data: the rectangle, its colour role
// and every text with its place and role. The screens paint these (and the
// tests read them) without any arithmetic of their own. A total too large
// for its picture stands as core::fit_box() lays it out.

#include <string>

#include "core/screens.h"
#include "core/screen_roles.h"
#include "settlements/accounts.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

using core::BoxLayout;
using core::BoxText;

// The picture of amounts in the boxes.
inline constexpr const char* kBoxAmountPicture = "9,999,999.99";

// The totals box of a side: the parts of the price on the left (its
// "ENDSUMME" is the settlement amount, not the sum of the column), the
// direct-collection amount on the right, and the final amount with the
// collected price differences and credits, rounded once.
BoxLayout totals_box(Side side, const Totals& t, Money price_diffs, Money credits,
                     bool round_whole);

// The box of a collector: the credits or price-difference total.
BoxLayout collector_box(SlotKind kind, Money total);

// The agency amount box of a settlement run before its two questions.
struct AmountBox {
  Money amount;       // the settlement amount (direct collection or sales prices)
  Money price_diffs;  // as collected
  Money credits;      // as collected
  bool round_whole = false;
};
BoxLayout amount_box(const AmountBox& a);
// Where the two questions and the amount to pay stand in it.
inline constexpr int kAmountQuestionRow1 = 16, kAmountQuestionRow2 = 17, kAmountPayRow = 19;
inline constexpr int kAmountTextCol = 4, kAmountValueCol = 25;
inline constexpr const char* kAskPriceDiffs = "PREISDIFFERENZ beruecksichtigen (J/N) ? :";
inline constexpr const char* kAskCredits = "GUTHABEN beruecksichtigen (J/N) ? ......:";
inline constexpr const char* kAmountToPay = "Zu zahlender Betrag :";

// The account balance box of Ctrl+F7 (rows 11 to 21, columns 11 to 67).
BoxLayout balance_box(Side side, const AccountBalance& b);

}  // namespace pelora::settlements

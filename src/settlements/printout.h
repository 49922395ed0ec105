#pragma once
// The settlement printouts ABRA_NED (the letter to the agency) and
// ABRV_NED (to the operator), and the print dialog of F9 in the settlement
// browse that sorts the lines into the print copy and runs them through the
// output dispatcher.
//
// The letter's "= ENDSUMME:" is final_amount() of its own totals, so it is
// the amount the payment posts. After a payment on the screen the letter
// lists and deducts exactly the credits and price differences the payment
// took; before it, all that the screen's collectors found open.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

struct SettlementScreen;

// The company settings of the printouts.
inline constexpr core::Flag kSurchargesInPriceColumn{"surcharges in the price column"};
inline constexpr core::Flag kDiscountColumn{"discount column on operator settlement printout"};
inline constexpr core::Flag kCommissionQuestionOff{"commission question off"};

// The answers of the print dialog besides the output request.
struct PrintChoices {
  std::string NB = "N";  // "B" gross, "N" net; another answer: no heading
  bool ZS = false;       // print the payment state (the balance block)
  bool AP = false;       // the commission note
  bool own_booking_numbers = true;     // EV "E" (agency side); "V" the operator's
  std::vector<std::string> footnote;   // X_Z1 to X_Z4; empty without a footnote
};

// A payment posted on the screen with its account row.
struct PaidSettlement {
  Money amount;
  cashbooks::PaymentVars pay;
};

// What a printout reads of its settlement screen.
struct SettlementPrint {
  Side side = Side::Agency;
  bool old_settlement = false;  // the screen shows an old settlement's lines
  std::string party;            // agency or operator code of the form
  std::int64_t number = 0;      // the settlement number, 0 before a payment
  text::Date from, to;          // the form's date range
  bool direct = false;          // the direct-collection answer "J"
  std::optional<PaidSettlement> paid;
  // A new settlement: the credits and price differences the payment took
  // (after a payment) or may take (before it); an old settlement lists
  // those stamped with its number.
  bool list_credits = true, list_diffs = true;
  double vat_rate = 0;  // P_MWST when the screen started
  PrintChoices choices;
};

// The print copy and the copies of the collectors.
inline constexpr core::Area kPrintCopyArea = core::area::kTmpa;
inline constexpr core::Area kCreditCopyArea = core::area::kTmpb;
inline constexpr core::Area kDiffCopyArea = core::area::kTmpc;

// ABRA_NED / ABRV_NED: the letter over the print copy TMPA_<n> (opened in
// area::kTmpa and closed at the end) and the credit and price-difference copies
// in area::kTmpb and area::kTmpc when open.
void settlement_printout(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const SettlementPrint& p);

// What the screen's printout reads now.
SettlementPrint print_request(SettlementScreen& s, const PrintChoices& choices);

// F9 of the settlement browse: the questions, the footnote, the sort menu
// into the print copy, the dispatcher. The passenger list in area::kPassengerList is
// selected afterwards; the caller goes back to its line.
void print_dialog(SettlementScreen& s);

}  // namespace pelora::settlements

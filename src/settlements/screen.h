#pragma once
// The settlement screens inside the subsystem: the side sub-menu, the
// selection screen of a side in its two modes, the settlement browse with
// its key handler, the collectors and the boxes they show. The menu entry
// and the calculators other subsystems call are in settlements.h.

#include <cstdint>
#include <optional>

#include "core/form_vars.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "settlements/boxes.h"
#include "settlements/calculation.h"
#include "settlements/credits.h"
#include "settlements/posting.h"
#include "settlements/printout.h"
#include "settlements/selection.h"

namespace pelora::settlements {

// One selection screen: its side and mode, the form variables the filter
// names, the sort order, what the collectors counted and the answers of the
// amount box. Lives until its browse is left.
struct SettlementScreen {
  SettlementScreen(core::Station& station, Side s, Mode m)
      : st(station), side(s), mode(m), x(SelectionVars::preset(s)), vat_rate(station.g.P_MWST) {}

  core::Station& st;
  Side side = Side::Agency;
  Mode mode = Mode::NewSettlement;
  core::Area pl = core::area::kPassengerList;  // the lines settled, under the screen's filter
  SelectionVars x;
  int order = 0;  // 0 natural, 1-7 the passenger-list indexes
  SettlementTotals totals;  // RCK_GES and PDF_GES of the screen
  Collection credits, diffs;  // the slots the collectors counted
  bool take_credits = true, take_diffs = true;
  core::FilterScope* filter = nullptr;  // the passenger list's filter while the screen lives
  bool supervisor_ok = false;  // the supervisor code was given once on this screen
  bool posted = false;         // the payment wrote its account row (the printout's payment block)
  std::optional<PaidSettlement> paid;  // that payment, for the printout
  double vat_rate = 0;         // P_MWST when the screen started (the commission note)

  core::Area rows() const { return settlement_area(side); }  // ABRA or ABRV
  std::string& party() { return side == Side::Agency ? x.X_AGT_CODE : x.X_VER_CODE; }
  double& number() { return side == Side::Agency ? x.X_ABR_A_NR : x.X_ABR_V_NR; }
  std::string& mark_var() { return side == Side::Agency ? x.X_ABR_A_MARK : x.X_ABR_V_MARK; }
  const char* mark_field() const { return side == Side::Agency ? "ABR_A_MARK" : "ABR_V_MARK"; }
  std::string& direct_answer() { return side == Side::Agency ? x.X_DI_AGT : x.X_DI_VER; }
  // The side's own paid flag of the form (BEZ(K) on the agency side).
  std::string& own_paid() { return side == Side::Agency ? x.X_BEZ_KND : x.X_BEZ_VER; }
};

// Side sub-menu: opens the tables of a settlement screen and runs one of
// its choices; all tables are closed afterwards.
void ABR_MENU(core::Station& st, Side side);

// The selection screen of a side (ABRA_NE / ABRV_NE).
void run_selection(core::Station& st, Side side, Mode mode);

// Paints a box layout (saving nothing; callers hold a ScreenGuard).
void paint(core::Station& st, const BoxLayout& box);

// Runs a collector over the passenger list in area::kPassengerList into its copy table
// (TMPB_ for credits, TMPC_ for price differences, area::kTmpb and area::kTmpc) and
// shows its box. The screen's filter is put back. False, with the
// open-error message and nothing changed, when the copy cannot be opened.
bool run_collector(SettlementScreen& s, SlotKind kind, std::int64_t target);

// The totals box of a side over `totals`, waiting for a key.
void show_totals(core::Station& st, Side side, const SettlementTotals& totals);

// The settlement calculator of a side over the current work area, with the
// station's settings; with the box unless silent.
void calculate_area(core::Station& st, Side side, SettlementTotals& totals, bool silent);

// The amount a payment of the screen would post now: the calculator run
// silently over the browse (the area is left at its end), the
// direct-collection amount when the screen's answer is "J", the collected
// price differences and credits as the collectors found them (the amount
// box takes them unless told otherwise on the run), rounded once.
Money current_amount(SettlementScreen& s);

// The agency amount box of a settlement run: the amount (the
// direct-collection amount for a direct-collection screen), the price
// differences and credits the collectors found (never what an earlier run
// was told), the two questions, and the amount to pay. The answers are kept
// on the screen for this run: an answer other than "J" sets its total to 0
// and keeps its slots from being stamped. Returns the final amount, rounded
// once.
Money amount_box_run(SettlementScreen& s);

// The settlement run of Alt+F7 once the screen's checks passed: on the
// agency side the amount box and "Abrechnung jetzt bezahlen", then the
// payment of the side; after a recorded payment the collected credits and
// price differences the run deducted are stamped, the browse shows the new
// settlement and its number is shown. True when the settlement was paid; a
// run that ends unpaid puts the answers back to "J" and the totals to what
// the collectors found.
bool settlement_run(SettlementScreen& s);

// The old-settlements list of a side (ABRA_ALT / ABRV_ALT) with its later
// payments, totals and deletion; the settlement tables are open.
void ABR_ALT(core::Station& st, Side side);

// The result list of the old-settlements list of a side (the reports
// "ABRA_ALD" and "ABRV_ALD"): the rows the list shows in its order, the
// settlement table of the side open with the list's filter.
void result_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, Side side);

}  // namespace pelora::settlements

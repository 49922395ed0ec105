#pragma once
// The sales statistics (STATIS): general, per agency or per operator, over
// the lines of the working year's passenger list that a filter form lets
// through (live, no copy). The browse offers the settlement calculators,
// the passenger counts, the search and the booking window; the printout
// STAT_D lists the sales block, the purchase block and their balance.

#include <string>

#include "core/form_vars.h"
#include "core/output_request.h"
#include "core/station.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"
#include "settlements/settlements.h"  // STATIS

namespace pelora::settlements {

enum class StatKind { General = 1, Agency = 2, Operator = 3 };

// The form variables of the filter, blank-padded to their widths.
struct StatVars {
  std::string X_AGT_CODE = std::string(3, ' ');
  std::string X_BEZ_KND = " ";
  std::string X_VER_CODE = std::string(3, ' ');
  std::string X_BEZ_VER = " ";
  std::string X_BCH_ART = " ";
  std::string X_PTA = " ";
  text::Date X_B_DAT_VON, X_B_DAT_BIS;
  std::string X_FLG_CODE = std::string(3, ' ');
  text::Date X_H_DAT_VON, X_H_DAT_BIS;
  text::Date X_R_DAT_VON, X_R_DAT_BIS;

  void describe(core::VarList& v);
};

// The filter over the passenger line: a condition per filled field (a date
// range only when both of its dates are filled), each naming its variable,
// joined with ".and." in a fixed order, then always "not marked for the
// purge" (cancelled lines stay in).
std::string stat_filter(const core::VarList& vars);

// The statistics' party: its code and the address block of the printout
// (empty when the code is not found).
struct StatParty {
  std::string code;
  std::string name, salutation, contact, street, town, phone, fax;
};

// The totals of a statistic: the settlement sums (a cancelled line adds
// only its fee, a line of any other status nothing) and the passenger
// counts, each line counted once.
struct StatTotals {
  Totals sums;
  passengerlist::PassengerCounts counts;
};

// Totals the lines the area shows under its filter, from zero on every
// call; the area keeps its position.
// REQUIRES: area.used()
StatTotals statistics_totals(db::WorkArea& area);

// One run of the printout: what the screen's answers make of it.
struct StatRun {
  StatKind kind = StatKind::General;
  StatParty party;
  StatVars x;
  bool commission_note = false;  // "Agentur-Provision/MwSt einfuegen ?" answered "J"
};

// The printout over the passenger list in area::kPassengerList (its filter in force).
void STAT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const StatRun& run);

}  // namespace pelora::settlements

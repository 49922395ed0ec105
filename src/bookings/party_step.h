#pragma once
// The operator and agency steps of booking entry: BCH_VER and BCH_AGT let
// the clerk choose the booking's tour operator and agency by code, by a
// fragment of the name or through the picker, create a new one when none
// is found, and change the commission for this booking. The agency step
// ends with the credit check ABRA_OPK: an agency whose open items exceed
// its limit is not chosen. The contact windows VER_KO and AGT_KO show the
// address of the record found before it is taken.
//
// The steps only fill form variables (PartyVars); the booking driver reads
// them. They need the operator table open in its fixed area (51) and the
// agency table in its own (50), as the driver opens them.

#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "core/form_vars.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// Company setting: when the contact window shows the operator or agency
// found. Values "never" (the default), "after typed entry" (found by a typed
// code or name), "after the picker" (chosen from the picker list).
inline constexpr core::TextSetting kContactWindowAtPick{"contact window at pick", "never"};
// Company setting (registered with the cash books' settlements): the
// credit check leaves out income rows with the account code "2050".
inline constexpr core::Flag kOwnAgencyAccounting{"own-agency accounting"};
inline constexpr std::string_view kOwnAgencyIncomeCode = "2050";

enum class ContactWindow { Never, AfterTypedEntry, AfterPicker };
// The value of kContactWindowAtPick as written; anything else is "never".
ContactWindow contact_window_of(std::string_view value);

// What the steps read of the company settings.
struct PartySettings {
  ContactWindow contact_window = ContactWindow::Never;
  bool own_agency_accounting = false;
};
// The settings in force on the station.
PartySettings party_settings(const core::Station& st);

// The form variables of the two steps.
struct PartyVars {
  std::string X_VER_CODE = std::string(3, ' ');
  std::string X_VERANST = std::string(24, ' ');
  double X_VER_PROV = 0;
  bool X_VER_WAHL = false;

  std::string X_AGT_CODE = std::string(3, ' ');
  std::string X_AGENTUR = std::string(24, ' ');
  double X_AGT_PROV = 0;
  double X_AGT_LIM = 0;
  std::string X_AGT_MW = "N";
  bool X_AGT_WAHL = false;

  void describe(core::VarList& v);
};

// The operator step on screen row `row`: the outcome is in X_VER_...
void BCH_VER(core::Station& st, int row, PartyVars& x, const PartySettings& s);
// The agency step on screen row `row`: the outcome is in X_AGT_...
void BCH_AGT(core::Station& st, int row, PartyVars& x, const PartySettings& s);

// Contact windows over the current record of the operator (agency) table.
// True when the user accepted a record that is not blocked; the table may
// then stand on another record than before, which the caller takes.
bool VER_KO(core::Station& st);
bool AGT_KO(core::Station& st);

// ---- Credit check ---------------------------------------------------------------------

// One row of the agency's account book, as the check reads it.
struct AccountRow {
  std::string_view code;  // CODE
  Money betrag, einnahme, ausgabe, gutschrift;
};

// The amounts of one passenger line the check adds up.
struct OpenLine {
  std::string_view agt_code;   // AGT_CODE
  std::string_view bez_knd;    // "-": not paid
  text::Date h_abflgdat;       // outbound date
  std::string_view bemerkung;  // status: empty for an active line
  Money netto, tax_1, tax_2, tax_3;
  Money zuschlag, zuschlag_2, zuschlag_3, zuschlag_4, zuschlag_5;
  Money sg_ow, sg_rt, pta_geb;
  Money vers_prs_1, vers_prs_2, vers_prs_3;
  Money agt_mwst, rabatt;
};

// The credit rule as plain arithmetic, fed row by row.
class CreditCheck {
 public:
  // `own_agency`: the agency checked is the own agency (P_AGT), whose
  // lines count ZUSCHLAG_5 too.
  CreditCheck(std::string_view agt_code, Money limit, text::Date today, bool own_agency,
              bool own_agency_accounting)
      : agt_code_(agt_code), limit_(limit), today_(today), own_agency_(own_agency),
        own_agency_accounting_(own_agency_accounting) {}

  // The account balance: amounts - income - credits + expenses.
  void add_row(const AccountRow& r);
  // Starts the open amount at the balance.
  void start_open() { open_ = balance_; }
  // Adds the line when it is an open line of the agency; true as long as
  // the open amount stays within the limit (the walk stops at false).
  bool add_line(const OpenLine& l);
  // Whether the line counts: the agency's, not paid, travelled before
  // today (or without a date), active.
  bool counts(const OpenLine& l) const;
  // What an open line adds. The agency's VAT is taken off although the
  // net price has it taken off already (the cost report counts the same
  // way, and the two must agree).
  Money line_amount(const OpenLine& l) const;

  Money balance() const { return balance_; }
  Money open() const { return open_; }
  bool exceeded() const { return open_ > limit_; }

 private:
  std::string agt_code_;
  Money limit_;
  text::Date today_;
  bool own_agency_, own_agency_accounting_;
  Money balance_{}, open_{};
};

// The credit check of the agency X_AGT_CODE against X_AGT_LIM: opens the
// agency's account book of the working year (created when missing) and
// walks the passenger list. When the open amount exceeds the limit the box
// says so and X_AGT_WAHL is set false. The result is the open amount. The
// book's name is built only from a code of three digits that the agency
// table holds; for any other code, or a book or list that cannot be
// opened, the agency is refused as well (nothing could be checked).
double ABRA_OPK(core::Station& st, PartyVars& x, const PartySettings& s);

// The check over an account book the caller opened (`book`): the walk over
// the passenger list, the box and X_AGT_WAHL as ABRA_OPK. REQUIRES: the
// book open; PL_<year> can be opened.
double credit_check(core::Station& st, db::WorkArea& book, PartyVars& x, const PartySettings& s);

}  // namespace pelora::bookings

/*
 * Turns a key pressed in the passenger-list browse into an editor call. key_rows builds the key
 * table for the layout in force: layout1 holds rows 1 to 60, and layout23 derives layouts 2 and 3
 * from it and adds rows 61 to 66. DB_PL_T walks that table in order and takes the first row whose
 * key matches and which passes on_column (the cursor's column) and holds (line status, rights,
 * check bits). It then asks code_given for the supervisor code, runs the row's editor through an
 * Editors pair, and restores the current area and sort order. KeyState carries the layout, column,
 * sort order and accepted supervisor code X_SVR from one key to the next.
 */
#include "passengerlist/editor_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "documents/documents.h"
#include "masterdata/masterdata.h"
#include "passengerlist/browse.h"
#include "passengerlist/copy_tools.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {

namespace {

namespace key = console::key;
using R = core::Right;

// Alt+F6 puts the count right after the message, so "Passagierzahl in der Buchung :" with a count
// of 3 shows as "Passagierzahl in der Buchung :3"; the Dutch text is chosen when P_LANG is "NL".
constexpr std::string_view kBookingCount = "Passagierzahl in der Buchung :";
constexpr std::string_view kBookingCountNl = "Passagiersaantal in de boeking:";

// The three columns of a leg but its remark.
std::vector<Column> leg_columns(char l) {
  // The remark column is left out because leg_rows gives the remark its own two rows with
  // different checks and editors.
  return {leg_column(l, LegPart::Flight), leg_column(l, LegPart::Date), leg_column(l, LegPart::Route)};
}

// Rows 14 to 16 for one leg (17 to 19 for the return leg).
void leg_rows(std::vector<KeyRow>& rows, char l, int first, bool natural) {
  const std::vector<R> b9 = {R::FlightChanges};
  const Column bem = leg_column(l, LegPart::Remark);
  // The three rows share Enter and the FlightChanges right and differ in their checks, and the
  // first row that fits wins. On the remark column, a dated leg with an empty remark goes to
  // P_HR_OP, and a leg whose remark is kLegOpen goes to P_OP_HR. On the flight, date or route
  // column, only a dated leg reaches P_HR_AE.
  rows.push_back({first, key::kEnter, leg_columns(l), Line::Active, b9, kLegDated, Editor::P_HR_AE, natural, {}, l});
  rows.push_back({first + 1, key::kEnter, {bem}, Line::Active, b9, kLegRemarkEmpty | kLegDated, Editor::P_HR_OP,
                  natural, {}, l});
  rows.push_back({first + 2, key::kEnter, {bem}, Line::Active, b9, kLegOpen, Editor::P_OP_HR, natural, {}, l});
}

// Layout 1, rows 1 to 60 in their order (row 3, a tone when the grid hit
// an end or is empty, is the grid handler's; see core::handler_of).
std::vector<KeyRow> layout1() {
  using enum Column;
  // Line filters for the rows below: Active needs an active line, NotMarked refuses only lines
  // marked for purge, and Cancelled needs a cancelled line.
  const Line A = Line::Active, NM = Line::NotMarked, C = Line::Cancelled;
  std::vector<KeyRow> r;
  // Ctrl+F10 needs the RawCellEdit right through kRawEditUser, and through kPlainField a column
  // that names a field of the table.
  r.push_back({1, key::kCtrlF10, {}, Line::Any, {}, kRawEditUser | kPlainField, Editor::P_AENDX});
  r.push_back({2, key::kEsc, {}, Line::Any, {}, kNoCheck, Editor::Leave});
  // Ctrl+F4 is refused by holds unless the business variant is the agency one or v3.
  r.push_back({4, key::kCtrlF4, {}, Line::Any, {}, kVariantAOrV3, Editor::P_FLG_KE});
  // The Dialog tone sounds in DB_PL_T before P_BCH_UB runs.
  r.push_back({5, key::kCtrlF6, {}, Line::Any, {}, kNoCheck, Editor::P_BCH_UB, false, core::Tone::Dialog});
  r.push_back({6, key::kF10, {}, Line::Any, {}, kNoCheck, Editor::SortMenu});
  // A true natural flag makes DB_PL_T switch the passenger list to order 0 before the editor runs;
  // the browse's own order is set back afterwards.
  r.push_back({7, key::kCtrlEnter, {BookingNumber, OperatorBookingNumber, BookingDate}, A, {}, kNoCheck, Editor::P_AEND, true});
  r.push_back({8, key::kEnter, {TicketNumber}, A, {R::TicketNumbers}, kNoCheck, Editor::P_AENDX, true});
  r.push_back({9, key::kEnter, {TicketRemark}, A, {R::TicketNumbers}, kNoCheck, Editor::P_TX_BEM});
  r.push_back({10, key::kEnter, {Title, Name, FirstName}, A, {}, kNameCode, Editor::P_NAME, true});
  r.push_back({11, key::kCtrlEnter, {Title, Name, FirstName, CustomerNumber}, Line::Any, {}, kNoCheck, Editor::KNDADR,
               true});
  // The two leg shortcuts rewrite legs as Alt+F does: the same line and right.
  r.push_back({12, key::kShiftF5, {}, A, {R::FlightChanges}, kNoCheck, Editor::FLG_WECH, true, {}, 0, 1});
  r.push_back({13, key::kShiftF6, {}, A, {R::FlightChanges}, kNoCheck, Editor::HR_WECH, true});
  leg_rows(r, 'H', 14, true);
  leg_rows(r, 'R', 17, true);
  r.push_back({20, key::kEnter, {FlightKind}, A, {R::FlightChanges}, kNoCheck, Editor::P_FLG_AX, true});
  r.push_back({21, key::kAltF, {}, A, {R::FlightChanges}, kNoCheck, Editor::P_HR_RH, true});
  r.push_back({22, key::kEnter, {FreeBaggage}, A, {R::Operators}, kNoCheck, Editor::P_FG});
  // Hotel functions are always available: P_HTL asks nothing more.
  r.push_back({23, key::kEnter, {Services1}, A, {}, kNoCheck, Editor::P_LEIST, false, {}, 0, 1});
  r.push_back({24, key::kEnter, {Operator}, A, {R::Operators}, kNoCheck, Editor::P_VER});
  r.push_back({25, key::kEnter, {OperatorRate}, A, {R::Operators}, kBothUnpaid, Editor::P_PRS});
  r.push_back({26, key::kEnter, {Agency}, A, {R::Agencies}, kNotVariantA, Editor::P_AGT});
  r.push_back({27, key::kEnter, {AgencyRate}, A, {R::Agencies}, kNotVariantA | kBothUnpaid, Editor::P_PRS});
  // The price rows from 28 on use NotMarked, so cancelled lines can still be edited here in layout
  // 1; layout23 narrows most of them to active lines.
  r.push_back({28, key::kEnter, {CommissionFlags}, NM, {R::PriceChanges}, kNoCheck,
               Editor::P_PROVS});
  r.push_back({29, key::kEnter, {OperatorFixed}, NM, {R::PriceChanges}, kBothUnpaid, Editor::P_PRS});
  r.push_back({30, key::kEnter, {AgencyFixed}, NM, {R::PriceChanges}, kNotVariantA | kBothUnpaid, Editor::P_PRS});
  r.push_back({31, key::kEnter, {DirectCollection}, NM, {R::PriceChanges}, kBothUnpaid, Editor::P_DI});
  // No layout shows this column any more; the row stays with the table.
  r.push_back({32, key::kEnter, {Currency}, NM, {R::PriceChanges}, kNoCheck, Editor::P_AENDX});
  r.push_back({33, key::kEnter, {OperatorCommission}, NM, {R::PriceChanges}, kOperatorFixed | kOperatorUnpaid,
               Editor::P_PRS});
  r.push_back({34, key::kEnter, {AgencyCommission}, NM, {R::PriceChanges},
               kAgencyFixedOrV | kCustomerUnpaid | kNotVariantA, Editor::P_PRS});
  r.push_back({35, key::kEnter, {Refunds}, NM, {R::Prices}, kNoCheck, Editor::P_RCK});
  r.push_back({36, key::kEnter, {PriceDifferences}, NM, {R::Prices}, kNoCheck, Editor::P_PDF});
  r.push_back({37, key::kEnter, {Taxes}, NM, {R::Prices}, kBothUnpaid, Editor::P_TAX});
  r.push_back({38, key::kEnter, {Surcharges}, NM, {R::Prices}, kNoCheck, Editor::P_ZUSCHL});
  r.push_back({39, key::kEnter, {Insurances}, NM, {R::Prices}, kBothUnpaid,
               Editor::P_VERSICH});
  r.push_back({40, key::kEnter, {CancellationFee}, C, {R::Prices}, kNoCheck, Editor::P_STR});
  r.push_back({41, key::kEnter, {RebookingFee}, C, {R::Prices}, kNoCheck, Editor::P_PRS});
  r.push_back({42, key::kEnter, {BookingKind, ListPrice, Discount}, NM, {R::PriceChanges, R::Prices}, kNoCheck,
               Editor::P_PRS});
  r.push_back({43, key::kEnter, {PurchasePrice}, NM, {R::PriceChanges, R::Prices}, kOperatorUnpaid | kOperatorFixed,
               Editor::P_PRS});
  r.push_back({44, key::kCtrlF5, {}, NM, {R::FlightChanges}, kNoCheck, Editor::P_PRS_X});
  r.push_back({45, key::kEnter, {OperatorPaid, CustomerPaid}, A, {R::InvoicePayments, R::Settlements}, kNoCheck,
               Editor::P_BEZ});
  // Both rows carry number 46, so Enter on the status column and Del anywhere on the line both
  // cancel through P_STOR.
  r.push_back({46, key::kEnter, {Status}, Line::Any, {R::CancelBookings}, kNoCheck, Editor::P_STOR, true});
  r.push_back({46, key::kDel, {}, Line::Any, {R::CancelBookings}, kNoCheck, Editor::P_STOR, true});
  r.push_back({47, key::kEnter, {TicketKind}, Line::Any, {}, kNoCheck, Editor::P_TX_ART});
  r.push_back({48, key::kCtrlF7, {}, Line::Any, {}, kNoCheck, Editor::BEZ_INFO});
  // F6 and Alt+F6 sound the Saved tone before counting.
  r.push_back({49, key::kF6, {}, Line::Any, {}, kNoCheck, Editor::P_PAS_Z, false, core::Tone::Saved});
  r.push_back({50, key::kAltF6, {}, Line::Any, {}, kNoCheck, Editor::BookingCount, false, core::Tone::Saved});
  r.push_back({51, key::kF9, {}, A, {}, kNoCheck, Editor::TIX_PRT, true});
  // F7 and Ctrl+F8 reach the same GEFUNDEN editor, with arg 0 and 1.
  r.push_back({52, key::kF7, {}, Line::Any, {}, kNoCheck, Editor::GEFUNDEN, true, {}, 0, 0});
  r.push_back({53, key::kCtrlF8, {}, Line::Any, {}, kNoCheck, Editor::GEFUNDEN, false, {}, 0, 1});
  r.push_back({54, key::kF8, {}, Line::Any, {}, kNoCheck, Editor::P_SUCH, true});
  r.push_back({55, key::kF5, {}, A, {R::FlightChanges}, kNoCheck, Editor::P_FLG_X, true});
  r.push_back({56, key::kAltF5, {}, A, {R::FlightChanges}, kNoCheck, Editor::P_FLG_AX, true});
  // The booking remark needs the Supervisor right, and code_given also asks for the supervisor
  // code unless kRequestMarkWithoutCode is set.
  r.push_back({57, key::kEnter, {BookingRemark}, A, {}, kSupervisor | kRequestMarkCode, Editor::P_AEND});
  r.push_back({58, key::kEnter, {Clerk, BirthDate, OptionDate, Identity}, A, {}, kNoCheck, Editor::P_AEND, true});
  r.push_back({59, key::kEnter, {Note}, Line::Any, {}, kNoCheck, Editor::P_NOTIZ});
  r.push_back({60, key::kEnter, {OutboundDeparture, OutboundArrival, ReturnDeparture, ReturnArrival, Pta}, A, {}, kNoCheck,
               Editor::P_AENDX});
  return r;
}

// Membership test over a brace list, used by layout23 to pick rows by number.
bool in(int n, std::initializer_list<int> ns) { return std::find(ns.begin(), ns.end(), n) != ns.end(); }

// Layout 2: layout 1 changed, then the hotel and incoming-agency rows;
// layout 3: layout 2 with every leg and other hotel columns.
std::vector<KeyRow> layout23(Layout layout) {
  using enum Column;
  std::vector<KeyRow> r;
  // Each row is copied by value, so the changes below touch only the copy and leave layout1's
  // table as built.
  for (KeyRow row : layout1()) {
    if (in(row.n, {1, 13, 22, 32, 41})) continue;
    if (layout == Layout::T3 && row.n >= 14 && row.n <= 19) continue;  // below, for every leg
    // In layouts 2 and 3 these price and fee rows need an active line, where layout 1 accepts any
    // line not marked for purge.
    if (in(row.n, {29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 42, 43, 44})) row.line = Line::Active;
    // Refunds then need both sides paid, and surcharges need both sides unpaid, on top of layout
    // 1's checks.
    if (row.n == 35) row.checks |= kBothPaid;
    if (row.n == 38) row.checks |= kBothUnpaid;
    // Row 58 drops the Identity column in layouts 2 and 3.
    if (row.n == 58) row.columns = {Clerk, BirthDate, OptionDate};
    r.push_back(row);
  }
  if (layout == Layout::T3) {
    // Every leg where layout 1 has the outbound and return rows, outbound
    // and return first; they run in the sort order in force.
    std::vector<KeyRow> legs;
    // Every leg other than 'R' takes row numbers 14 to 16, so those numbers repeat. The numbers do
    // not decide which row runs: the order of the rows in the vector does. natural is false, so
    // these rows run in the sort order in force.
    for (char l : kLegs) leg_rows(legs, l, l == 'R' ? 17 : 14, false);
    // Inserting before the first row numbered above 19 puts the leg rows where rows 14 to 19
    // stood. This keeps their place among the other Enter rows for first-match lookup.
    const auto at = std::find_if(r.begin(), r.end(), [](const KeyRow& k) { return k.n > 19; });
    r.insert(at, legs.begin(), legs.end());
  }
  const Line A = Line::Active;
  const bool t3 = layout == Layout::T3;
  // Layout 3 shows the hotel columns with their code; arg 1 or 2 tells P_HTL which hotel.
  r.push_back({61, key::kEnter, {t3 ? Hotel1WithCode : Hotel1}, A, {}, kNoCheck, Editor::P_HTL, false, {}, 0,
               1});
  r.push_back({62, key::kEnter, {t3 ? Hotel2WithCode : Hotel2}, A, {}, kNoCheck, Editor::P_HTL, false,
               {}, 0, 2});
  r.push_back({63, key::kEnter, {Services2}, A, {}, kNoCheck, Editor::P_LEIST, false, {}, 0, 2});
  r.push_back({64, key::kEnter, {IncomingAgency}, A, {}, kNotVariantA, Editor::P_AGT_I});
  r.push_back({65, key::kEnter, {IncomingCosts}, A, {}, kNotVariantA, Editor::P_AEND});
  r.push_back({66, key::kEnter, {IncomingPaid}, A, {R::InvoicePayments, R::Settlements}, kNotVariantA,
               Editor::P_AENDX});
  return r;
}

// Compares a field value with its surrounding blanks trimmed, so a padded value such as "F "
// matches "F".
bool is(std::string_view field_value, std::string_view v) { return text::alltrim(field_value) == v; }

// Everything of a row but the supervisor code.
bool holds(core::Station& st, db::WorkArea& pl, const KeyRow& r) {
  // Checks run in this order: line status first, then every right of the row, then each set check
  // bit. One failing condition refuses the row.
  const core::LineStatus status = core::line_status(pl.get(core::pl::BEMERKUNG));
  switch (r.line) {
    case Line::Any: break;
    case Line::Active:
      if (status != core::LineStatus::Active) return false;
      break;
    case Line::NotMarked:
      if (status == core::LineStatus::MarkedForPurge) return false;
      break;
    case Line::Cancelled:
      if (status != core::LineStatus::Cancelled) return false;
      break;
  }
  for (R right : r.rights)
    if (!core::may(st, right)) return false;
  const unsigned c = r.checks;
  // The leg prefix builds field names such as "H_ABFLGDAT" and "H_BEM" for leg 'H'.
  const std::string p = std::string(1, r.leg) + "_";
  const auto paid = [&](std::string_view f, std::string_view v) { return is(pl.text(f), v); };
  // Each set bit adds one condition that must hold; for example, kBothUnpaid needs both BEZ_KND
  // and BEZ_VER to equal core::kUnpaid.
  if ((c & kBothUnpaid) && !(paid("BEZ_KND", core::kUnpaid) && paid("BEZ_VER", core::kUnpaid))) return false;
  if ((c & kBothPaid) && !(paid("BEZ_KND", core::kPaid) && paid("BEZ_VER", core::kPaid))) return false;
  if ((c & kOperatorUnpaid) && !paid("BEZ_VER", core::kUnpaid)) return false;
  if ((c & kCustomerUnpaid) && !paid("BEZ_KND", core::kUnpaid)) return false;
  if ((c & kOperatorFixed) && !is(pl.get(core::pl::F_P), "F")) return false;
  if ((c & kAgencyFixedOrV) && !(is(pl.get(core::pl::AGT_F_P), "F") || is(pl.get(core::pl::AGT_F_P), "V"))) return false;
  // kNotVariantA refuses the row in the agency variant, and kVariantAOrV3 allows it only there or
  // in v3.
  if ((c & kNotVariantA) && core::business_variant(st).is_agency()) return false;
  if ((c & kVariantAOrV3) && !(core::business_variant(st).is_agency() || core::business_variant(st).is_v3()))
    return false;
  if ((c & kLegDated) && pl.date(p + "ABFLGDAT").empty()) return false;
  if ((c & kLegRemarkEmpty) && !text::is_blank(pl.text(p + "BEM"))) return false;
  if ((c & kLegOpen) && !is(pl.text(p + "BEM"), core::kLegOpen)) return false;
  if ((c & kRawEditUser) && !core::may(st, R::RawCellEdit)) return false;
  if ((c & kSupervisor) && !core::may(st, R::Supervisor)) return false;
  return true;
}

// The column is one of the row's; a plain-field row needs a column that
// shows one field of the table.
bool on_column(const KeyRow& r, db::WorkArea& pl, const KeyState& s, Column column) {
  // A row with no columns fits any column, which is how the key-only rows such as F6 or Del fire
  // wherever the cursor stands.
  if ((r.checks & kPlainField) && pl.field_index(s.AKTFELD) < 0) return false;
  return r.columns.empty() || std::find(r.columns.begin(), r.columns.end(), column) != r.columns.end();
}

// Rows 10 and 57: the supervisor code, asked once while the browse is open.
bool code_given(core::Station& st, KeyState& s, const KeyRow& r, const Editors& e) {
  // Name rows ask for the code only when kSupervisorCodeForNames is set, and then refuse users
  // without the Supervisor right outright. Mark rows ask unless kRequestMarkWithoutCode is set.
  // All other rows need no code.
  if (r.checks & kNameCode) {
    if (!st.settings.get(kSupervisorCodeForNames)) return true;
    if (!core::may(st, R::Supervisor)) return false;
  } else if (r.checks & kRequestMarkCode) {
    if (st.settings.get(kRequestMarkWithoutCode)) return true;
  } else {
    return true;
  }
  // The code is asked only while X_SVR is false. An accepted code stays in the state for later
  // keys, and a refused one leaves X_SVR false, so the next such key asks again.
  if (!s.X_SVR) s.X_SVR = e.sv_code(st);
  return s.X_SVR;
}

// Alt+F6: the lines of the current line's booking that the browse shows.
void booking_count(core::Station& st, db::WorkArea& pl) {
  // Seeks the first line of the booking in booking-number order and counts lines while BCH_NR
  // stays equal. It then falls back to order 0 and returns to the saved record; DB_PL_T sets the
  // browse's order again afterwards.
  const std::uint32_t recno = pl.recno();
  const double nr = pl.get(core::pl::BCH_NR);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  int count = 0;
  for (pl.seek(expr::Value(nr), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == nr; pl.skip()) ++count;
  pl.set_order(0);
  pl.go_to(recno);
  const bool nl = text::alltrim(st.g.P_LANG) == "NL";
  core::WARN(st, std::string(nl ? kBookingCountNl : kBookingCount) + std::to_string(count));
}

}  // namespace

std::string_view editor_name(Editor e) {
  // Indexed by the Editor value, so this list must keep the order in which Editor declares its
  // values.
  static constexpr std::string_view kNames[] = {
      "Leave",   "SortMenu", "P_AENDX",  "P_FLG_KE", "P_BCH_UB", "P_AEND",    "P_TX_BEM", "P_NAME",
      "KNDADR",  "FLG_WECH", "HR_WECH",  "P_HR_AE",  "P_HR_OP",  "P_OP_HR",   "P_FLG_AX", "P_HR_RH",
      "P_FG",    "P_LEIST",  "P_VER",    "P_PRS",    "P_AGT",    "P_PROVS",   "P_DI",     "P_RCK",
      "P_PDF",   "P_TAX",    "P_ZUSCHL", "P_VERSICH", "P_STR",   "P_PRS_X",   "P_BEZ",    "P_STOR",
      "P_TX_ART", "BEZ_INFO", "P_PAS_Z", "BookingCount", "TIX_PRT", "GEFUNDEN", "P_SUCH",  "P_FLG_X",
      "P_NOTIZ", "P_HTL",    "P_AGT_I"};
  return kNames[static_cast<int>(e)];
}

std::vector<KeyRow> key_rows(Layout layout) { return layout == Layout::T1 ? layout1() : layout23(layout); }

// The cell under the cursor as the in-place editors take it: the column's
// entry and picture as the browse named them.
Cell cell(EditorCall& c) { return Cell{*c.grid, c.state.AKTFELD, c.state.AKTPICT}; }

// The editors that work on the cell under the cursor run only when a grid was passed in; without
// one they do nothing.
void run_editor(EditorCall& c) {
  core::Station& st = c.st;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const KeyRow& r = c.row;
  switch (r.editor) {
    case Editor::Leave: return;
    // The chosen order goes into the state, and DB_PL_T applies it to the area after this call
    // returns.
    case Editor::SortMenu: c.state.order = sort_menu(st, c.state.order); return;
    case Editor::P_FLG_KE: P_FLG_KE(st); return;
    case Editor::P_BCH_UB: P_BCH_UB(st); return;
    case Editor::P_NAME: P_NAME(st); return;
    case Editor::KNDADR: {
      masterdata::CustomerQuery q;
      q.title = std::string(text::rtrim(pl.get(core::pl::SEX)));
      q.name = std::string(text::rtrim(pl.get(core::pl::NAME)));
      q.vorname = std::string(text::rtrim(pl.get(core::pl::VORNAME)));
      q.knd_nr = pl.get(core::pl::KND_NR);
      q.write_back = true;
      masterdata::KNDADR(st, q);
      return;
    }
    case Editor::FLG_WECH: bookings::FLG_WECH(st, r.arg); return;
    case Editor::HR_WECH: bookings::HR_WECH(st); return;
    case Editor::P_HR_AE: P_HR_AE(st, r.leg); return;
    case Editor::P_HR_OP: P_HR_OP(st, r.leg); return;
    case Editor::P_OP_HR: P_OP_HR(st, r.leg); return;
    case Editor::P_FLG_AX: P_FLG_AX(st); return;
    case Editor::P_HR_RH: P_HR_RH(st); return;
    case Editor::P_FG: P_FG(st); return;
    case Editor::BEZ_INFO: documents::BEZ_INFO(st, pl.get(core::pl::BCH_NR)); return;
    case Editor::P_PAS_Z: {
      // The count walks the area to its end: back to the line afterwards.
      const std::uint32_t recno = pl.recno();
      // P_PAS_Z works on the current area, so the passenger list is made current first.
      st.areas.select(core::area::kPassengerList);
      P_PAS_Z(st);
      pl.go_to(recno);
      return;
    }
    case Editor::BookingCount: booking_count(st, pl); return;
    case Editor::GEFUNDEN: bookings::GEFUNDEN(st, r.arg); return;
    case Editor::P_SUCH: P_SUCH(st, 0); return;
    case Editor::P_FLG_X: P_FLG_X(st); return;
    // P_STOR receives the supervisor flag as the state holds it when the editor runs.
    case Editor::P_STOR: P_STOR(st, c.state.X_SVR); return;
    case Editor::P_BEZ: P_BEZ(st, c.state.AKTFELD); return;
    case Editor::TIX_PRT: documents::TIX_PRT(st); return;
    case Editor::P_AENDX: if (c.grid) P_AENDX(st, cell(c)); return;
    case Editor::P_AEND: if (c.grid) P_AEND(st, cell(c)); return;
    case Editor::P_TX_BEM: P_TX_BEM(st); return;
    case Editor::P_LEIST: P_LEIST(st); return;
    case Editor::P_VER: P_VER(st); return;
    case Editor::P_PRS: if (c.grid) P_PRS(st, cell(c)); return;
    case Editor::P_AGT: P_AGT(st); return;
    case Editor::P_PROVS: P_PROVS(st); return;
    case Editor::P_DI: P_DI(st); return;
    case Editor::P_RCK: P_RCK(st); return;
    case Editor::P_PDF: P_PDF(st); return;
    case Editor::P_TAX: P_TAX(st); return;
    case Editor::P_ZUSCHL: P_ZUSCHL(st); return;
    case Editor::P_VERSICH: P_VERSICH(st); return;
    case Editor::P_STR: P_STR(st); return;
    case Editor::P_PRS_X: P_PRS_X(st); return;
    case Editor::P_TX_ART: if (c.grid) P_TX_ART(st, cell(c)); return;
    case Editor::P_NOTIZ: P_NOTIZ(st); return;
    case Editor::P_HTL: P_HTL(st, r.arg); return;
    case Editor::P_AGT_I: P_AGT_I(st); return;
  }
}

// The pair used by the browse: run_editor for the editors and core::SV_CODE for the supervisor
// code.
Editors real_editors() { return Editors{run_editor, [](core::Station& st) { return core::SV_CODE(st); }}; }

int DB_PL_T(core::Station& st, KeyState& s, int k, ui::Browse* grid, const Editors& editors) {
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  // Stays 1 when no row fits or a supervisor code was refused; it becomes 0 after Leave and 2
  // after any other editor.
  int result = 1;
  const std::vector<KeyRow> rows = key_rows(s.layout);
  // An explicit column in the state wins; otherwise it is derived from the layout and the field
  // name AKTFELD.
  const Column column = s.column ? *s.column : column_id(s.layout, s.AKTFELD);
  for (const KeyRow& r : rows) {
    // Rows are tried in table order and only the first one that fits runs, so moving rows changes
    // which editor a key reaches.
    if (r.key != k || !on_column(r, pl, s, column) || !holds(st, pl, r)) continue;
    // A refused supervisor code refuses the edit, silently.
    if (!code_given(st, s, r, editors)) break;
    if (r.tone) core::TON(st, *r.tone);
    if (r.natural) pl.set_order(0);
    // Every cancellation forgets the accepted supervisor code.
    if (r.editor == Editor::P_STOR) s.X_SVR = false;
    EditorCall call{st, r, s, grid};
    editors.run(call);
    result = r.editor == Editor::Leave ? 0 : 2;
    break;
  }
  // Runs after every key, so an editor that changed the current area or the sort order leaves the
  // browse on the passenger list in its own order again.
  st.areas.select(core::area::kPassengerList);
  if (pl.used() && pl.order() != s.order) pl.set_order(s.order);
  return result;
}

}  // namespace pelora::passengerlist

/*
 * Runs the settlement selection screen for one side, agency or operator, from its sub-menu down to
 * the browse of passenger-list lines. run_selection either reads the filter form (new settlement)
 * or asks an old settlement's number, sets the passenger-list filter, runs the credit and
 * price-difference collectors into fresh work copies, and then hands the filtered list to the
 * browse. The browse's key table maps keys to passenger-list editors, marks, totals, the
 * settlement run and printing. Every handler registered through its wrapper reselects the
 * passenger list and restores the chosen order afterwards. SettlementScreen carries the shared
 * state: the form variables in s.x, the totals, the collections, the current mark and the order.
 */
#include "settlements/screen.h"
#include "core/business_variant.h"
#include "settlements/open_item_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/screens.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/table_ops.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "passengerlist/passengerlist.h"
#include "settlements/columns.h"
#include "settlements/line_reader.h"
#include "settlements/lists.h"
#include "settlements/printout.h"
#include "settlements/settings.h"
#include "settlements/work_copy.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using core::Right;

// Shown on row 23 while the filter is built and while a collector works; row23(st, "") clears it
// again.
constexpr std::string_view kWait = "Bitte warten !";
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kAnyKey = "Weiter mit beliebiger Taste...";

// Text of spaces only counts as blank as well.
bool blank(std::string_view s) { return text::alltrim(s).empty(); }

// A message on row 23, centred; the frame columns 0 and 79 stay.
void row23(core::Station& st, std::string_view msg) {
  // Only columns 1 to 78 are cleared and written, so the frame survives. Example: the 14-character
  // wait text starts at (80 - 14) / 2 = 33. The max keeps a long message off column 0. An empty
  // message just clears the row.
  st.console.clear(23, 1, 23, 78);
  const int col = std::max(1, (80 - static_cast<int>(msg.size())) / 2);
  st.console.write(23, col, msg);
  st.console.flush();
}

// Two decimals, trimmed, taken from the stored value.
std::string plain_amount(Money c) { return text::str_trimmed(c.stored(), 2); }

// ---- Filter form of a new settlement ------------------------------------------------

// The form's three template rows per side; fields stand behind their labels.
constexpr int kFormTop = 5, kFormBottom = 9, kTemplateCol = 1;
// The form's field columns are found by searching these label texts, so editing a label moves its
// field. The operator template reuses the agency's middle row.
constexpr std::string_view kAgencyTemplate[3] = {
    "AGT-CODE:123  BEZ(K):-  MARKIERUNG:1234  VER-CODE:123  BEZ(V):+   BCH-ART:P ",
    "DATUM:11.11.11-11.11.11  Direkt-Inkasso (J/N):   BCH-BEM:                   ",
    "FLG-CODE/NR:xxx/1234  VON:111  NACH:111  TIX-EINT:-  PRS-EINT:-  TIX-ART:FA "};
constexpr std::string_view kOperatorTemplate[3] = {
    "VER-CODE:123  BEZ(V):-  MARKIERUNG:1234  AGT-CODE:123  BEZ(K):+   BCH-ART:P ",
    kAgencyTemplate[1],
    "FLG-CODE/NR:xxx/1234  VON:111  NACH:111  TIX-EINT:-  PRS-EINT:-  TIX-ART:FV "};

// Screen column right behind `label` on template row `row` (0-2).
int after(std::span<const std::string_view, 3> tpl, int row, std::string_view label) {
  // The column is the label's position plus its length plus the template's start column. Example:
  // "AGT-CODE:" at position 0 with 9 characters gives column 10. The label has to occur in that
  // row.
  return kTemplateCol + static_cast<int>(tpl[static_cast<std::size_t>(row)].find(label) + label.size());
}

// Accepts an empty value, "+" or "-", ignoring surrounding spaces.
bool plus_minus_blank(std::string_view v) {
  const std::string_view t = text::alltrim(v);
  return t.empty() || t == "+" || t == "-";
}

// Shows the filter form and reads it. False after Esc.
bool filter_form(SettlementScreen& s, const core::VarList& vars) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  // The same labels serve both sides; only their order in the rows differs.
  const std::span<const std::string_view, 3> tpl(agency ? kAgencyTemplate : kOperatorTemplate);
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(kFormTop, 0, kFormBottom, 79, console::Line::single, st.console.colours().standard(), true);
  st.console.write(kFormTop, 2, "Filter:");
  for (int r = 0; r < 3; ++r) st.console.write(kFormTop + 1 + r, kTemplateCol, tpl[static_cast<std::size_t>(r)]);

  const int r1 = kFormTop + 1, r2 = kFormTop + 2, r3 = kFormTop + 3;
  // The to-date goes 9 columns right of the from-date: "11.11.11-" is 9 characters, so it lands
  // behind the dash.
  const int date_col = after(tpl, 1, "DATUM:");
  // The flight number goes 4 columns right of the code, behind "xxx/".
  const int flight_col = after(tpl, 2, "FLG-CODE/NR:");
  std::vector<core::FormItem> items;
  // Each side lists its own party code, paid flag and mark field first, then the other side's code
  // and flag.
  if (agency) {
    items = {{r1, after(tpl, 0, "AGT-CODE:"), "X_AGT_CODE", "@!"},
             {r1, after(tpl, 0, "BEZ(K):"), "X_BEZ_KND", "!"},
             {r1, after(tpl, 0, "MARKIERUNG:"), "X_ABR_A_MARK", "!!!!!"},
             {r1, after(tpl, 0, "VER-CODE:"), "X_VER_CODE", "@!"},
             {r1, after(tpl, 0, "BEZ(V):"), "X_BEZ_VER", "!"}};
  } else {
    items = {{r1, after(tpl, 0, "VER-CODE:"), "X_VER_CODE", "@!"},
             {r1, after(tpl, 0, "BEZ(V):"), "X_BEZ_VER", "!"},
             {r1, after(tpl, 0, "MARKIERUNG:"), "X_ABR_V_MARK", "!!!!!"},
             {r1, after(tpl, 0, "AGT-CODE:"), "X_AGT_CODE", "@!"},
             {r1, after(tpl, 0, "BEZ(K):"), "X_BEZ_KND", "!"}};
  }
  const std::vector<core::FormItem> rest = {
      {r1, after(tpl, 0, "BCH-ART:"), "X_BCH_ART", "!"},
      {r2, date_col, "X_DAT_VON", "@D"},
      {r2, date_col + 9, "X_DAT_BIS", "@D"},
      {r2, after(tpl, 1, "Direkt-Inkasso (J/N):") + 1, agency ? "X_DI_AGT" : "X_DI_VER", "!"},
      {r2, after(tpl, 1, "BCH-BEM:"), "X_BCH_BEM", "@!"}};
  items.insert(items.end(), rest.begin(), rest.end());
  // The booking-number field is not in the template. It exists only on the agency side with the
  // setting on, at column 74, with its "OK:" label written at 71.
  const bool ok_field = agency && selection_settings(st).booking_number_field;
  if (ok_field) items.push_back({r2, 74, "X_VERBCHNR", "!"});
  const std::vector<core::FormItem> flights = {
      {r3, flight_col, "X_H_FLG_CODE", "@!"},
      {r3, flight_col + 4, "X_H_FLG_NR", "9999"},
      {r3, after(tpl, 2, "VON:"), "X_H_VON", "@!"},
      {r3, after(tpl, 2, "NACH:"), "X_H_NACH", "@!"},
      {r3, after(tpl, 2, "TIX-EINT:"), "X_TIX_EINT", "!"},
      {r3, after(tpl, 2, "PRS-EINT:"), "X_PRS_EINT", "!"},
      {r3, after(tpl, 2, "TIX-ART:"), "X_TIX_ART", "!!"}};
  items.insert(items.end(), flights.begin(), flights.end());

  ui::Form form(st.console);
  if (ok_field) form.say(r2, 71, "OK:");
  // Binds each item to the variable of the same name in vars.
  core::FormFields f = core::add_fields(form, vars, items);
  const std::pair<const char*, const std::string*> flags[] = {{"X_BEZ_KND", &s.x.X_BEZ_KND},
                                                              {"X_BEZ_VER", &s.x.X_BEZ_VER},
                                                              {"X_TIX_EINT", &s.x.X_TIX_EINT},
                                                              {"X_PRS_EINT", &s.x.X_PRS_EINT}};
  // The validators read s.x directly, so vars must be bound to s.x, as run_selection does with
  // vars_of.
  for (const auto& [name, var] : flags) f[name].valid([var] { return plus_minus_blank(*var); });
  if (ok_field) f["X_VERBCHNR"].valid([&s] { return plus_minus_blank(s.x.X_VERBCHNR); });
  // A ticket type is accepted when blank or when ticket_type_of knows it.
  f["X_TIX_ART"].valid([&s] { return blank(s.x.X_TIX_ART) || !ticket_type_of(s.x.X_TIX_ART).empty(); });
  // Only the operator side restricts the booking kind, to P, C, H or blank.
  if (!agency)
    f["X_BCH_ART"].valid([&s] {
      const std::string_view a = text::alltrim(s.x.X_BCH_ART);
      return a.empty() || a == "P" || a == "C" || a == "H";
    });
  // True unless the read ended with Esc.
  return !form.read().escaped;
}

// ---- Marks --------------------------------------------------------------------------

// The clock's hours and minutes, four digits: the proposed mark.
std::string clock_mark(core::Station& st) {
  // Example: 09:05 gives "0905".
  const sys::LocalTime t = st.clock.local_now();
  char b[8];
  std::snprintf(b, sizeof b, "%02d%02d", t.hour, t.minute);
  return b;
}

// Asks "Markierung:" proposing `proposal`; the answer becomes the screen's
// current mark.
void ask_mark(SettlementScreen& s, const std::string& proposal) {
  std::string p = proposal;
  // Padded to the picture's five characters; rtrim strips the padding again. An answer of spaces
  // leaves an empty mark, which mark_line then ignores.
  p.resize(5, ' ');
  const expr::Value v = core::FRAGE(s.st, "Markierung:", expr::Value(p), "!!!!!");
  s.x.X_MARK = std::string(text::rtrim(v.text()));
}

// Writes `mark` into the line `recno` under its record lock; a line that
// cannot be locked keeps its mark, and the refusal names its booking.
void write_mark(SettlementScreen& s, db::WorkArea& pl, std::uint32_t recno, std::string_view mark) {
  // Record 0 and numbers past the last record, such as a pointer at end of file, are skipped
  // silently.
  if (recno == 0 || recno > pl.lastrec()) return;
  db::RecordLock lock(pl, recno);
  if (!lock) {
    // The refusal says whether the mark was being removed (empty mark) or set.
    core::refuse_line(s.st, pl, recno, mark.empty() ? "Markierung nicht entfernt !" : "Markierung nicht gesetzt !");
    return;
  }
  lock.go();
  pl.set_text(s.mark_field(), mark);
}

void mark_line(SettlementScreen& s, db::WorkArea& pl, std::uint32_t recno) {
  // Nothing is written while no current mark has been chosen.
  if (!s.x.X_MARK.empty()) write_mark(s, pl, recno, s.x.X_MARK);
}

// Ctrl+Backspace: clears the current mark on every line of the browse,
// under the file lock; without it nothing changes, and that is said.
void clear_marks(SettlementScreen& s, db::WorkArea& pl) {
  core::Station& st = s.st;
  // The question comes first; with no current mark, a yes ends here without a message.
  if (!core::ask_yes_no(st, "Markierungen entfernen (J/N) ?", false)) return;
  if (s.x.X_MARK.empty()) return;
  // The whole table is locked, not line by line.
  db::FileLock lock(pl);
  if (!lock) {
    core::NF(st, core::held_elsewhere(pl), "Markierungen nicht entfernt !");
    return;
  }
  // The message stands on the grid box's bottom line while the marks go.
  const core::ScreenNote wait(st, 21, 1, 78, 2, "Markierungen werden entfernt ! Bitte warten !");
  // The record numbers first: a filter on the mark would hide the lines as
  // they are cleared.
  std::vector<std::uint32_t> lines;
  const db::FieldRef f = pl.field(s.mark_field());
  // First pass collects the record numbers of lines whose mark, right-trimmed, equals the current
  // mark exactly; the callback returns true on each record.
  pl.for_each([&] {
    if (text::rtrim(pl.text(f)) == s.x.X_MARK) lines.push_back(pl.recno());
    return true;
  });
  // Second pass blanks them; the pointer stays on the last cleared line, which is why the
  // Ctrl+Backspace handler restores its record.
  for (std::uint32_t r : lines) {
    pl.go_to(r);
    pl.set_text(f, "");
  }
}

// ---- The browse -----------------------------------------------------------------------

// Whether the line's status is empty.
bool active(db::WorkArea& pl) { return blank(pl.get(core::pl::BEMERKUNG)); }

// The passenger-list editors Enter starts on the columns.
enum class Editor { None, Name, Ticket, Leg, LegOperator, OpenLeg, Prices, Tax, Surcharges, Agency, Operator,
                    TicketType, Note };

// The editor Enter starts on a column, under the conditions of the side;
// Editor::None when Enter does nothing there.
Editor enter_editor(SettlementScreen& s, db::WorkArea& pl, edit::Id column) {
  const core::Station& st = s.st;
  // Most editors open only for a new settlement. The commission and purchase columns, ticket type
  // and note also open on an old one.
  const bool mode1 = s.mode == Mode::NewSettlement;
  const bool agency = s.side == Side::Agency;
  const bool variant_a = core::business_variant(st).is_agency();
  auto may = [&](Right r) { return core::may(st, r); };
  // Reads a field by name, trimmed.
  auto flag = [&](const char* field) { return std::string(text::alltrim(pl.text(field))); };
  auto when = [](bool ok, Editor e) { return ok ? e : Editor::None; };

  switch (column) {
    case edit::Name: return when(mode1 && active(pl), Editor::Name);
    case edit::Ticket: return when(mode1 && may(Right::Tickets), Editor::Ticket);
    case edit::Fp:
    // Both of these columns open the price editor.
    case edit::List: return when(mode1 && may(Right::Prices), Editor::Prices);
    case edit::Discount: return when(agency && mode1 && may(Right::Prices), Editor::Prices);
    case edit::VerRate: return when(!agency && mode1 && may(Right::Prices), Editor::Prices);
    case edit::AgtRate:
      // A price column of either side, except on the operator side of variant A.
      return when((agency || !variant_a) && mode1 && may(Right::Prices), Editor::Prices);
    // Agency commission: agency side only. The line must be active, the user needs the
    // PriceChanges right, AGT_F_P must be F or V and BEZ_KND must be "-", and only outside variant
    // A.
    case edit::AgtCommission: {
      if (!agency) return Editor::None;
      const std::string fp = flag("AGT_F_P");
      return when(active(pl) && may(Right::PriceChanges) && (fp == "F" || fp == "V") && flag("BEZ_KND") == "-" &&
                      !variant_a,
                  Editor::Prices);
    }
    case edit::VerCommission: {
      if (agency) return Editor::None;
      const std::string fp = flag("F_P");
      return when(active(pl) && may(Right::PriceChanges) && (fp == "F" || fp == "V") && flag("BEZ_VER") == "-",
                  Editor::Prices);
    }
    // Purchase on either side needs both price rights and BEZ_VER "-".
    case edit::Purchase:
      return when(active(pl) && may(Right::PriceChanges) && may(Right::Prices) && flag("BEZ_VER") == "-",
                  Editor::Prices);
    case edit::Tax: return when(mode1 && may(Right::Prices), Editor::Tax);
    case edit::Surcharges: return when(mode1 && may(Right::Prices), Editor::Surcharges);
    // H_ fields belong to the outward leg and R_ fields to the return. Date and route need the
    // leg's departure date. The operator column opens LegOperator on a dated leg with no note,
    // OpenLeg when the note equals kLegOpen, and nothing otherwise.
    case edit::OutDate:
    case edit::OutRoute:
    case edit::OutOp:
    case edit::RetDate:
    case edit::RetRoute:
    case edit::RetOp: {
      if (!mode1 || !may(Right::FlightChanges)) return Editor::None;
      const bool out = column == edit::OutDate || column == edit::OutRoute || column == edit::OutOp;
      const char* p = out ? "H_" : "R_";
      const bool dated = !pl.date(std::string(p) + "ABFLGDAT").empty();
      if (column != edit::OutOp && column != edit::RetOp) return when(dated, Editor::Leg);
      const std::string bem = flag((std::string(p) + "BEM").c_str());
      if (bem.empty() && dated) return Editor::LegOperator;
      return when(bem == core::kLegOpen, Editor::OpenLeg);
    }
    case edit::Agency:
      return when(active(pl) && may(Right::Agencies) && (agency || !variant_a), Editor::Agency);
    case edit::Operator: return when(!agency && active(pl) && may(Right::Operators), Editor::Operator);
    // Ticket type and note open in any mode and without a rights check here.
    case edit::TicketType: return Editor::TicketType;
    case edit::Note: return Editor::Note;
    // Mark has no Enter editor; Ctrl+Enter asks for the mark there.
    case edit::None:
    case edit::Mark: break;
  }
  // Also reached for any value the switch does not name.
  return Editor::None;
}

// Alt+F7 and Ctrl+F7: the settlement run needs the party and the side's own
// paid flag "-" in the form; the refusals show one after the other.
bool run_allowed(SettlementScreen& s, bool tell) {
  const bool agency = s.side == Side::Agency;
  // Both checks always run, so with tell set both warnings can show in turn.
  bool ok = true;
  if (blank(s.party())) {
    if (tell)
      core::WARN(s.st, agency ? "Funktion nicht ausfuehrbar! Agentur-Code nicht angegeben !"
                              : "Funktion nicht ausfuerbar ! Veranstalter-Code nicht angegeben !");
    ok = false;
  }
  // The paid flag must be exactly "-" once trimmed; blank or "+" refuses.
  if (text::alltrim(s.own_paid()) != "-") {
    if (tell)
      core::WARN(s.st, agency ? "Funktion nicht ausfuehrbar! Bezahlung der Kunde nicht mit <-> markiert !"
                              : "Funktion nicht ausfuerbar! Bezahlung an Veranstalter nicht mit <-> markiert !");
    ok = false;
  }
  return ok;
}

bool may_settle(SettlementScreen& s) {
  // Only new settlements, with the Settlements right, and only while the screen's settlement
  // number is 0.
  return s.mode == Mode::NewSettlement && core::may(s.st, Right::Settlements) && s.number() == 0;
}

core::BrowseKeys browse_keys(SettlementScreen& s, db::WorkArea& pl) {
  core::Station& st = s.st;
  const bool mode1 = s.mode == Mode::NewSettlement;
  core::BrowseKeys keys;
  // After every key but Esc and F10: area::kPassengerList and the chosen order again, so
  // an editor that switched to natural order leaves the browse as it was.
  auto on = [&](int k, std::function<int(ui::Browse&, int)> fn) {
    keys.on(k, [&s, &pl, fn](ui::Browse& g, int col) {
      const int r = fn(g, col);
      // Restores the area and the order after the handler, whatever it selected or changed.
      s.pl.select(s.st);
      if (pl.order() != s.order) pl.set_order(s.order);
      return r;
    });
  };

  // Ctrl+F10 needs the RawCellEdit right and selects the passenger list itself before editing.
  on(key::kCtrlF10, [&st](ui::Browse& g, int) {
    if (!core::may(st, Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(core::area::kPassengerList);
    passengerlist::P_AENDX(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  });
  // F10 is not wrapped because it sets the order itself from the sort menu's choice.
  keys.on(key::kF10, [&s, &pl](ui::Browse&, int) {
    s.order = passengerlist::sort_menu(s.st, s.order);
    s.pl.select(s.st);
    pl.set_order(s.order);
    return ui::Browse::kRefresh;
  });
  on(key::kEnter, [&s, &pl](ui::Browse& g, int col) {
    const edit::Id column = core::editor_of<edit::Id>(g, col);
    const Editor editor = enter_editor(s, pl, column);
    // The leg editors are told their leg by the column.
    const char leg = (column == edit::OutDate || column == edit::OutRoute || column == edit::OutOp) ? 'H' : 'R';
    switch (editor) {
      case Editor::None: return ui::Browse::kContinue;
      case Editor::Name: passengerlist::P_NAME(s.st); break;
      case Editor::Ticket: passengerlist::P_TIX(s.st); break;
      case Editor::Leg: passengerlist::P_HR_AE(s.st, leg); break;
      case Editor::LegOperator: passengerlist::P_HR_OP(s.st, leg); break;
      case Editor::OpenLeg: passengerlist::P_OP_HR(s.st, leg); break;
      case Editor::Prices: passengerlist::P_PRS(s.st, passengerlist::current_cell(g)); break;
      case Editor::Tax: passengerlist::P_TAX(s.st); break;
      case Editor::Surcharges: passengerlist::P_ZUSCHL(s.st); break;
      case Editor::Agency: passengerlist::P_AGT(s.st); break;
      case Editor::Operator: passengerlist::P_VER(s.st); break;
      case Editor::TicketType: passengerlist::P_TX_ART(s.st, passengerlist::current_cell(g)); break;
      case Editor::Note: passengerlist::P_AEND(s.st, passengerlist::current_cell(g)); break;
    }
    // Every editor that opened refreshes the grid.
    return ui::Browse::kRefresh;
  });
  // F6 returns to the same record after P_PAS_Z.
  on(key::kF6, [&st, &pl](ui::Browse&, int) {
    core::TON(st, core::Tone::Saved);
    const std::uint32_t recno = pl.recno();
    passengerlist::P_PAS_Z(st);
    pl.go_to(recno);
    return ui::Browse::kRefresh;
  });
  if (mode1) {
    // The record is taken before the mark question, so the mark lands on the line under the
    // cursor. The first Tab without a mark proposes the clock time; later Tabs reuse the mark
    // without asking.
    on(key::kTab, [&s, &pl](ui::Browse&, int) {
      const std::uint32_t recno = pl.recno();
      if (s.x.X_MARK.empty()) ask_mark(s, clock_mark(s.st));
      mark_line(s, pl, recno);
      return ui::Browse::kContinue;
    });
    // Ctrl+Enter acts on the Mark column only and always asks. It proposes the current mark or,
    // without one, the clock time.
    on(key::kCtrlEnter, [&s, &pl](ui::Browse& g, int col) {
      if (core::editor_of<edit::Id>(g, col) != edit::Mark) return ui::Browse::kContinue;
      const std::uint32_t recno = pl.recno();
      ask_mark(s, s.x.X_MARK.empty() ? clock_mark(s.st) : s.x.X_MARK);
      mark_line(s, pl, recno);
      return ui::Browse::kContinue;
    });
    on(key::kShiftTab, [&s, &pl](ui::Browse&, int) {
      // Shift+Tab removes any mark on the line, not only the current one.
      if (!blank(pl.text(s.mark_field()))) write_mark(s, pl, pl.recno(), "");
      return ui::Browse::kContinue;
    });
    on(key::kCtrlBackSpace, [&s, &pl](ui::Browse&, int) {
      const std::uint32_t recno = pl.recno();
      clear_marks(s, pl);
      // clear_marks leaves the pointer on the last cleared line, so the original line is restored.
      pl.go_to(recno);
      return ui::Browse::kRefresh;
    });
  }
  on(key::kF7, [&s, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    // F7 computes and shows the totals; the calculation moves the pointer, hence the restore.
    calculate_area(s.st, s.side, s.totals, false);
    pl.go_to(recno);
    return ui::Browse::kContinue;
  });
  on(key::kAltF7, [&s, &pl](ui::Browse&, int) {
    if (!may_settle(s)) return ui::Browse::kContinue;
    // Rights and mode come first; only then are party and paid flag checked, with warnings.
    if (!run_allowed(s, true)) return ui::Browse::kContinue;
    settlement_run(s);
    s.pl.select(s.st);
    return ui::Browse::kRefresh;
  });
  on(key::kCtrlF7, [&s, &pl](ui::Browse&, int) {
    // Ctrl+F7 checks quietly and does nothing when refused.
    if (!may_settle(s) || !run_allowed(s, false)) return ui::Browse::kContinue;
    const std::uint32_t recno = pl.recno();
    // current_amount recalculates silently over the area, so the record is restored after the
    // calculation and again after the call.
    const Money current = current_amount(s);
    pl.go_to(recno);
    if (s.side == Side::Agency)
      ABRA_K(s.st, s.party(), current);
    else
      ABRV_K(s.st, s.party(), current);
    s.pl.select(s.st);
    pl.go_to(recno);
    return ui::Browse::kContinue;
  });
  on(key::kF8, [&st](ui::Browse&, int) {
    passengerlist::P_SUCH(st, 1);
    return ui::Browse::kRefresh;
  });
  // Ctrl+F8 exists only for a new settlement.
  if (mode1)
    on(key::kCtrlF8, [&st](ui::Browse&, int) {
      st.areas.select(core::area::kPassengerList);
      bookings::GEFUNDEN(st, 1);
      return ui::Browse::kRefresh;
    });
  on(key::kCtrlF5, [&s, &pl](ui::Browse&, int) {
    // On the agency side any status but MarkedForPurge qualifies. On the operator side only an
    // active line does, and the FlightChanges right is needed either way.
    const core::LineStatus status = core::line_status(pl.get(core::pl::BEMERKUNG));
    const bool allowed = s.side == Side::Agency ? status != core::LineStatus::MarkedForPurge
                                                : status == core::LineStatus::Active;
    if (!core::may(s.st, Right::FlightChanges) || !allowed) return ui::Browse::kContinue;
    passengerlist::P_PRS_X(s.st);
    return ui::Browse::kRefresh;
  });
  on(key::kF9, [&s, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    // Printing may move and reselect areas; both are restored.
    print_dialog(s);
    s.pl.select(s.st);
    pl.go_to(recno);
    return ui::Browse::kRefresh;
  });
  return keys;
}

void run_browse(SettlementScreen& s, db::WorkArea& pl) {
  core::Station& st = s.st;
  const bool mode1 = s.mode == Mode::NewSettlement;
  const bool agency = s.side == Side::Agency;
  // The legend on row 23 depends on mode and side.
  st.console.clear(23, 1, 23, 78);
  if (mode1)
    st.console.write(23, 2, agency ? "[TAB]:Mark. [F7]:Berech. [Alt+F7]:Zahlung [F8]:Suchen [F9]:Drucken [Esc]:Ende"
                                   : "[TAB]:Mark. [F7]:Berech. [Alt+F7]:Zahlung [F8]:Suchen [F9]:Druck. [Esc]:Ende");
  else
    st.console.write(23, 2, agency ? "[F6]:Pas.-Zahl [F7]:Berechnen [F8]:Suchen [F9]:Drucken [Esc]:Ende"
                                   : "[F6]:Pas.-Zahl  [F7]:Berechnen  [F8]:Suchen  [F9]:Drucken  [Esc]:Ende");
  // A new settlement keeps rows 5 to 9 for the filter form and row 10 for the collector totals, so
  // its box runs from 11 to 21 with grid rows 12 to 20. An old settlement starts the box at 6,
  // right under the title on row 5.
  const int top = mode1 ? 11 : 6;
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(top, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseSpec spec{top + 1, 2, 20, 77, settlement_columns(s.side), {}};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  // The browse always starts at the first filtered line.
  pl.go_top();
  core::run_browse(st, pl, spec, browse_keys(s, pl));
}

// ---- Mode 2: the lines of an old settlement ------------------------------------------

// Asks the number, finds the settlement, collects what it took. False when
// the screen ends here.
bool old_settlement_head(SettlementScreen& s, core::FilterScope& filter) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  const expr::Value n = core::FRAGE(st, agency ? "Agentur-Abrechnungsnummer ?:" : "Veranstalter-Abrechnungsnummer ?:",
                                    expr::Value(0.0), "999999");
  // Zero, a negative number or a non-numeric answer ends the screen.
  if (!n.is_number() || n.number() <= 0) return false;
  s.number() = n.number();
  db::WorkArea& rows = s.rows().in(st);
  // Exact seek on the number. When it is not found, party and direct-collection answer keep their
  // values and the filter is built with found false.
  const bool found = rows.seek(expr::Value(n.number()), db::SeekMode::Exact);
  bool direct = false;
  if (found) {
    s.party() = std::string(rows.text(agency ? "AGT_CODE" : "VER_CODE"));
    // Direct collection only when the side's DI field is "J".
    direct = text::alltrim(rows.text(agency ? "DI_AGT" : "DI_VER")) == "J";
    s.direct_answer() = direct ? "J" : " ";
  }
  st.areas.select(core::area::kPassengerList);
  core::FARBE(st, core::Colour::StatusLine);
  std::string title = std::string(agency ? "AGT-Abrechnungsnr.:" : "VER-Abrechnungsnr.:") +
                      text::str_trimmed(n.number(), 0);
  if (direct) title += "  (Direktinkasso)";
  st.console.write(5, 1, title);

  // The whole-number target the collectors match; the picture allows no decimals.
  const auto target = static_cast<std::int64_t>(n.number());
  run_collector(s, SlotKind::Credit, target);
  run_collector(s, SlotKind::PriceDifference, target);
  core::FARBE(st, core::Colour::StatusLine);
  // The totals stand at columns 37 and 57; a long title (a large number of a
  // direct-collection settlement) pushes them right rather than being
  // overwritten.
  const std::string credits = "Guthaben: " + plain_amount(s.totals.RCK_GES);
  // Example: "AGT-Abrechnungsnr.:" (19) plus "123456" plus "  (Direktinkasso)" (17) makes 42
  // characters, so the credits start at max(37, 44) = 44.
  const int credits_col = std::max(37, 1 + static_cast<int>(title.size()) + 1);
  st.console.write(5, credits_col, credits);
  // The price differences start at 57 or two columns past the credits, whichever is further right.
  st.console.write(5, std::max(57, credits_col + static_cast<int>(credits.size()) + 2),
                   "Prs-Dif.: " + plain_amount(s.totals.PDF_GES));
  // Esc pressed at a collector's closing key ends the screen.
  if (st.console.last_key() == key::kEsc) return false;
  // The filter, and with it the browse, depends on whether the settlement was found.
  filter.set(old_settlement_filter(s.side, found));
  s.x.X_FILTER = filter.text();
  return true;
}

}  // namespace

// ---- Shared pieces ----------------------------------------------------------------------

void paint(core::Station& st, const BoxLayout& box) { core::paint_box(st, box); }

// Paints the totals box and waits for a key before returning.
void show_totals(core::Station& st, Side side, const SettlementTotals& totals) {
  core::ScreenGuard g(st);
  paint(st, totals_box(side, totals.sums, totals.PDF_GES, totals.RCK_GES, st.g.P_RND));
  st.console.wait_key();
  core::KB(st);
}

// Sums the currently selected area, not the passenger list by name; callers select it first.
// Rounding to whole units follows P_RND.
void calculate_area(core::Station& st, Side side, SettlementTotals& totals, bool silent) {
  CalcOptions o;
  o.round_whole = st.g.P_RND;
  o.hide_transfer = transfer_total_hidden(st);
  totals.sums = total_area(st.areas.current(), side, o);
  if (!silent) show_totals(st, side, totals);
}

bool run_collector(SettlementScreen& s, SlotKind kind, std::int64_t target) {
  core::Station& st = s.st;
  const bool credits = kind == SlotKind::Credit;
  // Credits go into the kTmpb area, price differences into kTmpc.
  const core::Area area = credits ? core::area::kTmpb : core::area::kTmpc;
  row23(st, kWait);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  // A copy of an earlier collection is still open there; the file is
  // replaced only once it is closed.
  st.areas.close(area);
  const auto path = st.path_of(credits ? st.g.P_TMPB : st.g.P_TMPC);
  db::WorkArea* copy = nullptr;
  if (path) copy = fresh_work_copy(st, pl, *path, {credits ? "TMPB_" : "TMPC_", area, db::OpenMode::Shared, false});
  st.areas.select(core::area::kPassengerList);
  row23(st, "");
  // Without a copy nothing is painted. NF is shown only when the path is missing; a copy that
  // failed to open returns quietly.
  if (!copy) {
    if (!path) core::NF(st);
    return false;
  }
  // Target 0 for a new settlement, the settlement number for an old one; the total goes into the
  // matching totals field.
  Collection c = collect_slots(pl, copy, s.side, kind, s.party(), target);
  (credits ? s.totals.RCK_GES : s.totals.PDF_GES) = c.total;
  (credits ? s.credits : s.diffs) = std::move(c);
  core::ScreenGuard g(st);
  // The box shows the collector's total and waits for any key.
  paint(st, collector_box(kind, credits ? s.totals.RCK_GES : s.totals.PDF_GES));
  row23(st, kAnyKey);
  st.console.wait_key();
  return true;
}

// Uses the collectors' full totals regardless of the take flags of an earlier amount box.
Money current_amount(SettlementScreen& s) {
  calculate_area(s.st, s.side, s.totals, true);
  const bool direct = text::alltrim(s.direct_answer()) == "J";
  // What the collectors found: the amount box takes them unless told
  // otherwise on the run itself.
  return final_amount(settlement_base(s.totals.sums, s.side, direct), s.diffs.total, s.credits.total,
                      s.st.g.P_RND);
}

// Both answers start as "J"; any other answer drops that part and zeroes its totals field.
Money amount_box_run(SettlementScreen& s) {
  core::Station& st = s.st;
  calculate_area(st, s.side, s.totals, false);
  const bool direct = text::alltrim(s.direct_answer()) == "J";
  AmountBox a;
  a.amount = settlement_base(s.totals.sums, s.side, direct);
  // What the collectors found, whatever an earlier run on this screen was
  // told: a run that ended unpaid leaves nothing behind.
  a.price_diffs = s.diffs.total;
  a.credits = s.credits.total;
  a.round_whole = st.g.P_RND;

  core::ScreenGuard g(st);
  const BoxLayout box = amount_box(a);
  paint(st, box);
  std::string diffs = "J", credits = "J";
  // The answer fields stand one column past the price-difference question text.
  constexpr int kCol = kAmountTextCol + static_cast<int>(std::string_view(kAskPriceDiffs).size()) + 1;
  static constexpr core::FormItem kAnswers[] = {{kAmountQuestionRow1, kCol, "DIFFS", "!"},
                                                {kAmountQuestionRow2, kCol, "CREDITS", "!"}};
  ui::Form form(st.console);
  core::add_fields(form, core::VarList()("DIFFS", diffs)("CREDITS", credits), kAnswers);
  form.read();
  s.take_diffs = diffs == "J";
  s.take_credits = credits == "J";
  // The totals keep only what was taken, so later totals boxes and the run see the same amounts.
  s.totals.PDF_GES = s.take_diffs ? a.price_diffs : Money{};
  s.totals.RCK_GES = s.take_credits ? a.credits : Money{};
  // The payable amount is written into the box's pay row, right of its label.
  const Money pay = final_amount(a.amount, s.totals.PDF_GES, s.totals.RCK_GES, a.round_whole);
  core::FARBE(st, box.role);
  core::write_amount(st.console, kAmountPayRow, kAmountValueCol, pay.stored(), kBoxAmountPicture,
                     kAmountTextCol + static_cast<int>(std::string_view(kAmountToPay).size()));
  st.console.wait_key();
  return pay;
}

// ---- The selection screen -----------------------------------------------------------------

void run_selection(core::Station& st, Side side, Mode mode) {
  // The screen's state lives in s for the whole call; vars are bound to its filter variables.
  SettlementScreen s(st, side, mode);
  const core::VarList vars = core::vars_of(s.x);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  core::CLSX(st);
  // The filter form stays above the grid and is as wide as the screen: the
  // main frame's sides under it come back when the screen ends.
  const core::FrameSides sides(st, kFormTop, kFormBottom);
  {
    // s.filter points at this scope only inside the block; the browse runs within it.
    core::FilterScope filter(pl, st.vars, vars);
    s.filter = &filter;
    if (mode == Mode::OldSettlement) {
      if (!old_settlement_head(s, filter)) {
        // Every early exit closes all areas.
        st.areas.close_all();
        return;
      }
    } else {
      if (!filter_form(s, vars)) {
        core::CLSX(st);
        st.areas.close_all();
        return;
      }
      row23(st, kWait);
      // The filter is built from the form's answers and the selection settings, with the wait
      // message meanwhile.
      filter.set(new_settlement_filter(side, s.x, selection_settings(st)));
      s.x.X_FILTER = filter.text();
      row23(st, "");
    }
    st.areas.select(core::area::kPassengerList);
    pl.go_top();
    // An empty filtered list closes the areas and warns instead of browsing.
    if (pl.eof()) {
      st.areas.close_all();
      core::WARN(st, kNoEntry);
      return;
    }
    // Collectors run for a new settlement only with a party code, target 0, and their totals go on
    // row 10.
    if (mode == Mode::NewSettlement && !blank(s.party())) {
      run_collector(s, SlotKind::Credit, 0);
      run_collector(s, SlotKind::PriceDifference, 0);
      core::FARBE(st, core::Colour::StatusLine);
      st.console.write(10, 37, "Guthaben: " + plain_amount(s.totals.RCK_GES));
      st.console.write(10, 57, "Prs-Dif.: " + plain_amount(s.totals.PDF_GES));
    }
    run_browse(s, pl);
  }
}

// ---- The side sub-menu -----------------------------------------------------------------------

void ABR_MENU(core::Station& st, Side side) {
  // Nothing happens when any of the five tables fails to open.
  if (!core::open_tables(st, {{"RECH", core::area::kInvoices},
                              {"ABRA", core::area::kAgencySettlements},
                              {"ABRV", core::area::kOperatorSettlements},
                              {"FLGKONT", core::area::kDatedFlights},
                              {"PL_", core::area::kPassengerList}}))
    return;
  // The passenger list starts in natural order, order 0.
  st.areas.area(core::area::kPassengerList).set_order(0);
  st.areas.select(core::area::kPassengerList);
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Neue Abrechnung", ""},         {"Alte Abrech. (Liste)", ""},  {"Alte Abrech. (Resultat)", ""},
      {"Offene Posten", ""},           {"Offene Posten (Bericht)", ""}, {"Abrech.->Buchhaltung", ""}};
  ui::Menu menu = ui::vertical_menu(st.console, {13, 53, 20, 77}, items);
  // Choices 1 to 6 follow the items; 0 and any other value do nothing.
  const int choice = menu.run(1);
  switch (choice) {
    case 1:
      run_selection(st, side, Mode::NewSettlement);
      break;
    case 2:
      run_selection(st, side, Mode::OldSettlement);
      break;
    case 3:
      ABR_ALT(st, side);
      break;
    case 4:
      if (side == Side::Agency)
        ABRA_OP(st);
      else
        ABRV_OP(st);
      break;
    case 5:
      if (side == Side::Agency)
        AV_OP_AB(st);
      else
        AV_OP_VB(st);
      break;
    case 6:
      if (side == Side::Agency)
        ABRA_BH(st);
      else
        ABRV_BH(st);
      break;
    case 0:
      break;
    default:
      break;
  }
  // All areas close after any choice, including none.
  st.areas.close_all();
}

}  // namespace pelora::settlements

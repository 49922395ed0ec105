// The operator and agency steps of booking entry, their contact windows and
// the agency's credit check.

#include "bookings/party_step.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/screens.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/permissions.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::bookings {

namespace key = console::key;

namespace {

constexpr int kHelpRow = 23;
constexpr int kCodeCol = 13;
constexpr int kNameCol = 19;
constexpr int kProvCol = 47;
constexpr int kNameShown = 18;  // the name's columns on the booking row
constexpr int kCodeDigits = 3;
constexpr int kInsertRetries = 20;  // about two seconds for the file lock of a new record
// Shown with the lock holder when a new record cannot be stored.
constexpr std::string_view kPartyNotSaved = "Eintrag nicht gespeichert !";

// What differs between the operator and the agency step.
struct PartyDef {
  // Chooses which PartyVars members the step fills. It also decides whether the credit check and
  // the limit and VAT fields apply.
  bool agency = false;
  int area = 0;
  std::string_view code_field, name_field, prov_field, block_field;
  std::string_view code_prompt, name_prompt, prov_prompt, esc_message, new_question;
  // picker lets the clerk choose from the table. contact shows the contact window and returns
  // false when the record must not be taken.
  masterdata::Pick (*picker)(core::Station&) = nullptr;
  bool (*contact)(core::Station&) = nullptr;
};

// Aggregate order follows PartyDef: the agency flag, then the area, the four field names, the five
// texts, the picker and the contact window.
const PartyDef kOperator{
    false,
    masterdata::kOperatorArea,
    "VER_CODE",
    "VERANST",
    "VER_PROV",
    "VER_BEM",
    "Veranstalter-Code eingeben !",
    "Veranstalter eingeben !",
    "Veranstalter-Provision eingeben !",
    "Ohne Veranstalter-Eingabe ist keine Buchung moeglich !",
    "Veranstalter nicht gefunden !  Neuer Veranstalter (J/N) ?",
    masterdata::TB_VER,
    VER_KO,
};

const PartyDef kAgency{
    true,
    masterdata::kAgencyArea,
    "AGT_CODE",
    "AGENTUR",
    "AGT_PROV",
    "AGT_BEM",
    "Agentur-Code eingeben !",
    "Agentur eingeben !",
    "Agentur-Provision eingeben !",
    "Buchung ohne Agentur-Eingabe ist nicht moeglich !",
    "Agentur nicht gefunden !  Neue Agentur (J/N) ?",
    masterdata::TB_AGT,
    AGT_KO,
};

// The step's form variables.
struct Slots {
  // References into PartyVars, so writing through a Slots writes the chosen party's own variables.
  // A Slots must not outlive the PartyVars it came from.
  std::string& code;
  std::string& name;
  double& prov;
  bool& chosen;
};

Slots slots(const PartyDef& d, PartyVars& x) {
  if (d.agency) return {x.X_AGT_CODE, x.X_AGENTUR, x.X_AGT_PROV, x.X_AGT_WAHL};
  return {x.X_VER_CODE, x.X_VERANST, x.X_VER_PROV, x.X_VER_WAHL};
}

// Centres the text on row 23. For example, a 24-character prompt starts at column (80 - 24) / 2 =
// 28. A text of 79 or more characters starts at column 1.
void help(core::Station& st, std::string_view text) {
  core::FARBE(st, core::Colour::Base);
  st.console.clear(kHelpRow, 1, kHelpRow, 78);
  const int col = std::max(1, (80 - static_cast<int>(text.size())) / 2);
  st.console.write(kHelpRow, col, text);
}

void clear_help(core::Station& st) { st.console.clear(kHelpRow, 1, kHelpRow, 78); }

void start_values(const PartyDef& d, PartyVars& x) {
  Slots v = slots(d, x);
  // The code starts as 3 blanks and the name as 24, the widths the values get when a record is
  // taken.
  v.code.assign(3, ' ');
  v.name.assign(24, ' ');
  v.prov = 0;
  v.chosen = false;
  if (d.agency) {
    // Resetting the limit to 0 keeps a previous agency's limit from triggering the credit check
    // for a new one.
    x.X_AGT_LIM = 0;
    x.X_AGT_MW = "N";
  }
}

bool blocked(db::WorkArea& a, const PartyDef& d) {
  // Blocked only when a record is current and its block field, trimmed, is "J".
  return !a.eof() && text::alltrim(a.text(d.block_field)) == "J";
}

// Blanks the code, name and commission of the row between their brackets;
// the labels and brackets of the booking screen stay.
void clear_party(core::Station& st, int row) {
  // The code uses columns 13 to 15, the name 19 to 36, and the commission 47 to 51, the five
  // places of "99.99".
  st.console.clear(row, kCodeCol, row, kCodeCol + kCodeDigits - 1);
  st.console.clear(row, kNameCol, row, kNameCol + kNameShown - 1);
  st.console.clear(row, kProvCol, row, kProvCol + 4);
}

void show_party(core::Station& st, int row, std::string_view code, std::string_view name, double prov) {
  st.console.write(row, kCodeCol, text::padr(code, kCodeDigits));
  // The name is kept 24 wide but shown upper case and cut to 18 columns.
  st.console.write(row, kNameCol, text::padr(text::upper(name), kNameShown).substr(0, kNameShown));
  st.console.write(row, kProvCol, text::transform(prov, "99.99"));
}

// The commission for this booking, typed over the one taken.
void edit_commission(core::Station& st, int row, const PartyDef& d, double& prov) {
  help(st, d.prov_prompt);
  ui::Form f(st.console);
  // The commission is edited in place. Its picture caps it at 99.99.
  f.get(row, kProvCol, prov, "99.99");
  f.read();
  clear_help(st);
}

// Takes the record the table stands on: values, display, commission and,
// for an agency with a limit, the credit check.
void take(core::Station& st, int row, const PartyDef& d, PartyVars& x, const PartySettings& s,
          db::WorkArea& a) {
  Slots v = slots(d, x);
  v.code = text::padr(a.text(d.code_field), 3);
  v.name = text::padr(a.text(d.name_field), 24);
  v.prov = a.num(d.prov_field);
  if (d.agency) {
    x.X_AGT_LIM = a.num("AGT_LIM");
    // A blank VAT flag counts as "N".
    x.X_AGT_MW = text::is_blank(a.text("AGT_MW")) ? "N" : std::string(text::alltrim(a.text("AGT_MW")));
  }
  show_party(st, row, v.code, v.name, v.prov);
  // The commission is typed before chosen is set, so the typed value is the one used.
  edit_commission(st, row, d, v.prov);
  v.chosen = true;
  // The credit check runs only for an agency with a non-zero limit. ABRA_OPK can set X_AGT_WAHL,
  // which v.chosen refers to, back to false.
  if (d.agency && x.X_AGT_LIM != 0) {
    ABRA_OPK(st, x, s);
    // A refused agency is not shown as if it were chosen.
    if (!v.chosen) clear_party(st, row);
  }
}

bool find_by_code(db::WorkArea& a, std::string_view code) {
  a.set_order(1);
  // Exact seek on index order 1. The trimmed code is padded to 3, so "7" is sought as "7" followed
  // by two blanks.
  return a.seek(text::padr(text::alltrim(code), kCodeDigits), db::SeekMode::Exact);
}

// The first record, in record order, whose name holds the fragment.
bool find_by_name(db::WorkArea& a, const PartyDef& d, std::string_view fragment) {
  // A plain substring search over natural record order. The caller passes a fragment only when it
  // is not blank.
  const std::string_view f = text::alltrim(fragment);
  a.set_order(0);
  const db::FieldRef name = a.field(d.name_field);
  for (a.go_top(); !a.eof(); a.skip())
    if (text::alltrim(a.text(name)).find(f) != std::string_view::npos) return true;
  return false;
}

// A new operator or agency typed on the booking row. Its code is drawn
// under the table's file lock, held until the record is appended; the code
// shown while the clerk types is only what it would be then. False when
// nothing was stored (Esc, no name, lock refused, codes used up).
bool create(core::Station& st, int row, const PartyDef& d, PartyVars& x, db::WorkArea& a) {
  const masterdata::Party party = d.agency ? masterdata::Party::Agency : masterdata::Party::Operator;
  // The preview only peeks at the next code without holding the lock. The real code is drawn after
  // the name is typed.
  const core::NumberDraw preview = masterdata::peek_party_code(st, a, party);
  if (!preview) {
    core::WARN(st, st.say(core::kNumbersExhausted));
    return false;
  }
  std::string name(kNameShown, ' ');
  double prov = 0;
  st.console.write(row, kCodeCol, preview.code());
  ui::Form f(st.console);
  // Eighteen '!' pictures upper-case every character of the name, so its width is the 18 shown
  // columns.
  f.get(row, kNameCol, name, std::string(kNameShown, '!'));
  f.get(row, kProvCol, prov, "99.99");
  const ui::ReadResult r = f.read();
  // A record without a name could never be found again by name.
  if (r.escaped || text::is_blank(name)) return false;

  // The code is drawn under the table's file lock, retrying 20 times.
  core::NumberDraw code = masterdata::draw_party_code(st, a, party, db::WaitPolicy::retries(kInsertRetries));
  if (code.status() == core::DrawStatus::LockRefused) {
    core::NF(st, core::held_elsewhere(a), kPartyNotSaved);
    return false;
  }
  if (!code) {
    core::WARN(st, st.say(core::kNumbersExhausted));
    return false;
  }
  // If the append fails, the drawn code is released unused and the lock holder is reported.
  if (!a.append_blank()) {
    code.release();
    core::NF(st, core::held_elsewhere(a), kPartyNotSaved);
    return false;
  }
  a.set_text(d.code_field, code.code());
  a.set_text(d.name_field, name);
  a.set_num(d.prov_field, prov);
  // The record is committed while the code's lock is still held; the lock is released only
  // afterwards.
  db::durable_commit(st.areas);
  code.release();

  Slots v = slots(d, x);
  v.code = code.code();
  // The stored name is 18 wide, but the form variable is padded to 24 like a taken record.
  v.name = text::padr(name, 24);
  v.prov = prov;
  v.chosen = true;
  show_party(st, row, v.code, v.name, v.prov);
  return true;
}

void run_step(core::Station& st, int row, const PartyDef& d, PartyVars& x, const PartySettings& s) {
  db::WorkArea& a = st.areas.area(d.area);
  // Each continue starts over with a blanked row and reset values, so a failed attempt leaves
  // nothing chosen.
  for (;;) {
    // The area is selected again on every pass, because the pickers and contact windows work on
    // the current area.
    st.areas.select(d.area);
    clear_party(st, row);
    start_values(d, x);

    help(st, d.code_prompt);
    std::string code(kCodeDigits, ' ');
    std::string fragment(kNameShown, ' ');
    bool escaped = false;
    {
      ui::Form f(st.console);
      f.get(row, kCodeCol, code, "@!");
      escaped = f.read().escaped;
    }
    // The name fragment is asked only when no code was typed. So at most one of code and fragment
    // is non-blank below.
    if (!escaped && text::is_blank(code)) {
      help(st, d.name_prompt);
      ui::Form f(st.console);
      f.get(row, kNameCol, fragment, "@!");
      escaped = f.read().escaped;
    }
    clear_help(st);
    // Esc in either field leaves the step with the reset values, which means nothing is chosen.
    if (escaped) {
      core::WARN(st, d.esc_message);
      return;
    }

    if (!text::is_blank(code) || !text::is_blank(fragment)) {
      const bool found = !text::is_blank(fragment) ? find_by_name(a, d, fragment) : find_by_code(a, code);
      if (found) {
        // A blocked record found by code or name asks again from the start.
        if (blocked(a, d)) continue;
        if (s.contact_window == ContactWindow::AfterTypedEntry) {
          st.areas.select(d.area);
          // Esc in the window, or Enter on a blocked record, leaves without taking. Arrow keys
          // there can move to another record, and that record is the one taken.
          if (!d.contact(st)) return;
        }
        take(st, row, d, x, s, a);
        return;
      }
      // When nothing is found, answering No asks again. Yes creates a new record, and an agency
      // needs the Agencies right for that.
      if (!core::ask_yes_no(st, d.new_question)) continue;
      if (d.agency && !core::may(st, core::Right::Agencies)) continue;
      if (create(st, row, d, x, a)) return;
      continue;
    }

    // With a blank code and name on an empty table there is nothing to pick, so the step asks
    // again.
    if (a.lastrec() == 0) continue;
    const masterdata::Pick p = d.picker(st);
    // A cancelled picker leaves the row blank and nothing chosen.
    if (p == masterdata::Pick::Cancelled) {
      clear_party(st, row);
      return;
    }
    // Unlike a typed entry, a blocked pick ends the step without taking anything.
    if (blocked(a, d)) return;
    if (s.contact_window == ContactWindow::AfterPicker) {
      st.areas.select(d.area);
      if (!d.contact(st)) return;
    }
    take(st, row, d, x, s, a);
    return;
  }
}

// ---- Contact window ---------------------------------------------------------------------

struct ContactLine {
  std::string_view label;
  std::string_view expression;
};

// The expressions are compiled in the area current when the window opens. For the operator that is
// the operator table, selected by run_step before it calls the window.
constexpr ContactLine kOperatorLines[] = {
    {"VER-CODE :", "VER_CODE"}, {"VERANST  :", "VERANST"},   {"STRASSE  :", "STRASSE"},
    {"ORT      :", "TRIM(PLZ)+' '+ORT"}, {"TELEFON  :", "TELEFON"}, {"TELEFAX  :", "TELEFAX"},
    {"BEMERKUNG:", "BEMERKUNG"}, {"VER-SPER.:", "VER_BEM"},
};

constexpr ContactLine kAgencyLines[] = {
    {"AGT-CODE :", "AGT_CODE"},   {"AGENTUR  :", "AGENTUR"},          {"STRASSE  :", "STRASSE"},
    {"ORT      :", "TRIM(PLZ)+' '+ORT"}, {"TELEFON  :", "TELEFON"},   {"TELEFAX  :", "TELEFAX"},
    {"BEMERKUNG:", "BEMERKUNG"},  {"AGT-SPER.:", "AGT_BEM"},          {"AGT-MWST.:", "AGT_MW"},
    {"AGT-LIMIT:", "STR(AGT_LIM,9,2)"},
};

constexpr int kContactTop = 7, kContactLeft = 45, kContactRight = 77;
constexpr int kLabelCol = kContactLeft + 1;
// Values start at column 57. kValueShown is min(30, 77 - 57) = 20 columns.
constexpr int kValueCol = kLabelCol + 11;
// Texts are 30 wide; the box shows what fits beside the labels.
constexpr int kValueShown = std::min(30, kContactRight - kValueCol);

bool contact_window(core::Station& st, std::span<const ContactLine> lines, std::string_view block_field) {
  db::WorkArea& a = st.areas.current();
  // One row per line plus the frame. The operator's 8 lines end the box at row 16, the agency's 10
  // at row 18.
  const int bottom = kContactTop + static_cast<int>(lines.size()) + 1;
  // The guard restores the screen under the box on every return.
  core::ScreenGuard guard(st, kContactTop, kContactLeft, bottom, kContactRight);
  std::vector<expr::Expr> exprs;
  exprs.reserve(lines.size());
  for (const ContactLine& l : lines) exprs.push_back(a.compile(l.expression));
  for (;;) {
    core::FARBE(st, core::Colour::Picker);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(kContactTop, kContactLeft, bottom, kContactRight, console::Line::single, attr, true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int r = kContactTop + 1 + static_cast<int>(i);
      st.console.write(r, kLabelCol, lines[i].label, attr);
      // With no current record, all values are shown blank.
      const std::string value = a.eof() ? std::string() : text::upper(exprs[i].eval().text());
      st.console.write(r, kValueCol, text::padr(value, 30).substr(0, kValueShown), attr);
    }
    const int k = st.console.wait_key();
    if (k == key::kEsc) return false;
    // Enter accepts only a current record whose block field is not "J". Esc always refuses.
    if (k == key::kEnter) return !a.eof() && text::alltrim(a.text(block_field)) != "J";
    // Up and Down move one record. Past either end the window goes back to where it was. Any other
    // key only redraws.
    const std::uint32_t here = a.recno();
    if (k == key::kUp) {
      a.skip(-1);
      if (a.bof()) a.go_to(here);
    } else if (k == key::kDown) {
      a.skip(1);
      if (a.eof()) a.go_to(here);
    }
  }
}

// ---- Credit box -------------------------------------------------------------------------

void credit_box(core::Station& st, double limit, double balance, double open) {
  core::BoxLayout b{.top = 9, .left = 9, .bottom = 15, .right = 71};
  // The agency's balance and its open items are sums over its account and
  // its lines: a large one shows without separators, then wider, never as
  // stars.
  auto line = [&](int row, std::string label, double value) {
    // Each amount starts right after its label. The 28-character labels put it at column 39.
    const int col = 11 + static_cast<int>(label.size());
    b.add(row, 11, std::move(label));
    b.amount(row, col, value, "999999.99");
  };
  line(10, "AGT-LIMIT ................: ", limit);
  line(11, "AGT-KASSE ................: ", balance);
  line(12, "OFFENE POSTEN (mindestens): ", open);
  b.add(13, 10, std::string(61, '\xC4'));
  // The message with its two trailing blanks is one column wider than the
  // room inside the box: it ends where the box does.
  constexpr std::string_view kOver = "Offene Posten ueberschreiten das Agentur-Abrechnungslimit !  ";
  // Sixty characters from column 11 end at column 70.
  b.add(14, 11, std::string(kOver.substr(0, 70 - 11 + 1)));
  core::fit_box(b);
  core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
  core::FARBE(st, core::Colour::PopupMenu);
  core::paint_box(st.console, b, st.console.colours().standard());
  core::TON(st, core::Tone::Attention);
  st.console.wait_key();
  // Keys pressed while the box was up are discarded, so they do not reach the next form.
  st.console.clear_typeahead();
}

Money money_of(db::WorkArea& a, const db::FieldRef& f) { return Money::units(a.num(f)); }

}  // namespace

// ---- Settings -----------------------------------------------------------------------------

ContactWindow contact_window_of(std::string_view value) {
  // Matching ignores case and surrounding blanks, so " After The Picker " selects AfterPicker. Any
  // unknown value means Never.
  const std::string v = text::lower(text::alltrim(value));
  if (v == "after typed entry") return ContactWindow::AfterTypedEntry;
  if (v == "after the picker") return ContactWindow::AfterPicker;
  return ContactWindow::Never;
}

PartySettings party_settings(const core::Station& st) {
  PartySettings s;
  s.contact_window = contact_window_of(st.settings.get(kContactWindowAtPick));
  s.own_agency_accounting = st.settings.get(kOwnAgencyAccounting);
  return s;
}

void PartyVars::describe(core::VarList& v) {
  v("X_VER_CODE", X_VER_CODE);
  v("X_VERANST", X_VERANST);
  v("X_VER_PROV", X_VER_PROV, 5, 2);
  v("X_VER_WAHL", X_VER_WAHL);
  v("X_AGT_CODE", X_AGT_CODE);
  v("X_AGENTUR", X_AGENTUR);
  v("X_AGT_PROV", X_AGT_PROV, 5, 2);
  v("X_AGT_LIM", X_AGT_LIM, 9, 2);
  v("X_AGT_MW", X_AGT_MW);
  v("X_AGT_WAHL", X_AGT_WAHL);
}

// ---- Steps ----------------------------------------------------------------------------------

void BCH_VER(core::Station& st, int row, PartyVars& x, const PartySettings& s) {
  run_step(st, row, kOperator, x, s);
}

void BCH_AGT(core::Station& st, int row, PartyVars& x, const PartySettings& s) {
  run_step(st, row, kAgency, x, s);
}

bool VER_KO(core::Station& st) { return contact_window(st, kOperatorLines, "VER_BEM"); }
bool AGT_KO(core::Station& st) { return contact_window(st, kAgencyLines, "AGT_BEM"); }

// ---- Credit check -----------------------------------------------------------------------------

void CreditCheck::add_row(const AccountRow& r) {
  // The own-agency income code is left out of the income only when own-agency accounting is on.
  const bool own_income = own_agency_accounting_ && text::alltrim(r.code) == kOwnAgencyIncomeCode;
  // Each row adds betrag - einnahme - gutschrift + ausgabe. For example, 100 - 30 - 10 + 5 adds
  // 65.
  balance_ = balance_ + r.betrag - (own_income ? Money{} : r.einnahme) - r.gutschrift + r.ausgabe;
}

bool CreditCheck::counts(const OpenLine& l) const {
  // A line counts when it has the same trimmed agency code, BEZ_KND "-", no remark, and a
  // departure date that is empty or before today.
  return text::alltrim(l.agt_code) == text::alltrim(agt_code_) && text::alltrim(l.bez_knd) == "-" &&
         (l.h_abflgdat.empty() || l.h_abflgdat < today_) && text::is_blank(l.bemerkung);
}

Money CreditCheck::line_amount(const OpenLine& l) const {
  Money m = l.netto + l.tax_1 + l.tax_2 + l.tax_3 + l.zuschlag + l.zuschlag_2 + l.zuschlag_3 +
            l.zuschlag_4 + l.sg_ow + l.sg_rt + l.pta_geb;
  // ZUSCHLAG_5 is added only when the agency is the company's own (P_AGT).
  if (own_agency_) m = m + l.zuschlag_5;
  return m + l.vers_prs_1 + l.vers_prs_2 + l.vers_prs_3 - l.agt_mwst - l.rabatt;
}

bool CreditCheck::add_line(const OpenLine& l) {
  if (counts(l)) open_ = open_ + line_amount(l);
  // Returns false once the open total exceeds the limit, which lets the caller stop reading lines.
  return !exceeded();
}

double credit_check(core::Station& st, db::WorkArea& book, PartyVars& x, const PartySettings& s) {
  const std::string code(text::alltrim(x.X_AGT_CODE));
  // The agency is the company's own when its trimmed code equals the trimmed P_AGT.
  CreditCheck check(code, Money::units(x.X_AGT_LIM), st.today(),
                    code == text::alltrim(st.g.P_AGT), s.own_agency_accounting);
  {
    const db::FieldRef c = book.field(core::kx::CODE), b = book.field(core::kx::BETRAG),
                       e = book.field(core::kx::EINNAHME), au = book.field(core::kx::AUSGABE),
                       g = book.field(core::kx::GUTSCHRIFT);
    // Rows marked deleted are postings taken back: they wait only for the
    // book's purge.
    for (book.go_top(); !book.eof(); book.skip()) {
      if (book.deleted()) continue;
      check.add_row({book.text(c), money_of(book, b), money_of(book, e), money_of(book, au),
                     money_of(book, g)});
    }
  }
  // The open items are summed only after the whole book has set the balance.
  check.start_open();

  // The passenger list in record order, in an area of its own so that the
  // driver's open of it keeps its order and record.
  const core::SelectionGuard keep(st.areas);
  // A free area number of 0 means none is free, and then the passenger list is not opened.
  const int area = st.areas.free_area();
  db::WorkArea* pl =
      area == 0 ? nullptr
                : core::open_table(st, {.table = "PL_", .area = area, .indexes = false, .alias = "ABRA_PL"});
  if (pl == nullptr) {
    // Nothing could be checked: the agency is not let through unchecked.
    x.X_AGT_WAHL = false;
    return check.open().stored();
  }
  {
    const db::FieldRef agt = pl->field(core::pl::AGT_CODE), bez = pl->field(core::pl::BEZ_KND),
                       dat = pl->field(core::pl::H_ABFLGDAT), bem = pl->field(core::pl::BEMERKUNG);
    const std::string_view money_fields[] = {
        "NETTO",      "TAX_1",    "TAX_2",      "TAX_3",      "ZUSCHLAG",   "ZUSCHLAG_2",
        "ZUSCHLAG_3", "ZUSCHLAG_4", "ZUSCHLAG_5", "SG_OW",     "SG_RT",      "PTA_GEB",
        "VERS_PRS_1", "VERS_PRS_2", "VERS_PRS_3", "AGT_MWST",  "RABATT"};
    std::vector<db::FieldRef> m;
    for (std::string_view f : money_fields) m.push_back(pl->field(f));
    for (pl->go_top(); !pl->eof(); pl->skip()) {
      if (pl->deleted()) continue;
      OpenLine l;
      l.agt_code = pl->text(agt);
      l.bez_knd = pl->text(bez);
      l.h_abflgdat = pl->date(dat);
      l.bemerkung = pl->text(bem);
      // The four cheap fields decide first. The 17 amounts are read only for lines that count.
      if (!check.counts(l)) continue;
      // Pointer order matches money_fields one to one; changing one list requires the same change
      // in the other.
      Money* slots_[] = {&l.netto,      &l.tax_1,      &l.tax_2,      &l.tax_3,      &l.zuschlag,
                         &l.zuschlag_2, &l.zuschlag_3, &l.zuschlag_4, &l.zuschlag_5, &l.sg_ow,
                         &l.sg_rt,      &l.pta_geb,    &l.vers_prs_1, &l.vers_prs_2, &l.vers_prs_3,
                         &l.agt_mwst,   &l.rabatt};
      for (std::size_t i = 0; i < m.size(); ++i) *slots_[i] = money_of(*pl, m[i]);
      // Reading stops at the first line that pushes the open total over the limit. The box then
      // shows the amount reached so far, hence "mindestens".
      if (!check.add_line(l)) break;
    }
  }
  st.areas.close(area);

  // An exceeded limit shows the box and refuses the agency.
  if (check.exceeded()) {
    credit_box(st, x.X_AGT_LIM, check.balance().stored(), check.open().stored());
    x.X_AGT_WAHL = false;
  }
  return check.open().stored();
}

double ABRA_OPK(core::Station& st, PartyVars& x, const PartySettings& s) {
  // The book's file name is built from the code only when it is a code of
  // the agency table, three digits as every code there.
  const std::string code(text::alltrim(x.X_AGT_CODE));
  // A code counts only if it is exactly three digits. For example, "7" or "A12" fail at once.
  bool known = code.size() == kCodeDigits &&
               std::all_of(code.begin(), code.end(), [](unsigned char c) { return text::is_digit(c); });
  if (known) {
    const core::SelectionGuard caller(st.areas);
    st.areas.select(masterdata::kAgencyArea);
    db::WorkArea& agt = st.areas.current();
    // If the agency table is not open, the code cannot be confirmed and the agency is refused.
    if (!agt.used()) {
      known = false;
    } else {
      const core::SelectionGuard keep(st.areas);
      agt.set_order(1);
      known = agt.seek(code, db::SeekMode::Exact);
    }
  }
  if (!known) {
    x.X_AGT_WAHL = false;
    return 0;
  }
  const core::SelectionGuard caller(st.areas);
  // Opens the cash book "A" + code for year P_JAHR in the books area. For example, code "007"
  // opens "A007". If it cannot be opened, the agency is refused and 0 is returned.
  if (!cashbooks::KASSE_OP(st, "A" + code, st.g.P_JAHR, core::area::kBooks)) {
    x.X_AGT_WAHL = false;
    return 0;
  }
  const double open = credit_check(st, st.areas.area(core::area::kBooks), x, s);
  // The book is closed again after the check, whatever its result.
  st.areas.close(core::area::kBooks);
  return open;
}

}  // namespace pelora::bookings

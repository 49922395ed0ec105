// The open items of agencies and operators (side sub-menu "Offene Posten"):
// the passenger lines not yet paid by the customer (agency side) or not yet
// settled with the operator are copied, sorted by party, browsed, and
// printed as one open-items statement per agency or operator.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "documents/documents.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/accounts.h"
#include "settlements/list_common.h"
#include "settlements/lists.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "settlements/work_copy.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using lists::right;

// Lists and prints the unpaid passenger lines of agencies or operators. open_items shows the
// filter form under a filter scope on the passenger list and copies the matching lines. It sorts
// the copy by party into kSortedArea and browses it, with Ctrl+F7 for the account balance box and
// F9 for print_open_items. Printing runs statements, which walks the sorted copy and prints one
// statement per party through statement, with the line rows, page subtotals, sums, breakdown,
// account balance block and footnote. The sorted copy's current record is shared state: each
// statement advances it past its own party's lines, and the next statement starts there. For fax
// output the print runs once per party, each time with run.group set to that party.
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kWait = "Bitte warten !";

// What differs between the two sides.
struct SideTexts {
  std::string_view title;       // row 5
  std::string_view form_row;    // the filter form
  std::string_view code_label;  // "AGT-CODE:" / "VER-CODE:"
  std::string_view keys;        // row 23
  std::string_view subject;     // e-mail
  std::string_view heading, dashes;
  std::string_view statement_title;
  // The dash count passed to f.title together with statement_title.
  int title_dashes;
  // code_info ends with "(", which address_and_info closes with ")" after the code.
  std::string_view code_info, tel_info, fax_info;
};

// Agency side texts; heading and dashes make up the column header of the statement lines.
constexpr SideTexts kAgencyTexts{
    "[ OFFENE POSTEN (Agenturen) ]",
    "AGT-CODE:     DATUM->von:         bis:          BCH-ART:   TIX-Eint.(+/-):  ",
    "AGT-CODE:",
    "[F6]:Pas.-Zahl [F7]:Berechnung [Strg+F7]:Zahl.-Stand [F9]:Druck [Esc]:Ende",
    "Offene Posten   (Agenturen)",
    "NR.   N A M E            TICKET-NR.     VERBCHNR HINFLUG              RUECKFLUG               BRUTTO     TAX  "
    "ZUSCHL    MWST  VK-PREIS",
    "----- --- -------------- -------------- -------- -------------------- -------------------- --------- ------- "
    "------- ------- ---------",
    "O F F E N E  P O S T E N  (Agenturen)",
    37,
    "Agt.-Code   : (",
    "Agt.-Tel.   : ",
    "Agt.-Fax    : ",
};

constexpr SideTexts kOperatorTexts{
    "[ OFFENE POSTEN (Veranstalter) ]",
    "VER-CODE:     DATUM->von:         bis:          BCH-ART:   TIX-Eint.(+/-):  ",
    "VER-CODE:",
    "[F6]:Pas.-Zahl  [F7]:Berechnung  [F9]:Druck  [Esc]:Ende",
    "Offene Posten (Veranstalter)",
    "NR. VERBCHNR TICKET-CODE/NR  HINFLUG           RUECKFLUG         NAME                  BRUTTO       TAX "
    "ZUSCHLAG     MWST  EK-PREIS",
    "--- -------- --------------  ----------------  ----------------  --- -------------- ---------  -------- "
    "-------- -------- ---------",
    "O F F E N E  P O S T E N  (Veranstalter)",
    40,
    "Ver.-Code   : (",
    "Ver.-Tel.   : ",
    "Ver.-Fax    : ",
};

// Every side-dependent text is picked through this one switch.
const SideTexts& texts(Side side) { return side == Side::Agency ? kAgencyTexts : kOperatorTexts; }

std::string_view party_field(Side side) { return side == Side::Agency ? "AGT_CODE" : "VER_CODE"; }

// Every sort order starts with the party code, so each party's lines are contiguous; the statement
// loop and parties() depend on that.
const SortChoice kAgencySorts[] = {
    {" Bch-Nr, Abflugdatum ", {{"AGT_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}}},
    {" Name, Bch-Nr        ", {{"AGT_CODE"}, {"NAME"}, {"BCH_NR"}}},
    {" Bch-Nr              ", {{"AGT_CODE"}, {"BCH_NR"}}},
    {" Abflugdatum, Name   ", {{"AGT_CODE"}, {"H_ABFLGDAT"}, {"NAME"}}},
    {" Ver-Bch-Nr          ", {{"AGT_CODE"}, {"VER_BCH_NR"}, {"H_ABFLGDAT"}}},
    {" Tix-Nr              ", {{"AGT_CODE"}, {"E_TIX_NR"}}},
};
const SortChoice kOperatorSorts[] = {
    {" Bch-Nr, Abflugdatum ", {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}}},
    {" Name, Bch-Nr        ", {{"VER_CODE"}, {"NAME"}, {"BCH_NR"}}},
    {" Bch-Nr              ", {{"VER_CODE"}, {"BCH_NR"}}},
    {" Abflugdatum, Name   ", {{"VER_CODE"}, {"H_ABFLGDAT"}, {"NAME"}}},
    {" Ver-Bch-Nr          ", {{"VER_CODE"}, {"VER_BCH_NR"}, {"H_ABFLGDAT"}}},
    {" Tix-Nr              ", {{"VER_CODE"}, {"E_TIX_NR"}}},
};

// The title, the filter form and its checks; false after Esc.
bool open_items_form(core::Station& st, Side side, ListVars& x, bool own_agency_accounting) {
  const SideTexts& t = texts(side);
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::StatusLine);
  // Centres the title on 80 columns: the agency title has 29 characters, so it starts at column
  // (80-29)/2 = 25.
  con.write(5, (80 - static_cast<int>(t.title.size())) / 2, t.title);
  core::FARBE(st, core::Colour::SearchBox);
  con.box(6, 1, 8, 78, console::Line::single, con.colours().standard(), true);
  con.write(6, 2, "Filter:");
  // Only the shown row is trimmed; field columns are still measured on the untrimmed form_row.
  con.write(7, 2, text::rtrim(t.form_row));
  // Places each input field directly after its label in form_row, so the form row and the field
  // positions stay in step.
  auto col = [&t](std::string_view label) { return lists::after_label(t.form_row, label); };
  const bool agency = side == Side::Agency;
  // The validator reads this reference, so it sees the code as typed in the form.
  std::string& code = agency ? x.X_AGT_CODE : x.X_VER_CODE;
  const core::FormItem items[] = {
      {7, col(t.code_label), agency ? "X_AGT_CODE" : "X_VER_CODE", "@!"},
      {7, col("DATUM->von:"), "X_DAT_VON", "@D"},
      {7, col("bis:"), "X_DAT_BIS", "@D"},
      {7, col("BCH-ART:"), "X_BCH_ART", "!"},
      {7, col("TIX-Eint.(+/-):"), "X_TIX_EINT", "!"},
  };
  ui::Form f(con);
  const std::string own(text::alltrim(st.g.P_AGT));
  // Only the code field gets a check; the date, booking type and ticket fields are taken as
  // entered.
  core::add_fields(f, core::vars_of(x), items)[items[0].name].valid([&code, &own, side, own_agency_accounting] {
    const std::string c(text::alltrim(code));
    // The operator side and own-agency accounting need a code; without
    // own-agency accounting the own agency has no open items of its own.
    if (side == Side::Operator || own_agency_accounting) return !c.empty();
    // An agency code may be empty (all agencies), but it may not be the own agency's code.
    return c.empty() || c != own;
  });
  const ui::ReadResult r = f.read();
  // False when the form was escaped or Esc was the last key.
  return !r.escaped && con.last_key() != key::kEsc;
}

// ---- The account balance of a party ---------------------------------------------------

// The account balance box (Ctrl+F7) and the block under each statement:
// the same figures as the settlement screens show for the party.
void account_balance_box(core::Station& st, Side side, std::string_view code, Money amount) {
  if (side == Side::Agency) ABRA_K(st, code, amount);
  else ABRV_K(st, code, amount);
}
// The open items are not booked yet: they are the block's current amount.
void account_balance_block(core::Station& st, print::PrintJob& job, Side side, std::string_view code,
                           Money amount) {
  if (side == Side::Agency) ABRA_RD(st, job, code, amount, false);
  else ABRV_RD(st, job, code, amount, false);
}

// ---- The statements ----------------------------------------------------------------------

// The address of a party as the statement prints it, read before the
// letterhead (which closes the agency table's area).
struct Party {
  std::string name, salutation, street, town, phone, fax, email;
};

// Seeks the code exactly; if it is not found, the table cannot be opened, or eof is reached, the
// Party stays all empty and the statement prints without an address.
Party party_of(core::Station& st, Side side, std::string_view code) {
  Party p;
  const bool agency = side == Side::Agency;
  db::WorkArea* t = core::open_table(st, {agency ? "AGT" : "VER"}, false);
  if (t && t->seek(std::string(code), db::SeekMode::Exact) && !t->eof()) {
    auto f = [&](const char* name) { return std::string(text::alltrim(t->text(name))); };
    p.name = f(agency ? "AGENTUR" : "VERANST");
    if (agency) {
      p.salutation = f("ANREDE");
      // Only agencies get a salutation: ANREDE, then NAME and VORNAME, each separated by one space
      // and skipped when empty; an empty ANREDE with NAME "A" and VORNAME "B" gives "A B".
      const std::string n = f("NAME") + (f("VORNAME").empty() ? "" : " " + f("VORNAME"));
      if (!n.empty()) p.salutation += (p.salutation.empty() ? "" : " ") + n;
    }
    p.street = f("STRASSE");
    // PLZ and ORT joined by one space, with no space when ORT is empty.
    p.town = f("PLZ") + (f("ORT").empty() ? "" : " " + f("ORT"));
    p.phone = f("TELEFON");
    p.fax = f("TELEFAX");
    p.email = f("EMAIL");
  }
  // The table is closed whether or not the code was found.
  if (t) st.areas.close(t->number());
  return p;
}

// State shared by all statements of one run; letterhead is set after construction, and a is the
// sorted copy whose record each statement advances.
struct Statement {
  core::Station& st;
  print::PrintJob& job;
  core::OutputRequest& req;
  const ListPrintRun& run;
  Side side;
  bool own_agency;
  bool paper;
  bool letterhead;
  db::WorkArea& a;
};

// Address block and info block beside it, row by row (the job cannot go
// back up a page).
void address_and_info(Statement& s, core::ReportFrame& f, std::string_view code, const Party& p) {
  const SideTexts& t = texts(s.side);
  std::vector<std::string> address;
  // Empty address lines are left out; the town follows one blank line.
  for (const std::string* l : {&p.name, &p.salutation, &p.street})
    if (!l->empty()) address.push_back(*l);
  if (!p.town.empty()) {
    address.emplace_back();
    address.push_back(p.town);
  }
  const std::vector<std::string> info = {std::string(t.code_info) + std::string(code) + ")",
                                         std::string(t.tel_info) + p.phone, std::string(t.fax_info) + p.fax,
                                         "Bearbeiter  : " + std::string(text::rtrim(s.st.g.P_BENUTZER))};
  // On paper (printer codes enabled) the block starts at P_ADR_Z + 1 with the info at column
  // P_INFO_S; otherwise it starts right below the current row with the info at column 42.
  const int first = s.paper ? static_cast<int>(s.st.g.P_ADR_Z) + 1 : s.job.row() + 1;
  const int info_col = s.paper ? static_cast<int>(s.st.g.P_INFO_S) : 42;
  for (std::size_t i = 0; i < std::max(address.size(), info.size()); ++i) {
    // The row never lies above the job's current row: with first 8 and current row 10, the rows
    // are 10, 11 and so on.
    const int row = std::max(first + static_cast<int>(i), s.job.row() + (i == 0 ? 0 : 1));
    // Pitch switches for each cell because address and info share a row in different pitches.
    f.pitch(10, 6);
    if (i < address.size() && !address[i].empty()) s.job.at(row, 0, address[i]);
    f.pitch(17, 0);
    if (i < info.size()) s.job.at(row, info_col, info[i]);
    else s.job.at(row, info_col, "");
  }
}

// The amounts of a line and of the sum rows: list price, taxes, surcharges,
// VAT (own agency: the commission rate), sales price.
const core::ColumnTable kAgencyAmounts({{.col = 91, .picture = "999999.99", .money = true},
                                        {.col = 101, .picture = "9999.99", .money = true},
                                        {.col = 109, .picture = "9999.99", .money = true},
                                        {.col = 117, .picture = "9999.99", .money = true},
                                        {.col = 125, .picture = "999999.99", .money = true}});
// With own-agency accounting, the fourth column shows the commission rate as a percentage instead
// of a VAT amount.
const core::ColumnTable kAgencyOwnAmounts({{.col = 91, .picture = "999999.99", .money = true},
                                           {.col = 101, .picture = "9999.99", .money = true},
                                           {.col = 109, .picture = "9999.99", .money = true},
                                           {.col = 117, .picture = "999.99%"},
                                           {.col = 125, .picture = "999999.99", .money = true}});
// The operator's: list price, fixed or percentage, taxes, surcharges, VAT
// (own agency: the commission rate), purchase price.
const core::ColumnTable kOperatorAmounts({{.col = 84, .picture = "999999.99", .money = true},
                                          {.col = 94},
                                          {.col = 95, .picture = "99999.99", .money = true},
                                          {.col = 104, .picture = "99999.99", .money = true},
                                          {.col = 113, .picture = "99999.99", .money = true},
                                          {.col = 122, .picture = "999999.99", .money = true}});
// Column 94 carries the "P" or "F" of the commission type; the fifth column holds the commission
// rate here.
const core::ColumnTable kOperatorOwnAmounts({{.col = 84, .picture = "999999.99", .money = true},
                                             {.col = 94},
                                             {.col = 95, .picture = "99999.99", .money = true},
                                             {.col = 104, .picture = "99999.99", .money = true},
                                             {.col = 113, .picture = "9999.99%"},
                                             {.col = 122, .picture = "999999.99", .money = true}});

// The identity columns of an agency's line: number, sex, name, ticket,
// "F" for a free ticket, the operator's booking number or the own booking
// type and number, and the two legs (airline, route, date).
const core::ColumnTable kAgencyIdentity({{.col = 0, .picture = "99999"},
                                         {.col = 6},
                                         {.col = 10},
                                         {.col = 25},
                                         {.col = 39},
                                         {.col = 40},
                                         {.col = 41, .picture = "9999999"},
                                         {.col = 49},
                                         {.col = 53},
                                         {.col = 61},
                                         {.col = 70},
                                         {.col = 74},
                                         {.col = 82}});
// An operator's: number, operator booking number, ticket, "F", the two
// legs (date, route), sex and name.
const core::ColumnTable kOperatorIdentity({{.col = 0, .picture = "999"},
                                           {.col = 4},
                                           {.col = 13},
                                           {.col = 27},
                                           {.col = 29},
                                           {.col = 38},
                                           {.col = 47},
                                           {.col = 56},
                                           {.col = 65},
                                           {.col = 69}});

// Trimmed and cut or padded to `width`.
std::string padded(std::string_view s, std::size_t width) {
  // resize cuts long text or pads short text with spaces: "  AB " at width 4 becomes "AB  ".
  std::string t(text::alltrim(s));
  t.resize(width, ' ');
  return t;
}

core::Cell free_ticket(db::WorkArea& a) {
  // Prints "F" only when TIX_ART, trimmed, is "FREE"; otherwise the cell is empty.
  return text::alltrim(a.get(core::pl::TIX_ART)) == "FREE" ? core::Cell(std::string("F")) : core::Cell();
}

void agency_line(Statement& s, int row, int n) {
  db::WorkArea& a = s.a;
  print::PrintJob& job = s.job;
  // With own-agency accounting or the booking-number filter, the operator booking number is shown;
  // otherwise the first character of the booking type and the booking number.
  const bool operator_number = s.own_agency || s.st.settings.get(kBookingNumberFilter);
  const lists::LegCells out = lists::leg_cells(a, 'H'), back = lists::leg_cells(a, 'R');
  kAgencyIdentity.print(
      job, row,
      {static_cast<double>(n), std::string(text::alltrim(a.get(core::pl::SEX))), lists::name_of(a, 14),
       padded(a.get(core::pl::E_TIX_NR), 14), free_ticket(a),
       operator_number ? padded(a.get(core::pl::VER_BCH_NR), 8) : std::string(a.get(core::pl::BCH_ART).substr(0, 1)),
       operator_number ? core::Cell() : core::Cell(a.get(core::pl::BCH_NR)), out.code, out.route, out.date, back.code,
       back.route, back.date});
  // The taxes and the surcharges come summed from the line values; the fourth cell is AGT_PROV for
  // the own agency and AGT_MWST otherwise.
  const Line l = lists::line_of(a);
  (s.own_agency ? kAgencyOwnAmounts : kAgencyAmounts)
      .print(job, row,
             {a.get(core::pl::LST_PRS), (l.TAX_1 + l.TAX_2 + l.TAX_3).stored(),
              (l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT).stored(),
              a.num(s.own_agency ? "AGT_PROV" : "AGT_MWST"), a.get(core::pl::VK_PRS)});
}

void operator_line(Statement& s, int row, int n) {
  db::WorkArea& a = s.a;
  print::PrintJob& job = s.job;
  const lists::LegCells out = lists::leg_cells(a, 'H'), back = lists::leg_cells(a, 'R');
  kOperatorIdentity.print(job, row,
                          {static_cast<double>(n), padded(a.get(core::pl::VER_BCH_NR), 8),
                           padded(a.get(core::pl::E_TIX_NR), 14), free_ticket(a), out.date, out.route, back.date,
                           back.route, std::string(text::alltrim(a.get(core::pl::SEX))), lists::name_of(a, 14)});
  // Decides both the "P"/"F" cell and whether VER_MWST is shown.
  const bool percentage = text::alltrim(a.get(core::pl::F_P)) == "P";
  // The fifth cell is VER_PROV for the own agency, VER_MWST for percentage lines, and 0 for fixed
  // ones.
  const Line l = lists::line_of(a);
  (s.own_agency ? kOperatorOwnAmounts : kOperatorAmounts)
      .print(job, row,
             {a.get(core::pl::LST_PRS), std::string(percentage ? "P" : "F"), (l.TAX_1 + l.TAX_2 + l.TAX_3).stored(),
              (l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4).stored(),
              s.own_agency ? a.get(core::pl::VER_PROV) : (percentage ? a.get(core::pl::VER_MWST) : 0.0),
              a.get(core::pl::EK_PRS)});
}

// The subtotal and sum rows of a side.
void sum_row(Statement& s, std::string_view label, const Totals& t, Money amount) {
  print::PrintJob& job = s.job;
  // The label is right-aligned so it ends before the first amount: column 90 for "SUMME:" and 88
  // for subtotals on the agency side, 82 and 78 on the operator side.
  const int row = job.row() + 1;
  if (s.side == Side::Agency) {
    job.at(row, 0, right(label, label == "SUMME:" ? 90 : 88));
    core::Cell vat;
    // With own-agency accounting this column holds the rate on the lines, so the sum rows leave it
    // empty.
    if (!s.own_agency) vat = agency_vat(t).stored();
    kAgencyAmounts.print(job, row,
                         {t.LST_PRS_GES.stored(), t.TAX_GES.stored(), agency_surcharges(t).stored(), vat,
                          amount.stored()});
  } else {
    job.at(row, 0, right(label, label == "SUMME:" ? 82 : 78));
    core::Cell vat;
    if (!s.own_agency) vat = operator_vat(t).stored();
    // The second cell stays empty because the commission type has no sum.
    kOperatorAmounts.print(job, row,
                           {t.LST_PRS_GES.stored(), {}, t.TAX_GES.stored(),
                            (t.ZUS_X_GES + t.ZUS_C_GES + t.ZUS_Y_GES).stored(), vat, amount.stored()});
  }
}

// One statement: the lines of one party from the current record on.
void statement(Statement& s, const std::string& code) {
  core::Station& st = s.st;
  print::PrintJob& job = s.job;
  const SideTexts& t = texts(s.side);
  const bool agency = s.side == Side::Agency;
  // The party is read before the frame opens its letterhead.
  const Party p = party_of(st, s.side, code);
  // Each statement goes to its own party's fax number and address.
  s.req.F_FAX_NR = text::padr(p.fax, 18);
  // The e-mail address is also set for each party, for mail output.
  s.req.E_EML_E = text::padr(p.email, 40);
  job.set_margin(0);
  // Every statement is a document of its own, from page 1.
  core::ReportFrame f(st, job, s.req);
  // When the mail step declines, nothing is printed and the record is not advanced.
  if (!f.mail(t.subject)) return;
  f.open();
  address_and_info(s, f, code, p);
  f.pitch(10, 6);
  // The title goes two rows below the address block, and the date goes on the same row at column
  // 55.
  f.title(job.row() + 2, t.statement_title, t.title_dashes);
  job.at(job.row(), 55, st.today());
  // The P_RB text is printed only when there is no letterhead.
  if (!s.letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  if (!s.run.x.X_DAT_VON.empty() || !s.run.x.X_DAT_BIS.empty())
    job.at(job.row() + 1, 0,
           "Offene Posten  von: " + text::to_dtoc(s.run.x.X_DAT_VON) + "  bis: " + text::to_dtoc(s.run.x.X_DAT_BIS));
  f.pitch(17, 0);
  std::string heading(t.heading);
  // The replacement texts have the same length as the replaced ones ("   MWST" becomes "  PROV.",
  // and "    MWST" becomes "VER-PROV"), so the columns stay aligned.
  if (s.own_agency) {
    if (agency) heading.replace(heading.find("   MWST"), 7, "  PROV.");
    else heading.replace(heading.find("    MWST"), 8, "VER-PROV");
  }
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, t.dashes);

  Totals totals;
  // The rule spans the full width of the side's lines: 134 columns for agencies, 131 for
  // operators.
  const std::string dashes(agency ? 134 : 131, '-');
  int n = 0;
  db::WorkArea& a = s.a;
  // Runs while the party code matches, so it stops on the first record of the next party, where
  // statements continues.
  for (; !a.eof() && text::alltrim(a.text(party_field(s.side))) == code; a.skip()) {
    // At a page break, the subtotal closes the old page and is repeated at the top of the new one,
    // followed by the heading again.
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, dashes);
      sum_row(s, "ZWISCHENSUMME:", totals, agency ? totals.VK_PRS_GES : totals.EK_PRS_GES);
      f.next_page();
      job.at(job.row() + (agency ? 1 : 2), 0, "");
      sum_row(s, "ZWISCHENSUMME:", totals, agency ? totals.VK_PRS_GES : totals.EK_PRS_GES);
      job.at(job.row() + 2, 0, heading);
      job.at(job.row() + 1, 0, t.dashes);
    }
    const int row = job.row() + 1;
    if (agency) {
      agency_line(s, row, ++n);
      const int margin = job.margin();
      // On paper the flight legs from ZWI_FLG are printed indented by 5; the old margin is
      // restored afterwards.
      if (s.paper) job.set_margin(5);
      documents::ZWI_FLG(st, job, a);
      job.set_margin(margin);
    } else {
      operator_line(s, row, ++n);
    }
    // Every printed line adds to the sums, so the subtotals and the final sums match the printed
    // lines.
    add_line(totals, lists::line_of(a));
  }
  // Rounds with P_RND; ENDSUMME is then used for the breakdown and the account balance block.
  finish(totals, s.side, {st.g.P_RND, false});
  const Money amount = totals.ENDSUMME;
  job.at(job.row() + 1, 0, dashes);
  sum_row(s, "SUMME:", totals, agency ? totals.VK_PRS_GES : totals.EK_PRS_GES);
  const std::vector<BreakdownRow> rows =
      agency ? agency_open_items_breakdown(totals, amount, s.own_agency) : operator_open_items_breakdown(totals, amount);
  for (const BreakdownRow& r : rows) {
    const int row = job.row() + 1;
    // The labels end at column 90 (84 for "+ EXTRA SERVICE:") on the agency side and at 82 on the
    // operator side.
    const int end = agency ? (r.label == "+ EXTRA SERVICE:" ? 84 : 90) : 82;
    f.label(row, r.label, end);
    job.amount(row, agency ? 90 : 83, r.value.stored(), "9999999.99");
  }
  account_balance_block(st, job, s.side, code, amount);
  f.pitch(10, 4);
  if (!s.run.footnote.empty()) {
    // On paper the footnote starts at P_FUSS_Z, but never above the next free row; at most four
    // lines are printed.
    int row = s.paper ? std::max(static_cast<int>(st.g.P_FUSS_Z), job.row() + 1) : job.row() + 2;
    for (std::size_t i = 0; i < 4 && i < s.run.footnote.size(); ++i) job.at(row++, 0, s.run.footnote[i]);
  }
  job.at(job.row() + 1, 0, "");
  // The pitch is 10 already.
  f.end({.fax = core::FaxStep::WithFaxMode, .pitch_back = false});
}

void statements(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run, Side side) {
  db::WorkArea& a = st.areas.area(kSortedArea);
  // Nothing is printed when the sorted copy is not open.
  if (!a.used()) return;
  // Paper means printer codes are enabled; it decides the address rows, the indent and the
  // footnote row.
  Statement s{st, job, req, run, side, st.settings.get(kOwnAgencyAccounting), job.codes_enabled(), false, a};
  s.letterhead = core::wants_letterhead(req, job);
  a.go_top();
  while (!a.eof()) {
    const std::string code(text::alltrim(a.text(party_field(side))));
    // With a group set, only that party's lines are printed and all others are skipped.
    if (!run.group.empty() && code != run.group) {
      a.skip();
      continue;
    }
    // statement moves the record past this party's lines, so the loop continues with the next
    // party.
    statement(s, code);
  }
}

// The parties of the sorted copy, in their order.
std::vector<std::string> parties(db::WorkArea& a, Side side) {
  // Keeps one code per run of equal codes; this gives unique codes because the copy is sorted by
  // party.
  std::vector<std::string> codes;
  for (a.go_top(); !a.eof(); a.skip()) {
    std::string c(text::alltrim(a.text(party_field(side))));
    if (codes.empty() || codes.back() != c) codes.push_back(std::move(c));
  }
  return codes;
}

// A drop file of its own for each party after the first, so the fax server
// finds every party's document even when it has not taken the one before.
std::string group_drop_name(const core::Station& st, std::size_t index) {
  // The first party uses P_TMPF; the party at index 1 gets the name P_FAX + "TMPF_" + user number
  // + "_2.FAX".
  if (index == 0) return st.g.P_TMPF;
  return st.g.P_FAX + "TMPF_" + core::user_number(st) + "_" + std::to_string(index + 1) + ".FAX";
}

void print_open_items(core::Station& st, Side side, db::WorkArea& copy, const ListVars& x) {
  // The browse position is saved here and restored at the end, but only if it still lies within
  // the table.
  const std::uint32_t recno = copy.recno();
  const bool agency = side == Side::Agency;
  const std::string code(text::alltrim(agency ? x.X_AGT_CODE : x.X_VER_CODE));
  lists::PrintAnswers a;
  if (lists::print_dialog(st, 9, 14, a, !code.empty(), true, false)) {
    ListPrintRun run;
    run.x = x;
    // Footnote lines are added only when the answer is "J", and are capped at four.
    if (a.FN == "J") {
      const double fn = core::FN(st);
      run.footnote = core::footnote_lines(st, fn);
      if (run.footnote.size() > 4) run.footnote.resize(4);
    }
    // The copy is selected before output, so the statements read from it.
    st.areas.select(copy.number());
    const std::string name = agency ? "ABRA_OPD" : "ABRV_OPD";
    auto report = [&run, side](core::Station& s, print::PrintJob& job, core::OutputRequest& req) {
      statements(s, job, req, run, side);
    };
    const auto dest = core::destination_of(st.g.P_LANG, a.AD);
    // For fax output each party is dispatched on its own, so every fax carries that party's number
    // and lines.
    if (dest && *dest == print::Destination::Fax) {
      // One fax per party, each with its own number and lines.
      const std::vector<std::string> codes = parties(copy, side);
      for (std::size_t i = 0; i < codes.size(); ++i) {
        run.group = codes[i];
        lists::dispatch(st, name, a, report, group_drop_name(st, i));
      }
    } else {
      // Any other destination gets all parties in one dispatch, with an empty group.
      lists::dispatch(st, name, a, report);
    }
  }
  st.areas.select(copy.number());
  if (recno > 0 && recno <= copy.lastrec()) copy.go_to(recno);
}

void open_items(core::Station& st, Side side) {
  const bool agency = side == Side::Agency;
  // Both settings are read once and used for the form check, the filter and the copy.
  const bool own_agency = st.settings.get(kOwnAgencyAccounting);
  const bool by_booking_date = st.settings.get(kOpenItemsByBookingDate);
  core::CLSX(st);
  ListVars x;
  // The own agency code, trimmed and padded to 3 characters, for the filter.
  x.X_OWN_AGT = text::padr(text::alltrim(st.g.P_AGT), 3);
  if (agency) x.X_DI = lists::ask_direct(st);
  // The operator side reads the passenger list again, without its indexes.
  db::WorkArea* pl = agency ? &st.areas.area(core::area::kPassengerList)
                            : core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList, .indexes = false});
  if (!pl || !pl->used()) {
    st.areas.close_all();
    return;
  }
  // Order 0 makes the copy read the list in record order.
  pl->set_order(0);
  std::int64_t copied = 0;
  {
    const core::VarList vars = core::vars_of(x);
    core::FilterScope filter(*pl, st.vars, vars);
    if (!open_items_form(st, side, x, own_agency)) {
      st.areas.close_all();
      return;
    }
    key_row(st, kWait);
    filter.set(open_items_filter(side, x, own_agency, by_booking_date));
    copied = copy_selection(st, *pl, {x.X_DAT_VON, x.X_DAT_BIS, by_booking_date});
  }
  // A negative count returns without a message; zero copied lines show the no-entry warning.
  if (copied <= 0) {
    st.areas.close_all();
    if (copied == 0) core::WARN(st, kNoEntry);
    return;
  }
  // Esc pressed during the copy also ends the run.
  if (st.console.last_key() == key::kEsc) {
    st.areas.close_all();
    return;
  }
  st.areas.select(kCopyArea);
  const SortMenuDef menu{11, 40, 20, 62, "   Sortierordnung    ",
                         agency ? std::span<const SortChoice>(kAgencySorts) : std::span<const SortChoice>(kOperatorSorts)};
  // A choice of 0 or below ends the run; the areas are closed either way before the sorted table
  // is opened.
  const int choice = sort_copy(st, menu);
  st.areas.close_all();
  if (choice <= 0) return;
  // The sorted copy is opened exclusively as TMPB_ in kSortedArea.
  db::WorkArea* copy = core::open_table(st, {"TMPB_", kSortedArea, db::OpenMode::Exclusive, false});
  if (!copy) {
    st.areas.close_all();
    return;
  }
  copy->go_top();
  key_row(st, texts(side).keys);
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(9, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseKeys keys;
  lists::common_keys(st, keys, *copy, side);
  // Computes the totals over the copy and shows the balance for the filter code; on the agency
  // side an empty code falls back to the own agency. The record is restored afterwards.
  keys.on(key::kCtrlF7, [&st, copy, &x, side, agency](ui::Browse&, int) {
    const std::uint32_t recno = copy->recno();
    st.areas.select(copy->number());
    SettlementTotals totals;
    calculate_area(st, side, totals, true);
    std::string code(text::alltrim(agency ? x.X_AGT_CODE : x.X_VER_CODE));
    if (code.empty() && agency) code = std::string(text::alltrim(st.g.P_AGT));
    account_balance_box(st, side, code, totals.sums.ENDSUMME);
    st.areas.select(copy->number());
    copy->go_to(recno);
    return ui::Browse::kRefresh;
  });
  // Printing restores the copy's selection and record itself; the browse is then refreshed.
  keys.on(key::kF9, [&st, copy, &x, side](ui::Browse&, int) {
    print_open_items(st, side, *copy, x);
    return ui::Browse::kRefresh;
  });
  core::BrowseSpec spec{10, 2, 20, 77, passengerlist::PL_T1()};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  // Everything is closed after the browse, including the sorted copy.
  core::run_browse(st, *copy, spec, keys);
  st.areas.close_all();
}

}  // namespace

// Entry points per side for the menu and for the print dispatcher.
void ABRA_OP(core::Station& st) { open_items(st, Side::Agency); }
void ABRV_OP(core::Station& st) { open_items(st, Side::Operator); }
void ABRA_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run) {
  statements(st, job, req, run, Side::Agency);
}
void ABRV_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run) {
  statements(st, job, req, run, Side::Operator);
}

}  // namespace pelora::settlements

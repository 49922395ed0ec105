// The settlement lists for the bookkeeping (side sub-menu "Abrech.->
// Buchhaltung"): the lines a form selects are copied into the user's work
// table, browsed there, and printed sorted with their prices, the agency
// side down to the margin between sales and purchase prices, the operator
// side with the purchase prices and the operator commission.

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/list_common.h"
#include "settlements/lists.h"
#include "settlements/screen.h"
#include "settlements/work_copy.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using lists::right;

// The messages shown in the key row or by WARN: no line was copied (suppressed after Esc), the
// agency travel period is empty, the filter and copy are running, and the keys the browse answers
// to.
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kNoPeriod = "Zeitraum nicht eingegeben, Datum wird ignoriert! Bitte eine Taste druecken!";
constexpr std::string_view kWait = "Bitte warten !";
constexpr std::string_view kKeys = "[F6]:Pas.-Zahl   [F7]:Berechnung   [F9]:Druck   [Esc]:Ende";

// ---- Forms ----------------------------------------------------------------------------

// The filter rows as they stand, with the placeholders that mark where
// their fields go; each row is written without its trailing blanks.
constexpr int kRow1 = 6, kRow2 = 7;
// Each row is the literal filter text, and its placeholders ("111", "-", "11.11.11", "123456")
// reserve the room of the field typed over them; the text is printed without trailing blanks, and
// the field columns are taken from it.
constexpr std::string_view kAgencyRow1 =
    "AGT-CODE:111   BEZ(K):-   VER-CODE:111   BEZ(V):-    BCH-ART:               ";
constexpr std::string_view kAgencyRow2 =
    "ABFLUGDATUM:11.11.11 - 11.11.11     BCH-DATUM:11.11.11    ABR-NR:123456     ";
constexpr std::string_view kOperatorRow1 =
    "VER-CODE:111   BEZ(V):-   AGT-CODE:111   BEZ(K):-  P/C:   ABR-NR:123456 ";
constexpr std::string_view kOperatorRow2 =
    "FLG-DAT(von-bis):11.11.11-11.11.11   BCH-DAT(von-bis):11.11.11-11.11.11 ";

using lists::after_label;

// Each field's column comes from after_label on its own row text, so moving a label in the row
// string moves its field with it. The second date uses the label plus the first placeholder and "
// - " so that it lands after the dash.
constexpr core::FormItem kAgencyItems[] = {
    {kRow1, after_label(kAgencyRow1, "AGT-CODE:"), "X_AGT_CODE", "@!"},
    {kRow1, after_label(kAgencyRow1, "BEZ(K):"), "X_BEZ_KND", "@!"},
    {kRow1, after_label(kAgencyRow1, "VER-CODE:"), "X_VER_CODE", "@!"},
    {kRow1, after_label(kAgencyRow1, "BEZ(V):"), "X_BEZ_VER", "@!"},
    {kRow1, after_label(kAgencyRow1, "BCH-ART:"), "X_BCH_ART", "@!"},
    {kRow2, after_label(kAgencyRow2, "ABFLUGDATUM:"), "X_DAT_VON", "@D"},
    {kRow2, after_label(kAgencyRow2, "ABFLUGDATUM:11.11.11 - "), "X_DAT_BIS", "@D"},
    {kRow2, after_label(kAgencyRow2, "BCH-DATUM:"), "X_BCH_DAT", "@D"},
    {kRow2, after_label(kAgencyRow2, "ABR-NR:"), "X_ABR_NR", "999999"},
};

// The operator form fills the same ListVars as the agency form, in a different order. X_BCH_ART is
// typed after "P/C:", and a booking-date range X_BCH_VON..X_BCH_BIS takes the place of the single
// X_BCH_DAT.
constexpr core::FormItem kOperatorItems[] = {
    {kRow1, after_label(kOperatorRow1, "VER-CODE:"), "X_VER_CODE", "@!"},
    {kRow1, after_label(kOperatorRow1, "BEZ(V):"), "X_BEZ_VER", "@!"},
    {kRow1, after_label(kOperatorRow1, "AGT-CODE:"), "X_AGT_CODE", "@!"},
    {kRow1, after_label(kOperatorRow1, "BEZ(K):"), "X_BEZ_KND", "@!"},
    {kRow1, after_label(kOperatorRow1, "P/C:"), "X_BCH_ART", "@!"},
    {kRow1, after_label(kOperatorRow1, "ABR-NR:"), "X_ABR_NR", "999999"},
    {kRow2, after_label(kOperatorRow2, "FLG-DAT(von-bis):"), "X_DAT_VON", "@D"},
    {kRow2, after_label(kOperatorRow2, "FLG-DAT(von-bis):11.11.11-"), "X_DAT_BIS", "@D"},
    {kRow2, after_label(kOperatorRow2, "BCH-DAT(von-bis):"), "X_BCH_VON", "@D"},
    {kRow2, after_label(kOperatorRow2, "BCH-DAT(von-bis):11.11.11-"), "X_BCH_BIS", "@D"},
};

// The box, its two rows and the fields over their placeholders; false
// after Esc.
bool filter_form(core::Station& st, ListVars& x, int box_right, std::string_view row1, std::string_view row2,
                 std::span<const core::FormItem> items) {
  // The box spans screen rows 5 to 8 from column 1 to box_right. Its "Filter:" caption sits on the
  // top border, and the two rows are written at column 2.
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::SearchBox);
  con.box(5, 1, 8, box_right, console::Line::single, con.colours().standard(), true);
  con.write(5, 2, "Filter:");
  con.write(kRow1, 2, text::rtrim(row1));
  con.write(kRow2, 2, text::rtrim(row2));
  ui::Form f(con);
  core::add_fields(f, core::vars_of(x), items);
  const ui::ReadResult r = f.read();
  // The form counts as cancelled when the read reports Esc or when Esc was the last key seen, so
  // either path returns false.
  return !r.escaped && con.last_key() != key::kEsc;
}

// The agency box reaches column 78 and the operator box column 74. Only the box width, the rows
// and the items differ between the two sides.
bool agency_form(core::Station& st, ListVars& x) {
  return filter_form(st, x, 78, kAgencyRow1, kAgencyRow2, kAgencyItems);
}

bool operator_form(core::Station& st, ListVars& x) {
  return filter_form(st, x, 74, kOperatorRow1, kOperatorRow2, kOperatorItems);
}

// ---- Browse columns ------------------------------------------------------------------

constexpr std::string_view kSurcharges = "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT";

// The columns are given as heading, expression over the passenger-list fields, and picture. Sums
// such as "TAX_1+TAX_2+TAX_3" add fields, and the route columns join three codes with blanks. The
// agency surcharge column also adds PTA_GEB to the kSurcharges fields.
constexpr core::BrowseCol kAgencyColumns[] = {
    {"Mark", "ABR_A_MARK", "!!!!!"},
    {"", "BCH_ART", "!"},
    {"VER-BCH-NR", "VER_BCH_NR", "@!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"SEX", "SEX", "@!"},
    {"NAME", "NAME", "@!S8"},
    {"VORNAME", "VORNAME", "@!S8"},
    {"TIX-NR", "E_TIX_NR", "@!"},
    {"DIREKT-IK", "DI_AGT+DI_VER+DI_KND", "!!!"},
    {"F/P", "F_P", "!"},
    {"EK-PRS", "EK_PRS", "999999.99"},
    {"LST-PRS", "LST_PRS", "999999.99"},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", "TAX_1+TAX_2+TAX_3", "99999.99"},
    {"ZUSCHLAG", "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB", "9999.99"},
    {"VERSICH", "VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", "9999.99"},
    {"AGT-PROV", "AGT_PROVX", "9999.99"},
    {"AGT-MWST", "AGT_MWST", "9999.99"},
    {"RABATT", "RABATT", "9999.99"},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", "H_ABFLGDAT", "@D"},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!"},
    {"OP", "H_BEM", "@!"},
    {"RUECKFLUG", "R_ABFLGDAT", "@D"},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", "@!"},
    {"OP", "R_BEM", "@!"},
    {"AGENTUR", "AGT_CODE+' '+AGENTUR", "@!"},
    {"%", "AGT_PROV", "99.99"},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"NOTIZ", "NOTIZ", "@!S40"},
};
// The assertion pins the column count, so adding or removing a column stops the build until the
// count is updated.
static_assert(std::size(kAgencyColumns) == 32);

// Compared with the agency columns, the operator side adds the booking date, the operator with its
// commission percent and settlement number, and the ticket kind. The list price is headed BRUTTO
// here.
constexpr core::BrowseCol kOperatorColumns[] = {
    {"Mark", "ABR_V_MARK", "!!!!!"},
    {"", "BCH_ART", "!"},
    {"VER-BCH-NR", "VER_BCH_NR", "@!"},
    {"BCH-DAT", "BCH_DAT", "@D"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"SEX", "SEX", "@!"},
    {"NAME", "NAME", "@!S8"},
    {"VORNAME", "VORNAME", "@!S8"},
    {"TIX-NR", "E_TIX_NR", "@!"},
    {"F/P", "F_P", "!"},
    {"DIREKT-IK", "DI_AGT+DI_VER+DI_KND", "!!!"},
    {"EK-PRS", "EK_PRS", "999999.99"},
    {"BRUTTO", "LST_PRS", "999999.99"},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", "TAX_1+TAX_2+TAX_3", "99999.99"},
    {"ZUSCHLAG", kSurcharges, "9999.99"},
    {"VERSICH", "VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", "9999.99"},
    {"VER-PROV", "VER_PROVX", "9999.99"},
    {"VER-MWST", "VER_MWST", "9999.99"},
    {"RABATT", "RABATT", "9999.99"},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", "H_ABFLGDAT", "@D"},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!"},
    {"OP", "H_BEM", "@!"},
    {"RUECKFLUG", "R_ABFLGDAT", "@D"},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", "@!"},
    {"OP", "R_BEM", "@!"},
    {"VERANSTALTER", "VER_CODE+' '+VERANST", "@!"},
    {"%", "VER_PROV", "99.99"},
    {"VER-ABR", "ABR_V_NR", "999999"},
    {"AGENTUR", "AGT_CODE+' '+AGENTUR", "@!"},
    {"%", "AGT_PROV", "99.99"},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"TIX-ART", "TIX_ART", "@!S4"},
    {"NOTIZ", "NOTIZ", "@!S40"},
};
// The count is pinned at 37 for the same reason as the agency table.
static_assert(std::size(kOperatorColumns) == 37);

// ---- Sort menus -------------------------------------------------------------------------

const SortChoice kAgencySorts[] = {
    {" Bch-Nr, Abflugdatum, Ticket-Nr      ", {{"BCH_NR"}, {"H_ABFLGDAT"}, {"E_TIX_NR"}}},
    {" Name, Bch-Nr, Ticket-Nr             ", {{"NAME"}, {"BCH_NR"}, {"E_TIX_NR"}}},
    {" Ticket-Nr, Name                     ", {{"E_TIX_NR"}, {"NAME"}}},
    {" Abflugdatum, Agt-Code               ", {{"H_ABFLGDAT"}, {"AGT_CODE"}}},
    {" Abflugdatum, Bch-Nr                 ", {{"H_ABFLGDAT"}, {"BCH_NR"}}},
    {" Abflugdatum, Name, Bch-Nr, Agt-Code ", {{"H_ABFLGDAT"}, {"NAME"}, {"BCH_NR"}, {"AGT_CODE"}}},
};
// Each choice pairs a menu label with its sort keys in order. The labels of one table are padded
// to one width so that the menu rows line up.
const SortChoice kOperatorSorts[] = {
    {" Bch-Nr, Abflugdatum, Ticket-Nr ", {{"BCH_NR"}, {"H_ABFLGDAT"}, {"E_TIX_NR"}}},
    {" Name, Bch-Nr, Ticket-Nr        ", {{"NAME"}, {"BCH_NR"}, {"E_TIX_NR"}}},
    {" Ticket-Nr                      ", {{"E_TIX_NR"}}},
    {" Abflugdatum                    ", {{"H_ABFLGDAT"}}},
    {" Abflugdatum, Bch-Nr            ", {{"H_ABFLGDAT"}, {"BCH_NR"}}},
    {" Abflugdatum, Name, Bch-Nr      ", {{"H_ABFLGDAT"}, {"NAME"}, {"BCH_NR"}}},
};

// ---- The screen ---------------------------------------------------------------------------

// F9: the print dialog, the sort menu into TMPB_<n>, then the report over
// it; the browse goes back to its line.
void print_list(core::Station& st, Side side, db::WorkArea& copy, const ListVars& x) {
  // The record number is saved first because selecting other areas, sorting and printing can move
  // the copy. It is restored at the end only if it is still between 1 and lastrec.
  const std::uint32_t recno = copy.recno();
  const bool agency = side == Side::Agency;
  lists::PrintAnswers a;
  // When the dialog is cancelled nothing is sorted or printed, but the copy is still reselected
  // and repositioned below.
  if (lists::print_dialog(st, 9, agency ? 16 : 13, a, true, false, agency)) {
    // The sort menu's box coordinates and centred title differ per side only so that each fits its
    // wider or narrower labels.
    const SortMenuDef menu = agency ? SortMenuDef{11, 40, 20, 76, "           Sortierordnung            ", kAgencySorts}
                                    : SortMenuDef{11, 40, 20, 73, "        Sortierordnung          ", kOperatorSorts};
    // The copy is made the selected area before sorting, so the sort runs over the lines the
    // browse shows.
    st.areas.select(copy.number());
    // The report runs only when the sort produced at least one line and the sorted table opened
    // exclusively into kSortedArea. If either step fails, nothing is printed.
    if (sort_copy(st, menu) > 0 &&
        core::open_table(st, {"TMPB_", kSortedArea, db::OpenMode::Exclusive, false}) != nullptr) {
      ListPrintRun run;
      run.x = x;
      // Gross prices are used unless the answer NB is exactly "N" after trimming, so a blank
      // answer counts as gross. VAT is printed only for an MR of "M"; any other answer prints the
      // discount instead.
      run.gross = text::alltrim(a.NB) != "N";
      run.vat = text::alltrim(a.MR) == "M";
      // The report name and the callback both follow the side. run is captured by reference, which
      // holds because dispatch calls the callback before print_list returns.
      lists::dispatch(st, agency ? "ABRA_BHD" : "ABRV_BHD", a,
                      [&run, agency](core::Station& s, print::PrintJob& job, core::OutputRequest& req) {
        if (agency)
          ABRA_BHD(s, job, req, run);
        else
          ABRV_BHD(s, job, req, run);
      });
      // The sorted table is closed straight after printing, so each F9 sorts afresh from the copy.
      st.areas.close(kSortedArea);
    }
  }
  st.areas.select(copy.number());
  if (recno > 0 && recno <= copy.lastrec()) copy.go_to(recno);
}

// The flow is: ask for direct bookings, read the side's filter form, filter the passenger list,
// and copy the matching lines into the work table. The copy is then browsed with F9 printing.
// Every way out closes all areas.
void accounting_list(core::Station& st, Side side) {
  const bool agency = side == Side::Agency;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  // Without an open passenger list the function returns before clearing the screen or asking
  // anything.
  if (!pl.used()) return;
  core::CLSX(st);
  ListVars x;
  x.X_DI = lists::ask_direct(st);
  // The setting that filters open items by booking date applies to the agency side only; the
  // operator side always passes false.
  const bool by_booking_date = agency && st.settings.get(kOpenItemsByBookingDate);
  std::int64_t copied = 0;
  {
    const core::VarList vars = core::vars_of(x);
    core::FilterScope filter(pl, st.vars, vars);
    // Esc on the form closes every area and returns without a message.
    if (!(agency ? agency_form(st, x) : operator_form(st, x))) {
      st.areas.close_all();
      return;
    }
    key_row(st, kWait);
    // The filter is built only after the form was read, from the side, the typed values and the
    // booking-date flag.
    filter.set(accounting_filter(side, x, by_booking_date));
    TravelWindow w;
    // Only the agency side passes a travel window; the operator side hands a default TravelWindow
    // to copy_selection.
    if (agency) {
      w = {x.X_DAT_VON, x.X_DAT_BIS, by_booking_date};
      // With neither date filled the user is warned, but the copy still runs.
      if (x.X_DAT_VON.empty() && x.X_DAT_BIS.empty()) core::WARN(st, kNoPeriod);
    }
    copied = copy_selection(st, pl, w);
  }
  // A negative count means the copy failed: the areas are closed and no message is shown.
  if (copied < 0) {
    st.areas.close_all();
    return;
  }
  // With zero lines copied the "no entry" message is shown unless Esc was the last key, so a user
  // who broke off the copy is not told that nothing matched.
  if (copied == 0) {
    const bool esc = st.console.last_key() == key::kEsc;
    st.areas.close_all();
    if (!esc) core::WARN(st, kNoEntry);
    return;
  }
  db::WorkArea& copy = st.areas.area(kCopyArea);
  copy.go_top();
  st.areas.select(kCopyArea);
  key_row(st, kKeys);
  core::FARBE(st, core::Colour::ListBox);
  // The agency box reaches row 21 and the operator box row 20. The browse below runs one row
  // inside either box.
  st.console.box(9, 1, agency ? 21 : 20, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseKeys keys;
  lists::common_keys(st, keys, copy, side);
  // Returning kRefresh makes the browse redraw after printing, since print_list has moved the
  // selection and record.
  keys.on(key::kF9, [&st, &copy, &x, side](ui::Browse&, int) {
    print_list(st, side, copy, x);
    return ui::Browse::kRefresh;
  });
  core::BrowseSpec spec{10, 2, agency ? 20 : 19, 77, agency ? std::span<const core::BrowseCol>(kAgencyColumns)
                                                             : std::span<const core::BrowseCol>(kOperatorColumns)};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  // The browse runs until it is left, and all areas are closed after it.
  core::run_browse(st, copy, spec, keys);
  st.areas.close_all();
}

// ---- The printouts ---------------------------------------------------------------------------

constexpr std::string_view kAgencyHeading =
    "NR.   N A M E            TICKET-NR.     BCH-NR.  H I N F L U G        R U E C K F L U G       BRUTTO      TAX "
    "ZUSCHLAG     MWST K";
// Each group of dashes lies under one heading field, so heading edits must keep the two strings
// aligned.
constexpr std::string_view kAgencyDashes =
    "----- --- -------------- -------------- -------- -------------------- -------------------- --------- -------- "
    "-------- -------- -";

// Both replacements keep the length, six characters for six, so the heading stays aligned with
// kAgencyDashes. For example, "BRUTTO" becomes " NETTO", and "  MWST" becomes "RABATT".
std::string agency_heading(bool gross, bool vat) {
  std::string h(kAgencyHeading);
  if (!gross) h.replace(h.find("BRUTTO"), 6, " NETTO");
  if (!vat) h.replace(h.find("  MWST"), 6, "RABATT");
  return h;
}

// Each breakdown row goes on its own new line: the label passes through right() with label_end,
// and the amount is printed at value_col with a ten-place picture.
void print_breakdown(print::PrintJob& job, const std::vector<BreakdownRow>& rows, int label_end, int value_col) {
  for (const BreakdownRow& r : rows) {
    const int row = job.row() + 1;
    job.at(row, 0, right(r.label, label_end));
    job.amount(row, value_col, r.value.stored(), "9999999.99");
  }
}

// The printed columns of the agency list: number, sex, name, ticket,
// booking kind and number (the legs follow), price, taxes, surcharges,
// VAT or discount and the customer's paid mark.
const core::ColumnTable kAgencyPrinted({{.col = 0, .picture = "99999"},
                                        {.col = 6},
                                        {.col = 10},
                                        {.col = 25},
                                        {.col = 40},
                                        {.col = 41, .picture = "9999999"},
                                        {.col = 91, .picture = "999999.99", .money = true},
                                        {.col = 101, .picture = "99999.99", .money = true},
                                        {.col = 110, .picture = "99999.99", .money = true},
                                        {.col = 119, .picture = "99999.99", .money = true},
                                        {.col = 128}});
// The operator list: number and operator's booking number (the legs
// follow), sex, name, operator, list price, fixed/percentage mark, taxes,
// surcharges, VAT, purchase and sales price and the operator's paid mark.
const core::ColumnTable kOperatorPrinted({{.col = 0, .picture = "9999"},
                                          {.col = 5},
                                          {.col = 48},
                                          {.col = 52},
                                          {.col = 65},
                                          {.col = 69, .picture = "9999999.99", .money = true},
                                          {.col = 80},
                                          {.col = 81, .picture = "9999.99", .money = true},
                                          {.col = 89, .picture = "99999.99", .money = true},
                                          {.col = 98, .picture = "99999.99", .money = true},
                                          {.col = 107, .picture = "9999999.99", .money = true},
                                          {.col = 118, .picture = "9999999.99", .money = true},
                                          {.col = 129}});

// The head of both lists: the e-mail addressing, the letterhead, the title
// with its dashes and today's date, "Fuer die Buchhaltung", the company
// without letterhead, and the date line. nullopt when the e-mail could not
// be addressed; else whether the letterhead was printed.
std::optional<bool> list_head(core::ReportFrame& f, std::string_view subject, std::string_view title,
                              const std::string& dates) {
  // The e-mail is addressed before anything is printed, so a failure returns nullopt with the job
  // untouched. The title goes out at pitch 10 and the date line at pitch 17.
  core::Station& st = f.station();
  print::PrintJob& job = f.job();
  if (!f.mail(subject)) return std::nullopt;
  const bool letterhead = f.open();
  f.pitch(10, 6);
  f.title(job.row() + 4, title, static_cast<int>(title.size()));
  job.at(job.row(), 59, st.today());
  job.at(job.row() + 2, 0, "Fuer die Buchhaltung");
  // The company name from P_RB is printed only when no letterhead was printed, so the company
  // never appears twice.
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  f.pitch(17, 10);
  job.at(job.row() + 2, 0, dates);
  job.set_margin(0);
  return letterhead;
}

}  // namespace

// The two menu entries differ only in the side they pass to the shared screen.
void ABRA_BH(core::Station& st) { accounting_list(st, Side::Agency); }
void ABRV_BH(core::Station& st) { accounting_list(st, Side::Operator); }

// Nothing is printed unless print_list left the sorted table open in kSortedArea.
void ABRA_BHD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run) {
  db::WorkArea& a = st.areas.area(kSortedArea);
  if (!a.used()) return;
  core::ReportFrame f(st, job, req);
  const std::optional<bool> head =
      list_head(f, "Agentur-Abrechnung  (Fuer die Buchhaltung)", "A B R E C H N U N G",
                "von: " + text::to_dtoc(run.x.X_DAT_VON) + "  bis: " + text::to_dtoc(run.x.X_DAT_BIS) +
                    "  BCH-DATUM:" + text::to_dtoc(run.x.X_BCH_DAT));
  // If addressing the e-mail failed, the report stops before the heading.
  if (!head) return;
  const std::string heading = agency_heading(run.gross, run.vat);
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, kAgencyDashes);

  Totals t;
  passengerlist::PassengerCounts counts;
  // The sum row fills only the amount slots 6 to 9 of kAgencyPrinted, with the label ending at
  // column 90. It picks gross or net and VAT or discount exactly as the heading was built.
  auto sum_row = [&](std::string_view label) {
    const int row = job.row() + 1;
    f.label(row, label, 90);
    kAgencyPrinted.print(job, row,
                         {{}, {}, {}, {}, {}, {}, (run.gross ? t.LST_PRS_GES : t.NETTO_GES).stored(), t.TAX_GES.stored(),
                          agency_surcharges(t).stored(), (run.vat ? agency_vat(t) : t.RABATT_GES).stored()});
  };
  const std::string dashes(129, '-');
  int n = 0;
  for (a.go_top(); !a.eof(); a.skip()) {
    // On a full page the subtotal is printed under dashes, then repeated at the top of the next
    // page as a carry-over before the heading and dashes are repeated.
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, dashes);
      sum_row("ZWISCHENSUMME:");
      f.next_page();
      job.at(job.row() + 1, 0, "");
      sum_row("ZWISCHENSUMME:");
      job.at(job.row() + 2, 0, heading);
      job.at(job.row() + 1, 0, kAgencyDashes);
    }
    const int row = job.row() + 1;
    // The ticket is trimmed and padded to 14 characters so that it fills its slot up to the
    // booking kind at column 40.
    std::string tix(text::alltrim(a.get(core::pl::E_TIX_NR)));
    tix.resize(14, ' ');
    // The first pass fills slots 0 to 5: the running number, sex, the name cut to 14, the ticket,
    // the first letter of the booking kind and the booking number.
    kAgencyPrinted.print(
        job, row,
        {static_cast<double>(++n), std::string(text::alltrim(a.get(core::pl::SEX))), lists::name_of(a, 14), tix,
         std::string(a.get(core::pl::BCH_ART).substr(0, 1)), a.get(core::pl::BCH_NR)});
    // The legs stand between the booking and the amounts.
    lists::print_leg(job, row, a, 'H', 49, 53, 61);
    lists::print_leg(job, row, a, 'R', 70, 74, 82);
    const Line l = lists::line_of(a);
    // The second pass fills slots 6 to 10: the price, the summed taxes, the summed surcharges from
    // the Line, VAT or discount, and the first letter of BEZ_KND.
    kAgencyPrinted.print(
        job, row,
        {{}, {}, {}, {}, {}, {}, run.gross ? a.get(core::pl::LST_PRS) : a.get(core::pl::NETTO),
         (l.TAX_1 + l.TAX_2 + l.TAX_3).stored(),
         (l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT).stored(),
         run.vat ? a.get(core::pl::AGT_MWST) : a.get(core::pl::RABATT),
         std::string(a.get(core::pl::BEZ_KND).substr(0, 1))});
    // Each line is counted for the passenger summary and added to the totals after it is printed,
    // so a page break's subtotal covers exactly the lines printed before it.
    passengerlist::P_PAS_ZX(a, counts);
    add_line(t, l);
  }
  // The totals are finished with the station's rounding flag P_RND before the final sum, and their
  // ENDSUMME feeds the breakdown.
  finish(t, Side::Agency, {st.g.P_RND, false});
  const Money amount = t.ENDSUMME;
  job.at(job.row() + 1, 0, dashes);
  sum_row("= SUMME:");
  print_breakdown(job, agency_accounting_breakdown(t, amount, run.gross), 90, 90);
  // The passenger counts are printed after keep_together(52), so that block is not split across
  // pages.
  f.keep_together(52);
  passengerlist::PZ_D(job, counts);
  f.end(core::FaxStep::WithFaxMode);
}

void ABRV_BHD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run) {
  db::WorkArea& a = st.areas.area(kSortedArea);
  if (!a.used()) return;
  core::ReportFrame f(st, job, req);
  const std::optional<bool> head = list_head(
      f, "Veranstalter-Abrechnung  (Fuer die Buchhaltung)", "V E R A N S T A L T E R A B R E C H N U N G",
      "FLUG-DATUM von: " + text::to_dtoc(run.x.X_DAT_VON) + "  bis: " + text::to_dtoc(run.x.X_DAT_BIS) + "    " +
          "BUCHUNGS-DATUM von: " + text::to_dtoc(run.x.X_BCH_VON) + "  bis: " + text::to_dtoc(run.x.X_BCH_BIS));
  if (!head) return;
  constexpr std::string_view kHeading =
      "NR.  VERBCHNR HINFLUG          RUECKFLUG        NAME             VER     BRUTTO      TAX ZUSCHLAG     MWST   "
      "EK-PREIS   VK-PREIS V";
  // Each group of dashes lies under one field of kHeading.
  constexpr std::string_view kDashes =
      "---- -------- ---------------- ---------------- --- ------------ --- ----------  ------- -------- -------- "
      "---------- ---------- -";
  job.at(job.row() + 3, 0, kHeading);
  job.at(job.row() + 1, 0, kDashes);

  OperatorListTotals t;
  const bool round = st.g.P_RND;
  // The sum row finishes a copy of the running totals, so a subtotal shows finished values while
  // the loop keeps adding to the unfinished t.
  auto sum_row = [&](std::string_view label) {
    OperatorListTotals shown = t;
    finish(shown, round);
    const int row = job.row() + 1;
    job.at(row, 0, right(label, 68));
    job.amount(row, 69, shown.LST_PRS.stored(), "9999999.99");
    job.amount(row, 80, shown.TAX.stored(), "99999.99");
    job.amount(row, 89, shown.ZUSCHLAG.stored(), "99999.99");
    job.amount(row, 98, shown.VER_MWST.stored(), "99999.99");
    job.amount(row, 107, shown.EK_PRS.stored(), "9999999.99");
    job.amount(row, 118, shown.VK_PRS.stored(), "9999999.99");
  };
  const std::string dashes(130, '-');
  int n = 0;
  for (a.go_top(); !a.eof(); a.skip()) {
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, dashes);
      sum_row("ZWISCHENSUMME:");
      f.next_page();
      // After the break the operator list leaves two rows before the carried subtotal, where the
      // agency list leaves one.
      job.at(job.row() + 2, 0, "");
      sum_row("ZWISCHENSUMME:");
      job.at(job.row() + 2, 0, kHeading);
      job.at(job.row() + 1, 0, kDashes);
    }
    const int row = job.row() + 1;
    const Line l = lists::line_of(a);
    // The operator booking number is trimmed and padded to 8 characters to fill its slot before
    // the outbound leg.
    std::string vbn(text::alltrim(a.get(core::pl::VER_BCH_NR)));
    vbn.resize(8, ' ');
    // Only slots 0 and 1 are filled here; the remaining slots follow after the legs.
    kOperatorPrinted.print(job, row, {static_cast<double>(++n), vbn});
    // The legs stand between the booking number and the passenger.
    lists::print_leg(job, row, a, 'H', -1, 23, 14);
    lists::print_leg(job, row, a, 'R', -1, 40, 31);
    // This pass fills slots 2 to 12: sex, the name cut to 12, the operator code, the list price,
    // the F/P letter, taxes, surcharges, VAT, the purchase and sales prices, and the first letter
    // of BEZ_VER.
    kOperatorPrinted.print(
        job, row,
        {{}, {}, std::string(text::alltrim(a.get(core::pl::SEX))), lists::name_of(a, 12),
         std::string(text::alltrim(a.get(core::pl::VER_CODE))), a.get(core::pl::LST_PRS),
         std::string(a.get(core::pl::F_P).substr(0, 1)), (l.TAX_1 + l.TAX_2 + l.TAX_3).stored(),
         (l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT).stored(),
         a.get(core::pl::VER_MWST), a.get(core::pl::EK_PRS), a.get(core::pl::VK_PRS),
         std::string(a.get(core::pl::BEZ_VER).substr(0, 1))});
    // A line counts as percentage-based when F_P trims to "P"; any other value is passed as false.
    add_operator_line(t, l, text::alltrim(a.get(core::pl::F_P)) == "P", round);
  }
  finish(t, round);
  job.at(job.row() + 1, 0, dashes);
  sum_row("SUMME:");
  const std::vector<BreakdownRow> rows = operator_accounting_breakdown(t);
  // The layout keys on literal labels. "VK-PRS:" is printed two rows lower to leave a gap, and "=
  // SALDO:" gets a 20-dash rule at column 59 before it. Renaming these labels in
  // operator_accounting_breakdown drops that spacing.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BreakdownRow& r = rows[i];
    int row = job.row() + 1;
    if (r.label == "VK-PRS:") row = job.row() + 3;
    if (r.label == "= SALDO:") {
      job.at(row, 59, std::string(20, '-'));
      row = job.row() + 1;
    }
    job.at(row, 0, right(r.label, 68));
    job.amount(row, 69, r.value.stored(), "9999999.99");
  }
  f.end(core::FaxStep::WithFaxMode);
}

}  // namespace pelora::settlements

// The discount list: the lines of a booking-date range that carry a
// discount, on screen and printed for the accounts department (RABATT_D).

#include <string>
#include <variant>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/report_frame.h"
#include "passengerlist/line_lists.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/amount_text.h"
#include "platform/text/money.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {
namespace {

namespace key = console::key;

// The range of the list; bound as memory variables while the list is
// shown, so the printout run through the dispatcher finds them.
struct Range {
  // An empty date leaves its side of the range open, since P_RABATT skips that comparison; both
  // start as today's date.
  text::Date X_DAT_VON, X_DAT_BIS;
  // RABATT_D reads these values back by these exact names through st.vars, so the names here and
  // there must match.
  void describe(core::VarList& v) { v("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS); }
};

// Only active lines count towards the screen total and the printed totals; cancelled lines are
// still listed.
bool active_remark(std::string_view bemerkung) { return core::line_status(bemerkung) == core::LineStatus::Active; }

void print_discounts(core::Station& st) {
  // An empty optional means no destination was chosen, and nothing is printed. Otherwise RABATT_D
  // is named as the routine that PLR_ADF runs for the printout.
  std::optional<core::OutputRequest> req = ask_destination(st);
  if (!req) return;
  req->ADF = "RABATT_D";
  core::PLR_ADF(st, *req);
}

// The browse keys of the discount list.
core::BrowseKeys DB_RBT(core::Station& st) {
  return list_keys(st, [&st] { print_discounts(st); });
}

// The range form; false after Esc.
bool ask_range(core::Station& st, Range& r, const core::VarList& vars) {
  // The form fields at row 6, columns 33 and 44, sit over the two "11.11.11" placeholders of the
  // label written from column 21. The label's offsets 12 and 23 add to 21 to give those columns.
  st.console.box(5, 20, 7, 53, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 22, " Filter:");
  st.console.write(6, 21, " BCH-DATUM: 11.11.11 - 11.11.11 ");
  ui::Form form(st.console);
  const core::FormItem items[] = {{6, 33, "X_DAT_VON", "@D"}, {6, 44, "X_DAT_BIS", "@D"}};
  // The form edits the variables in vars, which P_RABATT built from this Range and bound for the
  // whole list.
  core::add_fields(form, vars, items);
  (void)r;
  // The box rows 5 to 7 are cleared whether the form ended with Esc or not.
  const bool typed = !form.read().escaped;
  st.console.clear(5, 1, 7, 78);
  return typed;
}

// One leg of the printout as three cells: airline, route and date; the
// route and the remark of an open leg; else "VOID" in the date's place.
void leg_cells(std::vector<core::Cell>& cells, db::WorkArea& a, std::string_view p) {
  // The prefix builds the field names, so "H_" reads H_ABFLGDAT, H_BEM, H_VON, H_NACH and
  // H_FLG_CODE.
  const std::string s(p);
  const text::Date date = a.date(s + "ABFLGDAT");
  const std::string bem(text::alltrim(a.text(s + "BEM")));
  const std::string route =
      std::string(text::alltrim(a.text(s + "VON"))) + "-" + std::string(text::alltrim(a.text(s + "NACH")));
  // Each branch appends exactly three cells, so every leg fills three columns. The date is tested
  // first, so a dated leg prints its flight code and date whatever its remark says.
  if (!date.empty()) {
    cells.insert(cells.end(), {std::string(text::alltrim(a.text(s + "FLG_CODE"))), route, date});
  } else if (bem == core::kLegOpen) {
    cells.insert(cells.end(), {std::monostate(), route, bem});
  } else {
    cells.insert(cells.end(), {std::monostate(), std::monostate(), std::string("VOID")});
  }
}

// Running sums of the active lines only, printed as subtotals at page breaks and as the final sum.
struct Totals {
  text::Money list, taxes, surcharges, discount;
};

// The columns of a row; the totals rows use the amount columns.
constexpr std::size_t kAmountsFrom = 12;
const core::ColumnTable& columns() {
  // Built once on the first call and shared by every row and total line.
  static const core::ColumnTable table({
      {0, "99999"}, {6}, {10}, {25, "@!S14"}, {40}, {41, "9999999"},  // number, passenger, booking
      {49}, {53}, {61}, {70}, {74}, {82},                               // outbound and return leg
      {91, "999999.99", 0, core::Column::Align::Left, true},
      {101, "99999.99", 0, core::Column::Align::Left, true},
      {110, "99999.99", 0, core::Column::Align::Left, true},
      {119, "99999.99", 0, core::Column::Align::Left, true},
      {128}});
  return table;
}

void total_line(core::ReportFrame& frame, std::string_view label, const Totals& t) {
  print::PrintJob& job = frame.job();
  // Printed on the row below the current one, with the four totals in columns 12 to 15, which
  // start at positions 91, 101, 110 and 119.
  const int row = job.row() + 1;
  frame.label(row, label, 90);
  const double amounts[] = {t.list.stored(), t.taxes.stored(), t.surcharges.stored(), t.discount.stored()};
  for (std::size_t i = 0; i < 4; ++i) columns().cell(job, row, kAmountsFrom + i, amounts[i]);
}

constexpr std::string_view kHeader =
    "NR.   N A M E            TICKET-NR.     BCH-NR.  H I N F L U G        R U E C K F L U G       BRUTTO      TAX "
    "ZUSCHLAG   RABATT K";
constexpr std::string_view kHeaderLine =
    "----- --- -------------- -------------- -------- -------------------- -------------------- --------- -------- "
    "-------- -------- -";

}  // namespace

void P_RABATT(core::Station& st) {
  if (!open_work_list(st)) return;
  Range r;
  // The range opens on today's date for both ends, so without changes the list shows today's
  // bookings.
  r.X_DAT_VON = r.X_DAT_BIS = st.today();
  const core::VarList vars = core::vars_of(r);
  // The binding lasts until P_RABATT returns, which covers the browse, so a printout started from
  // the browse can read the range.
  core::VarScope scope(st.vars, vars);
  // After Esc the screen is cleared and every area is closed, the work list included.
  if (!ask_range(st, r, vars)) {
    core::CLSX(st);
    st.areas.close_all();
    return;
  }
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& work = st.areas.area(kWorkListArea);
  const db::FieldRef booked = pl.field(core::pl::BCH_DAT), status = pl.field(core::pl::BEMERKUNG), discount = pl.field(core::pl::RABATT);
  text::Money total;
  for (pl.go_top(); !pl.eof(); pl.skip()) {
    const text::Date d = pl.date(booked);
    // An empty bound is not compared, so clearing both dates lists every booking date.
    if (!r.X_DAT_VON.empty() && d < r.X_DAT_VON) continue;
    if (!r.X_DAT_BIS.empty() && d > r.X_DAT_BIS) continue;
    const std::string_view s = pl.text(status);
    // Lines marked for purge, and lines whose discount is zero or negative, are left out.
    if (core::line_status(s) == core::LineStatus::MarkedForPurge || pl.num(discount) <= 0) continue;
    // The copied record is unlocked right away, so the work list keeps no record locks while the
    // browse runs.
    work.append_from_record(pl);
    work.unlock();
    // Cancelled lines are listed, but their discount is not granted.
    if (active_remark(s)) total += text::Money::units(pl.num(discount));
  }
  // No record in the work list means no line matched the range.
  if (work.lastrec() == 0) {
    no_entry(st);
    return;
  }
  st.console.write(5, 40, "RABATT (Gesamt) :");
  st.console.write(5, 57, text::amount_text(total.stored(), "99999.99"));
  browse_work_list(st, "[ BUCHUNGEN MIT RABATT ]", DB_RBT(st), false);
}

// Prints the lines that P_RABATT copied into the work list; nothing happens if that area is not in
// use.
void RABATT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kWorkListArea);
  if (!a.used()) return;
  // The fax number and email fields are filled with blanks of their widths, 18 and 40.
  req.F_FAX_NR = std::string(18, ' ');
  req.E_EML_E = std::string(40, ' ');
  core::ReportFrame frame(st, job, req);
  // If frame.mail returns false, nothing is printed.
  if (!frame.mail("Buchungen mit Rabatt  (Fuer die Buchhaltung)")) return;
  const bool letterhead = frame.open();
  frame.pitch(10, 6);
  frame.title(job.row() + 4, "B U C H U N G E N   M I T   R A B A T T", 39);
  job.at(job.row(), 59, st.today());
  job.at(job.row() + 2, 0, "Fuer die Buchhaltung");
  // Without a letterhead, the text of P_RB is printed under the heading.
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  frame.pitch(17, 10);
  // A variable that is missing or not a date prints as an empty date.
  auto var_date = [&st](std::string_view name) {
    const std::optional<expr::Value> v = st.vars.get(name);
    return v && v->is_date() ? v->date() : text::Date();
  };
  job.at(job.row() + 2, 0, "von: ");
  job.put(text::transform(var_date("X_DAT_VON"), "@D"));
  job.put("  bis: ");
  job.put(text::transform(var_date("X_DAT_BIS"), "@D"));
  job.set_margin(0);
  job.at(job.row() + 3, 0, kHeader);
  job.at(job.row() + 1, 0, kHeaderLine);

  PassengerCounts counts;
  Totals t;
  int n = 0;
  constexpr int kWidth = 129;
  // The record position and end-of-file state are saved so the browse's cursor can be restored
  // after the loop walks the whole list.
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  std::vector<core::Cell> cells;
  for (a.go_top(); !a.eof(); a.skip()) {
    // When the page is full, the subtotal goes under a rule at its foot and again at the top of
    // the next page, ahead of the repeated header.
    if (frame.page_full(57)) {
      frame.rule(job.row() + 1, kWidth);
      total_line(frame, "ZWISCHENSUMME:", t);
      frame.next_page();
      total_line(frame, "ZWISCHENSUMME:", t);
      job.at(job.row() + 2, 0, kHeader);
      job.at(job.row() + 1, 0, kHeaderLine);
    }
    // Counts are gathered for every listed line and printed by PZ_D after the totals.
    P_PAS_ZX(a, counts);
    std::string name = text::upper(std::string(text::alltrim(a.get(core::pl::NAME))) + ", " +
                                   std::string(text::alltrim(a.get(core::pl::VORNAME))));
    // Cut or padded to 14 characters, so "ABCDEFGH, IJKLMNO" prints as "ABCDEFGH, IJKL".
    name.resize(14, ' ');
    // Lines are numbered from 1 in the order of the work list.
    cells = {static_cast<double>(++n),
             std::string(text::alltrim(a.get(core::pl::SEX))),
             name,
             std::string(a.get(core::pl::E_TIX_NR)),
             std::string(a.get(core::pl::BCH_ART).substr(0, 1)),
             a.get(core::pl::BCH_NR)};
    leg_cells(cells, a, "H_");
    leg_cells(cells, a, "R_");
    auto m = [&a](const std::string& field) { return text::Money::units(a.num(field)); };
    const text::Money list = m("LST_PRS");
    const text::Money taxes = m("TAX_1") + m("TAX_2") + m("TAX_3");
    text::Money surcharges = m("SG_OW") + m("SG_RT") + m("ZUSCHLAG");
    // Surcharges add SG_OW, SG_RT, ZUSCHLAG and ZUSCHLAG_2 to ZUSCHLAG_5.
    for (int i = 2; i <= 5; ++i) surcharges += m("ZUSCHLAG_" + std::to_string(i));
    const text::Money discount = m("RABATT");
    cells.insert(cells.end(), {list.stored(), taxes.stored(), surcharges.stored(), discount.stored(),
                               std::string(a.get(core::pl::BEZ_KND).substr(0, 1))});
    columns().print(job, job.row() + 1, cells);
    // A cancelled line prints its amounts but adds nothing to the totals.
    if (active_remark(a.get(core::pl::BEMERKUNG))) {
      t.list += list;
      t.taxes += taxes;
      t.surcharges += surcharges;
      t.discount += discount;
    }
  }
  // A list that stood at its end is put back past its last record, since going to the saved number
  // would leave it on a record instead.
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
  frame.rule(job.row() + 1, kWidth);
  total_line(frame, "= SUMME:", t);
  // keep_together(52) is called before the passenger counts are printed.
  frame.keep_together(52);
  PZ_D(job, counts);
  frame.end(core::FaxStep::WithFaxMode);
}

}  // namespace pelora::passengerlist

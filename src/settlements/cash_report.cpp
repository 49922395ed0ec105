/*
 * Runs the cash-report screen and its printout over a sorted copy of the passenger list. KAS_BER
 * sets up a CopyBrowse: cash_form fills ListVars and the B/F choice, cash_report_filter turns them
 * into a filter text, and the key callback adds the two settlement calculators and F9 printing to
 * the common keys. F9 goes through print_cash_report, which asks for a destination and hands
 * KAS_BERD to lists::dispatch. KAS_BERD walks kSortedArea, prints each line through kColumns, and
 * adds up purchase and sales prices, with subtotals at page breaks. Whether the agency column is
 * printed or entered depends on core::business_variant.
 */
#include "settlements/cash_report.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/accounts.h"
#include "settlements/list_common.h"
#include "settlements/own_customers.h"
#include "settlements/settings.h"
#include "settlements/work_copy.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using lists::right;

// Serves both as the text written on the form's input row and as the source of the field columns:
// lists::after_label finds the column after each label, so moving a label here moves its input
// field.
constexpr std::string_view kFormRow =
    " VER-CODE:123 AGT-CODE:123 (B)CH/(F)LG:   DATUM:11.11.11-11.11.11 BCH-ART:  ";
// The Alt+F7, Ctrl+F7 and F9 entries match the handlers KAS_BER installs; Alt+F7 is the operator
// calculator and Ctrl+F7 the agency one.
constexpr std::string_view kKeys = "[F6]:Pas.-Zahl [Alt+F7]:EK-PRS [Strg+F7]:VK-PRS [F9]:Druck [Esc]:Ende";
// Report name passed to lists::dispatch along with the lambda that runs KAS_BERD.
constexpr std::string_view kReport = "KAS_BERD";

// Every order starts with VER_CODE, so each operator's lines stay together whatever else is
// chosen.
const SortChoice kSorts[] = {
    {" Abflugdatum        ", {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}}},
    {" Abflugdatum, Name  ", {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}, {"NAME"}}},
    {" Bch-Nr.,Name       ", {{"VER_CODE"}, {"BCH_NR"}, {"NAME"}}},
    {" Name               ", {{"VER_CODE"}, {"NAME"}}},
};

// True for an empty or all-blank text, so a blank-padded code adds no condition; the dates are
// tested with empty() instead.
bool blank(std::string_view s) { return text::alltrim(s).empty(); }

// The filter form; false after Esc.
bool cash_form(core::Station& st, ListVars& x, std::string& by) {
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::SearchBox);
  // The box covers rows 5 to 7; the only input row is 6.
  con.box(5, 1, 7, 78, console::Line::single, con.colours().standard(), true);
  con.write(5, 2, " Filter:");
  con.write(5, 62, "[KASSENBERICHT]");
  con.write(6, 2, text::rtrim(kFormRow));
  // constexpr, so every field column is computed from kFormRow at compile time.
  constexpr auto col = [](std::string_view label) { return lists::after_label(kFormRow, label); };
  // Both dates sit after "DATUM:"; the to-date starts 9 columns later, past the 9 characters of
  // "11.11.11-".
  constexpr int kDates = col("DATUM:");
  static constexpr core::FormItem kItems[] = {
      {6, col("VER-CODE:"), "X_VER_CODE", "@!"},  {6, col("AGT-CODE:"), "X_AGT_CODE", "@!"},
      {6, col("(B)CH/(F)LG:"), "BY", "!"},        {6, kDates, "X_DAT_VON", "@D"},
      {6, kDates + 9, "X_DAT_BIS", "@D"},         {6, col("BCH-ART:"), "X_BCH_ART", "!"},
  };
  // Copied into a vector so the agency field can be removed for one variant.
  std::vector<core::FormItem> items(std::begin(kItems), std::end(kItems));
  // Variant "A" settles no agencies: its report has no agency.
  if (core::business_variant(st).is_agency())
    std::erase_if(items, [](const core::FormItem& i) { return i.name == "X_AGT_CODE"; });
  // Binds the ListVars members by name; BY is added on its own because `by` is a separate string
  // owned by KAS_BER.
  core::VarList vars = core::vars_of(x);
  vars("BY", by);
  ui::Form f(con);
  // Only "B" or "F" pass BY's validator; the " " that KAS_BER starts with does not.
  core::add_fields(f, vars, items)["BY"].valid([&by] { return by == "B" || by == "F"; });
  const ui::ReadResult r = f.read();
  // Counts as accepted only when the form reports no escape and the last key was not Esc either.
  return !r.escaped && con.last_key() != key::kEsc;
}

// ---- The printout --------------------------------------------------------------------------

constexpr std::string_view kHeading =
    "NR. TICKET-CODE/NR  HINFLUG           RUECKFLUG         NAME                         VER AGT      EK-PRS      "
    "VK-PRS  V K";
// Lines up with kHeading column by column; both are edited at column 89 together.
constexpr std::string_view kHeadingRule =
    "--- --------------  ----------------  ----------------  ---------------------------- --- ---  ----------  "
    "----------  - -";
// Drawn above every subtotal and the final sum.
const std::string kRule(121, '-');

// Without an agency column, the "AGT" heading and its rule at column 89 are blanked; column 89 is
// also kColumns' agency cell, which then stays empty.
void heading(print::PrintJob& job, bool with_agency) {
  std::string h(kHeading), r(kHeadingRule);
  if (!with_agency) {
    h.replace(89, 3, "   ");
    r.replace(89, 3, "   ");
  }
  // Leaves two blank rows between the preceding output and the heading.
  job.at(job.row() + 3, 0, h);
  job.at(job.row() + 1, 0, r);
}

// After the columns every line starts with: operator, agency, purchase and
// sales price, and the two paid marks.
const core::ColumnTable kColumns({{.col = 85},
                                  {.col = 89},
                                  {.col = 94, .picture = "9999999.99", .money = true},
                                  {.col = 106, .picture = "9999999.99", .money = true},
                                  {.col = 118},
                                  {.col = 120}});

// The label is right-aligned in the first 94 columns, so it ends where the purchase column starts;
// the first two cells stay empty and only the two prices are printed.
void sum_row(print::PrintJob& job, std::string_view label, Money purchase, Money sales) {
  const int row = job.row() + 1;
  job.at(row, 0, right(label, 94));
  kColumns.print(job, row, {{}, {}, purchase.stored(), sales.stored()});
}

}  // namespace

// Joins the given conditions with " .and. ". For example, operator "ABC", by "B" and only a
// from-date give "VER_CODE=X_VER_CODE .and. BCH_DAT>=X_DAT_VON .and. empty(BEMERKUNG)". The text
// names the X_ variables rather than embedding their values.
std::string cash_report_filter(const ListVars& x, std::string_view by) {
  std::string f;
  // Puts the separator only between conditions, never before the first.
  auto add = [&f](std::string_view c) {
    if (!f.empty()) f += " .and. ";
    f += c;
  };
  if (!blank(x.X_VER_CODE)) add("VER_CODE=X_VER_CODE");
  if (!blank(x.X_AGT_CODE)) add("AGT_CODE=X_AGT_CODE");
  if (!blank(x.X_BCH_ART)) add("BCH_ART=X_BCH_ART");
  // A `by` other than "B" or "F" adds no date condition at all.
  if (by == "B") {
    if (!x.X_DAT_VON.empty()) add("BCH_DAT>=X_DAT_VON");
    if (!x.X_DAT_BIS.empty()) add("BCH_DAT<=X_DAT_BIS");
  } else if (by == "F") {
    // The from-date is met when either the outbound or the return leg is on or after it.
    if (!x.X_DAT_VON.empty()) add("(H_ABFLGDAT>=X_DAT_VON .or. R_ABFLGDAT>=X_DAT_VON)");
    // An empty date sorts before every date: without the test a line with
    // no return flight would pass every to-date.
    if (!x.X_DAT_BIS.empty())
      add("((!empty(H_ABFLGDAT) .and. H_ABFLGDAT<=X_DAT_BIS) .or. (!empty(R_ABFLGDAT) .and. "
          "R_ABFLGDAT<=X_DAT_BIS))");
  }
  // Always added last, so the result is never empty.
  add("empty(BEMERKUNG)");
  return f;
}

void KAS_BERD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListVars& x) {
  db::WorkArea& a = st.areas.area(kSortedArea);
  // Returns without printing when the sorted copy is not open.
  if (!a.used()) return;
  st.areas.select(kSortedArea);
  core::ReportFrame f(st, job, req);
  // The agency column is printed in every variant except the agency one.
  const bool with_agency = !core::business_variant(st).is_agency();
  // From zero on every printout.
  Money purchase, sales;
  passengerlist::PassengerCounts counts;
  // When the report head cannot be set up, nothing more is printed.
  if (!report_head(f, {"Kassenbericht (Einnahmen/Ausgaben)", "K A S S E N B E R I C H T   (Einnahmen/Ausgaben)",
                        8, 4, "Kassenbericht von: ", x.X_DAT_VON, x.X_DAT_BIS}))
    return;
  heading(job, with_agency);
  int n = 0;
  for (a.go_top(); !a.eof(); a.skip()) {
    // At a page break the subtotal closes the page, is repeated at the top of the next one, and is
    // followed by the heading again.
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, kRule);
      sum_row(job, "ZWISCHENSUMME:", purchase, sales);
      f.next_page();
      sum_row(job, "ZWISCHENSUMME:", purchase, sales);
      heading(job, with_agency);
    }
    // Adds this line to the passenger counts that PZ_D prints after the totals.
    passengerlist::P_PAS_ZX(a, counts);
    const int row = job.row() + 1;
    // The running number n starts at 1 and counts printed lines across pages.
    line_head(job, row, a, ++n, 24);
    const Money ek = Money::units(a.get(core::pl::EK_PRS)), vk = Money::units(a.get(core::pl::VK_PRS));
    core::Cell agency;
    // Without an agency column the cell stays default and prints nothing.
    if (with_agency) agency = std::string(text::alltrim(a.get(core::pl::AGT_CODE)));
    kColumns.print(
        job, row,
        {std::string(text::alltrim(a.get(core::pl::VER_CODE))), agency, ek.stored(), vk.stored(),
         std::string(a.get(core::pl::BEZ_VER).substr(0, 1)), std::string(a.get(core::pl::BEZ_KND).substr(0, 1))});
    purchase += ek;
    sales += vk;
  }
  job.at(job.row() + 1, 0, kRule);
  sum_row(job, "SUMME:", purchase, sales);
  // The balance stands two rows below the sum.
  const int saldo_row = job.row() + 2;
  f.label(saldo_row, "= SALDO:", 94);
  // Cell 3 is the sales-price column (106). For example, purchase 800.00 and sales 950.00 print
  // 150.00 under VK-PRS.
  kColumns.cell(job, saldo_row, 3, (sales - purchase).stored());
  f.keep_together(52);
  passengerlist::PZ_D(job, counts);
  f.end(core::FaxStep::WithFaxMode);
}

namespace {

// Remembers the copy's record, because the printout walks the sorted area and moves it.
void print_cash_report(core::Station& st, db::WorkArea& copy, const ListVars& x) {
  const std::uint32_t recno = copy.recno();
  lists::PrintAnswers a;
  // Only a confirmed dialog prints; the area and record are restored either way.
  if (lists::print_dialog(st, 9, 13, a, true, false, false)) {
    st.areas.select(copy.number());
    lists::dispatch(st, kReport, a,
                    [&x](core::Station& s, print::PrintJob& job, core::OutputRequest& req) { KAS_BERD(s, job, req, x); });
  }
  st.areas.select(copy.number());
  // Restores the record only when it is still within 1..lastrec; a record number of 0 leaves the
  // position as it is.
  if (recno > 0 && recno <= copy.lastrec()) copy.go_to(recno);
}

// A calculator over the listed lines; the browse goes back to its line.
core::KeyAction calculator(core::Station& st, db::WorkArea& copy, Side side) {
  // Captures the station and copy by reference, so the action is only valid while the browse that
  // owns the copy runs.
  return [&st, &copy, side](ui::Browse&, int) {
    const std::uint32_t recno = copy.recno();
    st.areas.select(copy.number());
    // The refunds and price differences stay 0: only a settlement screen
    // collects them.
    SettlementTotals t;
    // Side::Agency runs ABRA_BER, any other side ABRV_BER; both total into a fresh
    // SettlementTotals.
    if (side == Side::Agency) ABRA_BER(st, t);
    else ABRV_BER(st, t);
    // Selects the copy again, since the calculator may have left another area current.
    st.areas.select(copy.number());
    copy.go_to(recno);
    return ui::Browse::kRefresh;
  };
}

}  // namespace

void KAS_BER(core::Station& st) {
  ListVars x;
  // Starts blank so the form shows an empty BY field that the validator forces to "B" or "F".
  std::string by = " ";
  // The booking-date setting is read once when the screen opens and passed to every TravelWindow.
  const bool by_booking_date = st.settings.get(kOpenItemsByBookingDate);
  const core::VarList vars = core::vars_of(x);
  CopyBrowse b;
  b.read_form = [&] { return cash_form(st, x, by); };
  b.filter = [&] { return cash_report_filter(x, by); };
  // The travel window is rebuilt from the form's dates on each call, so it reflects the latest
  // input.
  b.window = [&] { return TravelWindow{x.X_DAT_VON, x.X_DAT_BIS, by_booking_date}; };
  b.sort = {11, 40, 18, 61, "   Sortierordnung   ", kSorts};
  b.key_help = kKeys;
  browse_copy(st, vars, b, [&st, &x](db::WorkArea& copy) {
    core::BrowseKeys keys;
    // Starts from the common keys of the agency side, then changes F7, Alt+F7, Ctrl+F7 and F9.
    lists::common_keys(st, keys, copy, Side::Agency);
    keys.keys.erase(key::kF7);  // the report's totals are the two calculators
    // Alt+F7 totals for the operator side and Ctrl+F7 for the agency side, matching the EK-PRS and
    // VK-PRS labels in kKeys.
    keys.on(key::kAltF7, calculator(st, copy, Side::Operator));
    keys.on(key::kCtrlF7, calculator(st, copy, Side::Agency));
    keys.on(key::kF9, [&st, &copy, &x](ui::Browse&, int) {
      print_cash_report(st, copy, x);
      return ui::Browse::kRefresh;
    });
    return keys;
  });
}

}  // namespace pelora::settlements

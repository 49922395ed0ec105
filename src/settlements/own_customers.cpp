/*
 * Lists the passenger lines that pass a filter built from a small form, browsing them as a sorted
 * copy in area kSortedArea and offering totals (F7) and a printout (F9). The form fills ListVars,
 * own_customers_filter turns it into an xBase-style condition, and browse_copy builds and shows
 * the copy. own_customer_totals scans the copy and looks up each booking's deposit in the invoice
 * table. ABRK_OPD reuses only those deposits and sums the lines again as it prints them. Every
 * step that opens another table or moves the record pointer reselects the copy's area and restores
 * its record afterwards, because the browse depends on both.
 */
#include "settlements/own_customers.h"

#include <cstdint>
#include <set>
#include <span>
#include <string_view>

#include "core/areas.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/permissions.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/boxes.h"
#include "settlements/list_common.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "settlements/work_copy.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using lists::right;

// The field columns are taken from this row: each input starts right after its label. Editing a
// label here therefore moves its input field on screen.
constexpr std::string_view kFormRow =
    "VER-CODE:123 DATUM->von:11.11.11 bis:11.11.11 BCH-ART:  TIX-EINTR.(J/N):    ";
constexpr std::string_view kKeys = "[F6]:Pas.-Zahl [F7]:Berechnung [F9]:Druck [Esc]:Ende";
constexpr std::string_view kFootnoteQuestion = "Fussnote einfuegen (J/N) ? ..........................:";
constexpr std::string_view kReport = "ABRK_OPD";

// The labels are stored as they read; every order keeps a booking's lines
// together under its operator.
const SortChoice kSorts[] = {
    {" Abflugdatum, Ticket-Nr ", {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}, {"E_TIX_NR"}}},
    {" bflugdatum, Name       ", {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}, {"NAME"}}},
    {" ame, Ticket-Nr         ", {{"VER_CODE"}, {"BCH_NR"}, {"NAME"}, {"E_TIX_NR"}}},
    {" Ticket-Nr, Name        ", {{"VER_CODE"}, {"BCH_NR"}, {"E_TIX_NR"}, {"NAME"}}},
};

// The filter form; false after Esc.
bool own_form(core::Station& st, ListVars& x) {
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::SearchBox);
  con.box(5, 1, 7, 78, console::Line::single, con.colours().standard(), true);
  con.write(5, 2, "Filter:");
  con.write(6, 2, text::rtrim(kFormRow));
  // Evaluated at compile time; a label missing from kFormRow would fail the build rather than
  // misplace a field.
  constexpr auto col = [](std::string_view label) { return lists::after_label(kFormRow, label); };
  static constexpr core::FormItem kItems[] = {
      {6, col("VER-CODE:"), "X_VER_CODE", "@!"}, {6, col("DATUM->von:"), "X_DAT_VON", "@D"},
      {6, col("bis:"), "X_DAT_BIS", "@D"},       {6, col("BCH-ART:"), "X_BCH_ART", "!"},
      {6, col("TIX-EINTR.(J/N):"), "X_TIX_EINT", "!"},
  };
  ui::Form f(con);
  // Only the ticket question is validated: after trimming it must be blank, "J" or "N".
  core::add_fields(f, core::vars_of(x), kItems)["X_TIX_EINT"].valid([&x] {
    const std::string_view a = text::alltrim(x.X_TIX_EINT);
    return a.empty() || a == "J" || a == "N";
  });
  const ui::ReadResult r = f.read();
  // Both the read result and the last key are checked, so an Esc on any field ends the form.
  return !r.escaped && con.last_key() != key::kEsc;
}

// ---- The totals box ----------------------------------------------------------------------

BoxLayout totals_layout(const OwnCustomerTotals& t) {
  BoxLayout b;
  b.top = 5;
  b.left = 8;
  b.bottom = 22;
  b.right = 40;
  b.role = core::Colour::Message;
  const Totals& s = t.sums;
  const Money end = t.end_sum();
  // An entry with a null value marks a rule line rather than an amount.
  const struct {
    std::string_view label;
    const Money* value;
  } rows[] = {
      {"         LST-PRS :", &s.LST_PRS_GES}, {" +           TAX :", &s.TAX_GES},
      {" +      ZUSCHLAG :", &s.ZUS_X_GES},   {" + EXTRA SERVICE :", &s.ZUS_C_GES},
      {" +   SERVICE-GEB :", &s.SG_GES},      {" +  VER.BEAR.GEB :", &s.ZUS_Y_GES},
      {" +BUERO.BEAR.GEB :", &s.ZUS_Z_GES},   {" +  VERSICHERUNG :", &s.VERSICH_GES},
      {" +    STORNO-GEB :", &s.ST_GEB_GES},  {" +  TRANSFER-PRS :", &s.TR_GEB_GES},
      {" -        RABATT :", &s.RABATT_GES},  {"", nullptr},
      {" =        VK-PRS :", &s.VK_PRS_GES},  {" -   ANZAHLUNGEN :", &t.deposits},
      {"", nullptr},                          {" =      ENDSUMME :", &end},
  };
  // The 16 entries fill rows 6 to 21, just inside the bottom edge at row 22.
  int row = b.top + 1;
  for (const auto& r : rows) {
    if (!r.value) {
      // With left 8 and right 40 the rule is 31 dashes, starting at column 9 and stopping before
      // the right edge.
      b.add(row++, b.left + 1, std::string(static_cast<std::size_t>(b.right - b.left - 1), '-'));
      continue;
    }
    b.add(row, 9, std::string(r.label));
    b.amount(row++, 27, r.value->stored(), kBoxAmountPicture, core::Colour::Totals);
  }
  core::fit_box(b);
  return b;
}

// ---- The printout --------------------------------------------------------------------------

const std::string kHeading =
    "NR. TICKET-CODE/NR  HINFLUG           RUECKFLUG         NAME                    LST-PRS      TAX ZUSCHL. "
    "VERSICH  RABATT   VK-PRS";
const std::string kHeadingRule =
    "--- --------------  ----------------  ----------------  --- ------------------ -------- -------- ------- "
    "------- ------- --------";
// Underlines the last line before a sum row; the printed line is 129 columns wide.
const std::string kRule(129, '-');

// Groups the surcharges and the service fee into a single printed column. The sum rows and the
// breakdown both use it, so the two always agree.
Money surcharges(const Totals& t) { return t.ZUS_X_GES + t.ZUS_C_GES + t.ZUS_Y_GES + t.ZUS_Z_GES + t.SG_GES; }

// The columns of a line or of a sum row from list price to sales price.
const core::ColumnTable kAmountColumns({{.col = 79, .picture = "99999.99", .money = true},
                                        {.col = 88, .picture = "99999.99", .money = true},
                                        {.col = 97, .picture = "9999.99", .money = true},
                                        {.col = 105, .picture = "9999.99", .money = true},
                                        {.col = 113, .picture = "9999.99", .money = true},
                                        {.col = 121, .picture = "99999.99", .money = true}});
// Six money columns from column 79 to 121, in the order of kHeading's last six titles.
void amounts(print::PrintJob& job, int row, Money lst, Money tax, Money surcharge, Money insurance, Money discount,
             Money sales) {
  kAmountColumns.print(job, row,
                       {lst.stored(), tax.stored(), surcharge.stored(), insurance.stored(), discount.stored(),
                        sales.stored()});
}

void print_sum_row(print::PrintJob& job, std::string_view label, const Totals& t, Money sales) {
  const int row = job.row() + 1;
  // The label takes the first 77 columns, so it stays clear of the first amount at column 79.
  job.at(row, 0, right(label, 77));
  amounts(job, row, t.LST_PRS_GES, t.TAX_GES, surcharges(t), t.VERSICH_GES, t.RABATT_GES, sales);
}

void breakdown_row(print::PrintJob& job, std::string_view label, Money value) {
  const int row = job.row() + 1;
  job.at(row, 0, right(label, 77));
  // The breakdown amount starts at column 77 and uses a wider picture than the line columns.
  job.amount(row, 77, value.stored(), "9999999.99");
}

}  // namespace

std::optional<bool> report_head(core::ReportFrame& f, const ReportHead& h) {
  core::Station& st = f.station();
  print::PrintJob& job = f.job();
  // A failed mail step stops the report before anything is printed.
  if (!f.mail(h.subject)) return std::nullopt;
  const bool letterhead = f.open();
  f.pitch(10, h.title_margin);
  // The title goes eight rows below the current row. Today's date is printed on that same row at
  // column 55.
  f.title(job.row() + 8, h.title, static_cast<int>(h.title.size()));
  job.at(job.row(), 55, st.today());
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  // The range is printed when either bound is set; an unset bound is printed as it converts.
  if (!h.from.empty() || !h.to.empty())
    job.at(job.row() + 2, 0, std::string(h.dates_label) + text::to_dtoc(h.from) + "  bis: " + text::to_dtoc(h.to));
  // The list is printed at pitch 17; the title part above uses pitch 10.
  f.pitch(17, h.list_margin);
  return letterhead;
}

void line_head(print::PrintJob& job, int row, db::WorkArea& a, int n, std::size_t name_width) {
  job.at(row, 0, static_cast<double>(n), "999");
  std::string tix = text::upper(text::alltrim(a.get(core::pl::E_TIX_NR)));
  // The ticket is padded or cut to 14 characters, so the free-ticket mark always lands at column
  // 18.
  tix.resize(14, ' ');
  job.at(row, 4, tix);
  if (text::alltrim(a.get(core::pl::TIX_ART)) == "FREE") job.at(row, 18, "F");
  lists::print_leg(job, row, a, 'H', -1, 29, 20);
  lists::print_leg(job, row, a, 'R', -1, 47, 38);
  job.at(row, 56, text::alltrim(a.get(core::pl::SEX)));
  job.at(row, 60, text::upper(lists::name_of(a, name_width)));
}

// Conditions are joined with " .and. ". The last clause is always added, so the result is never
// empty. Without by_booking_date the dates are left out here and go into the browse's TravelWindow
// instead.
std::string own_customers_filter(const ListVars& x, bool agency_variant, bool by_booking_date) {
  std::string f;
  auto add = [&f](std::string_view c) {
    if (!f.empty()) f += " .and. ";
    f += c;
  };
  if (!text::is_blank(x.X_VER_CODE)) add("VER_CODE=X_VER_CODE");
  if (!text::is_blank(x.X_BCH_ART)) add("BCH_ART=X_BCH_ART");
  if (by_booking_date) {
    if (!x.X_DAT_VON.empty()) add("BCH_DAT>=X_DAT_VON");
    if (!x.X_DAT_BIS.empty()) add("BCH_DAT<=X_DAT_BIS");
  }
  const std::string_view ticket = text::alltrim(x.X_TIX_EINT);
  // A blank answer adds no ticket condition. "J" keeps lines whose ticket number has characters at
  // positions 4 and 5; "N" keeps lines where those positions are empty.
  if (ticket == "J") add("! empty(substr(E_TIX_NR,4,2))");
  if (ticket == "N") add("empty(substr(E_TIX_NR,4,2))");
  if (agency_variant)
    add("empty(BEMERKUNG) .and. BEZ_KND='-' .and. DI_KND#'J'");
  else
    add("empty(BEMERKUNG) .and. AGT_CODE=P_AGT .and. BEZ_KND='-' .and. DI_KND#'J'");
  return f;
}

// Cancellation, transfer and PTA fees are included here. The totals box instead shows
// sums.VK_PRS_GES, so the box and the printout can differ.
Money printed_sales_price(const Totals& t) {
  return t.LST_PRS_GES + t.TAX_GES + surcharges(t) + t.VERSICH_GES + t.ST_GEB_GES + t.TR_GEB_GES + t.PTA_GEB_GES -
         t.RABATT_GES;
}

std::optional<CurrencyLine> currency_line(Money end_sum, std::string_view currency) {
  // 1.95583 DEM to the euro.
  constexpr std::int64_t kDem = 195'583, kEur = 100'000;
  // The sign is dropped before scaling, so a negative end sum converts to a positive amount. The
  // two branches pass the constants to scaled in opposite order, one for each direction.
  const Money amount = abs(end_sum);
  const std::string_view c = text::alltrim(currency);
  if (c == "DEM") return CurrencyLine{scaled(amount, kEur, kDem), "DEM", "EUR"};
  if (c == "EUR") return CurrencyLine{scaled(amount, kDem, kEur), "EUR", "DEM"};
  return std::nullopt;
}

std::optional<OwnCustomerTotals> own_customer_totals(core::Station& st, db::WorkArea& copy, bool skip_direct) {
  const int area = copy.number();
  // The copy's area and record are saved, because opening the invoices and scanning the copy
  // change both.
  const std::uint32_t recno = copy.recno();
  db::WorkArea* rech = core::open_table(st, {"RECH", core::area::kInvoices});
  // The copy's area is reselected before the null check, so a failed open still leaves the copy
  // selected.
  st.areas.select(area);
  if (!rech) return std::nullopt;
  OwnCustomerTotals t;
  // A booking's deposits are paid once, on its invoice: they are taken
  // once per booking number, also when an order or a second operator
  // parts the booking's lines.
  std::set<double> bookings;
  for (copy.go_top(); !copy.eof(); copy.skip()) {
    // Directly collected lines add neither their amounts nor their booking's deposit. Their
    // booking number never enters the set either.
    if (skip_direct && text::alltrim(copy.get(core::pl::DI_KND)) == "J") continue;
    add_line(t.sums, lists::line_of(copy));
    const double nr = copy.get(core::pl::BCH_NR);
    // A booking number already in the set is skipped for the deposit only. Its line amounts were
    // already added above.
    if (!bookings.insert(nr).second) continue;
    // A missing invoice adds no deposit. An exact seek on the booking number finds at most this
    // booking's invoice.
    if (rech->seek(expr::Value(nr), db::SeekMode::Exact) && !rech->eof())
      t.deposits += Money::units(rech->get(core::rech::ANZAHLNG_G));
  }
  st.areas.close(core::area::kInvoices);
  st.areas.select(area);
  // The saved record is restored only when it is in range. A record of 0, as on an empty copy,
  // leaves the copy at eof after the scan.
  if (recno > 0 && recno <= copy.lastrec()) copy.go_to(recno);
  return t;
}

void ABRK_BER(core::Station& st) {
  db::WorkArea& copy = st.areas.area(kSortedArea);
  // Without a sorted copy F7 does nothing.
  if (!copy.used()) return;
  // From zero every time: a second F7 shows the same figures.
  const std::optional<OwnCustomerTotals> t = own_customer_totals(st, copy, true);
  // When the invoices cannot be opened, no box is shown.
  if (t) {
    core::ScreenGuard guard(st);
    paint(st, totals_layout(*t));
    st.console.wait_key();
    core::KB(st);
  }
  st.areas.select(kSortedArea);
}

void ABRK_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OwnCustomersRun& run) {
  db::WorkArea& a = st.areas.area(kSortedArea);
  if (!a.used()) return;
  core::ReportFrame f(st, job, req);
  // Read before printing starts; it decides below where the footnote goes.
  const bool paper = f.paper();
  // The deposits from zero on every printout.
  const std::optional<OwnCustomerTotals> before = own_customer_totals(st, a, false);
  if (!before) return;
  const Money deposits = before->deposits;
  // Only nullopt, a stopped mail step, ends the report here. A head printed without a letterhead
  // carries on.
  if (!report_head(f, {"Offene Posten   (Kunden)", "O F F E N E  P O S T E N  (Kunden)", 6, 0,
                        "Offene Posten  von: ", run.x.X_DAT_VON, run.x.X_DAT_BIS}))
    return;
  job.at(job.row() + 3, 0, kHeading);
  job.at(job.row() + 1, 0, kHeadingRule);

  Totals totals;
  std::string currency;
  int n = 0;
  for (a.go_top(); !a.eof(); a.skip()) {
    // The currency is read from the first line only.
    if (n == 0) currency = std::string(text::alltrim(a.get(core::pl::WAEHRUNG)));
    // At a page break the running subtotal is printed at the foot of the full page and again at
    // the top of the next. The column headings are then repeated.
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, kRule);
      print_sum_row(job, "ZWISCHENSUMME:", totals, totals.VK_PRS_GES);
      f.next_page();
      print_sum_row(job, "ZWISCHENSUMME:", totals, totals.VK_PRS_GES);
      job.at(job.row() + 3, 0, kHeading);
      job.at(job.row() + 1, 0, kHeadingRule);
    }
    const int row = job.row() + 1;
    line_head(job, row, a, ++n, 18);
    const Line l = lists::line_of(a);
    // Each line's columns add up that line's three taxes, five surcharges with both service
    // charges, and three insurances, matching the grouping of the sum rows.
    amounts(job, row, l.LST_PRS, l.TAX_1 + l.TAX_2 + l.TAX_3,
            l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT,
            l.VERS_PRS_1 + l.VERS_PRS_2 + l.VERS_PRS_3, l.RABATT, l.VK_PRS);
    add_line(totals, l);
  }
  const Money sales = printed_sales_price(totals);
  // For example, a recomputed sales price of 1000.00 and deposits of 250.00 give an end sum of
  // 750.00.
  const Money end = sales - deposits;
  job.at(job.row() + 1, 0, kRule);
  print_sum_row(job, "SUMME:", totals, sales);
  breakdown_row(job, "+ TAX:", totals.TAX_GES);
  breakdown_row(job, "+ ZUSCHLAG:", surcharges(totals));
  breakdown_row(job, "+ VERSICH:", totals.VERSICH_GES);
  // Fees and the discount get a breakdown line only when positive. The tax, surcharge and
  // insurance lines are always printed.
  if (totals.ST_GEB_GES.positive()) breakdown_row(job, "+ STORNOGEBUEHR:", totals.ST_GEB_GES);
  if (totals.TR_GEB_GES.positive()) breakdown_row(job, "+ TRANSFER-PRS.:", totals.TR_GEB_GES);
  if (totals.PTA_GEB_GES.positive()) breakdown_row(job, "+ PTA-GEB.:", totals.PTA_GEB_GES);
  if (totals.RABATT_GES.positive()) breakdown_row(job, "- RABATT:", totals.RABATT_GES);
  breakdown_row(job, "= VK-PRS:", sales);
  breakdown_row(job, "- ANZAHLUNGEN:", deposits);
  breakdown_row(job, "= ENDSUMME:", end);
  // Mixed currencies are summed as they are; the first line's currency
  // names the sum.
  if (const std::optional<CurrencyLine> c = currency_line(end, currency)) {
    // The source currency is printed on the end-sum row. The converted amount and its currency go
    // on the row below.
    job.at(job.row(), 88, c->from);
    const int row = job.row() + 1;
    job.amount(row, 77, c->amount.stored(), "9999999.99");
    job.at(row, 88, c->to);
  }
  f.pitch(10, 4);
  if (!run.footnote.empty()) {
    // On paper the footnote starts at the station's footer row, or on the next row if the list
    // already runs past it. Other outputs leave one blank row.
    int row = paper ? std::max(static_cast<int>(st.g.P_FUSS_Z), job.row() + 1) : job.row() + 2;
    // At most four footnote lines are printed, whatever the run holds.
    for (std::size_t i = 0; i < 4 && i < run.footnote.size(); ++i) job.at(row++, 0, run.footnote[i]);
  }
  job.at(job.row() + 1, 0, "");
  f.end(core::FaxStep::WithFaxMode);
}

namespace {

void print_own_customers(core::Station& st, db::WorkArea& copy, const ListVars& x) {
  // The browse's record is saved so the printout's full scan does not move the cursor the user
  // sees.
  const std::uint32_t recno = copy.recno();
  lists::PrintAnswers a;
  if (lists::print_dialog(st, 9, 14, a, true, true, false, kFootnoteQuestion)) {
    OwnCustomersRun run;
    run.x = x;
    if (a.FN == "J") {
      run.footnote = core::footnote_lines(st, core::FN(st));
      // The footnote is cut to four lines, matching the limit ABRK_OPD prints.
      if (run.footnote.size() > 4) run.footnote.resize(4);
    }
    st.areas.select(copy.number());
    lists::dispatch(st, kReport, a, [&run](core::Station& s, print::PrintJob& job, core::OutputRequest& req) {
      ABRK_OPD(s, job, req, run);
    });
  }
  st.areas.select(copy.number());
  // The record is restored only when it is still in the copy's range.
  if (recno > 0 && recno <= copy.lastrec()) copy.go_to(recno);
}

}  // namespace

void ABRK_OP(core::Station& st) {
  ListVars x;
  // Both switches are read once per screen and hold for every form read and filter built during
  // it.
  const bool variant_a = core::business_variant(st).is_agency();
  const bool by_booking_date = st.settings.get(kOpenItemsByBookingDate);
  const core::VarList vars = core::vars_of(x);
  CopyBrowse b;
  b.read_form = [&] { return own_form(st, x); };
  // The lambdas capture x by reference, so each new copy uses the form's latest answers.
  b.filter = [&] { return own_customers_filter(x, variant_a, by_booking_date); };
  b.window = [&] { return TravelWindow{x.X_DAT_VON, x.X_DAT_BIS, by_booking_date}; };
  b.sort = {11, 40, 18, 65, "    Sortierordnung      ", kSorts};
  b.key_help = kKeys;
  browse_copy(st, vars, b, [&st, &x](db::WorkArea& copy) {
    core::BrowseKeys keys;
    lists::common_keys(st, keys, copy, Side::Agency);
    keys.on(key::kF7, [&st, &copy](ui::Browse&, int) {
      // The record is saved before ABRK_BER scans the copy. The area is selected on both sides of
      // the call, so the browse resumes on the same line.
      const std::uint32_t recno = copy.recno();
      st.areas.select(copy.number());
      ABRK_BER(st);
      st.areas.select(copy.number());
      copy.go_to(recno);
      // Both keys return kRefresh, so the browse repaints over the box or the print dialog.
      return ui::Browse::kRefresh;
    });
    keys.on(key::kF9, [&st, &copy, &x](ui::Browse&, int) {
      print_own_customers(st, copy, x);
      return ui::Browse::kRefresh;
    });
    return keys;
  });
}

}  // namespace pelora::settlements

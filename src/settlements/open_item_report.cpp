// The open items per agency and per operator: the work table with one row
// per party, built in memory from one pass over the passenger list and one
// read of each party's account book, and its browse, totals box and
// printout in the shape of the cost report.

#include "settlements/open_item_report.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/screens.h"
#include "core/tables.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/line_reader.h"
#include "settlements/settings.h"
#include "settlements/accounts.h"

namespace pelora::settlements {
namespace {

// Builds and shows the open items per agency or per operator as a work table with one row per
// party. The report asks for the travel-date window and then calls build_open_report. That
// function reads the parties from their table, drops the own agency unless own-agency accounting
// is set, and adds each counting passenger line's open amount to its party's row in one scan. It
// then adds each party's account balance and writes the rows to kOpenReportArea. The browse over
// that area offers F7, a totals box from open_report_totals, and F9, the printout. Side picks the
// tables, the fields and the texts throughout.
bool agency(Side side) { return side == Side::Agency; }
cashbooks::AccountSide account_side(Side side) {
  return agency(side) ? cashbooks::AccountSide::Agency : cashbooks::AccountSide::Operator;
}
const char* open_field(Side side) { return agency(side) ? "AGT_OP" : "VER_OP"; }
const char* book_field(Side side) { return agency(side) ? "AGT_KASSE" : "VER_KASSE"; }

// Adds the open amount of every line that counts to its party's row.
void add_open_lines(core::Station& st, Side side, const OpenReportWindow& win, db::WorkArea& pl,
                    std::vector<cashbooks::PartyRow>& rows) {
  // Maps each party code to its row index so that every passenger line finds its row with one
  // look-up; with duplicate codes emplace keeps the first, so a later row of the same code
  // receives no amounts.
  std::unordered_map<std::string, std::size_t> at;
  at.reserve(rows.size() * 2);
  for (std::size_t i = 0; i < rows.size(); ++i) at.emplace(rows[i].code, i);
  // Read once before the scan, because open_cost needs it for every operator line.
  const bool typed = st.settings.get(kPurchasePriceAsTyped);
  const LineReader reader(pl);
  Line line;
  std::string code;
  pl.scan([&](const char* r, std::uint32_t) {
    // Skips lines whose status is not empty, and lines whose paid flag on this side is anything
    // other than "-".
    if (!reader.status(r).empty() || reader.paid(r, side) != "-") return true;
    code.assign(reader.party(r, side));
    const auto it = at.find(code);
    // Lines of parties that are not in the rows are dropped, for example the own agency's lines
    // after it was erased from the rows.
    if (it == at.end()) return true;
    // cashbooks::GEFX compares the outbound and return dates with the window and decides whether
    // the line counts.
    if (!cashbooks::GEFX(reader.outbound(r), reader.return_date(r), win.from, win.to)) return true;
    reader.read(r, line);
    // amounts[0] collects the open sales (agency) or open costs (operator); amounts[1] receives
    // the account balance after the scan.
    rows[it->second].amounts[0] += agency(side) ? open_sales(line) : open_cost(line, typed);
    return true;
  });
}

// ---- Screen ---------------------------------------------------------------------

constexpr std::string_view kAmount = "99999999.99";
// The "0-" expressions show the stored owed amounts negated: AGT_OP 100 and AGT_KASSE 20 show as
// -100.00, -20.00 and a total of -120.00.
constexpr core::BrowseCol kOpenAgencyCols[] = {
    {"AGT-CODE", "AGT_CODE"},
    {"AGENTUR", "AGENTUR", "@S18"},
    {"AGT-LIMIT", "AGT_LIM", kAmount},
    {"AGT-OP", "0-AGT_OP", kAmount},
    {"AGT-KASSE", "0-AGT_KASSE", kAmount},
    {"OP (Gesamt)", "0-(AGT_OP+AGT_KASSE)", kAmount},
};
// Same layout as the agency columns, over the operator fields.
constexpr core::BrowseCol kOpenOperatorCols[] = {
    {"VER-CODE", "VER_CODE"},
    {"VERANSTALTER", "VERANST", "@S18"},
    {"VER-LIMIT", "VER_LIM", kAmount},
    {"VER-OP", "0-VER_OP", kAmount},
    {"VER-KASSE", "0-VER_KASSE", kAmount},
    {"OP (Gesamt)", "0-(VER_OP+VER_KASSE)", kAmount},
};

// The window over the placeholders; Esc ends the form, the report goes on.
OpenReportWindow ask_window(core::Station& st) {
  // Both dates start empty, and the form binds to them directly; after Esc, w is returned with
  // whatever was entered.
  OpenReportWindow w;
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(5, 1, 7, 44, console::Line::single, st.console.colours().standard(), true);
  static constexpr core::FormLabel kLabels[] = {{6, 2, " ABFLUGDATUM von-bis: 11.11.11 - 11.11.11 "}};
  static constexpr core::FormItem kItems[] = {{6, 24, "FROM"}, {6, 35, "TO"}};
  ui::Form f(st.console);
  core::say_labels(f, kLabels);
  core::add_fields(f, core::VarList()("FROM", w.from)("TO", w.to), kItems);
  f.read();
  return w;
}

void report(core::Station& st, Side side) {
  core::ScreenGuard guard(st);
  const OpenReportWindow w = ask_window(st);
  // Clears the key row and shows the wait text while the table is built.
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "Bitte warten !");
  // When the build fails, the browse is skipped, but the areas are still closed and the passenger
  // list selected below.
  if (build_open_report(st, side, w)) {
    const bool a = agency(side);
    // The F9 handler captures w by value so the printout can show the same date range.
    cashbooks::PartyBrowse b{
        "[F7]:Berechnung    [F9]:Druck    [Esc]:Ende",
        a ? std::span<const core::BrowseCol>(kOpenAgencyCols) : std::span<const core::BrowseCol>(kOpenOperatorCols),
        [&] { a ? AV_OP_A_R(st) : AV_OP_V_R(st); },
        [&] {
          cashbooks::print_party_report(st, a ? "AV_OP_A_D" : "AV_OP_V_D", kOpenReportArea,
                                        [&st, a, w](print::PrintJob& job, core::OutputRequest& req) {
                                          a ? AV_OP_A_D(st, job, req, w) : AV_OP_V_D(st, job, req, w);
                                        });
        }};
    cashbooks::browse_party_table(st, kOpenReportArea, b);
  }
  // Closes the work table with the rest, so every run builds it again from scratch.
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
}

void totals_box(core::Station& st, Side side) {
  // The totals are stored as owed, so each shown figure is negated: open 300 and balance -50 show
  // as -300.00, +50.00 and = -250.00.
  const OpenReportTotals t = open_report_totals(st, side);
  const bool a = agency(side);
  const cashbooks::TotalsLine lines[] = {{a ? "      AGT-OP :" : "      VER-OP :", -t.open},
                                         {a ? " + AGT-KASSE :" : " + VER-KASSE :", -t.balance},
                                         {"", Money{}},
                                         {" = GESAMT OP :", -(t.open + t.balance)}};
  cashbooks::party_totals_box(st, lines);
}

void printout(core::Station& st, print::PrintJob& job, core::OutputRequest& req, Side side,
              const OpenReportWindow& w) {
  const bool a = agency(side);
  cashbooks::PartyPrintout p;
  p.mail_subject = a ? "Offene Posten (Agenturen) / Bericht" : "Offene Posten (Veranstalter) / Bericht";
  p.title = a ? "O F F E N E   P O S T E N  (AGT) /  B E R I C H T" : "O F F E N E   P O S T E N  (VER) /  B E R I C H T";
  // The range line appears only when at least one date was entered.
  if (!w.from.empty() || !w.to.empty()) p.range = "von: " + text::to_dtoc(w.from) + "  bis: " + text::to_dtoc(w.to);
  p.heading = a ? "AGENTUR                       AGT-LIMIT     AGT-OP  AGT-KASSE  OP GESAMT"
                : "VERANSTALTER                  VER-LIMIT     VER-OP  VER-KASSE  OP GESAMT";
  p.heading_rule = "--- ------------------------ ---------- ---------- ---------- ----------";
  // Four cells per line; summing starts at cell 1, and sum_columns gives one position for each of
  // cells 1 to 3, so the limit in cell 0 has no sum.
  p.cells = 4;
  p.first_summed = 1;
  p.rule = 72;
  p.label_width = 39;
  p.sum_columns = {39, 50, 61};
  p.sum_picture = "99999999.99";
  cashbooks::print_party_lines(st, job, req, kOpenReportArea, p, [a, side](db::WorkArea& t, cashbooks::PartyPrintLine& l) {
    l.code = t.text(a ? "AGT_CODE" : "VER_CODE");
    l.name = t.text(a ? "AGENTUR" : "VERANST");
    const double open = t.num(open_field(side)), book = t.num(book_field(side));
    // 0 - x, not -x: a zero must not print as "-0.00".
    l.cells[0] = t.num(a ? "AGT_LIM" : "VER_LIM");
    l.cells[1] = 0.0 - open;
    l.cells[2] = 0.0 - book;
    l.cells[3] = 0.0 - (open + book);
  });
}

}  // namespace

Money open_sales(const Line& l) {
  return l.NETTO + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 +
         l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT + l.VERS_PRS_1 + l.VERS_PRS_2 + l.VERS_PRS_3 + l.STORNO_GEB + l.TRANS_PRS +
         l.PTA_GEB - l.RABATT;
}

Money open_cost(const Line& l, bool purchase_price_as_typed) {
  // "P" marks percentage commission; every other value takes the fixed-commission branch.
  if (l.F_P == 'P')
    return l.LST_PRS - l.VER_PROVX - l.VER_MWST + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 +
           l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.PTA_GEB;
  return purchase_price_as_typed ? l.EK_PRS + l.PTA_GEB : l.EK_PRS;
}

bool build_open_report(core::Station& st, Side side, const OpenReportWindow& w) {
  const bool a = agency(side);
  // The party table is opened only to read the rows and is closed right after, before the
  // passenger list is opened.
  db::WorkArea* party =
      core::open_table(st, {.table = a ? "AGT" : "VER", .area = a ? core::area::kAgencies : core::area::kOperators});
  if (!party) return false;
  std::vector<cashbooks::PartyRow> rows = cashbooks::report_parties(*party, account_side(side));
  st.areas.close(party->number());
  // Without own-agency accounting, the own agency (P_AGT, trimmed) is removed, so its lines find
  // no row in the scan.
  if (a && !st.settings.get(kOwnAgencyAccounting)) {
    const std::string own(text::alltrim(st.g.P_AGT));
    std::erase_if(rows, [&](const cashbooks::PartyRow& r) { return r.code == own; });
  }
  // The passenger list is opened without indexes only when its area is unused, and is closed only
  // in that case; a list that was already open stays open.
  const bool opened_here = !st.areas.area(core::area::kPassengerList).used();
  db::WorkArea* pl = opened_here ? core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList, .indexes = false})
                                 : &st.areas.area(core::area::kPassengerList);
  if (!pl) return false;
  add_open_lines(st, side, w, *pl, rows);
  if (opened_here) st.areas.close(core::area::kPassengerList);
  // The balance is read per party after the scan and becomes the second amount column.
  for (cashbooks::PartyRow& r : rows) r.amounts[1] = listed_account(st, side, r.code).balance();
  const std::string_view fields[] = {open_field(side), book_field(side)};
  // Returns false when write_party_table yields no area.
  return cashbooks::write_party_table(st, {"TMPB_", st.g.P_TMPB, kOpenReportArea}, account_side(side), fields,
                                      rows) != nullptr;
}

OpenReportTotals open_report_totals(core::Station& st, Side side) {
  OpenReportTotals t;
  db::WorkArea& w = st.areas.area(kOpenReportArea);
  // An unused work area yields zero totals.
  if (!w.used()) return t;
  // The record and eof state are saved so the browse keeps its position after the full pass below.
  const std::uint32_t recno = w.recno();
  const bool at_end = w.eof();
  const db::FieldRef open = w.field(open_field(side)), book = w.field(book_field(side));
  for (w.go_top(); !w.eof(); w.skip()) {
    t.open += Money::units(w.num(open));
    t.balance += Money::units(w.num(book));
  }
  // An area that stood at eof is put back there by going to the last record and skipping once past
  // it.
  if (at_end) {
    w.go_bottom();
    w.skip();
  } else {
    w.go_to(recno);
  }
  return t;
}

// Entry points per side for the menu, the F7 key and the print dispatcher.
void AV_OP_AB(core::Station& st) { report(st, Side::Agency); }
void AV_OP_VB(core::Station& st) { report(st, Side::Operator); }
void AV_OP_A_R(core::Station& st) { totals_box(st, Side::Agency); }
void AV_OP_V_R(core::Station& st) { totals_box(st, Side::Operator); }
void AV_OP_A_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OpenReportWindow& w) {
  printout(st, job, req, Side::Agency, w);
}
void AV_OP_V_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OpenReportWindow& w) {
  printout(st, job, req, Side::Operator, w);
}

}  // namespace pelora::settlements

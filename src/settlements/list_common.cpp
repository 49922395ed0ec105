/*
 * Shared pieces of the settlement lists: the direct-collection question, browse keys over a work
 * copy of the passenger list, the print dialog and output dispatch, and helpers that format a
 * flight leg, a name or right-aligned text. print_dialog fills PrintAnswers, and dispatch turns
 * them into an output request whose report is held under its name for that call.
 */
#include "settlements/list_common.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/reports.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/date.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "settlements/line_reader.h"
#include "settlements/lists.h"
#include "settlements/screen.h"

namespace pelora::settlements::lists {
namespace {

namespace key = console::key;

constexpr std::string_view kDirectQuestion = "Direktinkasso (J/N/X) ?:";
constexpr std::string_view kDestWithEmail = "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? :";
constexpr std::string_view kDestNoEmail = "(A)nzeigen / (D)rucken / (F)axen / (P)DF ? ..........:";
constexpr std::string_view kLetterhead = "Kopf drucken (J/N) ? ................................:";
constexpr std::string_view kCopies = "Anzahl der Kopien ?..................................:";
constexpr std::string_view kFootnote = "Fussote einfuegen (J/N) ? ...........................:";
constexpr std::string_view kGrossNet = "Betrag (N)etto / (B)rutto ? .........................:";
constexpr std::string_view kVatDiscount = "Eintrag (M)wSt / (R)abatt ? .........................:";

}  // namespace

// Asks again until direct_answer_ok accepts the trimmed answer, sounding the attention tone after
// each refusal; a non-text value counts as empty, and an accepted empty answer comes back as one
// blank.
std::string ask_direct(core::Station& st) {
  for (;;) {
    const expr::Value v = core::FRAGE(st, kDirectQuestion, expr::Value(std::string(" ")), "!");
    const std::string a(text::alltrim(v.is_text() ? v.text() : std::string_view()));
    if (direct_answer_ok(a)) return a.empty() ? " " : a;
    core::TON(st, core::Tone::Attention);
  }
}

void common_keys(core::Station& st, core::BrowseKeys& keys, db::WorkArea& copy, Side totals_side) {
  // The raw edit changes the copy only, never the passenger list, and only
  // for users with that right.
  keys.on(key::kCtrlF10, [&st, &copy](ui::Browse& g, int) {
    // Without the right the key does nothing; otherwise the result of P_AENDX decides whether the
    // browse redraws.
    if (!core::may(st, core::Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(copy.number());
    return passengerlist::P_AENDX(st, passengerlist::current_cell(g)) ? ui::Browse::kRefresh
                                                                     : ui::Browse::kContinue;
  });
  keys.on(key::kF6, [&st, &copy](ui::Browse&, int) {
    // The record number is saved so that the browse goes back to the same line after P_PAS_Z.
    const std::uint32_t recno = copy.recno();
    st.areas.select(copy.number());
    passengerlist::P_PAS_Z(st);
    copy.go_to(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF7, [&st, &copy, totals_side](ui::Browse&, int) {
    const std::uint32_t recno = copy.recno();
    st.areas.select(copy.number());
    SettlementTotals totals;
    // totals_side is fixed when the keys are bound, so F7 always totals for that side; the local
    // totals are dropped afterwards.
    calculate_area(st, totals_side, totals, false);
    copy.go_to(recno);
    return ui::Browse::kRefresh;
  });
}

bool print_dialog(core::Station& st, int top, int bottom, PrintAnswers& a, bool with_email, bool with_footnote,
                  bool with_amounts, std::string_view footnote_label) {
  console::Console& con = st.console;
  // Defaults: answer D, letterhead taken from P_KD with anything but J turned into N, and one
  // copy.
  a.AD = "D";
  a.KD = std::string(text::alltrim(st.g.P_KD));
  if (a.KD != "J") a.KD = "N";
  a.AC = 1;
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::Picker);
  con.box(top, 3, bottom, 60, console::Line::single, con.colours().standard(), true);
  ui::Form f(con);
  int row = top + 1;
  // Writes the label, reads the variable right after it and moves down a row; with letters given,
  // only a single one of them is valid, so "JN" takes J or N, while empty letters leave the entry
  // unchecked.
  auto ask = [&](std::string_view label, std::string& var, std::string_view letters) {
    f.say(row, 4, label);
    ui::Field& field = f.get(row, 4 + static_cast<int>(label.size()), var, "!");
    if (!letters.empty())
      field.valid([&var, letters] {
        const std::string v(text::alltrim(var));
        return v.size() == 1 && letters.find(v) != std::string_view::npos;
      });
    ++row;
  };
  const std::string_view dest = with_email ? kDestWithEmail : kDestNoEmail;
  f.say(row, 4, dest);
  // The answer must map to a destination for the station's language; when with_email is false, an
  // answer mapping to email is refused.
  f.get(row, 4 + static_cast<int>(dest.size()), a.AD, "!").valid([&st, &a, with_email] {
    const auto d = core::destination_of(st.g.P_LANG, text::alltrim(a.AD));
    return d.has_value() && (with_email || *d != print::Destination::Email);
  });
  ++row;
  ask(kLetterhead, a.KD, "JN");
  f.say(row, 4, kCopies);
  f.get(row, 4 + static_cast<int>(kCopies.size()), a.AC, "9", 1, 0).valid([&a] { return a.AC > 0; });
  ++row;
  if (with_footnote) ask(footnote_label.empty() ? kFootnote : footnote_label, a.FN, "JN");
  if (with_amounts) {
    f.say(row++, 4, std::string(55, '-'));
    ask(kGrossNet, a.NB, "");
    ask(kVatDiscount, a.MR, "");
  }
  const ui::ReadResult r = f.read();
  // Either the read's escaped flag or Esc as the last key cancels the dialog.
  if (r.escaped || con.last_key() == key::kEsc) return false;
  const auto d = core::destination_of(st.g.P_LANG, text::alltrim(a.AD));
  // For any destination other than the printer, letterhead is forced to J and copies to one; an
  // answer that maps to no destination leaves both as typed.
  if (d && *d != print::Destination::Printer) {
    a.KD = "J";
    a.AC = 1;
  }
  return true;
}

void dispatch(core::Station& st, std::string_view name, const PrintAnswers& a, const core::ReportFunction& report,
              std::string fax_drop) {
  // The report is held under `name` while PLR_ADF runs with ADF set to that same name.
  core::ScopedReport scoped(st.reports, name, report);
  core::OutputRequest req{.AD = a.AD,
                          .KD = a.KD,
                          .AC = a.AC,
                          .ADF = std::string(name),
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' '),
                          .fax_drop = std::move(fax_drop)};
  core::PLR_ADF(st, req);
}

std::string right(std::string_view s, int end) {
  // Pads on the left so the text ends at column `end`: "42" with end 6 gives four blanks then
  // "42"; longer text comes back unchanged.
  const int pad = std::max(0, end - static_cast<int>(s.size()));
  return std::string(static_cast<std::size_t>(pad), ' ') + std::string(s);
}

LegCells leg_cells(db::WorkArea& a, char leg) {
  const std::string p(1, leg);
  const text::Date date = a.date(p + "_ABFLGDAT");
  const std::string_view from = text::alltrim(a.text(p + "_VON")), to = text::alltrim(a.text(p + "_NACH"));
  std::string route;
  if (!from.empty() || !to.empty()) route = std::string(from) + "-" + std::string(to);
  const std::string remark(text::alltrim(a.text(p + "_BEM")));
  auto cell = [](std::string t) { return t.empty() ? core::Cell() : core::Cell(std::move(t)); };
  // With a date: flight code, route and date text. With neither route nor remark: only "VOID" in
  // the date cell. Otherwise the route and, in the date cell, the remark. The route keeps its dash
  // even if one end is blank.
  if (!date.empty()) return {cell(std::string(text::alltrim(a.text(p + "_FLG_CODE")))), cell(route), text::to_dtoc(date)};
  if (route.empty() && remark.empty()) return {{}, {}, std::string("VOID")};
  return {{}, cell(route), cell(remark)};
}

void print_leg(print::PrintJob& job, int row, db::WorkArea& a, char leg, int code_col, int route_col, int date_col) {
  const LegCells c = leg_cells(a, leg);
  // Written left to right: a column left of the last one written would
  // start the row again.
  std::vector<std::pair<int, const core::Cell*>> cells = {{route_col, &c.route}, {date_col, &c.date}};
  // A negative code column leaves the flight code out.
  if (code_col >= 0) cells.emplace_back(code_col, &c.code);
  std::sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  // Only text cells are printed; an empty Cell writes nothing.
  for (const auto& [col, cell] : cells)
    if (const auto* t = std::get_if<std::string>(cell)) job.at(row, col, *t);
}

std::string name_of(db::WorkArea& a, std::size_t width) {
  std::string n =
      std::string(text::alltrim(a.get(core::pl::NAME))) + ", " + std::string(text::alltrim(a.get(core::pl::VORNAME)));
  // Pads with blanks or cuts to exactly `width`: "AB, CD" with width 4 gives "AB, ".
  n.resize(width, ' ');
  return n;
}

Line line_of(db::WorkArea& a) {
  Line l;
  // A fresh LineReader resolves the layout on each call, so the current record is read with the
  // area's own field offsets.
  LineReader(a).read(a.raw_record().data(), l);
  return l;
}

}  // namespace pelora::settlements::lists

// The shape the per-party reports share: the parties of the agency or
// operator table, their work table made from the template KX, its browse,
// the totals box, the print questions and the printout with its page
// breaks.

#include <optional>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "core/screens.h"
#include "core/core.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/tables.h"
#include "platform/console/keys.h"
#include "platform/db/table_ops.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;

}  // namespace

// Walks every record of t from top to end in its current order and leaves t at end of file. It
// returns one row per record whose code is not blank after trimming trailing blanks. The agency
// side reads the AGT_ fields and the operator side reads the VER_ fields. The amounts of each row
// keep their defaults.
std::vector<PartyRow> report_parties(db::WorkArea& t, AccountSide side) {
  const bool a = side == AccountSide::Agency;
  const db::FieldRef code = t.field(a ? "AGT_CODE" : "VER_CODE"), name = t.field(a ? "AGENTUR" : "VERANST"),
                     mw = t.field(a ? "AGT_MW" : "VER_MW"), limit = t.field(a ? "AGT_LIM" : "VER_LIM");
  std::vector<PartyRow> rows;
  for (t.go_top(); !t.eof(); t.skip()) {
    const std::string_view c = text::rtrim(t.text(code));
    // Records with a blank code never reach the work table or the printout. The name is kept
    // untrimmed, with its stored blanks.
    if (c.empty()) continue;
    PartyRow r;
    r.code = std::string(c);
    r.name = std::string(t.text(name));
    r.vat_flag = std::string(t.text(mw));
    r.limit = Money::units(t.num(limit));
    rows.push_back(std::move(r));
  }
  return rows;
}

// Builds the work table from the KX template and returns it positioned on its first row. It
// returns nullptr when the template, the work table or the file path cannot be had. When the path
// is unknown, the template area is closed and NF is called before returning.
db::WorkArea* write_party_table(core::Station& st, const PartyTable& t, AccountSide side,
                                std::span<const std::string_view> amount_fields,
                                const std::vector<PartyRow>& rows) {
  const std::optional<std::filesystem::path> path = st.path_of(t.file);
  db::WorkArea* kx = core::open_table(st, {.table = "KX", .area = kTemplateArea, .indexes = false});
  if (!kx) return nullptr;
  if (!path) {
    st.areas.close(kTemplateArea);
    core::NF(st);
    return nullptr;
  }
  // The table of an earlier run is replaced: closed first, then made anew.
  st.areas.close(t.area);
  // The structure is copied while the template is still open in its area, and only then is the
  // template closed.
  db::copy_structure(*kx, *path);
  st.areas.close(kTemplateArea);
  db::WorkArea* w =
      core::open_table(st, {.table = t.table, .area = t.area, .mode = db::OpenMode::Exclusive, .indexes = false});
  if (!w) return nullptr;
  const bool a = side == AccountSide::Agency;
  const db::FieldRef code = w->field(a ? "AGT_CODE" : "VER_CODE"), name = w->field(a ? "AGENTUR" : "VERANST"),
                     mw = w->field(a ? "AGT_MW" : "VER_MW"), limit = w->field(a ? "AGT_LIM" : "VER_LIM");
  std::vector<std::optional<db::FieldRef>> amounts;
  // Slot i of amount_fields names the field that receives a row's amount i. An empty name leaves
  // that slot nullopt, so the amount in that position is not written.
  for (std::string_view f : amount_fields) amounts.push_back(f.empty() ? std::nullopt : std::optional(w->field(f)));
  // Opened exclusively: the rows are written in batches.
  db::BulkAppends bulk(*w);
  for (const PartyRow& r : rows) {
    if (!w->append_blank()) throw db::DbError("append refused on the exclusive work table " + w->alias());
    w->set_text(code, r.code);
    w->set_text(name, r.name);
    w->set_text(mw, r.vat_flag);
    w->set_num(limit, r.limit.stored());
    // Stops at the shorter of the named slots and the row's amounts, so extra names or extra
    // amounts are ignored.
    for (std::size_t i = 0; i < amounts.size() && i < std::size(r.amounts); ++i)
      if (amounts[i]) w->set_num(*amounts[i], r.amounts[i].stored());
    w->commit();
  }
  // The batch is finished before the table is rewound and handed back.
  bulk.finish();
  w->go_top();
  return w;
}

// Row 23 is cleared for the key hint and the list box is painted over rows 8 to 21, so the browse
// runs inside it on rows 9 to 20, columns 2 to 77. F7 shows the totals and keeps browsing. F9
// prints and then asks the browse to refresh so it redraws over the print dialogue.
void browse_party_table(core::Station& st, int area, const PartyBrowse& b) {
  db::WorkArea& w = st.areas.area(area);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, b.keys);
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(8, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseKeys keys;
  keys.on(key::kF7, [&](ui::Browse&, int) {
    b.totals();
    return ui::Browse::kContinue;
  });
  keys.on(key::kF9, [&](ui::Browse&, int) {
    b.print();
    return ui::Browse::kRefresh;
  });
  const core::BrowseSpec spec{9, 2, 20, 77, b.columns};
  w.go_top();
  core::run_browse(st, w, spec, keys);
}

// Each label is followed directly by its amount, and the lines start one row under the top. An
// empty label draws a dashed row instead: right - left - 3 = 39 - 9 - 3 = 27 dashes.
void party_totals_box(core::Station& st, std::span<const TotalsLine> lines) {
  constexpr std::string_view kAmount = "99,999,999.99";
  core::BoxLayout b{.top = 13, .left = 9, .bottom = 18, .right = 39};
  int row = b.top + 1;
  for (const TotalsLine& l : lines) {
    if (l.label.empty()) {
      b.add(row++, b.left + 1, std::string(static_cast<std::size_t>(b.right - b.left - 3), '-'));
      continue;
    }
    b.add(row, b.left + 1, std::string(l.label));
    b.amount(row++, b.left + 1 + static_cast<int>(l.label.size()), l.amount.stored(), kAmount);
  }
  // A sum too large for the picture widens the box rather than showing stars.
  core::fit_box(b);
  core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
  core::FARBE(st, core::Colour::Message);
  core::paint_box(st.console, b, st.console.colours().standard());
  st.console.wait_key();
}

// The destination, header and copy questions share one box, and a false answer from any of them
// returns before anything is printed. The destination defaults to the printer letter of the
// language in P_LANG. The header answer defaults to the first character of the trimmed P_KD.
void print_party_report(core::Station& st, std::string_view name, int area,
                        std::function<void(print::PrintJob&, core::OutputRequest&)> report) {
  core::Globals& g = st.g;
  std::string letter, head, copies = "1";
  {
    core::ScreenGuard guard(st, 9, 3, 13, 66);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(9, 3, 13, 66, console::Line::single, st.console.colours().standard(), true);
    letter = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
    std::string allowed;
    // Only the letters of these five destinations in the current language are accepted as answers.
    for (print::Destination d : {print::Destination::Screen, print::Destination::Printer, print::Destination::Fax,
                                 print::Destination::Email, print::Destination::Pdf})
      allowed += core::destination_letter(g.P_LANG, d);
    if (!ask_print_answer(st, 10, st.say(core::output_text::kDestinationQuestion), letter, allowed)) return;
    head = text::padr(text::alltrim(g.P_KD), 1);
    if (!ask_print_answer(st, 11, "Kopf drucken (J/N) ? ................................:", head, "JN")) return;
    if (!ask_print_answer(st, 12, "Anzahl der Kopien ?..................................:", copies, "123456789"))
      return;
  }
  core::OutputRequest req = print_request(st, letter, head);
  const auto d = core::destination_of(g.P_LANG, letter);
  // The copy count is used only for the printer, taken from the digit the answer allows; for
  // example '3' becomes 3.
  if (d && *d == print::Destination::Printer) req.AC = copies[0] - '0';
  db::WorkArea& w = st.areas.area(area);
  // The browse position is kept so the browse resumes on the same record, or past the end if it
  // was there.
  const std::uint32_t recno = w.recno();
  const bool at_end = w.eof();
  run_report(st, name, req, std::move(report));
  // The area is selected again whatever run_report left selected. If it is no longer in use, the
  // position is not restored.
  st.areas.select(area);
  if (!w.used()) return;
  if (at_end) {
    w.go_bottom();
    // Skipping past the last record puts the area back at end of file, as it was.
    w.skip();
  } else {
    w.go_to(recno);
  }
}

namespace {

constexpr std::string_view kCellPicture = "9999999.99";
// Code, name and up to four amounts.
const core::ColumnTable kPartyColumns({{.col = 0},
                                       {.col = 4},
                                       {.col = 29, .picture = kCellPicture, .money = true},
                                       {.col = 40, .picture = kCellPicture, .money = true},
                                       {.col = 51, .picture = kCellPicture, .money = true},
                                       {.col = 62, .picture = kCellPicture, .money = true}});
// A page is full once a line was printed past this row.
constexpr int kLastRow = 57;
// The closing page is ejected only when the sums stand this far down.
constexpr int kEjectRow = 52;

// One run prints the title block, the column heading, a line per record with running sums, a
// subtotal at each page break that is repeated at the top of the next page, and the final sum.
class PartyPrint {
 public:
  PartyPrint(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const PartyPrintout& p)
      : st_(st), job_(job), frame_(st, job, req), p_(p) {}

  void run(db::WorkArea& w, const std::function<void(db::WorkArea&, PartyPrintLine&)>& line_of) {
    // When the mail step refuses, nothing at all is printed. open() tells whether a letterhead was
    // printed; without one, P_RB is printed under the title.
    if (!frame_.mail(p_.mail_subject)) return;
    const bool letterhead = frame_.open();
    frame_.pitch(10, 4);
    const int row = job_.row() + 4;
    job_.at(row, 0, p_.title);
    job_.at(row, 59, st_.today());
    frame_.rule(row + 1, static_cast<int>(p_.title.size()));
    if (!p_.lead.empty()) job_.at(row + 2, 0, p_.lead);
    if (!letterhead) job_.at(job_.row() + 2, 0, text::alltrim(st_.g.P_RB));
    if (!p_.range.empty()) job_.at(job_.row() + 2, 0, p_.range);
    heading();
    // Runs one sum per cell from first_summed up to cells - 1. For example, cells 4 and
    // first_summed 2 give two sums, for cells 2 and 3.
    sums_.assign(static_cast<std::size_t>(p_.cells - p_.first_summed), Money{});
    PartyPrintLine line;
    for (w.go_top(); !w.eof(); w.skip()) {
      // The same line object is reused for every record, so any member that line_of does not set
      // keeps the previous record's value.
      line_of(w, line);
      std::vector<core::Cell> cells = {std::string(text::rtrim(line.code)), std::string(text::rtrim(line.name))};
      for (int i = 0; i < p_.cells; ++i) {
        cells.emplace_back(line.cells[i]);
        if (i >= p_.first_summed) sums_[static_cast<std::size_t>(i - p_.first_summed)] += Money::units(line.cells[i]);
      }
      kPartyColumns.print(job_, job_.row() + 1, cells);
      // Once a line lands past kLastRow, the page is closed with a rule and the running subtotal.
      // The subtotal is shown again under the new page head. The sums are never reset, so the
      // closing SUMME is the total over all pages.
      if (frame_.page_full(kLastRow)) {
        rule();
        sum_line("ZWISCHENSUMME:");
        const int head = frame_.next_page({.label_end = 70, .number_col = 71});
        frame_.label(head + 2, "ZWISCHENSUMME:", p_.label_width);
        sums_at(head + 2);
        heading();
      }
    }
    rule();
    sum_line("SUMME:");
    // The last page is ejected only when the sums were printed below kEjectRow.
    frame_.end(core::FaxStep::Always, job_.row() > kEjectRow);
  }

 private:
  // The heading is printed three rows down and underlined with a rule of its own length, unless
  // heading_rule supplies the underline text.
  void heading() {
    const int r = job_.row() + 3;
    job_.at(r, 0, p_.heading);
    if (p_.heading_rule.empty())
      frame_.rule(r + 1, static_cast<int>(p_.heading.size()));
    else
      job_.at(r + 1, 0, p_.heading_rule);
  }
  void rule() { frame_.rule(job_.row() + 1, p_.rule); }
  // Only as many sums as there are sum_columns are printed.
  void sums_at(int r) {
    for (std::size_t i = 0; i < sums_.size() && i < p_.sum_columns.size(); ++i)
      job_.amount(r, p_.sum_columns[i], sums_[i].stored(), p_.sum_picture);
  }
  void sum_line(std::string_view label) {
    const int r = job_.row() + 1;
    frame_.label(r, label, p_.label_width);
    sums_at(r);
  }

  core::Station& st_;
  print::PrintJob& job_;
  core::ReportFrame frame_;
  const PartyPrintout& p_;
  std::vector<Money> sums_;
};

}  // namespace

// Nothing is printed when the area holds no table.
void print_party_lines(core::Station& st, print::PrintJob& job, core::OutputRequest& req, int area,
                       const PartyPrintout& p,
                       const std::function<void(db::WorkArea&, PartyPrintLine&)>& line_of) {
  db::WorkArea& w = st.areas.area(area);
  if (!w.used()) return;
  PartyPrint(st, job, req, p).run(w, line_of);
}

}  // namespace pelora::cashbooks

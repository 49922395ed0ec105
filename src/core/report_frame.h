#pragma once
// The frame every printout stands on: the letterhead decision, the title
// block, the page change with its "Seite:" head, carry-over and totals rows,
// and the report end. A list printout adds a ColumnTable: the columns are
// laid out once (position, width, picture, money or not) and each row is
// printed from one value per column.
//
// A list reads like
//   ReportFrame f(st, job, req);
//   f.open();                                   // letterhead when it is due
//   f.pitch(17, 10);
//   f.title(f.job().row() + 3, "TITEL", 37, '_');
//   for (...) {
//     cols.print(job, job.row() + 1, {date, code, text, in, out});
//     if (f.page_full(kLastRow)) {
//       ...totals...
//       const int head = f.next_page();
//       f.carry_over(head + 2, 74);
//       cols.print(job, head + 2, {{}, {}, {}, in, out});
//     }
//   }
//   f.end();
//
// Nothing here decides what a printout says; the frame only keeps the steps
// that every printout takes in the same order in one place, so a page head
// or a report end cannot differ by accident between two printouts.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"

namespace pelora::core {

// The letterhead rule of the printouts: asked for, or any destination other
// than the printer (paper may already carry it).
bool wants_letterhead(const OutputRequest& req, const print::PrintJob& job);

// Where the page head of a list stands after a page change.
struct PageHead {
  // "Seite:" ends just before this column.
  int label_end = 99;
  // The page number's column and picture ("" prints the number as it is).
  int number_col = 100;
  std::string_view number_picture = "99";
  // The head's row on a page without the letterhead (the paper's own
  // letterhead takes the rows above) and with it.
  int row_plain = 10;
  int row_letterhead = 2;
};

// The label of the carry-over row at the top of a list's next page.
inline constexpr std::string_view kCarryOverLabel = "UEBERTRAG:";

// When the report end hands a fax to the fax step.
enum class FaxStep {
  Always,        // every fax output
  WithFaxMode,   // fax output while the station's fax mode P_FAXM is above 0
  Never,         // the printout addresses its fax itself
};

// Where a printout's page layout holds: its margin, page breaks and closing
// page end. Pitch codes reach paper only in any case.
enum class PageRules {
  PaperOnly,         // printer and fax; the screen and files run on unbroken
  EveryDestination,  // lists that keep their pages on the screen and in files too
};

// The report end; the steps a printout may leave out.
struct ReportEnd {
  FaxStep fax = FaxStep::Always;
  // The closing page end.
  bool eject = true;
  // Pitch 10 again on paper; a list printed at pitch 10 throughout sends
  // no pitch at its end.
  bool pitch_back = true;
};

class ReportFrame {
 public:
  // The letterhead decision is taken now from `req` and the job's
  // destination; nothing is printed yet.
  ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req);
  // The same with the letterhead decided by the printout itself (a list
  // that carries it on every destination, whatever was answered).
  ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req, bool letterhead);
  // The same with the letterhead decided as above and the page rules given.
  ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req, PageRules rules);
  // A printout run without a request of its own (a list printed straight
  // into a job): never a letterhead, no sheet change, no fax step.
  explicit ReportFrame(Station& st, print::PrintJob& job, PageRules rules = PageRules::PaperOnly);
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  Station& station() { return st_; }
  print::PrintJob& job() { return job_; }
  OutputRequest& request() { return req_; }

  // Whether this printout carries the company letterhead.
  bool letterhead() const { return letterhead_; }
  // Whether the output goes to paper (printer or fax): only there are
  // pitch codes sent, and margins and page breaks unless the page rules
  // hold on every destination.
  bool paper() const { return paper_; }
  // Whether margins, page breaks and the closing page end apply to this
  // output: on paper, or everywhere with PageRules::EveryDestination.
  bool paged() const { return paged_; }
  // The page being printed, from 1.
  int page() const { return page_; }

  // The e-mail step at the start: on e-mail output the subject is set and
  // PLR_EML addresses the mail; false when it refused (the printout then
  // prints nothing). Other destinations: true, nothing done.
  bool mail(std::string_view subject);
  // The letterhead (KOPF) when letterhead() holds; returns letterhead().
  bool open();
  // On paper: pitch `cpi` (CPI); where paged(): a left margin of `margin`
  // columns for what follows. Other destinations keep theirs.
  void pitch(int cpi, int margin);
  // The same with the margin set on every destination when `margin_rules`
  // says so, whatever the frame's page rules (documents and blocks that
  // keep their margin on the screen and in files too).
  void pitch(int cpi, int margin, PageRules margin_rules);
  // The title block: `title` at (row, 0), a rule of `rule_width` times
  // `rule` under it (none when 0); the row of the rule.
  int title(int row, std::string_view title, int rule_width = 0, char rule = '-');
  // `text` right-aligned to end just before `end`, printed from column 0 of
  // `row` (labels of carry-over and totals rows).
  void label(int row, std::string_view text, int end);
  // The carry-over label "UEBERTRAG:" ending just before `end` on `row`;
  // the amounts carried follow in the list's own columns.
  void carry_over(int row, int end) { label(row, kCarryOverLabel, end); }
  // A rule of `width` times `c` at (row, col).
  void rule(int row, int width, char c = '-', int col = 0);

  // Whether a list row printed past `last_row` filled the page: only where
  // paged(), the screen and files otherwise have no pages.
  bool page_full(int last_row) const;
  // The page change: eject, the sheet change (PRTP), the next page number
  // and its "Seite:" head; the head's row.
  int next_page(const PageHead& head = {});
  // The page change without a head (printouts whose head is their own);
  // the new page number.
  int new_page();
  // Before a block that is not split over two pages (the counts under a
  // list): a bare page end when a row past `last_row` has been printed,
  // without sheet change or head.
  void keep_together(int last_row);

  // The report end: on paper pitch 10, the margin back to 0 on every
  // destination, where paged() an eject, then the fax step; `e` says which
  // of these a printout leaves out.
  void end(const ReportEnd& e);
  void end(FaxStep fax = FaxStep::Always, bool eject = true) { end(ReportEnd{.fax = fax, .eject = eject}); }
  // The fax step alone, for a printout that ends otherwise.
  void fax_step(FaxStep fax = FaxStep::Always);

 private:
  Station& st_;
  print::PrintJob& job_;
  OutputRequest own_req_;  // the blank request of a frame made without one
  OutputRequest& req_;
  const bool letterhead_;
  const bool paper_;
  const bool paged_;
  int page_ = 1;
};

// ---- Column tables ------------------------------------------------------------------

// One column of a list printout.
struct Column {
  enum class Align { Left, Right };
  // The printer column where the cell starts.
  int col = 0;
  // Numbers and dates: their picture; texts: a text picture or "".
  std::string_view picture = {};
  // Texts: cut to this many characters and trailing blanks dropped (0: as
  // given); with Align::Right padded on the left to end at col + width.
  int width = 0;
  Align align = Align::Left;
  // Numbers: laid out as an amount (PrintJob::amount, never asterisks).
  bool money = false;
};

// A cell's value; an empty cell prints nothing and leaves the column as it
// is (a carry-over row that fills only the amounts).
using Cell = std::variant<std::monostate, std::string, double, text::Date>;

class ColumnTable {
 public:
  explicit ColumnTable(std::vector<Column> columns);

  const std::vector<Column>& columns() const { return columns_; }
  const Column& operator[](std::size_t i) const { return columns_[i]; }

  // Prints one row: cell i into column i, left to right in the order the
  // columns were given. Fewer cells than columns leave the rest empty.
  // REQUIRES: at most as many cells as columns; a cell's type fits its
  // column (text, number or date).
  void print(print::PrintJob& job, int row, std::span<const Cell> cells) const;
  void print(print::PrintJob& job, int row, std::initializer_list<Cell> cells) const {
    print(job, row, std::span<const Cell>(cells.begin(), cells.size()));
  }
  // One cell: `value` into column `i`.
  void cell(print::PrintJob& job, int row, std::size_t i, const Cell& value) const;

 private:
  std::vector<Column> columns_;
};

}  // namespace pelora::core

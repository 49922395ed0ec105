/*
 * Lays out a report on a print job for one output request. ReportFrame decides once, at
 * construction, whether the page gets the letterhead, whether printer codes are sent (paper_) and
 * whether pages are counted and ejected (paged_); pitch, title, label, rule and the page-break
 * methods write through it, and end() resets pitch and margin before the fax step. ColumnTable
 * places one row of typed cells by a fixed column layout.
 */
#include "core/report_frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/letterhead.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"

namespace pelora::core {

// The letterhead is always printed for mail, fax and screen; on a printer only when the request
// asks for it.
bool wants_letterhead(const OutputRequest& req, const print::PrintJob& job) {
  return req.letterhead() || job.destination() != print::Destination::Printer;
}

ReportFrame::ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req)
    : ReportFrame(st, job, req, wants_letterhead(req, job)) {}

// EveryDestination pages the report even where the job sends no printer codes.
ReportFrame::ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req, PageRules rules)
    : st_(st),
      job_(job),
      req_(req),
      letterhead_(wants_letterhead(req, job)),
      paper_(job.codes_enabled()),
      paged_(paper_ || rules == PageRules::EveryDestination) {}

// Without a request the frame refers to its own, which makes fax_step skip the fax.
ReportFrame::ReportFrame(Station& st, print::PrintJob& job, PageRules rules)
    : st_(st),
      job_(job),
      req_(own_req_),
      letterhead_(false),
      paper_(job.codes_enabled()),
      paged_(paper_ || rules == PageRules::EveryDestination) {}

// Delegated to with the letterhead already decided; pages only on paper.
ReportFrame::ReportFrame(Station& st, print::PrintJob& job, OutputRequest& req, bool letterhead)
    : st_(st), job_(job), req_(req), letterhead_(letterhead), paper_(job.codes_enabled()), paged_(paper_) {}

// Only an email job is sent here (subject set first); any other destination counts as success.
bool ReportFrame::mail(std::string_view subject) {
  if (job_.destination() != print::Destination::Email) return true;
  req_.E_EML_SB = std::string(subject);
  return PLR_EML(st_, job_, req_);
}

// Tells the caller whether the head was printed, so it can choose its first row.
bool ReportFrame::open() {
  if (letterhead_) KOPF(st_, job_);
  return letterhead_;
}

void ReportFrame::pitch(int cpi, int margin) { pitch(cpi, margin, PageRules::PaperOnly); }

// Pitch codes go only to paper; the margin is set when paged or when the caller asks for every
// destination.
void ReportFrame::pitch(int cpi, int margin, PageRules margin_rules) {
  if (paper_) CPI(st_, job_, cpi);
  if (paged_ || margin_rules == PageRules::EveryDestination) job_.set_margin(margin);
}

// Returns the last row written: title at row 3 with width 40 puts the rule on row 4 and returns 4;
// width 0 returns 3.
int ReportFrame::title(int row, std::string_view title, int rule_width, char rule_char) {
  job_.at(row, 0, title);
  if (rule_width <= 0) return row;
  rule(row + 1, rule_width, rule_char);
  return row + 1;
}

// Right-aligns text to end before column `end`: "Seite:" with end 10 gets 4 blanks; text longer
// than that gets none.
void ReportFrame::label(int row, std::string_view text, int end) {
  const int pad = std::max(0, end - static_cast<int>(text.size()));
  job_.at(row, 0, std::string(static_cast<std::size_t>(pad), ' ') + std::string(text));
}

void ReportFrame::rule(int row, int width, char c, int col) {
  job_.at(row, col, std::string(static_cast<std::size_t>(std::max(width, 0)), c));
}

bool ReportFrame::page_full(int last_row) const { return paged_ && job_.row() > last_row; }

// Ejects without PRTP or a page head, but still counts the page.
void ReportFrame::keep_together(int last_row) {
  if (!page_full(last_row)) return;
  job_.eject();
  ++page_;
}

int ReportFrame::new_page() {
  job_.eject();
  PRTP(st_, req_);
  return ++page_;
}

// The page number is written after new_page() has raised it, so the first call prints 2.
int ReportFrame::next_page(const PageHead& head) {
  new_page();
  const int row = letterhead_ ? head.row_letterhead : head.row_plain;
  label(row, "Seite:", head.label_end);
  if (head.number_picture.empty()) {
    job_.at(row, head.number_col, std::to_string(page_));
  } else {
    job_.at(row, head.number_col, static_cast<double>(page_), head.number_picture);
  }
  return row;
}

// The margin goes back to 0 on every destination, the pitch only on paper.
void ReportFrame::end(const ReportEnd& e) {
  if (paper_ && e.pitch_back) CPI(st_, job_, 10);
  job_.set_margin(0);
  if (paged_ && e.eject) job_.eject();
  fax_step(e.fax);
}

void ReportFrame::fax_step(FaxStep fax) {
  if (job_.destination() != print::Destination::Fax) return;
  if (fax == FaxStep::Never || &req_ == &own_req_) return;
  // A P_FAXM that is blank or not a number reads as 0 through atoi and skips the fax.
  if (fax == FaxStep::WithFaxMode && std::atoi(st_.g.P_FAXM.c_str()) <= 0) return;
  PLR_FAX(st_, job_, req_);
}

// ---- Column tables ------------------------------------------------------------------

ColumnTable::ColumnTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

// Cells or columns beyond the shorter of the two lists are ignored.
void ColumnTable::print(print::PrintJob& job, int row, std::span<const Cell> cells) const {
  const std::size_t n = std::min(cells.size(), columns_.size());
  for (std::size_t i = 0; i < n; ++i) cell(job, row, i, cells[i]);
}

void ColumnTable::cell(print::PrintJob& job, int row, std::size_t i, const Cell& value) const {
  const Column& c = columns_.at(i);
  if (const auto* s = std::get_if<std::string>(&value)) {
    std::string_view t = *s;
    // Text is cut to the width and then right-trimmed; right alignment pads it back, so "AB" in
    // width 6 prints as "    AB".
    if (c.width > 0) t = text::rtrim(t.substr(0, std::min(t.size(), static_cast<std::size_t>(c.width))));
    std::string out(t);
    if (c.align == Column::Align::Right && c.width > 0)
      out = std::string(static_cast<std::size_t>(c.width) - std::min(out.size(), static_cast<std::size_t>(c.width)),
                        ' ') +
            out;
    if (c.picture.empty()) {
      job.at(row, c.col, out);
    } else {
      job.at(row, c.col, out, c.picture);
    }
  } else if (const auto* x = std::get_if<double>(&value)) {
    if (c.money) {
      job.amount(row, c.col, *x, c.picture);
    } else {
      job.at(row, c.col, *x, c.picture);
    }
  } else if (const auto* d = std::get_if<text::Date>(&value)) {
    job.at(row, c.col, *d, c.picture);
  }
}

}  // namespace pelora::core

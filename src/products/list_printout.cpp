/*
 * Prints the product lists inside a report frame and asks where a list goes. print_list opens the
 * frame, prints the title and the column heading, then walks the area from its top record and
 * calls the caller's line printer once per record. When a page fills it starts a new page and
 * repeats the heading, and at the end it returns the area to the record it started on.
 * ask_list_destination asks for a destination and a letterhead and builds a request from the
 * answers; print_product_list hands that request to PLR_ADF.
 */
#include "products/list_printout.h"

#include <string>

#include "core/output.h"
#include "core/report_frame.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::products {

namespace {

// Printer and fax pages hold records up to this row; the heading starts the next.
constexpr int kLastRow = 57;
// A page is full once a record stands on its last row.
constexpr int kFullAfter = kLastRow - 1;

// The underline goes one row below wherever the heading left the job's row, not at a fixed row +
// 1.
void print_heading(print::PrintJob& job, const ListFrame& f, int row) {
  job.at(row, 0, f.heading);
  job.at(job.row() + 1, 0, f.underline);
}

}  // namespace

void print_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListFrame& f, db::WorkArea& a,
                const std::function<void(int row)>& line) {
  // Always forces the letterhead; for AnsweredOrNotPrinter, wants_letterhead decides from the
  // request and the job.
  core::ReportFrame frame(st, job, req,
                         f.letterhead == LetterheadRule::Always || core::wants_letterhead(req, job));
  frame.mail(f.subject);
  frame.open();
  // The title is always printed at 10/4. The pitch changes afterwards only when the frame asks for
  // another one, which the price lists do with 17/6.
  frame.pitch(10, 4);
  frame.title(job.row() + 6, f.title, static_cast<int>(f.title.size()));
  if (f.pitch != 10 || f.margin != 4) frame.pitch(f.pitch, f.margin);
  print_heading(job, f, job.row() + 3);

  // The record number is saved before go_top. A number of zero is not gone back to afterwards.
  const std::uint32_t kept = a.recno();
  a.go_top();
  while (!a.eof()) {
    // The check runs before each record. A new page gets its heading at row 1 and the next line
    // goes just under it.
    if (frame.page_full(kFullAfter)) {
      frame.new_page();
      print_heading(job, f, 1);
    }
    line(job.row() + 1);
    a.skip();
  }
  if (kept > 0) a.go_to(kept);  // the grid goes on where it was
  frame.rule(job.row() + 1, f.closing_width);
  frame.end(core::FaxStep::WithFaxMode);
}

std::optional<core::OutputRequest> ask_list_destination(core::Station& st, std::string_view letterhead_question) {
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       std::string("D"), "!");
  // Esc is checked through the last key, before the answer is looked at.
  if (st.console.last_key() == console::key::kEsc) return std::nullopt;
  const std::string letter(text::alltrim(dest.text()));
  if (!core::destination_of(st.g.P_LANG, letter)) return std::nullopt;
  const expr::Value head = core::FRAGE(st, letterhead_question, st.g.P_KD, "!");
  return core::OutputRequest{.AD = letter,
                             .KD = std::string(text::alltrim(head.text())),
                             .F_FAX_NR = std::string(18, ' '),
                             .E_EML_E = std::string(40, ' ')};
}

void print_product_list(core::Station& st, db::WorkArea& area, std::string_view report) {
  std::optional<core::OutputRequest> req = ask_list_destination(st, "Kopf drucken ?");
  if (!req) return;
  req->ADF = std::string(report);
  // The report moves the area's record. It is put back only when the area is still in use after
  // the dispatcher returns.
  const std::uint32_t kept = area.recno();
  core::PLR_ADF(st, *req);
  if (area.used() && kept > 0) area.go_to(kept);
}

}  // namespace pelora::products

#include "products/list_printout.h"

#include <cstdlib>
#include <string>

#include "core/letterhead.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::products {

namespace {

// Printer and fax pages hold records up to this row; the heading starts the next.
constexpr int kLastRow = 57;

void print_heading(print::PrintJob& job, const ListFrame& f, int row) {
  job.at(row, 0, f.heading);
  job.at(job.row() + 1, 0, f.underline);
}

}  // namespace

void print_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListFrame& f, db::WorkArea& a,
                const std::function<void(int row)>& line) {
  using print::Destination;
  const Destination dest = job.destination();
  const bool paper = job.codes_enabled();  // printer or fax: pitch, margin, pages
  if (dest == Destination::Email) {
    req.E_EML_SB = std::string(f.subject);
    core::PLR_EML(st, job, req);
  }
  const bool letterhead = f.letterhead == LetterheadRule::Always || req.letterhead() || dest != Destination::Printer;
  if (letterhead) core::KOPF(st, job);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(4);
  }
  job.at(job.row() + 6, 0, f.title);
  job.at(job.row() + 1, 0, std::string(f.title.size(), '-'));
  if (paper && (f.pitch != 10 || f.margin != 4)) {
    core::CPI(st, job, f.pitch);
    job.set_margin(f.margin);
  }
  print_heading(job, f, job.row() + 3);

  const std::uint32_t kept = a.recno();
  a.go_top();
  while (!a.eof()) {
    if (paper && job.row() >= kLastRow) {
      core::PRTP(st, req);
      job.eject();
      print_heading(job, f, 1);
    }
    line(job.row() + 1);
    a.skip();
  }
  if (kept > 0) a.go_to(kept);  // the grid goes on where it was
  job.at(job.row() + 1, 0, std::string(static_cast<std::size_t>(f.closing_width), '-'));
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(0);
    job.eject();
  }
  if (dest == Destination::Fax && std::atoi(st.g.P_FAXM.c_str()) > 0) core::PLR_FAX(st, job, req);
}

std::optional<core::OutputRequest> ask_list_destination(core::Station& st, std::string_view letterhead_question) {
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       std::string("D"), "!");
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
  const std::uint32_t kept = area.recno();
  core::PLR_ADF(st, *req);
  if (area.used() && kept > 0) area.go_to(kept);
}

}  // namespace pelora::products

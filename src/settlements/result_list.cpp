// The result list of the old settlements (F9 of ABRA_ALT / ABRV_ALT): the
// rows the list shows, in its order, with their amounts summed. On paper
// (printer and fax) a page ends after row 57 with a subtotal that the next
// page repeats.

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/letterhead.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

constexpr int kLastRow = 57;
constexpr std::string_view kTitle = "A B R E C H N U N G E N (Resultat)";
constexpr std::string_view kAmount = "9999999999.99";
constexpr int kAmountCol = 14;

int list_area(Side side) { return side == Side::Agency ? 11 : 12; }

// A label standing in the 13 columns before the amount, then the amount.
void sum_line(print::PrintJob& job, int row, std::string_view label, Money amount) {
  job.at(row, kAmountCol - 13, std::string(13 - label.size(), ' ') + std::string(label));
  job.amount(row, kAmountCol, amount.stored(), kAmount);
}

}  // namespace

void result_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, Side side) {
  using print::Destination;
  db::WorkArea& a = st.areas.area(list_area(side));
  if (!a.used()) return;
  const bool agency = side == Side::Agency;
  const Destination dest = job.destination();
  const bool paper = job.codes_enabled();
  if (dest == Destination::Email) {
    req.E_EML_SB = agency ? "Agentur-Abrechnungen (Resultat)" : "Abrechnungen (Resultat)";
    core::PLR_EML(st, job, req);
  }
  const bool letterhead = req.letterhead() || dest != Destination::Printer;
  if (letterhead) core::KOPF(st, job);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(4);
  }
  const int title_row = job.row() + 4;
  job.at(title_row, 0, kTitle);
  job.at(title_row, 59, st.today());
  job.at(title_row + 1, 0, std::string(kTitle.size(), '-'));
  if (!letterhead) job.at(title_row + 3, 0, text::alltrim(st.g.P_RB));
  if (paper) {
    core::CPI(st, job, 17);
    job.set_margin(7);
  }
  const std::string heading = agency ? "ABR-NR.  AGT     ABR-BETRAG  ZAHL-DAT  ZAHL-ART      BEMERKUNG"
                                     : "ABR-NR.  VER     ABR-BETRAG  ZAHL-DAT  ZAHL-ART      BEMERKUNG";
  const auto print_heading = [&](int row) {
    job.at(row, 0, heading);
    job.at(row + 1, 0, std::string(heading.size(), '-'));
  };
  print_heading(job.row() + 3);

  const std::string dashes(93, '-');
  // The page number stands lower on a page with the letterhead on the agency
  // side, and the other way round on the operator side, as the two lists
  // always had it.
  const int page_row = (letterhead == agency) ? 10 : 2;
  const db::FieldRef number = a.field(agency ? "ABR_A_NR" : "ABR_V_NR");
  const db::FieldRef party = a.field(agency ? "AGT_CODE" : "VER_CODE");
  const db::FieldRef amount = a.field("BETRAG"), paid_on = a.field("ZAHL_DAT"), kind = a.field("ZAHL_ART"),
                     remark = a.field("BEMERKUNG");
  Money total;
  int page = 1;
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  for (a.go_top(); !a.eof(); a.skip()) {
    if (a.deleted()) continue;  // on its way out, as in the list's totals
    if (paper && job.row() > kLastRow) {
      job.at(job.row() + 1, 0, dashes);
      sum_line(job, job.row() + 1, "ZWISCHENSUMME", total);
      job.eject();
      core::PRTP(st, req);
      ++page;
      job.at(page_row, 115, "Seite:");
      job.at(page_row, 121, std::to_string(page));
      sum_line(job, job.row() + 2, "ZWISCHENSUMME", total);
      print_heading(job.row() + 2);
    }
    const int row = job.row() + 1;
    job.at(row, 0, a.num(number), "9999999");
    job.at(row, 9, a.text(party));
    job.at(row, kAmountCol, a.num(amount), kAmount);
    job.at(row, 29, a.date(paid_on));
    job.at(row, 39, std::string(a.text(kind)).substr(0, 12));
    job.at(row, 53, text::alltrim(a.text(remark)));
    total += Money::units(a.num(amount));
  }
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
  job.at(job.row() + 1, 0, dashes);
  sum_line(job, job.row() + 1, "GESAMT:", total);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(0);
    job.eject();
  }
  if (dest == Destination::Fax && std::atoi(st.g.P_FAXM.c_str()) > 0) core::PLR_FAX(st, job, req);
}

}  // namespace pelora::settlements

// The result list of the old settlements (F9 of ABRA_ALT / ABRV_ALT): the
// rows the list shows, in its order, with their amounts summed. On paper
// (printer and fax) a page ends after row 57 with a subtotal that the next
// page repeats.

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"
#include "settlements/posting.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

constexpr int kResultLastRow = 57;
constexpr std::string_view kTitle = "A B R E C H N U N G E N (Resultat)";
constexpr std::string_view kAmount = "9999999999.99";
constexpr int kAmountCol = 14;


// The label right-aligned before the amount, then the amount.
void sum_line(core::ReportFrame& f, int row, std::string_view label, Money amount) {
  f.label(row, label, kAmountCol);
  f.job().amount(row, kAmountCol, amount.stored(), kAmount);
}

}  // namespace

void result_list(core::Station& st, print::PrintJob& job, core::OutputRequest& req, Side side) {
  using print::Destination;
  db::WorkArea& a = settlement_area(side).in(st);
  if (!a.used()) return;
  const bool agency = side == Side::Agency;
  if (job.destination() == Destination::Email) {
    req.E_EML_SB = agency ? "Agentur-Abrechnungen (Resultat)" : "Abrechnungen (Resultat)";
    core::PLR_EML(st, job, req);
  }
  core::ReportFrame f(st, job, req);
  const bool letterhead = f.open();
  f.pitch(10, 4);
  const int title_row = job.row() + 4;
  job.at(title_row, 0, kTitle);
  job.at(title_row, 59, st.today());
  f.rule(title_row + 1, static_cast<int>(kTitle.size()));
  if (!letterhead) job.at(title_row + 3, 0, text::alltrim(st.g.P_RB));
  f.pitch(17, 7);
  const std::string heading = agency ? "ABR-NR.  AGT     ABR-BETRAG  ZAHL-DAT  ZAHL-ART      BEMERKUNG"
                                     : "ABR-NR.  VER     ABR-BETRAG  ZAHL-DAT  ZAHL-ART      BEMERKUNG";
  const auto print_heading = [&](int row) {
    job.at(row, 0, heading);
    f.rule(row + 1, static_cast<int>(heading.size()));
  };
  print_heading(job.row() + 3);

  // The page number stands lower on a page with the letterhead on the agency
  // side, and the other way round on the operator side, as the two lists
  // always had it.
  const core::PageHead head{.label_end = 121,
                            .number_col = 121,
                            .number_picture = "",
                            .row_plain = agency ? 2 : 10,
                            .row_letterhead = agency ? 10 : 2};
  const core::ColumnTable cols({{.col = 0, .picture = "9999999"},
                                {.col = 9},
                                {.col = kAmountCol, .picture = kAmount},
                                {.col = 29},
                                {.col = 39},
                                {.col = 53}});
  const db::FieldRef number = a.field(agency ? "ABR_A_NR" : "ABR_V_NR");
  const db::FieldRef party = a.field(agency ? "AGT_CODE" : "VER_CODE");
  const db::FieldRef amount = a.field("BETRAG"), paid_on = a.field("ZAHL_DAT"), kind = a.field("ZAHL_ART"),
                     remark = a.field("BEMERKUNG");
  Money total;
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  for (a.go_top(); !a.eof(); a.skip()) {
    if (a.deleted()) continue;  // on its way out, as in the list's totals
    if (f.page_full(kResultLastRow)) {
      f.rule(job.row() + 1, 93);
      sum_line(f, job.row() + 1, "ZWISCHENSUMME", total);
      f.next_page(head);
      sum_line(f, job.row() + 2, "ZWISCHENSUMME", total);
      print_heading(job.row() + 2);
    }
    cols.print(job, job.row() + 1,
               {a.num(number), std::string(a.text(party)), a.num(amount), a.date(paid_on),
                std::string(a.text(kind)).substr(0, 12), std::string(text::alltrim(a.text(remark)))});
    total += Money::units(a.num(amount));
  }
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
  f.rule(job.row() + 1, 93);
  sum_line(f, job.row() + 1, "GESAMT:", total);
  f.end(core::FaxStep::WithFaxMode);
}

}  // namespace pelora::settlements

/*
 * Prints the flight-series list: each series row the print loop passes gets one line of nine
 * columns under the fixed heading and underline lines.
 */
#include "products/series_printout.h"

#include <string>

#include "core/fields.h"
#include "core/report_frame.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/flight_series.h"
#include "products/list_printout.h"

namespace pelora::products {

namespace {

const ListFrame kSeriesList{
    "Flug-Kontingente (Gesamt)",
    LetterheadRule::AnsweredOrNotPrinter,
    "F L U G - K O N T I N G E N T E  (Gesamt)",
    "FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT GUELTIG (von-bis) KONT",
    "------- --- ---- --- ------- ------ ------- ----------------- ----",
    10,
    4,
    66};

}  // namespace

void FLGKONTGD(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAreaFLGKONTG);
  // The field references are looked up once, before any row is printed.
  const db::FieldRef code = a.field(core::flgkontg::FLG_CODE), nr = a.field(core::flgkontg::FLG_NR),
                     von = a.field(core::flgkontg::VON), nach = a.field(core::flgkontg::NACH),
                     via = a.field(core::flgkontg::VIA), tag = a.field(core::flgkontg::FLG_TAG),
                     abflug = a.field(core::flgkontg::ABFLUG), ankunft = a.field(core::flgkontg::ANKUNFT),
                     from = a.field(core::flgkontg::G_DAT_V), to = a.field(core::flgkontg::G_DAT_B),
                     seats = a.field(core::flgkontg::KONT_G);
  // The airline-and-number, validity and seat columns start where their headings do; times print
  // with the 99.99 picture and seats with 9999.
  const core::ColumnTable columns({{0}, {8}, {12}, {17}, {24}, {30, "99.99"}, {37, "99.99"}, {44}, {62, "9999"}});
  print_list(st, job, req, kSeriesList, a, [&](int row) {
    // Code and number are joined into the one FLUG-NR column, and the validity prints as two dates
    // joined by "-".
    columns.print(job, row,
                  {std::string(a.text(code)) + std::string(a.text(nr)), std::string(a.text(von)),
                   std::string(a.text(nach)), std::string(a.text(via)), std::string(a.text(tag)), a.num(abflug),
                   a.num(ankunft), text::to_dtoc(a.date(from)) + "-" + text::to_dtoc(a.date(to)), a.num(seats)});
  });
}

}  // namespace pelora::products

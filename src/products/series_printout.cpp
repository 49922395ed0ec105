#include "products/series_printout.h"

#include <string>

#include "platform/text/date.h"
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
  const db::FieldRef code = a.field("FLG_CODE"), nr = a.field("FLG_NR"), von = a.field("VON"),
                     nach = a.field("NACH"), via = a.field("VIA"), tag = a.field("FLG_TAG"),
                     abflug = a.field("ABFLUG"), ankunft = a.field("ANKUNFT"),
                     from = a.field("G_DAT_V"), to = a.field("G_DAT_B"), seats = a.field("KONT_G");
  print_list(st, job, req, kSeriesList, a, [&](int row) {
    job.at(row, 0, std::string(a.text(code)) + std::string(a.text(nr)));
    job.at(row, 8, a.text(von));
    job.at(row, 12, a.text(nach));
    job.at(row, 17, a.text(via));
    job.at(row, 24, a.text(tag));
    job.at(row, 30, a.num(abflug), "99.99");
    job.at(row, 37, a.num(ankunft), "99.99");
    job.at(row, 44, text::to_dtoc(a.date(from)) + "-" + text::to_dtoc(a.date(to)));
    job.at(row, 62, a.num(seats), "9999");
  });
}

}  // namespace pelora::products

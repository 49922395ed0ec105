#include "products/flight_printouts.h"

#include <string>

#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/list_printout.h"

namespace pelora::products {

namespace {

const ListFrame kFlightList{
    "Flug-Kontingente / (Fluege Einzeln)",
    LetterheadRule::Always,
    "F L U G - K O N T I N G E N T E  [Fluege (Einzeln)]",
    "FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R",
    "------- --- ---- --- ------- ------ ------- ----------- ------ ------",
    10,
    4,
    69};

const ListFrame kAllotmentList{
    "Agentur-Kontingente",
    LetterheadRule::AnsweredOrNotPrinter,
    "A G E N T U R - K O N T I N G E N T E",
    "AGT-CODE FLUG-NR VON NACH VIA TAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R",
    "-------- ------- --- ---- --- --- ------ ------- ----------- ------ ------",
    10,
    4,
    74};

// The columns both lists share, from the airline on, at `at` plus the
// list's offsets.
struct FlightColumns {
  int flight, von, nach, via, tag, abflug, ankunft, date, total, left;
};

void print_flight(print::PrintJob& job, db::WorkArea& a, int row, const FlightColumns& c) {
  job.at(row, c.flight, std::string(a.text("FLG_CODE")) + std::string(a.text("FLG_NR")));
  job.at(row, c.von, a.text("VON"));
  job.at(row, c.nach, a.text("NACH"));
  job.at(row, c.via, a.text("VIA"));
  job.at(row, c.tag, a.text("FLG_TAG"));
  job.at(row, c.abflug, a.num("ABFLUG"), "99.99");
  job.at(row, c.ankunft, a.num("ANKUNFT"), "99.99");
  job.at(row, c.date, text::to_dtoc(a.date("G_DAT")));
  job.at(row, c.total, a.num("KONT_G"), "9999");
  job.at(row, c.left, a.num("KONT_R"), "9999");
}

}  // namespace

void FLGKONT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAreaFLGKONT);
  print_list(st, job, req, kFlightList, a, [&](int row) {
    print_flight(job, a, row, {0, 8, 12, 17, 24, 30, 37, 46, 58, 65});
  });
}

void FLGKONTA_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAreaFLGKONTA);
  print_list(st, job, req, kAllotmentList, a, [&](int row) {
    job.at(row, 0, a.text("AGT_CODE"));
    print_flight(job, a, row, {11, 19, 23, 28, 33, 37, 44, 53, 65, 72});
  });
}

}  // namespace pelora::products

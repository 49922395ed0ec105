// The reorganisation's flight items: the dated flights brought back from
// their series ("Fluege (Ges.)") and the seat recount ("Flugkontingente").

#include <map>
#include <string>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/last_year.h"
#include "core/registry.h"
#include "office/reorg.h"
#include "core/maintenance_item.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "products/products.h"

namespace pelora::office {

using namespace core;

using namespace core::maintenance;

namespace {

// Writes the seats left worked out in memory; only counters that differ
// are written.
void write_left(db::WorkArea& a, const std::map<std::uint32_t, int>& left) {
  const db::FieldRef kont_r = a.field("KONT_R");
  for (const auto& [recno, seats] : left) {
    a.go_to(recno);
    if (static_cast<int>(a.num(kont_r)) != seats) a.set_num(kont_r, seats);
  }
  a.commit();
}

// The lines of one passenger list take their seats, shown in the box. The
// lines are read where they lie in the table, not copied one by one: a
// year's list is read whole.
void take_seats_of(db::WorkArea& list, products::SeatCounts& counts, ProgressBox& box) {
  const db::FieldRef bch_nr = list.field(core::pl::BCH_NR);
  products::RecountTake take;
  list.set_order(0);
  list.scan([&](const char*, std::uint32_t recno) {
    box.set(0, list.num(bch_nr));
    box.set(1, static_cast<double>(recno));
    take(list, counts);
    return true;
  });
}

}  // namespace

bool reorg_seats(Station& st) {
  show_wait(st);
  if (!open_for_item(st, {{.table = "PL_", .label = "PASSAGIERLISTE", .area = core::area::kPassengerList},
                          {.table = "FLGKONTA", .label = "AGENTUR-KONTINGENTE", .area = core::area::kFlightAllotments},
                          {.table = "FLGKONT", .label = "FLUG-KONTINGENTE", .area = core::area::kDatedFlights}}))
    return false;
  db::WorkArea& flights = st.areas.area(core::area::kDatedFlights);
  db::WorkArea& allotments = st.areas.area(core::area::kFlightAllotments);
  // Every counter is worked out first and written at the end: a recount
  // cut short leaves counters that the next run puts right from scratch.
  products::SeatCounts counts = products::recount_totals(flights, allotments);
  {
    ProgressBox box(st, 7, 3, 10, 24, {"BCH-NR ....:", "NR. .......:"});
    take_seats_of(st.areas.area(core::area::kPassengerList), counts, box);
    if (PL_ALT(st)) take_seats_of(st.areas.area(kLastYearArea), counts, box);
  }
  write_left(flights, counts.flight_left);
  write_left(allotments, counts.allotment_left);
  db::durable_commit(st.areas);
  end_item(st);
  return true;
}

bool reorg_flights(Station& st) {
  if (!ask_yes_no(st, "Die geloeschten Fluege werden wieder zurueckgeholt! Bestaetigung (J/N) ?")) return true;
  // Beside working stations: the series are only read and the dated flights
  // only get appends, one series at a time under the file lock, so two
  // stations never add the same day twice.
  if (!open_for_item(st, {{.table = "FLGKONTG", .label = "FLUG-SERIEN", .area = core::area::kFlightSeries,
                           .indexes = false, .mode = db::OpenMode::Shared},
                          {.table = "FLGKONT", .label = "FLUG-KONTINGENTE", .area = core::area::kDatedFlights,
                           .mode = db::OpenMode::Shared}}))
    return false;
  show_wait(st);
  db::WorkArea& series = st.areas.area(core::area::kFlightSeries);
  db::WorkArea& flights = st.areas.area(core::area::kDatedFlights);
  ProgressBox box(st, 7, 3, 9, 23, {"NR.:"});
  const std::uint32_t count = series.lastrec();
  int refused = 0;
  box.set(0, "      /" + number_text(count, 7));
  series.set_order(0);
  series.for_each([&] {
    box.set(0, number_text(series.recno(), 7) + "/" + number_text(count, 7));
    // A series deleted by hand brings nothing back.
    if (series.deleted()) return true;
    db::FileLock lock(flights, db::WaitPolicy::retries(50, 100));
    if (!lock) {
      ++refused;  // a later run adds its days
      return true;
    }
    products::FKONTG_E(st, products::series_of(series));
    st.areas.select(core::area::kFlightSeries);
    return true;
  });
  if (refused > 0)
    WARN(st, refusal_text(std::to_string(refused) + " Serie(n) gesperrt und nicht bearbeitet ! Bitte spaeter wiederholen !",
                          flights));
  end_item(st);
  // The invoices' paid flags follow at once.
  return reorg_invoice_flags(st);
}

}  // namespace pelora::office

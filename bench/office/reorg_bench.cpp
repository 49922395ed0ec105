// The reorganisation over a year of 100,000 passenger lines (two per
// booking, outbound and return dated on 600 flights, one agency with an
// allotment on every outbound flight). One iteration is one run of the
// item as the menu runs it, its progress box included: the seat recount
// (aim: under 0.5 s), "Preise" (aim: under 1 s), the booking book (aim:
// under 0.5 s) and the seven passenger-list indexes (aim: under 0.2 s).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "cashbooks/cashbooks.h"
#include "core/globals.h"
#include "core/station.h"
#include "office/reorg.h"
#include "platform/db/durable.h"
#include "support/office.h"

namespace {

using namespace pelora;

constexpr int kLines = 100000;
constexpr int kDays = 300;

text::Date day_of_year(int n) { return *text::Date::from_ymd(2026, 1, 1) + n; }

struct ReorgOffice : bench::Office {
  ReorgOffice() : bench::Office("pelora_reorg_bench_", 2026) {
    core::Station& st = station();
    st.g.P_VERSION = "V1";
    st.apply_directories();
    fill();
  }

  void flight(db::WorkArea& a, int d, bool outbound, int seats, std::string_view agt = {}) {
    a.append_blank();
    a.set_date("G_DAT", day_of_year(outbound ? d : d + 7));
    a.set_text("FLG_CODE", "XY");
    a.set_text("FLG_NR", outbound ? "0100" : "0101");
    a.set_text("VON", outbound ? "MUC" : "HRG");
    a.set_text("NACH", outbound ? "HRG" : "MUC");
    a.set_num("KONT_G", seats);
    a.set_num("KONT_R", seats);
    if (!agt.empty()) a.set_text("AGT_CODE", agt);
  }

  void fill() {
    db::WorkAreas& areas = station().areas;
    if (!areas.use(31, "FLGKONT", db::OpenMode::Exclusive)) std::abort();
    if (!areas.use(32, "FLGKONTA", db::OpenMode::Exclusive)) std::abort();
    for (int d = 0; d < kDays; ++d) {
      flight(areas.area(31), d, true, 1000);
      flight(areas.area(31), d, false, 1000);
      flight(areas.area(32), d, true, 20, "A10");
    }
    if (!areas.use(1, "PL_2026", db::OpenMode::Exclusive)) std::abort();
    db::WorkArea& pl = areas.area(1);
    for (int i = 0; i < kLines; ++i) {
      const int d = (i / 2) % kDays;
      pl.append_blank();
      pl.set_num("BCH_NR", 1 + i / 2);
      pl.set_text("BCH_ART", "C");
      pl.set_date("BCH_DAT", day_of_year(d / 2));
      pl.set_text("AGT_CODE", "A1" + std::to_string(i % 10));
      pl.set_text("VER_CODE", "V01");
      pl.set_text("NAME", "NAME" + std::to_string(i % 977));
      pl.set_text("VORNAME", "VORNAME");
      pl.set_text("E_TIX_NR", std::to_string(1000000 + i));
      for (const bool outbound : {true, false}) {
        const std::string p = outbound ? "H_" : "R_";
        pl.set_date(p + "ABFLGDAT", day_of_year(outbound ? d : d + 7));
        pl.set_text(p + "FLG_CODE", "XY");
        pl.set_text(p + "FLG_NR", outbound ? "0100" : "0101");
        pl.set_text(p + "VON", outbound ? "MUC" : "HRG");
        pl.set_text(p + "NACH", outbound ? "HRG" : "MUC");
      }
      pl.set_num("LST_PRS", 100 + i % 500);
      pl.set_num("TAX_1", 20);
      pl.set_text("F_P", "P");
      pl.set_num("VER_PROV", 10);
      pl.set_text("AGT_F_P", "P");
      pl.set_num("AGT_PROV", 5);
      pl.set_num("MWST", 19);
      pl.set_num("EK_PRS", 90);
      pl.set_num("VK_PRS", 120);
      if (i % 50 == 0) pl.set_text("BEMERKUNG", "STORNO");
    }
    pl.commit();
    db::durable_commit(areas);
    areas.close_all();
    // The indexes of the list, as a station finds them.
    if (!office::reindex_step(station(), office::ReindexStep::PassengerList)) std::abort();
  }
};

ReorgOffice& office() {
  static ReorgOffice o;
  return o;
}

// One run of an item that ends with the key message.
template <typename Item>
void run_item(benchmark::State& state, Item item) {
  ReorgOffice& o = office();
  for (auto _ : state) {
    o.backend().type("{Enter}");
    if (!item(o.station())) std::abort();
  }
}

void seat_recount(benchmark::State& state) { run_item(state, office::reorg_seats); }
BENCHMARK(seat_recount)->Unit(benchmark::kMillisecond)->Iterations(5);

void prices(benchmark::State& state) { run_item(state, office::reorg_prices); }
BENCHMARK(prices)->Unit(benchmark::kMillisecond)->Iterations(3);

void booking_book(benchmark::State& state) { run_item(state, cashbooks::BCH_K_REORG); }
BENCHMARK(booking_book)->Unit(benchmark::kMillisecond)->Iterations(5);

void passenger_list_indexes(benchmark::State& state) {
  ReorgOffice& o = office();
  for (auto _ : state)
    if (!office::reindex_step(o.station(), office::ReindexStep::PassengerList)) std::abort();
}
BENCHMARK(passenger_list_indexes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// The open items per agency over a 100,000-line year (the catalogue's
// record, 2,354 bytes) with 1,000 agencies that all have an account book
// of a few rows: the agency table read, one pass over the passenger list
// adding each unpaid line's sales to its agency, every book read for its
// balance, and the work table TMPB_<n> written. One iteration is the whole
// build, without a window (every line is judged).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cashbooks/cashbooks.h"
#include "core/globals.h"
#include "core/station.h"
#include "core/tables.h"
#include "settlements/open_item_report.h"
#include "support/office.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;
constexpr int kAgencies = 1000;

std::string code_of(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}

void BM_OpenItemReportAgencies(benchmark::State& state) {
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  bench::Office office("pelora_open_report_bench_", 2024);
  core::Station& st = office.station();
  st.g.P_AGT = "999";
  office.take_passenger_list(t);

  // The lines spread over the agencies, every one unpaid and active.
  {
    db::WorkArea* pl =
        core::open_table(st, {.table = "PL_", .area = 1, .mode = db::OpenMode::Exclusive, .indexes = false}, false);
    if (pl == nullptr) std::abort();
    const db::FieldRef agt = pl->field("AGT_CODE"), paid = pl->field("BEZ_KND"), status = pl->field("BEMERKUNG"),
                       netto = pl->field("NETTO");
    std::uint32_t n = 0;
    for (pl->go_top(); !pl->eof(); pl->skip(), ++n) {
      pl->set_text(agt, code_of(static_cast<int>(n % kAgencies)));
      pl->set_text(paid, "-");
      pl->set_text(status, "");
      pl->set_num(netto, 100 + n % 900);
    }
    pl->commit();
    st.areas.close_all();
  }
  // The agencies and their books.
  {
    db::WorkArea* agt = core::open_table(st, {.table = "AGT", .area = 50}, false);
    if (agt == nullptr) std::abort();
    for (int i = 0; i < kAgencies; ++i) {
      if (!agt->append_blank()) std::abort();
      agt->set_text("AGT_CODE", code_of(i));
      agt->set_text("AGENTUR", "AGENTUR " + code_of(i));
      agt->commit();
      agt->unlock();
    }
    st.areas.close_all();
    for (int i = 0; i < kAgencies; ++i) {
      if (!cashbooks::KASSE_OP(st, "A" + code_of(i), "2024", cashbooks::kBookArea)) std::abort();
      db::WorkArea& b = st.areas.area(cashbooks::kBookArea);
      for (double betrag : {500.0, 0.0}) {
        if (!b.append_blank()) std::abort();
        b.set_text("CODE", "ABR");
        b.set_num("BETRAG", betrag);
        b.set_num("EINNAHME", betrag == 0 ? 120.0 : 0.0);
        b.commit();
        b.unlock();
      }
      st.areas.close_all();
    }
  }

  std::int64_t rows = 0;
  for (auto _ : state) {
    if (!settlements::build_open_report(st, settlements::Side::Agency, {})) std::abort();
    rows = st.areas.area(settlements::kOpenReportArea).lastrec();
    st.areas.close_all();
  }
  state.counters["agencies"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenItemReportAgencies)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

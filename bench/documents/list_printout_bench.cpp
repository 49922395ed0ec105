// The passenger-list printout on a 100,000-line year (the catalogue's
// record, 2,354 bytes): an outbound list over the dates that hold about
// 5,000 lines is extracted into TMPA_<n> through the filter form's filter,
// sorted into TMPB_<n> in sort order 1 and printed by the ungrouped layout
// into the spool file. One iteration is the whole run; the "lines" counter
// is the selection's size.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/form_vars.h"
#include "core/globals.h"
#include "core/station.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "documents/list_filters.h"
#include "documents/list_print.h"
#include "platform/db/table_ops.h"
#include "support/office.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 100000;

void extract_sort_print(benchmark::State& state) {
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  bench::Office office("pelora_list_bench_", 2024);
  core::Station& st = office.station();
  core::OutputRequest req{.AD = "D", .KD = "N"};
  office.take_passenger_list(t);

  documents::lists::FilterA x;
  x.X_DAT_VON = *text::Date::from_ymd(2024, 3, 1);
  x.X_DAT_BIS = *text::Date::from_ymd(2024, 3, 17);
  const std::string filter = documents::lists::filter_a(1, x, false, 'P');
  const core::VarList vars = core::vars_of(x);
  const auto spool = *st.path_of(st.g.P_TMPT);
  fs::create_directories(spool.parent_path());
  documents::ListPrint o;
  o.P_MENU = 1;
  o.X_DAT_VON = x.X_DAT_VON;
  o.X_DAT_BIS = x.X_DAT_BIS;
  o.PS = true;
  std::uint64_t lines = 0;
  for (auto _ : state) {
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
    if (pl == nullptr) std::abort();
    pl->set_order(0);
    db::WorkArea* tmpa = documents::lists::fresh_tmpa(st, *pl);
    if (tmpa == nullptr) std::abort();
    {
      core::FilterScope scope(*pl, st.vars, vars);
      scope.set(filter);
      lines = documents::lists::append_visible(*pl, *tmpa);
    }
    st.areas.close(documents::lists::kAreaTmpb);
    db::sort_to(*tmpa, *st.path_of(st.g.P_TMPB), documents::lists::sort_keys(1, ' ', 1, false), {}, {},
                db::Durability::WorkFile);
    if (!core::open_table(st, {.table = "TMPB_", .area = documents::lists::kAreaTmpb,
                               .mode = db::OpenMode::Exclusive}))
      std::abort();
    {
      print::PrintJob job(print::Destination::Printer, spool);
      documents::PL_HR_D(st, job, req, o);
      if (!job.finish().ok()) std::abort();
    }
    st.areas.close_all();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(extract_sort_print)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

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

#include "core/first_run.h"
#include "core/form_vars.h"
#include "core/globals.h"
#include "core/station.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "documents/list_filters.h"
#include "documents/list_print.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/db/table_ops.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 100000;

void extract_sort_print(benchmark::State& state) {
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  const fs::path root = fs::temp_directory_path() / ("pelora_list_bench_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  sys::VirtualClock clock;
  console::HeadlessBackend backend(clock);
  console::Console console(backend, clock);
  core::StationOptions options;
  options.start_wait_s = 0;
  {
    core::Station st(console, clock, root, options);
    core::SetupAnswers answers;
    answers.company = "Reisebuero Sonne GmbH";
    answers.variant = "V1";
    answers.user_name = "ANNA";
    answers.user_code = "geheim1";
    answers.supervisor_code = "chef2024";
    core::install_tables(st, 2024, answers);
    st.g.P_JAHR = "2024";
    st.g.P_BC_NR = 1;
    st.g.P_LANG = "DE";
    st.g.KD = "N";
    st.g.AD = "D";
    core::set_year_names(st.g);
    core::set_user_names(st.g);
    // The year's list is the benchmark's table of 100,000 lines.
    for (const fs::path& p : fs::directory_iterator(t.dir))
      fs::copy_file(p, st.data_dir() / p.filename(), fs::copy_options::overwrite_existing);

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
      db::sort_to(*tmpa, *st.path_of(st.g.P_TMPB), documents::lists::sort_keys(1, ' ', 1, false));
      if (!core::open_table(st, {.table = "TMPB_", .area = documents::lists::kAreaTmpb,
                                 .mode = db::OpenMode::Exclusive}))
        std::abort();
      {
        print::PrintJob job(print::Destination::Printer, spool);
        documents::PL_HR_D(st, job, o);
        if (!job.finish().ok()) std::abort();
      }
      st.areas.close_all();
    }
    state.counters["lines"] = static_cast<double>(lines);
  }
  fs::remove_all(root);
}
BENCHMARK(extract_sort_print)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

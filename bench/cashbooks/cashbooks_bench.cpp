// The year close and the account-book list (BH_XD) to the printer's spool
// file over a cash book of 50,000 rows. One iteration is one close (the
// carry-forward row overwritten in next year's book) or one whole list.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/transfers.h"
#include "core/first_run.h"
#include "core/globals.h"
#include "core/station.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/print/print_job.h"
#include "platform/sys/clock.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr int kRows = 50000;

// A station on a fresh data tree of 2026 whose cash book holds kRows rows.
struct Office {
  Office()
      : root(fs::temp_directory_path() / ("pelora_cashbooks_bench_" + std::to_string(::getpid()))),
        backend(clock),
        console(backend, clock) {
    fs::remove_all(root);
    fs::create_directories(root);
    core::StationOptions options;
    options.start_wait_s = 0;
    st = std::make_unique<core::Station>(console, clock, root, options);
    core::SetupAnswers answers;
    answers.company = "Reisebuero Sonne GmbH";
    answers.variant = "V1";
    answers.user_name = "ANNA";
    answers.user_code = "geheim1";
    answers.supervisor_code = "chef2024";
    core::install_tables(*st, 2026, answers);
    core::Globals& g = st->g;
    g.P_JAHR = "2026";
    g.P_BC_NR = 1;
    g.P_LANG = "DE";
    g.P_BENUTZER = "ANNA";
    g.KD = "N";
    g.AD = "D";
    core::set_year_names(g);
    core::set_user_names(g);
    if (!cashbooks::KASSE_OP(*st, "BAR_", "2026", cashbooks::kCashArea)) std::abort();
    db::WorkArea& a = st->areas.area(cashbooks::kCashArea);
    if (!a.flock()) std::abort();
    for (int i = 0; i < kRows; ++i) {
      a.append_blank();
      a.set_date("DATUM", *text::Date::from_ymd(2026, 1 + i % 12, 1 + i % 28));
      a.set_text("CODE", i % 2 ? "8400" : "4400");
      a.set_text("ART", "BUCHUNG " + std::to_string(i));
      a.set_num(i % 2 ? "EINNAHME" : "AUSGABE", 10 + i % 100);
      a.set_text("ZAHL_ART", "BAR");
    }
    a.commit();
    a.unlock();
  }
  ~Office() {
    st.reset();
    fs::remove_all(root);
  }
  fs::path root;
  sys::VirtualClock clock;
  console::HeadlessBackend backend;
  console::Console console;
  std::unique_ptr<core::Station> st;
};

Office& office() {
  static Office o;
  return o;
}

const cashbooks::OpenBook kCashBook{7, "BAR_", "2026", cashbooks::kCashArea, ""};

void year_close(benchmark::State& state) {
  core::Station& st = *office().st;
  for (auto _ : state)
    if (!cashbooks::year_close(st, kCashBook, 139)) std::abort();
}
BENCHMARK(year_close)->Unit(benchmark::kMillisecond)->Iterations(10);

void book_list_to_spool(benchmark::State& state) {
  core::Station& st = *office().st;
  const fs::path spool = office().root / "SPOOL.TXT";
  cashbooks::BookScreen s(st, kCashBook);
  for (auto _ : state) {
    print::PrintJob job(print::Destination::Printer, spool);
    cashbooks::BH_XD(s, job, {});
    if (!job.finish().ok()) std::abort();
  }
}
BENCHMARK(book_list_to_spool)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// What the package receive costs: a package of 50 bookings of the sender
// with two passengers each, received into a passenger list of 20,000 lines
// with its seven indexes. Every booking is a posting of its own (its lines
// and the package's marks, through the journal), so the receive waits for
// the disk once per booking; "durable_writes" counts the flushes it waits
// for, "ms_per_booking" what one booking costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bookings/exchange.h"
#include "core/fields.h"
#include "core/tables.h"
#include "platform/db/table_ops.h"
#include "support/office.h"
#include "support/passenger_table.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

constexpr int kBookings = 50;
const text::Date kDay = *text::Date::from_ymd(2024, 12, 15);

int g_durable_writes = 0;
void count_durable(db::CrashPoint p) {
  if (p == db::CrashPoint::Synced || p == db::CrashPoint::JournalWritten) ++g_durable_writes;
}

// The package B_241215 of kBookings bookings (two lines each, taken from
// the list's first lines and renamed), its prices those of `round`, so
// that no line of it is in the list yet; signed.
void write_package(core::Station& st, const fs::path& folder, int round) {
  db::WorkArea* pl = core::open_table(st, {"PL_"});
  if (pl == nullptr) std::abort();
  const fs::path file = folder / "B_241215.DBF";
  db::copy_structure(*pl, file);
  db::WorkArea& out = st.areas.area(40);
  if (!out.open(file, db::OpenMode::Exclusive, "B_NEW")) std::abort();
  pl->set_order(0);
  pl->go_top();
  for (int b = 0; b < kBookings; ++b) {
    for (int l = 0; l < 2; ++l, pl->skip()) {
      if (!out.append_from_record(*pl)) std::abort();
      out.set(core::pl::BCH_NR, 9000 + b);
      out.set(core::pl::NAME, bench::random_name(static_cast<std::uint32_t>(b)));
      out.set(core::pl::VORNAME, "L" + std::to_string(l));
      out.set(core::pl::VK_PRS, round % 100000);
      out.set(core::pl::BEZ_KND, "-");
      out.set(core::pl::BEZ_VER, "-");
      out.set(core::pl::TIX_MARK, "");
      out.commit();
    }
  }
  st.areas.close_all();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(folder / "B_241215.SIG")
      << bookings::exchange::sign_package(bytes, "B_241215", *bookings::exchange::key_of_secret("bench")) << "\n";
}

void BM_ReceivePackage(benchmark::State& state) {
  bench::Office office("receive_bench", 2024);
  office.take_passenger_list(bench::passenger_table(20000));
  core::Station& st = office.station();
  const fs::path folder = office.root() / "EXCHANGE";
  fs::create_directories(folder);
  st.paths.map_drive('T', folder);
  st.g.P_AMS = "T:\\";
  st.settings.put(bookings::kExchangeKey.def(), "bench");
  st.apply_directories();
  st.areas.set_crash_hook(&count_durable);
  int round = 0, received = 0, durable = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_package(st, folder, ++round);
    if (!bookings::open_package(st, kDay)) std::abort();
    g_durable_writes = 0;
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    const bookings::ReceiveResult r = bookings::receive_package(st, kDay);
    state.PauseTiming();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    durable += g_durable_writes;
    if (r.status != bookings::ReceiveStatus::Received || r.bookings != kBookings) {
      state.SkipWithError("not received whole");
      break;
    }
    received += r.bookings;
    st.areas.close_all();
    state.ResumeTiming();
  }
  state.counters["durable_writes"] = static_cast<double>(durable) / static_cast<double>(state.iterations());
  state.counters["ms_per_booking"] = received > 0 ? 1000.0 * seconds / received : 0.0;
}
BENCHMARK(BM_ReceivePackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

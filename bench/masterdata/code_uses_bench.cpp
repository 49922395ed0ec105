// Where a master code is still used, over a big office: two years of
// 100,000 passenger lines each (the catalogue's record, 2,354 bytes), which
// carry no index on the agency, operator, hotel or customer code, so the
// look-up reads each year's lines once. One iteration is one look-up:
// - an agency nothing uses (what a deletion and every new code pay): both
//   years read to the end;
// - an agency whose lines come first (a refused deletion): stops there;
// - a hotel nothing uses (its price sheet sought, both codes of each line);
// - an agency code drawn the everyday way: the highest + 1, nothing uses it;
// - an agency code drawn past 999 (every code held or used read once).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tables.h"
#include "masterdata/code_uses.h"
#include "masterdata/masterdata.h"
#include "support/office.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;
constexpr int kYear = 2024;

// Read back from the disk once, as a station finds a year it did not
// write itself (see the counts benchmark).
void read_back(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) std::abort();
  std::vector<char> block(1 << 20);
  while (::read(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

// The office with this year's and last year's list (the same lines).
bench::Office& office() {
  static bench::Office* o = [] {
    auto* office = new bench::Office("codeuses", kYear);
    office->take_passenger_list(bench::passenger_table(kRecords));
    const auto data = office->station().data_dir();
    const auto last = data / ("PL_" + std::to_string(kYear - 1) + ".DBF");
    std::filesystem::copy_file(data / ("PL_" + std::to_string(kYear) + ".DBF"), last,
                               std::filesystem::copy_options::overwrite_existing);
    read_back(data / ("PL_" + std::to_string(kYear) + ".DBF"));
    read_back(last);
    return office;
  }();
  return *o;
}

void look_up(benchmark::State& state, std::span<const masterdata::CodeUse> uses, const char* code,
             bool expect_found) {
  core::Station& st = office().station();
  for (auto _ : state) {
    const auto use = masterdata::find_use(st, uses, code);
    if (use.has_value() != expect_found) std::abort();
    benchmark::DoNotOptimize(use);
  }
}

void BM_AgencyNothingUses(benchmark::State& state) { look_up(state, masterdata::kAgencyUses, "777", false); }
void BM_AgencyItsLinesUse(benchmark::State& state) { look_up(state, masterdata::kAgencyUses, "A13", true); }
void BM_HotelNothingUses(benchmark::State& state) { look_up(state, masterdata::kHotelUses, "H777", false); }

// Peeks the next agency code over the agencies `codes` (appended to the
// table once, on the first run).
void draw_agency(benchmark::State& state, std::initializer_list<const char*> codes, const char* expected) {
  core::Station& st = office().station();
  db::WorkArea* agt = core::open_table(st, {.table = "AGT", .area = masterdata::kAgencyArea}, false);
  if (agt == nullptr) std::abort();
  for (const char* code : codes) {
    if (!agt->append_blank()) std::abort();
    agt->set_text("AGT_CODE", code);
    agt->commit();
    agt->unlock();
  }
  const masterdata::CodeSpec spec{"AGT", {"AGT_CODE", 1, 3}, masterdata::kAgencyUses};
  for (auto _ : state) {
    const core::NumberDraw n = masterdata::peek_code(st, *agt, spec);
    if (n.code() != expected) std::abort();
    benchmark::DoNotOptimize(n);
  }
  st.areas.close(masterdata::kAgencyArea);
}

void BM_AgencyCodeNext(benchmark::State& state) { draw_agency(state, {"001", "002"}, "003"); }
void BM_AgencyCodePast999(benchmark::State& state) { draw_agency(state, {"999"}, "003"); }

// A customer number drawn the everyday way over lines that carry customer
// numbers (0 to 100): every line's number is read.
void BM_CustomerNumberNext(benchmark::State& state) {
  core::Station& st = office().station();
  db::WorkArea* knd = core::open_table(st, {.table = "KND", .area = masterdata::kCustomerArea}, false);
  if (knd == nullptr) std::abort();
  if (knd->lastrec() == 0) {
    if (!knd->append_blank()) std::abort();
    knd->set_num("KND_NR", 500);
    knd->commit();
    knd->unlock();
  }
  const masterdata::CodeSpec spec{"KND", {"KND_NR", 2, 0}, masterdata::kCustomerUses};
  for (auto _ : state) {
    const core::NumberDraw n = masterdata::peek_code(st, *knd, spec);
    if (n.number() != 501) std::abort();
    benchmark::DoNotOptimize(n);
  }
  st.areas.close(masterdata::kCustomerArea);
}

BENCHMARK(BM_AgencyNothingUses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgencyItsLinesUse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotelNothingUses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgencyCodeNext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgencyCodePast999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerNumberNext)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

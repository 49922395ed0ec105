// Reading and converting an airline booking file of 20,000 records (the aim
// is under 40 ms): the parse with every check, then each record converted
// as the import does it, names with their character conversion.

#include <benchmark/benchmark.h>

#include <string>

#include "bookings/ams_reader.h"

namespace {

std::string booking_file(int records) {
  std::string s;
  for (int i = 0; i < records; ++i) {
    s += "S|PNR" + std::to_string(i / 2) + "|2351234567" + std::to_string(i) + "|MR|Y\xC4\xB1lmaz|\xC3\x96mer|";
    s += "PC|1234|14.12.26|Koeln|AYT|10.30|14.45|";
    s += "||||||||||||||";
    s += "PC|1235|21.12.26|AYT|CGN|15.30|18.05|";
    s += "200.00|30.00|20.00|260.00|AG1|Reisebuero Sonne|info@sonne.example|0221 123456|\r\n";
  }
  return s;
}

void BM_ReadAndConvert20000(benchmark::State& state) {
  const std::string file = booking_file(20000);
  using namespace pelora::bookings::ams;
  for (auto _ : state) {
    const ReadResult r = parse_records(file);
    double sum = 0;
    for (const Record& rec : r.records) sum += convert_record(rec, 1, {}).vk_prs;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadAndConvert20000)->Unit(benchmark::kMillisecond);

}  // namespace

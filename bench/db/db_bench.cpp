// The table store on a table shaped like the passenger list: 264 fields,
// about 2.3 KB per record, 100,000 records and its seven indexes. The
// table is generated once per process in a temporary directory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;
using db::FieldSpec;
using db::FieldType;

constexpr std::uint32_t kRecords = 100000;

const char* const kKeys[7] = {
    "BCH_NR",
    "NAME+VORNAME",
    "E_TIX_NR",
    "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA",
    "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA",
    "VER_BCH_NR",
    "dtos(OPTION)",
};
const char* const kIndexFiles[7] = {"PL_B.NTX", "PL_N.NTX", "PL_E.NTX", "PL_H.NTX",
                                    "PL_R.NTX", "PL_V.NTX", "PL_O.NTX"};

std::vector<FieldSpec> passenger_fields() {
  std::vector<FieldSpec> f = {
      {"BCH_NR", FieldType::Numeric, 7, 0},     {"NAME", FieldType::Character, 24, 0},
      {"VORNAME", FieldType::Character, 24, 0}, {"E_TIX_NR", FieldType::Character, 18, 0},
      {"VER_BCH_NR", FieldType::Character, 12, 0}, {"OPTION", FieldType::Date, 8, 0},
      {"BCH_DAT", FieldType::Date, 8, 0},
  };
  for (const char* p : {"H_", "R_"}) {
    std::string s(p);
    f.push_back({s + "ABFLGDAT", FieldType::Date, 8, 0});
    f.push_back({s + "FLG_CODE", FieldType::Character, 3, 0});
    f.push_back({s + "FLG_NR", FieldType::Character, 4, 0});
    f.push_back({s + "VON", FieldType::Character, 3, 0});
    f.push_back({s + "NACH", FieldType::Character, 3, 0});
    f.push_back({s + "VIA", FieldType::Character, 3, 0});
  }
  for (int i = 0; i < 17; ++i) f.push_back({"D" + std::to_string(i), FieldType::Date, 8, 0});
  for (int i = 0; i < 89; ++i)
    f.push_back({"N" + std::to_string(i), FieldType::Numeric, 10, 2});
  int c = 0;
  while (f.size() < 264) f.push_back({"C" + std::to_string(c++), FieldType::Character, 8, 0});
  return f;
}

// One generated record's fields, also used by the append benchmark.
struct Gen {
  std::mt19937 rng{42};
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string name() {
    static const char* const kSyll[] = {"MEI", "ER", "SCHU", "LZ", "BAU", "MANN", "KOCH",
                                        "WEB", "HOF", "BERG", "STEIN", "ZAN", "DER", "AB", "EL"};
    std::string s;
    int n = 2 + pick(2);
    for (int i = 0; i < n; ++i) s += kSyll[pick(15)];
    return s;
  }
  std::string date(int year) {
    char b[9];
    std::snprintf(b, sizeof b, "%04d%02d%02d", year, 1 + pick(12), 1 + pick(28));
    return b;
  }
  std::string code(const char* const* list, int n) { return list[pick(n)]; }
};

const char* const kAirlines[] = {"LH ", "TK ", "XQ ", "PC ", "AB ", "DE ", "X3 ", "4U "};
const char* const kAirports[] = {"FRA", "MUC", "DUS", "HAM", "STR", "CGN", "AYT", "IST",
                                 "ADB", "DLM", "BJV", "ESB", "SAW", "HAJ", "NUE", "BER"};

struct FieldPos {
  int offset, width;
};

class PassengerTable {
 public:
  static PassengerTable& get() {
    static PassengerTable t;
    return t;
  }
  const fs::path& dir() const { return dir_; }
  ~PassengerTable() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  PassengerTable() {
    std::string pattern = (fs::temp_directory_path() / "pelora-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    generate();
    sys::SystemClock clock;
    db::WorkAreas w(clock);
    w.set_search_path({dir_});
    if (!w.use(1, "PL_2024", db::OpenMode::Exclusive)) std::abort();
    for (int i = 0; i < 7; ++i) w.area(1).create_index(dir_ / kIndexFiles[i], kKeys[i]);
  }

  void generate() {
    std::vector<FieldSpec> fields = passenger_fields();
    fs::path p = dir_ / "PL_2024.DBF";
    db::DbfFile::create(p, fields);
    std::vector<std::uint8_t> header = db::build_header(fields, 2024, 1, 1, "PL_2024.DBF");
    std::size_t reclen = 1;
    std::vector<FieldPos> pos;
    for (const FieldSpec& f : fields) {
      pos.push_back({static_cast<int>(reclen), f.width});
      reclen += static_cast<std::size_t>(f.width);
    }
    auto at = [&](const char* name) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return pos[i];
      std::abort();
    };
    std::FILE* out = std::fopen(p.c_str(), "wb");
    std::uint8_t dc[db::kDateAndCountSize];
    db::encode_date_and_count(dc, kRecords, 2024, 1, 1);
    std::memcpy(header.data() + db::kDateAndCountOffset, dc, sizeof dc);
    std::fwrite(header.data(), 1, header.size(), out);
    Gen g;
    std::vector<char> rec(reclen);
    auto put = [&](FieldPos f, const std::string& v) {
      db::format_text(v, rec.data() + f.offset, f.width);
    };
    auto num = [&](FieldPos f, double v, int dec) {
      db::format_number(v, rec.data() + f.offset, f.width, dec);
    };
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      std::memset(rec.data(), ' ', reclen);
      num(at("BCH_NR"), i / 2 + 1, 0);
      put(at("NAME"), g.name());
      put(at("VORNAME"), g.name());
      if (g.pick(3) != 0) put(at("E_TIX_NR"), std::to_string(2351000000000ULL + g.rng() % 999999999));
      put(at("VER_BCH_NR"), std::to_string(100000 + g.pick(900000)) + "A");
      if (g.pick(5) == 0) put(at("OPTION"), g.date(2024));
      put(at("BCH_DAT"), g.date(2023));
      for (const char* s : {"H_", "R_"}) {
        std::string p2(s);
        put(at((p2 + "ABFLGDAT").c_str()), g.date(2024));
        put(at((p2 + "FLG_CODE").c_str()), g.code(kAirlines, 8));
        put(at((p2 + "FLG_NR").c_str()), std::to_string(1000 + g.pick(9000)));
        put(at((p2 + "VON").c_str()), g.code(kAirports, 16));
        put(at((p2 + "NACH").c_str()), g.code(kAirports, 16));
      }
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].name[0] == 'N' && fields[k].name.size() <= 3)
          num(pos[k], g.pick(100000) / 100.0, 2);
        else if (fields[k].name[0] == 'C' && fields[k].name.size() <= 4)
          put(pos[k], "X" + std::to_string(g.pick(1000)));
      }
      std::fwrite(rec.data(), 1, reclen, out);
    }
    char eof = 0x1A;
    std::fwrite(&eof, 1, 1, out);
    std::fclose(out);
  }

  fs::path dir_;
};

// One station with the passenger list open and its seven indexes.
struct Session {
  explicit Session(db::OpenMode mode = db::OpenMode::Shared, int indexes = 7)
      : areas(clock, db::ExprContext{&vars, nullptr, nullptr}) {
    const fs::path& dir = PassengerTable::get().dir();
    areas.set_search_path({dir});
    if (!areas.use(1, "PL_2024", mode)) std::abort();
    for (int i = 0; i < indexes; ++i)
      if (!a().add_index(dir / kIndexFiles[i])) std::abort();
  }
  db::WorkArea& a() { return areas.area(1); }
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas;
};

long rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}


void BM_ReindexSeven(benchmark::State& state) {
  Session s(db::OpenMode::Exclusive);
  for (auto _ : state) s.a().reindex();
  state.SetItemsProcessed(state.iterations() * s.a().lastrec() * 7);
}
BENCHMARK(BM_ReindexSeven)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeekBookingNumber(benchmark::State& state) {
  Session s;
  s.a().set_order(1);
  std::mt19937 rng(7);
  for (auto _ : state) {
    double n = 1 + rng() % (kRecords / 2);
    bool f = s.a().seek(expr::Value(n));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_SeekBookingNumber)->Unit(benchmark::kMicrosecond);

void BM_SeekName(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  Gen g;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(g.name());
  std::size_t i = 0;
  for (auto _ : state) {
    bool f = s.a().seek(names[i++ % names.size()]);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_SeekName)->Unit(benchmark::kMicrosecond);

void BM_SeekNameAndReadField(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  db::FieldRef vorname = s.a().field("VORNAME");
  Gen g;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(g.name());
  std::size_t i = 0;
  for (auto _ : state) {
    s.a().seek(names[i++ % names.size()]);
    benchmark::DoNotOptimize(s.a().text(vorname));
  }
}
BENCHMARK(BM_SeekNameAndReadField)->Unit(benchmark::kMicrosecond);

// skip(1) through a whole index order; arg 1 also reads a field of each
// record (which reads the record).
void BM_SkipIndexOrder(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  db::FieldRef name = s.a().field("NAME");
  std::uint64_t keys = 0;
  for (auto _ : state) {
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
      if (state.range(0)) benchmark::DoNotOptimize(s.a().text(name));
      ++keys;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
}
BENCHMARK(BM_SkipIndexOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// A full scan in natural order with a filter of three conditions. Arg 0: a
// selective filter (most records skipped inside one skip call, read ahead
// in blocks); arg 1: a filter that shows nearly every record (one skip
// call per record, each record read on its own).
void BM_FullScanFilter(benchmark::State& state) {
  Session s;
  s.a().set_order(0);
  double x_min = state.range(0) ? 0 : 990;
  std::string x_von = "XXX";
  expr::Binding b1 = s.vars.bind_scoped("X_MIN", &x_min);
  expr::Binding b2 = s.vars.bind_scoped("X_VON", &x_von);
  s.a().set_filter("N5 >= X_MIN .and. H_VON # X_VON .and. BCH_NR > 0");
  long rss0 = rss_kb(), rss_max = rss0;
  std::uint64_t records = 0, shown = 0;
  for (auto _ : state) {
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
      ++shown;
      if ((shown & 1023) == 0) rss_max = std::max(rss_max, rss_kb());
    }
    records += s.a().lastrec();
  }
  rss_max = std::max(rss_max, rss_kb());
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
  state.counters["shown"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
  state.counters["rss_growth_MB"] = static_cast<double>(rss_max - rss0) / 1024.0;
}
BENCHMARK(BM_FullScanFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same scan with count(), which is one navigation call for the whole
// table (read-ahead over all of it).
void BM_CountWithCondition(benchmark::State& state) {
  Session s;
  s.a().set_order(0);
  std::uint64_t records = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.a().count("N5 >= 990 .and. 'FRA' $ H_VON .and. BCH_NR > 0"));
    records += s.a().lastrec();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}
BENCHMARK(BM_CountWithCondition)->Unit(benchmark::kMillisecond)->Iterations(3);

// A business step's save: one booking line changed (its name, so one of
// the seven indexes changes too) under its record lock. Arg 1: followed by
// the durable commit point, as a step that says "saved" does; the
// difference to arg 0 is the cost of one durable commit.
void BM_ChangeAndDurableCommit(benchmark::State& state) {
  Session s;
  db::WorkArea& a = s.a();
  a.set_order(0);
  db::FieldRef name = a.field("NAME");
  Gen g;
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    a.go_to(1 + static_cast<std::uint32_t>(g.pick(static_cast<int>(kRecords))));
    if (!a.rlock()) std::abort();
    a.set_text(name, g.name());
    a.unlock();
    if (durable) db::durable_commit(s.areas);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangeAndDurableCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Last, as it grows the table.
// Args: how many of the seven indexes are attached (7 is the real case),
// and whether the appends run under the file lock.
void BM_AppendWithSevenIndexes(benchmark::State& state) {
  Session s(db::OpenMode::Shared, static_cast<int>(state.range(0)));
  db::WorkArea& a = s.a();
  db::FieldRef bch = a.field("BCH_NR"), name = a.field("NAME"), vorname = a.field("VORNAME"),
               etix = a.field("E_TIX_NR"), ver = a.field("VER_BCH_NR"), opt = a.field("OPTION"),
               hdat = a.field("H_ABFLGDAT"), hcode = a.field("H_FLG_CODE"),
               hnr = a.field("H_FLG_NR"), hvon = a.field("H_VON"), hnach = a.field("H_NACH"),
               rdat = a.field("R_ABFLGDAT"), rcode = a.field("R_FLG_CODE"),
               rnr = a.field("R_FLG_NR"), rvon = a.field("R_VON"), rnach = a.field("R_NACH"),
               n0 = a.field("N0"), n1 = a.field("N1");
  Gen g;
  std::uint32_t nr = 900000;
  // Arg 2 = 1: under the file lock, as bookings are appended.
  bool under_flock = state.range(1) != 0;
  if (under_flock && !a.flock()) std::abort();
  for (auto _ : state) {
    if (!a.append_blank()) std::abort();
    a.set_num(bch, ++nr);
    a.set_text(name, g.name());
    a.set_text(vorname, g.name());
    a.set_text(etix, std::to_string(2352000000000ULL + nr));
    a.set_text(ver, std::to_string(nr) + "B");
    a.set_date(opt, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_date(hdat, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_text(hcode, g.code(kAirlines, 8));
    a.set_text(hnr, "1234");
    a.set_text(hvon, g.code(kAirports, 16));
    a.set_text(hnach, g.code(kAirports, 16));
    a.set_date(rdat, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_text(rcode, g.code(kAirlines, 8));
    a.set_text(rnr, "4321");
    a.set_text(rvon, g.code(kAirports, 16));
    a.set_text(rnach, g.code(kAirports, 16));
    a.set_num(n0, 123.45);
    a.set_num(n1, 67.5);
    if (under_flock) {
      a.commit();
    } else {
      a.unlock();
    }
  }
  a.unlock();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendWithSevenIndexes)->Args({7, 0})->Args({7, 1})->Args({0, 0})->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();

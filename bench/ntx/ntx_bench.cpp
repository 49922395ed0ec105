// NTX index speed over realistic sizes: 100,000 keys of 48 bytes (the
// NAME+VORNAME key) and the seven passenger-list indexes appended together.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/db/ntx.h"

namespace {

using pelora::db::NtxBuilder;
using pelora::db::NtxCursor;
using pelora::db::NtxIndex;
using pelora::db::NtxInfo;
namespace fs = std::filesystem;

// Size of every index built here. Records added after the build are numbered from kKeys + 1 on, so
// they never share a record number with a built key, and BM_SkipAll48 checks its count against
// this value.
constexpr std::uint32_t kKeys = 100000;

// Each benchmark gets its own directory under the system temp path, removed with all its files
// when the benchmark function returns.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "pelora-ntx-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern's own buffer is passed; without a
    // directory no benchmark can run, hence the abort.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Surname (24) + first name (24), blank-padded, from a small pool of
// syllables: realistic prefixes shared by many keys.
std::string name_key(std::mt19937& rng) {
  // The pool has 20 syllables, matching d(0, 19). A part has at most 4 syllables of at most 4
  // letters, 16 letters, so resize below only pads. For example "MUE" + "LLER" gives "MUELLER"
  // plus 17 blanks.
  static const char* syl[] = {"MUE", "LLER", "SCH", "MIDT", "WEB", "ER", "BAU", "HOF", "KOCH", "RICH",
                              "TER", "WOLF", "NEU", "MANN", "ZIM", "BECK", "SCHU", "BERT", "AN", "NA"};
  std::uniform_int_distribution<int> d(0, 19), len(2, 4);
  std::string surname, first;
  for (int i = len(rng); i > 0; --i) surname += syl[d(rng)];
  for (int i = len(rng); i > 0; --i) first += syl[d(rng)];
  surname.resize(24, ' ');
  first.resize(24, ' ');
  return surname + first;
}

// The same seed gives the same keys, so every benchmark builds the same base index from seed 1,
// and the added keys come from other seeds.
std::vector<std::string> name_keys(std::uint32_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> keys(n);
  for (auto& k : keys) k = name_key(rng);
  return keys;
}

// key_size must equal the 24 + 24 bytes that name_key makes.
NtxInfo name_info() {
  NtxInfo info;
  info.key_expr = "NAME+VORNAME";
  info.key_size = 48;
  return info;
}

// Record numbers are 1-based: keys[i] goes in as record i + 1. A failed finish aborts, so callers
// always get an open index.
std::unique_ptr<NtxIndex> build(const fs::path& path, const NtxInfo& info, const std::vector<std::string>& keys) {
  NtxBuilder b(info);
  b.reserve(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) b.add(keys[i], i + 1);
  std::unique_ptr<NtxIndex> ix;
  if (!b.finish(path, &ix)) std::abort();
  return ix;
}

void BM_BulkBuild48(benchmark::State& state) {
  ScratchDir dir;
  const auto keys = name_keys(kKeys, 1);
  // The returned index is dropped at the end of the statement, so closing it is timed too; each
  // iteration writes over the same file.
  for (auto _ : state) build(dir / "KND.NTX", name_info(), keys);
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BulkBuild48)->Unit(benchmark::kMillisecond);

// One insert into an index of 100,000 keys, tree kept current on disk.
void BM_Insert48(benchmark::State& state) {
  ScratchDir dir;
  // The 1 << 20 extra keys are made before the loop, so only insert is timed; after 1,048,576
  // iterations the keys come round again with new record numbers.
  auto ix = build(dir / "KND.NTX", name_info(), name_keys(kKeys, 1));
  const auto more = name_keys(1 << 20, 2);
  std::uint32_t i = 0;
  for (auto _ : state) {
    // The first insert is record 100001.
    if (!ix->insert(more[i % more.size()], kKeys + 1 + i)) std::abort();
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Insert48);

// A key change of one record: old key out, new key in, one update.
void BM_KeyChange48(benchmark::State& state) {
  ScratchDir dir;
  // Kept as a copy of each record's current key, so replace is always given the key the index
  // holds for that record.
  auto keys = name_keys(kKeys, 1);
  auto ix = build(dir / "KND.NTX", name_info(), keys);
  const auto fresh = name_keys(1 << 16, 6);
  std::mt19937 rng(5);
  std::uint32_t i = 0;
  for (auto _ : state) {
    // For example r = 41 changes record 42, whose current key is keys[41].
    const std::uint32_t r = rng() % kKeys;
    const std::string& next = fresh[i++ % fresh.size()];
    if (!ix->replace(keys[r], next, r + 1)) std::abort();
    // Without this a later change of the same record would name the key it had before this change.
    keys[r] = next;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyChange48);

// Appending one record to the passenger list keeps its seven indexes
// current: seven inserts with keys of the real widths.
void BM_AppendSevenIndexes(benchmark::State& state) {
  ScratchDir dir;
  // key_for picks the key maker by width alone, so the two 24-byte indexes share one maker.
  struct Ix {
    const char* name;
    const char* expr;
    std::uint16_t size;
  } defs[] = {{"PL_B", "BCH_NR", 7},
              {"PL_N", "NAME+VORNAME", 48},
              {"PL_T", "E_TIX_NR", 14},
              {"PL_H", "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA", 24},
              {"PL_R", "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA", 24},
              {"PL_V", "VER_BCH_NR", 15},
              {"PL_O", "dtos(OPTION)", 8}};
  std::mt19937 rng(9);
  auto key_for = [&](const Ix& d, std::uint32_t recno) {
    char buf[64];
    std::string k;
    switch (d.size) {
      // The record number right-aligned in 7 characters: 100001 becomes " 100001".
      case 7: std::snprintf(buf, sizeof buf, "%7u", recno); k = buf; break;
      case 48: k = name_key(rng); break;
      // Month 0 to 11 times 100 plus day 0 to 27, plus 101, gives MMDD from 0101 to 1228. For
      // example 4 and 9 give 510, written "20240510". The text is 23 characters, padded to 24.
      case 24:  // a date of 2024 + flight
        std::snprintf(buf, sizeof buf, "2024%04uLH%04uFRAAYT   ", static_cast<unsigned>(101 + rng() % 12 * 100 + rng() % 28),
                      static_cast<unsigned>(rng() % 3000));
        k = buf;
        break;
      case 8:
        std::snprintf(buf, sizeof buf, "2024%04u", static_cast<unsigned>(101 + rng() % 12 * 100 + rng() % 28));
        k = buf;
        break;
      // The 14- and 15-byte keys: an unsigned decimal of at most 10 digits, blank-padded.
      default: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(rng())); k = buf;
    }
    k.resize(d.size, ' ');
    return k;
  };
  std::vector<std::unique_ptr<NtxIndex>> ixs;
  for (const auto& d : defs) {
    NtxInfo info;
    info.key_expr = d.expr;
    info.key_size = d.size;
    NtxBuilder b(info);
    // All seven indexes number their keys 1 to kKeys, as the indexes of one table of that many
    // records.
    for (std::uint32_t r = 1; r <= kKeys; ++r) b.add(key_for(d, r), r);
    std::unique_ptr<NtxIndex> ix;
    if (!b.finish(dir / (std::string(d.name) + ".NTX"), &ix)) std::abort();
    ixs.push_back(std::move(ix));
  }
  // Keys made up front, so that only the index work is timed.
  constexpr std::uint32_t kRing = 1 << 17;
  // 7 × 131072 keys, laid out record by record: the seven keys of one record sit together, in the
  // order of defs.
  std::vector<std::string> keys(7 * kRing);
  for (std::uint32_t r = 0; r < kRing; ++r)
    for (int i = 0; i < 7; ++i) keys[7 * r + i] = key_for(defs[i], kKeys + 1 + r);
  std::uint32_t recno = kKeys;
  for (auto _ : state) {
    ++recno;
    // Record 100001 uses slot 0; after kRing iterations the keys repeat under new record numbers.
    const std::string* k = &keys[7 * ((recno - kKeys - 1) % kRing)];
    for (int i = 0; i < 7; ++i)
      if (!ixs[i]->insert(k[i], recno)) std::abort();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = records");
}
BENCHMARK(BM_AppendSevenIndexes);

// Soft seek on a padded surname, as the name search does.
void BM_Seek48(benchmark::State& state) {
  ScratchDir dir;
  const auto keys = name_keys(kKeys, 1);
  auto ix = build(dir / "KND.NTX", name_info(), keys);
  NtxCursor c(*ix);
  std::uint32_t i = 0;
  for (auto _ : state) {
    // 7919 has no factor 2 or 5, so its multiples modulo 100000 visit every key once in the first
    // 100000 iterations, in scattered order.
    const std::string& k = keys[(i++ * 7919) % kKeys];
    // Only the first 24 bytes, the padded surname, are sought; many keys share that prefix.
    if (!c.seek(std::string_view(k).substr(0, 24))) std::abort();
    benchmark::DoNotOptimize(c.found());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seek48);

// Another open of the file (another station) inserts, then this one seeks:
// every seek finds the change counter moved. Times both.
void BM_ForeignInsertThenSeek48(benchmark::State& state) {
  ScratchDir dir;
  const auto keys = name_keys(kKeys, 1);
  auto ix = build(dir / "KND.NTX", name_info(), keys);
  std::unique_ptr<NtxIndex> other;
  // A second open of the same file; its inserts are what the cursor on ix has to notice.
  if (!NtxIndex::open(dir / "KND.NTX", false, &other)) std::abort();
  const auto more = name_keys(1 << 20, 3);
  NtxCursor c(*ix);
  std::uint32_t i = 0;
  for (auto _ : state) {
    if (!other->insert(more[i % more.size()], kKeys + 1 + i)) std::abort();
    const std::string& k = keys[(i++ * 7919) % kKeys];
    if (!c.seek(std::string_view(k).substr(0, 24))) std::abort();
    benchmark::DoNotOptimize(c.found());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForeignInsertThenSeek48);

// Skipping through the whole index in key order.
void BM_SkipAll48(benchmark::State& state) {
  ScratchDir dir;
  auto ix = build(dir / "KND.NTX", name_info(), name_keys(kKeys, 1));
  NtxCursor c(*ix);
  for (auto _ : state) {
    std::uint32_t n = 0;
    // The count check aborts a walk that stops early, so a broken traversal cannot show up as a
    // fast one.
    if (!c.first()) std::abort();
    while (!c.eof()) {
      benchmark::DoNotOptimize(c.recno());
      if (!c.next()) std::abort();
      ++n;
    }
    if (n != kKeys) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_SkipAll48)->Unit(benchmark::kMillisecond);

void BM_SkipBackAll48(benchmark::State& state) {
  ScratchDir dir;
  auto ix = build(dir / "KND.NTX", name_info(), name_keys(kKeys, 1));
  NtxCursor c(*ix);
  for (auto _ : state) {
    // Unlike the forward walk, this one does not count its steps.
    if (!c.last()) std::abort();
    while (!c.bof()) {
      benchmark::DoNotOptimize(c.recno());
      if (!c.prev()) std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_SkipBackAll48)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
  ScratchDir dir;
  // The index is closed at once; each iteration then times one open, and the close when ix leaves
  // the loop body.
  build(dir / "KND.NTX", name_info(), name_keys(kKeys, 1));
  for (auto _ : state) {
    std::unique_ptr<NtxIndex> ix;
    if (!NtxIndex::open(dir / "KND.NTX", false, &ix)) std::abort();
  }
}
BENCHMARK(BM_Open);

}  // namespace

BENCHMARK_MAIN();

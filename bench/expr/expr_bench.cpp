// Speed of compiled expressions over in-memory records laid out as a table's
// record buffer: a filter as the search forms build it, and index keys.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/expr/variables.h"
#include "platform/text/date.h"

// Counts heap allocations, to show that evaluation does not allocate once its
// buffers have grown.
namespace {
// run reads this counter before and after its timed loop, and the difference divided by the
// iterations becomes the "allocs_per_eval" counter.
std::atomic<long> g_allocations{0};
}  // namespace

// GCC takes the malloc/free pair inside replaced operators for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// This replaces the global allocator for the whole program, so every plain new in the process is
// counted, not only the evaluator's. A request for zero bytes is raised to one byte, so that a
// null from malloc always means failure and becomes bad_alloc.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc, so both deletes simply free it, and the sized form ignores the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace pelora::expr;
using pelora::text::Date;

// Fixed-width fields in one byte buffer per record, as a table stores them:
// texts blank-padded, dates "yyyymmdd", numbers right-aligned digits.
struct FieldDef {
  std::string name;
  char type;  // C D N
  int width;
  int decimals;
  // Filled in by RecordSource's constructor from the running sum of widths, so callers leave it at
  // zero.
  int offset = 0;
};

// Stores every record back to back in one string of size_-byte slots. go moves current_, and each
// FieldReader reads through a pointer to current_, so an expression compiled once sees each new
// record without rebinding.
class RecordSource final : public Scope {
 public:
  explicit RecordSource(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    int off = 1;  // the deletion flag comes first
    // For example, fields of width 3 and 24 get offsets 1 and 4, and size_ becomes 28.
    for (auto& f : fields_) {
      f.offset = off;
      off += f.width;
    }
    size_ = off;
  }

  int record_size() const { return size_; }
  // Fields missing from values stay blank. A number such as "12.30" in a width-8 field is
  // left-padded to "   12.30", and text is padded or cut to the field width.
  void add(const std::map<std::string, std::string>& values) {
    std::string rec(static_cast<std::size_t>(size_), ' ');
    for (const auto& f : fields_) {
      auto it = values.find(f.name);
      if (it == values.end()) continue;
      std::string v = it->second;
      if (f.type == 'N') v = std::string(static_cast<std::size_t>(f.width) - v.size(), ' ') + v;
      v.resize(static_cast<std::size_t>(f.width), ' ');
      rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width), v);
    }
    // Appending can move data_, so all records are added before any go call or text view.
    data_ += rec;
    ++count_;
  }
  std::size_t count() const { return count_; }
  // The current record, as a work area's record buffer.
  void go(std::size_t i) { current_ = data_.data() + i * static_cast<std::size_t>(size_); }

  // Returns nullptr for a name that is not one of the fields.
  std::unique_ptr<Accessor> find(std::string_view name) const override {
    for (const auto& f : fields_)
      if (f.name == name) return std::make_unique<FieldReader>(&current_, f);
    return nullptr;
  }

 private:
  class FieldReader final : public Accessor {
   public:
    FieldReader(const char* const* current, const FieldDef& f) : current_(current), f_(f) {}
    Type type() const override {
      return f_.type == 'C' ? Type::Text : f_.type == 'D' ? Type::Date : Type::Number;
    }
    // The view points into data_ and shows the whole padded field, trailing blanks included.
    std::string_view text() const override {
      return {*current_ + f_.offset, static_cast<std::size_t>(f_.width)};
    }
    Date date() const override { return pelora::text::from_dtos(text()); }
    // The field is copied into a local buffer so strtod gets a terminated string. That works only
    // while the width stays under 32, and the widest numeric field here is 10.
    double number() const override {
      char buf[32];
      std::memcpy(buf, *current_ + f_.offset, static_cast<std::size_t>(f_.width));
      buf[f_.width] = '\0';
      return std::strtod(buf, nullptr);
    }
    NumberFormat number_format() const override { return {f_.width, f_.decimals}; }

   private:
    // This points at the owner's current_, not at a record, so the reader follows every go.
    const char* const* current_;
    FieldDef f_;
  };

  std::vector<FieldDef> fields_;
  int size_ = 0;
  std::string data_;
  std::size_t count_ = 0;
  const char* current_ = nullptr;
};

constexpr std::size_t kRecords = 100000;

// The table is built on first use, never freed, and shared by every benchmark. srand(42) makes its
// contents the same on each run.
RecordSource& passenger_list() {
  static RecordSource* src = [] {
    auto* s = new RecordSource({{"AGT_CODE", 'C', 3, 0},
                                {"NAME", 'C', 24, 0},
                                {"VORNAME", 'C', 24, 0},
                                {"BEMERKUNG", 'C', 40, 0},
                                {"H_ABFLGDAT", 'D', 8, 0},
                                {"H_FLG_CODE", 'C', 3, 0},
                                {"H_FLG_NR", 'C', 4, 0},
                                {"H_VON", 'C', 3, 0},
                                {"H_NACH", 'C', 3, 0},
                                {"H_VIA", 'C', 3, 0},
                                {"NETTO", 'N', 10, 2},
                                {"TAX_1", 'N', 8, 2},
                                {"TAX_2", 'N', 8, 2},
                                {"TAX_3", 'N', 8, 2}});
    const char* agts[] = {"001", "002", "017", "101"};
    const char* rems[] = {"", "STORNO", "LOESCHEN AM 12.03.", "TEL. RUECKRUF", "(K) STAMMKUNDE"};
    const char* names[] = {"MEIER", "M\x9aLLER", "SCHULZ", "YILMAZ", "DE VRIES", "\x99ZT\x9aRK"};
    std::srand(42);
    for (std::size_t i = 0; i < kRecords; ++i) {
      char date[16];
      // Months 1–12 and days 1–28 keep every generated date valid.
      std::snprintf(date, sizeof date, "2024%02d%02d", 1 + std::rand() % 12, 1 + std::rand() % 28);
      s->add({{"AGT_CODE", agts[std::rand() % 4]},
              {"NAME", names[std::rand() % 6]},
              {"VORNAME", "Anna"},
              {"BEMERKUNG", rems[std::rand() % 5]},
              {"H_ABFLGDAT", date},
              {"H_FLG_CODE", "TK"},
              {"H_FLG_NR", std::to_string(1000 + std::rand() % 9000)},
              {"H_VON", "DUS"},
              {"H_NACH", "AYT"},
              {"NETTO", std::to_string(100 + std::rand() % 900) + ".50"},
              {"TAX_1", "12.30"},
              {"TAX_2", "7.00"},
              {"TAX_3", "0.00"}});
    }
    return s;
  }();
  return *src;
}

// The variables are bound to members by address, so a Station must outlive any Expr compiled
// against its vars.
struct Station {
  Variables vars;
  std::string x_agt = "017";
  Date x_von = *Date::from_ymd(2024, 6, 1);
  Station() {
    vars.bind("X_AGT", &x_agt);
    vars.bind("X_VON", &x_von);
  }
};

void run(benchmark::State& state, std::string_view source) {
  RecordSource& table = passenger_list();
  Station st;
  // Compiled once, outside the timed loop, so only evaluation is measured.
  Expr e = Expr::compile(source, Bindings{&table, &st.vars, nullptr, nullptr});
  std::size_t i = 0;
  std::size_t hits = 0;
  const long allocations_before = g_allocations.load();
  for (auto _ : state) {
    table.go(i);
    // Steps through the records in order and wraps to record 0 after the last one, so each
    // iteration evaluates a different record.
    if (++i == table.count()) i = 0;
    // Picks the evaluation call from the compiled result type. Logical results are summed so the
    // filter's work is not dropped.
    switch (e.type()) {
      case Type::Logical: hits += e.eval_logical(); break;
      case Type::Text: benchmark::DoNotOptimize(e.eval_text().data()); break;
      default: benchmark::DoNotOptimize(e.eval_number()); break;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
  // A value of 0 means nothing was allocated while the loop ran.
  state.counters["allocs_per_eval"] =
      static_cast<double>(g_allocations.load() - allocations_before) /
      static_cast<double>(state.iterations());
}

void BM_Filter(benchmark::State& state) {
  run(state,
      "AGT_CODE = X_AGT .AND. .NOT. \"LOESCHEN\" $ BEMERKUNG .AND. H_ABFLGDAT >= X_VON");
}
BENCHMARK(BM_Filter);

void BM_FilterSearchForm(benchmark::State& state) {
  run(state, "alltrim(X_AGT)$AGT_CODE .and. \"(K)\"$BEMERKUNG");
}
BENCHMARK(BM_FilterSearchForm);

void BM_KeyFlight(benchmark::State& state) {
  run(state, "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA");
}
BENCHMARK(BM_KeyFlight);

void BM_KeyUpperName(benchmark::State& state) { run(state, "upper(NAME+VORNAME)"); }
BENCHMARK(BM_KeyUpperName);

void BM_KeyName(benchmark::State& state) { run(state, "NAME+VORNAME"); }
BENCHMARK(BM_KeyName);

void BM_ColumnSum(benchmark::State& state) { run(state, "NETTO+TAX_1+TAX_2+TAX_3"); }
BENCHMARK(BM_ColumnSum);

// Measures compilation alone: each iteration builds and then destroys a fresh Expr for the
// BM_Filter condition.
void BM_CompileFilter(benchmark::State& state) {
  RecordSource& table = passenger_list();
  Station st;
  for (auto _ : state) {
    Expr e = Expr::compile(
        "AGT_CODE = X_AGT .AND. .NOT. \"LOESCHEN\" $ BEMERKUNG .AND. H_ABFLGDAT >= X_VON",
        Bindings{&table, &st.vars, nullptr, nullptr});
    benchmark::DoNotOptimize(&e);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileFilter);

}  // namespace

BENCHMARK_MAIN();

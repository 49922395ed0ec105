// The year close and the account-book list (BH_XD) to the printer's spool
// file over a cash book of 50,000 rows. One iteration is one close (the
// carry-forward row overwritten in next year's book) or one whole list.
// The cost report by travel date over a year of 100,000 passenger lines and
// 1,000 agencies: one iteration is one whole build of the work table.

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <filesystem>
#include <string>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/cost_report.h"
#include "cashbooks/export.h"
#include "cashbooks/transfers.h"
#include "core/globals.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/print/print_job.h"
#include "support/office.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr int kRows = 50000;
constexpr int kLines = 100000;
constexpr int kAgencies = 1000;
constexpr int kBankRows = 10000;

std::string code_of(int n) {
  std::string c = std::to_string(n);
  return std::string(3 - c.size(), '0') + c;
}

// A station on a fresh data tree of 2026 with the accounting globals.
struct Tree : bench::Office {
  explicit Tree(std::string_view name) : bench::Office(name, 2026) {
    core::Globals& g = station().g;
    g.P_MWST = 19;
  }
};

// The cash book holds kRows rows, the bank book kBankRows.
struct Office : Tree {
  Office() : Tree("pelora_cashbooks_bench_") {
    if (!cashbooks::KASSE_OP(station(), "BAR_", "2026", cashbooks::kCashArea)) std::abort();
    db::WorkArea& a = station().areas.area(cashbooks::kCashArea);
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
    if (!cashbooks::KASSE_OP(station(), "BANK", "2026", cashbooks::kBankArea)) std::abort();
    db::WorkArea& b = station().areas.area(cashbooks::kBankArea);
    if (!b.flock()) std::abort();
    for (int i = 0; i < kBankRows; ++i) {
      b.append_blank();
      b.set_date("DATUM", *text::Date::from_ymd(2026, 1 + i % 12, 1 + i % 28));
      b.set_text("CODE", "1200");
      b.set_text("BELEG_NR", "B" + std::to_string(i));
      b.set_text("ART", "UEBERWEISUNG " + std::to_string(i));
      b.set_num("EINNAHME", 100 + i % 1000);
    }
    b.commit();
    b.unlock();
  }
};

Office& office() {
  static Office o;
  return o;
}

const cashbooks::OpenBook kCashBook{7, "BAR_", "2026", cashbooks::kCashArea, ""};

void year_close(benchmark::State& state) {
  core::Station& st = office().station();
  for (auto _ : state)
    if (!cashbooks::year_close(st, kCashBook, 139)) std::abort();
}
BENCHMARK(year_close)->Unit(benchmark::kMillisecond)->Iterations(10);

void book_list_to_spool(benchmark::State& state) {
  core::Station& st = office().station();
  const fs::path spool = office().root() / "SPOOL.TXT";
  cashbooks::BookScreen s(st, kCashBook);
  core::OutputRequest req{.AD = "D", .KD = "N"};
  for (auto _ : state) {
    print::PrintJob job(print::Destination::Printer, spool);
    cashbooks::BH_XD(s, job, req, {});
    if (!job.finish().ok()) std::abort();
  }
}
BENCHMARK(book_list_to_spool)->Unit(benchmark::kMillisecond)->Iterations(5);

// The passenger list of the year: kLines lines spread over kAgencies
// agencies and over the year.
struct Year : Tree {
  Year() : Tree("pelora_cost_report_bench_") {
    station().apply_directories();
    db::WorkArea* agt = core::open_table(station(), {.table = "AGT", .indexes = false});
    if (!agt || !agt->flock()) std::abort();
    for (int i = 0; i < kAgencies; ++i) {
      agt->append_blank();
      agt->set_text("AGT_CODE", code_of(i));
      agt->set_text("AGENTUR", "AGENTUR " + std::to_string(i));
      agt->set_text("AGT_MW", i % 2 ? "J" : "N");
    }
    agt->commit();
    agt->unlock();
    db::WorkArea* pl = core::open_table(station(), {.table = "PL_", .indexes = false});
    if (!pl || !pl->flock()) std::abort();
    for (int i = 0; i < kLines; ++i) {
      pl->append_blank();
      pl->set_text("AGT_CODE", code_of((i * 7) % kAgencies));
      pl->set_text("VER_CODE", code_of(i % 50));
      if (i % 20 == 0) pl->set_text("BEMERKUNG", "STORNO");
      pl->set_date("H_ABFLGDAT", *text::Date::from_ymd(2026, 1 + i % 12, 1 + i % 28));
      pl->set_date("R_ABFLGDAT", *text::Date::from_ymd(2026, 1 + i % 12, 1 + (i + 7) % 28));
      pl->set_num("LST_PRS", 500 + i % 700);
      pl->set_num("NETTO", 420 + i % 600);
      pl->set_num("TAX_1", 35.5);
      pl->set_num("ZUSCHLAG", 12);
      pl->set_num("SG_OW", 15);
      pl->set_num("AGT_PROVX", 50 + i % 40);
      pl->set_num("AGT_MWST", 9.5);
      pl->set_num("RABATT", i % 3 ? 0 : 10);
    }
    pl->commit();
    pl->unlock();
    station().areas.close_all();
  }
};

Year& year() {
  static Year y;
  return y;
}

void cost_report_by_travel_date(benchmark::State& state) {
  core::Station& st = year().station();
  const cashbooks::CostQuery q{cashbooks::AccountSide::Agency, 'F', *text::Date::from_ymd(2026, 1, 1),
                               *text::Date::from_ymd(2026, 12, 31)};
  for (auto _ : state) {
    if (!cashbooks::build_cost_table(st, q)) std::abort();
    st.areas.close_all();
  }
}
BENCHMARK(cost_report_by_travel_date)->Unit(benchmark::kMillisecond)->Iterations(10);
// The accounting export of the whole year: 50,000 cash rows and 10,000
// bank rows through the work tables into BH_EXP.TXT.
void accounting_export(benchmark::State& state) {
  core::Station& st = office().station();
  const text::Date from = *text::Date::from_ymd(2026, 1, 1), to = *text::Date::from_ymd(2026, 12, 31);
  for (auto _ : state) {
    const cashbooks::ExportResult r = cashbooks::write_export(st, from, to);
    if (!r.written || r.rows != kRows + kBankRows) std::abort();
    st.areas.close_all();
  }
}
BENCHMARK(accounting_export)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

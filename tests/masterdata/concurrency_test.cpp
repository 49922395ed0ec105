// Two workstations (processes) on one data directory: inserting at once
// never gives two operators the same code, nor two customers the same
// number.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"
#include "support/processes.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::rows_of;

// A workstation on the real clock, so that lock retries really wait.
struct RealStation {
  RealStation(const std::filesystem::path& root, std::string_view script)
      : backend(vclock, script), console(backend, clock), st(console, clock, root) {
    testing::log_in(st);
  }
  sys::VirtualClock vclock;
  console::HeadlessBackend backend;
  sys::SystemClock clock;
  console::Console console;
  core::Station st;
};

TEST(OperatorInsert, TwoStationsInsertingAtOnceGetDifferentCodes) {
  auto cs = testing::station();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 30;
  const bool finished = pelora::testing::run_in_processes(2, [&](int n) {
    std::string script = "{Down*2}";
    for (int i = 0; i < kEach; ++i)
      script += "{Enter}" + std::string(1, static_cast<char>('A' + n)) + std::to_string(100 + i) + "{PgDn}";
    script += "{Esc}";
    RealStation s(root, script);
    VER(s.st);
    return 0;
  });
  EXPECT_TRUE(finished);
  const auto rows = rows_of(cs->st, "VER", {"VER_CODE"});
  EXPECT_EQ(rows.size(), 2u * kEach);
  const std::set<std::string> codes(rows.begin(), rows.end());
  EXPECT_EQ(codes.size(), 2u * kEach);
  EXPECT_EQ(*codes.begin(), "001");
  EXPECT_EQ(*codes.rbegin(), "060");
}

TEST(CustomerInsert, TwoStationsCapturingAtOnceGetDifferentNumbers) {
  auto cs = testing::station();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 20;
  const bool finished = pelora::testing::run_in_processes(2, [&](int n) {
    std::string script = "{Down*2}";
    for (int i = 0; i < kEach; ++i)
      script += "{Enter}{Enter}{Enter}" + std::string(1, static_cast<char>('A' + n)) + std::to_string(100 + i) +
                "{PgDn}";
    script += "{Esc}";
    RealStation s(root, script);
    KND(s.st);
    return 0;
  });
  EXPECT_TRUE(finished);
  const auto rows = rows_of(cs->st, "KND", {"KND_NR"});
  EXPECT_EQ(rows.size(), 2u * kEach);
  const std::set<std::string> numbers(rows.begin(), rows.end());
  EXPECT_EQ(numbers.size(), 2u * kEach);
}

TEST(CustomerLookup, TwoStationsCapturingAtOnceGetDifferentNumbers) {
  // Each passenger is new: the capture form opens, a town is typed, the
  // new customer is taken.
  auto cs = testing::station();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 15;
  const bool finished = pelora::testing::run_in_processes(2, [&](int n) {
    std::string script;
    for (int i = 0; i < kEach; ++i) script += "{Enter*5}X{PgDn}{Enter}";
    RealStation s(root, script);
    for (int i = 0; i < kEach; ++i) {
      CustomerQuery q;
      q.title = "MR";
      q.name = std::string(1, static_cast<char>('A' + n)) + std::to_string(100 + i);
      q.vorname = "X";
      if (!KNDADR(s.st, q).chosen) return 1;
    }
    return 0;
  });
  EXPECT_TRUE(finished);
  const auto rows = rows_of(cs->st, "KND", {"KND_NR"});
  EXPECT_EQ(rows.size(), 2u * kEach);
  const std::set<std::string> numbers(rows.begin(), rows.end());
  EXPECT_EQ(numbers.size(), 2u * kEach);
}

}  // namespace
}  // namespace pelora::masterdata

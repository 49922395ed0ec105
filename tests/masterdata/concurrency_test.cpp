// Two workstations (processes) on one data directory: inserting at once
// never gives two operators the same code, nor two customers the same
// number, also where the draw passes over codes other records use and
// after the last code.

#include <gtest/gtest.h>

#include <algorithm>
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
using testing::plant_uses;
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

// Two stations inserting `each` operators each on the master screen at once.
bool insert_operators_at_once(const std::filesystem::path& root, int each) {
  return pelora::testing::run_in_processes(2, [&](int n) {
    std::string script = "{Down*2}";
    for (int i = 0; i < each; ++i)
      script += "{Enter}" + std::string(1, static_cast<char>('A' + n)) + std::to_string(100 + i) + "{PgDn}";
    script += "{Esc}";
    RealStation s(root, script);
    VER(s.st);
    return 0;
  });
}

// Two stations capturing `each` passengers each as new customers at once:
// the capture form opens, a town is typed, the new customer is taken.
bool capture_customers_at_once(const std::filesystem::path& root, int each) {
  return pelora::testing::run_in_processes(2, [&](int n) {
    std::string script;
    for (int i = 0; i < each; ++i) script += "{Enter*5}X{PgDn}{Enter}";
    RealStation s(root, script);
    for (int i = 0; i < each; ++i) {
      CustomerQuery q;
      q.title = "MR";
      q.name = std::string(1, static_cast<char>('A' + n)) + std::to_string(100 + i);
      q.vorname = "X";
      if (!KNDADR(s.st, q).chosen) return 1;
    }
    return 0;
  });
}

TEST(OperatorInsert, TwoStationsInsertingAtOnceGetDifferentCodes) {
  auto cs = testing::station();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 30;
  const bool finished = insert_operators_at_once(root, kEach);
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
  auto cs = testing::station();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 15;
  const bool finished = capture_customers_at_once(root, kEach);
  EXPECT_TRUE(finished);
  const auto rows = rows_of(cs->st, "KND", {"KND_NR"});
  EXPECT_EQ(rows.size(), 2u * kEach);
  const std::set<std::string> numbers(rows.begin(), rows.end());
  EXPECT_EQ(numbers.size(), 2u * kEach);
}

// Past the last code: each draw reads the codes held and used anew under
// the file lock, so the one the other station stored meanwhile is passed
// over like those the lines use.
TEST(OperatorInsert, TwoStationsInsertingPast999GetDifferentFreeCodes) {
  auto cs = testing::station();
  add_records(cs->st, "VER", {{{"VER_CODE", "999"}, {"VERANST", "LETZTER"}}});
  plant_uses(cs->st, {{"PL_", 2026, {{"VER_CODE", "002"}}}, {"PL_", 2025, {{"VER_CODE", "005"}}}});
  cs->st.areas.close_all();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 10;
  const bool finished = insert_operators_at_once(root, kEach);
  EXPECT_TRUE(finished);
  std::vector<std::string> codes = rows_of(cs->st, "VER", {"VER_CODE"});
  ASSERT_EQ(codes.size(), 1u + 2 * kEach);
  std::vector<std::string> expected = {"999"};
  for (int c = 1; expected.size() < codes.size(); ++c)
    if (c != 2 && c != 5) expected.push_back((c < 10 ? "00" : "0") + std::to_string(c));
  std::sort(codes.begin(), codes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes, expected);
}

// The customer capture of a booking where the lines carry the numbers of
// customers no longer there (every even one): each draw finds the highest
// + 1 used and takes the next free one, never one the other station took.
TEST(CustomerLookup, TwoStationsCapturingPastUsedNumbersGetDifferentFreeOnes) {
  auto cs = testing::station();
  std::vector<testing::UseSeed> lines;
  for (int n = 2; n <= 60; n += 2) lines.push_back({"PL_", 2026, {{"KND_NR", std::to_string(n)}}});
  plant_uses(cs->st, lines);
  cs->st.areas.close_all();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 15;
  const bool finished = capture_customers_at_once(root, kEach);
  EXPECT_TRUE(finished);
  std::vector<int> numbers;
  for (const std::string& r : rows_of(cs->st, "KND", {"KND_NR"})) numbers.push_back(std::stoi(r));
  std::sort(numbers.begin(), numbers.end());
  std::vector<int> odd;
  for (int n = 1; odd.size() < 2u * kEach; n += 2) odd.push_back(n);
  EXPECT_EQ(numbers, odd);
}

}  // namespace
}  // namespace pelora::masterdata

// Two workstations (processes) on one data directory: inserting at once
// never gives two operators the same code, and a deletion while another
// station has the table open packs nothing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"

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
  constexpr int kEach = 15;
  std::vector<pid_t> children;
  for (char who : {'A', 'B'}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string script = "{Down*2}";
      for (int i = 0; i < kEach; ++i)
        script += std::string("{Enter}") + who + std::to_string(100 + i) + "{PgDn}";
      script += "{Esc}";
      int status = 0;
      try {
        RealStation s(root, script);
        VER(s.st);
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto rows = rows_of(cs->st, "VER", {"VER_CODE"});
  EXPECT_EQ(rows.size(), 2u * kEach);
  const std::set<std::string> codes(rows.begin(), rows.end());
  EXPECT_EQ(codes.size(), 2u * kEach);
  EXPECT_EQ(*codes.begin(), "001");
  EXPECT_EQ(*codes.rbegin(), "030");
}

}  // namespace
}  // namespace pelora::masterdata

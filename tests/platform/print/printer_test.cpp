/*
 * Sends a spool file to a printer target, either appended to a file path or fed to a command's
 * standard input, once per copy. When more than one copy is asked for, a 5000 ms pause follows
 * each copy. Pauses go through the virtual clock unless CopyOptions supplies its own pause
 * function, which the tests use to count pauses without waiting.
 */
#include "platform/print/printer.h"

#include <gtest/gtest.h>

#include "platform/print/drop_files.h"
#include "support/temp_dir.h"

namespace pelora::print {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  // Each test gets a fresh spool and a fresh clock starting at 0.
  void SetUp() override { ASSERT_TRUE(write_file_atomically(spool_, kDoc).ok()); }

  std::string read(const std::filesystem::path& p) {
    std::string s;
    EXPECT_TRUE(read_file_bytes(p, s).ok());
    return s;
  }

  static constexpr std::string_view kDoc = "\x1b@Rechnung\r\n\xc4\xc4\f";
  testing::TempDir dir_;
  std::filesystem::path spool_ = dir_ / "TMPT_3.TXT";
  sys::VirtualClock clock_;
};

TEST_F(PrinterTest, ThreeCopiesToAPathWithAPauseAfterEach) {
  PrinterTarget target;
  target.path = dir_ / "LPT1.PRN";
  CopyOptions opts;
  opts.copies = 3;
  ASSERT_TRUE(print_copies(spool_, target, opts, clock_).ok());
  EXPECT_EQ(read(target.path), std::string(kDoc) + std::string(kDoc) + std::string(kDoc));
  // Three copies pause three times: 3 × 5000 = 15000 ms.
  EXPECT_EQ(clock_.monotonic_ms(), 15000);

  // A single copy does not pause; the dispatcher's own pause replaces the clock's.
  opts.copies = 1;
  ASSERT_TRUE(print_copies(spool_, target, opts, clock_).ok());
  EXPECT_EQ(clock_.monotonic_ms(), 15000);
  std::vector<std::int64_t> pauses;
  opts.copies = 2;
  opts.pause = [&](std::int64_t ms) { pauses.push_back(ms); };
  ASSERT_TRUE(print_copies(spool_, target, opts, clock_).ok());
  EXPECT_EQ(pauses, (std::vector<std::int64_t>{5000, 5000}));
  // The path is appended to, not replaced: 3 + 1 + 2 copies leave six documents.
  EXPECT_EQ(read(target.path).size(), 6 * kDoc.size());
}

TEST_F(PrinterTest, CommandGetsTheSpoolOnItsInput) {
  const auto out = dir_ / "printed";
  PrinterTarget target;
  // tee -a appends its input to the file, so two copies show up twice.
  target.command = {"tee", "-a", out.string()};
  CopyOptions opts;
  opts.copies = 2;
  ASSERT_TRUE(print_copies(spool_, target, opts, clock_).ok());
  EXPECT_EQ(read(out), std::string(kDoc) + std::string(kDoc));
}

TEST_F(PrinterTest, FailuresAreReported) {
  CopyOptions opts;
  EXPECT_EQ(print_copies(spool_, PrinterTarget{}, opts, clock_).error, "no printer configured");

  PrinterTarget target;
  target.command = {"cat", (dir_ / "no-such-queue").string()};
  Result r = print_copies(spool_, target, opts, clock_);
  // A command's non-zero exit is reported with its code and its stderr text.
  EXPECT_NE(r.error.find("ended with code 1"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("No such file"), std::string::npos) << r.error;

  target.command = {"pelora-no-such-print-program"};
  opts.copies = 2;
  r = print_copies(spool_, target, opts, clock_);
  EXPECT_NE(r.error.find("copy 1"), std::string::npos) << r.error;
  // A program that cannot start fails at copy 1 and stops before any pause, so the clock stays at
  // 0.
  EXPECT_EQ(clock_.monotonic_ms(), 0);

  target = PrinterTarget{};
  target.path = dir_ / "no-dir" / "LPT1";
  EXPECT_FALSE(print_copies(spool_, target, opts, clock_).ok());
  target.path = dir_ / "LPT1";
  EXPECT_FALSE(print_copies(dir_ / "missing.txt", target, opts, clock_).ok());
}

}  // namespace
}  // namespace pelora::print

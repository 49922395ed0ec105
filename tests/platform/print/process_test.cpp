/*
 * Runs a program from an argument vector without a shell and captures its output and error streams
 * up to a limit. It reports whether the program started, its exit status, or the signal that ended
 * it. The child's input is a given file or else empty, and find_program tells whether a name can
 * be found to run.
 */
#include "platform/sys/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "support/temp_dir.h"

namespace pelora::sys {
namespace {

ProcessResult run(std::vector<std::string> argv, ProcessOptions opts = {}) {
  return run_process(argv, opts);
}

TEST(Process, ExitStatusAndCapturedStreams) {
  ProcessResult r = run({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.stdout_text, "out\n");
  EXPECT_EQ(r.stderr_text, "err\n");

  r = run({"sh", "-c", "kill -TERM $$"});
  // A child ended by a signal has exit status -1, with the signal number set instead.
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.signal, SIGTERM);

  // Without a stdin file the child reads an empty input, and never blocks.
  r = run({"cat"});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.stdout_text, "");
}

TEST(Process, ArgumentsAreNeverShellSyntax) {
  // Blanks, quotes, $( ), ; and * reach the program as one untouched argument, so printf echoes
  // the text back unchanged.
  const std::string tricky = "a b \"c\" $(touch pwned); 'd' *";
  ProcessResult r = run({"printf", "%s", tricky});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.stdout_text, tricky);
}

TEST(Process, StdinFromAFileAndLimits) {
  testing::TempDir dir;
  {
    std::ofstream(dir / "in.txt", std::ios::binary) << "Zeile 1\r\nZeile \x84\f";
  }
  ProcessOptions opts;
  opts.stdin_file = dir / "in.txt";
  ProcessResult r = run({"cat"}, opts);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.stdout_text, "Zeile 1\r\nZeile \x84\f");

  opts.stdin_file = dir / "missing.txt";
  r = run({"cat"}, opts);
  // An unreadable stdin file stops the run before the child starts, and the path appears in the
  // error.
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("missing.txt"), std::string::npos);

  // A program that writes far more than is kept still runs to its end.
  ProcessOptions small;
  small.capture_limit = 1000;
  // 300000 bytes are written but only the first 1000 are kept, and the child still exits with
  // status 0.
  r = run({"head", "-c", "300000", "/dev/zero"}, small);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.stdout_text.size(), 1000u);
}

TEST(Process, MissingProgramAndLeakedDescriptors) {
  ProcessResult r = run({"pelora-no-such-program", "x"});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("pelora-no-such-program"), std::string::npos);
  EXPECT_FALSE(find_program("pelora-no-such-program"));
  EXPECT_TRUE(find_program("sh"));

  // A descriptor opened without close-on-exec stays ours.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  // The shell prints only if the parent's descriptor number is open in the child, and run_process
  // must not pass it on.
  r = run({"sh", "-c", "test -e /proc/self/fd/" + std::to_string(fd) + " && echo leaked; true"});
  ::close(fd);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.stdout_text, "");
}

}  // namespace
}  // namespace pelora::sys

#pragma once
// Running another program and waiting for it. A program is always named by
// an argument vector and started without a shell, so a value taken from data
// (a file name, a printer name) stays one argument and is never read as shell
// syntax. Used by the printer command and anything else that hands work to an
// installed program.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelora::sys {

struct ProcessOptions {
  // The child's standard input is this file; without it, /dev/null.
  std::optional<std::filesystem::path> stdin_file;
  // At most this many bytes of each captured stream are kept; the rest is
  // read and dropped, so a chatty program can neither block nor fill memory.
  std::size_t capture_limit = 64 * 1024;
};

struct ProcessResult {
  bool started = false;     // false: the program could not be run (see error)
  int exit_status = -1;     // the exit code; -1 when it ended by a signal
  int signal = 0;           // the signal that ended it, 0 otherwise
  std::string stdout_text;  // what it wrote, up to capture_limit each
  std::string stderr_text;
  std::string error;        // why it could not be started or waited for

  // Started and ended with exit code 0.
  bool ok() const { return started && exit_status == 0; }
};

// Runs argv[0] (searched in PATH when it holds no "/") with the arguments
// argv[1..], waits for it to end and returns how it ended. The child gets no
// descriptors of ours besides its three standard streams.
// REQUIRES: !argv.empty().
ProcessResult run_process(std::span<const std::string> argv, const ProcessOptions& options = {});

// The full path of `program` as run_process would find it in PATH, or
// nullopt when there is none (a name with "/" is checked as it stands).
std::optional<std::filesystem::path> find_program(const std::string& program);

}  // namespace pelora::sys

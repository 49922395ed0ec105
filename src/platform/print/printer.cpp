/*
 * Delivers a finished spool to a printer. Each copy is either appended raw to a configured path or
 * fed to a print command on its standard input. print_copies checks up front that the spool can be
 * read, and reads it once when a path is used. It then loops over the copies, stopping at the
 * first failure. When there are several copies it pauses after each, through the caller's pause
 * hook if one is given, otherwise through the clock.
 */
#include "platform/print/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/print/drop_files.h"
#include "platform/sys/process.h"
#include "platform/text/strings.h"

namespace pelora::print {

namespace {

// Appends the raw bytes to a file or device, as a printer port takes them.
Result append_raw(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Result::failure("cannot open " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried. A zero-byte write or any other error closes the
    // descriptor and fails, with errno saved before close() can overwrite it.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      return Result::failure("cannot write to " + path.string() + ": " + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    return Result::failure("cannot write to " + path.string() + ": " + std::strerror(errno));
  }
  return Result::success();
}

Result run_print_command(const std::vector<std::string>& command,
                         const std::filesystem::path& spool) {
  sys::ProcessOptions opts;
  opts.stdin_file = spool;
  const sys::ProcessResult r = sys::run_process(command, opts);
  if (!r.started) return Result::failure(r.error);
  if (r.exit_status == 0) return Result::success();
  std::string why = r.signal != 0 ? "ended by signal " + std::to_string(r.signal)
                                  : "ended with code " + std::to_string(r.exit_status);
  const std::string_view msg = text::alltrim(r.stderr_text);
  std::string out = command.front() + " " + why;
  if (!msg.empty()) {
    // Only the first line of the command's trimmed error output goes into the message, after the
    // exit code or signal.
    std::string line(msg.substr(0, msg.find('\n')));
    out += ": " + line;
  }
  return Result::failure(out);
}

}  // namespace

std::optional<std::vector<std::string>> default_print_command() {
  if (!sys::find_program("lp")) return std::nullopt;
  return std::vector<std::string>{"lp", "-o", "raw"};
}

Result print_copies(const std::filesystem::path& spool, const PrinterTarget& target,
                    const CopyOptions& options, sys::Clock& clock) {
  if (target.path.empty() && target.command.empty()) {
    return Result::failure("no printer configured");
  }
  std::string bytes;
  if (!target.path.empty()) {
    if (Result r = read_file_bytes(spool, bytes); !r.ok()) return r;
  } else if (::access(spool.c_str(), R_OK) != 0) {
    return Result::failure("cannot read " + spool.string() + ": " + std::strerror(errno));
  }
  for (int copy = 1; copy <= options.copies; ++copy) {
    Result r = target.path.empty() ? run_print_command(target.command, spool)
                                   : append_raw(target.path, bytes);
    if (!r.ok()) {
      if (options.copies > 1) r.error = "copy " + std::to_string(copy) + ": " + r.error;
      return r;
    }
    // With several copies the pause also follows the last copy, since it runs after every
    // successful copy.
    if (options.copies > 1) {
      if (options.pause) {
        options.pause(options.pause_ms);
      } else {
        clock.sleep_ms(options.pause_ms);
      }
    }
  }
  return Result::success();
}

}  // namespace pelora::print

#pragma once
// Sending a finished spool file to the printer: N copies, each followed by a
// pause when there is more than one, either written raw to a file or device
// path (the station's printer path) or fed to the installation's print
// command (an argument vector run without a shell, the spool on its standard
// input).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/result.h"
#include "platform/sys/clock.h"

namespace pelora::print {

struct PrinterTarget {
  // A file or device the raw bytes are appended to (created if missing).
  // When set, the command is not used.
  std::filesystem::path path;
  // The print command, e.g. {"lp", "-d", "office", "-o", "raw"}; it gets the
  // spool on its standard input. Empty with no path: no printer configured.
  std::vector<std::string> command;
};

// "lp -o raw" when an "lp" program is installed, else nullopt.
std::optional<std::vector<std::string>> default_print_command();

struct CopyOptions {
  int copies = 1;                        // nothing is printed for < 1
  std::int64_t pause_ms = 5000;          // after each copy when copies > 1
  // Waits between copies; the dispatcher passes a key wait that a key
  // shortens. Without it the clock sleeps.
  std::function<void(std::int64_t ms)> pause;
};

// Prints `spool` `options.copies` times to `target`. Stops at the first
// failed copy; the error says which copy and why (the command's own message
// included). Error when neither a path nor a command is configured.
Result print_copies(const std::filesystem::path& spool, const PrinterTarget& target,
                    const CopyOptions& options, sys::Clock& clock);

}  // namespace pelora::print

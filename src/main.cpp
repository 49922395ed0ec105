// The program entry: finds the program root ("--root DIR", else the
// PELORA_ROOT variable, else "PELORA" in the current directory), takes over
// the terminal, builds the workstation and runs it.
//
// "--key-test" shows the name of every key pressed instead (Esc ends), to
// check what a terminal delivers for function keys with modifiers.
// "--settings [NAME VALUE]" lists the company settings or changes one
// (office/settings_tool.h).

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/assembly.h"
#include "core/boundary.h"
#include "core/first_run.h"
#include "core/station.h"
#include "office/session.h"
#include "office/settings_tool.h"
#include "platform/console/console.h"
#include "platform/console/frame.h"
#include "platform/console/headless_backend.h"
#include "platform/console/terminal_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/text/cp850.h"

namespace {

struct Args {
  bool ok = true;
  bool key_test = false;
  bool settings = false;
  std::vector<std::string> settings_args;  // what follows "--settings"
  int root_argc = 0;                       // the arguments before it
};

Args parse_args(int argc, char** argv) {
  Args a;
  a.root_argc = argc;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      ++i;
    } else if (arg.starts_with("--root=")) {
    } else if (arg == "--key-test") {
      a.key_test = true;
    } else if (arg == "--settings") {
      a.settings = true;
      a.root_argc = i;
      for (++i; i < argc; ++i) a.settings_args.emplace_back(argv[i]);
    } else {
      std::fprintf(stderr, "usage: %s [--root DIR] [--settings [NAME VALUE]]\n", argv[0]);
      a.ok = false;
    }
  }
  return a;
}

// The supervisor code from the terminal, not echoed (from a pipe: one line).
std::optional<std::string> read_code_quietly() {
  std::fprintf(stderr, "Supervisor-Code: ");
  std::fflush(stderr);
  termios saved{};
  const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
  }
  if (!got) return std::nullopt;
  return line;
}

// The company-settings tool: a station without a screen (message boxes,
// should any come, are closed by the keys of its script).
int settings_tool(const std::filesystem::path& root, const std::vector<std::string>& args) {
  using namespace pelora;
  sys::SystemClock clock;
  sys::VirtualClock quiet_clock;
  console::HeadlessBackend quiet(quiet_clock, "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}");
  console::Console con(quiet, quiet_clock);
  core::Station station(con, clock, root);
  // Every subsystem's settings, listed and changed by name.
  const core::Registry reg = app::program_registry();
  station.settings.declare(reg.settings());
  core::share_files_with_group();  // a settings table made now is the office's
  return office::settings_tool(station, args, office::SettingsToolIo{std::cout, std::cerr, read_code_quietly});
}

void key_test(pelora::console::Console& con) {
  using namespace pelora;
  con.set_colour("W+/B,N/W,W/N,,N/W");
  const console::Attr attr = con.colours().standard();
  console::draw_main_frame(con, attr);
  con.write(1, 37, "PELORA", attr);
  con.write(23, 2, "[Esc]:Ende", attr);
  for (;;) {
    const int k = con.wait_key();
    if (k == console::key::kEsc) return;
    con.fill(3, 1, 3, console::kCols - 2, ' ', attr);
    con.write(3, 2, text::utf8_to_cp850("Taste: " + console::key::key_name(k)), attr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pelora;
  const Args args = parse_args(argc, argv);
  if (!args.ok) return 2;
  const sys::PathResult root = sys::resolve_program_root(args.root_argc, argv);
  if (!root.ok()) {
    std::fprintf(stderr, "pelora: %s\n", root.error.c_str());
    return 2;
  }
  try {
    if (args.settings) return settings_tool(root.path, args.settings_args);
    sys::SystemClock clock;
    console::TerminalBackend terminal;
    console::Console con(terminal, clock);
    if (args.key_test) {
      key_test(con);
      return 0;
    }
    core::Station station(con, clock, root.path);
    try {
      app::assemble(station);
      return office::PELORA(station);
    } catch (const std::exception& e) {
      // On the screen in the program's words, and in its log.
      core::report_last_fault(station, "PELORA", e);
      return 1;
    }
  } catch (const std::exception& e) {
    // Before there is a screen to say it on (the terminal refused).
    std::fprintf(stderr, "pelora: Programm beendet: %s\n", e.what());
    return 1;
  }
}

// The program entry: finds the program root ("--root DIR", else the
// PELORA_ROOT variable, else "PELORA" in the current directory), takes over
// the terminal, builds the workstation and runs it.
//
// "--key-test" shows the name of every key pressed instead (Esc ends), to
// check what a terminal delivers for function keys with modifiers.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/assembly.h"
#include "core/startup.h"
#include "core/station.h"
#include "platform/console/console.h"
#include "platform/console/frame.h"
#include "platform/console/terminal_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/text/cp850.h"

namespace {

struct Args {
  bool ok = true;
  bool key_test = false;
};

Args parse_args(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      ++i;
    } else if (arg.starts_with("--root=")) {
    } else if (arg == "--key-test") {
      a.key_test = true;
    } else {
      std::fprintf(stderr, "usage: %s [--root DIR]\n", argv[0]);
      a.ok = false;
    }
  }
  return a;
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
  const sys::PathResult root = sys::resolve_program_root(argc, argv);
  if (!root.ok()) {
    std::fprintf(stderr, "pelora: %s\n", root.error.c_str());
    return 2;
  }
  try {
    sys::SystemClock clock;
    console::TerminalBackend terminal;
    console::Console con(terminal, clock);
    if (args.key_test) {
      key_test(con);
      return 0;
    }
    core::Station station(con, clock, root.path);
    app::assemble(station);
    return core::PELORA(station);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelora: %s\n", e.what());
    return 1;
  }
}

// A small program that shows the widgets in a real terminal, for the tmux
// test: a menu bar on row 1, a form, a browse grid over a list and the text
// viewer. "Ende" (or Esc on the bar) leaves.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/frame.h"
#include "platform/console/terminal_backend.h"
#include "platform/sys/clock.h"
#include "platform/text/date.h"
#include "platform/text/number.h"
#include "platform/ui/browse.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace {

using namespace pelora;

void form_screen(console::Console& con, std::string& name, double& amount, text::Date& date) {
  // Rows 5 to 21 are cleared before and after, so the form and its result line stay inside the
  // frame and off the menu bar on row 1.
  con.clear(5, 1, 21, 78);
  ui::Form form(con);
  form.say(6, 4, "Name ......:");
  form.get(6, 17, name, "@!");
  form.say(7, 4, "Betrag ....:");
  form.get(7, 17, amount, "99999.99");
  form.say(8, 4, "Datum .....:");
  form.get(8, 17, date, "@D");
  const ui::ReadResult r = form.read();
  con.clear(5, 1, 21, 78);
  // The amount is written 8 wide with 2 decimals, so the result line stays the same width; Esc
  // leaves only "Abgebrochen".
  con.write(10, 4, r.escaped ? std::string("Abgebrochen") : "Gespeichert: " + name + " " + text::str(amount, 8, 2) + " " + text::to_dtoc(date));
}

void list_screen(console::Console& con) {
  std::vector<std::string> rows;
  // str pads the number to two places, so the rows read "Zeile  1" up to "Zeile 50".
  for (int i = 1; i <= 50; ++i) rows.push_back("Zeile " + text::str(i, 2, 0));
  // The source gets only the row count; index() then gives the current row for the column routines
  // below.
  ui::ListSource source([&] { return rows.size(); });
  con.clear(5, 1, 21, 78);
  ui::Browse grid(con, source, 5, 2, 21, 40,
                  {ui::BrowseColumn::of("NR", [&](expr::Value& v) { v = static_cast<double>(source.index() + 1); }, "999"),
                   ui::BrowseColumn::of("TEXT", [&](expr::Value& v) { v = rows[source.index()]; })});
  // Keys the grid does not use arrive in the exception mode; Esc and Enter end the grid, and all
  // else lets it go on.
  grid.run([&](ui::Browse&, int mode, int) {
    if (mode != ui::Browse::kException) return ui::Browse::kContinue;
    const int k = con.last_key();
    return k == console::key::kEsc || k == console::key::kEnter ? ui::Browse::kAbort : ui::Browse::kContinue;
  });
  con.clear(5, 1, 21, 78);
  // After the grid ends, index() is still on the row chosen, which is written back as the result.
  con.write(10, 4, "Gewaehlt: " + rows[source.index()]);
}

void run() {
  sys::SystemClock clock;
  console::TerminalBackend terminal;
  console::Console con(terminal, clock);
  con.set_colour("W+/B,N/W,W/N,,N/W");
  console::draw_main_frame(con, con.colours().standard());
  std::string name(20, ' ');
  double amount = 0;
  text::Date date;
  // choice lives across the passes, so the bar opens again on the item chosen last.
  int choice = 1;
  for (;;) {
    ui::Menu bar(con);
    bar.item(1, 2, "FORMULAR", "Eingabe mit Bildern");
    bar.item(1, 12, "LISTE", "Liste mit Spalten");
    bar.item(1, 19, "ENDE", "Programm-Ausgang");
    choice = bar.run(choice);
    // 0 is Esc on the bar and 3 is "ENDE"; either ends the program.
    if (choice == 0 || choice == 3) return;
    if (choice == 1) form_screen(con, name, amount, date);
    if (choice == 2) list_screen(con);
  }
}

}  // namespace

int main() {
  // Any exception from the terminal or the widgets ends the program with its message on stderr and
  // exit code 1.
  try {
    run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ui_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}

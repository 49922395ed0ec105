/*
 * Draws three pop-up tools over the current screen, each saving the cursor, colours and screen
 * region it covers first and putting them back on the way out. The calendar redraws a month on
 * every key, with arrow keys moving by month or year. The calculator loops between asking for an
 * operator and a number, folding each pair into a running result through calculator_step. The
 * information box lists system lines and, on Ctrl+Enter, opens the raw table browser. That browser
 * is gated by the supervisor right and code, opens a typed table exclusively with its catalogue
 * indexes, and can pack it.
 */
#include "office/desk_tools.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/permissions.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "platform/console/colour.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/sys/files.h"
#include "platform/text/date.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/table_browser.h"

namespace pelora::office {

using namespace core;
namespace {

namespace key = console::key;
namespace fs = std::filesystem;

// Cuts to `width`, then fills with blanks: pad("Mai", 9) gives "Mai" plus six blanks, which
// overwrites all of a longer name shown before, such as "September".
std::string pad(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// ---- Calendar ---------------------------------------------------------------------------

constexpr int kCalTop = 4, kCalLeft = 54, kCalBottom = 17, kCalRight = 77;

void draw_month(Station& st, int year, int month) {
  console::Console& c = st.console;
  // Clears the six day rows 9 to 14 first, since a month can need fewer rows than the one drawn
  // before: a 31-day month starting on a Sunday reaches row 14, while others end earlier.
  c.clear(9, 55, 14, 76);
  c.write(5, 57, pad(calendar_month_name(month), 9));
  c.write(5, 71, text::transform(static_cast<double>(year), "9999"));
  const text::Date today = st.today();
  const console::Attr mark = *console::parse_colour_string("R*/W").slot[0];
  for (const CalendarDay& d : month_layout(year, month)) {
    const std::string digits = text::padl(std::to_string(d.day), 2, '0');
    // Only the shown month of the current year marks today's day in the colour parsed above.
    const bool is_today = today.year() == year && today.month() == month && today.day() == d.day;
    if (is_today)
      c.write(d.row, d.col, digits, mark);
    else
      c.write(d.row, d.col, digits);
  }
  // The time is written only when the month is drawn, so it changes only after a key.
  const sys::LocalTime now = st.clock.local_now();
  c.write(16, 64, text::padl(std::to_string(now.hour), 2, '0') + ":" + text::padl(std::to_string(now.minute), 2, '0'));
  c.flush();
}

// ---- System information ----------------------------------------------------------------

constexpr Text3 kInfoTitle{"       S Y S T E M I N F O R M A T I O N E N         ",
                           "        S Y S T E M I N F O R M A T I E S            "};
constexpr Text3 kInfoOs{"  Betriebssystem .:", "  Besturingssyst. :"};
constexpr Text3 kInfoPc{"  Netzwerk/PC Name:", "  Netwerk/PC Naam :"};
constexpr Text3 kInfoFax{"  PELORA-Fax .....:", "  PELORA-Fax .....:"};
constexpr Text3 kInfoOnline{"  PELORA-Online ..:", "  PELORA-Online ..:"};
constexpr Text3 kInfoVersion{"  PELORA-Version .:", "  PELORA-Versie ..:"};
constexpr Text3 kNotInstalled{"Nicht installiert", "Niet geinstalleerd"};
constexpr Text3 kInstalled{"Installiert", "Geinstalleerd"};
constexpr Text3 kPackQuestion{"Markierte Datensaetze entfernen (J/N) ? :",
                              "Gemarkeerde gegevens worden verwijderd (J/N) ? :"};

// The data directory's table file of a plain name; nullopt when there is
// no such regular file right inside the data directory.
std::optional<fs::path> table_file(const Station& st, const std::string& name) {
  std::error_code ec;
  // The data directory is resolved first, so that the checked file is the one the name joins onto.
  const fs::path dir = fs::canonical(st.data_dir(), ec);
  if (ec) return std::nullopt;
  const fs::path file = dir / (name + ".DBF");
  // A link could lead out of the data directory: only a plain file counts.
  const fs::file_status s = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(s)) return std::nullopt;
  return file;
}

// The index files the catalogue gives a table of this base name, as far as
// they exist: an edit in the browser then keeps them in step instead of
// leaving them stale.
std::vector<fs::path> catalogue_indexes(const Station& st, const std::string& base) {
  std::vector<fs::path> out;
  const TableDef* t = table_of_file(base);
  if (t == nullptr) return out;
  NameArgs args = name_args(st);
  // A base name ending in four digits, such as one ending in 2023, passes that year to the index
  // names.
  if (base.size() >= 4) {
    const std::string_view tail = std::string_view(base).substr(base.size() - 4);
    bool digits = true;
    for (char ch : tail) digits = digits && std::isdigit(static_cast<unsigned char>(ch)) != 0;
    if (digits) args.year = std::stoi(std::string(tail));
  }
  for (const IndexDef& ix : t->indexes) {
    std::optional<std::string> name;
    // An index kept in the table's own file is named after the actual base, so each year's table
    // gets its own index file; other indexes go through index_file_name, and a nullopt there is
    // skipped.
    if (ix.file == t->file)
      name = base + ".NTX";
    else
      name = index_file_name(ix, args);
    if (!name) continue;
    const fs::path p = st.data_dir() / *name;
    if (sys::file_exists(p)) out.push_back(p);
  }
  return out;
}

}  // namespace

int days_in_month(int year, int month) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    // Century years are leap years only when divisible by 400: 1900 gives 28, 2000 gives 29.
    case 2: return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default: return 31;
  }
}

std::vector<CalendarDay> month_layout(int year, int month) {
  std::vector<CalendarDay> out;
  const std::optional<text::Date> first = text::Date::from_ymd(year, month, 1);
  // An invalid year or month gives an empty layout, so the calendar shows no days.
  if (!first) return out;
  // dow(): 1 Sunday ... 7 Saturday; the calendar's weeks start on Monday.
  const int start = (first->dow() + 5) % 7;
  const int n = days_in_month(year, month);
  for (int d = 1; d <= n; ++d) {
    const int pos = start + d - 1;
    // With start 6, day 10 has pos 15, which places it on row 11 in column 59.
    out.push_back({9 + pos / 7, 56 + 3 * (pos % 7), d});
  }
  return out;
}

std::string_view calendar_month_name(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "Januar", "Februar", "Maerz", "April", "Mai", "Juni", "July", "August", "September", "Oktober",
      "November", "Dezember"};
  // A month outside 1 to 12 gets an empty name.
  return month >= 1 && month <= 12 ? kNames[static_cast<std::size_t>(month - 1)] : std::string_view();
}

void KALENDER(Station& st) {
  console::Console& c = st.console;
  KB(st);
  const console::CursorState cursor = c.cursor();
  const console::Colours colours = c.colours();
  const console::SavedRegion saved = c.save(kCalTop, kCalLeft, 18, 78);
  BSX(st, kCalTop, kCalLeft, kCalBottom, kCalRight);
  FARBE(st, Colour::Viewer);
  c.set_cursor_shape(console::CursorShape::hidden);
  c.box(kCalTop, kCalLeft, kCalBottom, kCalRight, console::Line::single, c.colours().standard(), true);
  const std::string dashes(22, '-');
  c.write(6, 55, dashes);
  c.write(7, 55, " Mo Di Mi Do Fr Sa So ");
  c.write(8, 55, dashes);
  c.write(15, 55, dashes);
  const text::Date today = st.today();
  int year = today.year(), month = today.month();
  // Left and Right change the year, while Up and Down change the month and carry over the year: Up
  // from January 2024 shows December 2023. Any other key only redraws the month.
  for (;;) {
    draw_month(st, year, month);
    const int k = c.wait_key();
    if (k == key::kEsc) break;
    if (k == key::kLeft) --year;
    if (k == key::kRight) ++year;
    if (k == key::kUp && --month < 1) {
      month = 12;
      --year;
    }
    if (k == key::kDown && ++month > 12) {
      month = 1;
      ++year;
    }
  }
  KB(st);
  c.set_colours(colours);
  c.restore(saved);
  c.set_cursor(cursor);
  c.flush();
}

// The first step takes the number as the result. "C" ignores the number. Traced: 12 gives 12; "/"
// with 0 keeps 12; "*" with 2 gives 24; "C" with 5 gives 0.
double calculator_step(double result, char op, double number) {
  switch (op) {
    case ' ': return number;
    case '+': return result + number;
    case '-': return result - number;
    case '*': return result * number;
    case '/': return number > 0 ? result / number : result;
    case 'C': return 0;
    default: return result;
  }
}

void RECHNER(Station& st) {
  console::Console& c = st.console;
  const console::CursorState cursor = c.cursor();
  const console::Colours colours = c.colours();
  const console::SavedRegion saved = c.save(4, 54, 17, 74);
  BSX(st, 4, 54, 16, 73);
  FARBE(st, Colour::Viewer);
  c.set_cursor_shape(console::CursorShape::hidden);
  c.box(4, 54, 16, 73, console::Line::single, c.colours().standard(), true);
  const std::string dashes(18, '-');
  c.write(6, 55, dashes);
  c.write(8, 55, dashes);
  c.write(9, 55, " 1   2   3 | +  - ");
  c.write(10, 55, "           |      ");
  c.write(11, 55, " 4   5   6 | *  / ");
  c.write(12, 55, "           |      ");
  c.write(13, 55, " 7   8   9 |      ");
  c.write(14, 55, "           | C    ");
  c.write(15, 55, " 0   .     |      ");
  constexpr std::string_view kPicture = "9999999999.99";
  double result = 0, number = 0;
  char op = ' ';
  // No operator is asked before the first number, which keeps op at blank for calculator_step.
  bool first = true;
  for (;;) {
    const console::Colours form_colours = c.colours();
    FARBE(st, Colour::Message);
    c.write(5, 59, text::transform(result, kPicture));
    c.set_colours(form_colours);
    if (!first) {
      std::string typed = " ";
      for (;;) {
        ui::Form f(c);
        // Only the five operators pass the field's check, so typed holds one of them when the loop
        // ends.
        f.get(7, 56, typed, "!").valid([&typed] {
          return typed == "+" || typed == "-" || typed == "*" || typed == "/" || typed == "C";
        });
        // Esc has no effect on the operator: it is asked again.
        if (!f.read().escaped) break;
      }
      op = typed[0];
    }
    ui::Form f(c);
    f.get(7, 59, number, kPicture);
    // Esc on the number field is the only way out of the calculator.
    if (f.read().escaped) break;
    result = calculator_step(result, op, number);
    // The number is reset so that the next form starts at zero rather than at the last entry.
    number = 0;
    first = false;
    // Clears the operator and number row before the next round.
    c.clear(7, 56, 7, 72);
  }
  c.set_colours(colours);
  c.restore(saved);
  KB(st);
  c.set_cursor(cursor);
  c.flush();
}

std::vector<InfoLine> info_lines(const Station& st) {
  const std::string& lang = st.g.P_LANG;
  auto say = [&lang](const Text3& t) { return std::string(in_language(lang, t)); };
  std::string version;
  // The version stays empty when the program file has no date.
  if (const std::optional<text::Date> d = program_file_date(st)) version = text::to_dtoc(*d) + " / 64 Bit";
  // Fax counts as installed when P_FAXM, trimmed, is neither empty nor "0".
  const bool fax = !text::alltrim(st.g.P_FAXM).empty() && text::alltrim(st.g.P_FAXM) != "0";
  return {{say(kInfoOs), pad(sys::os_name(), 32)},
          {say(kInfoPc), sys::computer_name()},
          {say(kInfoFax), say(fax ? kInstalled : kNotInstalled)},
          {say(kInfoOnline), say(kInstalled)},
          {say(kInfoVersion), version}};
}

void INFO(Station& st) {
  console::Console& c = st.console;
  TON(st, Tone::Saved);
  FARBE(st, Colour::ListBox);
  c.box(6, 11, 16, 65, console::Line::single, c.colours().standard(), true);
  c.write(7, 12, st.say(kInfoTitle));
  c.write(8, 12, std::string(53, '-'));
  const std::vector<InfoLine> lines = info_lines(st);
  // Labels and values are drawn in different colours, labels from column 12 and values from column
  // 32, starting on row 11.
  for (std::size_t i = 0; i < lines.size(); ++i) c.write(11 + static_cast<int>(i), 12, lines[i].label);
  FARBE(st, Colour::PopupMenu);
  for (std::size_t i = 0; i < lines.size(); ++i) c.write(11 + static_cast<int>(i), 32, lines[i].value);
  c.flush();
  const int k = c.wait_key();
  FARBE(st, Colour::Base);
  // Any key closes the box; only Ctrl+Enter goes on to the browser, after the box is cleared.
  c.clear(6, 1, 21, 78);
  if (k == key::kCtrlEnter) raw_table_browser(st);
}

bool plain_table_name(std::string_view name) {
  // Path characters fail here, so a typed "..\X" or "A/B" never reaches the file lookup.
  if (name.empty() || name.size() > 8) return false;
  for (char ch : name)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
      return false;
  return true;
}

bool masked_field(std::string_view f) {
  const std::string n = text::upper(text::alltrim(f));
  // The name is trimmed and uppercased first, so " m_pass" is masked. "PW_HASH" is masked, but a
  // field named just "_HASH" is not, since its size is 5.
  return n == "BC" || n == "SVC" || n == "M_PASS" || (n.size() > 5 && n.ends_with("_HASH"));
}

void raw_table_browser(Station& st) {
  // Every field of every table can be changed here, rights and codes
  // included: only a supervisor who gives the supervisor code gets in.
  if (!may(st, Right::Supervisor) || !SV_CODE(st)) return;
  for (;;) {
    FARBE(st, Colour::SearchBox);
    const expr::Value answer = FRAGE(st, "DBF:", expr::Value(std::string(8, ' ')), "!!!!!!!!");
    // Esc or an answer that is not text ends the browser.
    if (st.console.last_key() == key::kEsc || !answer.is_text()) break;
    const std::string name = text::upper(text::alltrim(answer.text()));
    // A bad name or one without a plain table file ends the browser instead of asking again.
    if (!plain_table_name(name)) break;
    const std::optional<fs::path> file = table_file(st, name);
    if (!file) break;
    // The table is opened exclusively in area 0. On a refusal the reason is shown, everything is
    // closed and the name is asked again.
    const db::OpenResult r = st.use(0, name, db::OpenMode::Exclusive);
    if (r.status != db::OpenStatus::Ok) {
      NF(st, r);
      st.areas.close_all();
      continue;
    }
    db::WorkArea& a = st.areas.current();
    // The catalogue indexes are attached so that edits made in the browser update them.
    for (const fs::path& ix : catalogue_indexes(st, name)) a.add_index(ix);
    a.set_order(0);
    a.go_top();
    ui::TableBrowserOptions options;
    options.masked = [](std::string_view field) { return masked_field(field); };
    ui::browse_table(st.console, a, 5, 1, 21, 78, options);
    // The pack runs only on a yes and is followed by a durable commit.
    if (ask_yes_no(st, st.say(kPackQuestion))) {
      a.pack();
      db::durable_commit(st.areas);
    }
    // Each table is closed before the next name is asked for.
    st.areas.close_all();
  }
  // Also closes areas when the loop ends by a break.
  st.areas.close_all();
}

}  // namespace pelora::office

/*
 * Runs the program's main bar and its sub-menus. run_main_menu binds the hot keys, draws the frame
 * and then loops over the bar, and every choice reaches an entry function through Run::call, which
 * resets the work areas before and after it. Each sub-menu is a table of texts and actions driven
 * by core::menu_loop. The booking menu is a vertical pop-up whose position picks the arguments
 * passed to BCH. The hot keys are unbound by a scope guard however run_main_menu is left.
 */
#include "app/main_menu.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/hot_keys.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/online_switch.h"
#include "core/startup.h"
#include "core/stop_file.h"
#include "core/toolkit.h"
#include "platform/console/frame.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/menu.h"

namespace pelora::app {
namespace {

namespace key = console::key;

// ---- The main bar ----------------------------------------------------------------

enum MainEntry {
  // Starts at 1 because bar.run gives the 1-based position of the chosen item, and 0 when nothing
  // is chosen. The values must follow the order of kMainBar.
  kKontakte = 1,
  kKontingente,
  kPreise,
  kBuchung,
  kPaslist,
  kBchhalt,
  kExtras,
  kEnde,
  kInfo,
  kOption,
  kDate,
};

// col is the screen column of the item on kBarRow.
struct BarEntry {
  int col;
  std::string_view text;  // empty: the date item
  std::string_view message;
};

// Item n of this table comes back from bar.run as n. For example, "ENDE" is the eighth item, so it
// returns kEnde = 8. Inserting or moving a row here also shifts MainEntry.
constexpr BarEntry kMainBar[] = {
    {1, "KONTAKTE", "Adressen von Agenturen, Veranstalter, Kunden etc."},
    {10, "KONTINGENTE", "Flugdaten und Platzangebot der Fluege"},
    {22, "PREISE", "Flug- und Hotelpreise"},
    {29, "BUCHUNG", "Buchungen fuer Charter- und Pauschal-Fluege"},
    {37, "PASLIST", "Passagierlisten, Rechnungen, Abrechnungen etc."},
    {45, "BCHHALT.", "Buchaltung (Kassen)"},
    {54, "EXTRAS", "Texteditor, Benutzercode, Einstellungen, Reorganisation der Daten etc."},
    {61, "ENDE", "Programm-Ausgang"},
    {66, "*", "Speicherplatz, OS Version"},
    {67, " ", "Buchungen mit Option"},
    {68, "", "Kalender und Uhr"},
};

constexpr int kBarRow = 1;
constexpr int kSubRow = 3, kSubCol = 2;

// ---- What the menus call -----------------------------------------------------------

struct Run {
  core::Station& st;
  const Entries& entries;
  core::BusinessVariant variant;

  // Entry functions start with every table closed and area::kMain selected, and
  // what they leave open is closed when they return: a sub-menu shows no
  // table, and the hot keys below it (Alt+F10 wants an empty current area)
  // must not find one.
  void call(std::string_view name, const EntryArgs& args = {}) const {
    st.areas.close_all();
    st.areas.select(core::area::kMain);
    entries.call(st, name, args);
    st.areas.close_all();
    st.areas.select(core::area::kMain);
  }
  void warn(const core::Text3& t) const { core::WARN(st, st.say(t)); }
};

using Action = void (*)(const Run&);

struct SubItem {
  std::string_view text;
  Action action;
};

// Shared by the KONTINGENTE and PREISE sub-menus, so both give the same refusal outside the
// tour-operator variant.
void hotel_prices(const Run& r) {
  if (r.variant.is_tour_operator())
    r.call("HTL_KP");
  else
    r.warn(menu_text::kOnlyOperatorHotel);
}

// Every name called from these tables must be in kEntryNames, or Entries::call throws
// std::invalid_argument from its slot look-up, which happens before the error boundary.
const std::vector<SubItem> kKontakteItems = {
    {"Agenturen", [](const Run& r) { r.call(r.variant.is_agency() ? "AGT_E" : "AGT"); }},
    {"Veranstalter", [](const Run& r) { r.call("VER"); }},
    {"Flugges.", [](const Run& r) { r.call("FLGGES"); }},
    {"Hotels", [](const Run& r) { r.call("HTL"); }},
    {"Kunden", [](const Run& r) { r.call("KND"); }},
    {"Privat", [](const Run& r) { r.call("ADR"); }},
    {"Flughaefen", [](const Run& r) { r.call("FLGHAFEN"); }},
    {"Agt.(Inc.)",
     [](const Run& r) {
       if (r.variant.is_agency())
         r.warn(menu_text::kOnlyBrokerOperator);
       else
         r.call("AGT_I");
     }},
};

const std::vector<SubItem> kKontingenteItems = {
    {"Fluege (Gesamt)", [](const Run& r) { r.call("FLGKONTG"); }},
    {"Fluege (Einzeln)", [](const Run& r) { r.call("FLGKONT"); }},
    {"AGT-Kont.",
     [](const Run& r) {
       if (r.variant.is_tour_operator())
         r.call("FLGKONTA");
       else
         r.warn(menu_text::kOnlyOperator);
     }},
    {"Hotel-Kontingente/Preise", hotel_prices},
};

const std::vector<SubItem> kPreiseItems = {
    {"Flugpreise", [](const Run& r) { r.call("FLGPRS"); }},
    {"Flugtaxe", [](const Run& r) { r.call("FLGTAX"); }},
    {"Flugzuschlaege", [](const Run& r) { r.call("FLGZUS"); }},
    {"Hotel-Kontingente/Preise", hotel_prices},
};

const std::vector<SubItem> kExtrasItems = {
    {"Text",
     [](const Run& r) {
       core::CLSX(r.st);
       r.call("TXT");
     }},
    {"Fussnoten",
     [](const Run& r) {
       // The answer is trimmed before comparing, so " F " counts as "F". Any other answer,
       // including an empty one or one that is not text, leaves without calling anything.
       const expr::Value a = core::FRAGE(r.st, r.st.say(menu_text::kFootnoteQuestion), expr::Value(" "), "!");
       const std::string_view t = a.is_text() ? text::alltrim(a.text()) : std::string_view();
       if (t == "F")
         r.call("FUSSNOTE");
       else if (t == "R")
         r.call("RECH_FN");
       else if (t == "B")
         r.call("BANK_FN");
     }},
    {"Benutzer", [](const Run& r) { r.call("BC"); }},
    {"Einstellung", [](const Run& r) { r.call("EINSTELL"); }},
    {"Reorg.", [](const Run& r) { r.call("REORG"); }},
    {"Loeschliste", [](const Run& r) { r.call("STOR_LST"); }},
    {"Archiv",
     [](const Run& r) {
       // When P_B20 is not set, the item does nothing and shows no message.
       if (r.st.g.P_B20) r.call("ARCHIV");
     }},
};

// A sub-menu on row 3: starts on its first item, keeps its position while it
// repeats, and goes back to the main bar on Esc.
void sub_menu(const Run& r, const std::vector<SubItem>& items, int gap, bool clear_sub_row) {
  console::Console& con = r.st.console;
  std::vector<core::LoopItem> loop;
  for (const SubItem& i : items)
    loop.push_back({std::string(i.text), {}, [&r, &i] {
                      // Captures r and i by reference. This holds because the item tables are
                      // static and r lives until run_main_menu returns, which is longer than
                      // menu_loop.
                      i.action(r);
                      return true;
                    }});
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = kSubRow;
  layout.col = kSubCol;
  layout.gap = gap;
  core::menu_loop(r.st, layout, loop, 1, [&] {
    // Only KONTAKTE passes false: it clears rows 5 to 21 and row 23 and leaves the rows above row
    // 5 as they are, instead of calling CLSX.
    if (clear_sub_row) {
      core::CLSX(r.st);
    } else {
      con.clear(5, 1, 21, 78);
      con.clear(23, 1, 23, 78);
    }
  });
}

// ---- The booking menu ----------------------------------------------------------------

constexpr int kImportItem = 8;
const std::string kSeparator(29, '-');

void booking_menu(const Run& r) {
  core::Station& st = r.st;
  console::Console& con = st.console;
  // atoi gives 0 for a P_JAHR that is not a number, so that case always warns.
  if (std::atoi(st.g.P_JAHR.c_str()) != st.current_year()) r.warn(menu_text::kYearOutdated);
  // An Esc as the last key, such as one that closed the year warning, leaves without showing the
  // pop-up.
  if (con.last_key() == key::kEsc) return;

  int chosen = 1;
  // With direct camping booking set there is no pop-up, and chosen stays 1, which is the first BCH
  // case.
  if (!st.settings.get(kDirectCampingBooking)) {
    const bool exchange = st.settings.get(kBookingPackageExchange);
    std::vector<std::pair<std::string, std::string>> items = {
        {"Buchung [Camping]", ""},   {"Buchung [Camping Erweitert]", ""},  {kSeparator, ""},
        {"Buchung [Pauschal]", ""},  {"Buchung [Pauschal Erweitert]", ""}, {kSeparator, ""},
        {"Buchung [Hotel]", ""},     {kSeparator, ""},                     {"Buchung [Bahn]", ""},
        {kSeparator, ""},            {"Buchung [ONLINE]", ""},             {kSeparator, ""},
        {"Buchung [AMS]", ""},
    };
    if (exchange) {
      items.emplace_back(kSeparator, "");
      items.emplace_back("Buchungen [Senden/Empfangen]", "");
    }
    core::FARBE(st, core::Colour::PopupMenu);
    // The box is two rows taller when the exchange adds its separator and item.
    ui::Menu menu = ui::vertical_menu(con, ui::MenuBox{5, 29, exchange ? 21 : 19, 59, console::Line::single}, items);
    con.set_cursor_shape(console::CursorShape::hidden);
    // The switch below counts only the selectable items: Camping 1 to Bahn 6, ONLINE 7, AMS 8,
    // Senden/Empfangen 9. So kImportItem = 8 starts the menu on AMS.
    chosen = menu.run(st.settings.get(kBookingMenuStartsOnImport) ? kImportItem : 1);
    core::FARBE(st, core::Colour::Base);
    con.clear(5, 1, 21, 78);
  }

  switch (chosen) {
    case 1: r.call("BCH", {"C", "S"}); break;
    case 2: r.call("BCH", {"C", "E"}); break;
    case 3: r.call("BCH", {"P", "S"}); break;
    case 4: r.call("BCH", {"P", "E"}); break;
    case 5: r.call("BCH", {"H", "H"}); break;
    case 6: r.call("BCH", {"B", "S"}); break;
    // ONLINE is not in the entry table. It runs directly, without Run::call's area resets around
    // it.
    case 7: core::online_switch(st); break;
    case 8: r.call("BCH_AMS"); break;
    case 9: r.call("BCH_SE"); break;
    // Also covers 0 and the 9 that only the exchange menu can give.
    default: break;  // Esc
  }
}

// ---- Passes of the main bar ------------------------------------------------------------

void option_question(const Run& r) {
  if (core::ask_yes_no(r.st, r.st.say(menu_text::kOptionQuestion))) r.call("P_OPTION");
}

ui::Menu main_bar(core::Station& st) {
  ui::Menu bar(st.console);
  // Built on each pass of the loop, so a change of day shows the next time the bar is drawn.
  const std::string date = date_item_text(st.today());
  for (const BarEntry& e : kMainBar)
    bar.item(kBarRow, e.col, e.text.empty() ? date : std::string(e.text), std::string(e.message));
  return bar;
}

}  // namespace

std::string date_item_text(text::Date today) {
  // The date text, then a space, then the first two characters of core::TAG for the weekday.
  return text::to_dtoc(today) + " " + std::string(core::TAG(today.dow()).substr(0, 2));
}

// Builds a fresh entry table from program_registry on each call. The shared_ptr keeps it alive for
// the hot-key handlers.
void PELORA_X(core::Station& st) { run_main_menu(st, std::make_shared<const Entries>(standard_entries())); }

void run_main_menu(core::Station& st, std::shared_ptr<const Entries> entries) {
  console::Console& con = st.console;
  bind_hot_keys(st, entries);
  // The hot keys run with the rights of the user who is logged in; once the
  // main menu is left nobody is, and every key at the login prompt (or in
  // its pause) belongs to the code entry.
  struct Unbind {
    core::Station& st;
    ~Unbind() { unbind_hot_keys(st); }
  } unbind{st};
  // The business variant is read once here and used by every sub-menu action until the main menu
  // is left.
  const Run r{st, *entries, core::business_variant(st)};

  core::FARBE(st, core::Colour::MainFrame);
  con.clear();
  console::draw_main_frame(con, con.colours().standard());
  core::draw_status_line(st);

  // The first pass answers the option question by itself, then PASLIST.
  int choice = kOption;
  // The stuffed Enter makes the first bar.run(kOption) pick the option item without waiting for a
  // key.
  con.stuff_key(key::kEnter);

  for (;;) {
    if (core::stop_file_present(st)) {
      // Nothing but a key or the time may end the notice.
      unbind_hot_keys(st);
      core::check_stop_file(st);
    }
    core::FARBE(st, core::Colour::MainFrame);
    core::CLSX(st);
    // Each pass resets the open mode and the areas, so nothing an entry changed carries over to
    // the next one.
    st.areas.set_default_mode(db::OpenMode::Shared);
    st.areas.close_all();
    st.areas.select(core::area::kMain);
    con.set_cursor_shape(console::CursorShape::hidden);

    ui::Menu bar = main_bar(st);
    const int chosen = bar.run(choice);
    core::FARBE(st, core::Colour::Base);
    con.set_cursor_shape(console::CursorShape::hidden);
    st.areas.close_all();
    st.areas.select(core::area::kMain);

    // Esc on the bar does not leave. It moves the highlight to ENDE for the next pass, so only
    // choosing ENDE returns.
    if (chosen == 0) {
      choice = kEnde;
      continue;
    }
    // Remembered so the bar reopens on the item that was just used.
    choice = chosen;
    switch (chosen) {
      case kKontakte: sub_menu(r, kKontakteItems, 1, false); break;
      case kKontingente: sub_menu(r, kKontingenteItems, 2, true); break;
      case kPreise: sub_menu(r, kPreiseItems, 2, true); break;
      case kExtras: sub_menu(r, kExtrasItems, 2, true); break;
      case kBuchung: booking_menu(r); break;
      case kPaslist: r.call("PL"); break;
      case kBchhalt: r.call("BH"); break;
      case kInfo: r.call("INFO"); break;
      case kDate: r.call("KALENDER"); break;
      // Returning runs the Unbind destructor, which removes every hot key.
      case kEnde: return;
      case kOption:
        option_question(r);
        // After the option question, the next pass starts on PASLIST. No key is stuffed this time,
        // so that pass waits for the user.
        choice = kPaslist;
        break;
      default: break;
    }
  }
}

}  // namespace pelora::app

#pragma once
// The pace of a walk through the real program in tmux. Every step waits
// for its screen: the program empties the type-ahead before each menu and
// dialog, so a key typed too early would be lost. A screen is drawn just
// before the program waits, and the wait may begin with that emptying: the
// key goes once the program tells it waits for a key (tmux_session.h).

#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "core/screens.h"
#include "passengerlist/passengerlist.h"
#include "platform/text/date.h"
#include "support/tmux_session.h"

namespace pelora::testing::walk {

// Today by the local clock, as the program sees it.
inline text::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return *text::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

inline bool wait_for(const TmuxSession& t, const std::string& text, int row = -1) {
  return shows(t.wait_for_text(text, row), text);
}

// After Esc (a key right behind it could be read as Alt+key) and where the
// next screen looks like the last one: until the program waits again.
inline void settle(const TmuxSession& t) { t.wait_idle(); }

// The screen row of a text, -1 when it is not shown.
inline int row_of(const TmuxSession& t, const std::string& text) {
  const auto lines = t.screen();
  for (std::size_t r = 0; r < lines.size(); ++r)
    if (lines[r].find(text) != std::string::npos) return static_cast<int>(r);
  return -1;
}

// The text of a screen row that holds `text`, empty when none does.
inline std::string row_with(const TmuxSession& t, const std::string& text) {
  for (const std::string& line : t.screen())
    if (line.find(text) != std::string::npos) return line;
  return {};
}

// How many columns right of the first one a browse layout shows `entry`
// (the standard list's by default); -1 when it shows it nowhere.
inline int column_of(std::string_view entry,
                     std::span<const core::BrowseCol> cols = passengerlist::PL_T1()) {
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i].expression == entry) return static_cast<int>(i);
  return -1;
}

// Pages a viewer down (PgDn) until `text` shows, `pages` times at most.
inline bool page_to(TmuxSession& t, const std::string& text, int pages = 4) {
  for (int i = 0; i < pages; ++i) {
    if (row_of(t, text) >= 0) return true;
    t.key("NPage");
    settle(t);
  }
  return row_of(t, text) >= 0;
}

// Logs the sample user in with the option question answered "N": true
// once the main bar stands on PASLIST with its help line.
inline bool log_in(TmuxSession& t) {
  if (!wait_for(t, "Benutzer-Code ?")) return false;
  t.type("geheim1");
  t.key("Enter");
  if (!wait_for(t, "Buchungen mit Option listen (J/N) ?")) return false;
  t.key("Enter");
  return wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.");
}

// From the main bar on PASLIST: its menu opened and `steps` entries to the
// right; true once that entry's help line `help` shows.
inline bool open_paslist_entry(TmuxSession& t, int steps, const std::string& help) {
  t.key("Enter");
  if (!wait_for(t, "Buchungen suchen und aendern")) return false;
  for (int i = 0; i < steps; ++i) t.key("Right");
  return wait_for(t, help);
}

// From the main bar on PASLIST: "Suchen/Aendern" and layout 1; true once
// the list shows `shown`.
inline bool open_standard_list(TmuxSession& t, const std::string& shown) {
  t.key("Enter");
  if (!wait_for(t, "Buchungen suchen und aendern")) return false;
  t.key("Enter");
  if (!wait_for(t, "Liste 1 [Standard]")) return false;
  t.key("Enter");
  return wait_for(t, shown);
}

// The leg editor on the walk's data, after its question ("... aendern
// (J/N) ?") is on screen: "J", the date typed as ddmmyy, the quick search
// on it, past the full-allotment warning (no agency allotment in V1) to the
// flight of `shown` (dd.mm.yy), and past the price reminder. True once
// every step showed what it should; on false the screen tells where.
inline bool change_leg_to(TmuxSession& t, const std::string& typed, const std::string& shown) {
  t.type("J");
  t.key("Enter");
  if (!wait_for(t, "KONT(G/R)")) return false;
  t.type(typed);
  t.key("NPage");
  if (!wait_for(t, "Schnell-Suche")) return false;
  t.key("Enter");
  if (!wait_for(t, "Agenturkontingent nicht vergeben oder voll !")) return false;
  t.key("Enter");
  if (!wait_for(t, shown)) return false;
  t.key("Enter");
  if (!wait_for(t, "Flugpreise kontrollieren !")) return false;
  t.key("Enter");
  settle(t);
  return true;
}

// From the main bar on PASLIST: "Daten-Export" of the accounting menu for
// the dates typed as ddmmyy, then the copy to the export folder answered
// "J". True once the bar stands on the accounting entry again; on false the
// screen tells where it stopped.
inline bool export_to_folder(TmuxSession& t, const std::string& from, const std::string& to) {
  t.key("Right");
  if (!wait_for(t, "Buchaltung (Kassen)")) return false;
  t.key("Enter");
  if (!wait_for(t, "Daten-Export")) return false;
  t.key("Home");
  for (int i = 0; i < 13; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  if (!wait_for(t, "DATUM->von:")) return false;
  t.type(from);
  t.key("Enter");
  t.type(to);
  t.key("Enter");
  if (!wait_for(t, "Exportdatei fertig ! Bitte eine Taste druecken !")) return false;
  t.key("Enter");
  if (!wait_for(t, "Bitte eine Diskette ins Laufwerk einlegen")) return false;
  t.key("Enter");
  if (!wait_for(t, "Export-Datei auf Diskette kopieren (J/N) ?")) return false;
  if (!wait_for(t, "Dateiname ....: BH_EXP.TXT") || !wait_for(t, "Bytes")) return false;
  t.type("J");
  t.key("Enter");
  if (!wait_for(t, "Fertig ! Bitte eine Taste druecken !")) return false;
  t.key("Enter");
  return wait_for(t, "Buchaltung (Kassen)");
}

}  // namespace pelora::testing::walk

#pragma once
// The steps of start-up and login: fixing the run settings, filling the
// globals, installing a data tree on the first run, reading the company
// settings, making sure the own agency exists, the start screen, the login
// prompt with its codes and the start of one user's session. The program's
// run puts them together with the office features around them
// (office/session.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "core/texts.h"
#include "platform/text/date.h"

namespace pelora::core {

// Company settings of the start-up.
inline constexpr Flag kRemoteExchangeDirectory{"remote exchange directory"};  // P_AMS on drive T
inline constexpr Flag kLetterheadOffByDefault{"letterhead off by default"};   // P_KD starts "N"

// The date of the running program's file (or the file the run options
// name in its place); nullopt when it is missing.
std::optional<text::Date> program_file_date(const Station& st);

// Everything before the first login: the run globals and settings, the
// set-up of an empty office, the company data, the own agency and the start
// screen. False when the set-up was left without installing (the screen is
// cleared and the run ends).
bool start_station(Station& st);

// Steps of the start-up, in the order start_station runs them; public for
// the screens that run them again and for tests.

// Run globals, run settings, directory globals and the scheme before login.
void set_startup_globals(Station& st);
// Reads the company table "PLR" into P_RB, P_VERSION, P_KND_ADR, P_RND,
// P_FAXM, P_SRT. A table that cannot be opened leaves them as they are.
void FIRMA(Station& st);
// Rebuilds the two agency indexes and creates the own agency "001" from the
// company data when the agency table is empty.
void AGT_NRX(Station& st);
// The company name letter-spaced in the bottom box of the start screen.
void EXP_CENT(Station& st);
// The start screen with the version line, shown for a moment.
void start_screen(Station& st);
// Backup reminder: the age of the backup copy of the passenger list.
void DAT_SICH(Station& st);

// One pass of the login prompt: the code, the user table and the user of
// the code. The user's record number, with EINSTELL open in the selected
// area; 0 when nothing was typed or nobody has the code (the tables are
// closed and the prompt comes again). Ends the program (ProgramEnd) on Esc,
// and when the user table cannot be opened.
std::uint32_t next_login(Station& st, std::vector<int>& keys);

// What one pass of the login prompt gave.
enum class CodeEntry { Code, Empty };
// The login screen and the masked code entry with its pause screen. Ends
// the program (ProgramEnd) on Esc. `keys` receives the code's keys.
CodeEntry read_login_code(Station& st, std::vector<int>& keys);

// Finds the active user record whose stored code matches the keys, in the
// current work area holding EINSTELL (core/users.h: user_with_code), and
// leaves it current. Returns its record number, or 0. A record still in the
// per-key form gets its hash written (under its record lock) when it
// matches, and a user found without a look-up tag gets one.
std::uint32_t find_user(Station& st, std::span<const int> keys);

// How far a session got before its main menu.
enum class SessionStart {
  Ready,                     // the main menu may run
  PassengerListUnavailable,  // held elsewhere or otherwise not to be opened
  PassengerListBroken,       // missing or damaged: to be restored
};

// Logs the found user (record `recno` of EINSTELL, open in the selected
// area) in: globals, printer codes, file names, frame, the availability
// test of the passenger list (its message shown when it fails), the year
// question, the year's data files, the half-committed bookings, the update
// reminder. Ends the program (ProgramEnd) when the printer table cannot be
// opened.
SessionStart begin_session(Station& st, std::uint32_t recno, std::span<const int> keys);

// After a session: the tables closed and nobody shown logged in.
void end_session(Station& st);

// P_SV, P_SVC and the permission flags from the user record `u` stands on.
void reload_rights(Station& st, db::WorkArea& u);

// The seven printer codes of record `recno` of DRUCKER (open in `prt`) into
// the printer-code globals. A code that is not a valid expression is left
// empty, so that no printout fails on it later; a record that does not
// exist leaves them all empty.
void load_printer_codes(Station& st, db::WorkArea& prt, double recno);

// The status line: user name at row 24 column 1, working year at column 75.
void draw_status_line(Station& st);
// The bottom line of the frame without user and year: nobody is logged in.
void clear_status_line(Station& st);
// The product name in block letters, five rows from (row, col).
void draw_block_name(Station& st, int row, int col, console::Attr attr);

// The screen texts of start-up and login.
namespace startup_text {
inline constexpr Text3 kPrompt{
    "Benutzer-Code ? ........                                     [Esc]:Ende",
    "Gebruikerscode? ........                                     [Esc]:Einde",
    "Kullanici Kodu? ........                                     [Esc]:Cikis"};
inline constexpr Text3 kPause{"          P A U S E   Bitte eine Taste druecken !     ",
                              "          P A U S E     Een toets indrukken !         ",
                              "          B E K L E M E   Herhangi bir tusa basin !   "};
inline constexpr Text3 kVersion{" Version: ", "  Versie: ", "Versiyon: "};
inline constexpr Text3 kYearOutdated{"Passagierliste nicht mehr aktuell ! Einstellung aendern !",
                                     "Passagierlijst niet actueel ! Instelling veranderen !"};
inline constexpr Text3 kYearQuestion{"Neue Passagierliste jetzt anlegen (J/N)?:",
                                     "Nieuwe passagierlijst nu aanleggen (J/N)?:"};
inline constexpr Text3 kUpdate{"Bitte ueberpruefen Sie, ob eine neue UPDATE verfuegbar ist !",
                               "UPDATE downloaden niet vergeten !",
                               "Programi guncellemeyi unutmayin (UPDATE) !"};
// The age is put between the two parts.
inline constexpr Text3 kBackupAgeBefore{"Datensicherung seit ", "Bestandbeveiliging sinds ",
                                        "Bilgiler "};
inline constexpr Text3 kBackupAgeAfter{" Tagen nicht gemacht !", " dagen niet uitvoerd !",
                                       " gunden beri yedeklenmemis !"};
inline constexpr Text3 kBackupMissing{"Datensicherung nicht vergessen !",
                                      "Bestandbeveiliging niet vergeten !",
                                      "Bilgi yedekleme islemini unutmayin !"};
}  // namespace startup_text

// Days after which the update and backup reminders appear.
inline constexpr int kUpdateReminderDays = 90;
inline constexpr int kBackupReminderDays = 7;

}  // namespace pelora::core

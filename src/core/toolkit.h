#pragma once
// The dialog toolkit every screen calls: colour roles, message boxes,
// one-line questions, the open-error message, tones, the keyboard reset,
// clearing the work area, the deleted-record marker of browses, umlaut
// conversions, file date and size, the sheet-change pause of printouts, the
// read-only text viewer, the standard browse key handler, box shadows and
// day and month names. The routines keep no state of their own; they read
// the station's globals (P_FARBEN, P_LANG, P_TON, AD, P_PRT_PF, P_DOSPRN).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_request.h"
#include "core/screen_roles.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/expr/value.h"
#include "platform/text/date.h"

namespace pelora::core {

// ---- Colours ------------------------------------------------------------------

inline constexpr int kColourRoles = 19;   // roles 0-18
inline constexpr int kColourSchemes = 7;  // schemes 1-7
inline constexpr int kSchemeBeforeLogin = 3;

// The colour string of a role in a scheme; the scheme before login for a
// scheme outside 1-7. REQUIRES: 0 <= role <= 18.
std::string_view colour_of(int role, int scheme);

// Sets the console colour of `role` in the scheme P_FARBEN.
void FARBE(Station& st, Colour role);
// The same by row number. REQUIRES: 0 <= role <= 18.
void FARBE(Station& st, int role);

// ---- Messages and questions ------------------------------------------------------

// Message box on rows 21-23, centred, the Attention tone; waits for any key and puts the
// screen back. A text longer than 78 characters is wrapped at blanks onto
// more rows (the box grows upwards) and never drawn outside the screen.
void WARN(Station& st, std::string_view text);
// The same box, left standing; returns at once.
void WARNX(Station& st, std::string_view text);

// The box of WARNX for as long as a wait lasts: drawn when it is made; when
// it goes out of scope, however the wait ends, the cells it covered, the
// colours and the cursor are as they were.
class WaitBox {
 public:
  // `tone`: the Attention tone as the box appears.
  WaitBox(Station& st, std::string_view text, bool tone = true);
  ~WaitBox();
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

 private:
  console::Console& console_;
  console::Colours colours_;
  console::CursorState cursor_;
  console::SavedRegion under_;
};

// What a lock wait longer than a second shows while it lasts.
inline constexpr Text3 kLockWaitText{"Bitte warten !", "Even geduld a.u.b. !"};
// Every lock wait of the station that may last longer than a second (the
// retries of a record or file lock another station holds) shows
// kLockWaitText in a WaitBox, without a tone, for as long as it waits
// (db::WorkAreas::set_wait_notice). A wait whose policy shows its own
// message (db::WaitPolicy::own_notice) is left to it. The station's
// constructor calls this.
void show_long_waits(Station& st);

// A line of text written over what the screen shows for as long as a step
// lasts (a wait message on the edge of a grid's box, a note beside a
// field): the cells it covered come back when it goes out of scope. The
// text is written at (row, col) in the current colours; the second form
// blanks columns left..right of the row first.
class ScreenNote {
 public:
  ScreenNote(Station& st, int row, int col, std::string_view text);
  ScreenNote(Station& st, int row, int left, int right, int col, std::string_view text);
  ~ScreenNote();
  ScreenNote(const ScreenNote&) = delete;
  ScreenNote& operator=(const ScreenNote&) = delete;

 private:
  console::Console& console_;
  console::SavedRegion under_;
};

// One-line question box on rows 21-23: `prompt`, then an input field that
// edits `default_value` with `picture`. Enter takes the edit, Esc keeps the
// value as it was. Callers look at console.last_key() for Esc.
expr::Value FRAGE(Station& st, std::string_view prompt, const expr::Value& default_value,
                  std::string_view picture);

// WARN("Offene Datei, Zugriff zur Zeit nicht moeglich !"): a table or a
// lock held by another station.
void NF(Station& st);
// The message for the open that gave `r`, naming its file: "Datei <file>
// fehlt !" when it is missing, "Datei <file> beschaedigt !" when it is no
// valid table or index (or not the one its name stands for), the lock
// message above with the file only when another station holds it, and for
// a file the system refuses its reason. Except for a lock, the technical
// reason goes into the program's log (core/program_log.h). NF(st) for a
// result that did not fail. `not_done`, when given, follows in the same
// message: what the refusal left undone ("Nichts gedruckt !").
void NF(Station& st, const db::OpenResult& r, std::string_view not_done = {});

// The message for the table at `path` that could not be made anew (a work
// table that db::copy_structure or db::sort_to replaces), naming it as
// NF(st, r) does: the lock message when an open of another station holds
// it (db::TableInUse), else the system's reason.
void NF(Station& st, const std::filesystem::path& path, const db::DbError& e, std::string_view not_done = {});

// The wording of the failed open `r` on its own: what NF(st, r) shows.
std::string open_error_text(const Station& st, const db::OpenResult& r);

// A lock on the table open in `area` that another station holds (its file
// or a record), as the refused open of that table reads: NF(st, r) then
// names the file ("Offene Datei, Zugriff zur Zeit nicht moeglich !
// (RECH2026.DBF)"). A lock refused because a posting still to be finished
// writes that record (area.lock_pending()) reads "Wird noch gebucht, ...".
// REQUIRES: a table is open in `area`.
db::OpenResult held_elsewhere(const db::WorkArea& area);

// A line of the passenger list (or of a table of its layout: a booking's
// work table, the purged list) that another station holds, as a refusal
// names it: by its booking, "BCH-NR 1234". The area is left on the record
// it stood on. REQUIRES: a table with the field BCH_NR is open in `lines`.
std::string booking_named(db::WorkArea& lines, std::uint32_t recno);
// Several such lines as one refusal names them: their bookings, each once,
// in the order given, the first five and how many more
// ("BCH-NR 12, 15, 17 (+4)").
std::string bookings_named(db::WorkArea& lines, const std::vector<std::uint32_t>& recnos);
// The refusal of such a line in the words of the line editors: "Datensatz
// in Bearbeitung ! Spaeter nochmal versuchen ! (BCH-NR 1234)", with what was
// not done on a line of its own.
inline constexpr std::string_view kLineBusyText = "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !";
void refuse_line(Station& st, db::WorkArea& lines, std::uint32_t recno, std::string_view not_done);
// A refusal in a message of its own (`text`, the program's wording) for
// what another station holds: `held` in brackets after it ("BCH-NR 1234",
// "FLGKONT.DBF"), and what the refusal left undone on a line of its own,
// as NF words a refused open.
std::string refusal_text(std::string_view text, std::string_view held, std::string_view not_done = {});
// The same for the table open in `held` another station holds, named by its
// file as NF names it ("... (EINSTELL.DBF)"). A lock refused because a
// posting still to be finished writes it (held.lock_pending()) is said as
// that: "Wird noch gebucht, ..." in place of `text`; refuse_line() the same.
std::string refusal_text(std::string_view text, const db::WorkArea& held, std::string_view not_done = {});

// What a refusal for something another station holds left undone, in the
// words the screens share (the line under the reason).
inline constexpr std::string_view kUndoneChange = "Aenderung nicht moeglich !";
inline constexpr std::string_view kUndoneMark = "Loeschmarkierung nicht geaendert !";
inline constexpr std::string_view kUndoneIndex = "Index nicht neu aufgebaut !";

// Why this account cannot write `file` (no right, read-only file system),
// naming the file with its owner, group and rights; nullopt when it can, or
// when the file is missing. The text fits the message box.
std::optional<std::string> unwritable_reason(const std::filesystem::path& file);
inline constexpr std::string_view kOpenErrorText = "Offene Datei, Zugriff zur Zeit nicht moeglich !";
// A record a posting still to be finished writes (a stopped station's, or
// one the disk refused in part).
inline constexpr Text3 kStillBeingBooked{"Wird noch gebucht, Zugriff zur Zeit nicht moeglich !",
                                         "Wordt nog geboekt, toegang op dit moment niet mogelijk !",
                                         "Kayit hala isleniyor, su an erisilemiyor !"};
// The two parts around the file's name.
inline constexpr Text3 kFileWord{"Datei ", "Bestand ", "Dosya "};
inline constexpr Text3 kFileMissing{" fehlt !", " ontbreekt !", " eksik !"};
inline constexpr Text3 kFileDamaged{" beschaedigt !", " beschadigd !", " bozuk !"};
inline constexpr Text3 kFileRefused{" nicht zugaenglich", " niet toegankelijk", " erisilemiyor"};

// ---- Tones and keyboard -------------------------------------------------------------

// Tone 0-4 of the tone table. It sounds only while the user's sound setting
// P_TON is on (the console may still be silent).
void TON(Station& st, Tone tone);
// The same by row number; a number outside 0-4 sounds nothing.
void TON(Station& st, int tone);
struct ToneSpec {
  double hz, ticks;
};
// REQUIRES: 0 <= tone <= 4.
ToneSpec tone_spec(int tone);

// Empties the type-ahead buffer and puts one Ctrl+U key into it.
void KB(Station& st);

// ---- Screen helpers --------------------------------------------------------------------

// Clears row 3, rows 5-21 and row 23, each between columns 1 and 78.
void CLSX(Station& st);

// Browse column routine: "*" for a deleted record, else a blank, at column 1
// of screen row `row` in colour role Base; colour and cursor restored.
void DELMARK(Station& st, int row, bool deleted);

// Box shadow: the cells below and right of the box keep their characters
// and get grey on black.
void BSX(Station& st, int top, int left, int bottom, int right);

// ---- Texts and files ----------------------------------------------------------------------

// With P_LANG "DE" only: lower-case umlauts to upper case (SZ), umlauts to
// two letters (SZX), umlauts to the plain letter (SZY). Code page 850.
std::string SZ(const Station& st, std::string_view text);
std::string SZX(const Station& st, std::string_view text);
std::string SZY(const Station& st, std::string_view text);

// Date and size of the last directory entry matching an original path or
// pattern ("\PELORA\PLRDAT.BAK\PL_2026.DBF", "\PELORA\PLRTXT\*.TXT");
// today and 0 when nothing matches.
text::Date DAT_DATE(const Station& st, std::string_view path);
double DAT_SIZE(const Station& st, std::string_view path);

// Day name by day of week 1-7 (1 = Sunday); month name 1-12 ("July").
std::string_view TAG(int dow);
std::string_view MONAT(int month);

// The single-record windows' moves: Up and Down one record (never past
// either end of what the area shows), Ctrl+PgUp and Ctrl+PgDn to the first
// and the last. False, and nothing moved, for any other key.
bool step_record(db::WorkArea& a, int key);

// ---- Printing ---------------------------------------------------------------------------------

// Sheet change: only for printer output (AD "D" in `req`) with manual paper
// feed (P_PRT_PF "M"): WARN("Neues Blatt einlegen und eine Taste druecken !").
void PRTP(Station& st, const OutputRequest& req);
// Printer-ready test of the accounts list: always true.
bool PRTX(Station& st);
// Hot key Shift+F9: asks "DOSPRN-Pfad :" and keeps the answer in P_DOSPRN
// for the rest of the run.
void DOSPRNX(Station& st);

// ---- Viewer and browse handler ----------------------------------------------------------------

// Read-only viewer of a text file (original path text) over the work area;
// Esc leaves. A missing file shows an empty window.
void ANZEIGEN(Station& st, std::string_view file);
// Key handler of the viewer: every key does its default and nothing else.
inline void NICHTS() {}

// Standard browse key handler. Mode as the browse passes it (0 idle, 1 top,
// 2 bottom, 3 empty, 4 key not handled). Returns 0 on Enter or Esc (after
// KB), else 1; modes 1-3 sound the Attention tone.
int DB_ED(Station& st, int mode, int column);

}  // namespace pelora::core

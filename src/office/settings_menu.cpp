/*
 * Runs the settings menu of the logged-in user. EINSTELL opens the user and printer tables, finds
 * the user's own record, takes an edit copy of its settings and loops over the items: working
 * year, screen colours, the printer submenu, company constants, warning tone and mail settings.
 * The colour, constant, tone and mail items write first and only then copy the new values into the
 * edit copy and the station globals. The printer items edit the copy directly, and it is stored as
 * a whole when the printer submenu closes. Values of one user go into the own record; company-wide
 * values go into every user record under one file lock, and each successful write ends with a
 * durable commit.
 */
#include "office/settings_menu.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/form_vars.h"
#include "core/mail_secret.h"
#include "core/permissions.h"
#include "core/printers.h"
#include "core/screens.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "office/year_rollover.h"
#include "core/year_switch.h"
#include "platform/console/frame.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::office {

using namespace core;
namespace {

namespace tx = settings_text;
constexpr unsigned char kTriangle = 16;
// The yearly tables the year item opens, each in its catalogue area.
constexpr std::string_view kYearTables[] = {"PL_", "ST_", "RECH", "ABRA", "ABRV", "ABRS", "VERS"};

// Tries (a tenth of a second apart) for the user table's locks: other
// stations hold them only while they write a record or a setting.
db::WaitPolicy user_lock_wait() { return db::WaitPolicy::retries(50); }

// Returns an owned string, because the trimmed view points into its argument.
std::string trimmed(std::string_view s) { return std::string(text::alltrim(s)); }

// The edit copy of the user's settings, taken from the record when the
// menu starts. Texts are as wide as their fields.
struct SettingsEdit {
  // X_PRT is a record number in the printer table (printer_list stores the chosen record's recno);
  // 0 or any number outside the table means no valid printer.
  double X_FARBEN = 0, X_ADR_Z = 0, X_KOPF_Z = 0, X_FUSS_Z = 0, X_INFO_S = 0, X_PRT = 0, X_DP_STD = 0,
         X_DP_TIX = 0, X_MWST = 0;
  std::string X_TON, X_PRT_PF, X_DOSPRN, X_FAX_PFAD, X_STEUER_NR, X_UST_ID_NR, X_AGT_NR;
  std::string X_MAILAPP, X_M_SRV, X_M_PORT, X_M_PROT, X_M_USER, X_M_PASS, X_M_AUTH, X_M_FROM, X_M_BCC;
  // Set when the record's M_PASS is not blank. It decides whether the password field shows the
  // mask or blanks, both before and after a save.
  bool password_stored = false;
  // The record's TON is blank (an older file): read and shown as "N", and
  // stored as answered even when the answer is that "N".
  bool tone_blank = false;

  // Names each edit field for the form variables; the numeric ones also get the extra arguments
  // given here.
  void describe(VarList& v) {
    v("X_FARBEN", X_FARBEN, 1);
    v("X_ADR_Z", X_ADR_Z, 2);
    v("X_KOPF_Z", X_KOPF_Z, 2);
    v("X_FUSS_Z", X_FUSS_Z, 2);
    v("X_INFO_S", X_INFO_S, 3);
    v("X_DP_STD", X_DP_STD, 1);
    v("X_DP_TIX", X_DP_TIX, 1);
    v("X_MWST", X_MWST, 5, 2);
    v("X_TON", X_TON);
    v("X_PRT_PF", X_PRT_PF);
    v("X_DOSPRN", X_DOSPRN);
    v("X_FAX_PFAD", X_FAX_PFAD);
    v("X_STEUER_NR", X_STEUER_NR);
    v("X_UST_ID_NR", X_UST_ID_NR);
    v("X_AGT_NR", X_AGT_NR);
    v("X_MAILAPP", X_MAILAPP);
    v("X_M_SRV", X_M_SRV);
    v("X_M_PORT", X_M_PORT);
    v("X_M_PROT", X_M_PROT);
    v("X_M_USER", X_M_USER);
    v("X_M_PASS", X_M_PASS);
    v("X_M_AUTH", X_M_AUTH);
    v("X_M_FROM", X_M_FROM);
    v("X_M_BCC", X_M_BCC);
  }
};

// What the password field holds while a password is stored: never the
// password itself, which is not even read for the form.
constexpr std::string_view kPasswordShown = "********";

bool blank(std::string_view s) { return text::alltrim(s).empty(); }

SettingsEdit edit_copy(db::WorkArea& u) {
  SettingsEdit x;
  x.X_FARBEN = u.get(core::einstell::FARBEN);
  x.X_ADR_Z = u.get(core::einstell::ADR_Z);
  x.X_KOPF_Z = u.get(core::einstell::KOPF_Z);
  x.X_FUSS_Z = u.get(core::einstell::FUSS_Z);
  // A blank INFO_S reads as 100, the same default EINSTELL puts into the globals when it starts.
  x.X_INFO_S = blank(u.text(u.field(core::einstell::INFO_S))) ? 100 : u.get(core::einstell::INFO_S);
  x.X_PRT = u.get(core::einstell::PRT);
  x.X_DP_STD = u.get(core::einstell::DP_STD);
  x.X_DP_TIX = u.get(core::einstell::DP_TIX);
  x.X_MWST = u.get(core::einstell::MWST);
  // TON is read as a truth value, so a blank field shows as "N"; tone_blank keeps apart the case
  // where the field itself was empty.
  x.X_TON = u.get(core::einstell::TON) ? "J" : "N";
  x.tone_blank = blank(u.text(u.field(core::einstell::TON)));
  auto text = [&](const char* f) { return std::string(u.text(f)); };
  x.X_PRT_PF = text("PRT_PF");
  x.X_DOSPRN = text("DOSPRN");
  x.X_FAX_PFAD = text("FAX_PFAD");
  x.X_STEUER_NR = text("STEUER_NR");
  x.X_UST_ID_NR = text("UST_ID_NR");
  x.X_AGT_NR = text("AGT_NR");
  x.X_MAILAPP = text("MAILAPP");
  x.X_M_SRV = text("M_SRV");
  x.X_M_PORT = text("M_PORT");
  x.X_M_PROT = text("M_PROT");
  x.X_M_USER = text("M_USER");
  x.X_M_AUTH = text("M_AUTH");
  x.X_M_FROM = text("M_FROM");
  x.X_M_BCC = text("M_BCC");
  x.password_stored = !blank(u.get(core::einstell::M_PASS));
  // The mask or blanks are padded to the full password width, so the masked field always has its
  // full length.
  x.X_M_PASS = text::padr(x.password_stored ? kPasswordShown : "", static_cast<int>(kMaxMailPassword));
  return x;
}

// One run of the settings menu.
struct SettingsRun {
  Station& st;
  // The user and printer areas as EINSTELL opened them; every item works on these two areas.
  db::WorkArea& users;
  db::WorkArea& printers;
  std::uint32_t recno;  // the logged-in user's record
  // Items compare their form values against this copy to see whether anything changed, and update
  // it after a successful write.
  SettingsEdit x;
};

// A box in the colours current now.
console::Attr dialog_box(Station& st, int top, int left, int bottom, int right) {
  // The attribute is returned so the caller can write its labels in the colour of the box.
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  return attr;
}

// ---- Writing --------------------------------------------------------------------------------

// Writes into the user's own record under its record lock.
bool write_own(SettingsRun& r, const std::function<void(db::WorkArea&)>& write) {
  {
    // On a refused lock nothing is written, and the message names the table that holds it.
    db::RecordLock lock(r.users, r.recno, user_lock_wait());
    if (!lock) {
      WARN(r.st, refusal_text(tx::kNotSaved, r.users));
      return false;
    }
    // Moves to the locked record before the write, since the area may stand on another record.
    lock.go();
    TON(r.st, Tone::Saved);
    write(r.users);
  }
  // The durable commit runs only after the lock's scope has ended, that is, after the record is
  // released.
  db::durable_commit(r.st.areas);
  return true;
}

// Writes a company-wide value into every user record under one file lock;
// without the lock into none.
bool write_every_user(SettingsRun& r, const std::function<void(db::WorkArea&)>& write) {
  {
    // All or nothing: either every record gets the value under the one lock, or none does.
    db::FileLock lock(r.users, user_lock_wait());
    if (!lock) {
      WARN(r.st, refusal_text(tx::kNotSaved, r.users));
      return false;
    }
    TON(r.st, Tone::Saved);
    // Physical order (order 0), from the first record to end of file, so each record is visited
    // once.
    r.users.set_order(0);
    for (r.users.go_top(); !r.users.eof(); r.users.skip(1)) write(r.users);
  }
  db::durable_commit(r.st.areas);
  return true;
}

// ---- "Passagierliste" ------------------------------------------------------------------------

void close_year_tables(Station& st) {
  // Each yearly table is closed in the area its catalogue entry names; then the user area is
  // selected again for the menu's later writes.
  for (std::string_view t : kYearTables) st.areas.close(find_table(t)->work_area);
  st.areas.select(core::area::kUsers);
}

// Makes `year` the working year: stored in every user record (without the
// file lock only the run switches), then the run's file names and the
// preparation of the year's files.
void switch_to(SettingsRun& r, int year) {
  write_every_user(r, [&](db::WorkArea& u) { u.set(core::einstell::JAHR, std::to_string(year)); });
  switch_year(r.st, year);
}

bool year_item(SettingsRun& r) {
  Station& st = r.st;
  // On a failed open the item returns false after reselecting the user area; every other path
  // returns true.
  if (!open_tables(st, {{"PL_"}, {"ST_"}, {"RECH"}, {"ABRA"}, {"ABRV"}, {"ABRS"}, {"VERS"}})) {
    st.areas.select(core::area::kUsers);
    return false;
  }
  // The passenger list in booking-number order, which the rollover's seed
  // is read from.
  st.areas.area(find_table("PL_")->work_area).set_order(1);
  const int working = std::atoi(st.g.P_JAHR.c_str());
  const console::Attr attr = dialog_box(st, 15, 30, 17, 55);
  double year = working;
  const std::string_view label = st.say(year_text::kLabel);
  ui::Form form(st.console);
  form.say(16, 31, label, attr);
  // Accepted years run from kFirstYear to one past the current year; with a current year Y, the
  // highest accepted year is Y+1.
  const int last = st.current_year() + 1;
  form.get(16, 31 + static_cast<int>(label.size()) + 1, year, "9999")
      .valid([&] { return year >= kFirstYear && year <= last; })
      .start_at_end();
  const ui::ReadResult read = form.read();
  const int chosen = static_cast<int>(year);
  // Escape or the unchanged year leaves without touching any file or record.
  if (read.escaped || chosen == working) {
    close_year_tables(st);
    return true;
  }
  const std::string file = "PL_" + std::to_string(chosen) + ".DBF";
  // A year counts as present when the passenger list file for that year, "PL_" + year + ".DBF",
  // resolves.
  bool exists = st.areas.resolve(file).has_value();
  // Only the year right after the working one can be created by a rollover. Created and Existed
  // both go on to the switch; Running, Blocked and Failed warn and leave. Any other missing year
  // is refused with a message.
  if (!exists && chosen == working + 1) {
    const RolloverResult made = roll_over(st, chosen);
    switch (made.status) {
      case RolloverStatus::Created:
      case RolloverStatus::Existed:
        exists = true;
        break;
      case RolloverStatus::Running:
        WARN(st, tx::kRolloverRunning);
        break;
      case RolloverStatus::Blocked:
        WARN(st, std::string(tx::kRolloverBlockedBefore) + made.file + std::string(tx::kRolloverBlockedAfter));
        break;
      case RolloverStatus::Failed:
        WARN(st, std::string(tx::kRolloverFailed) + made.file);
        break;
    }
    if (!exists) {
      close_year_tables(st);
      return true;
    }
  } else if (!exists) {
    WARN(st, std::string(tx::kYearMissingBefore) + file + std::string(tx::kYearMissingAfter));
    close_year_tables(st);
    return true;
  }
  // Every path closes the yearly tables. Here this happens before the switch, so no table stays
  // open under the old year's file names.
  close_year_tables(st);
  // A rollover stopped after its last rename left its folder behind.
  remove_rollover_leftovers(st);
  switch_to(r, chosen);
  return true;
}

// ---- "Bildschirmfarben" -------------------------------------------------------------------------

void colours_item(SettingsRun& r) {
  Station& st = r.st;
  const console::Attr attr = dialog_box(st, 15, 30, 17, 57);
  double scheme = r.x.X_FARBEN;
  ui::Form form(st.console);
  form.say(16, 31, tx::kColours, attr);
  form.get(16, 56, scheme, "9").range(1, 6);
  form.read();
  // An unchanged scheme writes nothing and leaves the screen as it is.
  if (scheme == r.x.X_FARBEN) return;
  if (!write_own(r, [&](db::WorkArea& u) { u.set(core::einstell::FARBEN, scheme); })) return;
  r.x.X_FARBEN = scheme;
  // The global changes only after the record was written; BILD then redraws the whole screen in
  // the new colours.
  st.g.P_FARBEN = scheme;
  BILD(st);
}

// ---- "Drucker" ----------------------------------------------------------------------------------

// The printer list: Enter makes the chosen printer the user's and loads its
// codes at once.
void printer_list(SettingsRun& r) {
  Station& st = r.st;
  ScreenGuard guard(st, 8, 47, 20, 78);
  FARBE(st, Colour::ChoiceList);
  dialog_box(st, 8, 47, 20, 78);
  db::WorkArea& p = r.printers;
  const double current = r.x.X_PRT;
  // The browse starts on the current printer when its number is a valid record, otherwise on the
  // first record.
  if (current >= 1 && current <= p.lastrec()) p.go_to(static_cast<std::uint32_t>(current));
  else p.go_top();
  static constexpr BrowseCol kCols[] = {{tx::kPrinterHeading, "DRUCKER", "@!"}};
  BrowseKeys keys;
  keys.enter_leaves = true;
  const int last = run_browse(st, p, {9, 48, 19, 77, kCols, {}}, keys);
  // Only Enter on a record chooses a printer; any other way out keeps X_PRT as it was.
  if (last != console::key::kEnter || p.eof()) return;
  // Only the edit copy changes here; the record gets the number when the printer menu closes.
  r.x.X_PRT = p.recno();
  load_printer_codes(st, p, r.x.X_PRT);
}

void paper_feed(SettingsRun& r) {
  const console::Attr attr = dialog_box(r.st, 15, 20, 18, 76);
  ui::Form form(r.st.console);
  form.say(16, 21, tx::kPaperFeed, attr);
  form.get(16, 75, r.x.X_PRT_PF, "!");
  form.read();
}

void print_rows(SettingsRun& r) {
  const console::Attr attr = dialog_box(r.st, 15, 30, 20, 55);
  ui::Form form(r.st.console);
  for (int i = 0; i < 4; ++i) form.say(16 + i, 31, tx::kRows[i], attr);
  // Accepted ranges: address rows 7–14, header 22–30, footer 50–65 and the info value 0–110.
  form.get(16, 52, r.x.X_ADR_Z, "99").range(7, 14);
  form.get(17, 52, r.x.X_KOPF_Z, "99").range(22, 30);
  form.get(18, 52, r.x.X_FUSS_Z, "99").range(50, 65);
  form.get(19, 52, r.x.X_INFO_S, "999").range(0, 110);
  form.read();
}

void printer_ports(SettingsRun& r) {
  const console::Attr attr = dialog_box(r.st, 15, 30, 18, 63);
  ui::Form form(r.st.console);
  form.say(16, 31, tx::kPorts[0], attr);
  form.say(17, 31, tx::kPorts[1], attr);
  // Each port setting accepts only 1 or 2.
  form.get(16, 62, r.x.X_DP_STD, "9").range(1, 2);
  form.get(17, 62, r.x.X_DP_TIX, "9").range(1, 2);
  form.read();
}

void path_item(SettingsRun& r, int right, std::string_view label, std::string& var) {
  const console::Attr attr = dialog_box(r.st, 16, 30, 18, right);
  ui::Form form(r.st.console);
  form.say(17, 31, label, attr);
  form.get(17, 31 + static_cast<int>(label.size()) + 1, var, "@!");
  form.read();
}

void printer_codes(SettingsRun& r) {
  db::WorkArea& p = r.printers;
  const double n = r.x.X_PRT;
  // Without a valid printer number there is no record to edit, so the item does nothing.
  if (n < 1 || n > p.lastrec()) return;
  // PRT_CODE edits the printer area's current record, so the chosen printer is made current first.
  p.go_to(static_cast<std::uint32_t>(n));
  PRT_CODE(r.st);
}

// The user's printer settings into the record under the file lock of the
// user table (the globals follow only when stored).
void store_printer_settings(SettingsRun& r) {
  SettingsEdit& x = r.x;
  // Runs in its own scope so the file lock is released before the durable commit and the updates
  // to the globals.
  const bool stored = [&] {
    db::FileLock lock(r.users, user_lock_wait());
    if (!lock) return false;
    TON(r.st, Tone::Saved);
    db::WorkArea& u = r.users;
    // The user's own record is written here, but under the lock of the whole table rather than its
    // record lock.
    u.go_to(r.recno);
    u.set(core::einstell::PRT, x.X_PRT);
    u.set(core::einstell::PRT_PF, x.X_PRT_PF);
    u.set(core::einstell::ADR_Z, x.X_ADR_Z);
    u.set(core::einstell::KOPF_Z, x.X_KOPF_Z);
    u.set(core::einstell::FUSS_Z, x.X_FUSS_Z);
    u.set(core::einstell::INFO_S, x.X_INFO_S);
    u.set(core::einstell::DP_STD, x.X_DP_STD);
    u.set(core::einstell::DP_TIX, x.X_DP_TIX);
    u.set(core::einstell::DOSPRN, x.X_DOSPRN);
    u.set(core::einstell::FAX_PFAD, x.X_FAX_PFAD);
    return true;
  }();
  // When the lock is refused, the edits stay in the copy, but neither the record nor the globals
  // change.
  if (!stored) {
    WARN(r.st, refusal_text(tx::kNotSaved, r.users));
    return;
  }
  db::durable_commit(r.st.areas);
  Globals& g = r.st.g;
  g.P_PRT = x.X_PRT;
  g.P_PRT_PF = x.X_PRT_PF;
  g.P_ADR_Z = x.X_ADR_Z;
  g.P_KOPF_Z = x.X_KOPF_Z;
  g.P_FUSS_Z = x.X_FUSS_Z;
  g.P_INFO_S = x.X_INFO_S;
  g.P_DP_STD = x.X_DP_STD;
  g.P_DP_TIX = x.X_DP_TIX;
  g.P_DOSPRN = x.X_DOSPRN;
  g.P_FAX_PFAD = x.X_FAX_PFAD;
}

void printer_menu(SettingsRun& r) {
  Station& st = r.st;
  FARBE(st, Colour::PopupMenu);
  std::vector<std::pair<std::string, std::string>> items;
  for (std::string_view label : tx::kPrinterMenu) items.emplace_back(std::string(label), std::string());
  // Only the first label is padded to 13 characters and given the marker.
  items[0].first = text::padr(items[0].first, 13) + static_cast<char>(kTriangle);
  ui::Menu menu = ui::vertical_menu(st.console, ui::MenuBox{7, 48, 15, 63}, items, false);
  // Choices 1 to 7 follow the labels in order; any other result does nothing. The printer settings
  // are stored after every choice, even when nothing was edited.
  const int choice = menu.run();
  FARBE(st, Colour::Base);
  st.console.clear(7, 48, 16, 63);
  switch (choice) {
    case 1: printer_list(r); break;
    case 2: paper_feed(r); break;
    case 3: print_rows(r); break;
    case 4: printer_codes(r); break;
    case 5: printer_ports(r); break;
    case 6: path_item(r, 77, tx::kDosprn, r.x.X_DOSPRN); break;
    case 7: path_item(r, 74, tx::kFax, r.x.X_FAX_PFAD); break;
    default: break;
  }
  store_printer_settings(r);
}

// ---- "Konstante" -----------------------------------------------------------------------------------

void constants_item(SettingsRun& r) {
  Station& st = r.st;
  // Supervisors only; other users leave without seeing the form.
  if (!may(st, Right::Supervisor)) return;
  const console::Attr attr = dialog_box(st, 15, 30, 20, 65);
  SettingsEdit& x = r.x;
  // In the agency variant the agency number is always "001" and read-only. If the stored number
  // differs, the first save of the constants writes "001" to every user.
  const bool variant_a = core::business_variant(st).is_agency();
  SettingsEdit edit = x;
  if (variant_a) edit.X_AGT_NR = "001";
  ui::Form form(st.console);
  for (int i = 0; i < 4; ++i) form.say(16 + i, 31, tx::kConstants[i], attr);
  form.get(16, 47, edit.X_MWST, "99.99%").range(0, 99);
  form.get(17, 47, edit.X_STEUER_NR, "@!");
  form.get(18, 47, edit.X_UST_ID_NR, "@!");
  ui::Field& agency = form.get(19, 47, edit.X_AGT_NR, "@!");
  if (variant_a) agency.read_only();
  form.read();
  // Nothing is written when all four values are unchanged, so an unedited form takes no file lock.
  if (edit.X_MWST == x.X_MWST && edit.X_STEUER_NR == x.X_STEUER_NR && edit.X_UST_ID_NR == x.X_UST_ID_NR &&
      edit.X_AGT_NR == x.X_AGT_NR)
    return;
  const bool stored = write_every_user(r, [&](db::WorkArea& u) {
    u.set(core::einstell::MWST, edit.X_MWST);
    u.set(core::einstell::STEUER_NR, edit.X_STEUER_NR);
    u.set(core::einstell::UST_ID_NR, edit.X_UST_ID_NR);
    u.set(core::einstell::AGT_NR, edit.X_AGT_NR);
  });
  if (!stored) return;
  // The copy and the globals take the new values only after every record was written.
  x = edit;
  st.g.P_MWST = x.X_MWST;
  st.g.P_STEUER_NR = x.X_STEUER_NR;
  st.g.P_UST_ID_NR = x.X_UST_ID_NR;
  st.g.P_AGT = x.X_AGT_NR;
}

// ---- "Warnton" -----------------------------------------------------------------------------------

void tone_item(SettingsRun& r) {
  Station& st = r.st;
  const console::Attr attr = dialog_box(st, 15, 30, 17, 48);
  std::string answer = r.x.X_TON;
  ui::Form form(st.console);
  form.say(16, 31, tx::kTone, attr);
  form.get(16, 47, answer, "!").valid([&] { return answer == "J" || answer == "N"; });
  form.read();
  // Leaves when the answer is unchanged and the field was not blank, or when it is neither "J" nor
  // "N". A blank field with the answer "N" is still written as false.
  if ((answer == r.x.X_TON && !r.x.tone_blank) || (answer != "J" && answer != "N")) return;
  const bool on = answer == "J";
  if (!write_own(r, [&](db::WorkArea& u) { u.set(core::einstell::TON, on); })) return;
  r.x.X_TON = answer;
  r.x.tone_blank = false;
  st.g.P_TON = on;
}

// ---- "E-Mail-Einstell." ------------------------------------------------------------------------------

// The stored form of the password for every record: a password typed now,
// sealed; otherwise the one stored, sealed if an older table held it in the
// clear. An empty entry keeps the stored password (a hidden field cannot
// show whether it was meant to be cleared). nullopt after a message when it
// cannot be sealed.
std::optional<std::string> password_to_store(SettingsRun& r, const std::string& typed) {
  const std::string entry = trimmed(typed);
  std::string clear_or_stored;
  // An entry that is just the mask counts as no entry, so the field shown unchanged keeps the
  // stored password.
  if (!entry.empty() && entry != kPasswordShown) {
    clear_or_stored = entry;
  } else {
    r.users.go_to(r.recno);
    clear_or_stored = trimmed(r.users.get(core::einstell::M_PASS));
    // An empty or already sealed stored value is returned as it is; only a value stored in the
    // clear is sealed here.
    if (clear_or_stored.empty() || is_sealed_password(clear_or_stored)) return clear_or_stored;
  }
  // The program root is passed to the sealing together with the password.
  SecretResult sealed = seal_mail_password(r.st.paths.root(), clear_or_stored);
  if (!sealed.ok()) {
    WARN(r.st, std::string(tx::kNotSavedBecause) + sealed.error);
    return std::nullopt;
  }
  return sealed.value;
}

void mail_item(SettingsRun& r) {
  Station& st = r.st;
  if (!may(st, Right::Supervisor)) return;
  const console::Attr attr = dialog_box(st, 15, 6, 21, 74);
  SettingsEdit edit = r.x;
  ui::Form form(st.console);
  for (int i = 0; i < 5; ++i) form.say(16 + i, 7, tx::kMailLabels[i], attr);
  form.get(16, 21, edit.X_MAILAPP, "@!");
  form.get(16, 41, edit.X_M_SRV);
  form.get(17, 21, edit.X_M_PORT);
  form.get(17, 41, edit.X_M_PROT);
  form.get(17, 61, edit.X_M_AUTH, "@!");
  form.get(18, 21, edit.X_M_USER);
  form.get(18, 61, edit.X_M_PASS, "@S13").masked();
  form.get(19, 21, edit.X_M_FROM);
  form.get(20, 21, edit.X_M_BCC);
  const ui::ReadResult read = form.read();
  // Nothing is sealed or written unless the form reports a change.
  if (!read.updated) return;
  const std::optional<std::string> password = password_to_store(r, edit.X_M_PASS);
  if (!password) return;
  const bool stored = write_every_user(r, [&](db::WorkArea& u) {
    u.set(core::einstell::MAILAPP, edit.X_MAILAPP);
    u.set(core::einstell::M_SRV, edit.X_M_SRV);
    u.set(core::einstell::M_PORT, edit.X_M_PORT);
    u.set(core::einstell::M_PROT, edit.X_M_PROT);
    u.set(core::einstell::M_AUTH, edit.X_M_AUTH);
    u.set(core::einstell::M_USER, edit.X_M_USER);
    u.set(core::einstell::M_PASS, *password);
    u.set(core::einstell::M_FROM, edit.X_M_FROM);
    u.set(core::einstell::M_BCC, edit.X_M_BCC);
  });
  if (!stored) return;
  // Whether a password is stored now follows the value just written, so an emptied password shows
  // as blanks. Of the mail settings, only MAILAPP goes into the globals.
  edit.password_stored = !password->empty();
  edit.X_M_PASS = text::padr(edit.password_stored ? kPasswordShown : "", static_cast<int>(kMaxMailPassword));
  r.x = edit;
  st.g.P_MAILAPP = edit.X_MAILAPP;
}

// ---- Printer codes -------------------------------------------------------------------------------

struct PrinterEdit {
  // One text per code field, in the order of kCodeFields; index 0 is the printer's name.
  std::string fields[13];
};
constexpr std::string_view kCodeFields[13] = {"DRUCKER",   "INIT",       "FETT_EIN",   "FETT_AUS", "BREIT_EIN",
                                              "BREIT_AUS", "SCHMAL_EIN", "SCHMAL_AUS", "NLQ_EIN",  "NLQ_AUS",
                                              "KURSIV_EIN", "KURSIV_AUS", "Z_SATZ"};

}  // namespace

void PRT_CODE(Station& st) {
  db::WorkArea& p = st.areas.area(core::area::kPrinters);
  // An unopened printer area or one at end of file has no record to edit.
  if (!p.used() || p.eof()) return;
  // The record number is taken before the form, because the lock and the write later use it.
  const std::uint32_t recno = p.recno();
  ScreenGuard guard(st, 7, 2, 21, 77);
  FARBE(st, Colour::Viewer);
  const console::Attr attr = dialog_box(st, 7, 2, 21, 77);
  PrinterEdit before;
  // before holds the record as read; after the form, edit is compared with it to find a change.
  for (int i = 0; i < 13; ++i) before.fields[i] = std::string(p.text(kCodeFields[i]));
  PrinterEdit edit = before;
  // Without the right to rename, the name is shown only as text and never written: the write loop
  // then starts at index 1.
  const bool may_rename = may(st, Right::PrinterName);
  ui::Form form(st.console);
  constexpr int kFieldCol = 16;
  if (may_rename) {
    form.say(8, 4, tx::kCodeLabels[0], attr);
    form.get(8, kFieldCol, edit.fields[0], "@!");
  } else {
    form.say(8, 4, std::string(tx::kCodeLabels[0]) + " " + std::string(text::rtrim(edit.fields[0])), attr);
  }
  for (int i = 1; i < 13; ++i) {
    form.say(8 + i, 4, tx::kCodeLabels[i], attr);
    std::string& code = edit.fields[i];
    // A code that does not give a control string would be dropped at every
    // login; it is refused here, where it can still be corrected.
    form.get(8 + i, kFieldCol, code).valid([&st, &code] {
      if (printer_code(text::alltrim(code))) return true;
      WARN(st, tx::kBadPrinterCode);
      return false;
    });
  }
  form.read();
  bool changed = false;
  // Nothing is locked or written when no field changed.
  for (int i = 0; i < 13; ++i) changed = changed || edit.fields[i] != before.fields[i];
  if (!changed) return;
  {
    db::RecordLock lock(p, recno, user_lock_wait());
    if (!lock) {
      WARN(st, refusal_text(tx::kNotSaved, p));
      return;
    }
    lock.go();
    // Writes the names and codes only after the lock has moved to the record read at the start.
    for (int i = may_rename ? 0 : 1; i < 13; ++i) p.set_text(kCodeFields[i], edit.fields[i]);
  }
  db::durable_commit(st.areas);
}

// Clears the screen and draws the main frame, then the status line, the top bar with today's date,
// and the text on row 3.
void BILD(Station& st) {
  console::Console& con = st.console;
  FARBE(st, Colour::MainFrame);
  con.clear();
  console::draw_main_frame(con, con.colours().standard());
  // The frame's clear took the status line with it.
  draw_status_line(st);
  FARBE(st, Colour::MainFrame);
  con.write(1, 1, std::string(st.say(tx::kBar)) + text::to_dtoc(st.today()), con.colours().standard());
  FARBE(st, Colour::Base);
  con.write(3, 3, st.say(tx::kExtras), con.colours().standard());
}

void EINSTELL(Station& st) {
  // Starts with every table closed; leave closes them again and selects the main area on each way
  // out.
  st.areas.close_all();
  auto leave = [&st] {
    st.areas.close_all();
    st.areas.select(core::area::kMain);
  };
  if (!open_tables(st, {{"EINSTELL", core::area::kUsers}, {"DRUCKER", core::area::kPrinters}})) {
    leave();
    return;
  }
  db::WorkArea& users = st.areas.area(core::area::kUsers);
  db::WorkArea& printers = st.areas.area(core::area::kPrinters);
  // The logged-in user's record: the one login took (its number names the
  // user's work files), as long as it still is that user's.
  const double n = st.g.P_BC_NR;
  // The record is used only when its number is in range, it is not deleted, and its user name,
  // right-trimmed, equals the logged-in one.
  const bool found = [&] {
    if (n < 1 || n > users.lastrec()) return false;
    users.go_to(static_cast<std::uint32_t>(std::lround(n)));
    return !users.deleted() && text::rtrim(users.get(core::einstell::BENUTZER)) == text::rtrim(st.g.P_BENUTZER);
  }();
  if (!found) {
    WARN(st, tx::kNoAccess);
    leave();
    return;
  }
  // The rights are reloaded from the found record before any item checks them.
  reload_rights(st, users);
  SettingsRun r{st, users, printers, users.recno(), edit_copy(users)};
  // The globals get the same default of 100 for a blank INFO_S as the edit copy.
  if (blank(users.text(users.field(core::einstell::INFO_S)))) st.g.P_INFO_S = 100;

  std::vector<LoopItem> items;
  auto item = [&](std::string label, std::function<bool()> action) {
    items.push_back({std::move(label), {}, std::move(action)});
  };
  item(std::string(tx::kMenu[0]), [&] { return year_item(r); });
  item(std::string(tx::kMenu[1]), [&] {
    colours_item(r);
    return true;
  });
  item(text::padr(tx::kMenu[2], 15) + static_cast<char>(kTriangle), [&] {
    printer_menu(r);
    return true;
  });
  item(std::string(tx::kMenu[3]), [&] {
    constants_item(r);
    return true;
  });
  item(std::string(tx::kMenu[4]), [&] {
    tone_item(r);
    return true;
  });
  item(std::string(tx::kMenu[5]), [&] {
    mail_item(r);
    return true;
  });
  LoopLayout layout;
  layout.box = {5, 29, 13, 46, console::Line::single};
  layout.colour_role = Colour::PopupMenu;
  // The callback clears rows 14 to 21 in the base colour, the area where the item dialogs are
  // drawn.
  menu_loop(st, layout, items, 1, [&st] {
    FARBE(st, Colour::Base);
    st.console.clear(14, 1, 21, 78);
  });
  // After the loop the status line is redrawn and the tables closed, returning to the main area.
  draw_status_line(st);
  FARBE(st, Colour::Base);
  leave();
}

// The main screen is drawn first, so the settings menu opens on a full frame.
void settings_from_login(Station& st) {
  BILD(st);
  EINSTELL(st);
}

}  // namespace pelora::office

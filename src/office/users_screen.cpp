#include "office/users_screen.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/business_variant.h"
#include "core/codes.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/form_vars.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::office {

using namespace core;

namespace {

namespace key = console::key;
namespace ut = users_text;

constexpr int kNameWidth = 18;
// Where the notes on the codes stand under the menu.
constexpr int kNotesRow = 14, kNotesCol = 3;
// Tries (a tenth of a second apart) for the user table's file lock: another
// station holds it only while it checks the codes and writes one record.
db::WaitPolicy users_lock_wait() { return db::WaitPolicy::retries(50); }

// The user table's file lock for writing `keys` as a user's code, held while
// no other user (but `except`) has that code; none, with the refusal shown,
// when the code could not be hashed, the lock was not had or the code is
// taken. The check and the write that follows happen under this one lock:
// two stations giving out the same code at the same moment would otherwise
// both pass the check, and the second user could never log in. The warning
// waits for a key, so it is shown with the lock already given back.
std::optional<db::FileLock> lock_for_code(Station& st, db::WorkArea& u, bool hashed, std::span<const int> keys,
                                          std::uint32_t except = 0) {
  std::optional<db::FileLock> lock;
  if (hashed) lock.emplace(u, users_lock_wait());
  if (!lock || !*lock) {
    const bool held = lock.has_value();
    lock.reset();
    WARN(st, held ? refusal_text(ut::kNotSaved, u) : std::string(ut::kNotSaved));
    return std::nullopt;
  }
  if (user_with_code(st, u, keys, except).recno != 0) {
    lock.reset();
    WARN(st, ut::kDuplicateCode);
    return std::nullopt;
  }
  return lock;
}

// The fields that hold the same value in every user record. A new user
// takes them from an existing record, not from the session, whose working
// year may have been switched for this run only.
constexpr std::string_view kCompanyFields[] = {
    "SVC",     "SVC_HASH", "JAHR",   "MWST",   "STEUER_NR", "UST_ID_NR", "AGT_NR", "MAILAPP",
    "M_SRV",   "M_PORT",   "M_PROT", "M_USER", "M_PASS",    "M_AUTH",    "M_FROM", "M_BCC",
};
static_assert(einstell::kFlags.size() == kPermissionFlags);

// An entry counts only when something was typed and it was not left by Esc.
bool usable(const ui::MaskedEntry& e) { return !e.keys.empty() && e.last_key != key::kEsc; }

// The Dialog tone and the filled dialog box in colour role SearchBox; returns its colour.
console::Attr open_dialog(Station& st, int top, int left, int bottom, int right) {
  TON(st, Tone::Dialog);
  FARBE(st, Colour::SearchBox);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  return attr;
}

std::string user_name(db::WorkArea& u) { return std::string(text::rtrim(u.get(einstell::BENUTZER))); }

// The company-wide values for a new record: from the first active record,
// else (no active record left) from the session.
std::vector<std::pair<std::string, expr::Value>> company_values(Station& st, db::WorkArea& u) {
  std::vector<std::pair<std::string, expr::Value>> out;
  for (u.go_top(); !u.eof(); u.skip(1)) {
    if (u.deleted()) continue;
    for (std::string_view f : kCompanyFields) out.emplace_back(std::string(f), u.get(f));
    return out;
  }
  const Globals& g = st.g;
  const bool hashed = is_code_hash(g.P_SVC);
  out.emplace_back("SVC", expr::Value(hashed ? std::string() : g.P_SVC));
  out.emplace_back("SVC_HASH", expr::Value(hashed ? g.P_SVC : std::string()));
  out.emplace_back("JAHR", expr::Value(g.P_JAHR));
  out.emplace_back("MWST", expr::Value(g.P_MWST));
  out.emplace_back("STEUER_NR", expr::Value(g.P_STEUER_NR));
  out.emplace_back("UST_ID_NR", expr::Value(g.P_UST_ID_NR));
  out.emplace_back("AGT_NR", expr::Value(g.P_AGT));
  out.emplace_back("MAILAPP", expr::Value(g.P_MAILAPP));
  return out;
}

// The creator's own settings and permissions, which a new user starts with.
void write_session_settings(const Globals& g, db::WorkArea& u) {
  u.set(einstell::SV, g.P_SV);
  u.set(einstell::FARBEN, g.P_FARBEN);
  u.set(einstell::ADR_Z, g.P_ADR_Z);
  u.set(einstell::KOPF_Z, g.P_KOPF_Z);
  u.set(einstell::FUSS_Z, g.P_FUSS_Z);
  u.set(einstell::INFO_S, g.P_INFO_S);
  u.set(einstell::TON, g.P_TON);
  u.set(einstell::PRT, g.P_PRT);
  u.set(einstell::PRT_PF, g.P_PRT_PF);
  u.set(einstell::DP_STD, g.P_DP_STD);
  u.set(einstell::DP_TIX, g.P_DP_TIX);
  u.set(einstell::DOSPRN, g.P_DOSPRN);
  u.set(einstell::FAX_PFAD, g.P_FAX_PFAD);
  for (int n = 1; n <= kPermissionFlags; ++n) u.set(einstell::kFlags[static_cast<std::size_t>(n - 1)], g.B(n));
}

// ---- "Neu" ----------------------------------------------------------------------------------

// The new user's name, typed in the "Neu" box.
struct NewUser {
  std::string X_BENUTZER = std::string(kNameWidth, ' ');
  void describe(VarList& v) { v("X_BENUTZER", X_BENUTZER); }
};
constexpr FormLabel kNewUserLabels[] = {{14, 21, ut::kName}, {15, 21, ut::kCode}};
constexpr FormItem kNewUserItems[] = {{14, 37, "X_BENUTZER", "@!"}};

// The session stays the creator's: going on under the new user's name, code
// and record number (while keeping the creator's rights) would make this
// station share the new user's work files with any station the new user
// logs in at.
void new_user(Station& st, db::WorkArea& u) {
  if (!may(st, Right::CreateUsers)) return;
  open_dialog(st, 13, 20, 16, 55);
  NewUser x;
  ui::Form form(st.console);
  say_labels(form, kNewUserLabels);
  add_fields(form, vars_of(x), kNewUserItems);
  const ui::ReadResult read = form.read();
  const std::string name(text::alltrim(x.X_BENUTZER));
  if (read.escaped || name.empty()) {
    WARN(st, ut::kNotSaved);
    return;
  }
  const ui::MaskedEntry code = read_code(st, 15, 37);
  if (!usable(code)) {
    WARN(st, ut::kNotSaved);
    return;
  }
  // A name with built-in rights is handed out only with the supervisor code.
  if (is_privileged_name(st, name) && !SV_CODE(st)) {
    WARN(st, ut::kNotSaved);
    return;
  }
  const std::optional<std::string> hash = hash_code(st, code_bytes(code.keys));
  {
    std::optional<db::FileLock> lock = lock_for_code(st, u, hash.has_value(), code.keys);
    if (!lock) return;
    const auto company = company_values(st, u);
    // The record is appended only when everything is at hand, so a refused
    // lock never leaves an empty user behind.
    if (!u.append_blank()) {
      lock.reset();
      WARN(st, refusal_text(ut::kNotSaved, u));
      return;
    }
    TON(st, Tone::Saved);
    u.set(einstell::BENUTZER, name);
    u.set(einstell::BC_HASH, *hash);
    for (const auto& [field, value] : company) u.put(field, value);
    write_session_settings(st.g, u);
    u.commit();
    // Still under the file lock: the next check for this code finds it by
    // its tag.
    store_code_tag(st, u, *hash, code.keys);
  }
  db::durable_commit(st.areas);
  WARN(st, ut::kSaved);
}

// ---- "Aendern" ------------------------------------------------------------------------------

// Only the code changes: the record keeps its own settings and permissions,
// and the session stays the logged-in user.
void change_code(Station& st, db::WorkArea& u) {
  const console::Attr attr = open_dialog(st, 13, 20, 16, 61);
  st.console.write(14, 21, ut::kChangeName, attr);
  st.console.write(15, 21, ut::kOldCode, attr);
  const ui::MaskedEntry old_code = read_code(st, 15, 43);
  if (!usable(old_code)) return;
  const std::uint32_t recno = user_with_code(st, u, old_code.keys).recno;
  if (recno == 0) {
    WARN(st, ut::kNotFound);
    return;
  }
  u.go_to(recno);
  st.console.write(14, 43, user_name(u), attr);
  st.console.write(15, 21, ut::kNewCode, attr);
  const ui::MaskedEntry new_code = read_code(st, 15, 43);
  if (!usable(new_code)) return;
  const std::optional<std::string> hash = hash_code(st, code_bytes(new_code.keys));
  {
    std::optional<db::FileLock> lock = lock_for_code(st, u, hash.has_value(), new_code.keys, recno);
    if (!lock) return;
    u.go_to(recno);  // by its number: the search moved the area
    if (u.deleted()) {
      lock.reset();
      WARN(st, ut::kNotSaved);
      return;
    }
    TON(st, Tone::Saved);
    u.set(einstell::BC_HASH, *hash);
    u.set(einstell::BC, "");
    u.commit();
    store_code_tag(st, u, *hash, new_code.keys);
  }
  db::durable_commit(st.areas);
  if (static_cast<double>(recno) == st.g.P_BC_NR) st.g.P_BC = legacy_form(new_code.keys);
  WARN(st, ut::kSaved);
}

// ---- "Loeschen" -----------------------------------------------------------------------------

// The record is marked and its code cleared; the other users keep their
// record numbers (and with them their work files). The pack is left to the
// reorganisation, when nobody is logged in. A deleted user cannot be brought
// back from here, so the deletion is asked for once more.
void delete_user(Station& st, db::WorkArea& u) {
  if (!may(st, Right::SupervisorRights)) return;
  const console::Attr attr = open_dialog(st, 13, 20, 16, 55);
  st.console.write(14, 21, ut::kName, attr);
  st.console.write(15, 21, ut::kCode, attr);
  const ui::MaskedEntry code = read_code(st, 15, 37);
  if (!usable(code)) return;
  const std::uint32_t recno = user_with_code(st, u, code.keys).recno;
  if (recno == 0) return;
  u.go_to(recno);
  st.console.write(14, 37, user_name(u), attr);
  if (!ask_yes_no(st, ut::kConfirmDelete)) return;
  {
    db::RecordLock lock(u, recno);
    if (lock) lock.go();
    if (!lock || u.deleted()) {
      const bool held = !lock;
      lock.release();
      WARN(st, held ? refusal_text(ut::kNotDeleted, u) : std::string(ut::kNotDeleted));
      return;
    }
    u.set(einstell::BC, "");
    u.set(einstell::BC_HASH, "");
    u.delete_record();
  }
  db::durable_commit(st.areas);
  WARN(st, ut::kDeleted);
}

// ---- "Berechtigung" -------------------------------------------------------------------------

constexpr int kGridTop = 7, kGridBottom = 20, kGridLeft = 1, kGridRight = 77;
constexpr int kLeftLabelCol = 2, kRightLabelCol = 41, kLeftFlagCol = 36, kRightFlagCol = 73;
constexpr int kFirstFlagRow = 10;

int flag_row(int n) { return kFirstFlagRow + (n - 1) % 10; }
int flag_col(int n) { return n <= 10 ? kLeftFlagCol : kRightFlagCol; }

// The next active record from the current one in `direction`; 0 when none.
std::uint32_t neighbour(db::WorkArea& u, std::uint32_t from, int direction) {
  u.go_to(from);
  for (;;) {
    u.skip(direction);
    if (u.eof() || u.bof()) return 0;
    if (!u.deleted()) return u.recno();
  }
}

void draw_grid(Station& st, bool variant_a) {
  console::Console& con = st.console;
  FARBE(st, Colour::Base);
  const console::Attr plain = con.colours().standard();
  con.write(21, 60, ut::kGridLegend, plain);
  con.clear(23, 1, 23, 78);
  con.write(23, 4, ut::kGridHelp, plain);
  FARBE(st, Colour::MasterForm);
  const console::Attr attr = con.colours().standard();
  con.box(kGridTop, kGridLeft, kGridBottom, kGridRight, console::Line::single, attr, true);
  con.write(8, 2, ut::kGridHeader, attr);
  con.write(9, 2, std::string(75, '-'), attr);
  for (int n = 1; n <= kPermissionFlags; ++n)
    con.write(flag_row(n), n <= 10 ? kLeftLabelCol : kRightLabelCol, flag_label(n), attr);
  // Variant "A" keeps agencies apart from the user rights: no label, no flag.
  if (variant_a) con.write(flag_row(1), kLeftLabelCol, std::string(32, '-'), attr);
}

void draw_flags(Station& st, db::WorkArea& u, bool variant_a) {
  console::Console& con = st.console;
  FARBE(st, Colour::StatusLine);
  con.write(5, 2, text::padr(std::string(ut::kGridUser) + user_name(u), 11 + kNameWidth),
            con.colours().standard());
  FARBE(st, Colour::SearchBox);
  const console::Attr attr = con.colours().standard();
  for (int n = 1; n <= kPermissionFlags; ++n) {
    if (variant_a && n == 1) continue;
    con.write(flag_row(n), flag_col(n), u.get(einstell::kFlags[static_cast<std::size_t>(n - 1)]) ? "T" : "F", attr);
  }
}

// The flags B1..B20 in two columns of ten.
constexpr FormItem kFlagItems[] = {
    {10, kLeftFlagCol, "B1"},   {11, kLeftFlagCol, "B2"},   {12, kLeftFlagCol, "B3"},
    {13, kLeftFlagCol, "B4"},   {14, kLeftFlagCol, "B5"},   {15, kLeftFlagCol, "B6"},
    {16, kLeftFlagCol, "B7"},   {17, kLeftFlagCol, "B8"},   {18, kLeftFlagCol, "B9"},
    {19, kLeftFlagCol, "B10"},  {10, kRightFlagCol, "B11"}, {11, kRightFlagCol, "B12"},
    {12, kRightFlagCol, "B13"}, {13, kRightFlagCol, "B14"}, {14, kRightFlagCol, "B15"},
    {15, kRightFlagCol, "B16"}, {16, kRightFlagCol, "B17"}, {17, kRightFlagCol, "B18"},
    {18, kRightFlagCol, "B19"}, {19, kRightFlagCol, "B20"},
};
static_assert(std::size(kFlagItems) == kPermissionFlags);

// Edits the flags of the locked current record in place (bound to it by
// its record number).
void edit_flags(Station& st, db::WorkArea& u, bool variant_a) {
  FARBE(st, Colour::SearchBox);
  const std::uint32_t recno = u.recno();
  ui::Form form(st.console);
  add_fields(form, u, std::span(kFlagItems).subspan(variant_a ? 1 : 0));
  form.read();
  u.go_to(recno);
  if (u.get(einstell::B20) && ask_yes_no(st, ut::kAllFlagsQuestion)) {
    u.go_to(recno);
    for (int n = 1; n <= kPermissionFlags; ++n) u.set(einstell::kFlags[static_cast<std::size_t>(n - 1)], true);
  }
}

void permission_grid(Station& st, db::WorkArea& u) {
  if (!may(st, Right::SupervisorRights)) return;
  TON(st, Tone::Dialog);
  if (!SV_CODE(st)) return;
  std::uint32_t current = 0;
  for (u.go_top(); !u.eof(); u.skip(1)) {
    if (!u.deleted()) {
      current = u.recno();
      break;
    }
  }
  if (current == 0) return;
  console::Console& con = st.console;
  const console::SavedRegion saved = con.save(5, 1, 21, 78);
  const bool variant_a = core::business_variant(st).is_agency();
  draw_grid(st, variant_a);
  for (;;) {
    u.go_to(current);
    draw_flags(st, u, variant_a);
    const int k = con.wait_key();
    if (k == key::kEsc) break;
    if (k == key::kUp || k == key::kDown) {
      if (const std::uint32_t next = neighbour(u, current, k == key::kUp ? -1 : 1); next != 0)
        current = next;
    } else if (k == key::kEnter) {
      db::RecordLock lock(u, current);
      if (lock) {
        lock.go();
        if (!u.deleted()) edit_flags(st, u, variant_a);
      } else {
        WARN(st, refusal_text(ut::kNotSaved, u));
      }
    }
  }
  FARBE(st, Colour::Base);
  con.clear(23, 1, 23, 78);
  con.restore(saved);
}

// ---- "Supervisorcode" -----------------------------------------------------------------------

void change_supervisor_code(Station& st, db::WorkArea& u) {
  if (!may(st, Right::Supervisor)) return;
  const console::Attr attr = open_dialog(st, 14, 20, 16, 61);
  st.console.write(15, 21, ut::kOldSupervisor, attr);
  const ui::MaskedEntry old_code = read_code(st, 15, 45);
  if (!usable(old_code)) return;
  if (!code_matches(st.g.P_SVC, old_code.keys)) {
    WARN(st, ut::kSupervisorWrong);
    return;
  }
  st.console.write(15, 21, ut::kNewSupervisor, attr);
  const ui::MaskedEntry new_code = read_code(st, 15, 45);
  if (!usable(new_code)) return;
  // Typed twice: a typo nobody can see would lock every supervisor action.
  st.console.write(15, 21, ut::kRepeatSupervisor, attr);
  const ui::MaskedEntry repeated = read_code(st, 15, 45);
  if (!usable(repeated)) return;
  if (repeated.keys != new_code.keys) {
    WARN(st, ut::kSupervisorRepeatDiffers);
    return;
  }
  const std::optional<std::string> hash = hash_code(code_bytes(new_code.keys), st.options.hash_cost);
  // Every record carries the code, so all of them change under one file
  // lock or none does.
  {
    std::optional<db::FileLock> lock;
    if (hash) lock.emplace(u);
    if (!lock || !*lock) {
      lock.reset();
      WARN(st, ut::kSupervisorNotChanged);
      return;
    }
    TON(st, Tone::Saved);
    for (u.go_top(); !u.eof(); u.skip(1)) {
      u.set(einstell::SVC_HASH, *hash);
      u.set(einstell::SVC, "");
    }
  }
  db::durable_commit(st.areas);
  st.g.P_SVC = *hash;
  WARN(st, ut::kSupervisorChanged);
}

// What the administrator needs to know of the codes, under the menu: each
// code is one user's, the key file finds the users, and how many users are
// still found the slow way.
void show_code_notes(Station& st, db::WorkArea& u) {
  FARBE(st, Colour::Base);
  const console::Attr attr = st.console.colours().standard();
  int row = kNotesRow;
  for (std::string_view line : ut::kCodeNotes) st.console.write(row++, kNotesCol, line, attr);
  const TagState tags = code_tag_state(st, u);
  if (!tags.key_usable) {
    st.console.write(kNotesRow + 6, kNotesCol, ut::kKeyUnreadable[0], attr);
    st.console.write(kNotesRow + 7, kNotesCol, ut::kKeyUnreadable[1], attr);
  } else if (tags.untagged > 0) {
    st.console.write(kNotesRow + 6, kNotesCol, std::to_string(tags.untagged) + std::string(ut::kUntagged[0]), attr);
    st.console.write(kNotesRow + 7, kNotesCol, ut::kUntagged[1], attr);
  }
}

}  // namespace

void BC(Station& st) {
  db::WorkArea* users = open_table(st, {"EINSTELL", kUserArea});
  if (users == nullptr) return;  // NF shown
  db::WorkArea& u = *users;
  FARBE(st, Colour::PopupMenu);
  std::vector<std::pair<std::string, std::string>> items;
  for (std::string_view label : ut::kMenu) items.emplace_back(std::string(label), std::string());
  ui::Menu menu = ui::vertical_menu(st.console, ui::MenuBox{5, 19, 11, 34}, items, false);
  show_code_notes(st, u);
  const int choice = menu.run();
  FARBE(st, Colour::Base);
  st.console.clear(5, 1, 21, 78);
  switch (choice) {
    case 1: new_user(st, u); break;
    case 2: change_code(st, u); break;
    case 3: delete_user(st, u); break;
    case 4: permission_grid(st, u); break;
    case 5: change_supervisor_code(st, u); break;
    default: break;
  }
  FARBE(st, Colour::Base);
  st.areas.close_all();
}

}  // namespace pelora::office

#include "core/startup.h"

#include <cmath>
#include <string>

#include "core/areas.h"
#include "core/batch.h"
#include "core/codes.h"
#include "core/company_settings.h"
#include "core/fields.h"
#include "core/first_run.h"
#include "core/printers.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "platform/console/frame.h"
#include "platform/console/keys.h"
#include "platform/db/file_mode.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::core {

// The date of the file that stands for "PLR.EXE"; nullopt when it is missing.
std::optional<text::Date> program_file_date(const Station& st) {
  std::optional<sys::FileInfo> info =
      st.options.program_file.empty() ? sys::program_file_info() : sys::file_info(st.options.program_file);
  if (!info || info->is_directory) return std::nullopt;
  return info->date;
}

namespace {

namespace key = console::key;
constexpr int kMaskRow = 23, kMaskCol = 20;
constexpr std::string_view kEndColour = "W/N,,N/N";
constexpr std::string_view kPauseColour = "N+/N,,N/N";

// A few tries (a tenth of a second apart) for the agency file lock: another
// station starting at the same moment holds it only briefly.
constexpr int kAgencyLockRetries = 30;

// The two lines about the product on the start and the pause screen, and
// the six of the login screen.
constexpr std::string_view kAboutLines[2] = {
    "PELORA - Reiseverwaltung im Mehrplatzbetrieb",
    "fuer Veranstalter, Broker und Reisebueros",
};
constexpr std::string_view kLoginLines[6] = {
    "P E L O R A",
    "",
    "Reiseverwaltung fuer Veranstalter,",
    "Broker und Reisebueros",
    "",
    "Bitte melden Sie sich mit Ihrem Code an.",
};

// The product name in block letters: 7 columns a letter, 2 between.
constexpr std::string_view kBlockLetters[5] = {
    "######    #######   ##         #####    ######     #####  ",
    "##   ##   ##        ##        ##   ##   ##   ##   ##   ## ",
    "######    #####     ##        ##   ##   ######    ####### ",
    "##        ##        ##        ##   ##   ##  ##    ##   ## ",
    "##        #######   #######    #####    ##   ##   ##   ## ",
};
constexpr unsigned char kFullBlock = 0xDB;

std::string centred(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return text::padc(text, width);
}

std::string trimmed(std::string_view s) { return std::string(text::alltrim(s)); }

// Ends the run as Esc at the login prompt does.
[[noreturn]] void end_from_login(Station& st) {
  DAT_SICH(st);
  st.console.set_colour(kEndColour);
  st.console.clear();
  st.console.set_cursor_shape(console::CursorShape::normal);
  st.areas.close_all();
  throw ProgramEnd{0};
}

[[noreturn]] void end_after_failure(Station& st) {
  st.console.clear();
  st.console.set_colour(kEndColour);
  st.console.clear();
  st.areas.close_all();
  throw ProgramEnd{1};
}

// Draws the login screen and returns it saved for the pause screen.
console::SavedRegion draw_login_screen(Station& st) {
  console::Console& con = st.console;
  FARBE(st, Colour::Base);
  con.clear(6, 1, 21, 78);
  FARBE(st, Colour::ListBox);
  const console::Attr box = con.colours().standard();
  con.box(8, 15, 15, 64, console::Line::single, box, true);
  for (int i = 0; i < 6; ++i)
    con.write(9 + i, 16, centred(kLoginLines[i], 48), box);
  FARBE(st, Colour::Base);
  con.clear(23, 1, 23, 78);
  con.write(23, 4, st.say(startup_text::kPrompt), con.colours().standard());
  con.set_cursor({kMaskRow, kMaskCol, console::CursorShape::normal});
  return con.save();
}

void draw_pause_screen(Station& st) {
  console::Console& con = st.console;
  con.set_cursor_shape(console::CursorShape::hidden);
  con.set_colour(kPauseColour);
  con.clear();
  const console::Attr attr = con.colours().standard();
  draw_block_name(st, 10, 11, attr);
  con.box(16, 14, 20, 62, console::Line::single, attr);
  con.write(17, 15, centred(kAboutLines[0], 47), attr);
  con.write(19, 15, centred(kAboutLines[1], 47), attr);
  con.write(24, 11, st.say(startup_text::kPause), attr);
}

// Copies the user's record (current record of `u`) into the globals.
void copy_user(Station& st, db::WorkArea& u) {
  Globals& g = st.g;
  g.P_BENUTZER = std::string(u.get(einstell::BENUTZER));
  reload_rights(st, u);
  g.P_JAHR = trimmed(u.get(einstell::JAHR));
  g.P_FARBEN = u.get(einstell::FARBEN);
  g.P_ADR_Z = u.get(einstell::ADR_Z);
  g.P_KOPF_Z = u.get(einstell::KOPF_Z);
  g.P_FUSS_Z = u.get(einstell::FUSS_Z);
  g.P_INFO_S = u.get(einstell::INFO_S);
  g.P_MWST = u.get(einstell::MWST);
  g.P_STEUER_NR = std::string(u.get(einstell::STEUER_NR));
  g.P_UST_ID_NR = std::string(u.get(einstell::UST_ID_NR));
  g.P_AGT = std::string(u.get(einstell::AGT_NR));
  g.P_TON = u.get(einstell::TON);
  g.P_PRT = u.get(einstell::PRT);
  g.P_PRT_PF = std::string(u.get(einstell::PRT_PF));
  g.P_DP_STD = u.get(einstell::DP_STD);
  g.P_DP_TIX = u.get(einstell::DP_TIX);
  g.P_MAILAPP = std::string(u.get(einstell::MAILAPP));
  g.P_DOSPRN = std::string(u.get(einstell::DOSPRN));
  g.P_FAX_PFAD = std::string(u.get(einstell::FAX_PFAD));
}

}  // namespace

void reload_rights(Station& st, db::WorkArea& u) {
  Globals& g = st.g;
  g.P_SV = u.get(einstell::SV);
  // A user table of an older installation has no hash fields.
  const std::string_view sv_hash = u.has(einstell::SVC_HASH) ? u.get(einstell::SVC_HASH) : "";
  g.P_SVC = is_code_hash(sv_hash) ? trimmed(sv_hash) : std::string(text::rtrim(u.get(einstell::SVC)));
  for (int n = 1; n <= 20; ++n) g.B(n) = u.get(einstell::kFlags[static_cast<std::size_t>(n - 1)]);
}

void load_printer_codes(Station& st, db::WorkArea& prt, double recno) {
  if (recno >= 1) prt.go_to(static_cast<std::uint32_t>(std::lround(recno)));
  else prt.go_to(prt.lastrec() + 1);
  struct Slot {
    TextField<DruckerTable> field;
    std::string Globals::*global;
  };
  static constexpr Slot kSlots[] = {
      {drucker::FETT_EIN, &Globals::P_FETT_EIN},     {drucker::FETT_AUS, &Globals::P_FETT_AUS},
      {drucker::BREIT_EIN, &Globals::P_BREIT_EIN},   {drucker::BREIT_AUS, &Globals::P_BREIT_AUS},
      {drucker::SCHMAL_EIN, &Globals::P_SCHMAL_EIN}, {drucker::SCHMAL_AUS, &Globals::P_SCHMAL_AUS},
      {drucker::Z_SATZ, &Globals::P_Z_SATZ},
  };
  for (const Slot& s : kSlots) {
    std::string code = prt.eof() ? std::string() : trimmed(prt.get(s.field));
    if (!printer_code(code)) code.clear();
    st.g.*s.global = std::move(code);
  }
}

// ---- Start-up -----------------------------------------------------------------------------

void set_startup_globals(Station& st) {
  Globals& g = st.g;
  g = Globals{};
  g.P_DOS = 64;
  g.P_LANG = "DE";
  if (g.P_LANG == "NL") {
    g.P_T1 = 74, g.P_T2 = 71, g.P_T3 = 107;
  } else {
    g.P_T1 = 67, g.P_T2 = 68, g.P_T3 = 105;
  }
  // Tables open exclusively until the main menu first runs; the other
  // settings of the run (epoch 1960, exact comparison, soft seek, deleted
  // records visible, menu wrap, confirmation of fields) are how the table
  // store and the widgets always behave.
  st.areas.set_default_mode(db::OpenMode::Exclusive);
  set_directories(g);
  st.apply_directories();
  g.P_FARBEN = kSchemeBeforeLogin;
  FARBE(st, Colour::StatusLine);
  st.console.set_cursor_shape(console::CursorShape::hidden);
  st.console.clear();
}

void FIRMA(Station& st) {
  const int selected = st.areas.selected();
  if (st.use(area::kCompany, "PLR", db::OpenMode::Shared, "PLR")) {
    db::WorkArea& a = st.areas.area(area::kCompany);
    a.go_top();
    auto field = [&](const TextField<PlrTable>& f) { return a.eof() ? std::string() : trimmed(a.get(f)); };
    st.g.P_RB = field(plr::T02);
    st.g.P_VERSION = field(plr::T13);
    st.g.P_KND_ADR = field(plr::T16) == "T";
    st.g.P_RND = field(plr::T21) == "T";
    st.g.P_FAXM = field(plr::T22);
    st.g.P_SRT = field(plr::T24);
    st.areas.close(area::kCompany);
  }
  // Installations made before the settings table existed get it empty now.
  ensure_company_settings_table(st);
  load_company_settings(st);
  st.areas.select(selected);
}

void AGT_NRX(Station& st) {
  const int selected = st.areas.selected();
  auto done = [&] {
    st.areas.close(area::kAgencies);
    st.areas.close(area::kCompany);
    st.areas.select(selected);
  };
  if (const db::OpenResult r = st.use(area::kCompany, "PLR", db::OpenMode::Shared, "PLR"); !r) {
    NF(st, r);
    done();
    return;
  }
  if (const db::OpenResult r = st.use(area::kAgencies, "AGT", db::OpenMode::Shared, "AGT"); !r) {
    NF(st, r);
    done();
    return;
  }
  db::WorkArea& agt = st.areas.area(area::kAgencies);
  const std::filesystem::path dir = st.data_dir();
  const std::filesystem::path code_ntx = dir / "AGT.NTX", name_ntx = dir / "AGENTUR.NTX";
  // Rebuilt under the file lock, so no agency written meanwhile is missed;
  // each index is written beside the old one and renamed over it, so other
  // stations never read a half-built file and notice the new one. When the
  // lock stays refused (another station is writing agencies), existing
  // indexes are attached as they are.
  const bool locked = agt.flock(kAgencyLockRetries);
  try {
    if (locked || !sys::file_exists(code_ntx) || !sys::file_exists(name_ntx)) {
      agt.create_index(code_ntx, "AGT_CODE");
      agt.create_index(name_ntx, "AGENTUR");
    } else {
      agt.add_index(code_ntx);
      agt.add_index(name_ntx);
    }
    agt.set_order(0);
    if (locked && agt.lastrec() == 0 && agt.append_blank()) {
      db::WorkArea& firm = st.areas.area(area::kCompany);
      firm.go_top();
      auto company = [&](const TextField<PlrTable>& f) {
        return firm.eof() ? std::string() : std::string(firm.get(f));
      };
      // The number or address is the rest of the line after its label,
      // whole: a cut e-mail address would be the sender of every mail.
      auto after = [](const std::string& s, std::size_t from) {
        return s.size() <= from ? std::string() : trimmed(std::string_view(s).substr(from));
      };
      agt.set(core::agt::AGT_CODE, "001");
      agt.set(core::agt::AGENTUR, company(plr::T02));
      agt.set(core::agt::STRASSE, company(plr::T04));
      agt.set(core::agt::PLZ, company(plr::T05));
      agt.set(core::agt::ORT, company(plr::T06));
      agt.set(core::agt::TELEFON, after(company(plr::T07), 5));
      agt.set(core::agt::TELEFAX, after(company(plr::T09), 5));
      agt.set(core::agt::INTERNET, after(company(plr::T11), 10));
      agt.set(core::agt::EMAIL, after(company(plr::T12), 8));
      agt.commit();
    }
  } catch (const std::exception&) {
    // A broken table or index leaves the agencies as they are; the
    // reorganisation rebuilds them.
  }
  agt.unlock();
  done();
}

void EXP_CENT(Station& st) {
  FARBE(st, Colour::Banner);
  const console::Attr attr = st.console.colours().standard();
  std::string spaced;
  for (char c : text::alltrim(st.g.P_RB)) {
    spaced += c;
    spaced += ' ';
  }
  st.console.write(23, 1, centred(spaced, 78), attr);
  st.console.box(22, 0, 24, 79, console::Line::single, attr);
  FARBE(st, Colour::Base);
}

void draw_block_name(Station& st, int row, int col, console::Attr attr) {
  for (int r = 0; r < 5; ++r) {
    std::string line(kBlockLetters[r]);
    for (char& c : line) c = c == '#' ? static_cast<char>(kFullBlock) : ' ';
    // Blanks between the letters keep what is under them.
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] != ' ') st.console.write(row + r, col + static_cast<int>(i), line.substr(i, 1), attr);
  }
}

void start_screen(Station& st) {
  console::Console& con = st.console;
  FARBE(st, Colour::StatusLine);
  const console::Attr attr = con.colours().standard();
  draw_block_name(st, 10, 11, attr);
  con.box(9, 9, 15, 70, console::Line::doubled, attr);
  const std::optional<text::Date> built = program_file_date(st);
  const std::string version = std::string(st.say(startup_text::kVersion)) +
                              text::to_dtoc(built.value_or(st.today())) + " [" + st.g.P_VERSION + "]";
  con.write(16, 40, version, attr);
  con.box(0, 14, 4, 62, console::Line::single, attr, true);
  con.write(1, 15, centred(kAboutLines[0], 47), attr);
  con.write(3, 15, centred(kAboutLines[1], 47), attr);
  if (st.options.start_wait_s > 0) con.wait_key(st.options.start_wait_s);
  con.clear(0, 14, 6, 66);
  FARBE(st, Colour::Base);
  con.box(22, 0, 24, 79, console::Line::doubled, con.colours().standard());
  con.clear_typeahead();
}

void DAT_SICH(Station& st) {
  const std::string& pl = st.g.P_PL;
  std::optional<sys::FileInfo> copy;
  if (!text::alltrim(pl).empty()) {
    if (auto path = st.path_of(st.g.P_BAK + pl)) {
      copy = sys::file_info(*path);
      if (copy && copy->is_directory) copy.reset();
    }
  }
  const text::Date backup = copy ? copy->date : st.today();
  const int age = st.today().day_number() - backup.day_number();
  if (age > kBackupReminderDays)
    WARN(st, std::string(st.say(startup_text::kBackupAgeBefore)) + std::to_string(age) +
                 std::string(st.say(startup_text::kBackupAgeAfter)));
  if (!copy) WARN(st, st.say(startup_text::kBackupMissing));
}

// ---- Login ----------------------------------------------------------------------------------

CodeEntry read_login_code(Station& st, std::vector<int>& keys) {
  console::Console& con = st.console;
  const console::SavedRegion login = draw_login_screen(st);
  for (;;) {
    keys.clear();
    std::string mask;
    for (;;) {
      const int k = con.wait_key(st.options.login_idle_s);
      if (k == key::kNone) {
        draw_pause_screen(st);
        const int wake = con.wait_key();
        con.set_cursor_shape(console::CursorShape::normal);
        FARBE(st, Colour::Base);
        con.restore(login);
        con.set_cursor({kMaskRow, kMaskCol, console::CursorShape::normal});
        if (wake == key::kEsc) end_from_login(st);
        break;  // the prompt begins again, empty
      }
      if (k == key::kEnter) {
        con.set_cursor_shape(console::CursorShape::hidden);
        return keys.empty() ? CodeEntry::Empty : CodeEntry::Code;
      }
      keys.push_back(k);
      mask += static_cast<char>(ui::kMaskGlyph);
      const console::Colours colours = con.colours();
      FARBE(st, Colour::StatusLine);
      con.write(kMaskRow, kMaskCol, mask, con.colours().standard());
      con.set_colours(colours);
      TON(st, Tone::Click);
      if (keys.size() == 8) {
        con.set_cursor_shape(console::CursorShape::hidden);
        return CodeEntry::Code;
      }
      if (k == key::kEsc) end_from_login(st);
    }
  }
}

std::uint32_t find_user(Station& st, std::span<const int> keys) {
  db::WorkArea& u = st.areas.current();
  const CodeMatch found = user_with_code(st, u, keys);
  if (found.recno == 0) return 0;
  u.go_to(found.recno);
  std::string hash = found.hash;
  // A code found in the per-key form gives way to the hash (a user table of
  // an older installation has no hash field and stays so). Without the
  // record lock it stays as it is until a later login.
  if (hash.empty() && u.has(einstell::BC_HASH)) {
    if (auto made = hash_code(st, code_bytes(keys)); made && u.rlock()) {
      u.set(einstell::BC_HASH, *made);
      u.set(einstell::BC, "");
      u.commit();
      u.unlock();
      hash = std::move(*made);
    }
  }
  // A user found the slow way is found by the tag from the next login on.
  if (!hash.empty() && !found.tagged) store_code_tag(st, u, hash, keys);
  u.go_to(found.recno);
  return found.recno;
}

void draw_status_line(Station& st) {
  FARBE(st, Colour::StatusLine);
  const console::Attr attr = st.console.colours().standard();
  st.console.write(24, 1, text::alltrim(st.g.P_BENUTZER), attr);
  st.console.write(24, 75, st.g.P_JAHR, attr);
  FARBE(st, Colour::MainFrame);
}

void clear_status_line(Station& st) {
  FARBE(st, Colour::MainFrame);
  st.console.hline(24, 0, console::kCols - 1, console::Line::doubled, st.console.colours().standard());
  FARBE(st, Colour::Base);
}

SessionStart begin_session(Station& st, std::uint32_t recno, std::span<const int> keys) {
  console::Console& con = st.console;
  Globals& g = st.g;
  db::WorkArea& u = st.areas.current();
  FARBE(st, Colour::Base);
  con.clear(23, 1, 23, 78);
  u.go_to(recno);
  g.P_BC_NR = recno;
  copy_user(st, u);
  g.P_BC = legacy_form(keys);
  draw_status_line(st);
  // Every posting a stopped station left half written is finished before
  // anyone works.
  finish_stopped_postings(st);

  if (const db::OpenResult r = st.use(area::kPrinters, "DRUCKER", db::OpenMode::Shared, "DRUCKER"); !r) {
    NF(st, r);
    end_from_login(st);
  }
  load_printer_codes(st, st.areas.area(area::kPrinters), g.P_PRT);
  st.areas.close(area::kPrinters);

  set_year_names(g);
  set_user_names(g);
  g.P_KD = st.settings.get(kLetterheadOffByDefault) ? "N" : "J";

  FARBE(st, Colour::MainFrame);
  console::draw_main_frame(con, con.colours().standard());
  FARBE(st, Colour::Base);

  st.areas.close_all();
  st.areas.select(area::kMain);
  if (const db::OpenResult pl = try_open_table(st, {.table = "PL_", .area = area::kMain, .indexes = false}); !pl) {
    NF(st, pl);
    st.areas.close_all();
    st.areas.select(area::kMain);
    return pl.status == db::OpenStatus::NotFound || pl.status == db::OpenStatus::BadTable
               ? SessionStart::PassengerListBroken
               : SessionStart::PassengerListUnavailable;
  }
  st.areas.close_all();
  st.areas.select(area::kMain);

  const int year = std::atoi(g.P_JAHR.c_str());
  if (year != st.current_year()) {
    WARN(st, st.say(startup_text::kYearOutdated));
    const expr::Value answer = FRAGE(st, st.say(startup_text::kYearQuestion), expr::Value("N"), "!");
    if (answer.is_text() && (answer.text() == "J" || answer.text() == "E") && st.hooks.settings_menu)
      st.hooks.settings_menu(st);
    st.areas.close_all();
    st.areas.select(area::kMain);
  }

  if (st.hooks.prepare_year) st.hooks.prepare_year(st);
  st.areas.close_all();
  st.areas.select(area::kMain);
  // A booking whose commit a stopped station left half done is finished
  // before anyone works with the list: all its lines and its invoice record.
  if (st.hooks.finish_commits) st.hooks.finish_commits(st);
  st.areas.close_all();
  st.areas.select(area::kMain);

  if (const auto built = program_file_date(st);
      built && st.today().day_number() - built->day_number() > kUpdateReminderDays)
    WARN(st, st.say(startup_text::kUpdate));
  return SessionStart::Ready;
}

void end_session(Station& st) {
  st.areas.close_all();
  st.areas.select(area::kMain);
  clear_status_line(st);
}

std::uint32_t next_login(Station& st, std::vector<int>& keys) {
  if (read_login_code(st, keys) == CodeEntry::Empty) {
    st.areas.close(st.areas.selected());
    return 0;
  }
  if (const db::OpenResult r = st.use(st.areas.selected(), "EINSTELL", db::OpenMode::Shared, "EINSTELL"); !r) {
    NF(st, r);
    TON(st, Tone::Attention);
    end_after_failure(st);
  }
  const std::uint32_t recno = find_user(st, keys);
  if (recno == 0) st.areas.close_all();
  return recno;
}

bool start_station(Station& st) {
  set_startup_globals(st);
  if (!first_run_installation(st)) {
    st.console.set_colour(kEndColour);
    st.console.clear();
    st.console.set_cursor_shape(console::CursorShape::normal);
    return false;
  }
  FARBE(st, Colour::StatusLine);
  st.console.clear();
  FIRMA(st);
  AGT_NRX(st);
  if (st.settings.get(kRemoteExchangeDirectory)) st.g.P_AMS = "T:\\PELORA\\PLRAMS\\";
  EXP_CENT(st);
  start_screen(st);
  return true;
}

}  // namespace pelora::core

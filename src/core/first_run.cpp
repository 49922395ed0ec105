#include "core/first_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/business_variant.h"
#include "core/catalogue.h"
#include "core/codes.h"
#include "core/fields.h"
#include "core/printers.h"
#include "core/toolkit.h"
#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/db/work_area.h"
#include "platform/expr/error.h"
#include "platform/sys/byte_locks.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/sys/paths.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

// The cash books every working year needs from the start.
constexpr std::string_view kCashYearBooks[] = {"BAR_", "S_U_", "BANK", "FPOS"};

// Values of a new user the set-up screen does not ask: printer rows within
// the ranges of the settings, the plain printer, the German VAT rate.
constexpr double kDefaultAdrZ = 9, kDefaultKopfZ = 24, kDefaultFussZ = 58, kDefaultInfoS = 50;
constexpr double kDefaultMwst = 19;
constexpr std::string_view kOwnAgency = "001";
// The width of the agency name (AGT.AGENTUR), which the company name seeds.
constexpr int kAgencyNameWidth = 24;

// Whether a file of that name exists in `dir`, in any letter case.
bool exists_in(const fs::path& dir, const std::string& name) {
  return sys::find_name_ignoring_case(dir, name).has_value();
}

// An open table in a scratch work area, closed again on every way out; the
// station's selected area is kept.
class ScratchOpen {
 public:
  ScratchOpen(Station& st, const fs::path& path, db::OpenMode mode)
      : st_(st), selected_(st.areas.selected()) {
    result_ = st_.areas.use_file(0, path, mode, "INSTALL_TMP");
    area_ = st_.areas.selected();
    st_.areas.select(selected_);
  }
  ~ScratchOpen() {
    if (result_) st_.areas.close(area_);
    st_.areas.select(selected_);
  }
  ScratchOpen(const ScratchOpen&) = delete;
  ScratchOpen& operator=(const ScratchOpen&) = delete;

  const db::OpenResult& result() const { return result_; }
  db::WorkArea& area() { return st_.areas.area(area_); }

 private:
  Station& st_;
  int selected_;
  int area_ = 0;
  db::OpenResult result_;
};

void seed_printers(db::WorkArea& a) {
  for (const PrinterType& p : shipped_printers()) {
    if (!a.append_blank()) throw std::runtime_error("DRUCKER: Satz nicht anlegbar");
    a.set(drucker::DRUCKER, p.name);
    a.set(drucker::INIT, p.init);
    a.set(drucker::FETT_EIN, p.fett_ein);
    a.set(drucker::FETT_AUS, p.fett_aus);
    a.set(drucker::BREIT_EIN, p.breit_ein);
    a.set(drucker::BREIT_AUS, p.breit_aus);
    a.set(drucker::SCHMAL_EIN, p.schmal_ein);
    a.set(drucker::SCHMAL_AUS, p.schmal_aus);
    a.set(drucker::NLQ_EIN, p.nlq_ein);
    a.set(drucker::NLQ_AUS, p.nlq_aus);
    a.set(drucker::KURSIV_EIN, p.kursiv_ein);
    a.set(drucker::KURSIV_AUS, p.kursiv_aus);
    a.set(drucker::Z_SATZ, p.z_satz);
    a.commit();
  }
}

std::string labelled(std::string_view label, const std::string& value) {
  return value.empty() ? std::string() : std::string(label) + value;
}

void seed_company(db::WorkArea& a, const SetupAnswers& s) {
  if (!a.append_blank()) throw std::runtime_error("PLR: Satz nicht anlegbar");
  a.set(plr::T02, s.company);
  a.set(plr::T03, s.extra_line);
  a.set(plr::T04, s.street);
  a.set(plr::T05, s.postcode);
  a.set(plr::T06, s.town);
  // Phone and fax lines carry a 5-character label, the web and mail lines
  // theirs of 10 and 8: the letterhead prints them whole, the own agency
  // takes the number behind the label.
  a.set(plr::T07, labelled("Tel. ", s.phone));
  a.set(plr::T09, labelled("Fax  ", s.fax));
  a.set(plr::T11, labelled("Internet: ", s.internet));
  a.set(plr::T12, labelled("E-Mail: ", s.email));
  a.set(plr::T13, s.variant);
  a.set(plr::T16, "F");
  a.set(plr::T21, "F");
  a.set(plr::T22, "0");
  a.set(plr::T24, "1");
  a.commit();
}

// Creates one table file when it is missing; then builds its missing
// indexes. `seed` fills a table created now; it throws when it cannot.
void ensure_table(Station& st, const TableDef& t, const NameArgs& args, InstallResult& result,
                  const std::function<void(db::WorkArea&)>& seed = {}) {
  if (!result.ok() || t.fields.empty()) return;
  const fs::path dir = st.data_dir();
  const auto file = table_file_name(t, args);
  if (!file) {
    result.error = "Dateiname fuer " + std::string(t.name) + " nicht bildbar";
    return;
  }
  bool created = false;
  if (!exists_in(dir, *file)) {
    try {
      db::DbfFile::create(dir / *file, to_field_specs(t.fields));
    } catch (const std::exception& e) {
      result.error = e.what();
      return;
    }
    result.created.push_back(*file);
    created = true;
  }
  std::vector<std::pair<std::string, std::string>> missing;  // file, key
  for (const IndexDef& ix : t.indexes) {
    const auto name = index_file_name(ix, args);
    if (name && !exists_in(dir, *name)) missing.emplace_back(*name, std::string(ix.key));
  }
  if (!created && missing.empty()) return;
  const fs::path path = dir / sys::find_name_ignoring_case(dir, *file).value_or(*file);
  ScratchOpen open(st, path, db::OpenMode::Exclusive);
  if (!open.result()) {
    // In use by another station: what exists stays as it is; the indexes
    // are built at a later login.
    if (created) result.error = open.result().message;
    return;
  }
  try {
    if (created && seed) seed(open.area());
    for (const auto& [name, key] : missing) {
      open.area().create_index(dir / name, key);
      result.created.push_back(name);
    }
  } catch (const std::exception& e) {
    result.error = e.what();
  }
}

// Lets the group of `dir` in: read, write and search for the group, and
// the set-group-ID bit so that everything made inside belongs to the same
// group. Given `gid`, the folder is handed to that group first. A folder of
// another owner is left as it is (only its owner may change it).
void open_to_group(const fs::path& dir, const struct stat* group_of) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return;
  if (group_of != nullptr && info.st_gid != group_of->st_gid &&
      ::chown(dir.c_str(), static_cast<uid_t>(-1), group_of->st_gid) == 0)
    info.st_gid = group_of->st_gid;
  ::chmod(dir.c_str(), (info.st_mode & 07777) | S_IRWXG | S_ISGID);
}

}  // namespace

void share_files_with_group() {
  const mode_t mask = ::umask(0);
  ::umask(mask & ~static_cast<mode_t>(S_IRWXG));
}

std::error_code create_group_tree(const sys::PathMapper& paths) {
  if (std::error_code ec = sys::make_directories(paths.root())) return ec;
  open_to_group(paths.root(), nullptr);
  struct stat root {};
  if (::stat(paths.root().c_str(), &root) != 0) return std::error_code(errno, std::generic_category());
  if (std::error_code ec = paths.create_tree()) return ec;
  for (sys::Dir d : sys::kAllDirs) open_to_group(paths.dir(d), &root);
  return {};
}

// ---- Installation lock ------------------------------------------------------------

SetupLock::SetupLock(const fs::path& dir, std::string_view name) {
  const fs::path file = dir / std::string(name);
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) error_ = file.filename().string() + ": " + std::strerror(errno);
}

SetupLock::~SetupLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the description releases its lock
}

bool SetupLock::lock(bool wait) {
  if (fd_ < 0) return false;
  if (sys::ofd_lock(fd_, F_WRLCK, 0, 0, wait)) return true;
  if (errno != EACCES && errno != EAGAIN) error_ = std::strerror(errno);
  return false;
}

bool needs_installation(const Station& st) {
  const fs::path root = st.paths.root();
  if (!sys::directory_exists(root)) return true;
  const auto data = sys::find_name_ignoring_case(root, std::string(sys::dir_name(sys::Dir::Data)));
  if (!data || !sys::directory_exists(root / *data)) return true;
  return !exists_in(root / *data, "EINSTELL.DBF");
}

InstallResult install_tables(Station& st, int year, const SetupAnswers& answers) {
  InstallResult result;
  if (std::error_code ec = create_group_tree(st.paths)) {
    result.error = "Verzeichnisse nicht anlegbar: " + ec.message();
    return result;
  }
  st.apply_directories();
  NameArgs args;
  args.year = year;
  for (const TableDef& t : all_tables()) {
    if (t.dir != Directory::Data || t.name == "EINSTELL") continue;
    switch (t.kind) {
      case TableKind::Fixed:
      case TableKind::Scratch:
      case TableKind::Template:
        if (t.name == "DRUCKER") ensure_table(st, t, args, result, seed_printers);
        else if (t.name == "PLR")
          ensure_table(st, t, args, result, [&](db::WorkArea& a) { seed_company(a, answers); });
        else ensure_table(st, t, args, result);
        break;
      case TableKind::Yearly:
        ensure_table(st, t, args, result);
        break;
      case TableKind::CashBook:
        for (std::string_view book : kCashYearBooks)
          if (t.name == book) ensure_table(st, t, args, result);
        break;
      default:
        break;
    }
    if (!result.ok()) break;
  }
  return result;
}

bool install_first_user(Station& st, int year, const SetupAnswers& s, std::string& error) {
  const fs::path dir = st.data_dir();
  if (exists_in(dir, "EINSTELL.DBF")) {
    error = "EINSTELL.DBF existiert bereits";
    return false;
  }
  const TableDef* t = find_table("EINSTELL");
  const auto user_hash = hash_code(code_bytes(s.user_code), st.options.hash_cost);
  const auto sv_hash = hash_code(code_bytes(s.supervisor_code), st.options.hash_cost);
  if (!user_hash || !sv_hash) {
    error = "Code nicht verschluesselbar";
    return false;
  }
  // Written beside the table under a marked name of this writer and
  // renamed, so that the user table appears only complete, and never over
  // one another station wrote meanwhile.
  const fs::path target = dir / "EINSTELL.DBF";
  sys::MarkedTemp temp(target);
  try {
    db::DbfFile::create_in(temp, to_field_specs(t->fields));
    // A failure throws, and the half-written file goes with `temp` (after
    // `open` has closed it).
    ScratchOpen open(st, temp.path(), db::OpenMode::Exclusive);
    if (!open.result()) throw std::runtime_error(open.result().message);
    db::WorkArea& a = open.area();
    if (!a.append_blank()) throw std::runtime_error("EINSTELL: Satz nicht anlegbar");
    a.set(einstell::BENUTZER, s.user_name);
    a.set(einstell::BC_HASH, *user_hash);
    a.set(einstell::SV, true);
    a.set(einstell::SVC_HASH, *sv_hash);
    a.set(einstell::JAHR, std::to_string(year));
    a.set(einstell::FARBEN, kSchemeBeforeLogin);
    a.set(einstell::ADR_Z, kDefaultAdrZ);
    a.set(einstell::KOPF_Z, kDefaultKopfZ);
    a.set(einstell::FUSS_Z, kDefaultFussZ);
    a.set(einstell::INFO_S, kDefaultInfoS);
    a.set(einstell::MWST, kDefaultMwst);
    a.set(einstell::AGT_NR, kOwnAgency);
    a.set(einstell::TON, false);
    a.set(einstell::PRT, 1);
    a.set(einstell::PRT_PF, "A");
    a.set(einstell::DP_STD, 1);
    a.set(einstell::DP_TIX, 1);
    a.set(einstell::MAILAPP, "PQX");
    a.set(einstell::M_AUTH, "N");
    for (const auto& flag : einstell::kFlags) a.set(flag, true);
    a.commit();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (std::error_code ec = temp.put_in_place(false)) {
    error = "EINSTELL.DBF: " + ec.message();
    return false;
  }
  return true;
}

// ---- Set-up screen ---------------------------------------------------------------

namespace {

constexpr int kLabelCol = 2;
constexpr int kFieldCol = 22;

bool valid_code(const std::string& code) {
  return !code.empty() && code.find(' ') == std::string::npos;
}

// The first fault of the answers, or "" when they are complete.
std::string check_answers(const SetupAnswers& s, const std::string& user_again,
                          const std::string& sv_again) {
  if (s.company.empty()) return "Bitte den Firmennamen eingeben !";
  if (!BusinessVariant(s.variant).is_known())
    return "Betriebsart: A, V1, V2 oder V3 eingeben !";
  if (s.user_name.empty()) return "Bitte den Benutzernamen eingeben !";
  if (!valid_code(s.user_code)) return "Benutzer-Code: 1 bis 8 Zeichen ohne Leerzeichen !";
  if (s.user_code != user_again) return "Benutzer-Code und Wiederholung sind verschieden !";
  if (!valid_code(s.supervisor_code)) return "Supervisor-Code: 1 bis 8 Zeichen ohne Leerzeichen !";
  if (s.supervisor_code != sv_again) return "Supervisor-Code und Wiederholung sind verschieden !";
  return {};
}

std::string trimmed(const std::string& s) { return std::string(text::alltrim(s)); }

}  // namespace

std::optional<SetupAnswers> setup_screen(Station& st) {
  console::Console& con = st.console;
  FARBE(st, Colour::Base);
  const console::Attr attr = con.colours().standard();
  con.clear();
  con.box(0, 0, 24, 79, console::Line::doubled, attr);
  con.hline(2, 0, 79, console::Line::doubled, attr);
  con.hline(22, 0, 79, console::Line::doubled, attr);
  con.write(1, 26, "PELORA  -  Ersteinrichtung", attr);
  con.write(3, kLabelCol, "Im Programmverzeichnis ist noch kein Datenbestand. Bitte geben Sie", attr);
  con.write(4, kLabelCol, "die Firmendaten und den ersten Benutzer ein (* = Pflichtfeld).", attr);
  con.hline(15, 1, 78, console::Line::single, attr);
  con.write(14, kFieldCol + 4, "(A Reisebuero, V1/V2 Veranstalter, V3 Broker)", attr);
  con.write(20, kLabelCol, "Codes: 1 bis 8 Zeichen ohne Leerzeichen, gross/klein wird unterschieden.", attr);
  con.write(21, kLabelCol, "Der erste Benutzer erhaelt alle Rechte und ist Supervisor.", attr);
  con.write(23, kLabelCol, "[Enter]:Weiter  [Esc]:Abbruch (es wird nichts angelegt)", attr);

  // Each field is no wider than the narrowest place it is stored in: the
  // own agency takes name, address, numbers and addresses from here.
  std::string company(kAgencyNameWidth, ' '), extra(40, ' '), street(40, ' '), postcode(8, ' '),
      town(31, ' '), phone(24, ' '), fax(24, ' '), internet(40, ' '), email(40, ' '),
      variant(2, ' '), user(18, ' '), code1(8, ' '), code2(8, ' '), sv1(8, ' '), sv2(8, ' ');
  for (;;) {
    ui::Form form(con);
    form.say(6, kLabelCol, "Firmenname *......:");
    form.say(7, kLabelCol, "Zusatzzeile ......:");
    form.say(8, kLabelCol, "Strasse ..........:");
    form.say(9, kLabelCol, "PLZ / Ort ........:");
    form.say(10, kLabelCol, "Telefon ..........:");
    form.say(11, kLabelCol, "Telefax ..........:");
    form.say(12, kLabelCol, "Internet .........:");
    form.say(13, kLabelCol, "E-Mail ...........:");
    form.say(14, kLabelCol, "Betriebsart *.....:");
    form.say(16, kLabelCol, "Benutzername *....:");
    form.say(17, kLabelCol, "Benutzer-Code *...:");
    form.say(18, kLabelCol, "Supervisor-Code *.:");
    form.say(17, 36, "Wiederholung *:");
    form.say(18, 36, "Wiederholung *:");
    form.get(6, kFieldCol, company);
    form.get(7, kFieldCol, extra);
    form.get(8, kFieldCol, street);
    form.get(9, kFieldCol, postcode);
    form.get(9, kFieldCol + 9, town);
    form.get(10, kFieldCol, phone);
    form.get(11, kFieldCol, fax);
    form.get(12, kFieldCol, internet);
    form.get(13, kFieldCol, email);
    // The fields that can be wrong are checked as they are left, so the
    // cursor stays where the mistake is.
    const auto refuse = [&st](std::string_view fault) {
      WARN(st, fault);
      return false;
    };
    form.get(14, kFieldCol, variant, "!!").valid([&] {
      return BusinessVariant(variant).is_known() ||
             refuse("Betriebsart: A, V1, V2 oder V3 eingeben !");
    });
    form.get(16, kFieldCol, user, "@!");
    form.get(17, kFieldCol, code1).masked();
    form.get(17, 52, code2).masked().valid([&] {
      return code1 == code2 || refuse("Benutzer-Code und Wiederholung sind verschieden !");
    });
    form.get(18, kFieldCol, sv1).masked();
    form.get(18, 52, sv2).masked().valid([&] {
      return sv1 == sv2 || refuse("Supervisor-Code und Wiederholung sind verschieden !");
    });
    con.set_cursor_shape(console::CursorShape::normal);
    const ui::ReadResult r = form.read();
    con.set_cursor_shape(console::CursorShape::hidden);
    if (r.escaped) return std::nullopt;

    SetupAnswers s;
    s.company = trimmed(company);
    s.extra_line = trimmed(extra);
    s.street = trimmed(street);
    s.postcode = trimmed(postcode);
    s.town = trimmed(town);
    s.phone = trimmed(phone);
    s.fax = trimmed(fax);
    s.internet = trimmed(internet);
    s.email = trimmed(email);
    s.variant = trimmed(variant);
    s.user_name = trimmed(user);
    s.user_code = std::string(text::rtrim(code1));
    s.supervisor_code = std::string(text::rtrim(sv1));
    const std::string fault =
        check_answers(s, std::string(text::rtrim(code2)), std::string(text::rtrim(sv2)));
    if (!fault.empty()) {
      WARN(st, fault);
      continue;
    }
    const expr::Value answer =
        FRAGE(st, "Angaben speichern und Datenbestand anlegen (J/N) ?", expr::Value("J"), "!");
    if (answer.is_text() && answer.text() == "J" && con.last_key() != console::key::kEsc) return s;
  }
}

namespace {

void row_23(Station& st, std::string_view text) {
  FARBE(st, Colour::Base);
  st.console.clear(23, 1, 23, 78);
  if (!text.empty()) st.console.write(23, 2, text);
  st.console.flush();
}

enum class Installed { Now, Elsewhere, Failed };

// The tables and the first user, under the installation lock: another
// station confirming at the same moment waits, then finds the data tree
// there and stores nothing of its own.
Installed install_locked(Station& st, const SetupAnswers& answers, std::string& error) {
  if (std::error_code ec = create_group_tree(st.paths)) {
    error = "Verzeichnisse nicht anlegbar: " + ec.message();
    return Installed::Failed;
  }
  SetupLock lock(st.paths.root());
  if (!lock.lock(false)) {
    if (!lock.error().empty()) {
      error = lock.error();
      return Installed::Failed;
    }
    row_23(st, setup_text::kRunningElsewhere);
    if (!lock.lock(true)) {
      error = lock.error();
      return Installed::Failed;
    }
  }
  if (!needs_installation(st)) return Installed::Elsewhere;
  row_23(st, setup_text::kInstalling);
  const int year = st.current_year();
  const InstallResult r = install_tables(st, year, answers);
  error = r.error;
  if (r.ok() && install_first_user(st, year, answers, error)) {
    // Only what reached the disk is reported as set up.
    std::vector<fs::path> files;
    for (const std::string& f : r.created) files.push_back(st.data_dir() / f);
    files.push_back(st.data_dir() / "EINSTELL.DBF");
    try {
      db::durable_commit(st.areas, files);
    } catch (const std::exception& e) {
      error = e.what();
      return Installed::Failed;
    }
  }
  return error.empty() || !needs_installation(st) ? Installed::Now : Installed::Failed;
}

}  // namespace

bool first_run_installation(Station& st) {
  if (!needs_installation(st)) return true;
  const auto answers = setup_screen(st);
  if (!answers) return false;
  std::string error;
  const Installed done = install_locked(st, *answers, error);
  row_23(st, "");
  switch (done) {
    case Installed::Failed:
      WARN(st, std::string(setup_text::kFailed) + error);
      return false;
    case Installed::Elsewhere:
      WARN(st, setup_text::kDoneElsewhere);
      return true;
    case Installed::Now:
      break;
  }
  WARN(st, setup_text::kDone);
  return true;
}

}  // namespace pelora::core

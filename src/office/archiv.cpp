#include "office/archiv.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/boundary.h"
#include "core/codes.h"
#include "core/company_settings.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/program_log.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "office/backup.h"
#include "platform/console/keys.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::office {

using namespace core;

namespace fs = std::filesystem;
namespace at = archiv_text;
namespace key = console::key;

namespace {
constexpr std::size_t kNameWidth = 12;  // D_NAME

enum class Item { Backup = 1, Restore, Archive, ArchiveRestore };
// The items as the program's log names them.
constexpr std::string_view kLogged[] = {"backup", "restore", "archive", "archive restore"};

// One column under the heading: name, size, date and time (hours and
// minutes), 40 characters, the width of the box.
const BrowseCol kColumns[] = {
    {at::kColumns, "D_NAME+\" \"+STR(D_SIZE,10)+\"  \"+DTOC(D_DATE)+\"  \"+LEFT(D_TIME,5)", "@!"},
};

void close_everything(Station& st) { st.areas.close_all(); }

// The restore code prompt: the question box of every (J/N) question, with
// the code typed masked instead of shown.
std::vector<int> ask_code(Station& st) {
  console::Console& con = st.console;
  const console::CursorState cursor = con.cursor();
  const console::Colours colours = con.colours();
  TON(st, Tone::Attention);
  FARBE(st, Colour::Message);
  const int width = static_cast<int>(at::kCodeAsk.size()) + 1 + 8;
  const int left = (80 - width) / 2;
  const console::SavedRegion saved = con.save(21, left - 1, 23, left + width);
  const console::Attr attr = con.colours().standard();
  con.box(21, left - 1, 23, left + width, console::Line::single, attr, true);
  con.write(22, left, at::kCodeAsk, attr);
  con.set_cursor_shape(console::CursorShape::normal);
  KB(st);
  con.wait_key();  // the Ctrl+U the keyboard reset left: no key typed ahead counts
  ui::MaskedEntryOptions o;
  o.placeholder = '.';
  const ui::MaskedEntry e = ui::read_masked(con, 22, left + static_cast<int>(at::kCodeAsk.size()) + 1, o);
  con.set_colours(colours);
  con.restore(saved);
  con.set_cursor(cursor);
  if (e.last_key == key::kEsc) return {};
  return e.keys;
}

bool confirmed(Station& st, std::string_view prompt) {
  const expr::Value answer = FRAGE(st, prompt, expr::Value(" "), "!");
  return st.console.last_key() != key::kEsc && text::alltrim(answer.text()) == "J";
}

// The reason a refused action gives, naming the table or year.
std::string reason(const FileOpResult& r) {
  switch (r.status) {
    case FileOpStatus::InUse: return r.file + std::string(at::kWhyInUse);
    case FileOpStatus::LockRefused: return r.file + std::string(at::kWhyLocked);
    case FileOpStatus::CopyFailed: return r.file + std::string(at::kWhyCopy);
    case FileOpStatus::NoBackup: return std::string(at::kWhyNoBackup);
    case FileOpStatus::OtherYear: return std::string(at::kWhyOtherYear) + r.file + " !";
    case FileOpStatus::Changed: return r.file + std::string(at::kWhyChanged);
    case FileOpStatus::OthersLoggedIn: return std::string(at::kWhyLoggedIn);
    case FileOpStatus::Done:
    case FileOpStatus::NothingToDo: break;
  }
  return {};
}

// Says why the action was refused. A copy the system refused (a full disk,
// a used-up quota, no right) names the file and the system's reason as
// every refused write does; one that did not read back as written is a
// faulty copy. Either is logged with the file's path.
void tell_refusal(Station& st, const FileOpResult& r, std::string_view action) {
  if (r.status == FileOpStatus::CopyFailed && r.error) {
    const std::string technical = std::string(action) + ": copy " + r.refused.string() + ": " + r.error.message();
    if (r.error != std::errc::io_error && report_refused_file(st, r.refused, technical)) return;
    log_failure(st, technical);
  }
  WARN(st, reason(r));
}

// The long list of kept names, cut to the message row.
std::string kept_message(const std::vector<std::string>& names) {
  std::string m(at::kKept);
  for (const std::string& n : names) {
    if (m.size() + n.size() + 1 > 74) {
      m += "...";
      break;
    }
    m += n + " ";
  }
  return std::string(text::rtrim(m));
}

// Runs the chosen action over every file in view, with its questions,
// progress box and messages. The browse ends after it.
void run_action(Station& st, Item item, const std::vector<std::string>& names) {
  console::Console& con = st.console;
  std::string_view failed = at::kRestoreFailed;
  switch (item) {
    case Item::Backup:
      WARN(st, at::kBackupWarn);
      if (!confirmed(st, at::kBackupAsk)) return;
      failed = at::kBackupFailed;
      break;
    case Item::Restore: {
      WARN(st, at::kRestoreWarn);
      const std::vector<int> code = ask_code(st);
      if (!restore_code_matches(st, code)) {
        WARN(st, at::kCodeInvalid);
        return;
      }
      if (!confirmed(st, at::kRestoreAsk)) return;
      break;
    }
    case Item::Archive:
      if (!confirmed(st, at::kArchiveAsk)) return;
      failed = at::kArchiveFailed;
      break;
    case Item::ArchiveRestore:
      if (!confirmed(st, at::kArchiveRestoreAsk)) return;
      break;
  }
  const console::Colours colours = con.colours();
  // Over the whole keys line, none of which may show through.
  con.write(23, 4, text::padr(at::kWait, at::kKeys.size()), con.colours().standard());
  FileOpHooks hooks;
  hooks.show = [&](std::string_view name) {
    FARBE(st, Colour::Alert);
    const console::Attr attr = con.colours().standard();
    con.box(18, 45, 20, 59, console::Line::single, attr, true);
    con.write(19, 46, text::padr(name, 13), attr);
    con.set_colours(colours);
  };
  // The listing table stays open exclusively (no second station runs this
  // screen meanwhile); the files themselves must not be open here.
  FileOpResult r;
  switch (item) {
    case Item::Backup: r = backup_files(st, names, hooks); break;
    case Item::Restore: r = restore_backup(st, hooks); break;
    case Item::Archive: r = archive_files(st, names, hooks); break;
    case Item::ArchiveRestore: r = restore_archived(st, names, hooks); break;
  }
  con.set_colours(colours);
  con.clear(18, 45, 20, 59);
  // "Fertig !" only when everything asked for was done: a refusal, a file
  // kept or nothing to do at all is where the action ends.
  if (r.status == FileOpStatus::NothingToDo) {
    WARN(st, at::kEmptyList);
  } else if (!r.ok()) {
    tell_refusal(st, r, kLogged[static_cast<int>(item) - 1]);
    WARN(st, failed);
  } else if (!r.skipped.empty()) {
    WARN(st, kept_message(r.skipped));
    WARN(st, failed);
  } else {
    WARN(st, at::kDone);
  }
  con.clear(23, 1, 23, 78);
}

}  // namespace

bool restore_code_matches(const Station& st, std::span<const int> keys) {
  if (keys.empty()) return false;
  const std::string stored = st.settings.get(kRestoreCode);
  if (is_code_hash(stored)) return verify_hash(stored, code_bytes(keys));
  // Only the installed code stands in the clear.
  return stored == kRestoreCode.default_value && code_bytes(keys) == stored;
}

void ARCHIV(Station& st, ArchivItems offered) {
  console::Console& con = st.console;
  if (!st.areas.resolve("DATEN")) {
    WARN(st, at::kNoListing);
    close_everything(st);
    return;
  }
  db::WorkArea* listing = open_table(st, {.table = "DATEN", .area = area::kListing, .mode = db::OpenMode::Exclusive});
  if (listing == nullptr) return;  // NF shown
  listing->zap();

  FARBE(st, Colour::PopupMenu);
  const bool all = offered == ArchivItems::All;
  const std::vector<std::pair<std::string, std::string>> items =
      all ? std::vector<std::pair<std::string, std::string>>{{std::string(at::kBackup), ""},
                                                             {std::string(at::kRestore), ""},
                                                             {std::string(31, '-'), ""},
                                                             {std::string(at::kArchive), ""},
                                                             {std::string(at::kArchiveRestore), ""}}
          : std::vector<std::pair<std::string, std::string>>{{std::string(at::kRestore), ""}};
  ui::Menu menu = ui::vertical_menu(con, all ? ui::MenuBox{5, 46, 11, 78} : ui::MenuBox{5, 46, 7, 78}, items, true);
  int choice = menu.run();
  if (!all && choice != 0) choice = static_cast<int>(Item::Restore);
  if (choice == 0) {
    FARBE(st, Colour::Base);
    for (int row = 5; row <= 21; ++row) con.clear(row, 1, row, 78);
    con.clear(23, 1, 23, 78);
    close_everything(st);
    return;
  }
  const Item item = static_cast<Item>(choice);
  FARBE(st, Colour::Base);
  CLSX(st);

  std::string_view heading = at::kHeadData;
  std::string dir_text = st.g.P_DAT;
  if (item == Item::Restore) {
    heading = at::kHeadBackup;
    dir_text = st.g.P_BAK;
  } else if (item == Item::ArchiveRestore) {
    heading = at::kHeadArchive;
    dir_text = st.g.P_ARC;
  }
  FARBE(st, Colour::StatusLine);
  con.write(5, 3, std::string(heading) + " " + dir_text, con.colours().standard());
  FARBE(st, Colour::Base);

  std::vector<sys::FileInfo> files;
  if (const std::optional<fs::path> dir = st.path_of(dir_text)) files = sys::list_directory(*dir);
  if (item == Item::Restore) std::erase_if(files, [](const sys::FileInfo& f) { return is_backup_scratch(f.name); });
  if (files.empty()) {
    close_everything(st);
    WARN(st, at::kEmptyDir);
    return;
  }
  std::sort(files.begin(), files.end(),
            [](const sys::FileInfo& x, const sys::FileInfo& y) { return x.name < y.name; });

  if (item == Item::Archive || item == Item::ArchiveRestore) {
    const expr::Value y = FRAGE(st, at::kYear, expr::Value("    "), "9999");
    const std::string year(text::alltrim(y.text()));
    const int working = std::atoi(st.g.P_JAHR.c_str());
    if (con.last_key() == key::kEsc || year.size() != 4 || std::atoi(year.c_str()) >= working) {
      close_everything(st);
      return;
    }
    std::erase_if(files, [&](const sys::FileInfo& f) { return !belongs_to_year(f.name, year); });
  }
  // The actions work on the full names; the listing shows what fits.
  std::vector<std::string> names;
  for (const sys::FileInfo& f : files) {
    listing->append_blank();
    listing->set(core::daten::D_NAME, f.name.substr(0, std::min(f.name.size(), kNameWidth)));
    listing->set(core::daten::D_SIZE, static_cast<double>(f.size));
    listing->set(core::daten::D_DATE, f.date);
    listing->set(core::daten::D_TIME, f.time);
    names.push_back(f.name);
  }
  listing->commit();
  listing->go_top();
  if (names.empty()) {
    close_everything(st);
    WARN(st, at::kEmptyList);
    return;
  }

  con.write(23, 4, at::kKeys, con.colours().standard());
  FARBE(st, Colour::ChoiceList);
  con.box(7, 2, 21, 43, console::Line::single, con.colours().standard(), true);
  BrowseKeys keys;
  keys.on(key::kEnter, [&](ui::Browse&, int) {
    run_action(st, item, names);
    return ui::Browse::kAbort;
  });
  run_browse(st, *listing, BrowseSpec{8, 3, 20, 42, kColumns}, keys);
  FARBE(st, Colour::Base);
  close_everything(st);
}

}  // namespace pelora::office

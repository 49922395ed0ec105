#include "core/company_settings.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <system_error>
#include <unistd.h>

#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/startup.h"
#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTable = "PLR_OPT";
constexpr std::size_t kValueWidth = 200;   // WERT
// A few tries a tenth of a second apart: another station saving a setting
// holds its lock only for a moment.
constexpr int kLockRetries = 5;

constexpr std::array<std::string_view, 26> kDriveNames = {
    "drive A", "drive B", "drive C", "drive D", "drive E", "drive F", "drive G", "drive H", "drive I",
    "drive J", "drive K", "drive L", "drive M", "drive N", "drive O", "drive P", "drive Q", "drive R",
    "drive S", "drive T", "drive U", "drive V", "drive W", "drive X", "drive Y", "drive Z"};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text::upper(a) == text::upper(b);
}

// Maps every drive letter the drive map names; letters it does not name
// stay as they are.
void map_drives(Station& st) {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (std::string folder = st.settings.get(drive_setting(letter)); !folder.empty())
      st.paths.map_drive(letter, folder);
}

// The settings table open in a free work area, closed again on every way
// out; the station's selected area is kept.
class SettingsOpen {
 public:
  explicit SettingsOpen(Station& st) : st_(st), selected_(st.areas.selected()) {
    if (st_.use(0, kTable, db::OpenMode::Shared, "PLR_OPT")) area_ = st_.areas.selected();
    st_.areas.select(selected_);
  }
  ~SettingsOpen() {
    try {
      if (area_ != 0) st_.areas.close(area_);
    } catch (const std::exception&) {
      // Closing commits; a failing disk is reported by the write before it.
    }
    st_.areas.select(selected_);
  }
  SettingsOpen(const SettingsOpen&) = delete;
  SettingsOpen& operator=(const SettingsOpen&) = delete;

  explicit operator bool() const { return area_ != 0; }
  db::WorkArea& area() { return st_.areas.area(area_); }

 private:
  Station& st_;
  int selected_;
  int area_ = 0;
};

// The record of a setting: a live one if there is one, else a deleted one
// to reuse; 0 when there is none. Moves the area.
std::uint32_t find_record(db::WorkArea& a, const SettingDef& def) {
  const db::FieldRef name = a.field(plr_opt::NAME);
  std::uint32_t deleted = 0;
  const std::uint32_t last = a.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    a.go_to(r);
    if (a.eof()) break;
    if (!same_name(text::alltrim(a.text(name)), def.name)) continue;
    if (!a.deleted()) return r;
    if (deleted == 0) deleted = r;
  }
  return deleted;
}

void write_value(db::WorkArea& a, const SettingDef& def, const std::string& stored, bool is_default) {
  if (is_default) {
    if (!a.deleted()) a.delete_record();
  } else {
    if (a.deleted()) a.recall();
    a.set(plr_opt::NAME, def.name);
    a.set(plr_opt::WERT, stored);
  }
  a.commit();
}

}  // namespace

FolderSetting drive_setting(char letter) {
  const char up = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  return {kDriveNames.at(static_cast<std::size_t>(up - 'A'))};
}

std::vector<SettingDef> core_setting_defs() {
  std::vector<SettingDef> d = {
      kCompactLetterhead.def(),      kLetterheadExtraLine.def(),     kPrinterCodeBeforeLetterhead.def(),
      kPrintCommand.def(),           kFaxDropDriveQuestion.def(),    kRawEditUser.def(),
      kAllRefundsUser.def(),         kRemoteExchangeDirectory.def(), kLetterheadOffByDefault.def(),
      kRestoreCode.def(),
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) d.push_back(drive_setting(letter).def());
  return d;
}

std::string company_setting_text(const Station& st, std::string_view name) {
  return st.settings.text(*st.settings.find(name));
}

bool ensure_company_settings_table(Station& st) { return make_missing_table(st, kTable); }

void load_company_settings(Station& st) {
  SettingsOpen open(st);
  if (!open) return;
  std::vector<std::pair<std::string, std::string>> rows;
  try {
    db::WorkArea& a = open.area();
    const db::FieldRef name = a.field(plr_opt::NAME);
    const db::FieldRef value = a.field(plr_opt::WERT);
    for (a.go_top(); !a.eof(); a.skip()) {
      if (a.deleted()) continue;
      rows.emplace_back(text::alltrim(a.text(name)), a.text(value));
    }
  } catch (const std::exception&) {
    return;  // a table of another layout or a damaged file: the settings stay
  }
  st.settings.load(rows);
  map_drives(st);
}

bool company_setting_value_ok(const SettingDef& def, std::string_view value) {
  const std::optional<std::string> v = setting_text(def.kind, value);
  return v && v->size() <= kValueWidth;
}

bool save_company_setting(Station& st, std::string_view name, std::string_view value) {
  const SettingDef* def = st.settings.find(name);
  return def != nullptr && save_setting(st, *def, value);
}

bool save_setting(Station& st, const SettingDef& def, std::string_view value) {
  const std::optional<std::string> parsed = setting_text(def.kind, value);
  if (!parsed || parsed->size() > kValueWidth) return false;
  const std::string& stored = *parsed;
  const bool is_default = stored == def.default_text;
  if (!ensure_company_settings_table(st)) return false;
  SettingsOpen open(st);
  if (!open) return false;
  bool written = false;
  try {
    db::WorkArea& a = open.area();
    const db::WaitPolicy wait = db::WaitPolicy::retries(kLockRetries);
    if (std::uint32_t rec = find_record(a, def); rec != 0) {
      db::RecordLock lock(a, rec, wait);
      if (lock) {
        // The lock re-reads the record: still this setting's?
        lock.go();
        if (same_name(text::alltrim(a.get(plr_opt::NAME)), def.name)) {
          write_value(a, def, stored, is_default);
          written = true;
        }
      }
    } else if (is_default) {
      written = true;  // nothing stored, nothing to remove
    } else if (db::FileLock lock(a, wait); lock) {
      // Under the file lock no other station appends, so looking again
      // keeps one record per setting.
      rec = find_record(a, def);
      if (rec != 0) {
        a.go_to(rec);
        write_value(a, def, stored, is_default);
        written = true;
      } else if (a.append_blank()) {
        write_value(a, def, stored, is_default);
        written = true;
      }
    }
    if (written) db::durable_commit(st.areas);
  } catch (const std::exception&) {
    written = false;
  }
  if (written) {
    st.settings.put(def, stored);
    map_drives(st);
  }
  return written;
}

}  // namespace pelora::core

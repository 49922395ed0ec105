#include "core/company_settings.h"

#include <algorithm>
#include <array>
#include <exception>
#include <type_traits>
#include <system_error>
#include <unistd.h>
#include <variant>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTable = "PLR_OPT";
constexpr std::string_view kFile = "PLR_OPT.DBF";
constexpr std::size_t kValueWidth = 200;   // WERT
constexpr std::size_t kUserNameWidth = 18;  // EINSTELL.BENUTZER
// A few tries a tenth of a second apart: another station saving a setting
// holds its lock only for a moment.
constexpr int kLockRetries = 5;

// A letter's folder in the drive map (0 = A).
struct DriveSlot {
  std::size_t index;
};

using Member = std::variant<bool CompanySettings::*, std::string CompanySettings::*,
                            std::vector<std::string> CompanySettings::*, DriveSlot>;

struct Entry {
  CompanySettingDef def;
  Member member;
};

using K = SettingKind;
using CS = CompanySettings;

constexpr std::array<std::string_view, 26> kDriveNames = {
    "drive A", "drive B", "drive C", "drive D", "drive E", "drive F", "drive G", "drive H", "drive I",
    "drive J", "drive K", "drive L", "drive M", "drive N", "drive O", "drive P", "drive Q", "drive R",
    "drive S", "drive T", "drive U", "drive V", "drive W", "drive X", "drive Y", "drive Z"};

const std::vector<Entry>& entries() {
  static const std::vector<Entry> all = [] {
    std::vector<Entry> e = {
        {{"all refund slots user", K::UserName}, &CS::all_refunds_user},
        {{"booking menu starts on import", K::Flag}, &CS::booking_menu_starts_on_import},
        {{"booking package exchange", K::Flag}, &CS::booking_package_exchange},
        {{"compact letterhead", K::Flag}, &CS::compact_letterhead},
        {{"direct camping booking", K::Flag}, &CS::direct_camping_booking},
        {{"fax drop drive question", K::Flag}, &CS::fax_drop_drive_question},
        {{"hide blocked agencies", K::Flag}, &CS::hide_blocked_agencies},
        {{"letterhead extra line", K::Text}, &CS::letterhead_extra_line},
        {{"letterhead off by default", K::Flag}, &CS::letterhead_off_by_default},
        {{"print command", K::Words}, &CS::print_command},
        {{"printer code before letterhead", K::Flag}, &CS::printer_code_before_letterhead},
        {{"raw cell edit user", K::UserName}, &CS::raw_edit_user},
        {{"remote exchange directory", K::Flag}, &CS::remote_exchange_directory},
    };
    for (std::size_t i = 0; i < kDriveNames.size(); ++i) e.push_back({{kDriveNames[i], K::Folder}, DriveSlot{i}});
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.def.name < b.def.name; });
    return e;
  }();
  return all;
}

const std::vector<CompanySettingDef>& defs() {
  static const std::vector<CompanySettingDef> all = [] {
    std::vector<CompanySettingDef> d;
    for (const Entry& e : entries()) d.push_back(e.def);
    return d;
  }();
  return all;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text::upper(a) == text::upper(b);
}

const Entry* find_entry(std::string_view name) {
  name = text::alltrim(name);
  for (const Entry& e : entries())
    if (same_name(e.def.name, name)) return &e;
  return nullptr;
}

bool has_control_character(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

// Sets the entry's member of `cs` from a value as written in WERT; false
// (and `cs` unchanged) when the value does not parse.
bool parse_into(CompanySettings& cs, const Entry& e, std::string_view value) {
  if (has_control_character(value)) return false;
  switch (e.def.kind) {
    case K::Flag: {
      const std::string v = text::upper(text::alltrim(value));
      if (v != "J" && v != "N") return false;
      cs.*std::get<bool CS::*>(e.member) = v == "J";
      return true;
    }
    case K::Text:
      cs.*std::get<std::string CS::*>(e.member) = std::string(text::rtrim(value));
      return true;
    case K::UserName: {
      std::string v = text::upper(text::alltrim(value));
      if (v.size() > kUserNameWidth) return false;
      cs.*std::get<std::string CS::*>(e.member) = std::move(v);
      return true;
    }
    case K::Words:
      cs.*std::get<std::vector<std::string> CS::*>(e.member) = words_of(value);
      return true;
    case K::Folder: {
      std::string v(text::alltrim(value));
      if (!v.empty() && v.front() != '/') return false;
      cs.drive_folders[std::get<DriveSlot>(e.member).index] = std::move(v);
      return true;
    }
  }
  return false;
}

// The entry's member of `cs` as written in WERT.
std::string format(const CompanySettings& cs, const Entry& e) {
  switch (e.def.kind) {
    case K::Flag:
      return cs.*std::get<bool CS::*>(e.member) ? "J" : "N";
    case K::Text:
    case K::UserName:
      return cs.*std::get<std::string CS::*>(e.member);
    case K::Words: {
      std::string out;
      for (const std::string& w : cs.*std::get<std::vector<std::string> CS::*>(e.member)) {
        if (!out.empty()) out += ' ';
        out += w;
      }
      return out;
    }
    case K::Folder:
      return cs.drive_folders[std::get<DriveSlot>(e.member).index];
  }
  return {};
}

void copy_member(CompanySettings& to, const CompanySettings& from, const Entry& e) {
  std::visit(
      [&](auto m) {
        if constexpr (std::is_same_v<decltype(m), DriveSlot>)
          to.drive_folders[m.index] = from.drive_folders[m.index];
        else
          to.*m = from.*m;
      },
      e.member);
}

// Maps every drive letter the drive map names; letters it does not name
// stay as they are.
void map_drives(Station& st) {
  for (std::size_t i = 0; i < st.company.drive_folders.size(); ++i)
    if (!st.company.drive_folders[i].empty())
      st.paths.map_drive(static_cast<char>('A' + i), st.company.drive_folders[i]);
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
std::uint32_t find_record(db::WorkArea& a, const Entry& e) {
  const db::FieldRef name = a.field("NAME");
  std::uint32_t deleted = 0;
  const std::uint32_t last = a.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    a.go_to(r);
    if (a.eof()) break;
    if (!same_name(text::alltrim(a.text(name)), e.def.name)) continue;
    if (!a.deleted()) return r;
    if (deleted == 0) deleted = r;
  }
  return deleted;
}

void write_value(db::WorkArea& a, const Entry& e, const std::string& stored, bool is_default) {
  if (is_default) {
    if (!a.deleted()) a.delete_record();
  } else {
    if (a.deleted()) a.recall();
    a.set_text("NAME", e.def.name);
    a.set_text("WERT", stored);
  }
  a.commit();
}

}  // namespace

std::span<const CompanySettingDef> company_setting_defs() { return defs(); }

const CompanySettingDef* find_company_setting(std::string_view name) {
  const Entry* e = find_entry(name);
  return e ? &e->def : nullptr;
}

std::string company_setting_text(const Station& st, std::string_view name) {
  return format(st.company, *find_entry(name));
}

bool ensure_company_settings_table(Station& st) {
  const fs::path dir = st.data_dir();
  if (sys::find_name_ignoring_case(dir, kFile)) return true;
  if (!sys::directory_exists(dir)) return false;
  const TableDef* t = find_table(kTable);
  // Made under a name of this process and renamed without replacing, so a
  // table another station made meanwhile (and may already write) is kept.
  const fs::path temp = dir / ("PLR_OPT." + std::to_string(::getpid()));
  try {
    db::DbfFile::create(temp, to_field_specs(t->fields));
  } catch (const std::exception&) {
    return false;
  }
  const std::error_code ec = sys::rename_file(temp, dir / kFile, false);
  if (ec) sys::delete_file(temp);
  return !ec || ec == std::errc::file_exists;
}

void load_company_settings(Station& st) {
  SettingsOpen open(st);
  if (!open) return;
  CompanySettings loaded = st.company;
  try {
    db::WorkArea& a = open.area();
    const db::FieldRef name = a.field("NAME");
    const db::FieldRef value = a.field("WERT");
    for (a.go_top(); !a.eof(); a.skip()) {
      if (a.deleted()) continue;
      if (const Entry* e = find_entry(a.text(name))) parse_into(loaded, *e, a.text(value));
    }
  } catch (const std::exception&) {
    return;  // a table of another layout or a damaged file: the settings stay
  }
  st.company = std::move(loaded);
  map_drives(st);
}

bool company_setting_value_ok(std::string_view name, std::string_view value) {
  const Entry* e = find_entry(name);
  CompanySettings probe;
  return e != nullptr && parse_into(probe, *e, value) && format(probe, *e).size() <= kValueWidth;
}

bool save_company_setting(Station& st, std::string_view name, std::string_view value) {
  const Entry* e = find_entry(name);
  if (e == nullptr) return false;
  CompanySettings wanted = st.company;
  if (!parse_into(wanted, *e, value)) return false;
  const std::string stored = format(wanted, *e);
  if (stored.size() > kValueWidth) return false;
  const bool is_default = stored == format(CompanySettings{}, *e);
  if (!ensure_company_settings_table(st)) return false;
  SettingsOpen open(st);
  if (!open) return false;
  bool written = false;
  try {
    db::WorkArea& a = open.area();
    if (std::uint32_t rec = find_record(a, *e); rec != 0) {
      a.go_to(rec);
      // The lock re-reads the record: still this setting's?
      if (a.rlock(kLockRetries) && same_name(text::alltrim(a.text("NAME")), e->def.name)) {
        write_value(a, *e, stored, is_default);
        written = true;
      }
    } else if (is_default) {
      written = true;  // nothing stored, nothing to remove
    } else if (a.flock(kLockRetries)) {
      // Under the file lock no other station appends, so looking again
      // keeps one record per setting.
      rec = find_record(a, *e);
      if (rec != 0) {
        a.go_to(rec);
        write_value(a, *e, stored, is_default);
        written = true;
      } else if (a.append_blank()) {
        write_value(a, *e, stored, is_default);
        written = true;
      }
    }
    a.unlock();
    if (written) db::durable_commit(st.areas);
  } catch (const std::exception&) {
    written = false;
  }
  if (written) {
    copy_member(st.company, wanted, *e);
    map_drives(st);
  }
  return written;
}

}  // namespace pelora::core

#include "core/data_files.h"


#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/catalogue.h"
#include "core/first_run.h"
#include "core/program_log.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/console.h"
#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/db/table_ops.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

std::string base_name_of(std::string_view file) {
  std::string base(file);
  if (base.size() > 4 && text::upper(base.substr(base.size() - 4)) == ".DBF") base.resize(base.size() - 4);
  return base;
}

}  // namespace

namespace {

// The fixed table `table` of the catalogue, made empty under a marked name
// of this writer and renamed into place: over the file there when
// `replace`, else only where none is there by then.
bool make_empty_table(Station& st, std::string_view table, bool replace) {
  const TableDef* t = find_table(table);
  const fs::path dir = st.data_dir();
  const auto file = t ? table_file_name(*t, name_args(st)) : std::nullopt;
  if (!file) return false;
  if (!replace && sys::find_name_ignoring_case(dir, *file)) return true;
  if (!sys::directory_exists(dir)) return false;
  // Over the file as it is spelt on the disk.
  const std::optional<std::string> there = replace ? sys::find_name_ignoring_case(dir, *file) : std::nullopt;
  sys::MarkedTemp temp(dir / (there ? *there : *file));
  try {
    db::DbfFile::create_in(temp, to_field_specs(t->fields));
  } catch (const std::exception&) {
    return false;
  }
  const std::error_code ec = temp.put_in_place(replace, false);
  return !ec || (!replace && ec == std::errc::file_exists);
}

}  // namespace

bool make_missing_table(Station& st, std::string_view table) { return make_empty_table(st, table, false); }

bool make_table_anew(Station& st, std::string_view table) { return make_empty_table(st, table, true); }

TemplateCopy copy_template(Station& st, std::string_view template_table, std::string_view file,
                           std::string* why) {
  auto failed = [why](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return TemplateCopy::Failed;
  };
  const std::string base = base_name_of(file);
  if (st.areas.resolve(base)) return TemplateCopy::Existed;
  fs::path target;
  try {
    target = st.areas.new_file_path(base);
  } catch (const std::exception& e) {
    return failed(e.what());
  }
  const int selected = st.areas.selected();
  db::WorkArea* tpl = open_table(st, {.table = template_table, .indexes = false}, false);
  if (!tpl) {
    st.areas.select(selected);
    return TemplateCopy::NoTemplate;
  }
  const int tpl_area = tpl->number();
  // Written under a marked name of this writer: what a station stopped here
  // leaves is removed by the next start of a station.
  sys::MarkedTemp temp(target);
  std::string not_copied;
  try {
    db::copy_structure(*tpl, temp);
  } catch (const std::exception& e) {
    not_copied = e.what();
  }
  st.areas.close(tpl_area);
  st.areas.select(selected);
  if (!not_copied.empty()) return failed(not_copied);
  // Only a free name is taken: a book another station made meanwhile may
  // hold rows already.
  if (const std::error_code ec = temp.put_in_place(false, false))
    return ec == std::errc::file_exists ? TemplateCopy::Existed
                                        : failed(target.filename().string() + ": " + ec.message());
  st.areas.note_unsynced(target, true);
  return TemplateCopy::Created;
}

namespace {

constexpr int kMessageRow = 23, kMessageCol = 4;

// One index file PLRDAT_P looks at: the index at `index` (0-based, in the
// catalogue's order) of a yearly table, and the words of its message.
struct YearIndex {
  std::string_view table;
  int index;
  std::string_view label;  // what the message calls the table
  std::string_view key;    // what it calls the key; "" none
};

constexpr std::string_view kPlKeys[] = {"BCH-NR", "NAME+VORNAME", "TIX-NR", "H-FLG",
                                        "R-FLG",  "VER-BCH-NR",   "OPTION"};

std::vector<YearIndex> year_indexes() {
  std::vector<YearIndex> v;
  for (int i = 0; i < 7; ++i) v.push_back({"PL_", i, "PASSAGIERLISTE", kPlKeys[i]});
  for (int i = 0; i < 7; ++i) v.push_back({"ST_", i, "STORNOLISTE", kPlKeys[i]});
  v.push_back({"RECH", 0, "RECHNUNGEN", "BCH-NR"});
  v.push_back({"ABRA", 0, "AGT.-ABRECHNUNGEN", "ABRECH-NR"});
  v.push_back({"ABRV", 0, "VER.-ABRECHNUNGEN", "ABRECH-NR"});
  v.push_back({"ABRS", 0, "VERSICH.-ABRECHNUNGEN", ""});
  v.push_back({"VERS", 0, "VERSICHERUNGEN", "BCH-NR"});
  return v;
}

// The tables PLRDAT_X indexes, each with all its indexes, and its label.
struct FixedIndexes {
  std::string_view table;
  std::string_view label;
};
constexpr FixedIndexes kFixedIndexes[] = {
    {"FLGKONT", "FLUG-KONTINGENTE"},
    {"FLGKONTA", "AGENTUR-KONTINGENTE"},
    {"AGT", "AGENTUREN"},
    {"VER", "VERANSTALTER"},
    {"FLGGES", "FLUGGESELSCHAFTEN"},
    {"HTL", "HOTELS"},
    {"HTL_KP", "HOTEL-KONTINGENTE/PREISE"},
    {"KND", "KUNDEN"},
    {"ADR", "PRIV.-ADRESSEN"},
    {"AGT_I", "AGENTUREN (Inc.)"},
    {"FLGHAFEN", "FLUGHAFEN"},
    {"BH_CODES", "KONTEN"},
};

// The standard cash books of a year, in the order they are looked at.
constexpr FixedIndexes kYearBooks[] = {
    {"BANK", "BANK"},
    {"BAR_", "BAR-KASSE"},
    {"S_U_", "SCHECK-UEBERWEISUNG"},
    {"FPOS", "FAELLIGE POSTEN"},
};

std::string indexing_message(std::string_view label, std::string_view key) {
  std::string m = "Datei <" + std::string(label) + "> wird indiziert";
  if (!key.empty()) m += " (" + std::string(key) + ")";
  return m + " ! Bitte warten !";
}

// Colour role Base while the preparation works, the caller's colours after.
class PreparationColours {
 public:
  explicit PreparationColours(Station& st) : st_(st), saved_(st.console.colours()) { FARBE(st, Colour::Base); }
  ~PreparationColours() { st_.console.set_colours(saved_); }
  PreparationColours(const PreparationColours&) = delete;
  PreparationColours& operator=(const PreparationColours&) = delete;

 private:
  Station& st_;
  console::Colours saved_;
};

void clear_message_row(Station& st) { st.console.clear(kMessageRow, 1, kMessageRow, 78); }

void show_message(Station& st, std::string_view text) {
  TON(st, Tone::Attention);
  clear_message_row(st);
  st.console.write(kMessageRow, kMessageCol, text);
  st.console.flush();
}

bool index_missing(Station& st, const IndexDef& ix, const NameArgs& args) {
  const auto name = index_file_name(ix, args);
  return name && !st.areas.resolve(*name, ".NTX");
}

// Opens the table exclusively in a free area and builds the given indexes
// into the data directory. False after the open-error message when it
// cannot be opened (another station has it open); the table is closed
// again either way.
bool build_indexes(Station& st, const TableDef& def, const NameArgs& args,
                   const std::vector<const IndexDef*>& which) {
  const auto file = table_file_name(def, args);
  const int area = st.areas.free_area();
  const int selected = st.areas.selected();
  const db::OpenResult r = file && area != 0 ? st.use(area, *file, db::OpenMode::Exclusive) : db::OpenResult{};
  if (!file || area == 0 || !r) {
    if (area != 0) st.areas.close(area);
    st.areas.select(selected);
    if (!r) NF(st, r);
    else NF(st);
    return false;
  }
  try {
    // All of them in one pass over the table.
    std::vector<db::WorkArea::NewIndex> specs;
    for (const IndexDef* ix : which)
      specs.push_back({st.areas.new_file_path(*index_file_name(*ix, args), ".NTX"), std::string(ix->key)});
    st.areas.area(area).create_indexes(specs);
  } catch (...) {
    st.areas.close(area);
    st.areas.select(selected);
    throw;
  }
  st.areas.close(area);
  st.areas.select(selected);
  return true;
}

// The working year's tables that hold nothing of their own when the year
// is made (the rollover leaves them empty): made again, empty, when missing.
constexpr FixedIndexes kEmptyYearTables[] = {
    {"ST_", "STORNOLISTE"},
    {"VERS", "VERSICHERUNGEN"},
};

// Makes the missing table `def` of the year, empty, with its indexes. It is
// built in a folder of its own under the rollover lock (so one station at a
// time, and no half-built table is ever seen): the indexes take their names
// first (replacing those of the table that went missing, which no longer
// fit), the table last and only while its name is free. False when nothing
// was made (another station is making it, or it appeared meanwhile).
bool make_empty_table(Station& st, const TableDef& def, const NameArgs& args) {
  const fs::path data = st.data_dir();
  SetupLock lock(data, kRolloverLockFile);
  if (!lock.lock(false)) return false;
  const std::string file = *table_file_name(def, args);
  if (st.areas.resolve(file)) return false;
  const fs::path folder = data / std::string(kMissingTablesFolder);
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (sys::make_directories(folder)) return false;
  const int area = st.areas.free_area();
  const int selected = st.areas.selected();
  if (area == 0) return false;
  try {
    const fs::path table = folder / file;
    const TableDef* shape = def.structure_of.empty() ? nullptr : find_table(def.structure_of);
    db::WorkArea* src = shape != nullptr && shape != &def
                            ? open_table(st, {.table = shape->name, .area = area, .indexes = false}, false)
                            : nullptr;
    if (src != nullptr) {
      db::copy_structure(*src, table);
      st.areas.close(area);
    } else {
      db::DbfFile::create(table, to_field_specs(def.fields));
    }
    if (!st.areas.use_file(area, table, db::OpenMode::Exclusive)) throw db::DbError(file + ": cannot be opened");
    std::vector<db::WorkArea::NewIndex> specs;
    for (const IndexDef& ix : def.indexes) specs.push_back({folder / *index_file_name(ix, args), std::string(ix.key)});
    if (!specs.empty()) st.areas.area(area).create_indexes(specs);
    st.areas.close(area);
    std::vector<fs::path> moved;
    for (const db::WorkArea::NewIndex& ix : specs) {
      if (const std::error_code e = sys::rename_file(ix.path, data / ix.path.filename(), true))
        throw db::DbError(ix.path.filename().string() + ": " + e.message());
      moved.push_back(data / ix.path.filename());
    }
    const std::error_code e = sys::rename_file(table, data / file, false);
    if (!e) moved.push_back(data / file);
    db::durable_commit(st.areas, moved);
    fs::remove_all(folder, ec);
    st.areas.select(selected);
    return !e;
  } catch (...) {
    st.areas.close(area);
    st.areas.select(selected);
    fs::remove_all(folder, ec);
    throw;
  }
}

}  // namespace

void make_missing_year_tables(Station& st) {
  const NameArgs args = name_args(st);
  for (const FixedIndexes& t : kEmptyYearTables) {
    const TableDef* def = find_table(t.table);
    const auto file = table_file_name(*def, args);
    // A folder or anything else under the name is no table to replace:
    // opening it says it is damaged.
    if (!file || st.areas.resolve(*file) || fs::exists(fs::symlink_status(st.data_dir() / *file))) continue;
    show_message(st, "Datei <" + std::string(t.label) + "> wird erzeugt/indiziert ! Bitte warten !");
    const bool made = make_empty_table(st, *def, args);
    clear_message_row(st);
    if (!made) continue;
    log_failure(st, *file + ": missing, made again empty");
    WARN(st, std::string(st.say(kFileWord)) + *file + std::string(st.say(kMadeEmpty)));
  }
}

bool build_missing_indexes(Station& st, std::string_view table, const NameArgs& args) {
  const TableDef* def = find_table(table);
  if (def == nullptr) return false;
  for (const IndexDef& ix : def->indexes) {
    if (!index_missing(st, ix, args)) continue;
    if (!build_indexes(st, *def, args, {&ix})) return false;
  }
  return true;
}

void PLRDAT_P(Station& st) {
  PreparationColours colours(st);
  make_missing_year_tables(st);
  const NameArgs args = name_args(st);
  for (const YearIndex& y : year_indexes()) {
    const TableDef* def = find_table(y.table);
    const IndexDef& ix = def->indexes[static_cast<std::size_t>(y.index)];
    if (!index_missing(st, ix, args)) continue;
    show_message(st, indexing_message(y.label, y.key));
    const bool built = build_indexes(st, *def, args, {&ix});
    clear_message_row(st);
    if (!built) return;
  }
}

void PLRDAT_X(Station& st) {
  PreparationColours colours(st);
  const NameArgs args = name_args(st);
  for (const FixedIndexes& f : kFixedIndexes) {
    const TableDef* def = find_table(f.table);
    std::vector<const IndexDef*> all;
    bool missing = false;
    for (const IndexDef& ix : def->indexes) {
      all.push_back(&ix);
      missing = missing || index_missing(st, ix, args);
    }
    if (!missing) continue;
    show_message(st, indexing_message(f.label, ""));
    const bool built = build_indexes(st, *def, args, all);
    clear_message_row(st);
    if (!built) return;
  }
  for (const FixedIndexes& b : kYearBooks) {
    const TableDef* def = find_table(b.table);
    const auto file = table_file_name(*def, args);
    if (!file || st.areas.resolve(*file)) continue;
    show_message(st, "Datei <" + std::string(b.label) + "> wird erzeugt/indiziert ! Bitte warten !");
    switch (copy_template(st, "KX", *file)) {
      case TemplateCopy::Created:
        // A book that appeared meanwhile was made, and is indexed, by the
        // station that made it.
        if (index_missing(st, def->indexes[0], args)) {
          const int area = st.areas.free_area();
          const int selected = st.areas.selected();
          const db::OpenResult r = area != 0 ? st.use(area, *file, st.areas.default_mode()) : db::OpenResult{};
          if (area != 0 && r) {
            st.areas.area(area).create_index(
                st.areas.new_file_path(*index_file_name(def->indexes[0], args), ".NTX"), "DATUM");
          } else if (!r) {
            NF(st, r);
          } else {
            NF(st);
          }
          if (area != 0) st.areas.close(area);
          st.areas.select(selected);
        }
        break;
      case TemplateCopy::Existed:
        break;
      case TemplateCopy::NoTemplate:
      case TemplateCopy::Failed:
        NF(st);
        break;
    }
    clear_message_row(st);
  }
}

void prepare_data_files(Station& st) {
  PLRDAT_P(st);
  PLRDAT_X(st);
}

}  // namespace pelora::core

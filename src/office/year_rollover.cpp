#include "office/year_rollover.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/fields.h"
#include "core/first_run.h"
#include "core/numbering.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_areas.h"
#include "platform/sys/files.h"

namespace pelora::office {

using namespace core;
namespace {

namespace fs = std::filesystem;

constexpr double kBookingGap = 1000;
constexpr double kInsuranceGap = 1000;
constexpr std::string_view kReadyMark = "READY";

// One table of the new year: its catalogue name, the table whose structure
// it copies, the work area it is built in and its seed.
enum class Seed { None, Booking, Invoice, Agency, Operator, Insurance };
struct NewTable {
  std::string_view table;
  std::string_view structure_of;
  int build_area;
  Seed seed;
  std::string_view seed_field;
};

// In the order they are built.
constexpr NewTable kNewTables[] = {
    {"PL_", "PL_", 101, Seed::Booking, "BCH_NR"},
    {"ST_", "PL_", 103, Seed::None, ""},
    {"RECH", "RECH", 110, Seed::Invoice, "RECH_NR"},
    {"ABRA", "ABRA", 111, Seed::Agency, "ABR_A_NR"},
    {"ABRV", "ABRV", 112, Seed::Operator, "ABR_V_NR"},
    {"ABRS", "ABRS", 113, Seed::Insurance, "ABR_S_NR"},
    {"VERS", "VERS", 114, Seed::None, ""},
};

// The order they are renamed in: the passenger list last, because its
// file is what says that the year exists.
constexpr std::string_view kMoveOrder[] = {"RECH", "ABRA", "ABRV", "ABRS", "VERS", "ST_", "PL_"};

double seed_of(const RolloverSeeds& s, Seed kind) {
  switch (kind) {
    case Seed::Booking: return s.booking;
    case Seed::Invoice: return s.invoice;
    case Seed::Agency: return s.agency;
    case Seed::Operator: return s.operator_;
    case Seed::Insurance: return s.insurance;
    case Seed::None: break;
  }
  return 0;
}

// A table's file and its index files ("PL_2027.DBF", "PL_B2027.NTX" ...).
struct TableFiles {
  std::string table;
  std::vector<std::string> indexes;
};

TableFiles files_of(std::string_view catalogue_name, const NameArgs& args) {
  const TableDef* def = find_table(catalogue_name);
  TableFiles f;
  f.table = *table_file_name(*def, args);
  for (const IndexDef& ix : def->indexes) f.indexes.push_back(*index_file_name(ix, args));
  return f;
}

// The number in `field` of the last physical record of the table open in
// `area` (deleted records count); 0 for an empty table.
double last_physical(Station& st, int area, std::string_view field) {
  db::WorkArea& a = st.areas.area(area);
  const int order = a.order();
  a.set_order(0);
  a.go_bottom();
  const double n = a.eof() ? 0 : a.num(field);
  a.set_order(order);
  return n;
}

LastNumbers read_last_numbers(Station& st) {
  LastNumbers last;
  db::WorkArea& pl = st.areas.area(find_table("PL_")->work_area);
  // The highest booking number: the end of the booking-number order.
  pl.set_order(1);
  pl.go_bottom();
  last.booking = pl.eof() ? 0 : pl.get(pl::BCH_NR);
  last.invoice = last_physical(st, find_table("RECH")->work_area, "RECH_NR");
  last.agency = last_physical(st, find_table("ABRA")->work_area, "ABR_A_NR");
  last.operator_ = last_physical(st, find_table("ABRV")->work_area, "ABR_V_NR");
  last.insurance = last_physical(st, find_table("ABRS")->work_area, "ABR_S_NR");
  return last;
}

void check(const RolloverCheckpoint& checkpoint, std::string_view step) {
  if (checkpoint) checkpoint(step);
}

// Builds one new table with its seed and indexes in `folder`; returns the
// files written.
std::vector<fs::path> build_table(Station& st, const NewTable& t, const NameArgs& args,
                                  const RolloverSeeds& seeds, const fs::path& folder) {
  const TableDef* def = find_table(t.table);
  const TableFiles names = files_of(t.table, args);
  const fs::path table = folder / names.table;
  db::copy_structure(st.areas.area(find_table(t.structure_of)->work_area), table);
  std::vector<fs::path> written{table};
  // Nobody else can see the folder: the table is ours alone.
  if (db::OpenResult r = st.areas.use_file(t.build_area, table, db::OpenMode::Exclusive); !r)
    throw db::DbError(names.table + ": " + r.message);
  db::WorkArea& a = st.areas.area(t.build_area);
  try {
    if (t.seed != Seed::None) {
      if (!a.append_blank()) throw db::DbError(names.table + ": seed record not written");
      a.set_num(t.seed_field, seed_of(seeds, t.seed));
      if (t.seed == Seed::Booking) a.set_text("BEMERKUNG", "LOESCHEN");
      a.delete_record();
      a.commit();
    }
    for (std::size_t i = 0; i < names.indexes.size(); ++i) {
      TON(st, Tone::Attention);
      const fs::path ix = folder / names.indexes[i];
      a.create_index(ix, def->indexes[i].key);
      written.push_back(ix);
    }
  } catch (...) {
    st.areas.close(t.build_area);
    throw;
  }
  st.areas.close(t.build_area);
  return written;
}

// The table of the new year that is in the data directory although the
// ready folder still holds it (or, before a build, at all); "" when none.
std::string table_in_the_way(Station& st, const NameArgs& args, const fs::path& folder, bool built) {
  for (std::string_view name : kMoveOrder) {
    const std::string file = files_of(name, args).table;
    if (built && !sys::file_exists(folder / file)) continue;  // moved in already
    if (st.areas.resolve(file)) return file;
  }
  return {};
}

// Renames whatever the ready folder still holds into the data directory,
// the passenger list last, and removes the folder.
void move_in(Station& st, const NameArgs& args, const fs::path& folder, const RolloverCheckpoint& checkpoint) {
  const fs::path data = st.data_dir();
  std::vector<fs::path> moved;
  for (std::string_view name : kMoveOrder) {
    const TableFiles f = files_of(name, args);
    std::vector<std::pair<std::string, bool>> files;  // name, is the table
    for (const std::string& ix : f.indexes) files.emplace_back(ix, false);
    files.emplace_back(f.table, true);
    for (const auto& [file, is_table] : files) {
      const fs::path from = folder / file;
      if (!sys::file_exists(from)) continue;
      // An index left without its table belongs to nothing and is replaced;
      // a table never is.
      if (const std::error_code ec = sys::rename_file(from, data / file, !is_table))
        throw db::DbError(file + ": " + ec.message());
      moved.push_back(data / file);
      check(checkpoint, "moved " + file);
    }
  }
  db::durable_commit(st.areas, moved);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

namespace {

bool ends_with_ci(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[s.size() - tail.size() + i])) !=
        std::toupper(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

// The year of a rollover build folder "JAHR<yyyy>.NEU"; 0 for any other name.
int folder_year(std::string_view name) {
  if (name.size() != 12 || name.substr(0, 4) != "JAHR" || name.substr(8) != ".NEU") return 0;
  for (char c : name.substr(4, 4))
    if (c < '0' || c > '9') return 0;
  return std::atoi(std::string(name.substr(4, 4)).c_str());
}

}  // namespace

int remove_rollover_leftovers(Station& st) {
  const fs::path data = st.data_dir();
  std::vector<fs::path> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(data, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->is_directory(kind) ? (folder_year(name) != 0 || name == kMissingTablesFolder)
                               : ends_with_ci(name, ".NTX.NTX"))
      candidates.push_back(it->path());
  }
  if (candidates.empty()) return 0;
  // While a rollover (or the making of a missing table) runs, its folder
  // is in use: then everything stays for the next start.
  SetupLock lock(data, kRolloverLockFile);
  if (!lock.lock(false)) return 0;
  int removed = 0;
  for (const fs::path& p : candidates) {
    const std::string name = p.filename().string();
    if (const int year = folder_year(name); year != 0) {
      NameArgs args;
      args.year = year;
      // A ready folder of a year without its passenger list is a rollover
      // stopped while renaming: the next rollover finishes it.
      const bool year_there = st.areas.resolve(files_of("PL_", args).table).has_value();
      if (!year_there && sys::file_exists(p / std::string(kReadyMark))) continue;
    }
    std::error_code rm;
    if (fs::remove_all(p, rm) > 0 && !rm) ++removed;
  }
  return removed;
}

RolloverSeeds rollover_seeds(const LastNumbers& last, bool without_gap) {
  RolloverSeeds s;
  s.booking = last.booking + (without_gap ? 0 : kBookingGap);
  s.invoice = last.invoice;
  s.agency = last.agency;
  s.operator_ = last.operator_;
  s.insurance = last.insurance + kInsuranceGap;
  return s;
}

std::string rollover_folder_name(int new_year) { return "JAHR" + std::to_string(new_year) + ".NEU"; }

RolloverResult roll_over(Station& st, int new_year, const RolloverCheckpoint& checkpoint) {
  const fs::path data = st.data_dir();
  SetupLock lock(data, kRolloverLockFile);
  if (!lock.lock(false)) {
    if (!lock.error().empty()) return {RolloverStatus::Failed, lock.error()};
    return {RolloverStatus::Running, {}};
  }
  NameArgs args;
  args.year = new_year;
  const fs::path folder = data / rollover_folder_name(new_year);
  const bool ready = sys::file_exists(folder / std::string(kReadyMark));
  if (st.areas.resolve(files_of("PL_", args).table)) {
    // Made meanwhile. A folder left behind is either an attempt that never
    // got ready or one stopped after its last rename (the passenger list
    // goes last): of no use either way.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return {RolloverStatus::Existed, {}};
  }
  if (std::string in_the_way = table_in_the_way(st, args, folder, ready); !in_the_way.empty())
    return {RolloverStatus::Blocked, in_the_way};
  if (ready) {
    // An earlier rollover was stopped while renaming: finish it.
    move_in(st, args, folder, checkpoint);
    return {RolloverStatus::Created, {}};
  }

  // A folder without the ready mark is an attempt that never finished.
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (const std::error_code mk = sys::make_directories(folder))
    throw db::DbError(folder.filename().string() + ": " + mk.message());
  try {
    const RolloverSeeds seeds = rollover_seeds(read_last_numbers(st), st.settings.get(kBookingNumbersWithoutGap));
    std::vector<fs::path> written;
    for (const NewTable& t : kNewTables) {
      const std::vector<fs::path> files = build_table(st, t, args, seeds, folder);
      written.insert(written.end(), files.begin(), files.end());
      check(checkpoint, "built " + std::string(t.table));
    }
    const fs::path mark = folder / std::string(kReadyMark);
    {
      std::ofstream out(mark);
      out << new_year << '\n';
      if (!out) throw db::DbError(mark.filename().string() + ": cannot be written");
    }
    // Every file and the folder itself on disk before the mark is: a ready
    // folder must hold the whole year.
    written.push_back(folder);
    db::durable_commit(st.areas, written);
    db::durable_commit(st.areas, std::vector<fs::path>{mark});
    check(checkpoint, "ready");
  } catch (...) {
    fs::remove_all(folder, ec);
    throw;
  }
  move_in(st, args, folder, checkpoint);
  return {RolloverStatus::Created, {}};
}

}  // namespace pelora::office

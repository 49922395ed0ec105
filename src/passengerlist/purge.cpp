#include "passengerlist/purge.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/program_log.h"
#include "passengerlist/line_journal.h"
#include "passengerlist/purged_list.h"
#include "passengerlist/restore.h"
#include "platform/db/dbf_header.h"
#include "platform/db/durable.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kQuestion = "Zum Loeschen markierten Buchungen werden entfernt! Bestaetigung (J/N):";
constexpr std::string_view kWorking = "Zum Loeschen markierten Buchungen werden entfernt. Bitte warten !";
constexpr std::string_view kRemoved = "Entfernt ! Bitte eine Taste druecken !";
constexpr std::string_view kShowList = "Liste der geloeschten Buchungen ansehen (J/N) ?";
constexpr std::string_view kNothing = "Keine geloeschte Buchung zum entfernen gefunden !";

using Line = JournalLine;

// A move as written down before anything changes.
struct Journal : JournalLines {
  FileId pl, purged;               // the two tables' files when the move began
  std::uint32_t purged_count = 0;  // records of the purged list then
};

fs::path journal_path(db::WorkArea& purged) {
  fs::path p = purged.table_path();
  p.replace_extension(".JNL");
  return p;
}

// ---- The journal file ---------------------------------------------------------------

constexpr std::string_view kMagic = "PELORA PURGE 1";

void write_journal(core::Station& st, const fs::path& path, const Journal& j) {
  const std::string header = "PL " + std::to_string(j.pl.dev) + ' ' + std::to_string(j.pl.ino) + "\nST " +
                             std::to_string(j.purged.dev) + ' ' + std::to_string(j.purged.ino) + ' ' +
                             std::to_string(j.purged_count) + '\n';
  write_journal_file(st, path, journal_text(kMagic, header, j));
}

// The journal, or nullopt when there is none or it is not whole.
std::optional<Journal> read_journal(const fs::path& path) {
  Journal j;
  const bool whole = read_journal_file(path, kMagic, j, [&j](std::string_view word, std::istream& in) {
    if (word == "PL") {
      in >> j.pl.dev >> j.pl.ino;
    } else if (word == "ST") {
      in >> j.purged.dev >> j.purged.ino >> j.purged_count;
    } else {
      return false;
    }
    return true;
  });
  if (!whole) return std::nullopt;
  return j;
}

// ---- Carrying a move out ------------------------------------------------------------

// Where each line of the move has its copy in the purged list (0: none).
// Only records appended since the move began are looked at, unless the
// purged list was rewritten meanwhile (then all of them).
std::vector<std::uint32_t> find_copies(db::WorkArea& purged, const Journal& j) {
  std::vector<std::uint32_t> at(j.move.size(), 0);
  const std::uint32_t last = purged.lastrec();
  const std::uint32_t from = file_id(purged.table_path()) == j.purged ? j.purged_count + 1 : 1;
  for (std::uint32_t r = from; r <= last; ++r) {
    purged.go_to(r);
    if (purged.deleted()) continue;
    const std::string_view raw = purged.raw_record();
    for (std::size_t i = 0; i < j.move.size(); ++i)
      if (at[i] == 0 && same_line(raw, j.move[i].raw)) {
        at[i] = r;
        break;
      }
  }
  return at;
}

void step(const PurgeHook& hook, PurgeStep s) {
  if (hook) hook(s);
}

// Carries out a written-down move from wherever an earlier run stopped.
// Returns how many lines it moved.
std::uint32_t complete(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const Journal& j,
                       const PurgeHook& hook, const std::function<void(std::uint32_t)>& show) {
  // The pack replaces the passenger list's file: a new file means the
  // lines are gone from it already.
  const bool packed = file_id(pl.table_path()) != j.pl;
  std::vector<bool> moving(j.move.size(), true);
  if (!packed)
    for (std::size_t i = 0; i < j.move.size(); ++i) {
      pl.go_to(j.move[i].recno);
      moving[i] = !pl.eof() && same_line(pl.raw_record(), j.move[i].raw);
    }

  // Copy what is not copied yet; a line changed since it was written down
  // stays where it is, and a copy made of it before is taken back.
  std::vector<std::uint32_t> at = find_copies(purged, j);
  for (std::size_t i = 0; i < j.move.size(); ++i) {
    if (moving[i] && at[i] == 0) {
      std::string raw = j.move[i].raw;
      raw[0] = ' ';
      if (!purged.append_record(raw, false)) throw db::DbError("cannot append to " + purged.table_name());
      purged.commit();
      step(hook, PurgeStep::LineCopied);
    } else if (!moving[i] && at[i] != 0) {
      purged.go_to(at[i]);
      purged.delete_record();
      purged.commit();
    }
  }
  db::durable_commit(st.areas);
  at = find_copies(purged, j);
  for (std::size_t i = 0; i < j.move.size(); ++i)
    if (moving[i] && at[i] == 0)
      throw db::DbError("a line copied to " + purged.table_name() + " does not read back as written");
  step(hook, PurgeStep::CopiesVerified);

  if (!packed) {
    // The pack takes every deleted record; the lines that must stay
    // deleted lose their mark for it and get it back afterwards.
    unmark_kept(pl, j.keep);
    for (std::size_t i = 0; i < j.move.size(); ++i) {
      if (!moving[i]) continue;
      pl.go_to(j.move[i].recno);
      if (show) show(j.move[i].recno);
      pl.delete_record();
      pl.commit();
      step(hook, PurgeStep::LineMarked);
    }
    db::durable_commit(st.areas);
    step(hook, PurgeStep::LinesMarked);
    pl.pack();
    db::durable_commit(st.areas);
    step(hook, PurgeStep::Packed);
  }
  mark_kept_again(st, pl, j.keep);
  step(hook, PurgeStep::KeptMarked);

  std::uint32_t n = 0;
  for (bool m : moving) n += m ? 1 : 0;
  return n;
}

// Writes down the move of the marked lines; nullopt when none may move.
std::optional<Journal> plan(db::WorkArea& pl, db::WorkArea& purged) {
  const db::FieldRef nr = pl.field(core::pl::BCH_NR);
  const db::FieldRef status = pl.field(core::pl::BEMERKUNG);
  const std::uint32_t last = pl.lastrec();
  double highest = 0;
  bool any = false;
  for (std::uint32_t r = 1; r <= last; ++r) {
    pl.go_to(r);
    const double n = pl.num(nr);
    if (!any || n > highest) highest = n;
    any = true;
  }
  Journal j;
  for (std::uint32_t r = 1; r <= last; ++r) {
    pl.go_to(r);
    if (pl.deleted()) {
      j.keep.push_back({r, std::string(pl.raw_record())});
      continue;
    }
    if (core::line_status(pl.text(status)) != core::LineStatus::MarkedForPurge) continue;
    if (pl.num(nr) == highest) continue;
    j.move.push_back({r, std::string(pl.raw_record())});
  }
  if (j.move.empty()) return std::nullopt;
  j.pl = file_id(pl.table_path());
  j.purged = file_id(purged.table_path());
  j.purged_count = purged.lastrec();
  return j;
}

// Finishes what a stopped station left half done: a restore of purged
// lines first (its lines must be in exactly one list before any line moves
// again), then a purge. Returns the lines of that purge it moved.
std::uint32_t finish_interrupted(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const PurgeHook& hook,
                                 const std::function<void(std::uint32_t)>& show) {
  pl.set_order(0);
  purged.set_order(0);
  const fs::path path = journal_path(purged);
  bool locked = true;
  finish_restore(st, pl, purged, db::WaitPolicy::once(), locked);
  // A journal not yet renamed into place never started a move (earlier
  // versions wrote it as "<journal>.TMP").
  sys::remove_abandoned_temps_of(path);
  if (const fs::path tmp = fs::path(path) += ".TMP"; sys::file_exists(tmp)) sys::delete_file(tmp);
  std::uint32_t n = 0;
  if (sys::file_exists(path)) {
    if (std::optional<Journal> earlier = read_journal(path)) n = complete(st, pl, purged, *earlier, hook, show);
    sys::delete_file(path);
  }
  return n;
}

// The year of a passenger list or purged list named by its file ("PL_2026",
// "st_2026.dbf", with or without a directory); 0 for any other name.
int list_year(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  const std::string base = text::upper(name);
  std::string_view b = base;
  if (b.size() > 4 && b.substr(b.size() - 4) == ".DBF") b.remove_suffix(4);
  if (b.size() != 7 || (b.substr(0, 3) != "PL_" && b.substr(0, 3) != "ST_")) return 0;
  int year = 0;
  for (char c : b.substr(3)) {
    if (c < '0' || c > '9') return 0;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

db::OpenResult finish_interrupted_purge(core::Station& st, std::string_view name) {
  const int year = list_year(name);
  if (year == 0) return {};
  // The lists the catalogue opens are those of the data directory.
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    const std::optional<fs::path> p = st.path_of(name);
    if (!p || p->parent_path() != st.data_dir()) return {};
  }
  std::optional<fs::path> journal = st.areas.resolve("ST_" + std::to_string(year));
  if (!journal) return {};
  journal->replace_extension(".JNL");
  if (!sys::file_exists(*journal)) return {};

  // The purging station holds both lists exclusively until its journal is
  // gone, and those holds end with its process: when both can be had, no
  // station is working on the move any more. Until it is finished no other
  // open of either list is let through, so nobody sees or edits a line
  // that is in both lists, or one marked for the move.
  const int selected = st.areas.selected();
  int areas[2] = {0, 0};
  auto close = [&] {
    for (int a : areas)
      if (a != 0) st.areas.close(a);
    st.areas.select(selected);
  };
  const std::string_view tables[2] = {"ST_", "PL_"};
  const std::string_view aliases[2] = {"JNL_ST", "JNL_PL"};
  for (int i = 0; i < 2; ++i) {
    const int area = st.areas.free_area();
    const db::OpenResult r =
        area == 0 ? db::OpenResult{db::OpenStatus::InUse, std::string(name)}
                  : core::try_open_table(st, {.table = tables[i], .area = area, .mode = db::OpenMode::Exclusive,
                                              .alias = aliases[i], .year = year});
    if (!r) {
      close();
      return r;
    }
    areas[i] = area;
  }
  try {
    finish_interrupted(st, st.areas.area(areas[1]), st.areas.area(areas[0]), {}, {});
  } catch (const db::DbError& e) {
    // The journal stays for the next open; until then the lists stay shut.
    core::log_failure(st, e.what());
    close();
    return {db::OpenStatus::IoError, std::string(name)};
  }
  close();
  return {};
}

PurgeResult move_marked_lines(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const PurgeHook& hook,
                              const std::function<void(std::uint32_t)>& show) {
  PurgeResult result;
  result.recovered = finish_interrupted(st, pl, purged, hook, show);
  const fs::path path = journal_path(purged);
  if (std::optional<Journal> j = plan(pl, purged)) {
    write_journal(st, path, *j);
    step(hook, PurgeStep::JournalWritten);
    result.moved = complete(st, pl, purged, *j, hook, show);
    sys::delete_file(path);
  }
  return result;
}

bool purge(core::Station& st) {
  st.areas.close_all();
  if (!core::ask_yes_no(st, kQuestion)) return true;
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kWorking);
  st.console.flush();
  if (!core::open_tables(st, {{.table = "ST_", .area = core::area::kPurgedList, .mode = db::OpenMode::Exclusive},
                              {.table = "PL_", .area = core::area::kPassengerList, .mode = db::OpenMode::Exclusive}})) {
    st.areas.close_all();
    return false;
  }
  const PurgeResult r =
      move_marked_lines(st, core::area::kPassengerList.in(st), core::area::kPurgedList.in(st), {}, [&st](std::uint32_t recno) {
        st.console.write(23, 64, text::transform(static_cast<double>(recno), "999999"));
        st.console.flush();
      });
  if (r.moved + r.recovered > 0) {
    core::WARN(st, kRemoved);
    st.areas.close_all();
    if (core::ask_yes_no(st, kShowList)) STOR_LST(st);
  } else {
    core::WARN(st, kNothing);
  }
  st.areas.close_all();
  st.console.clear(5, 1, 21, 78);
  st.console.clear(23, 1, 23, 78);
  return true;
}

}  // namespace pelora::passengerlist

#include "passengerlist/restore.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "core/fields.h"
#include "core/passenger_line.h"
#include "passengerlist/line_journal.h"
#include "platform/db/durable.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "PELORA RESTORE 1";

// `move`: entries to restore, in purged-list order; `keep`: deleted
// entries that stay.
struct Journal : JournalLines {
  FileId pl, purged;           // the two tables' files when the restore began
  std::uint32_t pl_count = 0;  // records of the passenger list then
};

fs::path journal_path(db::WorkArea& purged) {
  fs::path p = purged.table_path();
  p.replace_extension(".RST");
  return p;
}

void write_journal(core::Station& st, const fs::path& path, const Journal& j) {
  const std::string header = "PL " + std::to_string(j.pl.dev) + ' ' + std::to_string(j.pl.ino) + ' ' +
                             std::to_string(j.pl_count) + "\nST " + std::to_string(j.purged.dev) + ' ' +
                             std::to_string(j.purged.ino) + '\n';
  write_journal_file(st, path, journal_text(kMagic, header, j));
}

std::optional<Journal> read_journal(const fs::path& path) {
  Journal j;
  const bool whole = read_journal_file(path, kMagic, j, [&j](std::string_view word, std::istream& in) {
    if (word == "PL") {
      in >> j.pl.dev >> j.pl.ino >> j.pl_count;
    } else if (word == "ST") {
      in >> j.purged.dev >> j.purged.ino;
    } else {
      return false;
    }
    return true;
  });
  if (!whole) return std::nullopt;
  return j;
}

void step(const RestoreHook& hook, RestoreStep s) {
  if (hook) hook(s);
}

// The booking number stored in a raw record of the line structure.
double booking_number(db::WorkArea& a, std::string_view raw) {
  const db::FieldDesc& d = a.field_desc(a.field(core::pl::BCH_NR));
  const std::string_view digits = text::alltrim(raw.substr(static_cast<std::size_t>(d.offset),
                                                           static_cast<std::size_t>(d.width)));
  return digits.empty() ? 0 : std::stod(std::string(digits));
}

// How many lines of each of the journal's booking numbers the passenger
// list holds among the records appended since the restore began (all
// records when the list was rewritten meanwhile). No journal booking
// number was in the list when it began.
std::map<double, std::uint32_t> count_restored(db::WorkArea& pl, const Journal& j,
                                               const std::map<double, std::uint32_t>& wanted) {
  std::map<double, std::uint32_t> n;
  const db::FieldRef nr = pl.field(core::pl::BCH_NR);
  const std::uint32_t last = pl.lastrec();
  const std::uint32_t from = file_id(pl.table_path()) == j.pl ? j.pl_count + 1 : 1;
  for (std::uint32_t r = from; r <= last; ++r) {
    pl.go_to(r);
    const double b = pl.num(nr);
    if (wanted.count(b) != 0) ++n[b];
  }
  return n;
}

// Carries out a written-down restore from wherever an earlier run stopped,
// under the passenger list's file lock. Returns the lines it appended.
std::uint32_t complete(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const Journal& j,
                       const RestoreHook& hook) {
  pl.set_order(0);
  purged.set_order(0);
  std::map<double, std::uint32_t> wanted;
  std::vector<double> numbers;
  for (const JournalLine& l : j.move) {
    numbers.push_back(booking_number(purged, l.raw));
    ++wanted[numbers.back()];
  }

  // Lines are appended in journal order, so the first lines of a booking
  // are the ones an earlier run appended already.
  std::map<double, std::uint32_t> there = count_restored(pl, j, wanted);
  std::uint32_t appended = 0;
  for (std::size_t i = 0; i < j.move.size(); ++i) {
    std::uint32_t& seen = there[numbers[i]];
    if (seen > 0) {
      --seen;
      continue;
    }
    std::string raw = j.move[i].raw;
    raw[0] = ' ';
    if (!pl.append_record(raw, false)) throw db::DbError("cannot append to " + pl.table_name());
    pl.commit();
    ++appended;
    step(hook, RestoreStep::LineAppended);
  }
  db::durable_commit(st.areas);
  there = count_restored(pl, j, wanted);
  for (const auto& [b, k] : wanted)
    if (there[b] < k) throw db::DbError("a line restored to " + pl.table_name() + " does not count back");
  step(hook, RestoreStep::CopiesVerified);

  // A new purged-list file means the restored entries are packed out of it.
  if (file_id(purged.table_path()) == j.purged) {
    unmark_kept(purged, j.keep);
    for (const JournalLine& l : j.move) {
      purged.go_to(l.recno);
      if (!purged.eof() && same_line(purged.raw_record(), l.raw) && !purged.deleted()) purged.delete_record();
    }
    purged.commit();
    db::durable_commit(st.areas);
    purged.pack();
    db::durable_commit(st.areas);
    step(hook, RestoreStep::Packed);
  }
  mark_kept_again(st, purged, j.keep);
  step(hook, RestoreStep::KeptMarked);
  return appended;
}

// Finishes a journal left behind; the caller holds the passenger list's lock.
std::uint32_t finish_locked(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const RestoreHook& hook) {
  const fs::path path = journal_path(purged);
  // A journal not yet renamed into place never started a restore (earlier
  // versions wrote it as "<journal>.TMP").
  sys::remove_abandoned_temps_of(path);
  if (const fs::path tmp = fs::path(path) += ".TMP"; sys::file_exists(tmp)) sys::delete_file(tmp);
  if (!sys::file_exists(path)) return 0;
  std::uint32_t n = 0;
  if (std::optional<Journal> earlier = read_journal(path)) n = complete(st, pl, purged, *earlier, hook);
  sys::delete_file(path);
  return n;
}

}  // namespace

bool restore_pending(db::WorkArea& purged) { return sys::file_exists(journal_path(purged)); }

std::uint32_t finish_restore(core::Station& st, db::WorkArea& pl, db::WorkArea& purged, const db::WaitPolicy& wait,
                             bool& locked) {
  locked = true;
  if (!restore_pending(purged)) return 0;
  db::FileLock lock(pl, wait);
  locked = lock.held();
  if (!locked) return 0;
  return finish_locked(st, pl, purged, {});
}

RestoreResult restore_marked_lines(core::Station& st, db::WorkArea& pl, db::WorkArea& purged,
                                   const db::WaitPolicy& wait, const RestoreHook& hook) {
  RestoreResult result;
  db::FileLock lock(pl, wait);
  if (!lock) {
    result.locked = false;
    return result;
  }
  result.recovered = finish_locked(st, pl, purged, hook);

  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  purged.set_order(0);
  const db::FieldRef remark = purged.field(core::pl::BEMERKUNG);
  const db::FieldRef nr = purged.field(core::pl::BCH_NR);
  Journal j;
  const std::uint32_t last = purged.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    purged.go_to(r);
    if (!text::is_blank(purged.text(remark))) {
      if (purged.deleted()) j.keep.push_back({r, std::string(purged.raw_record())});
      continue;
    }
    const double b = purged.num(nr);
    // Any record counts, a deleted one too: its number and invoice are taken.
    if (pl.seek(expr::Value(b), db::SeekMode::Exact)) {
      if (result.refused.empty() || result.refused.back() != b) result.refused.push_back(b);
      purged.set_text(remark, "LOESCHEN");
      if (purged.deleted()) purged.recall();
      continue;
    }
    j.move.push_back({r, std::string(purged.raw_record())});
  }
  purged.commit();
  if (!result.refused.empty()) db::durable_commit(st.areas);
  if (j.move.empty()) return result;

  pl.set_order(0);
  j.pl = file_id(pl.table_path());
  j.pl_count = pl.lastrec();
  j.purged = file_id(purged.table_path());
  const fs::path path = journal_path(purged);
  write_journal(st, path, j);
  step(hook, RestoreStep::JournalWritten);
  result.appended = complete(st, pl, purged, j, hook);
  sys::delete_file(path);
  return result;
}

}  // namespace pelora::passengerlist

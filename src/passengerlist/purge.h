#pragma once
// The purge: lines marked "LOESCHEN" move from the working year's passenger
// list into its purged-bookings list ST_<year>.
//
// A line is never lost and never ends up in both lists. The move is
// written down first, in a journal beside the purged list (the lines
// themselves, the file identities of both tables and the purged list's
// record count), and then carried out in steps that can each be repeated:
// copy the lines that are not yet copied, make the copies durable, read
// them back and compare, and only then remove the lines from the
// passenger list. A station killed at any step leaves the journal behind.
// The next open of either list, at any station (the login opens the
// passenger list), finishes that move first (finish_interrupted_purge), and
// so does the next purge before it looks for new lines: every line ends up
// in exactly one of the two lists before anyone reads them. Should a line
// have changed after the kill all the same, it stays in the passenger
// list, and its copy in the purged list is marked deleted.
//
// Two kinds of marked line stay: lines that already carry the table's
// delete mark (the year rollover's seed line, whose booking number the
// numbering continues from), and the lines of the highest booking number,
// whose removal would hand that number (with its invoice) to the next
// booking.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

// The steps of a move, for tests that kill the process between them.
enum class PurgeStep {
  JournalWritten,  // the journal is on disk, nothing copied
  LineCopied,      // one more line appended to the purged list
  CopiesVerified,  // every copy on disk and read back
  LineMarked,      // one more line carries the delete mark
  LinesMarked,     // the lines carry the delete mark, not packed yet
  Packed,          // the passenger list is packed
  KeptMarked,      // the lines that stay deleted are marked again
};
using PurgeHook = std::function<void(PurgeStep)>;

struct PurgeResult {
  std::uint32_t moved = 0;      // lines of this run now in the purged list
  std::uint32_t recovered = 0;  // lines of an interrupted run moved first
};

// Moves the marked lines. REQUIRES: the passenger list open exclusively in
// `pl` and the purged list in `purged`, each with its indexes, no filter;
// no other table of the station open in the same files. Throws db::DbError
// when a copy does not read back as written (the journal stays, and the
// next purge tries again).
// `show` is told the record number of each line as it is taken out.
PurgeResult move_marked_lines(core::Station& st, db::WorkArea& pl, db::WorkArea& purged,
                              const PurgeHook& hook = {},
                              const std::function<void(std::uint32_t)>& show = {});

// Finishes a purge that a stopped station left half done before a table
// named `name` is opened, when it is a passenger list or purged list
// ("PL_2026", "ST_2026") whose purged list has a journal beside it: the
// station's hook before every open (core::Hooks::before_open). Needs both
// lists exclusively for a moment; while another station holds either (the
// purging station itself, as long as it lives) the result is InUse and the
// open is refused, as it was while the purge ran. Anything else: Ok.
db::OpenResult finish_interrupted_purge(core::Station& st, std::string_view name);


}  // namespace pelora::passengerlist

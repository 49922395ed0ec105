#pragma once
// The import of an airline booking file (booking menu "Buchung [AMS]"): the
// file read and checked whole, its records written into the station's work
// table BCHX_<n> with operator and agency, the review of the lines and the
// transfer into the passenger list with new booking numbers.
//
// Imported lines carry the file's name in AMS_BEM; booking entry never
// writes it, so the start guard of both screens tells leftover import lines
// (which took no seats) from an unfinished booking.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookings/ams_reader.h"
#include "bookings/bookings.h"
#include "bookings/commit.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// Company settings of the import (installation data in the three texts).
inline constexpr core::Flag kAjetImport{"AJET import"};
inline constexpr core::TextSetting kImportDefaultSource{"import default source"};
inline constexpr core::TextSetting kImportOperatorFragments{"import operator fragments"};
inline constexpr core::TextSetting kImportAgencyRules{"import agency rules"};
inline constexpr core::TextSetting kImportExclusionRules{"import exclusion rules"};
inline constexpr core::Flag kImportFeeNet{"import fee-net prices"};
inline constexpr core::Flag kImportServiceCharge{"import service charge"};
inline constexpr core::Flag kImportPurchaseOnly{"import purchase price only"};

// The menu entry.
void BCH_AMS(core::Station& st);

// "<yymmdd>.<EXT>"; "" without an extension (AJET without its setting).
std::string import_file_name(text::Date date, std::string_view ext);

// The file extension of source n (1-9) under the station's settings.
std::string_view source_ext(const core::Station& st, int n);

// Writes one work line per record (step by step as the menu entry does
// after its questions): the converted values, operator and agency matched
// against the tables open in area::kOperators and area::kAgencies, the fixed start values and
// the file name in AMS_BEM. REQUIRES `work` open (the fresh work table).
// Returns the number of lines written.
int write_import_lines(core::Station& st, db::WorkArea& work, const std::vector<ams::Record>& records, int source,
                       text::Date file_date, std::string_view file_name);

// Marks "X" every line of `work` whose passenger (name and first name) is
// in `pl` (the passenger list with its name index as order 2) with the same
// operator booking number and sales price (for a line an extra charge of
// the import repriced, the price it had without the charge, priced with
// `rules`). Returns the lines left to transfer (unmarked, of kind "C" or
// "S").
int mark_present(db::WorkArea& pl, db::WorkArea& work, const PriceRules& rules);
// XALT_F8: mark_present on area::kPassengerList and area::kBookingLines, then the count shown.
int XALT_F8(core::Station& st);

// AMS_PRS: the prices of the current passenger-list line recomputed with
// the price formula and written under the record lock. False when the lock
// was refused or a price did not fit (nothing written).
bool AMS_PRS(core::Station& st);

// The extra charges of the work table's "E" lines added to the passenger
// lines they belong to (same operator booking number, surname and first
// name), the lines repriced as AMS_PRS does it, and each "E" line marked
// deleted: all of it one posting through the station's journal, so that
// no stop applies a charge twice or loses it. REQUIRES the passenger
// list's file lock and the work table held by this station.
int apply_extra_charges(core::Station& st, db::WorkArea& pl, db::WorkArea& work);

// What became of the import file at a transfer.
enum class FileRename {
  NotAsked,  // the transfer had no line left to move
  Renamed,   // it has its leading "_" now
  Missing,   // no file of that name in the exchange directory (renamed or removed meanwhile)
  Failed,    // it is there and could not be renamed
};

// The transfer of the work table (area::kPassengerList and area::kBookingLines), the extra charges for
// sources 2 and 9 included, under the file lock taken with `policy`, in
// batches of whole bookings of up to `batch_lines` lines. Once the numbers
// are on disk and before the lines go into the list, the import file the
// lines name (AMS_BEM) gets its leading "_" (when it still has its name):
// a transfer that has lines in the list has renamed its file, however it
// is stopped afterwards.
struct TransferOutcome {
  bool lock_refused = false;
  int appended = 0;
  std::int64_t first_number = 0;
  std::string file;  // the import file's name, as the lines carry it
  FileRename rename = FileRename::NotAsked;
  std::string why;   // Failed: the system's reason
};
TransferOutcome transfer_import(core::Station& st, int source, const db::WaitPolicy& policy,
                                std::size_t batch_lines = kTransferBatchLines);

// The name a transferred file gets: "_" before its name, one more "_" for
// as long as another file has that name; a file found under a "_" name
// already (a rename stopped half way) only loses its old name. nullopt
// when the rename failed.
std::optional<std::filesystem::path> rename_transferred(const std::filesystem::path& file);

// What an import left in the work table (area::kBookingLines), looked at in
// one pass over it.
struct ImportLeft {
  bool lines = false;       // it holds import lines
  bool unfinished = false;  // a transfer numbered lines that are not in the list yet
  bool extras = false;      // extra charges wait for lines that are in the list
  int in_list = 0;          // the lines the transfer moved into the list
  bool to_finish() const { return unfinished || extras; }
};
ImportLeft import_left(db::WorkArea& work);

// What a stopped import began, finished: the transfer (under the same
// numbers where no other station took them meanwhile, the import file
// renamed when it still has its name), then the extra charges; the
// import's message "Fertig ! <n> Buchungseintraege wurden uebertragen !"
// with every line the transfer moved, and a line in the program's log.
// REQUIRES the passenger list open in area::kPassengerList with its
// indexes, and the work table held by this station in area::kBookingLines.
enum class ImportFinish {
  Nothing,     // nothing was left to do
  Finished,
  ListLocked,  // the passenger list's file lock was not had: nothing written
};
ImportFinish finish_stopped_import(core::Station& st, const db::WaitPolicy& policy);

// The start guard's part for import lines left in the work table (area::kBookingLines):
// a transfer stopped part-way is finished (false when the passenger list
// stayed locked: the caller ends and the lines stay), lines never
// transferred are simply given up: the file was not renamed.
bool holds_import_lines(db::WorkArea& work);
bool settle_import_lines(core::Station& st);

}  // namespace pelora::bookings

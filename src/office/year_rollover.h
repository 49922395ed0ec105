#pragma once
// The year rollover: the tables of the year after the working year
// (passenger list, purged-bookings list, invoices, the three settlement
// tables and the insurances) as empty structure copies of the working
// year's, each numbered table with one deleted seed record so that the new
// year's numbers continue after the old ones, and every index built.
//
// The new year appears whole or not at all. Everything is built in a folder
// of its own inside the data directory, made durable, marked ready and only
// then renamed into the data directory one file at a time, the passenger
// list last: other stations (and the year switch) take "PL_<year>.DBF" as
// the sign that the year exists, so they never see it half made. A station
// killed while renaming leaves the ready folder behind, and the next
// rollover finishes the renames instead of building again. A table of the
// new year that is already there is never replaced: the rollover then
// refuses and names it. One station at a time: the others are told that
// the rollover is running.

#include <functional>
#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::office {


// The last numbers of the working year the seeds are taken from.
struct LastNumbers {
  double booking = 0;    // highest BCH_NR of the passenger list
  double invoice = 0;    // RECH_NR of the last invoice record
  double agency = 0;     // ABR_A_NR of the last agency settlement record
  double operator_ = 0;  // ABR_V_NR of the last operator settlement record
  double insurance = 0;  // ABR_S_NR of the last insurance settlement record
};

// The numbers of the new year's seed records.
struct RolloverSeeds {
  double booking = 0, invoice = 0, agency = 0, operator_ = 0, insurance = 0;
};

// Booking numbers jump by 1000 (none with `without_gap`), insurance
// settlement numbers by 1000; invoices and the other settlements go on
// from the last number.
RolloverSeeds rollover_seeds(const LastNumbers& last, bool without_gap);

enum class RolloverStatus {
  Created,  // the new year's tables exist now, made (or finished) by this call
  Existed,  // the passenger list of the new year was there already
  Running,  // another station is rolling over right now; nothing done
  Blocked,  // a table of the new year exists without its passenger list; nothing done
  Failed,   // the rollover lock could not be opened; nothing done
};

struct RolloverResult {
  RolloverStatus status = RolloverStatus::Failed;
  std::string file;  // Blocked: the table in the way; Failed: the reason
};

// Called with the name of each step as it is passed (tests stop a station
// there).
using RolloverCheckpoint = std::function<void(std::string_view step)>;

// Rolls over to `new_year`. REQUIRES: the working year's seven tables open
// shared in their catalogue work areas with their indexes, the passenger
// list in booking-number order (the settings' year item opens them so);
// the new tables are built in work areas 101, 103 and 110 to 114, which it
// closes again. Sounds the Attention tone before each index. Throws db::DbError when a
// file cannot be written; the data directory then holds nothing of the new
// year that the next rollover does not finish or build again.
RolloverResult roll_over(core::Station& st, int new_year, const RolloverCheckpoint& checkpoint = {});

// The build folder of a rollover in the data directory, made under the
// lock kRolloverLockFile (core/data_files.h).
std::string rollover_folder_name(int new_year);  // "JAHR2027.NEU"

// Removes from the data directory what stopped rollovers left there, when
// no rollover runs: a build folder whose year's passenger list exists (its
// files are all in) or that never got ready, the folder of a stopped making
// of missing tables, and index files under the doubled name "*.NTX.NTX"
// that rollovers of earlier versions moved in. A ready folder of a year
// without its passenger list stays for the next rollover to finish.
// Returns how many were removed; 0 also while a rollover runs.
int remove_rollover_leftovers(core::Station& st);

}  // namespace pelora::office

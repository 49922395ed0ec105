#pragma once
// The commit of a booking: the lines of the station's work table BCHX_<n>
// get one booking number and move into the passenger list, the booking's
// invoice record is written, and the state of a work table that a stopped
// station left behind.
//
// The number is drawn under the file lock of the passenger list, and the
// lock is held until the last line is appended, so two stations never
// share a number. The work table records how far a commit got, so that a
// station killed at any point loses no booking and duplicates none:
//  1. under the passenger-list lock every work line gets the number, and
//     the first line the mark "invoice record owed" (its RECH_NR holds the
//     number), written and flushed before the first append;
//  2. each line is appended to the passenger list (without that mark) and,
//     once that append is committed, marked deleted in the work table ("in
//     the list");
//  3. the passenger list and the work table pass the durable commit point;
//  4. the invoice record is written and made durable, then the mark is
//     cleared.
// A line marked deleted is in the list. Of the unmarked lines only the
// first can be in the list too (killed between its append and its mark);
// it is recognised by its identity fields among the list's lines of that
// number. Lines all in the list with the mark still set are a booking
// whose invoice record may be missing: it is written when it is, and the
// mark cleared (finish_stopped_commits, booking entry's start).

#include <cstdint>
#include <functional>
#include <optional>

#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::bookings {

// What a work table holds, looked at against the passenger list.
struct WorkTableState {
  int lines = 0;          // lines of the work table
  int in_list = 0;        // of them, already in the passenger list (a leading run)
  std::int64_t number = 0;  // the number the lines carry (0: no commit reached them)
  bool invoice_owed = false;  // a commit of booking entry has not written the invoice record yet
  bool all_in_list() const { return in_list == lines; }
};

// REQUIRES: `pl` holds the passenger list with the booking-number index as
// order 1 (any order selected); `work` the work table. Call with the
// passenger-list file lock held when a commit may be running elsewhere on
// the same work table (never: it is per user) - reading is enough here.
WorkTableState inspect_work_table(db::WorkArea& pl, db::WorkArea& work);

enum class CommitStatus {
  Empty,       // the work table held no line left to append: nothing stored
  Stored,      // lines appended under `number`
  LockRefused  // the passenger-list lock was not had: nothing written
};

struct CommitResult {
  CommitStatus status = CommitStatus::Empty;
  std::int64_t number = 0;
  int appended = 0;
};

// The commit under a passenger-list file lock taken with `policy`. The
// lines already in the list (a commit finished again) are not appended a
// second time; they keep the number they were written under, and a fresh
// number is drawn only when none of them reached the list. The area's
// order is natural (0) afterwards; `work` keeps its lines, marked.
CommitResult commit_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy);

// Step 4 for a work table whose lines are all in the list: `write` writes
// the booking's invoice record (true when the booking has one afterwards,
// or needs none); then the owed mark is cleared and made durable. False
// when `write` failed or the mark could not be cleared: it stays, and the
// next look at the table tries again.
bool settle_owed_invoice(db::WorkArea& work, const std::function<bool()>& write);

// Whether the passenger list in `pl` holds the booking of this work table
// (a line of its number with the identity of one of its lines): a table
// committed into another year's list does not match this one.
bool booking_in_list(db::WorkArea& pl, db::WorkArea& work, std::int64_t number);

// The lines of a work table that already carry their booking number (a
// copy made from a passenger line) appended as they are, under the
// passenger-list file lock taken with `policy`, each marked in the work
// table once it is in, then durable. `number` is the first line's number.
// The list's order is natural (0) afterwards.
CommitResult append_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy);

// ---- The transfer of imported lines ----------------------------------------------
// Imported lines (kind "C" or "S", not excluded by their mark "X" in
// TIX_MARK) move into the passenger list with one new booking number per
// operator booking: a number at the first line and at every line whose
// operator booking number differs from the line numbered before it. The
// steps are the commit's: numbers written and flushed under the
// passenger-list lock before the first append, the lines appended in
// batches and each marked deleted once its batch is written, the durable
// commit point at the end. A transfer
// stopped part-way is finished by calling it again: the number of the
// booking it stopped in stays, the bookings none of whose lines reached
// the list get fresh numbers.

// True for a line the transfer moves and has not moved yet.
bool awaits_transfer(db::WorkArea& work);
// True when the work table holds a transfer that numbered lines but did
// not finish.
bool transfer_unfinished(db::WorkArea& work);

// `extras` runs after the appends with both file locks still held (the
// extra charges of the import); its writes pass the durable commit point
// with the lines. number = the first new booking number.
CommitResult transfer_work_lines(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy,
                                 const std::function<void()>& extras = {});

}  // namespace pelora::bookings

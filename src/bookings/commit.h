#pragma once
// The commit's steps that only the folder takes: the invoice record a
// commit still owes, whether a list holds a work table's booking, and the
// transfer of imported lines. The commit itself, its steps and the state
// of a work table a stopped station left behind: bookings/bookings.h.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "bookings/bookings.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::bookings {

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

// ---- The transfer of imported lines ----------------------------------------------
// Imported lines (kind "C" or "S", not excluded by their mark "X" in
// TIX_MARK) move into the passenger list with one new booking number per
// operator booking: a number at the first line and at every line whose
// operator booking number differs from the line numbered before it. The
// steps are the commit's: numbers written and flushed under the
// passenger-list lock before the first append, the lines appended in
// batches and each marked deleted once its batch is written, the durable
// commit point at the end. A batch ends at a booking's edge and reaches
// the list whole (its records under one count), so a stop leaves every
// booking in the list whole or not there at all. A transfer stopped
// part-way is finished by calling it again: the lines of a batch that
// reached the list before their marks are found there, the bookings none
// of whose lines did get the next numbers free then (the same ones, unless
// another station took them meanwhile).

// True for a line the transfer moves and has not moved yet.
bool awaits_transfer(db::WorkArea& work);

// Whole bookings per batch of the transfer, up to this many lines (a
// booking of more lines is a batch of its own).
inline constexpr std::size_t kTransferBatchLines = 256;

// What a transfer does besides moving the lines.
struct TransferSteps {
  // Runs once the numbers are on disk and before the lines go into the
  // list, when there are lines to go (again when a stopped transfer is
  // finished). The import renames its file here: a transfer with lines in
  // the list has renamed it.
  std::function<void()> before_appends;
  // Runs after the appends with both file locks still held (the extra
  // charges of the import); its writes pass the durable commit point with
  // the lines.
  std::function<void()> extras;
  std::size_t batch_lines = kTransferBatchLines;
};

// number = the first new booking number.
CommitResult transfer_work_lines(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy,
                                 const TransferSteps& steps = {});

}  // namespace pelora::bookings

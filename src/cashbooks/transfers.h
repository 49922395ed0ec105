#pragma once
// Money moved between books as one posting, all or nothing even when the
// station is killed at any write.
//
// A transfer writes one or more rows into target books and, for a move,
// marks its source row deleted. Both sides must never count at once, and
// the money must never vanish. So it is one core::Batch: the source row's
// lock (unless its book is a target and so locked whole), each target
// book's lock, the check that the source row is still there, and a plan
// of the target rows and the source's delete mark. The batch writes that
// plan into the station's posting journal before the first table write;
// a station killed anywhere after that leaves a journal that the next
// station to look (an open of a book, a posting, a login) finishes, so the
// tables hold the whole transfer or nothing of it.
// The purge of the source afterwards is housekeeping: when it cannot get
// the book, the marked row, which counts nowhere, waits for a later purge.
//
// Private to the cash books.

#include <cstdint>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "core/station.h"

namespace pelora::cashbooks {

struct BookId {
  std::string prefix, year;
  std::string name() const { return prefix + year; }
};

struct TransferTarget {
  BookId book;
  BookRow row;
};

struct TransferPlan {
  // The book the caller has open in `book_area` (0: none): written through
  // that area when it is a target, and the book of the moved row.
  int book_area = 0;
  BookId book;
  // The row of that book the transfer moves, marked deleted once the
  // targets are in; 0 when nothing is moved (cash paid into the bank
  // writes two rows and keeps the row it started from).
  std::uint32_t source_recno = 0;
  std::vector<TransferTarget> targets;
};

enum class TransferResult {
  Done,
  NotOpened,  // a book could not be opened (its open said why); nothing written
  Refused,    // a lock was refused or the source row is gone; nothing written
};

// Carries out the plan. The target books are opened (created when
// missing) in work areas of their own and closed again; a target that is
// the source's own book is written through the source's area. Shows no
// message of its own but the books' open errors.
TransferResult post_transfer(core::Station& st, const TransferPlan& plan);

// ---- The flows of the book keys ------------------------------------------------------
// Each returns what the key handler passes on to the grid.

int cash_to_bank(BookScreen& s);     // Alt+F6 in the cash book
int cheques_to_bank(BookScreen& s);  // Alt+F6 in the cheque/transfer book
int pay_due_item(BookScreen& s);     // Alt+F6 in the due-items book
int move_to_year(BookScreen& s);     // Ctrl+F6 in an account book
int close_year(BookScreen& s);       // F10 in an account book, January and December only
int close_month(BookScreen& s);      // F10 in a month book

// The account codes of the two rows of cash paid into the bank (the bank
// side or the cash side), by the company's settings.
std::string cash_to_bank_code(core::Station& st, bool bank_side);
// " /RECH-NR:<n>" and " /AGT-ABR-NR:<n>" for the numbers the row has.
std::string transfer_suffixes(const BookRow& x);

// The carry-forward row of a book: the row with an empty date whose text
// begins with "UEBERTRAG VON "; 0 when there is none.
std::uint32_t carry_forward_row(db::WorkArea& book);
// Writes the carry-forward row of `target` (opened, created when missing,
// in `area` and closed again): found or appended under the book's lock,
// with `text`, the amounts and the logged-in user as clerk. False (nothing
// written) when the book cannot be opened or locked.
bool write_carry_forward(core::Station& st, const BookId& target, int area, std::string_view text,
                         const BookSums& amounts);
// The year close of the account book open in book.area over all its rows
// into the same book of the next year; the month close of a month book
// into the next month's (December: January of the next year). The book's
// filter is cleared.
std::string year_close_text(const OpenBook& book);
bool year_close(core::Station& st, const OpenBook& book, int target_area);
BookId next_month_book(const OpenBook& book);
bool month_close(core::Station& st, const OpenBook& book, int target_area);

// Settles the transfer journals ("TRF*.JNL" in the data folder) that
// stations of earlier versions, killed in the middle of a transfer, left
// behind: every target row written marks the source (carried through),
// otherwise the target rows written are marked (nothing moved). A journal
// whose locks are held elsewhere is left for a later look. Returns how
// many were settled.
int settle_old_transfer_journals(core::Station& st);

}  // namespace pelora::cashbooks

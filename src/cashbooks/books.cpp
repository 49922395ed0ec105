// Cash books as tables: their names, opening (with creation from the
// template KX and the building of a missing index), the purge of deleted
// rows, the index rebuild, and the sums over a book.

#include <optional>
#include <string>
#include <vector>

#include "cashbooks/book_read.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/cost_report.h"
#include "cashbooks/texts.h"
#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/fields.h"
#include "core/toolkit.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

// A lock for a whole-book step (index build, upper-casing) is tried for
// about five seconds: long enough for another station's row write.
const db::WaitPolicy kBookLockWait = db::WaitPolicy::retries(50, 100);

// The part of a prefix between its first character and "_" for "K<n>_" and
// "M<m>_" as a number 1..max, or 0.
int number_in(std::string_view prefix, char first, int max) {
  if (prefix.size() < 3 || prefix.front() != first || prefix.back() != '_') return 0;
  const std::string_view digits = prefix.substr(1, prefix.size() - 2);
  if (!text::is_digits(digits) || digits.size() > 2 || digits.front() == '0') return 0;
  const int n = std::stoi(std::string(digits));
  return n >= 1 && n <= max ? n : 0;
}

bool party_prefix(std::string_view prefix, char first) {
  return prefix.size() == 4 && prefix.front() == first && text::is_digits(prefix.substr(1));
}

// The 42 fields the program writes into a book, as the template has them:
// a table without them is not a cash book, whatever its name.
bool has_book_structure(const std::vector<db::FieldDesc>& fields) {
  const core::TableDef* kx = core::find_table("KX");
  constexpr std::size_t kRowFields = 42;
  for (std::size_t i = 0; i < kRowFields && i < kx->fields.size(); ++i) {
    const core::FieldDef& f = kx->fields[i];
    // Books are made from the template: the field is most likely where the
    // template has it.
    const db::FieldDesc* d = i < fields.size() && fields[i].name == f.name ? &fields[i] : nullptr;
    for (std::size_t j = 0; d == nullptr && j < fields.size(); ++j)
      if (db::field_name_key(fields[j].name) == db::field_name_key(f.name)) d = &fields[j];
    if (d == nullptr) return false;
    if (static_cast<char>(d->type) != f.type || d->width != f.width) return false;
  }
  return true;
}

bool has_book_structure(db::WorkArea& a) { return has_book_structure(a.fields()); }

// The book's file base name, or nullopt (and the message) when prefix +
// year is not a cash book's name.
std::optional<std::string> checked_name(core::Station& st, std::string_view prefix,
                                        std::string_view year) {
  if (K_NAME(prefix, year).empty()) {
    core::WARN(st, st.say(book_text::kNotABookName));
    return std::nullopt;
  }
  return std::string(prefix) + std::string(year);
}

// Creates a missing book from the template. False after the open-error
// message when the template cannot be read or the copy not be written (a
// full disk named as such, with the book's file: never as a file another
// station holds).
bool ensure_book(core::Station& st, const std::string& name) {
  std::string why;
  switch (core::copy_template(st, "KX", name, &why)) {
    case core::TemplateCopy::Created:
    case core::TemplateCopy::Existed:
      return true;
    case core::TemplateCopy::NoTemplate:
      break;
    case core::TemplateCopy::Failed: {
      if (why.empty()) break;
      db::OpenResult r(db::OpenStatus::IoError, why);
      r.file = name + ".DBF";
      core::NF(st, r);
      return false;
    }
  }
  core::NF(st);
  return false;
}

// Upper-cases ART of every row. REQUIRES: the caller holds the file lock or
// the exclusive open.
void upper_case_texts(db::WorkArea& a) {
  const db::FieldRef art = a.field(core::kx::ART);
  const int order = a.order();
  const std::uint32_t recno = a.recno();
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip()) {
    const std::string up = ::pelora::text::upper(a.text(art));
    if (up != a.text(art)) a.set_text(art, up);
  }
  a.commit();
  a.set_order(order);
  a.go_to(recno);
}

// Builds the book's DATUM index anew as its only index, under the file lock
// (a row another station appended meanwhile would be missing from it), then
// upper-cases ART when asked. False when the lock cannot be had.
bool build_index(core::Station& st, db::WorkArea& a, const std::string& name, bool texts) {
  db::FileLock lock(a, kBookLockWait);
  if (!lock) return false;
  a.clear_indexes();
  a.create_index(st.areas.new_file_path(name, ".NTX"), "DATUM");
  if (texts) upper_case_texts(a);
  return true;
}

// Builds the index that was missing when the book was opened. Two stations
// opening a new book at once both find it missing: the one that gets the
// file lock builds it, the other one attaches what it finds once it is
// there instead of building it again (and holding the file lock, which
// would turn away the first one's appends meanwhile).
bool build_missing_index(core::Station& st, db::WorkArea& a, const std::string& name, bool texts) {
  for (int tries = 1;; ++tries) {
    if (const auto ntx = st.areas.resolve(name, ".NTX")) {
      if (!a.add_index(*ntx)) return false;
      a.set_order(1);
      return true;
    }
    db::FileLock lock(a);
    if (lock) {
      if (st.areas.resolve(name, ".NTX")) continue;  // built just now: attach it
      return build_index(st, a, name, texts);
    }
    if (tries >= kBookLockWait.tries) return false;
    st.clock.sleep_ms(kBookLockWait.pause_ms);
  }
}

// Opens the existing book `name` in `area` with `mode`, its index attached
// (built when missing). False after the message (`not_done` under it), the
// area closed.
bool open_book(core::Station& st, const std::string& name, int area, db::OpenMode mode,
               bool texts_after_build, std::string_view not_done = {}) {
  st.areas.close(area);
  st.areas.select(area);
  db::WorkArea& a = st.areas.area(area);
  const db::OpenResult r = st.use(area, name, mode, name);
  if (!r) {
    core::NF(st, r, not_done);
    return false;
  }
  if (!has_book_structure(a)) {
    st.areas.close(area);
    core::WARN(st, st.say(book_text::kNotABookTable));
    return false;
  }
  if (const auto ntx = st.areas.resolve(name, ".NTX")) {
    if (const db::OpenResult ix = a.add_index(*ntx); !ix) {
      st.areas.close(area);
      core::NF(st, ix, not_done);
      return false;
    }
    a.set_order(1);
  } else if (!build_missing_index(st, a, name, texts_after_build)) {
    // The index is built under the book's file lock, which another station
    // held to the end of the wait.
    const db::OpenResult held = core::held_elsewhere(a);
    st.areas.close(area);
    core::NF(st, held, not_done);
    return false;
  }
  a.go_top();
  return true;
}

// The file name of the book prefix + year, created from the template when
// missing. nullopt (message shown, the area closed and selected) when it is
// no book's name or cannot be made.
std::optional<std::string> existing_book(core::Station& st, std::string_view prefix,
                                         std::string_view year, int area) {
  auto name = checked_name(st, prefix, year);
  if (!name || !ensure_book(st, *name)) {
    st.areas.close(area);
    st.areas.select(area);
    return std::nullopt;
  }
  return name;
}

}  // namespace

bool open_book_if_present(core::Station& st, std::string_view prefix, std::string_view year, int area) {
  st.areas.close(area);
  if (K_NAME(prefix, year).empty()) return false;
  const std::string name = std::string(prefix) + std::string(year);
  if (!st.areas.resolve(name, ".DBF")) return false;
  if (!st.use(area, name, db::OpenMode::Shared, name)) return false;
  if (!has_book_structure(st.areas.area(area))) {
    st.areas.close(area);
    return false;
  }
  return true;
}

std::optional<BookSums> read_account_sums(core::Station& st, std::string_view prefix, std::string_view year,
                                          AccountSide side) {
  if (K_NAME(prefix, year).empty()) return std::nullopt;
  const std::string name = std::string(prefix) + std::string(year);
  const auto path = st.areas.resolve(name, ".DBF");
  if (!path) return std::nullopt;
  db::TableRead book;
  if (!db::read_table(*path, book) || !has_book_structure(book.fields())) return std::nullopt;
  return account_sums(st, book, name, side);
}

std::string box_prefix(int box) { return "K" + std::to_string(box) + "_"; }
std::string month_prefix(int month) { return "M" + std::to_string(month) + "_"; }
std::string agency_prefix(std::string_view code) { return "A" + std::string(code); }
std::string operator_prefix(std::string_view code) { return "V" + std::string(code); }

bool free_book_name_ok(std::string_view name) {
  core::NameArgs args;
  args.book = name;
  return core::expand_name("<book>", args).has_value();
}

std::string K_NAME(std::string_view prefix, std::string_view year) {
  if (year.empty()) return free_book_name_ok(prefix) ? std::string(prefix) : std::string();
  if (year.size() != 4 || !text::is_digits(year)) return {};
  const std::string y(year);
  if (prefix == kCashPrefix) return "BAR-KASSE " + y;
  if (prefix == kChequePrefix) return "SCHECK/UEBERWEISUNG " + y;
  if (prefix == kBankPrefix) return "BANK " + y;
  if (prefix == kDuePrefix) return "FPOS " + y;
  if (prefix == kBookingPrefix) return "BCH.-KASSE " + y;
  if (const int n = number_in(prefix, 'K', 5)) return "KASSE-" + std::to_string(n) + " " + y;
  if (const int m = number_in(prefix, 'M', 12)) return "MONATSKASSE " + std::to_string(m) + "/" + y;
  if (party_prefix(prefix, 'A')) return "AGT-KASSE (" + std::string(prefix.substr(1)) + ") " + y;
  if (party_prefix(prefix, 'V')) return "VER-KASSE (" + std::string(prefix.substr(1)) + ") " + y;
  return {};
}

bool KASSE_OP(core::Station& st, std::string_view prefix, std::string_view year, int area) {
  const auto name = existing_book(st, prefix, year, area);
  return name && open_book(st, *name, area, db::OpenMode::Shared, false);
}

bool ENTF(core::Station& st, std::string_view prefix, std::string_view year, int area) {
  const auto name = existing_book(st, prefix, year, area);
  if (!name) return false;
  bool packed = false;
  if (open_book(st, *name, area, db::OpenMode::Exclusive, true, st.say(book_text::kRowOnlyMarked))) {
    db::WorkArea& a = st.areas.area(area);
    db::FileLock lock(a);
    if (lock) {
      a.pack();
      packed = true;
    } else {
      core::NF(st, core::held_elsewhere(a), st.say(book_text::kRowOnlyMarked));
    }
  }
  st.areas.close(area);
  KASSE_OP(st, prefix, year, area);
  return packed;
}

ExclusiveOpen open_book_exclusive(core::Station& st, std::string_view prefix, std::string_view year,
                                  int area, bool create_missing) {
  if (!create_missing && !K_NAME(prefix, year).empty() &&
      !st.areas.resolve(std::string(prefix) + std::string(year), ".DBF")) {
    st.areas.close(area);
    return ExclusiveOpen::Missing;
  }
  const auto name = existing_book(st, prefix, year, area);
  if (!name) return ExclusiveOpen::Refused;
  return open_book(st, *name, area, db::OpenMode::Exclusive, true) ? ExclusiveOpen::Opened
                                                                   : ExclusiveOpen::Refused;
}

bool KASSE_NTX(core::Station& st, std::string_view prefix, std::string_view year, int area) {
  if (!KASSE_OP(st, prefix, year, area)) return false;
  db::WorkArea& a = st.areas.area(area);
  if (!build_index(st, a, std::string(prefix) + std::string(year), true)) {
    // The book stays open with the index it had.
    core::NF(st, core::held_elsewhere(a), core::kUndoneIndex);
    return false;
  }
  a.go_top();
  return true;
}

void KASSE_SEL(core::Station& st, int area) {
  if (area >= kBookArea && area <= kAccountsArea) st.areas.select(area);
}

BookSums book_sums(db::WorkArea& book) {
  BookSums s;
  const db::FieldRef betrag = book.field(core::kx::BETRAG), einnahme = book.field(core::kx::EINNAHME),
                     ausgabe = book.field(core::kx::AUSGABE), gutschrift = book.field(core::kx::GUTSCHRIFT);
  const std::uint32_t recno = book.recno();
  const bool at_end = book.eof();
  book.for_each([&] {
    if (!book.deleted()) {
      s.BETRAG += Money::units(book.num(betrag));
      s.EINNAHME += Money::units(book.num(einnahme));
      s.AUSGABE += Money::units(book.num(ausgabe));
      s.GUTSCHRIFT += Money::units(book.num(gutschrift));
    }
    return true;
  });
  if (!at_end) book.go_to(recno);
  return s;
}

Money agency_balance(const BookSums& s) { return s.BETRAG - s.EINNAHME - s.GUTSCHRIFT + s.AUSGABE; }
Money operator_balance(const BookSums& s) { return s.BETRAG - s.AUSGABE - s.GUTSCHRIFT + s.EINNAHME; }

}  // namespace pelora::cashbooks

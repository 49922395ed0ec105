#pragma once
// Where the code of a master record is still used by other records: the
// passenger lines, the party's account books and settlements of the working
// year and the years beside it, the agency allotments, the price tables and
// hotel price sheets, the hotels an incoming agency serves, the users whose
// own agency it is. Lines, books
// and money find their party by its code alone, so a code that is used
// must keep naming the record it names now:
// - such a record is not deleted (the next record given its code would own
//   its lines, its account book, its open items and its settlements);
// - a hotel code that price sheets or lines carry is not changed;
// - a new record is never given a code that is used, nor one a record
//   holds: the highest code + 1 while nothing uses it and it fits its
//   digits, else the next free one above it and, past the last, the first
//   free one from 1 up.
// Private to the master-data subsystem; built with the master screen that
// uses it (master_screen.cpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/numbering.h"
#include "core/station.h"
#include "platform/db/dbf_file.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::masterdata {

// One place where a code can be used.
struct CodeUse {
  // Catalogue name of the table ("PL_", "ABRA", "FLGKONTA"); for an account
  // book the letter its name starts with ("A" agency, "V" operator).
  std::string_view table;
  // The field(s) holding the code.
  std::string_view field;
  std::string_view field2 = {};
  // A table or book of each year: the working year's, then the year
  // before's and the year after's where their files exist.
  bool yearly = false;
  // The party's account book: letter + code + year, used once it has a row
  // that is not marked deleted.
  bool book = false;
  // The table's first index is on the code: the code is sought there
  // instead of reading every record.
  bool seek = false;
  // What the refusal calls the place ("Buchungen", "Flugkontingenten"); a
  // year follows it for a yearly table, a book is called by its own name.
  std::string_view what = {};
};

// The places each kind of master record is used in, in the order they are
// looked at (the first one found is the one a refusal names).
inline constexpr CodeUse kOperatorUses[] = {
    {.table = "PL_", .field = "VER_CODE", .yearly = true, .what = "Buchungen"},
    {.table = "V", .yearly = true, .book = true},
    {.table = "ABRV", .field = "VER_CODE", .yearly = true, .what = "Abrechnungen"},
    {.table = "FLGPRS", .field = "VER_CODE", .what = "Flugpreisen"},
    {.table = "FLGTAX", .field = "VER_CODE", .what = "Flugtaxen"},
    {.table = "FLGZUS", .field = "VER_CODE", .what = "Flugzuschlaegen"},
};
inline constexpr CodeUse kAgencyUses[] = {
    {.table = "PL_", .field = "AGT_CODE", .yearly = true, .what = "Buchungen"},
    {.table = "A", .yearly = true, .book = true},
    {.table = "ABRA", .field = "AGT_CODE", .yearly = true, .what = "Abrechnungen"},
    {.table = "FLGKONTA", .field = "AGT_CODE", .what = "Flugkontingenten"},
    // A user's own agency: that user's letterhead and mail sender.
    {.table = "EINSTELL", .field = "AGT_NR", .what = "Benutzereinstellungen"},
};
inline constexpr CodeUse kIncomingUses[] = {
    {.table = "PL_", .field = "AGT_I_CODE", .yearly = true, .what = "Buchungen"},
    {.table = "HTL", .field = "AGT_I_CODE", .what = "Hotels"},
};
inline constexpr CodeUse kHotelUses[] = {
    {.table = "HTL_KP", .field = "HTL_CODE", .seek = true, .what = "Hotelpreisen"},
    {.table = "PL_", .field = "HTL_CODE", .field2 = "HTL_CODE_2", .yearly = true, .what = "Buchungen"},
};
inline constexpr CodeUse kCustomerUses[] = {
    {.table = "PL_", .field = "KND_NR", .yearly = true, .what = "Buchungen"},
};

// A place found using a code.
struct UseFound {
  // What the refusal names: "Buchungen 2026", "AGT-KASSE (004) 2026",
  // "Flugkontingenten".
  std::string where;
  // The reading of the place: failed when it could not be read (held
  // exclusively by another station, damaged), so that it may use the code
  // without that being known; the result names the file and why.
  db::OpenResult read;
  bool readable() const { return static_cast<bool>(read); }
};

// The first place of `uses` that uses `code` (compared without surrounding
// blanks), or one that cannot be read; nothing when no place does. A blank
// code names nothing. A place whose file is missing uses nothing.
std::optional<UseFound> find_use(core::Station& st, std::span<const CodeUse> uses, std::string_view code);

// Refuses a deletion: "<label> in <where> ! Loeschen nicht moeglich !", or
// for a place that cannot be read the open-error message naming its file,
// with "Loeschen nicht moeglich !" under it (the reason logged as for any
// failed open).
void refuse_deletion(core::Station& st, std::string_view code_label, const UseFound& use);

// What a new record's code is drawn from: the master table (catalogue
// name), its code field and the order of the codes as for core::draw_next,
// and the places that use its codes.
struct CodeSpec {
  std::string_view table;
  core::NumberSpec number;
  std::span<const CodeUse> uses;
};

// The code of a new record (see the head of this file), drawn under the
// table's file lock taken here with `policy` and handed out with the draw,
// to be held until the record is appended. Exhausted when every code is
// held or used; LockRefused without the lock. A place that cannot be read
// at the moment is passed over: the draw gives what the rule without it
// gives.
// REQUIRES: the master table is open in `table`; its order, filter and
// position are as before afterwards.
core::NumberDraw draw_code(core::Station& st, db::WorkArea& table, const CodeSpec& spec,
                           const db::WaitPolicy& policy);
// The code the draw would give now, without the lock (shown before the
// record is stored).
core::NumberDraw peek_code(core::Station& st, db::WorkArea& table, const CodeSpec& spec);

// The code rule of a master screen's table (master_def.h): its table, code
// field, order and digits, and the places that use its codes.
struct MasterDef;
CodeSpec code_spec(const MasterDef& def);

}  // namespace pelora::masterdata

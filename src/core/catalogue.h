#pragma once
// The catalogue of every table structure the installation ships: the fields
// of each table, its indexes in their fixed order, the directory its file
// lives in and how its file name is built. The first-run installation, the
// year rollover and the reorganisation create tables and indexes from these
// definitions; no other code invents a structure. Everything here is plain
// constant data that reads like a schema, plus a few lookups.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_header.h"
#include "platform/text/date.h"

namespace pelora::core {

// One field of a table.
struct FieldDef {
  std::string_view name;  // upper case, 1-10 characters
  char type;              // 'C' text, 'N' number, 'D' date, 'L' logical
  std::uint8_t width;     // D is always 8, L always 1
  std::uint8_t decimals;  // N only; 0 for every other type
};

// One index file of a table. The key expression is the text the index is
// built from; the file name is a pattern without the ".NTX" extension.
struct IndexDef {
  std::string_view file;  // e.g. "PL_B<year>"; placeholders as for table files
  std::string_view key;   // e.g. "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR"
};

// Where a table's file lives (the directory globals of the station).
enum class Directory : std::uint8_t {
  Data,      // P_DAT: every shared table and its indexes
  Work,      // P_TMP: the per-user work tables
  Exchange,  // P_AMS: booking packages exchanged between installations
};

// What a table's file is and who creates it.
enum class TableKind : std::uint8_t {
  Fixed,     // one file of that name, shipped with the installation
  Scratch,   // shipped, emptied before every use (DATEN, D_N_T, BH_EXP ...)
  Template,  // shipped empty; never written, only copied (KX)
  Yearly,    // one file per working year, made by the year rollover
  CashBook,  // one file per book (and year), a structure copy of KX made on first use
  PerUser,   // one file per user record number in the work directory
  Package,   // one file per booking date in the exchange directory
};

// One table of the catalogue.
struct TableDef {
  std::string_view name;  // catalogue name, as the code looks it up ("PL_", "EINSTELL")
  std::string_view file;  // file name pattern without ".DBF" ("PL_<year>", "BCHX_<n>")
  TableKind kind;
  Directory dir;
  std::string_view alias;  // alias in its fixed work area; "" = the file's base name
  int work_area;           // fixed work area; 0 = the opener chooses
  // Catalogue name of the table whose structure this file is created as a
  // copy of ("PL_" for the purged list and every passenger-line work table,
  // "KX" for cash books); "" when the table is shipped with its own fields.
  std::string_view structure_of;
  // The fields in physical order. Empty only for the per-user scratch tables
  // TMPA_ to TMPD_, whose structure each caller copies from the table it
  // works on.
  std::span<const FieldDef> fields;
  // The indexes in their fixed order: order number = position + 1.
  std::span<const IndexDef> indexes;
  std::string_view purpose;  // one line for the installation screen and the reader
};

// Every table of the catalogue, in the order the installation creates them.
std::span<const TableDef> all_tables();

// The table of that catalogue name ("PL_", "AGT", "KX", "BCHX_"); nullptr
// when there is none. Exact, case-sensitive comparison.
const TableDef* find_table(std::string_view name);

// The field of that name in the table; nullptr when there is none.
const FieldDef* find_field(const TableDef& table, std::string_view name);

// Bytes of one record: the deletion byte plus every field width.
int record_length(const TableDef& table);

// The values that fill the placeholders of a file name pattern. A pattern
// names the placeholders it needs; the others are ignored.
struct NameArgs {
  int year = 0;             // <year>: the working year, four digits
  int user = 0;             // <n>: the user's record number (P_BC_NR), from 1
  pelora::text::Date date;  // <yymmdd>: booking date of a package
  int mmss = -1;            // <mmss>: minutes * 100 + seconds of the time of copying
  std::string_view code;    // <code>: agency or operator code of an account book
  int month = 0;            // <m>: month of a month book, 1-12, written without a leading zero
  int box = 0;              // <k>: number of a cash box, 1-5
  std::string_view book;    // <book>: name of a free cash book
};

// Fills the placeholders of a pattern. nullopt when a placeholder the pattern
// names has no valid value: the year is not four digits, the user number is
// not positive, the date is empty, mmss is not a time of day in minutes and
// seconds, the month is outside 1-12, the box outside 1-5, or the code or
// book name is not a plain name (codes: 1-3 upper-case letters or digits;
// book names: 1-8 upper-case letters, digits or "_", and not the name of
// another table or index of the catalogue). That keeps every name a plain
// file name inside its directory, and off other tables' files, whatever a
// user typed.
std::optional<std::string> expand_name(std::string_view pattern, const NameArgs& args);

// The file name of a table ("PL_2025.DBF", "BCHX_3.DBF"), without directory.
std::optional<std::string> table_file_name(const TableDef& table, const NameArgs& args);
// The file name of an index ("PL_B2025.NTX").
std::optional<std::string> index_file_name(const IndexDef& index, const NameArgs& args);

// The table a file of the data, work or exchange directory belongs to, from
// its base name without extension ("PL_2025", "a0012025"; case ignored);
// nullptr when it fits no pattern. Free cash books are plain names and are
// never matched: a screen that lets users name a book refuses a name this
// finds, so that no book is ever opened over another table's file.
const TableDef* table_of_file(std::string_view base_name);

// The field list in the form the table store creates tables from.
std::vector<pelora::db::FieldSpec> to_field_specs(std::span<const FieldDef> fields);

}  // namespace pelora::core

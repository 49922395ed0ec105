#pragma once
// The header of a dBASE III table file: the 32-byte table header, one 32-byte
// descriptor per field and the 0x0D terminator. Parsing is strict about what
// would make record access unsafe (widths, lengths, types) and lenient about
// what other writers legitimately do differently (extra header bytes, a
// missing end marker, trailing bytes after the last record).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelora::db {

// Every failure of the table store that is not an expected outcome (an
// expected one, such as a table open elsewhere, is a result value). The
// message names the file where there is one.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table that cannot be replaced because an open (of any station) holds it.
class TableInUse : public DbError {
 public:
  using DbError::DbError;
};

enum class FieldType : char {
  Character = 'C',
  Numeric = 'N',
  Date = 'D',
  Logical = 'L',
};

// A field as a table is created with it.
struct FieldSpec {
  std::string name;  // 1-10 characters, letters, digits and "_"; stored upper case
  FieldType type = FieldType::Character;
  int width = 1;     // C 1-254, N 1-20, D 8, L 1
  int decimals = 0;  // N only: 0 .. width-1
};

// A field of an open table.
struct FieldDesc {
  std::string name;  // upper case, without the NUL padding
  FieldType type = FieldType::Character;
  int width = 0;
  int decimals = 0;
  int offset = 0;  // byte offset inside the record; the deletion byte is at 0
};

// The parsed header of a table file.
struct TableHeader {
  std::uint8_t version = 0x03;
  int year = 0, month = 0, day = 0;  // date of the last update (year 1900-2155)
  std::uint32_t record_count = 0;    // as the header states it
  std::uint32_t header_length = 0;   // offset of the first record
  std::uint32_t record_length = 0;   // deletion byte plus all field widths
  std::vector<FieldDesc> fields;
};

// Sizes of the fixed parts of the layout.
inline constexpr std::size_t kTableHeaderSize = 32;
inline constexpr std::size_t kFieldDescriptorSize = 32;
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr char kDeletedMark = '*';
inline constexpr char kActiveMark = ' ';
inline constexpr std::size_t kMaxFieldNameLength = 10;

// Checks a field definition; throws DbError naming `context` and the field
// when it is not a valid dBASE III field.
void validate_field_spec(const FieldSpec& spec, std::string_view context);

// Reads the header length from the first 32 bytes of a table file.
// REQUIRES: first32.size() >= kTableHeaderSize
std::uint32_t header_length_of(std::span<const std::uint8_t> first32);

// Parses a whole header (the first header_length bytes of the file). Throws
// DbError naming `file_name` when the bytes are not a valid table header.
// `file_size` is the size of the whole file and is used only to reject a
// header that claims more than the file holds.
TableHeader parse_header(std::span<const std::uint8_t> bytes, std::uint64_t file_size,
                         std::string_view file_name);

// The header bytes of a new table with these fields and no records.
// Throws DbError on an invalid field list (bad name, duplicate, width).
std::vector<std::uint8_t> build_header(std::span<const FieldSpec> fields, int year, int month,
                                       int day, std::string_view file_name);

// Bytes 1-7 of the table header (date of the last update and record count),
// which is all an append or a repair rewrites in place.
inline constexpr std::size_t kDateAndCountOffset = 1;
inline constexpr std::size_t kDateAndCountSize = 7;
void encode_date_and_count(std::uint8_t out[kDateAndCountSize], std::uint32_t record_count,
                           int year, int month, int day);

// Upper-cased ASCII field name, for lookups that ignore case.
std::string field_name_key(std::string_view name);

}  // namespace pelora::db

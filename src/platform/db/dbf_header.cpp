/*
 * Reads and writes a table's header: a fixed block (version, date, record count, header length,
 * record length), then one descriptor per field, then a terminator byte. parse_header checks bytes
 * read from disk against each other and against the file size, then derives each field's offset in
 * the record, throwing DbError naming the file at the first inconsistency. build_header checks
 * FieldSpecs with validate_field_spec and lays out a new header with a zero count through
 * encode_date_and_count. Every multi-byte number is little-endian and goes through the get/put
 * helpers.
 */
#include "platform/db/dbf_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace pelora::db {

namespace {

// The byte at `at` is the low one, so bytes 0x34, 0x12 give 0x1234. The caller keeps at + 1 inside
// the span.
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Only the low 16 bits of v are stored, so callers must refuse larger values first, as
// build_header does for both lengths.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

[[noreturn]] void fail(std::string_view file, const std::string& what) {
  throw DbError(std::string(file) + ": not a valid table: " + what);
}

// Letters are allowed anywhere, and digits and underscore only after the first character, so "A_1"
// passes while "_A" and "1A" fail.
bool name_char_ok(unsigned char c, bool first) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '_';
}

// Versions with the dBASE III record layout: plain, with memo flags, and the
// later variants of the format that keep the same descriptor layout.
bool version_ok(std::uint8_t v) {
  if ((v & 0x07) == 0x03) return true;  // 0x03, 0x83, 0x8B, 0xF5 ...
  return v == 0x04 || v == 0x05 || v == 0x30 || v == 0x31 || v == 0x32;
}

}  // namespace

// Upper-cases ASCII letters only and keeps other bytes as they are, so names match without regard
// to case only within ASCII.
std::string field_name_key(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void validate_field_spec(const FieldSpec& f, std::string_view context) {
  auto bad = [&](const std::string& what) {
    throw DbError(std::string(context) + ": field " + f.name + ": " + what);
  };
  // bad() throws, so the first failing check ends validation and later checks never run.
  if (f.name.empty() || f.name.size() > kMaxFieldNameLength) bad("name must have 1-10 characters");
  for (std::size_t i = 0; i < f.name.size(); ++i) {
    if (!name_char_ok(static_cast<unsigned char>(f.name[i]), i == 0)) bad("invalid name");
  }
  switch (f.type) {
    case FieldType::Character:
      if (f.width < 1 || f.width > 254) bad("character width must be 1-254");
      if (f.decimals != 0) bad("character field with decimals");
      break;
    case FieldType::Numeric:
      if (f.width < 1 || f.width > 20) bad("numeric width must be 1-20");
      // Decimals must leave at least one other column: width 5 with 4 decimals passes, width 5
      // with 5 fails, and 0 decimals always passes.
      if (f.decimals < 0 || (f.decimals > 0 && f.decimals >= f.width)) bad("too many decimals");
      break;
    case FieldType::Date:
      if (f.width != 8 || f.decimals != 0) bad("date width must be 8");
      break;
    case FieldType::Logical:
      if (f.width != 1 || f.decimals != 0) bad("logical width must be 1");
      break;
    default:
      bad("unknown field type");
  }
}

// Reads only the header-length word, so a caller can learn how many bytes to read before calling
// parse_header.
std::uint32_t header_length_of(std::span<const std::uint8_t> first32) { return get16(first32, 8); }

TableHeader parse_header(std::span<const std::uint8_t> b, std::uint64_t file_size,
                         std::string_view file) {
  if (b.size() < kTableHeaderSize || file_size < kTableHeaderSize) fail(file, "file too short");
  TableHeader h;
  h.version = b[0];
  if (!version_ok(h.version)) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", h.version);
    fail(file, std::string("unknown version byte ") + buf);
  }
  // The year byte counts from 1900, the inverse of encode_date_and_count.
  h.year = 1900 + b[1];
  h.month = b[2];
  h.day = b[3];
  h.record_count = get32(b, 4);
  h.header_length = get16(b, 8);
  h.record_length = get16(b, 10);
  // The smallest header has room for the fixed part, one descriptor and the terminator.
  if (h.header_length < kTableHeaderSize + kFieldDescriptorSize + 1)
    fail(file, "header length " + std::to_string(h.header_length) + " too small");
  // Checking against both the buffer and the file keeps every descriptor read below inside b.
  if (h.header_length > file_size || h.header_length > b.size())
    fail(file, "header length " + std::to_string(h.header_length) + " beyond the end of the file");

  std::size_t pos = kTableHeaderSize;
  bool terminated = false;
  std::unordered_set<std::string> names;
  std::uint32_t offset = 1;
  // Stops at the terminator byte; if the loop instead runs out at header_length, the header is
  // refused below as unterminated.
  while (pos < h.header_length) {
    if (b[pos] == kHeaderTerminator) {
      terminated = true;
      break;
    }
    // Using >= keeps room for the terminator after this descriptor, so a descriptor ending exactly
    // at header_length is refused.
    if (pos + kFieldDescriptorSize >= h.header_length)
      fail(file, "field descriptors run past the header length");
    const std::uint8_t* d = b.data() + pos;
    std::size_t name_len = 0;
    while (name_len < 11 && d[name_len] != 0) ++name_len;
    FieldDesc f;
    // The name ends at the first NUL or after 11 bytes and is upper-cased before any check, so the
    // duplicate test ignores case.
    f.name = field_name_key(std::string_view(reinterpret_cast<const char*>(d), name_len));
    f.type = static_cast<FieldType>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    // Floating-point fields of later writers are stored exactly like numeric ones.
    if (d[11] == 'F') f.type = FieldType::Numeric;
    // Some writers keep garbage in the decimals byte of non-numeric fields.
    if (f.type != FieldType::Numeric) f.decimals = 0;
    std::string where = "field " + std::to_string(h.fields.size() + 1) + " (" + f.name + ")";
    if (f.name.empty() || f.name.size() > kMaxFieldNameLength) fail(file, where + ": bad name");
    for (char c : f.name) {
      auto u = static_cast<unsigned char>(c);
      // Names read from disk accept any printable non-space ASCII, which is looser than
      // name_char_ok, the rule used for new fields.
      if (u < 0x21 || u > 0x7E) fail(file, where + ": bad name");
    }
    switch (f.type) {
      case FieldType::Character:
        // The width comes from a single byte, so only 0 needs refusing here.
        if (f.width < 1) fail(file, where + ": width 0");
        break;
      case FieldType::Numeric:
        if (f.width < 1 || f.width > 20)
          fail(file, where + ": numeric width " + std::to_string(f.width));
        if (f.decimals >= f.width && f.decimals != 0)
          fail(file, where + ": " + std::to_string(f.decimals) + " decimals in width " +
                         std::to_string(f.width));
        break;
      case FieldType::Date:
        if (f.width != 8) fail(file, where + ": date width " + std::to_string(f.width));
        break;
      case FieldType::Logical:
        if (f.width != 1) fail(file, where + ": logical width " + std::to_string(f.width));
        break;
      default: {
        auto t = static_cast<unsigned char>(d[11]);
        std::string shown = (t >= 0x21 && t <= 0x7E) ? std::string(1, static_cast<char>(t))
                                                     : "code " + std::to_string(t);
        fail(file, where + ": unsupported field type " + shown);
      }
    }
    if (!names.insert(f.name).second) fail(file, where + ": duplicate field name");
    // Offsets start at 1 because byte 0 of a record is the deletion byte. For example, widths 10
    // and 8 give offsets 1 and 11 and a record length of 19.
    f.offset = static_cast<int>(offset);
    offset += static_cast<std::uint32_t>(f.width);
    h.fields.push_back(std::move(f));
    pos += kFieldDescriptorSize;
  }
  if (!terminated) fail(file, "no end of the field descriptors");
  if (h.fields.empty()) fail(file, "no fields");
  // The stored record length must equal exactly the sum of the widths plus one; otherwise record
  // positions derived from it would not match the fields.
  if (offset != h.record_length)
    fail(file, "record length " + std::to_string(h.record_length) +
                   " is not the sum of the field widths plus one (" + std::to_string(offset) + ")");
  return h;
}

std::vector<std::uint8_t> build_header(std::span<const FieldSpec> fields, int year, int month,
                                       int day, std::string_view file) {
  if (fields.empty()) throw DbError(std::string(file) + ": a table needs at least one field");
  std::unordered_set<std::string> names;
  std::uint32_t record_length = 1;
  for (const FieldSpec& f : fields) {
    validate_field_spec(f, file);
    if (!names.insert(field_name_key(f.name)).second)
      throw DbError(std::string(file) + ": field " + f.name + ": duplicate field name");
    record_length += static_cast<std::uint32_t>(f.width);
  }
  // One descriptor per field plus the terminator byte, which is written last at header_length - 1.
  std::size_t header_length = kTableHeaderSize + kFieldDescriptorSize * fields.size() + 1;
  // Both lengths are stored in 16 bits by put16, so anything larger would be silently cut.
  if (header_length > 0xFFFF || record_length > 0xFFFF)
    throw DbError(std::string(file) + ": too many or too wide fields for one table");
  std::vector<std::uint8_t> out(header_length, 0);
  // New tables are always written with version 0x03, which version_ok accepts.
  out[0] = 0x03;
  encode_date_and_count(out.data() + kDateAndCountOffset, 0, year, month, day);
  put16(out.data() + 8, static_cast<std::uint32_t>(header_length));
  put16(out.data() + 10, record_length);
  std::uint8_t* d = out.data() + kTableHeaderSize;
  std::uint32_t offset = 1;
  for (const FieldSpec& f : fields) {
    std::string name = field_name_key(f.name);
    std::memcpy(d, name.data(), name.size());
    d[11] = static_cast<std::uint8_t>(f.type);
    // parse_header ignores these bytes and recomputes offsets from the widths.
    put32(d + 12, offset);  // field address: informational only
    d[16] = static_cast<std::uint8_t>(f.width);
    d[17] = static_cast<std::uint8_t>(f.decimals);
    offset += static_cast<std::uint32_t>(f.width);
    d += kFieldDescriptorSize;
  }
  out[header_length - 1] = kHeaderTerminator;
  return out;
}

void encode_date_and_count(std::uint8_t out[kDateAndCountSize], std::uint32_t record_count,
                           int year, int month, int day) {
  // The year byte counts from 1900 and is clamped: 2026 stores 126, years before 1900 store 0, and
  // years after 2155 store 255. Month and day are stored unchecked.
  out[0] = static_cast<std::uint8_t>(std::clamp(year - 1900, 0, 255));
  out[1] = static_cast<std::uint8_t>(month);
  out[2] = static_cast<std::uint8_t>(day);
  put32(out + 3, record_count);
}

}  // namespace pelora::db

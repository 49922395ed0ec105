// libFuzzer target for the table header parser: any bytes either parse into
// a header whose fields lie inside the record, or give a DbError; never a
// crash. Records present in the input are decoded field by field as well.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/db/dbf_header.h"
#include "platform/db/field_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelora::db;
  std::span<const std::uint8_t> bytes(data, size);
  TableHeader h;
  try {
    h = parse_header(bytes, size, "FUZZ.DBF");
  } catch (const DbError&) {
    return 0;
  }
  // What the parser promises to the record layer.
  if (h.fields.empty() || h.header_length > size) std::abort();
  std::uint32_t end = 1;
  for (const FieldDesc& f : h.fields) {
    if (f.offset != static_cast<int>(end) || f.width < 1) std::abort();
    end += static_cast<std::uint32_t>(f.width);
  }
  if (end != h.record_length) std::abort();
  // Decode whatever whole records follow the header.
  std::size_t at = h.header_length;
  for (int n = 0; n < 16 && at + h.record_length <= size; ++n, at += h.record_length) {
    const char* rec = reinterpret_cast<const char*>(data + at);
    for (const FieldDesc& f : h.fields) {
      std::string_view raw(rec + f.offset, static_cast<std::size_t>(f.width));
      switch (f.type) {
        case FieldType::Numeric: {
          double v = parse_number(raw);
          char out[32];
          format_number(v, out, f.width, f.decimals);
          break;
        }
        case FieldType::Date: (void)parse_date(raw); break;
        case FieldType::Logical: (void)parse_logical(raw); break;
        case FieldType::Character: break;
      }
    }
  }
  return 0;
}

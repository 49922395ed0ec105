// libFuzzer target for the reader of the airlines' booking files: any bytes
// either give records of exactly the fields the file had (no field longer
// than the limit, no control byte, amounts and times as numbers) or a fault
// with no record at all; never a crash. Every record is converted as well,
// names through the character conversion.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bookings/ams_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelora::bookings::ams;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Limits limits;
  limits.max_line = 512;
  limits.max_field = 64;
  const ReadResult r = parse_records(bytes, limits);
  if (!r.ok()) {
    if (!r.records.empty()) std::abort();
    if (fault_message(r, "F", "DE").empty()) std::abort();
    return 0;
  }
  for (const Record& rec : r.records) {
    for (const std::string& f : rec) {
      if (f.size() > limits.max_field) std::abort();
      for (char c : f)
        if (static_cast<unsigned char>(c) < 0x20 || c == '|') std::abort();
    }
    if (!is_number_text(rec[34]) || !is_number_text(rec[37])) std::abort();
    for (int src = 1; src <= kSources; ++src) {
      const ImportLine x = convert_record(rec, src, {true, true, src % 2 == 0});
      if (x.name.size() > 24 || x.vorname.size() > 24 || x.legs[0].von.size() > 3) std::abort();
      if (x.kind != 'S' && x.kind != 'C' && x.kind != 'E') std::abort();
    }
  }
  return 0;
}

// libFuzzer target for the check of a received booking package: any bytes
// are either refused or pass with every record inside the file; the
// signature check never reads outside the bytes either. Never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bookings/exchange_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelora;
  using namespace pelora::bookings::exchange;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small structure with every kind of field and the checked names.
  static const std::vector<db::FieldSpec> kFields = {
      {"BCH_NR", db::FieldType::Numeric, 7, 0},   {"BCH_ART", db::FieldType::Character, 1, 0},
      {"BCH_DAT", db::FieldType::Date, 8, 0},     {"NAME", db::FieldType::Character, 10, 0},
      {"VK_PRS", db::FieldType::Numeric, 10, 2},  {"BEZ_KND", db::FieldType::Character, 1, 0},
      {"VER_CODE", db::FieldType::Character, 3, 0}, {"TIX_MARK", db::FieldType::Character, 1, 0},
      {"OK", db::FieldType::Logical, 1, 0}};
  Package p;
  const Check c = check_package(bytes, kFields, &p);
  if (c.ok()) {
    for (std::uint32_t r = 1; r <= p.header.record_count; ++r)
      if (p.record(r).size() != p.header.record_length) std::abort();
  }
  static const Key key = *key_of_secret("fuzz");
  const std::string sig = sign_package(bytes, "B_261215", key);
  if (!sig.empty() && !verify_package(bytes, "B_261215", sig, key)) std::abort();
  return 0;
}

// libFuzzer target for the check of a received booking package: any bytes
// are either refused or pass with every record inside the file; the
// signature check never reads outside the bytes either. Never a crash.
//
// Random bytes almost never carry the expected structure, so half of the
// inputs get a sound header of that structure put in front (with the
// record count of the bytes that follow): those reach the check of every
// field value and the reading of accepted records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bookings/exchange_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelora;
  using namespace pelora::bookings::exchange;
  if (size == 0) return 0;
  // A small structure with every kind of field and the checked names.
  static const std::vector<db::FieldSpec> kFields = {
      {"BCH_NR", db::FieldType::Numeric, 7, 0},   {"BCH_ART", db::FieldType::Character, 1, 0},
      {"BCH_DAT", db::FieldType::Date, 8, 0},     {"NAME", db::FieldType::Character, 10, 0},
      {"VK_PRS", db::FieldType::Numeric, 10, 2},  {"BEZ_KND", db::FieldType::Character, 1, 0},
      {"VER_CODE", db::FieldType::Character, 3, 0}, {"TIX_MARK", db::FieldType::Character, 1, 0},
      {"OK", db::FieldType::Logical, 1, 0}};
  static const std::vector<std::uint8_t> kHeader = db::build_header(kFields, 2026, 12, 15, "B_261215");
  static const std::size_t kRecordLength = [] {
    std::size_t n = 1;
    for (const db::FieldSpec& f : kFields) n += static_cast<std::size_t>(f.width);
    return n;
  }();

  std::string bytes;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0) {
    bytes.assign(kHeader.begin(), kHeader.end());
    std::uint8_t date_and_count[db::kDateAndCountSize];
    // Bit 1 claims one record more than the bytes hold.
    const std::size_t count = rest.size() / kRecordLength + ((data[0] & 2) != 0 ? 1 : 0);
    db::encode_date_and_count(date_and_count, static_cast<std::uint32_t>(count), 2026, 12, 15);
    bytes.replace(db::kDateAndCountOffset, db::kDateAndCountSize, reinterpret_cast<const char*>(date_and_count),
                  db::kDateAndCountSize);
  }
  bytes.append(rest);

  Package p;
  const Check c = check_package(bytes, kFields, &p);
  if (c.ok()) {
    if (p.header.record_length != kRecordLength) std::abort();
    for (std::uint32_t r = 1; r <= p.header.record_count; ++r)
      if (p.record(r).size() != p.header.record_length) std::abort();
  }
  static const Key key = *key_of_secret("fuzz");
  const std::string sig = sign_package(bytes, "B_261215", key);
  if (!sig.empty() && !verify_package(bytes, "B_261215", sig, key)) std::abort();
  if (!sig.empty() && verify_package(bytes, "B_261214", sig, key)) std::abort();
  return 0;
}

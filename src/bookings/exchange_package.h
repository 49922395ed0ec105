#pragma once
// Booking packages as bytes: the whole-file check a received package must
// pass before anything of it is appended, and its signature.
//
// A package comes from another installation through a shared folder, so it
// is untrusted: it is read whole, and only when its header, structure,
// size and every field value are sound and its signature was made with the
// key the two installations share is any record of it used. Plain
// functions over bytes; the exchange screen does the tables around them.
//
// The signature covers the package's name, the header from the record
// count on (not the version byte and the date of the last update, which
// any write changes) and every record with its mark TIX_MARK blanked: the
// receiver marks lines in the package while it reviews it, and a mark only
// keeps a line out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_header.h"

namespace pelora::bookings::exchange {

// The largest package read (a day's bookings are far below it).
inline constexpr std::size_t kMaxPackageBytes = 64u << 20;

enum class Fault {
  None,
  NotFound,      // no such file
  NotRegular,    // a link, a directory, a device ...
  Unreadable,
  TooLarge,
  BadHeader,     // not a table header at all
  Structure,     // fields differ from the passenger list's
  SizeMismatch,  // header, record count and file size disagree
  BadValue,      // a field value outside its domain (record and field named)
  NoKey,         // this installation has no exchange key
  NoSignature,
  BadSignature,
};

struct Check {
  Fault fault = Fault::None;
  std::uint32_t record = 0;  // 1-based record of a BadValue
  std::string field;         // field of a BadValue
  bool ok() const { return fault == Fault::None; }
};

// A package that passed the check: its layout and its bytes.
struct Package {
  db::TableHeader header;
  std::string bytes;
  // The raw record n (1-based), deletion byte first.
  std::string_view record(std::uint32_t n) const {
    return std::string_view(bytes).substr(header.header_length + (n - 1) * header.record_length,
                                          header.record_length);
  }
};

// The package file as bytes: only a regular file (a link is not followed),
// no larger than kMaxPackageBytes.
struct ReadResult {
  std::string bytes;
  Fault fault = Fault::None;
};
ReadResult read_package_file(const std::filesystem::path& path);

// Checks the bytes against the expected structure (names, types, widths,
// decimals, in order) and the field domains of a passenger line. On success
// `out` (when given) holds the package.
Check check_package(std::string_view bytes, std::span<const db::FieldSpec> expected,
                    Package* out = nullptr);

// The key for signing, from the shared secret as the installations'
// setting holds it in clear (any text; both sides type the same).
using Key = std::array<std::uint8_t, 32>;
std::optional<Key> key_of_secret(std::string_view secret);

// The signature of a package's bytes under `name` ("B_261215") as the text
// written beside it (hex). Empty when the bytes are no table.
std::string sign_package(std::string_view bytes, std::string_view name, const Key& key);
// True when `signature` (the text beside the package, blanks and line ends
// around it ignored) is the package's.
bool verify_package(std::string_view bytes, std::string_view name, std::string_view signature,
                    const Key& key);

// The message of a refused package, naming the file (and for a bad value
// the record and field).
std::string fault_message(const Check& c, std::string_view file);

}  // namespace pelora::bookings::exchange

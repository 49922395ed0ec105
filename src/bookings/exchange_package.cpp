/*
 * Checks a received booking package whole before any record of it is used, and makes and checks
 * its signature. read_package_file turns the reader's faults into this file's Fault values.
 * check_package runs four stages in order (header, field structure against the expected spec, file
 * size, then every record's deletion byte and field values) and stops at the first failure.
 * key_of_secret hashes the shared secret into a 32-byte key, and sign_package and verify_package
 * both compute the same HMAC-SHA-512/256 through mac_of. fault_message turns a Check into the
 * German text shown to the user.
 */
#include "bookings/exchange_package.h"

#include <sodium.h>

#include <algorithm>
#include <string_view>

#include "bookings/ams_reader.h"
#include "platform/text/date.h"

namespace pelora::bookings::exchange {

namespace {

// The key and the signature use separate context strings, so neither input can be mistaken for the
// other; both installations must use the same strings, or every signature fails.
constexpr std::string_view kKeyContext = "PELORA booking package key 1";
constexpr std::string_view kSignatureContext = "PELORA booking package 1";

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// A number as the table store writes it: right-aligned, an optional minus,
// digits, and a decimal point only in a field with decimals. All blanks is 0.
bool number_ok(std::string_view s, int decimals) {
  // Only leading blanks are skipped, so a trailing or inner blank is rejected: "  -12.5" with one
  // decimal passes, "12 " fails, "1.2.3" fails at the second point and a lone "-" fails because no
  // digit follows.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return true;
  if (s[i] == '-') ++i;
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point && decimals > 0) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// All blanks is the empty date; anything else must be all digits and give a non-empty result from
// text::from_dtos.
bool date_ok(std::string_view s) {
  if (all_blank(s)) return true;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return !text::from_dtos(s).empty();
}

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  // Only trailing blanks are trimmed, so "X  " matches "X" but " X" does not; for an all-blank
  // value find_last_not_of gives npos, npos + 1 wraps to 0, and the value compares as "".
  const std::string_view v = value.substr(0, value.find_last_not_of(' ') + 1);
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// An operator, agency or incoming-agency code: blank, or one to three
// upper-case letters or digits from the left, blanks after.
bool code_ok(std::string_view s) {
  // "AB1" and "AB " pass; "A B" fails because " B" after the letter is not all blank, and "ab"
  // fails because lower case stops the count at 0.
  std::size_t n = 0;
  while (n < s.size() && ((s[n] >= 'A' && s[n] <= 'Z') || (s[n] >= '0' && s[n] <= '9'))) ++n;
  return n <= 3 && all_blank(s.substr(n));
}

// The domain of a passenger-line field beyond its type.
bool line_value_ok(std::string_view name, std::string_view v) {
  // Fields not named here only get their type check from value_ok.
  if (name == "BCH_ART") return one_of(v, {"C", "P", "H", "B", "S"});
  if (name == "BEZ_KND" || name == "BEZ_VER" || name == "BEZ_HTL" || name == "BEZ_AGT_I" || name == "TRANSFER")
    return one_of(v, {"", "+", "-"});
  if (name == "BEMERKUNG") return one_of(v, {"", "STORNO", "LOESCHEN"});
  if (name == "TIX_MARK") return one_of(v, {"", "X"});
  if (name == "VER_CODE" || name == "AGT_CODE" || name == "AGT_I_CODE") return code_ok(v);
  return true;
}

// Bytes below 0x20 and 0x7F are refused in character fields, while bytes from 0x80 up pass; a
// field type outside the switch is refused.
bool value_ok(const db::FieldDesc& f, std::string_view v) {
  switch (f.type) {
    case db::FieldType::Character:
      if (std::any_of(v.begin(), v.end(), [](char c) { return is_control(static_cast<unsigned char>(c)); }))
        return false;
      return line_value_ok(f.name, v);
    case db::FieldType::Numeric: return number_ok(v, f.decimals);
    case db::FieldType::Date: return date_ok(v);
    case db::FieldType::Logical: return one_of(v, {"", "T", "F", "Y", "N", "?"});
  }
  return false;
}

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::optional<db::TableHeader> header_of(std::string_view bytes) {
  // The header length is read first and bounded between the fixed header size and the file size,
  // so parse_header gets only bytes that exist; a DbError from either call means the bytes are no
  // table.
  if (bytes.size() < db::kTableHeaderSize) return std::nullopt;
  try {
    const std::uint32_t len = db::header_length_of(as_bytes(bytes.substr(0, db::kTableHeaderSize)));
    if (len > bytes.size() || len < db::kTableHeaderSize) return std::nullopt;
    return db::parse_header(as_bytes(bytes.substr(0, len)), bytes.size(), "B_");
  } catch (const db::DbError&) {
    return std::nullopt;
  }
}

// The records must fill the file exactly as the header says, with at most
// the end-of-file byte after them.
bool size_agrees(const db::TableHeader& h, std::size_t size) {
  // Computed in 64 bits so that count times length cannot wrap: a 1000-byte header with 3 records
  // of 200 bytes needs a size of 1600, or 1601 with the end-of-file byte.
  const std::uint64_t end =
      std::uint64_t{h.header_length} + std::uint64_t{h.record_count} * std::uint64_t{h.record_length};
  return size == end || (size == end + 1);
}

using Mac = std::array<std::uint8_t, crypto_auth_hmacsha512256_BYTES>;

// The MAC over what the signature covers (see the header): every byte
// after the header, taken record by record, whatever the header's count
// says (the check compares count and size afterwards).
Mac mac_of(std::string_view bytes, const db::TableHeader& h, std::string_view name, const Key& key) {
  crypto_auth_hmacsha512256_state state;
  crypto_auth_hmacsha512256_init(&state, key.data(), key.size());
  auto feed = [&state](std::string_view s) {
    crypto_auth_hmacsha512256_update(&state, reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  // Each of context and name is followed by a NUL byte, so the point where one ends and the next
  // begins is fixed.
  feed(kSignatureContext);
  feed(std::string_view("\0", 1));
  feed(name);
  feed(std::string_view("\0", 1));
  // Starts at kDateAndCountOffset + 3, which leaves out the version byte and the three bytes of
  // the last-update date.
  feed(bytes.substr(db::kDateAndCountOffset + 3, h.header_length - (db::kDateAndCountOffset + 3)));
  // Without a TIX_MARK field, mark stays -1 and the records are hashed as they are.
  int mark = -1, mark_width = 0;
  for (const db::FieldDesc& f : h.fields)
    if (f.name == "TIX_MARK") mark = f.offset, mark_width = f.width;
  std::string rec;
  // The loop runs to the end of the bytes, not to the header's count; in the 1601-byte example
  // above, the last one-byte piece is hashed unblanked because it is shorter than a record.
  for (std::size_t at = h.header_length; at < bytes.size(); at += h.record_length) {
    rec.assign(bytes.substr(at, h.record_length));
    if (mark >= 0 && rec.size() == h.record_length)
      rec.replace(static_cast<std::size_t>(mark), static_cast<std::size_t>(mark_width),
                  static_cast<std::size_t>(mark_width), ' ');
    feed(rec);
  }
  Mac mac{};
  crypto_auth_hmacsha512256_final(&state, mac.data());
  // Clears the HMAC state, which holds material derived from the key.
  sodium_memzero(&state, sizeof state);
  return mac;
}

}  // namespace

ReadResult read_package_file(const std::filesystem::path& path) {
  // Any reader fault not listed below becomes Unreadable; the bytes are moved out even when there
  // is a fault.
  ams::FileBytes f = ams::read_regular_file(path, kMaxPackageBytes);
  ReadResult out;
  out.bytes = std::move(f.bytes);
  switch (f.fault) {
    case ams::Fault::None: break;
    case ams::Fault::NotFound: out.fault = Fault::NotFound; break;
    case ams::Fault::NotRegular: out.fault = Fault::NotRegular; break;
    case ams::Fault::TooLarge: out.fault = Fault::TooLarge; break;
    default: out.fault = Fault::Unreadable; break;
  }
  return out;
}

Check check_package(std::string_view bytes, std::span<const db::FieldSpec> expected, Package* out) {
  Check c;
  std::optional<db::TableHeader> h = header_of(bytes);
  if (!h) {
    c.fault = Fault::BadHeader;
    return c;
  }
  bool same = h->fields.size() == expected.size();
  for (std::size_t i = 0; same && i < expected.size(); ++i) {
    const db::FieldDesc& f = h->fields[i];
    const db::FieldSpec& e = expected[i];
    // Names are compared after field_name_key, and a field that is not numeric must have 0
    // decimals whatever the spec says.
    same = f.name == db::field_name_key(e.name) && f.type == e.type && f.width == e.width &&
           f.decimals == (e.type == db::FieldType::Numeric ? e.decimals : 0);
  }
  if (!same) {
    c.fault = Fault::Structure;
    return c;
  }
  if (!size_agrees(*h, bytes.size())) {
    c.fault = Fault::SizeMismatch;
    return c;
  }
  // The size check has passed, so every record slice here has the full record length.
  for (std::uint32_t r = 0; r < h->record_count; ++r) {
    const std::string_view rec = bytes.substr(h->header_length + std::size_t{r} * h->record_length, h->record_length);
    // Records are numbered from 1 for the message; here field stays empty, so only the record is
    // named.
    if (rec[0] != db::kActiveMark && rec[0] != db::kDeletedMark) {
      c.fault = Fault::BadValue;
      c.record = r + 1;
      return c;
    }
    for (const db::FieldDesc& f : h->fields) {
      if (!value_ok(f, rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)))) {
        c.fault = Fault::BadValue;
        c.record = r + 1;
        c.field = f.name;
        return c;
      }
    }
  }
  // out is filled only after every stage has passed, so a refused package never reaches the
  // caller.
  if (out != nullptr) {
    out->header = std::move(*h);
    out->bytes.assign(bytes);
  }
  return c;
}

std::optional<Key> key_of_secret(std::string_view secret) {
  // The secret is the hashed input and kKeyContext the BLAKE2b key, giving a 32-byte output; an
  // empty secret or a failed sodium_init gives no key.
  if (secret.empty() || sodium_init() < 0) return std::nullopt;
  Key key{};
  crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     reinterpret_cast<const unsigned char*>(kKeyContext.data()), kKeyContext.size());
  return key;
}

std::string sign_package(std::string_view bytes, std::string_view name, const Key& key) {
  const std::optional<db::TableHeader> h = header_of(bytes);
  if (!h) return {};
  const Mac mac = mac_of(bytes, *h, name, key);
  // One byte more for the terminator that sodium_bin2hex writes, removed by pop_back: a 32-byte
  // MAC gives 64 hex characters.
  std::string hex(mac.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
  hex.pop_back();
  return hex;
}

bool verify_package(std::string_view bytes, std::string_view name, std::string_view signature, const Key& key) {
  // A signature made only of blanks and line ends is refused at once.
  const std::size_t first = signature.find_first_not_of(" \r\n\t");
  if (first == std::string_view::npos) return false;
  signature = signature.substr(first, signature.find_last_not_of(" \r\n\t") - first + 1);
  Mac given{};
  std::size_t len = 0;
  // It must be exactly 64 hex characters that decode to the full 32 bytes, with no separators
  // allowed inside.
  if (signature.size() != given.size() * 2 ||
      sodium_hex2bin(given.data(), given.size(), signature.data(), signature.size(), nullptr, &len, nullptr) != 0 ||
      len != given.size())
    return false;
  const std::optional<db::TableHeader> h = header_of(bytes);
  if (!h) return false;
  const Mac mac = mac_of(bytes, *h, name, key);
  // sodium_memcmp compares in constant time, whatever byte differs first.
  return sodium_memcmp(mac.data(), given.data(), mac.size()) == 0;
}

// Only BadValue uses record and field; NoKey puts the file name at the end of its message.
std::string fault_message(const Check& c, std::string_view file) {
  const std::string f(file);
  switch (c.fault) {
    case Fault::None: return {};
    case Fault::NotFound: return f + " ist nicht vorhanden !";
    case Fault::NotRegular: return f + " ist keine gewoehnliche Datei ! Nicht empfangen.";
    case Fault::Unreadable: return f + " ist nicht lesbar ! Nicht empfangen.";
    case Fault::TooLarge: return f + " ist zu gross ! Nicht empfangen.";
    case Fault::BadHeader: return f + " ist keine Tabelle ! Nicht empfangen.";
    case Fault::Structure: return f + ": Aufbau passt nicht zur Passagierliste ! Nicht empfangen.";
    case Fault::SizeMismatch: return f + ": Kopf und Dateigroesse passen nicht ! Nicht empfangen.";
    case Fault::BadValue:
      return f + ": Satz " + std::to_string(c.record) + (c.field.empty() ? "" : " Feld " + c.field) +
             " ungueltig ! Nicht empfangen.";
    case Fault::NoKey: return "Kein Austauschschluessel eingerichtet ! " + f + " nicht empfangen.";
    case Fault::NoSignature: return f + " ist nicht signiert ! Nicht empfangen.";
    case Fault::BadSignature: return f + ": Signatur ungueltig ! Nicht empfangen.";
  }
  return {};
}

}  // namespace pelora::bookings::exchange

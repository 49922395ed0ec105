/*
 * Turns typed keys into the two stored forms of a code and checks a stored field against keys.
 * code_bytes gives the byte string the password hash covers, and legacy_form gives the per-key
 * text. hash_code and verify_hash wrap the libsodium password-hash string calls and initialise the
 * library on first use. code_matches picks the hash or the per-key comparison by the field's
 * prefix.
 */
#include "core/codes.h"

#include <sodium.h>

#include <vector>

#include "platform/text/strings.h"

namespace pelora::core {
namespace {

bool sodium_ready() {
  // sodium_init is safe to call any number of times from any thread.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

std::string legacy_form(std::span<const int> keys) {
  std::string out;
  out.reserve(keys.size());
  // The sum wraps at 256: key 65 gives byte 129, key 200 gives 264 & 0xFF = 8.
  for (int k : keys) out += static_cast<char>(static_cast<unsigned char>((k + kLegacyOffset) & 0xFF));
  return out;
}

std::string code_bytes(std::span<const int> keys) {
  std::string out;
  for (int k : keys) {
    if (k >= 1 && k <= 255) {
      out += static_cast<char>(static_cast<unsigned char>(k));
    } else {
      // Key 315 becomes NUL, "315", ";", five bytes, so it can never equal a single byte key.
      out += '\0';
      out += std::to_string(k);
      out += ';';
    }
  }
  return out;
}

std::string code_bytes(std::string_view typed) {
  std::vector<int> keys;
  keys.reserve(typed.size());
  // Going through unsigned char keeps bytes 128-255 as keys 128-255 instead of negatives that
  // would take the NUL form.
  for (char c : typed) keys.push_back(static_cast<unsigned char>(c));
  return code_bytes(keys);
}

std::optional<std::string> hash_code(std::string_view bytes, const HashCost& cost) {
  if (!sodium_ready()) return std::nullopt;
  // A zero in either cost field means the library's interactive limit.
  const unsigned long long ops = cost.ops != 0 ? cost.ops : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const std::size_t mem = cost.mem != 0 ? cost.mem : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, bytes.data(), bytes.size(), ops, mem) != 0) return std::nullopt;
  return std::string(out);
}

bool is_code_hash(std::string_view stored) {
  // Every hash the library writes starts so.
  return text::alltrim(stored).starts_with("$argon2");
}

bool verify_hash(std::string_view hash, std::string_view bytes) {
  if (!sodium_ready()) return false;
  const std::string h(text::alltrim(hash));
  // A string of STRBYTES or more cannot be one the library wrote, and the verify call needs it
  // NUL-terminated.
  if (h.empty() || h.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(h.c_str(), bytes.data(), bytes.size()) == 0;
}

std::optional<std::string> hash_code(const Station& st, std::string_view bytes) {
  if (st.options.on_code_hash) st.options.on_code_hash();
  return hash_code(bytes, st.options.hash_cost);
}

bool verify_hash(const Station& st, std::string_view hash, std::string_view bytes) {
  if (st.options.on_code_hash) st.options.on_code_hash();
  return verify_hash(hash, bytes);
}

bool code_matches(std::string_view stored, std::span<const int> keys) {
  // No keys never match, even when the field is blank.
  if (keys.empty()) return false;
  if (is_code_hash(stored)) return verify_hash(stored, code_bytes(keys));
  const std::string_view legacy = text::rtrim(stored);
  if (legacy.empty()) return false;
  return legacy == legacy_form(keys);
}

}  // namespace pelora::core

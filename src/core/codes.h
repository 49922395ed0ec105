#pragma once
// Stored user and supervisor codes. A code is the sequence of keys typed at
// a masked prompt. New codes are stored as salted, slow password hashes
// (BC_HASH, SVC_HASH of EINSTELL); tables written by older installations
// hold the per-key form instead (BC, SVC): every key stored as the
// character whose code is the key code plus kLegacyOffset (modulo 256).
// Such a record is still accepted and gets its hash at the next successful
// login. Codes are compared only in these forms and never shown or logged.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::core {

// The fixed per-key offset of the older stored form.
inline constexpr int kLegacyOffset = 64;

// The cheapest cost the hash library accepts; for tests, which hash many
// codes and need no protection.
inline constexpr HashCost kCheapestHashCost{1, 8192};

// The keys of a code in the per-key stored form (what P_BC holds).
std::string legacy_form(std::span<const int> keys);

// The keys as the bytes the hash is taken over: a key of code 1-255 is its
// byte; any other key (function and Alt keys) a NUL byte, its number and ";".
std::string code_bytes(std::span<const int> keys);
// The keys of a code typed as text (code page 850), e.g. in the set-up form.
std::string code_bytes(std::string_view typed);

// The hash of a code (an ASCII text of about 100 characters), or nullopt
// when the hash library fails (out of memory).
std::optional<std::string> hash_code(std::string_view bytes, const HashCost& cost);

// Whether a stored field holds a hash (and not the per-key form).
bool is_code_hash(std::string_view stored);

// Whether `bytes` is the code stored in `hash`. False for a blank field.
bool verify_hash(std::string_view hash, std::string_view bytes);

// hash_code and verify_hash as the login and the user administration use
// them: with the station's cost, each call told to
// StationOptions::on_code_hash.
std::optional<std::string> hash_code(const Station& st, std::string_view bytes);
bool verify_hash(const Station& st, std::string_view hash, std::string_view bytes);

// Whether the keys are the code stored in `stored`, which is either a hash
// or the per-key form (trailing blanks of the field ignored). A blank field
// matches nothing.
bool code_matches(std::string_view stored, std::span<const int> keys);

}  // namespace pelora::core

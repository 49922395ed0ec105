#pragma once
// The mail password at rest. M_PASS of EINSTELL holds it sealed
// (libsodium secretbox: XSalsa20-Poly1305 with a random nonce) under a key
// that is not in any table: the key file "PELORA.KEY" in the program root,
// 32 random bytes, created at first use with mode 0640: the office group
// reads it, nobody else. Whoever copies the data directory alone cannot read
// the password; whoever has the program root can, which is what the mailer
// needs to log in.
//
// Stored form: kSealedPrefix followed by nonce, MAC and cipher text in
// URL-safe base64 without padding. A value without the prefix is a clear
// password from an older table: it is still used, and sealed the next time
// it is saved. The clear password is returned only to hand it to the mailer;
// it is never shown or logged.
//
// The same key file is the office's one secret: other uses take a key
// derived from it under a name of their own (derived_key), so that no two
// uses ever share a key.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelora::core {

inline constexpr std::string_view kMailKeyFile = "PELORA.KEY";
inline constexpr std::string_view kSealedPrefix = "{SB1}";
// The width of M_PASS and the longest password that fits sealed into it.
inline constexpr std::size_t kMailPasswordField = 120;
inline constexpr std::size_t kMaxMailPassword = 46;

struct SecretResult {
  std::string value;  // the sealed form, or the clear password
  std::string error;  // empty on success; never holds the password
  bool ok() const { return error.empty(); }
};

// Whether a stored value (trailing blanks ignored) is in the sealed form.
bool is_sealed_password(std::string_view stored);

// The key file of a program root; created (0640, never replaced) when
// missing. Error when it cannot be read or created or has the wrong size.
SecretResult mail_key(const std::filesystem::path& program_root);

// The sealed form of `clear` (blanks around it dropped; an empty password
// stays empty). Error for a password longer than kMaxMailPassword or when
// the key is not available.
SecretResult seal_mail_password(const std::filesystem::path& program_root, std::string_view clear);

// The clear password of a stored value: a sealed value is opened with the
// key, any other value is taken as a clear password of an older table.
// Error when a sealed value does not open (other key, damaged).
SecretResult open_mail_password(const std::filesystem::path& program_root, std::string_view stored);

// A key of the office for one use, derived from the key file (created as
// above when missing). `use` names it in exactly 8 characters. False, with
// `error` and `key` zeroed, when the key file cannot be read or created.
using OfficeKey = std::array<unsigned char, 32>;
bool derived_key(const std::filesystem::path& program_root, std::string_view use, OfficeKey& key,
                 std::string& error);

}  // namespace pelora::core

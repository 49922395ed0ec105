/*
 * Keeps the mail password sealed with libsodium secretbox under a 32-byte key file in the program
 * root. load_key starts the library and creates the key file through create_key when nothing is at
 * its path. It then reads the file back through read_key, so two stations that race to create the
 * key both end up with the one on disk. The sealing, opening and derivation functions load the key
 * for each call and wipe it with sodium_memzero before they return.
 */
#include "core/mail_secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

SecretResult fail(std::string why) { return SecretResult{{}, std::move(why)}; }

// Reads exactly a key's bytes from `path`; false with `error` otherwise.
bool read_key(const fs::path& path, Key& key, std::string& error) {
  // O_NOFOLLOW makes the open fail when the key path is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t got = 0;
  unsigned char extra = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // One more byte after a full key means the file is too long. A 33-byte file gives got 32 and
  // longer true; a 31-byte file gives got 31. Both are refused, and the partial key is wiped.
  const bool longer = got == key.size() && ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != key.size() || longer) {
    sodium_memzero(key.data(), key.size());
    error = "the mail key file " + path.string() + " is damaged";
    return false;
  }
  return true;
}

// Writes a new key beside the key file (under a marked name of this writer)
// and renames it into place without replacing, so two stations creating it
// at once end up with the same key.
bool create_key(const fs::path& path, std::string& error) {
  sys::MarkedTemp temp(path);
  if (!temp) {
    error = "cannot create " + path.string() + ": " + temp.error().message();
    return false;
  }
  Key key;
  randombytes_buf(key.data(), key.size());
  // The clerks of the office (one group) read it; nobody else does.
  std::error_code ec;
  // The key bytes are only written once the temporary file has mode 0640.
  if (::fchmod(temp.fd(), S_IRUSR | S_IWUSR | S_IRGRP) != 0)
    ec = {errno, std::generic_category()};
  else
    ec = temp.write(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
  sodium_memzero(key.data(), key.size());
  // put_in_place(false) does not replace an existing file. file_exists means another station
  // placed its key first, and that counts as success because read_key then reads that key.
  if (!ec) ec = temp.put_in_place(false);
  if (ec && ec != std::errc::file_exists) {
    error = "cannot create " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool load_key(const fs::path& root, Key& key, std::string& error) {
  if (sodium_init() < 0) {
    error = "the crypto library could not start";
    return false;
  }
  const fs::path path = root / std::string(kMailKeyFile);
  std::error_code ec;
  // symlink_status looks at the path itself, so create_key never writes over a link there;
  // read_key then refuses the link.
  if (!fs::exists(fs::symlink_status(path, ec)) && !create_key(path, error)) return false;
  return read_key(path, key, error);
}

}  // namespace

bool is_sealed_password(std::string_view stored) {
  return text::alltrim(stored).starts_with(kSealedPrefix);
}

SecretResult mail_key(const std::filesystem::path& program_root) {
  Key key;
  std::string error;
  if (!load_key(program_root, key, error)) return fail(error);
  // Only the loading is checked: the key is wiped, and the result carries no value on success.
  sodium_memzero(key.data(), key.size());
  return {};
}

bool derived_key(const std::filesystem::path& program_root, std::string_view use, OfficeKey& key,
                 std::string& error) {
  static_assert(std::tuple_size_v<OfficeKey> == crypto_kdf_KEYBYTES);
  // The key is zeroed first, so every false return leaves a zero key.
  sodium_memzero(key.data(), key.size());
  if (use.size() != crypto_kdf_CONTEXTBYTES) {
    error = "the name of a key use has " + std::to_string(crypto_kdf_CONTEXTBYTES) + " characters";
    return false;
  }
  Key master;
  if (!load_key(program_root, master, error)) return false;
  // Subkey number 1 is derived under the 8-character context `use`, so different contexts give
  // unrelated keys from the same master.
  crypto_kdf_derive_from_key(key.data(), key.size(), 1, use.data(), master.data());
  sodium_memzero(master.data(), master.size());
  return true;
}

SecretResult seal_mail_password(const std::filesystem::path& program_root, std::string_view clear) {
  const std::string_view password = text::alltrim(clear);
  if (password.empty()) return {};
  if (password.size() > kMaxMailPassword) {
    return fail("the mail password is longer than " + std::to_string(kMaxMailPassword) +
                " characters");
  }
  Key key;
  std::string error;
  if (!load_key(program_root, key, error)) return fail(error);
  // The layout is the nonce, then the MAC and cipher text that crypto_secretbox_easy writes. A
  // 46-character password gives 24 + 16 + 46 = 86 bytes and 115 base64 characters; with the
  // 5-character prefix that is exactly the 120 of M_PASS.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 password.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()),
                        password.size(), nonce, key.data());
  sodium_memzero(key.data(), key.size());
  std::string encoded(sodium_base64_ENCODED_LEN(box.size(), kBase64), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), kBase64);
  // The encoded length leaves room for a terminating NUL, so the string is cut back to the text
  // sodium wrote.
  encoded.resize(std::strlen(encoded.c_str()));
  return SecretResult{std::string(kSealedPrefix) + encoded, {}};
}

SecretResult open_mail_password(const std::filesystem::path& program_root, std::string_view stored) {
  const std::string_view value = text::alltrim(stored);
  // Without the prefix, the trimmed value itself is the clear password.
  if (!is_sealed_password(value)) return SecretResult{std::string(value), {}};
  const std::string_view encoded = value.substr(kSealedPrefix.size());
  std::vector<unsigned char> box(encoded.size());
  std::size_t len = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &len,
                        nullptr, kBase64) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return fail("the stored mail password is damaged");
  }
  Key key;
  std::string error;
  if (!load_key(program_root, key, error)) return fail(error);
  // This is what is left after the nonce and the MAC; the length check above keeps the subtraction
  // from going below zero.
  const std::size_t clear_len = len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
  std::string clear(clear_len, '\0');
  // The cipher text handed to open_easy includes the MAC, so its length is len minus only the
  // nonce. rc is nonzero when the MAC does not check out under this key.
  const int rc = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(clear.data()), box.data() + crypto_secretbox_NONCEBYTES,
      len - crypto_secretbox_NONCEBYTES, box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (rc != 0) return fail("the stored mail password does not open with this installation's key");
  return SecretResult{std::move(clear), {}};
}

}  // namespace pelora::core

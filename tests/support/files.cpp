/*
 * Reads files whole for comparison, and measures the bytes a .DBF table holds past its records by
 * using its header.
 */
#include "support/files.h"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace pelora::testing {

std::string file_bytes(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::size_t bytes_past_records(const std::filesystem::path& table) {
  const std::string b = file_bytes(table);
  if (b.size() < 12) return 0;
  const auto u16 = [&](std::size_t at) {
    return std::size_t(std::uint8_t(b[at])) | std::size_t(std::uint8_t(b[at + 1])) << 8;
  };
  const std::size_t count = u16(4) | u16(6) << 16;
  // The header fields are little-endian: header size at 8, record size at 10, and the count from 4
  // and 6. The +1 is the end mark, so 97 + 3 × 20 + 1 = 158, and a 170-byte file gives 12.
  const std::size_t end = u16(8) + count * u16(10) + 1;
  return b.size() > end ? b.size() - end : 0;
}

}  // namespace pelora::testing

#pragma once
// The NTX file layout: byte offsets of the header fields, page geometry and
// little-endian accessors. Internal to the index code (and its tests).
//
// Header page (offset 0, 1024 bytes):
//   0  u16 signature (6)          2  u16 version, bumped by every update
//   4  u32 root page offset       8  u32 first free page (0: none)
//  12  u16 item size (key + 8)   14  u16 key size
//  16  u16 key decimals          18  u16 max items per page
//  20  u16 half page             22  key expression, NUL-terminated (256)
// 278  u8 unique flag
// Our own additions in bytes the layout leaves unused:
// 1008 u64 change counter: bumped before and after every update, so it is
//      odd exactly while an update is in progress (or was cut off)
// 1016 u8  superseded: set in the old file once a rebuild has replaced it
//
// Key page: u16 item count n, u16 item offsets[max + 1], then the items
// (u32 child page offset, u32 record number, key). Items 0..n-1 are keys in
// order; slot n holds only the rightmost child. Leaves have child 0.
// A free page holds the next free page's offset in its first four bytes.

#include <cstdint>
#include <cstddef>

namespace pelora::db::ntx {

inline constexpr std::uint32_t kPageSize = 1024;
inline constexpr std::uint16_t kSignature = 6;

inline constexpr std::uint32_t kOffSignature = 0;
inline constexpr std::uint32_t kOffVersion = 2;
inline constexpr std::uint32_t kOffRoot = 4;
inline constexpr std::uint32_t kOffFree = 8;
inline constexpr std::uint32_t kOffItemSize = 12;
inline constexpr std::uint32_t kOffKeySize = 14;
inline constexpr std::uint32_t kOffDecimals = 16;
inline constexpr std::uint32_t kOffMaxItems = 18;
inline constexpr std::uint32_t kOffHalfPage = 20;
inline constexpr std::uint32_t kOffKeyExpr = 22;
inline constexpr std::uint32_t kKeyExprSize = 256;
inline constexpr std::uint32_t kOffUnique = 278;
inline constexpr std::uint32_t kOffCounter = 1008;
inline constexpr std::uint32_t kOffSuperseded = 1016;

inline constexpr std::uint16_t kMaxKeySize = 256;
// Deeper than any real tree can get (fan-out is at least 2 per level);
// beyond it a walk is following a loop in child pointers.
inline constexpr std::size_t kMaxDepth = 48;

// Locks live on one byte past any offset a 32-bit NTX file can reach, so
// they never cover data: shared for a read traversal, exclusive for an
// update (and for the swap of a rebuild).
inline constexpr std::int64_t kLockOffset = std::int64_t{1} << 32;

inline std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t rd32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline std::uint64_t rd64(const std::uint8_t* p) { return rd32(p) | (std::uint64_t{rd32(p + 4)} << 32); }
inline void wr16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void wr32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void wr64(std::uint8_t* p, std::uint64_t v) {
  wr32(p, static_cast<std::uint32_t>(v));
  wr32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// One step of a path from the root: the page and, on the last level, the
// item the path ends at; on the levels above, the child slot taken.
struct Level {
  std::uint32_t page;
  std::uint16_t slot;
};

// Sizes derived from the key size; those of an existing file come from its
// header.
struct Geometry {
  std::uint16_t key_size = 0;
  std::uint16_t item_size = 0;  // key_size + 8
  std::uint16_t max_items = 0;
  std::uint16_t half = 0;
  // Where the items start: after the count and the max + 1 offsets.
  std::uint32_t items_base() const { return 2u + 2u * (max_items + 1u); }

  static Geometry for_key(std::uint16_t key_size) {
    Geometry g;
    g.key_size = key_size;
    g.item_size = static_cast<std::uint16_t>(key_size + 8);
    g.max_items = static_cast<std::uint16_t>((kPageSize - 2) / (g.item_size + 2u) - 1);
    g.half = static_cast<std::uint16_t>(g.max_items / 2);
    return g;
  }
};

}  // namespace pelora::db::ntx

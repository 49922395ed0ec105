#pragma once
// Walking and changing the B-tree of one index file. Internal to the index
// code: NtxIndex and NtxCursor decide about locks and the change counter,
// these classes only follow and rewrite pages.
//
// Every page offset and item offset read from the file is checked before it
// is followed, so a broken file gives Walk::Bad (or a Malformed status),
// never a read outside the mapping. A reader may run while another station
// writes (its result is then thrown away by the caller), so the checks must
// also hold against pages changing under it.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/ntx.h"
#include "platform/db/ntx_file.h"
#include "platform/db/ntx_format.h"

namespace pelora::db::ntx {

// memcmp() over two keys, inline: a descent compares a few dozen keys, and
// the call and its size dispatch cost more than comparing eight bytes at a
// time as big-endian numbers.
inline int compare_keys(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  if constexpr (std::endian::native != std::endian::little) {
    return std::memcmp(a, b, n);
  } else {
    for (; n >= 8; n -= 8, a += 8, b += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    if (n >= 4) {
      std::uint32_t x, y;
      std::memcpy(&x, a, 4);
      std::memcpy(&y, b, 4);
      if (x != y) return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
      n -= 4, a += 4, b += 4;
    }
    for (; n > 0; --n, ++a, ++b)
      if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
  }
}

enum class Walk {
  Ok,   // the path ends at an item
  End,  // ran off the tree (past the last or before the first item)
  Bad,  // a page or offset that cannot be right
};

// What a seek compares items against: the first `len` bytes of the key and,
// with by_recno, then the record number.
struct Target {
  const std::uint8_t* key;
  std::size_t len;
  bool by_recno;
  std::uint32_t recno;
};

// Follows paths through the tree. Paths hold offsets only, because a
// refresh of the mapping moves every page.
class TreeReader {
 public:
  TreeReader(NtxFile& file, const Geometry& g) : file_(file), g_(g) {}

  std::uint32_t root() const { return rd32(file_.data() + kOffRoot); }
  // The page at `off`, or nullptr when it is not a page of the file or its
  // item count is too large.
  const std::uint8_t* page(std::uint32_t off);
  // Item i of a page from page(), or nullptr when its offset runs outside.
  const std::uint8_t* item(const std::uint8_t* page, unsigned i) const;

  // Positions `path` on the first item >= t (upper: > t). With settle, a
  // position past the end of a leaf moves up to the next item (End if none);
  // without, the path ends at that leaf position (where an insert goes).
  Walk seek(const Target& t, bool upper, bool settle, std::vector<Level>& path);
  // Appends the walk from page `off` down to its first (last) item.
  Walk descend(std::uint32_t off, bool leftmost, std::vector<Level>& path);
  Walk next(std::vector<Level>& path);
  Walk prev(std::vector<Level>& path);
  // The item the path ends at.
  const std::uint8_t* current(const std::vector<Level>& path);

  // Item against target: < 0, 0, > 0. Inline: a descent makes a few
  // dozen of these.
  int compare(const std::uint8_t* item, const Target& t) const {
    const int c = compare_keys(item + 8, t.key, t.len);
    if (c != 0 || !t.by_recno) return c;
    const std::uint32_t r = rd32(item + 4);
    return r < t.recno ? -1 : (r > t.recno ? 1 : 0);
  }

 private:
  Walk settle_next(std::vector<Level>& path);
  Walk settle_prev(std::vector<Level>& path);

  NtxFile& file_;
  const Geometry& g_;
};

// The pages a writer has found well-formed (offset table made of the
// page's own item slots, keys in order), valid for one value of the change
// counter: pages change only in an update, another station's update moves
// the counter on, and this open's own updates keep every page well-formed.
// So a run of appends checks each page on its way once, not on every
// descent. The same holds for the depth of the tree and the pages found at
// the head of the free list, which every insert has to be sure of: this
// open's writers keep them current through their own changes.
class CheckedPages {
 public:
  static constexpr std::uint8_t kOffsets = 1, kOrder = 2;
  // Forgets every page unless the counter is still `counter`.
  void at_counter(std::uint64_t counter) {
    if (counter == counter_) return;
    bits_.clear();
    depth_ = 0;
    free_ = 0;
    counter_ = counter;
  }
  // After this open's own update: what was checked still holds.
  void carry_to(std::uint64_t counter) { counter_ = counter; }
  bool has(std::uint32_t off, std::uint8_t what) const {
    const std::size_t i = off / kPageSize;
    return i < bits_.size() && (bits_[i] & what) == what;
  }
  void add(std::uint32_t off, std::uint8_t what) {
    const std::size_t i = off / kPageSize;
    if (i >= bits_.size()) bits_.resize(i + 1);
    bits_[i] |= what;
  }
  void remove(std::uint32_t off) {
    const std::size_t i = off / kPageSize;
    if (i < bits_.size()) bits_[i] = 0;
  }

  // Levels from the root to the leaves; 0 when not known.
  unsigned depth() const { return depth_; }
  void set_depth(unsigned d) { depth_ = d; }
  // How many pages from the head of the free list are known to be pages of
  // the file (each one's link was followed only after its offset passed).
  std::uint32_t free_pages() const { return free_; }
  void set_free_pages(std::uint32_t n) { free_ = n; }

 private:
  std::uint64_t counter_ = 1;  // odd: no file at rest has it
  std::vector<std::uint8_t> bits_;  // by page number
  unsigned depth_ = 0;
  std::uint32_t free_ = 0;
};

// Changes the tree. REQUIRES: the caller holds the exclusive lock, has
// checked that the counter is even (`counter`), and the file is writable.
// The writer marks the update in progress (odd counter) just before its
// first change; the caller ends it with finish(). insert() and erase() check
// every page they will touch before changing any, so a failure (broken page,
// disk full) leaves the tree as it was.
class TreeWriter {
 public:
  // `path` is scratch space the caller keeps between updates.
  // `checked` is the open's record of pages found well-formed.
  TreeWriter(NtxFile& file, const Geometry& g, std::uint64_t counter, std::vector<Level>& path,
             CheckedPages& checked);

  NtxStatus insert(const std::uint8_t* key, std::uint32_t recno, bool unique);
  NtxStatus erase(const std::uint8_t* key, std::uint32_t recno);
  // Makes sure that any one insert finds the pages it may need on the free
  // list (one per level plus a new root), growing the file if needed, so
  // that no insert after this can fail for want of space. Changes no item.
  NtxStatus reserve_for_insert();
  // Marks the update in progress (odd counter) now, before the first change.
  void begin();
  // Ends the update: version bumped, counter even again. No-op when
  // nothing was changed.
  void finish();

 private:
  std::uint8_t* hdr() { return file_.wdata(); }
  // The page at `off` after a full check of its count and of all its item
  // offsets (they must be the page's own distinct item slots), or nullptr.
  std::uint8_t* wpage(std::uint32_t off);
  std::uint8_t* at(std::uint32_t off) { return file_.wdata() + off; }
  std::uint8_t* item(std::uint8_t* p, unsigned i) const { return p + rd16(p + 2 + 2 * i); }
  std::uint32_t child(std::uint8_t* p, unsigned i) const { return rd32(item(p, i)); }
  void set_child(std::uint8_t* p, unsigned i, std::uint32_t c) { wr32(item(p, i), c); }

  // Inserts an item (child, then recno and key copied from `rk`) before
  // slot i. REQUIRES: count < max_items.
  void insert_at(std::uint8_t* p, unsigned i, std::uint32_t child, const std::uint8_t* rk);
  // Removes item i; the slots after it move down. REQUIRES: i < count.
  void remove_at(std::uint8_t* p, unsigned i);
  // Writes a whole page: n items of item_size bytes, then the rightmost child.
  void write_page(std::uint8_t* p, const std::uint8_t* items, unsigned n, std::uint32_t rightmost);

  bool free_page_ok(std::uint32_t off);
  // Makes sure the free list holds n pages, growing the file if needed.
  NtxStatus ensure_free(unsigned n);
  // Takes the first page of the free list; the caller writes all of it
  // (write_page). REQUIRES: ensure_free() covered it.
  std::uint32_t alloc_page();
  void free_page(std::uint32_t off);

  NtxStatus broken(std::uint32_t page);
  // Fills path_ from the root down to a leaf for `t`: each slot is the first
  // item after those equal to t (after_equal, where an insert goes) or the
  // first item not below t. With `found` the walk stops at an item equal to
  // t and says so.
  NtxStatus descend(const Target& t, bool after_equal, bool* found);

  NtxFile& file_;
  const Geometry& g_;
  TreeReader reader_;
  std::uint64_t counter_;
  bool begun_ = false;
  std::vector<Level>& path_;
  CheckedPages& checked_;
};

}  // namespace pelora::db::ntx

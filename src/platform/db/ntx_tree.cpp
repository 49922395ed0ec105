#include "platform/db/ntx_tree.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace pelora::db::ntx {

// ---------------------------------------------------------------- reading

const std::uint8_t* TreeReader::page(std::uint32_t off) {
  if (off == 0 || off % kPageSize != 0) return nullptr;
  if (std::uint64_t{off} + kPageSize > file_.size()) {
    // Perhaps another station grew the file since we last looked.
    if (!file_.refresh() || std::uint64_t{off} + kPageSize > file_.size()) return nullptr;
  }
  const std::uint8_t* p = file_.data() + off;
  if (rd16(p) > g_.max_items) return nullptr;
  return p;
}

const std::uint8_t* TreeReader::item(const std::uint8_t* p, unsigned i) const {
  const unsigned o = rd16(p + 2 + 2 * i);
  if (o < g_.items_base() || o + g_.item_size > kPageSize) return nullptr;
  return p + o;
}

namespace {

bool on_path(const std::vector<Level>& path, std::uint32_t off) {
  for (const Level& l : path)
    if (l.page == off) return true;
  return false;
}

// Asks for every cache line of a page at once: the binary search over it
// then waits for memory about once instead of once per probe (pages a
// write goes to are mostly not in the cache).
void prefetch_page(const NtxFile& file, std::uint32_t off) {
  if (std::uint64_t{off} + kPageSize > file.size()) return;
  const std::uint8_t* p = file.data() + off;
  for (std::uint32_t i = 0; i < kPageSize; i += 64) __builtin_prefetch(p + i);
}

}  // namespace

Walk TreeReader::seek(const Target& t, bool upper, bool settle, std::vector<Level>& path) {
  path.clear();
  std::uint32_t off = root();
  // The keys bounding the page entered, taken from its parent: a child
  // page whose keys fall outside them (swapped keys, a pointer to the wrong
  // page) means a damaged tree, not a place to stop at.
  std::array<std::uint8_t, kMaxKeySize> lo_key, hi_key;  // read only once set
  bool has_lo = false, has_hi = false;
  const std::size_t ks = g_.key_size;
  for (;;) {
    if (path.size() >= kMaxDepth || on_path(path, off)) return Walk::Bad;
    const std::uint8_t* p = page(off);
    if (p == nullptr) return Walk::Bad;
    const unsigned n = rd16(p);
    if (n > 0 && (has_lo || has_hi)) {
      const std::uint8_t* a = item(p, 0);
      const std::uint8_t* b = item(p, n - 1);
      if (a == nullptr || b == nullptr) return Walk::Bad;
      if (has_lo && compare_keys(lo_key.data(), a + 8, ks) > 0) return Walk::Bad;
      if (has_hi && compare_keys(b + 8, hi_key.data(), ks) > 0) return Walk::Bad;
    }
    unsigned lo = 0, hi = n;
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      const std::uint8_t* it = item(p, mid);
      if (it == nullptr) return Walk::Bad;
      const int c = compare(it, t);
      if (upper ? c <= 0 : c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    const std::uint8_t* it = item(p, lo);
    if (it == nullptr) return Walk::Bad;
    path.push_back({off, static_cast<std::uint16_t>(lo)});
    const std::uint32_t c = rd32(it);
    if (c == 0) return settle && lo == n ? settle_next(path) : Walk::Ok;
    if (lo > 0) {
      const std::uint8_t* left = item(p, lo - 1);
      if (left == nullptr) return Walk::Bad;
      std::memcpy(lo_key.data(), left + 8, ks);
      has_lo = true;
    }
    if (lo < n) {
      std::memcpy(hi_key.data(), it + 8, ks);
      has_hi = true;
    }
    off = c;
  }
}

Walk TreeReader::descend(std::uint32_t off, bool leftmost, std::vector<Level>& path) {
  for (;;) {
    if (path.size() >= kMaxDepth || on_path(path, off)) return Walk::Bad;
    const std::uint8_t* p = page(off);
    if (p == nullptr) return Walk::Bad;
    const unsigned n = rd16(p);
    const unsigned slot = leftmost ? 0 : n;
    const std::uint8_t* it = item(p, slot);
    if (it == nullptr) return Walk::Bad;
    path.push_back({off, static_cast<std::uint16_t>(slot)});
    const std::uint32_t c = rd32(it);
    if (c == 0) {
      // An empty leaf only occurs as the root of an empty tree; elsewhere
      // step over it rather than stop.
      if (n == 0) return leftmost ? settle_next(path) : settle_prev(path);
      if (!leftmost) path.back().slot = static_cast<std::uint16_t>(n - 1);
      return Walk::Ok;
    }
    off = c;
  }
}

// The last level is used up to the right: go up to the first ancestor that
// has an item right of the child slot taken.
Walk TreeReader::settle_next(std::vector<Level>& path) {
  path.pop_back();
  while (!path.empty()) {
    const std::uint8_t* p = page(path.back().page);
    if (p == nullptr) return Walk::Bad;
    if (path.back().slot < rd16(p)) return Walk::Ok;
    path.pop_back();
  }
  return Walk::End;
}

// The last level is used up to the left: go up to the first ancestor that
// has an item left of the child slot taken.
Walk TreeReader::settle_prev(std::vector<Level>& path) {
  path.pop_back();
  while (!path.empty()) {
    if (path.back().slot > 0) {
      const std::uint8_t* p = page(path.back().page);
      if (p == nullptr || path.back().slot > rd16(p)) return Walk::Bad;
      --path.back().slot;
      return Walk::Ok;
    }
    path.pop_back();
  }
  return Walk::End;
}

Walk TreeReader::next(std::vector<Level>& path) {
  if (path.empty()) return Walk::End;
  Level& cur = path.back();
  const std::uint8_t* p = page(cur.page);
  if (p == nullptr) return Walk::Bad;
  const unsigned n = rd16(p);
  const unsigned i = cur.slot;
  if (i >= n) return Walk::Bad;
  const std::uint8_t* right = item(p, i + 1);
  if (right == nullptr) return Walk::Bad;
  const std::uint32_t c = rd32(right);
  if (c != 0) {
    cur.slot = static_cast<std::uint16_t>(i + 1);
    return descend(c, true, path);
  }
  if (i + 1 < n) {
    cur.slot = static_cast<std::uint16_t>(i + 1);
    return Walk::Ok;
  }
  return settle_next(path);
}

Walk TreeReader::prev(std::vector<Level>& path) {
  if (path.empty()) return Walk::End;
  Level& cur = path.back();
  const std::uint8_t* p = page(cur.page);
  if (p == nullptr) return Walk::Bad;
  const unsigned i = cur.slot;
  if (i >= rd16(p)) return Walk::Bad;
  const std::uint8_t* it = item(p, i);
  if (it == nullptr) return Walk::Bad;
  const std::uint32_t c = rd32(it);
  if (c != 0) return descend(c, false, path);  // slot i stays: the child left of item i
  if (i > 0) {
    cur.slot = static_cast<std::uint16_t>(i - 1);
    return Walk::Ok;
  }
  return settle_prev(path);
}

const std::uint8_t* TreeReader::current(const std::vector<Level>& path) {
  if (path.empty()) return nullptr;
  const std::uint8_t* p = page(path.back().page);
  if (p == nullptr || path.back().slot >= rd16(p)) return nullptr;
  return item(p, path.back().slot);
}

// ---------------------------------------------------------------- writing

TreeWriter::TreeWriter(NtxFile& file, const Geometry& g, std::uint64_t counter, std::vector<Level>& path,
                       CheckedPages& checked)
    : file_(file), g_(g), reader_(file, g), counter_(counter), path_(path), checked_(checked) {
  checked_.at_counter(counter);
}

std::uint8_t* TreeWriter::wpage(std::uint32_t off) {
  if (reader_.page(off) == nullptr) return nullptr;
  std::uint8_t* p = at(off);
  if (checked_.has(off, CheckedPages::kOffsets)) return p;
  // Inserting uses the spare slots too, so every offset must be one of the
  // page's own item slots, each used once.
  std::bitset<128> used;
  const unsigned base = g_.items_base();
  for (unsigned i = 0; i <= g_.max_items; ++i) {
    const unsigned o = rd16(p + 2 + 2 * i);
    if (o < base || (o - base) % g_.item_size != 0) return nullptr;
    const unsigned slot = (o - base) / g_.item_size;
    if (slot > g_.max_items || used[slot]) return nullptr;
    used[slot] = true;
  }
  checked_.add(off, CheckedPages::kOffsets);
  return p;
}

void TreeWriter::insert_at(std::uint8_t* p, unsigned i, std::uint32_t c, const std::uint8_t* rk) {
  const unsigned n = rd16(p);
  std::uint8_t* offs = p + 2;
  const std::uint16_t spare = rd16(offs + 2 * (n + 1));
  std::memmove(offs + 2 * (i + 1), offs + 2 * i, 2 * (n + 1 - i));
  wr16(offs + 2 * i, spare);
  std::uint8_t* it = p + spare;
  wr32(it, c);
  std::memmove(it + 4, rk, 4u + g_.key_size);
  wr16(p, static_cast<std::uint16_t>(n + 1));
}

void TreeWriter::remove_at(std::uint8_t* p, unsigned i) {
  const unsigned n = rd16(p);
  std::uint8_t* offs = p + 2;
  const std::uint16_t gone = rd16(offs + 2 * i);
  std::memmove(offs + 2 * i, offs + 2 * (i + 1), 2 * (n - i));
  wr16(offs + 2 * n, gone);
  wr16(p, static_cast<std::uint16_t>(n - 1));
}

void TreeWriter::write_page(std::uint8_t* p, const std::uint8_t* items, unsigned n, std::uint32_t rightmost) {
  std::memset(p, 0, kPageSize);
  wr16(p, static_cast<std::uint16_t>(n));
  const unsigned base = g_.items_base();
  for (unsigned i = 0; i <= g_.max_items; ++i) wr16(p + 2 + 2 * i, static_cast<std::uint16_t>(base + i * g_.item_size));
  if (n > 0) std::memcpy(p + base, items, std::size_t{n} * g_.item_size);
  wr32(p + base + n * g_.item_size, rightmost);
}

bool TreeWriter::free_page_ok(std::uint32_t off) {
  if (off == 0 || off % kPageSize != 0) return false;
  if (std::uint64_t{off} + kPageSize > file_.size() && (!file_.refresh() || std::uint64_t{off} + kPageSize > file_.size()))
    return false;
  return true;
}

NtxStatus TreeWriter::ensure_free(unsigned n) {
  if (checked_.free_pages() >= n) return {};
  unsigned have = 0;
  std::uint32_t cur = rd32(hdr() + kOffFree);
  while (have < n && cur != 0) {
    if (!free_page_ok(cur)) return file_.error(NtxCode::Malformed, "free page list broken at " + std::to_string(cur));
    // The last page needed is not read here: alloc_page() reads it when
    // it takes it.
    if (++have < n) cur = rd32(at(cur));
  }
  if (have >= n) {
    checked_.set_free_pages(have);
    return {};
  }
  // Grow in chunks: fewer system calls, and the file keeps its pages together.
  const auto pages_now = static_cast<std::uint32_t>(file_.size() / kPageSize);
  const std::uint32_t add = std::max({n - have, 32u, pages_now / 32});
  if (!file_.refresh()) return file_.sys_error("cannot read its size");
  const auto first = static_cast<std::uint32_t>(file_.size());
  // The new pages come chained in front of the list; a crash before the
  // header store leaves them merely unused.
  const std::uint32_t old_head = rd32(hdr() + kOffFree);
  if (NtxStatus st = file_.grow(add, old_head); !st) return st;
  wr32(hdr() + kOffFree, first);
  checked_.set_free_pages(add + have);
  return {};
}

std::uint32_t TreeWriter::alloc_page() {
  const std::uint32_t off = rd32(hdr() + kOffFree);
  wr32(hdr() + kOffFree, rd32(at(off)));
  if (checked_.free_pages() > 0) checked_.set_free_pages(checked_.free_pages() - 1);
  return off;
}

void TreeWriter::free_page(std::uint32_t off) {
  checked_.remove(off);
  std::uint8_t* p = at(off);
  std::memset(p, 0, kPageSize);
  wr32(p, rd32(hdr() + kOffFree));
  wr32(hdr() + kOffFree, off);
  checked_.set_free_pages(checked_.free_pages() + 1);
}

NtxStatus TreeWriter::reserve_for_insert() {
  unsigned depth = checked_.depth();
  if (depth == 0) {
    std::uint32_t off = rd32(hdr() + kOffRoot);
    while (off != 0) {
      if (++depth > kMaxDepth) return file_.error(NtxCode::Malformed, "child pages form a loop; rebuild the index");
      std::uint8_t* p = wpage(off);
      if (p == nullptr) return broken(off);
      off = child(p, 0);
    }
    checked_.set_depth(depth);
  }
  return ensure_free(depth + 1);
}

void TreeWriter::begin() {
  if (begun_) return;
  file_.store_counter(counter_ + 1);
  begun_ = true;
}

void TreeWriter::finish() {
  if (!begun_) return;
  std::uint8_t* h = hdr();
  wr16(h + kOffVersion, static_cast<std::uint16_t>(rd16(h + kOffVersion) + 1));
  file_.store_counter(counter_ + 2);
  checked_.carry_to(counter_ + 2);
}

NtxStatus TreeWriter::broken(std::uint32_t page) {
  return file_.error(NtxCode::Malformed, "page at " + std::to_string(page) + " is broken; rebuild the index");
}

NtxStatus TreeWriter::descend(const Target& t, bool after_equal, bool* found) {
  path_.clear();
  if (found != nullptr) *found = false;
  std::uint32_t off = rd32(hdr() + kOffRoot);
  // Nothing is written into a page that is not where its keys say: each
  // page on the way must hold its keys in order and within the bounds its
  // parent gives it (held as file offsets: checking a page may remap the
  // file; 0 while there is no bound).
  std::uint32_t lo_at = 0, hi_at = 0;
  const std::size_t ks = g_.key_size;
  for (;;) {
    if (path_.size() >= kMaxDepth || on_path(path_, off))
      return file_.error(NtxCode::Malformed, "child pages form a loop; rebuild the index");
    prefetch_page(file_, off);
    std::uint8_t* p = wpage(off);
    if (p == nullptr) return broken(off);
    const unsigned n = rd16(p);
    // The order inside the page once per counter value; the bounds from
    // the parent on every descent (they depend on the way down).
    if (!checked_.has(off, CheckedPages::kOrder)) {
      for (unsigned i = 1; i < n; ++i)
        if (compare_keys(item(p, i - 1) + 8, item(p, i) + 8, ks) > 0)
          return file_.error(NtxCode::Malformed, "keys out of order at page " + std::to_string(off) + "; rebuild the index");
      checked_.add(off, CheckedPages::kOrder);
    }
    if (n > 0 && lo_at != 0 && compare_keys(at(lo_at), item(p, 0) + 8, ks) > 0)
      return file_.error(NtxCode::Malformed, "keys out of order at page " + std::to_string(off) + "; rebuild the index");
    if (n > 0 && hi_at != 0 && compare_keys(item(p, n - 1) + 8, at(hi_at), ks) > 0)
      return file_.error(NtxCode::Malformed, "keys out of order at page " + std::to_string(off) + "; rebuild the index");
    unsigned lo = 0, hi = n;
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      const int c = reader_.compare(item(p, mid), t);
      if (after_equal ? c <= 0 : c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    path_.push_back({off, static_cast<std::uint16_t>(lo)});
    if (found != nullptr && lo < n && reader_.compare(item(p, lo), t) == 0) {
      *found = true;
      return {};
    }
    const std::uint32_t c = child(p, lo);
    if (c == 0) return {};
    if (lo > 0) lo_at = static_cast<std::uint32_t>(item(p, lo - 1) + 8 - at(0));
    if (lo < n) hi_at = static_cast<std::uint32_t>(item(p, lo) + 8 - at(0));
    off = c;
  }
}

NtxStatus TreeWriter::insert(const std::uint8_t* key, std::uint32_t recno, bool unique) {
  if (unique) {
    const Target t{key, g_.key_size, false, 0};
    const Walk w = reader_.seek(t, false, true, path_);
    if (w == Walk::Bad) return file_.error(NtxCode::Malformed, "broken page on the way to a key; rebuild the index");
    if (w == Walk::Ok) {
      const std::uint8_t* it = reader_.current(path_);
      if (it == nullptr) return file_.error(NtxCode::Malformed, "broken page; rebuild the index");
      if (std::memcmp(it + 8, key, g_.key_size) == 0) return NtxStatus(NtxCode::Duplicate, file_.message("key exists"));
    }
  }

  // Down to the leaf where (key, recno) belongs, after equal items.
  if (NtxStatus st = descend({key, g_.key_size, true, recno}, true, nullptr); !st) return st;

  // Pages a split will take: one per full page from the leaf up, plus a new
  // root when the root splits too. Taken before the first change, so a full
  // disk fails the insert cleanly.
  unsigned need = 0;
  for (std::size_t k = path_.size(); k-- > 0;) {
    if (rd16(at(path_[k].page)) < g_.max_items) break;
    ++need;
  }
  if (need == path_.size()) ++need;
  if (need > 0) {
    if (NtxStatus st = ensure_free(need); !st) return st;
  }
  begin();
  const unsigned isz = g_.item_size;
  std::array<std::uint8_t, 8 + kMaxKeySize> carry;  // child, recno, key
  std::array<std::uint8_t, 2 * kPageSize> scratch;    // a full page plus one item
  wr32(carry.data(), 0);
  wr32(carry.data() + 4, recno);
  std::memcpy(carry.data() + 8, key, g_.key_size);
  std::uint32_t right = 0;  // the page right of the carried item
  for (std::size_t k = path_.size(); k-- > 0;) {
    const std::uint32_t poff = path_[k].page;
    const unsigned i = path_[k].slot;
    std::uint8_t* p = at(poff);
    const unsigned n = rd16(p);
    if (n < g_.max_items) {
      insert_at(p, i, rd32(carry.data()), carry.data() + 4);
      set_child(p, i + 1, right);
      return {};
    }
    // Split the full page: its items and the new one, max + 1 in all.
    const std::uint32_t newoff = alloc_page();
    p = at(poff);
    std::uint8_t* s = scratch.data();
    const unsigned total = n + 1;
    for (unsigned j = 0, d = 0; j < n; ++j, ++d) {
      if (j == i) ++d;
      std::memcpy(s + d * isz, item(p, j), isz);
    }
    std::memcpy(s + i * isz, carry.data(), isz);
    std::uint32_t rightmost = child(p, n);
    if (i < n)
      wr32(s + (i + 1) * isz, right);
    else
      rightmost = right;
    // Appends in key order (rising numbers, record numbers) split the
    // right edge of the tree unevenly, so pages end up full, not half full.
    bool right_edge = i == n;
    for (std::size_t l = 0; right_edge && l < k; ++l) right_edge = path_[l].slot == rd16(at(path_[l].page));
    const unsigned m = right_edge ? total - 2 : total / 2;
    std::memcpy(carry.data(), s + m * isz, isz);
    write_page(p, s, m, rd32(carry.data()));
    write_page(at(newoff), s + (m + 1) * isz, total - m - 1, rightmost);
    wr32(carry.data(), poff);
    right = newoff;
  }
  // The root split: a new root above the two halves.
  const std::uint32_t root = alloc_page();
  write_page(at(root), carry.data(), 1, right);
  wr32(hdr() + kOffRoot, root);
  if (checked_.depth() != 0) checked_.set_depth(checked_.depth() + 1);
  return {};
}

NtxStatus TreeWriter::erase(const std::uint8_t* key, std::uint32_t recno) {
  bool found = false;
  if (NtxStatus st = descend({key, g_.key_size, true, recno}, false, &found); !st) return st;
  if (!found) {
    // A file written elsewhere may keep equal keys out of record order:
    // look through the whole run of equal keys.
    const Target tk{key, g_.key_size, false, 0};
    Walk w = reader_.seek(tk, false, true, path_);
    while (w == Walk::Ok) {
      const std::uint8_t* it = reader_.current(path_);
      if (it == nullptr) return file_.error(NtxCode::Malformed, "broken page; rebuild the index");
      if (std::memcmp(it + 8, key, g_.key_size) != 0) break;
      if (rd32(it + 4) == recno) {
        found = true;
        break;
      }
      w = reader_.next(path_);
    }
    if (w == Walk::Bad) return file_.error(NtxCode::Malformed, "broken page on the way to a key; rebuild the index");
    if (!found) return NtxStatus(NtxCode::NotFound, file_.message("no such key and record"));
    for (const Level& l : path_)
      if (wpage(l.page) == nullptr) return broken(l.page);
  }

  // An item of an inner page is replaced by its predecessor, the last item
  // of the rightmost leaf left of it; the leaf then loses that one.
  const std::size_t target_level = path_.size() - 1;
  const unsigned target_slot = path_.back().slot;
  std::uint32_t c = child(at(path_.back().page), target_slot);
  const bool inner = c != 0;
  while (c != 0) {
    if (path_.size() >= kMaxDepth) return file_.error(NtxCode::Malformed, "child pages form a loop; rebuild the index");
    std::uint8_t* p = wpage(c);
    if (p == nullptr) return broken(c);
    const unsigned n = rd16(p);
    path_.push_back({c, static_cast<std::uint16_t>(n)});
    const std::uint32_t next = child(p, n);
    if (next == 0) {
      if (n == 0) return broken(c);
      path_.back().slot = static_cast<std::uint16_t>(n - 1);
    }
    c = next;
  }
  // Check the siblings a rebalance may touch before changing anything.
  if (path_.size() > 1 && rd16(at(path_.back().page)) <= g_.half) {
    for (std::size_t k = 1; k < path_.size(); ++k) {
      std::uint8_t* pp = at(path_[k - 1].page);
      const unsigned s = path_[k - 1].slot;
      // Both offsets first: checking a page may remap the file.
      const std::uint32_t lsib = s > 0 ? child(pp, s - 1) : 0;
      const std::uint32_t rsib = s < rd16(pp) ? child(pp, s + 1) : 0;
      if (lsib != 0 && wpage(lsib) == nullptr) return broken(lsib);
      if (rsib != 0 && wpage(rsib) == nullptr) return broken(rsib);
    }
  }

  begin();
  const Level leaf = path_.back();
  if (inner) {
    std::uint8_t* src = item(at(leaf.page), leaf.slot);
    std::memcpy(item(at(path_[target_level].page), target_slot) + 4, src + 4, 4u + g_.key_size);
  }
  remove_at(at(leaf.page), leaf.slot);

  // Rebalance upwards while a page holds fewer than half the items.
  for (std::size_t k = path_.size() - 1;; --k) {
    const std::uint32_t x = path_[k].page;
    std::uint8_t* px = at(x);
    if (k == 0) {
      if (rd16(px) == 0 && child(px, 0) != 0) {  // an empty root gives way to its only child
        wr32(hdr() + kOffRoot, child(px, 0));
        free_page(x);
        if (checked_.depth() != 0) checked_.set_depth(checked_.depth() - 1);
      }
      break;
    }
    if (rd16(px) >= g_.half) break;
    std::uint8_t* pp = at(path_[k - 1].page);
    const unsigned s = path_[k - 1].slot;
    const unsigned pn = rd16(pp);
    const std::uint32_t lsib = s > 0 ? child(pp, s - 1) : 0;
    const std::uint32_t rsib = s < pn ? child(pp, s + 1) : 0;
    if (lsib != 0 && rd16(at(lsib)) > g_.half) {
      // Borrow through the parent from the left sibling.
      std::uint8_t* pl = at(lsib);
      const unsigned ln = rd16(pl);
      const std::uint32_t c_last = child(pl, ln - 1);
      insert_at(px, 0, child(pl, ln), item(pp, s - 1) + 4);
      std::memcpy(item(pp, s - 1) + 4, item(pl, ln - 1) + 4, 4u + g_.key_size);
      remove_at(pl, ln - 1);
      set_child(pl, ln - 1, c_last);
      break;
    }
    if (rsib != 0 && rd16(at(rsib)) > g_.half) {
      // Borrow through the parent from the right sibling.
      std::uint8_t* pr = at(rsib);
      const unsigned xn = rd16(px);
      insert_at(px, xn, child(px, xn), item(pp, s) + 4);
      set_child(px, xn + 1, child(pr, 0));
      std::memcpy(item(pp, s) + 4, item(pr, 0) + 4, 4u + g_.key_size);
      remove_at(pr, 0);
      break;
    }
    // Merge with a sibling: left page, separator, right page.
    std::uint32_t a, b;
    unsigned sep;
    if (lsib != 0) {
      a = lsib, b = x, sep = s - 1;
    } else if (rsib != 0) {
      a = x, b = rsib, sep = s;
    } else {
      break;  // an inner page without siblings: nothing to merge with
    }
    std::uint8_t* pa = at(a);
    std::uint8_t* pb = at(b);
    const unsigned an = rd16(pa), bn = rd16(pb);
    if (an + 1 + bn > g_.max_items) break;  // cannot happen in a sound tree
    insert_at(pa, an, child(pa, an), item(pp, sep) + 4);
    for (unsigned j = 0; j < bn; ++j) insert_at(pa, an + 1 + j, child(pb, j), item(pb, j) + 4);
    set_child(pa, an + 1 + bn, child(pb, bn));
    remove_at(pp, sep);
    set_child(pp, sep, a);
    free_page(b);
  }
  return {};
}

}  // namespace pelora::db::ntx

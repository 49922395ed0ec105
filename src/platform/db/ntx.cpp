#include "platform/db/ntx.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/db/file_mode.h"
#include "platform/db/ntx_file.h"
#include "platform/db/ntx_tree.h"

namespace pelora::db {

using ntx::Geometry;
using ntx::rd16;
using ntx::rd32;
using ntx::TreeReader;
using ntx::Walk;

namespace {

// Walks tried without a lock before a cursor waits for the shared one
// (about 18 ms of pauses in all).
constexpr int kOptimisticWalks = 24;

NtxStatus crashed(const NtxFile& f) {
  return f.error(NtxCode::Crashed, "left half-written by a station that stopped during an update; rebuild the index");
}

// Reads and checks the header page. Changing fields (root, free list) are
// checked again whenever they are followed.
NtxStatus parse_header(const NtxFile& f, NtxInfo* info, Geometry* g) {
  const std::uint8_t* h = f.data();
  const std::uint16_t sig = rd16(h + ntx::kOffSignature);
  if ((sig & 0xFF) != ntx::kSignature && (sig & 0xFF) != 3)
    return f.error(NtxCode::Malformed, "not an index file (signature " + std::to_string(sig) + ")");
  g->key_size = rd16(h + ntx::kOffKeySize);
  g->item_size = rd16(h + ntx::kOffItemSize);
  g->max_items = rd16(h + ntx::kOffMaxItems);
  g->half = rd16(h + ntx::kOffHalfPage);
  if (g->key_size == 0 || g->key_size > ntx::kMaxKeySize)
    return f.error(NtxCode::Malformed, "not an index file: key size " + std::to_string(g->key_size) + " out of range");
  if (g->item_size != g->key_size + 8)
    return f.error(NtxCode::Malformed, "not an index file: item size " + std::to_string(g->item_size) + " is not key size + 8");
  if (g->max_items < 2 || 2u + (g->max_items + 1u) * (g->item_size + 2u) > ntx::kPageSize)
    return f.error(NtxCode::Malformed, "not an index file: items per page " + std::to_string(g->max_items) + " do not fit a page");
  if (g->half < 1 || g->half > g->max_items / 2)
    return f.error(NtxCode::Malformed, "not an index file: half page " + std::to_string(g->half) + " out of range");
  const auto* expr = reinterpret_cast<const char*>(h + ntx::kOffKeyExpr);
  const std::size_t len = strnlen(expr, ntx::kKeyExprSize);
  if (len == ntx::kKeyExprSize) return f.error(NtxCode::Malformed, "not an index file: key expression not terminated");
  info->key_expr.assign(expr, len);
  info->key_size = g->key_size;
  info->key_decimals = rd16(h + ntx::kOffDecimals);
  info->unique = h[ntx::kOffUnique] != 0;
  const std::uint32_t root = rd32(h + ntx::kOffRoot);
  if (root == 0 || root % ntx::kPageSize != 0 || root >= f.size())
    return f.error(NtxCode::Malformed, "broken header: root page offset " + std::to_string(root) + " outside the file");
  const std::uint32_t free = rd32(h + ntx::kOffFree);
  if (free % ntx::kPageSize != 0 || free >= f.size())
    return f.error(NtxCode::Malformed, "broken header: free page offset " + std::to_string(free) + " outside the file");
  return {};
}

// Holds a lock of one file for a scope.
class LockGuard {
 public:
  LockGuard(NtxFile& f, bool exclusive) : f_(f), held_(f.lock(exclusive)) {}
  ~LockGuard() {
    if (held_) f_.unlock();
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  bool held() const { return held_; }

 private:
  NtxFile& f_;
  bool held_;
};

}  // namespace

// ---------------------------------------------------------------- NtxIndex

NtxIndex::NtxIndex() = default;
NtxIndex::~NtxIndex() {
  // An update still open here was not completed: leave it marked.
  if (held_) abandon_update();
}

NtxStatus NtxIndex::open(const std::filesystem::path& path, bool read_only, std::unique_ptr<NtxIndex>* out,
                         NtxCover* cover) {
  std::unique_ptr<NtxIndex> ix(new NtxIndex);
  ix->cover_ = cover;
  if (NtxStatus st = ix->load(path, read_only); !st) return st;
  *out = std::move(ix);
  return {};
}

NtxStatus NtxIndex::load(const std::filesystem::path& path, bool read_only) {
  std::unique_ptr<NtxFile> f;
  if (NtxStatus st = NtxFile::open(path, read_only, &f); !st) return st;
  NtxInfo info;
  Geometry g;
  // First without locks (the cover may be held for a while: see TableLocks
  // on the parked write byte): the header read between two equal, even
  // readings of the counter is one no update touched. Anything else (an
  // update running or cut off, a root moved into pages grown after the
  // size was read, not an index at all) is read again under the locks,
  // which alone may call the file broken or half-written.
  bool settled = false;
  if (f->refresh()) {
    const std::uint64_t c = f->counter_acquire();
    if (!(c & 1) && parse_header(*f, &info, &g)) {
      __atomic_thread_fence(__ATOMIC_ACQUIRE);
      settled = f->counter_relaxed() == c;
    }
  }
  if (!settled) {
    // The header first: something else than an index (a table renamed) is
    // not called half-written for what its bytes at the counter happen to
    // be. An update never changes the fields checked there but the root
    // and the free list, and those only ever point into the file.
    // Under the shared locks no update is running, so an odd counter can
    // only be one that was cut off.
    if (cover_ != nullptr && !cover_->lock(false)) return f->sys_error("cannot lock");
    struct CoverGuard {
      NtxCover* c;
      ~CoverGuard() {
        if (c != nullptr) c->unlock(false);
      }
    } cover_guard{cover_};
    LockGuard lock(*f, false);
    if (!lock.held()) return f->sys_error("cannot lock");
    // The file may have grown (root moved to a new page) since it was mapped.
    if (!f->refresh()) return f->sys_error("cannot read its size");
    if (NtxStatus st = parse_header(*f, &info, &g); !st) return st;
    if (f->counter_acquire() & 1) return crashed(*f);
  }
  path_ = path;
  // A new file: nothing of it is known to be well-formed yet.
  checked_ = std::make_unique<ntx::CheckedPages>();
  info_ = std::move(info);
  geom_ = g;
  read_only_ = read_only;
  file_ = std::move(f);
  ++generation_;
  return {};
}

NtxStatus NtxIndex::reopen() {
  // What this open wrote into the old file is part of the new one (the
  // rebuild read the table), so only the new file's state matters now.
  return load(path_, read_only_);
}

NtxStatus NtxIndex::sync() {
  if (!unsynced_) return {};
  if (!file_->sync()) return file_->sys_error("cannot write to disk");
  unsynced_ = false;
  folder_unsynced_ = false;
  return {};
}

void NtxIndex::start_sync() {
  if (unsynced_) file_->start_sync();
}

bool NtxIndex::stale() const { return file_->superseded(); }

bool NtxIndex::path_changed() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return true;
  return st.st_dev != file_->device() || st.st_ino != file_->inode();
}

NtxStatus NtxIndex::check_key(std::string_view key) const {
  if (key.size() == info_.key_size) return {};
  return file_->error(NtxCode::InvalidArgument,
                      "key of " + std::to_string(key.size()) + " bytes, the index has " + std::to_string(info_.key_size));
}

bool NtxIndex::lock_for_update() {
  return cover_ != nullptr ? cover_->lock(true) : file_->lock(true);
}

void NtxIndex::unlock_for_update() {
  if (cover_ != nullptr)
    cover_->unlock(true);
  else
    file_->unlock();
}

bool NtxIndex::lock_for_judgement() const {
  if (cover_ != nullptr && !cover_->lock(false)) return false;
  if (file_->lock(false)) return true;
  if (cover_ != nullptr) cover_->unlock(false);
  return false;
}

void NtxIndex::unlock_for_judgement() const {
  file_->unlock();
  if (cover_ != nullptr) cover_->unlock(false);
}

template <class F>
NtxStatus NtxIndex::update(F&& change) {
  if (held_) return change(*held_);
  if (read_only_) return file_->error(NtxCode::ReadOnly, "opened read-only");
  if (!lock_for_update()) return file_->sys_error("cannot lock");
  struct Unlock {
    NtxIndex& ix;
    ~Unlock() { ix.unlock_for_update(); }
  } unlock{*this};
  const std::uint64_t c = file_->counter_acquire();
  if (c & 1) return crashed(*file_);
  if (file_->superseded()) return file_->error(NtxCode::Stale, "replaced by a rebuild; reopen it");
  ntx::TreeWriter w(*file_, geom_, c, write_path_, *checked_);
  unsynced_ = true;
  NtxStatus st = change(w);
  // The writer fails only before its first change of an item, so the tree
  // is whole here either way.
  w.finish();
  return st;
}

NtxStatus NtxIndex::begin_update() {
  if (held_) return {};
  if (read_only_) return file_->error(NtxCode::ReadOnly, "opened read-only");
  if (!lock_for_update()) return file_->sys_error("cannot lock");
  const std::uint64_t c = file_->counter_acquire();
  NtxStatus st;
  if (c & 1) {
    st = crashed(*file_);
  } else if (file_->superseded()) {
    st = file_->error(NtxCode::Stale, "replaced by a rebuild; reopen it");
  } else {
    auto w = std::make_unique<ntx::TreeWriter>(*file_, geom_, c, write_path_, *checked_);
    st = w->reserve_for_insert();
    if (st) {
      unsynced_ = true;
      w->begin();
      held_ = std::move(w);
      return {};
    }
  }
  unlock_for_update();
  return st;
}

void NtxIndex::end_update() {
  if (!held_) return;
  held_->finish();
  held_.reset();
  unlock_for_update();
}

void NtxIndex::abandon_update() {
  if (!held_) return;
  held_.reset();
  unlock_for_update();
}

NtxStatus NtxIndex::mark_for_rebuild() {
  if (held_) return {};
  if (read_only_) return file_->error(NtxCode::ReadOnly, "opened read-only");
  // Both locks: no writer of either kind is inside an update then.
  if (cover_ != nullptr && !cover_->lock(true)) return file_->sys_error("cannot lock");
  struct CoverGuard {
    NtxCover* c;
    ~CoverGuard() {
      if (c != nullptr) c->unlock(true);
    }
  } cover_guard{cover_};
  LockGuard lock(*file_, true);
  if (!lock.held()) return file_->sys_error("cannot lock");
  const std::uint64_t c = file_->counter_acquire();
  if (!(c & 1)) file_->store_counter(c + 1);
  unsynced_ = true;
  return {};
}

NtxStatus NtxIndex::insert(std::string_view key, std::uint32_t recno) {
  if (NtxStatus st = check_key(key); !st) return st;
  return update([&](ntx::TreeWriter& w) {
    return w.insert(reinterpret_cast<const std::uint8_t*>(key.data()), recno, info_.unique);
  });
}

NtxStatus NtxIndex::erase(std::string_view key, std::uint32_t recno) {
  if (NtxStatus st = check_key(key); !st) return st;
  return update([&](ntx::TreeWriter& w) { return w.erase(reinterpret_cast<const std::uint8_t*>(key.data()), recno); });
}

NtxStatus NtxIndex::replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno) {
  if (NtxStatus st = check_key(old_key); !st) return st;
  if (NtxStatus st = check_key(new_key); !st) return st;
  if (old_key == new_key) return {};
  return update([&](ntx::TreeWriter& w) {
    NtxStatus gone = w.erase(reinterpret_cast<const std::uint8_t*>(old_key.data()), recno);
    if (!gone && gone.code() != NtxCode::NotFound) return gone;
    NtxStatus added = w.insert(reinterpret_cast<const std::uint8_t*>(new_key.data()), recno, info_.unique);
    return added ? gone : added;
  });
}

NtxStatus NtxIndex::count(std::uint64_t* n) const {
  if (!lock_for_judgement()) return file_->sys_error("cannot lock");
  struct Unlock {
    const NtxIndex& ix;
    ~Unlock() { ix.unlock_for_judgement(); }
  } unlock{*this};
  if (file_->counter_acquire() & 1) return crashed(*file_);
  TreeReader r(*file_, geom_);
  // Depth-first over the pages, summing their item counts.
  struct Frame {
    std::uint32_t page;
    unsigned slot;
  };
  std::vector<Frame> stack{{r.root(), 0}};
  std::uint64_t total = 0;
  std::uint64_t pages = 0;
  const std::uint64_t max_pages = file_->size() / ntx::kPageSize;
  if (r.page(r.root()) == nullptr) return file_->error(NtxCode::Malformed, "root page broken");
  total += rd16(r.page(r.root()));
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::uint8_t* p = r.page(f.page);
    if (p == nullptr) return file_->error(NtxCode::Malformed, "page at " + std::to_string(f.page) + " broken");
    if (f.slot > rd16(p)) {
      stack.pop_back();
      continue;
    }
    const std::uint8_t* it = r.item(p, f.slot++);
    if (it == nullptr) return file_->error(NtxCode::Malformed, "page at " + std::to_string(f.page) + " broken");
    const std::uint32_t c = rd32(it);
    if (c == 0) continue;
    if (stack.size() >= ntx::kMaxDepth || ++pages > max_pages)
      return file_->error(NtxCode::Malformed, "child pages form a loop");
    const std::uint8_t* cp = r.page(c);
    if (cp == nullptr) return file_->error(NtxCode::Malformed, "child page offset " + std::to_string(c) + " invalid");
    total += rd16(cp);
    stack.push_back({c, 0});
  }
  *n = total;
  return {};
}

NtxStatus NtxIndex::verify(std::uint64_t* n) const {
  if (!lock_for_judgement()) return file_->sys_error("cannot lock");
  struct Unlock {
    const NtxIndex& ix;
    ~Unlock() { ix.unlock_for_judgement(); }
  } unlock{*this};
  if (file_->counter_acquire() & 1) return crashed(*file_);
  TreeReader r(*file_, geom_);
  const std::uint64_t page_count = file_->size() / ntx::kPageSize;
  std::vector<bool> seen(page_count);
  auto bad = [&](std::uint32_t page, const std::string& what) {
    return file_->error(NtxCode::Malformed, "page at " + std::to_string(page) + ": " + what);
  };
  // Reaches a page for the first time and checks its layout.
  auto enter = [&](std::uint32_t page, std::uint32_t parent) -> NtxStatus {
    if (page == 0 || page % ntx::kPageSize != 0 || page / ntx::kPageSize >= page_count)
      return bad(parent, "child page offset " + std::to_string(page) + " invalid");
    if (seen[page / ntx::kPageSize]) return bad(page, "reached twice");
    seen[page / ntx::kPageSize] = true;
    const std::uint8_t* p = r.page(page);
    if (p == nullptr) return bad(page, "holds more items than a page can");
    const unsigned cnt = rd16(p);
    std::vector<bool> slot_used(geom_.max_items + 1u);
    bool leaf = true;
    for (unsigned i = 0; i <= cnt; ++i) {
      const std::uint8_t* it = r.item(p, i);
      if (it == nullptr) return bad(page, "item " + std::to_string(i) + " runs outside the page");
      const unsigned o = static_cast<unsigned>(it - p);
      if ((o - geom_.items_base()) % geom_.item_size == 0) {
        const unsigned slot = (o - geom_.items_base()) / geom_.item_size;
        if (slot_used[slot]) return bad(page, "two items share one place");
        slot_used[slot] = true;
      }
      const bool has_child = rd32(it) != 0;
      if (i == 0) leaf = !has_child;
      if (has_child == leaf) return bad(page, "mixes leaf and inner items");
    }
    if (cnt == 0 && page != r.root()) return bad(page, "empty page inside the tree");
    return {};
  };
  struct Frame {
    std::uint32_t page;
    unsigned slot;
  };
  const std::uint32_t root = r.root();
  if (NtxStatus st = enter(root, 0); !st) return st;
  std::vector<Frame> stack{{root, 0}};
  std::string prev;
  bool have_prev = false;
  std::uint64_t total = 0;
  std::size_t leaf_depth = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::uint8_t* p = r.page(f.page);
    const unsigned cnt = rd16(p);
    if (f.slot > cnt) {
      stack.pop_back();
      if (!stack.empty()) {
        // Back in the parent: its item after the child just finished.
        Frame& up = stack.back();
        const std::uint8_t* pp = r.page(up.page);
        if (up.slot - 1 < rd16(pp)) {
          const std::uint8_t* it = r.item(pp, up.slot - 1);
          std::string_view k(reinterpret_cast<const char*>(it + 8), geom_.key_size);
          if (have_prev && k < std::string_view(prev)) return bad(up.page, "keys out of order");
          prev.assign(k);
          have_prev = true;
          ++total;
        }
      }
      continue;
    }
    const unsigned i = f.slot++;
    const std::uint8_t* it = r.item(p, i);
    const std::uint32_t c = rd32(it);
    if (c != 0) {
      if (stack.size() >= ntx::kMaxDepth) return bad(f.page, "tree too deep");
      const std::uint32_t parent = f.page;
      if (NtxStatus st = enter(c, parent); !st) return st;
      stack.push_back({c, 0});
      continue;
    }
    // A leaf: its items in order.
    if (leaf_depth == 0) leaf_depth = stack.size();
    if (stack.size() != leaf_depth) return bad(f.page, "leaves at different depths");
    if (i < cnt) {
      std::string_view k(reinterpret_cast<const char*>(it + 8), geom_.key_size);
      if (have_prev && k < std::string_view(prev)) return bad(f.page, "keys out of order");
      prev.assign(k);
      have_prev = true;
      ++total;
    }
  }
  if (n != nullptr) *n = total;
  return {};
}

// ---------------------------------------------------------------- NtxCursor

NtxCursor::NtxCursor(const NtxIndex& index) : index_(&index) {}

NtxStatus NtxCursor::seek(std::string_view prefix) { return run(Move::Seek, prefix, 0); }
NtxStatus NtxCursor::seek(std::string_view key, std::uint32_t recno) { return run(Move::SeekExact, key, recno); }
NtxStatus NtxCursor::first() { return run(Move::First, {}, 0); }
NtxStatus NtxCursor::last() { return run(Move::Last, {}, 0); }
NtxStatus NtxCursor::next() { return run(Move::Next, {}, 0); }
NtxStatus NtxCursor::prev() { return run(Move::Prev, {}, 0); }

NtxStatus NtxCursor::run(Move move, std::string_view key, std::uint32_t recno) {
  NtxFile& f = *index_->file_;
  if (move == Move::SeekExact && key.size() != index_->info_.key_size)
    return f.error(NtxCode::InvalidArgument, "key of " + std::to_string(key.size()) + " bytes, the index has " +
                                                 std::to_string(index_->info_.key_size));
  for (int attempt = 0;; ++attempt) {
    // First without a lock, trusting the change counter; if a writer keeps
    // interfering, wait for it under the shared lock. An update takes
    // microseconds, but the lock may be held far longer (a station under
    // the file lock keeps it between its commits), so the walk is tried
    // again without it for a while, with growing pauses, before that.
    const bool locked = attempt >= kOptimisticWalks;
    if (attempt >= 2 && !locked) ::usleep(static_cast<useconds_t>(std::min(1000, 25 << std::min(attempt - 2, 6))));
    if (locked && !index_->lock_for_judgement()) return f.sys_error("cannot lock");
    const std::uint64_t c1 = f.counter_acquire();
    if (c1 & 1) {
      if (locked) {
        index_->unlock_for_judgement();
        return crashed(f);
      }
      continue;
    }
    tmp_ = cur_;
    const bool refind = positioned_ && (c1 != counter_ || generation_ != index_->generation_);
    NtxStatus st = step(move, key, recno, refind, &tmp_);
    if (locked) {
      index_->unlock_for_judgement();
    } else {
      __atomic_thread_fence(__ATOMIC_ACQUIRE);
      if (f.counter_relaxed() != c1) continue;
    }
    if (!st) return st;
    std::swap(cur_, tmp_);
    counter_ = c1;
    generation_ = index_->generation_;
    positioned_ = true;
    return {};
  }
}

NtxStatus NtxCursor::step(Move move, std::string_view key, std::uint32_t recno, bool refind, State* s) const {
  NtxFile& f = *index_->file_;
  TreeReader r(f, index_->geom_);
  const std::uint16_t ks = index_->info_.key_size;
  // An empty view may carry a null pointer; memcmp wants a real one.
  const auto* kp = reinterpret_cast<const std::uint8_t*>(key.empty() ? "" : key.data());
  s->found = false;
  s->bof = false;
  Walk w = Walk::End;

  // Where the current item is, or the next greater one if it has gone.
  auto refind_current = [&]() {
    const ntx::Target t{reinterpret_cast<const std::uint8_t*>(s->key.data()), ks, true, s->recno};
    return r.seek(t, false, true, s->path);
  };
  auto at_current = [&]() {
    const std::uint8_t* it = r.current(s->path);
    return it != nullptr && rd32(it + 4) == s->recno && std::memcmp(it + 8, s->key.data(), ks) == 0;
  };

  // Not placed yet, or placed in a file with other keys (reopened after a
  // rebuild with another key size): start from the end of the order.
  if ((move == Move::Next || move == Move::Prev) && (!positioned_ || (!s->eof && s->key.size() != ks)))
    move = move == Move::Next ? Move::First : Move::Last;
  if (move == Move::Prev && s->eof) move = Move::Last;

  switch (move) {
    case Move::Seek: {
      const ntx::Target t{kp, std::min<std::size_t>(key.size(), ks), false, 0};
      w = r.seek(t, false, true, s->path);
      break;
    }
    case Move::SeekExact: {
      const ntx::Target t{kp, ks, true, recno};
      w = r.seek(t, false, true, s->path);
      break;
    }
    case Move::First:
    case Move::Last:
      s->path.clear();
      w = r.descend(r.root(), move == Move::First, s->path);
      if (w == Walk::End) s->bof = true;  // empty
      break;
    case Move::Next:
      if (s->eof) return {};
      if (refind) {
        w = refind_current();
        if (w == Walk::Ok && at_current()) w = r.next(s->path);
      } else {
        w = r.next(s->path);
      }
      break;
    case Move::Prev:
      if (refind) {
        w = refind_current();
        if (w == Walk::End) {  // everything left is smaller: the last item comes before
          s->path.clear();
          w = r.descend(r.root(), false, s->path);
          break;
        }
        if (w == Walk::Bad) break;
      }
      w = r.prev(s->path);
      if (w == Walk::End) {
        // Before the first item: BOF, resting on the first item.
        s->path.clear();
        w = r.descend(r.root(), true, s->path);
        s->bof = true;
      }
      break;
  }
  if (w == Walk::Bad) return f.error(NtxCode::Malformed, "broken page; rebuild the index");
  if (w == Walk::End) {
    s->eof = true;
    s->path.clear();
    return {};
  }
  const std::uint8_t* it = r.current(s->path);
  if (it == nullptr) return f.error(NtxCode::Malformed, "broken page; rebuild the index");
  // A step that goes against the order (swapped keys, a page reached
  // twice through two parents) is a damaged tree.
  if ((move == Move::Next || move == Move::Prev) && !s->eof && s->key.size() == ks) {
    const int c = std::memcmp(it + 8, s->key.data(), ks);
    if (move == Move::Next ? c < 0 : (c > 0 && !s->bof))
      return f.error(NtxCode::Malformed, "keys out of order; rebuild the index");
  }
  s->eof = false;
  s->recno = rd32(it + 4);
  s->key.assign(reinterpret_cast<const char*>(it + 8), ks);
  if (move == Move::Seek) {
    const std::size_t len = std::min<std::size_t>(key.size(), ks);
    s->found = std::memcmp(it + 8, kp, len) == 0;
  } else if (move == Move::SeekExact) {
    s->found = s->recno == recno && std::memcmp(it + 8, kp, ks) == 0;
  }
  return {};
}

// ---------------------------------------------------------------- NtxBuilder

NtxBuilder::NtxBuilder(NtxInfo info) : info_(std::move(info)) {}

namespace {

// A builder's buffers are large and each is filled once, front to back.
// On huge pages that costs a fault per 2 MB instead of one per 4 KB page,
// which on a virtual machine is most of what filling them costs. Only
// advice: the part of [p, p + n) that covers whole huge pages.
void prefer_huge_pages(const void* p, std::size_t n) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1), to = (at + n) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

template <class V>
void reserve_huge(V& v, std::size_t n) {
  v.reserve(n);
  prefer_huge_pages(v.data(), v.capacity() * sizeof(*v.data()));
}

}  // namespace

void NtxBuilder::reserve(std::size_t items) {
  reserve_huge(keys_, items * info_.key_size);
  reserve_huge(recnos_, items);
}

void NtxBuilder::add(std::string_view key, std::uint32_t recno) {
  if (key.size() != info_.key_size) {
    bad_key_ = true;
    return;
  }
  keys_.append(key);
  recnos_.push_back(recno);
}

namespace {

// The first eight bytes of a key (zeros past its end) as a number that
// orders like the bytes do.
std::uint64_t key_head(const char* key, std::size_t ks) {
  unsigned char b[8] = {};
  std::memcpy(b, key, std::min<std::size_t>(ks, 8));
  std::uint64_t h = 0;
  for (unsigned char c : b) h = (h << 8) | c;
  return h;
}

// The item numbers (positions in add() order) sorted by (key, recno). Most
// comparisons are settled by the keys' first sixteen bytes held as two
// numbers beside the record number, so the sort walks one compact array
// instead of following every comparison into the key store; only items
// whose sixteen bytes are equal compare the rest of their keys. Sixteen,
// as keys that start with a date or a short code share their first eight
// bytes by the hundred.
std::vector<std::uint32_t> sorted_items(const char* keys, std::size_t ks, const std::vector<std::uint32_t>& recnos) {
  struct Item {
    std::uint64_t head, head2;
    std::uint32_t recno;
    std::uint32_t at;
  };
  const std::size_t n = recnos.size();
  std::vector<Item> items;
  reserve_huge(items, n);
  for (std::size_t i = 0; i < n; ++i) {
    const char* key = keys + i * ks;
    items.push_back({key_head(key, ks), ks > 8 ? key_head(key + 8, ks - 8) : 0, recnos[i],
                     static_cast<std::uint32_t>(i)});
  }
  const std::size_t tail = ks > 16 ? ks - 16 : 0;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.head2 != b.head2) return a.head2 < b.head2;
    if (tail != 0) {
      const int c = std::memcmp(keys + std::size_t{a.at} * ks + 16, keys + std::size_t{b.at} * ks + 16, tail);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  });
  std::vector<std::uint32_t> order;
  reserve_huge(order, n);
  for (const Item& it : items) order.push_back(it.at);
  return order;
}

// Marks the file at `path` (the one about to be replaced) as superseded
// once `swap` has run, under its exclusive lock so that no update of it is
// in progress. Files that do not look like an index are just replaced.
bool swap_and_mark(const std::filesystem::path& path, const std::function<bool()>& swap);

// The change counter a file written held back starts with: odd, as a file
// left in the middle of an update.
constexpr std::uint64_t kHeldBackCounter = 1;

}  // namespace

NtxStatus NtxBuilder::finish(const std::filesystem::path& path, std::unique_ptr<NtxIndex>* out,
                             NtxCover* cover) {
  std::unique_ptr<NtxPending> pending;
  if (NtxStatus st = write_beside(path, false, &pending); !st) return st;
  if (NtxStatus st = pending->replace(); !st) return st;
  pending.reset();
  if (out != nullptr) return NtxIndex::open(path, false, out, cover);
  return {};
}

NtxStatus NtxBuilder::write_beside(const std::filesystem::path& path, bool held_back,
                                   std::unique_ptr<NtxPending>* out) {
  const std::string name = path.string();
  auto fail = [&](NtxCode code, const std::string& what) { return NtxStatus(code, "index file " + name + ": " + what); };
  const std::uint16_t ks = info_.key_size;
  if (ks == 0 || ks > ntx::kMaxKeySize) return fail(NtxCode::InvalidArgument, "key size " + std::to_string(ks) + " out of range");
  if (info_.key_expr.size() >= ntx::kKeyExprSize || info_.key_expr.find('\0') != std::string::npos)
    return fail(NtxCode::InvalidArgument, "key expression too long");
  if (bad_key_) return fail(NtxCode::InvalidArgument, "a key of the wrong size was added");
  const Geometry g = Geometry::for_key(ks);

  // Sort (key, recno): keys compared as unsigned bytes.
  const char* keys = keys_.data();
  std::vector<std::uint32_t> order = sorted_items(keys, ks, recnos_);
  if (info_.unique) {
    auto same = [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(keys + std::size_t{a} * ks, keys + std::size_t{b} * ks, ks) == 0;
    };
    order.erase(std::unique(order.begin(), order.end(), same), order.end());
  }

  // Bottom-up: each level is cut into pages of nearly equal size, the item
  // between two pages going up into the level above, until one page holds
  // a level: the root.
  const std::size_t page_estimate = order.size() / g.max_items * 2 + 2;
  std::vector<std::uint8_t> buf;
  reserve_huge(buf, (page_estimate + 1) * ntx::kPageSize);
  buf.resize(ntx::kPageSize);
  auto write_page = [&](const std::uint32_t* items, const std::uint32_t* children, std::size_t n) -> std::uint32_t {
    const std::size_t off = buf.size();
    buf.resize(off + ntx::kPageSize);
    std::uint8_t* p = buf.data() + off;
    ntx::wr16(p, static_cast<std::uint16_t>(n));
    const unsigned base = g.items_base();
    for (unsigned i = 0; i <= g.max_items; ++i)
      ntx::wr16(p + 2 + 2 * i, static_cast<std::uint16_t>(base + i * g.item_size));
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* it = p + base + i * g.item_size;
      ntx::wr32(it, children != nullptr ? children[i] : 0);
      ntx::wr32(it + 4, recnos_[items[i]]);
      std::memcpy(it + 8, keys + std::size_t{items[i]} * ks, ks);
    }
    ntx::wr32(p + base + n * g.item_size, children != nullptr ? children[n] : 0);
    return static_cast<std::uint32_t>(off);
  };
  std::vector<std::uint32_t> items = std::move(order);
  std::vector<std::uint32_t> children;  // empty on the leaf level
  std::vector<std::uint32_t> up_items, up_children;
  std::uint32_t root;
  for (;;) {
    const std::size_t n = items.size();
    const std::uint32_t* ch = children.empty() ? nullptr : children.data();
    if (n <= g.max_items) {
      root = write_page(items.data(), ch, n);
      break;
    }
    const std::size_t k = (n + 1 + g.max_items) / (g.max_items + 1u);  // pages on this level
    const std::size_t base = (n + 1 - k) / k, extra = (n + 1 - k) % k;
    up_items.clear();
    up_children.clear();
    std::size_t pos = 0;
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t s = base + (j < extra ? 1 : 0);
      up_children.push_back(write_page(items.data() + pos, ch != nullptr ? ch + pos : nullptr, s));
      if (j + 1 < k) up_items.push_back(items[pos + s]);
      pos += s + 1;
    }
    std::swap(items, up_items);
    std::swap(children, up_children);
  }
  if (buf.size() > (std::uint64_t{1} << 32)) return fail(NtxCode::IoError, "too many keys for one index file");

  std::uint8_t* h = buf.data();
  ntx::wr16(h + ntx::kOffSignature, ntx::kSignature);
  ntx::wr32(h + ntx::kOffRoot, root);
  ntx::wr32(h + ntx::kOffFree, 0);
  ntx::wr16(h + ntx::kOffItemSize, g.item_size);
  ntx::wr16(h + ntx::kOffKeySize, g.key_size);
  ntx::wr16(h + ntx::kOffDecimals, info_.key_decimals);
  ntx::wr16(h + ntx::kOffMaxItems, g.max_items);
  ntx::wr16(h + ntx::kOffHalfPage, g.half);
  std::memcpy(h + ntx::kOffKeyExpr, info_.key_expr.data(), info_.key_expr.size());
  h[ntx::kOffUnique] = info_.unique ? 1 : 0;
  // Half-written until settled: a stop before then has it rebuilt.
  if (held_back) std::memcpy(h + ntx::kOffCounter, &kHeldBackCounter, sizeof kHeldBackCounter);

  // Into a temporary file next to the target, then renamed over it. The
  // file is marked as being written until it has the target's name (see
  // file_mode.h); what a stopped rebuild left there goes first.
  remove_leftovers(path);
  std::filesystem::path tmp_path;
  const int fd = create_marked_temp(path, &tmp_path);
  if (fd < 0) return fail(NtxCode::IoError, std::string("cannot create a temporary file: ") + std::strerror(errno));
  const std::string tmp = tmp_path.string();
  // A second descriptor of the same open keeps the mark while the first is
  // closed, whose close reports a failed write.
  const int mark = ::dup(fd);
  auto drop = [&](const std::string& what) {
    const int e = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    if (mark >= 0) ::close(mark);
    return fail(NtxCode::IoError, what + ": " + std::strerror(e));
  };
  if (mark < 0) return drop("cannot keep the temporary file marked");
  if (!keep_mode_and_group(fd, path)) return drop("cannot set permissions");
  std::size_t done = 0;
  while (done < buf.size()) {
    const ssize_t w = ::write(fd, buf.data() + done, buf.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return drop("cannot write");
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    ::close(mark);
    return fail(NtxCode::IoError, std::string("cannot write: ") + std::strerror(e));
  }
  out->reset(new NtxPending(path, tmp_path, mark));
  return {};
}

// ---- NtxPending ------------------------------------------------------------

NtxPending::NtxPending(std::filesystem::path target, std::filesystem::path tmp, int mark)
    : target_(std::move(target)), tmp_(std::move(tmp)), mark_(mark) {}

NtxPending::~NtxPending() {
  // Never placed, or put back: the new file goes; placed by a swap and not
  // settled: the old file, kept under the temporary name, goes.
  if (!placed_ || swapped_) ::unlink(tmp_.c_str());
  if (mark_ >= 0) ::close(mark_);
}

NtxStatus NtxPending::fail(const std::string& what, int err) const {
  return NtxStatus(NtxCode::IoError, "index file " + target_.string() + ": " + what + ": " + std::strerror(err));
}

NtxStatus NtxPending::replace() {
  int rename_errno = 0;
  swap_and_mark(target_, [&] {
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) {
      rename_errno = errno;
      return false;
    }
    return true;
  });
  if (rename_errno != 0) return fail("cannot replace", rename_errno);
  placed_ = true;
  return {};
}

NtxStatus NtxPending::place() {
  if (::renameat2(AT_FDCWD, tmp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    placed_ = swapped_ = true;
    return {};
  }
  // No old file to keep, or a file system that cannot swap two names.
  return replace();
}

bool NtxPending::put_back() {
  if (!placed_ || !swapped_) return false;
  if (::renameat2(AT_FDCWD, tmp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) return false;
  placed_ = swapped_ = false;
  return true;
}

NtxStatus NtxPending::settle() {
  std::unique_ptr<NtxFile> f;
  if (NtxStatus st = NtxFile::open(target_, false, &f); !st) return st;
  if (!f->lock(true)) return f->sys_error("cannot lock");
  const std::uint64_t c = f->counter_acquire();
  if (c & 1) f->store_counter(c + 1);
  f->unlock();
  if (swapped_) {
    // The old file, superseded for any open that still holds it, goes.
    swap_and_mark(tmp_, [] { return true; });
    ::unlink(tmp_.c_str());
    swapped_ = false;
  }
  return {};
}

namespace {

bool swap_and_mark(const std::filesystem::path& path, const std::function<bool()>& swap) {
  std::unique_ptr<NtxFile> old;
  if (!NtxFile::open(path, false, &old)) return swap();
  if (!old->lock(true)) return swap();
  const bool swapped = swap();
  if (swapped) {
    // Bump the counter around the mark too, so cursors re-read.
    const std::uint64_t c = old->counter_acquire();
    old->wdata()[ntx::kOffSuperseded] = 1;
    if (!(c & 1)) old->store_counter(c + 2);
  }
  old->unlock();
  return swapped;
}

}  // namespace

}  // namespace pelora::db

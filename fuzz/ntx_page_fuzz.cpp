// Feeds broken index files to the NTX code: open, walk both ways, seek,
// count, verify, then insert and erase on whatever opened. Nothing may
// crash, read outside the file or hang; statuses are all fine.
//
// The first input byte picks how the rest becomes a file:
//   0: the bytes are the file;
//   1: a sound header is made up, the bytes are the key pages;
//   2: a sound index is built from keys drawn from the bytes, then damaged
//      at places the bytes give (deep paths through real trees).
//
// The index sources are compiled in here so that they carry the fuzzer's
// coverage and address checks (the libraries are built without them).

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/ntx.h"
#include "platform/db/ntx_format.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora::db;

// Reads the input front to back; zeros once used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(end_ - p_));
    p_ = end_;
    return s;
  }
  bool empty() const { return p_ >= end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

fs::path& scratch_dir() {
  static fs::path dir;
  return dir;
}

// A directory of its own for the run, removed when the fuzzer exits.
const fs::path& scratch() {
  fs::path& dir = scratch_dir();
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "pelora-ntx-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch_dir(), ec);
    });
  }
  return dir;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string header(std::uint16_t key_size, std::uint32_t root, std::uint32_t free) {
  const auto g = ntx::Geometry::for_key(key_size);
  std::string h(ntx::kPageSize, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(h.data());
  ntx::wr16(p + ntx::kOffSignature, ntx::kSignature);
  ntx::wr32(p + ntx::kOffRoot, root);
  ntx::wr32(p + ntx::kOffFree, free);
  ntx::wr16(p + ntx::kOffItemSize, g.item_size);
  ntx::wr16(p + ntx::kOffKeySize, g.key_size);
  ntx::wr16(p + ntx::kOffMaxItems, g.max_items);
  ntx::wr16(p + ntx::kOffHalfPage, g.half);
  p[ntx::kOffKeyExpr] = 'K';
  return h;
}

void exercise(Input& in, const fs::path& path) {
  std::unique_ptr<NtxIndex> ix;
  if (!NtxIndex::open(path, false, &ix)) return;
  const std::size_t ks = ix->info().key_size;
  std::vector<std::pair<std::string, std::uint32_t>> seen;  // items met on the walk, to erase later
  {
    NtxCursor c(*ix);
    NtxStatus st = c.first();
    for (int i = 0; st && !c.eof() && i < 3000; ++i) {
      if (i % 7 == 0 && seen.size() < 64) seen.emplace_back(std::string(c.key()), c.recno());
      st = c.next();
    }
    st = c.last();
    for (int i = 0; st && !c.eof() && !c.bof() && i < 300; ++i) st = c.prev();
    std::string prefix(in.byte() % (ks + 2), 'A');
    for (char& ch : prefix) ch = static_cast<char>(in.byte());
    (void)c.seek(prefix);
    (void)c.next();
    (void)c.prev();
    std::string key(ks, 'K');
    (void)c.seek(key, in.u16());
  }
  std::uint64_t n;
  (void)ix->count(&n);
  (void)ix->verify(&n);
  for (int i = 0, m = in.byte() % 40; i < m; ++i) {
    const std::uint8_t op = in.byte();
    if (op % 3 == 0 && !seen.empty()) {  // erase or change a real item: merges and borrows
      const auto& [key, recno] = seen[in.byte() % seen.size()];
      if (op & 8)
        (void)ix->erase(key, recno);
      else
        (void)ix->replace(key, std::string(ks, static_cast<char>(in.byte())), recno);
      continue;
    }
    std::string key(ks, ' ');
    key[0] = static_cast<char>(in.byte());
    key[ks - 1] = static_cast<char>(in.byte());
    const std::uint32_t recno = in.u16();
    if (op & 1)
      (void)ix->erase(key, recno);
    else
      (void)ix->insert(key, recno);
  }
  (void)ix->verify(&n);
  NtxCursor c(*ix);
  NtxStatus st = c.first();
  for (int i = 0; st && !c.eof() && i < 3000; ++i) st = c.next();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const fs::path path = scratch() / "F.NTX";
  std::error_code ec;
  fs::remove(path, ec);
  switch (in.byte() % 3) {
    case 0:
      write_file(path, in.rest());
      break;
    case 1: {
      const auto key_size = static_cast<std::uint16_t>(1 + in.byte() % 64);
      std::string pages = in.rest();
      pages.resize((pages.size() / ntx::kPageSize + 1) * ntx::kPageSize, '\0');
      const auto count = static_cast<std::uint32_t>(pages.size() / ntx::kPageSize);
      const std::uint32_t root = ntx::kPageSize * (1 + (size % count));
      write_file(path, header(key_size, root, 0) + pages);
      break;
    }
    default: {
      NtxInfo info;
      info.key_expr = "K";
      info.key_size = static_cast<std::uint16_t>(1 + in.byte() % 24);
      NtxBuilder b(info);
      const unsigned n = in.u16() % 3000;
      std::uint32_t x = in.u16() | 1u;
      for (unsigned r = 1; r <= n; ++r) {
        std::string key(info.key_size, ' ');
        for (char& ch : key) {
          x = x * 1103515245u + 12345u;
          ch = static_cast<char>('A' + (x >> 16) % 4);
        }
        b.add(key, r);
      }
      if (!b.finish(path)) return 0;
      // Damage: (offset, byte) pairs.
      const auto file_size = fs::file_size(path);
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      for (int i = 0, m = 1 + in.byte() % 8; i < m && !in.empty(); ++i) {
        const std::uint32_t off = (static_cast<std::uint32_t>(in.u16()) << 8 | in.byte()) % file_size;
        const char v = static_cast<char>(in.byte());
        f.seekp(off);
        f.write(&v, 1);
      }
      break;
    }
  }
  exercise(in, path);
  return 0;
}

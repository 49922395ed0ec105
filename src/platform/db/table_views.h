#pragma once
// TableViews: the read views of table files one station closed, kept for
// its next open of the same file.
//
// The main menu closes every table between two entries, so without this
// every entry into a screen would read its table through a fresh mapping,
// and the first pass over a fresh mapping costs several times the pass
// itself (the kernel builds the page tables as it goes; dearest on virtual
// machines). A kept view is only address space and page tables: its pages
// are the shared page cache, so what other stations wrote meanwhile is
// what the next open reads.
//
// A kept view is never read while kept. The open that takes it back limits
// it to the records the header counts then (the file may have been cut in
// place by another station's exclusive open meanwhile), so it never reads
// past the end of the file. A view is mapped through a description of its
// own that holds no locks: keeping it must not keep any of the table's
// locks alive after the close.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pelora::db {

class TableViews {
 public:
  // How many closed tables' views a station keeps; the one closed longest
  // ago goes first.
  static constexpr std::size_t kKept = 8;

  struct View {
    std::filesystem::path path;      // the name it was opened by
    std::uint64_t dev = 0, ino = 0;  // the file it maps
    char* base = nullptr;
    std::uint64_t reserved = 0;  // bytes of address space at base
    std::uint64_t mapped = 0;    // bytes of the file readable at base
  };

  TableViews() = default;
  ~TableViews();
  TableViews(const TableViews&) = delete;
  TableViews& operator=(const TableViews&) = delete;

  // Hands over the kept view of the file `path` names now (dev, ino), if
  // there is one. A view kept under that path of another file (replaced
  // since, e.g. by a pack) is unmapped: it would keep the old file's blocks
  // from being freed.
  std::optional<View> take(const std::filesystem::path& path, std::uint64_t dev,
                           std::uint64_t ino);
  // Keeps a view given up by a close.
  void keep(View v);

  std::size_t size() const { return kept_.size(); }

 private:
  static void unmap(const View& v);
  std::vector<View> kept_;  // oldest first
};

}  // namespace pelora::db

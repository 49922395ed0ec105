#pragma once
// A disk that refuses a station's writes while the station goes on
// running: the counterpart of the kill switch (kill_points.h) for a
// station that lives through its failed write. From the n-th write of
// this process into a file under `folder` on, every write under it fails
// as on a full disk (ENOSPC), until the disk is given room again. The
// table store meets the refusal where it really writes, and reports it as
// it reports a full disk, naming the file ("BAR_2026.DBF: cannot write:
// No space left on device").
//
//   for (int n = 1;; ++n) {
//     ...a fresh office...
//     pelora::testing::RefusedWrites disk(data_dir, n);
//     ...the posting, at a station that runs on...
//     const bool cut = disk.refused();
//     ...what a second station can do while the disk is full...
//     disk.give_room();
//     ...what the next station finds...
//     if (!cut) break;  // the posting made fewer than n writes: all walked
//   }
//
// Counted and refused are the writes through pwrite(), which is how the
// tables, their indexes and the journal are written; anything else a
// process writes passes untouched. One switch at a time per process.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace pelora::testing {

class RefusedWrites {
 public:
  // Counts the writes into files under `folder` from now on (with `file`,
  // only those into files of that name, "BCHX_1.DBF"); the n-th of them
  // and every write under `folder` after it is refused.
  RefusedWrites(const std::filesystem::path& folder, int n, std::string file = {});
  // Gives room (as give_room()).
  ~RefusedWrites();
  RefusedWrites(const RefusedWrites&) = delete;
  RefusedWrites& operator=(const RefusedWrites&) = delete;

  // Whether the n-th write came (and was refused).
  bool refused() const;
  // The writes counted so far.
  int counted() const;
  // Writes go through again; nothing more is counted.
  void give_room();
};

// Walks the writes of a posting: for n = 1, 2, ... `setup` makes a fresh
// office and returns the folder whose writes count, `posting` runs with the
// n-th write under it refused (and every later one), and `check` looks at
// what is left, the disk still full, and gives room when it is done with
// that (`disk.give_room()`). The walk ends with the first run that made
// fewer than n writes; returns the number of writes walked. Fails the test
// when the runs do not come to an end within `limit` writes.
int refuse_at_each_write(const std::function<std::filesystem::path(int n)>& setup,
                         const std::function<void()>& posting,
                         const std::function<void(int n, RefusedWrites& disk)>& check, int limit = 400);

// What a walk found, for the line it prints: " what:count" for each entry.
std::string tally_text(const std::map<std::string, int>& tally);

}  // namespace pelora::testing

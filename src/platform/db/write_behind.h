#pragma once
// One write handed to a thread of its own, so that the station's thread
// can go on meanwhile: a commit under the file lock puts its keys into the
// indexes while its record is being written (on a virtual machine the
// write's system call costs about as much as the seven key updates).
//
// One write at a time per process: tables are used from one thread, and a
// write is always waited for before the next one starts. The thread waits
// for the next write a short while by spinning (a run of appends then
// hands each one over without a system call) and then sleeps. A child
// made by fork() starts a thread of its own when it first needs one.

#include <cstddef>
#include <cstdint>

namespace pelora::db::write_behind {

// Whether writes are handed over at all (not on a single core, where the
// two threads would only take turns).
bool available();

// Starts writing n bytes at offset `at` of fd. The bytes must stay as they
// are, and fd open, until wait() returns.
// REQUIRES: available(); no write started since the last wait()
void start(int fd, const void* data, std::size_t n, std::uint64_t at);

// Waits for the write started last: 0 when every byte was written, else
// the error number of the failed write.
int wait();

}  // namespace pelora::db::write_behind

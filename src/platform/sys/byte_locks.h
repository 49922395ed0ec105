#pragma once
// Open-file-description locks on byte ranges of a file: they belong to the
// open (not the process), so two opens of one file in one process exclude
// each other, and the kernel drops them with the open or the process.

#include <sys/types.h>

namespace pelora::sys {

// Takes (F_RDLCK, F_WRLCK) or gives up (F_UNLCK) the lock of `len` bytes
// from `start` (`len` 0: to the end of any file), waiting for it with
// `wait`, else tried once. An interrupted call is made again. False when
// another open holds it, or the system refuses (errno says which).
bool ofd_lock(int fd, short type, off_t start, off_t len, bool wait = false);

// Whether an open other than `fd`'s holds a lock on a byte of that range,
// asked without taking anything (as a read lock would ask, so a descriptor
// open for reading may ask too). True when the system cannot tell.
bool ofd_locked_elsewhere(int fd, off_t start, off_t len);

}  // namespace pelora::sys

/*
 * Wraps Linux open-file-description locks: range builds a struct flock counted from the file's
 * start, ofd_lock sets or clears it, retrying when a signal interrupts, and ofd_locked_elsewhere
 * only asks with F_OFD_GETLK.
 */
#include "platform/sys/byte_locks.h"

#include <fcntl.h>

#include <cerrno>

namespace pelora::sys {
namespace {

struct flock range(short type, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return fl;
}

}  // namespace

bool ofd_lock(int fd, short type, off_t start, off_t len, bool wait) {
  struct flock fl = range(type, start, len);
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool ofd_locked_elsewhere(int fd, off_t start, off_t len) {
  struct flock fl = range(F_RDLCK, start, len);
  // A failed query counts as locked, so the range is treated as busy.
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
  // The kernel sets F_UNLCK when no other open holds a conflicting lock.
  return fl.l_type != F_UNLCK;
}

}  // namespace pelora::sys

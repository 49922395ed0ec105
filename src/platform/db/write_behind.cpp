#include "platform/db/write_behind.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace pelora::db::write_behind {

namespace {

enum Phase : int { kIdle, kPosted, kDone };

// What the station's thread hands over; read by the writer only after it
// saw kPosted, and the error by the station only after it saw kDone.
struct Slot {
  std::atomic<int> phase{kIdle};
  int fd = -1;
  const char* data = nullptr;
  std::size_t n = 0;
  std::uint64_t at = 0;
  int error = 0;
  bool running = false;  // the writer thread exists in this process
};

Slot& slot() {
  static Slot s;
  return s;
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// About 20 us of spinning for the next write before the writer sleeps
// (a pause is some 40-140 cycles): long enough for the next append of a
// run, short enough not to take a core from other stations.
constexpr int kSpins = 1 << 8;

void writer() {
  Slot& s = slot();
  for (;;) {
    int spins = 0;
    for (int p; (p = s.phase.load(std::memory_order_acquire)) != kPosted;) {
      if (++spins < kSpins) {
        relax();
      } else {
        s.phase.wait(p, std::memory_order_acquire);
        spins = 0;
      }
    }
    int error = 0;
    for (std::size_t done = 0; done < s.n;) {
      const ssize_t r = ::pwrite(s.fd, s.data + done, s.n - done, static_cast<off_t>(s.at + done));
      if (r > 0) {
        done += static_cast<std::size_t>(r);
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        error = r < 0 ? errno : EIO;
        break;
      }
    }
    s.error = error;
    s.phase.store(kDone, std::memory_order_release);
  }
}

}  // namespace

bool available() {
  static const bool more_than_one = std::thread::hardware_concurrency() > 1;
  return more_than_one;
}

void start(int fd, const void* data, std::size_t n, std::uint64_t at) {
  Slot& s = slot();
  if (!s.running) {
    static const bool registered = [] {
      // The child of a fork() has only the thread that forked.
      ::pthread_atfork(nullptr, nullptr, [] {
        slot().running = false;
        slot().phase.store(kIdle, std::memory_order_relaxed);
      });
      return true;
    }();
    (void)registered;
    std::thread(writer).detach();
    s.running = true;
  }
  s.fd = fd;
  s.data = static_cast<const char*>(data);
  s.n = n;
  s.at = at;
  s.phase.store(kPosted, std::memory_order_release);
  s.phase.notify_one();  // no system call while the writer spins
}

int wait() {
  Slot& s = slot();
  int spins = 0;
  while (s.phase.load(std::memory_order_acquire) != kDone) {
    // The write takes microseconds; should the writer not be running, give
    // it the core.
    if (++spins < kSpins)
      relax();
    else
      std::this_thread::yield();
  }
  s.phase.store(kIdle, std::memory_order_relaxed);
  return s.error;
}

}  // namespace pelora::db::write_behind

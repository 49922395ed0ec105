#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace pelora::testing {
namespace {

// Written while disarmed, read once armed (the flag's release and acquire
// order them): the store writes from threads of its own too.
std::atomic<bool> g_armed{false};
std::atomic<bool> g_full{false};
std::atomic<int> g_counted{0};
int g_n = 0;
std::string g_folder;  // as the system names it, ending in '/'
std::string g_file;

// The path the system gives an open file; "" when it gives none.
std::string path_of(int fd) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(link, buf, sizeof buf);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

bool refused_now(int fd) {
  if (!g_armed.load(std::memory_order_acquire)) return false;
  const std::string path = path_of(fd);
  if (!path.starts_with(g_folder)) return false;
  if (g_full.load()) return true;
  if (!g_file.empty() && path.substr(path.rfind('/') + 1) != g_file) return false;
  if (g_counted.fetch_add(1) + 1 != g_n) return false;
  g_full.store(true);
  return true;
}

}  // namespace

RefusedWrites::RefusedWrites(const std::filesystem::path& folder, int n, std::string file) {
  g_armed.store(false);
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  if (ec) canonical = std::filesystem::absolute(folder).lexically_normal();
  g_folder = canonical.string();
  if (!g_folder.ends_with('/')) g_folder += '/';
  g_file = std::move(file);
  g_n = n;
  g_counted.store(0);
  g_full.store(false);
  g_armed.store(true, std::memory_order_release);
}

RefusedWrites::~RefusedWrites() { give_room(); }

bool RefusedWrites::refused() const { return g_full.load(); }

int RefusedWrites::counted() const { return g_counted.load(); }

void RefusedWrites::give_room() { g_armed.store(false); }

int refuse_at_each_write(const std::function<std::filesystem::path(int n)>& setup,
                         const std::function<void()>& posting,
                         const std::function<void(int n, RefusedWrites& disk)>& check, int limit) {
  for (int n = 1; n <= limit; ++n) {
    SCOPED_TRACE("refused from write " + std::to_string(n));
    const std::filesystem::path folder = setup(n);
    if (::testing::Test::HasFatalFailure()) return n;
    RefusedWrites disk(folder, n);
    posting();
    const bool cut = disk.refused();
    check(n, disk);
    disk.give_room();
    if (::testing::Test::HasFatalFailure()) return n;
    if (!cut) return n - 1;
  }
  ADD_FAILURE() << "the runs never got to their end";
  return limit;
}

std::string tally_text(const std::map<std::string, int>& tally) {
  std::string text;
  for (const auto& [what, count] : tally) text += " " + what + ":" + std::to_string(count);
  return text;
}

}  // namespace pelora::testing

// Every pwrite() of a program that uses the switch comes here first (the
// definition in the program takes the place of the C library's).
extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  if (pelora::testing::refused_now(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, buf, n, at));
}

#pragma once
// A folder on a disk that is full but for a few bytes, for one child
// process: the child gets a mount namespace of its own (made through a
// user namespace, so it needs no superuser), in which a small tmpfs
// holding a copy of the folder stands in its place, filled up but for the
// room asked for. Writes that need more then fail as on any full disk
// (ENOSPC); the parent and every other process see the folder as it was.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace pelora::testing {

// Runs `body` in a child process that sees `dir` full but for about `room`
// bytes (whole memory pages). Returns the child's exit code (as
// exit_code() gives it), or nullopt when the system lets no process make
// the namespaces or mount (the caller skips its test).
std::optional<int> on_full_disk(const std::filesystem::path& dir, std::size_t room,
                                const std::function<int()>& body);

}  // namespace pelora::testing

#pragma once
// Runs the same work in several forked processes at once, as several
// workstations on one data directory would, and tells whether every one of
// them finished with exit code 0. The work returns that code; an exception
// in it counts as a failure. Children end with _exit, so nothing of the
// parent's test state runs twice.

#include <functional>

namespace pelora::testing {

// `work` gets the process number 0..n-1 and returns its exit code.
// False when a fork failed or any process did not exit with 0.
bool run_in_processes(int n, const std::function<int(int)>& work);

}  // namespace pelora::testing

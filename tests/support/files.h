#pragma once
// A whole file's bytes for a test to compare: "" when the file is missing
// or cannot be read, so a missing file shows as a difference in the
// expectation rather than as an exception.

#include <filesystem>
#include <string>

namespace pelora::testing {

std::string file_bytes(const std::filesystem::path& path);

}  // namespace pelora::testing

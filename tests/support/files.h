#pragma once
// A whole file's bytes for a test to compare: "" when the file is missing
// or cannot be read, so a missing file shows as a difference in the
// expectation rather than as an exception.

#include <cstddef>
#include <filesystem>
#include <string>

namespace pelora::testing {

std::string file_bytes(const std::filesystem::path& path);

// The bytes of a table file (.DBF) past its last counted record and the
// end mark: what an append the disk refused left behind, 0 when none.
std::size_t bytes_past_records(const std::filesystem::path& table);

}  // namespace pelora::testing

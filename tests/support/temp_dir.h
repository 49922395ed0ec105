#pragma once
// A directory under the system's temporary folder that lives as long as the
// object: every test that touches files gets its own, so tests can run in
// parallel and leave nothing behind.

#include <filesystem>
#include <string>

namespace pelora::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace pelora::testing

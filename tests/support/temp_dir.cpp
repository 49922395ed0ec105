/*
 * Creates a unique directory via mkdtemp and deletes it, with everything inside, on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace pelora::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelora-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace pelora::testing

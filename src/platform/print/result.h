#pragma once
// The outcome of an output step (spool, printer, PDF, drop file, mail): ok,
// or a message that says what failed, for the caller to show. Messages never
// hold a secret.

#include <string>
#include <utility>

namespace pelora::print {

struct Result {
  std::string error;  // empty on success

  bool ok() const { return error.empty(); }
  static Result success() { return {}; }
  static Result failure(std::string message) { return Result{std::move(message)}; }
};

}  // namespace pelora::print

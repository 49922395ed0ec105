#pragma once
// A station logged in on a fresh data tree of one year, in a temporary
// folder of its own that goes when the office does: the tables the first
// start installs, user ANNA of station 1, German. Benchmarks add what their
// case needs (globals, rows) after construction.

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/station.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"

namespace pelora::bench {

struct PassengerTable;

class Office {
 public:
  // `name` prefixes the folder (the process id follows it).
  Office(std::string_view name, int year);
  ~Office();
  Office(const Office&) = delete;
  Office& operator=(const Office&) = delete;

  // The benchmark's passenger year (its table and seven indexes) copied
  // over the year's empty list; the office must be of the table's year.
  void take_passenger_list(const PassengerTable& t);

  core::Station& station() { return *st_; }
  // The station's keyboard: keys typed ahead for it to read.
  console::HeadlessBackend& backend() { return backend_; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  sys::VirtualClock clock_;
  console::HeadlessBackend backend_;
  console::Console console_;
  std::unique_ptr<core::Station> st_;
};

}  // namespace pelora::bench

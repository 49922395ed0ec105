#pragma once
// ReportRegistry: the report functions the output dispatcher can run, by
// name. A caller puts the name into the ADF of its output request and calls
// PLR_ADF; the dispatcher looks the name up here and runs the function with
// the station, the print job that writes the spool and the request. Names are compared
// without letter case and without blanks around them, so "liste_agt" from a
// form and "LISTE_AGT" from the code find the same function. Nothing is
// evaluated from the name: an unknown one simply finds nothing.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelora::print {
class PrintJob;
}

namespace pelora::core {

class Station;
struct OutputRequest;

// A report: prints its document through the job (row, column, codes, pages).
// The request is the one being run: the report reads the letterhead answer
// from it, sets the e-mail subject and hands it to PLR_EML and PLR_FAX.
using ReportFunction = std::function<void(Station&, print::PrintJob&, OutputRequest&)>;

class ReportRegistry {
 public:
  ReportRegistry() = default;
  ReportRegistry(const ReportRegistry&) = delete;
  ReportRegistry& operator=(const ReportRegistry&) = delete;

  // Registers `fn` under `name`, replacing an earlier function of that name.
  // REQUIRES: `name` is not blank and `fn` is callable.
  void add(std::string_view name, ReportFunction fn);
  void remove(std::string_view name);

  // The function registered under `name`, or nullptr.
  const ReportFunction* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // The registered names (upper case), sorted.
  std::vector<std::string> names() const;

  // The form names are kept in: blanks around dropped, upper case.
  static std::string key_of(std::string_view name);

 private:
  std::map<std::string, ReportFunction, std::less<>> functions_;
};

// A report that needs its caller's options for one run: while the scope
// lives `name` runs `fn`; afterwards the name runs what was registered
// before (or nothing, when nothing was).
class ScopedReport {
 public:
  ScopedReport(ReportRegistry& registry, std::string_view name, ReportFunction fn)
      : registry_(registry), name_(name) {
    if (const ReportFunction* before = registry.find(name)) before_ = *before;
    registry.add(name, std::move(fn));
  }
  ~ScopedReport() {
    if (before_) {
      registry_.add(name_, before_);
    } else {
      registry_.remove(name_);
    }
  }
  ScopedReport(const ScopedReport&) = delete;
  ScopedReport& operator=(const ScopedReport&) = delete;

 private:
  ReportRegistry& registry_;
  std::string name_;
  ReportFunction before_;
};

}  // namespace pelora::core

#pragma once
// A logged-in station for the main menu without the login: globals of a
// user of the given business variant, the program tree created, and an
// entry table whose routines record what was called (with the screen at
// that moment) instead of running the subsystems' screens.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../core/core_fixture.h"
#include "app/entries.h"
#include "app/main_menu.h"
#include "core/globals.h"
#include "platform/console/headless_backend.h"
#include "support/headless_station.h"

namespace pelora::app::testing {

using core::testing::CoreStation;
using pelora::testing::ScreenText;

// Script pieces. After the start the option question waits: Enter answers
// "N" and leaves PASLIST highlighted on the main bar.
inline const std::string kAnswerOption = "{Enter}";
// From the main bar: Esc moves to ENDE, Enter leaves the menu.
inline const std::string kLeave = "{Esc}{Enter}";

inline std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Keys that move from anywhere on the main bar to entry n and choose it.
inline std::string choose_main(int n) { return "{Home}" + repeat("{Right}", n - 1) + "{Enter}"; }
// Keys that choose item n of a sub-menu that starts on its first item.
inline std::string choose_sub(int n) { return repeat("{Right}", n - 1) + "{Enter}"; }

// One call of an entry as the recorder saw it.
struct Call {
  std::string name;  // "AGT", "BCH(C,S)"
  ScreenText screen;
};

class MenuTest : public ::testing::Test {
 protected:
  std::unique_ptr<CoreStation> station(std::string_view script, std::string_view variant = "V1") {
    auto cs = std::make_unique<CoreStation>(script);
    log_in(*cs, variant);
    return cs;
  }
  // Another workstation on the program root of `other`.
  std::unique_ptr<CoreStation> station_on(const CoreStation& other, std::string_view script,
                                          std::string_view variant = "V1") {
    auto cs = std::make_unique<CoreStation>(other, script);
    log_in(*cs, variant);
    return cs;
  }

  void log_in(CoreStation& cs, std::string_view variant) {
    core::Globals& g = cs.st.g;
    g.P_VERSION = std::string(variant);
    g.P_JAHR = "2026";  // the virtual clock's year
    g.P_BENUTZER = "ANNA      ";
    g.P_BC_NR = 1;
    core::set_year_names(g);
    core::set_user_names(g);
    EXPECT_FALSE(cs.st.paths.create_tree());
  }

  // Every entry records itself; `overrides` run instead for some names.
  std::shared_ptr<Entries> recorder(std::map<std::string, EntryFn> overrides = {}) {
    auto e = std::make_shared<Entries>();
    for (std::string_view name : kEntryNames) {
      const std::string n(name);
      if (auto it = overrides.find(n); it != overrides.end()) {
        e->set(n, [this, n, fn = it->second](core::Station& st, const EntryArgs& args) {
          record(st, n, args);
          fn(st, args);
        });
      } else {
        e->set(n, [this, n](core::Station& st, const EntryArgs& args) { record(st, n, args); });
      }
    }
    return e;
  }

  void record(core::Station& st, const std::string& name, const EntryArgs& args) {
    std::string s = name;
    if (!args.empty()) {
      s += "(";
      for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
      s += ")";
    }
    calls_.push_back(Call{s, ScreenText(st.console.screen())});
  }

  std::vector<std::string> call_names() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.name);
    return out;
  }

  // Runs the main menu until it returns; every key of the script used.
  void run(CoreStation& cs, std::shared_ptr<const Entries> entries) {
    run_main_menu(cs.st, std::move(entries));
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  }
  // Runs it until the script runs out; the screen as it was then.
  ScreenText run_until_keys_run_out(CoreStation& cs, std::shared_ptr<const Entries> entries) {
    EXPECT_THROW(run_main_menu(cs.st, std::move(entries)), console::ScriptExhausted);
    return cs.hs.screen();
  }

  std::vector<Call> calls_;
};

// The four business variants, in the order of the tables that run over them.
inline const char* const kVariants[4] = {"A", "V1", "V2", "V3"};

}  // namespace pelora::app::testing

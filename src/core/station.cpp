#include "core/station.h"

#include <utility>

#include "core/company_settings.h"
#include "core/program_log.h"
#include "core/toolkit.h"
#include "platform/db/journal.h"
#include "platform/sys/files.h"

namespace pelora::core {

text::Date StationTime::today() const {
  const sys::LocalTime t = clock_.local_now();
  return text::Date::from_ymd(t.year, t.month, t.day).value_or(text::Date());
}

int StationTime::seconds_since_midnight() const {
  const sys::LocalTime t = clock_.local_now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

Station::Station(console::Console& con, sys::Clock& clk, std::filesystem::path program_root,
                 StationOptions opts)
    : console(con),
      clock(clk),
      options(std::move(opts)),
      paths(std::move(program_root)),
      time(clk),
      areas(clk, db::ExprContext{&vars, &functions, &time}) {
  // The core's own settings are known by name without the program's
  // assembly (the settings tool, a station of the tests).
  settings.declare(core_setting_defs());
  bind_globals(vars, g);
  set_directories(g);
  apply_directories();
  areas.journal().set_log([this](std::string_view line) { log_failure(*this, line); });
  show_long_waits(*this);
}

Station::~Station() { areas.close_all(); }

int Station::current_year() const { return clock.local_now().year; }

std::optional<std::filesystem::path> Station::path_of(std::string_view original) const {
  sys::PathResult r = paths.map(original);
  if (!r.ok()) return std::nullopt;
  return std::move(r.path);
}

std::filesystem::path Station::data_dir() const {
  auto p = path_of(g.P_DAT);
  return p ? *p : paths.dir(sys::Dir::Data);
}

void Station::apply_directories() {
  areas.set_search_path({data_dir()});
  areas.journal().place(data_dir() / std::string(kJournalFolder), paths.root());
}

db::OpenResult Station::use(int area, std::string_view name, db::OpenMode mode,
                            std::string_view alias) {
  // A posting a stopped station left half written is finished before its
  // tables are read (the quick look: the login looked at every journal).
  areas.journal().finish_left(db::WaitPolicy::once(), false);
  if (hooks.before_open) {
    // The hook is put aside while it runs: the opens it makes itself are
    // plain ones.
    struct PutBack {
      Hooks& h;
      std::function<db::OpenResult(Station&, std::string_view)> fn;
      ~PutBack() { h.before_open = std::move(fn); }
    } put_back{hooks, std::exchange(hooks.before_open, nullptr)};
    if (db::OpenResult r = put_back.fn(*this, name); !r) return r;
  }
  const bool has_dir = name.find_first_of("\\/:") != std::string_view::npos;
  std::filesystem::path dir = data_dir();
  db::OpenResult r;
  if (!has_dir) {
    r = areas.use(area, name, mode, alias);
  } else {
    auto p = path_of(name);
    if (!p) return db::OpenResult{db::OpenStatus::NotFound, std::string(name)};
    dir = p->parent_path();
    r = areas.use_file(area, *p, mode, alias);
  }
  // A table or index this account may not write (a shared office whose
  // files lack the group's rights) is named with the reason, so that the
  // administrator knows what to mend; the caller's message follows.
  if (r.status == db::OpenStatus::IoError || r.status == db::OpenStatus::BadIndex) {
    const std::string file = r.message.substr(0, r.message.find(':'));
    if (auto why = unwritable_reason(dir / sys::find_name_ignoring_case(dir, file).value_or(file)))
      WARN(*this, *why);
  }
  // A header an exclusive open had to repair: the administrator should know.
  if (r && !r.notice.empty()) log_failure(*this, r.notice);
  return r;
}

}  // namespace pelora::core

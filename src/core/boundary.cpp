#include "core/boundary.h"

#include <exception>
#include <filesystem>

#include "core/areas.h"
#include "core/program_log.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "platform/db/dbf_header.h"
#include "platform/db/journal.h"
#include "platform/expr/error.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

inline constexpr Text3 kNothingStored{"Nichts gespeichert !", "Niets opgeslagen !", "Hicbir sey kaydedilmedi !"};

// A table-store message starts with the file it is about ("PL_2026.DBF: ...",
// "index file /.../PL_2026.NTX: ...").
std::string leading_file(std::string_view what) {
  constexpr std::string_view kIndexFile = "index file ";
  if (what.substr(0, kIndexFile.size()) == kIndexFile) what.remove_prefix(kIndexFile.size());
  const std::size_t colon = what.find(": ");
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view head = what.substr(0, colon);
  if (head.find(' ') != std::string_view::npos) return {};
  return std::filesystem::path(std::string(head)).filename().string();
}

// A file a message names by its whole path ("cannot write the journal
// /srv/pelora/PLRDAT/JOURNAL/2.JNL: No space left on device"): as the clerk
// finds it under the program root ("PLRDAT/JOURNAL/2.JNL"), or whole where
// it lies elsewhere (the data folder of another drive); "" when the message
// names none.
std::string path_named_in(std::string_view what, const std::filesystem::path& root) {
  std::size_t at = what.starts_with('/') ? 0 : what.find(" /");
  if (at == std::string_view::npos) return {};
  if (at > 0) ++at;
  std::string_view named = what.substr(at);
  named = named.substr(0, named.find(": "));
  const std::filesystem::path path = std::filesystem::path(std::string(named)).lexically_normal();
  const std::filesystem::path inside = path.lexically_relative(root.lexically_normal());
  return !inside.empty() && *inside.begin() != ".." ? inside.string() : path.string();
}

// The file a write the system refused was for: the one the message leads
// with, or the one it names by its path.
std::string refused_file(const std::exception& e, Station& st) {
  if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    return fe->path1().filename().string();
  if (dynamic_cast<const db::DbError*>(&e) == nullptr) return {};
  std::string file = leading_file(e.what());
  if (file.empty()) file = path_named_in(e.what(), st.paths.root());
  return file;
}

// Every table closed, whatever state the screen left them in. Closing
// commits; a damaged file may refuse that too, and then it is simply let go.
void close_everything(Station& st) {
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n) {
    try {
      st.areas.close(n);
    } catch (const std::exception&) {
    }
  }
  st.areas.select(area::kMain);
}

void report(Station& st, std::string_view what, const std::exception& e, bool not_built) {
  const bool in_use = dynamic_cast<const db::TableInUse*>(&e) != nullptr;
  const std::string file = not_built ? std::string() : file_named_by(e, st);
  close_everything(st);
  // The log says where it failed. A write the system refused (a full disk,
  // no right) is no fault of the data: said as what it is, so that nobody
  // throws away what was typed believing it damaged.
  log_failure(st, std::string(what) + ": " + e.what());
  // A posting the system refused before anything of it was written says
  // so: the work is still there to be stored again.
  const bool not_made = dynamic_cast<const db::PostingNotMade*>(&e) != nullptr;
  if (!not_built && !in_use && report_refused_write(st, e, not_made ? st.say(kNothingStored) : std::string_view()))
    return;
  if (not_built) {
    not_available(st);
  } else if (in_use) {
    // Held by another station, or by a posting still to be finished: no
    // fault of the data, to be tried again later.
    db::OpenResult held(db::OpenStatus::InUse, e.what());
    held.file = file;
    NF(st, held);
  } else if (file.empty()) {
    WARN(st, st.say(kDataError));
  } else {
    WARN(st, std::string(st.say(kDataErrorIn)) + text::upper(file) + std::string(st.say(kDataErrorEnd)));
  }
}

}  // namespace

std::string file_named_by(const std::exception& e, Station& st) {
  if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    if (!fe->path1().empty()) return fe->path1().filename().string();
    return {};
  }
  if (dynamic_cast<const db::DbError*>(&e)) {
    std::string f = leading_file(e.what());
    if (!f.empty()) return f;
  }
  // An expression names no file: the table it was evaluated over.
  try {
    db::WorkArea& a = st.areas.current();
    if (a.used()) return a.table_name();
  } catch (const std::exception&) {
  }
  return {};
}

namespace {

// "Datei <file> nicht zugaenglich (<reason>) !", `technical` logged, and
// `then` on a line of its own under it. A name under the program root as
// the program spells its files; a path outside it as it is on the disk.
void say_refused(Station& st, const std::string& file, std::string_view technical, std::string_view then = {}) {
  const std::string shown = file.starts_with('/') ? file : text::upper(file);
  report_failure(st, std::string(st.say(kFileWord)) + shown + std::string(st.say(kFileRefused)), technical, then);
}

}  // namespace

bool report_refused_write(Station& st, const std::exception& e, std::string_view then) {
  const std::string file = refused_file(e, st);
  if (file.empty() || !is_system_reason(e.what())) return false;
  say_refused(st, file, e.what(), then);
  return true;
}

bool report_refused_file(Station& st, const std::filesystem::path& file, std::string_view technical) {
  if (file.empty() || !is_system_reason(technical)) return false;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  path = (ec ? file : path).lexically_normal();
  std::string named;
  if (path.parent_path() == st.data_dir().lexically_normal()) named = path.filename().string();
  else named = path_named_in(path.string(), st.paths.root());
  say_refused(st, named, technical);
  return true;
}

void report_last_fault(Station& st, std::string_view what, const std::exception& e) {
  if (dynamic_cast<const db::DbError*>(&e) != nullptr || dynamic_cast<const expr::ExprError*>(&e) != nullptr ||
      dynamic_cast<const std::filesystem::filesystem_error*>(&e) != nullptr) {
    report(st, what, e, false);
  } else {
    close_everything(st);
    log_failure(st, std::string(what) + ": " + e.what());
    WARN(st, st.say(kProgramFault));
  }
  WARN(st, st.say(kProgramEnds));
}

bool guarded(Station& st, std::string_view what, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const NotBuilt& e) {
    report(st, what, e, true);
  } catch (const db::DbError& e) {
    report(st, what, e, false);
  } catch (const expr::ExprError& e) {
    report(st, what, e, false);
  } catch (const std::filesystem::filesystem_error& e) {
    report(st, what, e, false);
  }
  return false;
}

}  // namespace pelora::core

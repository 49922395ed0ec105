/*
 * Turns DOS-style path texts into Linux paths under a program root and a drive map, and finds that
 * root from the command line, PELORA_ROOT and the current directory. PathMapper::map trims and
 * checks the text, then picks a starting folder from the drive letter, a leading PELORA part or
 * the caller's base. It then walks the remaining parts, matching each one against the folder built
 * so far with find_name_ignoring_case. safe_name_in applies the same case-insensitive lookup to a
 * single typed name. Failures come back as message text in PathResult.
 */
#include "platform/sys/paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/sys/files.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::sys {
namespace {

// dir_name indexes this array by the Dir enumerator's value, so the order must follow the enum.
constexpr std::string_view kDirNames[] = {"PLRDAT", "PLRTXT", "PLRUTL", "PLRARC", "PLRDAT.BAK",
                                          "PLRFAX", "PLRPDF", "PLRTMP", "PLREML", "PLRAMS"};

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool has_control_char(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // The DEL character (0x7F) counts as a control character too.
    return u < 0x20 || u == 0x7F;
  });
}

// Empty parts are dropped, so "\A\\B\" gives {"A", "B"}. A leading separator leaves no trace,
// which is why map checks rest[0] itself.
std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || is_separator(s[i])) {
      if (i > start) parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool same_name(std::string_view a, std::string_view b) { return text::upper(a) == text::upper(b); }

fs::path fs_name(std::string_view cp850) { return fs::path(text::cp850_to_utf8(cp850)); }

PathResult fail(std::string message) { return PathResult{fs::path(), std::move(message)}; }

}  // namespace

std::string_view dir_name(Dir d) { return kDirNames[static_cast<int>(d)]; }

std::string original_dir(Dir d) {
  return std::string(kOriginalRoot) + std::string(dir_name(d)) + "\\";
}

PathResult resolve_program_root(std::span<const std::string_view> args,
                                std::optional<std::string_view> env_root, const fs::path& cwd) {
  std::optional<std::string_view> chosen;
  // The loop stops at the first root option; later ones are ignored.
  for (std::size_t i = 0; i < args.size() && !chosen; ++i) {
    if (args[i] == "--root") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return fail("--root needs a directory");
      chosen = args[i + 1];
    } else if (args[i].starts_with("--root=")) {
      // The 7 skipped characters are the length of "--root=".
      chosen = args[i].substr(7);
      if (chosen->empty()) return fail("--root needs a directory");
    }
  }
  // An empty PELORA_ROOT counts as unset.
  if (!chosen && env_root && !env_root->empty()) chosen = env_root;
  fs::path root = chosen ? fs::path(std::string(*chosen)) : fs::path("PELORA");
  if (root.is_relative()) root = cwd / root;
  // For example, with cwd "/home/x" and "--root ../data", the path "/home/x/../data" normalises to
  // "/home/data".
  return PathResult{root.lexically_normal(), {}};
}

PathResult resolve_program_root(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const char* env = std::getenv("PELORA_ROOT");
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) return fail("the current directory cannot be read: " + ec.message());
  return resolve_program_root(args, env ? std::optional<std::string_view>(env) : std::nullopt, cwd);
}

std::optional<std::string> find_name_ignoring_case(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  // The exact spelling is tried first, which avoids a directory scan. symlink_status means a
  // dangling link still counts as present.
  if (fs::exists(fs::symlink_status(dir / fs_name(name), ec))) return std::string(name);
  std::optional<std::string> best;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_entry& e : it) {
    std::string entry = text::utf8_to_cp850(e.path().filename().string());
    // Among several case variants, the smallest by bytes wins. For example, "Pl_A.dbf" is kept
    // over "pl_A.DBF" because 'P' is less than 'p'.
    if (same_name(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  return best;
}

void PathMapper::map_drive(char letter, fs::path folder) { drives_[upper_letter(letter)] = std::move(folder); }

PathResult PathMapper::map(std::string_view original, const fs::path& base) const {
  const std::string_view s = text::alltrim(original);
  if (s.empty()) return fail("empty path");
  if (has_control_char(s)) return fail("control character in path: " + std::string(s));
  // Two leading separators, as in "\\server\share", are rejected.
  if (s.size() >= 2 && is_separator(s[0]) && is_separator(s[1]))
    return fail("network paths are not mapped: " + std::string(s));

  char drive = 0;
  std::string_view rest = s;
  // A lowercase letter is accepted, so "t:\X" uses drive 'T'.
  if (s.size() >= 2 && s[1] == ':') {
    drive = upper_letter(s[0]);
    // For example, "1:\X" is rejected here.
    if (drive < 'A' || drive > 'Z') return fail("not a drive letter: " + std::string(s));
    rest = s.substr(2);
  }
  std::vector<std::string_view> parts = split(rest);
  const bool absolute = drive != 0 || (!rest.empty() && is_separator(rest[0]));
  // PELORA is recognised only as the first part of an absolute path.
  const bool under_pelora = absolute && !parts.empty() && same_name(parts[0], "PELORA");

  fs::path start;
  if (!absolute) {
    start = base;
  } else if (drive == 0 && under_pelora) {
    start = root_;
    parts.erase(parts.begin());
  } else {
    // An absolute path without a drive uses the default drive, and a value of 0 means no default
    // is set.
    const char d = drive != 0 ? drive : default_drive_;
    const auto it = d != 0 ? drives_.find(d) : drives_.end();
    if (it != drives_.end()) {
      start = it->second;
    } else if (under_pelora && drive != 0 && local_root_for_unmapped_) {
      start = root_;
      parts.erase(parts.begin());
    } else if (d != 0) {
      return fail(std::string("drive ") + d + ": is not mapped: " + std::string(s));
    } else {
      return fail("path outside the program root: " + std::string(s));
    }
  }

  std::vector<std::string> resolved;
  for (std::string_view part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      // ".." cannot pop past the starting folder. "\PELORA\PLRDAT\..\X" gives root_/X, but
      // "\PELORA\..\X" fails.
      if (resolved.empty()) return fail("path leaves its folder: " + std::string(s));
      resolved.pop_back();
      continue;
    }
    fs::path dir = start;
    // The folder is rebuilt from the case-corrected parts, so each lookup runs inside the entries
    // actually found.
    for (const auto& r : resolved) dir /= fs_name(r);
    // Once a part is not found, the later parts are looked up in a folder that does not exist, so
    // they also keep their given spelling.
    resolved.push_back(find_name_ignoring_case(dir, part).value_or(std::string(part)));
  }
  fs::path out = start;
  for (const auto& r : resolved) out /= fs_name(r);
  return PathResult{std::move(out), {}};
}

std::error_code PathMapper::create_tree() const {
  // The root is created first, then each directory in kAllDirs order, stopping at the first error.
  if (auto ec = make_directories(root_)) return ec;
  for (Dir d : kAllDirs)
    if (auto ec = make_directories(dir(d))) return ec;
  return {};
}

PathResult safe_name_in(const fs::path& dir, std::string_view name) {
  const std::string_view n = text::alltrim(name);
  // The untrimmed text is kept for the error message.
  const std::string shown(name);
  if (n.empty()) return fail("empty name");
  if (has_control_char(n)) return fail("control character in name");
  // Any "..", even inside a name like "A..B", is refused.
  if (n.find_first_of("/\\:") != std::string_view::npos || n.find("..") != std::string_view::npos ||
      n == ".")
    return fail("not a plain name: " + shown);
  // The trimmed name is looked up, so trailing blanks never reach the file system.
  return PathResult{dir / fs_name(find_name_ignoring_case(dir, n).value_or(std::string(n))), {}};
}

}  // namespace pelora::sys

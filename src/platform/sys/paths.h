#pragma once
// Where the original's paths live on Linux. The original kept everything
// under "\PELORA\" on a drive, and its paths appear in data and code exactly
// so ("\PELORA\PLRDAT\PL_2026.DBF", "T:\PELORA\PLRDAT\", "C:\PLR_KND\").
// Those texts stay as they are; this layer alone turns them into Linux paths.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace pelora::sys {

namespace fs = std::filesystem;

// The directories of the program tree.
enum class Dir { Data, Texts, Utilities, Archive, Backup, Fax, Pdf, Work, Mail, Exchange };

inline constexpr std::array<Dir, 10> kAllDirs = {Dir::Data, Dir::Texts,  Dir::Utilities, Dir::Archive,
                                                 Dir::Backup, Dir::Fax,  Dir::Pdf,       Dir::Work,
                                                 Dir::Mail, Dir::Exchange};

// The folder name of a directory: "PLRDAT", "PLRTXT", "PLRUTL", "PLRARC",
// "PLRDAT.BAK", "PLRFAX", "PLRPDF", "PLRTMP", "PLREML", "PLRAMS".
std::string_view dir_name(Dir d);
// The original's form of it, as stored in globals and data: "\PELORA\PLRDAT\".
std::string original_dir(Dir d);
// The original's program root, "\PELORA\".
inline constexpr std::string_view kOriginalRoot = "\\PELORA\\";

// A path or an error saying why there is none.
struct PathResult {
  fs::path path;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// The program root: the value of "--root DIR" (or "--root=DIR") in `args`
// if given (the first wins), else `env_root` (the PELORA_ROOT variable) if set
// and not empty, else "PELORA" under `cwd`. A relative result is made absolute
// against `cwd`. Error: "--root" without a directory.
PathResult resolve_program_root(std::span<const std::string_view> args,
                                std::optional<std::string_view> env_root, const fs::path& cwd);
// The same from the real command line, environment and current directory.
PathResult resolve_program_root(int argc, const char* const* argv);

// Translates the original's path texts to Linux paths:
// - "\PELORA\..." (any case) is the program root;
// - "X:\..." is under the folder the drive map gives for X; a drive letter
//   without a mapping is an error, except "X:\PELORA\..." when
//   local_root_for_unmapped_drives is set (then it is the program root);
// - other absolute paths ("\TEMP\X") are on the drive `default_drive` if that
//   is mapped, else an error;
// - relative names are under `base` (the program root by default);
// - blanks around the text are dropped (paths come from fixed-width fields);
// - "\" and "/" both separate; "." and empty parts are dropped; ".." may not
//   climb above the root or drive folder it starts in;
// - every part is matched against the existing entries ignoring case (names
//   are upper case in data but a file may exist in another case); a part that
//   does not exist keeps its spelling as given, so new files are created with
//   the upper-case name the data uses.
// Texts are code page 850; Linux names are UTF-8.
class PathMapper {
 public:
  explicit PathMapper(fs::path root) : root_(std::move(root)) {}

  const fs::path& root() const { return root_; }
  fs::path dir(Dir d) const { return root_ / std::string(dir_name(d)); }

  // REQUIRES: `letter` is A-Z or a-z.
  void map_drive(char letter, fs::path folder);
  void set_default_drive(char letter) { default_drive_ = upper_letter(letter); }
  void set_local_root_for_unmapped_drives(bool on) { local_root_for_unmapped_ = on; }

  PathResult map(std::string_view original) const { return map(original, root_); }
  PathResult map(std::string_view original, const fs::path& base) const;

  // Creates the program root and all its directories.
  std::error_code create_tree() const;

 private:
  static char upper_letter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

  fs::path root_;
  std::map<char, fs::path> drives_;
  char default_drive_ = 0;
  bool local_root_for_unmapped_ = false;
};

// A plain name typed by a user (a table, text or file name) as a path inside
// `dir`: refused when empty, or holding "..", "/", "\", ":" (a drive letter)
// or control characters. Trailing blanks (from fixed-width input fields) are
// dropped. The name is matched against `dir` ignoring case; when no entry
// matches, it is used as given. Texts are code page 850.
PathResult safe_name_in(const fs::path& dir, std::string_view name);

// The entry of `dir` whose name equals `name` ignoring case: `name` itself
// when it exists, else the first such entry by sorted name, else nullopt.
std::optional<std::string> find_name_ignoring_case(const fs::path& dir, std::string_view name);

}  // namespace pelora::sys

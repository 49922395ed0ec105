/*
 * Sets up one station and small table helpers for the database tests: a station's work areas read
 * its own memory variables, functions and clock, and find tables by bare name in one data
 * directory. Tests use people_fields and add_people to build tables in code, and read_file and
 * write_file to inspect or corrupt raw bytes. ntxcheck and EXPECT_NTX_OK run an outside index
 * checker only when both the tool and a python3 that can import struct are found.
 */
#pragma once
// A station's table store on a temporary data directory, and small helpers
// to build tables in code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/strings.h"
#include "support/temp_dir.h"

namespace pelora::db::testing {

// One station: memory variables, a clock and the work areas.
struct Station {
  // The work areas keep the addresses of vars and functions and take the clock, so those members
  // must stay declared above areas; C++ builds members in declaration order, and moving areas up
  // would hand it unbuilt objects.
  explicit Station(const std::filesystem::path& dir)
      : areas(clock, ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({dir});
  }
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  WorkAreas areas;
};

// The fields add up to a record of 41 bytes with the deletion flag: 1 + 10 + 8 + 5 + 8 + 8 + 1.
inline std::vector<FieldSpec> people_fields() {
  return {{"NAME", FieldType::Character, 10, 0},
          {"VORNAME", FieldType::Character, 8, 0},
          {"NR", FieldType::Numeric, 5, 0},
          {"BETRAG", FieldType::Numeric, 8, 2},
          {"DATUM", FieldType::Date, 8, 0},
          {"AKTIV", FieldType::Logical, 1, 0}};
}

struct Person {
  std::string name, vorname;
  double nr = 0, betrag = 0;
  const char* datum = "";  // yyyymmdd or ""
  bool aktiv = false;
};

// Appends rows to the table open in `a` and releases the locks.
inline void add_people(WorkArea& a, const std::vector<Person>& rows) {
  FieldRef name = a.field("NAME"), vorname = a.field("VORNAME"), nr = a.field("NR"),
           betrag = a.field("BETRAG"), datum = a.field("DATUM"), aktiv = a.field("AKTIV");
  for (const Person& p : rows) {
    // A failed ASSERT here leaves only this helper, so callers check HasFatalFailure before going
    // on.
    ASSERT_TRUE(a.append_blank());
    a.set_text(name, p.name);
    a.set_text(vorname, p.vorname);
    a.set_num(nr, p.nr);
    a.set_num(betrag, p.betrag);
    a.set_date(datum, text::from_dtos(p.datum));
    a.set_logical(aktiv, p.aktiv);
  }
  a.unlock();
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The buffer is sized from the file's length before reading, and the binary mode keeps bytes
  // such as 0x0D and 0x1A unchanged.
  std::string out(static_cast<std::size_t>(std::filesystem::file_size(p)), '\0');
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  return out;
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Debian's python3 with a module, or "" when it is not there.
inline std::string python_with(const std::string& module) {
  // The absolute path is tried before the one found on PATH, and the first interpreter whose
  // import exits with status 0 is returned.
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    std::string cmd = std::string(py) + " -c 'import " + module + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return py;
  }
  return {};
}

// Runs ntxcheck on an index; returns its output, "" when it cannot run.
inline std::string ntxcheck(const std::filesystem::path& dbf, const std::filesystem::path& ntx,
                            bool* ok) {
  const char* tool = PELORA_NTXCHECK_PATH;
  *ok = false;
  if (!std::filesystem::exists(tool)) return {};
  std::string py = python_with("struct");
  if (py.empty()) return {};
  // The paths are wrapped in single quotes for the shell, and stderr is merged into the output
  // that is returned.
  std::string cmd = py + " " + tool + " '" + dbf.string() + "' '" + ntx.string() + "' 2>&1";
  std::string out;
  // ok turns true only when pclose reports exit status 0; if popen fails, ok stays false and the
  // output stays empty.
  if (FILE* f = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    *ok = ::pclose(f) == 0;
  }
  return out;
}

// The do-while(0) makes the macro one statement and lets break skip the check silently when the
// tool is absent.
#define EXPECT_NTX_OK(dbf, ntx)                                              \
  do {                                                                       \
    if (!std::filesystem::exists(PELORA_NTXCHECK_PATH)) break;              \
    bool ntx_ok_ = false;                                                    \
    std::string ntx_out_ = ::pelora::db::testing::ntxcheck(dbf, ntx, &ntx_ok_); \
    EXPECT_TRUE(ntx_ok_) << ntx_out_;                                        \
  } while (0)

}  // namespace pelora::db::testing

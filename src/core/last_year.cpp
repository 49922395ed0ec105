/*
 * Checks for and offers last year's passenger list, building its missing indexes first and opening
 * it as PL_A when the user agrees.
 */
#include "core/last_year.h"

#include <cstdlib>
#include <string>

#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/dialog.h"
#include "core/tables.h"

namespace pelora::core {
namespace {

// A P_JAHR that is not numeric reads as 0, so this gives -1, which PL_ALT rejects below 1000.
int last_year(const Station& st) { return std::atoi(st.g.P_JAHR.c_str()) - 1; }

NameArgs last_year_args(const Station& st) {
  NameArgs a = name_args(st);
  a.year = last_year(st);
  return a;
}

bool last_year_exists(Station& st) {
  const TableDef* def = find_table("PL_");
  const auto file = def ? table_file_name(*def, last_year_args(st)) : std::nullopt;
  // True only when the table definition exists, a file name can be formed and a .DBF file
  // resolves.
  return file && st.areas.resolve(*file, ".DBF").has_value();
}

}  // namespace

void PL_A_X(Station& st) { (void)build_missing_indexes(st, "PL_", last_year_args(st)); }

bool PL_ALT(Station& st) {
  if (last_year(st) < 1000 || !last_year_exists(st)) return false;
  PL_A_X(st);
  const std::string prompt =
      "Passagierliste " + std::to_string(last_year(st)) + " beruecksichtigen (J/N) ?";
  if (!ask_yes_no(st, prompt)) return false;
  // open_table may select another area, so the caller's selection is saved and restored whatever
  // the result.
  const int selected = st.areas.selected();
  const db::WorkArea* a = open_table(
      st, {.table = "PL_", .area = kLastYearArea, .alias = "PL_A", .year = last_year(st)}, false);
  st.areas.select(selected);
  return a != nullptr;
}

}  // namespace pelora::core

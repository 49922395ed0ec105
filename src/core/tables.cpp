#include "core/tables.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/toolkit.h"

namespace pelora::core {
namespace {

// The directory global of a catalogue directory, in its original form.
const std::string& dir_global(const Station& st, Directory d) {
  switch (d) {
    case Directory::Work: return st.g.P_TMP;
    case Directory::Exchange: return st.g.P_AMS;
    case Directory::Data: break;
  }
  return st.g.P_DAT;
}

db::OpenResult open_in(Station& st, const TableDef& def, const TableOpen& t, int area) {
  NameArgs args = name_args(st);
  if (t.year != 0) args.year = t.year;
  const auto file = table_file_name(def, args);
  if (!file) return {db::OpenStatus::NotFound, std::string(def.name)};
  const std::string alias(t.alias.empty() ? def.alias : t.alias);
  db::OpenResult r = def.dir == Directory::Data
                         ? st.use(area, *file, t.mode, alias)
                         : st.use(area, dir_global(st, def.dir) + *file, t.mode, alias);
  if (!r || !t.indexes || def.indexes.empty()) return r;
  db::WorkArea& a = st.areas.area(area);
  for (const IndexDef& ix : def.indexes) {
    const auto name = index_file_name(ix, args);
    if (!name) return {db::OpenStatus::NotFound, std::string(ix.file)};
    const auto path = def.dir == Directory::Data ? st.areas.resolve(*name, ".NTX")
                                                 : st.path_of(dir_global(st, def.dir) + *name);
    if (!path) return {db::OpenStatus::NotFound, *name};
    r = a.add_index(*path);
    if (!r) return r;
  }
  a.set_order(1);
  return r;
}

}  // namespace

NameArgs name_args(const Station& st) {
  NameArgs a;
  a.year = std::atoi(st.g.P_JAHR.c_str());
  a.user = static_cast<int>(st.g.P_BC_NR);
  return a;
}

db::OpenResult try_open_table(Station& st, const TableOpen& t) {
  const TableDef* def = find_table(t.table);
  int area = t.area != 0 ? t.area : (def && def->work_area != 0 ? def->work_area : st.areas.free_area());
  db::OpenResult r{db::OpenStatus::NotFound, std::string(t.table)};
  if (def && area != 0) {
    r = open_in(st, *def, t, area);
    if (!r) st.areas.close(area);
  }
  if (r) st.areas.select(area);
  return r;
}

db::WorkArea* open_table(Station& st, const TableOpen& t, bool show_error) {
  if (!try_open_table(st, t)) {
    if (show_error) NF(st);
    return nullptr;
  }
  return &st.areas.current();
}

bool open_tables(Station& st, std::initializer_list<TableOpen> tables, bool show_error) {
  std::vector<int> opened;
  for (const TableOpen& t : tables) {
    db::WorkArea* a = open_table(st, t, false);
    if (!a) {
      for (int n : opened) st.areas.close(n);
      if (show_error) NF(st);
      return false;
    }
    opened.push_back(a->number());
  }
  return true;
}

}  // namespace pelora::core

#include "core/tables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/toolkit.h"
#include "platform/text/strings.h"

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

db::OpenResult failure(db::OpenStatus status, std::string file, std::string why) {
  db::OpenResult r{status, file + ": " + why};
  r.file = std::move(file);
  return r;
}

// The field names an index key uses, in order, upper case: the names in
// the text that are not followed by "(" (those are functions).
std::vector<std::string> key_fields(std::string_view key) {
  std::vector<std::string> names;
  std::size_t i = 0;
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < key.size()) {
    if (!word(key[i]) || std::isdigit(static_cast<unsigned char>(key[i]))) {
      // Quoted texts are no names.
      if (key[i] == '"' || key[i] == '\'') i = std::min(key.find(key[i], i + 1), key.size());
      ++i;
      continue;
    }
    const std::size_t from = i;
    while (i < key.size() && word(key[i])) ++i;
    std::size_t next = i;
    while (next < key.size() && key[next] == ' ') ++next;
    if (next < key.size() && key[next] == '(') continue;
    names.push_back(text::upper(key.substr(from, i - from)));
  }
  return names;
}

// The names of fields of the open table a key uses, in order (function
// names and alias prefixes left out).
std::vector<std::string> fields_in(const db::WorkArea& a, std::string_view key) {
  std::vector<std::string> names = key_fields(key);
  std::erase_if(names, [&](const std::string& n) { return a.field_index(n) < 0; });
  return names;
}

// The catalogue's fields each index key of the catalogue uses, worked out
// once: opens are frequent, the catalogue never changes.
const std::vector<std::string>& catalogue_key_fields(const IndexDef& ix) {
  static const std::map<const IndexDef*, std::vector<std::string>> kFields = [] {
    std::map<const IndexDef*, std::vector<std::string>> m;
    for (const TableDef& t : all_tables())
      for (const IndexDef& i : t.indexes) {
        std::vector<std::string> names = key_fields(i.key);
        std::erase_if(names, [&](const std::string& n) { return find_field(t, n) == nullptr; });
        m.emplace(&i, std::move(names));
      }
    return m;
  }();
  static const std::vector<std::string> kNone;
  const auto it = kFields.find(&ix);
  return it == kFields.end() ? kNone : it->second;
}

// Why a table opened under a catalogue name is not that table: a field of
// the catalogue stored with another type, a field one of its index keys
// needs missing. Fields the catalogue has and the file lacks are otherwise
// allowed (tables of older installations lack later fields); "" when it fits.
std::string structure_fault(const TableDef& def, const db::WorkArea& a) {
  const std::vector<db::FieldDesc>& fields = a.fields();
  for (const FieldDef& f : def.fields) {
    const int at = a.field_index(f.name);
    if (at >= 0 && static_cast<char>(fields[static_cast<std::size_t>(at)].type) != f.type)
      return "field " + std::string(f.name) + " is of type " +
             std::string(1, static_cast<char>(fields[static_cast<std::size_t>(at)].type)) + ", not " +
             std::string(1, f.type);
  }
  for (const IndexDef& ix : def.indexes)
    for (const std::string& name : catalogue_key_fields(ix))
      if (a.field_index(name) < 0)
        return "field " + name + " of the key " + std::string(ix.key) + " is missing";
  return {};
}

db::OpenResult open_in(Station& st, const TableDef& def, const TableOpen& t, int area) {
  NameArgs args = name_args(st);
  if (t.year != 0) args.year = t.year;
  const auto file = table_file_name(def, args);
  if (!file) return failure(db::OpenStatus::NotFound, std::string(def.name), "no file name");
  const std::string alias(t.alias.empty() ? def.alias : t.alias);
  db::OpenResult r = def.dir == Directory::Data
                         ? st.use(area, *file, t.mode, alias)
                         : st.use(area, dir_global(st, def.dir) + *file, t.mode, alias);
  if (!r) {
    if (r.file.empty()) r.file = *file;
    return r;
  }
  db::WorkArea& a = st.areas.area(area);
  if (!def.fields.empty()) {
    if (std::string why = structure_fault(def, a); !why.empty())
      return failure(db::OpenStatus::BadTable, *file, "fields do not fit the table " + std::string(def.name) + ": " + why);
  }
  if (!t.indexes || def.indexes.empty()) return r;
  for (const IndexDef& ix : def.indexes) {
    const auto name = index_file_name(ix, args);
    if (!name) return failure(db::OpenStatus::NotFound, std::string(ix.file), "no file name");
    const auto path = def.dir == Directory::Data ? st.areas.resolve(*name, ".NTX")
                                                 : st.path_of(dir_global(st, def.dir) + *name);
    if (!path) return failure(db::OpenStatus::NotFound, *name, "index not found");
    r = a.add_index(*path);
    if (!r) return r;
    // An index of another table, or on another key, under this name would
    // lead every seek of this order astray.
    const std::string stored = a.index_info(a.index_count()).key_expr;
    if (fields_in(a, stored) != catalogue_key_fields(ix))
      return failure(db::OpenStatus::BadIndex, *name,
                     "key \"" + stored + "\" is not the key \"" + std::string(ix.key) + "\" of this index");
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
  db::OpenResult r = failure(db::OpenStatus::NotFound, std::string(t.table), "no such table");
  if (def && area != 0) {
    r = open_in(st, *def, t, area);
    if (!r) st.areas.close(area);
  }
  if (r) st.areas.select(area);
  return r;
}

db::WorkArea* open_table(Station& st, const TableOpen& t, bool show_error) {
  if (const db::OpenResult r = try_open_table(st, t); !r) {
    if (show_error) NF(st, r);
    return nullptr;
  }
  return &st.areas.current();
}

bool open_tables(Station& st, std::initializer_list<TableOpen> tables, bool show_error, std::string_view not_done) {
  std::vector<int> opened;
  for (const TableOpen& t : tables) {
    const db::OpenResult r = try_open_table(st, t);
    if (!r) {
      for (int n : opened) st.areas.close(n);
      if (show_error) NF(st, r, not_done);
      return false;
    }
    opened.push_back(st.areas.selected());
  }
  return true;
}

}  // namespace pelora::core

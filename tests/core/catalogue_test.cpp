/*
 * Checks the table catalogue against the rules the table store and other code depend on. Every
 * structure must have valid, unique field names and widths that fit their types, and key
 * expressions may name only fields of their own table. Copies must match their source, and file
 * names built from arguments must be distinct per directory and refused when an argument is
 * missing or malformed. File names must map back to their tables, and every structure must survive
 * a header round trip through the table store. full_args supplies one complete set of naming
 * arguments, and the cases vary one part at a time.
 */
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace pelora::core {
namespace {

using pelora::text::Date;

// A field name has one to ten characters, starts with an upper-case letter, and otherwise holds
// only upper-case letters, digits or underscores. "ABR_A_NR" passes; "abr" or "1ABC" fails.
bool valid_field_name(std::string_view n) {
  if (n.empty() || n.size() > 10 || !(n[0] >= 'A' && n[0] <= 'Z')) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The identifiers of a key expression that are not called as functions:
// every one of them must be a field of the indexed table.
std::vector<std::string> field_names_in_key(std::string_view key,
                                            std::vector<std::string>* functions) {
  // Walks the key once: a word is a run of letters, digits and underscores, and everything else is
  // skipped one character at a time.
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < key.size()) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // A word can only start with a letter or underscore, so a bare number in a key is never taken
    // as a field name.
    if (std::isalpha(c) || c == '_') {
      std::size_t j = i;
      while (j < key.size() &&
             (std::isalnum(static_cast<unsigned char>(key[j])) || key[j] == '_'))
        ++j;
      // Spaces between a word and '(' are skipped so that "dtos (DATUM)" still counts dtos as a
      // call; DATUM then follows as a field name.
      std::size_t k = j;
      while (k < key.size() && key[k] == ' ') ++k;
      std::string word(key.substr(i, j - i));
      if (k < key.size() && key[k] == '(')
        functions->push_back(word);
      else
        names.push_back(word);
      // Scanning resumes right after the word, so the parentheses and operators around it fall to
      // the single-step branch.
      i = j;
    } else {
      ++i;
    }
  }
  return names;
}

// Every argument is set so that every catalogue pattern can be filled. mmss 512 is five minutes
// and twelve seconds, which appears as "0512" in the K_ file name.
NameArgs full_args() {
  NameArgs a;
  a.year = 2025;
  a.user = 7;
  a.date = *Date::from_ymd(2025, 3, 7);
  a.mmss = 512;
  a.code = "001";
  a.month = 3;
  a.box = 2;
  a.book = "KASSE";
  return a;
}

// No catalogue name may appear twice. A table without fields must be a per-user scratch table and
// must not also claim the structure of another table.
TEST(Catalogue, EveryTableIsAValidStructure) {
  std::set<std::string_view> table_names;
  for (const TableDef& t : all_tables()) {
    SCOPED_TRACE(std::string(t.name));
    EXPECT_TRUE(table_names.insert(t.name).second) << "catalogue name twice";
    if (t.fields.empty()) {
      // Only the per-user scratch tables take their caller's structure.
      EXPECT_EQ(t.kind, TableKind::PerUser);
      EXPECT_TRUE(t.structure_of.empty());
      continue;
    }
    std::set<std::string_view> field_names;
    for (const FieldDef& f : t.fields) {
      SCOPED_TRACE(std::string(f.name));
      EXPECT_TRUE(valid_field_name(f.name));
      EXPECT_TRUE(field_names.insert(f.name).second) << "field twice";
      // Width rules by type: character 1 to 254 with no decimals, numeric at most 20, date exactly
      // 8, logical exactly 1. Any other type letter fails the test.
      switch (f.type) {
        case 'C':
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 254);
          EXPECT_EQ(f.decimals, 0);
          break;
        case 'N':
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 20);
          // Room for at least one digit and the point in front of the decimals.
          if (f.decimals > 0) {
            // Width 10 with 2 decimals passes because 2 + 2 is at most 10; width 3 with 2 decimals
            // fails.
            EXPECT_LE(f.decimals + 2, f.width);
          }
          break;
        case 'D':
          EXPECT_EQ(f.width, 8);
          EXPECT_EQ(f.decimals, 0);
          break;
        case 'L':
          EXPECT_EQ(f.width, 1);
          EXPECT_EQ(f.decimals, 0);
          break;
        default:
          ADD_FAILURE() << "type " << f.type;
      }
    }
  }
}

TEST(Catalogue, KeyExpressionsNameOnlyFieldsOfTheirTable) {
  int keys = 0;
  for (const TableDef& t : all_tables()) {
    for (const IndexDef& ix : t.indexes) {
      SCOPED_TRACE(std::string(t.name) + " " + std::string(ix.key));
      ++keys;
      std::vector<std::string> functions;
      const auto names = field_names_in_key(ix.key, &functions);
      // A key without any field name would index nothing from the record, so it counts as a fault.
      EXPECT_FALSE(names.empty());
      for (const auto& n : names) EXPECT_NE(find_field(t, n), nullptr) << n;
      // dtos is the only function a key may call.
      for (const auto& fn : functions) EXPECT_EQ(fn, "dtos");
    }
  }
  // A floor on the number of keys checked, so that an emptied catalogue cannot pass the loop above
  // without checking anything.
  EXPECT_GT(keys, 30);
}

TEST(Catalogue, CopiesHaveTheStructureOfTheirSource) {
  for (const TableDef& t : all_tables()) {
    if (t.structure_of.empty()) continue;
    SCOPED_TRACE(std::string(t.name));
    const TableDef* src = find_table(t.structure_of);
    ASSERT_NE(src, nullptr);
    // Fields are compared by position, name and width; type and decimals are not checked here.
    ASSERT_EQ(t.fields.size(), src->fields.size());
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      EXPECT_EQ(t.fields[i].name, src->fields[i].name);
      EXPECT_EQ(t.fields[i].width, src->fields[i].width);
    }
  }
}

// Every table and index file a full set of arguments names is distinct
// within its directory, so no two tables ever share a file.
TEST(Catalogue, FileNamesAreDistinctPerDirectory) {
  // Each file is keyed by directory and name, so the same name may appear in two different
  // directories.
  std::set<std::pair<Directory, std::string>> files;
  const NameArgs args = full_args();
  for (const TableDef& t : all_tables()) {
    SCOPED_TRACE(std::string(t.name));
    auto name = table_file_name(t, args);
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(files.insert({t.dir, *name}).second) << *name;
    for (const IndexDef& ix : t.indexes) {
      auto iname = index_file_name(ix, args);
      ASSERT_TRUE(iname.has_value());
      EXPECT_TRUE(files.insert({t.dir, *iname}).second) << *iname;
    }
  }
}

// Field counts the stored tables are known by.
TEST(Catalogue, FieldCounts) {
  const struct {
    std::string_view table;
    std::size_t fields;
  } cases[] = {
      {"PL_", 264},
      {"HTL_KP", 229},  // nine common fields, 22 for each of ten seasons
      {"FLGPRS", 63},
      {"KX", 53},  // 42 row fields and 11 of the report work tables
  };
  // Each listed table must exist and have exactly that many fields.
  for (const auto& c : cases) {
    const TableDef* t = find_table(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_EQ(t->fields.size(), c.fields) << c.table;
  }
}

// Names other code builds from parts (season letter, class number, slot
// number) must exist as built.
TEST(Catalogue, BuiltFieldNamesExist) {
  const struct {
    std::string_view table, field;
  } cases[] = {
      {"HTL_KP", "S_3T"},     {"HTL_KP", "A_KONT_G"}, {"HTL_KP", "I_4_B"},
      {"HTL_KP", "I_K_FP_W"}, {"FLGPRS", "K1_ERW_RT"}, {"FLGPRS", "K7_DSG"},
      {"RECH", "ZAHL_ART_8"}, {"RECH", "ABR_A_NR"},   {"EINSTELL", "B20"},
      {"KND", "RGEB_DAT"},    {"ABRS", "ABR_S_NR"},   {"KX", "RABATT"},
  };
  for (const auto& c : cases) {
    const TableDef* t = find_table(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_NE(find_field(*t, c.field), nullptr) << c.table << "." << c.field;
  }
  // The negative case: a name the table does not have gives nullptr and is not matched loosely.
  EXPECT_EQ(find_field(*find_table("HTL_KP"), "AGT_I_CODE"), nullptr);
}

// The placeholders are filled from full_args. <k> takes the box, <m> the month, <code> the
// three-digit code and <book> the book name. The user number 7 gives BCHX_7, and the date
// 2025-03-07 gives 250307 in P_ and B_.
TEST(Catalogue, FileNamesFromArguments) {
  const NameArgs a = full_args();
  const struct {
    std::string_view table;
    std::string_view file;
  } cases[] = {
      {"PL_", "PL_2025.DBF"},     {"ST_", "ST_2025.DBF"},    {"RECH", "RECH2025.DBF"},
      {"ABRS", "ABRS2025.DBF"},   {"EINSTELL", "EINSTELL.DBF"}, {"BAR_", "BAR_2025.DBF"},
      {"BANK", "BANK2025.DBF"},   {"K<k>_", "K2_2025.DBF"},  {"M<m>_", "M3_2025.DBF"},
      {"A<code>", "A0012025.DBF"}, {"V<code>", "V0012025.DBF"}, {"<book>", "KASSE.DBF"},
      {"BCHX_", "BCHX_7.DBF"},    {"TMPA_", "TMPA_7.DBF"},   {"K_", "K_7_0512.DBF"},
      {"P_", "P_250307.DBF"},     {"B_", "B_250307.DBF"},
  };
  for (const auto& c : cases) {
    const TableDef* t = find_table(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_EQ(table_file_name(*t, a).value_or("<none>"), c.file) << c.table;
  }
  const TableDef& pl = *find_table("PL_");
  // Indexes are picked by position: 0 gives the B-lettered file and 6 the O-lettered file of the
  // passenger list.
  EXPECT_EQ(index_file_name(pl.indexes[0], a).value_or(""), "PL_B2025.NTX");
  EXPECT_EQ(index_file_name(pl.indexes[6], a).value_or(""), "PL_O2025.NTX");
  EXPECT_EQ(index_file_name(find_table("KND")->indexes[1], a).value_or(""), "KNDC.NTX");
  EXPECT_EQ(index_file_name(find_table("A<code>")->indexes[0], a).value_or(""),
            "A0012025.NTX");
}

TEST(Catalogue, NoNameFromMissingOrUnsafeArguments) {
  struct Case {
    const char* what;
    std::string_view table;
    NameArgs args;
  };
  auto with = [](auto change) {
    NameArgs a = full_args();
    change(a);
    return a;
  };
  // Each case breaks one argument of an otherwise full set. Besides malformed values, book names
  // that would land on an existing table, index or cash-book file must also be refused.
  const Case cases[] = {
      {"two-digit year", "PL_", with([](NameArgs& a) { a.year = 25; })},
      {"no year", "RECH", with([](NameArgs& a) { a.year = 0; })},
      {"no user", "BCHX_", with([](NameArgs& a) { a.user = 0; })},
      {"empty package date", "B_", with([](NameArgs& a) { a.date = Date(); })},
      {"seconds past 59", "K_", with([](NameArgs& a) { a.mmss = 1260; })},
      {"code with a path", "A<code>", with([](NameArgs& a) { a.code = "../"; })},
      {"code of letters", "A<code>", with([](NameArgs& a) { a.code = "BRA"; })},
      {"short code", "V<code>", with([](NameArgs& a) { a.code = "1"; })},
      {"month 13", "M<m>_", with([](NameArgs& a) { a.month = 13; })},
      {"box 6", "K<k>_", with([](NameArgs& a) { a.box = 6; })},
      {"book with a slash", "<book>", with([](NameArgs& a) { a.book = "A/B"; })},
      {"book with dots", "<book>", with([](NameArgs& a) { a.book = ".."; })},
      {"book in lower case", "<book>", with([](NameArgs& a) { a.book = "kasse"; })},
      {"book too long", "<book>", with([](NameArgs& a) { a.book = "KASSENBUCH"; })},
      {"empty book", "<book>", with([](NameArgs& a) { a.book = ""; })},
      {"book over a table", "<book>", with([](NameArgs& a) { a.book = "PL_2025"; })},
      {"book over an index", "<book>", with([](NameArgs& a) { a.book = "VERANST"; })},
      {"book over a cash book", "<book>", with([](NameArgs& a) { a.book = "BAR_2024"; })},
  };
  // A refused argument must produce no name at all, rather than a name with a gap or a fallback in
  // it.
  for (const Case& c : cases) {
    const TableDef* t = find_table(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_FALSE(table_file_name(*t, c.args).has_value()) << c.what;
  }
}

// Mapping is case-insensitive: "pl_2025" finds PL_. A two-digit year, a free book name or an index
// file name finds no table.
TEST(Catalogue, TableOfFile) {
  const struct {
    std::string_view file;
    std::string_view table;  // "" = none
  } cases[] = {
      {"PL_2025", "PL_"},      {"pl_2025", "PL_"},       {"ABRA2025", "ABRA"},
      {"A0012025", "A<code>"}, {"V1232024", "V<code>"},  {"VERS2025", "VERS"},
      {"M12_2025", "M<m>_"},   {"K5_2025", "K<k>_"},     {"BCHX_12", "BCHX_"},
      {"B_250307", "B_"},      {"KX", "KX"},             {"EINSTELL", "EINSTELL"},
      {"PL_25", ""},           {"KASSE", ""},            {"PL_B2025", ""},
  };
  for (const auto& c : cases) {
    const TableDef* t = table_of_file(c.file);
    EXPECT_EQ(t ? t->name : std::string_view(), c.table) << c.file;
  }
}

TEST(Catalogue, FieldSpecsForTheTableStore) {
  const TableDef& rech = *find_table("RECH");
  const auto specs = to_field_specs(rech.fields);
  ASSERT_EQ(specs.size(), rech.fields.size());
  // RECH's sixth field is BETRAG, numeric with width 10 and 2 decimals; the fifth is a date.
  const auto& betrag = specs[5];
  EXPECT_EQ(betrag.name, "BETRAG");
  EXPECT_EQ(betrag.type, pelora::db::FieldType::Numeric);
  EXPECT_EQ(betrag.width, 10);
  EXPECT_EQ(betrag.decimals, 2);
  EXPECT_EQ(specs[4].type, pelora::db::FieldType::Date);
  EXPECT_EQ(to_field_specs(find_table("EINSTELL")->fields)[2].type,
            pelora::db::FieldType::Logical);
}

// The table store builds a header from every structure and reads it back
// with the same fields, the 264 of the passenger line included.
TEST(Catalogue, TheTableStoreAcceptsEveryStructure) {
  // Per-user tables without fields are skipped because they have no structure of their own to
  // write.
  for (const TableDef& t : all_tables()) {
    if (t.fields.empty()) continue;
    SCOPED_TRACE(std::string(t.name));
    const auto specs = to_field_specs(t.fields);
    std::vector<std::uint8_t> header;
    // The header must build without throwing, parse back to the same fields, and give the record
    // length the catalogue computes for the table.
    ASSERT_NO_THROW(header = pelora::db::build_header(specs, 2025, 1, 2, t.name));
    const auto parsed = pelora::db::parse_header(header, header.size(), t.name);
    ASSERT_EQ(parsed.fields.size(), t.fields.size());
    EXPECT_EQ(parsed.record_length, static_cast<std::uint32_t>(record_length(t)));
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      EXPECT_EQ(parsed.fields[i].name, t.fields[i].name);
      EXPECT_EQ(static_cast<char>(parsed.fields[i].type), t.fields[i].type);
      EXPECT_EQ(parsed.fields[i].width, t.fields[i].width);
      EXPECT_EQ(parsed.fields[i].decimals, t.fields[i].decimals);
    }
  }
}

}  // namespace
}  // namespace pelora::core

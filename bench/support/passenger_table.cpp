/*
 * Generates the passenger-list benchmark table once per process. Owner makes a unique temporary
 * directory, writes the DBF file byte by byte with the record count already in its header, and
 * then opens it through WorkAreas to build each index the catalogue defines for PL_.
 * passenger_table keeps Owner in a function-local static, so the first call's record count holds
 * and the directory is deleted at process exit. Generator's fixed seed gives identical content on
 * every run.
 */
#include "support/passenger_table.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/field_codec.h"
#include "platform/db/work_areas.h"
#include "platform/sys/clock.h"

namespace pelora::bench {

namespace fs = std::filesystem;

namespace {

// There are 15 entries, matching the modulo 15 in random_name.
const char* const kSyllables[] = {"MEI", "ER",  "SCHU", "LZ",    "BAU", "MANN", "KOCH", "WEB",
                                  "HOF", "BERG", "STEIN", "ZAN", "DER", "AB",   "EL"};
const char* const kAirlines[] = {"LH", "TK", "XQ", "PC", "AB", "DE", "X3", "4U"};
const char* const kAirports[] = {"FRA", "MUC", "DUS", "HAM", "STR", "CGN", "AYT", "IST",
                                 "ADB", "DLM", "BJV", "ESB", "SAW", "HAJ", "NUE", "BER"};

// Seed 42 makes every run produce the same table. pick(n) returns 0..n-1 by modulo. Days are
// limited to 1..28 so every month gives a valid date, and YYYYMMDD plus its terminator fills the
// 9-byte buffer.
struct Generator {
  std::mt19937 rng{42};
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string date(int year) {
    char b[9];
    std::snprintf(b, sizeof b, "%04d%02d%02d", year, 1 + pick(12), 1 + pick(28));
    return b;
  }
};

class Owner {
 public:
  explicit Owner(std::uint32_t records) {
    std::string pattern = (fs::temp_directory_path() / "pelora-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    t_.dir = pattern;
    t_.records = records;
    const core::TableDef* pl = core::find_table("PL_");
    if (pl == nullptr) std::abort();
    write_records(*pl);
    sys::SystemClock clock;
    db::WorkAreas w(clock);
    w.set_search_path({t_.dir});
    if (!w.use(1, t_.alias, db::OpenMode::Exclusive)) std::abort();
    // Index file names are built for year 2024, the same year as the PL_2024 alias, and they are
    // kept in catalogue order.
    for (const core::IndexDef& ix : pl->indexes) {
      core::NameArgs year;
      year.year = 2024;
      auto name = core::index_file_name(ix, year);
      if (!name) std::abort();
      t_.index_files.push_back(t_.dir / *name);
      w.area(1).create_index(t_.index_files.back(), ix.key);
    }
  }
  ~Owner() {
    std::error_code ec;
    fs::remove_all(t_.dir, ec);
  }
  const PassengerTable& table() const { return t_; }

 private:
  void write_records(const core::TableDef& pl) {
    const std::vector<db::FieldSpec> fields = core::to_field_specs(pl.fields);
    const fs::path path = t_.dir / (t_.alias + ".DBF");
    // The record count is written into the header's date-and-count bytes before any record, so the
    // file announces t_.records without being rewritten later.
    std::vector<std::uint8_t> header = db::build_header(fields, 2024, 1, 1, path.filename().string());
    std::uint8_t dc[db::kDateAndCountSize];
    db::encode_date_and_count(dc, t_.records, 2024, 1, 1);
    std::memcpy(header.data() + db::kDateAndCountOffset, dc, sizeof dc);
    std::vector<int> offset;
    // Starts at 1 for the deletion-flag byte at offset 0. Each field's offset is the running sum
    // of widths, so the first field sits at 1 and the second at 1 plus the first field's width.
    std::size_t reclen = 1;
    for (const db::FieldSpec& f : fields) {
      offset.push_back(static_cast<int>(reclen));
      reclen += static_cast<std::size_t>(f.width);
    }
    // An unknown field name aborts, so a misspelled name stops generation instead of writing to
    // the wrong field.
    auto index_of = [&](std::string_view name) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return i;
      std::abort();
    };
    std::vector<char> rec(reclen);
    auto put = [&](std::string_view name, const std::string& v) {
      std::size_t i = index_of(name);
      db::format_text(v, rec.data() + offset[i], fields[i].width);
    };
    auto num = [&](std::size_t i, double v) {
      db::format_number(v, rec.data() + offset[i], fields[i].width, fields[i].decimals);
    };
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(header.data(), 1, header.size(), out);
    Generator g;
    const std::size_t vk = index_of("VK_PRS");
    for (std::uint32_t i = 0; i < t_.records; ++i) {
      std::memset(rec.data(), ' ', reclen);
      // Every number carries a value, as priced lines do; the named fields
      // below get realistic ones.
      for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k].type == db::FieldType::Numeric && fields[k].width >= 5)
          num(k, g.pick(1000) / 10.0);
      // Two lines share each booking: i = 0 and 1 give 1, and i = 2 and 3 give 2.
      const std::uint32_t booking = i / 2 + 1;
      num(index_of("BCH_NR"), booking);
      put("BCH_ART", "P");
      put("BCH_DAT", g.date(2023));
      put("VER_BCH_NR", std::to_string(100000 + g.pick(900000)) + "A");
      put("SEX", i % 2 ? "MRS" : "MR");
      put("NAME", random_name(g.rng()));
      put("VORNAME", random_name(g.rng()));
      // Two lines in three get a ticket number, and one in five gets an option date.
      if (g.pick(3) != 0) put("E_TIX_NR", std::to_string(2351000000000ULL + g.rng() % 999999999));
      if (g.pick(5) == 0) put("OPTION", g.date(2024));
      put("BEARBEITER", "BENCH");
      for (const char* leg : {"H_", "R_"}) {
        std::string p(leg);
        put(p + "ABFLGDAT", g.date(2024));
        put(p + "FLG_CODE", kAirlines[g.pick(8)]);
        put(p + "FLG_NR", std::to_string(1000 + g.pick(9000)));
        put(p + "VON", kAirports[g.pick(16)]);
        put(p + "NACH", kAirports[g.pick(16)]);
        put(p + "FLG_TAG", "MO");
      }
      put("FLG_ART", "RT");
      put("VER_CODE", "V0" + std::to_string(g.pick(10)));
      put("VERANST", "VERANSTALTER");
      // The code comes from the booking number: booking 1 gives A11 and booking 10 gives A10.
      put("AGT_CODE", "A1" + std::to_string(booking % 10));
      put("AGENTUR", "REISEBUERO");
      put("WAEHRUNG", "EUR");
      // Overwrites the generic fill with 0..999.99.
      num(vk, g.pick(100000) / 100.0);
      put("HOTEL", "HOTEL " + random_name(g.rng()));
      put("BEZ_KND", "-");
      put("BEZ_VER", "-");
      // A blank first byte marks the record as not deleted.
      rec[0] = ' ';
      std::fwrite(rec.data(), 1, reclen, out);
    }
    char eof = 0x1A;
    std::fwrite(&eof, 1, 1, out);
    // A failed close aborts, because buffered writes may not have reached the file.
    if (std::fclose(out) != 0) std::abort();
  }

  PassengerTable t_;
};

}  // namespace

// The low bit of the seed chooses 2 or 3 syllables, and the remaining base-15 digits pick them.
// For seed 7: n = 3, seed becomes 3, which gives "LZ", then 0 twice gives "MEI", so the name is
// "LZMEIMEI".
std::string random_name(std::uint32_t seed) {
  std::string s;
  int n = 2 + static_cast<int>(seed % 2);
  seed /= 2;
  for (int i = 0; i < n; ++i) {
    s += kSyllables[seed % 15];
    seed /= 15;
  }
  return s;
}

// The static is built on the first call only, so later calls get that table whatever count they
// pass.
const PassengerTable& passenger_table(std::uint32_t records) {
  static Owner owner(records);
  return owner.table();
}

}  // namespace pelora::bench

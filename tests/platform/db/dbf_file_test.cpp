// The table file layer: header layout, field encoding, malformed files,
// crash remnants.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "db_fixture.h"
#include "platform/db/dbf_file.h"
#include "platform/db/field_codec.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::people_fields;
using testing::read_file;
using testing::write_file;

// Reads four bytes at `at` in host byte order, which matches the little-endian counts in the
// header on the machines these tests run on.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(FieldCodec, NumbersRoundHalfAwayFromZeroAndOverflowToAsterisks) {
  struct Case {
    double value;
    int width, decimals;
    const char* stored;
  } cases[] = {
      {1.5, 5, 0, "    2"},      {2.5, 5, 0, "    3"},        {-2.5, 5, 0, "   -3"},
      {2.675, 8, 2, "    2.68"}, {1.005, 6, 2, "  1.01"},      {-1.005, 6, 2, " -1.01"},
      {99.995, 6, 2, "100.00"},   {99.995, 5, 2, "*****"},      {123456, 5, 0, "*****"},
      {-0.004, 6, 2, "  0.00"},   {0, 3, 0, "  0"},             {12.3, 8, 3, "  12.300"},
      {1234567, 7, 0, "1234567"}, {-123456, 7, 0, "-123456"},   {-1234567, 7, 0, "*******"},
      {1e25, 10, 0, "**********"}, {std::nan(""), 4, 0, "****"},
      {0.5, 1, 0, "1"},           {0.125, 5, 2, " 0.13"},
  };
  for (const Case& c : cases) {
    // The buffer is filled with '?' first, so any byte format_number leaves unwritten shows up in
    // the comparison.
    std::string out(static_cast<std::size_t>(c.width), '?');
    format_number(c.value, out.data(), c.width, c.decimals);
    EXPECT_EQ(out, c.stored) << c.value << " in N" << c.width << "," << c.decimals;
    EXPECT_EQ(fits_number(c.value, c.width, c.decimals), out[0] != '*') << c.value;
  }
}

TEST(FieldCodec, ReadingFieldBytes) {
  EXPECT_EQ(parse_number("  12.50"), 12.5);
  // Blank bytes and overflow asterisks both read as zero, so an overflowed field cannot be told
  // apart from 0 once it has been read.
  EXPECT_EQ(parse_number("     "), 0);
  EXPECT_EQ(parse_number("*****"), 0);
  EXPECT_EQ(parse_number("   -3"), -3);
  EXPECT_EQ(parse_number("+7"), 7);
  EXPECT_TRUE(parse_date("        ").empty());
  EXPECT_EQ(text::to_dtos(parse_date("20240229")), "20240229");
  EXPECT_TRUE(parse_logical("T"));
  EXPECT_TRUE(parse_logical("y"));
  EXPECT_FALSE(parse_logical("F"));
  EXPECT_FALSE(parse_logical("?"));
  char buf[6];
  format_text("ABCDEFGH", buf, 6);
  EXPECT_EQ(std::string(buf, 6), "ABCDEF");
  format_text("AB", buf, 6);
  EXPECT_EQ(std::string(buf, 6), "AB    ");
}

TEST(DbfFile, CreatesTheDbaseThreeLayout) {
  pelora::testing::TempDir dir;
  fs::path p = dir / "PEOPLE.DBF";
  DbfFile::create(p, people_fields());
  std::string b = read_file(p);
  // 32 bytes of header, 6 descriptors of 32 bytes, the 0x0D terminator and the 0x1A end marker:
  // 226 bytes before any record.
  ASSERT_EQ(b.size(), 32u + 6 * 32 + 1 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
  EXPECT_EQ(u32_at(b, 4), 0u);
  // The header length is 32 + 6 * 32 + 1 = 225, so the records start right after the terminator at
  // byte 224.
  EXPECT_EQ(static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8), 225);
  EXPECT_EQ(static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8),
            1 + 10 + 8 + 5 + 8 + 8 + 1);
  EXPECT_EQ(b.substr(32, 4), std::string("NAME"));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 3 * 32 + 11], 'N');
  EXPECT_EQ(b[32 + 3 * 32 + 16], 8);
  EXPECT_EQ(b[32 + 3 * 32 + 17], 2);
  EXPECT_EQ(static_cast<unsigned char>(b[224]), 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(b[225]), 0x1A);

  std::unique_ptr<DbfFile> f;
  ASSERT_TRUE(DbfFile::open(p, OpenMode::Shared, &f));
  std::vector<char> rec(f->blank_record());
  std::memcpy(rec.data() + 1, "MEIER", 5);
  EXPECT_EQ(f->append(rec.data()), 1u);
  EXPECT_EQ(f->append(rec.data()), 2u);
  b = read_file(p);
  EXPECT_EQ(u32_at(b, 4), 2u);
  // Two records of 41 bytes follow the 225-byte header, and the end marker moves behind them: 225
  // + 82 + 1 = 308.
  EXPECT_EQ(b.size(), 225u + 2 * 41 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b.back()), 0x1A);
}

TEST(DbfFile, MoreThan128FieldsAndLongRecords) {
  pelora::testing::TempDir dir;
  std::vector<FieldSpec> fields;
  // Every third field is N10,2, the rest are C9: 88 numeric and 176 character fields, so the
  // descriptors alone take 264 * 32 bytes.
  for (int i = 0; i < 264; ++i)
    fields.push_back({"F" + std::to_string(i), i % 3 == 0 ? FieldType::Numeric : FieldType::Character,
                      i % 3 == 0 ? 10 : 9, i % 3 == 0 ? 2 : 0});
  fs::path p = dir / "WIDE.DBF";
  DbfFile::create(p, fields);
  std::unique_ptr<DbfFile> f;
  ASSERT_TRUE(DbfFile::open(p, OpenMode::Exclusive, &f));
  ASSERT_EQ(f->fields().size(), 264u);
  EXPECT_EQ(f->header().header_length, 32u + 264 * 32 + 1);
  EXPECT_EQ(f->record_length(), 1u + 88 * 10 + 176 * 9);
  EXPECT_EQ(f->fields().back().name, "F263");
  // F263 has 263 % 3 == 2, so it is a 9-byte character field and must end exactly at the end of
  // the record.
  EXPECT_EQ(f->fields().back().offset, static_cast<int>(f->record_length()) - 9);
}

TEST(DbfFile, RejectsInvalidFieldLists) {
  pelora::testing::TempDir dir;
  std::vector<std::vector<FieldSpec>> bad = {
      {},
      {{"", FieldType::Character, 5, 0}},
      {{"ELEVENCHARS", FieldType::Character, 5, 0}},
      {{"1ST", FieldType::Character, 5, 0}},
      {{"A", FieldType::Character, 0, 0}},
      {{"A", FieldType::Character, 255, 0}},
      {{"A", FieldType::Numeric, 21, 0}},
      {{"A", FieldType::Numeric, 5, 5}},
      {{"A", FieldType::Date, 6, 0}},
      {{"A", FieldType::Logical, 2, 0}},
      {{"A", FieldType::Character, 5, 0}, {"a", FieldType::Character, 5, 0}},
  };
  for (const auto& fields : bad) {
    EXPECT_THROW(DbfFile::create(dir / "BAD.DBF", fields), DbError);
    // A rejected field list must leave no partial file behind.
    EXPECT_FALSE(fs::exists(dir / "BAD.DBF"));
  }
}

// A valid two-record table to break in different ways.
std::string valid_table(const fs::path& dir) {
  fs::path p = dir / "GOOD.DBF";
  DbfFile::create(p, {{"NAME", FieldType::Character, 6, 0}, {"NR", FieldType::Numeric, 4, 0}});
  std::unique_ptr<DbfFile> f;
  EXPECT_TRUE(DbfFile::open(p, OpenMode::Exclusive, &f));
  std::vector<char> rec(f->blank_record());
  f->append(rec.data());
  f->append(rec.data());
  f.reset();
  return read_file(p);
}

TEST(DbfFile, MalformedFilesGiveAClearErrorAndStayUntouched) {
  pelora::testing::TempDir dir;
  const std::string good = valid_table(dir.path());
  // Header 32 + 2*32 + 1 = 97 bytes, records of 11 bytes.
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Overwrites bytes at `at` in a copy of the good table; offsets are 8 for the header length, 10
  // for the record length, 32 + n * 32 for descriptor n, with 11 for its type and 16 for its
  // width.
  auto with = [&](std::size_t at, std::string patch) {
    std::string b = good;
    b.replace(at, patch.size(), patch);
    return b;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"shorter than a header", good.substr(0, 20)},
      {"header length too small", with(8, std::string("\x28\x00", 2))},
      {"header length beyond the file", with(8, std::string("\xFF\x7F", 2))},
      {"record length not the sum of widths", with(10, std::string("\x0C\x00", 2))},
      {"unknown field type", with(32 + 11, "X")},
      {"memo field", with(32 + 11, "M")},
      {"character width 0", with(32 + 16, std::string("\x00", 1))},
      {"numeric width 30", with(64 + 16, std::string("\x1E", 1))},
      {"date width 4", with(64 + 11, "D")},
      {"no descriptor terminator", with(96, "A")},
      {"dBASE II version byte", with(0, "\x02")},
      {"duplicate field names", with(64, std::string("NAME\0", 5))},
      {"empty field name", with(32, std::string("\0", 1))},
  };
  for (const Case& c : cases) {
    fs::path p = dir / "BROKEN.DBF";
    write_file(p, c.bytes);
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
      std::unique_ptr<DbfFile> f;
      OpenResult r = DbfFile::open(p, mode, &f);
      EXPECT_EQ(r.status, OpenStatus::BadTable) << c.what;
      EXPECT_NE(r.message.find("BROKEN.DBF"), std::string::npos) << c.what << ": " << r.message;
      EXPECT_FALSE(f) << c.what;
    }
    // The bytes are compared after both the shared and the exclusive opens, so neither open may
    // write to a file it rejects.
    EXPECT_EQ(read_file(p), c.bytes) << c.what << ": file was written to";
  }
}

TEST(DbfFile, AcceptsWhatOtherWritersLegitimatelyDo) {
  pelora::testing::TempDir dir;
  const std::string good = valid_table(dir.path());
  fs::path p = dir / "OTHER.DBF";
  // Each case keeps the record count at 2 and the records at whole, valid offsets, so opening must
  // succeed with both records counted.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no end marker", good.substr(0, good.size() - 1)},
      {"trailing bytes after the records", good + std::string(300, 'x')},
      {"extra header bytes after the terminator",
       // Header length 98: one extra byte before the records.
       good.substr(0, 8) + std::string("\x62\x00", 2) + good.substr(10, 87) + std::string(1, '\0') +
           good.substr(97)},
      {"dBASE III with memo flag", std::string("\x83", 1) + good.substr(1)},
  };
  for (const Case& c : cases) {
    write_file(p, c.bytes);
    std::unique_ptr<DbfFile> f;
    OpenResult r = DbfFile::open(p, OpenMode::Shared, &f);
    ASSERT_TRUE(r) << c.what << ": " << r.message;
    EXPECT_EQ(f->record_count(), 2u) << c.what;
  }
}

TEST(DbfFile, ATruncatedTableOpensWithTheWholeRecordsItHolds) {
  pelora::testing::TempDir dir;
  const std::string good = valid_table(dir.path());
  fs::path p = dir / "CUT.DBF";
  // Count says 2, the file holds one record and a half.
  std::string cut = good.substr(0, 97 + 11 + 5);
  // 97 header bytes, one whole record of 11 bytes and 5 bytes of the second: only one record is
  // whole.
  write_file(p, cut);
  {
    std::unique_ptr<DbfFile> f;
    ASSERT_TRUE(DbfFile::open(p, OpenMode::Shared, &f));
    EXPECT_EQ(f->record_count(), 1u);
    EXPECT_EQ(f->refresh_count(), 1u);
  }
  // The count read from the file is lowered in memory only; the header on disk still says 2.
  EXPECT_EQ(read_file(p), cut) << "a shared open must not repair";
  {
    std::unique_ptr<DbfFile> f;
    ASSERT_TRUE(DbfFile::open(p, OpenMode::Exclusive, &f));
    EXPECT_EQ(f->record_count(), 1u);
  }
  EXPECT_EQ(u32_at(read_file(p), 4), 1u) << "an exclusive open repairs the count";

  // An append under the append lock also repairs: it writes after the whole
  // records.
  write_file(p, cut);
  std::unique_ptr<DbfFile> f;
  ASSERT_TRUE(DbfFile::open(p, OpenMode::Shared, &f));
  std::vector<char> rec(f->blank_record());
  rec[1] = 'Z';
  // The new record goes in at 97 + 11, over the half record, and gets number 2; byte 1 of that
  // record, at 97 + 11 + 1, holds the 'Z'.
  EXPECT_EQ(f->append(rec.data()), 2u);
  std::string b = read_file(p);
  EXPECT_EQ(u32_at(b, 4), 2u);
  EXPECT_EQ(b[97 + 11 + 1], 'Z');
}

TEST(DbfFile, CreateReplacesAFileButNotAnOpenTable) {
  pelora::testing::TempDir dir;
  fs::path p = dir / "T.DBF";
  write_file(p, "old contents");
  DbfFile::create(p, people_fields());
  std::unique_ptr<DbfFile> f;
  ASSERT_TRUE(DbfFile::open(p, OpenMode::Shared, &f));
  EXPECT_THROW(DbfFile::create(p, people_fields()), DbError);
  f.reset();
  EXPECT_NO_THROW(DbfFile::create(p, people_fields()));
}

// Records are read in place through a view of the file that follows
// another open's appends; a record pointer handed out stays readable while
// the view grows, also when the view has to move to a larger address range.
TEST(DbfFile, RecordsReadInPlaceFollowGrowthAndStayValid) {
  pelora::testing::TempDir dir;
  // Records of 25,001 bytes: 3,000 of them outgrow the view's first range.
  std::vector<FieldSpec> fields;
  // 100 character fields of 250 bytes plus the deletion flag give 25,001 bytes a record, about 75
  // MB for 3,000 records.
  for (int i = 0; i < 100; ++i) fields.push_back({"F" + std::to_string(i), FieldType::Character, 250, 0});
  DbfFile::create(dir / "BIG.DBF", fields);
  std::unique_ptr<DbfFile> reader, writer;
  ASSERT_TRUE(DbfFile::open(dir / "BIG.DBF", OpenMode::Shared, &reader));
  ASSERT_TRUE(DbfFile::open(dir / "BIG.DBF", OpenMode::Shared, &writer));
  std::vector<char> rec(writer->record_length(), ' ');
  auto append = [&](std::uint32_t n) {
    const std::string tag = "R" + std::to_string(n) + ".";
    std::memcpy(rec.data() + 1, tag.data(), tag.size());
    // Each record carries "R<n>." from byte 1, so its number can be read back through any pointer.
    ASSERT_EQ(writer->append(rec.data(), false), n);
  };
  // Reads from byte 1 up to the first '.', which the tag written by append always provides.
  auto tag_at = [&](const char* r) { return std::string(r + 1, std::strchr(r + 1, '.')); };
  append(1);
  // The reader knows only the count it last read, so a record appended through another open stays
  // out of reach until refresh_count.
  EXPECT_EQ(reader->record_at(1), nullptr) << "beyond the count this open last read";
  reader->refresh_count();
  const char* first = reader->record_at(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tag_at(first), "R1");
  append(2);
  reader->refresh_count();
  EXPECT_EQ(tag_at(reader->record_at(2)), "R2");
  for (std::uint32_t n = 3; n <= 3000; ++n) append(n);
  reader->refresh_count();
  EXPECT_EQ(tag_at(reader->record_at(3000)), "R3000");
  // The pointer taken before the growth still reads the first record; the test reads it only
  // before release_retired.
  EXPECT_EQ(tag_at(first), "R1") << "the pointer from before the view moved";
  reader->release_retired();
  EXPECT_EQ(tag_at(reader->record_at(1)), "R1");
  // After refresh_count the count is 3,000, so the next record number is still out of range.
  EXPECT_EQ(reader->record_at(3001), nullptr);
  // A write elsewhere shows in place at once.
  std::memcpy(rec.data() + 1, "X2.", 3);
  // The write goes through the other open, and the change shows up in the reader's view without a
  // refresh.
  writer->write_record(2, rec.data());
  EXPECT_EQ(tag_at(reader->record_at(2)), "X2");
}

TEST(DbfFile, OpenResultsForExpectedFailures) {
  pelora::testing::TempDir dir;
  std::unique_ptr<DbfFile> f, g;
  EXPECT_EQ(DbfFile::open(dir / "NONE.DBF", OpenMode::Shared, &f).status, OpenStatus::NotFound);
  DbfFile::create(dir / "T.DBF", people_fields());
  ASSERT_TRUE(DbfFile::open(dir / "T.DBF", OpenMode::Shared, &f));
  // A shared open blocks an exclusive one, but a second shared open is allowed alongside it.
  EXPECT_EQ(DbfFile::open(dir / "T.DBF", OpenMode::Exclusive, &g).status, OpenStatus::InUse);
  EXPECT_TRUE(DbfFile::open(dir / "T.DBF", OpenMode::Shared, &g));
  f.reset();
  g.reset();
  ASSERT_TRUE(DbfFile::open(dir / "T.DBF", OpenMode::Exclusive, &f));
  // The reverse holds as well: while the exclusive open lasts, a shared open fails as InUse with a
  // message that names the file.
  OpenResult r = DbfFile::open(dir / "T.DBF", OpenMode::Shared, &g);
  EXPECT_EQ(r.status, OpenStatus::InUse);
  EXPECT_NE(r.message.find("T.DBF"), std::string::npos);
}

}  // namespace
}  // namespace pelora::db

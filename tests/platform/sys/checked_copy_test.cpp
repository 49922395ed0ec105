/*
 * Checks Checksum, which must give the same sum however its input is split; the hex text form a
 * sum is written in; copy_checked, which copies a file and reports the source's sum; and
 * put_in_place, which moves a copy over its target. Copies are verified by rereading both files
 * with file_sum and by calling sync_file on the result. Error-returning calls yield a falsy value
 * on success, which is why successes are checked with EXPECT_FALSE.
 */
#include "platform/sys/checked_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace pelora::sys {
namespace {

using pelora::testing::file_bytes;
using pelora::testing::TempDir;

// Feeds the string to one Checksum in pieces of the given size, the last possibly shorter, so the
// result must not depend on the piece size.
std::uint64_t sum_in_pieces(const std::string& s, std::size_t piece) {
  Checksum c;
  for (std::size_t i = 0; i < s.size(); i += piece) c.update(s.data() + i, std::min(piece, s.size() - i));
  return c.value();
}

TEST(Checksum, SameBytesSameSumHoweverSplitAndAnyChangeShows) {
  std::string s;
  // Multiplying by 7 wraps through all 256 byte values, so neighbouring bytes differ.
  for (int i = 0; i < 1000; ++i) s += static_cast<char>(i * 7);
  const std::uint64_t whole = sum_in_pieces(s, s.size());
  // Sizes on both sides of 32 split the input at and beside each 32-byte offset, and 1 feeds it
  // byte by byte.
  for (std::size_t piece : {1, 3, 31, 32, 33, 500}) EXPECT_EQ(sum_in_pieces(s, piece), whole) << piece;
  for (std::size_t at : {0, 31, 32, 999}) {
    std::string t = s;
    // Flipping the lowest bit at the first byte, the last byte and bytes on either side of offset
    // 32 must each change the sum.
    t[at] ^= 1;
    EXPECT_NE(sum_in_pieces(t, t.size()), whole) << at;
  }
  // Appending a zero byte changes the sum, and empty input differs from a single zero byte, so
  // length counts and not just content.
  EXPECT_NE(sum_in_pieces(s + '\0', 1), whole);  // a byte more
  EXPECT_NE(sum_in_pieces("", 1), sum_in_pieces(std::string(1, '\0'), 1));
  EXPECT_EQ(parse_sum_hex(sum_hex(whole)), whole);
  // Only the exact written form parses: too few digits are refused, and so is an upper-case
  // 16-digit string.
  EXPECT_FALSE(parse_sum_hex("12345"));
  EXPECT_FALSE(parse_sum_hex("ABCDEF0123456789"));  // upper case is not what is written
}

TEST(CheckedCopy, CopyReadsBackEqualAndKeepsTheMode) {
  TempDir dir;
  const fs::path from = dir.path() / "A.DBF";
  // Empty, less than one piece, and more than the run handed to the disk
  // at a time, each written over the copy before (shorter, then longer);
  // on disk at once or after sync_file.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1000}, std::size_t{9} << 20, std::size_t{1000}, std::size_t{0}}) {
    // Sizes run 0, 1000, 9 MiB, then 1000 and 0 again over the longer copy, so a shorter copy must
    // replace a longer one rather than leave its tail. Each size is tried in both flush modes.
    for (const CopyFlush flush : {CopyFlush::OnDisk, CopyFlush::Started}) {
      std::string content(size, 'x');
      // Every 4093rd byte is set from its offset, so a chunk written at the wrong place would
      // change the sum.
      for (std::size_t i = 0; i < size; i += 4093) content[i] = static_cast<char>('a' + i % 26);
      std::ofstream(from, std::ios::binary | std::ios::trunc) << content;
      ::chmod(from.c_str(), 0640);
      const fs::path to = dir.path() / "A.DBF.neu";
      const CheckedCopy c = copy_checked(from, to, flush);
      ASSERT_TRUE(c.ok()) << size << ": " << c.error.message();
      EXPECT_FALSE(sync_file(to)) << size;
      std::error_code ec;
      // c.source is the sum of the source as copied, and it must equal a fresh read of both files.
      EXPECT_EQ(c.source, file_sum(from, ec)) << size;
      EXPECT_EQ(file_sum(to, ec), c.source) << size;
      EXPECT_EQ(fs::status(to).permissions(), fs::status(from).permissions()) << size;
    }
  }
  // A missing source fails without creating the target, and sync_file on that absent target then
  // reports an error.
  EXPECT_FALSE(copy_checked(dir.path() / "MISSING", dir.path() / "B").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "B"));
  EXPECT_TRUE(sync_file(dir.path() / "B"));
}

TEST(CheckedCopy, PutInPlaceKeepsTheReplacedFileUnderTheCopysName) {
  TempDir dir;
  const fs::path target = dir.path() / "A.DBF", copy = dir.path() / "A.DBF.neu";
  std::ofstream(copy, std::ios::binary) << "first";
  ASSERT_FALSE(put_in_place(copy, target));  // nothing there yet
  EXPECT_EQ(file_bytes(target), "first");
  EXPECT_FALSE(fs::exists(copy));
  std::ofstream(copy, std::ios::binary) << "second";
  // The second call leaves the previous target's bytes under the copy's name instead of deleting
  // them.
  ASSERT_FALSE(put_in_place(copy, target));
  EXPECT_EQ(file_bytes(target), "second");
  EXPECT_EQ(file_bytes(copy), "first");
  // A missing copy is an error, and the target keeps its content.
  EXPECT_TRUE(put_in_place(dir.path() / "MISSING", target));
  EXPECT_EQ(file_bytes(target), "second");
}

}  // namespace
}  // namespace pelora::sys

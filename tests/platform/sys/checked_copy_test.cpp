#include "platform/sys/checked_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace pelora::sys {
namespace {

using pelora::testing::TempDir;

std::uint64_t sum_in_pieces(const std::string& s, std::size_t piece) {
  Checksum c;
  for (std::size_t i = 0; i < s.size(); i += piece) c.update(s.data() + i, std::min(piece, s.size() - i));
  return c.value();
}

TEST(Checksum, SameBytesSameSumHoweverSplitAndAnyChangeShows) {
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>(i * 7);
  const std::uint64_t whole = sum_in_pieces(s, s.size());
  for (std::size_t piece : {1, 3, 31, 32, 33, 500}) EXPECT_EQ(sum_in_pieces(s, piece), whole) << piece;
  for (std::size_t at : {0, 31, 32, 999}) {
    std::string t = s;
    t[at] ^= 1;
    EXPECT_NE(sum_in_pieces(t, t.size()), whole) << at;
  }
  EXPECT_NE(sum_in_pieces(s + '\0', 1), whole);  // a byte more
  EXPECT_NE(sum_in_pieces("", 1), sum_in_pieces(std::string(1, '\0'), 1));
  EXPECT_EQ(parse_sum_hex(sum_hex(whole)), whole);
  EXPECT_FALSE(parse_sum_hex("12345"));
  EXPECT_FALSE(parse_sum_hex("ABCDEF0123456789"));  // upper case is not what is written
}

TEST(CheckedCopy, CopyReadsBackEqualAndKeepsTheMode) {
  TempDir dir;
  const fs::path from = dir.path() / "A.DBF";
  std::string content(3 << 20, 'x');
  content[12345] = 'y';
  std::ofstream(from, std::ios::binary) << content;
  ::chmod(from.c_str(), 0640);
  const CheckedCopy c = copy_checked(from, dir.path() / "A.DBF.neu");
  ASSERT_TRUE(c.ok()) << c.error.message();
  EXPECT_EQ(c.source.size, content.size());
  std::error_code ec;
  EXPECT_EQ(file_sum(dir.path() / "A.DBF.neu", ec), c.source);
  EXPECT_EQ(fs::status(dir.path() / "A.DBF.neu").permissions(), fs::status(from).permissions());
  EXPECT_FALSE(copy_checked(dir.path() / "MISSING", dir.path() / "B").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "B"));
}

}  // namespace
}  // namespace pelora::sys

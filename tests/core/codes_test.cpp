#include "core/codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelora::core {
namespace {

std::vector<int> keys_of(std::string_view s) {
  std::vector<int> k;
  for (char c : s) k.push_back(static_cast<unsigned char>(c));
  return k;
}

TEST(Codes, PerKeyFormAddsTheOffset) {
  EXPECT_EQ(legacy_form(keys_of("AB1")), std::string({char(65 + 64), char(66 + 64), char(49 + 64)}));
  // Keys beyond a byte wrap around; Esc is a key like any other.
  EXPECT_EQ(legacy_form(std::vector<int>{27, 250}), std::string({char(27 + 64), char((250 + 64) & 0xFF)}));
}

TEST(Codes, HashIsSaltedAndVerifies) {
  const auto a = hash_code(code_bytes("geheim1"), kCheapestHashCost);
  const auto b = hash_code(code_bytes("geheim1"), kCheapestHashCost);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // salted
  EXPECT_LE(a->size(), 120u);  // fits BC_HASH
  EXPECT_TRUE(is_code_hash(*a));
  EXPECT_EQ(a->find("geheim1"), std::string::npos);
  EXPECT_TRUE(verify_hash(*a, code_bytes("geheim1")));
  EXPECT_FALSE(verify_hash(*a, code_bytes("geheim2")));
  EXPECT_FALSE(verify_hash(*a, code_bytes("Geheim1")));
  EXPECT_FALSE(verify_hash("", code_bytes("")));
}

TEST(Codes, StoredFormsMatch) {
  const auto keys = keys_of("abc");
  const std::string hash = *hash_code(code_bytes(keys), kCheapestHashCost);
  struct Case {
    std::string stored;
    std::vector<int> keys;
    bool match;
  } cases[] = {
      {hash + "   ", keys, true},                        // padded field
      {legacy_form(keys) + "     ", keys, true},         // older form, padded
      {legacy_form(keys), keys_of("abcd"), false},       // whole code only
      {legacy_form(keys_of("abcd")), keys, false},
      {"        ", keys, false},                         // blank field
      {legacy_form(keys), {}, false},                    // no keys
      {hash, keys_of("abd"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(code_matches(c.stored, c.keys), c.match) << c.stored;
  // A function key is part of the code, not lost.
  EXPECT_NE(code_bytes(std::vector<int>{'a', -1}), code_bytes(std::vector<int>{'a', -2}));
}

}  // namespace
}  // namespace pelora::core

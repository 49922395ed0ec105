#include "platform/db/ntx.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/ntx_format.h"
#include "support/temp_dir.h"

namespace pelora::db {
namespace {

using Item = std::pair<std::string, std::uint32_t>;
using Model = std::set<Item>;
namespace fs = std::filesystem;

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string random_key(std::mt19937& rng, std::size_t size, int alphabet) {
  std::string k(size, ' ');
  std::uniform_int_distribution<int> d(0, alphabet - 1);
  for (char& c : k) c = static_cast<char>('A' + d(rng));
  return k;
}

NtxInfo info_for(std::uint16_t key_size, std::string expr = "K") {
  NtxInfo info;
  info.key_expr = std::move(expr);
  info.key_size = key_size;
  return info;
}

std::unique_ptr<NtxIndex> build(const fs::path& path, const NtxInfo& info, const Model& items) {
  NtxBuilder b(info);
  for (const auto& [k, r] : items) b.add(k, r);
  std::unique_ptr<NtxIndex> ix;
  NtxStatus st = b.finish(path, &ix);
  EXPECT_TRUE(st) << st.message();
  return ix;
}

// Everything the index holds, by walking a cursor forwards (or backwards).
std::vector<Item> walk(const NtxIndex& ix, bool backwards = false) {
  std::vector<Item> out;
  NtxCursor c(ix);
  NtxStatus st = backwards ? c.last() : c.first();
  while (st && !c.eof() && !(backwards && c.bof())) {
    out.emplace_back(std::string(c.key()), c.recno());
    st = backwards ? c.prev() : c.next();
  }
  EXPECT_TRUE(st) << st.message();
  if (backwards) std::reverse(out.begin(), out.end());
  return out;
}

void expect_matches(const NtxIndex& ix, const Model& model) {
  NtxStatus st = ix.verify();
  ASSERT_TRUE(st) << st.message();
  const std::vector<Item> want(model.begin(), model.end());
  EXPECT_EQ(walk(ix), want);
  EXPECT_EQ(walk(ix, true), want);
  std::uint64_t n = 0;
  ASSERT_TRUE(ix.count(&n));
  EXPECT_EQ(n, model.size());
}

// A table with one text field K whose record r holds the key of recno r,
// for checking an index with the published checker.
void write_dbf(const fs::path& path, const std::vector<std::string>& keys, std::size_t width) {
  std::string h(32, '\0');
  h[0] = 0x03;
  h[1] = 125, h[2] = 1, h[3] = 1;
  const auto n = static_cast<std::uint32_t>(keys.size());
  std::memcpy(&h[4], &n, 4);
  const std::uint16_t hlen = 32 + 32 + 1, rlen = static_cast<std::uint16_t>(1 + width);
  std::memcpy(&h[8], &hlen, 2);
  std::memcpy(&h[10], &rlen, 2);
  std::string fd(32, '\0');
  fd[0] = 'K';
  fd[11] = 'C';
  fd[16] = static_cast<char>(width);
  std::string out = h + fd + "\x0d";
  for (const auto& k : keys) out += " " + k;
  out += "\x1a";
  std::ofstream(path, std::ios::binary) << out;
}

// Runs the published checker over (table, index) pairs, all in one Python
// process (its start-up is the slow part); empty when all pass, "skip"
// when the checker is not there, else its complaints.
using CheckList = std::vector<std::pair<fs::path, fs::path>>;
std::string ntxcheck(const CheckList& pairs) {
  const char* env = std::getenv("PELORA_NTXCHECK");
  const std::string tool = env != nullptr ? env : PELORA_NTXCHECK_PATH;
  if (!fs::exists(tool)) return "skip";
  std::string cmd =
      "python3 -c '\n"
      "import importlib.util, io, sys, contextlib\n"
      "where = importlib.util.spec_from_file_location(\"ntxcheck\", sys.argv[1])\n"
      "m = importlib.util.module_from_spec(where); where.loader.exec_module(m)\n"
      "args = sys.argv[2:]\n"
      "for dbf, ntx in zip(args[0::2], args[1::2]):\n"
      "    sys.argv = [\"ntxcheck\", dbf, ntx]; out = io.StringIO()\n"
      "    with contextlib.redirect_stdout(out): rc = m.main()\n"
      "    if rc != 0: print(ntx, out.getvalue().strip())\n"
      "' " + tool;
  for (const auto& [dbf, ntx] : pairs) cmd += " " + dbf.string() + " " + ntx.string();
  cmd += " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  const int rc = ::pclose(p);
  return rc == 0 ? out : "checker failed: " + out;
}

// Writes the table for an index whose items are `model` (recnos 1..n, each
// once) and adds the pair to `list`.
void add_check(CheckList* list, const fs::path& ntx, const Model& model, std::size_t width) {
  std::vector<std::string> keys(model.size());
  for (const auto& [k, r] : model) {
    ASSERT_GE(r, 1u);
    ASSERT_LE(r, keys.size());
    keys[r - 1] = k;
  }
  fs::path dbf = ntx;
  dbf.replace_extension(".DBF");
  write_dbf(dbf, keys, width);
  list->emplace_back(dbf, ntx);
}

void expect_ntxcheck(const CheckList& list) {
  const std::string fault = ntxcheck(list);
  if (fault == "skip") GTEST_SKIP() << "ntxcheck.py not available";
  EXPECT_EQ(fault, "");
}

void expect_ntxcheck(const fs::path& ntx, const Model& model, std::size_t width) {
  CheckList list;
  add_check(&list, ntx, model, width);
  expect_ntxcheck(list);
}

void poke(const fs::path& path, std::uint32_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string read_bytes(const fs::path& path) {
  std::string out(static_cast<std::size_t>(fs::file_size(path)), '\0');
  std::ifstream f(path, std::ios::binary);
  f.read(out.data(), static_cast<std::streamsize>(out.size()));
  return out;
}
std::string le16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16)); }
std::uint32_t peek32(const fs::path& path, std::uint32_t offset) {
  std::ifstream f(path, std::ios::binary);
  f.seekg(offset);
  unsigned char b[4] = {};
  f.read(reinterpret_cast<char*>(b), 4);
  return ntx::rd32(b);
}

// ---------------------------------------------------------------------------

TEST(NtxBuild, SizesAndKeyWidthsIterateInOrderAndPassTheChecker) {
  pelora::testing::TempDir dir;
  CheckList checks;
  for (std::uint16_t ks : {8, 24, 48, 250}) {
    for (std::size_t n : {0, 1, 2, 17, 18, 1000, 20000}) {
      SCOPED_TRACE("key size " + std::to_string(ks) + ", " + std::to_string(n) + " keys");
      if (ks == 250 && n > 1000) continue;
      std::mt19937 rng(static_cast<unsigned>(n * 31 + ks));
      Model model;
      for (std::uint32_t r = 1; r <= n; ++r) model.emplace(random_key(rng, ks, 6), r);  // many equal keys
      const fs::path path = dir / ("I" + std::to_string(ks) + "_" + std::to_string(n) + ".NTX");
      auto ix = build(path, info_for(ks), model);
      ASSERT_TRUE(ix);
      expect_matches(*ix, model);
      add_check(&checks, path, model, ks);
    }
  }
  expect_ntxcheck(checks);
}

// A table hands its keys over in record order, not key order. Few byte
// values (high ones among them) make keys that share their first bytes (the
// first eight, the first sixteen) and differ only further on, and equal
// keys whose records come in any order.
TEST(NtxBuild, KeysGivenInAnyOrderComeOutSorted) {
  pelora::testing::TempDir dir;
  CheckList checks;
  const char bytes[] = {' ', 'A', '\x8E', '\xFF'};
  for (std::uint16_t ks : {3, 8, 9, 16, 17, 24}) {
    SCOPED_TRACE("key size " + std::to_string(ks));
    std::mt19937 rng(ks);
    std::vector<Item> items;
    for (std::uint32_t r = 1; r <= 6000; ++r) {
      std::string k(ks, ' ');
      for (char& c : k) c = bytes[rng() % (ks > 8 ? 2 : 4)];
      if (ks > 8) k.back() = bytes[rng() % 4];  // the difference past the first eight bytes
      items.emplace_back(k, r);
    }
    std::shuffle(items.begin(), items.end(), rng);
    NtxBuilder b(info_for(ks));
    for (const auto& [k, r] : items) b.add(k, r);
    const fs::path path = dir / ("S" + std::to_string(ks) + ".NTX");
    std::unique_ptr<NtxIndex> ix;
    ASSERT_TRUE(b.finish(path, &ix));
    const Model model(items.begin(), items.end());
    expect_matches(*ix, model);
    add_check(&checks, path, model, ks);
  }
  expect_ntxcheck(checks);
}

TEST(NtxBuild, HeaderGivesBackWhatWasStored) {
  pelora::testing::TempDir dir;
  NtxInfo info = info_for(24, "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA");
  info.key_decimals = 2;
  Model model{{pad("20240101LH0400FRA", 24), 1}};
  build(dir / "P.NTX", info, model);
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::open(dir / "P.NTX", true, &ix));
  EXPECT_EQ(ix->info().key_expr, info.key_expr);
  EXPECT_EQ(ix->info().key_size, 24);
  EXPECT_EQ(ix->info().key_decimals, 2);
  EXPECT_FALSE(ix->info().unique);
  EXPECT_TRUE(ix->read_only());
  EXPECT_EQ(ix->insert(pad("X", 24), 2).code(), NtxCode::ReadOnly);
  expect_matches(*ix, model);
}

TEST(NtxBuild, RejectsBadInfoAndKeys) {
  pelora::testing::TempDir dir;
  struct Case {
    NtxInfo info;
    std::string key;
  } cases[] = {
      {info_for(0), ""},
      {info_for(257), std::string(257, 'A')},
      {info_for(4, std::string(256, 'X')), "AAAA"},
      {info_for(4), "AAA"},  // key of the wrong size
  };
  for (auto& c : cases) {
    NtxBuilder b(c.info);
    b.add(c.key, 1);
    EXPECT_EQ(b.finish(dir / "X.NTX").code(), NtxCode::InvalidArgument);
  }
  EXPECT_FALSE(fs::exists(dir / "X.NTX"));
}

// Records whose keys change at random, as the table layer does on every
// field write: erase the old key, insert the new. Checked against a model,
// by the tree walk and by the published checker.
TEST(NtxUpdate, RandomChangesAgainstModel) {
  struct Case {
    std::uint16_t key_size;
    int alphabet;
    std::uint32_t start, rounds;
  } cases[] = {{48, 26, 2000, 30000}, {8, 3, 0, 20000}, {24, 2, 500, 20000}, {100, 26, 0, 5000}};
  pelora::testing::TempDir dir;
  CheckList checks;
  for (const auto& c : cases) {
    SCOPED_TRACE("key size " + std::to_string(c.key_size));
    std::mt19937 rng(c.key_size);
    std::vector<std::string> rec;  // key of record r + 1
    Model model;
    for (std::uint32_t r = 1; r <= c.start; ++r) {
      rec.push_back(random_key(rng, c.key_size, c.alphabet));
      model.emplace(rec.back(), r);
    }
    auto ix = build(dir / ("T" + std::to_string(c.key_size) + ".NTX"), info_for(c.key_size), model);
    ASSERT_TRUE(ix);
    for (std::uint32_t i = 0; i < c.rounds; ++i) {
      const int op = std::uniform_int_distribution<int>(0, 2)(rng);
      if (op == 0 || rec.empty()) {  // append
        rec.push_back(random_key(rng, c.key_size, c.alphabet));
        const auto r = static_cast<std::uint32_t>(rec.size());
        ASSERT_TRUE(ix->insert(rec.back(), r));
        model.emplace(rec.back(), r);
      } else {  // key change
        const auto r = std::uniform_int_distribution<std::uint32_t>(1, static_cast<std::uint32_t>(rec.size()))(rng);
        const std::string old = rec[r - 1];
        rec[r - 1] = random_key(rng, c.key_size, c.alphabet);
        if (i % 2 == 0) {
          NtxStatus st = ix->replace(old, rec[r - 1], r);
          ASSERT_TRUE(st) << st.message();
        } else {
          NtxStatus st = ix->erase(old, r);
          ASSERT_TRUE(st) << st.message();
          ASSERT_TRUE(ix->insert(rec[r - 1], r));
        }
        model.erase({old, r});
        model.emplace(rec[r - 1], r);
      }
      if (i % 5000 == 0) {
        ASSERT_TRUE(ix->verify()) << "after " << i;
      }
    }
    expect_matches(*ix, model);
    add_check(&checks, dir / ("T" + std::to_string(c.key_size) + ".NTX"), model, c.key_size);
    EXPECT_EQ(ix->erase(pad("not there", c.key_size), 1).code(), NtxCode::NotFound);
    EXPECT_EQ(ix->insert("short", 1).code(), NtxCode::InvalidArgument);
  }
  expect_ntxcheck(checks);
}

TEST(NtxUpdate, ReplaceOfAMissingItemStillAddsTheNewKey) {
  pelora::testing::TempDir dir;
  auto ix = build(dir / "T.NTX", info_for(4), {{"AAAA", 1}});
  EXPECT_EQ(ix->replace("BBBB", "CCCC", 2).code(), NtxCode::NotFound);
  EXPECT_TRUE(ix->replace("AAAA", "AAAA", 1));
  expect_matches(*ix, {{"AAAA", 1}, {"CCCC", 2}});
}

// Emptying a large index merges pages down to an empty root; filling it
// again reuses the freed pages instead of growing the file.
TEST(NtxUpdate, EraseAllThenRefillReusesPages) {
  pelora::testing::TempDir dir;
  std::mt19937 rng(7);
  Model model;
  auto ix = build(dir / "T.NTX", info_for(16), {});
  for (std::uint32_t r = 1; r <= 5000; ++r) model.emplace(random_key(rng, 16, 26), r);
  std::vector<Item> order(model.begin(), model.end());
  std::shuffle(order.begin(), order.end(), rng);
  for (const auto& it : order) ASSERT_TRUE(ix->insert(it.first, it.second));
  expect_matches(*ix, model);
  const auto size_full = fs::file_size(dir / "T.NTX");
  const std::vector<Item> fill = order;
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t i = 0; i < order.size(); ++i) {
    NtxStatus st = ix->erase(order[i].first, order[i].second);
    ASSERT_TRUE(st) << st.message();
    model.erase(order[i]);
    if (i % 500 == 0) {
      ASSERT_TRUE(ix->verify()) << "after " << i;
    }
  }
  expect_matches(*ix, model);
  EXPECT_EQ(fs::file_size(dir / "T.NTX"), size_full);
  for (const auto& it : fill) {
    ASSERT_TRUE(ix->insert(it.first, it.second));
    model.insert(it);
  }
  expect_matches(*ix, model);
  EXPECT_EQ(fs::file_size(dir / "T.NTX"), size_full);
}

// Two opens of one file (two stations) write in turns. What one open has
// learnt of the tree (its depth, the pages on the free list) holds only
// until the other writes: here the other uses up every free page the first
// one grew the file by, and later empties the tree down to its root.
TEST(NtxUpdate, WritersTakingTurnsSeeEachOthersTreeAndFreePages) {
  pelora::testing::TempDir dir;
  const fs::path path = dir / "T.NTX";
  auto a = build(path, info_for(16), {});
  std::unique_ptr<NtxIndex> b;
  ASSERT_TRUE(NtxIndex::open(path, false, &b));
  std::mt19937 rng(11);
  Model model;
  std::uint32_t recno = 0;
  auto add = [&](NtxIndex& ix) {
    const std::string k = random_key(rng, 16, 26);
    ASSERT_TRUE(ix.insert(k, ++recno));
    model.emplace(k, recno);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    add(*a);  // grows the file: a knows of free pages
    for (int i = 0; i < 20000 && peek32(path, ntx::kOffFree) != 0; ++i) add(*b);
    ASSERT_EQ(peek32(path, ntx::kOffFree), 0u) << "the free list was not used up";
    for (int i = 0; i < 300; ++i) add(*a);  // splits: pages taken, the file grown
    ASSERT_TRUE(a->verify());
    while (model.size() > 5) {
      ASSERT_TRUE(b->erase(model.begin()->first, model.begin()->second));
      model.erase(model.begin());
    }
    for (int i = 0; i < 300; ++i) add(*a);
    ASSERT_TRUE(a->verify());
  }
  expect_matches(*a, model);
  expect_matches(*b, model);
}

TEST(NtxUpdate, AppendsInKeyOrderFillPages) {
  pelora::testing::TempDir dir;
  auto ix = build(dir / "B.NTX", info_for(7, "BCH_NR"), {});
  Model model;
  char buf[16];
  for (std::uint32_t r = 1; r <= 20000; ++r) {
    std::snprintf(buf, sizeof buf, "%7u", r);  // numeric key: right-aligned text
    ASSERT_TRUE(ix->insert(buf, r));
    model.emplace(buf, r);
  }
  expect_matches(*ix, model);
  expect_ntxcheck(dir / "B.NTX", model, 7);
  // Nearly full pages: about 20000 / 66 leaves, not twice that.
  EXPECT_LT(fs::file_size(dir / "B.NTX"), 20000u / 60 * 1024 + 64 * 1024);
}

TEST(NtxUpdate, EqualKeysStayInRecordOrder) {
  pelora::testing::TempDir dir;
  auto ix = build(dir / "N.NTX", info_for(48, "NAME+VORNAME"), {});
  const std::string same = pad("MUELLER", 24) + pad("ANNA", 24);
  std::vector<std::uint32_t> recnos(300);
  for (std::uint32_t i = 0; i < recnos.size(); ++i) recnos[i] = i + 1;
  std::shuffle(recnos.begin(), recnos.end(), std::mt19937(3));
  Model model;
  for (auto r : recnos) {
    ASSERT_TRUE(ix->insert(same, r));
    model.emplace(same, r);
  }
  ASSERT_TRUE(ix->insert(pad("MEIER", 48), 301));
  model.emplace(pad("MEIER", 48), 301);
  expect_matches(*ix, model);
  for (std::uint32_t r = 1; r <= 300; r += 3) {
    ASSERT_TRUE(ix->erase(same, r));
    model.erase({same, r});
  }
  expect_matches(*ix, model);
}

TEST(NtxUpdate, UniqueIndexKeepsTheFirstRecordOfAKey) {
  pelora::testing::TempDir dir;
  NtxInfo info = info_for(4);
  info.unique = true;
  auto ix = build(dir / "U.NTX", info, {{"AAAA", 5}, {"AAAA", 2}, {"BBBB", 1}});
  expect_matches(*ix, {{"AAAA", 2}, {"BBBB", 1}});
  EXPECT_EQ(ix->insert("BBBB", 9).code(), NtxCode::Duplicate);
  EXPECT_TRUE(ix->insert("CCCC", 9));
  ASSERT_TRUE(NtxIndex::open(dir / "U.NTX", false, &ix));
  EXPECT_TRUE(ix->info().unique);
}

// ---------------------------------------------------------------------------

TEST(NtxCursor, SoftSeek) {
  pelora::testing::TempDir dir;
  // Names padded to 6 + first names padded to 4: the leading part of the
  // key is a padded surname, as the name search seeks it.
  Model model{{"ABEL  ANNA", 4}, {"ABEL  BERT", 2}, {"ABEL  BERT", 7}, {"BAUER OTTO", 1}, {"ZANDERIDA ", 3}};
  auto ix = build(dir / "N.NTX", info_for(10), model);
  struct Case {
    std::string seek;
    bool found;
    std::string key;  // empty: EOF
    std::uint32_t recno;
  } cases[] = {
      {"ABEL  ANNA", true, "ABEL  ANNA", 4},
      {"ABEL  ", true, "ABEL  ANNA", 4},     // padded surname: first of them
      {"ABEL  B", true, "ABEL  BERT", 2},    // surname + first-name prefix; equal keys by recno
      {"AB", true, "ABEL  ANNA", 4},
      {"ABEL  C", false, "BAUER OTTO", 1},   // fails onto the next greater key
      {"A", true, "ABEL  ANNA", 4},
      {"0", false, "ABEL  ANNA", 4},         // before everything
      {"BAUER OTTO and more", true, "BAUER OTTO", 1},  // longer than the key: cut
      {"ZANDERIDA!", false, "", 0},          // past the end: EOF
      {"\xE4", false, "", 0},                 // bytes compare unsigned
      {"", true, "ABEL  ANNA", 4},
  };
  NtxCursor c(*ix);
  for (const auto& k : cases) {
    SCOPED_TRACE("seek \"" + k.seek + "\"");
    ASSERT_TRUE(c.seek(k.seek));
    EXPECT_EQ(c.found(), k.found);
    EXPECT_EQ(c.eof(), k.key.empty());
    if (!k.key.empty()) {
      EXPECT_EQ(c.key(), k.key);
      EXPECT_EQ(c.recno(), k.recno);
    }
  }
  // Exact positioning on (key, recno), or the next greater item.
  ASSERT_TRUE(c.seek("ABEL  BERT", 7));
  EXPECT_TRUE(c.found());
  EXPECT_EQ(c.recno(), 7u);
  ASSERT_TRUE(c.seek("ABEL  BERT", 3));
  EXPECT_FALSE(c.found());
  EXPECT_EQ(c.recno(), 7u);
}

TEST(NtxCursor, EdgesOfTheOrder) {
  pelora::testing::TempDir dir;
  auto empty = build(dir / "E.NTX", info_for(4), {});
  NtxCursor e(*empty);
  for (auto move : {&NtxCursor::first, &NtxCursor::last, &NtxCursor::next, &NtxCursor::prev}) {
    ASSERT_TRUE((e.*move)());
    EXPECT_TRUE(e.eof());
  }
  ASSERT_TRUE(e.seek("A"));
  EXPECT_TRUE(e.eof());
  EXPECT_FALSE(e.found());

  auto ix = build(dir / "T.NTX", info_for(4), {{"AAAA", 1}, {"BBBB", 2}, {"CCCC", 3}});
  NtxCursor c(*ix);
  ASSERT_TRUE(c.first());
  ASSERT_TRUE(c.prev());  // before the first: BOF, resting on the first
  EXPECT_TRUE(c.bof());
  EXPECT_FALSE(c.eof());
  EXPECT_EQ(c.recno(), 1u);
  ASSERT_TRUE(c.next());
  EXPECT_FALSE(c.bof());
  EXPECT_EQ(c.recno(), 2u);
  ASSERT_TRUE(c.last());
  ASSERT_TRUE(c.next());  // past the last: EOF, and it stays there
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.next());
  EXPECT_TRUE(c.eof());
  ASSERT_TRUE(c.prev());  // back from EOF: the last item
  EXPECT_EQ(c.recno(), 3u);
}

// Another open of the same file (another station) changes the tree under a
// positioned cursor: the cursor re-finds its item, or the next one if its
// item is gone, and never serves what it read before the change.
TEST(NtxCursor, FollowsChangesMadeByAnotherOpen) {
  pelora::testing::TempDir dir;
  auto key = [](std::uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08u", n);
    return std::string(buf);
  };
  Model model;
  for (std::uint32_t r = 1; r <= 3000; ++r) model.emplace(key(r * 10), r);
  auto mine = build(dir / "T.NTX", info_for(8), model);
  std::unique_ptr<NtxIndex> other;
  ASSERT_TRUE(NtxIndex::open(dir / "T.NTX", false, &other));

  NtxCursor c(*mine);
  ASSERT_TRUE(c.seek(key(1500)));
  ASSERT_EQ(c.recno(), 150u);
  // A key inserted right after the current one is the next item.
  ASSERT_TRUE(other->insert(key(1505), 9001));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.key(), key(1505));
  // The current item erased: next goes to its successor, prev to its predecessor.
  ASSERT_TRUE(other->erase(key(1505), 9001));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.key(), key(1510));
  ASSERT_TRUE(other->erase(key(1510), 151));
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.key(), key(1500));
  // Many changes (splits and merges everywhere) between two steps.
  for (std::uint32_t r = 1; r <= 3000; r += 2) {
    if (r != 151) {
      ASSERT_TRUE(other->erase(key(r * 10), r));
    }
  }
  for (std::uint32_t r = 3001; r <= 6000; ++r) ASSERT_TRUE(other->insert(key(r * 10 + 1), r));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.key(), key(1520));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.key(), key(1540));
  ASSERT_TRUE(c.prev());
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.key(), key(1500));
}

// ---------------------------------------------------------------------------

TEST(NtxRebuild, ReplacesTheFileUnderOtherOpens) {
  pelora::testing::TempDir dir;
  auto ix = build(dir / "T.NTX", info_for(4), {{"AAAA", 1}, {"CCCC", 3}});
  NtxCursor c(*ix);
  ASSERT_TRUE(c.seek("CCCC"));
  EXPECT_FALSE(ix->stale());
  EXPECT_FALSE(ix->path_changed());

  build(dir / "T.NTX", info_for(4), {{"AAAA", 1}, {"BBBB", 2}, {"CCCC", 3}});
  EXPECT_TRUE(ix->stale());
  EXPECT_TRUE(ix->path_changed());
  // Writing into the replaced copy would lose the key: refused.
  EXPECT_EQ(ix->insert("DDDD", 4).code(), NtxCode::Stale);
  ASSERT_TRUE(ix->reopen());
  EXPECT_FALSE(ix->stale());
  ASSERT_TRUE(c.prev());  // the cursor finds its place in the new file
  EXPECT_EQ(c.key(), "BBBB");
  EXPECT_TRUE(ix->insert("DDDD", 4));
  // No temporary files left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

// ---------------------------------------------------------------------------

// A station killed in the middle of an update leaves the change counter
// odd with nobody holding the lock: every open and operation says so, and
// only a rebuild cures it.
TEST(NtxCrash, HalfWrittenIndexIsDetected) {
  pelora::testing::TempDir dir;
  const fs::path path = dir / "T.NTX";
  Model model;
  for (std::uint32_t r = 1; r <= 500; ++r) model.emplace(pad(std::to_string(r), 8), r);
  auto survivor = build(path, info_for(8), model);
  NtxCursor c(*survivor);
  ASSERT_TRUE(c.first());

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The dying writer: lock, mark the update, scribble on the root, die.
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = ntx::kLockOffset;
    fl.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLKW, &fl) != 0) ::_exit(2);
    std::uint8_t counter[8] = {1};
    if (::pwrite(fd, counter, 8, ntx::kOffCounter) != 8) ::_exit(2);
    const std::uint32_t root = peek32(path, ntx::kOffRoot);
    if (::pwrite(fd, "\xff\xff\xff\xff", 4, root + 2) != 4) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::unique_ptr<NtxIndex> ix;
  NtxStatus st = NtxIndex::open(path, false, &ix);
  EXPECT_EQ(st.code(), NtxCode::Crashed);
  EXPECT_TRUE(st.needs_rebuild());
  EXPECT_NE(st.message().find("T.NTX"), std::string::npos);
  EXPECT_EQ(survivor->insert(pad("X", 8), 501).code(), NtxCode::Crashed);
  EXPECT_EQ(c.next().code(), NtxCode::Crashed);
  EXPECT_EQ(c.seek("1").code(), NtxCode::Crashed);
  std::uint64_t n;
  EXPECT_EQ(survivor->count(&n).code(), NtxCode::Crashed);

  build(path, info_for(8), model);
  ASSERT_TRUE(survivor->reopen());
  expect_matches(*survivor, model);
}

// The same mark while a live writer holds the lock is an update in
// progress: the reader waits for it instead of calling it a crash.
TEST(NtxCrash, MarkUnderALiveLockIsWaitedFor) {
  pelora::testing::TempDir dir;
  const fs::path path = dir / "T.NTX";
  build(path, info_for(4), {{"AAAA", 1}});
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = ntx::kLockOffset;
    fl.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLKW, &fl) != 0) ::_exit(2);
    std::uint8_t counter[8] = {1};
    if (::pwrite(fd, counter, 8, ntx::kOffCounter) != 8) ::_exit(2);
    if (::write(ready[1], "x", 1) != 1) ::_exit(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    counter[0] = 2;
    if (::pwrite(fd, counter, 8, ntx::kOffCounter) != 8) ::_exit(2);
    ::_exit(0);  // the lock goes with the process
  }
  char x;
  ASSERT_EQ(::read(ready[0], &x, 1), 1);
  std::unique_ptr<NtxIndex> ix;
  NtxStatus st = NtxIndex::open(path, false, &ix);
  EXPECT_TRUE(st) << st.message();
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

// ---------------------------------------------------------------------------

// Broken files give a Malformed status naming the file, at open or at the
// first operation that reaches the broken page; never a crash or a hang.
TEST(NtxMalformed, BrokenFilesAreReportedNotFollowed) {
  Model model;
  for (std::uint32_t r = 1; r <= 400; ++r) model.emplace(pad(std::to_string(r * 7), 12), r);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    bool at_open;
  };
  auto root_of = [](const fs::path& p) { return peek32(p, ntx::kOffRoot); };
  auto first_child = [&](const fs::path& p) {
    const std::uint32_t root = root_of(p);
    std::ifstream f(p, std::ios::binary);
    f.seekg(root + 2);
    unsigned char b[2];
    f.read(reinterpret_cast<char*>(b), 2);
    return root + ntx::rd16(b);  // item 0 of the root: its child field
  };
  const Case cases[] = {
      {"short file", [](const fs::path& p) { fs::resize_file(p, 100); }, true},
      {"not whole pages", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 10); }, true},
      {"empty file", [](const fs::path& p) { fs::resize_file(p, 0); }, true},
      {"bad signature", [](const fs::path& p) { poke(p, 0, le16(0x4242)); }, true},
      {"key size zero", [](const fs::path& p) { poke(p, ntx::kOffKeySize, le16(0)); }, true},
      {"key size too big", [](const fs::path& p) { poke(p, ntx::kOffKeySize, le16(900)); }, true},
      {"item size wrong", [](const fs::path& p) { poke(p, ntx::kOffItemSize, le16(99)); }, true},
      {"too many items per page", [](const fs::path& p) { poke(p, ntx::kOffMaxItems, le16(200)); }, true},
      {"half page zero", [](const fs::path& p) { poke(p, ntx::kOffHalfPage, le16(0)); }, true},
      {"expression not terminated", [](const fs::path& p) { poke(p, ntx::kOffKeyExpr, std::string(256, 'X')); }, true},
      {"root outside the file", [](const fs::path& p) { poke(p, ntx::kOffRoot, le32(1u << 30)); }, true},
      {"root not on a page", [](const fs::path& p) { poke(p, ntx::kOffRoot, le32(1030)); }, true},
      {"root is the header", [](const fs::path& p) { poke(p, ntx::kOffRoot, le32(0)); }, true},
      {"free list outside the file", [](const fs::path& p) { poke(p, ntx::kOffFree, le32(1u << 30)); }, true},
      {"item count too large", [&](const fs::path& p) { poke(p, root_of(p), le16(999)); }, false},
      {"item offset past the page", [&](const fs::path& p) { poke(p, root_of(p) + 2, le16(1020)); }, false},
      {"child outside the file", [&](const fs::path& p) { poke(p, first_child(p), le32(1u << 30)); }, false},
      {"child not on a page", [&](const fs::path& p) { poke(p, first_child(p), le32(2050)); }, false},
      {"child loops to the root", [&](const fs::path& p) { poke(p, first_child(p), le32(root_of(p))); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pelora::testing::TempDir dir;
    const fs::path path = dir / "BAD.NTX";
    build(path, info_for(12), model);
    c.damage(path);
    std::unique_ptr<NtxIndex> ix;
    NtxStatus st = NtxIndex::open(path, false, &ix);
    if (c.at_open) {
      EXPECT_EQ(st.code(), NtxCode::Malformed);
      EXPECT_NE(st.message().find("BAD.NTX"), std::string::npos) << st.message();
      continue;
    }
    ASSERT_TRUE(st) << st.message();
    EXPECT_EQ(ix->verify().code(), NtxCode::Malformed);
    // Every operation either works around the damage or reports it.
    NtxCursor cur(*ix);
    bool reported = false;
    for (NtxStatus s : {cur.first(), cur.last(), cur.seek(pad("7", 12)), cur.seek(pad("99999", 12))})
      if (!s) reported = reported || s.code() == NtxCode::Malformed;
    std::uint64_t n;
    if (!ix->count(&n)) reported = true;
    NtxStatus ins = ix->insert(pad("1", 12), 401);
    if (!ins) {
      EXPECT_EQ(ins.code(), NtxCode::Malformed);
      reported = true;
    }
    EXPECT_TRUE(reported);
    // Walking as far as it goes ends.
    NtxStatus s = cur.first();
    for (int i = 0; s && !cur.eof() && i < 10000; ++i) s = cur.next();
    EXPECT_TRUE(!s || cur.eof());
  }
}

// Damage every page passes its own checks on: the tree's shape or order is
// wrong. A walk over it and a write into the damaged part report it as
// Malformed (so the table layer rebuilds the index); nothing is written.
TEST(NtxMalformed, LoopsSharedPagesAndKeysOutOfOrderAreDetected) {
  Model model;
  for (std::uint32_t r = 1; r <= 400; ++r) model.emplace(pad(std::to_string(100000 + r * 7), 12), r);
  const ntx::Geometry g = ntx::Geometry::for_key(12);
  // Offset of item slot i's bytes in the page at `page`.
  auto item_at = [&](const fs::path& p, std::uint32_t page, unsigned i) {
    std::ifstream f(p, std::ios::binary);
    f.seekg(page + 2 + 2 * i);
    unsigned char b[2];
    f.read(reinterpret_cast<char*>(b), 2);
    return page + ntx::rd16(b);
  };
  auto root_of = [](const fs::path& p) { return peek32(p, ntx::kOffRoot); };
  auto first_leaf = [&](const fs::path& p) {
    std::uint32_t page = root_of(p);
    while (std::uint32_t c = peek32(p, item_at(p, page, 0))) page = c;
    return page;
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::string insert_key;  // lands in the damaged part
  };
  const Case cases[] = {
      {"two children point to one page",
       [&](const fs::path& p) {
         poke(p, item_at(p, root_of(p), 1), le32(peek32(p, item_at(p, root_of(p), 0))));
       },
       pad(std::to_string(100000 + 7 * 60 + 1), 12)},
      {"a leaf points back to the root",
       [&](const fs::path& p) {
         const std::uint32_t leaf = first_leaf(p);
         for (unsigned i = 0; i <= g.max_items; ++i) poke(p, item_at(p, leaf, i), le32(root_of(p)));
       },
       pad("100001", 12)},
      {"two keys swapped in a leaf",
       [&](const fs::path& p) {
         const std::uint32_t leaf = first_leaf(p);
         poke(p, item_at(p, leaf, 1) + 8, pad("100000", 12));
         poke(p, item_at(p, leaf, 0) + 8, pad("100999", 12));
       },
       pad("100001", 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pelora::testing::TempDir dir;
    const fs::path path = dir / "BAD.NTX";
    build(path, info_for(12), model);
    c.damage(path);
    std::unique_ptr<NtxIndex> ix;
    ASSERT_TRUE(NtxIndex::open(path, false, &ix));
    EXPECT_EQ(ix->verify().code(), NtxCode::Malformed);
    NtxCursor cur(*ix);
    NtxStatus s = cur.first();
    for (int i = 0; s && !cur.eof() && i < 10000; ++i) s = cur.next();
    EXPECT_EQ(s.code(), NtxCode::Malformed) << "a walk to the end reports the damage";
    const std::string before = read_bytes(path);
    EXPECT_EQ(ix->insert(c.insert_key, 999).code(), NtxCode::Malformed);
    EXPECT_EQ(read_bytes(path), before) << "nothing written into a damaged tree";
  }
}

// ---------------------------------------------------------------------------

// Stations are processes: several insert into one index at the same time.
TEST(NtxShared, ConcurrentWritersAndReadersInSeparateProcesses) {
  pelora::testing::TempDir dir;
  const fs::path path = dir / "T.NTX";
  build(path, info_for(20), {});
  constexpr int kWriters = 4;
  constexpr std::uint32_t kEach = 2500;
  auto key_of = [](std::uint32_t r) {
    // Scattered keys, so writers split pages all over the tree.
    return pad(std::to_string((r * 2654435761u) % 1000003u), 20);
  };
  std::vector<pid_t> pids;
  for (int w = 0; w <= kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid != 0) {
      pids.push_back(pid);
      continue;
    }
    std::unique_ptr<NtxIndex> ix;  // each process its own open
    if (!NtxIndex::open(path, false, &ix)) ::_exit(2);
    if (w == kWriters) {
      // A reader walking while the others write: it must always see order.
      for (int round = 0; round < 50; ++round) {
        NtxCursor c(*ix);
        std::string prev;
        NtxStatus st = c.first();
        while (st && !c.eof()) {
          if (std::string(c.key()) < prev) ::_exit(3);
          prev = c.key();
          st = c.next();
        }
        if (!st) ::_exit(4);
      }
      ::_exit(0);
    }
    for (std::uint32_t i = 0; i < kEach; ++i) {
      const std::uint32_t r = static_cast<std::uint32_t>(w) * kEach + i + 1;
      if (!ix->insert(key_of(r), r)) ::_exit(5);
      if (i % 3 == 0) {  // and some key changes
        if (!ix->erase(key_of(r), r) || !ix->insert(key_of(r), r)) ::_exit(6);
      }
    }
    ::_exit(0);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "process " << pid;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "process " << pid;
  }
  Model model;
  for (std::uint32_t r = 1; r <= kWriters * kEach; ++r) model.emplace(key_of(r), r);
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::open(path, true, &ix));
  expect_matches(*ix, model);
  expect_ntxcheck(path, model, 20);
}

}  // namespace
}  // namespace pelora::db

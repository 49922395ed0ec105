/*
 * Checks each index order of a work area against its records. Each order's key expression gives
 * the wanted keys from every record's raw data. These are compared, as multisets of key and record
 * number, with the items walked from the verified index file. Each disagreeing file adds a line;
 * an empty string means all agree.
 */
#include "support/index_check.h"

#include <memory>
#include <set>
#include <utility>

#include "platform/db/ntx.h"

namespace pelora::testing {

// The items read from the index file and those the key expressions give
// for every record, as multisets (a key may repeat).
std::string index_disagreement(db::WorkArea& a) {
  std::string out;
  const std::uint32_t n = a.lastrec();
  for (int order = 1; order <= a.index_count(); ++order) {
    const db::IndexInfo info = a.index_info(order);
    std::multiset<std::pair<std::string, std::uint32_t>> want, have;
    std::string key;
    for (std::uint32_t r = 1; r <= n; ++r) {
      a.go_to(r);
      a.key_of(order, a.raw_record().data(), key);
      want.emplace(key, r);
    }
    std::unique_ptr<db::NtxIndex> ix;
    db::NtxStatus st = db::NtxIndex::open(info.path, true, &ix);
    if (st) st = ix->verify();
    // A file that fails to open or verify gets only its message, and its items are not compared.
    if (!st) {
      out += info.path.filename().string() + ": " + st.message() + "\n";
      continue;
    }
    db::NtxCursor c(*ix);
    for (st = c.first(); st && !c.eof(); st = c.next()) have.emplace(std::string(c.key()), c.recno());
    if (!st) out += info.path.filename().string() + ": " + st.message() + "\n";
    if (have != want)
      out += info.path.filename().string() + ": " + std::to_string(have.size()) + " items for " +
             std::to_string(want.size()) + " records, or other keys\n";
  }
  return out;
}

}  // namespace pelora::testing

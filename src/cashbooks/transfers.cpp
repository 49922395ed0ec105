// Transfers between books as postings through the posting journal, and the
// settling of the transfer journals earlier versions left behind.

#include "cashbooks/transfers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "core/areas.h"
#include "core/batch.h"
#include "core/core.h"
#include "core/fields.h"
#include "platform/text/hex.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace fs = std::filesystem;
namespace {

// Long enough for another station's row write or a short close.
const db::WaitPolicy kTransferWait = db::WaitPolicy::retries(50, 100);

// The books of a transfer, each open once: the source's own area, then
// areas of their own from core::area::kFirstTransferBook on (closed again
// at the end).
class TransferBooks {
 public:
  explicit TransferBooks(core::Station& st) : st_(st) {}
  ~TransferBooks() {
    for (int area : own_) st_.areas.close(area);
  }
  TransferBooks(const TransferBooks&) = delete;
  TransferBooks& operator=(const TransferBooks&) = delete;

  void adopt(const BookId& b, int area) { open_[b.name()] = area; }
  // The area of the book, opened when needed; nullptr when it cannot be
  // opened (its open said why).
  db::WorkArea* get(const BookId& b) {
    if (const auto it = open_.find(b.name()); it != open_.end()) return &st_.areas.area(it->second);
    const int area = core::area::kFirstTransferBook + static_cast<int>(own_.size());
    if (!KASSE_OP(st_, b.prefix, b.year, area)) return nullptr;
    own_.push_back(area);
    open_[b.name()] = area;
    return &st_.areas.area(area);
  }

 private:
  core::Station& st_;
  std::map<std::string, int> open_;
  std::vector<int> own_;
};

// Every lock of a transfer into `b`: the source row (unless its book is
// one of the targets and so locked whole), then each target book once, in
// the order first named.
void add_transfer_locks(core::Batch& b, db::WorkArea* src, std::uint32_t recno,
                        const std::vector<db::WorkArea*>& targets, core::LockWait how = {}) {
  const bool source_is_target = src && std::find(targets.begin(), targets.end(), src) != targets.end();
  if (src && !source_is_target) b.lock_record(*src, recno, how);
  std::vector<db::WorkArea*> locked;
  for (db::WorkArea* t : targets) {
    if (std::find(locked.begin(), locked.end(), t) != locked.end()) continue;
    locked.push_back(t);
    b.lock_file(*t, how);
  }
}

// Whether the source row is still there to be moved.
bool source_live(db::WorkArea& src, std::uint32_t recno) {
  if (recno == 0 || recno > src.lastrec()) return false;
  src.go_to(recno);
  return !src.deleted();
}

// The posting's name in the log of a station that finishes it.
std::string transfer_name(const TransferPlan& plan) {
  std::string s = "Uebertrag";
  if (plan.source_recno != 0) s += " " + plan.book.name() + " Satz " + std::to_string(plan.source_recno);
  s += " nach";
  for (const TransferTarget& t : plan.targets) s += " " + t.book.name();
  return s;
}

}  // namespace

TransferResult post_transfer(core::Station& st, const TransferPlan& plan) {
  const int selected = st.areas.selected();
  TransferResult result = TransferResult::Done;
  {
    TransferBooks books(st);
    db::WorkArea* src = nullptr;
    if (plan.book_area != 0) {
      books.adopt(plan.book, plan.book_area);
      if (plan.source_recno != 0) src = &st.areas.area(plan.book_area);
    }
    std::vector<db::WorkArea*> targets;
    for (const TransferTarget& t : plan.targets) {
      db::WorkArea* a = books.get(t.book);
      if (!a) {
        st.areas.select(selected);
        return TransferResult::NotOpened;
      }
      targets.push_back(a);
    }
    core::Batch b(st, transfer_name(plan));
    add_transfer_locks(b, src, plan.source_recno, targets);
    if (src) b.check([&] { return source_live(*src, plan.source_recno); });
    // The target rows first, then the source's mark: finished from the
    // journal or not, the order in the tables is that of the books'
    // append-then-mark.
    b.plan([&](db::Intent& in) {
      for (std::size_t i = 0; i < plan.targets.size(); ++i) plan_row(st, in, *targets[i], plan.targets[i].row);
      if (src) in.change(*src, plan.source_recno).delete_record();
    });
    if (b.run(kTransferWait) != core::BatchResult::Saved) result = TransferResult::Refused;
  }
  st.areas.select(selected);
  return result;
}

// ---- Journals of earlier versions ------------------------------------------------------
//
// Written before the first row of a transfer and removed after its last:
//   PELORA TRANSFER 1
//   SOURCE <hex prefix> <year or -> <recno>
//   TARGET <hex prefix> <year or -> <recno> <hex fingerprint>
//   END

namespace {

constexpr std::string_view kOldTransferMagic = "PELORA TRANSFER 1";

struct OldTarget {
  BookId book;
  std::uint32_t recno = 0;
  std::string print;
};
struct OldTransfer {
  bool has_source = false;
  BookId source;
  std::uint32_t source_recno = 0;
  std::vector<OldTarget> targets;
};

std::optional<OldTransfer> read_old_transfer(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kOldTransferMagic) return std::nullopt;
  OldTransfer j;
  auto book = [](std::istream& is) -> std::optional<BookId> {
    std::string prefix, year;
    is >> prefix >> year;
    std::optional<std::string> p = text::from_hex(prefix);
    if (!is || !p) return std::nullopt;
    return BookId{*p, year == "-" ? std::string() : year};
  };
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string word;
    is >> word;
    if (word == "END") return j;
    std::optional<BookId> b = book(is);
    if (!b) return std::nullopt;
    if (word == "SOURCE") {
      j.has_source = true;
      j.source = *b;
      is >> j.source_recno;
    } else if (word == "TARGET") {
      OldTarget t{*b, 0, {}};
      std::string print;
      is >> t.recno >> print;
      std::optional<std::string> p = text::from_hex(print);
      if (!p) return std::nullopt;
      t.print = *p;
      j.targets.push_back(std::move(t));
    } else {
      return std::nullopt;
    }
    if (!is) return std::nullopt;
  }
  return std::nullopt;
}

// What told a transfer's row from the other rows of its book, as those
// journals wrote it.
std::string old_fingerprint(db::WorkArea& a) {
  auto amount = [](double v) { return Money::units(v).plain(); };
  auto trimmed = [](std::string_view v) { return std::string(text::rtrim(v)); };
  return text::to_dtos(a.get(core::kx::DATUM)) + "|" + trimmed(a.get(core::kx::CODE)) + "|" +
         trimmed(a.get(core::kx::ART)) + "|" + amount(a.get(core::kx::BETRAG)) + "|" +
         amount(a.get(core::kx::EINNAHME)) + "|" + amount(a.get(core::kx::AUSGABE)) + "|" +
         amount(a.get(core::kx::GUTSCHRIFT)) + "|" + trimmed(a.get(core::kx::BEARBEITER));
}

// Settles one journal; false when a book or lock cannot be had.
bool settle_old_transfer(core::Station& st, const OldTransfer& j) {
  TransferBooks books(st);
  db::WorkArea* src = nullptr;
  if (j.has_source && !(src = books.get(j.source))) return false;
  std::vector<db::WorkArea*> targets;
  for (const OldTarget& t : j.targets) {
    db::WorkArea* a = books.get(t.book);
    if (!a) return false;
    targets.push_back(a);
  }
  core::Batch b(st, "Uebertrag einer frueheren Version");
  // A transfer still running holds these locks: it is left to finish.
  add_transfer_locks(b, src, j.source_recno, targets, {db::WaitPolicy::once()});
  b.plan([&](db::Intent& in) {
    std::vector<bool> written(targets.size(), false);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      db::WorkArea& a = *targets[i];
      const std::uint32_t recno = j.targets[i].recno;
      if (recno == 0 || recno > a.lastrec()) continue;
      a.go_to(recno);
      written[i] = !a.deleted() && old_fingerprint(a) == j.targets[i].print;
    }
    const bool all = std::find(written.begin(), written.end(), false) == written.end();
    if (all) {
      if (src && source_live(*src, j.source_recno)) in.change(*src, j.source_recno).delete_record();
      return;
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
      if (written[i]) in.change(*targets[i], j.targets[i].recno).delete_record();
  });
  return b.run() == core::BatchResult::Saved;
}

}  // namespace

int settle_old_transfer_journals(core::Station& st) {
  std::vector<fs::path> journals;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(st.data_dir(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("TRF") && e.path().extension() == ".JNL") journals.push_back(e.path());
  }
  const int selected = st.areas.selected();
  int settled = 0;
  for (const fs::path& path : journals) {
    const std::optional<OldTransfer> j = read_old_transfer(path);
    // Not whole: those journals were renamed into place whole, so this is
    // none of theirs.
    if (!j || !settle_old_transfer(st, *j)) continue;
    fs::remove(path, ec);
    ++settled;
  }
  st.areas.select(selected);
  return settled;
}

}  // namespace pelora::cashbooks

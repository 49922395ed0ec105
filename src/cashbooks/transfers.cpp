// Transfers between books as postings that survive a killed station: the
// journal, the steps, and the settling of transfers left half done.

#include "cashbooks/transfers.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/files.h"
#include "platform/text/hex.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace fs = std::filesystem;
namespace {

// The work areas of the books a transfer opens besides the source.
constexpr std::string_view kMagic = "PELORA TRANSFER 1";

// Long enough for another station's row write or a short close.
const db::WaitPolicy kWait = db::WaitPolicy::retries(50, 100);

std::string amount(double v) { return Money::units(v).plain(); }

// A text as the field of `a` stores it, trailing blanks dropped.
std::string stored(db::WorkArea& a, std::string_view field, std::string_view value) {
  const int at = a.field_index(field);
  const std::size_t width = at < 0 ? 0 : a.fields()[static_cast<std::size_t>(at)].width;
  return std::string(text::rtrim(value.substr(0, std::min(width, value.size()))));
}

// What tells a transfer's row from the other rows of its book.
std::string fingerprint(db::WorkArea& a, const BookRow& r, std::string_view clerk) {
  return text::to_dtos(r.X_DATUM) + "|" + stored(a, "CODE", r.X_CODE) + "|" + stored(a, "ART", r.X_ART) + "|" +
         amount(r.X_BETRAG) + "|" + amount(r.X_EINNAHME) + "|" + amount(r.X_AUSGABE) + "|" +
         amount(r.X_GUTSCHRIFT) + "|" + stored(a, "BEARBEITER", clerk);
}
std::string fingerprint(db::WorkArea& a) {
  return text::to_dtos(a.get(core::kx::DATUM)) + "|" + std::string(text::rtrim(a.get(core::kx::CODE))) + "|" +
         std::string(text::rtrim(a.get(core::kx::ART))) + "|" + amount(a.get(core::kx::BETRAG)) + "|" +
         amount(a.get(core::kx::EINNAHME)) + "|" + amount(a.get(core::kx::AUSGABE)) + "|" +
         amount(a.get(core::kx::GUTSCHRIFT)) + "|" + std::string(text::rtrim(a.get(core::kx::BEARBEITER)));
}

struct JournalTarget {
  BookId book;
  std::uint32_t recno = 0;
  std::string print;
};
struct Journal {
  bool has_source = false;
  BookId source;
  std::uint32_t source_recno = 0;
  std::vector<JournalTarget> targets;
};

// A book id as one word: the prefix and the year, "-" for an empty year.
std::string word_of(const BookId& b) { return text::to_hex(b.prefix) + " " + (b.year.empty() ? "-" : b.year); }

void write_journal(core::Station& st, const fs::path& path, const Journal& j) {
  std::ostringstream out;
  out << kMagic << '\n';
  if (j.has_source) out << "SOURCE " << word_of(j.source) << ' ' << j.source_recno << '\n';
  for (const JournalTarget& t : j.targets) out << "TARGET " << word_of(t.book) << ' ' << t.recno << ' ' << text::to_hex(t.print) << '\n';
  out << "END\n";
  // Whole or not there: written beside its name, on disk, then renamed.
  if (const std::error_code ec = sys::write_file_replacing(path, out.str()))
    throw db::DbError("cannot write " + path.string() + ": " + ec.message());
  const fs::path written[] = {path};
  db::durable_commit(st.areas, written);
}

std::optional<Journal> read_journal(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  Journal j;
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
      JournalTarget t{*b, 0, {}};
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

fs::path new_journal_path(core::Station& st) {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return st.data_dir() / ("TRF" + std::to_string(::getpid()) + "_" + std::to_string(now) + ".JNL");
}

// The books of a transfer, each open once: the source's own area, then
// areas of their own from core::area::kFirstTransferBook on (closed again at the end).
class Books {
 public:
  explicit Books(core::Station& st) : st_(st) {}
  ~Books() {
    for (int area : own_) st_.areas.close(area);
  }
  Books(const Books&) = delete;
  Books& operator=(const Books&) = delete;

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
  // Every book's area once, in the order first asked for.
  std::vector<db::WorkArea*> distinct(const std::vector<BookId>& books) {
    std::vector<db::WorkArea*> out;
    for (const BookId& b : books) {
      db::WorkArea* a = get(b);
      if (a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    return out;
  }

 private:
  core::Station& st_;
  std::map<std::string, int> open_;
  std::vector<int> own_;
};

// Every lock of a transfer: the source row (unless its book is a target
// and so locked whole), then each target book.
struct Locks {
  std::optional<db::RecordLock> source;
  std::vector<std::unique_ptr<db::FileLock>> books;

  bool take(db::WorkArea* src, std::uint32_t recno, const std::vector<db::WorkArea*>& targets,
            const db::WaitPolicy& policy) {
    const bool source_is_target = src && std::find(targets.begin(), targets.end(), src) != targets.end();
    if (src && !source_is_target) {
      source.emplace(*src, recno, policy);
      if (!*source) return false;
    }
    for (db::WorkArea* t : targets) {
      books.push_back(std::make_unique<db::FileLock>(*t, policy));
      if (!*books.back()) return false;
    }
    return true;
  }
  // The book locks first given back, the last taken first.
  ~Locks() {
    while (!books.empty()) books.pop_back();
  }
};

// Whether the source row is still there to be moved.
bool source_live(db::WorkArea& src, std::uint32_t recno) {
  if (recno == 0 || recno > src.lastrec()) return false;
  src.go_to(recno);
  return !src.deleted();
}

void mark(db::WorkArea& a, std::uint32_t recno) {
  a.go_to(recno);
  if (a.deleted()) return;
  a.delete_record();
  a.commit();
}

}  // namespace

TransferResult post_transfer(core::Station& st, const TransferPlan& plan, const TransferHook& hook) {
  auto step = [&](TransferStep s) {
    if (hook) hook(s);
  };
  const int selected = st.areas.selected();
  TransferResult result = TransferResult::Done;
  {
    Books books(st);
    db::WorkArea* src = nullptr;
    if (plan.book_area != 0) {
      books.adopt(plan.book, plan.book_area);
      if (plan.source_recno != 0) src = &st.areas.area(plan.book_area);
    }
    std::vector<BookId> ids;
    for (const TransferTarget& t : plan.targets) ids.push_back(t.book);
    std::vector<db::WorkArea*> target_areas;
    for (const TransferTarget& t : plan.targets) {
      db::WorkArea* a = books.get(t.book);
      if (!a) {
        st.areas.select(selected);
        return TransferResult::NotOpened;
      }
      target_areas.push_back(a);
    }
    const std::vector<db::WorkArea*> distinct = books.distinct(ids);
    Locks locks;
    if (!locks.take(src, plan.source_recno, distinct, kWait) || (src && !source_live(*src, plan.source_recno))) {
      result = TransferResult::Refused;
    } else {
      // Under the book locks each target row's record number is known.
      Journal j;
      j.has_source = src != nullptr;
      j.source = plan.book;
      j.source_recno = plan.source_recno;
      std::map<db::WorkArea*, std::uint32_t> next;
      for (db::WorkArea* a : distinct) next[a] = a->lastrec() + 1;
      for (std::size_t i = 0; i < plan.targets.size(); ++i) {
        db::WorkArea* a = target_areas[i];
        j.targets.push_back({plan.targets[i].book, next[a]++, fingerprint(*a, plan.targets[i].row, st.g.P_BENUTZER)});
      }
      const fs::path journal = new_journal_path(st);
      write_journal(st, journal, j);
      step(TransferStep::JournalWritten);
      for (std::size_t i = 0; i < plan.targets.size(); ++i) {
        append_row(st, *target_areas[i], plan.targets[i].row);
        step(TransferStep::TargetWritten);
      }
      db::durable_commit(st.areas);
      step(TransferStep::TargetsDurable);
      if (src) {
        mark(*src, plan.source_recno);
        db::durable_commit(st.areas);
        step(TransferStep::SourceMarked);
      }
      std::error_code ec;
      fs::remove(journal, ec);
      step(TransferStep::JournalRemoved);
    }
  }
  st.areas.select(selected);
  return result;
}

int recover_transfers(core::Station& st) {
  std::vector<fs::path> journals;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(st.data_dir(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("TRF") && e.path().extension() == ".JNL") journals.push_back(e.path());
  }
  const int selected = st.areas.selected();
  int settled = 0;
  for (const fs::path& path : journals) {
    const std::optional<Journal> j = read_journal(path);
    if (!j) continue;  // not whole: a journal is renamed into place whole, so this is no journal of ours
    Books books(st);
    db::WorkArea* src = nullptr;
    if (j->has_source && !(src = books.get(j->source))) continue;
    std::vector<BookId> ids;
    for (const JournalTarget& t : j->targets) ids.push_back(t.book);
    std::vector<db::WorkArea*> targets;
    for (const JournalTarget& t : j->targets) targets.push_back(books.get(t.book));
    if (std::find(targets.begin(), targets.end(), nullptr) != targets.end()) continue;
    Locks locks;
    // A transfer still running holds these locks: it is left to finish.
    if (!locks.take(src, j->source_recno, books.distinct(ids), db::WaitPolicy::once())) continue;
    std::vector<bool> written(targets.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      db::WorkArea& a = *targets[i];
      const std::uint32_t recno = j->targets[i].recno;
      if (recno <= a.lastrec()) {
        a.go_to(recno);
        written[i] = !a.deleted() && fingerprint(a) == j->targets[i].print;
        count += written[i];
      }
    }
    if (count == targets.size()) {
      if (src && j->source_recno <= src->lastrec()) mark(*src, j->source_recno);
    } else {
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (written[i]) mark(*targets[i], j->targets[i].recno);
    }
    db::durable_commit(st.areas);
    fs::remove(path, ec);
    ++settled;
  }
  st.areas.select(selected);
  return settled;
}

}  // namespace pelora::cashbooks

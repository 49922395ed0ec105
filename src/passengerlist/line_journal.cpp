/*
 * Helpers for a journal of lines moving between two tables: stat identities, a record comparison
 * that skips the delete byte, and the journal text with its magic line, header, MOVE and KEEP
 * lines and END. Writing replaces the file whole and commits it durably, and reading accepts a
 * journal only when it reaches END. unmark_kept runs before a pack and mark_kept_again after it.
 */
#include "passengerlist/line_journal.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <istream>
#include <optional>

#include "platform/db/durable.h"
#include "platform/sys/files.h"
#include "platform/text/hex.h"

namespace pelora::passengerlist {

namespace fs = std::filesystem;

FileId file_id(const fs::path& p) {
  struct stat s {};
  if (::stat(p.c_str(), &s) != 0) throw db::DbError("cannot read the file facts of " + p.string());
  return {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
}

bool same_line(std::string_view a, std::string_view b) {
  // Byte 0 is the delete mark and is skipped. Records of different lengths never match, and
  // neither do two empty records.
  return a.size() == b.size() && a.size() > 0 && std::memcmp(a.data() + 1, b.data() + 1, a.size() - 1) == 0;
}

void write_journal_file(core::Station& st, const fs::path& path, const std::string& body) {
  // On disk under a marked name of this writer, then renamed into place.
  if (const std::error_code ec = sys::write_file_replacing(path, body))
    throw db::DbError("cannot write " + path.string() + ": " + ec.message());
  const fs::path renamed[] = {path};
  db::durable_commit(st.areas, renamed);
}

namespace {

bool read_journal_line(std::istream& in, JournalLine& l) {
  std::string h;
  in >> l.recno >> h;
  if (!in) return false;
  std::optional<std::string> raw = text::from_hex(h);
  if (!raw) return false;
  l.raw = std::move(*raw);
  return true;
}

}  // namespace

// The header is appended as given right after the magic line's newline, so a non-empty header must
// end with its own newline.
std::string journal_text(std::string_view magic, std::string_view header, const JournalLines& lines) {
  std::string s(magic);
  s += '\n';
  s += header;
  auto add = [&s](std::string_view word, const JournalLine& l) {
    s += word;
    s += ' ';
    s += std::to_string(l.recno);
    s += ' ';
    s += text::to_hex(l.raw);
    s += '\n';
  };
  for (const JournalLine& l : lines.move) add("MOVE", l);
  for (const JournalLine& l : lines.keep) add("KEEP", l);
  s += "END\n";
  return s;
}

bool read_journal_file(const fs::path& path, std::string_view magic, JournalLines& lines,
                       const std::function<bool(std::string_view word, std::istream& in)>& header) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string first;
  std::getline(in, first);
  if (first != magic) return false;
  std::string word;
  while (in >> word) {
    // Only an END word makes the journal whole. Running out of words before END yields false.
    if (word == "END") return true;
    if (word == "MOVE" || word == "KEEP") {
      JournalLine l;
      if (!read_journal_line(in, l)) return false;
      (word == "MOVE" ? lines.move : lines.keep).push_back(std::move(l));
    } else if (!header(word, in)) {
      return false;
    }
    if (!in) return false;
  }
  return false;
}

// A kept line is recalled only if its recorded number still holds the same bytes and carries the
// delete mark; otherwise that record is left as found.
void unmark_kept(db::WorkArea& a, const std::vector<JournalLine>& keep) {
  for (const JournalLine& k : keep) {
    a.go_to(k.recno);
    if (!a.eof() && same_line(a.raw_record(), k.raw) && a.deleted()) a.recall();
  }
  a.commit();
}

void mark_kept_again(core::Station& st, db::WorkArea& a, const std::vector<JournalLine>& keep) {
  if (keep.empty()) return;
  // Records are scanned in order, and each kept line takes the first record that matches it.
  // Because of the break, a record is claimed by at most one kept line, so duplicate kept lines
  // land on separate records.
  std::vector<std::uint32_t> kept_at(keep.size(), 0);
  const std::uint32_t last = a.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    a.go_to(r);
    const std::string_view raw = a.raw_record();
    for (std::size_t i = 0; i < keep.size(); ++i)
      if (kept_at[i] == 0 && same_line(raw, keep[i].raw)) {
        kept_at[i] = r;
        break;
      }
  }
  for (std::uint32_t r : kept_at) {
    if (r == 0) continue;
    a.go_to(r);
    if (!a.deleted()) a.delete_record();
  }
  a.commit();
  db::durable_commit(st.areas);
}

}  // namespace pelora::passengerlist

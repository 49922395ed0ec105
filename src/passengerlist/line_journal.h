#pragma once
// What the purge and the restore of purged lines share to move passenger
// lines between the passenger list and the purged-bookings list so that a
// killed station leaves every line in exactly one list: file identities
// (a pack or a rename gives a file a new one), the comparison of two
// records whatever their delete marks, the journal file written whole or
// not at all, and the pack that must not take the deleted lines that stay.

#include <cstdint>
#include <functional>
#include <istream>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

// A file's identity on disk.
struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};
FileId file_id(const std::filesystem::path& p);

// One line of a move: its record number when the move was written down,
// and its bytes (deletion byte first).
struct JournalLine {
  std::uint32_t recno = 0;
  std::string raw;
};

// Two records hold the same line whatever their delete marks.
bool same_line(std::string_view a, std::string_view b);

// Writes `body` beside `path`, makes it durable and renames it into place:
// the journal is either whole or not there.
void write_journal_file(core::Station& st, const std::filesystem::path& path, const std::string& body);

// The lines of a journal: those that move, and the deleted lines that stay
// (the pack must not take them).
struct JournalLines {
  std::vector<JournalLine> move, keep;
};

// The text of a journal: the magic line, the caller's header lines, every
// line as "MOVE|KEEP <recno> <hex bytes>", then "END".
std::string journal_text(std::string_view magic, std::string_view header, const JournalLines& lines);

// Reads a journal back. Words other than MOVE, KEEP and END go to
// `header`, which reads its own values from the stream and returns false
// for a word it does not know. False when there is no journal or it is not
// whole.
bool read_journal_file(const std::filesystem::path& path, std::string_view magic, JournalLines& lines,
                       const std::function<bool(std::string_view word, std::istream& in)>& header);

// Lines that carry the delete mark and must survive a pack: the mark is
// taken off each (found by record number, when it still holds the line)
// before the pack ...
void unmark_kept(db::WorkArea& a, const std::vector<JournalLine>& keep);
// ... and put back afterwards on the record that holds each line now.
void mark_kept_again(core::Station& st, db::WorkArea& a, const std::vector<JournalLine>& keep);

}  // namespace pelora::passengerlist

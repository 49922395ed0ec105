#pragma once
// Documents handed to other programs through a directory: the fax drop file
// (the spool text followed by the fax server's "@@" control lines) and the
// mail queue file (the "@@FR"/"@@TO"/"@@SB" header lines followed by the
// spool text). Values are checked with header_value_problem() and the
// document text has its "@@" broken up, so neither can forge a line. Files
// are written under a temporary name and renamed into place, so a program
// watching the directory never picks up half a document.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/result.h"

namespace pelora::print {

// Line end of every file written for the fax server and the mail queue.
inline constexpr std::string_view kCrLf = "\r\n";

// The fax server's control lines for fax mode 1 or 2, without line ends:
// number, "@@DEL", "@@WDH", "@@MSG", "@@LNG", then "@@GFK <logo> 1300 80"
// when `logo` is not empty. `number` is used with blanks around it removed;
// `logo` is the logo file as the fax server names it
// ("\PELORA\PLRFAX\LOGO.PCX"), the caller having checked that it exists.
// Other modes have no control lines (empty list). An empty number gives no
// lines either: the document is dropped unaddressed. The error names a
// refused number or logo.
struct FaxLines {
  std::vector<std::string> lines;
  std::string error;
};
FaxLines fax_control_lines(std::string_view number, int mode, std::string_view logo);

// Writes the fax drop file `drop` (replaced): `spool_text` with "@@" broken
// up, a line end if it does not end with one, then fax_control_lines().
// Refuses (writing nothing) a number or logo that could add lines.
Result write_fax_drop(const std::filesystem::path& drop, std::string_view spool_text,
                      std::string_view number, int mode, std::string_view logo);

// The mail queue's header lines, without line ends: "@@FR <sender>@@",
// "@@TO <recipient>@@", "@@SB <subject>@@", "", " ", " ". Values are used
// with blanks around them removed. The error names a refused value.
struct QueueHeader {
  std::vector<std::string> lines;
  std::string error;
};
QueueHeader mail_queue_header(std::string_view sender, std::string_view recipient,
                              std::string_view subject);

// Writes the mail queue file `queue` (replaced): the header lines, then
// `spool_text` with "@@" broken up. Refuses (writing nothing) values that
// could add lines.
Result write_mail_queue(const std::filesystem::path& queue, std::string_view sender,
                        std::string_view recipient, std::string_view subject,
                        std::string_view spool_text);

// Reads a whole file (the spool) as bytes; error when it cannot be read.
Result read_file_bytes(const std::filesystem::path& path, std::string& out);

// Writes `bytes` to `path` under a temporary name beside it, then renames it
// into place.
Result write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pelora::print

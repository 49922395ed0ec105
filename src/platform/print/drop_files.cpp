/*
 * Builds the drop files for fax and mail sending. For a fax, control lines are appended after the
 * spool text; for mail, a header of three tagged lines plus padding lines is put before it. Every
 * header value is first checked with header_value_problem, and any problem is returned as an error
 * without writing. The spool text passes through neutralise_control_marks, and the file is written
 * through write_file_atomically, which turns a system error into a failed Result.
 */
#include "platform/print/drop_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/print/header_values.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace pelora::print {

namespace {

// Every line gets CR LF, including the last.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += kCrLf;
  }
  return out;
}

}  // namespace

FaxLines fax_control_lines(std::string_view number, int mode, std::string_view logo) {
  FaxLines out;
  const std::string_view nr = text::alltrim(number);
  // The checks run before the empty-number and mode test, so a refused number reports an error
  // even with mode 0.
  if (std::string p = header_value_problem(nr); !p.empty()) {
    out.error = "fax number refused: " + p;
    return out;
  }
  if (std::string p = header_value_problem(logo); !p.empty()) {
    out.error = "fax logo refused: " + p;
    return out;
  }
  // An empty number, or a mode other than 1 or 2, yields no lines and no error, so write_fax_drop
  // writes the spool text alone.
  if (nr.empty() || (mode != 1 && mode != 2)) return out;
  const std::string n(nr);
  if (mode == 1) {
    out.lines = {"@@NMR " + n, "@@DEL Abschluss", "@@WDH 3", "@@MSG 4", "@@LNG Statisch"};
  } else {
    out.lines = {"@@NMR " + n + "@@", "@@DEL Abschluss@", "@@WDH 3@@", "@@MSG 2@@",
                 "@@LNG Dynamisch@@"};
  }
  if (!logo.empty()) out.lines.push_back("@@GFK " + std::string(logo) + " 1300 80");
  return out;
}

Result write_fax_drop(const std::filesystem::path& drop, std::string_view spool_text,
                      std::string_view number, int mode, std::string_view logo) {
  FaxLines control = fax_control_lines(number, mode, logo);
  if (!control.error.empty()) return Result::failure(control.error);
  std::string doc = neutralise_control_marks(spool_text);
  if (!control.lines.empty()) {
    // Ends an unterminated last line first so the control lines start on a line of their own, e.g.
    // "ABC" becomes "ABC\r\n" followed by the lines.
    if (!doc.empty() && doc.back() != '\n') doc += kCrLf;
    doc += join_lines(control.lines);
  }
  return write_file_atomically(drop, doc);
}

QueueHeader mail_queue_header(std::string_view sender, std::string_view recipient,
                              std::string_view subject) {
  QueueHeader out;
  const std::string_view from = text::alltrim(sender);
  const std::string_view to = text::alltrim(recipient);
  const std::string_view sb = text::alltrim(subject);
  // The checks run for sender, then recipient, then subject; only the first problem is reported.
  if (std::string p = header_value_problem(from); !p.empty()) {
    out.error = "sender refused: " + p;
  } else if (std::string q = header_value_problem(to); !q.empty()) {
    out.error = "recipient refused: " + q;
  } else if (std::string r = header_value_problem(sb); !r.empty()) {
    out.error = "subject refused: " + r;
  } else {
    // The three tagged lines are followed by an empty line and two single-space lines, each ended
    // by join_lines.
    out.lines = {"@@FR " + std::string(from) + "@@", "@@TO " + std::string(to) + "@@",
                 "@@SB " + std::string(sb) + "@@", "", " ", " "};
  }
  return out;
}

Result write_mail_queue(const std::filesystem::path& queue, std::string_view sender,
                        std::string_view recipient, std::string_view subject,
                        std::string_view spool_text) {
  QueueHeader header = mail_queue_header(sender, recipient, subject);
  if (!header.error.empty()) return Result::failure(header.error);
  return write_file_atomically(queue, join_lines(header.lines) + neutralise_control_marks(spool_text));
}

Result read_file_bytes(const std::filesystem::path& path, std::string& out) {
  out.clear();
  // Binary mode, so the bytes, CR LF included, arrive unchanged.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return Result::failure("cannot read " + path.string() + ": " + std::strerror(errno));
  char buf[64 * 1024];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return Result::failure("cannot read " + path.string());
  return Result::success();
}

Result write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  if (const std::error_code ec = sys::write_file_replacing(path, bytes))
    return Result::failure("cannot write " + path.string() + ": " + ec.message());
  return Result::success();
}

}  // namespace pelora::print

#pragma once
// PrintJob: the print device a report function writes to. Output is
// positioned by printer row and column as on a line printer: moving down
// sends line ends, moving to a row above the current one starts a new page,
// moving left on the same row returns the carriage and pads with blanks up to
// the column. Everything goes into the user's spool file (or, for tests and
// small callers, into memory), one code-page-850 byte per character, lines
// ended by CR LF and pages by a form feed.
//
// Control codes (bold, wide, pitch ...) are plain byte strings evaluated by
// the caller; they reach the spool only when the job is for a printer or a
// fax, so the same report prints cleanly to screen, PDF and e-mail. Codes
// take no room: they never move the printer column.
//
// A report reads like
//   job.code(bold_on);
//   job.at(1, 0, company_name);
//   job.at(job.row() + 2, 0, "Datum:");
//   job.at(job.row(), 10, today, "@D");
//   job.at(job.row(), 60, total, "999,999.99");
//   job.eject();

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/print/result.h"
#include "platform/text/date.h"

namespace pelora::print {

// Where a job's output ends up, which decides whether control codes are sent.
enum class Destination { Screen, Printer, Fax, Email, Pdf };

// Printer codes reach printer and fax output only.
constexpr bool sends_codes(Destination d) {
  return d == Destination::Printer || d == Destination::Fax;
}

class PrintJob {
 public:
  // A job kept in memory; text() returns what was printed.
  explicit PrintJob(Destination destination);
  // A job written into `spool`, which is created or emptied now. When that
  // fails, status() says why and output is dropped.
  PrintJob(Destination destination, const std::filesystem::path& spool);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  Destination destination() const { return destination_; }
  bool codes_enabled() const { return sends_codes(destination_); }

  // ---- Positioned output ----------------------------------------------
  // Each moves to (row, col) and prints there; the position then stands
  // after the text. Negative rows and columns count as 0.
  // REQUIRES: `text` holds no line ends or form feeds (positions would
  // no longer match the paper).
  void at(int row, int col, std::string_view text);
  // Texts, numbers and dates formatted with a picture ("@!", "999.99",
  // "@D"...), as the screens show them.
  void at(int row, int col, std::string_view text, std::string_view picture);
  void at(int row, int col, double number, std::string_view picture);
  void at(int row, int col, text::Date date, std::string_view picture = "");
  // An amount of a column whose `picture` starts at `col`: laid out by
  // text::amount_text(), so never asterisks, and right-aligned where the
  // picture ends. A value wider than its picture grows to the left into
  // the blanks before the column, keeping one blank after what this row
  // already printed; where that is not enough it starts one blank after
  // it, and the row goes on from there (the amounts after it move right,
  // one blank after it, rather than print over it). text::amount_start()
  // is the rule.
  void amount(int row, int col, double x, std::string_view picture);
  // Prints at the current position.
  void put(std::string_view text);

  // Moves to (row, col) without printing: line ends, a page break or a
  // carriage return, and blanks up to the column.
  void move_to(int row, int col);

  // The current printer row and column. The column counts from the left
  // margin, so at(row(), col() + 2, ...) continues two blanks further on.
  int row() const { return row_; }
  int col() const;
  // Sets the row and column counters without printing anything (after codes
  // or at the top of a letterhead); the next positioning counts from here.
  void set_position(int row, int col);

  // Blanks put before column 0 of every line printed from now on.
  void set_margin(int columns);
  int margin() const { return margin_; }

  // Sends `bytes` unchanged when the destination takes codes, else nothing.
  // The position does not move.
  void code(std::string_view bytes);

  // Ends the page (form feed); the position becomes row 0, column 0.
  void eject();

  // Writes what is buffered and closes the spool file; the first write
  // error of the job, if any. Nothing may be printed afterwards.
  Result finish();
  // Ok, or why the spool could not be written.
  const Result& status() const { return status_; }

  // What was printed, for a job in memory (empty for a spool-file job).
  const std::string& text() const { return buffer_; }

 private:
  void write(std::string_view bytes);
  void flush();

  Destination destination_;
  std::FILE* file_ = nullptr;  // the spool; null for a job in memory
  bool to_file_ = false;
  std::string buffer_;         // output not yet written to the file
  Result status_;
  int row_ = 0;
  int phys_col_ = 0;  // column on the paper, margin included
  int margin_ = 0;
  // Where the last amount that reached beyond its column's end ended
  // (paper column) and on which row; -1: none on this page.
  int moved_row_ = -1;
  int moved_end_ = -1;
};

}  // namespace pelora::print

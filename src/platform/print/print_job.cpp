/*
 * Tracks a print head position (row, paper column including the margin) and turns positioned
 * output into line ends, carriage returns, blanks and form feeds, all appended to one byte buffer.
 * A memory job keeps the whole buffer for text(). A file job flushes the buffer to the spool once
 * it reaches 64 KiB and at finish(), keeping only the first write error in status_. amount()
 * remembers where an over-wide amount ended, so the next amount on that row is placed after it.
 */
#include "platform/print/print_job.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text/amount_text.h"
#include "platform/text/picture.h"

namespace pelora::print {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kFormFeed = '\f';
// The buffer of a spool-file job is written out when it grows past this.
constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

PrintJob::PrintJob(Destination destination) : destination_(destination) {}

PrintJob::PrintJob(Destination destination, const std::filesystem::path& spool)
    : destination_(destination), to_file_(true) {
  file_ = std::fopen(spool.c_str(), "wb");
  // On failure file_ stays null while to_file_ is true, so each flush() discards the buffer and
  // output does not pile up in memory.
  if (file_ == nullptr) {
    status_ = Result::failure("cannot create the spool file " + spool.string() + ": " +
                              std::strerror(errno));
  }
}

PrintJob::~PrintJob() {
  // A file job that was not finished is finished here; its error is lost, since a destructor
  // cannot return it.
  if (file_ != nullptr) finish();
}

// Example: margin 5 and paper column 12 give col() 7; a paper column inside the margin gives 0.
int PrintJob::col() const { return std::max(0, phys_col_ - margin_); }

void PrintJob::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (to_file_ && buffer_.size() >= kFlushAt) flush();
}

void PrintJob::flush() {
  if (!to_file_) return;
  if (file_ != nullptr && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() && status_.ok()) {
    status_ = Result::failure(std::string("cannot write the spool file: ") + std::strerror(errno));
  }
  buffer_.clear();
}

void PrintJob::move_to(int row, int col) {
  row = std::max(row, 0);
  col = std::max(col, 0);
  // Going up starts a new page: eject() resets row_ to 0, so the next branch sends `row` line ends
  // from the top of the page.
  if (row < row_) eject();
  if (row > row_) {
    std::string ends;
    ends.reserve(static_cast<std::size_t>(row - row_) * kLineEnd.size());
    for (int r = row_; r < row; ++r) ends.append(kLineEnd);
    write(ends);
    row_ = row;
    phys_col_ = 0;
  }
  const int target = margin_ + col;
  // Moving left sends CR and restarts at paper column 0, and the blanks below pad up to the
  // target. At column 20 moving to 8 with margin 0, that is CR and 8 blanks.
  if (target < phys_col_) {
    write("\r");
    phys_col_ = 0;
  }
  if (target > phys_col_) {
    write(std::string(static_cast<std::size_t>(target - phys_col_), ' '));
    phys_col_ = target;
  }
}

void PrintJob::put(std::string_view text) {
  write(text);
  phys_col_ += static_cast<int>(text.size());
}

void PrintJob::at(int row, int col, std::string_view text) {
  move_to(row, col);
  put(text);
}

void PrintJob::at(int row, int col, std::string_view text, std::string_view picture) {
  at(row, col, text::transform(text, picture));
}

void PrintJob::at(int row, int col, double number, std::string_view picture) {
  at(row, col, text::transform(number, picture));
}

void PrintJob::at(int row, int col, text::Date date, std::string_view picture) {
  at(row, col, text::transform(date, picture));
}

void PrintJob::amount(int row, int col, double x, std::string_view picture) {
  const std::string text = text::amount_text(x, picture);
  const int picture_width = static_cast<int>(picture.size()), width = static_cast<int>(text.size());
  const bool same_row = std::max(row, 0) == row_;
  // Only an amount printed right after the remembered over-wide one, on the same row with the head
  // still at its end, counts as following it.
  const bool after_moved = same_row && moved_row_ == row_ && phys_col_ == moved_end_;
  const int start = text::amount_start(col, picture_width, width, same_row ? this->col() : 0, after_moved);
  at(row, start, text);
  if (start + width > std::max(col, 0) + picture_width) {
    moved_row_ = row_;
    moved_end_ = phys_col_;
  }
}

void PrintJob::set_position(int row, int col) {
  row_ = std::max(row, 0);
  phys_col_ = margin_ + std::max(col, 0);
}

void PrintJob::set_margin(int columns) { margin_ = std::max(columns, 0); }

void PrintJob::code(std::string_view bytes) {
  if (codes_enabled()) write(bytes);
}

void PrintJob::eject() {
  write(std::string_view(&kFormFeed, 1));
  row_ = 0;
  phys_col_ = 0;
  moved_row_ = -1;
}

Result PrintJob::finish() {
  flush();
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0 && status_.ok()) {
      status_ = Result::failure(std::string("cannot write the spool file: ") +
                                std::strerror(errno));
    }
    file_ = nullptr;
  }
  return status_;
}

}  // namespace pelora::print

#pragma once
// FileViewer: a text file shown read-only in a window, of any size. The file
// is read once, front to back, to find where its display lines begin (a line
// longer than the line length is wrapped at its last blank, as the editor
// does); only every 64th beginning is kept, and each screenful is read from
// the file at the nearest kept beginning. Memory stays small and a redraw
// reads a few kilobytes, whether the file holds a page or a million lines.
// The help text, spool files shown on screen and every "show the file"
// use this.
//
// Keys: Up/Down a line, PgUp/PgDn a window, Ctrl+PgUp/Ctrl+PgDn (and
// Ctrl+Home/Ctrl+End) to the start/end, Left/Right a column, Home/End to
// the left/right edge of the line length, Esc leaves. Hot keys fire from
// the key wait as everywhere; every other key is ignored.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace pelora::ui {

// Where the display lines of a text file begin.
class LineIndex {
 public:
  static constexpr std::size_t kStride = 64;  // beginnings kept: every 64th

  // Scans the file. A missing or unreadable file gives an empty index (no
  // lines). REQUIRES: line_length >= 1.
  LineIndex(const std::filesystem::path& path, int line_length);

  std::size_t line_count() const { return lines_; }
  int line_length() const { return line_length_; }
  bool readable() const { return readable_; }

  // Display lines first .. first+count-1 (fewer at the end), without line
  // ends, read from the file now.
  std::vector<std::string> read(std::size_t first, std::size_t count) const;

 private:
  std::filesystem::path path_;
  int line_length_;
  bool readable_ = false;
  std::size_t lines_ = 0;
  std::vector<std::uint64_t> starts_;  // byte offset of line i * kStride
};

struct ViewerResult {
  int exit_key = 0;
};

class FileViewer {
 public:
  // The window is rows top..bottom, columns left..right (inclusive), in the
  // standard slot of the colours current at run().
  FileViewer(console::Console& console, int top, int left, int bottom, int right,
             const std::filesystem::path& path, int line_length = 190);
  FileViewer(const FileViewer&) = delete;
  FileViewer& operator=(const FileViewer&) = delete;

  ViewerResult run();

  std::size_t line_count() const { return index_.line_count(); }

 private:
  void draw();

  console::Console& console_;
  int top_, left_, bottom_, right_;
  LineIndex index_;
  std::size_t top_line_ = 0;
  int left_col_ = 0;
};

}  // namespace pelora::ui

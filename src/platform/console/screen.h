#pragma once
// The cell grid of the console: 25 rows of 80 cells, each a code-page-850
// byte and a colour attribute, plus the state of the cursor. The console
// draws into one of these; back ends are handed it to show.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/colour.h"

namespace pelora::console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';  // code page 850
  Attr attr{};
  friend constexpr bool operator==(Cell, Cell) = default;
};

enum class CursorShape : std::uint8_t {
  hidden,
  normal,  // underline
  insert,  // block, shown while an editor is in insert mode
};

struct CursorState {
  int row = 0, col = 0;
  CursorShape shape = CursorShape::hidden;
  friend constexpr bool operator==(const CursorState&, const CursorState&) = default;
};

class ScreenBuffer {
 public:
  // REQUIRES: 0 <= row < kRows, 0 <= col < kCols.
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }

  static constexpr bool inside(int row, int col) {
    return row >= 0 && row < kRows && col >= 0 && col < kCols;
  }

  // One row as UTF-8 text, trailing blanks kept (80 characters).
  std::string row_text(int row) const;
  // All rows, one per line, numbered "00|...|" for failure messages.
  std::string dump() const;

  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;

 private:
  static constexpr std::size_t index(int row, int col) {
    return static_cast<std::size_t>(row * kCols + col);
  }
  std::array<Cell, kRows * kCols> cells_{};
};

// The cells of a rectangle saved from the screen, to be put back later.
struct SavedRegion {
  int top = 0, left = 0, bottom = -1, right = -1;  // inclusive; empty when bottom < top
  std::vector<Cell> cells;                         // row by row
};

}  // namespace pelora::console

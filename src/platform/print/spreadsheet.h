#pragma once
// Spreadsheet files (.xlsx) of plain text cells, for exports that an office
// opens in its spreadsheet program. Every cell is written as text, so a
// postal code or a telephone number keeps its leading zero.

#include <filesystem>
#include <string>
#include <vector>

namespace pelora::print {

// One sheet's rows of UTF-8 cells, the first row usually the headings.
using SheetRows = std::vector<std::vector<std::string>>;

// Writes `rows` as a workbook with one sheet named `sheet` to `path`.
// Returns an empty string, or the reason it could not be written (then no
// complete workbook is at `path`; the caller writes to a temporary name and
// renames it over the old file only on success).
std::string write_xlsx(const std::filesystem::path& path, const std::string& sheet, const SheetRows& rows);

}  // namespace pelora::print

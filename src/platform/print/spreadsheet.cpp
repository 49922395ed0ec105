#include "platform/print/spreadsheet.h"

#include <xlsxwriter.h>

namespace pelora::print {

std::string write_xlsx(const std::filesystem::path& path, const std::string& sheet, const SheetRows& rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return "cannot create " + path.string();
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.c_str());
  std::string error;
  for (std::size_t r = 0; ws != nullptr && r < rows.size() && error.empty(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // An empty cell stays blank rather than an empty string cell.
      if (rows[r][c].empty()) continue;
      const lxw_error e = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                 rows[r][c].c_str(), nullptr);
      if (e != LXW_NO_ERROR) {
        error = lxw_strerror(e);
        break;
      }
    }
  }
  if (ws == nullptr) error = "cannot add a sheet";
  // Closing writes the file; it also frees the workbook when an error came first.
  const lxw_error closed = workbook_close(book);
  if (error.empty() && closed != LXW_NO_ERROR) error = lxw_strerror(closed);
  if (!error.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return path.string() + ": " + error;
  }
  return {};
}

}  // namespace pelora::print

// The customer exports of the customer screen: the list of mobile numbers
// ("SMS.TXT") and the delimited text of every customer ("PLR_KND2.TXT",
// and "PLR_KND2.CSV" with the umlauts written out), in the export folder
// "C:\PLR_KND\" as the drive map places it, and the spreadsheet
// "PLR_KND2.XLSX" made from the CSV text. Each file is written under a
// temporary name and renamed over the old one, so a failed export never
// leaves half a file where a whole one stood.

#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/fields.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/masterdata_defs.h"
#include "platform/print/spreadsheet.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::masterdata {
namespace {

constexpr std::string_view kFolder = "C:\\PLR_KND\\";
constexpr std::string_view kColumns[] = {"ANREDE", "NAME", "VORNAME", "STRASSE", "PLZ",
                                         "ORT",    "MOBIL", "TELEFON", "EMAIL"};

// The export folder, or the message that says why there is none.
std::optional<std::filesystem::path> export_folder(core::Station& st) {
  const sys::PathResult p = st.paths.map(kFolder);
  if (!p.ok()) {
    core::WARN(st, p.error);
    return std::nullopt;
  }
  if (!sys::directory_exists(p.path)) {
    core::WARN(st, std::string(kFolder) + " fehlt ! Bitte eine Taste druecken !");
    return std::nullopt;
  }
  return p.path;
}

// Writes `bytes` as `name` in `folder`: a temporary file first, renamed
// over the old one when it is complete. The folder is outside the program
// tree, so what an export stopped there left is cleared here.
bool write_whole(core::Station& st, const std::filesystem::path& folder, std::string_view name,
                 const std::string& bytes) {
  const std::filesystem::path target = folder / std::string(name);
  sys::remove_abandoned_temps_of(target);
  if (sys::write_file_replacing(target, bytes)) {
    core::WARN(st, std::string(kFolder) + std::string(name) + " kann nicht geschrieben werden ! Bitte eine Taste druecken !");
    return false;
  }
  return true;
}

// A value as a field of the delimited text: in double quotes, trailing
// blanks removed, a quote inside doubled (RFC 4180), so that every reader
// of the file gets the stored value back.
std::string in_quotes(std::string_view v) {
  std::string out = "\"";
  for (char c : text::rtrim(v)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string mobile_for_export(std::string_view mobile) {
  const std::string m(text::rtrim(mobile));
  if (m.empty() || m.front() != '0') return std::string(mobile);
  return text::padr(("+49" + m.substr(1)).substr(0, 24), static_cast<int>(mobile.size()));
}

bool SMS_LISTE(core::Station& st, db::WorkArea& knd) {
  core::WARN(st, "SMS-Liste aus der Kundendatei wird erstellt. Bitte warten !");
  const std::optional<std::filesystem::path> folder = export_folder(st);
  if (!folder) return true;
  std::string bytes;
  {
    // From the first record in the screen's order and under its filter.
    const core::SelectionGuard keep(st.areas);
    for (knd.go_top(); !knd.eof(); knd.skip())
      if (!text::is_blank(knd.get(core::knd::MOBIL))) bytes += in_quotes(knd.get(core::knd::MOBIL)) + "\r\n";
  }
  if (write_whole(st, *folder, "SMS.TXT", bytes))
    core::WARN(st, "Fertig ! SMS-Liste im Verzeichnis C:\\PLR_KND. Bitte eine Taste druecken !");
  return true;
}

namespace {

// The two messages of one way into the customer export.
struct ExportTexts {
  std::string_view started;
  std::string_view done;
};

// "CSV-Datei" and "XLS-Datei" do the same work: the delimited text, the
// same text with the umlauts written out, and the spreadsheet made from it.
bool export_customers(core::Station& st, const ExportTexts& texts) {
  core::WARN(st, texts.started);
  const std::optional<std::filesystem::path> folder = export_folder(st);
  if (!folder) return true;
  std::vector<std::vector<std::string>> rows;
  rows.emplace_back(std::begin(kColumns), std::end(kColumns));
  {
    // Every customer in record order, whatever the screen's search shows.
    const core::SelectionGuard keep(st.areas);
    const int area = st.areas.free_area();
    db::WorkArea* all = core::open_table(st, {.table = "KND", .area = area, .indexes = false, .alias = "KNDEXP"});
    if (all == nullptr) return false;
    for (all->go_top(); !all->eof(); all->skip()) {
      if (all->deleted()) continue;
      std::vector<std::string> values;
      for (std::string_view c : kColumns)
        values.push_back(c == "MOBIL" ? mobile_for_export(all->text(c)) : std::string(all->text(c)));
      rows.push_back(std::move(values));
    }
    st.areas.close(area);
  }
  std::string bytes;
  for (const std::vector<std::string>& values : rows) {
    for (std::size_t i = 0; i < values.size(); ++i) bytes += (i ? "," : "") + in_quotes(values[i]);
    bytes += "\r\n";
  }
  if (!write_whole(st, *folder, "PLR_KND2.TXT", bytes)) return true;
  const std::string csv = core::SZX(st, bytes);
  if (!write_whole(st, *folder, "PLR_KND2.CSV", std::string(text::ltrim(csv)))) return true;
  // The spreadsheet holds what the CSV holds: the cells as written out there.
  print::SheetRows sheet;
  for (const std::vector<std::string>& values : rows) {
    std::vector<std::string> cells;
    for (const std::string& v : values) cells.push_back(text::cp850_to_utf8(text::rtrim(core::SZX(st, v))));
    sheet.push_back(std::move(cells));
  }
  const std::filesystem::path xlsx = *folder / "PLR_KND2.XLSX";
  sys::remove_abandoned_temps_of(xlsx);
  sys::MarkedTemp temp(xlsx);
  if (!temp || !print::write_xlsx(temp.path(), "PLR_KND2", sheet).empty() || temp.put_in_place()) {
    core::WARN(st, std::string(kFolder) + "PLR_KND2.XLSX kann nicht geschrieben werden ! Bitte eine Taste druecken !");
    return true;
  }
  core::WARN(st, texts.done);
  return true;
}

}  // namespace

bool CSV_DATEI(core::Station& st, db::WorkArea&) {
  return export_customers(st, {"CSV-Datei aus der Kundendatei wird erstellt. Bitte eine Taste druecken!",
                               "Fertig ! CSV-Datei im Verzeichnis C:\\PLR_KND. Bitte eine Taste druecken!"});
}

bool XLS_DATEI(core::Station& st, db::WorkArea&) {
  return export_customers(st, {"XLS-Datei aus der Kundendatei wird erstellt. Bitte eine Taste druecken!",
                               "Fertig ! XLS-Datei im Verzeichnis C:\\PLR_KND. Bitte eine Taste druecken!"});
}

}  // namespace pelora::masterdata

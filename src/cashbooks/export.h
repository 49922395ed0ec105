#pragma once
// The accounting export: the cash book and the bank book of the working
// year, for a date range, as a semicolon-separated text file "BH_EXP.TXT" in
// the program root for an outside accounting program, and its copy to the
// export folder of the installation (a removable disk's mount point, say).
//
// The line rules are plain functions; KAS_BERX is the screen and
// write_export the work behind it, callable without a screen.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/settings.h"
#include "core/station.h"
#include "platform/text/date.h"

namespace pelora::cashbooks {

// Where EXP_DISK copies the export; empty: no such step.
inline constexpr core::FolderSetting kExportFolder{"accounting export folder"};

inline constexpr std::string_view kExportFile = "BH_EXP.TXT";
inline constexpr std::string_view kExportHeading =
    "Belegdatum;Belegnummer;Buchungstext;Soll-Konto;Haben-Konto;Buchungsbetrag;Steuerschluessel";

// One book row as the export reads it.
struct ExportRow {
  text::Date DATUM;
  std::string_view BELEG_NR, ART;
  double AUSGABE = 0, EINNAHME = 0, BETRAG = 0;
  std::string_view CODE;
};

// Whether a row of date `d` is exported for the range from..to. The empty
// date counts as earlier than every date: an empty from-date sets no lower
// bound, an empty to-date takes only the rows without a date (the
// carry-forward rows).
bool in_export_range(text::Date d, text::Date from, text::Date to);

// The row's line: date "dd.mm.yy" (empty for a row without a date), receipt
// number, text, payment, receipt, amount (two decimals, no blanks) and
// account, joined by ";" with nothing quoted, the texts without surrounding
// blanks and as stored (code page 850).
std::string export_line(const ExportRow& row);

// What write_export did.
struct ExportResult {
  bool written = false;  // false: a table could not be opened (message shown) or the file not written
  std::size_t rows = 0;
  std::error_code error;  // the file write's error, when that failed
};

// Steps 3 to 6 of the export: opens the books BAR_ and BANK of the working
// year shared and the work tables BH_EXP and BH_EXPO exclusively (another
// station exporting at the same moment makes this one fail with the
// open-error message), empties the work tables, copies the cash rows and
// then the bank rows of the range in their book order (rows marked deleted
// left out), makes their lines and writes the file under a temporary name,
// renamed into place when complete. The tables stay open; the caller
// closes them.
ExportResult write_export(core::Station& st, text::Date from, text::Date to);

// The export file in the program root.
std::optional<std::filesystem::path> export_path(const core::Station& st);

// Why a write to the export folder failed, by the system's error.
enum class FolderFault { WriteProtected, NotReady, Other };
FolderFault folder_fault(std::error_code ec);

// Creates and removes a temporary file in `folder`: whether the export can
// be written there.
std::error_code try_write(const std::filesystem::path& folder);

// The free space of the export folder as the disk box shows it behind
// "  Freier Platz. :", up to the box's right line (19 characters): the
// bytes before "Bytes", always with a blank between; a number too long for
// the box is shown in whole megabytes ("MB") instead.
std::string free_space_text(std::uintmax_t bytes);

// The accounting menu's "Daten-Export".
void KAS_BERX(core::Station& st);
// The copy to the export folder, after the export was written.
void EXP_DISK(core::Station& st);

}  // namespace pelora::cashbooks

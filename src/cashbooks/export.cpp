// The accounting export "Daten-Export" and its copy to the export folder.

#include "cashbooks/export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/field_codec.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::cashbooks {
namespace {

using core::Text3;

// These screen texts are shown through st.say.
inline constexpr Text3 kFilterTitle{" Filter:"};
inline constexpr Text3 kFilterLine{" DATUM->von:          bis:"};
inline constexpr Text3 kPleaseWait{"Bitte warten !"};
inline constexpr Text3 kExportDone{"Exportdatei fertig ! Bitte eine Taste druecken !"};
inline constexpr Text3 kExportFailed{"Exportdatei nicht geschrieben ! Bitte eine Taste druecken !"};
inline constexpr Text3 kInsertDisk{"Bitte eine Diskette ins Laufwerk einlegen und eine Taste druecken !"};
inline constexpr Text3 kNoFolder{"Kein Exportordner eingestellt ! Bitte eine Taste druecken !"};
inline constexpr Text3 kFileName{"  Dateiname ....:"};
inline constexpr Text3 kDrive{"  Laufwerk .....:"};
inline constexpr Text3 kFreeSpace{"  Freier Platz. :            Bytes  "};
inline constexpr Text3 kWriteProtected{"Bitte Schreibschutz der Diskette entfernen !"};
inline constexpr Text3 kNotReady{"Laufwerk nicht bereit !"};
inline constexpr Text3 kDriveError{"Laufwerks- oder Diskettenfehler !"};
inline constexpr Text3 kCopyQuestion{"Export-Datei auf Diskette kopieren (J/N) ?"};
inline constexpr Text3 kFinished{"Fertig ! Bitte eine Taste druecken !"};
// The disk box.
constexpr int kExportTop = 13, kExportLeft = 10, kExportBottom = 18, kExportRight = 47;

// "1234.50", "-0.50", "0.00": two decimals, no blanks, never "-0.00".
void append_amount(std::string& out, double v) { ::pelora::text::Money::units(v).append_plain(out); }

// Leading and trailing blanks of the fixed-width fields are removed, so the export holds only
// their content.
void append_trimmed(std::string& out, std::string_view s) { out += ::pelora::text::alltrim(s); }

// Appends the row's line (see export_line) to `out`.
void append_export_line(std::string& out, const ExportRow& row) {
  // A row without a date leaves the first field empty, so its line begins with the separator.
  if (!row.DATUM.empty()) {
    std::string date;
    text::write_dtoc(row.DATUM, date);
    out += date;
  }
  out += ';';
  append_trimmed(out, row.BELEG_NR);
  out += ';';
  append_trimmed(out, row.ART);
  out += ';';
  append_amount(out, row.AUSGABE);
  out += ';';
  append_amount(out, row.EINNAHME);
  out += ';';
  append_amount(out, row.BETRAG);
  out += ';';
  append_trimmed(out, row.CODE);
}

// FolderFault::Other and any value not listed fall through to the general drive error.
std::string_view message_of(core::Station& st, FolderFault f) {
  switch (f) {
    case FolderFault::WriteProtected: return st.say(kWriteProtected);
    case FolderFault::NotReady: return st.say(kNotReady);
    case FolderFault::Other: break;
  }
  return st.say(kDriveError);
}

// The folder as the box shows it in `width` columns: its end when it is longer.
std::string shown_folder(const std::string& folder, int width) {
  // If the folder is longer than the width, it is cut from the front: with width 20, a
  // 30-character folder shows as "..." plus its last 17 characters.
  const auto w = static_cast<std::size_t>(width);
  if (folder.size() <= w) return ::pelora::text::padr(folder, width);
  return "..." + folder.substr(folder.size() - (w - 3));
}

}  // namespace

bool in_export_range(text::Date d, text::Date from, text::Date to) { return from <= d && d <= to; }

std::string export_line(const ExportRow& row) {
  std::string line;
  append_export_line(line, row);
  return line;
}

// The file lies under the P_PLR folder; the result is empty when path_of gives no path.
std::optional<std::filesystem::path> export_path(const core::Station& st) {
  return st.path_of(st.g.P_PLR + std::string(kExportFile));
}

ExportResult write_export(core::Station& st, text::Date from, text::Date to) {
  ExportResult result;
  const std::string& year = st.g.P_JAHR;
  // Both the cash book and the bank book of the working year must open first. Otherwise the result
  // is returned as first made, and the caller shows no message of its own.
  if (!KASSE_OP(st, kCashPrefix, year, kCashArea) || !KASSE_OP(st, kBankPrefix, year, kBankArea)) return result;
  if (!core::open_tables(st, {{.table = "BH_EXP", .area = core::area::kExportRows, .mode = db::OpenMode::Exclusive, .indexes = false},
                              {.table = "BH_EXPO", .area = core::area::kExportLines, .mode = db::OpenMode::Exclusive,
                               .indexes = false}}))
    return result;
  db::WorkArea& out = st.areas.area(core::area::kExportRows);
  db::WorkArea& lines = st.areas.area(core::area::kExportLines);
  // Both work tables are emptied so each run holds only this export's rows.
  out.zap();
  lines.zap();

  // Held exclusively anyway: under the file locks an append takes no record
  // lock of its own. Nobody else can read the work tables meanwhile, so
  // their rows are written in batches.
  out.flock();
  lines.flock();
  db::BulkAppends out_bulk(out), lines_bulk(lines);
  const db::FieldRef o_datum = out.field(core::bh_exp::DATUM), o_beleg = out.field(core::bh_exp::BELEG_NR),
                     o_art = out.field(core::bh_exp::ART), o_aus = out.field(core::bh_exp::AUSGABE),
                     o_ein = out.field(core::bh_exp::EINNAHME), o_betrag = out.field(core::bh_exp::BETRAG),
                     o_code = out.field(core::bh_exp::CODE), o_exp = out.field(core::bh_exp::EXP),
                     l_exp = lines.field(core::bh_expo::EXP);
  // The file is made up in memory as the rows are read: the heading, then
  // each line after a CR LF, none after the last.
  std::string file(kExportHeading);
  // The buffer is sized at about 96 bytes per record of both books, so appending lines seldom
  // reallocates.
  file.reserve(file.size() + (st.areas.area(kCashArea).lastrec() + st.areas.area(kBankArea).lastrec()) * 96);
  std::size_t rows = 0;
  // Cash rows first, then bank rows, each book in the order its rows stand.
  // The rows are read in place: positioning on each row of a year's book
  // costs more than making its line.
  bool refused = false;
  // Cash rows come first, then bank rows, and that order carries into both work tables and the
  // file.
  for (const int area : {kCashArea, kBankArea}) {
    db::WorkArea& book = st.areas.area(area);
    auto slot = [&book](std::string_view name) {
      const db::FieldDesc& d = book.field_desc(book.field(name));
      return std::pair{d.offset, static_cast<std::size_t>(d.width)};
    };
    const auto datum = slot("DATUM"), beleg = slot("BELEG_NR"), art = slot("ART"), aus = slot("AUSGABE"),
               ein = slot("EINNAHME"), betrag = slot("BETRAG"), code = slot("CODE");
    // Order 0 reads each book in the order its records are stored rather than by an index.
    book.set_order(0);
    book.scan([&](const char* r, std::uint32_t) {
      if (r[0] == db::kDeletedMark) return true;
      auto field = [r](std::pair<int, std::size_t> f) { return std::string_view(r + f.first, f.second); };
      const text::Date d = db::parse_date(field(datum));
      // Both range ends are inclusive.
      if (!in_export_range(d, from, to)) return true;
      const ExportRow row{d,
                          field(beleg),
                          field(art),
                          db::parse_number(field(aus)),
                          db::parse_number(field(ein)),
                          db::parse_number(field(betrag)),
                          field(code)};
      // The separator goes before each line, so the heading stands alone on the first line and the
      // file ends without a trailing CR LF.
      file += "\r\n";
      const std::size_t start = file.size();
      append_export_line(file, row);
      // The view points into file and is invalid once the next line is appended, so it must be
      // stored into both tables during this same callback.
      const std::string_view line = std::string_view(file).substr(start);
      // held exclusively: cannot be refused
      if (!out.append_blank() || !lines.append_blank()) {
        refused = true;
        return false;
      }
      out.set_date(o_datum, d);
      out.set_text(o_beleg, row.BELEG_NR);
      out.set_text(o_art, row.ART);
      out.set_num(o_aus, row.AUSGABE);
      out.set_num(o_ein, row.EINNAHME);
      out.set_num(o_betrag, row.BETRAG);
      out.set_text(o_code, row.CODE);
      out.set_text(o_exp, line);
      lines.set_text(l_exp, line);
      ++rows;
      return true;
    });
    // When an append is refused, the scan stops and the result returns with zero rows and nothing
    // written.
    if (refused) return result;
  }
  out_bulk.finish();
  lines_bulk.finish();
  out.unlock();
  lines.unlock();
  result.rows = rows;

  const auto path = export_path(st);
  // Without an export path, the result carries a no-such-file error and written stays false, so
  // the caller shows the failure message.
  if (!path) {
    result.error = std::make_error_code(std::errc::no_such_file_or_directory);
    return result;
  }
  // The file is replaced only when the write succeeds; written follows from the absence of an
  // error.
  result.error = sys::write_file_replacing(*path, file);
  result.written = !result.error;
  return result;
}

FolderFault folder_fault(std::error_code ec) {
  // Only generic and system error codes are mapped by their errno value. Errors from any other
  // category count as Other.
  if (ec.category() != std::generic_category() && ec.category() != std::system_category())
    return FolderFault::Other;
  switch (ec.value()) {
    case EROFS: case EACCES: case EPERM: return FolderFault::WriteProtected;
    case ENOENT: case ENOTDIR: case ENODEV: case ENXIO: case ENOMEDIUM: return FolderFault::NotReady;
    default: return FolderFault::Other;
  }
}

std::error_code try_write(const std::filesystem::path& folder) {
  // The copy's own temporary file, made and removed again: an earlier
  // export in the folder stays as it is until the copy replaces it.
  const sys::MarkedTemp probe(folder / std::string(kExportFile));
  // Only the result of the test is returned; the probe is removed again when it goes out of scope.
  return probe.error();
}

std::string free_space_text(std::uintmax_t bytes) {
  constexpr std::size_t kRoom = 19;  // from the blank after the label's ":" to the box's line
  const std::string digits = std::to_string(bytes);
  // Up to ten digits "Bytes" stands where the box line has it.
  if (digits.size() <= 10) return ::pelora::text::padl(digits, 11) + " Bytes  ";
  std::string shown = " " + digits + " Bytes";
  // Twelve digits still fit as " 123456789012 Bytes", which is 19 columns. Thirteen digits do not,
  // so 1234567890123 bytes is shown as " 1177375 MB".
  if (shown.size() > kRoom) shown = " " + std::to_string(bytes / (1024 * 1024)) + " MB";
  return ::pelora::text::padr(shown, static_cast<int>(kRoom));
}

void EXP_DISK(core::Station& st) {
  const std::string folder = st.settings.get(kExportFolder);
  // Without a configured export folder there is nothing to copy to, so only a warning is shown.
  if (folder.empty()) {
    core::WARN(st, st.say(kNoFolder));
    return;
  }
  core::WARN(st, st.say(kInsertDisk));
  // Escape on the insert-disk message abandons the copy; the export file itself is left as
  // written.
  if (st.console.last_key() == console::key::kEsc) return;

  core::ScreenGuard guard(st, kExportTop, kExportLeft, kExportBottom, kExportRight);
  core::FARBE(st, core::Colour::ListBox);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(kExportTop, kExportLeft, kExportBottom, kExportRight, console::Line::single, attr, true);
  const int label = static_cast<int>(st.say(kFileName).size());
  // The file-name label is 17 characters, so the values start at column 29 and the folder gets the
  // 18 columns up to the box's right line.
  const int value_col = kExportLeft + 1 + label + 1;
  st.console.write(kExportTop + 1, kExportLeft + 1, st.say(kFileName), attr);
  st.console.write(kExportTop + 1, value_col, kExportFile, attr);
  st.console.write(kExportTop + 2, kExportLeft + 1, std::string(kExportRight - kExportLeft - 1, '-'), attr);
  st.console.write(kExportTop + 3, kExportLeft + 1, st.say(kDrive), attr);
  st.console.write(kExportTop + 3, value_col, shown_folder(folder, kExportRight - value_col), attr);
  st.console.write(kExportTop + 4, kExportLeft + 1, st.say(kFreeSpace), attr);

  // The write test, again after each message until it succeeds or Esc.
  for (;;) {
    // Each failed write test shows a message matched to the error. Any other key retries, and
    // Escape leaves.
    const std::error_code ec = try_write(folder);
    if (!ec) break;
    core::WARN(st, message_of(st, folder_fault(ec)));
    if (st.console.last_key() == console::key::kEsc) return;
  }
  const auto free = sys::free_disk_space(folder);
  // The free space is written at column 28, right after the label's colon. Its 19 columns end just
  // before the box's right line at column 47. When the space cannot be read, the label stays
  // blank.
  if (free) st.console.write(kExportTop + 4, kExportLeft + 18, free_space_text(*free), attr);
  if (!core::ask_yes_no(st, st.say(kCopyQuestion))) return;
  const auto from = export_path(st);
  const std::filesystem::path to = std::filesystem::path(folder) / kExportFile;
  // The folder is outside the program tree: what a copy stopped there left
  // is cleared here.
  sys::remove_abandoned_temps_of(to);
  const std::error_code ec =
      from ? sys::copy_file_to(*from, to) : std::make_error_code(std::errc::no_such_file_or_directory);
  if (ec) {
    core::WARN(st, message_of(st, folder_fault(ec)));
    return;
  }
  core::WARN(st, st.say(kFinished));
}

void KAS_BERX(core::Station& st) {
  text::Date from, to;
  {
    core::ScreenGuard guard(st, 5, 1, 7, 36);
    core::FARBE(st, core::Colour::ListBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(5, 1, 7, 36, console::Line::single, attr, true);
    st.console.write(5, 2, st.say(kFilterTitle), attr);
    st.console.write(6, 2, st.say(kFilterLine), attr);
    static constexpr core::FormItem kItems[] = {{6, 14, "FROM"}, {6, 28, "TO"}};
    ui::Form form(st.console);
    // Both dates start out empty and are written straight into from and to.
    core::add_fields(form, core::VarList()("FROM", from)("TO", to), kItems);
    if (form.read().escaped) {
      st.areas.close_all();
      return;
    }
  }
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, st.say(kPleaseWait));
  const ExportResult r = write_export(st, from, to);
  st.console.clear(23, 1, 23, 78);
  // Only a written file leads to the disk copy. A failed write warns. When a book or work table
  // could not be opened, nothing is shown here.
  if (r.written) {
    core::WARN(st, st.say(kExportDone));
    EXP_DISK(st);
  } else if (r.error) {
    core::WARN(st, st.say(kExportFailed));
  }
  st.areas.close_all();
}

}  // namespace pelora::cashbooks

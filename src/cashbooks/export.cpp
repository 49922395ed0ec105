// The accounting export "Daten-Export" and its copy to the export folder.

#include "cashbooks/export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/dialog.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::cashbooks {
namespace {

using core::Text3;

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

constexpr int kExportArea = 100, kExportLinesArea = 101;
// The disk box.
constexpr int kBoxTop = 13, kBoxLeft = 10, kBoxBottom = 18, kBoxRight = 47;

// "1234.50", "-0.50", "0.00": two decimals, no blanks, never "-0.00".
std::string amount(double v) {
  const double cents = std::round(v * 100.0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2f", cents == 0 ? 0.0 : cents / 100.0);
  return buf;
}

void append_trimmed(std::string& out, std::string_view s) { out += ::pelora::text::alltrim(s); }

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
  const auto w = static_cast<std::size_t>(width);
  if (folder.size() <= w) return ::pelora::text::padr(folder, width);
  return "..." + folder.substr(folder.size() - (w - 3));
}

}  // namespace

bool in_export_range(text::Date d, text::Date from, text::Date to) { return from <= d && d <= to; }

std::string export_line(const ExportRow& row) {
  std::string line;
  line.reserve(128);
  if (!row.DATUM.empty()) line += text::to_dtoc(row.DATUM);
  line += ';';
  append_trimmed(line, row.BELEG_NR);
  line += ';';
  append_trimmed(line, row.ART);
  line += ';';
  line += amount(row.AUSGABE);
  line += ';';
  line += amount(row.EINNAHME);
  line += ';';
  line += amount(row.BETRAG);
  line += ';';
  append_trimmed(line, row.CODE);
  return line;
}

std::string export_file_text(std::span<const std::string> lines) {
  std::string out(kExportHeading);
  for (const std::string& l : lines) {
    out += "\r\n";
    out += ::pelora::text::alltrim(l);
  }
  return out;
}

std::optional<std::filesystem::path> export_path(const core::Station& st) {
  return st.path_of(st.g.P_PLR + std::string(kExportFile));
}

ExportResult write_export(core::Station& st, text::Date from, text::Date to) {
  ExportResult result;
  const std::string& year = st.g.P_JAHR;
  if (!KASSE_OP(st, kCashPrefix, year, kCashArea) || !KASSE_OP(st, kBankPrefix, year, kBankArea)) return result;
  if (!core::open_tables(st, {{.table = "BH_EXP", .area = kExportArea, .mode = db::OpenMode::Exclusive, .indexes = false},
                              {.table = "BH_EXPO", .area = kExportLinesArea, .mode = db::OpenMode::Exclusive,
                               .indexes = false}}))
    return result;
  db::WorkArea& out = st.areas.area(kExportArea);
  db::WorkArea& lines = st.areas.area(kExportLinesArea);
  out.zap();
  lines.zap();

  // Held exclusively anyway: under the file locks an append takes no record
  // lock of its own. Nobody else can read the work tables meanwhile, so
  // their rows are written in batches.
  out.flock();
  lines.flock();
  db::BulkAppends out_bulk(out), lines_bulk(lines);
  const db::FieldRef o_datum = out.field("DATUM"), o_beleg = out.field("BELEG_NR"), o_art = out.field("ART"),
                     o_aus = out.field("AUSGABE"), o_ein = out.field("EINNAHME"), o_betrag = out.field("BETRAG"),
                     o_code = out.field("CODE"), o_exp = out.field("EXP"), l_exp = lines.field("EXP");
  std::vector<std::string> texts;
  texts.reserve(st.areas.area(kCashArea).lastrec() + st.areas.area(kBankArea).lastrec());
  // Cash rows first, then bank rows, each book in the order its rows stand.
  for (const int area : {kCashArea, kBankArea}) {
    db::WorkArea& book = st.areas.area(area);
    const db::FieldRef datum = book.field("DATUM"), beleg = book.field("BELEG_NR"), art = book.field("ART"),
                       aus = book.field("AUSGABE"), ein = book.field("EINNAHME"), betrag = book.field("BETRAG"),
                       code = book.field("CODE");
    book.set_order(0);
    for (book.go_top(); !book.eof(); book.skip()) {
      if (book.deleted()) continue;
      const text::Date d = book.date(datum);
      if (!in_export_range(d, from, to)) continue;
      const ExportRow row{d,
                          book.text(beleg),
                          book.text(art),
                          book.num(aus),
                          book.num(ein),
                          book.num(betrag),
                          book.text(code)};
      texts.push_back(export_line(row));
      if (!out.append_blank()) return result;  // held exclusively: cannot happen
      out.set_date(o_datum, d);
      out.set_text(o_beleg, row.BELEG_NR);
      out.set_text(o_art, row.ART);
      out.set_num(o_aus, row.AUSGABE);
      out.set_num(o_ein, row.EINNAHME);
      out.set_num(o_betrag, row.BETRAG);
      out.set_text(o_code, row.CODE);
      out.set_text(o_exp, texts.back());
    }
  }
  // The lines in the same order.
  for (const std::string& t : texts) {
    if (!lines.append_blank()) return result;
    lines.set_text(l_exp, t);
  }
  out_bulk.finish();
  lines_bulk.finish();
  out.unlock();
  lines.unlock();
  result.rows = texts.size();

  const auto path = export_path(st);
  if (!path) {
    result.error = std::make_error_code(std::errc::no_such_file_or_directory);
    return result;
  }
  result.error = sys::write_file_replacing(*path, export_file_text(texts));
  result.written = !result.error;
  return result;
}

FolderFault folder_fault(std::error_code ec) {
  if (ec.category() != std::generic_category() && ec.category() != std::system_category())
    return FolderFault::Other;
  switch (ec.value()) {
    case EROFS: case EACCES: case EPERM: return FolderFault::WriteProtected;
    case ENOENT: case ENOTDIR: case ENODEV: case ENXIO: case ENOMEDIUM: return FolderFault::NotReady;
    default: return FolderFault::Other;
  }
}

std::error_code try_write(const std::filesystem::path& folder) {
  // A name of its own: an earlier export in the folder stays as it is until
  // the copy replaces it.
  const std::filesystem::path probe = folder / (".BH_EXP.TXT.probe" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

void EXP_DISK(core::Station& st) {
  const std::string folder = st.settings.get(kExportFolder);
  if (folder.empty()) {
    core::WARN(st, st.say(kNoFolder));
    return;
  }
  core::WARN(st, st.say(kInsertDisk));
  if (st.console.last_key() == console::key::kEsc) return;

  core::ScreenGuard guard(st, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
  core::FARBE(st, 3);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, console::Line::single, attr, true);
  const int label = static_cast<int>(st.say(kFileName).size());
  const int value_col = kBoxLeft + 1 + label + 1;
  st.console.write(kBoxTop + 1, kBoxLeft + 1, st.say(kFileName), attr);
  st.console.write(kBoxTop + 1, value_col, kExportFile, attr);
  st.console.write(kBoxTop + 2, kBoxLeft + 1, std::string(kBoxRight - kBoxLeft - 1, '-'), attr);
  st.console.write(kBoxTop + 3, kBoxLeft + 1, st.say(kDrive), attr);
  st.console.write(kBoxTop + 3, value_col, shown_folder(folder, kBoxRight - value_col), attr);
  st.console.write(kBoxTop + 4, kBoxLeft + 1, st.say(kFreeSpace), attr);

  // The write test, again after each message until it succeeds or Esc.
  for (;;) {
    const std::error_code ec = try_write(folder);
    if (!ec) break;
    core::WARN(st, message_of(st, folder_fault(ec)));
    if (st.console.last_key() == console::key::kEsc) return;
  }
  const auto free = sys::free_disk_space(folder);
  st.console.write(kBoxTop + 4, kBoxLeft + 18,
                   ::pelora::text::padl(free ? std::to_string(*free) : std::string(), 12), attr);
  if (!core::ask_yes_no(st, st.say(kCopyQuestion))) return;
  const auto from = export_path(st);
  const std::error_code ec = from ? sys::copy_file_to(*from, std::filesystem::path(folder) / kExportFile)
                                  : std::make_error_code(std::errc::no_such_file_or_directory);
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
    core::FARBE(st, 3);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(5, 1, 7, 36, console::Line::single, attr, true);
    st.console.write(5, 2, st.say(kFilterTitle), attr);
    st.console.write(6, 2, st.say(kFilterLine), attr);
    ui::Form form(st.console);
    form.get(6, 14, from);
    form.get(6, 28, to);
    if (form.read().escaped) {
      st.areas.close_all();
      return;
    }
  }
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, st.say(kPleaseWait));
  const ExportResult r = write_export(st, from, to);
  st.console.clear(23, 1, 23, 78);
  if (r.written) {
    core::WARN(st, st.say(kExportDone));
    EXP_DISK(st);
  } else if (r.error) {
    core::WARN(st, st.say(kExportFailed));
  }
  st.areas.close_all();
}

}  // namespace pelora::cashbooks

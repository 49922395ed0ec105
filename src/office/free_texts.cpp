#include "office/free_texts.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/screens.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/file_mode.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/ui/editor.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::office {

using namespace core;
namespace {

namespace fs = std::filesystem;
namespace key = console::key;
namespace ft = free_text;
constexpr std::size_t kListingNameWidth = 12;  // D_NAME
constexpr std::string_view kReportName = "TXT_D";

// A text name as the table keeps it: blanks around dropped, upper case.
std::string normal_name(std::string_view name) { return text::upper(text::alltrim(name)); }

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the text file whole or not at all (see sys::write_file_replacing),
// after clearing what stations killed while saving left beside it. Returns
// why it failed, empty on success; on failure the old text stays.
std::string write_replacing(const fs::path& target, std::string_view bytes) {
  db::remove_leftovers(target);
  if (const std::error_code ec = sys::write_file_replacing(target, bytes))
    return target.filename().string() + ": " + ec.message();
  return {};
}

}  // namespace

bool valid_text_name(std::string_view name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kTextNameWidth)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

fs::path text_file_path(const Station& st, std::string_view name) {
  // An unmappable text directory (a drive letter nobody mapped) gives a
  // path that does not exist, so the text counts as missing.
  return st.path_of(st.g.P_TXT + std::string(name)).value_or(fs::path());
}

std::uint32_t find_text_record(Station& st, std::string_view name) {
  db::WorkArea& a = st.areas.area(kTextArea);
  const std::string wanted = normal_name(name);
  const db::FieldRef f = a.field(core::txt::TXT_NAME);
  const std::uint32_t kept = a.recno();
  std::uint32_t found = 0;
  for (a.go_top(); !a.eof() && found == 0; a.skip())
    if (normal_name(a.text(f)) == wanted) found = a.recno();
  if (kept > 0 && kept <= a.lastrec()) a.go_to(kept);
  return found;
}

TextSaveResult save_text(Station& st, std::string_view name, std::string_view info,
                         std::string_view content, const db::WaitPolicy& wait) {
  const std::string n = normal_name(name);
  if (!valid_text_name(n)) return {TextSaveOutcome::BadName, {}};
  db::WorkArea& a = st.areas.area(kTextArea);
  db::FileLock lock(a, wait);
  if (!lock) return {TextSaveOutcome::LockRefused, {}};
  const fs::path path = text_file_path(st, n);
  if (path.empty()) return {TextSaveOutcome::WriteFailed, n + ": text directory not available"};
  // The file first: a station killed before the record leaves a text that
  // "Reorg." finds, never a record naming half a file.
  if (std::string error = write_replacing(path, content); !error.empty())
    return {TextSaveOutcome::WriteFailed, std::move(error)};
  std::uint32_t rec = find_text_record(st, n);
  if (rec == 0) {
    a.append_blank();
    rec = a.recno();
  } else {
    a.go_to(rec);
    // Left marked by a "Loeschen" whose pack was refused: the text saved
    // now must not go with the next pack.
    if (a.deleted()) a.recall();
  }
  a.set(core::txt::TXT_NAME, n);
  a.set(core::txt::TXT_INFO, info);
  a.commit();
  const fs::path written[] = {path};
  db::durable_commit(st.areas, written);
  return {};
}

TextReorgResult reorganise_texts(Station& st, const db::WaitPolicy& wait) {
  using Outcome = TextReorgResult::Outcome;
  TextReorgResult r;
  r.refused = try_open_table(st, {.table = "DATEN", .area = core::area::kListing, .mode = db::OpenMode::Exclusive});
  if (!r.refused) {
    r.outcome = Outcome::InUse;
    return r;
  }
  db::WorkArea* listing = &st.areas.area(core::area::kListing);
  listing->zap();
  std::vector<sys::FileInfo> files;
  if (const std::optional<fs::path> dir = st.path_of(st.g.P_TXT)) files = sys::list_directory(*dir);
  if (files.empty()) {
    st.areas.close(core::area::kListing);
    r.outcome = Outcome::DirectoryEmpty;
    return r;
  }
  std::sort(files.begin(), files.end(),
            [](const sys::FileInfo& x, const sys::FileInfo& y) { return x.name < y.name; });
  for (const sys::FileInfo& f : files) {
    // A name too long for the listing cannot be a text name either.
    if (f.name.size() > kListingNameWidth) {
      r.skipped.push_back(f.name);
      continue;
    }
    listing->append_blank();
    listing->set(core::daten::D_NAME, f.name);
    listing->set(core::daten::D_SIZE, static_cast<double>(f.size));
    listing->set(core::daten::D_DATE, f.date);
    listing->set(core::daten::D_TIME, f.time);
  }
  listing->commit();
  std::vector<std::string> names;
  for (listing->go_top(); !listing->eof(); listing->skip()) {
    const std::string n(text::rtrim(listing->get(core::daten::D_NAME)));
    if (valid_text_name(n))
      names.push_back(text::upper(n));
    else
      r.skipped.push_back(n);
  }
  st.areas.close(core::area::kListing);
  std::sort(r.skipped.begin(), r.skipped.end());

  {
    db::WorkArea& a = st.areas.area(kTextArea);
    db::FileLock lock(a, wait);
    if (!lock) {
      r.outcome = Outcome::InUse;
      r.refused = held_elsewhere(a);
      return r;
    }
    for (const std::string& n : names) {
      std::uint32_t rec = find_text_record(st, n);
      if (rec == 0) {
        a.append_blank();
        ++r.added;
      } else {
        a.go_to(rec);
      }
      if (a.get(core::txt::TXT_NAME) != text::padr(n, kTextNameWidth)) a.set(core::txt::TXT_NAME, n);
    }
    a.commit();
    db::durable_commit(st.areas);
  }

  FARBE(st, Colour::StatusLine);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 4, st.say(ft::kSorting));
  const MaintenanceResult sorted = sort_table(st, "TXT", {{"TXT_NAME"}});
  st.console.clear(23, 1, 23, 78);
  if (sorted.outcome == MaintenanceOutcome::Failed) {
    r.outcome = Outcome::Failed;
    r.error = sorted.error;
  } else if (sorted.outcome == MaintenanceOutcome::InUse) {
    r.outcome = Outcome::InUse;
    r.refused = sorted.refused;
  }
  // Open again either way: a refused sort left the table as it was.
  if (const db::OpenResult again = try_open_table(st, {"TXT"}); !again && r.outcome == Outcome::Done) {
    r.outcome = Outcome::InUse;
    r.refused = again;
  }
  return r;
}

void TXT_D(Station& st, print::PrintJob& job, OutputRequest& req, std::string_view name) {
  if (job.destination() == print::Destination::Email) {
    req.E_EML_SB = std::string(name);
    PLR_EML(st, job, req);
  }
  ReportFrame frame(st, job, req);
  frame.open();
  job.at(job.row() + 6, 0, " ");
  // The text as stored, line by line: the blank above is where the copy
  // starts, so its first line follows on the same row.
  const std::string content = read_file(text_file_path(st, name)).value_or("");
  std::size_t pos = 0;
  bool first = true;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && static_cast<unsigned char>(line.back()) == 0x8D) line.remove_suffix(1);  // soft break
    // A form feed in the text ends the page there.
    for (;;) {
      const std::size_t ff = line.find('\f');
      const std::string_view part = line.substr(0, ff);
      std::string clean(part);
      std::replace(clean.begin(), clean.end(), '\r', ' ');
      if (first)
        job.put(clean);
      else
        job.at(job.row() + 1, 0, clean);
      first = false;
      if (ff == std::string_view::npos) break;
      job.eject();
      line.remove_prefix(ff + 1);
      first = true;
    }
  }
  frame.end(FaxStep::WithFaxMode);
}

namespace {

// The editor's state between two menu items.
struct TextSession {
  std::string name, info, content;
  bool selected = false;
};

// The editor's status routine: line, column, page and mode on row 5, the
// page end on line 65 and a tone from column 70 on.
void TXTPOSX(Station& st, const ui::EditorStatus& s) {
  console::Console& con = st.console;
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  FARBE(st, Colour::Banner);
  const console::Attr a = con.colours().standard();
  const auto num3 = [](int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", n % 1000);
    return std::string(buf);
  };
  con.write(5, 4, "[ Zeile:    / Spalte:    / Seite:    / Modus:                ]", a);
  con.write(5, 12, num3(s.line), a);
  con.write(5, 25, num3(s.column), a);
  con.write(5, 37, num3(s.line / 65 + 1), a);
  con.write(5, 50, s.insert ? "Einfuegen" : "Ueberschreiben", a);
  if (s.line == 65) con.write(cursor.row, 1, std::string(70, '-'), a);
  if (s.column >= 70) TON(st, Tone::Short);
  con.set_colours(colours);
  con.set_cursor(cursor);
}

// The text editor over rows 7-21; Esc keeps the edits as the save key does.
std::string edit_text(Station& st, std::string_view content) {
  KB(st);
  ui::EditorOptions o;
  o.line_length = 132;
  o.esc_keeps_edits = true;
  o.status = [&st](const ui::EditorStatus& s) { TXTPOSX(st, s); };
  std::string out;
  {
    ui::TextEditor editor(st.console, 7, 1, 21, 78, content, o);
    editor.run();
    out = editor.text();
  }
  KB(st);
  return out;
}

// The text picker over TXT with its left column at `col`; returns the last
// key (Enter chooses; the table stands on the highlighted record).
int TXTFUNC(Station& st, int col) {
  console::Console& con = st.console;
  // The row may still hold the editor's help ("[Esc]:OK/Ende" further right).
  con.clear(23, 1, 23, 78);
  con.write(23, 3, "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [Esc]:Ende  [Return]:OK/Ende");
  int last = 0;
  {
    ScreenGuard guard(st, 8, col, 18, col + 36);
    FARBE(st, Colour::PopupMenu);
    con.box(8, col, 18, col + 36, console::Line::single, con.colours().standard(), true);
    static constexpr BrowseCol kCols[] = {
        {"TEXT           TEXT-INFO           ", "TXT_NAME+space(3)+TXT_INFO", "@X"}};
    BrowseKeys keys;
    keys.enter_leaves = true;
    last = run_browse(st, st.areas.area(kTextArea), {9, col + 1, 17, col + 35, kCols}, keys);
  }
  FARBE(st, Colour::StatusLine);
  con.clear(23, 1, 23, 78);
  return last;
}

void clear_editor_rows(Station& st) {
  console::Console& con = st.console;
  con.clear(5, 1, 5, 78);
  con.clear(7, 1, 21, 78);
  con.clear(23, 1, 23, 78);
}

enum FreeTextItem { kNeu = 1, kLaden, kSpeichern, kLoeschen, kReorg, kDrucken };

// Loads the file of the chosen name into the editor; false when it is missing.
bool load_and_edit(Station& st, TextSession& s, std::string name, std::string info) {
  const std::optional<std::string> content = read_file(text_file_path(st, name));
  if (!content) return false;
  st.console.write(23, 64, "[Esc]:OK/Ende");
  s.content = edit_text(st, *content);
  s.name = std::move(name);
  s.info = std::move(info);
  s.selected = true;
  return true;
}

// "Neu": returns whether a text was opened.
bool new_text(Station& st, TextSession& s) {
  clear_editor_rows(st);
  s = {};
  TON(st, Tone::Dialog);
  console::Console& con = st.console;
  con.write(23, 4, "TEXT-NAME:              TEXT-INFO:");
  std::string name(kTextNameWidth, ' ');
  std::string info(20, ' ');
  ui::Form f(con);
  f.get(23, 14, name, "!XXXXXXX");
  f.get(23, 38, info, "@X");
  f.read();
  // The labels go with the input, whatever follows.
  con.clear(23, 1, 23, 78);
  const std::string n = normal_name(name);
  if (n.empty()) return false;
  if (!valid_text_name(n)) {
    WARN(st, st.say(ft::kBadName));
    return false;
  }
  if (find_text_record(st, n) != 0) {
    WARN(st, st.say(ft::kNameExists));
    return false;
  }
  con.write(23, 64, "[Esc]:OK/Ende");
  const std::optional<std::string> existing = read_file(text_file_path(st, n));
  s.content = edit_text(st, existing.value_or(""));
  s.name = n;
  s.info = std::string(text::rtrim(info));
  s.selected = true;
  return true;
}

// "Laden": returns whether a text was opened.
bool load_text(Station& st, TextSession& s) {
  db::WorkArea& a = st.areas.area(kTextArea);
  if (a.lastrec() == 0) return false;
  clear_editor_rows(st);
  TON(st, Tone::Saved);
  if (TXTFUNC(st, 9) != key::kEnter || a.eof()) return false;
  const std::string n = normal_name(a.get(core::txt::TXT_NAME));
  const std::string info(text::rtrim(a.get(core::txt::TXT_INFO)));
  if (!valid_text_name(n)) {
    WARN(st, st.say(ft::kBadName));
    return false;
  }
  if (load_and_edit(st, s, n, info)) return true;
  WARN(st, st.say(ft::kNotFound));
  return false;
}

void store_text(Station& st, TextSession& s) {
  if (!s.selected) return;
  TON(st, Tone::Dialog);
  console::Console& con = st.console;
  con.clear(23, 1, 23, 78);
  con.write(23, 4, "TEXT-NAME:              TEXT-INFO:");
  std::string name = text::padr(s.name, kTextNameWidth);
  std::string info = text::padr(s.info, 20);
  ui::Form f(con);
  f.get(23, 14, name, "!XXXXXXX");
  f.get(23, 38, info, "@X");
  f.read();
  con.clear(23, 1, 23, 78);
  const TextSaveResult r = save_text(st, name, text::rtrim(info), s.content, db::WaitPolicy::retries(50));
  switch (r.outcome) {
    case TextSaveOutcome::Saved:
      s.name = normal_name(name);
      s.info = std::string(text::rtrim(info));
      break;
    case TextSaveOutcome::BadName:
      WARN(st, st.say(ft::kBadName));
      break;
    case TextSaveOutcome::LockRefused:
      // Nothing written; the text stays in the editor to be saved again.
      NF(st, held_elsewhere(st.areas.area(kTextArea)), st.say(ft::kNotSaved));
      break;
    case TextSaveOutcome::WriteFailed:
      WARN(st, std::string(st.say(ft::kNotSaved)) + " " + r.error);
      break;
  }
}

// "Loeschen": false when the editor has to end (the pack was refused).
bool delete_text(Station& st) {
  db::WorkArea& a = st.areas.area(kTextArea);
  if (a.lastrec() == 0) return true;
  if (TXTFUNC(st, 27) != key::kEnter || a.eof()) return true;
  const std::uint32_t rec = a.recno();
  const std::string n = normal_name(a.get(core::txt::TXT_NAME));
  if (!ask_yes_no(st, st.say(ft::kDeleteQuestion))) return true;
  // A name that is no file name may still be removed from the table; only
  // the file is never looked for under it.
  {
    db::RecordLock lock(a, rec, db::WaitPolicy::retries(20));
    if (!lock) {
      NF(st, held_elsewhere(a), "Text nicht geloescht !");
      return true;
    }
    lock.go();
    a.delete_record();
  }
  TON(st, Tone::Saved);
  // The file goes only once its record is gone: a refused pack leaves both.
  if (pack_table(st, "TXT", "Text nur zum Loeschen markiert !") != PackResult::Packed) return false;
  if (valid_text_name(n)) {
    const fs::path p = text_file_path(st, n);
    if (!p.empty() && sys::file_exists(p)) sys::delete_file(p);
  }
  return true;
}

// "Reorg.": false when the editor has to end.
bool reorganise(Station& st) {
  const TextReorgResult r = reorganise_texts(st, db::WaitPolicy::retries(50));
  using Outcome = TextReorgResult::Outcome;
  switch (r.outcome) {
    case Outcome::InUse:
      NF(st, r.refused, "Texte nicht reorganisiert !");
      return false;
    case Outcome::DirectoryEmpty:
      WARN(st, st.say(ft::kDirectoryEmpty));
      return false;
    case Outcome::Failed:
      WARN(st, r.error);
      return false;
    case Outcome::Done:
      break;
  }
  std::string message(st.say(ft::kDone));
  if (!r.skipped.empty()) {
    std::string names;
    for (const std::string& n : r.skipped) names += (names.empty() ? "" : ", ") + n;
    message = "Fertig ! " + std::string(st.say(ft::kSkippedFiles)) + " " + names + " ! Bitte eine Taste druecken !";
  }
  WARN(st, message);
  return true;
}

// Runs the report of text `name` through the dispatcher as `req` asks; the
// report knows the name only for this one run.
void print_text(Station& st, OutputRequest& req, const std::string& name) {
  struct Registered {
    Station& st;
    ~Registered() { st.reports.remove(kReportName); }
  } registered{st};
  st.reports.add(kReportName, [name](Station& s, print::PrintJob& job, OutputRequest& r) { TXT_D(s, job, r, name); });
  req.ADF = std::string(kReportName);
  PLR_ADF(st, req);
}

// "Drucken": false when the editor has to end (the request was left).
bool print_item(Station& st, const TextSession& s) {
  if (!s.selected || s.name.empty()) return true;
  if (!sys::file_exists(text_file_path(st, s.name))) {
    WARN(st, st.say(ft::kFileMissing));
    return true;
  }
  Globals& g = st.g;
  std::string ad(destination_letter(g.P_LANG, print::Destination::Printer));
  std::string kd = text::padr(text::alltrim(g.P_KD), 1);
  double copies = 1;
  console::Console& con = st.console;
  ui::ReadResult read;
  {
    ScreenGuard guard(st, 7, 3, 11, 60);
    FARBE(st, Colour::Picker);
    con.box(7, 3, 11, 60, console::Line::single, con.colours().standard(), true);
    TON(st, Tone::Dialog);
    const std::string_view q1 = st.say(output_text::kDestinationQuestion);
    const std::string q2 = "Kopf drucken (J/N) ? ................................:";
    const std::string q3 = "Anzahl der Kopien ? .................................:";
    const int col = 4 + static_cast<int>(q1.size()) + 1;
    ui::Form f(con);
    f.say(8, 4, q1);
    f.say(9, 4, q2);
    f.say(10, 4, q3);
    f.get(8, col, ad, "!").valid([&] { return destination_of(g.P_LANG, text::alltrim(ad)).has_value(); });
    f.get(9, col, kd, "!").valid([&] { return kd == "J" || kd == "N"; });
    f.get(10, col, copies, "9", 1, 0).range(1, 9);
    read = f.read();
  }
  const std::optional<print::Destination> dest = destination_of(g.P_LANG, text::alltrim(ad));
  if (read.escaped || !dest) {
    st.areas.close_all();
    return false;
  }
  if (*dest != print::Destination::Printer) {
    kd = "J";
    copies = 1;
  }
  OutputRequest req{.AD = std::string(text::alltrim(ad)),
                    .KD = kd,
                    .AC = copies,
                    .F_FAX_NR = std::string(18, ' '),
                    .E_EML_E = std::string(40, ' ')};
  print_text(st, req, s.name);
  return true;
}

}  // namespace

void TXT(Station& st) {
  if (open_table(st, {"TXT"}) == nullptr) return;
  console::Console& con = st.console;
  con.hline(6, 1, 78, console::Line::single, con.colours().standard());
  const std::vector<std::string> labels = {"Neu", "Laden", "Speichern", "Loeschen", "Reorg.", "Drucken"};
  TextSession s;
  int at = kNeu;
  for (bool more = true; more;) {
    ui::Menu menu = ui::Menu::horizontal(con, 3, 2, labels, 2);
    const int choice = menu.run(at);
    if (choice == 0) break;
    at = choice;
    switch (choice) {
      case kNeu:
        if (new_text(st, s)) {
          TON(st, Tone::Saved);
          at = kSpeichern;
        }
        break;
      case kLaden:
        if (load_text(st, s)) at = kSpeichern;
        break;
      case kSpeichern:
        store_text(st, s);
        break;
      case kLoeschen:
        more = delete_text(st);
        break;
      case kReorg:
        more = reorganise(st);
        break;
      case kDrucken:
        more = print_item(st, s);
        break;
      default:
        break;
    }
  }
  st.areas.close_all();
}

}  // namespace pelora::office

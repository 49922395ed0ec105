// The reorganisation's duplicate items: the lists of duplicate ticket
// numbers ("Doppelt-TIX") and duplicate bookings ("Doppelt-BCH") in D_N_T
// with their printouts DBL_TIX_D and DBL_BCH_D, and the removal of
// duplicate lines ("Dopp.-BCH entf.").

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "office/reorg.h"
#include "core/maintenance_item.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/print/print_job.h"
#include "platform/text/money.h"
#include "platform/text/strings.h"

namespace pelora::office {

using namespace core;

using namespace core::maintenance;

namespace {
// These orders matter only for the seeks. The scans go by record number, while seek looks the key
// up in the order set here: ticket number for Doppelt-TIX and NAME+VORNAME for Doppelt-BCH.
constexpr int kTicketOrder = 3;  // PL_T: E_TIX_NR
constexpr int kNameOrder = 2;    // PL_N: NAME+VORNAME

// The list only reads the passenger list: on a shared open under its file
// lock (writers wait, readers go on). D_N_T is this station's scratch.
bool open_for_list(Station& st, std::unique_ptr<db::FileLock>& lock) {
  // PL_ is opened shared here, unlike the exclusive opens of the rewriting items, because the list
  // is only read.
  if (!open_for_item(st, {{.table = "D_N_T", .label = "D_N_T", .area = core::area::kDuplicates},
                          {.table = "PL_", .label = "PASSAGIERLISTE", .area = core::area::kPassengerList, .mode = db::OpenMode::Shared}}))
    return false;
  // The lock is tried under the retry policy. If it is not obtained, the lock object is dropped
  // first and the holder of the table is asked for before the areas close; NF then names it with
  // the message that no list was made.
  lock = std::make_unique<db::FileLock>(st.areas.area(core::area::kPassengerList), db::WaitPolicy::retries(50, 100));
  if (!*lock) {
    lock.reset();
    const db::OpenResult held = held_elsewhere(st.areas.area(core::area::kPassengerList));
    st.areas.close_all();
    NF(st, held, "Liste nicht erstellt !");
    return false;
  }
  // D_N_T is emptied on every run, so the list holds only this scan's entries.
  st.areas.area(core::area::kDuplicates).zap();
  return true;
}

// Returns an owned, untrimmed copy, because values read before a seek are still needed after the
// seek has moved the area to the other line; comparisons include the padding.
std::string field(db::WorkArea& a, std::string_view name) { return std::string(a.text(name)); }

// Prints the list through the dispatcher: `dest` the destination letter.
void print_list(Station& st, std::string_view report, std::string_view dest) {
  // ADF is a report name registered by install, so the dispatcher calls DBL_TIX_D or DBL_BCH_D
  // with the job for the destination letter in AD.
  OutputRequest req{.AD = std::string(dest), .KD = "N", .ADF = std::string(report)};
  PLR_ADF(st, req);
}

// The printout of D_N_T: title, header, one row per entry, a new page after
// row 59.
struct ListLayout {
  std::string_view title, header, rule;
  const ColumnTable& columns;
  // The cells of an entry's row.
  std::function<std::vector<Cell>(db::WorkArea&)> cells;
};

// The trimmed text of a field.
std::string field_text(db::WorkArea& a, std::string_view name) { return std::string(text::rtrim(a.text(name))); }

// Five cells match the header text: ticket (14 wide) at 0, first booking number at 16, "&" at 24,
// second booking number at 26 and editor at 35, where BEARBEITER starts.
const ColumnTable kTicketColumns({{.col = 0, .width = 14},
                                  {.col = 16, .picture = "9999999"},
                                  {.col = 24},
                                  {.col = 26, .picture = "9999999"},
                                  {.col = 35}});
// Seven cells: SEX at 0, NAME at 4 (18 wide), VORNAME at 23 (20 wide), the booking pair at 44 and
// 52 joined by the "&" at 51, and the editor at 60.
const ColumnTable kBookingColumns({{.col = 0},
                                   {.col = 4, .width = 18},
                                   {.col = 23, .width = 20},
                                   {.col = 44, .picture = "9999999"},
                                   {.col = 51},
                                   {.col = 52, .picture = "9999999"},
                                   {.col = 60}});

void print_dnt(Station& st, print::PrintJob& job, const ListLayout& l) {
  // When D_N_T is not open in its area, only the title and header are printed.
  db::WorkArea* dnt = st.areas.area(core::area::kDuplicates).used() ? &st.areas.area(core::area::kDuplicates) : nullptr;
  // The margin and the pages hold on every destination.
  ReportFrame frame(st, job, PageRules::EveryDestination);
  frame.pitch(10, 6);
  // Puts the title four rows below the current row, the column header three rows below that and
  // the rule on the next row; it runs again after every page break.
  auto header = [&] {
    frame.title(job.row() + 4, l.title, static_cast<int>(l.title.size()));
    job.at(job.row() + 3, 0, l.header);
    job.at(job.row() + 1, 0, l.rule);
  };
  header();
  if (dnt != nullptr) {
    dnt->set_order(0);
    dnt->for_each([&] {
      const std::vector<Cell> cells = l.cells(*dnt);
      l.columns.print(job, job.row() + 1, cells);
      // When the page is full, the rule closes the last row, a new page starts and the header
      // repeats, so every page begins with its heading.
      if (frame.page_full(58)) {
        frame.rule(job.row() + 1, static_cast<int>(l.rule.size()));
        frame.new_page();
        header();
      }
      return true;
    });
  }
  // The list is printed at pitch 10 throughout.
  frame.end({.fax = FaxStep::Never, .pitch_back = false});
}

// Shows D_N_T in a browse, then the question of the list.
void browse_dnt(Station& st, int top, int right, std::span<const BrowseCol> cols) {
  db::WorkArea& dnt = st.areas.area(core::area::kDuplicates);
  dnt.go_top();
  ScreenGuard guard(st);
  // Over "Bitte warten !" of the scan.
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  st.console.write(kMessageRow, 2, "[Esc]:Ende");
  FARBE(st, Colour::EntryForm);
  // The frame spans rows top to 21 and columns 3 to right, and the browse fills its inside. For
  // the ticket list (14, 51) that gives rows 15 to 20 and columns 4 to 50.
  st.console.box(top, 3, 21, right, console::Line::single, st.console.colours().standard(), true);
  BrowseKeys keys;
  run_browse(st, dnt, {top + 1, 4, 20, right - 1, cols}, keys);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
}

constexpr BrowseCol kTixCols[] = {{"TIX-NR", "E_TIX_NR", "@!"},
                                  {"BCH-NR-1", "BCH_NR_1", "9999999"},
                                  {"BCH-NR-2", "BCH_NR_2", "9999999"},
                                  {"BEARBEITER", "BEARBEITER", "!!!!!!!!!!"}};
constexpr BrowseCol kBchCols[] = {{"SEX NAME               VORNAME", "SEX+' '+NAME+' '+VORNAME", "@!"},
                                  {"BCH-NR-1", "BCH_NR_1", "9999999"},
                                  {"BCH-NR-2", "BCH_NR_2", "9999999"},
                                  {"BEARBEITER", "BEARBEITER", "!!!!!!!!!!"}};

// What makes two lines one booking for "Doppelt-BCH".
constexpr std::string_view kHighFields[] = {"SEX",      "NAME",       "VORNAME",    "VER_BCH_NR",
                                            "E_TIX_NR", "H_FLG_CODE", "H_FLG_NR",   "H_ABFLGDAT",
                                            "R_FLG_CODE", "R_FLG_NR", "R_ABFLGDAT"};
// Hoch compares eleven fields (person, operator booking, ticket, and both flights' code, number
// and date). Niedrig compares five (name, first name, operator booking and both flight dates).
constexpr std::string_view kLowFields[] = {"NAME", "VORNAME", "VER_BCH_NR", "H_ABFLGDAT", "R_ABFLGDAT"};

}  // namespace

// Walks the lines by record number. For each line with a ticket, an exact seek in ticket order
// finds the first line carrying that ticket, and when that is another line the pair becomes an
// entry. With three lines of one ticket, the line the seek finds gives none, and each of the other
// two gives one entry paired with it.
bool reorg_duplicate_tickets(Station& st) {
  std::unique_ptr<db::FileLock> lock;
  if (!open_for_list(st, lock)) return false;
  show_wait(st);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& dnt = st.areas.area(core::area::kDuplicates);
  int count = 0;
  {
    // The box lives in this block, so it ends before the lock is released and before the browse
    // and question follow.
    ProgressBox box(st, 7, 3, 12, 34, {"BCH-NR ....:", "NR. .......:", "TIX-NR ....:", "Anzahl ....:"});
    pl.set_order(kTicketOrder);
    const std::uint32_t last = pl.lastrec();
    for (std::uint32_t recno = 1; recno <= last; ++recno) {
      pl.go_to(recno);
      const std::string tix = field(pl, "E_TIX_NR");
      // The booking number and editor are taken before the seek, which leaves the area on the
      // other line; the second booking number is read from that line.
      const double bch = pl.get(core::pl::BCH_NR);
      box.set(0, bch);
      box.set(1, static_cast<double>(recno));
      box.set(2, text::rtrim(tix));
      if (text::is_blank(tix)) continue;
      const std::string bearbeiter = field(pl, "BEARBEITER");
      if (!pl.seek(tix, db::SeekMode::Exact) || pl.recno() == recno) continue;
      box.set(3, ++count, 6);
      dnt.append_blank();
      dnt.set(core::d_n_t::E_TIX_NR, tix);
      dnt.set(core::d_n_t::BCH_NR_1, bch);
      dnt.set(core::d_n_t::BCH_NR_2, pl.get(core::pl::BCH_NR));
      dnt.set(core::d_n_t::BEARBEITER, bearbeiter);
    }
    dnt.commit();
  }
  // The list is released as soon as the scan ends, so stations waiting to write can go on while
  // the browse and question are on screen.
  lock.reset();
  TON(st, Tone::Attention);
  if (count == 0) {
    WARN(st, "Keine doppelte Ticketnummer ! Bitte eine Taste druecken !");
  } else {
    browse_dnt(st, 14, 51, kTixCols);
    if (ask_yes_no(st, "Liste drucken (J/N) ?"))
      print_list(st, "DBL_TIX_D", destination_letter(st.g.P_LANG, print::Destination::Printer));
  }
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  return true;
}

// Walks the lines by record number and seeks each one's NAME+VORNAME in name order, which lands on
// the first line of that name. A line is an entry only when every compared field equals that first
// line's. With X first, then Y and Z that agree with each other but differ from X, neither Y nor Z
// gives an entry.
bool reorg_duplicate_bookings(Station& st) {
  std::unique_ptr<db::FileLock> lock;
  if (!open_for_list(st, lock)) return false;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& dnt = st.areas.area(core::area::kDuplicates);
  int count = 0;
  {
    ProgressBox box(st, 7, 3, 13, 40,
                    {"BCH-NR ....:", "NR. .......:", "NAME ......:", "Anzahl ....:", "Genauigkeit:"});
    // The answer defaults to H with an uppercase picture; any answer but N, including a non-text
    // value, keeps Hoch.
    const expr::Value answer = FRAGE(st, "Genauigkeit (H)och / (N)iedrig ?", expr::Value("H"), "!");
    const bool low = answer.is_text() && text::alltrim(answer.text()) == "N";
    box.set(4, low ? "Niedrig" : "Hoch");
    show_wait(st);
    const std::span<const std::string_view> compared = low ? std::span<const std::string_view>(kLowFields) : std::span<const std::string_view>(kHighFields);
    pl.set_order(kNameOrder);
    const std::uint32_t last = pl.lastrec();
    std::vector<std::string> mine;
    for (std::uint32_t recno = 1; recno <= last; ++recno) {
      pl.go_to(recno);
      const double bch = pl.get(core::pl::BCH_NR);
      const std::string name = field(pl, "NAME"), first = field(pl, "VORNAME"), sex = field(pl, "SEX");
      box.set(0, bch);
      box.set(1, static_cast<double>(recno));
      box.set(2, text::padr(std::string(text::rtrim(sex)) + " " + std::string(text::rtrim(name)) + ", " +
                                std::string(text::rtrim(first)),
                            23));
      // Lines without a name or first name, and group lines with SEX "GRP", are shown but never
      // compared.
      if (text::is_blank(name) || text::is_blank(first) || text::alltrim(sex) == "GRP") continue;
      mine.clear();
      for (std::string_view f : compared) mine.push_back(field(pl, f));
      const std::string bearbeiter = field(pl, "BEARBEITER");
      // The key is the untrimmed NAME and VORNAME joined, the same as the name order's key.
      if (!pl.seek(name + first, db::SeekMode::Exact) || pl.recno() == recno) continue;
      bool same = true;
      for (std::size_t i = 0; i < compared.size() && same; ++i) same = field(pl, compared[i]) == mine[i];
      if (!same) continue;
      box.set(3, ++count, 6);
      dnt.append_blank();
      dnt.set(core::d_n_t::SEX, sex);
      dnt.set(core::d_n_t::NAME, name);
      dnt.set(core::d_n_t::VORNAME, first);
      dnt.set(core::d_n_t::BCH_NR_1, bch);
      dnt.set(core::d_n_t::BCH_NR_2, pl.get(core::pl::BCH_NR));
      dnt.set(core::d_n_t::BEARBEITER, bearbeiter);
    }
    dnt.commit();
  }
  lock.reset();
  TON(st, Tone::Attention);
  if (count == 0) {
    WARN(st, "Keine doppelte Buchung ! Bitte eine Taste druecken !");
  } else {
    browse_dnt(st, 15, 75, kBchCols);
    // The answer defaults to A. Esc or any answer but A or D prints nothing; A sends the printout
    // to the screen and D to the printer.
    const expr::Value answer = FRAGE(st, "Liste (A)nzeigen oder (D)rucken (A/D) ?", expr::Value("A"), "!");
    const std::string a = answer.is_text() ? std::string(text::alltrim(answer.text())) : "";
    if (st.console.last_key() != console::key::kEsc && (a == "A" || a == "D"))
      print_list(st, "DBL_BCH_D",
                 destination_letter(st.g.P_LANG,
                                    a == "A" ? print::Destination::Screen : print::Destination::Printer));
  }
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
  st.console.clear(kMessageRow, 1, kMessageRow, 78);
  return true;
}

// Walks in natural order, so the first line of a key is the one with the lowest record number, and
// every later one is returned. Lines at records 3, 7 and 12 with one key return 7 and 12. Deleted
// lines are skipped, so marks of an earlier run are not counted here.
std::vector<std::uint32_t> duplicate_lines(db::WorkArea& pl) {
  // The first line of each (operator booking, name, first name, price) and
  // the record numbers of the lines that repeat it.
  std::map<std::tuple<std::string, std::string, std::string, long long>, std::uint32_t> first;
  std::vector<std::uint32_t> repeats;
  pl.set_order(0);
  pl.for_each([&] {
    if (pl.deleted()) return true;
    const std::string ver_bch(text::rtrim(pl.get(core::pl::VER_BCH_NR)));
    // Without an operator booking number two lines of one name and price
    // may be one traveller on two trips: never a duplicate.
    if (ver_bch.empty()) return true;
    // The price enters the key as whole cents, so equal prices compare as integers rather than as
    // doubles.
    const auto key = std::tuple(ver_bch, std::string(pl.get(core::pl::NAME)), std::string(pl.get(core::pl::VORNAME)),
                                text::Money::units(pl.get(core::pl::VK_PRS)).to_cents());
    // emplace keeps the first record number for a key and fails for every later line with that
    // key.
    if (!first.emplace(key, pl.recno()).second) repeats.push_back(pl.recno());
    return true;
  });
  return repeats;
}

// Deletes the repeats that duplicate_lines finds, after a question. Lines marked by a run cut
// short before its pack (deleted, kind X) are counted too, since the pack removes them along with
// the new ones: two repeats and one such line ask about 3 lines. Every exit after the open returns
// true.
bool reorg_remove_duplicates(Station& st) {
  // Exclusive from the start: the lines are marked and packed in one run.
  if (!open_for_item(st, {{.table = "PL_", .label = "PASSAGIERLISTE", .area = core::area::kPassengerList}})) return false;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  show_wait(st);
  std::vector<std::uint32_t> repeats;
  int left_over = 0;  // marked by a run that was cut short before its pack
  {
    ProgressBox box(st, 7, 3, 13, 40,
                    {"Nr. .......:", "BCH-NR ....:", "NAME ......:", "VORNAME ...:", "Gefunden ..:"});
    repeats = duplicate_lines(pl);
    pl.for_each([&] {
      if (pl.deleted() && text::alltrim(pl.get(core::pl::BCH_ART)) == "X") ++left_over;
      return true;
    });
    const std::size_t found = repeats.size() + static_cast<std::size_t>(left_over);
    box.set(4, static_cast<double>(found), 6);
    for (std::uint32_t recno : repeats) {
      pl.go_to(recno);
      box.set(0, static_cast<double>(recno));
      box.set(1, pl.get(core::pl::BCH_NR));
      box.set(2, text::padr(text::rtrim(pl.get(core::pl::NAME)), 24));
      box.set(3, text::padr(text::rtrim(pl.get(core::pl::VORNAME)), 24));
    }
    if (found == 0) {
      st.areas.close_all();
      st.areas.select(core::area::kPassengerList);
      WARN(st, "Keine doppelte Buchung. Bitte eine Taste druecken !");
      return true;
    }
    if (!ask_yes_no(st, std::to_string(found) + " doppelte Zeile(n) entfernen (J/N) ?")) {
      st.areas.close_all();
      st.areas.select(core::area::kPassengerList);
      return true;
    }
  }
  // Kind X is set before the deletion mark, which is what lets a later run count these lines if
  // the pack never happens.
  for (std::uint32_t recno : repeats) {
    pl.go_to(recno);
    pl.set(core::pl::BCH_ART, "X");
    pl.delete_record();
  }
  pl.commit();
  // The marks are made durable before the pack, so a run cut off during the pack still finds them
  // next time.
  db::durable_commit(st.areas);
  WARN(st, "Doppelte Buchungen werden entfernt. Bitte eine Taste druecken !");
  // The pack rebuilds the seven indexes of the list.
  pl.pack();
  db::durable_commit(st.areas);
  WARN(st, "Doppelte Buchungen wurden entfernt. Bitte eine Taste druecken !");
  WARN(st, "Reorganisation der Index-Dateien...  Bitte eine Taste druecken !");
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
  return true;
}

void DBL_TIX_D(Station& st, print::PrintJob& job) {
  print_dnt(st, job,
            {"DOPPELTE TICKETNUMMER", "TIX-NR.         BUCHUNGSNUMMER     BEARBEITER",
             "--------------  -----------------  ----------", kTicketColumns, [](db::WorkArea& d) {
               // The cells follow the column table's order, with the "&" between the two booking
               // numbers.
               return std::vector<Cell>{field_text(d, "E_TIX_NR"), d.get(core::d_n_t::BCH_NR_1), std::string("&"),
                                        d.get(core::d_n_t::BCH_NR_2), field_text(d, "BEARBEITER")};
             }});
}

void DBL_BCH_D(Station& st, print::PrintJob& job) {
  print_dnt(st, job,
            {"DOPPELTE BUCHUNGEN", "SEX NAME               VORNAME              BUCHUNGSNUMMER  BEARBEITER",
             "----------------------------------------------------------- ----------", kBookingColumns,
             [](db::WorkArea& d) {
               return std::vector<Cell>{field_text(d, "SEX"),        field_text(d, "NAME"),
                                        field_text(d, "VORNAME"),    d.get(core::d_n_t::BCH_NR_1),
                                        std::string("&"),         d.get(core::d_n_t::BCH_NR_2),
                                        field_text(d, "BEARBEITER")};
             }});
}

}  // namespace pelora::office

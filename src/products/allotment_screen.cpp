/*
 * Runs the agency allotment screen. FLGKONTA opens the four tables, offers a menu for listing or
 * reindexing, and closes every area on leaving. The listing reads a filter box, filters the
 * allotment table and runs a product grid. The grid's keys enter new allotments (through the
 * flight picker TB_FKONT and then FKONTA_E), change seats, edit class, remark and block flag in
 * place, print, and delete. Seat changes and deletions hold a record lock, and a deletion packs
 * the table and reopens the tables shared before the grid continues.
 */
#include "products/allotment_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "products/flight_keys.h"
#include "products/list_printout.h"
#include "products/product_screen.h"
#include "products/record_cell.h"

namespace pelora::products {

namespace key = console::key;

namespace {

constexpr std::string_view kTitle = "[ Agenturkontingente ]";
// The gaps in this line leave room for the inputs that kFilterItems places on row 6.
constexpr std::string_view kFilterLine =
    " AGT-CODE:    DATUM:        -         FLG-CODE/NR:   /     VON:    NACH:    ";
constexpr std::string_view kKeyHelp =
    "[Enter]:Aendern [F6]:Eingeben [F9]:Drucken [Strg+BS]:Loeschen [Esc]:Ende";
constexpr std::string_view kIndexing = "Datei <AGENTUR-KONTINGENTE> wird indiziert !";
constexpr std::string_view kDeleteQuestion = "Eintrag loeschen (J/N) ?";
constexpr std::string_view kDeleted = "Geloescht ! Bitte eine Taste druecken !";
constexpr std::string_view kSeatsNotChanged = "Platzzahl nicht geaendert !";
constexpr std::string_view kNotDeleted = "Kontingent nicht geloescht !";
constexpr std::string_view kOnlyMarked = "Kontingent nur zum Loeschen markiert !";
constexpr std::string_view kPickerEmpty = "Liste: [Flugkontingente] leer ! Bitte eine Taste druecken !";
constexpr std::string_view kPickerHelp = "[Strg+Enter]:Suchen      [Enter]:OK";
constexpr std::string_view kAgencyMissing = "Agentur nicht gefunden ! Bitte eine Taste druecken !";
constexpr std::string_view kAgencyBlocked = "Agentur gesperrt ! Bitte eine Taste druecken !";
constexpr std::string_view kExisting = "Kontingent fuer diesen Flug und die Agentur schon gegeben !";

// Grid columns count from 1 in the order of kColumns. The Enter handler compares the grid's column
// with these values, so the enum and kColumns must list columns in the same order.
enum Col {
  kColAgt = 1,
  kColCode,
  kColNr,
  kColVon,
  kColNach,
  kColVia,
  kColDate,
  kColTag,
  kColAbflug,
  kColAnkunft,
  kColTotal,
  kColLeft,
  kColClass,
  kColRemark,
  kColBlocked,
};

// Each entry gives a heading, the field or expression shown, and its picture.
constexpr core::BrowseCol kColumns[] = {
    {"AGT", "AGT_CODE", "@!"},      {"FLG", "FLG_CODE", "@!"},    {"-NR", "FLG_NR", "9999"},
    {"VON", "VON", "@!"},           {"NACH", "NACH", "@!"},       {"VIA", "VIA", "@!"},
    {"ABFLGDAT", "G_DAT", "@D"},    {"TAG", "FLG_TAG", "@!"},     {"ABFLG", "ABFLUG", "99.99"},
    {"ANKFT", "ANKUNFT", "99.99"},  {"GES.", "KONT_G", "9999"},   {"REST", "KONT_R", "9999"},
    {"KL", "KLASSE", "!"},          {"BEMERK", "BEMERKUNG", "@!S6"}, {"SP", "FLG_BEM", "!"},
};

// Each entry gives the screen row and column of a filter input, the memory variable it fills, and
// its picture. The columns line up with the gaps in kFilterLine.
constexpr core::FormItem kFilterItems[] = {
    {6, 12, "X_AGT_CODE", "!!!"}, {6, 22, "X_DAT_VON", "@D"}, {6, 31, "X_DAT_BIS", "@D"},
    {6, 52, "X_FLG_CODE", "@!"},  {6, 56, "X_FLG_NR", "9999"}, {6, 65, "X_VON", "@!"},
    {6, 74, "X_NACH", "@!"},
};

// The picker shows one wide column built from a single expression over the flight record, with an
// empty picture.
constexpr core::BrowseCol kPickerColumn[] = {
    {"ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R)  KL BEMERKUNG",
     "DTOC(G_DAT)+' '+FLG_TAG+'  '+FLG_CODE+FLG_NR+'  '+VON+' '+NACH+'   '+VIA+'  '+"
     "STR(ABFLUG,5,2)+' '+STR(ANKUNFT,5,2)+'  '+STR(KONT_G,4)+'/'+STR(KONT_R,4)+'  '+"
     "KLASSE+'  '+BEMERKUNG",
     ""},
};

db::WorkArea& flights_of(core::Station& st) { return st.areas.area(kAreaFLGKONT); }
db::WorkArea& allotments_of(core::Station& st) { return st.areas.area(kAreaFLGKONTA); }

// How long a record or table another station holds is waited for.
db::WaitPolicy lock_wait() { return db::WaitPolicy::retries(20, 100); }

// Used both when the screen starts and after a pack, to open the tables shared again.
bool open_all(core::Station& st) {
  return core::open_tables(st, {{"FLGKONTG"}, {"FLGKONT"}, {"FLGKONTA"}, {"AGT"}});
}

// Lists at most six dates and counts the rest. For example, nine dates give six dates followed by
// " (+3)".
std::string dates_text(const std::vector<text::Date>& days) {
  std::string s;
  const std::size_t shown = std::min<std::size_t>(days.size(), 6);
  for (std::size_t i = 0; i < shown; ++i) s += " " + text::to_dtoc(days[i]);
  if (days.size() > shown) s += " (+" + std::to_string(days.size() - shown) + ")";
  return s;
}

// ---- Seat change, cells ---------------------------------------------------------------

void change_seats(core::Station& st, ui::Browse& grid) {
  db::WorkArea& allotments = allotments_of(st);
  // With no current allotment there is nothing to change.
  if (allotments.eof()) return;
  // The lock is held through the edit, so the total read and the total passed on belong to the
  // same locked record.
  db::RecordLock lock(allotments);
  if (!lock) {
    core::NF(st, core::held_elsewhere(allotments), kSeatsNotChanged);
    return;
  }
  core::TON(st, core::Tone::Dialog);
  const double old_total = allotments.get(core::flgkonta::KONT_G);
  double new_total = old_total;
  ui::FieldBinding b = record_cell(allotments, "KONT_G", lock.recno());
  // The edit only captures the typed number into new_total. The record is written by
  // change_allotment_seats, together with the flight.
  b.set = [&new_total](const expr::Value& v) { new_total = v.number(); };
  grid.edit_cell(std::move(b), "9999");
  // An unchanged total writes nothing and never asks for the flight's lock.
  if (new_total == old_total) return;
  // Allotment and flight move together or not at all; a refusal leaves
  // both as they were, as a refused lock does everywhere in the screen.
  // The allotment's own lock is held here: a refusal is the flight's.
  if (change_allotment_seats(flights_of(st), allotments, lock.recno(), static_cast<int>(std::lround(new_total)),
                             lock_wait()) == SeatChangeOutcome::Refused) {
    lock.release();
    core::NF(st, core::held_elsewhere(flights_of(st)), kSeatsNotChanged);
  }
}

// ---- Deletion ----------------------------------------------------------------------------

// Packs the allotment table after a deletion mark. Whatever the exclusive
// reopen gives, the tables are open shared again afterwards with the
// grid's filter, so the grid never runs on a closed table; a failed pack
// leaves the allotment marked for the next one. False when a table cannot
// be opened again (the screen ends).
bool pack_allotments(core::Station& st, std::uint32_t recno) {
  db::WorkArea& allotments = allotments_of(st);
  // The filter is kept as text beforehand, so it can be set again on the reopened table.
  const std::string filter = allotments.filter_text();
  const bool packed = core::pack_table(st, "FLGKONTA", kOnlyMarked) == core::PackResult::Packed;
  // The tables are reopened whatever the pack gave, so a refused or failed pack still leaves them
  // open for the grid.
  if (!open_all(st)) return false;
  if (!filter.empty()) allotments.set_filter(filter);
  if (packed) core::WARN(st, kDeleted);
  // A pack can leave the old record number past the end. For example, record 50 in a table packed
  // down to 40 records goes to the bottom instead.
  if (recno <= allotments.lastrec())
    allotments.go_to(recno);
  else
    allotments.go_bottom();
  // A position the filter hides moves on to the next shown record, and running off the end falls
  // back to the top.
  if (!allotments.eof() && !allotments.visible()) allotments.skip();
  if (allotments.eof()) allotments.go_top();
  return true;
}

int delete_allotment(core::Station& st, AllotmentVisit& visit) {
  db::WorkArea& allotments = allotments_of(st);
  std::uint32_t recno = 0;
  {
    // Without a current record or the supervisor right, the key does nothing.
    if (allotments.eof() || !core::may(st, core::Right::SupervisorRights)) return ui::Browse::kContinue;
    // The lock lives only inside this block, so it is released before the pack reopens the table.
    db::RecordLock lock(allotments);
    if (!lock) {
      core::NF(st, core::held_elsewhere(allotments), kNotDeleted);
      return ui::Browse::kRefresh;
    }
    // The supervisor code is asked once per visit. Later deletions in the same visit skip it.
    if (!visit.supervisor_code_given) {
      if (!core::SV_CODE(st)) return ui::Browse::kRefresh;
      visit.supervisor_code_given = true;
    }
    if (!core::ask_yes_no(st, kDeleteQuestion)) return ui::Browse::kRefresh;
    lock.go();
    recno = lock.recno();
    allotments.delete_record();
  }
  // A table that cannot be reopened aborts the grid. list() then finds the area unused and ends
  // the screen.
  if (!pack_allotments(st, recno)) return ui::Browse::kAbort;
  return ui::Browse::kRefresh;
}

// ---- New allotments ------------------------------------------------------------------------

void new_allotments(core::Station& st) {
  // The entry form runs only when a flight was picked. Afterwards, the allotment area is made
  // current again for the grid.
  if (TB_FKONT(st)) FKONTA_E(st);
  st.areas.select(kAreaFLGKONTA);
}

}  // namespace

// ---- Picker ------------------------------------------------------------------------------------

int DB_EDF(core::Station& st, ui::Browse&, int) {
  // Ctrl+Enter in the picker asks for a date and positions the flights at it.
  db::WorkArea& flights = flights_of(st);
  text::Date from;
  {
    core::ScreenGuard guard(st, 6, 3, 6, 12);
    ui::Form form(st.console);
    form.get(6, 3, from, "@D");
    // Esc or an empty date leaves the position as it was.
    if (form.read().escaped || from.empty()) return ui::Browse::kRefresh;
  }
  const std::uint32_t kept = flights.recno();
  // Only the leading eight characters of the key built from the date are sought, so the rest of
  // the key need not match.
  flights.seek(flight_key(from, {}).substr(0, 8));
  // When nothing is found, a tone sounds and the record shown before is restored, so the picker
  // does not stand at EOF.
  if (flights.eof()) {
    core::TON(st, core::Tone::Attention);
    flights.go_to(kept);
  }
  return ui::Browse::kRefresh;
}

bool TB_FKONT(core::Station& st) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& flights = flights_of(st);
  // An empty flight table gives a warning and no pick.
  if (flights.lastrec() == 0) {
    core::WARN(st, kPickerEmpty);
    return false;
  }
  int last = 0;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::SearchBox);
    st.console.box(5, 2, 21, 77, console::Line::single, st.console.colours().standard(), true);
    st.console.write(20, 4, kPickerHelp);
    core::BrowseKeys keys;
    // Enter ends the browse, and the key that ended it comes back as last.
    keys.enter_leaves = true;
    keys.on(key::kCtrlEnter, [&](ui::Browse& g, int c) { return DB_EDF(st, g, c); });
    // A picker started at EOF would show nothing, so it begins at the top.
    if (flights.eof()) flights.go_top();
    last = core::run_browse(st, flights, {6, 3, 19, 76, kPickerColumn}, keys);
  }
  // The flights' filter is cleared whichever key ended the picker.
  flights.clear_filter();
  // A pick counts only when Enter ended the picker while it stood on a record.
  return last == key::kEnter && !flights.eof();
}

// ---- Allotment entry ----------------------------------------------------------------------------

namespace {

enum class EntryForm { Done, Cancelled, AgencyMissing, AgencyBlocked };

// The form of the allotment entry; the screen under it is put back when it
// is left, before the entry's messages.
EntryForm entry_form(core::Station& st, AllotmentEntry& e) {
  // The entry is prefilled from the flight the picker left current.
  db::WorkArea& flights = flights_of(st);
  e.id = flight_id_of(flights);
  e.first = flights.get(core::flgkont::G_DAT);
  // The last date starts equal to the first, giving a single date unless the form changes it.
  e.last = e.first;
  e.flg_tag = std::string(flights.get(core::flgkont::FLG_TAG));
  e.abflug = flights.get(core::flgkont::ABFLUG);
  e.ankunft = flights.get(core::flgkont::ANKUNFT);
  e.klasse = std::string(flights.get(core::flgkont::KLASSE));
  e.bemerkung = std::string(flights.get(core::flgkont::BEMERKUNG));
  double seats = 0;

  // The guard puts the screen back on every return path, before FKONTA_E shows any message.
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(9, 35, 18, 76, console::Line::single, st.console.colours().standard(), true);
  const char* const kLabels[] = {" AGENTUR .......:", " FLG-CODE/NR. ..:", " VON-NACH-VIA ..:",
                                 " ABFLUGDATUM ...:", " ABFLUG-ANKUNFT :", " KONT. (Gesamt) :",
                                 " KLASSE ........:", " BEMERKUNG .....:"};
  for (int i = 0; i < 8; ++i) st.console.write(10 + i, 36, kLabels[i]);

  // The code starts as three blanks. Left blank, it opens the agency picker instead of a lookup.
  std::string code(3, ' ');
  {
    ui::Form form(st.console);
    form.get(10, 53, code, "@!");
    if (form.read().escaped) return EntryForm::Cancelled;
  }
  db::WorkArea& agencies = st.areas.area(masterdata::kAgencyArea);
  if (text::is_blank(code)) {
    if (masterdata::TB_AGT(st) != masterdata::Pick::Chosen) return EntryForm::Cancelled;
  } else if (!agencies.seek(text::padr(code, kAgencyWidth), db::SeekMode::Exact)) {
    return EntryForm::AgencyMissing;
  }
  // A blocked agency gets no seats, typed or picked.
  if (text::alltrim(agencies.get(core::agt::AGT_BEM)) == "J") return EntryForm::AgencyBlocked;
  e.agt = std::string(agencies.get(core::agt::AGT_CODE));
  e.agentur = std::string(agencies.get(core::agt::AGENTUR));

  // The name is cut to 19 characters. The code fills columns 53–55, a blank fills 56, and the name
  // fills 57–75, which stays inside the box edge at 76.
  st.console.write(10, 53, e.agt + " " + std::string(text::rtrim(e.agentur)).substr(0, 19));
  st.console.write(11, 53, e.id.code + " " + e.id.nr);
  st.console.write(12, 53, e.id.von + " " + e.id.nach + " " + e.id.via);
  st.console.write(13, 53, text::to_dtoc(e.first) + " bis:");
  st.console.write(14, 53, text::str(e.abflug, 5, 2) + " / " + text::str(e.ankunft, 5, 2));
  {
    ui::Form form(st.console);
    form.get(13, 67, e.last, "@D");
    // Seats are read as a three-digit number and rounded to an int once the form is done.
    form.get(15, 53, seats, "999", 3, 0);
    form.get(16, 53, e.klasse, "!");
    form.get(17, 53, e.bemerkung, "@!");
    if (form.read().escaped) return EntryForm::Cancelled;
  }
  e.seats = static_cast<int>(std::lround(seats));
  return EntryForm::Done;
}

}  // namespace

void FKONTA_E(core::Station& st) {
  AllotmentEntry e;
  // Each outcome other than Done ends the entry. A missing or blocked agency is reported only
  // after the form's screen is restored.
  switch (entry_form(st, e)) {
    case EntryForm::Cancelled:
      return;
    case EntryForm::AgencyMissing:
      core::WARN(st, kAgencyMissing);
      return;
    case EntryForm::AgencyBlocked:
      core::WARN(st, kAgencyBlocked);
      return;
    case EntryForm::Done:
      break;
  }
  // The callback warns once for each date that already has an allotment for this flight and
  // agency.
  const EntryResult r = enter_allotments(flights_of(st), allotments_of(st), e, lock_wait(),
                                         [&](text::Date) { core::WARN(st, kExisting); });
  // One short tone sounds for each allotment created.
  for (std::size_t i = 0; i < r.created.size(); ++i) core::TON(st, core::Tone::Short);
  // The weeks that got nothing although they were asked for are said, so
  // the entry does not look complete when it is not.
  std::vector<text::Date> skipped = r.missing;
  // Missing and locked dates are merged and sorted, so a single message lists them in date order.
  skipped.insert(skipped.end(), r.in_use.begin(), r.in_use.end());
  std::sort(skipped.begin(), skipped.end());
  // A week refused for a lock names the tables one of which another
  // station holds (the flight's record or the allotments' file).
  if (!skipped.empty())
    core::WARN(st, core::refusal_text("Kein Kontingent (Flug fehlt/gesperrt):" + dates_text(skipped) + " !",
                                      r.in_use.empty() ? "" : "FLGKONT.DBF/FLGKONTA.DBF"));
}

namespace {

// ---- The grid's keys ------------------------------------------------------------------------------

// The keys of the grid (DB_FKONTA). Without an allotment only F6 and F9 act.
void add_keys(ProductKeys& keys, core::Station& st, AllotmentVisit& visit) {
  // F6 enters allotments only with the flights right. Either way, the grid is refreshed.
  keys.on(key::kF6, [&st](ui::Browse&, int) {
    if (core::may(st, core::Right::Flights)) new_allotments(st);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kEnter, [&st](ui::Browse& grid, int column) {
    // The flights right gates only the seat total. Class and remark are editable without it, and
    // the block flag needs the supervisor right.
    const bool b4 = core::may(st, core::Right::Flights);
    switch (column) {
      case kColTotal:
        if (b4) change_seats(st, grid);
        break;
      case kColClass:
        edit_in_place(st, grid, allotments_of(st), "KLASSE");
        break;
      case kColRemark:
        edit_in_place(st, grid, allotments_of(st), "BEMERKUNG");
        break;
      case kColBlocked:
        if (core::may(st, core::Right::Supervisor)) edit_in_place(st, grid, allotments_of(st), "FLG_BEM");
        break;
      default:
        break;
    }
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF9, [&st](ui::Browse&, int) {
    print_product_list(st, allotments_of(st), "FLGKONTA_D");
    return ui::Browse::kRefresh;
  });
  // The deletion returns the grid action itself, so a failed reopen after the pack can abort the
  // grid.
  keys.on(key::kCtrlBackSpace, [&st, &visit](ui::Browse&, int) { return delete_allotment(st, visit); });
}

// ---- The screen --------------------------------------------------------------------------------------

bool list(core::Station& st, AllotmentVisit& visit) {
  AllotmentFilterVars x;
  core::VarList vars = core::vars_of(x);
  // A cancelled filter box returns false at once, without filtering the table.
  if (!read_filter_box(st, kFilterLine, vars, kFilterItems)) return false;
  db::WorkArea& allotments = allotments_of(st);
  core::FilterScope filter(allotments, st.vars, vars);
  filter.set(allotment_filter(x));
  // When the filter leaves no entries, the grid is not run and the menu continues.
  if (!grid_has_entries(st, allotments)) return true;
  // F6 and F9 are the keys that act even when there is no allotment.
  ProductKeys keys(st, kAreaFLGKONTA, {key::kF6, key::kF9});
  add_keys(keys, st, visit);
  run_product_grid(st, allotments, kColumns, kKeyHelp, core::Tone::Saved, keys);
  // A table that could not be opened again after a pack ends the screen.
  return allotments.used();
}

bool reindex(core::Station& st) {
  db::WorkArea& allotments = allotments_of(st);
  // An empty table needs no index, so nothing is shown or rebuilt.
  if (allotments.lastrec() == 0) return true;
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kIndexing);
  // The notice on row 23 is cleared after the rebuild, whether it succeeded or was refused.
  const bool rebuilt = core::reindex_locked(allotments);
  st.console.clear(23, 1, 23, 78);
  if (!rebuilt) core::NF(st, core::held_elsewhere(allotments), core::kUndoneIndex);
  // A refused rebuild still returns true, so the menu continues.
  return true;
}

}  // namespace

void FLGKONTA(core::Station& st) {
  // The local struct closes every area when FLGKONTA returns, including when open_all fails.
  struct CloseAll {
    core::Station& st;
    ~CloseAll() { st.areas.close_all(); }
  } close_all{st};
  // The visit lasts as long as the screen, so a supervisor code given once holds across menu
  // choices.
  AllotmentVisit visit;
  if (!open_all(st)) return;
  const std::vector<core::LoopItem> items = {
      {"Listen/Aendern/Eingeben", "", [&] { return list(st, visit); }},
      {"Reindex", "", [&] { return reindex(st); }},
  };
  product_menu(st, kTitle, items);
}

}  // namespace pelora::products

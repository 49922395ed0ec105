#include "products/flight_lookups.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/dialog.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "products/key_scope.h"
#include "products/record_image.h"

namespace pelora::products {

namespace {

// ---- Texts ------------------------------------------------------------------------

constexpr std::string_view kFlightsHeading =
    "ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) KL. BEMERKUNG";
constexpr std::string_view kAllotmentsHeading =
    " ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) AGT BEMERKUNG ";
constexpr std::string_view kSplitHeading =
    " ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) KL. BEMERKUNG ";
constexpr std::string_view kExtraQuestion = "Flug nicht gefunden !  Als Zusatzflug eingeben (J/N) ?";
constexpr std::string_view kExtraExists = "Flug schon vorhanden ! Bitte eine Taste druecken !";
constexpr std::string_view kExtraNotSaved = "Zusatz-Flug nicht gespeichert !";
constexpr std::string_view kAgencyQuestion = "Agentur-Code ?:";
constexpr std::string_view kDateQuestion = "Flugdatum:";
constexpr std::string_view kAgenciesHeading =
    "AGENTUR                                            KONT(G/R)     BEMERKUNG";
constexpr std::string_view kAgenciesColumn =
    "AGT_CODE+\" \"+AGENTUR+SPACE(23)+STR(KONT_G,4)+\" \"+STR(KONT_R,4)+SPACE(5)+BEMERKUNG";
constexpr std::string_view kOthers = "ANDERE >  Gesamt:         Rest:";

// ---- Layout -----------------------------------------------------------------------

// The search box: rows 5 to 9, the heading, a dashed line, the input row;
// one column wider on each side than the grid's box, for the headings
// written with a blank on either side. Its text stands under the grid's.
constexpr int kBoxTop = 5, kBoxBottom = 9, kHeadRow = 6, kRuleRow = 7, kInputRow = 8;
constexpr int kBoxLeft = kGridBoxLeft - 1, kBoxRight = kGridBoxRight + 1;
constexpr int kTextCol = kGridBoxLeft + 1;
// Where the inputs stand, under the heading's columns.
constexpr int kDateCol = kTextCol, kLookupCodeCol = kTextCol + 13, kNrCol = kTextCol + 17,
              kVonCol = kTextCol + 23, kNachCol = kTextCol + 27, kViaCol = kTextCol + 33,
              kAbflugCol = kTextCol + 38, kAnkunftCol = kTextCol + 44, kSeatsCol = kTextCol + 51;
// The split window: the agencies' box, its grid, the line above the sums.
constexpr int kSplitTop = 10, kSplitRule = 19, kSumRow = 20;
// The seat columns of the agencies' column, and the values after "Gesamt:"
// and "Rest:".
constexpr int kSumTotalCol = kTextCol + 51, kSumLeftCol = kTextCol + 56;
constexpr int kOthersTotalCol = kTextCol + 18, kOthersLeftCol = kTextCol + 31;

// ---- The table a window works on ---------------------------------------------------

// The caller's table when the caller has it open in its fixed area (its
// record, order and filter are put back when the window ends), else the
// table opened here shared with its index and closed again.
class WindowTable {
 public:
  WindowTable(core::Station& st, int number, std::string_view table) : st_(st), number_(number) {
    db::WorkArea& a = st.areas.area(number);
    if (a.used() && a.alias() == table) {
      st.areas.select(number);
      keep_.emplace(st.areas);
      a_ = &a;
    } else {
      opened_result_ = core::try_open_table(st, {table, number});
      if (opened_result_) a_ = &st.areas.area(number);
      opened_ = a_ != nullptr;
    }
    if (a_ != nullptr) {
      st.areas.select(number);
      a_->set_order(1);
    }
  }
  ~WindowTable() {
    keep_.reset();
    if (opened_) st_.areas.close(number_);
  }
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  db::WorkArea* get() const { return a_; }
  // Why get() is null: the refused open.
  const db::OpenResult& refused() const { return opened_result_; }

 private:
  core::Station& st_;
  int number_;
  db::OpenResult opened_result_;
  db::WorkArea* a_ = nullptr;
  bool opened_ = false;
  std::optional<core::SelectionGuard> keep_;
};

void draw_search_box(core::Station& st, std::string_view heading) {
  core::FARBE(st, core::Colour::Message);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, console::Line::single, attr, true);
  const int col = heading.starts_with(' ') ? kTextCol - 1 : kTextCol;
  st.console.write(kHeadRow, col, heading.substr(0, kBoxRight - col), attr);
  st.console.write(kRuleRow, kBoxLeft + 1, std::string(kBoxRight - kBoxLeft - 1, '-'), attr);
}

// The identity inputs of the input row (and, for an extra flight, times and
// seats). True unless left with Esc.
bool read_search_row(core::Station& st, FlightSearch& x, bool extra) {
  // The identity inputs first; an extra flight's times and seats last.
  static constexpr core::FormItem kRow[] = {
      {kInputRow, kDateCol, "X_G_DAT", "@D"},        {kInputRow, kLookupCodeCol, "X_FLG_CODE", "@!"},
      {kInputRow, kNrCol, "X_FLG_NR", "9999"},       {kInputRow, kVonCol, "X_VON", "@!"},
      {kInputRow, kNachCol, "X_NACH", "@!"},         {kInputRow, kViaCol, "X_VIA", "@!"},
      {kInputRow, kAbflugCol, "X_ABFLUG", "99.99"},  {kInputRow, kAnkunftCol, "X_ANKUNFT", "99.99"},
      {kInputRow, kSeatsCol, "X_KONT_G", "9999"},
  };
  ui::Form form(st.console);
  core::add_fields(form, core::vars_of(x), std::span(kRow).first(extra ? 9 : 6));
  return !form.read().escaped;
}

// Puts the area on the first record of the search: a seek of the date alone,
// else the first record the filter lets through.
bool position(db::WorkArea& a, FlightSearch& x, core::FilterScope& filter) {
  if (x.date_only()) {
    filter.clear();
    a.seek(text::to_dtos(x.X_G_DAT));
  } else {
    filter.set(x.filter());
    a.go_top();
  }
  return !a.eof();
}

// The read-only result grid of F4 and Alt+F4 (the toolkit's look-up keys:
// Enter and Esc leave, a tone at the ends).
void show_result(core::Station& st, db::WorkArea& a, std::string_view table) {
  core::BrowseKeys keys;
  keys.enter_leaves = true;
  show_flight_grid(st, a, chooser_column(table, "DE"), core::Colour::SearchBox, keys);
}

// The F4 window's extra flight, for a user with P_B11 when nothing matched.
// True when the area then stands on a flight to show.
bool extra_flight(core::Station& st, db::WorkArea& a, FlightSearch& x, core::FilterScope& filter) {
  if (!core::may(st, core::Right::ExtraFlights)) return false;
  if (!core::ask_yes_no(st, kExtraQuestion)) return false;
  core::FARBE(st, core::Colour::Picker);
  if (!read_search_row(st, x, true)) return false;
  switch (add_extra_flight(a, x, core::key_cuts_pause(st, 5))) {
    case ExtraFlightOutcome::Incomplete:
      return false;
    case ExtraFlightOutcome::Refused:
      core::NF(st, core::held_elsewhere(a), kExtraNotSaved);
      return false;
    case ExtraFlightOutcome::Exists:
      core::WARN(st, kExtraExists);
      break;
    case ExtraFlightOutcome::Added:
      break;
  }
  filter.clear();
  const FlightId id{x.X_FLG_CODE, x.X_FLG_NR, x.X_VON, x.X_NACH, x.X_VIA};
  return a.seek(flight_key(x.X_G_DAT, id), db::SeekMode::Exact);
}

// F4 and Alt+F4: the search box over the dated flights or the allotments.
void search_window(core::Station& st, int number, std::string_view table, bool allotments) {
  core::SelectionGuard caller(st.areas);
  FlightSearch x;
  if (allotments) {
    const expr::Value code = core::FRAGE(st, kAgencyQuestion, std::string(3, ' '), "!!!");
    if (st.console.last_key() == console::key::kEsc) return;
    x.X_AGT_CODE = text::padr(code.text(), 3);
  }
  WindowTable t(st, number, table);
  db::WorkArea* a = t.get();
  if (a == nullptr) {
    core::NF(st, t.refused());
    return;
  }
  if (a->lastrec() == 0) return;

  core::VarList vars = core::vars_of(x);
  core::FilterScope filter(*a, st.vars, vars);
  bool found = false;
  {
    // The search box goes when the result grid takes its place.
    core::ScreenGuard box(st, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
    draw_search_box(st, allotments ? kAllotmentsHeading : kFlightsHeading);
    core::TON(st, core::Tone::Dialog);
    if (!read_search_row(st, x, false)) return;
    found = position(*a, x, filter);
    if (!found && !allotments) found = extra_flight(st, *a, x, filter);
  }
  if (!found || st.console.last_key() == console::key::kEsc) return;
  show_result(st, *a, table);
}

}  // namespace

// ---- The search values ------------------------------------------------------------------

void FlightSearch::describe(core::VarList& v) {
  v("X_G_DAT", X_G_DAT);
  v("X_FLG_CODE", X_FLG_CODE);
  v("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON);
  v("X_NACH", X_NACH);
  v("X_VIA", X_VIA);
  v("X_AGT_CODE", X_AGT_CODE);
  v("X_ABFLUG", X_ABFLUG, 5, 2);
  v("X_ANKUNFT", X_ANKUNFT, 5, 2);
  v("X_KONT_G", X_KONT_G, 4, 0);
}

bool FlightSearch::date_only() const {
  return !X_G_DAT.empty() && text::is_blank(X_FLG_CODE) && text::is_blank(X_FLG_NR) &&
         text::is_blank(X_VON) && text::is_blank(X_NACH) && text::is_blank(X_VIA) &&
         text::is_blank(X_AGT_CODE);
}

std::string FlightSearch::filter() {
  static constexpr core::FilterPart kParts[] = {
      {"X_G_DAT", "G_DAT = X_G_DAT"},       {"X_FLG_CODE", "FLG_CODE = X_FLG_CODE"},
      {"X_FLG_NR", "FLG_NR = X_FLG_NR"},    {"X_VON", "VON = X_VON"},
      {"X_NACH", "NACH = X_NACH"},          {"X_VIA", "VIA = X_VIA"},
      {"X_AGT_CODE", "AGT_CODE = X_AGT_CODE"},
  };
  return core::filter_text(kParts, core::vars_of(*this));
}

// ---- The extra flight ---------------------------------------------------------------------

ExtraFlightOutcome add_extra_flight(db::WorkArea& flights, const FlightSearch& x,
                                    const db::WaitPolicy& wait, bool via_required) {
  const FlightId id{x.X_FLG_CODE, x.X_FLG_NR, x.X_VON, x.X_NACH, x.X_VIA};
  if (x.X_G_DAT.empty() || text::is_blank(id.code) || text::is_blank(id.nr) ||
      text::is_blank(id.von) || text::is_blank(id.nach) || (via_required && text::is_blank(id.via)))
    return ExtraFlightOutcome::Incomplete;
  const std::string key = flight_key(x.X_G_DAT, id);
  // The key is checked again under the file lock: the input row was typed
  // after the search, and another station may have added the flight since.
  db::FileLock lock(flights, wait);
  if (!lock) return ExtraFlightOutcome::Refused;
  KeyScope scope(&flights);
  if (flights.seek(key, db::SeekMode::Exact)) return ExtraFlightOutcome::Exists;
  FlightSeries f;
  f.id = id;
  f.abflug = x.X_ABFLUG;
  f.ankunft = x.X_ANKUNFT;
  f.seats = static_cast<int>(std::lround(x.X_KONT_G));
  RecordImage<core::FlgkontTable> rec(flights);
  put_flight_values(rec, f);
  rec.set(core::flgkont::KONT_R, f.seats);
  rec.set(core::flgkont::G_DAT, x.X_G_DAT);
  rec.set(core::flgkont::FLG_TAG, text::weekday_code(x.X_G_DAT));
  rec.set(core::flgkont::FLG_BEM, "");
  if (!rec.append(true)) return ExtraFlightOutcome::Refused;
  lock.release();
  return ExtraFlightOutcome::Added;
}

// ---- The windows -------------------------------------------------------------------------

void FLGKONTX(core::Station& st) { search_window(st, kAreaFLGKONT, "FLGKONT", false); }

void FLGKONTY(core::Station& st) { search_window(st, kAreaFLGKONTA, "FLGKONTA", true); }

void FLGKONTZ(core::Station& st) {
  core::SelectionGuard caller(st.areas);
  WindowTable flights(st, kAreaFLGKONT, "FLGKONT");
  db::WorkArea* f = flights.get();
  if (f == nullptr) {
    core::NF(st, flights.refused());
    return;
  }
  const expr::Value day = core::FRAGE(st, kDateQuestion, st.today(), "@D");
  if (st.console.last_key() == console::key::kEsc) return;
  f->clear_filter();
  f->seek(text::to_dtos(day.date()));
  st.areas.select(kAreaFLGKONT);
  if (!FLG_LST(st)) return;
  const std::uint32_t chosen = f->recno();

  WindowTable allotments(st, kAreaFLGKONTA, "FLGKONTA");
  db::WorkArea* a = allotments.get();
  if (a == nullptr) {
    core::NF(st, allotments.refused());
    return;
  }
  if (a->lastrec() == 0) return;
  f->go_to(chosen);

  core::ScreenGuard guard(st, kBoxTop, kBoxLeft, kGridBoxBottom, kBoxRight);
  draw_search_box(st, kSplitHeading);
  const console::Attr attr = st.console.colours().standard();
  const expr::Value line = f->compile(chooser_column("FLGKONT", "DE").expression).eval();
  st.console.write(kInputRow, kTextCol, line.text().substr(0, kGridBoxRight - kTextCol), attr);

  // The allotments of exactly this flight: every part of its identity, an
  // empty via included, bound as values.
  FlightSearch x;
  x.X_G_DAT = f->get(core::flgkont::G_DAT);
  x.X_FLG_CODE = std::string(f->get(core::flgkont::FLG_CODE));
  x.X_FLG_NR = std::string(f->get(core::flgkont::FLG_NR));
  x.X_VON = std::string(f->get(core::flgkont::VON));
  x.X_NACH = std::string(f->get(core::flgkont::NACH));
  x.X_VIA = std::string(f->get(core::flgkont::VIA));
  std::string weekday(f->get(core::flgkont::FLG_TAG));
  core::VarList vars = core::vars_of(x);
  vars("X_FLG_TAG", weekday);
  core::FilterScope filter(*a, st.vars, vars);
  filter.set(
      "FLG_CODE = X_FLG_CODE .and. FLG_NR = X_FLG_NR .and. VON = X_VON .and. NACH = X_NACH .and. "
      "VIA = X_VIA .and. G_DAT = X_G_DAT .and. FLG_TAG = X_FLG_TAG");
  double sum_g = 0, sum_r = 0;
  for (a->go_top(); !a->eof(); a->skip()) {
    sum_g += a->get(core::flgkonta::KONT_G);
    sum_r += a->get(core::flgkonta::KONT_R);
  }
  a->go_top();

  core::FARBE(st, core::Colour::SearchBox);
  const console::Attr box = st.console.colours().standard();
  st.console.box(kSplitTop, kGridBoxLeft, kGridBoxBottom, kGridBoxRight, console::Line::single, box, true);
  st.console.hline(kSplitRule, kGridBoxLeft, kGridBoxRight, console::Line::single, box);
  const auto number = [](double v) { return text::padl(std::to_string(std::lround(v)), 4); };
  st.console.write(kSumRow, kTextCol, kOthers, box);
  st.console.write(kSumRow, kOthersTotalCol, number(f->num("KONT_G") - sum_g), box);
  st.console.write(kSumRow, kOthersLeftCol, number(f->num("KONT_R")), box);
  st.console.write(kSumRow, kSumTotalCol, number(sum_g), box);
  st.console.write(kSumRow, kSumLeftCol, number(sum_r), box);
  const core::BrowseCol cols[] = {{kAgenciesHeading, kAgenciesColumn, "@!"}};
  core::BrowseSpec spec{kSplitTop + 1, kGridBoxLeft + 1, kSplitRule - 1, kGridBoxRight - 1, cols};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  core::BrowseKeys keys;
  keys.enter_leaves = true;
  core::run_browse(st, *a, spec, keys);
}

}  // namespace pelora::products

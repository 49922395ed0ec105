// The three small leg editors of one line: swap outbound and return, move a
// leg to another slot, correct the airports. They serve the passenger list
// (area::kPassengerList) and the import's work table (area::kBookingLines), which share the passenger
// line's layout, and change only the record the area stands on, under its
// record lock. Seats are not moved: the reorganisation's recount puts the
// counters right.

#include <array>
#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/dialog.h"
#include "core/toolkit.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/date.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::bookings {

namespace {

// What moves with a leg; remark, free baggage and fare basis stay in their slot.
constexpr std::array<std::string_view, 9> kMovingFields = {"FLG_CODE", "FLG_NR",   "VON",     "NACH",   "VIA",
                                                          "ABFLGDAT", "FLG_TAG", "ABFLUG", "ANKUNFT"};

// Legs 1 to 4 of the move: outbound, intermediate 1 and 2, return.
constexpr std::array<std::string_view, 4> kSlots = {"H_", "S_", "T_", "R_"};

constexpr std::string_view kPressKey = "Bitte eine Taste druecken !";
constexpr std::string_view kPressKeyNl = "Een toets indrukken a.u.b. !";

bool dutch(const core::Station& st) { return text::alltrim(st.g.P_LANG) == "NL"; }

std::string field(std::string_view prefix, std::string_view name) { return std::string(prefix) + std::string(name); }

std::string time_text(double t) { return text::transform(t, "99.99"); }

// One leg on `row` from `col`: airline, flight number, airports, date (or,
// for the airport editor, the remark when there is no date), weekday, times.
// The airport editor puts its inputs on the airports at columns 33 and 37.
enum class LegView { Weekday, RemarkForNoDate };
void show_leg(core::Station& st, db::WorkArea& a, std::string_view p, int row, int col, LegView view) {
  console::Console& c = st.console;
  c.write(row, col, a.text(field(p, "FLG_CODE")));
  c.write(row, col + 4, a.text(field(p, "FLG_NR")));
  c.write(row, col + 9, a.text(field(p, "VON")));
  c.write(row, col + 13, a.text(field(p, "NACH")));
  const text::Date date = a.date(field(p, "ABFLGDAT"));
  std::string when = text::to_dtoc(date);
  if (view == LegView::RemarkForNoDate && date.empty()) when = text::padr(text::rtrim(a.text(field(p, "BEM"))), 8);
  c.write(row, col + 17, when);
  int next = col + 17 + static_cast<int>(when.size()) + 1;
  if (view == LegView::Weekday) {
    c.write(row, next, a.text(field(p, "FLG_TAG")));
    next += 3;
  }
  c.write(row, next, time_text(a.num(field(p, "ABFLUG"))));
  c.write(row, next + 6, time_text(a.num(field(p, "ANKUNFT"))));
}

// The line's lock; a refused lock leaves the line as it is.
db::WaitPolicy lock_wait() { return db::WaitPolicy::retries(3); }

// A box's write refused because another station holds the line: named by
// its booking in the passenger list, by the table in a work table (whose
// lines may not have their number yet).
void refuse_held_line(core::Station& st, db::WorkArea& a, std::string_view not_done) {
  if (a.number() == core::area::kPassengerList)
    core::refuse_line(st, a, a.recno(), not_done);
  else
    core::NF(st, core::held_elsewhere(a), not_done);
}

// Anything but two different slots of 1 to 4 would lose a leg or fill one
// with stale values: the line is left alone.
bool slots_movable(int from, int to) { return from >= 1 && from <= 4 && to >= 1 && to <= 4 && from != to; }

bool airports_differ(db::WorkArea& a, const std::array<AirportPair, 4>& airports) {
  bool changed = false;
  for (std::size_t i = 0; i < kSlots.size(); ++i)
    changed = changed || text::rtrim(a.text(field(kSlots[i], "VON"))) != text::rtrim(airports[i].von) ||
              text::rtrim(a.text(field(kSlots[i], "NACH"))) != text::rtrim(airports[i].nach);
  return changed;
}

void press_key(core::Station& st, int row, int col) {
  st.console.write(row, col, dutch(st) ? kPressKeyNl : kPressKey);
  st.console.wait_key();
}

// Returns to the area selected when it was made.
class AreaBack {
 public:
  explicit AreaBack(core::Station& st) : st_(st), area_(st.areas.selected()) {}
  ~AreaBack() { st_.areas.select(area_); }
  AreaBack(const AreaBack&) = delete;
  AreaBack& operator=(const AreaBack&) = delete;

 private:
  core::Station& st_;
  int area_;
};

}  // namespace

bool swap_legs(db::WorkArea& a) {
  db::RecordLock lock(a, a.recno(), lock_wait());
  if (!lock) return false;
  lock.go();
  for (std::string_view f : kMovingFields) {
    const expr::Value out = a.get(field("H_", f)), back = a.get(field("R_", f));
    a.put(field("H_", f), back);
    a.put(field("R_", f), out);
  }
  return true;
}

bool move_leg(db::WorkArea& a, int from, int to) {
  if (!slots_movable(from, to)) return false;
  const std::string_view src = kSlots[static_cast<std::size_t>(from - 1)];
  const std::string_view dst = kSlots[static_cast<std::size_t>(to - 1)];
  db::RecordLock lock(a, a.recno(), lock_wait());
  if (!lock) return false;
  lock.go();
  // Copy and blank under one lock and one write, so that a station stopped
  // half-way never leaves the leg in both slots.
  for (std::string_view f : kMovingFields) a.put(field(dst, f), a.get(field(src, f)));
  for (std::string_view f : kMovingFields) {
    const std::string name = field(src, f);
    switch (a.field_desc(a.field(name)).type) {
      case db::FieldType::Numeric: a.set_num(name, 0); break;
      case db::FieldType::Date: a.set_date(name, text::Date{}); break;
      default: a.set_text(name, ""); break;
    }
  }
  return true;
}

bool set_airports(db::WorkArea& a, const std::array<AirportPair, 4>& airports) {
  if (!airports_differ(a, airports)) return false;
  db::RecordLock lock(a, a.recno(), lock_wait());
  if (!lock) return false;
  lock.go();
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    a.set_text(field(kSlots[i], "VON"), airports[i].von);
    a.set_text(field(kSlots[i], "NACH"), airports[i].nach);
  }
  return true;
}

void HR_WECH(core::Station& st) {
  AreaBack back(st);
  db::WorkArea& a = st.areas.current();
  core::ScreenGuard guard(st, 12, 11, 17, 70);
  const bool nl = dutch(st);
  st.console.box(12, 11, 17, 70, console::Line::single, st.console.colours().standard(), true);
  auto legs = [&] {
    st.console.write(13, 12, nl ? " 1 | H-VLUCHT:" : " 1  HINFLUG  :");
    show_leg(st, a, "H_", 13, 27, LegView::Weekday);
    st.console.write(14, 12, nl ? " 4 | R-VLUCHT:" : " 4  RUECKFLUG:");
    show_leg(st, a, "R_", 14, 27, LegView::Weekday);
    st.console.write(15, 12, std::string(58, '-'));
  };
  legs();
  const std::string_view question = nl ? " Fluege umtauschen (J/N)? :" : " Fluege umtauschen (J/N)?";
  st.console.write(16, 12, question);
  std::string answer = "N";
  ui::Form form(st.console);
  form.get(16, 12 + static_cast<int>(question.size()) + 1, answer, "!");
  form.read();
  if (answer == "J" && !swap_legs(a)) refuse_held_line(st, a, "Fluege nicht getauscht !");
  legs();
  st.console.clear(16, 12, 16, 69);
  press_key(st, 16, 13);
}

void FLG_WECH(core::Station& st, int area) {
  AreaBack back(st);
  st.areas.select(area);
  db::WorkArea& a = st.areas.current();
  core::ScreenGuard guard(st, 12, 11, 19, 70);
  const bool nl = dutch(st);
  st.console.box(12, 11, 19, 70, console::Line::single, st.console.colours().standard(), true);
  constexpr std::array<std::string_view, 4> kDe = {" 1  HINFLUG  :", " 2  ZWI-FLG1 :", " 3  ZWI-FLG2 :",
                                                   " 4  RUECKFLUG:"};
  constexpr std::array<std::string_view, 4> kNl = {" 1 | H-VLUCHT:", " 2 | TUS-STP1:", " 3 | TUS-STP2:",
                                                   " 4 | R-VLUCHT:"};
  auto legs = [&] {
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
      const int row = 13 + static_cast<int>(i);
      st.console.clear(row, 12, row, 69);
      st.console.write(row, 12, nl ? kNl[i] : kDe[i]);
      show_leg(st, a, kSlots[i], row, 27, LegView::Weekday);
    }
    st.console.write(17, 12, std::string(58, '-'));
  };
  legs();
  st.console.write(18, 12,
                   nl ? "     Vlucht veranderen  van:     naar:                    "
                      : "         Flug wechseln  von:     nach:                    ");
  std::string from = " ", to = " ";
  ui::Form form(st.console);
  form.get(18, 41, from, "9");
  form.get(18, 51, to, "9");
  const bool escaped = form.read().escaped;
  if (!escaped && !text::is_blank(from) && !text::is_blank(to)) {
    const int f = from[0] - '0', t = to[0] - '0';
    // Slots that may move and did not: the line was held.
    if (slots_movable(f, t) && !move_leg(a, f, t)) refuse_held_line(st, a, "Flug nicht verschoben !");
  }
  legs();
  st.console.clear(18, 12, 18, 69);
  press_key(st, 18, 13);
}

void FLG_HFN(core::Station& st) {
  AreaBack back(st);
  db::WorkArea& a = st.areas.current();
  core::ScreenGuard guard(st, 12, 11, 17, 68);
  const bool nl = dutch(st);
  st.console.box(12, 11, 17, 68, console::Line::single, st.console.colours().standard(), true);
  constexpr std::array<std::string_view, 4> kDe = {" HINFLUG  :", " ZWI-FLG1 :", " ZWI-FLG2 :", " RUECKFLUG:"};
  constexpr std::array<std::string_view, 4> kNl = {"  H-VLUCHT:", "  TUS-STP1:", "  TUS-STP2:", "  R-VLUCHT:"};
  std::array<AirportPair, 4> airports;
  ui::Form form(st.console);
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    const int row = 13 + static_cast<int>(i);
    st.console.write(row, 12, nl ? kNl[i] : kDe[i]);
    show_leg(st, a, kSlots[i], row, 24, LegView::RemarkForNoDate);
    airports[i].von = std::string(a.text(field(kSlots[i], "VON")));
    airports[i].nach = std::string(a.text(field(kSlots[i], "NACH")));
  }
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    const int row = 13 + static_cast<int>(i);
    form.get(row, 33, airports[i].von, "@!");
    form.get(row, 37, airports[i].nach, "@!");
  }
  form.read();
  if (airports_differ(a, airports) && !set_airports(a, airports)) refuse_held_line(st, a, "Flughaefen nicht geaendert !");
}

}  // namespace pelora::bookings

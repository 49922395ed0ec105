#include "passengerlist/editor_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/passenger_line.h"
#include "core/toolkit.h"
#include "core/permissions.h"
#include "documents/documents.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {

namespace {

namespace key = console::key;

enum class When { Active, ActiveMayChangeFlights, Booked, BookedNotOpen, Open, ActiveMayOperators, Always };

struct EditorRow {
  int key;
  std::vector<std::string> columns;  // empty: any column
  When when;
  char leg;                          // the leg of a leg row, else 0
  void (*action)(core::Station&, char leg);
  bool natural;
};

bool active(db::WorkArea& pl) { return core::line_status(pl.text("BEMERKUNG")) == core::LineStatus::Active; }

bool holds(core::Station& st, db::WorkArea& pl, const EditorRow& r) {
  const bool flights = active(pl) && core::may(st, core::Right::FlightChanges);
  const std::string p = std::string(1, r.leg) + "_";
  switch (r.when) {
    case When::Always: return true;
    case When::Active: return active(pl);
    case When::ActiveMayChangeFlights: return flights;
    case When::ActiveMayOperators: return active(pl) && core::may(st, core::Right::Operators);
    case When::Booked:
      return flights && !pl.date(p + "ABFLGDAT").empty();
    case When::BookedNotOpen:
      return flights && text::is_blank(pl.text(p + "BEM")) && !pl.date(p + "ABFLGDAT").empty();
    case When::Open:
      return flights && text::alltrim(pl.text(p + "BEM")) == core::kLegOpen;
  }
  return false;
}

// F6: the counts over the browsed lines, then back to the line the cursor
// stood on (the count walks the area to its end).
void count_browsed(core::Station& st) {
  core::TON(st, 2);
  db::WorkArea& a = st.areas.current();
  const std::uint32_t recno = a.recno();
  P_PAS_Z(st);
  a.go_to(recno);
}

// The three columns of a leg and its remark column.
std::vector<std::string> leg_columns(char l) {
  const std::string p(1, l);
  return {p + "_FLG_CODE+' '+" + p + "_FLG_NR", "dtoc(" + p + "_ABFLGDAT)+' '+" + p + "_FLG_TAG",
          p + "_VON+' '+" + p + "_VIA+' '+" + p + "_NACH"};
}

std::vector<EditorRow> rows_of(Layout layout) {
  std::vector<EditorRow> rows;
  rows.push_back({key::kEnter, {"SEX", "NAME", "VORNAME"}, When::Active, 0,
                  [](core::Station& st, char) { P_NAME(st); }, true});
  // Layouts 1 and 2 reach the outbound and return leg; layout 3 every leg,
  // without natural order first.
  const bool all = layout == Layout::T3;
  const std::string legs = all ? "HRSTUVWY" : "HR";
  for (const char l : legs) {
    rows.push_back({key::kEnter, leg_columns(l), When::Booked, l, [](core::Station& st, char g) { P_HR_AE(st, g); },
                    !all});
    rows.push_back({key::kEnter, {std::string(1, l) + "_BEM"}, When::BookedNotOpen, l,
                    [](core::Station& st, char g) { P_HR_OP(st, g); }, !all});
    rows.push_back({key::kEnter, {std::string(1, l) + "_BEM"}, When::Open, l,
                    [](core::Station& st, char g) { P_OP_HR(st, g); }, !all});
  }
  rows.push_back({key::kEnter, {"FLG_ART"}, When::ActiveMayChangeFlights, 0,
                  [](core::Station& st, char) { P_FLG_AX(st); }, true});
  rows.push_back({key::kAltF, {}, When::ActiveMayChangeFlights, 0, [](core::Station& st, char) { P_HR_RH(st); },
                  true});
  if (layout == Layout::T1)
    rows.push_back({key::kEnter, {"H_FG"}, When::ActiveMayOperators, 0, [](core::Station& st, char) { P_FG(st); },
                    false});
  rows.push_back({key::kF6, {}, When::Always, 0, [](core::Station& st, char) { count_browsed(st); }, false});
  rows.push_back({key::kF8, {}, When::Always, 0, [](core::Station& st, char) { P_SUCH(st, 0); }, true});
  rows.push_back({key::kF5, {}, When::ActiveMayChangeFlights, 0, [](core::Station& st, char) { P_FLG_X(st); },
                  true});
  rows.push_back({key::kAltF5, {}, When::ActiveMayChangeFlights, 0,
                  [](core::Station& st, char) { P_FLG_AX(st); }, true});
  rows.push_back({key::kF9, {}, When::Active, 0, [](core::Station& st, char) { documents::TIX_PRT(st); }, true});
  return rows;
}

}  // namespace

bool run_editor_row(core::Station& st, db::WorkArea& pl, Layout layout, int k, std::string_view column) {
  bool X_SVR = false;
  return run_editor_row(st, pl, layout, k, column, X_SVR);
}

bool run_editor_row(core::Station& st, db::WorkArea& pl, Layout layout, int k, std::string_view column,
                    bool& X_SVR) {
  // Cancel, delete and undo: no other row takes Del or the status column.
  if ((k == key::kDel || (k == key::kEnter && column == "BEMERKUNG")) &&
      core::may(st, core::Right::CancelBookings)) {
    pl.set_order(0);
    P_STOR(st, X_SVR);
    return true;
  }
  const std::vector<EditorRow> rows = rows_of(layout);
  for (const EditorRow& r : rows) {
    if (r.key != k) continue;
    if (!r.columns.empty() && std::find(r.columns.begin(), r.columns.end(), column) == r.columns.end()) continue;
    if (!holds(st, pl, r)) continue;
    if (r.natural) pl.set_order(0);
    r.action(st, r.leg);
    return true;
  }
  return false;
}

}  // namespace pelora::passengerlist

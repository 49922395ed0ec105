#include "settlements/hotel.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using core::Right;

constexpr std::string_view kNoEntry = "Kein Eintrag !   Bitte eine Taste druecken !";
constexpr std::string_view kKeys = "[F6]:Pas.-Zahl.  [F7]:Berechnung  [F8]:Suchen  [F9]:Drucken  [Esc]:Ende";

// The form's rows as they stand from column 2 inside the box (rows 5 to 9).
constexpr std::string_view kRow6 = " HTL-CODE:1234567890      HOTEL:123456789012345678901234567890     ";
constexpr std::string_view kRow8 = " DATUM:        -          BEZ.(H):   AGT-CODE(Inc.):     BEZ.(I):  ";
constexpr int kTextCol = 2;

int after(std::string_view row, std::string_view label) {
  return kTextCol + static_cast<int>(row.find(label) + label.size());
}

void row23(core::Station& st, std::string_view msg) {
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, msg);
  st.console.flush();
}

// Shows the filter form and reads it; false after Esc.
bool hotel_form(core::Station& st, const core::VarList& vars) {
  core::FARBE(st, 12);
  st.console.box(5, 1, 9, 69, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, kTextCol, " Filter:");
  // The trailing blanks would cover the right frame.
  st.console.write(6, kTextCol, text::rtrim(kRow6));
  st.console.write(8, kTextCol, text::rtrim(kRow8));
  const core::FormItem items[] = {
      {6, after(kRow6, "HTL-CODE:"), "X_HTL_CODE", "@!"},
      {6, after(kRow6, "HOTEL:"), "X_HOTEL", "@!"},
      {8, 9, "X_HTL_VON", "@D"},
      {8, 18, "X_HTL_BIS", "@D"},
      {8, 36, "X_BEZ_HTL", "@!"},
      {8, 54, "X_AGT_I_CODE", "@!"},
      {8, 67, "X_BEZ_AGT_I", "@!"},
  };
  ui::Form form(st.console);
  core::add_fields(form, vars, items);
  return !form.read().escaped;
}

// Enter on "STORNO-GEB" and "VER-PROV" edits the line as the passenger-list
// browse does, with its editors, conditions and rights: the editors
// recompute the line's prices, which a raw edit of the cell would leave
// stale.
int enter_edit(core::Station& st, db::WorkArea& pl, ui::Browse& g, int col) {
  const std::string_view e = g.column(col).expression;
  if (pl.eof()) return ui::Browse::kContinue;
  const core::LineStatus status = core::line_status(pl.text("BEMERKUNG"));
  auto is = [&](const char* field, std::string_view v) { return text::alltrim(pl.text(field)) == v; };
  if (e == "STORNO_GEB") {
    if (status != core::LineStatus::Cancelled || !core::may(st, Right::Prices)) return ui::Browse::kContinue;
    passengerlist::P_STR(st);
    return ui::Browse::kRefresh;
  }
  if (e == "VER_PROVX") {
    if (status == core::LineStatus::MarkedForPurge || !core::may(st, Right::PriceChanges) || !is("F_P", "F") ||
        !is("BEZ_VER", core::kUnpaid))
      return ui::Browse::kContinue;
    passengerlist::P_PRS(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  }
  return ui::Browse::kContinue;
}

core::BrowseKeys hotel_keys(core::Station& st, db::WorkArea& pl) {
  core::BrowseKeys keys;
  // After every key: the passenger list again, in natural order.
  auto on = [&](int k, std::function<int(ui::Browse&, int)> fn) {
    keys.on(k, [&st, &pl, fn](ui::Browse& g, int col) {
      const int r = fn(g, col);
      st.areas.select(1);
      if (pl.order() != 0) pl.set_order(0);
      return r;
    });
  };
  on(key::kCtrlF10, [&st](ui::Browse& g, int) {
    if (!core::may(st, Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(1);
    passengerlist::P_AENDX(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  });
  on(key::kF6, [&st, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    passengerlist::P_PAS_Z(st);
    pl.go_to(recno);
    return ui::Browse::kRefresh;
  });
  on(key::kF7, [&st, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    const HotelTotals t = total_hotel(pl);
    {
      core::ScreenGuard guard(st);
      paint(st, hotel_box(t));
      st.console.wait_key();
      core::KB(st);
    }
    pl.go_to(recno);
    return ui::Browse::kContinue;
  });
  on(key::kEnter, [&st, &pl](ui::Browse& g, int col) { return enter_edit(st, pl, g, col); });
  on(key::kF8, [&st](ui::Browse&, int) {
    passengerlist::P_SUCH(st, 1);
    return ui::Browse::kRefresh;
  });
  on(key::kF9, [&st](ui::Browse&, int) {
    core::not_available(st);  // ABR_HTLD
    return ui::Browse::kRefresh;
  });
  return keys;
}

}  // namespace

void HotelVars::describe(core::VarList& v) {
  v("X_HTL_CODE", X_HTL_CODE)("X_HOTEL", X_HOTEL)("X_HTL_VON", X_HTL_VON)("X_HTL_BIS", X_HTL_BIS);
  v("X_BEZ_HTL", X_BEZ_HTL)("X_AGT_I_CODE", X_AGT_I_CODE)("X_BEZ_AGT_I", X_BEZ_AGT_I);
}

std::string hotel_filter(const core::VarList& vars) {
  static constexpr core::FilterPart kParts[] = {
      {"X_HTL_CODE", "HTL_CODE = X_HTL_CODE"},
      {"X_HOTEL", "alltrim(X_HOTEL) $ HOTEL"},
      {"X_HTL_VON", "HTL_VON = X_HTL_VON"},
      {"X_HTL_BIS", "HTL_BIS = X_HTL_BIS"},
      {"X_AGT_I_CODE", "AGT_I_CODE = X_AGT_I_CODE"},
      {"X_BEZ_HTL", "BEZ_HTL = X_BEZ_HTL"},
      {"X_BEZ_AGT_I", "BEZ_AGT_I = X_BEZ_AGT_I"},
  };
  std::string f = core::filter_text(kParts, vars);
  if (!f.empty()) f += " .and. ";
  f += "alltrim(BEMERKUNG) # 'LOESCHEN' .and. (BCH_ART = 'P' .or. BCH_ART = 'H')";
  return f;
}

HotelTotals total_hotel(db::WorkArea& pl) {
  HotelTotals t;
  const std::uint32_t recno = pl.recno();
  const db::FieldRef sales = pl.field("HTL_PRS"), purchase = pl.field("HTLEKPRS"), costs = pl.field("AGT_I_KOST");
  pl.for_each([&] {
    t.sales += to_cents(pl.num(sales));
    t.purchase += to_cents(pl.num(purchase));
    t.costs += to_cents(pl.num(costs));
    return true;
  });
  pl.go_to(recno);
  return t;
}

BoxLayout hotel_box(const HotelTotals& t) {
  constexpr int kRole = 7, kValueCol = 50;
  BoxLayout b;
  b.role = kRole;
  b.top = 12;
  b.left = 37;
  b.bottom = 20;
  b.right = 65;
  const Cents balance = t.balance();
  b.texts = {{13, 38, " HOTEL (VK):", kRole},
             {13, kValueCol, box_amount(t.sales), kRole},
             {14, 38, " HOTEL (EK):", kRole},
             {14, kValueCol, box_amount(t.purchase), kRole},
             {15, kValueCol, std::string(12, '-'), kRole},
             {16, 38, "      SALDO:", kRole},
             {16, kValueCol, box_amount(balance), kRole},
             {18, 38, "   AGT(Inc):", kRole},
             {18, kValueCol, box_amount(t.costs), kRole}};
  return b;
}

void ABR_HTL(core::Station& st) {
  core::CLSX(st);
  if (!core::open_tables(st, {{"PL_", 1}})) return;
  db::WorkArea& pl = st.areas.area(1);
  pl.set_order(0);
  st.areas.select(1);
  HotelVars x;
  const core::VarList vars = core::vars_of(x);
  {
    core::FilterScope filter(pl, st.vars, vars);
    if (!hotel_form(st, vars)) {
      core::CLSX(st);
      st.areas.close_all();
      return;
    }
    row23(st, "Bitte warten !");
    filter.set(hotel_filter(vars));
    pl.go_top();
    if (pl.eof()) {
      st.areas.close_all();
      core::WARN(st, kNoEntry);
      return;
    }
    row23(st, kKeys);
    core::FARBE(st, 3);
    st.console.box(10, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
    core::BrowseSpec spec{11, 2, 20, 77, passengerlist::PL_T2(), {}};
    spec.options.heading_separator = "-";
    spec.options.column_separator = "|";
    core::run_browse(st, pl, spec, hotel_keys(st, pl));
  }
  st.areas.close_all();
}

}  // namespace pelora::settlements

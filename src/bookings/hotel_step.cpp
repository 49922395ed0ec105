// Hotels and services of a package or hotel booking: which hotel (slot 1
// or 2) from which source, and per passenger line the services form with
// the hotel price from the price sheet.

#include "bookings/hotel_step.h"

#include <initializer_list>
#include <string>

#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/toolkit.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/products.h"

namespace pelora::bookings {

namespace key = console::key;

namespace {

// `$`: the left side occurs in the right; false for an empty left side.
bool contained(std::string_view part, std::string_view in) {
  // Empty `part` gives false, so a blank room type matches neither room kind below. Any piece of
  // the right side matches: against "EZ 1PK", the types "EZ", "1PK" and "Z 1" all count.
  return !part.empty() && in.find(part) != std::string_view::npos;
}

// The sheet of `code` made current; false when there is none (a typed
// hotel has no code and so no sheet).
bool seek_sheet(db::WorkArea& sheet, std::string_view code) {
  // An unopened sheet area or a blank code gives false at once, with the area untouched. Otherwise
  // the filter is cleared and order 1 is left set on the sheet for the caller.
  if (!sheet.used() || text::alltrim(code).empty()) return false;
  sheet.clear_filter();
  sheet.set_order(1);
  // Codes are keyed at 8 characters, so the trimmed code is padded back to that width for the
  // exact seek.
  return sheet.seek(text::padr(code, 8), db::SeekMode::Exact);
}

// The incoming agency of the hotel `code` from the hotel table.
void take_incoming_agency(core::Station& st, BookingVars& x, std::string_view code) {
  db::WorkArea& h = st.areas.area(core::area::kHotels);
  if (!h.used() || text::alltrim(code).empty()) return;
  // The hotel table is shared with other steps, so its order and record are noted and set back
  // after the look-up.
  const int order = h.order();
  const std::uint32_t rec = h.recno();
  h.set_order(1);
  // A code missing from the hotel table leaves the booking's incoming agency as it was.
  if (h.seek(text::padr(code, 8), db::SeekMode::Exact)) {
    x.X_AGT_I_CODE = text::padr(h.get(core::htl::AGT_I_CODE), 3);
    x.X_AGENTUR_I = text::padr(h.get(core::htl::AGENTUR_I), 24);
  }
  h.set_order(order);
  // A record number outside 1..lastrec, such as the end position, is not gone back to.
  if (rec >= 1 && rec <= h.lastrec()) h.go_to(rec);
}

// The sheet's fields into the slot (the services form's refresh).
void take_sheet(db::WorkArea& sheet, HotelSlot& h) {
  // Only code, name, category, board, room type, child reduction and option are refreshed; the
  // destination and the stay stay as the slot holds them.
  h.X_HTL_C = text::padr(sheet.get(core::htl_kp::HTL_CODE), 8);
  h.X_HOTEL = text::padr(sheet.get(core::htl_kp::HOTEL), 30);
  h.X_HTL_K = text::padr(sheet.get(core::htl_kp::HTL_KAT), 8);
  h.X_VERPF = text::padr(sheet.get(core::htl_kp::VERPF), 3);
  h.X_ZIM_A = text::padr(sheet.get(core::htl_kp::ZIM_ART), 3);
  h.X_K_ER = sheet.get(core::htl_kp::K_ER);
  h.X_OPTION = sheet.get(core::htl_kp::OPTION);
}

}  // namespace

// ---- The price rule ------------------------------------------------------------------

SeasonPrices season_prices(db::WorkArea& sheet, char season) {
  SeasonPrices p;
  // A blank or NUL season gives all-zero prices, so the rule below yields 0 for every stay.
  if (season == ' ' || season == '\0') return p;
  const auto m = [&](std::string_view name) {
    // "S_3T", "A_3T" ... "I_K_FP_W"
    return Money::units(sheet.num(std::string(1, season) + "_" + std::string(name)));
  };
  // Each field is named season letter, underscore, suffix: season 'A' with "3T" reads "A_3T".
  p.t3 = m("3T");
  p.t4 = m("4T");
  p.vt = m("VT");
  p.w1 = m("1W");
  p.w2 = m("2W");
  p.vw = m("VW");
  p.ez_t = m("EZ_T");
  p.ez_w = m("EZ_W");
  p.zb_t = m("ZB_T");
  p.zb_w = m("ZB_W");
  p.kfp_t = m("K_FP_T");
  p.kfp_w = m("K_FP_W");
  return p;
}

Money hotel_price_rule(const SeasonPrices& p, int nights, std::string_view room_type, int extra_beds,
                       double child_reduction, std::string_view title) {
  // `dbl` is the base stay price. `units` counts the days (3 to 6 nights) or weeks (7, 14, 21)
  // that the single-room, extra-bed and child flat rates are multiplied by.
  Money dbl;
  int units = 0;      // days or weeks the surcharges are counted in
  bool weeks = false;
  switch (nights) {
    case 3: dbl = p.t3; units = 3; break;
    case 4: dbl = p.t4; units = 4; break;
    // 5 nights: the 4-day price plus one extra day; 6 nights adds two extra days.
    case 5: dbl = p.t4 + p.vt; units = 5; break;
    case 6: dbl = p.t4 + p.vt * 2; units = 6; break;
    case 7: dbl = p.w1; units = 1; weeks = true; break;
    case 14: dbl = p.w2; units = 2; weeks = true; break;
    // 21 nights: the two-week price plus one extra week, with surcharges counted as 3 weeks.
    case 21: dbl = p.w2 + p.vw; units = 3; weeks = true; break;
    // Any other stay, including 0 nights from a missing date, has no price here.
    default: return Money{};
  }
  // A child without a reduction pays only the flat child rate, with no room or extra-bed part: 14
  // nights gives kfp_w * 2. A child with a reduction is priced as an adult and reduced by the
  // caller.
  if (text::alltrim(title) == "CHD" && child_reduction == 0)
    return (weeks ? p.kfp_w : p.kfp_t) * units;
  const std::string_view type = text::alltrim(room_type);
  Money price;
  // The single-room test runs first, so any type fitting in both strings takes the single
  // surcharge. A type fitting neither leaves `price` at 0, and only extra beds count.
  if (contained(type, "EZ 1PK"))
    price = dbl + (weeks ? p.ez_w : p.ez_t) * units;
  else if (contained(type, "DZ 2PK"))
    price = dbl;
  // Extra beds are counted per unit and per bed: 7 nights with 2 beds adds zb_w * 2.
  return price + (weeks ? p.zb_w : p.zb_t) * (units * extra_beds);
}

Money H_PRS(db::WorkArea& sheet, char season, int nights, std::string_view room_type, int extra_beds,
            double child_reduction, std::string_view title) {
  return hotel_price_rule(season_prices(sheet, season), nights, room_type, extra_beds,
                          child_reduction, title);
}

Money reduced(Money amount, double reduction_percent) {
  // The reduction is taken off, then the result is rounded to cents: 200.00 at 10 gives 180.00.
  return (amount - percent_of(amount, Rate::percent(reduction_percent))).rounded_cents();
}

// ---- Hotel choice ----------------------------------------------------------------------

void HTL_B_L1(core::Station& st, BookingVars& x) {
  // Only the tour-operator variant works from price sheets; the others return with the slot
  // untouched.
  if (!core::business_variant(st).is_tour_operator()) return;
  // HTL_MENU is 1 or 2, as set by BCH_HTL, and picks the slot.
  HotelSlot& h = x.hotels[x.HTL_MENU - 1];
  db::WorkArea& sheet = st.areas.area(core::area::kHotelPriceSheets);
  if (!sheet.used()) return;
  core::SelectionGuard sel(st.areas);
  core::ScreenGuard guard(st, 5, 10, 21, 68);
  core::FARBE(st, core::Colour::PopupMenu);
  st.console.box(5, 10, 21, 68, console::Line::single, st.console.colours().standard(), true);
  st.console.write(6, 11, "HTL-CODE:12345678  HOTEL:123456789012345678901234567890  ");
  st.console.write(7, 11, std::string(57, '-'));
  std::string code(8, ' '), name(30, ' ');
  static constexpr core::FormItem kSearch[] = {{6, 20, "CODE", "@!"}, {6, 36, "NAME", "@!"}};
  core::VarList v;
  v("CODE", code)("NAME", name);
  ui::Form f(st.console);
  core::add_fields(f, v, kSearch);
  const ui::ReadResult r = f.read();
  // Esc in the search line leaves the slot as it was.
  if (r.escaped) return;
  st.areas.select(core::area::kHotelPriceSheets);
  sheet.clear_filter();
  sheet.set_order(1);
  if (!text::alltrim(code).empty()) {
    sheet.seek(text::padr(text::alltrim(code), 8));
    // A code past the last key shows the last sheet rather than an empty list.
    if (sheet.eof()) sheet.go_bottom();
  } else if (!text::alltrim(name).empty()) {
    const std::string fragment(text::alltrim(name));
    // The name search scans in file order, taking the first sheet whose trimmed name contains the
    // typed text. The record found is kept across the switch back to code order, so the browse
    // starts on it.
    sheet.set_order(0);
    bool found = false;
    for (sheet.go_top(); !sheet.eof(); sheet.skip())
      if (contained(fragment, text::alltrim(sheet.get(core::htl_kp::HOTEL)))) {
        found = true;
        break;
      }
    if (!found) sheet.go_top();
    const std::uint32_t rec = sheet.recno();
    sheet.set_order(1);
    sheet.go_to(rec);
  } else {
    sheet.go_top();
  }
  static constexpr core::BrowseCol kCols[] = {
      {"HTL-CODE HOTEL                          LH. VERZ S.K. OPT",
       "HTL_CODE+' '+HOTEL+' '+FLG_ZIEL+' '+ZIM_ART+' '+VERPF+' '+str(OPTION,2)"}};
  core::BrowseKeys keys;
  keys.enter_leaves = true;
  const int last = core::run_browse(st, sheet, {8, 11, 20, 67, kCols}, keys);
  // Only Enter on a real record with a hotel name takes the sheet. Leaving any other way keeps a
  // slot already named and unchooses an empty one.
  if (last == key::kEnter && !sheet.eof() && !text::alltrim(sheet.get(core::htl_kp::HOTEL)).empty()) {
    h.X_HTL_C = text::padr(sheet.get(core::htl_kp::HTL_CODE), 8);
    h.X_HOTEL = text::padr(sheet.get(core::htl_kp::HOTEL), 30);
    h.X_FLG_ZI = text::padr(sheet.get(core::htl_kp::FLG_ZIEL), 3);
    h.X_HTL_K = text::padr(sheet.get(core::htl_kp::HTL_KAT), 8);
    h.X_OPTION = sheet.get(core::htl_kp::OPTION);
    h.X_HTL_WA = true;
    // The sheet has no incoming agency: it is the hotel record's.
    take_incoming_agency(st, x, h.X_HTL_C);
  } else if (!h.named()) {
    h.X_HTL_WA = false;
  }
}

void HTL_B_L2(core::Station& st, BookingVars& x) {
  HotelSlot& h = x.hotels[x.HTL_MENU - 1];
  core::SelectionGuard sel(st.areas);
  // Unlike the sheet list, this list is offered to every variant, and it sets the incoming agency
  // straight from the hotel record.
  if (masterdata::TB_HTL(st) == masterdata::Pick::Chosen) {
    db::WorkArea& a = st.areas.area(core::area::kHotels);
    h.X_HTL_C = text::padr(a.get(core::htl::HTL_CODE), 8);
    h.X_HOTEL = text::padr(a.get(core::htl::HOTEL), 30);
    x.X_AGT_I_CODE = text::padr(a.get(core::htl::AGT_I_CODE), 3);
    x.X_AGENTUR_I = text::padr(a.get(core::htl::AGENTUR_I), 24);
    h.X_HTL_WA = true;
  } else if (!h.named()) {
    h.X_HTL_WA = false;
  }
}

void HTL_B_M(core::Station& st, BookingVars& x) {
  HotelSlot& h = x.hotels[x.HTL_MENU - 1];
  const std::string prompt = x.HTL_MENU == 1 ? "Hotel-1:" : "Hotel-2:";
  const expr::Value v = core::FRAGE(st, prompt, expr::Value(text::padr(h.X_HOTEL, 30)), "@!");
  // Esc keeps the name the slot had.
  if (st.console.last_key() != key::kEsc) h.X_HOTEL = text::padr(core::SZ(st, v.text()), 30);
  // A blank name unchooses the slot.
  if (!h.named()) {
    h.X_HTL_WA = false;
    return;
  }
  h.X_HTL_WA = true;
  // A typed hotel has no code: no price sheet, no season, no allotment.
  h.X_HTL_C = std::string(8, ' ');
  db::WorkArea& a = st.areas.area(core::area::kHotels);
  if (!a.used()) return;
  core::SelectionGuard sel(st.areas);
  bool exists = false;
  // An exact match on the trimmed name, in file order, means the hotel is already stored and
  // nothing is added.
  a.set_order(0);
  for (a.go_top(); !a.eof() && !exists; a.skip())
    exists = text::alltrim(a.get(core::htl::HOTEL)) == text::alltrim(h.X_HOTEL);
  if (exists) return;
  // A new hotel record is master data: only a user allowed to enter extra
  // hotels stores one; the others keep the typed name on the line only.
  if (!st.g.P_B12) return;
  if (!core::ask_yes_no(st, "Hotel speichern (J/N) ?")) return;
  // A failed append leaves the typed name on the line only and shows a message.
  if (!a.append_blank()) {
    core::NF(st, core::held_elsewhere(a), "Hotel nicht gespeichert !");
    return;
  }
  // Only the name is set. The record is written before its lock is released, then the work areas
  // are committed durably.
  a.set(core::htl::HOTEL, h.X_HOTEL);
  a.commit();
  a.unlock_record(a.recno());
  db::durable_commit(st.areas);
}

void show_hotels(core::Station& st, const BookingVars& x) {
  // The name over the name column only, so the screen's own labels stay;
  // a date not set is left blank.
  const auto date = [](text::Date d) { return d.empty() ? std::string(8, ' ') : text::to_dtoc(d); };
  const auto line = [&](int row, const HotelSlot& h, bool dates) {
    st.console.write(row, 13, text::padr(text::upper(h.X_HOTEL), 30));
    if (dates) {
      st.console.write(row, 61, date(h.X_HTL_V));
      st.console.write(row, 70, date(h.X_HTL_B));
    }
  };
  // Booking screen 'E' has one hotel row (15), 'H' has rows 6 and 7, and every other screen has
  // rows 12 and 13.
  switch (x.screen) {
    case 'E': line(15, x.hotels[0], true); break;
    case 'H':
      line(6, x.hotels[0], true);
      line(7, x.hotels[1], true);
      break;
    default:
      line(12, x.hotels[0], true);
      line(13, x.hotels[1], true);
  }
}

namespace {

// A box menu on the right of the booking screen; the item chosen (0: Esc).
int box_menu(core::Station& st, const ui::MenuBox& box, std::initializer_list<std::string_view> items,
             int preset) {
  core::ScreenGuard guard(st, box.top, box.left, box.bottom, box.right);
  core::FARBE(st, core::Colour::PopupMenu);
  ui::Menu m(st.console);
  m.frame(box);
  int row = box.top + 1;
  // Items fill the rows below the frame's top line, one each; `preset` is the item highlighted
  // first.
  for (std::string_view item : items) m.item(row++, box.left + 1, std::string(item));
  return m.run(preset);
}

}  // namespace

void BCH_HTL(core::Station& st, BookingVars& x) {
  // Hotel 2 is preset when hotel 1 is chosen and hotel 2 is still empty.
  const bool second = x.hotels[0].X_HTL_WA && !x.hotels[1].named();
  const int slot = box_menu(st, {7, 50, 10, 58, console::Line::single}, {"Hotel 1", "Hotel 2"}, second ? 2 : 1);
  // Esc in the slot menu changes nothing.
  if (slot < 1) return;
  x.HTL_MENU = slot;
  // The source preset is the price sheets for a tour operator and the hotel list for the others;
  // the manual setting overrides both.
  int preset = core::business_variant(st).is_tour_operator() ? 1 : 2;
  if (st.settings.get(kHotelSourcePresetManual)) preset = 3;
  const int source = box_menu(st, {7, 50, 11, 72, console::Line::single},
                              {"Liste (Hotel-Preise) ", "Liste (Hotels)       ", "Manuell eingeben     "},
                              preset);
  switch (source) {
    case 1: HTL_B_L1(st, x); break;
    case 2: HTL_B_L2(st, x); break;
    case 3: HTL_B_M(st, x); break;
    // Esc in the source menu returns without a redraw, though HTL_MENU already names the new slot.
    default: return;
  }
  show_hotels(st, x);
}

// ---- Services form --------------------------------------------------------------------

namespace {

// The form items below are placed relative to these columns and to the services box's rows.
constexpr int kCol1 = 16, kCol2 = 48;  // the two hotel columns

// The inputs of a hotel column, counted from the column: the stay, the
// child reduction, and the whole column with its amounts.
constexpr core::FormItem kSlotStay[] = {{6, 0, "X_HTL_V"}, {6, 9, "X_HTL_B"}};
constexpr core::FormItem kSlotChild[] = {{10, 0, "X_K_ER", "99"}};
// SURCHARGE and PRICE are not slot fields; slot_input binds them to local copies of the amounts.
constexpr core::FormItem kSlotAll[] = {
    {4, 9, "X_HTL_K", "@!"},         {6, 0, "X_HTL_V"},           {6, 9, "X_HTL_B"},
    {7, 0, "X_ZIM_A", "!!!"},        {8, 0, "X_VERPF", "@!"},     {9, 0, "X_ZUS_BE", "9"},
    {11, 0, "X_HTL_BEM", "@S30"},    {12, 0, "X_HTL_ZSX", "@S23"}, {13, 0, "SURCHARGE", "9999.99"},
    {14, 0, "PRICE", "9999.99"},
};
// The services below the hotels, with their prices.
constexpr core::FormItem kServices[] = {
    {16, 16, "X_TRANSFER", "!"},    {16, 35, "TRANS", "9999.99"},
    {17, 16, "X_MW", "9"},          {17, 28, "X_MW_DAT_V"},        {17, 37, "X_MW_DAT_B"},
    {17, 54, "MW", "9999.99"},      {18, 16, "X_BJ", "9"},         {18, 28, "X_BJ_DAT_V"},
    {18, 37, "X_BJ_DAT_B"},         {18, 54, "BJ", "9999.99"},     {19, 16, "X_TOUR_1", "@S40"},
    {19, 64, "T1", "9999.99"},      {20, 16, "X_TOUR_2", "@S40"},  {20, 64, "T2", "9999.99"},
};

void draw_services_box(core::Station& st, const BookingVars& x) {
  console::Console& c = st.console;
  c.box(2, 1, 21, 78, console::Line::single, c.colours().standard(), true);
  c.write(3, kCol1 - 1, " (Hotel-1)");
  c.write(3, kCol2, "(Hotel-2)");
  static constexpr std::string_view kLabels[] = {
      " HTL-Code/Kat:", " Hotel       :", " Unterkunft/S:", " Zimmerart   :", " Verpflegung :",
      " Zusatzbett  :", " Kinder-Erm. :", " Bemerkung   :", " Sonderleist.:", " SL-Zuschlag :",
      " Hotel-PREIS :"};
  for (int i = 0; i < 11; ++i) {
    // The child-reduction label is drawn only for a "CHD" line, matching show_slot and slot_input.
    if (i == 6 && text::alltrim(x.X_SEX) != "CHD") continue;  // child reduction: children only
    c.write(4 + i, 2, kLabels[i]);
  }
  c.write(14, kCol1 + 9, "GES.:");
  c.write(14, kCol2 + 9, "GES.:");
  c.write(15, 2, std::string(76, '-'));
  c.write(16, 2, " Transfer ...:");
  c.write(16, 19, "Transfer-Preis:");
  for (int row : {17, 18}) {
    c.write(row, 2, row == 17 ? " Mietwagen ..:" : " Boot/Jacht .:");
    c.write(row, 19, "von-bis:");
    c.write(row, 47, "Preis:");
  }
  c.write(19, 2, " Tour 1 .....:");
  c.write(20, 2, " Tour 2 .....:");
  c.write(19, 57, "Preis:");
  c.write(20, 57, "Preis:");
}

void show_slot(core::Station& st, BookingVars& x, int s) {
  const HotelSlot& h = x.hotels[s];
  if (!h.named()) return;  // an empty column stays empty
  const int col = s == 0 ? kCol1 : kCol2;
  console::Console& c = st.console;
  c.write(4, col, h.X_HTL_C + " " + h.X_HTL_K);
  c.write(5, col, h.X_HOTEL);
  c.write(6, col, text::to_dtoc(h.X_HTL_V) + "-" + text::to_dtoc(h.X_HTL_B) + " " + h.X_SAISON);
  c.write(7, col, h.X_ZIM_A);
  c.write(8, col, h.X_VERPF);
  c.write(9, col, text::transform(h.X_ZUS_BE, "9"));
  // A child line also shows its reduction percent.
  if (text::alltrim(x.X_SEX) == "CHD") c.write(10, col, text::transform(h.X_K_ER, "99") + "%");
  c.write(11, col, h.X_HTL_BEM.substr(0, 30));
  c.write(12, col, h.X_HTL_ZSX.substr(0, 23));
  c.write(13, col, text::transform(hotel_surcharge(x, s).stored(), "9999.99"));
  c.write(14, col, text::transform(hotel_price(x, s).stored(), "9999.99"));
  // The column's total, price plus surcharge, is shown to the right of "GES.:".
  c.write(14, col + 15,
          text::transform((hotel_price(x, s) + hotel_surcharge(x, s)).stored(), "99999.99"));
}

// Season of a slot from its check-in date, through the price sheet.
char slot_season(core::Station& st, const HotelSlot& h) {
  // With no check-in date or no price sheet, the season is blank, which prices the stay at 0.
  if (h.X_HTL_V.empty()) return ' ';
  // The sheet is made current before H_SAISON is asked for the season of the check-in date.
  if (!seek_sheet(st.areas.area(core::area::kHotelPriceSheets), h.X_HTL_C)) return ' ';
  return products::H_SAISON(st, h.X_HTL_V);
}

// The input of one hotel column (slot s).
void slot_input(core::Station& st, BookingVars& x, int s) {
  HotelSlot& h = x.hotels[s];
  const int col = s == 0 ? kCol1 : kCol2;
  const bool tour_operator = core::business_variant(st).is_tour_operator();
  const bool child = text::alltrim(x.X_SEX) == "CHD";
  const core::VarList slot = core::vars_of(h);
  {
    ui::Form f(st.console);
    core::add_fields(f, slot, kSlotStay, {.col = col});
    f.read();
  }
  if (tour_operator) {
    // The season follows the dates as typed now.
    h.X_SAISON = slot_season(st, h);
    // Nights are the day difference of check-out and check-in: the 10th to the 17th gives 7, the
    // one-week price.
    const int nights = !h.X_HTL_V.empty() && !h.X_HTL_B.empty()
                           ? h.X_HTL_B.day_number() - h.X_HTL_V.day_number()
                           : 0;
    // Without a sheet, the price keeps what it holds, 0 from BCH_LEIS unless typed below.
    if (seek_sheet(st.areas.area(core::area::kHotelPriceSheets), h.X_HTL_C))
      hotel_price(x, s) = H_PRS(st.areas.area(core::area::kHotelPriceSheets), h.X_SAISON, nights, h.X_ZIM_A,
                                static_cast<int>(h.X_ZUS_BE), h.X_K_ER, x.X_SEX);
  }
  if (child) {
    ui::Form f(st.console);
    core::add_fields(f, slot, kSlotChild, {.col = col});
    f.read();
    // A child's reduction applies to both the sheet price and the surcharge: 300.00 at 50 becomes
    // 150.00.
    if (h.X_K_ER > 0) {
      hotel_price(x, s) = reduced(hotel_price(x, s), h.X_K_ER);
      hotel_surcharge(x, s) = reduced(hotel_surcharge(x, s), h.X_K_ER);
    }
  }
  show_slot(st, x, s);
  // The amounts as offered: a child's are reduced already.
  const Money offered_price = hotel_price(x, s), offered_surcharge = hotel_surcharge(x, s);
  // The form edits plain numbers, so the amounts go through these copies and back into Money in
  // `settle`.
  double price = offered_price.stored(), surcharge = offered_surcharge.stored();
  {
    core::VarList v = slot;
    v("SURCHARGE", surcharge, 7, 2)("PRICE", price, 7, 2);
    ui::Form f(st.console);
    core::add_fields(f, v, kSlotAll, {.col = col});
    f.read();
  }
  // The child reduction counts once: an amount offered reduced and left
  // as it was stays; an amount the clerk typed is the adult amount and is
  // reduced now.
  const auto settle = [&](double typed, Money offered) {
    const Money m = Money::units(typed);
    // Offered 150.00 after 50 percent: left as is, it stays 150.00; typed as 300.00, it becomes
    // 150.00; typed as 200.00, it becomes 100.00.
    if (!child || h.X_K_ER <= 0 || m == offered) return m;
    return reduced(m, h.X_K_ER);
  };
  hotel_price(x, s) = settle(price, offered_price);
  hotel_surcharge(x, s) = settle(surcharge, offered_surcharge);
  show_slot(st, x, s);
}

}  // namespace

void BCH_LEIS(core::Station& st, BookingVars& x) {
  const bool tour_operator = core::business_variant(st).is_tour_operator();
  // Each sheet look-up below leaves the sheet on that hotel's record, with order 1 and no filter.
  db::WorkArea& sheet = st.areas.area(core::area::kHotelPriceSheets);
  // The sheet's current values for hotels that have one.
  if (tour_operator)
    for (HotelSlot& h : x.hotels)
      if (seek_sheet(sheet, h.X_HTL_C)) take_sheet(sheet, h);
  // Prices and special services are per line.
  for (int s = 0; s < 2; ++s) {
    // Season, special-services text, hotel price and surcharge start again for every passenger
    // line. The service prices below, by contrast, start from what the line holds.
    x.hotels[s].X_SAISON = ' ';
    x.hotels[s].X_HTL_ZSX = std::string(40, ' ');
    hotel_price(x, s) = Money{};
    hotel_surcharge(x, s) = Money{};
  }
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::PopupMenu);
    draw_services_box(st, x);
    // Hotel 1's stay follows the flights.
    HotelSlot& h1 = x.hotels[0];
    // Hotel 1's check-in and check-out follow the outbound and return flight dates when these are
    // set; hotel 2's dates are typed.
    if (!x.outbound().X_ABFLGDAT.empty()) h1.X_HTL_V = x.outbound().X_ABFLGDAT;
    if (!x.ret().X_ABFLGDAT.empty()) h1.X_HTL_B = x.ret().X_ABFLGDAT;
    // Seasons.
    for (int s = 0; s < 2; ++s) {
      HotelSlot& h = x.hotels[s];
      // Seasons are needed only for sheet pricing, so other variants keep them blank.
      if (h.named() && tour_operator) h.X_SAISON = slot_season(st, h);
      show_slot(st, x, s);
    }
    // The hotels.
    for (int s = 0; s < 2; ++s)
      if (x.hotels[s].named()) slot_input(st, x, s);
    // Services.
    Services& sv = x.services;
    PriceSet& p = x.prices;
    // The service prices are edited as numbers and turned back into Money after the form.
    double trans = p.X_TRANS_PRS.stored(), mw = p.X_MW_PRS.stored(), bj = p.X_BJ_PRS.stored(),
           t1 = p.X_TOUR_P_1.stored(), t2 = p.X_TOUR_P_2.stored();
    {
      core::VarList v = core::vars_of(sv);
      v("TRANS", trans, 7, 2)("MW", mw, 7, 2)("BJ", bj, 7, 2)("T1", t1, 7, 2)("T2", t2, 7, 2);
      ui::Form f(st.console);
      core::add_fields(f, v, kServices);
      f.read();
    }
    p.X_TRANS_PRS = Money::units(trans);
    p.X_MW_PRS = Money::units(mw);
    p.X_BJ_PRS = Money::units(bj);
    p.X_TOUR_P_1 = Money::units(t1);
    p.X_TOUR_P_2 = Money::units(t2);
    // The list price of the line.
    p.X_LST_PRS = p.X_HTL_P_1 + p.X_HTL_ZS1 + p.X_HTL_P_2 + p.X_HTL2_ZS1 + p.X_TOUR_P_1 +
                  p.X_TOUR_P_2 + p.X_MW_PRS + p.X_BJ_PRS;
    // The key wait keeps the finished form and its prices on screen until the clerk has seen them.
    st.console.write(23, 1, text::padr("Bitte eine Taste druecken !", 78));
    st.console.wait_key();
  }
  // The prompt row is cleared once the box is gone, and the hotel names are shown again on the
  // booking screen.
  st.console.clear(23, 1, 23, 78);  // inside the frame
  show_hotels(st, x);
}

}  // namespace pelora::bookings

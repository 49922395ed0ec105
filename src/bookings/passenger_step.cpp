// The passenger line of booking entry.

#include "bookings/passenger_step.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bookings/bookings.h"
#include "bookings/flight_price.h"
#include "bookings/hotel_step.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/toolkit.h"
#include "masterdata/masterdata.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "products/products.h"

namespace pelora::bookings {

// The padded title is looked up as a substring of kTitles, so it passes whenever those three
// characters occur anywhere in that text. The name form uses this as the title field's validation,
// so the clerk cannot leave the field until it passes.
bool title_accepted(std::string_view title) {
  // `$` of the three characters as typed (blank-padded): "   " occurs in
  // the list as well, and so passes.
  const std::string t = text::padr(title, 3);
  return kTitles.find(t) != std::string_view::npos;
}

bool is_noname(std::string_view name) {
  // Trimming makes "  NONAME  " match, but the comparison is otherwise exact, so a name such as
  // "NONAMES" is an ordinary passenger.
  const std::string_view n = text::alltrim(name);
  return n == "NONAME" || n == "NO NAME";
}

// Only a dated leg can be full. For example, a dated leg with 0 seats left and no extra flight is
// full; the same leg marked as an extra flight is not, and a leg without a date never is.
bool leg_full(const RequestLeg& leg) { return leg.dated && leg.seats_left <= 0 && !leg.extra_flight; }

std::optional<std::string_view> noname_refusal(int count, const RequestLeg& outbound,
                                               const RequestLeg& ret) {
  // An extra flight the dated flights do not hold counts no seats: it
  // refuses nothing.
  if (outbound.dated && !outbound.extra_flight && count > outbound.seats_left)
    return "Anzahl der NONAME-Buchungen ueberschreiten das H-Kontingent !";
  // The outbound leg is checked first, so when both legs are short only the outbound message comes
  // back. A count equal to the seats left passes: with 3 seats left, 3 is accepted and 4 is
  // refused.
  if (ret.dated && !ret.extra_flight && count > ret.seats_left)
    return "Anzahl der NONAME-Buchungen ueberschreiten das R-Kontingent !";
  return std::nullopt;
}

// The whole trimmed setting must parse as a number, or the preset is 0. For example, "2.50" gives
// 2.5, while "2.5x" or an empty setting gives 0.
double service_charge_preset(const core::Station& st) {
  const std::string v(text::alltrim(st.settings.get(kServiceChargePreset)));
  if (v.empty()) return 0;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  return end && *end == '\0' ? d : 0;
}

bool captures_address(const core::Station& st, const BookingVars& x) {
  // Each line starts with X_KND_OK false, so X_ADR_OK is the only way an address already captured
  // stops another capture. NONAME lines and titles other than MR and MRS never capture an address.
  if (!st.g.P_KND_ADR || x.X_ADR_OK || is_noname(x.X_NAME)) return false;
  const std::string_view title = text::alltrim(x.X_SEX);
  if (title != "MR" && title != "MRS") return false;
  if (core::business_variant(st).is_agency()) return true;
  const std::string_view agt = text::alltrim(x.party.X_AGT_CODE);
  // An empty agency code returns false here, so an empty extra-agency setting can never match
  // below.
  if (agt.empty()) return false;
  return agt == text::alltrim(st.g.P_AGT) || agt == text::alltrim(st.settings.get(kAddressCaptureExtraAgency));
}

// ---- Screens ---------------------------------------------------------------------------

namespace {

namespace key = console::key;

// Passenger lines use screen rows 18 to 21, four to a page. BCH_KND clears these rows and starts
// again at the first row when the next line would pass the last.
constexpr int kFirstRow = 18, kLastRow = 21;

// Kinds 'P' and 'H' take the services step (BCH_LEIS) and the incoming-agency question. Every
// other kind takes flight_prices.
bool package_kind(const BookingVars& x) { return x.kind == 'P' || x.kind == 'H'; }
std::string_view title_of(const BookingVars& x) { return text::alltrim(x.X_SEX); }

RequestLeg request_leg(const LegVars& l) {
  // A leg counts as dated when its date is not empty. It is an extra flight only when X_ZF trimmed
  // is exactly "J".
  return {!l.X_ABFLGDAT.empty(), l.X_KONT_R, text::alltrim(l.X_ZF) == "J"};
}

// The row of the line is cleared and the row pointer goes back, so the
// next line takes the same row.
void drop_row(core::Station& st, BookingVars& x) {
  // Columns 1 to 78 of the line's row are cleared.
  st.console.clear(x.P, 1, x.P, 78);
  // The row can fall no lower than one above the first line row, so BCH_KND's increment lands on
  // the first row again. For example, 18 goes back to 17, and the next line is entered on 18.
  x.P = std::max(x.P - 1, kFirstRow - 1);
}

// The values every line starts from; everything else carries over from
// the line before.
void reset_line(core::Station& st, BookingVars& x) {
  x.X_GEB_DAT = {};
  x.K_GEB_DAT = {};
  x.X_NOTIZ = std::string(60, ' ');
  x.X_BCH_BEM = std::string(12, ' ');
  x.X_BCHBEM_H = " ";
  x.X_BCHBEM_R = " ";
  PriceSet& p = x.prices;
  p.X_ZUSCHL_2 = Money{};
  p.X_ZUSCHL_4 = Money{};
  // The service charge starts from the company preset on every line, not at zero.
  p.X_ZUSCHL_5 = Money::units(service_charge_preset(st));
  p.X_UMBCH_GEB = Money{};
  p.X_PTA_GEB = Money{};
  p.X_RS_PRS = Money{};
  x.X_GESAMT = 0;
  // The free-baggage entries are blanked, so a line whose clerk skips the baggage question stores
  // none.
  for (std::string& fg : x.X_FG) fg = "  ";
  x.address = CapturedAddress{};
  // Both flags start false, so a line that is cancelled part-way reads as neither entered nor
  // stored.
  x.X_KND_OK = false;
  x.SP_OK = false;
}

void show_names(core::Station& st, const BookingVars& x) {
  // The columns match the name form (3, 7 and 20). The ticket number at column 33 appears only on
  // screen S, where it is also typed.
  st.console.write(x.P, 3, text::padr(x.X_SEX, 3));
  st.console.write(x.P, 7, text::padr(x.X_NAME, 12));
  st.console.write(x.P, 20, text::padr(x.X_VORNAME, 12));
  if (x.screen == 'S') st.console.write(x.P, 33, text::padr(x.X_E_TIX_NR, 11));
}

// The stored value of the amount is formatted through the given picture.
std::string money(Money m, std::string_view picture) { return text::transform(m.stored(), picture); }

// The prices on the line's row (and, on screen H, tours and insurances).
void show_prices(core::Station& st, const BookingVars& x) {
  const PriceSet& p = x.prices;
  console::Console& c = st.console;
  // Screen H shows hotel, tours, surcharges with the PTA fee, transfer and travel price. It also
  // writes the two tours on rows 8 and 9 and the insurances.
  if (x.screen == 'H') {
    c.write(x.P, 33, money(p.X_HTL_P_1 + p.X_HTL_P_2, "99999.99"));
    c.write(x.P, 42, money(p.X_TOUR_P_1 + p.X_TOUR_P_2, "99999.99"));
    c.write(x.P, 51, money(p.X_ZUSCHLAG + p.X_ZUSCHL_2 + p.X_ZUSCHL_3 + p.X_ZUSCHL_4 + p.X_PTA_GEB, "99999.99"));
    c.write(x.P, 60, money(p.X_TRANS_PRS, "99999.99"));
    c.write(x.P, 70, money(p.X_RS_PRS, "99999.99"));
    c.write(8, 13, x.services.X_TOUR_1);
    c.write(9, 13, x.services.X_TOUR_2);
    show_insurances(st, x.insurances);
    return;
  }
  // On the other screens the list price, the three taxes summed and the surcharges with both
  // service fees share the row with the travel price. Neither screen shows the discount or
  // X_ZUSCHL_5.
  c.write(x.P, 45, money(p.X_LST_PRS, "99999.99"));
  c.write(x.P, 54, money(p.X_TAX_1 + p.X_TAX_2 + p.X_TAX_3, "9999.99"));
  c.write(x.P, 62, money(p.X_ZUSCHLAG + p.X_ZUSCHL_2 + p.X_ZUSCHL_3 + p.X_ZUSCHL_4 + p.X_SG_OW +
                             p.X_SG_RT + p.X_PTA_GEB,
                         "9999.99"));
  c.write(x.P, 70, money(p.X_RS_PRS, "99999.99"));
}

// Title, name and first name on the row; false: the line is cancelled.
bool name_input(core::Station& st, BookingVars& x) {
  // When title and both names are all blank, the title becomes three blanks so the form opens on a
  // padded field. Otherwise title and name carry over from the previous line.
  if (text::alltrim(x.X_SEX).empty() && text::alltrim(x.X_NAME).empty() &&
      text::alltrim(x.X_VORNAME).empty())
    x.X_SEX = "   ";
  // Only the first name is cleared for every line.
  x.X_VORNAME = std::string(24, ' ');
  for (;;) {
    static constexpr core::FormItem kName[] = {
        {0, 3, "X_SEX", "@!"}, {0, 7, "X_NAME", "@!S12"}, {0, 20, "X_VORNAME", "@!S12"}};
    ui::Form f(st.console);
    const core::FormFields fields = core::add_fields(f, core::vars_of(x), kName, {.row = x.P});
    fields["X_SEX"].valid([&] { return title_accepted(x.X_SEX); });
    const ui::ReadResult r = f.read();
    // Both names are run through core::SZ and repadded to 24 before any test, so the tests and the
    // list lookup see the processed values.
    x.X_NAME = text::padr(core::SZ(st, x.X_NAME), 24);
    x.X_VORNAME = text::padr(core::SZ(st, x.X_VORNAME), 24);
    // A blank title cancels even though title_accepted lets "   " through the field. So does Esc,
    // or a line with both names blank.
    if (r.escaped || text::alltrim(x.X_SEX).empty() ||
        (text::alltrim(x.X_NAME).empty() && text::alltrim(x.X_VORNAME).empty()))
      return false;
    // The same passenger in the passenger list: the clerk looks and
    // accepts with Enter, or corrects the name.
    db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
    // With the passenger list not open, or no exact match, the name is taken at once.
    bool accepted = true;
    if (pl.used()) {
      core::SelectionGuard sel(st.areas);
      st.areas.select(core::area::kPassengerList);
      pl.set_order(static_cast<int>(core::PlOrder::Name));
      // The lookup key is the name and the first name, each padded to 24, in the list's name
      // order.
      if (pl.seek(text::padr(x.X_NAME, 24) + text::padr(x.X_VORNAME, 24), db::SeekMode::Exact)) {
        GEFUNDEN(st, 0);
        // Only Enter accepts the duplicate. Any other key reopens the form with the values as
        // typed, so the clerk can correct them.
        accepted = st.console.last_key() == key::kEnter;
      }
    }
    if (accepted) return true;
  }
}

void free_baggage(core::Station& st, BookingVars& x) {
  std::array<std::string, 8> airlines;
  // The flight codes of all eight legs go to P_FGX, which fills X_FG for this line.
  for (std::size_t i = 0; i < airlines.size(); ++i) airlines[i] = x.legs[i].X_FLG_CODE;
  passengerlist::P_FGX(st, airlines, x.X_FG);
}

// The flight price step for the kinds without hotels.
void flight_prices(core::Station& st, BookingVars& x) {
  // Each leg is passed with its state (from date and remark), route and date.
  const auto leg = [](const LegVars& l) {
    return PriceLeg{core::leg_state(l.X_ABFLGDAT, l.X_BEM), l.X_VON, l.X_NACH, l.X_ABFLGDAT};
  };
  // The charges and fare travel to BCH_PRS in separate structures and are copied back field by
  // field. The list price crosses as a stored double and returns through Money::units.
  FlightStepInput in;
  in.ver_code = x.party.X_VER_CODE;
  in.outbound = leg(x.outbound());
  in.ret = leg(x.ret());
  in.infant = title_of(x) == "INF";
  in.pta_plus = x.X_PTA == "+";
  PriceSet& p = x.prices;
  FlightCharges c{x.X_FLG_ART, p.X_TAX_1, p.X_TAX_2, p.X_TAX_3, p.X_ZUSCHLAG, p.X_ZUSCHL_2,
                  p.X_ZUSCHL_3, p.X_SG_OW, p.X_SG_RT};
  products::FareChoice fare;
  fare.X_SEX = x.X_SEX;
  fare.X_LST_PRS = p.X_LST_PRS.stored();
  fare.X_TIX_DSG = x.X_TIX_DSG;
  fare.X_H_TIX_FB = x.X_H_TIX_FB;
  fare.X_R_TIX_FB = x.X_R_TIX_FB;
  BCH_PRS(st, in, c, fare);
  x.X_FLG_ART = c.X_FLG_ART;
  p.X_TAX_1 = c.X_TAX_1, p.X_TAX_2 = c.X_TAX_2, p.X_TAX_3 = c.X_TAX_3;
  p.X_ZUSCHLAG = c.X_ZUSCHLAG, p.X_ZUSCHL_2 = c.X_ZUSCHL_2, p.X_ZUSCHL_3 = c.X_ZUSCHL_3;
  p.X_SG_OW = c.X_SG_OW, p.X_SG_RT = c.X_SG_RT;
  p.X_LST_PRS = Money::units(fare.X_LST_PRS);
  // The ticket fields are repadded to their form widths, 8 and 14, whatever BCH_PRS returned.
  x.X_TIX_DSG = text::padr(fare.X_TIX_DSG, 8);
  x.X_H_TIX_FB = text::padr(fare.X_H_TIX_FB, 14);
  x.X_R_TIX_FB = text::padr(fare.X_R_TIX_FB, 14);
}

void incoming_agency(core::Station& st, BookingVars& x) {
  // The incoming agency is asked only outside the agency variant and only for package kinds.
  if (core::business_variant(st).is_agency() || !package_kind(x)) return;
  // The question comes only when code and name are both blank, so a value from an earlier line
  // carries over. When the picker is declined, a typed name is kept with a blank code, and Esc
  // keeps the old name.
  if (text::alltrim(x.X_AGT_I_CODE).empty() && text::alltrim(x.X_AGENTUR_I).empty()) {
    core::SelectionGuard sel(st.areas);
    if (masterdata::TB_AGT_I(st) == masterdata::Pick::Chosen) {
      db::WorkArea& a = st.areas.area(masterdata::kIncomingArea);
      x.X_AGT_I_CODE = text::padr(a.get(core::agt_i::AGT_I_CODE), 3);
      x.X_AGENTUR_I = text::padr(a.get(core::agt_i::AGENTUR_I), 24);
    } else {
      const expr::Value v = core::FRAGE(st, "Agentur (Inc.) ?:", expr::Value(x.X_AGENTUR_I), "@!");
      if (st.console.last_key() != key::kEsc) x.X_AGENTUR_I = text::padr(v.text(), 24);
    }
  }
  // Screens S and H show the code and name on row 14.
  if (x.screen == 'S' || x.screen == 'H')
    st.console.write(14, 17, "[" + x.X_AGT_I_CODE + "] " + x.X_AGENTUR_I);
}

// ---- The pricing form ----

// The amounts of the first pass, by their names in the form.
struct MoneyInput {
  std::string_view name;
  // A pointer to member lets one loop copy each amount into a double for the form and another loop
  // copy it back.
  Money PriceSet::*field;
};
constexpr MoneyInput kAmounts[] = {
    {"X_LST_PRS", &PriceSet::X_LST_PRS},   {"X_TAX_1", &PriceSet::X_TAX_1},       {"X_TAX_2", &PriceSet::X_TAX_2},
    {"X_TAX_3", &PriceSet::X_TAX_3},       {"X_ZUSCHLAG", &PriceSet::X_ZUSCHLAG}, {"X_ZUSCHL_2", &PriceSet::X_ZUSCHL_2},
    {"X_ZUSCHL_3", &PriceSet::X_ZUSCHL_3}, {"X_TRANS_PRS", &PriceSet::X_TRANS_PRS}, {"X_RABATT", &PriceSet::X_RABATT},
    {"X_ZUSCHL_4", &PriceSet::X_ZUSCHL_4}, {"X_ZUSCHL_5", &PriceSet::X_ZUSCHL_5}, {"X_SG_OW", &PriceSet::X_SG_OW},
    {"X_SG_RT", &PriceSet::X_SG_RT},       {"X_PTA_GEB", &PriceSet::X_PTA_GEB}};

// The first pass in reading order: prices with the dates, the transfer
// flag and the currency between them; the PTA fee last (asked only with
// PTA). Then the requests, the note, and the commission flags of either
// side.
constexpr core::FormItem kPrices[] = {
    {2, 19, "X_LST_PRS", "99999.99"},  {2, 48, "X_GEB_DAT"},            {2, 67, "X_OPTION"},
    {4, 19, "X_TAX_1", "9999.99"},     {5, 19, "X_TAX_2", "9999.99"},   {6, 19, "X_TAX_3", "9999.99"},
    {4, 48, "X_ZUSCHLAG", "99999.99"}, {5, 48, "X_ZUSCHL_2", "99999.99"}, {6, 48, "X_ZUSCHL_3", "99999.99"},
    {4, 67, "X_TRANS_PRS", "99999.99"}, {4, 75, "X_TRANSFER", "!"},     {5, 67, "X_RABATT", "99999.99"},
    {6, 67, "X_WAEHRUNG", "!!!"},      {8, 30, "X_ZUSCHL_4", "99999.99"}, {8, 67, "X_ZUSCHL_5", "99999.99"},
    {9, 27, "X_SG_OW", "99999.99"},    {9, 43, "X_SG_RT", "99999.99"},  {9, 67, "X_PTA_GEB", "99999.99"}};
// The request fields appear only outside the tour-operator variant. The blank defaults in
// pricing_form are set to "N" under the same condition.
constexpr core::FormItem kRequests[] = {{11, 10, "X_BCHBEM_H", "!"}, {11, 19, "X_BCHBEM_R", "!"}};
constexpr core::FormItem kNote[] = {{11, 28, "X_NOTIZ", "@S47"}};
// The operator flags sit in the left half of the form texts (column 35) and the agency flags in
// the right half (column 72).
constexpr core::FormItem kVerFlags[] = {{13, 35, "VER_TP", "!"}, {14, 35, "VER_ZP", "!"}, {15, 35, "VER_MW", "!"}};
constexpr core::FormItem kAgtFlags[] = {{13, 72, "AGT_TP", "!"}, {14, 72, "AGT_ZP", "!"}, {15, 72, "AGT_MW", "!"}};
// The second pass: each side's commission, the rate in mode "P", else the
// amount; then the purchase price.
constexpr core::FormItem kVerRate[] = {{18, 16, "X_VER_PROV", "99.99"}};
// The amount uses the same position as the rate. Each side adds only one of the two, depending on
// its mode.
constexpr core::FormItem kVerAmount[] = {{18, 16, "VER_PX", "9999.99"}};
constexpr core::FormItem kAgtRate[] = {{18, 53, "X_AGT_PROV", "99.99"}};
constexpr core::FormItem kAgtAmount[] = {{18, 53, "AGT_PX", "9999.99"}};
// The purchase price is read on its own, after the computed prices are shown.
constexpr core::FormItem kPurchase[] = {{21, 19, "EK", "99999.99"}};

// The texts are drawn on rows 2 to 21 from column 3, and the item tables' columns fall within
// them. For example, the first label ends with its colon at column 18, so the list price field at
// column 19 follows it directly. Empty entries become horizontal lines.
constexpr std::string_view kFormTexts[] = {
    " LST-PRS/Brutto:99999.99  Geburtsdatum .....:11.11.11  Option  :11.11.11  ",
    "",
    " Tax-(H-Flug)  :9999.99   Flugzuschlag .....:99999.99 Transfer :        + ",
    " Tax-(R-Flug)  :          Festzuschlag .....:         Rabatt   :          ",
    " Tax-(HR-Flug) :          Checckin-Gebuehr .:         Waehrung :EUR       ",
    "",
    " Bearbeitungsgebuehr (VER):                      Service Charge:          ",
    " Servicegebuehr -> (OW):         / (RT):             TA-Gebuehr:          ",
    "",
    " REQ-H:N  REQ-R:N  Notiz:                                                 ",
    "",
    " VER-Prov. auf Tax .....(J/N) ?:      AGT-Prov. auf Tax .....(J/N) ?:     ",
    " VER-Prov. auf Zuschlag (J/N) ?:      AGT-Prov. auf Zuschlag (J/N) ?:     ",
    " MWST von Veranstalter  (J/N) ?:      MwSt an Agentur .......(J/N) ?:     ",
    "",
    " Ver-Prov. (F)est/(P)rozentual :      Agt-Prov. (F)est/(P)rozentual :     ",
    " Ver-Prov. :                          AGT-Prov. :                         ",
    " MwSt .....:                          MwSt .....:                         ",
    "",
    " Einkaufspreis :                      Reise-/VK-PRS :          /          ",
};

std::string yn(bool b) { return b ? "J" : "N"; }

// The mode letter goes on row 17. Mode 'P' shows the rate with a percent sign; any other mode
// shows the fixed amount with the currency.
void show_commission(core::Station& st, char mode, double rate, Money amount, int mode_col, int col) {
  console::Console& c = st.console;
  c.write(17, mode_col, std::string(1, mode));
  if (mode == 'P')
    c.write(18, col, text::transform(rate, "99.99") + "%" + "( % )");
  else
    c.write(18, col, money(amount, "9999.99") + "(EUR)");
}

void pricing_form(core::Station& st, BookingVars& x) {
  // These settings and variant tests are read once, before the form is drawn, and decide which
  // fields exist in either pass.
  const bool a = core::business_variant(st).is_agency();
  const bool v1 = core::business_variant(st).is_v1();
  // When the booking's agency is the station's own agency, the agency commission value is not
  // asked in the second pass.
  const bool own_agency = text::alltrim(x.party.X_AGT_CODE) == text::alltrim(st.g.P_AGT);
  const bool flags_hidden = package_kind(x) && st.settings.get(kCommissionFlagsHiddenForPackages);
  const bool rates_fixed = st.settings.get(kCommissionPercentagesFixed);
  const bool hidden_entry = st.settings.get(kHiddenCommissionEntry);
  PriceSet& p = x.prices;
  console::Console& c = st.console;

  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::PopupMenu);
  c.box(1, 2, 22, 77, console::Line::single, c.colours().standard(), true);
  // Each of the 20 texts takes its own row, so the text table must keep exactly 20 entries.
  for (int i = 0; i < 20; ++i) {
    const int row = 2 + i;
    if (kFormTexts[i].empty())
      c.hline(row, 2, 77, console::Line::single, c.colours().standard());
    else
      c.write(row, 3, kFormTexts[i]);
  }
  // In the agency variant, the right half (the agency's flags and commission) is blanked on those
  // six rows.
  if (a)
    for (int row : {13, 14, 15, 17, 18, 19}) c.clear(row, 40, row, 76);
  show_commission(st, p.X_F_P, x.party.X_VER_PROV, p.X_VER_PX, 35, 16);
  if (!a) show_commission(st, p.X_AGT_F_P, x.party.X_AGT_PROV, p.X_AGT_PX, 72, 53);

  // This setting forces the agency VAT flag to "N" before the form shows it.
  if (st.settings.get(kAgencyVatOffAtBooking)) x.party.X_AGT_MW = "N";
  // First pass: prices, dates, fees, currency, requests, note, flags.
  double values[std::size(kAmounts)];
  // The form edits doubles, so every amount is copied out here and converted back after the read.
  for (std::size_t i = 0; i < std::size(kAmounts); ++i) values[i] = (p.*kAmounts[i].field).stored();
  std::string ver_tp = yn(p.X_VER_TP), ver_zp = yn(p.X_VER_ZP), ver_mw = yn(p.X_VER_MW);
  std::string agt_tp = yn(p.X_AGT_TP), agt_zp = yn(p.X_AGT_ZP);
  // Any agency VAT value other than "J" is shown and kept as "N".
  std::string agt_mw = text::alltrim(x.party.X_AGT_MW) == "J" ? "J" : "N";
  // Outside the tour-operator variant, blank request answers default to "N" so the fields open
  // with a value.
  const bool requests_typed = !core::business_variant(st).is_tour_operator();
  if (requests_typed) {
    if (text::alltrim(x.X_BCHBEM_H).empty()) x.X_BCHBEM_H = "N";
    if (text::alltrim(x.X_BCHBEM_R).empty()) x.X_BCHBEM_R = "N";
  }
  {
    core::VarList v = core::vars_of(x);
    for (std::size_t i = 0; i < std::size(kAmounts); ++i) v(kAmounts[i].name, values[i], 8, 2);
    v("X_TRANSFER", x.services.X_TRANSFER);
    v("VER_TP", ver_tp)("VER_ZP", ver_zp)("VER_MW", ver_mw)("AGT_TP", agt_tp)("AGT_ZP", agt_zp)("AGT_MW", agt_mw);
    ui::Form f(st.console);
    const std::span<const core::FormItem> prices(kPrices);
    // The PTA fee is the last item, so dropping it removes that field alone when X_PTA is not "+".
    const core::FormFields fields = core::add_fields(f, v, x.X_PTA == "+" ? prices : prices.first(prices.size() - 1));
    // The code may not contain a blank and must occur in the list. A three-character code without
    // blanks can therefore only be one of the four codes shown.
    fields["X_WAEHRUNG"].valid([&] {
      return x.X_WAEHRUNG.find(' ') == std::string::npos &&
             std::string_view("EUR DEM NLG TRL").find(x.X_WAEHRUNG) != std::string_view::npos;
    });
    if (requests_typed) core::add_fields(f, v, kRequests);
    core::add_fields(f, v, kNote);
    if (!flags_hidden) {
      // The V1 variant has no operator flags, and the agency variant has no agency flags. The
      // setting for packages hides both.
      if (!v1) {
        const core::FormFields flags = core::add_fields(f, v, kVerFlags);
        // The flags are editable only in percentage mode 'P'; otherwise they are shown read-only.
        if (p.X_F_P != 'P')
          for (const core::FormItem& it : kVerFlags) flags[it.name].read_only();
      }
      if (!a) {
        const core::FormFields flags = core::add_fields(f, v, kAgtFlags);
        if (p.X_AGT_F_P != 'P')
          for (const core::FormItem& it : kAgtFlags) flags[it.name].read_only();
      }
    }
    f.read();
  }
  for (std::size_t i = 0; i < std::size(kAmounts); ++i) p.*kAmounts[i].field = Money::units(values[i]);
  // A flag is true only for an exact "J", so a blank answer clears it.
  p.X_VER_TP = ver_tp == "J", p.X_VER_ZP = ver_zp == "J", p.X_VER_MW = ver_mw == "J";
  p.X_AGT_TP = agt_tp == "J", p.X_AGT_ZP = agt_zp == "J";
  x.party.X_AGT_MW = agt_mw == "J" ? "J" : "N";

  // Second pass: the commission values.
  {
    ui::Form f(st.console);
    double ver_px = p.X_VER_PX.stored(), agt_px = p.X_AGT_PX.stored();
    // The second pass uses its own variable list, holding only the two rates and the two amounts.
    core::VarList v;
    v("X_VER_PROV", x.party.X_VER_PROV, 5, 2)("VER_PX", ver_px, 7, 2);
    v("X_AGT_PROV", x.party.X_AGT_PROV, 5, 2)("AGT_PX", agt_px, 7, 2);
    // Entered and shown black on black with the hidden entry.
    const auto add = [&](std::span<const core::FormItem> items) {
      const core::FormFields one = core::add_fields(f, v, items);
      // With hidden entry, the first field of each added group is coloured black on black, both
      // while typed and when shown.
      if (hidden_entry) one[items[0].name].colour("N/N,N/N,,,N/N");
    };
    // In mode 'P', the rate is entered only when rates are not fixed; any other mode asks for the
    // amount instead.
    if (p.X_F_P == 'P') {
      if (!rates_fixed) add(kVerRate);
    } else {
      add(kVerAmount);
    }
    // The agency side is asked only outside the agency variant and only for an agency other than
    // the station's own.
    if (!a && !own_agency) {
      if (p.X_AGT_F_P == 'P') {
        if (!rates_fixed) add(kAgtRate);
      } else {
        add(kAgtAmount);
      }
    }
    f.read();
    p.X_VER_PX = Money::units(ver_px);
    p.X_AGT_PX = Money::units(agt_px);
  }

  // The rules are read once and used for both computations.
  const PriceRules rules = price_rules(st);
  sync_prices(x);
  BCH_PRSX(p, rules);
  st.console.wait_key();
  // The insurance question comes between two computations. The second computation takes in what
  // BCH_VERS did before the total is set.
  insurances_for_next_passenger(x.insurances);
  if (core::ask_yes_no(st, "Versicherung abschliessen (J/N) ?")) BCH_VERS(st, x.insurances);
  sync_prices(x);
  BCH_PRSX(p, rules);
  // X_GESAMT takes the selling price of the second computation.
  x.X_GESAMT = p.X_VK_PRS.stored();
  // The commissions as computed, then the purchase price.
  c.write(18, 16, money(p.X_VER_PX, "9999.99") + "     ");
  // The VAT amounts are written only where the matching VAT flag is set.
  if (p.X_VER_MW) c.write(19, 16, money(p.X_VER_MWST, "9999.99"));
  if (!a) {
    c.write(18, 53, money(p.X_AGT_PX, "9999.99") + "     ");
    if (p.X_AGT_MW) c.write(19, 53, money(p.X_AGT_MWST, "9999.99"));
  }
  c.write(21, 56, money(p.X_RS_PRS, "99999.99"));
  c.write(21, 67, money(p.X_VK_PRS, "99999.99"));
  double ek = p.X_EK_PRS.stored();
  {
    core::VarList v;
    v("EK", ek, 8, 2);
    ui::Form f(st.console);
    core::add_fields(f, v, kPurchase);
    f.read();
  }
  p.X_EK_PRS = Money::units(ek);
  // A positive transfer price sets the transfer flag. A zero price leaves the flag as it was.
  if (p.X_TRANS_PRS.positive()) x.services.X_TRANSFER = "+";
  core::WARN(st, "*");
}

// The seats of the lines stored: the outbound and the return leg take
// `count` seats each (a negative count gives them back), from the agency's allotment when it has one on the
// flight, else from the dated flight; the leg's counters in the form
// follow the record.
void take_seats(core::Station& st, BookingVars& x, int count) {
  // Without the dated flights open, nothing is booked and the form's counters stay as they are.
  db::WorkArea& flights = st.areas.area(products::kAreaFLGKONT);
  db::WorkArea& allotments = st.areas.area(products::kAreaFLGKONTA);
  if (!flights.used()) return;
  // The filters are cleared so the booking sees every flight and allotment record.
  flights.clear_filter();
  if (allotments.used()) allotments.clear_filter();
  products::SeatLine line;
  line.sex = x.X_SEX;
  line.agt = text::padr(x.party.X_AGT_CODE, 3);
  // All eight legs are passed, dated or not, with the agency code padded to 3.
  for (int i = 0; i < 8; ++i) {
    const LegVars& l = x.legs[i];
    line.legs[i].date = l.X_ABFLGDAT;
    line.legs[i].id = {l.X_FLG_CODE, l.X_FLG_NR, l.X_VON, l.X_NACH, l.X_VIA};
  }
  // The allotment table takes part only when it is open.
  products::SeatTables t{flights, allotments.used() ? &allotments : nullptr};
  products::book_seats(t, line, count);
  // Read back what the flight now has left.
  for (LegVars* l : {&x.outbound(), &x.ret()}) {
    // Only the outbound and return legs are read back. Undated legs and infant lines are skipped.
    if (l->X_ABFLGDAT.empty() || title_of(x) == "INF") continue;
    read_leg_seats(st, *l, line.agt);
  }
  // Screen H shows no seat counters. The other screens show them at column 66 on row 7 and on row
  // 14 (screen E) or row 10.
  if (x.screen == 'H') return;
  const auto show = [&](int row, const LegVars& l) {
    st.console.write(row, 66, text::transform(l.X_KONT_G, "9999") + "/");
    st.console.write(row, 71, text::transform(l.X_KONT_R, "9999"));
  };
  show(7, x.outbound());
  show(x.screen == 'E' ? 14 : 10, x.ret());
}

}  // namespace

bool REQ_HR(core::Station& st, BookingVars& x, bool outbound_full, bool return_full) {
  // Full legs start at "J", and only their fields are added to the form.
  core::ScreenGuard guard(st, 11, 10, 14, 40);
  core::FARBE(st, core::Colour::PopupMenu);
  st.console.box(11, 10, 14, 40, console::Line::single, st.console.colours().standard(), true);
  st.console.write(12, 11, " Hinflug   REQUEST (J/N):    ");
  st.console.write(13, 11, " Rueckflug REQUEST (J/N):    ");
  if (outbound_full) x.X_BCHBEM_H = "J";
  if (return_full) x.X_BCHBEM_R = "J";
  static constexpr core::FormItem kRequests[] = {{12, 37, "X_BCHBEM_H", "!"}, {13, 37, "X_BCHBEM_R", "!"}};
  const std::span<const core::FormItem> requests(kRequests);
  const core::VarList v = core::vars_of(x);
  ui::Form f(st.console);
  if (outbound_full) core::add_fields(f, v, requests.first(1));
  if (return_full) core::add_fields(f, v, requests.last(1));
  f.read();
  // The result is false only when a full leg was answered with an exact "N"; any other answer,
  // including a blank, keeps the request. For example, a full outbound leg answered "N" gives
  // false, and BCH_KND then drops the line.
  return !((outbound_full && x.X_BCHBEM_H == "N") || (return_full && x.X_BCHBEM_R == "N"));
}

void BCH_KND(core::Station& st, BookingVars& x) {
  reset_line(st, x);
  // The row, and the line's number.
  if (++x.P > kLastRow) {
    st.console.clear(kFirstRow, 1, kLastRow, 78);
    x.P = kFirstRow;
  }
  db::WorkArea& work = st.areas.area(kWorkArea);
  // The number shown is one more than the lines already in the work table, in picture "99".
  st.console.write(x.P, 1, text::transform(static_cast<double>(work_line_count(work) + 1), "99"));
  // Name.
  if (!name_input(st, x)) {
    drop_row(st, x);
    return;
  }
  // Customer address.
  if (captures_address(st, x)) {
    masterdata::CustomerQuery q;
    q.title = std::string(title_of(x));
    q.name = std::string(text::alltrim(x.X_NAME));
    q.vorname = std::string(text::alltrim(x.X_VORNAME));
    q.knd_nr = x.X_KND_NR;
    const masterdata::CustomerAddress r = masterdata::KNDADR(st, q);
    x.K_KND_NR = r.K_KND_NR;
    x.K_GEB_DAT = r.K_GEB_DAT;
    x.address = {r.X_ANREDE, r.X_STRASSE, r.X_PLZ, r.X_ORT, r.X_LAND, r.X_TELEFON,
                 r.X_TELEFON2, r.X_TELEFAX, r.X_MOBIL, r.X_EMAIL, ""};
    x.X_ADR_OK = true;
    st.areas.select(core::area::kPassengerList);
  }
  // X_KND_NR takes K_KND_NR whether or not an address was captured on this line.
  x.X_KND_NR = x.K_KND_NR;
  // PTA.
  if (!x.ret().X_ABFLGDAT.empty()) {
    const expr::Value v = core::FRAGE(st, "PTA (+/-) ?", expr::Value(std::string("-")), "!");
    x.X_PTA = v.text() == "+" ? "+" : "-";
    if (x.X_PTA == "+") st.console.write(x.screen == 'S' ? 10 : 15, 59, "/PTA");
  }
  // Ticket.
  if (x.screen == 'S') {
    x.X_E_TIX_NR = std::string(18, ' ');
    static constexpr core::FormItem kTicket[] = {{0, 33, "X_E_TIX_NR", "@!S11"}};
    ui::Form f(st.console);
    core::add_fields(f, core::vars_of(x), kTicket, {.row = x.P});
    f.read();
  }
  // A first name without a name is no passenger: the entry ends here.
  if (text::alltrim(x.X_NAME).empty()) {
    x.X_SEX = "   ";
    x.X_VORNAME = std::string(24, ' ');
    x.X_GEB_DAT = {};
    x.K_GEB_DAT = {};
    x.X_E_TIX_NR = std::string(18, ' ');
    drop_row(st, x);
    return;
  }
  show_names(st, x);
  x.X_KND_OK = true;
  // The birth date comes from the capture, or stays empty as reset_line left it.
  x.X_GEB_DAT = x.K_GEB_DAT;
  // Free baggage.
  if (core::ask_yes_no(st, "FREIGEPAECK eintragen (J/N) ?")) free_baggage(st, x);
  // Flight kind.
  const auto present = [&](const LegVars& l) {
    return !l.X_ABFLGDAT.empty() || !text::alltrim(l.X_BEM).empty();
  };
  // With both legs present the flight kind is RT, with exactly one it is OW, and with neither it
  // keeps its previous value.
  if (present(x.outbound()) && present(x.ret()))
    x.X_FLG_ART = "RT";
  else if (present(x.outbound()) != present(x.ret()))
    x.X_FLG_ART = "OW";
  // Services and prices.
  if (package_kind(x)) {
    BCH_LEIS(st, x);
  } else {
    flight_prices(st, x);
    // A round trip drops the one-way service fee, and a one-way trip drops the round-trip fee.
    if (x.X_FLG_ART == "RT") x.prices.X_SG_OW = Money{};
    if (x.X_FLG_ART == "OW") x.prices.X_SG_RT = Money{};
  }
  // Incoming agency.
  incoming_agency(st, x);
  // Formula, pricing form.
  sync_prices(x);
  // The prices are computed and shown before the pricing form, then shown again with what the form
  // changed.
  BCH_PRSX(x.prices, price_rules(st));
  show_prices(st, x);
  pricing_form(st, x);
  show_prices(st, x);
  // Full flights go on request.
  if (core::business_variant(st).is_tour_operator() && title_of(x) != "INF") {
    const bool h_full = leg_full(request_leg(x.outbound()));
    const bool r_full = leg_full(request_leg(x.ret()));
    if (h_full || r_full) {
      if (st.settings.get(kRequestsWithoutConfirmation)) {
        if (h_full) x.X_BCHBEM_H = "J";
        if (r_full) x.X_BCHBEM_R = "J";
      } else if (!REQ_HR(st, x, h_full, r_full)) {
        x.X_KND_OK = false;
        drop_row(st, x);
        return;
      }
    }
  }
  // Request marker.
  x.X_BCH_BEM = text::padr(core::request_marker(x.X_BCHBEM_H == "J", x.X_BCHBEM_R == "J"), 12);
  // Count.
  int count = 1;
  if (is_noname(x.X_NAME)) {
    const auto ask = [&](std::string_view prompt) {
      const expr::Value v = core::FRAGE(st, prompt, expr::Value(1.0), "999");
      // An answer that is not a number counts as 1.
      return v.is_number() ? static_cast<int>(v.number()) : 1;
    };
    // Checked against the seats left in V1 and V2, the confirmed count
    // too: otherwise a confirmation would book past the allotment.
    const auto refused = [&](int n) {
      if (!core::business_variant(st).is_tour_operator()) return false;
      const auto why = noname_refusal(n, request_leg(x.outbound()), request_leg(x.ret()));
      if (!why) return false;
      core::WARN(st, *why);
      core::WARN(st, "NONAME-Buchung wird nicht gespeichert !");
      return true;
    };
    // The confirmed count replaces the first answer and is checked against the seats again. For
    // example, a first answer above kNonameConfirmAbove that is then confirmed as a smaller number
    // stores the smaller count.
    count = ask("Anzahl der NONAME-Buchungen ?:");
    if (refused(count)) {
      drop_row(st, x);
      return;
    }
    if (count > kNonameConfirmAbove) {
      count = ask("Anzahl der NONAME-Buchungen ? / Bestaetigung :");
      if (refused(count)) {
        drop_row(st, x);
        return;
      }
    }
  }
  // Store. A count of 0 stores nothing, and its row is cleared like
  // any line that was not stored.
  if (count <= 0) {
    drop_row(st, x);
  } else {
    // The note goes with the lines only while X_NOTIZ_OK is false, and the flag is set once a line
    // is stored.
    const bool note = !text::alltrim(x.X_NOTIZ).empty() && !x.X_NOTIZ_OK;
    // The seats are taken just before the lines are
    // written. A station killed between the two leaves seats taken without
    // a line, which the recount gives back; never a line in the work table
    // whose seats were not taken, which discarding the unfinished booking
    // would give back a second time.
    take_seats(st, x, count);
    const int stored = append_work_lines(st, work, x, count, note);
    // Seats of lines not written are given back. For example, with a count of 5 and 3 lines
    // stored, 2 seats per leg return.
    if (stored < count) take_seats(st, x, stored - count);  // lines not written give theirs back
    // SP_OK marks the line as stored. A line with no row written is dropped like a cancelled one.
    if (stored > 0) {
      x.SP_OK = true;
      if (note) x.X_NOTIZ_OK = true;
    } else {
      drop_row(st, x);
    }
  }
  // Done: the work table selected again.
  st.console.clear(23, 1, 23, 78);  // inside the frame
  st.areas.select(kWorkArea);
}

}  // namespace pelora::bookings

// The services editor of a passenger line: two hotel stays, transfer, car
// hire, boat hire and two tours with their prices. For package and hotel
// lines these services make the list price, which is why the price editors
// send such lines here.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/price_forms.h"
#include "passengerlist/price_set.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

using bookings::Money;

constexpr int kServicesTop = 3, kServicesLeft = 0, kServicesBottom = 22, kServicesRight = 79;
constexpr int kLabelCol = 1;
// The right-hand hotel's inputs stand this many columns right of the left
// one's; its labels start at this position of the template lines.
constexpr int kSecondHotel = 37;
constexpr std::size_t kRightHalf = 37;

constexpr std::array<std::string_view, 18> kLines = {
    " (Hotel-1)                            (Hotel-2)                             ",
    " HTL-Code/Kat:12345678  Kat:12345678  HTL-Code/Kat:           Kat:          ",
    " Hotel       :",
    " Unterkunft/S:                   S:   Unterkunft/S:                    S:   ",
    " Zimmerart   :",
    " Verpflegung :",
    " Zusatzbett  :",
    " Kinder-Erm. :",
    " Bemerkung   :",
    " Sonderleist.:",
    " SL-Zuschlag :",
    " Hotel-PREIS :         GES.:          Hotel-PREIS :          GES.:          ",
    "",
    "  Transfer ..:     Transfer-Preis:",
    "  Mietwagen  :     von-bis:        -                         Preis:",
    "  Boot/Jacht :     von-bis:        -                         Preis:",
    "  Tour 1 ....:                                               Preis:",
    "  Tour 2 ....:                                               Preis:",
};

constexpr int row_of(std::size_t line) { return kServicesTop + 1 + static_cast<int>(line); }
// Screen column right behind `label` on template line `line`, the first
// one at or after position `from` (the right half: kRightHalf). The labels
// of the two halves are not equally spaced, so columns behind a label of
// the right half are found there, not shifted from the left.
constexpr int after(std::size_t line, std::string_view label, std::size_t from = 0) {
  return kLabelCol + static_cast<int>(kLines[line].find(label, from) + label.size());
}
// The last screen column inside the box.
constexpr int kInnerRight = kServicesRight - 1;

// The service fields of one hotel slot that are not prices.
struct HotelStay {
  std::string code, kat, name, zim_art, verpf, bem, zusx;
  text::Date von, bis;
  double zus_bett = 0;
  double reduction = 0;  // child reduction in percent: typed, never stored

  void describe(core::VarList& v) {
    v("KAT", kat)("VON", von)("BIS", bis)("ZIM_ART", zim_art)("VERPF", verpf)("ZUS_BETT", zus_bett, 1, 0);
    v("REDUCTION", reduction, 2, 0)("BEM", bem)("ZUSX", zusx);
  }
};

// A hotel's inputs. The category stands behind the half's own label; the
// others are the left-hand hotel's, the right-hand one's kSecondHotel
// columns further right. The child reduction is asked for children only.
constexpr int kStayCol = after(1, "HTL-Code/Kat:");
constexpr core::FormItem kCategory[2][1] = {{{row_of(1), after(1, " Kat:"), "KAT", "@!"}},
                                            {{row_of(1), after(1, " Kat:", kRightHalf), "KAT", "@!"}}};
constexpr core::FormItem kStay[] = {
    {row_of(3), kStayCol, "VON", "@D"},       {row_of(3), kStayCol + 9, "BIS", "@D"},
    {row_of(4), kStayCol, "ZIM_ART", "!!!"},  {row_of(5), kStayCol, "VERPF", "@!"},
    {row_of(6), kStayCol, "ZUS_BETT", "9"},   {row_of(7), kStayCol, "REDUCTION", "99%"},
    {row_of(8), kStayCol, "BEM", "@!S23"},    {row_of(9), kStayCol, "ZUSX", "@!S23"},
    {row_of(10), kStayCol, "SURCHARGE", "99999.99"}, {row_of(11), kStayCol, "PRICE", "99999.99"},
};
constexpr std::size_t kReduction = 5;  // kStay's child reduction

struct HotelNames {
  const char *code, *name, *kat, *von, *bis, *zim_art, *verpf, *zus_bett, *bem, *zusx;
};
constexpr HotelNames kHotel1{"HTL_CODE", "HOTEL",   "HTL_KAT", "HTL_VON", "HTL_BIS",
                             "ZIM_ART",  "VERPF",   "ZUS_BETT", "HTL_BEM", "HTL_ZUSX"};
constexpr HotelNames kHotel2{"HTL_CODE_2", "HOTEL_2",   "HTL_KAT_2",  "HTL_VON_2", "HTL_BIS_2",
                             "ZIM_ART_2",  "VERPF_2",   "ZUS_BETT_2", "HTL_BEM_2", "HTL2_ZUSX"};

std::string field_text(db::WorkArea& a, std::string_view f) { return std::string(a.text(f)); }

HotelStay load_stay(db::WorkArea& a, const HotelNames& n) {
  return {field_text(a, n.code),  field_text(a, n.kat), field_text(a, n.name), field_text(a, n.zim_art),
          field_text(a, n.verpf), field_text(a, n.bem), field_text(a, n.zusx), a.date(n.von),
          a.date(n.bis),          a.num(n.zus_bett),    0};
}

void store_stay(db::WorkArea& a, const HotelNames& n, const HotelStay& h) {
  a.set_text(n.kat, h.kat);
  a.set_date(n.von, h.von);
  a.set_date(n.bis, h.bis);
  a.set_text(n.zim_art, h.zim_art);
  a.set_text(n.verpf, h.verpf);
  a.set_num(n.zus_bett, h.zus_bett);
  a.set_text(n.bem, h.bem);
  a.set_text(n.zusx, h.zusx);
}

struct Extras {
  double mw = 0, bj = 0;
  text::Date mw_von, mw_bis, bj_von, bj_bis;
  std::string tour_1, tour_2;

  void describe(core::VarList& v) {
    v("MW", mw, 1, 0)("MW_VON", mw_von)("MW_BIS", mw_bis)("BJ", bj, 1, 0)("BJ_VON", bj_von)("BJ_BIS", bj_bis);
    v("TOUR_1", tour_1)("TOUR_2", tour_2);
  }
};

// Transfer, car, boat and tours with their prices.
constexpr int kExtraCol = after(13, "Transfer ..:") + 1, kFromCol = after(14, "von-bis:"), kToCol = after(14, " -"),
              kPriceCol = after(14, "Preis:");
constexpr core::FormItem kExtras[] = {
    {row_of(13), kExtraCol, "TRANSFER", "!"},   {row_of(13), after(13, "Transfer-Preis:"), "TRANS_PRS", "9999.99"},
    {row_of(14), kExtraCol, "MW", "9"},         {row_of(14), kFromCol, "MW_VON", "@D"},
    {row_of(14), kToCol, "MW_BIS", "@D"},       {row_of(14), kPriceCol, "MW_PRS", "9999.99"},
    {row_of(15), kExtraCol, "BJ", "9"},         {row_of(15), kFromCol, "BJ_VON", "@D"},
    {row_of(15), kToCol, "BJ_BIS", "@D"},       {row_of(15), kPriceCol, "BJ_PRS", "9999.99"},
    {row_of(16), kExtraCol, "TOUR_1", "@!"},    {row_of(16), kPriceCol, "TOUR_P_1", "9999.99"},
    {row_of(17), kExtraCol, "TOUR_2", "@!"},    {row_of(17), kPriceCol, "TOUR_P_2", "9999.99"},
};

std::string amount(Money m, std::string_view picture = "99999.99") {
  return text::transform(m.stored(), picture);
}

// The hotel's form: only for a hotel that has a name.
void hotel_form(core::Station& st, HotelStay& h, Money& price, Money& surcharge, int shift, bool child) {
  ui::Form f(st.console);
  const int c = kStayCol + shift;
  f.say(row_of(1), c, text::padr(h.code, 8));
  // The right-hand hotel's name is cut at the frame.
  const std::size_t name_width = std::min<std::size_t>(30, static_cast<std::size_t>(kInnerRight - c + 1));
  f.say(row_of(2), c, text::padr(h.name, name_width).substr(0, name_width));
  core::VarList v = core::vars_of(h);
  v("SURCHARGE", money_binding(surcharge, 8))("PRICE", money_binding(price, 8));
  const std::span<const core::FormItem> stay(kStay);
  core::add_fields(f, v, kCategory[shift == 0 ? 0 : 1]);
  core::add_fields(f, v, stay.first(kReduction), {.col = shift});
  core::add_fields(f, v, stay.subspan(child ? kReduction : kReduction + 1), {.col = shift});
  f.read();
}

// The child reduction and the infant rule after a hotel's form.
void reduce(const HotelStay& h, Money& price, Money& surcharge, bool child, bool infant) {
  if (infant) {
    price = surcharge = Money{};
    return;
  }
  if (child && h.reduction > 0) {
    const bookings::Rate r = bookings::Rate::percent(h.reduction);
    price = (price - bookings::percent_of(price, r)).rounded_cents();
    surcharge = (surcharge - bookings::percent_of(surcharge, r)).rounded_cents();
  }
}

void show_totals(core::Station& st, Money p1, Money s1, Money p2, Money s2) {
  const int c = after(1, "HTL-Code/Kat:");
  st.console.write(row_of(10), c, amount(s1));
  st.console.write(row_of(11), c, amount(p1));
  st.console.write(row_of(11), after(11, "GES.:"), amount(p1 + s1));
  st.console.write(row_of(10), c + kSecondHotel, amount(s2));
  st.console.write(row_of(11), c + kSecondHotel, amount(p2));
  st.console.write(row_of(11), after(11, "GES.:", kRightHalf), amount(p2 + s2));
}

}  // namespace

void P_LEIST(core::Station& st) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  // Held from loading to writing back, as in the price editors.
  std::optional<HeldLine> held = hold_prices(st, line);
  if (!held) return;
  db::RecordLock& lock = held->lock;
  LinePrices& x = held->prices;
  std::array<HotelStay, 2> stays = {load_stay(line, kHotel1), load_stay(line, kHotel2)};
  Extras e{line.get(core::pl::MW),           line.get(core::pl::BJ),           line.get(core::pl::MW_DAT_V),
           line.get(core::pl::MW_DAT_B),    line.get(core::pl::BJ_DAT_V),    line.get(core::pl::BJ_DAT_B),
           field_text(line, "TOUR_1"), field_text(line, "TOUR_2")};
  const std::string sex(text::alltrim(line.get(core::pl::SEX)));
  const bool child = sex == "CHD", infant = sex == "INF";

  bool save = false;
  {
    core::ScreenGuard guard(st);
    st.console.box(kServicesTop, kServicesLeft, kServicesBottom, kServicesRight, console::Line::single, st.console.colours().standard(), true);
    for (std::size_t i = 0; i < kLines.size(); ++i)
      st.console.write(row_of(i), kLabelCol, kLines[i].empty() ? std::string(78, '-') : std::string(kLines[i]));

    if (x.X_BCH_ART != 'C') {
      show_totals(st, x.X_HTL_P_1, x.X_HTL_ZS1, x.X_HTL_P_2, x.X_HTL2_ZS1);
      const std::array<std::pair<Money*, Money*>, 2> prices = {
          {{&x.X_HTL_P_1, &x.X_HTL_ZS1}, {&x.X_HTL_P_2, &x.X_HTL2_ZS1}}};
      for (std::size_t i = 0; i < 2; ++i) {
        HotelStay& h = stays[i];
        const int shift = i == 0 ? 0 : kSecondHotel;
        if (text::is_blank(h.name)) continue;
        hotel_form(st, h, *prices[i].first, *prices[i].second, shift, child);
        reduce(h, *prices[i].first, *prices[i].second, child, infant);
      }
    }

    std::string transfer = text::padr(x.X_TRANSFER, 1);
    e.tour_1 = text::padr(e.tour_1, 40);
    e.tour_2 = text::padr(e.tour_2, 40);
    core::VarList v = core::vars_of(e);
    v("TRANSFER", transfer)("TRANS_PRS", money_binding(x.X_TRANS_PRS))("MW_PRS", money_binding(x.X_MW_PRS));
    v("BJ_PRS", money_binding(x.X_BJ_PRS))("TOUR_P_1", money_binding(x.X_TOUR_P_1));
    v("TOUR_P_2", money_binding(x.X_TOUR_P_2));
    ui::Form f(st.console);
    core::add_fields(f, v, kExtras);
    f.read();
    x.X_TRANSFER = transfer;

    show_totals(st, x.X_HTL_P_1, x.X_HTL_ZS1, x.X_HTL_P_2, x.X_HTL2_ZS1);
    if (x.X_BCH_ART == 'P' || x.X_BCH_ART == 'H')
      x.X_LST_PRS = x.X_HTL_P_1 + x.X_HTL_ZS1 + x.X_HTL_P_2 + x.X_HTL2_ZS1 + x.X_TOUR_P_1 + x.X_TOUR_P_2 +
                    x.X_MW_PRS + x.X_BJ_PRS;
    save = core::ask_yes_no(st, "Speichern (J/N) ?:");
  }
  if (!save) return;

  lock.go();
  store_stay(line, kHotel1, stays[0]);
  store_stay(line, kHotel2, stays[1]);
  line.set(core::pl::MW, e.mw);
  line.set(core::pl::MW_DAT_V, e.mw_von);
  line.set(core::pl::MW_DAT_B, e.mw_bis);
  line.set(core::pl::BJ, e.bj);
  line.set(core::pl::BJ_DAT_V, e.bj_von);
  line.set(core::pl::BJ_DAT_B, e.bj_bis);
  line.set(core::pl::TOUR_1, e.tour_1);
  line.set(core::pl::TOUR_2, e.tour_2);
  line.commit();
  PRS_REP(st, x);
}

}  // namespace pelora::passengerlist

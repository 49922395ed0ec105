#include "bookings/price_formula.h"

#include <cmath>
#include <iterator>
#include <span>
#include <string_view>

#include "platform/db/field_codec.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace {

// 128 bits for the rare product of a huge amount and a rate.
__extension__ typedef __int128 Wide;

// q = n / d rounded half away from zero. REQUIRES: d > 0.
template <typename I>
constexpr I div_half_away(I n, I d) {
  I q = n / d;
  I r = n % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += (n < 0 ? -1 : 1);
  return q;
}

}  // namespace

PriceRules price_rules(const core::Station& st) {
  return {text::alltrim(st.g.P_VERSION) == "A", st.g.P_RND, st.settings.get(kPurchasePriceAsTyped)};
}

Money Money::units(double v) { return cents(std::llround(v * 100.0)); }

std::int64_t Money::to_cents() const { return div_half_away<std::int64_t>(raw, kPerCent); }

Money Money::rounded_whole() const {
  return Money{div_half_away<std::int64_t>(raw, kPerUnit) * kPerUnit};
}

Rate Rate::percent(double p) { return Rate{std::llround(p * 100.0)}; }

Money percent_of(Money amount, Rate rate) {
  // raw x hundredths / 100 (hundredths) / 100 (percent). The product of a
  // price and a rate fits 64 bits; beyond that the slow path takes over.
  std::int64_t p;
  if (!__builtin_mul_overflow(amount.raw, rate.hundredths, &p)) {
    return Money{div_half_away<std::int64_t>(p, 10'000)};
  }
  const Wide wide = static_cast<Wide>(amount.raw) * rate.hundredths;
  return Money{static_cast<std::int64_t>(div_half_away<Wide>(wide, 10'000))};
}

void BCH_PRSX(PriceSet& x, const PriceRules& rules) {
  const bool package = x.X_BCH_ART == 'P' || x.X_BCH_ART == 'H';

  // 1. Packages and hotels: the list price is the sum of their parts.
  if (package) {
    x.X_LST_PRS = x.X_HTL_P_1 + x.X_HTL_ZS1 + x.X_HTL_P_2 + x.X_HTL2_ZS1 + x.X_TOUR_P_1 +
                  x.X_TOUR_P_2 + x.X_MW_PRS + x.X_BJ_PRS;
  }
  const Money taxes = x.X_TAX_1 + x.X_TAX_2 + x.X_TAX_3;
  // Surcharges 1-4 only: the service charge (5) never earns commission and
  // is not part of the purchase price.
  const Money surcharges = x.X_ZUSCHLAG + x.X_ZUSCHL_2 + x.X_ZUSCHL_3 + x.X_ZUSCHL_4;

  // 2. Operator commission. In mode "F" the typed amount and its VAT stay
  // as they are (no VAT is computed on a fixed amount).
  if (x.X_F_P == 'P') {
    const Money base =
        x.X_LST_PRS + (x.X_VER_TP ? taxes : Money{}) + (x.X_VER_ZP ? surcharges : Money{});
    x.X_VER_PX = percent_of(base, x.X_VER_PROV);
    x.X_VER_MWST = x.X_VER_MW ? percent_of(x.X_VER_PX, x.X_MWST) : Money{};
  }

  // 3. Purchase price: no service charge, fees, transfer, discount or
  // insurance.
  if (!rules.purchase_price_as_typed) {
    x.X_EK_PRS = x.X_LST_PRS - x.X_VER_PX - x.X_VER_MWST + taxes + surcharges + x.X_PTA_GEB;
  }

  // 4. Agency commission, as the operator's.
  if (x.X_AGT_F_P == 'P') {
    const Money base =
        x.X_LST_PRS + (x.X_AGT_TP ? taxes : Money{}) + (x.X_AGT_ZP ? surcharges : Money{});
    x.X_AGT_PX = percent_of(base, x.X_AGT_PROV);
    x.X_AGT_MWST = x.X_AGT_MW ? percent_of(x.X_AGT_PX, x.X_MWST) : Money{};
  }

  // 5. Travel price.
  x.X_RS_PRS = x.X_LST_PRS - x.X_AGT_PX - x.X_AGT_MWST + taxes + surcharges + x.X_ZUSCHL_5 +
               x.X_SG_OW + x.X_SG_RT + x.X_UMBCH_GEB + x.X_STORNO_GEB + x.X_TRANS_PRS +
               x.X_PTA_GEB - x.X_RABATT;

  // 6. Sales price. Rail, imported and other kinds keep theirs.
  const Money insurances = x.X_VERS_P_1 + x.X_VERS_P_2 + x.X_VERS_P_3;
  if (package) {
    x.X_VK_PRS = x.X_RS_PRS + insurances;
  } else if (x.X_BCH_ART == 'C') {
    x.X_VK_PRS =
        x.X_RS_PRS + x.X_TOUR_P_1 + x.X_TOUR_P_2 + x.X_MW_PRS + x.X_BJ_PRS + insurances;
  }

  // 7. Net price.
  x.X_NETTO = rules.variant_a ? x.X_LST_PRS - x.X_VER_PX - x.X_VER_MWST
                              : x.X_LST_PRS - x.X_AGT_PX - x.X_AGT_MWST;

  // 8. Whole units on request; travel price and commissions never.
  if (rules.round_whole) {
    x.X_NETTO = x.X_NETTO.rounded_whole();
    x.X_VK_PRS = x.X_VK_PRS.rounded_whole();
    x.X_EK_PRS = x.X_EK_PRS.rounded_whole();
  }
  // The totals above are taken from the unrounded commissions, and each is
  // rounded to the cent only when stored. A stored total can therefore be a
  // cent off the sum of its stored parts: list price 100.05 with 10 % agency
  // commission gives 10.005 and a net price of 90.045, stored as 10.01 and
  // 90.05 (100.06) against the list price of 100.05. That is the rule:
  // each stored amount is the exact value rounded once.
}

namespace {

char first_letter(std::string_view s) { return s.empty() ? ' ' : s.front(); }
bool yes(std::string_view s) { return first_letter(s) == 'J'; }

}  // namespace

PriceSet load_price_set(db::WorkArea& line) {
  auto m = [&](std::string_view f) { return Money::units(line.num(f)); };
  auto r = [&](std::string_view f) { return Rate::percent(line.num(f)); };
  PriceSet x;
  x.X_BCH_ART = first_letter(line.text("BCH_ART"));
  x.X_HTL_P_1 = m("HTL_PRS");
  x.X_HTL_ZS1 = m("HTL_ZUS1");
  x.X_HTL_P_2 = m("HTL_PRS_2");
  x.X_HTL2_ZS1 = m("HTL2_ZUS1");
  x.X_TOUR_P_1 = m("TOUR_PRS_1");
  x.X_TOUR_P_2 = m("TOUR_PRS_2");
  x.X_MW_PRS = m("MW_PRS");
  x.X_BJ_PRS = m("BJ_PRS");
  x.X_LST_PRS = m("LST_PRS");
  x.X_TAX_1 = m("TAX_1");
  x.X_TAX_2 = m("TAX_2");
  x.X_TAX_3 = m("TAX_3");
  x.X_ZUSCHLAG = m("ZUSCHLAG");
  x.X_ZUSCHL_2 = m("ZUSCHLAG_2");
  x.X_ZUSCHL_3 = m("ZUSCHLAG_3");
  x.X_ZUSCHL_4 = m("ZUSCHLAG_4");
  x.X_ZUSCHL_5 = m("ZUSCHLAG_5");
  x.X_SG_OW = m("SG_OW");
  x.X_SG_RT = m("SG_RT");
  x.X_UMBCH_GEB = m("UMBCH_GEB");
  x.X_STORNO_GEB = m("STORNO_GEB");
  x.X_TRANS_PRS = m("TRANS_PRS");
  x.X_PTA_GEB = m("PTA_GEB");
  x.X_RABATT = m("RABATT");
  x.X_VERS_P_1 = m("VERS_PRS_1");
  x.X_VERS_P_2 = m("VERS_PRS_2");
  x.X_VERS_P_3 = m("VERS_PRS_3");
  x.X_MWST = r("MWST");
  x.X_F_P = first_letter(line.text("F_P"));
  x.X_VER_PROV = r("VER_PROV");
  x.X_VER_TP = yes(line.text("VER_TP"));
  x.X_VER_ZP = yes(line.text("VER_ZP"));
  x.X_VER_MW = yes(line.text("VER_MW"));
  x.X_VER_PX = m("VER_PROVX");
  x.X_VER_MWST = m("VER_MWST");
  x.X_AGT_F_P = first_letter(line.text("AGT_F_P"));
  x.X_AGT_PROV = r("AGT_PROV");
  x.X_AGT_TP = yes(line.text("AGT_TP"));
  x.X_AGT_ZP = yes(line.text("AGT_ZP"));
  x.X_AGT_MW = yes(line.text("AGT_MW"));
  x.X_AGT_PX = m("AGT_PROVX");
  x.X_AGT_MWST = m("AGT_MWST");
  x.X_EK_PRS = m("EK_PRS");
  x.X_RS_PRS = m("RS_PRS");
  x.X_VK_PRS = m("VK_PRS");
  x.X_NETTO = m("NETTO");
  return x;
}

std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceSet& x, PriceWrite what) {
  struct Out {
    std::string_view field;
    Money value;
  };
  const Out outs[] = {
      {"NETTO", x.X_NETTO},         {"VER_PROVX", x.X_VER_PX}, {"VER_MWST", x.X_VER_MWST},
      {"AGT_PROVX", x.X_AGT_PX},    {"AGT_MWST", x.X_AGT_MWST}, {"RS_PRS", x.X_RS_PRS},
      {"VK_PRS", x.X_VK_PRS},       {"EK_PRS", x.X_EK_PRS},    {"LST_PRS", x.X_LST_PRS},
  };
  const std::span<const Out> written(outs, what == PriceWrite::All ? std::size(outs) : std::size(outs) - 2);
  // Check all before writing any: a line must not be left half repriced.
  for (const Out& o : written) {
    const db::FieldDesc& d = line.field_desc(line.field(o.field));
    if (!db::fits_number(o.value.stored(), d.width, d.decimals)) {
      return TooWide{std::string(o.field), o.value.stored()};
    }
  }
  for (const Out& o : written) line.set_num(o.field, o.value.stored());
  return std::nullopt;
}

bool reprice_line(core::Station& st, db::WorkArea& line) {
  PriceSet x = load_price_set(line);
  BCH_PRSX(x, price_rules(st));
  return !write_price_set(line, x, PriceWrite::Recomputed);
}

}  // namespace pelora::bookings

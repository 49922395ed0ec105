#include "bookings/flight_price.h"

namespace pelora::bookings {

namespace {

using core::LegState;
using products::RouteDay;

Money m(double v) { return Money::units(v); }

RouteDay route(const FlightStepInput& in, const PriceLeg& leg) {
  return {in.ver_code, leg.von, leg.nach, leg.day};
}

// Surcharges and fees of a surcharge record; `round_trip` says which of
// the two fees the line carries (the other is 0).
void take_surcharges(FlightCharges& x, const products::SurchargeValues& s) {
  x.X_ZUSCHLAG = m(s.ZUSCHLAG_1);
  x.X_ZUSCHL_2 = m(s.ZUSCHLAG_2);
  x.X_ZUSCHL_3 = m(s.ZUSCHLAG_3);
}
void take_fees(FlightCharges& x, const products::SurchargeValues& s, bool round_trip) {
  x.X_SG_OW = round_trip ? Money{} : m(s.SG_OW);
  x.X_SG_RT = round_trip ? m(s.SG_RT) : Money{};
}

// Cases 2 to 5: one leg decides; a look-up that finds nothing leaves the
// values as they are.
void one_leg(const FlightStepInput& in, const PriceLeg& leg, const PriceLookups& look,
             FlightCharges& x, bool round_trip, Money FlightCharges::*tax_slot,
             double products::TaxValues::*tax_field) {
  if (in.infant) return;
  if (auto t = look.tax(route(in, leg))) {
    x.X_TAX_1 = x.X_TAX_2 = x.X_TAX_3 = Money{};
    x.*tax_slot = m((*t).*tax_field);
  }
  if (auto s = look.surcharge(route(in, leg))) {
    take_surcharges(x, *s);
    take_fees(x, *s, round_trip);
  }
  if (auto f = look.service_fee(in.ver_code, leg.day)) take_fees(x, *f, round_trip);
}

bool present(LegState s) { return core::leg_present(s); }

}  // namespace

FareLeg flight_price_rule(const FlightStepInput& in, const PriceLookups& look, FlightCharges& x) {
  const LegState h = in.outbound.state, r = in.ret.state;
  // An infant pays no airport taxes, whichever case applies (and keeps the
  // surcharges and fees of the passenger before, as no look-up runs).
  const auto zero_infant_taxes = [&] {
    if (in.infant) x.X_TAX_1 = x.X_TAX_2 = x.X_TAX_3 = Money{};
  };

  if (h == LegState::Dated && r == LegState::Dated) {
    x.X_FLG_ART = "RT";
    zero_infant_taxes();
    if (!in.infant) {
      auto t = look.tax(route(in, in.outbound));
      if (!t) t = look.tax(route(in, in.ret));
      x.X_TAX_1 = x.X_TAX_2 = Money{};
      x.X_TAX_3 = t ? m(t->TAX_3) : Money{};
      auto s = look.surcharge(route(in, in.outbound));
      if (!s) s = look.surcharge(route(in, in.ret));
      take_surcharges(x, s.value_or(products::SurchargeValues{}));
      auto f = look.service_fee(in.ver_code, in.outbound.day);
      if (!f) f = look.service_fee(in.ver_code, in.ret.day);
      take_fees(x, f.value_or(products::SurchargeValues{}), true);
    }
    return in.pta_plus ? FareLeg::Return : FareLeg::Outbound;
  }
  if (h == LegState::Open && r == LegState::Dated) {
    // The open outbound leg has no date, so only a record with an empty
    // validity start fits; usually nothing does and the values stay.
    x.X_FLG_ART = "RT";
    zero_infant_taxes();
    one_leg(in, in.outbound, look, x, true, &FlightCharges::X_TAX_3, &products::TaxValues::TAX_3);
    return FareLeg::Return;
  }
  if (h == LegState::Dated && r == LegState::Open) {
    x.X_FLG_ART = "RT";
    zero_infant_taxes();
    one_leg(in, in.outbound, look, x, true, &FlightCharges::X_TAX_3, &products::TaxValues::TAX_3);
    return FareLeg::Outbound;
  }
  // Both legs open lands here too: the line is priced one way by the
  // outbound leg.
  if (h == LegState::Open || (h == LegState::Dated && !present(r))) {
    x.X_FLG_ART = "OW";
    zero_infant_taxes();
    one_leg(in, in.outbound, look, x, false, &FlightCharges::X_TAX_1, &products::TaxValues::TAX_1);
    return FareLeg::Outbound;
  }
  if (present(r) && !present(h)) {
    x.X_FLG_ART = "OW";
    zero_infant_taxes();
    one_leg(in, in.ret, look, x, false, &FlightCharges::X_TAX_2, &products::TaxValues::TAX_2);
    return FareLeg::Return;
  }
  return FareLeg::None;
}

void BCH_PRS(core::Station& st, const FlightStepInput& in, FlightCharges& x,
             products::FareChoice& fare) {
  db::WorkArea& fares = st.areas.area(products::kFareArea);
  db::WorkArea& taxes = st.areas.area(products::kTaxArea);
  db::WorkArea& surcharges = st.areas.area(products::kSurchargeArea);
  const PriceLookups look{
      [&](const RouteDay& q) { return products::find_tax(taxes, q); },
      [&](const RouteDay& q) { return products::find_surcharge(surcharges, q); },
      [&](std::string_view ver, text::Date day) {
        return products::find_service_fee(surcharges, ver, day);
      },
  };
  const FareLeg leg = flight_price_rule(in, look, x);
  if (leg == FareLeg::None) {
    // No booked leg, no fare: the display must not show whatever record
    // the table happened to stand on.
    fares.go_to(fares.lastrec() + 1);
  } else {
    products::find_fare(fares, route(in, leg == FareLeg::Return ? in.ret : in.outbound));
  }
  fare.X_FLG_ART = x.X_FLG_ART;
  products::FLGPRSX(st, fare);
}

}  // namespace pelora::bookings

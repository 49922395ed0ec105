/*
 * Implements the first-match rule over the flight price tables. A record fits when its codes match
 * after right-trimming and its validity contains the day at both ends. first_match visits records
 * by number from 1 and stops on the first fit, so the find_ functions read their values from
 * whatever record the walk left the area on. They must read straight after the walk.
 */
#include "products/fare_lookup.h"

#include "core/fields.h"
#include "platform/text/strings.h"

namespace pelora::products {

bool valid_on(text::Date g_dat_v, text::Date g_dat_b, text::Date day) {
  // Both ends are included: a validity that starts and ends on the same day contains exactly that
  // day.
  return g_dat_v <= day && day <= g_dat_b;
}

// Only trailing blanks are dropped: "LH " equals "LH", but " LH" does not.
bool same_code(std::string_view a, std::string_view b) { return text::rtrim(a) == text::rtrim(b); }

bool fits_route(const PriceKey& rec, const RouteDay& q) {
  return same_code(rec.ver_code, q.ver_code) && same_code(rec.von, q.von) &&
         same_code(rec.nach, q.nach) && valid_on(rec.g_dat_v, rec.g_dat_b, q.day);
}

bool fits_operator_day(const PriceKey& rec, std::string_view ver_code, text::Date day) {
  return same_code(rec.ver_code, ver_code) && valid_on(rec.g_dat_v, rec.g_dat_b, day);
}

namespace {

// The key fields of the price tables, resolved once per look-up.
struct KeyRefs {
  // The field references are resolved once for each walk instead of being looked up by name for
  // every record.
  explicit KeyRefs(db::WorkArea& a)
      : ver(a.field("VER_CODE")),
        von(a.field("VON")),
        nach(a.field("NACH")),
        from(a.field("G_DAT_V")),
        to(a.field("G_DAT_B")) {}
  PriceKey read(db::WorkArea& a) const {
    return {a.text(ver), a.text(von), a.text(nach), a.date(from), a.date(to)};
  }
  db::FieldRef ver, von, nach, from, to;
};

// Walks the table in record-number order, which is the order the rule is
// about: an index or a filter the caller's screen left on the area must not
// change which record wins.
template <class Fits>
std::uint32_t first_match(db::WorkArea& area, Fits&& fits) {
  const KeyRefs refs(area);
  // The last record number is taken once before the loop, so records appended during the walk are
  // not visited.
  const std::uint32_t last = area.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    // Records are reached by number, so the active index order does not decide which fit comes
    // first.
    area.go_to(r);
    if (area.eof()) break;  // another station packed meanwhile
    if (fits(refs.read(area))) return r;
  }
  // When nothing fits, the area is left past the last record and 0 is returned. Record numbers
  // start at 1, so 0 can never be a hit.
  area.go_to(last + 1);
  return 0;
}

}  // namespace

std::uint32_t first_route_match(db::WorkArea& area, const RouteDay& q) {
  return first_match(area, [&](const PriceKey& k) { return fits_route(k, q); });
}

std::uint32_t first_operator_day_match(db::WorkArea& area, std::string_view ver_code,
                                       text::Date day) {
  return first_match(area, [&](const PriceKey& k) { return fits_operator_day(k, ver_code, day); });
}

bool find_fare(db::WorkArea& fares, const RouteDay& q) { return first_route_match(fares, q) != 0; }

std::optional<TaxValues> find_tax(db::WorkArea& taxes, const RouteDay& q) {
  if (first_route_match(taxes, q) == 0) return std::nullopt;
  // The three taxes come from the record the walk stopped on.
  return TaxValues{taxes.get(core::flgtax::TAX_1), taxes.get(core::flgtax::TAX_2), taxes.get(core::flgtax::TAX_3)};
}

namespace {
SurchargeValues surcharge_of(db::WorkArea& a) {
  return {a.get(core::flgzus::ZUSCHLAG_1), a.get(core::flgzus::ZUSCHLAG_2), a.get(core::flgzus::ZUSCHLAG_3),
          a.get(core::flgzus::SG_OW), a.get(core::flgzus::SG_RT)};
}
}  // namespace

std::optional<SurchargeValues> find_surcharge(db::WorkArea& surcharges, const RouteDay& q) {
  if (first_route_match(surcharges, q) == 0) return std::nullopt;
  return surcharge_of(surcharges);
}

std::optional<SurchargeValues> find_service_fee(db::WorkArea& surcharges,
                                                std::string_view ver_code, text::Date day) {
  // This uses the surcharge table but ignores the route. The first record of the operator that is
  // valid on the day wins, whatever its airports.
  if (first_operator_day_match(surcharges, ver_code, day) == 0) return std::nullopt;
  return surcharge_of(surcharges);
}

}  // namespace pelora::products

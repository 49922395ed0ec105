#include "bookings/price_formula.h"

#include <iterator>
#include <string_view>
#include <type_traits>

#include "core/business_variant.h"
#include "core/fields.h"
#include "platform/db/field_codec.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

PriceRules price_rules(const core::Station& st) {
  return {core::business_variant(st).is_agency(), st.g.P_RND, st.settings.get(kPurchasePriceAsTyped)};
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

// Where each part of the price set lives in the line record.
template <typename T, char C>
struct Slot {
  db::Field<core::PlTable, C> field;
  T PriceSet::*member;
};
constexpr Slot<Money, 'N'> kFormulaAmounts[] = {
    {core::pl::HTL_PRS, &PriceSet::X_HTL_P_1},     {core::pl::HTL_ZUS1, &PriceSet::X_HTL_ZS1},
    {core::pl::HTL_PRS_2, &PriceSet::X_HTL_P_2},   {core::pl::HTL2_ZUS1, &PriceSet::X_HTL2_ZS1},
    {core::pl::TOUR_PRS_1, &PriceSet::X_TOUR_P_1}, {core::pl::TOUR_PRS_2, &PriceSet::X_TOUR_P_2},
    {core::pl::MW_PRS, &PriceSet::X_MW_PRS},       {core::pl::BJ_PRS, &PriceSet::X_BJ_PRS},
    {core::pl::LST_PRS, &PriceSet::X_LST_PRS},     {core::pl::TAX_1, &PriceSet::X_TAX_1},
    {core::pl::TAX_2, &PriceSet::X_TAX_2},         {core::pl::TAX_3, &PriceSet::X_TAX_3},
    {core::pl::ZUSCHLAG, &PriceSet::X_ZUSCHLAG},   {core::pl::ZUSCHLAG_2, &PriceSet::X_ZUSCHL_2},
    {core::pl::ZUSCHLAG_3, &PriceSet::X_ZUSCHL_3}, {core::pl::ZUSCHLAG_4, &PriceSet::X_ZUSCHL_4},
    {core::pl::ZUSCHLAG_5, &PriceSet::X_ZUSCHL_5}, {core::pl::SG_OW, &PriceSet::X_SG_OW},
    {core::pl::SG_RT, &PriceSet::X_SG_RT},         {core::pl::UMBCH_GEB, &PriceSet::X_UMBCH_GEB},
    {core::pl::STORNO_GEB, &PriceSet::X_STORNO_GEB}, {core::pl::TRANS_PRS, &PriceSet::X_TRANS_PRS},
    {core::pl::PTA_GEB, &PriceSet::X_PTA_GEB},     {core::pl::RABATT, &PriceSet::X_RABATT},
    {core::pl::VERS_PRS_1, &PriceSet::X_VERS_P_1}, {core::pl::VERS_PRS_2, &PriceSet::X_VERS_P_2},
    {core::pl::VERS_PRS_3, &PriceSet::X_VERS_P_3}, {core::pl::VER_PROVX, &PriceSet::X_VER_PX},
    {core::pl::VER_MWST, &PriceSet::X_VER_MWST},   {core::pl::AGT_PROVX, &PriceSet::X_AGT_PX},
    {core::pl::AGT_MWST, &PriceSet::X_AGT_MWST},   {core::pl::EK_PRS, &PriceSet::X_EK_PRS},
    {core::pl::RS_PRS, &PriceSet::X_RS_PRS},       {core::pl::VK_PRS, &PriceSet::X_VK_PRS},
    {core::pl::NETTO, &PriceSet::X_NETTO},
};
constexpr Slot<Rate, 'N'> kRates[] = {
    {core::pl::MWST, &PriceSet::X_MWST},
    {core::pl::VER_PROV, &PriceSet::X_VER_PROV},
    {core::pl::AGT_PROV, &PriceSet::X_AGT_PROV},
};
constexpr Slot<bool, 'C'> kFlags[] = {
    {core::pl::VER_TP, &PriceSet::X_VER_TP}, {core::pl::VER_ZP, &PriceSet::X_VER_ZP}, {core::pl::VER_MW, &PriceSet::X_VER_MW},
    {core::pl::AGT_TP, &PriceSet::X_AGT_TP}, {core::pl::AGT_ZP, &PriceSet::X_AGT_ZP}, {core::pl::AGT_MW, &PriceSet::X_AGT_MW},
};
constexpr Slot<char, 'C'> kLetters[] = {
    {core::pl::BCH_ART, &PriceSet::X_BCH_ART},
    {core::pl::F_P, &PriceSet::X_F_P},
    {core::pl::AGT_F_P, &PriceSet::X_AGT_F_P},
};
// The results, in the order they are written; the last two only with
// PriceWrite::All.
constexpr Slot<Money, 'N'> kResults[] = {
    {core::pl::NETTO, &PriceSet::X_NETTO},       {core::pl::VER_PROVX, &PriceSet::X_VER_PX}, {core::pl::VER_MWST, &PriceSet::X_VER_MWST},
    {core::pl::AGT_PROVX, &PriceSet::X_AGT_PX},  {core::pl::AGT_MWST, &PriceSet::X_AGT_MWST}, {core::pl::RS_PRS, &PriceSet::X_RS_PRS},
    {core::pl::VK_PRS, &PriceSet::X_VK_PRS},     {core::pl::EK_PRS, &PriceSet::X_EK_PRS},    {core::pl::LST_PRS, &PriceSet::X_LST_PRS},
};

template <typename T, char C, std::size_t N>
void look_up(db::WorkArea& line, const Slot<T, C> (&slots)[N], std::vector<db::FieldRef>& refs) {
  for (const Slot<T, C>& s : slots) refs.push_back(line.field(s.field.name, s.field.index));
}

// The price set from a line, whatever holds it (a record of a work area, a
// posting's draft): `read(field)` gives a field's value, called in the
// order of the slot tables above.
template <class Read>
PriceSet load_slots(Read&& read) {
  PriceSet x;
  for (const Slot<Money, 'N'>& s : kFormulaAmounts) x.*s.member = Money::units(read(s.field));
  for (const Slot<Rate, 'N'>& s : kRates) x.*s.member = Rate::percent(read(s.field));
  for (const Slot<bool, 'C'>& s : kFlags) x.*s.member = yes(read(s.field));
  for (const Slot<char, 'C'>& s : kLetters) x.*s.member = first_letter(read(s.field));
  return x;
}

// The results written back through `put(i, value)`, `desc(i)` being the
// field of kResults[i]. Checks all before writing any: a line must not be
// left half repriced.
template <class Desc, class Put>
std::optional<TooWide> write_slots(const PriceSet& x, PriceWrite what, Desc&& desc, Put&& put) {
  const std::size_t n = what == PriceWrite::All ? std::size(kResults) : std::size(kResults) - 2;
  for (std::size_t i = 0; i < n; ++i) {
    const db::FieldDesc& d = desc(i);
    const double v = (x.*kResults[i].member).stored();
    if (!db::fits_number(v, d.width, d.decimals)) return TooWide{std::string(kResults[i].field.name), v};
  }
  for (std::size_t i = 0; i < n; ++i) put(i, (x.*kResults[i].member).stored());
  return std::nullopt;
}

}  // namespace

PriceFields::PriceFields(db::WorkArea& line) : table_id_(line.table_id()) {
  refs_.reserve(std::size(kFormulaAmounts) + std::size(kRates) + std::size(kFlags) + std::size(kLetters) +
                std::size(kResults));
  look_up(line, kFormulaAmounts, refs_);
  look_up(line, kRates, refs_);
  look_up(line, kFlags, refs_);
  look_up(line, kLetters, refs_);
  look_up(line, kResults, refs_);
}

PriceSet load_price_set(db::WorkArea& line) { return load_price_set(line, PriceFields(line)); }

PriceSet load_price_set(db::WorkArea& line, const PriceFields& fields) {
  const db::FieldRef* ref = fields.refs_.data();
  return load_slots([&](const auto& field) {
    if constexpr (std::decay_t<decltype(field)>::type == 'N') return line.num(*ref++);
    else return line.text(*ref++);
  });
}

std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceSet& x, PriceWrite what) {
  return write_price_set(line, PriceFields(line), x, what);
}

std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceFields& fields, const PriceSet& x,
                                       PriceWrite what) {
  const db::FieldRef* out = fields.refs_.data() + (fields.refs_.size() - std::size(kResults));
  return write_slots(
      x, what, [&](std::size_t i) -> const db::FieldDesc& { return line.field_desc(out[i]); },
      [&](std::size_t i, double v) { line.set_num(out[i], v); });
}

PriceSet load_price_set(const db::Draft& line) {
  return load_slots([&](const auto& field) { return line.get(field); });
}

std::optional<TooWide> write_price_set(db::Draft& line, const PriceSet& x, PriceWrite what) {
  return write_slots(
      x, what,
      [&](std::size_t i) -> const db::FieldDesc& {
        return line.desc(line.index_of(kResults[i].field.name, kResults[i].field.index));
      },
      [&](std::size_t i, double v) { line.set(kResults[i].field, v); });
}

bool LineRepricer::operator()(core::Station& st, db::WorkArea& line) {
  // The fields are looked up once per open of the table (and per area).
  if (!fields_ || area_ != &line || fields_->table_id() != line.table_id()) {
    fields_.emplace(line);
    area_ = &line;
  }
  PriceSet x = load_price_set(line, *fields_);
  BCH_PRSX(x, price_rules(st));
  return !write_price_set(line, *fields_, x, PriceWrite::Recomputed);
}

}  // namespace pelora::bookings

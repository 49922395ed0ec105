/*
 * Loads a passenger line's price set from the current record of a work area, writes it back,
 * compares two sets, and runs the price formula before saving. load_prices fills the formula's
 * base part through bookings::load_price_set, then adds the texts, the cancellation date and the
 * three refund and three difference slots. store_prices collects every numeric field with its
 * value and checks that each fits its field before writing any of them. It then writes the flags,
 * texts, dates and notes. PRS_REP runs BCH_PRSX, stores under a record lock, releases the lock,
 * and commits durably only when the store succeeded.
 */
#include "passengerlist/passengerlist.h"

#include <iterator>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/fields.h"
#include "passengerlist/price_set.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

using bookings::Money;

namespace pl = core::pl;

// Trailing blanks of the stored text are cut, so a loaded text compares equal to the same value
// without its padding.
std::string text_of(db::WorkArea& a, const core::TextField<core::PlTable>& f) {
  return std::string(text::rtrim(a.get(f)));
}

// The braces fill PriceSlot in member order (amount, date, note, anr, vnr, rnr), so reordering
// those members silently swaps values here.
PriceSlot load_slot(db::WorkArea& a, const pl::PriceSlotFields& f) {
  return {Money::units(a.get(f.amount)), a.get(f.date), text_of(a, f.note), a.get(f.anr), a.get(f.vnr),
          a.get(f.rnr)};
}

// A number to be written: field and value.
struct Amount {
  core::NumField<core::PlTable> field;
  // Written as given: the money amounts arrive as stored(), the two commission percentages as
  // value().
  double value;
};

}  // namespace

LinePrices load_prices(db::WorkArea& a) {
  LinePrices x;
  // Assigning through the base reference copies only the PriceSet part; the fields LinePrices adds
  // keep their defaults until the lines below fill them.
  static_cast<bookings::PriceSet&>(x) = bookings::load_price_set(a);
  x.X_DI_VER = text_of(a, pl::DI_VER);
  x.X_DI_AGT = text_of(a, pl::DI_AGT);
  x.X_DI_KND = text_of(a, pl::DI_KND);
  x.X_VERS_1 = text_of(a, pl::VERS_1);
  x.X_VERS_2 = text_of(a, pl::VERS_2);
  x.X_VERS_3 = text_of(a, pl::VERS_3);
  x.X_TRANSFER = text_of(a, pl::TRANSFER);
  x.X_STORNO_DAT = a.get(pl::STORNO_DAT);
  x.X_STORNO_NTZ = text_of(a, pl::STORNO_NTZ);
  for (std::size_t i = 0; i < 3; ++i) {
    // Slot i of X_RCK pairs with kRefunds[i], and slot i of X_PDF with kDifferences[i]; both
    // tables must have three entries.
    x.X_RCK[i] = load_slot(a, pl::kRefunds[i]);
    x.X_PDF[i] = load_slot(a, pl::kDifferences[i]);
  }
  // These seven texts are only for display; store_prices never writes them back.
  x.X_E_TIX_NR = text_of(a, pl::E_TIX_NR);
  x.X_VER_CODE = text_of(a, pl::VER_CODE);
  x.X_VERANST = text_of(a, pl::VERANST);
  x.X_AGT_CODE = text_of(a, pl::AGT_CODE);
  x.X_AGENTUR = text_of(a, pl::AGENTUR);
  x.X_BEZ_KND = text_of(a, pl::BEZ_KND);
  x.X_BEZ_VER = text_of(a, pl::BEZ_VER);
  return x;
}

std::optional<bookings::TooWide> store_prices(db::WorkArea& a, const LinePrices& x) {
  // The commissions are percentages held as hundredths, and they are written through value()
  // rather than stored().
  const double pct_ver = x.X_VER_PROV.value();
  const double pct_agt = x.X_AGT_PROV.value();
  std::vector<Amount> nums = {
      {pl::LST_PRS, x.X_LST_PRS.stored()},   {pl::NETTO, x.X_NETTO.stored()},
      {pl::TAX_1, x.X_TAX_1.stored()},       {pl::TAX_2, x.X_TAX_2.stored()},
      {pl::TAX_3, x.X_TAX_3.stored()},       {pl::ZUSCHLAG, x.X_ZUSCHLAG.stored()},
      {pl::ZUSCHLAG_2, x.X_ZUSCHL_2.stored()}, {pl::ZUSCHLAG_3, x.X_ZUSCHL_3.stored()},
      {pl::ZUSCHLAG_4, x.X_ZUSCHL_4.stored()}, {pl::ZUSCHLAG_5, x.X_ZUSCHL_5.stored()},
      {pl::SG_OW, x.X_SG_OW.stored()},       {pl::SG_RT, x.X_SG_RT.stored()},
      {pl::PTA_GEB, x.X_PTA_GEB.stored()},   {pl::RABATT, x.X_RABATT.stored()},
      {pl::VER_PROV, pct_ver},               {pl::VER_PROVX, x.X_VER_PX.stored()},
      {pl::VER_MWST, x.X_VER_MWST.stored()}, {pl::AGT_PROV, pct_agt},
      {pl::AGT_PROVX, x.X_AGT_PX.stored()},  {pl::AGT_MWST, x.X_AGT_MWST.stored()},
      {pl::EK_PRS, x.X_EK_PRS.stored()},     {pl::RS_PRS, x.X_RS_PRS.stored()},
      {pl::VK_PRS, x.X_VK_PRS.stored()},     {pl::UMBCH_GEB, x.X_UMBCH_GEB.stored()},
      {pl::STORNO_GEB, x.X_STORNO_GEB.stored()}, {pl::HTL_PRS, x.X_HTL_P_1.stored()},
      {pl::HTL_ZUS1, x.X_HTL_ZS1.stored()},  {pl::HTL_PRS_2, x.X_HTL_P_2.stored()},
      {pl::HTL2_ZUS1, x.X_HTL2_ZS1.stored()}, {pl::MW_PRS, x.X_MW_PRS.stored()},
      {pl::BJ_PRS, x.X_BJ_PRS.stored()},     {pl::TOUR_PRS_1, x.X_TOUR_P_1.stored()},
      {pl::TOUR_PRS_2, x.X_TOUR_P_2.stored()}, {pl::VERS_PRS_1, x.X_VERS_P_1.stored()},
      {pl::VERS_PRS_2, x.X_VERS_P_2.stored()}, {pl::VERS_PRS_3, x.X_VERS_P_3.stored()},
      {pl::TRANS_PRS, x.X_TRANS_PRS.stored()},
  };
  // Each refund and difference slot adds its amount and three numbers. The 37 fixed entries plus 3
  // × 2 × 4 = 24 give 61 checked values.
  for (std::size_t i = 0; i < 3; ++i) {
    for (const auto& [f, slot] : {std::pair{&pl::kRefunds[i], &x.X_RCK[i]}, std::pair{&pl::kDifferences[i], &x.X_PDF[i]}}) {
      nums.push_back({f->amount, slot->amount.stored()});
      nums.push_back({f->anr, slot->anr});
      nums.push_back({f->vnr, slot->vnr});
      nums.push_back({f->rnr, slot->rnr});
    }
  }
  // Every amount is checked before any is written: a line is never left
  // with part of its prices changed, nor with asterisks in a field.
  for (const Amount& n : nums) {
    // Width and decimals come from the table's own field description, looked up by name and index.
    // The first field that fails ends the check and is the one reported.
    const db::FieldDesc& d = a.field_desc(a.field(n.field.name, n.field.index));
    if (!db::fits_number(n.value, d.width, d.decimals)) return bookings::TooWide{std::string(n.field.name), n.value};
  }
  // Reached only when all 61 values fit, so the numeric writes happen as one group.
  for (const Amount& n : nums) a.set(n.field, n.value);

  a.set(pl::BCH_ART, std::string(1, x.X_BCH_ART));
  a.set(pl::F_P, std::string(1, x.X_F_P));
  a.set(pl::AGT_F_P, std::string(1, x.X_AGT_F_P));
  const std::pair<core::TextField<core::PlTable>, bool> flags[] = {
      {pl::VER_TP, x.X_VER_TP}, {pl::VER_ZP, x.X_VER_ZP}, {pl::VER_MW, x.X_VER_MW},
      {pl::AGT_TP, x.X_AGT_TP}, {pl::AGT_ZP, x.X_AGT_ZP}, {pl::AGT_MW, x.X_AGT_MW}};
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    const auto& [field, on] = flags[i];
    // Example: a stored blank with on false is neither a change nor answered, so it stays blank. A
    // stored "J" with on false is written as "N". A blank with on true becomes "J".
    const bool stored_yes = text::alltrim(a.get(field)) == "J";
    // Index i of flags_answered must follow the order of the flags array above: VER_TP, VER_ZP,
    // VER_MW, AGT_TP, AGT_ZP, AGT_MW.
    if (on != stored_yes || x.flags_answered[i]) a.set(field, on ? "J" : "N");
  }
  a.set(pl::DI_VER, x.X_DI_VER);
  a.set(pl::DI_AGT, x.X_DI_AGT);
  a.set(pl::DI_KND, x.X_DI_KND);
  a.set(pl::VERS_1, x.X_VERS_1);
  a.set(pl::VERS_2, x.X_VERS_2);
  a.set(pl::VERS_3, x.X_VERS_3);
  a.set(pl::TRANSFER, x.X_TRANSFER);
  a.set(pl::STORNO_DAT, x.X_STORNO_DAT);
  a.set(pl::STORNO_NTZ, x.X_STORNO_NTZ);
  for (std::size_t i = 0; i < 3; ++i) {
    for (const auto& [f, slot] : {std::pair{&pl::kRefunds[i], &x.X_RCK[i]}, std::pair{&pl::kDifferences[i], &x.X_PDF[i]}}) {
      // Dates and notes are written after the numbers and are not width-checked.
      a.set(f->date, slot->date);
      a.set(f->note, slot->note);
    }
  }
  return std::nullopt;
}

bool prices_changed(const LinePrices& b, const LinePrices& a) {
  // Position i of bm and position i of am must name the same field, since they are compared
  // pairwise.
  const Money bm[] = {b.X_VER_PX,   b.X_AGT_PX,   b.X_LST_PRS,  b.X_TAX_1,    b.X_TAX_2,    b.X_TAX_3,
                      b.X_ZUSCHLAG, b.X_ZUSCHL_2, b.X_ZUSCHL_3, b.X_ZUSCHL_4, b.X_ZUSCHL_5, b.X_SG_OW,
                      b.X_SG_RT,    b.X_PTA_GEB,  b.X_RABATT,   b.X_UMBCH_GEB, b.X_STORNO_GEB, b.X_VERS_P_1,
                      b.X_VERS_P_2, b.X_VERS_P_3, b.X_TRANS_PRS, b.X_HTL_P_1, b.X_HTL_P_2,  b.X_HTL_ZS1,
                      b.X_HTL2_ZS1, b.X_MW_PRS,   b.X_BJ_PRS,   b.X_TOUR_P_1, b.X_TOUR_P_2};
  const Money am[] = {a.X_VER_PX,   a.X_AGT_PX,   a.X_LST_PRS,  a.X_TAX_1,    a.X_TAX_2,    a.X_TAX_3,
                      a.X_ZUSCHLAG, a.X_ZUSCHL_2, a.X_ZUSCHL_3, a.X_ZUSCHL_4, a.X_ZUSCHL_5, a.X_SG_OW,
                      a.X_SG_RT,    a.X_PTA_GEB,  a.X_RABATT,   a.X_UMBCH_GEB, a.X_STORNO_GEB, a.X_VERS_P_1,
                      a.X_VERS_P_2, a.X_VERS_P_3, a.X_TRANS_PRS, a.X_HTL_P_1, a.X_HTL_P_2,  a.X_HTL_ZS1,
                      a.X_HTL2_ZS1, a.X_MW_PRS,   a.X_BJ_PRS,   a.X_TOUR_P_1, a.X_TOUR_P_2};
  for (std::size_t i = 0; i < std::size(bm); ++i)
    if (bm[i] != am[i]) return true;
  // The commissions are compared in hundredths. The refund and difference slots are not compared,
  // so a change only in them gives false.
  return b.X_BCH_ART != a.X_BCH_ART || b.X_VER_PROV.hundredths != a.X_VER_PROV.hundredths ||
         b.X_AGT_PROV.hundredths != a.X_AGT_PROV.hundredths || b.X_DI_VER != a.X_DI_VER ||
         b.X_DI_AGT != a.X_DI_AGT || b.X_DI_KND != a.X_DI_KND || b.X_STORNO_DAT != a.X_STORNO_DAT ||
         b.X_STORNO_NTZ != a.X_STORNO_NTZ || b.X_VERS_1 != a.X_VERS_1 || b.X_VERS_2 != a.X_VERS_2 ||
         b.X_VERS_3 != a.X_VERS_3 || b.X_TRANSFER != a.X_TRANSFER || b.X_F_P != a.X_F_P ||
         b.X_AGT_F_P != a.X_AGT_F_P || b.X_VER_TP != a.X_VER_TP || b.X_VER_ZP != a.X_VER_ZP ||
         b.X_VER_MW != a.X_VER_MW || b.X_AGT_TP != a.X_AGT_TP || b.X_AGT_ZP != a.X_AGT_ZP ||
         b.X_AGT_MW != a.X_AGT_MW;
}

RepResult PRS_REP(core::Station& st, LinePrices& x) {
  // The formula runs before the lock is tried, so x keeps the formula's results even when nothing
  // is saved.
  bookings::BCH_PRSX(x, bookings::price_rules(st));
  db::WorkArea& a = st.areas.current();
  db::RecordLock lock(a);
  if (!lock) {
    // At end of file there is no record to name, so the refusal gives no message.
    if (!a.eof()) core::refuse_line(st, a, a.recno(), "Preise nicht gespeichert !");
    return RepResult::LockRefused;
  }
  lock.go();
  if (const std::optional<bookings::TooWide> wide = store_prices(a, x)) {
    // The lock is released before the warning, so the record is not held while the message is
    // shown.
    lock.release();
    core::WARN(st, "Betrag zu gross fuer " + wide->field + " ! Preise nicht gespeichert !");
    return RepResult::TooWide;
  }
  lock.release();
  // The durable commit is reached only after all fields were written.
  db::durable_commit(st.areas);
  return RepResult::Saved;
}

}  // namespace pelora::passengerlist

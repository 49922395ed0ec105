#include "passengerlist/passengerlist.h"

#include <string>
#include <string_view>

#include "core/core.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

using bookings::Money;

std::string slot_name(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

// The six field names of slot n: amount, date, note, agency, operator and
// third number.
struct SlotNames {
  std::string amount, date, note, anr, vnr, rnr;
};
SlotNames refund_names(int n) {
  return {slot_name("RCKERST", n), slot_name("RCK_DAT", n), slot_name("RCK_NTZ", n),
          slot_name("RCK_ANR", n), slot_name("RCK_VNR", n), slot_name("RCK_RNR", n)};
}
SlotNames difference_names(int n) {
  return {slot_name("PRS_DIF", n), slot_name("PDF_DAT", n), slot_name("PDF_NTZ", n),
          slot_name("PDF_ANR", n), slot_name("PDF_VNR", n), slot_name("PDF_RNR", n)};
}

std::string text_of(db::WorkArea& a, std::string_view f) { return std::string(text::rtrim(a.text(f))); }

PriceSlot load_slot(db::WorkArea& a, const SlotNames& n) {
  return {Money::units(a.num(n.amount)), a.date(n.date), text_of(a, n.note), a.num(n.anr), a.num(n.vnr),
          a.num(n.rnr)};
}

// A number to be written: field and value.
struct Amount {
  std::string field;
  double value;
};

}  // namespace

LinePrices load_prices(db::WorkArea& a) {
  LinePrices x;
  static_cast<bookings::PriceSet&>(x) = bookings::load_price_set(a);
  x.X_DI_VER = text_of(a, "DI_VER");
  x.X_DI_AGT = text_of(a, "DI_AGT");
  x.X_DI_KND = text_of(a, "DI_KND");
  x.X_VERS_1 = text_of(a, "VERS_1");
  x.X_VERS_2 = text_of(a, "VERS_2");
  x.X_VERS_3 = text_of(a, "VERS_3");
  x.X_TRANSFER = text_of(a, "TRANSFER");
  x.X_STORNO_DAT = a.date("STORNO_DAT");
  x.X_STORNO_NTZ = text_of(a, "STORNO_NTZ");
  for (int i = 0; i < 3; ++i) {
    x.X_RCK[static_cast<std::size_t>(i)] = load_slot(a, refund_names(i + 1));
    x.X_PDF[static_cast<std::size_t>(i)] = load_slot(a, difference_names(i + 1));
  }
  x.X_E_TIX_NR = text_of(a, "E_TIX_NR");
  x.X_VER_CODE = text_of(a, "VER_CODE");
  x.X_VERANST = text_of(a, "VERANST");
  x.X_AGT_CODE = text_of(a, "AGT_CODE");
  x.X_AGENTUR = text_of(a, "AGENTUR");
  x.X_BEZ_KND = text_of(a, "BEZ_KND");
  x.X_BEZ_VER = text_of(a, "BEZ_VER");
  return x;
}

std::optional<bookings::TooWide> store_prices(db::WorkArea& a, const LinePrices& x) {
  const double pct_ver = x.X_VER_PROV.value();
  const double pct_agt = x.X_AGT_PROV.value();
  std::vector<Amount> nums = {
      {"LST_PRS", x.X_LST_PRS.stored()},   {"NETTO", x.X_NETTO.stored()},
      {"TAX_1", x.X_TAX_1.stored()},       {"TAX_2", x.X_TAX_2.stored()},
      {"TAX_3", x.X_TAX_3.stored()},       {"ZUSCHLAG", x.X_ZUSCHLAG.stored()},
      {"ZUSCHLAG_2", x.X_ZUSCHL_2.stored()}, {"ZUSCHLAG_3", x.X_ZUSCHL_3.stored()},
      {"ZUSCHLAG_4", x.X_ZUSCHL_4.stored()}, {"ZUSCHLAG_5", x.X_ZUSCHL_5.stored()},
      {"SG_OW", x.X_SG_OW.stored()},       {"SG_RT", x.X_SG_RT.stored()},
      {"PTA_GEB", x.X_PTA_GEB.stored()},   {"RABATT", x.X_RABATT.stored()},
      {"VER_PROV", pct_ver},               {"VER_PROVX", x.X_VER_PX.stored()},
      {"VER_MWST", x.X_VER_MWST.stored()}, {"AGT_PROV", pct_agt},
      {"AGT_PROVX", x.X_AGT_PX.stored()},  {"AGT_MWST", x.X_AGT_MWST.stored()},
      {"EK_PRS", x.X_EK_PRS.stored()},     {"RS_PRS", x.X_RS_PRS.stored()},
      {"VK_PRS", x.X_VK_PRS.stored()},     {"UMBCH_GEB", x.X_UMBCH_GEB.stored()},
      {"STORNO_GEB", x.X_STORNO_GEB.stored()}, {"HTL_PRS", x.X_HTL_P_1.stored()},
      {"HTL_ZUS1", x.X_HTL_ZS1.stored()},  {"HTL_PRS_2", x.X_HTL_P_2.stored()},
      {"HTL2_ZUS1", x.X_HTL2_ZS1.stored()}, {"MW_PRS", x.X_MW_PRS.stored()},
      {"BJ_PRS", x.X_BJ_PRS.stored()},     {"TOUR_PRS_1", x.X_TOUR_P_1.stored()},
      {"TOUR_PRS_2", x.X_TOUR_P_2.stored()}, {"VERS_PRS_1", x.X_VERS_P_1.stored()},
      {"VERS_PRS_2", x.X_VERS_P_2.stored()}, {"VERS_PRS_3", x.X_VERS_P_3.stored()},
      {"TRANS_PRS", x.X_TRANS_PRS.stored()},
  };
  for (int i = 0; i < 3; ++i) {
    for (const auto& [names, slot] : {std::pair{refund_names(i + 1), &x.X_RCK[static_cast<std::size_t>(i)]},
                                      std::pair{difference_names(i + 1), &x.X_PDF[static_cast<std::size_t>(i)]}}) {
      nums.push_back({names.amount, slot->amount.stored()});
      nums.push_back({names.anr, slot->anr});
      nums.push_back({names.vnr, slot->vnr});
      nums.push_back({names.rnr, slot->rnr});
    }
  }
  // Every amount is checked before any is written: a line is never left
  // with part of its prices changed, nor with asterisks in a field.
  for (const Amount& n : nums) {
    const db::FieldDesc& d = a.field_desc(a.field(n.field));
    if (!db::fits_number(n.value, d.width, d.decimals)) return bookings::TooWide{n.field, n.value};
  }
  for (const Amount& n : nums) a.set_num(n.field, n.value);

  a.set_text("BCH_ART", std::string(1, x.X_BCH_ART));
  a.set_text("F_P", std::string(1, x.X_F_P));
  a.set_text("AGT_F_P", std::string(1, x.X_AGT_F_P));
  const std::pair<const char*, bool> flags[] = {{"VER_TP", x.X_VER_TP}, {"VER_ZP", x.X_VER_ZP},
                                                {"VER_MW", x.X_VER_MW}, {"AGT_TP", x.X_AGT_TP},
                                                {"AGT_ZP", x.X_AGT_ZP}, {"AGT_MW", x.X_AGT_MW}};
  for (const auto& [field, on] : flags) {
    const bool stored_yes = text::alltrim(a.text(field)) == "J";
    if (on != stored_yes) a.set_text(field, on ? "J" : "N");
  }
  a.set_text("DI_VER", x.X_DI_VER);
  a.set_text("DI_AGT", x.X_DI_AGT);
  a.set_text("DI_KND", x.X_DI_KND);
  a.set_text("VERS_1", x.X_VERS_1);
  a.set_text("VERS_2", x.X_VERS_2);
  a.set_text("VERS_3", x.X_VERS_3);
  a.set_text("TRANSFER", x.X_TRANSFER);
  a.set_date("STORNO_DAT", x.X_STORNO_DAT);
  a.set_text("STORNO_NTZ", x.X_STORNO_NTZ);
  for (int i = 0; i < 3; ++i) {
    for (const auto& [names, slot] : {std::pair{refund_names(i + 1), &x.X_RCK[static_cast<std::size_t>(i)]},
                                      std::pair{difference_names(i + 1), &x.X_PDF[static_cast<std::size_t>(i)]}}) {
      a.set_date(names.date, slot->date);
      a.set_text(names.note, slot->note);
    }
  }
  return std::nullopt;
}

bool prices_changed(const LinePrices& b, const LinePrices& a) {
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
  bookings::BCH_PRSX(x, bookings::price_rules(st));
  db::WorkArea& a = st.areas.current();
  db::RecordLock lock(a);
  if (!lock) return RepResult::LockRefused;
  lock.go();
  if (const std::optional<bookings::TooWide> wide = store_prices(a, x)) {
    lock.release();
    core::WARN(st, "Betrag zu gross fuer " + wide->field + " ! Preise nicht gespeichert !");
    return RepResult::TooWide;
  }
  lock.release();
  db::durable_commit(st.areas);
  return RepResult::Saved;
}

}  // namespace pelora::passengerlist

// The booking's variables and the per-user work table its lines are
// written to before the commit.

#include "bookings/booking_vars.h"

#include <filesystem>
#include <string>

#include "core/catalogue.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace {

std::string_view yes_no(bool b) { return b ? "J" : "N"; }

void put_money(db::WorkArea& w, std::string_view field, Money m) { w.set_num(field, m.stored()); }

// The fields of one line from the variables (the field mapping of booking
// entry: X_ plus the field name, with the shortened names of the price set,
// hotels, insurances and tours).
void write_line(db::WorkArea& w, const core::Station& st, const BookingVars& x, bool with_note) {
  const PriceSet& p = x.prices;
  w.set_num("BCH_NR", 0);
  w.set_text("BCH_ART", std::string(1, x.kind));
  w.set_date("BCH_DAT", x.X_BCH_DAT);
  w.set_text("E_TIX_NR", x.X_E_TIX_NR);
  w.set_text("TIX_ART", x.X_TIX_ART);
  w.set_text("TIX_DSG", x.X_TIX_DSG);
  w.set_text("H_TIX_FB", x.X_H_TIX_FB);
  w.set_text("R_TIX_FB", x.X_R_TIX_FB);
  w.set_num("KND_NR", x.X_KND_NR);
  w.set_text("SEX", x.X_SEX);
  w.set_text("NAME", x.X_NAME);
  w.set_text("VORNAME", x.X_VORNAME);
  w.set_date("GEB_DAT", x.X_GEB_DAT);
  w.set_date("OPTION", x.X_OPTION);
  for (std::size_t i = 0; i < x.legs.size(); ++i) {
    const LegVars& l = x.legs[i];
    const std::string px(1, l.leg);
    const auto f = [&](std::string_view name) { return px + "_" + std::string(name); };
    w.set_text(f("FLG_CODE"), l.X_FLG_CODE);
    w.set_text(f("FLG_NR"), l.X_FLG_NR);
    w.set_text(f("VON"), l.X_VON);
    w.set_text(f("NACH"), l.X_NACH);
    w.set_text(f("VIA"), l.X_VIA);
    w.set_date(f("ABFLGDAT"), l.X_ABFLGDAT);
    w.set_text(f("FLG_TAG"), l.X_FLG_TAG);
    w.set_num(f("ABFLUG"), l.X_ABFLUG);
    w.set_num(f("ANKUNFT"), l.X_ANKUNFT);
    w.set_text(f("BEM"), l.X_BEM);
    // Free baggage only on a leg with an airline.
    if (!text::alltrim(l.X_FLG_CODE).empty()) w.set_text(f("FG"), x.X_FG[i]);
  }
  w.set_text("FLG_ART", x.X_FLG_ART);
  w.set_text("PTA", x.X_PTA);

  w.set_text("AGT_CODE", x.party.X_AGT_CODE);
  w.set_text("AGENTUR", x.party.X_AGENTUR);
  w.set_num("AGT_PROV", p.X_AGT_PROV.value());
  put_money(w, "AGT_PROVX", p.X_AGT_PX);
  w.set_text("AGT_TP", yes_no(p.X_AGT_TP));
  w.set_text("AGT_ZP", yes_no(p.X_AGT_ZP));
  w.set_text("AGT_MW", yes_no(p.X_AGT_MW));
  put_money(w, "AGT_MWST", p.X_AGT_MWST);
  w.set_text("VER_CODE", x.party.X_VER_CODE);
  w.set_text("VERANST", x.party.X_VERANST);
  w.set_num("VER_PROV", p.X_VER_PROV.value());
  put_money(w, "VER_PROVX", p.X_VER_PX);
  w.set_text("VER_TP", yes_no(p.X_VER_TP));
  w.set_text("VER_ZP", yes_no(p.X_VER_ZP));
  w.set_text("VER_MW", yes_no(p.X_VER_MW));
  put_money(w, "VER_MWST", p.X_VER_MWST);
  w.set_num("MWST", p.X_MWST.value());
  w.set_text("WAEHRUNG", x.X_WAEHRUNG);
  w.set_text("DI_VER", x.X_DI_VER);
  w.set_text("DI_AGT", x.X_DI_AGT);
  w.set_text("DI_KND", x.X_DI_KND);

  put_money(w, "LST_PRS", p.X_LST_PRS);
  put_money(w, "EK_PRS", p.X_EK_PRS);
  put_money(w, "NETTO", p.X_NETTO);
  put_money(w, "TAX_1", p.X_TAX_1);
  put_money(w, "TAX_2", p.X_TAX_2);
  put_money(w, "TAX_3", p.X_TAX_3);
  put_money(w, "ZUSCHLAG", p.X_ZUSCHLAG);
  put_money(w, "ZUSCHLAG_2", p.X_ZUSCHL_2);
  put_money(w, "ZUSCHLAG_3", p.X_ZUSCHL_3);
  put_money(w, "ZUSCHLAG_4", p.X_ZUSCHL_4);
  put_money(w, "ZUSCHLAG_5", p.X_ZUSCHL_5);
  put_money(w, "SG_OW", p.X_SG_OW);
  put_money(w, "SG_RT", p.X_SG_RT);
  put_money(w, "PTA_GEB", p.X_PTA_GEB);
  w.set_text("F_P", std::string(1, p.X_F_P));
  w.set_text("AGT_F_P", std::string(1, p.X_AGT_F_P));
  const Insurances& ins = x.insurances;
  w.set_text("VERS_1", ins.X_VERS_1);
  w.set_text("VERS_2", ins.X_VERS_2);
  w.set_text("VERS_3", ins.X_VERS_3);
  put_money(w, "VERS_PRS_1", p.X_VERS_P_1);
  put_money(w, "VERS_PRS_2", p.X_VERS_P_2);
  put_money(w, "VERS_PRS_3", p.X_VERS_P_3);
  put_money(w, "RABATT", p.X_RABATT);
  w.set_num("VRABATT", x.X_VRABATT);
  put_money(w, "RS_PRS", p.X_RS_PRS);
  put_money(w, "VK_PRS", p.X_VK_PRS);
  w.set_text("BEZ_VER", x.X_BEZ_VER);
  w.set_text("BEZ_KND", x.X_BEZ_KND);
  w.set_text("BEZ_HTL", x.X_BEZ_HTL);
  // Every new line starts with its four paid flags unpaid, whatever its kind.
  w.set_text("BEZ_AGT_I", x.X_BEZ_AGT_I);
  w.set_text("BEARBEITER", st.g.P_BENUTZER);
  w.set_text("VER_BCH_NR", x.X_VER_BCH_NR);
  w.set_text("TRANSFER", x.services.X_TRANSFER);
  put_money(w, "TRANS_PRS", p.X_TRANS_PRS);
  w.set_text("EXPEDIENT", x.X_EXPEDIENT);
  w.set_text("BCH_BEM", x.X_BCH_BEM);

  if (x.kind == 'P' || x.kind == 'H') {
    w.set_text("AGT_I_CODE", x.X_AGT_I_CODE);
    w.set_text("AGENTUR_I", x.X_AGENTUR_I);
    struct HotelFields {
      std::string_view code, hotel, kat, verpf, zim, bett, bem, von, bis, zusx, zus1, prs, ekprs;
    };
    static constexpr HotelFields kFields[2] = {
        {"HTL_CODE", "HOTEL", "HTL_KAT", "VERPF", "ZIM_ART", "ZUS_BETT", "HTL_BEM", "HTL_VON",
         "HTL_BIS", "HTL_ZUSX", "HTL_ZUS1", "HTL_PRS", "HTLEKPRS"},
        {"HTL_CODE_2", "HOTEL_2", "HTL_KAT_2", "VERPF_2", "ZIM_ART_2", "ZUS_BETT_2", "HTL_BEM_2",
         "HTL_VON_2", "HTL_BIS_2", "HTL2_ZUSX", "HTL2_ZUS1", "HTL_PRS_2", "HTLEKPRS_2"}};
    for (int s = 0; s < 2; ++s) {
      const HotelSlot& h = x.hotels[s];
      const HotelFields& f = kFields[s];
      w.set_text(f.code, h.X_HTL_C);
      w.set_text(f.hotel, h.X_HOTEL);
      w.set_text(f.kat, h.X_HTL_K);
      w.set_text(f.verpf, h.X_VERPF);
      w.set_text(f.zim, h.X_ZIM_A);
      w.set_num(f.bett, h.X_ZUS_BE);
      w.set_text(f.bem, h.X_HTL_BEM);
      w.set_date(f.von, h.X_HTL_V);
      w.set_date(f.bis, h.X_HTL_B);
      w.set_text(f.zusx, h.X_HTL_ZSX);
      put_money(w, f.zus1, s == 0 ? p.X_HTL_ZS1 : p.X_HTL2_ZS1);
      put_money(w, f.prs, s == 0 ? p.X_HTL_P_1 : p.X_HTL_P_2);
      w.set_num(f.ekprs, h.X_HTLEKP);
    }
  }
  const Services& sv = x.services;
  w.set_num("MW", sv.X_MW);
  w.set_date("MW_DAT_V", sv.X_MW_DAT_V);
  w.set_date("MW_DAT_B", sv.X_MW_DAT_B);
  put_money(w, "MW_PRS", p.X_MW_PRS);
  w.set_num("BJ", sv.X_BJ);
  w.set_date("BJ_DAT_V", sv.X_BJ_DAT_V);
  w.set_date("BJ_DAT_B", sv.X_BJ_DAT_B);
  put_money(w, "BJ_PRS", p.X_BJ_PRS);
  w.set_text("TOUR_1", sv.X_TOUR_1);
  w.set_text("TOUR_2", sv.X_TOUR_2);
  put_money(w, "TOUR_PRS_1", p.X_TOUR_P_1);
  put_money(w, "TOUR_PRS_2", p.X_TOUR_P_2);
  if (with_note) w.set_text("NOTIZ", x.X_NOTIZ);
}

}  // namespace

bool HotelSlot::named() const { return !text::alltrim(X_HOTEL).empty(); }

Money& hotel_price(BookingVars& x, int slot) {
  return slot == 0 ? x.prices.X_HTL_P_1 : x.prices.X_HTL_P_2;
}
Money& hotel_surcharge(BookingVars& x, int slot) {
  return slot == 0 ? x.prices.X_HTL_ZS1 : x.prices.X_HTL2_ZS1;
}

void sync_prices(BookingVars& x) {
  PriceSet& p = x.prices;
  p.X_BCH_ART = x.kind;
  p.X_VER_PROV = Rate::percent(x.party.X_VER_PROV);
  p.X_AGT_PROV = Rate::percent(x.party.X_AGT_PROV);
  p.X_AGT_MW = text::alltrim(x.party.X_AGT_MW) == "J";
  p.X_VERS_P_1 = Money::units(x.insurances.X_VERS_P_1);
  p.X_VERS_P_2 = Money::units(x.insurances.X_VERS_P_2);
  p.X_VERS_P_3 = Money::units(x.insurances.X_VERS_P_3);
}

namespace {

// Whether two tables lay out their records alike (a work table made from
// the passenger list's structure before a change of that structure is not).
bool same_structure(const db::WorkArea& a, const db::WorkArea& b) {
  const std::vector<db::FieldDesc>& fa = a.fields();
  const std::vector<db::FieldDesc>& fb = b.fields();
  if (fa.size() != fb.size()) return false;
  for (std::size_t i = 0; i < fa.size(); ++i)
    if (fa[i].name != fb[i].name || fa[i].type != fb[i].type || fa[i].width != fb[i].width ||
        fa[i].decimals != fb[i].decimals)
      return false;
  return true;
}

// Opens the work table exclusively in its area. A station that holds it
// (one that is booking, importing or copying under this user) is waited for
// a moment: a login of another station looks at it briefly.
db::OpenResult open_exclusively(core::Station& st) {
  db::OpenResult r;
  for (int attempt = 0;; ++attempt) {
    r = core::try_open_table(st, {"BCHX_", kWorkArea, db::OpenMode::Exclusive, false});
    if (r.status != db::OpenStatus::InUse || attempt == 10) return r;
    st.areas.clock().sleep_ms(100);
  }
}

}  // namespace

db::WorkArea* open_work_table(core::Station& st, WorkTableStart start) {
  const int before = st.areas.selected();
  const auto done = [&](db::WorkArea* w, bool elsewhere = false) {
    if (!w) st.areas.close(kWorkArea);
    st.areas.select(before);
    if (elsewhere) core::WARN(st, kBookingElsewhere);
    else if (!w) core::NF(st);
    return w;
  };
  const core::TableDef* def = core::find_table("BCHX_");
  const auto file = def ? core::table_file_name(*def, core::name_args(st)) : std::nullopt;
  const auto path = file ? st.path_of(st.g.P_TMP + *file) : std::nullopt;
  db::WorkArea& pl = st.areas.area(1);
  if (!path || !pl.used()) return done(nullptr);
  db::WorkArea& work = st.areas.area(kWorkArea);
  std::error_code ec;
  const bool held = work.used() && work.exclusive() && std::filesystem::equivalent(work.table_path(), *path, ec);
  if (!held) {
    st.areas.close(kWorkArea);
    if (!std::filesystem::exists(*path, ec)) {
      try {
        std::filesystem::create_directories(path->parent_path(), ec);
        db::copy_structure(pl, *path);
      } catch (const db::DbError&) {
        // Made by a station of the same user at this moment, or not at all.
      }
    }
    const db::OpenResult r = open_exclusively(st);
    if (!r) return done(nullptr, r.status == db::OpenStatus::InUse);
  }
  if (start == WorkTableStart::Keep) return done(&work);
  // Emptied in place while this station holds it, so that no other station
  // can take it in between; a table of another structure is made again.
  if (same_structure(pl, work)) {
    work.zap();
    return done(&work);
  }
  st.areas.close(kWorkArea);
  try {
    db::copy_structure(pl, *path);
  } catch (const db::DbError&) {
    return done(nullptr);
  }
  const db::OpenResult r = open_exclusively(st);
  return done(r ? &work : nullptr, r.status == db::OpenStatus::InUse);
}

int append_work_lines(core::Station& st, db::WorkArea& work, const BookingVars& x, int count,
                      bool with_note) {
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    // The new record is locked for this open until it is written.
    if (!work.append_blank()) break;
    write_line(work, st, x, with_note && i == 0);
    work.commit();
    work.unlock_record(work.recno());
    ++appended;
  }
  db::durable_commit(st.areas);
  return appended;
}

std::uint32_t work_line_count(db::WorkArea& work) { return work.lastrec(); }

}  // namespace pelora::bookings

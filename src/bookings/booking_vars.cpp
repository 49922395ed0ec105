// The booking's variables and the per-user work table its lines are
// written to before the commit.

#include "bookings/booking_vars.h"

#include <filesystem>
#include <string>

#include "core/areas.h"
#include "core/catalogue.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/typed_row.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace {

std::string_view yes_no(bool b) { return b ? "J" : "N"; }

// The line made from the variables (the field mapping of booking entry: X_
// plus the field name, with the shortened names of the price set, hotels,
// insurances and tours). Only the fields set here are written; the others
// stay blank as the append made them.
core::PlRow line_of(const core::Station& st, const BookingVars& x, bool with_note) {
  namespace pl = core::pl;
  const PriceSet& p = x.prices;
  core::PlRow r;
  r.set(pl::BCH_NR, 0);
  r.set(pl::BCH_ART, std::string(1, x.kind));
  r.set(pl::BCH_DAT, x.X_BCH_DAT);
  r.set(pl::E_TIX_NR, x.X_E_TIX_NR);
  r.set(pl::TIX_ART, x.X_TIX_ART);
  r.set(pl::TIX_DSG, x.X_TIX_DSG);
  r.set(pl::H_TIX_FB, x.X_H_TIX_FB);
  r.set(pl::R_TIX_FB, x.X_R_TIX_FB);
  r.set(pl::KND_NR, x.X_KND_NR);
  r.set(pl::SEX, x.X_SEX);
  r.set(pl::NAME, x.X_NAME);
  r.set(pl::VORNAME, x.X_VORNAME);
  r.set(pl::GEB_DAT, x.X_GEB_DAT);
  r.set(pl::OPTION, x.X_OPTION);
  for (std::size_t i = 0; i < x.legs.size(); ++i) {
    const LegVars& l = x.legs[i];
    const pl::LegFields& f = pl::kLegs[i];
    r.set(f.FLG_CODE, l.X_FLG_CODE);
    r.set(f.FLG_NR, l.X_FLG_NR);
    r.set(f.VON, l.X_VON);
    r.set(f.NACH, l.X_NACH);
    r.set(f.VIA, l.X_VIA);
    r.set(f.ABFLGDAT, l.X_ABFLGDAT);
    r.set(f.FLG_TAG, l.X_FLG_TAG);
    r.set(f.ABFLUG, l.X_ABFLUG);
    r.set(f.ANKUNFT, l.X_ANKUNFT);
    r.set(f.BEM, l.X_BEM);
    // Free baggage only on a leg with an airline.
    if (!text::alltrim(l.X_FLG_CODE).empty()) r.set(f.FG, x.X_FG[i]);
  }
  r.set(pl::FLG_ART, x.X_FLG_ART);
  r.set(pl::PTA, x.X_PTA);

  r.set(pl::AGT_CODE, x.party.X_AGT_CODE);
  r.set(pl::AGENTUR, x.party.X_AGENTUR);
  r.set(pl::AGT_PROV, p.X_AGT_PROV.value());
  r.set(pl::AGT_PROVX, p.X_AGT_PX.stored());
  r.set(pl::AGT_TP, yes_no(p.X_AGT_TP));
  r.set(pl::AGT_ZP, yes_no(p.X_AGT_ZP));
  r.set(pl::AGT_MW, yes_no(p.X_AGT_MW));
  r.set(pl::AGT_MWST, p.X_AGT_MWST.stored());
  r.set(pl::VER_CODE, x.party.X_VER_CODE);
  r.set(pl::VERANST, x.party.X_VERANST);
  r.set(pl::VER_PROV, p.X_VER_PROV.value());
  r.set(pl::VER_PROVX, p.X_VER_PX.stored());
  r.set(pl::VER_TP, yes_no(p.X_VER_TP));
  r.set(pl::VER_ZP, yes_no(p.X_VER_ZP));
  r.set(pl::VER_MW, yes_no(p.X_VER_MW));
  r.set(pl::VER_MWST, p.X_VER_MWST.stored());
  r.set(pl::MWST, p.X_MWST.value());
  r.set(pl::WAEHRUNG, x.X_WAEHRUNG);
  r.set(pl::DI_VER, x.X_DI_VER);
  r.set(pl::DI_AGT, x.X_DI_AGT);
  r.set(pl::DI_KND, x.X_DI_KND);

  r.set(pl::LST_PRS, p.X_LST_PRS.stored());
  r.set(pl::EK_PRS, p.X_EK_PRS.stored());
  r.set(pl::NETTO, p.X_NETTO.stored());
  r.set(pl::TAX_1, p.X_TAX_1.stored());
  r.set(pl::TAX_2, p.X_TAX_2.stored());
  r.set(pl::TAX_3, p.X_TAX_3.stored());
  r.set(pl::ZUSCHLAG, p.X_ZUSCHLAG.stored());
  r.set(pl::ZUSCHLAG_2, p.X_ZUSCHL_2.stored());
  r.set(pl::ZUSCHLAG_3, p.X_ZUSCHL_3.stored());
  r.set(pl::ZUSCHLAG_4, p.X_ZUSCHL_4.stored());
  r.set(pl::ZUSCHLAG_5, p.X_ZUSCHL_5.stored());
  r.set(pl::SG_OW, p.X_SG_OW.stored());
  r.set(pl::SG_RT, p.X_SG_RT.stored());
  r.set(pl::PTA_GEB, p.X_PTA_GEB.stored());
  r.set(pl::F_P, std::string(1, p.X_F_P));
  r.set(pl::AGT_F_P, std::string(1, p.X_AGT_F_P));
  const Insurances& ins = x.insurances;
  r.set(pl::VERS_1, ins.X_VERS_1);
  r.set(pl::VERS_2, ins.X_VERS_2);
  r.set(pl::VERS_3, ins.X_VERS_3);
  r.set(pl::VERS_PRS_1, p.X_VERS_P_1.stored());
  r.set(pl::VERS_PRS_2, p.X_VERS_P_2.stored());
  r.set(pl::VERS_PRS_3, p.X_VERS_P_3.stored());
  r.set(pl::RABATT, p.X_RABATT.stored());
  r.set(pl::VRABATT, x.X_VRABATT);
  r.set(pl::RS_PRS, p.X_RS_PRS.stored());
  r.set(pl::VK_PRS, p.X_VK_PRS.stored());
  r.set(pl::BEZ_VER, x.X_BEZ_VER);
  r.set(pl::BEZ_KND, x.X_BEZ_KND);
  r.set(pl::BEZ_HTL, x.X_BEZ_HTL);
  // Every new line starts with its four paid flags unpaid, whatever its kind.
  r.set(pl::BEZ_AGT_I, x.X_BEZ_AGT_I);
  r.set(pl::BEARBEITER, st.g.P_BENUTZER);
  r.set(pl::VER_BCH_NR, x.X_VER_BCH_NR);
  r.set(pl::TRANSFER, x.services.X_TRANSFER);
  r.set(pl::TRANS_PRS, p.X_TRANS_PRS.stored());
  r.set(pl::EXPEDIENT, x.X_EXPEDIENT);
  r.set(pl::BCH_BEM, x.X_BCH_BEM);

  if (x.kind == 'P' || x.kind == 'H') {
    r.set(pl::AGT_I_CODE, x.X_AGT_I_CODE);
    r.set(pl::AGENTUR_I, x.X_AGENTUR_I);
    for (int s = 0; s < 2; ++s) {
      const HotelSlot& h = x.hotels[static_cast<std::size_t>(s)];
      const pl::HotelFields& f = pl::kHotels[static_cast<std::size_t>(s)];
      r.set(f.code, h.X_HTL_C);
      r.set(f.hotel, h.X_HOTEL);
      r.set(f.kat, h.X_HTL_K);
      r.set(f.verpf, h.X_VERPF);
      r.set(f.zim, h.X_ZIM_A);
      r.set(f.bett, h.X_ZUS_BE);
      r.set(f.bem, h.X_HTL_BEM);
      r.set(f.von, h.X_HTL_V);
      r.set(f.bis, h.X_HTL_B);
      r.set(f.zusx, h.X_HTL_ZSX);
      r.set(f.zus1, (s == 0 ? p.X_HTL_ZS1 : p.X_HTL2_ZS1).stored());
      r.set(f.prs, (s == 0 ? p.X_HTL_P_1 : p.X_HTL_P_2).stored());
      r.set(f.ekprs, h.X_HTLEKP);
    }
  }
  const Services& sv = x.services;
  r.set(pl::MW, sv.X_MW);
  r.set(pl::MW_DAT_V, sv.X_MW_DAT_V);
  r.set(pl::MW_DAT_B, sv.X_MW_DAT_B);
  r.set(pl::MW_PRS, p.X_MW_PRS.stored());
  r.set(pl::BJ, sv.X_BJ);
  r.set(pl::BJ_DAT_V, sv.X_BJ_DAT_V);
  r.set(pl::BJ_DAT_B, sv.X_BJ_DAT_B);
  r.set(pl::BJ_PRS, p.X_BJ_PRS.stored());
  r.set(pl::TOUR_1, sv.X_TOUR_1);
  r.set(pl::TOUR_2, sv.X_TOUR_2);
  r.set(pl::TOUR_PRS_1, p.X_TOUR_P_1.stored());
  r.set(pl::TOUR_PRS_2, p.X_TOUR_P_2.stored());
  if (with_note) r.set(pl::NOTIZ, x.X_NOTIZ);
  return r;
}

}  // namespace

bool HotelSlot::named() const { return !text::alltrim(X_HOTEL).empty(); }

void HotelSlot::describe(core::VarList& v) {
  v("X_HTL_K", X_HTL_K)("X_HTL_V", X_HTL_V)("X_HTL_B", X_HTL_B)("X_ZIM_A", X_ZIM_A)("X_VERPF", X_VERPF);
  v("X_ZUS_BE", X_ZUS_BE, 1, 0)("X_K_ER", X_K_ER, 2, 0)("X_HTL_BEM", X_HTL_BEM)("X_HTL_ZSX", X_HTL_ZSX);
}

void BookingVars::describe(core::VarList& v) {
  v("X_SEX", X_SEX)("X_NAME", X_NAME)("X_VORNAME", X_VORNAME)("X_GEB_DAT", X_GEB_DAT)("X_OPTION", X_OPTION);
  v("X_WAEHRUNG", X_WAEHRUNG)("X_BCHBEM_H", X_BCHBEM_H)("X_BCHBEM_R", X_BCHBEM_R)("X_NOTIZ", X_NOTIZ);
  v("X_E_TIX_NR", X_E_TIX_NR)("X_VER_BCH_NR", X_VER_BCH_NR)("X_EXPEDIENT", X_EXPEDIENT);
}

void Services::describe(core::VarList& v) {
  v("X_TRANSFER", X_TRANSFER)("X_MW", X_MW, 1, 0)("X_MW_DAT_V", X_MW_DAT_V)("X_MW_DAT_B", X_MW_DAT_B);
  v("X_BJ", X_BJ, 1, 0)("X_BJ_DAT_V", X_BJ_DAT_V)("X_BJ_DAT_B", X_BJ_DAT_B);
  v("X_TOUR_1", X_TOUR_1)("X_TOUR_2", X_TOUR_2);
}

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
  // `refused`: the failed open or remake of the work table, named in the
  // message (another station of this user holds it: kBookingElsewhere).
  const auto done = [&](db::WorkArea* w, const db::OpenResult& refused = {}) {
    if (!w) st.areas.close(kWorkArea);
    st.areas.select(before);
    if (refused.status == db::OpenStatus::InUse)
      core::WARN(st, core::refusal_text(kBookingElsewhere, text::upper(refused.file)));
    else if (!w)
      core::NF(st, refused);
    return w;
  };
  const core::TableDef* def = core::find_table("BCHX_");
  const auto file = def ? core::table_file_name(*def, core::name_args(st)) : std::nullopt;
  const auto path = file ? st.path_of(st.g.P_TMP + *file) : std::nullopt;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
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
    if (!r) return done(nullptr, r);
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
  } catch (const db::DbError& e) {
    const bool in_use = dynamic_cast<const db::TableInUse*>(&e) != nullptr;
    db::OpenResult r(in_use ? db::OpenStatus::InUse : db::OpenStatus::IoError, e.what());
    r.file = path->filename().string();
    return done(nullptr, r);
  }
  const db::OpenResult r = open_exclusively(st);
  return done(r ? &work : nullptr, r);
}

int append_work_lines(core::Station& st, db::WorkArea& work, const BookingVars& x, int count,
                      bool with_note) {
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    // The new record is locked for this open until it is written.
    if (!work.append_blank()) break;
    line_of(st, x, with_note && i == 0).write(work);
    work.commit();
    work.unlock_record(work.recno());
    ++appended;
  }
  db::durable_commit(st.areas);
  return appended;
}

std::uint32_t work_line_count(db::WorkArea& work) { return work.lastrec(); }

}  // namespace pelora::bookings

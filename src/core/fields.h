#pragma once
// Typed constants for the fields of the tables in catalogue_fields.h, one
// namespace per table: `core::pl::BCH_NR`, `core::rech::BETRAG`,
// `core::einstell::BENUTZER`, `core::kx::DATUM`. Each is made from the
// catalogue while compiling: a name the catalogue does not list does not
// compile, and the constant takes its type, width, decimals and position
// from there, so the two cannot disagree. A work area reads and writes
// through them with get() and set() (platform/db/work_area.h), and a whole
// record through a Row (core/typed_row.h).
//
// The constants are written out here rather than made by a macro so that a
// reader (and an editor's search) finds each one; the compiler checks every
// line against the catalogue.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/catalogue_fields.h"
#include "platform/db/typed_field.h"

namespace pelora::core {

// The table tags: the structure a constant belongs to.

// Fields of the passenger-list line (PL_, ST_ and their copies).
struct PlTable {
  static constexpr std::string_view name = "PL_";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kPlFields};
};
// Fields of the invoice record (RECH<year>).
struct RechTable {
  static constexpr std::string_view name = "RECH";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kRechFields};
};
// Fields of the user record (EINSTELL).
struct EinstellTable {
  static constexpr std::string_view name = "EINSTELL";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kEinstellFields};
};
// Fields of the cash-book row (KX and every book).
struct KxTable {
  static constexpr std::string_view name = "KX";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kKxFields};
};

// A field name as a template argument.
template <std::size_t N>
struct FieldName {
  char text[N]{};
  consteval FieldName(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace detail {

// The position of a field in a structure. A name that is not there is not
// a constant expression, so the constant naming it does not compile.
consteval int position_of(std::span<const FieldDef> fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  throw "no such field in the catalogue";
}

template <class Table, int I>
consteval auto make_field() {
  constexpr FieldDef d = Table::fields[I];
  return db::Field<Table, d.type>{d.name, I, d.width, d.decimals};
}

}  // namespace detail

// The constant of field `Name` of `Table`.
template <class Table, FieldName Name>
inline constexpr auto typed_field = detail::make_field<Table, detail::position_of(Table::fields, Name.view())>();

template <class Table> using TextField = db::Field<Table, 'C'>;
template <class Table> using NumField = db::Field<Table, 'N'>;
template <class Table> using DateField = db::Field<Table, 'D'>;
template <class Table> using FlagField = db::Field<Table, 'L'>;

// ---- The passenger-list line (PL_, ST_ and their copies)
namespace pl {
inline constexpr auto BCH_NR = typed_field<PlTable, "BCH_NR">;
inline constexpr auto BCH_ART = typed_field<PlTable, "BCH_ART">;
inline constexpr auto BCH_DAT = typed_field<PlTable, "BCH_DAT">;
inline constexpr auto VER_BCH_NR = typed_field<PlTable, "VER_BCH_NR">;
inline constexpr auto EXPEDIENT = typed_field<PlTable, "EXPEDIENT">;
inline constexpr auto KND_NR = typed_field<PlTable, "KND_NR">;
inline constexpr auto SEX = typed_field<PlTable, "SEX">;
inline constexpr auto NAME = typed_field<PlTable, "NAME">;
inline constexpr auto VORNAME = typed_field<PlTable, "VORNAME">;
inline constexpr auto GEB_DAT = typed_field<PlTable, "GEB_DAT">;
inline constexpr auto ID = typed_field<PlTable, "ID">;
inline constexpr auto E_TIX_NR = typed_field<PlTable, "E_TIX_NR">;
inline constexpr auto TIX_ART = typed_field<PlTable, "TIX_ART">;
inline constexpr auto TIX_DSG = typed_field<PlTable, "TIX_DSG">;
inline constexpr auto TIX_BEM = typed_field<PlTable, "TIX_BEM">;
inline constexpr auto TIX_CODE = typed_field<PlTable, "TIX_CODE">;
inline constexpr auto OPTION = typed_field<PlTable, "OPTION">;
inline constexpr auto NOTIZ = typed_field<PlTable, "NOTIZ">;
inline constexpr auto BEARBEITER = typed_field<PlTable, "BEARBEITER">;
inline constexpr auto AMS_BEM = typed_field<PlTable, "AMS_BEM">;
inline constexpr auto H_FLG_CODE = typed_field<PlTable, "H_FLG_CODE">;
inline constexpr auto H_FLG_NR = typed_field<PlTable, "H_FLG_NR">;
inline constexpr auto H_VON = typed_field<PlTable, "H_VON">;
inline constexpr auto H_NACH = typed_field<PlTable, "H_NACH">;
inline constexpr auto H_VIA = typed_field<PlTable, "H_VIA">;
inline constexpr auto H_ABFLGDAT = typed_field<PlTable, "H_ABFLGDAT">;
inline constexpr auto H_FLG_TAG = typed_field<PlTable, "H_FLG_TAG">;
inline constexpr auto H_ABFLUG = typed_field<PlTable, "H_ABFLUG">;
inline constexpr auto H_ANKUNFT = typed_field<PlTable, "H_ANKUNFT">;
inline constexpr auto H_BEM = typed_field<PlTable, "H_BEM">;
inline constexpr auto H_FG = typed_field<PlTable, "H_FG">;
inline constexpr auto H_TIX_FB = typed_field<PlTable, "H_TIX_FB">;
inline constexpr auto S_FLG_CODE = typed_field<PlTable, "S_FLG_CODE">;
inline constexpr auto S_FLG_NR = typed_field<PlTable, "S_FLG_NR">;
inline constexpr auto S_VON = typed_field<PlTable, "S_VON">;
inline constexpr auto S_NACH = typed_field<PlTable, "S_NACH">;
inline constexpr auto S_VIA = typed_field<PlTable, "S_VIA">;
inline constexpr auto S_ABFLGDAT = typed_field<PlTable, "S_ABFLGDAT">;
inline constexpr auto S_FLG_TAG = typed_field<PlTable, "S_FLG_TAG">;
inline constexpr auto S_ABFLUG = typed_field<PlTable, "S_ABFLUG">;
inline constexpr auto S_ANKUNFT = typed_field<PlTable, "S_ANKUNFT">;
inline constexpr auto S_BEM = typed_field<PlTable, "S_BEM">;
inline constexpr auto S_FG = typed_field<PlTable, "S_FG">;
inline constexpr auto S_TIX_FB = typed_field<PlTable, "S_TIX_FB">;
inline constexpr auto T_FLG_CODE = typed_field<PlTable, "T_FLG_CODE">;
inline constexpr auto T_FLG_NR = typed_field<PlTable, "T_FLG_NR">;
inline constexpr auto T_VON = typed_field<PlTable, "T_VON">;
inline constexpr auto T_NACH = typed_field<PlTable, "T_NACH">;
inline constexpr auto T_VIA = typed_field<PlTable, "T_VIA">;
inline constexpr auto T_ABFLGDAT = typed_field<PlTable, "T_ABFLGDAT">;
inline constexpr auto T_FLG_TAG = typed_field<PlTable, "T_FLG_TAG">;
inline constexpr auto T_ABFLUG = typed_field<PlTable, "T_ABFLUG">;
inline constexpr auto T_ANKUNFT = typed_field<PlTable, "T_ANKUNFT">;
inline constexpr auto T_BEM = typed_field<PlTable, "T_BEM">;
inline constexpr auto T_FG = typed_field<PlTable, "T_FG">;
inline constexpr auto T_TIX_FB = typed_field<PlTable, "T_TIX_FB">;
inline constexpr auto U_FLG_CODE = typed_field<PlTable, "U_FLG_CODE">;
inline constexpr auto U_FLG_NR = typed_field<PlTable, "U_FLG_NR">;
inline constexpr auto U_VON = typed_field<PlTable, "U_VON">;
inline constexpr auto U_NACH = typed_field<PlTable, "U_NACH">;
inline constexpr auto U_VIA = typed_field<PlTable, "U_VIA">;
inline constexpr auto U_ABFLGDAT = typed_field<PlTable, "U_ABFLGDAT">;
inline constexpr auto U_FLG_TAG = typed_field<PlTable, "U_FLG_TAG">;
inline constexpr auto U_ABFLUG = typed_field<PlTable, "U_ABFLUG">;
inline constexpr auto U_ANKUNFT = typed_field<PlTable, "U_ANKUNFT">;
inline constexpr auto U_BEM = typed_field<PlTable, "U_BEM">;
inline constexpr auto U_FG = typed_field<PlTable, "U_FG">;
inline constexpr auto U_TIX_FB = typed_field<PlTable, "U_TIX_FB">;
inline constexpr auto V_FLG_CODE = typed_field<PlTable, "V_FLG_CODE">;
inline constexpr auto V_FLG_NR = typed_field<PlTable, "V_FLG_NR">;
inline constexpr auto V_VON = typed_field<PlTable, "V_VON">;
inline constexpr auto V_NACH = typed_field<PlTable, "V_NACH">;
inline constexpr auto V_VIA = typed_field<PlTable, "V_VIA">;
inline constexpr auto V_ABFLGDAT = typed_field<PlTable, "V_ABFLGDAT">;
inline constexpr auto V_FLG_TAG = typed_field<PlTable, "V_FLG_TAG">;
inline constexpr auto V_ABFLUG = typed_field<PlTable, "V_ABFLUG">;
inline constexpr auto V_ANKUNFT = typed_field<PlTable, "V_ANKUNFT">;
inline constexpr auto V_BEM = typed_field<PlTable, "V_BEM">;
inline constexpr auto V_FG = typed_field<PlTable, "V_FG">;
inline constexpr auto V_TIX_FB = typed_field<PlTable, "V_TIX_FB">;
inline constexpr auto W_FLG_CODE = typed_field<PlTable, "W_FLG_CODE">;
inline constexpr auto W_FLG_NR = typed_field<PlTable, "W_FLG_NR">;
inline constexpr auto W_VON = typed_field<PlTable, "W_VON">;
inline constexpr auto W_NACH = typed_field<PlTable, "W_NACH">;
inline constexpr auto W_VIA = typed_field<PlTable, "W_VIA">;
inline constexpr auto W_ABFLGDAT = typed_field<PlTable, "W_ABFLGDAT">;
inline constexpr auto W_FLG_TAG = typed_field<PlTable, "W_FLG_TAG">;
inline constexpr auto W_ABFLUG = typed_field<PlTable, "W_ABFLUG">;
inline constexpr auto W_ANKUNFT = typed_field<PlTable, "W_ANKUNFT">;
inline constexpr auto W_BEM = typed_field<PlTable, "W_BEM">;
inline constexpr auto W_FG = typed_field<PlTable, "W_FG">;
inline constexpr auto W_TIX_FB = typed_field<PlTable, "W_TIX_FB">;
inline constexpr auto Y_FLG_CODE = typed_field<PlTable, "Y_FLG_CODE">;
inline constexpr auto Y_FLG_NR = typed_field<PlTable, "Y_FLG_NR">;
inline constexpr auto Y_VON = typed_field<PlTable, "Y_VON">;
inline constexpr auto Y_NACH = typed_field<PlTable, "Y_NACH">;
inline constexpr auto Y_VIA = typed_field<PlTable, "Y_VIA">;
inline constexpr auto Y_ABFLGDAT = typed_field<PlTable, "Y_ABFLGDAT">;
inline constexpr auto Y_FLG_TAG = typed_field<PlTable, "Y_FLG_TAG">;
inline constexpr auto Y_ABFLUG = typed_field<PlTable, "Y_ABFLUG">;
inline constexpr auto Y_ANKUNFT = typed_field<PlTable, "Y_ANKUNFT">;
inline constexpr auto Y_BEM = typed_field<PlTable, "Y_BEM">;
inline constexpr auto Y_FG = typed_field<PlTable, "Y_FG">;
inline constexpr auto Y_TIX_FB = typed_field<PlTable, "Y_TIX_FB">;
inline constexpr auto R_FLG_CODE = typed_field<PlTable, "R_FLG_CODE">;
inline constexpr auto R_FLG_NR = typed_field<PlTable, "R_FLG_NR">;
inline constexpr auto R_VON = typed_field<PlTable, "R_VON">;
inline constexpr auto R_NACH = typed_field<PlTable, "R_NACH">;
inline constexpr auto R_VIA = typed_field<PlTable, "R_VIA">;
inline constexpr auto R_ABFLGDAT = typed_field<PlTable, "R_ABFLGDAT">;
inline constexpr auto R_FLG_TAG = typed_field<PlTable, "R_FLG_TAG">;
inline constexpr auto R_ABFLUG = typed_field<PlTable, "R_ABFLUG">;
inline constexpr auto R_ANKUNFT = typed_field<PlTable, "R_ANKUNFT">;
inline constexpr auto R_BEM = typed_field<PlTable, "R_BEM">;
inline constexpr auto R_FG = typed_field<PlTable, "R_FG">;
inline constexpr auto R_TIX_FB = typed_field<PlTable, "R_TIX_FB">;
inline constexpr auto FLG_ART = typed_field<PlTable, "FLG_ART">;
inline constexpr auto PTA = typed_field<PlTable, "PTA">;
inline constexpr auto VER_CODE = typed_field<PlTable, "VER_CODE">;
inline constexpr auto VERANST = typed_field<PlTable, "VERANST">;
inline constexpr auto VER_PROV = typed_field<PlTable, "VER_PROV">;
inline constexpr auto VER_PROVX = typed_field<PlTable, "VER_PROVX">;
inline constexpr auto F_P = typed_field<PlTable, "F_P">;
inline constexpr auto VER_TP = typed_field<PlTable, "VER_TP">;
inline constexpr auto VER_ZP = typed_field<PlTable, "VER_ZP">;
inline constexpr auto VER_MW = typed_field<PlTable, "VER_MW">;
inline constexpr auto VER_MWST = typed_field<PlTable, "VER_MWST">;
inline constexpr auto AGT_CODE = typed_field<PlTable, "AGT_CODE">;
inline constexpr auto AGENTUR = typed_field<PlTable, "AGENTUR">;
inline constexpr auto AGT_PROV = typed_field<PlTable, "AGT_PROV">;
inline constexpr auto AGT_PROVX = typed_field<PlTable, "AGT_PROVX">;
inline constexpr auto AGT_F_P = typed_field<PlTable, "AGT_F_P">;
inline constexpr auto AGT_TP = typed_field<PlTable, "AGT_TP">;
inline constexpr auto AGT_ZP = typed_field<PlTable, "AGT_ZP">;
inline constexpr auto AGT_MW = typed_field<PlTable, "AGT_MW">;
inline constexpr auto AGT_MWST = typed_field<PlTable, "AGT_MWST">;
inline constexpr auto MWST = typed_field<PlTable, "MWST">;
inline constexpr auto AGT_I_CODE = typed_field<PlTable, "AGT_I_CODE">;
inline constexpr auto AGENTUR_I = typed_field<PlTable, "AGENTUR_I">;
inline constexpr auto AGT_I_KOST = typed_field<PlTable, "AGT_I_KOST">;
inline constexpr auto WAEHRUNG = typed_field<PlTable, "WAEHRUNG">;
inline constexpr auto LST_PRS = typed_field<PlTable, "LST_PRS">;
inline constexpr auto BRUTTO = typed_field<PlTable, "BRUTTO">;
inline constexpr auto NETTO = typed_field<PlTable, "NETTO">;
inline constexpr auto EK_PRS = typed_field<PlTable, "EK_PRS">;
inline constexpr auto RS_PRS = typed_field<PlTable, "RS_PRS">;
inline constexpr auto VK_PRS = typed_field<PlTable, "VK_PRS">;
inline constexpr auto TAX_1 = typed_field<PlTable, "TAX_1">;
inline constexpr auto TAX_2 = typed_field<PlTable, "TAX_2">;
inline constexpr auto TAX_3 = typed_field<PlTable, "TAX_3">;
inline constexpr auto ZUSCHLAG = typed_field<PlTable, "ZUSCHLAG">;
inline constexpr auto ZUSCHLAG_2 = typed_field<PlTable, "ZUSCHLAG_2">;
inline constexpr auto ZUSCHLAG_3 = typed_field<PlTable, "ZUSCHLAG_3">;
inline constexpr auto ZUSCHLAG_4 = typed_field<PlTable, "ZUSCHLAG_4">;
inline constexpr auto ZUSCHLAG_5 = typed_field<PlTable, "ZUSCHLAG_5">;
inline constexpr auto SG_OW = typed_field<PlTable, "SG_OW">;
inline constexpr auto SG_RT = typed_field<PlTable, "SG_RT">;
inline constexpr auto PTA_GEB = typed_field<PlTable, "PTA_GEB">;
inline constexpr auto TRANSFER = typed_field<PlTable, "TRANSFER">;
inline constexpr auto TRANS_PRS = typed_field<PlTable, "TRANS_PRS">;
inline constexpr auto RABATT = typed_field<PlTable, "RABATT">;
inline constexpr auto VRABATT = typed_field<PlTable, "VRABATT">;
inline constexpr auto UMBCH_GEB = typed_field<PlTable, "UMBCH_GEB">;
inline constexpr auto STORNO_GEB = typed_field<PlTable, "STORNO_GEB">;
inline constexpr auto STORNO_DAT = typed_field<PlTable, "STORNO_DAT">;
inline constexpr auto STORNO_NTZ = typed_field<PlTable, "STORNO_NTZ">;
inline constexpr auto VERS_1 = typed_field<PlTable, "VERS_1">;
inline constexpr auto VERS_2 = typed_field<PlTable, "VERS_2">;
inline constexpr auto VERS_3 = typed_field<PlTable, "VERS_3">;
inline constexpr auto VERS_PRS_1 = typed_field<PlTable, "VERS_PRS_1">;
inline constexpr auto VERS_PRS_2 = typed_field<PlTable, "VERS_PRS_2">;
inline constexpr auto VERS_PRS_3 = typed_field<PlTable, "VERS_PRS_3">;
inline constexpr auto RCKERST1 = typed_field<PlTable, "RCKERST1">;
inline constexpr auto RCK_DAT1 = typed_field<PlTable, "RCK_DAT1">;
inline constexpr auto RCK_NTZ1 = typed_field<PlTable, "RCK_NTZ1">;
inline constexpr auto RCK_ANR1 = typed_field<PlTable, "RCK_ANR1">;
inline constexpr auto RCK_VNR1 = typed_field<PlTable, "RCK_VNR1">;
inline constexpr auto RCK_RNR1 = typed_field<PlTable, "RCK_RNR1">;
inline constexpr auto RCKERST2 = typed_field<PlTable, "RCKERST2">;
inline constexpr auto RCK_DAT2 = typed_field<PlTable, "RCK_DAT2">;
inline constexpr auto RCK_NTZ2 = typed_field<PlTable, "RCK_NTZ2">;
inline constexpr auto RCK_ANR2 = typed_field<PlTable, "RCK_ANR2">;
inline constexpr auto RCK_VNR2 = typed_field<PlTable, "RCK_VNR2">;
inline constexpr auto RCK_RNR2 = typed_field<PlTable, "RCK_RNR2">;
inline constexpr auto RCKERST3 = typed_field<PlTable, "RCKERST3">;
inline constexpr auto RCK_DAT3 = typed_field<PlTable, "RCK_DAT3">;
inline constexpr auto RCK_NTZ3 = typed_field<PlTable, "RCK_NTZ3">;
inline constexpr auto RCK_ANR3 = typed_field<PlTable, "RCK_ANR3">;
inline constexpr auto RCK_VNR3 = typed_field<PlTable, "RCK_VNR3">;
inline constexpr auto RCK_RNR3 = typed_field<PlTable, "RCK_RNR3">;
inline constexpr auto PRS_DIF1 = typed_field<PlTable, "PRS_DIF1">;
inline constexpr auto PDF_DAT1 = typed_field<PlTable, "PDF_DAT1">;
inline constexpr auto PDF_NTZ1 = typed_field<PlTable, "PDF_NTZ1">;
inline constexpr auto PDF_ANR1 = typed_field<PlTable, "PDF_ANR1">;
inline constexpr auto PDF_VNR1 = typed_field<PlTable, "PDF_VNR1">;
inline constexpr auto PDF_RNR1 = typed_field<PlTable, "PDF_RNR1">;
inline constexpr auto PRS_DIF2 = typed_field<PlTable, "PRS_DIF2">;
inline constexpr auto PDF_DAT2 = typed_field<PlTable, "PDF_DAT2">;
inline constexpr auto PDF_NTZ2 = typed_field<PlTable, "PDF_NTZ2">;
inline constexpr auto PDF_ANR2 = typed_field<PlTable, "PDF_ANR2">;
inline constexpr auto PDF_VNR2 = typed_field<PlTable, "PDF_VNR2">;
inline constexpr auto PDF_RNR2 = typed_field<PlTable, "PDF_RNR2">;
inline constexpr auto PRS_DIF3 = typed_field<PlTable, "PRS_DIF3">;
inline constexpr auto PDF_DAT3 = typed_field<PlTable, "PDF_DAT3">;
inline constexpr auto PDF_NTZ3 = typed_field<PlTable, "PDF_NTZ3">;
inline constexpr auto PDF_ANR3 = typed_field<PlTable, "PDF_ANR3">;
inline constexpr auto PDF_VNR3 = typed_field<PlTable, "PDF_VNR3">;
inline constexpr auto PDF_RNR3 = typed_field<PlTable, "PDF_RNR3">;
inline constexpr auto HTL_CODE = typed_field<PlTable, "HTL_CODE">;
inline constexpr auto HOTEL = typed_field<PlTable, "HOTEL">;
inline constexpr auto HTL_KAT = typed_field<PlTable, "HTL_KAT">;
inline constexpr auto VERPF = typed_field<PlTable, "VERPF">;
inline constexpr auto ZIM_ART = typed_field<PlTable, "ZIM_ART">;
inline constexpr auto ZUS_BETT = typed_field<PlTable, "ZUS_BETT">;
inline constexpr auto HTL_BEM = typed_field<PlTable, "HTL_BEM">;
inline constexpr auto HTL_VON = typed_field<PlTable, "HTL_VON">;
inline constexpr auto HTL_BIS = typed_field<PlTable, "HTL_BIS">;
inline constexpr auto HTL_ZUSX = typed_field<PlTable, "HTL_ZUSX">;
inline constexpr auto HTL_ZUS1 = typed_field<PlTable, "HTL_ZUS1">;
inline constexpr auto HTL_PRS = typed_field<PlTable, "HTL_PRS">;
inline constexpr auto HTLEKPRS = typed_field<PlTable, "HTLEKPRS">;
inline constexpr auto HTL_CODE_2 = typed_field<PlTable, "HTL_CODE_2">;
inline constexpr auto HOTEL_2 = typed_field<PlTable, "HOTEL_2">;
inline constexpr auto HTL_KAT_2 = typed_field<PlTable, "HTL_KAT_2">;
inline constexpr auto VERPF_2 = typed_field<PlTable, "VERPF_2">;
inline constexpr auto ZIM_ART_2 = typed_field<PlTable, "ZIM_ART_2">;
inline constexpr auto ZUS_BETT_2 = typed_field<PlTable, "ZUS_BETT_2">;
inline constexpr auto HTL_BEM_2 = typed_field<PlTable, "HTL_BEM_2">;
inline constexpr auto HTL_VON_2 = typed_field<PlTable, "HTL_VON_2">;
inline constexpr auto HTL_BIS_2 = typed_field<PlTable, "HTL_BIS_2">;
inline constexpr auto HTL2_ZUSX = typed_field<PlTable, "HTL2_ZUSX">;
inline constexpr auto HTL2_ZUS1 = typed_field<PlTable, "HTL2_ZUS1">;
inline constexpr auto HTL_PRS_2 = typed_field<PlTable, "HTL_PRS_2">;
inline constexpr auto HTLEKPRS_2 = typed_field<PlTable, "HTLEKPRS_2">;
inline constexpr auto MW = typed_field<PlTable, "MW">;
inline constexpr auto MW_DAT_V = typed_field<PlTable, "MW_DAT_V">;
inline constexpr auto MW_DAT_B = typed_field<PlTable, "MW_DAT_B">;
inline constexpr auto MW_PRS = typed_field<PlTable, "MW_PRS">;
inline constexpr auto BJ = typed_field<PlTable, "BJ">;
inline constexpr auto BJ_DAT_V = typed_field<PlTable, "BJ_DAT_V">;
inline constexpr auto BJ_DAT_B = typed_field<PlTable, "BJ_DAT_B">;
inline constexpr auto BJ_PRS = typed_field<PlTable, "BJ_PRS">;
inline constexpr auto TOUR_1 = typed_field<PlTable, "TOUR_1">;
inline constexpr auto TOUR_2 = typed_field<PlTable, "TOUR_2">;
inline constexpr auto TOUR_PRS_1 = typed_field<PlTable, "TOUR_PRS_1">;
inline constexpr auto TOUR_PRS_2 = typed_field<PlTable, "TOUR_PRS_2">;
inline constexpr auto BEMERKUNG = typed_field<PlTable, "BEMERKUNG">;
inline constexpr auto BCH_BEM = typed_field<PlTable, "BCH_BEM">;
inline constexpr auto BEZ_KND = typed_field<PlTable, "BEZ_KND">;
inline constexpr auto BEZ_VER = typed_field<PlTable, "BEZ_VER">;
inline constexpr auto BEZ_HTL = typed_field<PlTable, "BEZ_HTL">;
inline constexpr auto BEZ_AGT_I = typed_field<PlTable, "BEZ_AGT_I">;
inline constexpr auto DI_VER = typed_field<PlTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<PlTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<PlTable, "DI_KND">;
inline constexpr auto RECH_NR = typed_field<PlTable, "RECH_NR">;
inline constexpr auto ABR_A_NR = typed_field<PlTable, "ABR_A_NR">;
inline constexpr auto ABR_V_NR = typed_field<PlTable, "ABR_V_NR">;
inline constexpr auto ABR_AX_NR = typed_field<PlTable, "ABR_AX_NR">;
inline constexpr auto ABR_VX_NR = typed_field<PlTable, "ABR_VX_NR">;
inline constexpr auto ABR_A_MARK = typed_field<PlTable, "ABR_A_MARK">;
inline constexpr auto ABR_V_MARK = typed_field<PlTable, "ABR_V_MARK">;
inline constexpr auto BCH_MARK = typed_field<PlTable, "BCH_MARK">;
inline constexpr auto TIX_MARK = typed_field<PlTable, "TIX_MARK">;
}  // namespace pl

// ---- The invoice record (RECH<year>)
namespace rech {
inline constexpr auto RECH_NR = typed_field<RechTable, "RECH_NR">;
inline constexpr auto BCH_NR = typed_field<RechTable, "BCH_NR">;
inline constexpr auto RECH = typed_field<RechTable, "RECH">;
inline constexpr auto MAHN = typed_field<RechTable, "MAHN">;
inline constexpr auto RECH_DAT = typed_field<RechTable, "RECH_DAT">;
inline constexpr auto BETRAG = typed_field<RechTable, "BETRAG">;
inline constexpr auto ANZAHLNG_1 = typed_field<RechTable, "ANZAHLNG_1">;
inline constexpr auto ANZAHLNG_2 = typed_field<RechTable, "ANZAHLNG_2">;
inline constexpr auto ANZAHLNG_3 = typed_field<RechTable, "ANZAHLNG_3">;
inline constexpr auto ANZAHLNG_4 = typed_field<RechTable, "ANZAHLNG_4">;
inline constexpr auto ANZAHLNG_5 = typed_field<RechTable, "ANZAHLNG_5">;
inline constexpr auto ANZAHLNG_6 = typed_field<RechTable, "ANZAHLNG_6">;
inline constexpr auto ANZAHLNG_7 = typed_field<RechTable, "ANZAHLNG_7">;
inline constexpr auto ANZAHLNG_8 = typed_field<RechTable, "ANZAHLNG_8">;
inline constexpr auto ZAHL_DAT_1 = typed_field<RechTable, "ZAHL_DAT_1">;
inline constexpr auto ZAHL_DAT_2 = typed_field<RechTable, "ZAHL_DAT_2">;
inline constexpr auto ZAHL_DAT_3 = typed_field<RechTable, "ZAHL_DAT_3">;
inline constexpr auto ZAHL_DAT_4 = typed_field<RechTable, "ZAHL_DAT_4">;
inline constexpr auto ZAHL_DAT_5 = typed_field<RechTable, "ZAHL_DAT_5">;
inline constexpr auto ZAHL_DAT_6 = typed_field<RechTable, "ZAHL_DAT_6">;
inline constexpr auto ZAHL_DAT_7 = typed_field<RechTable, "ZAHL_DAT_7">;
inline constexpr auto ZAHL_DAT_8 = typed_field<RechTable, "ZAHL_DAT_8">;
inline constexpr auto ZAHL_ART_1 = typed_field<RechTable, "ZAHL_ART_1">;
inline constexpr auto ZAHL_ART_2 = typed_field<RechTable, "ZAHL_ART_2">;
inline constexpr auto ZAHL_ART_3 = typed_field<RechTable, "ZAHL_ART_3">;
inline constexpr auto ZAHL_ART_4 = typed_field<RechTable, "ZAHL_ART_4">;
inline constexpr auto ZAHL_ART_5 = typed_field<RechTable, "ZAHL_ART_5">;
inline constexpr auto ZAHL_ART_6 = typed_field<RechTable, "ZAHL_ART_6">;
inline constexpr auto ZAHL_ART_7 = typed_field<RechTable, "ZAHL_ART_7">;
inline constexpr auto ZAHL_ART_8 = typed_field<RechTable, "ZAHL_ART_8">;
inline constexpr auto ANZAHLNG_G = typed_field<RechTable, "ANZAHLNG_G">;
inline constexpr auto RESTBETRAG = typed_field<RechTable, "RESTBETRAG">;
inline constexpr auto BEMERKUNG = typed_field<RechTable, "BEMERKUNG">;
inline constexpr auto BELEG_NR = typed_field<RechTable, "BELEG_NR">;
inline constexpr auto BEARBEITER = typed_field<RechTable, "BEARBEITER">;
inline constexpr auto WAEHRUNG = typed_field<RechTable, "WAEHRUNG">;
inline constexpr auto ABR_A_NR = typed_field<RechTable, "ABR_A_NR">;
}  // namespace rech

// ---- The user record (EINSTELL)
namespace einstell {
inline constexpr auto BENUTZER = typed_field<EinstellTable, "BENUTZER">;
inline constexpr auto BC = typed_field<EinstellTable, "BC">;
inline constexpr auto SV = typed_field<EinstellTable, "SV">;
inline constexpr auto SVC = typed_field<EinstellTable, "SVC">;
inline constexpr auto JAHR = typed_field<EinstellTable, "JAHR">;
inline constexpr auto FARBEN = typed_field<EinstellTable, "FARBEN">;
inline constexpr auto ADR_Z = typed_field<EinstellTable, "ADR_Z">;
inline constexpr auto KOPF_Z = typed_field<EinstellTable, "KOPF_Z">;
inline constexpr auto FUSS_Z = typed_field<EinstellTable, "FUSS_Z">;
inline constexpr auto INFO_S = typed_field<EinstellTable, "INFO_S">;
inline constexpr auto MWST = typed_field<EinstellTable, "MWST">;
inline constexpr auto STEUER_NR = typed_field<EinstellTable, "STEUER_NR">;
inline constexpr auto UST_ID_NR = typed_field<EinstellTable, "UST_ID_NR">;
inline constexpr auto AGT_NR = typed_field<EinstellTable, "AGT_NR">;
inline constexpr auto TON = typed_field<EinstellTable, "TON">;
inline constexpr auto PRT = typed_field<EinstellTable, "PRT">;
inline constexpr auto PRT_PF = typed_field<EinstellTable, "PRT_PF">;
inline constexpr auto DP_STD = typed_field<EinstellTable, "DP_STD">;
inline constexpr auto DP_TIX = typed_field<EinstellTable, "DP_TIX">;
inline constexpr auto DOSPRN = typed_field<EinstellTable, "DOSPRN">;
inline constexpr auto FAX_PFAD = typed_field<EinstellTable, "FAX_PFAD">;
inline constexpr auto MAILAPP = typed_field<EinstellTable, "MAILAPP">;
inline constexpr auto M_SRV = typed_field<EinstellTable, "M_SRV">;
inline constexpr auto M_PORT = typed_field<EinstellTable, "M_PORT">;
inline constexpr auto M_PROT = typed_field<EinstellTable, "M_PROT">;
inline constexpr auto M_USER = typed_field<EinstellTable, "M_USER">;
inline constexpr auto M_PASS = typed_field<EinstellTable, "M_PASS">;
inline constexpr auto M_AUTH = typed_field<EinstellTable, "M_AUTH">;
inline constexpr auto M_FROM = typed_field<EinstellTable, "M_FROM">;
inline constexpr auto M_BCC = typed_field<EinstellTable, "M_BCC">;
inline constexpr auto B1 = typed_field<EinstellTable, "B1">;
inline constexpr auto B2 = typed_field<EinstellTable, "B2">;
inline constexpr auto B3 = typed_field<EinstellTable, "B3">;
inline constexpr auto B4 = typed_field<EinstellTable, "B4">;
inline constexpr auto B5 = typed_field<EinstellTable, "B5">;
inline constexpr auto B6 = typed_field<EinstellTable, "B6">;
inline constexpr auto B7 = typed_field<EinstellTable, "B7">;
inline constexpr auto B8 = typed_field<EinstellTable, "B8">;
inline constexpr auto B9 = typed_field<EinstellTable, "B9">;
inline constexpr auto B10 = typed_field<EinstellTable, "B10">;
inline constexpr auto B11 = typed_field<EinstellTable, "B11">;
inline constexpr auto B12 = typed_field<EinstellTable, "B12">;
inline constexpr auto B13 = typed_field<EinstellTable, "B13">;
inline constexpr auto B14 = typed_field<EinstellTable, "B14">;
inline constexpr auto B15 = typed_field<EinstellTable, "B15">;
inline constexpr auto B16 = typed_field<EinstellTable, "B16">;
inline constexpr auto B17 = typed_field<EinstellTable, "B17">;
inline constexpr auto B18 = typed_field<EinstellTable, "B18">;
inline constexpr auto B19 = typed_field<EinstellTable, "B19">;
inline constexpr auto B20 = typed_field<EinstellTable, "B20">;
inline constexpr auto BC_HASH = typed_field<EinstellTable, "BC_HASH">;
inline constexpr auto SVC_HASH = typed_field<EinstellTable, "SVC_HASH">;
}  // namespace einstell

// ---- The cash-book row (KX and every book)
namespace kx {
inline constexpr auto DATUM = typed_field<KxTable, "DATUM">;
inline constexpr auto CODE = typed_field<KxTable, "CODE">;
inline constexpr auto ART = typed_field<KxTable, "ART">;
inline constexpr auto ABR_A_NR = typed_field<KxTable, "ABR_A_NR">;
inline constexpr auto ABR_A_DAT = typed_field<KxTable, "ABR_A_DAT">;
inline constexpr auto ABR_V_NR = typed_field<KxTable, "ABR_V_NR">;
inline constexpr auto ABR_V_DAT = typed_field<KxTable, "ABR_V_DAT">;
inline constexpr auto ZAHL_ART = typed_field<KxTable, "ZAHL_ART">;
inline constexpr auto ZAHL_DAT = typed_field<KxTable, "ZAHL_DAT">;
inline constexpr auto BETRAG = typed_field<KxTable, "BETRAG">;
inline constexpr auto EINNAHME = typed_field<KxTable, "EINNAHME">;
inline constexpr auto AUSGABE = typed_field<KxTable, "AUSGABE">;
inline constexpr auto GUTSCHRIFT = typed_field<KxTable, "GUTSCHRIFT">;
inline constexpr auto NOTIZ = typed_field<KxTable, "NOTIZ">;
inline constexpr auto BELEG_NR = typed_field<KxTable, "BELEG_NR">;
inline constexpr auto SCHECK_NR = typed_field<KxTable, "SCHECK_NR">;
inline constexpr auto BANK = typed_field<KxTable, "BANK">;
inline constexpr auto BLZ = typed_field<KxTable, "BLZ">;
inline constexpr auto KONTO_NR = typed_field<KxTable, "KONTO_NR">;
inline constexpr auto KREDIT_K = typed_field<KxTable, "KREDIT_K">;
inline constexpr auto KREDIT_KNR = typed_field<KxTable, "KREDIT_KNR">;
inline constexpr auto KREDIT_KG = typed_field<KxTable, "KREDIT_KG">;
inline constexpr auto BANK_K = typed_field<KxTable, "BANK_K">;
inline constexpr auto BANK_KNR = typed_field<KxTable, "BANK_KNR">;
inline constexpr auto BANK_KG = typed_field<KxTable, "BANK_KG">;
inline constexpr auto MWST_S = typed_field<KxTable, "MWST_S">;
inline constexpr auto MWST_1 = typed_field<KxTable, "MWST_1">;
inline constexpr auto BEZ = typed_field<KxTable, "BEZ">;
inline constexpr auto BEMERKUNG = typed_field<KxTable, "BEMERKUNG">;
inline constexpr auto BEARBEITER = typed_field<KxTable, "BEARBEITER">;
inline constexpr auto AGT_CODE = typed_field<KxTable, "AGT_CODE">;
inline constexpr auto AGT_PROV = typed_field<KxTable, "AGT_PROV">;
inline constexpr auto AGT_MWST = typed_field<KxTable, "AGT_MWST">;
inline constexpr auto VER_CODE = typed_field<KxTable, "VER_CODE">;
inline constexpr auto VER_PROV = typed_field<KxTable, "VER_PROV">;
inline constexpr auto VER_MWST = typed_field<KxTable, "VER_MWST">;
inline constexpr auto BCH_NR = typed_field<KxTable, "BCH_NR">;
inline constexpr auto RECH_NR = typed_field<KxTable, "RECH_NR">;
inline constexpr auto WAEHRUNG = typed_field<KxTable, "WAEHRUNG">;
inline constexpr auto DI_VER = typed_field<KxTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<KxTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<KxTable, "DI_KND">;
inline constexpr auto AGENTUR = typed_field<KxTable, "AGENTUR">;
inline constexpr auto VERANST = typed_field<KxTable, "VERANST">;
inline constexpr auto AGT_MW = typed_field<KxTable, "AGT_MW">;
inline constexpr auto VER_MW = typed_field<KxTable, "VER_MW">;
inline constexpr auto AGT_LIM = typed_field<KxTable, "AGT_LIM">;
inline constexpr auto VER_LIM = typed_field<KxTable, "VER_LIM">;
inline constexpr auto AGT_OP = typed_field<KxTable, "AGT_OP">;
inline constexpr auto VER_OP = typed_field<KxTable, "VER_OP">;
inline constexpr auto AGT_KASSE = typed_field<KxTable, "AGT_KASSE">;
inline constexpr auto VER_KASSE = typed_field<KxTable, "VER_KASSE">;
inline constexpr auto RABATT = typed_field<KxTable, "RABATT">;
}  // namespace kx

// ---- Groups of fields that code walks in a loop
namespace pl {

// The twelve fields of one flight leg.
struct LegFields {
  TextField<PlTable> FLG_CODE, FLG_NR, VON, NACH, VIA;
  DateField<PlTable> ABFLGDAT;
  TextField<PlTable> FLG_TAG;
  NumField<PlTable> ABFLUG, ANKUNFT;
  TextField<PlTable> BEM, FG, TIX_FB;
};
// The eight legs in record order (kLegPrefixes of passenger_line.h).
inline constexpr std::array<LegFields, 8> kLegs{{
    {H_FLG_CODE, H_FLG_NR, H_VON, H_NACH, H_VIA, H_ABFLGDAT, H_FLG_TAG, H_ABFLUG, H_ANKUNFT, H_BEM, H_FG, H_TIX_FB},
    {S_FLG_CODE, S_FLG_NR, S_VON, S_NACH, S_VIA, S_ABFLGDAT, S_FLG_TAG, S_ABFLUG, S_ANKUNFT, S_BEM, S_FG, S_TIX_FB},
    {T_FLG_CODE, T_FLG_NR, T_VON, T_NACH, T_VIA, T_ABFLGDAT, T_FLG_TAG, T_ABFLUG, T_ANKUNFT, T_BEM, T_FG, T_TIX_FB},
    {U_FLG_CODE, U_FLG_NR, U_VON, U_NACH, U_VIA, U_ABFLGDAT, U_FLG_TAG, U_ABFLUG, U_ANKUNFT, U_BEM, U_FG, U_TIX_FB},
    {V_FLG_CODE, V_FLG_NR, V_VON, V_NACH, V_VIA, V_ABFLGDAT, V_FLG_TAG, V_ABFLUG, V_ANKUNFT, V_BEM, V_FG, V_TIX_FB},
    {W_FLG_CODE, W_FLG_NR, W_VON, W_NACH, W_VIA, W_ABFLGDAT, W_FLG_TAG, W_ABFLUG, W_ANKUNFT, W_BEM, W_FG, W_TIX_FB},
    {Y_FLG_CODE, Y_FLG_NR, Y_VON, Y_NACH, Y_VIA, Y_ABFLGDAT, Y_FLG_TAG, Y_ABFLUG, Y_ANKUNFT, Y_BEM, Y_FG, Y_TIX_FB},
    {R_FLG_CODE, R_FLG_NR, R_VON, R_NACH, R_VIA, R_ABFLGDAT, R_FLG_TAG, R_ABFLUG, R_ANKUNFT, R_BEM, R_FG, R_TIX_FB},
}};

// One refund or price-difference slot: amount, date, note, the agency and
// operator settlement numbers and the third number.
struct PriceSlotFields {
  NumField<PlTable> amount;
  DateField<PlTable> date;
  TextField<PlTable> note;
  NumField<PlTable> anr, vnr, rnr;
};
inline constexpr std::array<PriceSlotFields, 3> kRefunds{{
    {RCKERST1, RCK_DAT1, RCK_NTZ1, RCK_ANR1, RCK_VNR1, RCK_RNR1},
    {RCKERST2, RCK_DAT2, RCK_NTZ2, RCK_ANR2, RCK_VNR2, RCK_RNR2},
    {RCKERST3, RCK_DAT3, RCK_NTZ3, RCK_ANR3, RCK_VNR3, RCK_RNR3},
}};
inline constexpr std::array<PriceSlotFields, 3> kDifferences{{
    {PRS_DIF1, PDF_DAT1, PDF_NTZ1, PDF_ANR1, PDF_VNR1, PDF_RNR1},
    {PRS_DIF2, PDF_DAT2, PDF_NTZ2, PDF_ANR2, PDF_VNR2, PDF_RNR2},
    {PRS_DIF3, PDF_DAT3, PDF_NTZ3, PDF_ANR3, PDF_VNR3, PDF_RNR3},
}};

// The fields of one of the two hotels.
struct HotelFields {
  TextField<PlTable> code, hotel, kat, verpf, zim;
  NumField<PlTable> bett;
  TextField<PlTable> bem;
  DateField<PlTable> von, bis;
  TextField<PlTable> zusx;
  NumField<PlTable> zus1, prs, ekprs;
};
inline constexpr std::array<HotelFields, 2> kHotels{{
    {HTL_CODE, HOTEL, HTL_KAT, VERPF, ZIM_ART, ZUS_BETT, HTL_BEM, HTL_VON, HTL_BIS, HTL_ZUSX, HTL_ZUS1, HTL_PRS,
     HTLEKPRS},
    {HTL_CODE_2, HOTEL_2, HTL_KAT_2, VERPF_2, ZIM_ART_2, ZUS_BETT_2, HTL_BEM_2, HTL_VON_2, HTL_BIS_2, HTL2_ZUSX,
     HTL2_ZUS1, HTL_PRS_2, HTLEKPRS_2},
}};

}  // namespace pl

namespace rech {

// The eight deposit slots: amount, date and payment type.
struct DepositFields {
  NumField<RechTable> amount;
  DateField<RechTable> date;
  TextField<RechTable> art;
};
inline constexpr std::array<DepositFields, 8> kDeposits{{
    {ANZAHLNG_1, ZAHL_DAT_1, ZAHL_ART_1},
    {ANZAHLNG_2, ZAHL_DAT_2, ZAHL_ART_2},
    {ANZAHLNG_3, ZAHL_DAT_3, ZAHL_ART_3},
    {ANZAHLNG_4, ZAHL_DAT_4, ZAHL_ART_4},
    {ANZAHLNG_5, ZAHL_DAT_5, ZAHL_ART_5},
    {ANZAHLNG_6, ZAHL_DAT_6, ZAHL_ART_6},
    {ANZAHLNG_7, ZAHL_DAT_7, ZAHL_ART_7},
    {ANZAHLNG_8, ZAHL_DAT_8, ZAHL_ART_8},
}};

}  // namespace rech

namespace einstell {

// The permission flags B1 to B20.
inline constexpr std::array<FlagField<EinstellTable>, 20> kFlags{
    B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, B13, B14, B15, B16, B17, B18, B19, B20,
};

}  // namespace einstell

}  // namespace pelora::core

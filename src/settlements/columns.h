#pragma once
// The columns of the settlement browses, as data: heading, the column's
// entry (a field name or an expression text over the passenger line, by
// which the key handler recognises the column) and the picture.

#include <span>
#include <string_view>

#include "core/screens.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// 36 columns on the agency side, 38 on the operator side.
std::span<const core::BrowseCol> settlement_columns(Side side);

// Column entries the key handler dispatches on.
namespace entry {
inline constexpr std::string_view kMarkA = "ABR_A_MARK", kMarkV = "ABR_V_MARK";
inline constexpr std::string_view kSex = "SEX", kName = "NAME", kFirstName = "VORNAME";
inline constexpr std::string_view kTicket = "E_TIX_NR", kTicketType = "TIX_ART", kFp = "F_P";
inline constexpr std::string_view kPurchase = "EK_PRS", kList = "LST_PRS", kDiscount = "RABATT";
inline constexpr std::string_view kTax = "TAX_1+TAX_2+TAX_3";
inline constexpr std::string_view kSurchargesA =
    "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS";
inline constexpr std::string_view kSurchargesV =
    "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+PTA_GEB";
inline constexpr std::string_view kAgtCommission = "AGT_PROVX", kVerCommission = "VER_PROVX";
inline constexpr std::string_view kOutDate = "H_ABFLGDAT", kOutRoute = "H_VON+' '+H_VIA+' '+H_NACH",
                                  kOutOp = "H_BEM";
inline constexpr std::string_view kRetDate = "R_ABFLGDAT", kRetRoute = "R_VON+' '+R_VIA+' '+R_NACH",
                                  kRetOp = "R_BEM";
inline constexpr std::string_view kAgency = "AGT_CODE+' '+AGENTUR";
inline constexpr std::string_view kOperator = "VER_CODE+' '+VERANST";
inline constexpr std::string_view kAgtRate = "AGT_PROV", kVerRate = "VER_PROV";
inline constexpr std::string_view kNote = "NOTIZ";
}  // namespace entry

}  // namespace pelora::settlements

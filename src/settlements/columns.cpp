#include "settlements/columns.h"

#include <iterator>

namespace pelora::settlements {
namespace {

namespace e = entry;

constexpr core::BrowseCol kAgencyColumns[] = {
    {"Mark", e::kMarkA, "!!!!!"},
    {"", "BCH_ART", "!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"VER-BCH-NR", "VER_BCH_NR", "!!!!!!!!"},
    {"SEX", e::kSex, "@!"},
    {"NAME", e::kName, "@!S12"},
    {"VORNAME", e::kFirstName, "@!S12"},
    {"TIX-NR", e::kTicket, "@!S16"},
    {"TA", e::kTicketType, "@!S2"},
    {"F/P", e::kFp, "!"},
    {"RUECKERST.", "RCKERST1+RCKERST2+RCKERST3", "99999.99"},
    {"PRS-DIFF.", "PRS_DIF1+PRS_DIF2+PRS_DIF3", "99999.99"},
    {"EK-PRS", e::kPurchase, "999999.99"},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"LST_PRS", e::kList, "999999.99"},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", e::kTax, "99999.99"},
    {"ZUSCHLAG", e::kSurchargesA, "9999.99"},
    {"RABATT", e::kDiscount, "9999.99"},
    {"VERSICH", "VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", "99999.99"},
    {"AGT-PROV", e::kAgtCommission, "9999.99"},
    {"AGT-MWST", "AGT_MWST", "9999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", e::kOutDate, "@D"},
    {"VON VIA NACH", e::kOutRoute, "@!"},
    {"OP", e::kOutOp, "!!"},
    {"RUECKFLUG", e::kRetDate, "@D"},
    {"VON VIA NACH", e::kRetRoute, "@!"},
    {"OP", e::kRetOp, "!!"},
    {"AGENTUR", e::kAgency, "@!"},
    {"%", e::kAgtRate, "99.99"},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"AGT-X-ABR", "ABR_AX_NR", "999999"},
    {"BCH-BEM", "BCH_BEM", "@!"},
    {"NOTIZ", e::kNote, "@!S20"},
};

constexpr core::BrowseCol kOperatorColumns[] = {
    {"Mark", e::kMarkV, "!!!!!"},
    {"", "BCH_ART", "!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"VER-BCH-NR", "VER_BCH_NR", "!!!!!!!!"},
    {"SEX", e::kSex, "@!"},
    {"NAME", e::kName, "@!S12"},
    {"VORNAME", e::kFirstName, "@!S12"},
    {"TIX-NR", e::kTicket, "@!S16"},
    {"TA", e::kTicketType, "@!S2"},
    {"F/P", e::kFp, "!"},
    {"RUECKERST.", "RCKERST1+RCKERST2+RCKERST3", "99999.99"},
    {"PRS-DIFF.", "PRS_DIF1+PRS_DIF2+PRS_DIF3", "99999.99"},
    {"EK-PRS", e::kPurchase, "999999.99"},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"BRUTTO", e::kList, "999999.99"},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", e::kTax, "99999.99"},
    {"ZUSCHLAG", e::kSurchargesV, "9999.99"},
    {"RABATT", e::kDiscount, "9999.99"},
    {"VER-PROV", e::kVerCommission, "9999.99"},
    {"VER-MWST", "VER_MWST", "9999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", e::kOutDate, "@D"},
    {"VON VIA NACH", e::kOutRoute, "@!"},
    {"OP", e::kOutOp, "!!"},
    {"RUECKFLUG", e::kRetDate, "@D"},
    {"VON VIA NACH", e::kRetRoute, "@!"},
    {"OP", e::kRetOp, "!!"},
    {"VERANSTALTER", e::kOperator, "@!"},
    {"%", e::kVerRate, "99.99"},
    {"VER-ABR", "ABR_V_NR", "999999"},
    {"VERT-X-ABR", "ABR_VX_NR", "999999"},
    {"AGENTUR", e::kAgency, "@!"},
    {"%", e::kAgtRate, "99.99"},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"BCH-BEM", "BCH_BEM", "@!"},
    {"NOTIZ", e::kNote, "@!S20"},
};

static_assert(std::size(kAgencyColumns) == 36);
static_assert(std::size(kOperatorColumns) == 38);

}  // namespace

std::span<const core::BrowseCol> settlement_columns(Side side) {
  if (side == Side::Agency) return kAgencyColumns;
  return kOperatorColumns;
}

}  // namespace pelora::settlements

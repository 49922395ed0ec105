/*
 * Holds the column tables of the two settlement browses as constant data, and settlement_columns
 * picks one by side. Each entry gives a heading, a field name or an expression text over the
 * passenger line, a picture, and, for editable columns, the edit::Id that the key handler uses to
 * choose an editor. The agency table uses ABR_A_MARK and the agency settlement numbers. The
 * operator table uses ABR_V_MARK and adds operator commission, VAT, name, rate and settlement
 * numbers next to the agency columns. The static_asserts pin the column counts stated in
 * columns.h.
 */
#include "settlements/columns.h"

#include <iterator>

namespace pelora::settlements {
namespace {

// Agency side: the first column is the agency mark. The three refund and price-difference slots
// are summed by expressions, so these columns show totals and cannot be edited. ZUSCHLAG here also
// adds SG_OW, SG_RT and TRANS_PRS, which the operator side leaves out. This table has an insurance
// column and no operator columns.
constexpr core::BrowseCol kAgencyColumns[] = {
    {"Mark", "ABR_A_MARK", "!!!!!", edit::Mark},
    {"", "BCH_ART", "!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"VER-BCH-NR", "VER_BCH_NR", "!!!!!!!!"},
    {"SEX", "SEX", "@!", edit::Name},
    {"NAME", "NAME", "@!S12", edit::Name},
    {"VORNAME", "VORNAME", "@!S12", edit::Name},
    {"TIX-NR", "E_TIX_NR", "@!S16", edit::Ticket},
    {"TA", "TIX_ART", "@!S2", edit::TicketType},
    {"F/P", "F_P", "!", edit::Fp},
    {"RUECKERST.", "RCKERST1+RCKERST2+RCKERST3", "99999.99"},
    {"PRS-DIFF.", "PRS_DIF1+PRS_DIF2+PRS_DIF3", "99999.99"},
    {"EK-PRS", "EK_PRS", "999999.99", edit::Purchase},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"LST_PRS", "LST_PRS", "999999.99", edit::List},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", "TAX_1+TAX_2+TAX_3", "99999.99", edit::Tax},
    {"ZUSCHLAG", "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS", "9999.99",
     edit::Surcharges},
    {"RABATT", "RABATT", "9999.99", edit::Discount},
    {"VERSICH", "VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", "99999.99"},
    {"AGT-PROV", "AGT_PROVX", "9999.99", edit::AgtCommission},
    {"AGT-MWST", "AGT_MWST", "9999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", "H_ABFLGDAT", "@D", edit::OutDate},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!", edit::OutRoute},
    {"OP", "H_BEM", "!!", edit::OutOp},
    {"RUECKFLUG", "R_ABFLGDAT", "@D", edit::RetDate},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", "@!", edit::RetRoute},
    {"OP", "R_BEM", "!!", edit::RetOp},
    {"AGENTUR", "AGT_CODE+' '+AGENTUR", "@!", edit::Agency},
    {"%", "AGT_PROV", "99.99", edit::AgtRate},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"AGT-X-ABR", "ABR_AX_NR", "999999"},
    {"BCH-BEM", "BCH_BEM", "@!"},
    {"NOTIZ", "NOTIZ", "@!S20", edit::Note},
};

// Operator side: LST_PRS appears under the heading "BRUTTO" instead of "LST_PRS". The operator's
// commission, VAT, code with name, rate and both settlement numbers come before the agency code,
// rate and agency settlement number.
constexpr core::BrowseCol kOperatorColumns[] = {
    {"Mark", "ABR_V_MARK", "!!!!!", edit::Mark},
    {"", "BCH_ART", "!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"VER-BCH-NR", "VER_BCH_NR", "!!!!!!!!"},
    {"SEX", "SEX", "@!", edit::Name},
    {"NAME", "NAME", "@!S12", edit::Name},
    {"VORNAME", "VORNAME", "@!S12", edit::Name},
    {"TIX-NR", "E_TIX_NR", "@!S16", edit::Ticket},
    {"TA", "TIX_ART", "@!S2", edit::TicketType},
    {"F/P", "F_P", "!", edit::Fp},
    {"RUECKERST.", "RCKERST1+RCKERST2+RCKERST3", "99999.99"},
    {"PRS-DIFF.", "PRS_DIF1+PRS_DIF2+PRS_DIF3", "99999.99"},
    {"EK-PRS", "EK_PRS", "999999.99", edit::Purchase},
    {"VK-PRS", "VK_PRS", "999999.99"},
    {"BRUTTO", "LST_PRS", "999999.99", edit::List},
    {"NETTO", "NETTO", "999999.99"},
    {"TAX", "TAX_1+TAX_2+TAX_3", "99999.99", edit::Tax},
    {"ZUSCHLAG", "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+PTA_GEB", "9999.99", edit::Surcharges},
    {"RABATT", "RABATT", "9999.99", edit::Discount},
    {"VER-PROV", "VER_PROVX", "9999.99", edit::VerCommission},
    {"VER-MWST", "VER_MWST", "9999.99"},
    {"V", "BEZ_VER", "!"},
    {"K", "BEZ_KND", "!"},
    {"HINFLUG", "H_ABFLGDAT", "@D", edit::OutDate},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!", edit::OutRoute},
    {"OP", "H_BEM", "!!", edit::OutOp},
    {"RUECKFLUG", "R_ABFLGDAT", "@D", edit::RetDate},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", "@!", edit::RetRoute},
    {"OP", "R_BEM", "!!", edit::RetOp},
    {"VERANSTALTER", "VER_CODE+' '+VERANST", "@!", edit::Operator},
    {"%", "VER_PROV", "99.99", edit::VerRate},
    {"VER-ABR", "ABR_V_NR", "999999"},
    {"VERT-X-ABR", "ABR_VX_NR", "999999"},
    {"AGENTUR", "AGT_CODE+' '+AGENTUR", "@!", edit::Agency},
    {"%", "AGT_PROV", "99.99", edit::AgtRate},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"BCH-BEM", "BCH_BEM", "@!"},
    {"NOTIZ", "NOTIZ", "@!S20", edit::Note},
};

// Stops the build when a column is added or removed without updating these counts and the count
// stated in the header.
static_assert(std::size(kAgencyColumns) == 36);
static_assert(std::size(kOperatorColumns) == 38);

}  // namespace

// Any side other than Agency gets the operator table. The spans point into static arrays, so they
// stay valid for the whole run.
std::span<const core::BrowseCol> settlement_columns(Side side) {
  if (side == Side::Agency) return kAgencyColumns;
  return kOperatorColumns;
}

}  // namespace pelora::settlements

// The three column layouts of passenger-line browses. Layout 1 is written
// out; layouts 2 and 3 are built from it at compile time, the way they are
// described to the users (layout 2 = the legs and prices of layout 1 with
// the hotel columns, layout 3 = layout 2 with every intermediate leg), so
// a column shared by two layouts is spelled once. Each column gets its
// editor id from its entry as the layout is built.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using core::BrowseCol;

// Display widths widened where the field or the sum outgrows the picture
// the column used to have (the cell would show asterisks): the customer
// number is 8 digits, the invoice number 7, and nine surcharges add up to
// more than 999.99 (as wide as the other price sums now).
constexpr std::string_view kCustomerPicture = "99999999";
constexpr std::string_view kSurchargePicture = "99999.99";

// ---- Editor ids ------------------------------------------------------------------------

struct EntryId {
  std::string_view entry;
  Column id;
};
constexpr EntryId kIds[] = {
    {"BCH_ART", Column::BookingKind},
    {"BCH_NR", Column::BookingNumber},
    {"VER_BCH_NR", Column::OperatorBookingNumber},
    {"BCH_DAT", Column::BookingDate},
    {"BCH_BEM", Column::BookingRemark},
    {"E_TIX_NR", Column::TicketNumber},
    {"TIX_BEM", Column::TicketRemark},
    {"TIX_ART", Column::TicketKind},
    {"SEX", Column::Title},
    {"NAME", Column::Name},
    {"VORNAME", Column::FirstName},
    {"KND_NR", Column::CustomerNumber},
    {"GEB_DAT", Column::BirthDate},
    {"ID", Column::Identity},
    {"EXPEDIENT", Column::Clerk},
    {"OPTION", Column::OptionDate},
    {"NOTIZ", Column::Note},
    {"BEMERKUNG", Column::Status},
    {"FLG_ART", Column::FlightKind},
    {"H_FG", Column::FreeBaggage},
    {"PTA", Column::Pta},
    {"H_ABFLUG", Column::OutboundDeparture},
    {"H_ANKUNFT", Column::OutboundArrival},
    {"R_ABFLUG", Column::ReturnDeparture},
    {"R_ANKUNFT", Column::ReturnArrival},
    {"ZIM_ART+'/'+VERPF", Column::Services1},
    {"ZIM_ART_2+'/'+VERPF_2", Column::Services2},
    {"HOTEL", Column::Hotel1},
    {"HTL_CODE+' '+HOTEL", Column::Hotel1WithCode},
    {"HOTEL_2", Column::Hotel2},
    {"HTL_CODE_2+' '+HOTEL_2", Column::Hotel2WithCode},
    {"VER_CODE+' '+VERANST", Column::Operator},
    {"VER_PROV", Column::OperatorRate},
    {"AGT_CODE+' '+AGENTUR", Column::Agency},
    {"AGT_PROV", Column::AgencyRate},
    {"VER_TP+VER_ZP+VER_MW+AGT_TP+AGT_ZP+AGT_MW", Column::CommissionFlags},
    {"F_P", Column::OperatorFixed},
    {"AGT_F_P", Column::AgencyFixed},
    {"DI_VER+DI_AGT+DI_KND", Column::DirectCollection},
    {"WAEHRUNG", Column::Currency},
    {"VER_PROVX", Column::OperatorCommission},
    {"AGT_PROVX", Column::AgencyCommission},
    {"RCKERST1+RCKERST2+RCKERST3", Column::Refunds},
    {"PRS_DIF1+PRS_DIF2+PRS_DIF3", Column::PriceDifferences},
    {"TAX_1+TAX_2+TAX_3", Column::Taxes},
    {"ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS", Column::Surcharges},
    {"VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", Column::Insurances},
    {"STORNO_GEB", Column::CancellationFee},
    {"UMBCH_GEB", Column::RebookingFee},
    {"LST_PRS", Column::ListPrice},
    {"RABATT", Column::Discount},
    {"EK_PRS", Column::PurchasePrice},
    {"BEZ_VER", Column::OperatorPaid},
    {"BEZ_KND", Column::CustomerPaid},
    {"AGT_I_CODE+' '+AGENTUR_I", Column::IncomingAgency},
    {"AGT_I_KOST", Column::IncomingCosts},
    {"BEZ_AGT_I", Column::IncomingPaid},
};

// The columns of a leg, '?' standing for the leg's letter.
struct LegEntry {
  std::string_view pattern;
  LegPart part;
};
constexpr LegEntry kLegEntries[] = {
    {"?_FLG_CODE+' '+?_FLG_NR", LegPart::Flight},
    {"dtoc(?_ABFLGDAT)+' '+?_FLG_TAG", LegPart::Date},
    {"?_VON+' '+?_VIA+' '+?_NACH", LegPart::Route},
    {"?_BEM", LegPart::Remark},
};

// The leg whose letter fills every '?' of the pattern to give the entry; 0
// when none does.
constexpr char leg_in(std::string_view entry, std::string_view pattern) {
  if (entry.size() != pattern.size()) return 0;
  char leg = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (pattern[i] != '?') {
      if (entry[i] != pattern[i]) return 0;
    } else if (leg == 0) {
      leg = entry[i];
    } else if (entry[i] != leg) {
      return 0;
    }
  }
  return kLegs.find(leg) == std::string_view::npos ? 0 : leg;
}

constexpr Column id_of(std::string_view entry) {
  for (const EntryId& e : kIds)
    if (e.entry == entry) return e.id;
  for (const LegEntry& l : kLegEntries)
    if (const char leg = leg_in(entry, l.pattern)) return leg_column(leg, l.part);
  return Column::Other;
}

// The layout with every column's editor id, taken from its entry once,
// here, when the layout is built.
template <std::size_t N>
constexpr std::array<BrowseCol, N> with_ids(std::array<BrowseCol, N> cols) {
  for (BrowseCol& c : cols) c.editor = static_cast<int>(id_of(c.expression));
  return cols;
}

// ---- The layouts ---------------------------------------------------------------------------

constexpr std::array<BrowseCol, kLayout1Columns> kT1 = with_ids(std::array<BrowseCol, kLayout1Columns>{{
    {"S", "TIX_MARK", "!"},
    {"B", "BCH_ART", "!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"V-BCH-NR", "VER_BCH_NR", "@!S8"},
    {"BCH-DAT", "BCH_DAT", "@D"},
    {"TIX-NR", "E_TIX_NR", "@!S13"},
    {"TB", "TIX_BEM", "@!S2"},
    {"TA", "TIX_ART", "@!S2"},
    {"SEX", "SEX", "@!"},
    {"NAME", "NAME", "@!S10"},
    {"VORNAME", "VORNAME", "@!S10"},
    {"KND-NR", "KND_NR", kCustomerPicture},
    {"H-FLG-NR", "H_FLG_CODE+' '+H_FLG_NR", "@!"},
    {"H-DATUM", "dtoc(H_ABFLGDAT)+' '+H_FLG_TAG", "@!"},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!"},
    {"H-ABF", "H_ABFLUG", "99.99"},
    {"H-ANK", "H_ANKUNFT", "99.99"},
    {"OP", "H_BEM", "!!"},
    {"R-FLG-NR", "R_FLG_CODE+' '+R_FLG_NR", "@!"},
    {"R-DATUM", "dtoc(R_ABFLGDAT)+' '+R_FLG_TAG", "@!"},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", "@!"},
    {"R-ABF", "R_ABFLUG", "99.99"},
    {"R-ANK", "R_ANKUNFT", "99.99"},
    {"OP", "R_BEM", "!!"},
    {"ART", "FLG_ART", "@!"},
    {"PTA", "PTA", "!"},
    {"FG", "H_FG", "XX"},
    {"LEIST.", "ZIM_ART+'/'+VERPF", "XXXXXX"},
    {"VERANST", "VER_CODE+' '+VERANST", "@!"},
    {" % ", "VER_PROV", "99.99"},
    {"AGENTUR", "AGT_CODE+' '+AGENTUR", "@!"},
    {" % ", "AGT_PROV", "99.99"},
    {"PROVS", "VER_TP+VER_ZP+VER_MW+AGT_TP+AGT_ZP+AGT_MW", ""},
    {"VER-F/P", "F_P", "!"},
    {"AGT-F/P", "AGT_F_P", "!"},
    {"DIK", "DI_VER+DI_AGT+DI_KND", "!!!"},
    {"RUECKERST.", "RCKERST1+RCKERST2+RCKERST3", "99999.99"},
    {"PRS-DIFF.", "PRS_DIF1+PRS_DIF2+PRS_DIF3", "99999.99"},
    {"EK-PRS", "EK_PRS", "99999.99"},
    {"REISE-PRS", "RS_PRS", "99999.99"},
    {"VK-PRS", "VK_PRS", "99999.99"},
    {"LST-PRS", "LST_PRS", "99999.99"},
    {"NETTO", "NETTO", "99999.99"},
    {"TAX", "TAX_1+TAX_2+TAX_3", "9999.99"},
    {"ZUSCHLAG", "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS",
     kSurchargePicture},
    {"RABATT", "RABATT", "9999.99"},
    {"VERSICH.", "VERS_PRS_1+VERS_PRS_2+VERS_PRS_3", "9999.99"},
    {"UMBCH-GEB", "UMBCH_GEB", "9999.99"},
    {"STORNO-GEB", "STORNO_GEB", "9999.99"},
    {"VER-PROV", "VER_PROVX", "9999.99"},
    {"VER-MWST", "VER_MWST", "9999.99"},
    {"AGT-PROV", "AGT_PROVX", "9999.99"},
    {"AGT-MWST", "AGT_MWST", "9999.99"},
    {"BEZ(V)", "BEZ_VER", "!"},
    {"BEZ(K)", "BEZ_KND", "!"},
    {"RECH-NR", "RECH_NR", "9999999"},
    {"VER-ABR", "ABR_V_NR", "999999"},
    {"AGT-ABR", "ABR_A_NR", "999999"},
    {"BEARBEITER", "BEARBEITER", "!!!!!!!!!!"},
    {"BEMERKUNG", "BEMERKUNG", "@!"},
    {"EXPEDIENT", "EXPEDIENT", "@!S8"},
    {"GEB-DAT", "GEB_DAT", "@D"},
    {"ID/TCKN", "ID", "@#"},
    {"OPTION", "OPTION", "@D"},
    {"BCH-BEM", "BCH_BEM", "@!"},
    {"AMS-BEM", "AMS_BEM", "@!S24"},
    {"NOTIZ", "NOTIZ", "@!S40"},
}});

// Layout-1 column n (1-based, as the users' documentation counts them).
constexpr const BrowseCol& t1(int n) { return kT1[static_cast<std::size_t>(n - 1)]; }

// Appends columns to a layout under construction.
template <std::size_t N>
struct Builder {
  std::array<BrowseCol, N> cols{};
  std::size_t n = 0;
  constexpr void add(const BrowseCol& c) { cols[n++] = c; }
  constexpr void add_t1(int first, int last) {
    for (int i = first; i <= last; ++i) add(t1(i));
  }
  // A layout one column short or long does not compile.
  constexpr std::array<BrowseCol, N> done() const {
    if (n != N) throw "layout has the wrong number of columns";
    return with_ids(cols);
  }
};

constexpr std::array<BrowseCol, kLayout2Columns> make_t2() {
  Builder<kLayout2Columns> b;
  // No ticket mark and no customer number; wider operator booking and
  // ticket numbers.
  b.add(t1(2));
  b.add(t1(3));
  b.add({"VER-BCH-NR", "VER_BCH_NR", "@!S10"});
  b.add(t1(5));
  b.add({"TIX-NR", "E_TIX_NR", "@!S12"});
  b.add_t1(7, 11);
  // Both legs, flight kind and PTA; no free baggage and no services here.
  b.add_t1(13, 26);
  b.add({"HOTEL-1", "HOTEL", "@!S10"});
  b.add({"LEIST-1", "ZIM_ART+'/'+VERPF", "XXXXXX"});
  b.add({"HOTEL-2", "HOTEL_2", "@!S10"});
  b.add({"LEIST-2", "ZIM_ART_2+'/'+VERPF_2", "XXXXXX"});
  b.add({"AGENTUR (Incoming)", "AGT_I_CODE+' '+AGENTUR_I", "@!"});
  b.add({"AGT(Inc)KOST", "AGT_I_KOST", "9999.99"});
  b.add({"I", "BEZ_AGT_I", "!"});
  b.add_t1(29, 32);
  b.add({"PROV.", t1(33).expression, t1(33).picture});
  b.add_t1(34, 47);
  b.add_t1(49, 55);  // no rebooking fee
  b.add({"RECH-NR", "RECH_NR", "9999999"});
  b.add_t1(57, 62);
  b.add_t1(64, 67);  // no ID
  return b.done();
}

constexpr std::array<BrowseCol, kLayout2Columns> kT2 = make_t2();

constexpr const BrowseCol& t2(int n) { return kT2[static_cast<std::size_t>(n - 1)]; }

// The six columns of an intermediate leg: its prefix ("S_") and the label
// of its headings ("Z1"). The texts live in this table so that the column
// entries are views of constant strings.
struct IntermediateLeg {
  BrowseCol cols[6];
};
constexpr IntermediateLeg kIntermediateLegs[6] = {
    {{{"Z1-FLG-NR", "S_FLG_CODE+' '+S_FLG_NR", "@!"},
      {"Z1-DATUM", "dtoc(S_ABFLGDAT)+' '+S_FLG_TAG", "@!"},
      {"VON VIA NACH", "S_VON+' '+S_VIA+' '+S_NACH", "@!"},
      {"Z1-ABF", "S_ABFLUG", "99.99"},
      {"Z1-ANK", "S_ANKUNFT", "99.99"},
      {"OP", "S_BEM", "!!"}}},
    {{{"Z2-FLG-NR", "T_FLG_CODE+' '+T_FLG_NR", "@!"},
      {"Z2-DATUM", "dtoc(T_ABFLGDAT)+' '+T_FLG_TAG", "@!"},
      {"VON VIA NACH", "T_VON+' '+T_VIA+' '+T_NACH", "@!"},
      {"Z2-ABF", "T_ABFLUG", "99.99"},
      {"Z2-ANK", "T_ANKUNFT", "99.99"},
      {"OP", "T_BEM", "!!"}}},
    {{{"Z3-FLG-NR", "U_FLG_CODE+' '+U_FLG_NR", "@!"},
      {"Z3-DATUM", "dtoc(U_ABFLGDAT)+' '+U_FLG_TAG", "@!"},
      {"VON VIA NACH", "U_VON+' '+U_VIA+' '+U_NACH", "@!"},
      {"Z3-ABF", "U_ABFLUG", "99.99"},
      {"Z3-ANK", "U_ANKUNFT", "99.99"},
      {"OP", "U_BEM", "!!"}}},
    {{{"Z4-FLG-NR", "V_FLG_CODE+' '+V_FLG_NR", "@!"},
      {"Z4-DATUM", "dtoc(V_ABFLGDAT)+' '+V_FLG_TAG", "@!"},
      {"VON VIA NACH", "V_VON+' '+V_VIA+' '+V_NACH", "@!"},
      {"Z4-ABF", "V_ABFLUG", "99.99"},
      {"Z4-ANK", "V_ANKUNFT", "99.99"},
      {"OP", "V_BEM", "!!"}}},
    {{{"Z5-FLG-NR", "W_FLG_CODE+' '+W_FLG_NR", "@!"},
      {"Z5-DATUM", "dtoc(W_ABFLGDAT)+' '+W_FLG_TAG", "@!"},
      {"VON VIA NACH", "W_VON+' '+W_VIA+' '+W_NACH", "@!"},
      {"Z5-ABF", "W_ABFLUG", "99.99"},
      {"Z5-ANK", "W_ANKUNFT", "99.99"},
      {"OP", "W_BEM", "!!"}}},
    {{{"Z6-FLG-NR", "Y_FLG_CODE+' '+Y_FLG_NR", "@!"},
      {"Z6-DATUM", "dtoc(Y_ABFLGDAT)+' '+Y_FLG_TAG", "@!"},
      {"VON VIA NACH", "Y_VON+' '+Y_VIA+' '+Y_NACH", "@!"},
      {"Z6-ABF", "Y_ABFLUG", "99.99"},
      {"Z6-ANK", "Y_ANKUNFT", "99.99"},
      {"OP", "Y_BEM", "!!"}}},
};

constexpr std::array<BrowseCol, kLayout3Columns> make_t3() {
  Builder<kLayout3Columns> b;
  for (int i = 1; i <= 10; ++i) b.add(t2(i));
  b.add({"KND-NR", "KND_NR", kCustomerPicture});
  // Every leg: outbound, return, then the intermediate legs in order.
  b.add_t1(13, 18);
  b.add_t1(19, 24);
  for (const IntermediateLeg& leg : kIntermediateLegs)
    for (const BrowseCol& c : leg.cols) b.add(c);
  b.add(t1(25));
  b.add(t1(26));
  // The hotels with their codes.
  b.add({"HOTEL-1", "HTL_CODE+' '+HOTEL", "@!S10"});
  b.add(t2(26));
  b.add({"HOTEL-2", "HTL_CODE_2+' '+HOTEL_2", "@!S10"});
  for (int i = 28; i <= 68; ++i) b.add(t2(i));
  return b.done();
}

constexpr std::array<BrowseCol, kLayout3Columns> kT3 = make_t3();

// Every entry a key handler tells apart has its id, the legs' too.
static_assert(kT1[2].editor == static_cast<int>(Column::BookingNumber));
static_assert(kT3[kLayout3Columns - 1].editor == static_cast<int>(Column::Note));
static_assert(id_of("Y_BEM") == leg_column('Y', LegPart::Remark) && id_of("S_BEM") != id_of("T_BEM"));
static_assert(id_of("X_BEM") == Column::Other && id_of("H_FLG_CODE+' '+R_FLG_NR") == Column::Other);

}  // namespace

std::span<const core::BrowseCol> PL_T1() { return kT1; }
std::span<const core::BrowseCol> PL_T2() { return kT2; }
std::span<const core::BrowseCol> PL_T3() { return kT3; }

std::span<const core::BrowseCol> layout_columns(Layout layout) {
  switch (layout) {
    case Layout::T2: return kT2;
    case Layout::T3: return kT3;
    case Layout::T1: break;
  }
  return kT1;
}

Column column_id(Layout layout, std::string_view entry) {
  for (const BrowseCol& c : layout_columns(layout))
    if (c.expression == entry) return static_cast<Column>(c.editor);
  return Column::Other;
}

}  // namespace pelora::passengerlist

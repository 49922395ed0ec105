/*
 * Builds the settlement boxes as BoxLayout data. Each function sets the rectangle and colour role,
 * places labels and amounts at fixed rows and columns through the small placement helpers, and
 * ends with core::fit_box, which lays out any amount too wide for its picture. The totals box and
 * the amount box take their final figure from final_amount(), so the box shows the same amount
 * that is paid and printed.
 */
#include "settlements/boxes.h"

#include <string_view>

namespace pelora::settlements {
namespace {

constexpr core::Colour kBoxRole = core::Colour::Message, kValueRole = core::Colour::Totals;
constexpr int kLeftValueCol = 27, kRightValueCol = 56;
// Labels stand right-aligned before their values.
constexpr int kLeftLabelEnd = 25, kRightLabelEnd = 54;

// The label is right-aligned to end at column 25, e.g. "LST-PRS :" (9 characters) starts at 25 + 1
// - 9 = 17. An empty label or a null value is skipped, so a row can carry just one of the two.
void left(BoxLayout& b, int row, std::string_view label, const Money* value) {
  if (!label.empty()) b.add(row, kLeftLabelEnd + 1 - static_cast<int>(label.size()), std::string(label));
  if (value) b.amount(row, kLeftValueCol, value->stored(), kBoxAmountPicture, kValueRole);
}

void right(BoxLayout& b, int row, std::string_view label, const Money* value) {
  if (!label.empty()) b.add(row, kRightLabelEnd + 1 - static_cast<int>(label.size()), std::string(label));
  if (value) b.amount(row, kRightValueCol, value->stored(), kBoxAmountPicture, kValueRole);
}

// "(Direktinkasso)" under the direct-collection amount, ending with it.
void direct_note(BoxLayout& b, int row) {
  constexpr std::string_view note = "(Direktinkasso)";
  // end is 56 + 12 = 68, so the 15-character note starts at 53 and its last character falls on
  // column 67, the same column as the last character of the amount above it.
  const int end = kRightValueCol + static_cast<int>(std::string_view(kBoxAmountPicture).size());
  b.add(row, end - static_cast<int>(note.size()), std::string(note));
}

void dashes(BoxLayout& b, int row, int from, int to) {
  // Both ends are inclusive, so from 56 to 67 gives 12 dashes.
  b.add(row, from, std::string(static_cast<std::size_t>(to - from + 1), '-'));
}

}  // namespace

BoxLayout totals_box(Side side, const Totals& t, Money pdf, Money rck, bool round_whole) {
  BoxLayout b;
  b.role = kBoxRole;
  b.top = 5;
  b.left = 7;
  b.right = 69;
  const Money di = direct_collection_amount(t, side);
  // settlement_base is called with direct_collection false, so the final amount always starts from
  // the side's unrounded price total, never from the direct-collection amount shown beside it.
  const Money final = final_amount(settlement_base(t, side, false), pdf, rck, round_whole);
  // This is the last column of a right-hand amount (56 + 12 - 1 = 67), so the dashes on row 8
  // underline exactly the direct-collection column above the "(DI) SUMME" result.
  const int value_end = kRightValueCol + static_cast<int>(std::string_view(kBoxAmountPicture).size()) - 1;
  if (side == Side::Agency) {
    b.bottom = 22;
    left(b, 6, "LST-PRS :", &t.LST_PRS_GES);
    right(b, 6, "AGT-PROV.:", &t.AGT_PR_DI_GES);
    left(b, 7, "-      AGT-PROV :", &t.AGT_PROV_GES);
    right(b, 7, "+  AGT-MWST :", &t.AGT_MW_DI_GES);
    left(b, 8, "-      AGT-MWST :", &t.AGT_MWST_GES);
    dashes(b, 8, kRightValueCol, value_end);
    left(b, 9, "+           TAX :", &t.TAX_GES);
    right(b, 9, "=(DI) SUMME :", &di);
    left(b, 10, "+      ZUSCHLAG :", &t.ZUS_X_GES);
    direct_note(b, 10);
    left(b, 11, "+ EXTRA SERVICE :", &t.ZUS_C_GES);
    left(b, 12, "+   SERVICE GEB :", &t.SG_GES);
    left(b, 13, "+  VER.BEAR.GEB :", &t.ZUS_Y_GES);
    left(b, 14, "+BUERO.BEAR.GEB :", &t.ZUS_Z_GES);
    left(b, 15, "+  VERSICHERUNG :", &t.VERSICH_GES);
    left(b, 16, "+    STORNO-GEB :", &t.ST_GEB_GES);
    left(b, 17, "+       PTA-GEB :", &t.PTA_GEB_GES);
    right(b, 17, "VK-PRS :", &t.ENDSUMME);
    left(b, 18, "+  TRANSFER-PRS :", &t.TR_GEB_GES);
    right(b, 18, "+ PREIS-DIF.:", &pdf);
    left(b, 19, "-        RABATT :", &t.RABATT_GES);
    right(b, 19, "-  GUTHABEN :", &rck);
    // This rule runs from column 9 to 67, two columns inside each side of the box.
    dashes(b, 20, b.left + 2, b.right - 2);
    left(b, 21, "=(ABR) ENDSUMME :", &t.ENDSUMME);
    // The empty label puts only the final amount on the ENDSUMME row, so the price total and the
    // amount to pay stand side by side.
    right(b, 21, "", &final);
  } else {
    b.bottom = 17;
    left(b, 6, "LST-PRS :", &t.LST_PRS_GES);
    right(b, 6, "VER-PROV.:", &t.VER_PR_DI_GES);
    left(b, 7, "-      VER-PROV :", &t.VER_PROV_GES);
    right(b, 7, "+   VER-MWST :", &t.VER_MW_DI_GES);
    left(b, 8, "-      VER-MWST :", &t.VER_MWST_GES);
    dashes(b, 8, kRightValueCol, value_end);
    left(b, 9, "+           TAX :", &t.TAX_GES);
    right(b, 9, "= (DI) SUMME :", &di);
    left(b, 10, "+      ZUSCHLAG :", &t.ZUS_X_GES);
    direct_note(b, 10);
    left(b, 11, "+ EXTRA SERVICE :", &t.ZUS_C_GES);
    left(b, 12, "+  VER.BEAR.GEB :", &t.ZUS_Y_GES);
    right(b, 12, "EK-PRS :", &t.ENDSUMME);
    left(b, 13, "+       PTA-GEB :", &t.PTA_GEB_GES);
    right(b, 13, "+ PREIS-DIF.:", &pdf);
    left(b, 14, "+  TRANSFER-PRS :", &t.TR_GEB_GES);
    right(b, 14, "-  GUTHABEN :", &rck);
    dashes(b, 15, b.left + 2, b.right - 2);
    left(b, 16, "=(ABR) ENDSUMME :", &t.ENDSUMME);
    right(b, 16, "", &final);
  }
  core::fit_box(b);
  return b;
}

BoxLayout collector_box(SlotKind kind, Money total) {
  BoxLayout b;
  b.role = kBoxRole;
  b.top = 6;
  b.left = 8;
  b.bottom = 8;
  b.right = 48;
  b.add(7, 9, kind == SlotKind::Credit ? " RUECKERSTATTUNG (GUTHABEN): " : " PREIS-DIFFERENZ ..........: ");
  // The collector total uses the narrower "9,999.99" picture; larger totals are left to fit_box.
  b.amount(7, 38, total.stored(), "9,999.99", kValueRole);
  core::fit_box(b);
  return b;
}

BoxLayout amount_box(const AmountBox& a) {
  BoxLayout b;
  b.role = core::Colour::Picker;
  b.top = 9;
  b.left = 3;
  b.bottom = 20;
  b.right = 52;
  // The same final_amount call as in the totals box, so SUMME here is the amount the payment will
  // use.
  const Money sum = final_amount(a.amount, a.price_diffs, a.credits, a.round_whole);
  const struct {
    const char* label;
    const Money* value;
  } rows[] = {{"   = ENDSUMME ......:", &a.amount},
              {"   + PREISDIFFERENZ :", &a.price_diffs},
              {"   - GUTHABEN ......:", &a.credits},
              {"   -----------------:", nullptr},
              {"   = SUMME .........:", &sum}};
  int row = 10;
  for (const auto& r : rows) {
    b.add(row, kAmountTextCol, r.label);
    if (r.value) b.amount(row, kAmountValueCol, r.value->stored(), kBoxAmountPicture);
    ++row;
  }
  b.add(kAmountQuestionRow1, kAmountTextCol, kAskPriceDiffs);
  b.add(kAmountQuestionRow2, kAmountTextCol, kAskCredits);
  b.add(kAmountPayRow, kAmountTextCol, kAmountToPay);
  core::fit_box(b);
  return b;
}

}  // namespace pelora::settlements

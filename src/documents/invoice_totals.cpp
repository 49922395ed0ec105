#include "documents/invoice_totals.h"

#include "core/fields.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

using text::Money;

Money m(double field) { return Money::units(field); }

std::string flag(db::WorkArea& a, std::string_view name) { return std::string(text::rtrim(a.text(name))); }

// A party's commission on one line: in percentage mode the rate over the
// list price, the taxes (when the party takes commission on them) and the
// surcharges 1-4 with the PTA fee (when it takes it on surcharges);
// otherwise the amount stored on the line.
// Exact: the sum is rounded once, in close_totals().
Money commission(const InvoiceLine& l, std::string_view mode, std::string_view tp, std::string_view zp,
                 double rate, double stored) {
  if (mode != "P") return m(stored);
  Money base = m(l.LST_PRS);
  if (tp == "J") base += m(l.TAX_1) + m(l.TAX_2) + m(l.TAX_3);
  if (zp == "J") base += m(l.ZUSCHLAG[0]) + m(l.ZUSCHLAG[1]) + m(l.ZUSCHLAG[2]) + m(l.ZUSCHLAG[3]) + m(l.PTA_GEB);
  return percent_of(base, text::Rate::percent(rate));
}

bool tours_separate(char kind) { return kind == 'C' || kind == 'B'; }

// The travel total: for a customer the gross, for an agency net of its
// commission and the commission's VAT.
Money travel_total(const InvoiceTotals& t) {
  return t.LST_PRS_GES + t.TAX_GES + t.ZUSCHLAG_GES + t.SG_GES - t.AGT_PROV_GES - t.AGT_MWST_GES - t.RABATT_GES +
         t.UB_GEB_GES + t.ST_GEB_GES + t.TR_GEB_GES + t.PTA_GEB_GES;
}

}  // namespace

Money invoice_amount(const InvoiceTotals& t, char kind) {
  // Tours, rental car and boat are their own sums only for flight and rail
  // bookings (a package price holds them already). Imported lines ("S")
  // are priced like the others: their invoice is the sum of their prices.
  Money amount = travel_total(t) + t.VERSICH_GES;
  if (tours_separate(kind)) amount += t.TOURP1_GES + t.TOURP2_GES + t.MW_PRS_GES + t.BJ_PRS_GES;
  return amount;
}

InvoiceLine invoice_line_of(db::WorkArea& a) {
  InvoiceLine l;
  const std::string_view art = a.get(core::pl::BCH_ART);
  l.BCH_ART = art.empty() ? ' ' : art[0];
  l.SEX = std::string(text::rtrim(a.get(core::pl::SEX)));
  l.LST_PRS = a.get(core::pl::LST_PRS);
  l.TAX_1 = a.get(core::pl::TAX_1);
  l.TAX_2 = a.get(core::pl::TAX_2);
  l.TAX_3 = a.get(core::pl::TAX_3);
  static constexpr std::string_view kSurcharges[5] = {"ZUSCHLAG", "ZUSCHLAG_2", "ZUSCHLAG_3", "ZUSCHLAG_4",
                                                      "ZUSCHLAG_5"};
  for (int i = 0; i < 5; ++i) l.ZUSCHLAG[i] = a.num(kSurcharges[i]);
  l.SG_OW = a.get(core::pl::SG_OW);
  l.SG_RT = a.get(core::pl::SG_RT);
  l.PTA_GEB = a.get(core::pl::PTA_GEB);
  l.VERS_PRS[0] = a.get(core::pl::VERS_PRS_1);
  l.VERS_PRS[1] = a.get(core::pl::VERS_PRS_2);
  l.VERS_PRS[2] = a.get(core::pl::VERS_PRS_3);
  l.RABATT = a.get(core::pl::RABATT);
  l.STORNO_GEB = a.get(core::pl::STORNO_GEB);
  l.TRANS_PRS = a.get(core::pl::TRANS_PRS);
  l.UMBCH_GEB = a.get(core::pl::UMBCH_GEB);
  l.TOUR_PRS_1 = a.get(core::pl::TOUR_PRS_1);
  l.TOUR_PRS_2 = a.get(core::pl::TOUR_PRS_2);
  l.MW_PRS = a.get(core::pl::MW_PRS);
  l.BJ_PRS = a.get(core::pl::BJ_PRS);
  l.AGT_F_P = flag(a, "AGT_F_P");
  l.AGT_TP = flag(a, "AGT_TP");
  l.AGT_ZP = flag(a, "AGT_ZP");
  l.AGT_MW = flag(a, "AGT_MW");
  l.AGT_PROV = a.get(core::pl::AGT_PROV);
  l.AGT_PROVX = a.get(core::pl::AGT_PROVX);
  l.F_P = flag(a, "F_P");
  l.VER_TP = flag(a, "VER_TP");
  l.VER_ZP = flag(a, "VER_ZP");
  l.VER_MW = flag(a, "VER_MW");
  l.VER_PROV = a.get(core::pl::VER_PROV);
  l.VER_PROVX = a.get(core::pl::VER_PROVX);
  l.MWST = a.get(core::pl::MWST);
  return l;
}

void RECH_BER(InvoiceTotals& t, const InvoiceLine& l, char kind, Addressee ak) {
  t.LST_PRS_GES += m(l.LST_PRS);
  t.TAX_GES += m(l.TAX_1) + m(l.TAX_2) + m(l.TAX_3);
  for (int i = 0; i < 5; ++i) {
    t.ZUSCHL_GES[i] += m(l.ZUSCHLAG[i]);
    t.ZUSCHLAG_GES += m(l.ZUSCHLAG[i]);
  }
  t.SG_GES += m(l.SG_OW) + m(l.SG_RT);
  t.PTA_GEB_GES += m(l.PTA_GEB);
  t.VERSICH_GES += m(l.VERS_PRS[0]) + m(l.VERS_PRS[1]) + m(l.VERS_PRS[2]);
  t.RABATT_GES += m(l.RABATT);
  t.ST_GEB_GES += m(l.STORNO_GEB);
  t.TR_GEB_GES += m(l.TRANS_PRS);
  t.UB_GEB_GES += m(l.UMBCH_GEB);
  if (tours_separate(kind)) {
    t.TOURP1_GES += m(l.TOUR_PRS_1);
    t.TOURP2_GES += m(l.TOUR_PRS_2);
    t.MW_PRS_GES += m(l.MW_PRS);
    t.BJ_PRS_GES += m(l.BJ_PRS);
  }
  t.STX_GEB_GES += m(l.STX_GEB);
  if (ak == Addressee::Agency)
    t.AGT_PROV_GES += commission(l, l.AGT_F_P, l.AGT_TP, l.AGT_ZP, l.AGT_PROV, l.AGT_PROVX);
  else
    t.VER_PROV_GES += commission(l, l.F_P, l.VER_TP, l.VER_ZP, l.VER_PROV, l.VER_PROVX);
}

void close_totals(InvoiceTotals& t, const InvoiceLine& first, char kind, Addressee ak) {
  Money* sums[] = {&t.LST_PRS_GES, &t.TAX_GES,    &t.ZUSCHLAG_GES, &t.SG_GES,     &t.PTA_GEB_GES,
                   &t.VERSICH_GES, &t.RABATT_GES, &t.UB_GEB_GES,   &t.ST_GEB_GES, &t.TR_GEB_GES,
                   &t.TOURP1_GES,  &t.TOURP2_GES, &t.MW_PRS_GES,   &t.BJ_PRS_GES, &t.STX_GEB_GES,
                   &t.AGT_PROV_GES, &t.VER_PROV_GES};
  for (Money* s : sums) *s = s->rounded_cents();
  for (Money& z : t.ZUSCHL_GES) z = z.rounded_cents();
  // Only the addressee's side carries commission VAT.
  const text::Rate vat = text::Rate::percent(first.MWST);
  t.AGT_MWST_GES =
      ak == Addressee::Agency && first.AGT_MW == "J" ? percent_of(t.AGT_PROV_GES, vat).rounded_cents() : Money{};
  t.VER_MWST_GES =
      ak == Addressee::Customer && first.VER_MW == "J" ? percent_of(t.VER_PROV_GES, vat).rounded_cents() : Money{};
  t.RS_PRS_GES = travel_total(t).rounded_cents();
  t.X_BETRAG = invoice_amount(t, kind).rounded_cents();
}

InvoiceTotals invoice_totals(const std::vector<InvoiceLine>& lines, Addressee ak) {
  InvoiceTotals t;
  if (lines.empty()) return t;
  const char kind = lines.front().BCH_ART;
  for (const InvoiceLine& l : lines) RECH_BER(t, l, kind, ak);
  close_totals(t, lines.front(), kind, ak);
  return t;
}

}  // namespace pelora::documents

/*
 * Builds the filter expressions that the open-items statements and the accounting lists put on the
 * passenger list, and the labelled breakdown rows printed under them. A filter is condition text
 * joined by ".and." that names form variables such as X_AGT_CODE rather than typed values, so it
 * is evaluated against the ListVars that describe() registers. A blank form field adds no
 * condition. The agency and open-items breakdowns combine Totals column sums through the agency_
 * and operator_ sum helpers. The operator accounting list instead builds OperatorListTotals line
 * by line with add_operator_line(), and finish() must run before operator_accounting_breakdown()
 * reads EK_PRS.
 */
#include "settlements/lists.h"

#include <string_view>

#include "platform/text/strings.h"

namespace pelora::settlements {
namespace {

// True for an empty or all-space string, so a blank-padded form variable such as "   " counts as
// not entered.
bool blank(std::string_view s) { return text::alltrim(s).empty(); }

// Conditions joined by ".and.". Every condition names a variable, never a
// typed value.
struct Conditions {
  std::string text;
  // The separator goes in only after the first condition, so a filter that gets no condition stays
  // an empty string.
  void add(std::string_view c) {
    if (!text.empty()) text += " .and. ";
    text += c;
  }
  // The value only decides whether the condition is added; the text compares the field with the
  // variable's name. For example, X_AGT_CODE "ABC" gives "AGT_CODE = X_AGT_CODE", while "   " adds
  // nothing.
  void equal(std::string_view field, std::string_view var, std::string_view value) {
    if (!blank(value)) add(std::string(field) + " = " + std::string(var));
  }
};

// "+" keeps lines with a ticket number and "-" keeps those without; any other answer, blank
// included, adds no condition.
void ticket_entered(Conditions& c, std::string_view answer) {
  const std::string_view a = text::alltrim(answer);
  if (a == "+") c.add("!empty(E_TIX_NR)");
  if (a == "-") c.add("empty(E_TIX_NR)");
}

// The direct-collection condition of a side; "X" lists both kinds.
void direct(Conditions& c, std::string_view answer, std::string_view field) {
  const std::string_view a = text::alltrim(answer);
  // The remark condition is added whatever the answer, so even "X" keeps lines with a remark out.
  c.add("empty(BEMERKUNG)");
  if (a == "J") c.add(std::string(field) + " = 'J'");
  if (a.empty() || a == "N") c.add(std::string(field) + " # 'J'");
}

// Each bound is added only when its date is set, so one empty date leaves that side open, and two
// empty dates add nothing.
void range(Conditions& c, std::string_view field, text::Date from, std::string_view from_var, text::Date to,
           std::string_view to_var) {
  if (!from.empty()) c.add(std::string(field) + " >= " + std::string(from_var));
  if (!to.empty()) c.add(std::string(field) + " <= " + std::string(to_var));
}

}  // namespace

// The answer is trimmed but compared case-sensitively, so " J" passes and "j" is refused.
bool direct_answer_ok(std::string_view answer) {
  const std::string_view a = text::alltrim(answer);
  return a.empty() || a == "J" || a == "N" || a == "X";
}

// The names must match the ones the filters write. X_ABR_NR is numeric, 6 wide with no decimals;
// the others take their widths from their padded defaults.
void ListVars::describe(core::VarList& v) {
  v("X_DI", X_DI)("X_AGT_CODE", X_AGT_CODE)("X_BEZ_KND", X_BEZ_KND)("X_VER_CODE", X_VER_CODE);
  v("X_BEZ_VER", X_BEZ_VER)("X_BCH_ART", X_BCH_ART)("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS);
  v("X_BCH_DAT", X_BCH_DAT)("X_BCH_VON", X_BCH_VON)("X_BCH_BIS", X_BCH_BIS);
  v("X_ABR_NR", X_ABR_NR, 6, 0)("X_TIX_EINT", X_TIX_EINT)("X_OWN_AGT", X_OWN_AGT);
}

std::string open_items_filter(Side side, const ListVars& x, bool own_agency_accounting, bool by_booking_date) {
  Conditions c;
  // Traced for the agency side with every field blank, no own-agency accounting and no
  // booking-date range: "AGT_CODE # X_OWN_AGT .and. empty(BEMERKUNG) .and. DI_AGT # 'J' .and.
  // BEZ_KND = '-'".
  if (side == Side::Agency) {
    c.equal("AGT_CODE", "X_AGT_CODE", x.X_AGT_CODE);
    if (blank(x.X_AGT_CODE) && !own_agency_accounting) c.add("AGT_CODE # X_OWN_AGT");
  } else {
    c.equal("VER_CODE", "X_VER_CODE", x.X_VER_CODE);
  }
  c.equal("BCH_ART", "X_BCH_ART", x.X_BCH_ART);
  if (by_booking_date) range(c, "BCH_DAT", x.X_DAT_VON, "X_DAT_VON", x.X_DAT_BIS, "X_DAT_BIS");
  ticket_entered(c, x.X_TIX_EINT);
  if (side == Side::Agency) {
    direct(c, x.X_DI, "DI_AGT");
    c.add("BEZ_KND = '-'");
  } else {
    // The operator side has no direct-collection question here. It keeps lines with no remark,
    // BEZ_VER '-' and settlement number zero.
    c.add("empty(BEMERKUNG)");
    c.add("BEZ_VER = '-'");
    c.add("ABR_V_NR = 0");
  }
  return c.text;
}

// All five codes apply on both sides when entered. The agency side adds the optional booking-date
// range, a single booking date, ABR_A_NR and DI_AGT. The operator side always ranges H_ABFLGDAT
// and BCH_DAT, and uses ABR_V_NR and DI_VER.
std::string accounting_filter(Side side, const ListVars& x, bool by_booking_date) {
  Conditions c;
  c.equal("AGT_CODE", "X_AGT_CODE", x.X_AGT_CODE);
  c.equal("VER_CODE", "X_VER_CODE", x.X_VER_CODE);
  c.equal("BEZ_VER", "X_BEZ_VER", x.X_BEZ_VER);
  c.equal("BEZ_KND", "X_BEZ_KND", x.X_BEZ_KND);
  c.equal("BCH_ART", "X_BCH_ART", x.X_BCH_ART);
  if (side == Side::Agency) {
    if (by_booking_date) range(c, "BCH_DAT", x.X_DAT_VON, "X_DAT_VON", x.X_DAT_BIS, "X_DAT_BIS");
    if (!x.X_BCH_DAT.empty()) c.add("BCH_DAT = X_BCH_DAT");
    if (x.X_ABR_NR != 0) c.add("ABR_A_NR = X_ABR_NR");
    direct(c, x.X_DI, "DI_AGT");
  } else {
    range(c, "H_ABFLGDAT", x.X_DAT_VON, "X_DAT_VON", x.X_DAT_BIS, "X_DAT_BIS");
    range(c, "BCH_DAT", x.X_BCH_VON, "X_BCH_VON", x.X_BCH_BIS, "X_BCH_BIS");
    if (x.X_ABR_NR != 0) c.add("ABR_V_NR = X_ABR_NR");
    direct(c, x.X_DI, "DI_VER");
  }
  return c.text;
}

// The sum includes ZUS_C_GES, which is why the breakdowns subtract it from their surcharge row and
// show it on its own.
Money agency_surcharges(const Totals& t) { return t.ZUS_X_GES + t.ZUS_C_GES + t.ZUS_Y_GES + t.ZUS_Z_GES + t.SG_GES; }
Money agency_commission(const Totals& t) { return t.AGT_PROV_GES + t.AGT_PR_DI_GES; }
Money agency_vat(const Totals& t) { return t.AGT_MWST_GES + t.AGT_MW_DI_GES; }
Money operator_commission(const Totals& t) { return t.VER_PROV_GES + t.VER_PR_DI_GES; }
Money operator_vat(const Totals& t) { return t.VER_MWST_GES + t.VER_MW_DI_GES; }

// Insurance is always listed. Extra service, fees and discount appear only when above zero, and
// VAT is left out under own-agency accounting. ENDSUMME is the amount passed in, not a sum of the
// rows.
std::vector<BreakdownRow> agency_open_items_breakdown(const Totals& t, Money amount, bool own_agency_accounting) {
  std::vector<BreakdownRow> r = {{"- AGT-PROV:", agency_commission(t)},
                                 {"= NETTO:", t.NETTO_GES},
                                 {"+ TAX:", t.TAX_GES},
                                 {"+ ZUSCHLAG:", agency_surcharges(t) - t.ZUS_C_GES}};
  if (t.ZUS_C_GES.positive()) r.push_back({"+ EXTRA SERVICE:", t.ZUS_C_GES});
  r.push_back({"+ VERSICHERUNG:", t.VERSICH_GES});
  auto above0 = [&](const char* label, Money v) {
    if (v.positive()) r.push_back({label, v});
  };
  above0("+ STORNOGEBUEHR:", t.ST_GEB_GES);
  above0("+ TRANSFER-PRS.:", t.TR_GEB_GES);
  above0("+ PTA-GEB.:", t.PTA_GEB_GES);
  above0("- RABATT:", t.RABATT_GES);
  if (!own_agency_accounting) r.push_back({"- MWST:", agency_vat(t)});
  r.push_back({"= ENDSUMME:", amount});
  return r;
}

// NETTO is the list price less commission and VAT, for example 1000 - 100 - 19 = 881. The
// surcharge row here sums X, C and Y only, without Z or the service charges.
std::vector<BreakdownRow> operator_open_items_breakdown(const Totals& t, Money amount) {
  const Money prov = operator_commission(t), vat = operator_vat(t);
  return {{"- VER-PROV:", prov},
          {"- MWST:", vat},
          {"= NETTO:", t.LST_PRS_GES - prov - vat},
          {"+ TAX:", t.TAX_GES},
          {"+ ZUSCHLAG:", t.ZUS_X_GES + t.ZUS_C_GES + t.ZUS_Y_GES},
          {"= ENDSUMME:", amount}};
}

// Without gross, the commission and net rows are dropped. Extra service is printed even at zero,
// and SALDO is the amount less EK_PRS_GES.
std::vector<BreakdownRow> agency_accounting_breakdown(const Totals& t, Money amount, bool gross) {
  std::vector<BreakdownRow> r;
  if (gross) {
    r.push_back({"- AGT-PROV:", agency_commission(t)});
    r.push_back({"= NETTO:", t.NETTO_GES});
  }
  r.push_back({"+ TAX:", t.TAX_GES});
  r.push_back({"+ ZUSCHLAG:", agency_surcharges(t) - t.ZUS_C_GES});
  r.push_back({"+ EXTRA SERVICE:", t.ZUS_C_GES});
  r.push_back({"+ VERSICHERUNG:", t.VERSICH_GES});
  auto above0 = [&](const char* label, Money v) {
    if (v.positive()) r.push_back({label, v});
  };
  above0("+ STORNO-GEB.:", t.ST_GEB_GES);
  above0("+ PTA-GEB.:", t.PTA_GEB_GES);
  above0("+ TRANSFER-PRS.:", t.TR_GEB_GES);
  above0("- RABATT:", t.RABATT_GES);
  r.push_back({"- MWST:", agency_vat(t)});
  r.push_back({"= ENDSUMME:", amount});
  r.push_back({"- EK-PRS:", t.EK_PRS_GES});
  r.push_back({"= SALDO:", amount - t.EK_PRS_GES});
  return r;
}

void add_operator_line(OperatorListTotals& t, const Line& l, bool percentage, bool round_whole) {
  t.LST_PRS += l.LST_PRS;
  t.TAX += l.TAX_1 + l.TAX_2 + l.TAX_3;
  t.ZUSCHLAG += l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT;
  t.TRANS_PRS += l.TRANS_PRS;
  t.PTA_GEB += l.PTA_GEB;
  t.VK_PRS += l.VK_PRS;
  const Money vat = percentage ? l.VER_MWST : Money{};
  t.VER_MWST += vat;
  // Worked example: a direct-collection line with list price 1000, VK 1000, EK 850 and percentage
  // VAT 19 gives a share of 150 and a net of 1000 - 150 - 19 = 831.
  const Money share = l.DI_VER ? l.VK_PRS - l.EK_PRS : l.VER_PROVX;
  t.VER_PROV += share;
  t.NETTO += l.LST_PRS - share - vat;
  t.EK_LINES += l.EK_PRS;
  // This rounds the running sums after each line, not the line's own amounts.
  if (round_whole) {
    t.NETTO = t.NETTO.rounded_whole();
    t.EK_LINES = t.EK_LINES.rounded_whole();
  }
}

// Must run after the last add_operator_line(). Before it, EK_PRS stays as constructed and the
// breakdown would print that.
void finish(OperatorListTotals& t, bool round_whole) {
  t.EK_PRS = t.EK_LINES;
  if (round_whole) t.EK_PRS = t.EK_PRS.rounded_whole();
}

// EK_PRS is printed twice: once closing the net-to-purchase part, and once subtracted from VK_PRS
// for SALDO.
std::vector<BreakdownRow> operator_accounting_breakdown(const OperatorListTotals& t) {
  return {{"- VER-PROV:", t.VER_PROV}, {"- MWST:", t.VER_MWST},       {"= NETTO:", t.NETTO},
          {"+ TAX:", t.TAX},           {"+ ZUSCHLAG:", t.ZUSCHLAG},   {"+ PTA-GEB.:", t.PTA_GEB},
          {"= EK-PRS:", t.EK_PRS},     {"VK-PRS:", t.VK_PRS},         {"- EK-PRS:", t.EK_PRS},
          {"= SALDO:", t.VK_PRS - t.EK_PRS}};
}

}  // namespace pelora::settlements

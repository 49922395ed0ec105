/*
 * Turns a selection screen's form variables into the passenger-list filter text. describe
 * registers each variable under the name the filter text uses, so the filters name variables
 * rather than copying typed values. preset gives a new screen its side's paid flag, and
 * ticket_type_of maps a short answer to the ticket type the filter compares with.
 */
#include "settlements/selection.h"

#include <string_view>
#include <vector>

#include "platform/text/strings.h"

namespace pelora::settlements {
namespace {

// Every answer is compared trimmed, so a blank-padded form value such as " F" or "F " still
// matches.
std::string_view trimmed_view(std::string_view s) { return text::alltrim(s); }

}  // namespace

void SelectionVars::describe(core::VarList& v) {
  v("X_AGT_CODE", X_AGT_CODE)("X_BEZ_KND", X_BEZ_KND)("X_ABR_A_MARK", X_ABR_A_MARK);
  v("X_ABR_V_MARK", X_ABR_V_MARK)("X_VER_CODE", X_VER_CODE)("X_BEZ_VER", X_BEZ_VER);
  v("X_BCH_ART", X_BCH_ART)("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS);
  v("X_DI_AGT", X_DI_AGT)("X_DI_VER", X_DI_VER)("X_BCH_BEM", X_BCH_BEM);
  v("X_VERBCHNR", X_VERBCHNR)("X_H_FLG_CODE", X_H_FLG_CODE)("X_H_FLG_NR", X_H_FLG_NR);
  v("X_H_VON", X_H_VON)("X_H_NACH", X_H_NACH)("X_TIX_EINT", X_TIX_EINT);
  v("X_PRS_EINT", X_PRS_EINT)("X_TIX_ART", X_TIX_ART);
  v("X_ABR_A_NR", X_ABR_A_NR, 6, 0)("X_ABR_V_NR", X_ABR_V_NR, 6, 0);
  v("X_MARK", X_MARK)("X_FILTER", X_FILTER);
}

SelectionVars SelectionVars::preset(Side side) {
  SelectionVars x;
  (side == Side::Agency ? x.X_BEZ_KND : x.X_BEZ_VER) = "-";
  return x;
}

// Example: "FA " trims to "FA" and yields "FREEA"; "X" or blanks yield "", and the filter then
// adds no ticket-type condition.
std::string ticket_type_of(std::string_view answer) {
  const std::string_view a = trimmed_view(answer);
  if (a == "F") return "FREE";
  if (a == "FA") return "FREEA";
  if (a == "FV") return "FREEV";
  return "";
}

std::string new_settlement_filter(Side side, const SelectionVars& x, const SelectionSettings& s) {
  const bool agency = side == Side::Agency;
  std::vector<std::string> c;
  // Equal conditions name the variable; "=" ignores trailing blanks and
  // otherwise compares the whole value.
  auto equal = [&](std::string_view field, std::string_view var, std::string_view value) {
    // A blank value adds nothing, so an untouched field never restricts the lines.
    if (!text::is_blank(value)) c.push_back(std::string(field) + " = " + std::string(var));
  };
  // "+" / "-" answers; anything else adds nothing (the form allows only
  // these and blank).
  auto plus_minus = [&](std::string_view value, std::string plus, std::string minus) {
    const std::string_view v = trimmed_view(value);
    if (v == "+") c.push_back(std::move(plus));
    if (v == "-") c.push_back(std::move(minus));
  };

  equal("AGT_CODE", "X_AGT_CODE", x.X_AGT_CODE);
  equal("BEZ_KND", "X_BEZ_KND", x.X_BEZ_KND);
  if (agency) equal("ABR_A_MARK", "X_ABR_A_MARK", x.X_ABR_A_MARK);
  else equal("ABR_V_MARK", "X_ABR_V_MARK", x.X_ABR_V_MARK);
  equal("VER_CODE", "X_VER_CODE", x.X_VER_CODE);
  equal("BEZ_VER", "X_BEZ_VER", x.X_BEZ_VER);
  equal("BCH_ART", "X_BCH_ART", x.X_BCH_ART);
  if (!x.X_DAT_VON.empty()) c.push_back("BCH_DAT >= X_DAT_VON");
  if (!x.X_DAT_BIS.empty()) c.push_back("BCH_DAT <= X_DAT_BIS");
  equal("BCH_BEM", "X_BCH_BEM", x.X_BCH_BEM);
  if (agency && s.booking_number_field)
    plus_minus(x.X_VERBCHNR, "!empty(VER_BCH_NR)", "empty(VER_BCH_NR)");
  equal("H_FLG_CODE", "X_H_FLG_CODE", x.X_H_FLG_CODE);
  equal("H_FLG_NR", "X_H_FLG_NR", x.X_H_FLG_NR);
  equal("H_VON", "X_H_VON", x.X_H_VON);
  equal("H_NACH", "X_H_NACH", x.X_H_NACH);
  plus_minus(x.X_TIX_EINT, "!empty(E_TIX_NR)", "empty(E_TIX_NR)");
  const std::string no_type = s.price_filter_excludes_ticket_types ? " .and. empty(TIX_ART)" : "";
  plus_minus(x.X_PRS_EINT, "LST_PRS > 0" + no_type, "LST_PRS <= 0" + no_type);
  // The ticket type is one of three fixed words, never the typed text.
  if (const std::string type = ticket_type_of(x.X_TIX_ART); !type.empty())
    c.push_back("TIX_ART = '" + type + "'");

  c.push_back("empty(BEMERKUNG)");
  const std::string_view di = agency ? x.X_DI_AGT : x.X_DI_VER;
  const char* di_field = agency ? "DI_AGT" : "DI_VER";
  // This condition is always present: "J" keeps only lines whose field is "J", and any other
  // answer, blank included, keeps only the lines whose field is not "J".
  c.push_back(std::string(di_field) + (trimmed_view(di) == "J" ? " = 'J'" : " # 'J'"));

  std::string filter;
  // Example: agency side, X_AGT_CODE "ABC", empty dates and everything else as preset gives
  // "AGT_CODE = X_AGT_CODE .and. BEZ_KND = X_BEZ_KND .and. empty(BEMERKUNG) .and. DI_AGT # 'J'".
  for (const std::string& part : c) {
    if (!filter.empty()) filter += " .and. ";
    filter += part;
  }
  return filter;
}

// Without found the number alone is compared, so it matches every party's settlement that carries
// that number.
std::string old_settlement_filter(Side side, bool found) {
  if (side == Side::Agency)
    return found ? "ABR_A_NR = X_ABR_A_NR .and. AGT_CODE = X_AGT_CODE" : "ABR_A_NR = X_ABR_A_NR";
  return found ? "ABR_V_NR = X_ABR_V_NR .and. VER_CODE = X_VER_CODE" : "ABR_V_NR = X_ABR_V_NR";
}

}  // namespace pelora::settlements

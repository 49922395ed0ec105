#include "settlements/selection.h"

#include <iterator>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/strings.h"

namespace pelora::settlements {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view trimmed(std::string_view s) { return text::alltrim(s); }

}  // namespace

std::vector<expr::Binding> bind_selection(expr::Variables& vars, const SelectionVars& x) {
  using M = expr::MemberName<SelectionVars>;
  static constexpr M kNames[] = {
      {"X_AGT_CODE", &SelectionVars::X_AGT_CODE},     {"X_BEZ_KND", &SelectionVars::X_BEZ_KND},
      {"X_ABR_A_MARK", &SelectionVars::X_ABR_A_MARK}, {"X_ABR_V_MARK", &SelectionVars::X_ABR_V_MARK},
      {"X_VER_CODE", &SelectionVars::X_VER_CODE},     {"X_BEZ_VER", &SelectionVars::X_BEZ_VER},
      {"X_BCH_ART", &SelectionVars::X_BCH_ART},       {"X_DAT_VON", &SelectionVars::X_DAT_VON},
      {"X_DAT_BIS", &SelectionVars::X_DAT_BIS},       {"X_DI_AGT", &SelectionVars::X_DI_AGT},
      {"X_DI_VER", &SelectionVars::X_DI_VER},         {"X_BCH_BEM", &SelectionVars::X_BCH_BEM},
      {"X_VERBCHNR", &SelectionVars::X_VERBCHNR},     {"X_H_FLG_CODE", &SelectionVars::X_H_FLG_CODE},
      {"X_H_FLG_NR", &SelectionVars::X_H_FLG_NR},     {"X_H_VON", &SelectionVars::X_H_VON},
      {"X_H_NACH", &SelectionVars::X_H_NACH},         {"X_TIX_EINT", &SelectionVars::X_TIX_EINT},
      {"X_PRS_EINT", &SelectionVars::X_PRS_EINT},     {"X_TIX_ART", &SelectionVars::X_TIX_ART},
      {"X_ABR_A_NR", &SelectionVars::X_ABR_A_NR},     {"X_ABR_V_NR", &SelectionVars::X_ABR_V_NR},
      {"X_MARK", &SelectionVars::X_MARK},             {"X_FILTER", &SelectionVars::X_FILTER},
  };
  std::vector<expr::Binding> handles;
  handles.reserve(std::size(kNames));
  for (const M& entry : kNames)
    std::visit([&](auto ptr) { handles.push_back(vars.bind_scoped(entry.name, expr::VarRef(&(x.*ptr)))); },
               entry.member);
  return handles;
}

SelectionVars SelectionVars::preset(Side side) {
  SelectionVars x;
  (side == Side::Agency ? x.X_BEZ_KND : x.X_BEZ_VER) = "-";
  return x;
}

std::string ticket_type_of(std::string_view answer) {
  const std::string_view a = trimmed(answer);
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
    if (!blank(value)) c.push_back(std::string(field) + " = " + std::string(var));
  };
  // "+" / "-" answers; anything else adds nothing (the form allows only
  // these and blank).
  auto plus_minus = [&](std::string_view value, std::string plus, std::string minus) {
    const std::string_view v = trimmed(value);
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
  c.push_back(std::string(di_field) + (trimmed(di) == "J" ? " = 'J'" : " # 'J'"));

  std::string filter;
  for (const std::string& part : c) {
    if (!filter.empty()) filter += " .and. ";
    filter += part;
  }
  return filter;
}

std::string old_settlement_filter(Side side, bool found) {
  if (side == Side::Agency)
    return found ? "ABR_A_NR = X_ABR_A_NR .and. AGT_CODE = X_AGT_CODE" : "ABR_A_NR = X_ABR_A_NR";
  return found ? "ABR_V_NR = X_ABR_V_NR .and. VER_CODE = X_VER_CODE" : "ABR_V_NR = X_ABR_V_NR";
}

}  // namespace pelora::settlements

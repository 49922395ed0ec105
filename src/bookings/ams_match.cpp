/*
 * Matches one converted record against master data and the import settings: the operator by name
 * fragments, the agency by name, e-mail or telephone, and agency codes or exclusions by the
 * configured rules, which read only the record's fields 39 to 42. Setting texts are split on ';'
 * into entries. The functions keep no state and take plain vectors, so they can be called in any
 * order.
 */
#include "bookings/ams_match.h"

#include "platform/text/strings.h"

namespace pelora::bookings::ams {

namespace {

// Empty pieces between two separators are kept ("a;;b" gives three pieces), but a trailing
// separator adds no empty last piece and an empty input gives none.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    const std::size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) break;
    s.remove_prefix(at + 1);
  }
  return out;
}

std::string_view field_of(const ImportLine& x, int field) {
  switch (field) {
    case 39: return x.agent_id;
    case 40: return x.agency_name;
    case 41: return x.email;
    case 42: return x.phone;
    default: return {};
  }
}

std::string_view last5(std::string_view s) { return s.size() > 5 ? s.substr(s.size() - 5) : s; }

}  // namespace

std::vector<std::string> operator_fragments(std::string_view ext, std::string_view configured) {
  // An entry for the source whose fragments are all blank is passed over, so "THY= ;THY=TK" still
  // yields {"TK"}; without a usable entry the built-in list applies.
  for (std::string_view entry : split(configured, ';')) {
    entry = text::alltrim(entry);
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || text::alltrim(entry.substr(0, eq)) != ext) continue;
    std::vector<std::string> out;
    for (std::string_view f : split(entry.substr(eq + 1), ','))
      if (!text::alltrim(f).empty()) out.emplace_back(text::alltrim(f));
    if (!out.empty()) return out;
  }
  if (ext == "PGS") return {"PEG"};
  if (ext == "GTS" || ext == "IAT") return {"GTS"};
  if (ext == "SNX") return {"SUN EXP", "SUNEXP"};
  if (ext == "OHY") return {"ONUR"};
  if (ext == "DUS") return {"DUS", "EUROSTAR"};
  if (ext == "THY") return {"T RKI", "TURKI", "THY"};
  if (ext == "ATR") return {"ATR"};
  if (ext == "AJT") return {"AJET"};
  return {};
}

int match_operator(const std::vector<Party>& ops, std::string_view ext, const std::vector<std::string>& fragments) {
  // Operators are the outer loop: the first operator in table order that holds any fragment wins,
  // whichever fragment it is.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const std::string up = text::upper(ops[i].name);
    for (const std::string& f : fragments) {
      // The one fragment compared as written: "DUS" of its own source.
      const std::string& hay = ext == "DUS" && f == "DUS" ? ops[i].name : up;
      if (hay.find(f) != std::string::npos) return static_cast<int>(i);
    }
  }
  return -1;
}

int match_agency(const std::vector<Party>& agts, const ImportLine& x) {
  // The record's text must occur inside the master value, both lower-cased; each later field is
  // tried only when the earlier one matched no agency.
  const std::string name = text::lower(text::alltrim(x.agency_name));
  if (!name.empty())
    for (std::size_t i = 0; i < agts.size(); ++i)
      if (text::lower(agts[i].name).find(name) != std::string::npos) return static_cast<int>(i);
  const std::string mail = text::lower(text::alltrim(x.email));
  if (!mail.empty())
    for (std::size_t i = 0; i < agts.size(); ++i)
      if (text::lower(agts[i].email).find(mail) != std::string::npos) return static_cast<int>(i);
  const std::string_view phone = last5(text::alltrim(x.phone));
  if (!phone.empty())
    for (std::size_t i = 0; i < agts.size(); ++i)
      if (last5(text::alltrim(agts[i].phone)).find(phone) != std::string_view::npos) return static_cast<int>(i);
  return -1;
}

std::vector<Rule> parse_rules(std::string_view configured) {
  std::vector<Rule> out;
  for (std::string_view entry : split(configured, ';')) {
    const std::vector<std::string_view> parts = split(entry, ':');
    if (parts.size() < 3) continue;
    Rule r;
    r.ext = std::string(text::alltrim(parts[0]));
    r.field = static_cast<int>(std::strtol(std::string(text::alltrim(parts[1])).c_str(), nullptr, 10));
    if (r.ext.empty() || r.field < 39 || r.field > 42) continue;
    // The text after the second ':' is taken whole, so a rule text may itself contain ':'.
    std::string_view rest = entry.substr(parts[0].size() + parts[1].size() + 2);
    // The last '=' separates the code: "SNX:40:A=B=X1" has text "A=B" and code "X1". Without '=',
    // or with a blank code, the rule counts as an exclusion rule.
    const std::size_t eq = rest.rfind('=');
    if (eq != std::string_view::npos) {
      r.code = std::string(text::alltrim(rest.substr(eq + 1)));
      rest = rest.substr(0, eq);
    }
    r.text = std::string(text::alltrim(rest));
    if (r.text.empty()) continue;
    out.push_back(std::move(r));
  }
  return out;
}

std::string agency_by_rules(const std::vector<Rule>& rules, std::string_view ext, const ImportLine& x,
                            bool& has_rules) {
  has_rules = false;
  std::string fallback;
  for (const Rule& r : rules) {
    if (r.ext != ext || r.code.empty()) continue;
    has_rules = true;
    // Only the first "*" rule gives the fallback, and it is returned only after every text rule of
    // the source missed.
    if (r.text == "*") {
      if (fallback.empty()) fallback = r.code;
      continue;
    }
    if (field_of(x, r.field).find(r.text) != std::string_view::npos) return r.code;
  }
  return fallback;
}

bool excluded(const std::vector<Rule>& rules, std::string_view ext, const ImportLine& x) {
  for (const Rule& r : rules)
    if (r.ext == ext && r.code.empty() && field_of(x, r.field).find(r.text) != std::string_view::npos) return true;
  return false;
}

}  // namespace pelora::bookings::ams

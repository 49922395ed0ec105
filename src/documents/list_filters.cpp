/*
 * Turns the filled-in filter forms of the passenger lists into filter expression texts, and picks
 * the sort keys for the temporary list table. Each filter function feeds a Parts collector that
 * keeps a condition only when its form field holds something after trimming, or, for a date, is
 * not empty. The status part always comes last, so no filter text is ever empty. The conditions
 * name the form variables (X_...) that describe registers, never the typed values. sort_keys
 * chooses by grouping first and uses the menu's sort order only for ungrouped lists.
 */
#include "documents/list_filters.h"

#include <string_view>

#include "platform/text/strings.h"

namespace pelora::documents::lists {
namespace {

// Form fields default to blank-padded strings such as std::string(3, ' '), so every emptiness test
// goes through this trim and an untouched field counts as empty.
std::string_view trimmed_view(std::string_view s) { return text::alltrim(s); }

struct Parts {
  // Conditions in the order they were added, which is also their order in the joined filter text.
  std::vector<std::string> c;
  // `field = var` when the value is filled ("=" ignores trailing blanks).
  void equal(std::string_view field, std::string_view var, std::string_view value) {
    // Only the trimmed value decides whether a condition is added; the text holds the variable
    // name. For example, X_FLG_CODE "   " adds nothing, while "ABC" adds "H_FLG_CODE =
    // X_FLG_CODE".
    if (!trimmed_view(value).empty()) c.push_back(std::string(field) + " = " + std::string(var));
  }
  // "+" / "-" answers; anything else adds nothing.
  void plus_minus(std::string_view value, std::string plus, std::string minus) {
    // The match is on the trimmed value, so " +" and "+ " count as "+". If neither matches, both
    // strings are dropped.
    const std::string_view v = trimmed_view(value);
    if (v == "+") c.push_back(std::move(plus));
    if (v == "-") c.push_back(std::move(minus));
  }
  void add(std::string s) { c.push_back(std::move(s)); }
  // Joins the conditions with " .and. ". For example, {"A", "B"} gives "A .and. B", one part gives
  // itself, and none gives "".
  std::string joined() const {
    std::string f;
    for (const std::string& p : c) {
      if (!f.empty()) f += " .and. ";
      f += p;
    }
    return f;
  }
};

}  // namespace

// Registers each member under its own name. These names must match the X_ names that filter_a
// writes into its texts.
void FilterA::describe(core::VarList& v) {
  v("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS)("X_FLG_CODE", X_FLG_CODE)("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON)("X_NACH", X_NACH)("X_VIA", X_VIA)("X_AGT_CODE", X_AGT_CODE);
  v("X_VER_CODE", X_VER_CODE)("X_TIX_ART", X_TIX_ART)("X_PTA", X_PTA)("X_VBN", X_VBN);
  v("X_NOTIZ", X_NOTIZ)("X_OPEN", X_OPEN)("X_FLG_ART", X_FLG_ART)("X_BCH_ART", X_BCH_ART);
  v("X_TRANSFER", X_TRANSFER)("X_BEZ_VER", X_BEZ_VER)("X_BEZ_KND", X_BEZ_KND);
  v("X_TIX_EINT", X_TIX_EINT)("X_HTL_CODE", X_HTL_CODE)("X_REQ", X_REQ);
}

// The names here are the ones filter_b writes.
void FilterB::describe(core::VarList& v) {
  v("X_BCH_VON", X_BCH_VON)("X_BCH_BIS", X_BCH_BIS)("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS);
  v("X_AGT_CODE", X_AGT_CODE)("X_VER_CODE", X_VER_CODE);
}

// The names here are the ones filter_h writes.
void FilterH::describe(core::VarList& v) {
  v("X_HTL_CODE", X_HTL_CODE)("X_HOTEL", X_HOTEL)("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS);
  v("X_TRANSFER", X_TRANSFER);
}

std::string status_part(char pl_st) {
  // Only 'S' selects the lines whose trimmed remark is the purge word. Any other value of pl_st
  // excludes those lines.
  return pl_st == 'S' ? "alltrim(BEMERKUNG) == 'LOESCHEN'" : "alltrim(BEMERKUNG) # 'LOESCHEN'";
}

std::string filter_a(int type, const FilterA& x, bool return_before_outbound, char pl_st) {
  // Type 2 reads the return leg's fields (R_), and every other type reads the outbound leg's (H_).
  // For example, type 2 with X_FLG_NR filled adds "R_FLG_NR = X_FLG_NR".
  const std::string leg = type == 2 ? "R_" : "H_";
  Parts p;
  // Dates are tested with empty() and not trimmed, because they are Date values rather than padded
  // text.
  if (!x.X_DAT_VON.empty()) p.add(leg + "ABFLGDAT >= X_DAT_VON");
  if (!x.X_DAT_BIS.empty()) p.add(leg + "ABFLGDAT <= X_DAT_BIS");
  p.equal(leg + "FLG_CODE", "X_FLG_CODE", x.X_FLG_CODE);
  p.equal(leg + "FLG_NR", "X_FLG_NR", x.X_FLG_NR);
  p.equal(leg + "VON", "X_VON", x.X_VON);
  p.equal(leg + "NACH", "X_NACH", x.X_NACH);
  p.equal(leg + "VIA", "X_VIA", x.X_VIA);
  p.equal("AGT_CODE", "X_AGT_CODE", x.X_AGT_CODE);
  p.equal("VER_CODE", "X_VER_CODE", x.X_VER_CODE);
  p.equal("TIX_ART", "X_TIX_ART", x.X_TIX_ART);
  // The PTA condition exists only on the return list. On other types, X_PTA is ignored even when
  // it is filled.
  if (type == 2) p.equal("PTA", "X_PTA", x.X_PTA);
  p.plus_minus(x.X_VBN, "!empty(VER_BCH_NR)", "empty(VER_BCH_NR)");
  p.plus_minus(x.X_NOTIZ, "!empty(NOTIZ)", "empty(NOTIZ)");
  // The outbound list asks for open return tickets, the return list for
  // open outbound tickets.
  p.equal(type == 2 ? "H_BEM" : "R_BEM", "X_OPEN", x.X_OPEN);
  // The trimmed form value must be contained in the line's FLG_ART. This is a containment test,
  // not an equality test, so a partial entry also matches.
  if (!trimmed_view(x.X_FLG_ART).empty()) p.add("alltrim(X_FLG_ART) $ FLG_ART");
  if (!trimmed_view(x.X_BCH_ART).empty()) p.add("alltrim(X_BCH_ART) $ BCH_ART");
  p.equal("TRANSFER", "X_TRANSFER", x.X_TRANSFER);
  p.equal("BEZ_VER", "X_BEZ_VER", x.X_BEZ_VER);
  p.equal("BEZ_KND", "X_BEZ_KND", x.X_BEZ_KND);
  p.plus_minus(x.X_TIX_EINT, "!empty(E_TIX_NR)", "empty(E_TIX_NR)");
  p.equal("HTL_CODE", "X_HTL_CODE", x.X_HTL_CODE);
  // The request mark is one of three fixed words, never the typed text.
  const std::string_view req = trimmed_view(x.X_REQ);
  // Both spellings, "HR" and "RH", map to the same REQ-HR mark. Any other non-blank entry adds no
  // condition.
  if (req == "H") p.add("'REQ-H' $ BCH_BEM");
  if (req == "R") p.add("'REQ-R' $ BCH_BEM");
  if (req == "HR" || req == "RH") p.add("'REQ-HR' $ BCH_BEM");
  // Only on the return list with the flag set: keep lines whose return date is on or before the
  // outbound date, or whose outbound remark is OPEN.
  if (type == 2 && return_before_outbound)
    p.add("(R_ABFLGDAT <= H_ABFLGDAT .or. alltrim(H_BEM) == 'OPEN')");
  p.add(status_part(pl_st));
  return p.joined();
}

std::string filter_b(const FilterB& x, char pl_st) {
  Parts p;
  if (!x.X_BCH_VON.empty()) p.add("BCH_DAT >= X_BCH_VON");
  if (!x.X_BCH_BIS.empty()) p.add("BCH_DAT <= X_BCH_BIS");
  if (!x.X_DAT_VON.empty()) p.add("H_ABFLGDAT >= X_DAT_VON");
  if (!x.X_DAT_BIS.empty()) p.add("H_ABFLGDAT <= X_DAT_BIS");
  p.equal("AGT_CODE", "X_AGT_CODE", x.X_AGT_CODE);
  p.equal("VER_CODE", "X_VER_CODE", x.X_VER_CODE);
  p.add(status_part(pl_st));
  return p.joined();
}

std::string filter_h(const FilterH& x, char pl_st) {
  Parts p;
  if (!x.X_DAT_VON.empty()) p.add("HTL_VON >= X_DAT_VON");
  if (!x.X_DAT_BIS.empty()) p.add("HTL_VON <= X_DAT_BIS");
  // Unlike the other fields, the hotel code and hotel name are added unconditionally, whatever the
  // form holds.
  p.add("HTL_CODE == X_HTL_CODE");
  p.add("HOTEL == X_HOTEL");
  p.equal("TRANSFER", "X_TRANSFER", x.X_TRANSFER);
  p.add(status_part(pl_st));
  return p.joined();
}

// Returns an ordered key list. For example, type 2, grouping 'F' and by operator gives R_ABFLGDAT,
// R_FLG_CODE, R_FLG_NR (with its flag set), R_VON, R_NACH, VER_CODE, VER_BCH_NR, NAME.
std::vector<db::SortKey> sort_keys(int type, char grouping, int order, bool flight_groups_by_operator) {
  const std::string leg = type == 2 ? "R_" : "H_";
  const std::string date = leg + "ABFLGDAT";
  switch (grouping) {
    case 'F': {
      std::vector<db::SortKey> k = {{date},        {leg + "FLG_CODE"},
                                    {leg + "FLG_NR", true}, {leg + "VON"},
                                    {leg + "NACH"}};
      if (flight_groups_by_operator) {
        k.insert(k.end(), {{"VER_CODE"}, {"VER_BCH_NR"}, {"NAME"}});
      } else {
        k.insert(k.end(), {{"AGT_CODE"}, {"BCH_NR"}, {"NAME"}});
      }
      return k;
    }
    case 'A': return {{"AGT_CODE"}, {"BCH_NR"}, {"NAME"}};
    case 'H': return {{"HTL_CODE"}, {"BCH_NR"}};
    default: break;
  }
  // Ungrouped lists always sort by the booking remark first. A sort order outside 1 to 7 leaves
  // BCH_BEM as the only key.
  std::vector<db::SortKey> k = {{"BCH_BEM"}};
  switch (order) {
    case 1: k.insert(k.end(), {{"AGT_CODE"}, {"BCH_NR"}, {"NAME"}}); break;
    case 2: k.insert(k.end(), {{"AGT_CODE"}, {date}}); break;
    case 3: k.insert(k.end(), {{"NAME"}, {date}}); break;
    case 4: k.insert(k.end(), {{"NAME"}, {"BCH_NR"}}); break;
    case 5: k.insert(k.end(), {{date}, {"NAME"}, {"BCH_NR"}, {"AGT_CODE"}}); break;
    case 6: k.insert(k.end(), {{"VER_CODE"}, {"VER_BCH_NR"}}); break;
    case 7: k.insert(k.end(), {{"VER_CODE"}, {date}}); break;
    default: break;
  }
  return k;
}

}  // namespace pelora::documents::lists

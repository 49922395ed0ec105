#pragma once
// Private to documents: the filter forms' variables of the passenger-list
// printout and the rules that turn them into filter texts and sort keys.
// A filter names the form variables (X_...); what the user typed is read
// through them when the filter is evaluated and never becomes expression
// text itself.

#include <string>
#include <vector>

#include "core/form_vars.h"
#include "platform/db/table_ops.h"
#include "platform/text/date.h"

namespace pelora::documents::lists {

// Filter form A (outbound and return lists).
struct FilterA {
  text::Date X_DAT_VON, X_DAT_BIS;
  std::string X_FLG_CODE = std::string(3, ' '), X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' '), X_NACH = std::string(3, ' '), X_VIA = std::string(3, ' ');
  std::string X_AGT_CODE = std::string(3, ' '), X_VER_CODE = std::string(3, ' ');
  std::string X_TIX_ART = std::string(6, ' '), X_PTA = " ";
  std::string X_VBN = " ", X_NOTIZ = " ", X_OPEN = std::string(4, ' '), X_FLG_ART = "  ";
  std::string X_BCH_ART = " ", X_TRANSFER = " ", X_BEZ_VER = " ", X_BEZ_KND = " ";
  std::string X_TIX_EINT = " ", X_HTL_CODE = std::string(8, ' '), X_REQ = "  ";
  void describe(core::VarList& v);
};

// Filter form B (booking and flight dates).
struct FilterB {
  text::Date X_BCH_VON, X_BCH_BIS, X_DAT_VON, X_DAT_BIS;
  std::string X_AGT_CODE = std::string(3, ' '), X_VER_CODE = std::string(3, ' ');
  void describe(core::VarList& v);
};

// The hotel list's filter.
struct FilterH {
  std::string X_HTL_CODE = std::string(8, ' '), X_HOTEL = std::string(30, ' ');
  text::Date X_DAT_VON, X_DAT_BIS;
  std::string X_TRANSFER = " ";
  void describe(core::VarList& v);
};

// The status part: the passenger list without the lines marked for the
// purge, the cancellation list only those.
std::string status_part(char pl_st);

// Filter texts over the form's variables, the status part last. `type` 1:
// the outbound leg, 2: the return leg; `return_before_outbound` is the "J"
// to the return-date question of type 2 with "RT".
std::string filter_a(int type, const FilterA& x, bool return_before_outbound, char pl_st);
std::string filter_b(const FilterB& x, char pl_st);
std::string filter_h(const FilterH& x, char pl_st);

// The sort keys of TMPB_<n>: grouping 'F', 'A', 'H', or ' ' with sort order
// 1-7 of the menu. The departure date and the flight of the lists that are
// not by a leg (types 3 to 5) are the outbound leg's.
std::vector<db::SortKey> sort_keys(int type, char grouping, int order, bool flight_groups_by_operator);

}  // namespace pelora::documents::lists

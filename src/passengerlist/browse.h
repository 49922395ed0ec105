#pragma once
// The passenger-list browse: the working year's lines in one of the three
// column layouts, optionally narrowed by the filter form, re-sortable by
// the seven indexes (F10). Keys of the line editors say that they are not
// available yet.

#include <string>
#include <string_view>

#include "core/form_vars.h"
#include "core/station.h"
#include "passengerlist/passengerlist.h"
#include "platform/text/date.h"

namespace pelora::passengerlist {

// The filter form's variables, under the names the filter text uses. Texts
// are blank-padded to their form width, as the form edits them.
struct FilterVars {
  std::string F_VER_CODE = std::string(3, ' ');
  std::string F_BEZ_VER = " ";
  std::string F_AGT_CODE = std::string(3, ' ');
  std::string F_BEZ_KND = " ";
  std::string F_DI_VER = " ";
  std::string F_BCH_ART = " ";
  std::string F_TIX_CODE = std::string(3, ' ');
  std::string F_PTA = " ";
  text::Date F_OPTION;
  std::string F_REQUEST = "  ";
  std::string F_OPEN_H = " ";
  std::string F_OPEN_R = " ";
  text::Date F_B_DAT_V, F_B_DAT_B;
  text::Date F_H_ABFLGDAT;
  std::string F_H_FLG_CODE = std::string(3, ' ');
  std::string F_H_FLG_NR = std::string(4, ' ');
  std::string F_H_VON = std::string(3, ' ');
  std::string F_H_NACH = std::string(3, ' ');
  text::Date F_R_ABFLGDAT;
  std::string F_R_FLG_CODE = std::string(3, ' ');
  std::string F_R_FLG_NR = std::string(4, ' ');
  std::string F_R_VON = std::string(3, ' ');
  std::string F_R_NACH = std::string(3, ' ');
  text::Date F_H_DAT_V, F_H_DAT_B, F_R_DAT_V, F_R_DAT_B;
  double F_KND_NR = 0;
  std::string F_BCH_BEM = std::string(12, ' ');
  std::string F_BEMERKUNG = " ";

  void describe(core::VarList& v);
};

// The filter text of the form: one term per filled field, naming the
// variable (never the typed value), joined by " .and.", always ending with
// the term that hides lines marked for the purge.
std::string filter_text(const FilterVars& f);

// The option date that stands for "any option date" (11.11.11).
text::Date any_option_date();


}  // namespace pelora::passengerlist

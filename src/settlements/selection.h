#pragma once
// The state of one settlement selection screen and the filter it puts on
// the passenger list. The filter is expression text over the line's fields
// and the form variables by name, never over the typed values, so that
// nothing a user types can change what the filter does; it selects the same
// lines again whenever it is compiled while the variables keep their values
// (the collectors put it back after their scans).

#include <string>

#include "core/form_vars.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// The selection screen's modes (the shared menu variable X_MENU).
enum class Mode { NewSettlement = 1, OldSettlement = 2 };

// The form variables of a selection screen, under the names the filter
// text uses. Texts are blank-padded to their form width, as the form edits
// them.
struct SelectionVars {
  std::string X_AGT_CODE = std::string(3, ' ');
  std::string X_BEZ_KND = " ";
  std::string X_ABR_A_MARK = std::string(5, ' ');
  std::string X_ABR_V_MARK = std::string(5, ' ');
  std::string X_VER_CODE = std::string(3, ' ');
  std::string X_BEZ_VER = " ";
  std::string X_BCH_ART = " ";
  text::Date X_DAT_VON, X_DAT_BIS;
  std::string X_DI_AGT = " ";  // the direct-collection answer of the agency side
  std::string X_DI_VER = " ";  // ... of the operator side
  std::string X_BCH_BEM = std::string(12, ' ');
  std::string X_VERBCHNR = " ";
  std::string X_H_FLG_CODE = std::string(3, ' ');
  std::string X_H_FLG_NR = std::string(4, ' ');
  std::string X_H_VON = std::string(3, ' ');
  std::string X_H_NACH = std::string(3, ' ');
  std::string X_TIX_EINT = " ";
  std::string X_PRS_EINT = " ";
  std::string X_TIX_ART = "  ";
  // The screen's settlement numbers (0 until a payment numbered one).
  double X_ABR_A_NR = 0, X_ABR_V_NR = 0;
  // The current run mark (Tab).
  std::string X_MARK;
  // The filter in force, for the collectors to put back.
  std::string X_FILTER;

  // Presets of a new selection screen: the side's own paid flag "-".
  static SelectionVars preset(Side side);

  // Every variable by the name the form and the filter use.
  void describe(core::VarList& v);
};

// Company settings the filter form reads.
struct SelectionSettings {
  bool booking_number_field = false;  // OK field: "operator booking number filter" or "own-agency accounting"
  bool price_filter_excludes_ticket_types = false;
};

// The filter of a new settlement: one condition per filled form field,
// then always an empty status and the direct-collection condition, joined
// by ".and.".
std::string new_settlement_filter(Side side, const SelectionVars& x, const SelectionSettings& s);

// The filter of an old settlement: its number, and its party when the
// settlement was found.
std::string old_settlement_filter(Side side, bool found);

// The full ticket type a TIX-ART answer selects ("F" -> "FREE", "FA" ->
// "FREEA", "FV" -> "FREEV"); "" for a blank or unknown answer.
std::string ticket_type_of(std::string_view answer);

}  // namespace pelora::settlements

#pragma once
// Footnotes and the invoice texts (EXTRAS > "Fussnoten"): the editor
// FUSSNOTE of the footnote table, and the one record of RECH_FN with the
// travel conditions (RECH_FN) and the bank lines (BANK_FN). The picker FN
// and the reading of a chosen footnote are the core's (core/core.h,
// core/footnotes.h), since every document printout calls them.

#include <string_view>

#include "core/footnotes.h"
#include "core/station.h"
#include "core/texts.h"

namespace pelora::office {

namespace footnote_text {
inline constexpr core::Text3 kSaved{"Gespeichert ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kDeleted{"Geloescht ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kConfirm{"Bestaetigung (J/N):"};
inline constexpr std::string_view kListHelp = "[\x18]:Rueckwaerts [\x19]:Vorwaerts  [Enter]:OK  [Esc]:Ende";
// The picker's texts.
using core::footnote_text::kPickerHelp;
using core::footnote_text::kTitle;
}  // namespace footnote_text

// The footnote editor: " Listen   ", " Aendern  ", " Eingeben ", " Loeschen ".
void FUSSNOTE(core::Station& st);
// The travel conditions (DE_Z1-DE_Z8) and the bank lines (Z1-Z3) of the one
// record of RECH_FN. The lines are stored also when the form is left with
// Esc, and "Gespeichert !" is shown when the record lock was granted.
void RECH_FN(core::Station& st);
void BANK_FN(core::Station& st);

}  // namespace pelora::office

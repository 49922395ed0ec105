#pragma once
// Footnotes and the invoice texts (EXTRAS > "Fussnoten"): the footnote
// table FUSSNOTE (blocks of eight lines chosen while a document prints and
// printed at its foot) with its editor FUSSNOTE, and the one record of
// RECH_FN with the travel conditions (RECH_FN) and the bank lines
// (BANK_FN). The picker FN and the reading of a chosen footnote are in
// core/core.h, since every document printout calls them.
//
// The footnote table has a work area of its own. A document that prints
// city names from the airport table and then its footnote needs both open
// at once, so they cannot share one.

#include "core/areas.h"
#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

inline constexpr int kFootnoteLines = 8;
// Both invoice-text editors use the table's own area.
inline constexpr core::Area kInvoiceTextArea = area::kInvoiceTexts;

namespace footnote_text {
inline constexpr Text3 kSaved{"Gespeichert ! Bitte eine Taste druecken !"};
inline constexpr Text3 kDeleted{"Geloescht ! Bitte eine Taste druecken !"};
inline constexpr Text3 kConfirm{"Bestaetigung (J/N):"};
inline constexpr Text3 kTitle{"Fussnote", "Voetnoot"};
inline constexpr Text3 kPickerHelp{"[\x18\x19]:Suchen [Strg+Enter]:Aendern [F6]:Eingeben [Enter]:OK/Ende",
                                   "[\x18\x19]:Zoeken [Ctrl+Enter]:Veranderen [F6]:Invoeren [Enter]:OK"};
inline constexpr std::string_view kListHelp = "[\x18]:Rueckwaerts [\x19]:Vorwaerts  [Enter]:OK  [Esc]:Ende";
}  // namespace footnote_text

// The footnote editor: " Listen   ", " Aendern  ", " Eingeben ", " Loeschen ".
void FUSSNOTE(Station& st);
// The travel conditions (DE_Z1-DE_Z8) and the bank lines (Z1-Z3) of the one
// record of RECH_FN. The lines are stored also when the form is left with
// Esc, and "Gespeichert !" is shown when the record lock was granted.
void RECH_FN(Station& st);
void BANK_FN(Station& st);

}  // namespace pelora::core

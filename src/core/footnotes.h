#pragma once
// The footnote table FUSSNOTE: blocks of eight lines chosen while a document
// prints (the picker FN, core/core.h) and printed at its foot
// (footnote_lines). Here are the pieces the picker shares with the footnote
// editor of the office features (office/footnotes.h): reading, showing,
// entering and changing one footnote.
//
// The footnote table has a work area of its own. A document that prints
// city names from the airport table and then its footnote needs both open
// at once, so they cannot share one.

#include "core/areas.h"
#include <array>
#include <cstdint>
#include <string>

#include "core/station.h"
#include "core/texts.h"
#include "platform/db/scoped_lock.h"

namespace pelora::core {

inline constexpr int kFootnoteLines = 8;
// The invoice texts RECH_FN have their own area, used by their editors and
// by the printouts that read them.
inline constexpr core::Area kInvoiceTextArea = area::kInvoiceTexts;

// The lines Z1-Z8 of one footnote.
using FootnoteLines = std::array<std::string, kFootnoteLines>;

// Tries for a record lock: another station holds one only while it edits
// the same footnote, so the wait is short and then the change is dropped.
db::WaitPolicy footnote_lock_wait();

// The footnote table in its area (kFootnoteArea): the open one when it is
// there already. Null after the message when it cannot be opened.
db::WorkArea* open_footnotes(Station& st);

// The lines of the current record of `a`, as stored.
FootnoteLines read_footnote(db::WorkArea& a);
// The lines at rows top.., column col, `width` characters each.
void show_footnote(Station& st, const FootnoteLines& l, int top, int col, int width);
// Eight new lines edited at (top, col), `width` characters each, `shown` of
// them on the screen; a record is appended only when one of them is filled.
// The new record stays current.
void enter_footnote(Station& st, db::WorkArea& a, int top, int col, int width, int shown);
// Footnote `rec` edited in place under its record lock.
void change_footnote(Station& st, db::WorkArea& a, std::uint32_t rec, int top, int col, int width, int shown);

namespace footnote_text {
inline constexpr Text3 kTitle{"Fussnote", "Voetnoot"};
inline constexpr Text3 kPickerHelp{"[\x18\x19]:Suchen [Strg+Enter]:Aendern [F6]:Eingeben [Enter]:OK/Ende",
                                   "[\x18\x19]:Zoeken [Ctrl+Enter]:Veranderen [F6]:Invoeren [Enter]:OK"};
}  // namespace footnote_text

}  // namespace pelora::core

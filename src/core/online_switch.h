#pragma once
// "Buchung [ONLINE]": points the program tree to the same tree on another
// computer's drive for the rest of the run, or back to the local tree. The
// program, data, text, work, utilities, exchange, e-mail, fax, archive and
// backup directories move; the PDF directory and the per-user file names
// built at login stay on the local tree.

#include <optional>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

// The dialog of the booking menu item: the notice, the two questions, the
// switch. An answer "A" with a drive letter the path mapping does not know
// (or whose tree has no data directory) shows a message and changes nothing.
void online_switch(Station& st);

// Points the ten directories to "<drive>:\PELORA\..." (a letter A-Z) or,
// with nullopt, back to the local tree, and makes the data directory the
// table search path again. Returns false (nothing changed) when the drive
// cannot be reached through the path mapping.
bool set_online_directories(Station& st, std::optional<char> drive);

namespace online_text {
inline constexpr Text3 kNotInstalled{
    "ONLINE Buchungsmodul nicht installiert ! Bitte eine Taste druecken !"};
inline constexpr Text3 kQuestion{"ONLINE Verbindung (A)ktivieren / (D)eaktivieren ?"};
inline constexpr Text3 kDriveQuestion{"Laufwerksbezeichnung fuer Ferncomputer ?"};
// The drive letter and ":" go between the two parts.
inline constexpr Text3 kUnreachableBefore{"Laufwerk ", "Station "};
inline constexpr Text3 kUnreachableAfter{" nicht erreichbar ! Bitte eine Taste druecken !",
                                         " niet bereikbaar ! Een toets indrukken !"};
}  // namespace online_text

}  // namespace pelora::core

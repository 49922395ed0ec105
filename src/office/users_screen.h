#pragma once
// User administration: BC is the menu of EXTRAS > "Benutzer": new user,
// change of a user's code, deletion, the permission grid and the change of
// the supervisor code.
//
// Codes are kept only as salted hashes (BC_HASH, SVC_HASH), so a code is
// never stored, shown or compared in the clear; an entry finds its user by
// the code's look-up tag (core/users.h). No two users hold the same code: a
// new user and a code change are refused a code another user holds, checked
// and written under the user table's file lock. Deleted users keep their record
// number (the record is marked and its code cleared), because per-user work
// files are named after it; the pack is left to the reorganisation.

#include <string_view>

#include "core/areas.h"
#include "core/station.h"
#include "core/users.h"

namespace pelora::office {

// The user administration menu. Opens EINSTELL shared in area::kUsers and
// closes all tables on return.
void BC(core::Station& st);

// The work area BC opens EINSTELL in.
inline constexpr core::Area kUserArea = core::area::kUsers;

namespace users_text {
inline constexpr std::string_view kMenu[5] = {"Neu", "Aendern", "Loeschen", "Berechtigung",
                                              "Supervisorcode"};
inline constexpr std::string_view kName = "BENUTZER-NAME :";
inline constexpr std::string_view kCode = "BENUTZER-CODE :";
inline constexpr std::string_view kChangeName = "      BENUTZER-NAME :";
inline constexpr std::string_view kOldCode = "Alter BENUTZER-CODE :";
inline constexpr std::string_view kNewCode = "Neuer BENUTZER-CODE :";
inline constexpr std::string_view kOldSupervisor = "Alter SUPERVISOR-CODE :";
inline constexpr std::string_view kNewSupervisor = "Neuer SUPERVISOR-CODE :";
inline constexpr std::string_view kRepeatSupervisor = "Wiederholung          :";
inline constexpr std::string_view kSaved = "Benutzerdaten gespeichert !";
inline constexpr std::string_view kNotSaved = "Benutzerdaten nicht gespeichert !";
inline constexpr std::string_view kNotFound = "Nicht gefunden ! Bitte eine Taste druecken !";
inline constexpr std::string_view kDeleted = "Benutzerdaten geloescht ! Bitte eine taste druecken !";
inline constexpr std::string_view kNotDeleted =
    "Benutzerdaten nicht geloescht ! Bitte eine Taste druecken !";
inline constexpr std::string_view kConfirmDelete = "Benutzer wirklich loeschen (J/N) ?";
inline constexpr std::string_view kDuplicateCode =
    "Code bereits vergeben ! Benutzerdaten nicht gespeichert !";
inline constexpr std::string_view kSupervisorWrong = "Supervisorcode falsch !";
inline constexpr std::string_view kSupervisorChanged = "Supervisorcode geaendert !";
inline constexpr std::string_view kSupervisorNotChanged = "Supervisorcode nicht geaendert !";
inline constexpr std::string_view kSupervisorRepeatDiffers =
    "Wiederholung verschieden ! Supervisorcode nicht geaendert !";
inline constexpr std::string_view kGridUser = "BENUTZER : ";
inline constexpr std::string_view kGridLegend = "( T:Ja   F:Nein )";
// The arrows are code page 850 0x18 and 0x19.
inline constexpr std::string_view kGridHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [Enter]:OK  [Esc]:Ende";
inline constexpr std::string_view kGridHeader =
    "FUNKTION                        |BER.| FUNKTION                      |BER.|";
// The notes on the codes under the menu; the last two lines only when some
// users are still found without a tag (the count goes in front), or when
// the key file cannot be read.
inline constexpr std::string_view kCodeNotes[] = {
    "Jeder Benutzer braucht einen eigenen Code: ein Code, den schon ein anderer",
    "Benutzer hat, wird abgelehnt.",
    "",
    "Die Anmeldung findet den Benutzer mit der Schluesseldatei PELORA.KEY im",
    "Programmverzeichnis: bei jeder Datensicherung mitsichern.",
};
inline constexpr std::string_view kUntagged[2] = {
    " Benutzer noch nicht wieder angemeldet: ihre naechste Anmeldung dauert",
    "einmal laenger, eine falsche Code-Eingabe bis dahin auch.",
};
inline constexpr std::string_view kKeyUnreadable[2] = {
    "PELORA.KEY nicht lesbar: jede Anmeldung prueft die Codes aller Benutzer",
    "nacheinander und dauert laenger (Rechte der Datei pruefen).",
};
inline constexpr std::string_view kAllFlagsQuestion =
    "Supervisor-Rechte mit 'T' markiert !  Bestaetigung (J/N) ?";
// The prompt and the message of the supervisor code, shared with SV_CODE.
using core::users_text::kCodeInvalid;
using core::users_text::kSupervisorPrompt;
}  // namespace users_text

}  // namespace pelora::office

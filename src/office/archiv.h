#pragma once
// The "Archiv" screen (EXTRAS, with the supervisor right): backup of the
// data files into the backup directory, their restore after the restore
// code, and the archive of a past year's files and their way back. The
// copying itself, with its locks, checks and journal, is office/backup.h.

#include <span>
#include <string_view>

#include "core/station.h"

namespace pelora::office {

// Whether the typed keys are the restore code in force.
bool restore_code_matches(const core::Station& st, std::span<const int> keys);

// What the screen offers: all four items, or (at a login that found the
// passenger list missing or damaged) only the restore of the backup, so
// that a broken data directory is never backed up over a sound backup.
enum class ArchivItems { All, RestoreOnly };

// The screen; all tables closed before it returns. "Fertig !" ends only an
// action that did all it was asked to; a refused or partial one ends on
// its refusal.
void ARCHIV(core::Station& st, ArchivItems items = ArchivItems::All);

namespace archiv_text {
inline constexpr std::string_view kNoListing = "DATEN.DBF wurde nicht gefunden !  Bitte eine Taste druecken !";
inline constexpr std::string_view kBackup = "Dateien sichern";
inline constexpr std::string_view kRestore = "Gesicherte Dateien zurueckholen";
inline constexpr std::string_view kArchive = "Dateien archivieren";
inline constexpr std::string_view kArchiveRestore = "Archiv-Dateien zurueckholen";
inline constexpr std::string_view kHeadData = "[Dateien im aktuellen Verzeichnis]";
inline constexpr std::string_view kHeadBackup = "[Dateien im Sicherheits-Verzeichnis]";
inline constexpr std::string_view kHeadArchive = "[Dateien im Archiv-Verzeichnis]";
inline constexpr std::string_view kEmptyDir = "Verzeichnis leer ! Bitte eine Taste druecken !";
inline constexpr std::string_view kYear = "Jahr ? :";
inline constexpr std::string_view kEmptyList = "Liste leer ! Bitte eine Taste druecken !";
inline constexpr std::string_view kKeys = "[Enter]:Ausfuehren    [Esc]:Abbruch";
inline constexpr std::string_view kColumns = "DATEINAME       GROESSE     DATUM   ZEIT";
inline constexpr std::string_view kBackupWarn = "Die alten gesicherten Dateien werden ueberschrieben !";
inline constexpr std::string_view kBackupAsk = "Dateien sichern (Auf der Festplatte)! Bestaetigung (J/N):";
inline constexpr std::string_view kRestoreWarn = "Die aktuellen Dateien werden ueberschrieben !";
inline constexpr std::string_view kCodeAsk = "Supervisor-Code eingeben :";
inline constexpr std::string_view kCodeInvalid = "Code ungueltig ! Bitte eine Taste druecken !";
inline constexpr std::string_view kRestoreAsk =
    "Gesicherte Dateien zurueckholen (Von der Festplatte)! Bestaetigung (J/N):";
inline constexpr std::string_view kArchiveAsk = "Dateien archivieren (Auf der Festplatte)! Bestaetigung (J/N):";
inline constexpr std::string_view kArchiveRestoreAsk =
    "Archivierte Dateien zurueckholen (Von der Festplatte)! Bestaetigung (J/N):";
inline constexpr std::string_view kWait = "Bitte warten !";
inline constexpr std::string_view kDone = "Fertig ! Bitte eine Taste druecken !";
inline constexpr std::string_view kBackupFailed =
    "Einige Dateien koennen nicht gesichert werden !  Bitte eine Taste druecken !";
inline constexpr std::string_view kRestoreFailed =
    "Einige Dateien koennen nicht zurueckgeholt werden! Bitte eine Taste druecken !";
inline constexpr std::string_view kArchiveFailed =
    "Einige Dateien koennen nicht archiviert werden! Bitte eine Taste druecken !";
// Why nothing was done: the file or year is put after the first part.
inline constexpr std::string_view kWhyInUse = " ist an einer anderen Station geoeffnet !";
inline constexpr std::string_view kWhyLocked = " ist gesperrt, eine andere Station schreibt !";
inline constexpr std::string_view kWhyCopy = ": Kopie fehlerhaft, nichts ersetzt !";
inline constexpr std::string_view kWhyNoBackup = "Keine vollstaendige Datensicherung vorhanden !";
inline constexpr std::string_view kWhyOtherYear = "Die Datensicherung ist vom Jahr ";
inline constexpr std::string_view kWhyChanged = " wurde nach der Sicherung veraendert !";
inline constexpr std::string_view kWhyLoggedIn = "Andere Stationen sind angemeldet ! Bitte abmelden lassen.";
inline constexpr std::string_view kKept = "Vorhanden, nicht ueberschrieben: ";
}  // namespace archiv_text

}  // namespace pelora::office

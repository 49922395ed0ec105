#pragma once
// The settings menu of EXTRAS > "Einstellung" (also reached from the
// outdated-year question at login): the working year and the year
// rollover, the colour scheme, the printer settings with the printer-code
// editor, the company constants, the warning tone and the mail settings.
//
// Settings are fields of the user table EINSTELL. The user's own (colours,
// tone, printer, rows, paths) are written into the user's record under its
// record lock; the company-wide ones (working year, constants, mail) into
// every record under one file lock, or, when the lock is refused, into
// none. A refused lock is said; nothing is stored then.

#include <string_view>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::office {

// The settings menu. Closes all tables on entry and on return.
void EINSTELL(core::Station& st);

// The main frame with the main bar and the EXTRAS items as a still picture
// (around the settings menu, and after the colour scheme changed).
void BILD(core::Station& st);

// Edits the printer record area::kPrinters (DRUCKER) stands on. The name can be
// changed only by the user with the printer-name right.
void PRT_CODE(core::Station& st);

// The settings menu as the year question at login runs it: the frame
// redrawn, then the menu.
void settings_from_login(core::Station& st);

namespace settings_text {
inline constexpr std::string_view kMenu[6] = {"Passagierliste", "Bildschirmfarben", "Drucker",
                                              "Konstante",      "Warnton",          "E-Mail-Einstell."};
inline constexpr std::string_view kPrinterMenu[7] = {"Druckerliste", "Papierfuehrung", "Zeilen",
                                                     "Drucker-Codes", "Druckerport",   "DOSPRN-Pfad",
                                                     "FAX-Pfad"};
inline constexpr std::string_view kNoAccess = "Kein Zugang ! Bitte eine Taste druecken !";
// The file name is put between the two parts.
inline constexpr std::string_view kYearMissingBefore = "PASSAGIERLISTE <";
inline constexpr std::string_view kYearMissingAfter = "> existiert nicht ! Bitte eine Taste druecken !";
inline constexpr std::string_view kRolloverRunning =
    "Jahreswechsel laeuft an einer anderen Station ! Bitte eine Taste druecken !";
inline constexpr std::string_view kRolloverBlockedBefore = "Datei <";
inline constexpr std::string_view kRolloverBlockedAfter = "> existiert bereits ! Neues Jahr nicht angelegt !";
inline constexpr std::string_view kRolloverFailed = "Neues Jahr nicht angelegt: ";
inline constexpr std::string_view kNotSaved = "Einstellung nicht gespeichert ! Bitte eine Taste druecken !";
inline constexpr std::string_view kNotSavedBecause = "Einstellung nicht gespeichert: ";
inline constexpr std::string_view kBadPrinterCode = "Drucker-Code ungueltig ! Bitte eine Taste druecken !";
inline constexpr std::string_view kColours = "FARBPALETTE (1,2,3,4,5):";
inline constexpr std::string_view kPaperFeed = "DRUCKER-Papier-Fuehrung -> (A)utomatisch / (M)anuell :";
inline constexpr std::string_view kRows[4] = {"ADR-ZEILE   (07-14):", "KOPF-ZEILE  (22-30):",
                                              "FUSS-ZEILE  (50-65):", "INFO-SPALTE (0-110):"};
inline constexpr std::string_view kPorts[2] = {"Standart-Druckerport LPT 1/2 :", "Ticket-Druckerport   LPT 1/2 :"};
inline constexpr std::string_view kDosprn = "DOSPRN-Pfad :";
inline constexpr std::string_view kFax = "FAX-Pfad :";
inline constexpr std::string_view kPrinterHeading = "        D R U C K E R         ";
inline constexpr std::string_view kCodeLabels[13] = {
    "DRUCKER   :", "INIT      :", "FETT-EIN  :", "FETT-AUS  :", "BREIT-EIN :", "BREIT-AUS :", "SCHMAL-EIN:",
    "SCHMAL-AUS:", "NLQ-EIN   :", "NLQ-AUS   :", "KURSIV-EIN:", "KURSIV-AUS:", "Z_SATZ    :"};
inline constexpr std::string_view kConstants[4] = {"MwSt ..........:", "Steuer-Nr. ....:", "USt-ID-Nr. ....:",
                                                   "Eigene AGT-NR. :"};
inline constexpr std::string_view kTone = "Warnton (J/N) :";
inline constexpr std::string_view kMailLabels[5] = {
    "Mail-App. ...:       Mail-Server :",
    "SMTP-Port ...:       Protokol ...:         SPA (J/N) :",
    "Benutzername :                                    PW :",
    "From/Sender .:",
    "BCC .........:",
};
inline constexpr core::Text3 kBar{"KONTAKTE KONTINGENTE PREISE BUCHUNG PASLIST BCHHALT. EXTRAS ENDE * ",
                            "CONTACT. ALLOT PRIJS TICKET BOEKING PASLST BOEKHOUD. EXTRA EINDE * "};
inline constexpr core::Text3 kExtras{"Text  Fussnoten  Benutzer  Einstellung  Reorg.  Loeschliste  Archiv",
                               "Tekst  Voetnoot  Gebruiker  Instelling  Reorg.  Storno-lst  Archief"};
}  // namespace settings_text

}  // namespace pelora::office

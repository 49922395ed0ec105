#pragma once
// The cash-book screens' own texts.

#include "core/texts.h"

namespace pelora::cashbooks::book_text {

using core::Text3;

// A name that is not a cash book's (typed for a free book, or passed by a
// caller) and a table of that name that has not the structure of a book:
// neither is ever opened as a book.
inline constexpr Text3 kNotABookName{"Ungueltiger Kassenname ! Bitte eine Taste druecken !"};
inline constexpr Text3 kNotABookTable{"Datei ist keine Kasse ! Bitte eine Taste druecken !"};

// Accounting menu.
inline constexpr Text3 kOnlyBrokerOperator{
    "Funktionsmodul nur in Vermittler/Veranstalter-Version verfuegbar!"};
inline constexpr Text3 kBoxQuestion{"Kasse 1-5:  "};
inline constexpr Text3 kMonthQuestion{"Monat:"};
inline constexpr Text3 kYearQuestion{"Jahr :"};
inline constexpr Text3 kFreeBookQuestion{"Kasse:"};
inline constexpr Text3 kRefreshQuestion{"Kasse aktualisieren (J/N) ?:"};

// Chart of accounts.
inline constexpr Text3 kChartTitle{"KONTEN"};
inline constexpr Text3 kChartKeys{
    "[Enter]:Aendern [F6]:Eingeben [F9]:Drucken [F10]:Reindex [Esc]:Ende"};
inline constexpr Text3 kDeleted{"Geloescht ! Bitte eine Taste druecken !"};
inline constexpr Text3 kDeleteQuestion{"Konto loeschen (J/N) ?"};
// A code typed above the last account of the chart is kept.
inline constexpr Text3 kNoSuchAccount{"Konto nicht im Kontenplan ! Bitte eine Taste druecken !"};

// What a refusal for a book or row another station holds left undone,
// under the table's name.
inline constexpr Text3 kRowNotSaved{"Buchung nicht gespeichert !"};
inline constexpr Text3 kRowNotDeleted{"Buchung nicht geloescht !"};
inline constexpr Text3 kRowOnlyMarked{"Buchung nur zum Loeschen markiert !"};

// Information boxes.
inline constexpr Text3 kNoInfo{"Keine Info gefunden !"};

// Payment-type menu, detail panel, kind of entry, transfer target, totals.
inline constexpr Text3 kPaymentTypeTitle{" ZAHLUNGSART  "};
inline constexpr Text3 kEntryKindTitle{" ZAHLUNGSVORGANG "};
inline constexpr Text3 kTransferTitle{"     UEBERTRAG      "};

}  // namespace pelora::cashbooks::book_text

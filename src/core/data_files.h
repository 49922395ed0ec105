#pragma once
// Data-file preparation: tables made as structure copies of a shipped
// template (the cash books of KX), and the building of missing index files
// and standard cash books after every login and year switch.
//
// A structure copy never replaces a file: it is written under a marked
// temporary name of its own (sys/temp_files.h: what a stopped station left
// is removed by the next start) and takes the table's name only while that
// name is still free, so a book another station created a moment earlier
// (and may already have written rows into) is kept as it is.

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/station.h"

namespace pelora::core {

// The lock file of a year rollover in the data directory (office
// year_rollover.h). The same lock guards the folder kMissingTablesFolder in
// which a missing table of the working year is made again.
inline constexpr std::string_view kRolloverLockFile = "JAHRWECHSEL.LCK";
inline constexpr std::string_view kMissingTablesFolder = "FEHLT.NEU";

// Makes the fixed table `table` of the catalogue (a table of the data
// directory) empty when its file is missing: offices set up before a table
// joined the catalogue get it at its first use. Written under a marked name
// of this writer and renamed without replacing, so a table another station
// made meanwhile (and may already write) is kept. True when the table is
// there now.
bool make_missing_table(Station& st, std::string_view table);

// Makes the fixed table `table` of the catalogue anew, empty, in place of
// its file: for a table that only keeps what can be made again (a cache)
// and that cannot be read as a table any more. True when that is done.
bool make_table_anew(Station& st, std::string_view table);

enum class TemplateCopy {
  Created,     // the table exists now, made by this call
  Existed,     // a file of that name was there already (or appeared meanwhile)
  NoTemplate,  // the template could not be opened; nothing was made
  Failed,      // the copy could not be written; nothing was made
};

// Makes `file` ("BAR_2026" or "BAR_2026.DBF", a plain name in the data
// directory) an empty table with the structure of the catalogue template
// `template_table` ("KX"), which is opened shared in its fixed work area
// for the copy and closed again. Shows nothing; on Failed, `why` (when
// given) receives the system's reason, which names the file.
TemplateCopy copy_template(Station& st, std::string_view template_table, std::string_view file,
                           std::string* why = nullptr);

// Builds each index of catalogue table `table` (files named with `args`)
// whose file is missing, one at a time in the catalogue's order, on an
// exclusive open of the table; the index takes its name only when complete,
// so no other station ever opens half of it. False after the open-error
// message when the table cannot be opened exclusively (the remaining
// indexes are not built); true also when nothing was missing.
bool build_missing_indexes(Station& st, std::string_view table, const NameArgs& args);

// The working year's purged-bookings list and insurance table, which the
// rollover makes empty, are made again empty (with their indexes) when
// their file is missing, each with the message "Datei <file> fehlte, leer
// angelegt !" and a line in the program's log. Run by PLRDAT_P first.
void make_missing_year_tables(Station& st);
inline constexpr Text3 kMadeEmpty{" fehlte, leer angelegt !", " ontbrak, leeg aangemaakt !",
                                  " eksikti, bos olarak olusturuldu !"};

// Builds every missing index of the working year's tables (passenger list,
// purged list, invoices, settlements, insurances), one index file at a
// time on an exclusive open, with its message on row 23. Stops after the
// open-error message at the first table it cannot open. Makes the missing
// empty tables first (make_missing_year_tables).
void PLRDAT_P(Station& st);
// Builds the missing index groups of the master, flight-inventory, hotel and
// accounts tables (a table with two indexes gets both when either is
// missing), then creates the working year's missing standard cash books
// BANK, BAR_, S_U_ and FPOS from KX with their date index.
void PLRDAT_X(Station& st);
// Both, in that order: the hook run after login and after a year switch.
void prepare_data_files(Station& st);

}  // namespace pelora::core

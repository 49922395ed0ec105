#pragma once
// The field lists of every table structure of the catalogue, in the order
// the installation creates the tables. They are part of the catalogue
// (catalogue.cpp takes its structures from here) and live in a header only
// so that the typed field constants (core/fields.h) can be made from them
// and checked against them while compiling.

#include "core/catalogue.h"

namespace pelora::core {

// ---------------------------------------------------------------------------
// Company table "PLR.DBF": one record, read by FIRMA and the letterhead.
// Texts are read trimmed; a flag is on when its field holds "T"; T22 and T24
// hold one digit. The widths are ours: 60 holds the longest line the
// letterhead prints (a 10-character label and an address in T11) with room
// to spare; the variant needs 2 ("V1").
inline constexpr FieldDef kPlrFields[] = {
    {"T02", 'C', 60, 0},  // company name
    {"T03", 'C', 60, 0},  // letterhead line under the name
    {"T04", 'C', 60, 0},  // street
    {"T05", 'C', 60, 0},  // postcode
    {"T06", 'C', 60, 0},  // town
    {"T07", 'C', 60, 0},  // phone: 5-character label, number
    {"T08", 'C', 60, 0},  // letterhead line
    {"T09", 'C', 60, 0},  // fax: 5-character label, number
    {"T10", 'C', 60, 0},  // letterhead line
    {"T11", 'C', 60, 0},  // "Internet: " and the address
    {"T12", 'C', 60, 0},  // "E-Mail: " and the address
    {"T13", 'C', 2, 0},   // business variant "A", "V1", "V2", "V3"
    {"T16", 'C', 1, 0},   // "T": booking entry captures the customer address
    {"T21", 'C', 1, 0},   // "T": prices and settlement totals in whole units
    {"T22", 'C', 1, 0},   // fax mode digit 0, 1, 2
    {"T24", 'C', 1, 0},   // sort digit: 2 = agency and operator lists by name
};

// Installation-specific company settings "PLR_OPT.DBF": one record per
// setting that differs from its default, the setting's name in NAME and its
// value as text in WERT (see core/company_settings.h). A table of its own,
// so that a new setting needs no new field in the company record and tables
// written elsewhere keep their layout. NAME 60 holds the longest setting
// name with room; WERT 200 holds a print command with full paths.
inline constexpr FieldDef kPlrOptFields[] = {
    {"NAME", 'C', 60, 0},
    {"WERT", 'C', 200, 0},
};

// ---------------------------------------------------------------------------
// Users `EINSTELL`: one record per user; the company-wide values repeat in
// every record. Widths the user table leaves open:
//   STEUER_NR, UST_ID_NR C 18   as the agency's tax number (AGT.STEUER_NR)
//   PRT N 3                     record number of a printer, up to 999 printers
//   DOSPRN, FAX_PFAD C 32       the entry field's room in its settings box
//   MAILAPP C 4                 "PQX", "CLM1" .. "CLM4"
//   M_SRV C 32, M_PORT C 5, M_PROT C 8, M_USER C 35
//                               the room of each field on the mail form
//   M_PASS C 120                the protected form (sealed and text-encoded)
//                               is much longer than the clear password
//   M_FROM, M_BCC C 40          the e-mail width of the whole system
// BC_HASH and SVC_HASH are ours: codes stored as key plus offset can be read
// back by anyone with the file, so the login keeps salted slow hashes there
// (about 100 characters) and leaves BC and SVC to tables written elsewhere.
inline constexpr FieldDef kEinstellFields[] = {
    {"BENUTZER", 'C', 18, 0}, {"BC", 'C', 8, 0},          {"SV", 'L', 1, 0},
    {"SVC", 'C', 8, 0},       {"JAHR", 'C', 4, 0},        {"FARBEN", 'N', 1, 0},
    {"ADR_Z", 'N', 2, 0},     {"KOPF_Z", 'N', 2, 0},      {"FUSS_Z", 'N', 2, 0},
    {"INFO_S", 'N', 3, 0},    {"MWST", 'N', 5, 2},        {"STEUER_NR", 'C', 18, 0},
    {"UST_ID_NR", 'C', 18, 0}, {"AGT_NR", 'C', 3, 0},     {"TON", 'L', 1, 0},
    {"PRT", 'N', 3, 0},       {"PRT_PF", 'C', 1, 0},      {"DP_STD", 'N', 1, 0},
    {"DP_TIX", 'N', 1, 0},    {"DOSPRN", 'C', 32, 0},     {"FAX_PFAD", 'C', 32, 0},
    {"MAILAPP", 'C', 4, 0},   {"M_SRV", 'C', 32, 0},      {"M_PORT", 'C', 5, 0},
    {"M_PROT", 'C', 8, 0},    {"M_USER", 'C', 35, 0},     {"M_PASS", 'C', 120, 0},
    {"M_AUTH", 'C', 1, 0},    {"M_FROM", 'C', 40, 0},     {"M_BCC", 'C', 40, 0},
    // permission flags
    {"B1", 'L', 1, 0},   {"B2", 'L', 1, 0},   {"B3", 'L', 1, 0},   {"B4", 'L', 1, 0},
    {"B5", 'L', 1, 0},   {"B6", 'L', 1, 0},   {"B7", 'L', 1, 0},   {"B8", 'L', 1, 0},
    {"B9", 'L', 1, 0},   {"B10", 'L', 1, 0},  {"B11", 'L', 1, 0},  {"B12", 'L', 1, 0},
    {"B13", 'L', 1, 0},  {"B14", 'L', 1, 0},  {"B15", 'L', 1, 0},  {"B16", 'L', 1, 0},
    {"B17", 'L', 1, 0},  {"B18", 'L', 1, 0},  {"B19", 'L', 1, 0},  {"B20", 'L', 1, 0},
    {"BC_HASH", 'C', 120, 0}, {"SVC_HASH", 'C', 120, 0},
};

// ---------------------------------------------------------------------------
// Look-up tags of the user codes `BC_TAG` (core/users.h): one row per
// user code the login has met, so that the login finds the one record whose
// hash it checks. CODE_HASH is the keyed hash of the code's keys, PRUEF_HASH
// the keyed hash of the stored BC_HASH it was made for (a row whose
// PRUEF_HASH no user record has any more is free for reuse). Both are
// 16 bytes in hexadecimal. A table of its own, so that the user table keeps
// its layout in every office, however old.
inline constexpr FieldDef kBcTagFields[] = {
    {"CODE_HASH", 'C', 32, 0},
    {"PRUEF_HASH", 'C', 32, 0},
};

// ---------------------------------------------------------------------------
// Printers `DRUCKER`: one record per printer type. The name is 30 wide, as
// the printer list's heading; each code is an expression text, 60 wide, the
// room of its field on the printer-code form.
inline constexpr FieldDef kDruckerFields[] = {
    {"DRUCKER", 'C', 30, 0},    {"INIT", 'C', 60, 0},       {"FETT_EIN", 'C', 60, 0},
    {"FETT_AUS", 'C', 60, 0},   {"BREIT_EIN", 'C', 60, 0},  {"BREIT_AUS", 'C', 60, 0},
    {"SCHMAL_EIN", 'C', 60, 0}, {"SCHMAL_AUS", 'C', 60, 0}, {"NLQ_EIN", 'C', 60, 0},
    {"NLQ_AUS", 'C', 60, 0},    {"KURSIV_EIN", 'C', 60, 0}, {"KURSIV_AUS", 'C', 60, 0},
    {"Z_SATZ", 'C', 60, 0},
};

// ---------------------------------------------------------------------------
// Free texts `TXT`: one record per text file of the text directory; kept in
// name order by its "Reorg." item, no index.
inline constexpr FieldDef kTxtFields[] = {
    {"TXT_NAME", 'C', 8, 0},
    {"TXT_INFO", 'C', 20, 0},
};

// Footnotes `FUSSNOTE`: eight lines, edited 74 wide.
inline constexpr FieldDef kFussnoteFields[] = {
    {"Z1", 'C', 74, 0}, {"Z2", 'C', 74, 0}, {"Z3", 'C', 74, 0}, {"Z4", 'C', 74, 0},
    {"Z5", 'C', 74, 0}, {"Z6", 'C', 74, 0}, {"Z7", 'C', 74, 0}, {"Z8", 'C', 74, 0},
};

// Invoice texts `RECH_FN`: one record, travel conditions and bank lines. The
// editor shows 74 characters and scrolls, and the invoices print these lines
// condensed, so they are 100 wide.
inline constexpr FieldDef kRechFnFields[] = {
    {"DE_Z1", 'C', 100, 0}, {"DE_Z2", 'C', 100, 0}, {"DE_Z3", 'C', 100, 0},
    {"DE_Z4", 'C', 100, 0}, {"DE_Z5", 'C', 100, 0}, {"DE_Z6", 'C', 100, 0},
    {"DE_Z7", 'C', 100, 0}, {"DE_Z8", 'C', 100, 0}, {"Z1", 'C', 100, 0},
    {"Z2", 'C', 100, 0},    {"Z3", 'C', 100, 0},
};

// Directory listing `DATEN` (scratch). Every file the system makes has a
// name of at most 8 + 1 + 3 characters, so D_NAME is 12; a listing that meets
// a longer name must leave it out rather than cut it. The size takes ten
// digits, the time "hh:mm:ss".
inline constexpr FieldDef kDatenFields[] = {
    {"D_NAME", 'C', 12, 0},
    {"D_SIZE", 'N', 10, 0},
    {"D_DATE", 'D', 8, 0},
    {"D_TIME", 'C', 8, 0},
};

// Duplicates found by the reorganisation `D_N_T` (scratch); the widths are
// those of the passenger-line fields they copy.
inline constexpr FieldDef kDntFields[] = {
    {"E_TIX_NR", 'C', 18, 0}, {"SEX", 'C', 3, 0},      {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},  {"BCH_NR_1", 'N', 7, 0}, {"BCH_NR_2", 'N', 7, 0},
    {"BEARBEITER", 'C', 18, 0},
};

// ---------------------------------------------------------------------------
// Chart of accounts `BH_CODES`.
inline constexpr FieldDef kBhCodesFields[] = {
    {"CODE", 'C', 8, 0},
    {"ART", 'C', 60, 0},
};

// Cash-book row: the template `KX` that every book is a structure copy of.
// Widths the template leaves open:
//   CODE C 8                    codes taken from the chart have up to 8
//   MWST_1 N 10,2               the contained VAT of an amount of N 10,2
//   BEARBEITER C 18             the user name's width
//   AGT_PROV .. VER_MWST N 11,2 commission sums; the report work tables show
//                               them with eight integer digits
// The last eleven fields are filled only by the report work tables (cost
// report, open items per party); books never use them. Their amounts are
// shown with eight integer digits, hence N 11,2; the limits are the master
// tables' N 9,2.
inline constexpr FieldDef kKxFields[] = {
    {"DATUM", 'D', 8, 0},       {"CODE", 'C', 8, 0},        {"ART", 'C', 60, 0},
    {"ABR_A_NR", 'N', 6, 0},    {"ABR_A_DAT", 'D', 8, 0},   {"ABR_V_NR", 'N', 6, 0},
    {"ABR_V_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},   {"ZAHL_DAT", 'D', 8, 0},
    {"BETRAG", 'N', 10, 2},     {"EINNAHME", 'N', 10, 2},   {"AUSGABE", 'N', 10, 2},
    {"GUTSCHRIFT", 'N', 10, 2}, {"NOTIZ", 'C', 40, 0},      {"BELEG_NR", 'C', 12, 0},
    {"SCHECK_NR", 'C', 12, 0},  {"BANK", 'C', 40, 0},       {"BLZ", 'C', 12, 0},
    {"KONTO_NR", 'C', 12, 0},   {"KREDIT_K", 'C', 12, 0},   {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},   {"BANK_K", 'C', 12, 0},     {"BANK_KNR", 'C', 16, 0},
    {"BANK_KG", 'C', 5, 0},     {"MWST_S", 'N', 5, 2},      {"MWST_1", 'N', 10, 2},
    {"BEZ", 'C', 1, 0},         {"BEMERKUNG", 'C', 40, 0},  {"BEARBEITER", 'C', 18, 0},
    {"AGT_CODE", 'C', 3, 0},    {"AGT_PROV", 'N', 11, 2},   {"AGT_MWST", 'N', 11, 2},
    {"VER_CODE", 'C', 3, 0},    {"VER_PROV", 'N', 11, 2},   {"VER_MWST", 'N', 11, 2},
    {"BCH_NR", 'N', 7, 0},      {"RECH_NR", 'N', 7, 0},     {"WAEHRUNG", 'C', 3, 0},
    {"DI_VER", 'C', 1, 0},      {"DI_AGT", 'C', 1, 0},      {"DI_KND", 'C', 1, 0},
    // report work tables only
    {"AGENTUR", 'C', 24, 0},    {"VERANST", 'C', 24, 0},    {"AGT_MW", 'C', 1, 0},
    {"VER_MW", 'C', 1, 0},      {"AGT_LIM", 'N', 9, 2},     {"VER_LIM", 'N', 9, 2},
    {"AGT_OP", 'N', 11, 2},     {"VER_OP", 'N', 11, 2},     {"AGT_KASSE", 'N', 11, 2},
    {"VER_KASSE", 'N', 11, 2},  {"RABATT", 'N', 11, 2},
};

// Accounting export work tables `BH_EXP` and `BH_EXPO` (scratch). BH_EXP takes
// the seven row fields the export line is made of. EXP is 160 wide: the
// longest line those fields make is 124 characters (date 8, receipt 12, text
// 60, three amounts of up to 10, account 8, six ";"), so no line is cut.
inline constexpr FieldDef kBhExpFields[] = {
    {"DATUM", 'D', 8, 0},      {"BELEG_NR", 'C', 12, 0}, {"ART", 'C', 60, 0},
    {"AUSGABE", 'N', 10, 2},   {"EINNAHME", 'N', 10, 2}, {"BETRAG", 'N', 10, 2},
    {"CODE", 'C', 8, 0},       {"EXP", 'C', 160, 0},
};
inline constexpr FieldDef kBhExpoFields[] = {
    {"EXP", 'C', 160, 0},
};

// ---------------------------------------------------------------------------
// Master tables. The contact fields share their widths across the family.

// Tour operators `VER`. VER_T_PR is set to 0 on insert and read by nobody;
// N 5,2 like the commission rates beside it.
inline constexpr FieldDef kVerFields[] = {
    {"VER_CODE", 'C', 3, 0},   {"VERANST", 'C', 24, 0},   {"AGT_CODE_1", 'C', 8, 0},
    {"AGT_CODE_2", 'C', 8, 0}, {"ANREDE", 'C', 24, 0},    {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},   {"PLZ", 'C', 8, 0},
    {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},      {"TELEFON", 'C', 24, 0},
    {"TELEFON_2", 'C', 24, 0}, {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"VER_PROV", 'N', 5, 2},   {"VER_MW", 'C', 1, 0},
    {"VER_BEM", 'C', 1, 0},    {"VER_LIM", 'N', 9, 2},    {"BANK", 'C', 40, 0},
    {"KONTO_NR", 'C', 12, 0},  {"BLZ", 'C', 12, 0},       {"VER_T_PR", 'N', 5, 2},
};

// Agencies `AGT`. INTERNET (at least 29) is 40, the e-mail width; AGT_T_PR
// as VER_T_PR.
inline constexpr FieldDef kAgtFields[] = {
    {"AGT_CODE", 'C', 3, 0},   {"AGENTUR", 'C', 24, 0},   {"ANREDE", 'C', 24, 0},
    {"NAME", 'C', 24, 0},      {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},   {"TELEFON_2", 'C', 24, 0}, {"TELEFAX", 'C', 24, 0},
    {"TELEFON_3", 'C', 24, 0}, {"INTERNET", 'C', 40, 0},  {"EMAIL", 'C', 40, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"AGT_PROV", 'N', 5, 2},   {"AGT_MW", 'C', 1, 0},
    {"AGT_BEM", 'C', 1, 0},    {"AGT_LIM", 'N', 9, 2},    {"BANK", 'C', 40, 0},
    {"KONTO_NR", 'C', 12, 0},  {"BLZ", 'C', 12, 0},       {"FINANZAMT", 'C', 18, 0},
    {"STEUER_NR", 'C', 18, 0}, {"AGT_T_PR", 'N', 5, 2},
};

// Incoming agencies `AGT_I`. AGT_I_PROV is a commission rate: N 5,2 like
// the other rates.
inline constexpr FieldDef kAgtIFields[] = {
    {"AGT_I_CODE", 'C', 3, 0}, {"AGENTUR_I", 'C', 24, 0}, {"ANREDE", 'C', 24, 0},
    {"NAME", 'C', 24, 0},      {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},   {"TELEFON_2", 'C', 24, 0}, {"TELEFAX", 'C', 24, 0},
    {"EMAIL", 'C', 40, 0},     {"BEMERKUNG", 'C', 40, 0}, {"AGT_I_PROV", 'N', 5, 2},
};

// Hotels `HTL`.
inline constexpr FieldDef kHtlFields[] = {
    {"HTL_CODE", 'C', 8, 0},   {"HOTEL", 'C', 30, 0},     {"HTL_KAT", 'C', 8, 0},
    {"ANREDE", 'C', 24, 0},    {"NAME", 'C', 24, 0},      {"VORNAME", 'C', 24, 0},
    {"STRASSE", 'C', 40, 0},   {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},
    {"LAND", 'C', 24, 0},      {"TELEFON", 'C', 24, 0},   {"TELEFAX", 'C', 24, 0},
    {"EMAIL", 'C', 40, 0},     {"FLG_ZIEL", 'C', 3, 0},   {"BEMERKUNG", 'C', 40, 0},
    {"AGT_I_CODE", 'C', 3, 0}, {"AGENTUR_I", 'C', 24, 0},
};

// Customers `KND`. The second (billing) address repeats the main fields with
// an "R" in front; RGEB_DAT is a date like GEB_DAT.
inline constexpr FieldDef kKndFields[] = {
    {"KND_NR", 'N', 8, 0},      {"GEB_DAT", 'D', 8, 0},     {"ANREDE", 'C', 24, 0},
    {"NAME", 'C', 24, 0},       {"VORNAME", 'C', 24, 0},    {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},         {"ORT", 'C', 40, 0},        {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},    {"TELEFON_2", 'C', 24, 0},  {"TELEFAX", 'C', 24, 0},
    {"MOBIL", 'C', 24, 0},      {"EMAIL", 'C', 40, 0},      {"BANK", 'C', 40, 0},
    {"IBAN", 'C', 27, 0},       {"MILES", 'C', 17, 0},      {"BEMERKUNG", 'C', 40, 0},
    {"RANREDE", 'C', 24, 0},    {"RNAME", 'C', 24, 0},      {"RVORNAME", 'C', 24, 0},
    {"RSTRASSE", 'C', 40, 0},   {"RPLZ", 'C', 8, 0},        {"RORT", 'C', 40, 0},
    {"RLAND", 'C', 24, 0},      {"RTELEFON", 'C', 24, 0},   {"RTELEFON_2", 'C', 24, 0},
    {"RTELEFAX", 'C', 24, 0},   {"RMOBIL", 'C', 24, 0},     {"REMAIL", 'C', 40, 0},
    {"RGEB_DAT", 'D', 8, 0},    {"RBEMERKUNG", 'C', 40, 0},
};

// Private addresses `ADR`.
inline constexpr FieldDef kAdrFields[] = {
    {"KAT", 'C', 12, 0},       {"ANREDE", 'C', 24, 0},    {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},   {"PLZ", 'C', 8, 0},
    {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},      {"TELEFON", 'C', 24, 0},
    {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},     {"BEMERKUNG", 'C', 40, 0},
};

// Airlines `FLGGES`.
inline constexpr FieldDef kFlggesFields[] = {
    {"FLG_CODE", 'C', 3, 0},   {"FLGGES", 'C', 24, 0},    {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},   {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// Airports `FLGHAFEN`.
inline constexpr FieldDef kFlghafenFields[] = {
    {"FH_CODE", 'C', 3, 0},    {"ORT", 'C', 24, 0},       {"LAND_CODE", 'C', 3, 0},
    {"LAND", 'C', 24, 0},      {"TELEFON_1", 'C', 24, 0}, {"TELEFON_2", 'C', 24, 0},
    {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},     {"INTERNET", 'C', 24, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// ---------------------------------------------------------------------------
// Product tables.

// Fares `FLGPRS`: 63 fields, seven fare classes K1 .. K7 (K1 is the main one).
inline constexpr FieldDef kFlgprsFields[] = {
    {"VER_CODE", 'C', 3, 0},
    {"VON", 'C', 3, 0},
    {"NACH", 'C', 3, 0},
    {"G_DAT_V", 'D', 8, 0},
    {"G_DAT_B", 'D', 8, 0},
    {"K1_ERW_RT", 'N', 6, 2},
    {"K2_ERW_RT", 'N', 6, 2},
    {"K3_ERW_RT", 'N', 6, 2},
    {"K4_ERW_RT", 'N', 6, 2},
    {"K5_ERW_RT", 'N', 6, 2},
    {"K6_ERW_RT", 'N', 6, 2},
    {"K7_ERW_RT", 'N', 6, 2},
    {"K1_ERW_OW", 'N', 6, 2},
    {"K2_ERW_OW", 'N', 6, 2},
    {"K3_ERW_OW", 'N', 6, 2},
    {"K4_ERW_OW", 'N', 6, 2},
    {"K5_ERW_OW", 'N', 6, 2},
    {"K6_ERW_OW", 'N', 6, 2},
    {"K7_ERW_OW", 'N', 6, 2},
    {"K1_CHD_RT", 'N', 6, 2},
    {"K2_CHD_RT", 'N', 6, 2},
    {"K3_CHD_RT", 'N', 6, 2},
    {"K4_CHD_RT", 'N', 6, 2},
    {"K5_CHD_RT", 'N', 6, 2},
    {"K6_CHD_RT", 'N', 6, 2},
    {"K7_CHD_RT", 'N', 6, 2},
    {"K1_CHD_OW", 'N', 6, 2},
    {"K2_CHD_OW", 'N', 6, 2},
    {"K3_CHD_OW", 'N', 6, 2},
    {"K4_CHD_OW", 'N', 6, 2},
    {"K5_CHD_OW", 'N', 6, 2},
    {"K6_CHD_OW", 'N', 6, 2},
    {"K7_CHD_OW", 'N', 6, 2},
    {"K1_INF_RT", 'N', 6, 2},
    {"K2_INF_RT", 'N', 6, 2},
    {"K3_INF_RT", 'N', 6, 2},
    {"K4_INF_RT", 'N', 6, 2},
    {"K5_INF_RT", 'N', 6, 2},
    {"K6_INF_RT", 'N', 6, 2},
    {"K7_INF_RT", 'N', 6, 2},
    {"K1_INF_OW", 'N', 6, 2},
    {"K2_INF_OW", 'N', 6, 2},
    {"K3_INF_OW", 'N', 6, 2},
    {"K4_INF_OW", 'N', 6, 2},
    {"K5_INF_OW", 'N', 6, 2},
    {"K6_INF_OW", 'N', 6, 2},
    {"K7_INF_OW", 'N', 6, 2},
    {"K1_FB", 'C', 14, 0},
    {"K2_FB", 'C', 14, 0},
    {"K3_FB", 'C', 14, 0},
    {"K4_FB", 'C', 14, 0},
    {"K5_FB", 'C', 14, 0},
    {"K6_FB", 'C', 14, 0},
    {"K7_FB", 'C', 14, 0},
    {"K1_DSG", 'C', 8, 0},
    {"K2_DSG", 'C', 8, 0},
    {"K3_DSG", 'C', 8, 0},
    {"K4_DSG", 'C', 8, 0},
    {"K5_DSG", 'C', 8, 0},
    {"K6_DSG", 'C', 8, 0},
    {"K7_DSG", 'C', 8, 0},
    {"WAEHRUNG", 'C', 3, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// Airport taxes `FLGTAX`. The taxes are typed "999.99" but printed
// "9999.99"; N 7,2 holds both, like the surcharges.
inline constexpr FieldDef kFlgtaxFields[] = {
    {"VER_CODE", 'C', 3, 0}, {"VON", 'C', 3, 0},      {"NACH", 'C', 3, 0},
    {"G_DAT_V", 'D', 8, 0},  {"G_DAT_B", 'D', 8, 0},  {"TAX_1", 'N', 7, 2},
    {"TAX_2", 'N', 7, 2},    {"TAX_3", 'N', 7, 2},    {"WAEHRUNG", 'C', 3, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// Surcharges `FLGZUS`.
inline constexpr FieldDef kFlgzusFields[] = {
    {"VER_CODE", 'C', 3, 0},   {"VON", 'C', 3, 0},        {"NACH", 'C', 3, 0},
    {"G_DAT_V", 'D', 8, 0},    {"G_DAT_B", 'D', 8, 0},    {"ZUSCHLAG_1", 'N', 7, 2},
    {"ZUSCHLAG_2", 'N', 7, 2}, {"ZUSCHLAG_3", 'N', 7, 2}, {"SG_OW", 'N', 7, 2},
    {"SG_RT", 'N', 7, 2},      {"WAEHRUNG", 'C', 3, 0},   {"BEMERKUNG", 'C', 40, 0},
};

// Flight series `FLGKONTG`: no index; the series editor keeps it sorted.
// KONT_R is kept by no operation for series; N 4 like KONT_G.
inline constexpr FieldDef kFlgkontgFields[] = {
    {"MARK", 'C', 1, 0},     {"FLG_CODE", 'C', 3, 0}, {"FLG_NR", 'C', 4, 0},
    {"VON", 'C', 3, 0},      {"NACH", 'C', 3, 0},     {"VIA", 'C', 3, 0},
    {"FLG_TAG", 'C', 2, 0},  {"ABFLUG", 'N', 5, 2},   {"ANKUNFT", 'N', 5, 2},
    {"G_DAT_V", 'D', 8, 0},  {"G_DAT_B", 'D', 8, 0},  {"KONT_G", 'N', 4, 0},
    {"KONT_R", 'N', 4, 0},   {"KLASSE", 'C', 1, 0},   {"BEMERKUNG", 'C', 8, 0},
};

// Dated flights `FLGKONT`.
inline constexpr FieldDef kFlgkontFields[] = {
    {"FLG_CODE", 'C', 3, 0}, {"FLG_NR", 'C', 4, 0},   {"VON", 'C', 3, 0},
    {"NACH", 'C', 3, 0},     {"VIA", 'C', 3, 0},      {"G_DAT", 'D', 8, 0},
    {"FLG_TAG", 'C', 2, 0},  {"ABFLUG", 'N', 5, 2},   {"ANKUNFT", 'N', 5, 2},
    {"KONT_G", 'N', 4, 0},   {"KONT_R", 'N', 4, 0},   {"KLASSE", 'C', 1, 0},
    {"BEMERKUNG", 'C', 8, 0}, {"FLG_BEM", 'C', 1, 0},
};

// Agency allotments `FLGKONTA`.
inline constexpr FieldDef kFlgkontaFields[] = {
    {"AGT_CODE", 'C', 3, 0}, {"AGENTUR", 'C', 24, 0}, {"FLG_CODE", 'C', 3, 0},
    {"FLG_NR", 'C', 4, 0},   {"VON", 'C', 3, 0},      {"NACH", 'C', 3, 0},
    {"VIA", 'C', 3, 0},      {"G_DAT", 'D', 8, 0},    {"FLG_TAG", 'C', 2, 0},
    {"ABFLUG", 'N', 5, 2},   {"ANKUNFT", 'N', 5, 2},  {"KONT_G", 'N', 4, 0},
    {"KONT_R", 'N', 4, 0},   {"KLASSE", 'C', 1, 0},   {"BEMERKUNG", 'C', 8, 0},
    {"FLG_BEM", 'C', 1, 0},
};

// Hotel price sheets `HTL_KP`: 229 fields, nine common ones and 22 for each
// of the seasons "S", "A" .. "I" (in that order: the season of a date is the
// first whose period holds it). The sheet carries no incoming agency: booking
// entry takes it from the hotel record of the chosen code.
inline constexpr FieldDef kHtlKpFields[] = {
    {"HTL_CODE", 'C', 8, 0},
    {"HOTEL", 'C', 30, 0},
    {"HTL_KAT", 'C', 8, 0},
    {"FLG_ZIEL", 'C', 3, 0},
    {"VERPF", 'C', 2, 0},
    {"ZIM_ART", 'C', 3, 0},
    {"BEL", 'N', 2, 0},
    {"K_ER", 'N', 2, 0},
    {"OPTION", 'N', 2, 0},
    // season S
    {"S_KONT_G", 'N', 3, 0},
    {"S_KONT_R", 'N', 3, 0},
    {"S_3T", 'N', 7, 2},
    {"S_4T", 'N', 7, 2},
    {"S_VT", 'N', 7, 2},
    {"S_EZ_T", 'N', 7, 2},
    {"S_ZB_T", 'N', 7, 2},
    {"S_K_FP_T", 'N', 7, 2},
    {"S_1W", 'N', 7, 2},
    {"S_2W", 'N', 7, 2},
    {"S_VW", 'N', 7, 2},
    {"S_EZ_W", 'N', 7, 2},
    {"S_ZB_W", 'N', 7, 2},
    {"S_K_FP_W", 'N', 7, 2},
    {"S_1_V", 'D', 8, 0},
    {"S_1_B", 'D', 8, 0},
    {"S_2_V", 'D', 8, 0},
    {"S_2_B", 'D', 8, 0},
    {"S_3_V", 'D', 8, 0},
    {"S_3_B", 'D', 8, 0},
    {"S_4_V", 'D', 8, 0},
    {"S_4_B", 'D', 8, 0},
    // season A
    {"A_KONT_G", 'N', 3, 0},
    {"A_KONT_R", 'N', 3, 0},
    {"A_3T", 'N', 7, 2},
    {"A_4T", 'N', 7, 2},
    {"A_VT", 'N', 7, 2},
    {"A_EZ_T", 'N', 7, 2},
    {"A_ZB_T", 'N', 7, 2},
    {"A_K_FP_T", 'N', 7, 2},
    {"A_1W", 'N', 7, 2},
    {"A_2W", 'N', 7, 2},
    {"A_VW", 'N', 7, 2},
    {"A_EZ_W", 'N', 7, 2},
    {"A_ZB_W", 'N', 7, 2},
    {"A_K_FP_W", 'N', 7, 2},
    {"A_1_V", 'D', 8, 0},
    {"A_1_B", 'D', 8, 0},
    {"A_2_V", 'D', 8, 0},
    {"A_2_B", 'D', 8, 0},
    {"A_3_V", 'D', 8, 0},
    {"A_3_B", 'D', 8, 0},
    {"A_4_V", 'D', 8, 0},
    {"A_4_B", 'D', 8, 0},
    // season B
    {"B_KONT_G", 'N', 3, 0},
    {"B_KONT_R", 'N', 3, 0},
    {"B_3T", 'N', 7, 2},
    {"B_4T", 'N', 7, 2},
    {"B_VT", 'N', 7, 2},
    {"B_EZ_T", 'N', 7, 2},
    {"B_ZB_T", 'N', 7, 2},
    {"B_K_FP_T", 'N', 7, 2},
    {"B_1W", 'N', 7, 2},
    {"B_2W", 'N', 7, 2},
    {"B_VW", 'N', 7, 2},
    {"B_EZ_W", 'N', 7, 2},
    {"B_ZB_W", 'N', 7, 2},
    {"B_K_FP_W", 'N', 7, 2},
    {"B_1_V", 'D', 8, 0},
    {"B_1_B", 'D', 8, 0},
    {"B_2_V", 'D', 8, 0},
    {"B_2_B", 'D', 8, 0},
    {"B_3_V", 'D', 8, 0},
    {"B_3_B", 'D', 8, 0},
    {"B_4_V", 'D', 8, 0},
    {"B_4_B", 'D', 8, 0},
    // season C
    {"C_KONT_G", 'N', 3, 0},
    {"C_KONT_R", 'N', 3, 0},
    {"C_3T", 'N', 7, 2},
    {"C_4T", 'N', 7, 2},
    {"C_VT", 'N', 7, 2},
    {"C_EZ_T", 'N', 7, 2},
    {"C_ZB_T", 'N', 7, 2},
    {"C_K_FP_T", 'N', 7, 2},
    {"C_1W", 'N', 7, 2},
    {"C_2W", 'N', 7, 2},
    {"C_VW", 'N', 7, 2},
    {"C_EZ_W", 'N', 7, 2},
    {"C_ZB_W", 'N', 7, 2},
    {"C_K_FP_W", 'N', 7, 2},
    {"C_1_V", 'D', 8, 0},
    {"C_1_B", 'D', 8, 0},
    {"C_2_V", 'D', 8, 0},
    {"C_2_B", 'D', 8, 0},
    {"C_3_V", 'D', 8, 0},
    {"C_3_B", 'D', 8, 0},
    {"C_4_V", 'D', 8, 0},
    {"C_4_B", 'D', 8, 0},
    // season D
    {"D_KONT_G", 'N', 3, 0},
    {"D_KONT_R", 'N', 3, 0},
    {"D_3T", 'N', 7, 2},
    {"D_4T", 'N', 7, 2},
    {"D_VT", 'N', 7, 2},
    {"D_EZ_T", 'N', 7, 2},
    {"D_ZB_T", 'N', 7, 2},
    {"D_K_FP_T", 'N', 7, 2},
    {"D_1W", 'N', 7, 2},
    {"D_2W", 'N', 7, 2},
    {"D_VW", 'N', 7, 2},
    {"D_EZ_W", 'N', 7, 2},
    {"D_ZB_W", 'N', 7, 2},
    {"D_K_FP_W", 'N', 7, 2},
    {"D_1_V", 'D', 8, 0},
    {"D_1_B", 'D', 8, 0},
    {"D_2_V", 'D', 8, 0},
    {"D_2_B", 'D', 8, 0},
    {"D_3_V", 'D', 8, 0},
    {"D_3_B", 'D', 8, 0},
    {"D_4_V", 'D', 8, 0},
    {"D_4_B", 'D', 8, 0},
    // season E
    {"E_KONT_G", 'N', 3, 0},
    {"E_KONT_R", 'N', 3, 0},
    {"E_3T", 'N', 7, 2},
    {"E_4T", 'N', 7, 2},
    {"E_VT", 'N', 7, 2},
    {"E_EZ_T", 'N', 7, 2},
    {"E_ZB_T", 'N', 7, 2},
    {"E_K_FP_T", 'N', 7, 2},
    {"E_1W", 'N', 7, 2},
    {"E_2W", 'N', 7, 2},
    {"E_VW", 'N', 7, 2},
    {"E_EZ_W", 'N', 7, 2},
    {"E_ZB_W", 'N', 7, 2},
    {"E_K_FP_W", 'N', 7, 2},
    {"E_1_V", 'D', 8, 0},
    {"E_1_B", 'D', 8, 0},
    {"E_2_V", 'D', 8, 0},
    {"E_2_B", 'D', 8, 0},
    {"E_3_V", 'D', 8, 0},
    {"E_3_B", 'D', 8, 0},
    {"E_4_V", 'D', 8, 0},
    {"E_4_B", 'D', 8, 0},
    // season F
    {"F_KONT_G", 'N', 3, 0},
    {"F_KONT_R", 'N', 3, 0},
    {"F_3T", 'N', 7, 2},
    {"F_4T", 'N', 7, 2},
    {"F_VT", 'N', 7, 2},
    {"F_EZ_T", 'N', 7, 2},
    {"F_ZB_T", 'N', 7, 2},
    {"F_K_FP_T", 'N', 7, 2},
    {"F_1W", 'N', 7, 2},
    {"F_2W", 'N', 7, 2},
    {"F_VW", 'N', 7, 2},
    {"F_EZ_W", 'N', 7, 2},
    {"F_ZB_W", 'N', 7, 2},
    {"F_K_FP_W", 'N', 7, 2},
    {"F_1_V", 'D', 8, 0},
    {"F_1_B", 'D', 8, 0},
    {"F_2_V", 'D', 8, 0},
    {"F_2_B", 'D', 8, 0},
    {"F_3_V", 'D', 8, 0},
    {"F_3_B", 'D', 8, 0},
    {"F_4_V", 'D', 8, 0},
    {"F_4_B", 'D', 8, 0},
    // season G
    {"G_KONT_G", 'N', 3, 0},
    {"G_KONT_R", 'N', 3, 0},
    {"G_3T", 'N', 7, 2},
    {"G_4T", 'N', 7, 2},
    {"G_VT", 'N', 7, 2},
    {"G_EZ_T", 'N', 7, 2},
    {"G_ZB_T", 'N', 7, 2},
    {"G_K_FP_T", 'N', 7, 2},
    {"G_1W", 'N', 7, 2},
    {"G_2W", 'N', 7, 2},
    {"G_VW", 'N', 7, 2},
    {"G_EZ_W", 'N', 7, 2},
    {"G_ZB_W", 'N', 7, 2},
    {"G_K_FP_W", 'N', 7, 2},
    {"G_1_V", 'D', 8, 0},
    {"G_1_B", 'D', 8, 0},
    {"G_2_V", 'D', 8, 0},
    {"G_2_B", 'D', 8, 0},
    {"G_3_V", 'D', 8, 0},
    {"G_3_B", 'D', 8, 0},
    {"G_4_V", 'D', 8, 0},
    {"G_4_B", 'D', 8, 0},
    // season H
    {"H_KONT_G", 'N', 3, 0},
    {"H_KONT_R", 'N', 3, 0},
    {"H_3T", 'N', 7, 2},
    {"H_4T", 'N', 7, 2},
    {"H_VT", 'N', 7, 2},
    {"H_EZ_T", 'N', 7, 2},
    {"H_ZB_T", 'N', 7, 2},
    {"H_K_FP_T", 'N', 7, 2},
    {"H_1W", 'N', 7, 2},
    {"H_2W", 'N', 7, 2},
    {"H_VW", 'N', 7, 2},
    {"H_EZ_W", 'N', 7, 2},
    {"H_ZB_W", 'N', 7, 2},
    {"H_K_FP_W", 'N', 7, 2},
    {"H_1_V", 'D', 8, 0},
    {"H_1_B", 'D', 8, 0},
    {"H_2_V", 'D', 8, 0},
    {"H_2_B", 'D', 8, 0},
    {"H_3_V", 'D', 8, 0},
    {"H_3_B", 'D', 8, 0},
    {"H_4_V", 'D', 8, 0},
    {"H_4_B", 'D', 8, 0},
    // season I
    {"I_KONT_G", 'N', 3, 0},
    {"I_KONT_R", 'N', 3, 0},
    {"I_3T", 'N', 7, 2},
    {"I_4T", 'N', 7, 2},
    {"I_VT", 'N', 7, 2},
    {"I_EZ_T", 'N', 7, 2},
    {"I_ZB_T", 'N', 7, 2},
    {"I_K_FP_T", 'N', 7, 2},
    {"I_1W", 'N', 7, 2},
    {"I_2W", 'N', 7, 2},
    {"I_VW", 'N', 7, 2},
    {"I_EZ_W", 'N', 7, 2},
    {"I_ZB_W", 'N', 7, 2},
    {"I_K_FP_W", 'N', 7, 2},
    {"I_1_V", 'D', 8, 0},
    {"I_1_B", 'D', 8, 0},
    {"I_2_V", 'D', 8, 0},
    {"I_2_B", 'D', 8, 0},
    {"I_3_V", 'D', 8, 0},
    {"I_3_B", 'D', 8, 0},
    {"I_4_V", 'D', 8, 0},
    {"I_4_B", 'D', 8, 0},
};

// ---------------------------------------------------------------------------
// Passenger-list line: `PL_<year>`, `ST_<year>` and every table that is a
// copy of their structure (booking work table, packages, print and selection
// copies). 264 fields. Widths the line leaves open:
//   TIX_BEM C 12      the ticket-remark editor takes 12 characters
//   TIX_CODE C 8      the filter tests containment, so a field may carry more
//                     than one 3-character code; as wide as TIX_ART
//   AGT_I_KOST N 8,2  a hotel-side cost, like HTL_PRS and HTLEKPRS
//   VRABATT N 10,2    a discount, like RABATT
//   RCK_RNRn, PDF_RNRn N 8   numbers carried with a slot, like RCK_ANRn
//   ABR_AX_NR, ABR_VX_NR N 6 settlement numbers, like ABR_A_NR (shown "999999")
//   STORNO_NTZ C 30   edited 30 wide
//   BEMERKUNG C 8     "LOESCHEN"
inline constexpr FieldDef kPlFields[] = {
    // identity and passenger
    {"BCH_NR", 'N', 7, 0},
    {"BCH_ART", 'C', 1, 0},
    {"BCH_DAT", 'D', 8, 0},
    {"VER_BCH_NR", 'C', 12, 0},
    {"EXPEDIENT", 'C', 12, 0},
    {"KND_NR", 'N', 8, 0},
    {"SEX", 'C', 3, 0},
    {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},
    {"GEB_DAT", 'D', 8, 0},
    {"ID", 'C', 11, 0},
    {"E_TIX_NR", 'C', 18, 0},
    {"TIX_ART", 'C', 8, 0},
    {"TIX_DSG", 'C', 8, 0},
    {"TIX_BEM", 'C', 12, 0},
    {"TIX_CODE", 'C', 8, 0},
    {"OPTION", 'D', 8, 0},
    {"NOTIZ", 'C', 60, 0},
    {"BEARBEITER", 'C', 18, 0},
    {"AMS_BEM", 'C', 30, 0},
    // flight legs: prefix + suffix, twelve fields each
    // outbound
    {"H_FLG_CODE", 'C', 3, 0},
    {"H_FLG_NR", 'C', 4, 0},
    {"H_VON", 'C', 3, 0},
    {"H_NACH", 'C', 3, 0},
    {"H_VIA", 'C', 3, 0},
    {"H_ABFLGDAT", 'D', 8, 0},
    {"H_FLG_TAG", 'C', 2, 0},
    {"H_ABFLUG", 'N', 5, 2},
    {"H_ANKUNFT", 'N', 5, 2},
    {"H_BEM", 'C', 4, 0},
    {"H_FG", 'C', 2, 0},
    {"H_TIX_FB", 'C', 14, 0},
    // intermediate leg 1
    {"S_FLG_CODE", 'C', 3, 0},
    {"S_FLG_NR", 'C', 4, 0},
    {"S_VON", 'C', 3, 0},
    {"S_NACH", 'C', 3, 0},
    {"S_VIA", 'C', 3, 0},
    {"S_ABFLGDAT", 'D', 8, 0},
    {"S_FLG_TAG", 'C', 2, 0},
    {"S_ABFLUG", 'N', 5, 2},
    {"S_ANKUNFT", 'N', 5, 2},
    {"S_BEM", 'C', 4, 0},
    {"S_FG", 'C', 2, 0},
    {"S_TIX_FB", 'C', 14, 0},
    // intermediate leg 2
    {"T_FLG_CODE", 'C', 3, 0},
    {"T_FLG_NR", 'C', 4, 0},
    {"T_VON", 'C', 3, 0},
    {"T_NACH", 'C', 3, 0},
    {"T_VIA", 'C', 3, 0},
    {"T_ABFLGDAT", 'D', 8, 0},
    {"T_FLG_TAG", 'C', 2, 0},
    {"T_ABFLUG", 'N', 5, 2},
    {"T_ANKUNFT", 'N', 5, 2},
    {"T_BEM", 'C', 4, 0},
    {"T_FG", 'C', 2, 0},
    {"T_TIX_FB", 'C', 14, 0},
    // intermediate leg 3
    {"U_FLG_CODE", 'C', 3, 0},
    {"U_FLG_NR", 'C', 4, 0},
    {"U_VON", 'C', 3, 0},
    {"U_NACH", 'C', 3, 0},
    {"U_VIA", 'C', 3, 0},
    {"U_ABFLGDAT", 'D', 8, 0},
    {"U_FLG_TAG", 'C', 2, 0},
    {"U_ABFLUG", 'N', 5, 2},
    {"U_ANKUNFT", 'N', 5, 2},
    {"U_BEM", 'C', 4, 0},
    {"U_FG", 'C', 2, 0},
    {"U_TIX_FB", 'C', 14, 0},
    // intermediate leg 4
    {"V_FLG_CODE", 'C', 3, 0},
    {"V_FLG_NR", 'C', 4, 0},
    {"V_VON", 'C', 3, 0},
    {"V_NACH", 'C', 3, 0},
    {"V_VIA", 'C', 3, 0},
    {"V_ABFLGDAT", 'D', 8, 0},
    {"V_FLG_TAG", 'C', 2, 0},
    {"V_ABFLUG", 'N', 5, 2},
    {"V_ANKUNFT", 'N', 5, 2},
    {"V_BEM", 'C', 4, 0},
    {"V_FG", 'C', 2, 0},
    {"V_TIX_FB", 'C', 14, 0},
    // intermediate leg 5
    {"W_FLG_CODE", 'C', 3, 0},
    {"W_FLG_NR", 'C', 4, 0},
    {"W_VON", 'C', 3, 0},
    {"W_NACH", 'C', 3, 0},
    {"W_VIA", 'C', 3, 0},
    {"W_ABFLGDAT", 'D', 8, 0},
    {"W_FLG_TAG", 'C', 2, 0},
    {"W_ABFLUG", 'N', 5, 2},
    {"W_ANKUNFT", 'N', 5, 2},
    {"W_BEM", 'C', 4, 0},
    {"W_FG", 'C', 2, 0},
    {"W_TIX_FB", 'C', 14, 0},
    // intermediate leg 6
    {"Y_FLG_CODE", 'C', 3, 0},
    {"Y_FLG_NR", 'C', 4, 0},
    {"Y_VON", 'C', 3, 0},
    {"Y_NACH", 'C', 3, 0},
    {"Y_VIA", 'C', 3, 0},
    {"Y_ABFLGDAT", 'D', 8, 0},
    {"Y_FLG_TAG", 'C', 2, 0},
    {"Y_ABFLUG", 'N', 5, 2},
    {"Y_ANKUNFT", 'N', 5, 2},
    {"Y_BEM", 'C', 4, 0},
    {"Y_FG", 'C', 2, 0},
    {"Y_TIX_FB", 'C', 14, 0},
    // return
    {"R_FLG_CODE", 'C', 3, 0},
    {"R_FLG_NR", 'C', 4, 0},
    {"R_VON", 'C', 3, 0},
    {"R_NACH", 'C', 3, 0},
    {"R_VIA", 'C', 3, 0},
    {"R_ABFLGDAT", 'D', 8, 0},
    {"R_FLG_TAG", 'C', 2, 0},
    {"R_ABFLUG", 'N', 5, 2},
    {"R_ANKUNFT", 'N', 5, 2},
    {"R_BEM", 'C', 4, 0},
    {"R_FG", 'C', 2, 0},
    {"R_TIX_FB", 'C', 14, 0},
    // trip
    {"FLG_ART", 'C', 2, 0},
    {"PTA", 'C', 1, 0},
    // parties and commissions
    {"VER_CODE", 'C', 3, 0},
    {"VERANST", 'C', 24, 0},
    {"VER_PROV", 'N', 5, 2},
    {"VER_PROVX", 'N', 7, 2},
    {"F_P", 'C', 1, 0},
    {"VER_TP", 'C', 1, 0},
    {"VER_ZP", 'C', 1, 0},
    {"VER_MW", 'C', 1, 0},
    {"VER_MWST", 'N', 7, 2},
    {"AGT_CODE", 'C', 3, 0},
    {"AGENTUR", 'C', 24, 0},
    {"AGT_PROV", 'N', 5, 2},
    {"AGT_PROVX", 'N', 7, 2},
    {"AGT_F_P", 'C', 1, 0},
    {"AGT_TP", 'C', 1, 0},
    {"AGT_ZP", 'C', 1, 0},
    {"AGT_MW", 'C', 1, 0},
    {"AGT_MWST", 'N', 7, 2},
    {"MWST", 'N', 5, 2},
    {"AGT_I_CODE", 'C', 3, 0},
    {"AGENTUR_I", 'C', 24, 0},
    {"AGT_I_KOST", 'N', 8, 2},
    // prices and fees
    {"WAEHRUNG", 'C', 3, 0},
    {"LST_PRS", 'N', 10, 2},
    {"BRUTTO", 'N', 10, 2},
    {"NETTO", 'N', 10, 2},
    {"EK_PRS", 'N', 10, 2},
    {"RS_PRS", 'N', 10, 2},
    {"VK_PRS", 'N', 10, 2},
    {"TAX_1", 'N', 10, 2},
    {"TAX_2", 'N', 10, 2},
    {"TAX_3", 'N', 10, 2},
    {"ZUSCHLAG", 'N', 10, 2},
    {"ZUSCHLAG_2", 'N', 10, 2},
    {"ZUSCHLAG_3", 'N', 10, 2},
    {"ZUSCHLAG_4", 'N', 10, 2},
    {"ZUSCHLAG_5", 'N', 10, 2},
    {"SG_OW", 'N', 8, 2},
    {"SG_RT", 'N', 8, 2},
    {"PTA_GEB", 'N', 8, 2},
    {"TRANSFER", 'C', 1, 0},
    {"TRANS_PRS", 'N', 8, 2},
    {"RABATT", 'N', 10, 2},
    {"VRABATT", 'N', 10, 2},
    {"UMBCH_GEB", 'N', 7, 2},
    {"STORNO_GEB", 'N', 7, 2},
    {"STORNO_DAT", 'D', 8, 0},
    {"STORNO_NTZ", 'C', 30, 0},
    // insurances, refunds and price differences
    {"VERS_1", 'C', 40, 0},
    {"VERS_2", 'C', 40, 0},
    {"VERS_3", 'C', 40, 0},
    {"VERS_PRS_1", 'N', 7, 2},
    {"VERS_PRS_2", 'N', 7, 2},
    {"VERS_PRS_3", 'N', 7, 2},
    // refund slot 1
    {"RCKERST1", 'N', 7, 2},
    {"RCK_DAT1", 'D', 8, 0},
    {"RCK_NTZ1", 'C', 40, 0},
    {"RCK_ANR1", 'N', 8, 0},
    {"RCK_VNR1", 'N', 8, 0},
    {"RCK_RNR1", 'N', 8, 0},
    // refund slot 2
    {"RCKERST2", 'N', 7, 2},
    {"RCK_DAT2", 'D', 8, 0},
    {"RCK_NTZ2", 'C', 40, 0},
    {"RCK_ANR2", 'N', 8, 0},
    {"RCK_VNR2", 'N', 8, 0},
    {"RCK_RNR2", 'N', 8, 0},
    // refund slot 3
    {"RCKERST3", 'N', 7, 2},
    {"RCK_DAT3", 'D', 8, 0},
    {"RCK_NTZ3", 'C', 40, 0},
    {"RCK_ANR3", 'N', 8, 0},
    {"RCK_VNR3", 'N', 8, 0},
    {"RCK_RNR3", 'N', 8, 0},
    // price-difference slot 1
    {"PRS_DIF1", 'N', 7, 2},
    {"PDF_DAT1", 'D', 8, 0},
    {"PDF_NTZ1", 'C', 40, 0},
    {"PDF_ANR1", 'N', 8, 0},
    {"PDF_VNR1", 'N', 8, 0},
    {"PDF_RNR1", 'N', 8, 0},
    // price-difference slot 2
    {"PRS_DIF2", 'N', 7, 2},
    {"PDF_DAT2", 'D', 8, 0},
    {"PDF_NTZ2", 'C', 40, 0},
    {"PDF_ANR2", 'N', 8, 0},
    {"PDF_VNR2", 'N', 8, 0},
    {"PDF_RNR2", 'N', 8, 0},
    // price-difference slot 3
    {"PRS_DIF3", 'N', 7, 2},
    {"PDF_DAT3", 'D', 8, 0},
    {"PDF_NTZ3", 'C', 40, 0},
    {"PDF_ANR3", 'N', 8, 0},
    {"PDF_VNR3", 'N', 8, 0},
    {"PDF_RNR3", 'N', 8, 0},
    // hotel 1
    {"HTL_CODE", 'C', 8, 0},
    {"HOTEL", 'C', 30, 0},
    {"HTL_KAT", 'C', 8, 0},
    {"VERPF", 'C', 3, 0},
    {"ZIM_ART", 'C', 3, 0},
    {"ZUS_BETT", 'N', 1, 0},
    {"HTL_BEM", 'C', 60, 0},
    {"HTL_VON", 'D', 8, 0},
    {"HTL_BIS", 'D', 8, 0},
    {"HTL_ZUSX", 'C', 40, 0},
    {"HTL_ZUS1", 'N', 8, 2},
    {"HTL_PRS", 'N', 8, 2},
    {"HTLEKPRS", 'N', 8, 2},
    // hotel 2
    {"HTL_CODE_2", 'C', 8, 0},
    {"HOTEL_2", 'C', 30, 0},
    {"HTL_KAT_2", 'C', 8, 0},
    {"VERPF_2", 'C', 3, 0},
    {"ZIM_ART_2", 'C', 3, 0},
    {"ZUS_BETT_2", 'N', 1, 0},
    {"HTL_BEM_2", 'C', 60, 0},
    {"HTL_VON_2", 'D', 8, 0},
    {"HTL_BIS_2", 'D', 8, 0},
    {"HTL2_ZUSX", 'C', 40, 0},
    {"HTL2_ZUS1", 'N', 8, 2},
    {"HTL_PRS_2", 'N', 8, 2},
    {"HTLEKPRS_2", 'N', 8, 2},
    // other services
    {"MW", 'N', 1, 0},
    {"MW_DAT_V", 'D', 8, 0},
    {"MW_DAT_B", 'D', 8, 0},
    {"MW_PRS", 'N', 7, 2},
    {"BJ", 'N', 1, 0},
    {"BJ_DAT_V", 'D', 8, 0},
    {"BJ_DAT_B", 'D', 8, 0},
    {"BJ_PRS", 'N', 7, 2},
    {"TOUR_1", 'C', 40, 0},
    {"TOUR_2", 'C', 40, 0},
    {"TOUR_PRS_1", 'N', 7, 2},
    {"TOUR_PRS_2", 'N', 7, 2},
    // status, payment and settlement
    {"BEMERKUNG", 'C', 8, 0},
    {"BCH_BEM", 'C', 12, 0},
    {"BEZ_KND", 'C', 1, 0},
    {"BEZ_VER", 'C', 1, 0},
    {"BEZ_HTL", 'C', 1, 0},
    {"BEZ_AGT_I", 'C', 1, 0},
    {"DI_VER", 'C', 1, 0},
    {"DI_AGT", 'C', 1, 0},
    {"DI_KND", 'C', 1, 0},
    {"RECH_NR", 'N', 7, 0},
    {"ABR_A_NR", 'N', 6, 0},
    {"ABR_V_NR", 'N', 6, 0},
    {"ABR_AX_NR", 'N', 6, 0},
    {"ABR_VX_NR", 'N', 6, 0},
    {"ABR_A_MARK", 'C', 8, 0},
    {"ABR_V_MARK", 'C', 8, 0},
    {"BCH_MARK", 'C', 8, 0},
    {"TIX_MARK", 'C', 1, 0},
};

// Invoices `RECH<year>`: one record per booking, invoice number = booking
// number. Widths the invoice record leaves open:
//   RECH N 4          document-run counter; the list shows two digits, but every
//                     document run raises it, so a busy booking passes 99
//   MAHN N 2          dunning counter
//   ZAHL_ART_n C 15   the deposit editor shows 15 characters (typed text)
// ABR_A_NR is not in the invoice's field list, but the invoice remark's own
// description says the agency settlement sets it, and the settlement writes
// it: it is here, N 6 like every settlement number.
inline constexpr FieldDef kRechFields[] = {
    {"RECH_NR", 'N', 7, 0},     {"BCH_NR", 'N', 7, 0},      {"RECH", 'N', 4, 0},
    {"MAHN", 'N', 2, 0},        {"RECH_DAT", 'D', 8, 0},    {"BETRAG", 'N', 10, 2},
    {"ANZAHLNG_1", 'N', 9, 2},  {"ANZAHLNG_2", 'N', 9, 2},  {"ANZAHLNG_3", 'N', 9, 2},
    {"ANZAHLNG_4", 'N', 9, 2},  {"ANZAHLNG_5", 'N', 9, 2},  {"ANZAHLNG_6", 'N', 9, 2},
    {"ANZAHLNG_7", 'N', 9, 2},  {"ANZAHLNG_8", 'N', 9, 2},  {"ZAHL_DAT_1", 'D', 8, 0},
    {"ZAHL_DAT_2", 'D', 8, 0},  {"ZAHL_DAT_3", 'D', 8, 0},  {"ZAHL_DAT_4", 'D', 8, 0},
    {"ZAHL_DAT_5", 'D', 8, 0},  {"ZAHL_DAT_6", 'D', 8, 0},  {"ZAHL_DAT_7", 'D', 8, 0},
    {"ZAHL_DAT_8", 'D', 8, 0},  {"ZAHL_ART_1", 'C', 15, 0}, {"ZAHL_ART_2", 'C', 15, 0},
    {"ZAHL_ART_3", 'C', 15, 0}, {"ZAHL_ART_4", 'C', 15, 0}, {"ZAHL_ART_5", 'C', 15, 0},
    {"ZAHL_ART_6", 'C', 15, 0}, {"ZAHL_ART_7", 'C', 15, 0}, {"ZAHL_ART_8", 'C', 15, 0},
    {"ANZAHLNG_G", 'N', 10, 2}, {"RESTBETRAG", 'N', 10, 2}, {"BEMERKUNG", 'C', 40, 0},
    {"BELEG_NR", 'C', 12, 0},   {"BEARBEITER", 'C', 18, 0}, {"WAEHRUNG", 'C', 3, 0},
    {"ABR_A_NR", 'N', 6, 0},
};

// Settlement rows. Agency `ABRA<year>` and operator `ABRV<year>` differ only
// in the number and party fields. The insurance settlements `ABRS<year>` are
// created and seeded by the year rollover but no screen writes them; they
// take the operator form with ABR_S_NR, an insurer being settled like an
// operator.
inline constexpr FieldDef kAbraFields[] = {
    {"ABR_A_NR", 'N', 6, 0},   {"AGT_CODE", 'C', 3, 0},   {"BETRAG", 'N', 10, 2},
    {"EINNAHME", 'N', 10, 2},  {"AUSGABE", 'N', 10, 2},   {"GUTSCHRIFT", 'N', 10, 2},
    {"DATUM", 'D', 8, 0},      {"ZAHL_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},
    {"BELEG_NR", 'C', 12, 0},  {"SCHECK_NR", 'C', 12, 0}, {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},  {"BANK_KNR", 'C', 16, 0},  {"BANK_KG", 'C', 5, 0},
    {"BANK", 'C', 40, 0},      {"BLZ", 'C', 12, 0},       {"KONTO_NR", 'C', 12, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"NOTIZ", 'C', 40, 0},     {"BEARBEITER", 'C', 18, 0},
    {"DI_VER", 'C', 1, 0},     {"DI_AGT", 'C', 1, 0},     {"DI_KND", 'C', 1, 0},
};
inline constexpr FieldDef kAbrvFields[] = {
    {"ABR_V_NR", 'N', 6, 0},   {"VER_CODE", 'C', 3, 0},   {"BETRAG", 'N', 10, 2},
    {"EINNAHME", 'N', 10, 2},  {"AUSGABE", 'N', 10, 2},   {"GUTSCHRIFT", 'N', 10, 2},
    {"DATUM", 'D', 8, 0},      {"ZAHL_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},
    {"BELEG_NR", 'C', 12, 0},  {"SCHECK_NR", 'C', 12, 0}, {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},  {"BANK_KNR", 'C', 16, 0},  {"BANK_KG", 'C', 5, 0},
    {"BANK", 'C', 40, 0},      {"BLZ", 'C', 12, 0},       {"KONTO_NR", 'C', 12, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"NOTIZ", 'C', 40, 0},     {"BEARBEITER", 'C', 18, 0},
    {"DI_VER", 'C', 1, 0},     {"DI_AGT", 'C', 1, 0},     {"DI_KND", 'C', 1, 0},
};
inline constexpr FieldDef kAbrsFields[] = {
    {"ABR_S_NR", 'N', 6, 0},   {"VER_CODE", 'C', 3, 0},   {"BETRAG", 'N', 10, 2},
    {"EINNAHME", 'N', 10, 2},  {"AUSGABE", 'N', 10, 2},   {"GUTSCHRIFT", 'N', 10, 2},
    {"DATUM", 'D', 8, 0},      {"ZAHL_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},
    {"BELEG_NR", 'C', 12, 0},  {"SCHECK_NR", 'C', 12, 0}, {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},  {"BANK_KNR", 'C', 16, 0},  {"BANK_KG", 'C', 5, 0},
    {"BANK", 'C', 40, 0},      {"BLZ", 'C', 12, 0},       {"KONTO_NR", 'C', 12, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"NOTIZ", 'C', 40, 0},     {"BEARBEITER", 'C', 18, 0},
    {"DI_VER", 'C', 1, 0},     {"DI_AGT", 'C', 1, 0},     {"DI_KND", 'C', 1, 0},
};

// Insurances `VERS<year>`: created every year and indexed on the booking
// number, but booking entry keeps a line's insurances in the line itself and
// no screen writes here. The record is the booking number its index needs
// and one insurance as a line carries it.
inline constexpr FieldDef kVersFields[] = {
    {"BCH_NR", 'N', 7, 0},
    {"VERS", 'C', 40, 0},
    {"VERS_PRS", 'N', 7, 2},
};

}  // namespace pelora::core

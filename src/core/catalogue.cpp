// The table structures the installation ships. Each section gives one table
// (or one family of files sharing a structure) as the screens and printouts
// rely on it. Widths that no screen fixes are chosen once here, and the
// reason is written beside them.

#include "core/catalogue.h"

#include "core/areas.h"
#include "core/catalogue_fields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pelora::core {
namespace {

// ---------------------------------------------------------------------------
// Company table "PLR.DBF": one record, read by FIRMA and the letterhead.
// Texts are read trimmed; a flag is on when its field holds "T"; T22 and T24
// hold one digit. The widths are ours: 60 holds the longest line the
// letterhead prints (a 10-character label and an address in T11) with room
// to spare; the variant needs 2 ("V1").
constexpr FieldDef kPlr[] = {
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
constexpr FieldDef kPlrOpt[] = {
    {"NAME", 'C', 60, 0},
    {"WERT", 'C', 200, 0},
};

// ---------------------------------------------------------------------------
// The EINSTELL fields are in core/catalogue_fields.h (kEinstellFields).

// ---------------------------------------------------------------------------
// Printers `DRUCKER`: one record per printer type. The name is 30 wide, as
// the printer list's heading; each code is an expression text, 60 wide, the
// room of its field on the printer-code form.
constexpr FieldDef kDrucker[] = {
    {"DRUCKER", 'C', 30, 0},    {"INIT", 'C', 60, 0},       {"FETT_EIN", 'C', 60, 0},
    {"FETT_AUS", 'C', 60, 0},   {"BREIT_EIN", 'C', 60, 0},  {"BREIT_AUS", 'C', 60, 0},
    {"SCHMAL_EIN", 'C', 60, 0}, {"SCHMAL_AUS", 'C', 60, 0}, {"NLQ_EIN", 'C', 60, 0},
    {"NLQ_AUS", 'C', 60, 0},    {"KURSIV_EIN", 'C', 60, 0}, {"KURSIV_AUS", 'C', 60, 0},
    {"Z_SATZ", 'C', 60, 0},
};

// ---------------------------------------------------------------------------
// Free texts `TXT`: one record per text file of the text directory; kept in
// name order by its "Reorg." item, no index.
constexpr FieldDef kTxt[] = {
    {"TXT_NAME", 'C', 8, 0},
    {"TXT_INFO", 'C', 20, 0},
};

// Footnotes `FUSSNOTE`: eight lines, edited 74 wide.
constexpr FieldDef kFussnote[] = {
    {"Z1", 'C', 74, 0}, {"Z2", 'C', 74, 0}, {"Z3", 'C', 74, 0}, {"Z4", 'C', 74, 0},
    {"Z5", 'C', 74, 0}, {"Z6", 'C', 74, 0}, {"Z7", 'C', 74, 0}, {"Z8", 'C', 74, 0},
};

// Invoice texts `RECH_FN`: one record, travel conditions and bank lines. The
// editor shows 74 characters and scrolls, and the invoices print these lines
// condensed, so they are 100 wide.
constexpr FieldDef kRechFn[] = {
    {"DE_Z1", 'C', 100, 0}, {"DE_Z2", 'C', 100, 0}, {"DE_Z3", 'C', 100, 0},
    {"DE_Z4", 'C', 100, 0}, {"DE_Z5", 'C', 100, 0}, {"DE_Z6", 'C', 100, 0},
    {"DE_Z7", 'C', 100, 0}, {"DE_Z8", 'C', 100, 0}, {"Z1", 'C', 100, 0},
    {"Z2", 'C', 100, 0},    {"Z3", 'C', 100, 0},
};

// Directory listing `DATEN` (scratch). Every file the system makes has a
// name of at most 8 + 1 + 3 characters, so D_NAME is 12; a listing that meets
// a longer name must leave it out rather than cut it. The size takes ten
// digits, the time "hh:mm:ss".
constexpr FieldDef kDaten[] = {
    {"D_NAME", 'C', 12, 0},
    {"D_SIZE", 'N', 10, 0},
    {"D_DATE", 'D', 8, 0},
    {"D_TIME", 'C', 8, 0},
};

// Duplicates found by the reorganisation `D_N_T` (scratch); the widths are
// those of the passenger-line fields they copy.
constexpr FieldDef kDnt[] = {
    {"E_TIX_NR", 'C', 18, 0}, {"SEX", 'C', 3, 0},      {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},  {"BCH_NR_1", 'N', 7, 0}, {"BCH_NR_2", 'N', 7, 0},
    {"BEARBEITER", 'C', 18, 0},
};

// ---------------------------------------------------------------------------
// Chart of accounts `BH_CODES`.
constexpr FieldDef kBhCodes[] = {
    {"CODE", 'C', 8, 0},
    {"ART", 'C', 60, 0},
};

// The KX fields are in core/catalogue_fields.h (kKxFields).

// Accounting export work tables `BH_EXP` and `BH_EXPO` (scratch). BH_EXP takes
// the seven row fields the export line is made of. EXP is 160 wide: the
// longest line those fields make is 124 characters (date 8, receipt 12, text
// 60, three amounts of up to 10, account 8, six ";"), so no line is cut.
constexpr FieldDef kBhExp[] = {
    {"DATUM", 'D', 8, 0},      {"BELEG_NR", 'C', 12, 0}, {"ART", 'C', 60, 0},
    {"AUSGABE", 'N', 10, 2},   {"EINNAHME", 'N', 10, 2}, {"BETRAG", 'N', 10, 2},
    {"CODE", 'C', 8, 0},       {"EXP", 'C', 160, 0},
};
constexpr FieldDef kBhExpo[] = {
    {"EXP", 'C', 160, 0},
};

// ---------------------------------------------------------------------------
// Master tables. The contact fields share their widths across the family.

// Tour operators `VER`. VER_T_PR is set to 0 on insert and read by nobody;
// N 5,2 like the commission rates beside it.
constexpr FieldDef kVer[] = {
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
constexpr FieldDef kAgt[] = {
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
constexpr FieldDef kAgtI[] = {
    {"AGT_I_CODE", 'C', 3, 0}, {"AGENTUR_I", 'C', 24, 0}, {"ANREDE", 'C', 24, 0},
    {"NAME", 'C', 24, 0},      {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},   {"TELEFON_2", 'C', 24, 0}, {"TELEFAX", 'C', 24, 0},
    {"EMAIL", 'C', 40, 0},     {"BEMERKUNG", 'C', 40, 0}, {"AGT_I_PROV", 'N', 5, 2},
};

// Hotels `HTL`.
constexpr FieldDef kHtl[] = {
    {"HTL_CODE", 'C', 8, 0},   {"HOTEL", 'C', 30, 0},     {"HTL_KAT", 'C', 8, 0},
    {"ANREDE", 'C', 24, 0},    {"NAME", 'C', 24, 0},      {"VORNAME", 'C', 24, 0},
    {"STRASSE", 'C', 40, 0},   {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},
    {"LAND", 'C', 24, 0},      {"TELEFON", 'C', 24, 0},   {"TELEFAX", 'C', 24, 0},
    {"EMAIL", 'C', 40, 0},     {"FLG_ZIEL", 'C', 3, 0},   {"BEMERKUNG", 'C', 40, 0},
    {"AGT_I_CODE", 'C', 3, 0}, {"AGENTUR_I", 'C', 24, 0},
};

// Customers `KND`. The second (billing) address repeats the main fields with
// an "R" in front; RGEB_DAT is a date like GEB_DAT.
constexpr FieldDef kKnd[] = {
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
constexpr FieldDef kAdr[] = {
    {"KAT", 'C', 12, 0},       {"ANREDE", 'C', 24, 0},    {"NAME", 'C', 24, 0},
    {"VORNAME", 'C', 24, 0},   {"STRASSE", 'C', 40, 0},   {"PLZ", 'C', 8, 0},
    {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},      {"TELEFON", 'C', 24, 0},
    {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},     {"BEMERKUNG", 'C', 40, 0},
};

// Airlines `FLGGES`.
constexpr FieldDef kFlgges[] = {
    {"FLG_CODE", 'C', 3, 0},   {"FLGGES", 'C', 24, 0},    {"STRASSE", 'C', 40, 0},
    {"PLZ", 'C', 8, 0},        {"ORT", 'C', 40, 0},       {"LAND", 'C', 24, 0},
    {"TELEFON", 'C', 24, 0},   {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// Airports `FLGHAFEN`.
constexpr FieldDef kFlghafen[] = {
    {"FH_CODE", 'C', 3, 0},    {"ORT", 'C', 24, 0},       {"LAND_CODE", 'C', 3, 0},
    {"LAND", 'C', 24, 0},      {"TELEFON_1", 'C', 24, 0}, {"TELEFON_2", 'C', 24, 0},
    {"TELEFAX", 'C', 24, 0},   {"EMAIL", 'C', 40, 0},     {"INTERNET", 'C', 24, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// ---------------------------------------------------------------------------
// Product tables.

// Fares `FLGPRS`: 63 fields, seven fare classes K1 .. K7 (K1 is the main one).
constexpr FieldDef kFlgprs[] = {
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
constexpr FieldDef kFlgtax[] = {
    {"VER_CODE", 'C', 3, 0}, {"VON", 'C', 3, 0},      {"NACH", 'C', 3, 0},
    {"G_DAT_V", 'D', 8, 0},  {"G_DAT_B", 'D', 8, 0},  {"TAX_1", 'N', 7, 2},
    {"TAX_2", 'N', 7, 2},    {"TAX_3", 'N', 7, 2},    {"WAEHRUNG", 'C', 3, 0},
    {"BEMERKUNG", 'C', 40, 0},
};

// Surcharges `FLGZUS`.
constexpr FieldDef kFlgzus[] = {
    {"VER_CODE", 'C', 3, 0},   {"VON", 'C', 3, 0},        {"NACH", 'C', 3, 0},
    {"G_DAT_V", 'D', 8, 0},    {"G_DAT_B", 'D', 8, 0},    {"ZUSCHLAG_1", 'N', 7, 2},
    {"ZUSCHLAG_2", 'N', 7, 2}, {"ZUSCHLAG_3", 'N', 7, 2}, {"SG_OW", 'N', 7, 2},
    {"SG_RT", 'N', 7, 2},      {"WAEHRUNG", 'C', 3, 0},   {"BEMERKUNG", 'C', 40, 0},
};

// Flight series `FLGKONTG`: no index; the series editor keeps it sorted.
// KONT_R is kept by no operation for series; N 4 like KONT_G.
constexpr FieldDef kFlgkontg[] = {
    {"MARK", 'C', 1, 0},     {"FLG_CODE", 'C', 3, 0}, {"FLG_NR", 'C', 4, 0},
    {"VON", 'C', 3, 0},      {"NACH", 'C', 3, 0},     {"VIA", 'C', 3, 0},
    {"FLG_TAG", 'C', 2, 0},  {"ABFLUG", 'N', 5, 2},   {"ANKUNFT", 'N', 5, 2},
    {"G_DAT_V", 'D', 8, 0},  {"G_DAT_B", 'D', 8, 0},  {"KONT_G", 'N', 4, 0},
    {"KONT_R", 'N', 4, 0},   {"KLASSE", 'C', 1, 0},   {"BEMERKUNG", 'C', 8, 0},
};

// Dated flights `FLGKONT`.
constexpr FieldDef kFlgkont[] = {
    {"FLG_CODE", 'C', 3, 0}, {"FLG_NR", 'C', 4, 0},   {"VON", 'C', 3, 0},
    {"NACH", 'C', 3, 0},     {"VIA", 'C', 3, 0},      {"G_DAT", 'D', 8, 0},
    {"FLG_TAG", 'C', 2, 0},  {"ABFLUG", 'N', 5, 2},   {"ANKUNFT", 'N', 5, 2},
    {"KONT_G", 'N', 4, 0},   {"KONT_R", 'N', 4, 0},   {"KLASSE", 'C', 1, 0},
    {"BEMERKUNG", 'C', 8, 0}, {"FLG_BEM", 'C', 1, 0},
};

// Agency allotments `FLGKONTA`.
constexpr FieldDef kFlgkonta[] = {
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
constexpr FieldDef kHtlKp[] = {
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
// The PL_ fields are in core/catalogue_fields.h (kPlFields).

// The seven passenger-list indexes, always attached in this order.
constexpr IndexDef kPlIndexes[] = {
    {"PL_B<year>", "BCH_NR"},
    {"PL_N<year>", "NAME+VORNAME"},
    {"PL_T<year>", "E_TIX_NR"},
    {"PL_H<year>", "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA"},
    {"PL_R<year>", "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA"},
    {"PL_V<year>", "VER_BCH_NR"},
    {"PL_O<year>", "dtos(OPTION)"},
};
// The purged-bookings list: the same keys in the same order.
constexpr IndexDef kStIndexes[] = {
    {"ST_B<year>", "BCH_NR"},
    {"ST_N<year>", "NAME+VORNAME"},
    {"ST_T<year>", "E_TIX_NR"},
    {"ST_H<year>", "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA"},
    {"ST_R<year>", "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA"},
    {"ST_V<year>", "VER_BCH_NR"},
    {"ST_O<year>", "dtos(OPTION)"},
};

// ---------------------------------------------------------------------------
// The RECH fields are in core/catalogue_fields.h (kRechFields).

// Settlement rows. Agency `ABRA<year>` and operator `ABRV<year>` differ only
// in the number and party fields. The insurance settlements `ABRS<year>` are
// created and seeded by the year rollover but no screen writes them; they
// take the operator form with ABR_S_NR, an insurer being settled like an
// operator.
constexpr FieldDef kAbra[] = {
    {"ABR_A_NR", 'N', 6, 0},   {"AGT_CODE", 'C', 3, 0},   {"BETRAG", 'N', 10, 2},
    {"EINNAHME", 'N', 10, 2},  {"AUSGABE", 'N', 10, 2},   {"GUTSCHRIFT", 'N', 10, 2},
    {"DATUM", 'D', 8, 0},      {"ZAHL_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},
    {"BELEG_NR", 'C', 12, 0},  {"SCHECK_NR", 'C', 12, 0}, {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},  {"BANK_KNR", 'C', 16, 0},  {"BANK_KG", 'C', 5, 0},
    {"BANK", 'C', 40, 0},      {"BLZ", 'C', 12, 0},       {"KONTO_NR", 'C', 12, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"NOTIZ", 'C', 40, 0},     {"BEARBEITER", 'C', 18, 0},
    {"DI_VER", 'C', 1, 0},     {"DI_AGT", 'C', 1, 0},     {"DI_KND", 'C', 1, 0},
};
constexpr FieldDef kAbrv[] = {
    {"ABR_V_NR", 'N', 6, 0},   {"VER_CODE", 'C', 3, 0},   {"BETRAG", 'N', 10, 2},
    {"EINNAHME", 'N', 10, 2},  {"AUSGABE", 'N', 10, 2},   {"GUTSCHRIFT", 'N', 10, 2},
    {"DATUM", 'D', 8, 0},      {"ZAHL_DAT", 'D', 8, 0},   {"ZAHL_ART", 'C', 12, 0},
    {"BELEG_NR", 'C', 12, 0},  {"SCHECK_NR", 'C', 12, 0}, {"KREDIT_KNR", 'C', 16, 0},
    {"KREDIT_KG", 'C', 5, 0},  {"BANK_KNR", 'C', 16, 0},  {"BANK_KG", 'C', 5, 0},
    {"BANK", 'C', 40, 0},      {"BLZ", 'C', 12, 0},       {"KONTO_NR", 'C', 12, 0},
    {"BEMERKUNG", 'C', 40, 0}, {"NOTIZ", 'C', 40, 0},     {"BEARBEITER", 'C', 18, 0},
    {"DI_VER", 'C', 1, 0},     {"DI_AGT", 'C', 1, 0},     {"DI_KND", 'C', 1, 0},
};
constexpr FieldDef kAbrs[] = {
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
constexpr FieldDef kVers[] = {
    {"BCH_NR", 'N', 7, 0},
    {"VERS", 'C', 40, 0},
    {"VERS_PRS", 'N', 7, 2},
};

// ---------------------------------------------------------------------------
// Indexes of the fixed and yearly tables (file pattern, key).
constexpr IndexDef kRechIdx[] = {{"RECH<year>", "BCH_NR"}};
constexpr IndexDef kAbraIdx[] = {{"ABRA<year>", "ABR_A_NR"}};
constexpr IndexDef kAbrvIdx[] = {{"ABRV<year>", "ABR_V_NR"}};
constexpr IndexDef kAbrsIdx[] = {{"ABRS<year>", "ABR_S_NR"}};
constexpr IndexDef kVersIdx[] = {{"VERS<year>", "BCH_NR"}};
constexpr IndexDef kBhCodesIdx[] = {{"BH_CODES", "CODE"}};
constexpr IndexDef kVerIdx[] = {{"VER", "VER_CODE"}, {"VERANST", "VERANST"}};
constexpr IndexDef kAgtIdx[] = {{"AGT", "AGT_CODE"}, {"AGENTUR", "AGENTUR"}};
constexpr IndexDef kAgtIIdx[] = {{"AGT_I", "AGT_I_CODE"}};
constexpr IndexDef kHtlIdx[] = {{"HTL", "HTL_CODE"}, {"HOTEL", "HOTEL"}};
constexpr IndexDef kKndIdx[] = {{"KND", "NAME+VORNAME"}, {"KNDC", "KND_NR"}};
constexpr IndexDef kAdrIdx[] = {{"ADR", "NAME+VORNAME"}};
constexpr IndexDef kFlggesIdx[] = {{"FLGGES", "FLG_CODE"}};
constexpr IndexDef kFlghafenIdx[] = {{"FLGHAFEN", "FH_CODE"}};
constexpr IndexDef kFlgkontIdx[] = {
    {"FLGKONT", "dtos(G_DAT)+FLG_CODE+FLG_NR+VON+NACH+VIA"}};
constexpr IndexDef kFlgkontaIdx[] = {
    {"FLGKONTA", "dtos(G_DAT)+FLG_CODE+FLG_NR+VON+NACH+VIA+AGT_CODE"}};
constexpr IndexDef kHtlKpIdx[] = {{"HTL_KP", "HTL_CODE"}};

// Every cash book has one index of its own base name on DATUM.
constexpr IndexDef kBarIdx[] = {{"BAR_<year>", "DATUM"}};
constexpr IndexDef kSuIdx[] = {{"S_U_<year>", "DATUM"}};
constexpr IndexDef kBankIdx[] = {{"BANK<year>", "DATUM"}};
constexpr IndexDef kFposIdx[] = {{"FPOS<year>", "DATUM"}};
constexpr IndexDef kBhIdx[] = {{"BH_<year>", "DATUM"}};
constexpr IndexDef kBoxIdx[] = {{"K<k>_<year>", "DATUM"}};
constexpr IndexDef kMonthIdx[] = {{"M<m>_<year>", "DATUM"}};
constexpr IndexDef kAgencyBookIdx[] = {{"A<code><year>", "DATUM"}};
constexpr IndexDef kOperatorBookIdx[] = {{"V<code><year>", "DATUM"}};
constexpr IndexDef kFreeBookIdx[] = {{"<book>", "DATUM"}};

constexpr std::span<const IndexDef> kNoIndex{};
constexpr std::span<const FieldDef> kCallersStructure{};

using K = TableKind;
using D = Directory;

// ---------------------------------------------------------------------------
// The catalogue, in the order the installation creates the tables.
constexpr TableDef kTables[] = {
    // name, file, kind, directory, alias, area, structure of, fields, indexes, purpose
    {"PLR", "PLR", K::Fixed, D::Data, "", area::kCompany, "", kPlr, kNoIndex,
     "company settings and letterhead"},
    {"PLR_OPT", "PLR_OPT", K::Fixed, D::Data, "PLR_OPT", 0, "", kPlrOpt, kNoIndex,
     "installation-specific company settings by name"},
    {"EINSTELL", "EINSTELL", K::Fixed, D::Data, "EINSTELL", area::kUsers, "", kEinstellFields, kNoIndex,
     "users, their settings and permissions, company-wide constants"},
    {"DRUCKER", "DRUCKER", K::Fixed, D::Data, "DRUCKER", area::kPrinters, "", kDrucker, kNoIndex,
     "printer types and their control codes"},
    {"TXT", "TXT", K::Fixed, D::Data, "TXT", area::kTextNames, "", kTxt, kNoIndex,
     "names of the free texts"},
    // Not the airports' area: a document prints city names and its footnote.
    {"FUSSNOTE", "FUSSNOTE", K::Fixed, D::Data, "FUSSNOTE", area::kFootnotes, "", kFussnote, kNoIndex,
     "footnotes of documents"},
    {"RECH_FN", "RECH_FN", K::Fixed, D::Data, "RECH_FN", area::kInvoiceTexts, "", kRechFn, kNoIndex,
     "travel conditions and bank lines of invoices"},
    {"DATEN", "DATEN", K::Scratch, D::Data, "DATEN", area::kListing, "", kDaten, kNoIndex,
     "directory listing of backup, archive and text reorganisation"},
    {"D_N_T", "D_N_T", K::Scratch, D::Data, "D_N_T", area::kDuplicates, "", kDnt, kNoIndex,
     "duplicate tickets and bookings found by the reorganisation"},
    {"BH_CODES", "BH_CODES", K::Fixed, D::Data, "BH_CODES", area::kAccounts, "", kBhCodes, kBhCodesIdx,
     "chart of accounts"},
    {"KX", "KX", K::Template, D::Data, "KX", area::kBookTemplate, "", kKxFields, kNoIndex,
     "cash-book template; every book is a copy of its structure"},
    {"BH_EXP", "BH_EXP", K::Scratch, D::Data, "BH_EXP", area::kExportRows, "", kBhExp, kNoIndex,
     "rows of the accounting export"},
    {"BH_EXPO", "BH_EXPO", K::Scratch, D::Data, "BH_EXPO", area::kExportLines, "", kBhExpo, kNoIndex,
     "lines of the accounting export"},

    {"VER", "VER", K::Fixed, D::Data, "VER", area::kOperators, "", kVer, kVerIdx, "tour operators"},
    {"AGT", "AGT", K::Fixed, D::Data, "AGT", area::kAgencies, "", kAgt, kAgtIdx, "agencies"},
    {"AGT_I", "AGT_I", K::Fixed, D::Data, "AGT_I", area::kIncomingAgencies, "", kAgtI, kAgtIIdx,
     "incoming agencies"},
    {"HTL", "HTL", K::Fixed, D::Data, "HTL", area::kHotels, "", kHtl, kHtlIdx, "hotels"},
    {"KND", "KND", K::Fixed, D::Data, "KND", area::kCustomers, "", kKnd, kKndIdx, "customers"},
    {"ADR", "ADR", K::Fixed, D::Data, "ADR", area::kAddresses, "", kAdr, kAdrIdx, "private addresses"},
    {"FLGGES", "FLGGES", K::Fixed, D::Data, "FLGGES", area::kAirlines, "", kFlgges, kFlggesIdx,
     "airlines"},
    {"FLGHAFEN", "FLGHAFEN", K::Fixed, D::Data, "FLGHAFEN", area::kAirports, "", kFlghafen, kFlghafenIdx,
     "airports"},

    {"FLGPRS", "FLGPRS", K::Fixed, D::Data, "FLGPRS", area::kFares, "", kFlgprs, kNoIndex, "fares"},
    {"FLGTAX", "FLGTAX", K::Fixed, D::Data, "FLGTAX", area::kAirportTaxes, "", kFlgtax, kNoIndex,
     "airport taxes"},
    {"FLGZUS", "FLGZUS", K::Fixed, D::Data, "FLGZUS", area::kSurcharges, "", kFlgzus, kNoIndex,
     "surcharges"},
    {"FLGKONTG", "FLGKONTG", K::Fixed, D::Data, "FLGKONTG", area::kFlightSeries, "", kFlgkontg, kNoIndex,
     "flight series"},
    {"FLGKONT", "FLGKONT", K::Fixed, D::Data, "FLGKONT", area::kDatedFlights, "", kFlgkont, kFlgkontIdx,
     "dated flights with their seat counters"},
    {"FLGKONTA", "FLGKONTA", K::Fixed, D::Data, "FLGKONTA", area::kFlightAllotments, "", kFlgkonta, kFlgkontaIdx,
     "agency seat allotments on dated flights"},
    {"HTL_KP", "HTL_KP", K::Fixed, D::Data, "HTL_KP", area::kHotelPriceSheets, "", kHtlKp, kHtlKpIdx,
     "hotel price sheets with seasons and room allotments"},

    {"PL_", "PL_<year>", K::Yearly, D::Data, "PL", area::kPassengerList, "", kPlFields, kPlIndexes,
     "passenger list of the year"},
    {"ST_", "ST_<year>", K::Yearly, D::Data, "ST", area::kPurgedList, "PL_", kPlFields, kStIndexes,
     "purged bookings of the year"},
    {"RECH", "RECH<year>", K::Yearly, D::Data, "RECH", area::kInvoices, "", kRechFields, kRechIdx,
     "invoices of the year"},
    {"ABRA", "ABRA<year>", K::Yearly, D::Data, "ABRA", area::kAgencySettlements, "", kAbra, kAbraIdx,
     "agency settlements of the year"},
    {"ABRV", "ABRV<year>", K::Yearly, D::Data, "ABRV", area::kOperatorSettlements, "", kAbrv, kAbrvIdx,
     "operator settlements of the year"},
    {"ABRS", "ABRS<year>", K::Yearly, D::Data, "ABRS", area::kInsuranceSettlements, "", kAbrs, kAbrsIdx,
     "insurance settlements of the year"},
    {"VERS", "VERS<year>", K::Yearly, D::Data, "VERS", area::kInsurances, "", kVers, kVersIdx,
     "insurances of the year"},

    {"BAR_", "BAR_<year>", K::CashBook, D::Data, "", area::kCash, "KX", kKxFields, kBarIdx, "cash"},
    {"S_U_", "S_U_<year>", K::CashBook, D::Data, "", area::kCheques, "KX", kKxFields, kSuIdx,
     "cheques, transfers and every other non-cash payment"},
    {"BANK", "BANK<year>", K::CashBook, D::Data, "", area::kBank, "KX", kKxFields, kBankIdx, "bank account"},
    {"FPOS", "FPOS<year>", K::CashBook, D::Data, "", area::kDue, "KX", kKxFields, kFposIdx, "due items"},
    {"BH_", "BH_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kBhIdx,
     "booking book: a cost and a revenue row per booking"},
    {"K<k>_", "K<k>_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kBoxIdx,
     "cash boxes 1 to 5"},
    {"M<m>_", "M<m>_<year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kMonthIdx,
     "month books"},
    {"A<code>", "A<code><year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kAgencyBookIdx,
     "account of one agency"},
    {"V<code>", "V<code><year>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kOperatorBookIdx,
     "account of one operator"},
    {"<book>", "<book>", K::CashBook, D::Data, "", area::kBooks, "KX", kKxFields, kFreeBookIdx,
     "free cash book named by the user"},

    {"BCHX_", "BCHX_<n>", K::PerUser, D::Work, "", area::kBookingLines, "PL_", kPlFields, kNoIndex,
     "booking lines of a booking entry or an import run"},
    {"TMPA_", "TMPA_<n>", K::PerUser, D::Work, "", area::kTmpa, "", kCallersStructure, kNoIndex,
     "selection and print copies"},
    {"TMPB_", "TMPB_<n>", K::PerUser, D::Work, "", area::kTmpb, "", kCallersStructure, kNoIndex,
     "sorted copies and second work table"},
    {"TMPC_", "TMPC_<n>", K::PerUser, D::Work, "", area::kTmpc, "", kCallersStructure, kNoIndex,
     "price-difference copies"},
    {"TMPD_", "TMPD_<n>", K::PerUser, D::Work, "", 0, "", kCallersStructure, kNoIndex,
     "scratch table"},
    {"K_", "K_<n>_<mmss>", K::PerUser, D::Work, "", 0, "PL_", kPlFields, kNoIndex,
     "flight clipboard"},

    {"P_", "P_<yymmdd>", K::Package, D::Exchange, "", 3, "PL_", kPlFields, kNoIndex,
     "selection of a booking package to send"},
    {"B_", "B_<yymmdd>", K::Package, D::Exchange, "", 3, "PL_", kPlFields, kNoIndex,
     "booking package"},
};

// ---------------------------------------------------------------------------
// File names.

bool is_upper_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// REQUIRES: v >= 0
std::string two_digits(int v) {
  v %= 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

bool names_other_file(std::string_view base_name);

// The value of one placeholder, or nullopt when it is missing or not valid.
std::optional<std::string> placeholder_value(std::string_view name, const NameArgs& a) {
  if (name == "year") {
    if (a.year < 1000 || a.year > 9999) return std::nullopt;
    return std::to_string(a.year);
  }
  if (name == "n") {
    if (a.user < 1) return std::nullopt;
    return std::to_string(a.user);
  }
  if (name == "yymmdd") {
    if (a.date.empty()) return std::nullopt;
    return two_digits(a.date.year()) + two_digits(a.date.month()) + two_digits(a.date.day());
  }
  if (name == "mmss") {
    if (a.mmss < 0 || a.mmss > 5959 || a.mmss % 100 > 59) return std::nullopt;
    return two_digits(a.mmss / 100) + two_digits(a.mmss % 100);
  }
  if (name == "code") {
    // Agency and operator codes are three digits with leading zeros; letters
    // would let "A" + code + year meet another table's name ("ABRA2025").
    if (a.code.size() != 3 || !std::all_of(a.code.begin(), a.code.end(), is_digit))
      return std::nullopt;
    return std::string(a.code);
  }
  if (name == "m") {
    if (a.month < 1 || a.month > 12) return std::nullopt;
    return std::to_string(a.month);
  }
  if (name == "k") {
    if (a.box < 1 || a.box > 5) return std::nullopt;
    return std::to_string(a.box);
  }
  if (name == "book") {
    if (a.book.empty() || a.book.size() > 8) return std::nullopt;
    for (char c : a.book)
      if (!is_upper_alnum(c) && c != '_') return std::nullopt;
    // A book named like another table or index ("PL_2025", "VERANST") would
    // be opened, or created and indexed, over that file.
    if (names_other_file(a.book)) return std::nullopt;
    return std::string(a.book);
  }
  return std::nullopt;
}

// Whether `text` (a whole base name, upper case) fits `pattern`, placeholders
// standing for what they can expand to. The free-book placeholder matches
// nothing: any plain name could be a free book.
bool fits_pattern(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() != '<') {
    return !text.empty() && text.front() == pattern.front() &&
           fits_pattern(pattern.substr(1), text.substr(1));
  }
  const auto close = pattern.find('>');
  const std::string_view name = pattern.substr(1, close - 1);
  const std::string_view rest = pattern.substr(close + 1);
  std::size_t min = 0, max = 0;
  if (name == "year" || name == "mmss") min = max = 4;
  else if (name == "yymmdd") min = max = 6;
  else if (name == "code") min = max = 3;
  else if (name == "n") { min = 1; max = 9; }
  else if (name == "m") { min = 1; max = 2; }
  else if (name == "k") min = max = 1;
  else return false;
  for (std::size_t len = min; len <= max && len <= text.size(); ++len) {
    if (!is_digit(text[len - 1])) break;
    if (fits_pattern(rest, text.substr(len))) return true;
  }
  return false;
}

std::string upper_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Whether a base name is the file of a catalogue table or index.
bool names_other_file(std::string_view base_name) {
  const std::string upper = upper_case(base_name);
  for (const TableDef& t : kTables) {
    if (fits_pattern(t.file, upper)) return true;
    for (const IndexDef& ix : t.indexes)
      if (fits_pattern(ix.file, upper)) return true;
  }
  return false;
}

}  // namespace

std::span<const TableDef> all_tables() { return kTables; }

const TableDef* find_table(std::string_view name) {
  for (const TableDef& t : kTables)
    if (t.name == name) return &t;
  return nullptr;
}

const FieldDef* find_field(const TableDef& table, std::string_view name) {
  for (const FieldDef& f : table.fields)
    if (f.name == name) return &f;
  return nullptr;
}

int record_length(const TableDef& table) {
  int len = 1;  // deletion byte
  for (const FieldDef& f : table.fields) len += f.width;
  return len;
}

std::optional<std::string> expand_name(std::string_view pattern, const NameArgs& args) {
  std::string out;
  while (!pattern.empty()) {
    const auto open = pattern.find('<');
    out.append(pattern.substr(0, open));
    if (open == std::string_view::npos) break;
    const auto close = pattern.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    auto value = placeholder_value(pattern.substr(open + 1, close - open - 1), args);
    if (!value) return std::nullopt;
    out += *value;
    pattern.remove_prefix(close + 1);
  }
  return out;
}

std::optional<std::string> table_file_name(const TableDef& table, const NameArgs& args) {
  auto base = expand_name(table.file, args);
  if (!base) return std::nullopt;
  return *base + ".DBF";
}

std::optional<std::string> index_file_name(const IndexDef& index, const NameArgs& args) {
  auto base = expand_name(index.file, args);
  if (!base) return std::nullopt;
  return *base + ".NTX";
}

const TableDef* table_of_file(std::string_view base_name) {
  const std::string upper = upper_case(base_name);
  for (const TableDef& t : kTables)
    if (fits_pattern(t.file, upper)) return &t;
  return nullptr;
}

std::vector<pelora::db::FieldSpec> to_field_specs(std::span<const FieldDef> fields) {
  std::vector<pelora::db::FieldSpec> specs;
  specs.reserve(fields.size());
  for (const FieldDef& f : fields)
    specs.push_back({std::string(f.name), static_cast<pelora::db::FieldType>(f.type), f.width,
                     f.decimals});
  return specs;
}

}  // namespace pelora::core

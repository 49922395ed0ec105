#pragma once
// The field lists of the tables that code reads and writes through typed
// field constants (core/fields.h): the passenger-list line, the invoice
// record, the user record and the cash-book row. They are part of the
// catalogue (catalogue.cpp takes its structures of these tables from here)
// and live in a header only so that the constants can be checked against
// them while compiling.

#include "core/catalogue.h"

namespace pelora::core {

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

}  // namespace pelora::core

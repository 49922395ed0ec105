#pragma once
// The master-data routines other subsystems call: the pickers of the
// master tables, the hot-key look-ups, the master screens and the address
// list of a master table.
//
// Picker contract: on return the picker's table is open and selected in
// its fixed work area (operators 51, agencies 50), standing on the record
// that was highlighted; the result (also the console's last key, Enter or
// Esc) says whether it was chosen. The caller reads the fields of that
// record and refuses a blocked one (VER_BEM / AGT_BEM "J") where it books.

#include <string>
#include <string_view>

#include "core/station.h"
#include "masterdata/pickers.h"
#include "platform/text/date.h"

namespace pelora::masterdata {

// Work areas of the master tables.
inline constexpr int kAgencyArea = 50;
inline constexpr int kOperatorArea = 51;
inline constexpr int kHotelArea = 53;
inline constexpr int kIncomingArea = 58;

// ---- Tour operators ----------------------------------------------------------
void VER(core::Station& st);     // the master screen
void VERX(core::Station& st);    // the look-up on its hot key
Pick TB_VER(core::Station& st);  // the picker

// ---- Agencies ------------------------------------------------------------------
void AGT(core::Station& st);     // the master screen
void AGT_E(core::Station& st);   // the own agency (travel-agency variant)
void AGTX(core::Station& st);    // the look-up on its hot key
Pick TB_AGT(core::Station& st);  // the picker

// ---- Incoming agencies and hotels ------------------------------------------------
void AGT_I(core::Station& st);  // the master screen of the incoming agencies
void HTL(core::Station& st);    // the master screen of the hotels
// Incoming agencies, area 58, in code order: callers take AGT_I_CODE,
// AGENTUR_I, AGT_I_PROV.
Pick TB_AGT_I(core::Station& st);
// Hotels, area 53, in name order: callers take HTL_CODE, HOTEL (the price
// sheet also HTL_KAT and FLG_ZIEL).
Pick TB_HTL(core::Station& st);

// ---- Address lists ---------------------------------------------------------------
// The list formats over the caller's open master table `table` ("VER",
// "AGT", "AGT_I", "HTL", "KND", "ADR", "FLGGES", "FLGHAFEN"); the table's
// record, order and filter are as before afterwards.
void LBL_PRT(core::Station& st, std::string_view table);

// ---- Not built yet ------------------------------------------------------------------
// Declared for their callers; until built they show the not-available
// message and choose nothing (not_built.cpp).


// What the passenger's screen knows of the customer.
struct CustomerQuery {
  std::string anrede, name, vorname;  // title, surname, first name
  std::string knd_nr;                 // customer number, may be blank
  int mode = 0;                       // 0: hand the address back; 1: write back to the line
  text::Date geb_dat;                 // birth date known to the caller, may be empty
};

// What the look-up hands back (the K_ variables of the calling screens).
struct CustomerAddress {
  bool found = false;  // a customer record was found, created or completed
  std::string K_KND_NR;
  text::Date K_GEB_DAT;
  std::string K_ANREDE, K_NAME, K_VORNAME, K_STRASSE, K_PLZ, K_ORT, K_LAND;
};

// Customer look-up: finds, creates or completes the customer record of a
// passenger and hands the address back (booking passenger line,
// passenger-list browses, invoice printout).
CustomerAddress KNDADR(core::Station& st, const CustomerQuery& q);

}  // namespace pelora::masterdata

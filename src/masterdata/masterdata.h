#pragma once
// The master-data routines other subsystems call: the pickers of the
// master tables, the hot-key look-ups, the master screens and the address
// list of a master table.
//
// Picker contract: on return the picker's table is open and selected in
// its slot (the handles below), standing on the record
// that was highlighted; the result (also the console's last key, Enter or
// Esc) says whether it was chosen. The caller reads the fields of that
// record and refuses a blocked one (VER_BEM / AGT_BEM "J") where it books.

#include <optional>
#include <string>
#include <string_view>

#include "core/areas.h"
#include "core/numbering.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::masterdata {

// The outcome of a picker, also left as the console's last key (Enter or
// Esc) for callers that test that.
enum class Pick { Chosen, Cancelled };

// The address of a record after a quick edit, for the X_ address variables
// of the screen the look-up was called from.
struct QuickAddress {
  std::string X_ANREDE, X_NAME, X_VORNAME, X_STRASSE, X_PLZ, X_ORT, X_LAND, X_TELEFON, X_TELEFAX,
      X_EMAIL;
};

// The slots of the master tables: a picker or look-up leaves its table
// open there, and callers read the chosen record through these handles.
inline constexpr core::Area kAgencyArea = core::area::kAgencies;
inline constexpr core::Area kOperatorArea = core::area::kOperators;
inline constexpr core::Area kHotelArea = core::area::kHotels;
inline constexpr core::Area kIncomingArea = core::area::kIncomingAgencies;
inline constexpr core::Area kCustomerArea = core::area::kCustomers;
inline constexpr core::Area kAddressArea = core::area::kAddresses;
inline constexpr core::Area kAirlineArea = core::area::kAirlines;
inline constexpr core::Area kAirportArea = core::area::kAirports;

// ---- Tour operators ----------------------------------------------------------
void VER(core::Station& st);     // the master screen
void VERX(core::Station& st);    // the look-up on its hot key
Pick TB_VER(core::Station& st);  // the picker

// ---- Agencies ------------------------------------------------------------------
void AGT(core::Station& st);     // the master screen
void AGT_E(core::Station& st);   // the own agency (travel-agency variant)
void AGTX(core::Station& st);    // the look-up on its hot key
Pick TB_AGT(core::Station& st);  // the picker

// ---- A new operator or agency typed where it is booked ---------------------------
// Its code follows the master screens' rule: never one a record holds or
// other records (lines, account books, settlements, price tables,
// allotments) still use. REQUIRES: the operator or agency table is open in
// `table`; its order, filter and position are as before afterwards.
enum class Party { Operator, Agency };
// The code it would get now (shown while the clerk types), without a lock.
core::NumberDraw peek_party_code(core::Station& st, db::WorkArea& table, Party party);
// The code, drawn under the table's file lock, which the draw holds until
// the record is appended.
core::NumberDraw draw_party_code(core::Station& st, db::WorkArea& table, Party party,
                                 const db::WaitPolicy& policy);

// ---- Incoming agencies and hotels ------------------------------------------------
void AGT_I(core::Station& st);  // the master screen of the incoming agencies
void HTL(core::Station& st);    // the master screen of the hotels
// Incoming agencies (kIncomingArea), in code order: callers take AGT_I_CODE,
// AGENTUR_I, AGT_I_PROV.
Pick TB_AGT_I(core::Station& st);
// Hotels (kHotelArea), in name order: callers take HTL_CODE, HOTEL (the price
// sheet also HTL_KAT and FLG_ZIEL).
Pick TB_HTL(core::Station& st);
// ---- Customers and private addresses ----------------------------------------------
void KND(core::Station& st);  // the customer master screen
void ADR(core::Station& st);  // the private-address screen
// The look-ups on their hot keys. After a quick edit (Ctrl+BackSpace) they
// hand back the record's address for the X_ address variables of the
// screen they were called from; a screen that holds such variables binds
// the key itself and copies it.
std::optional<QuickAddress> KNDX(core::Station& st);
std::optional<QuickAddress> ADRX(core::Station& st);
// ---- Airlines and airports (no picker, no look-up) ----------------------------------
void FLGGES(core::Station& st);    // the airline master screen
void FLGHAFEN(core::Station& st);  // the airport master screen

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
  std::string title;          // passenger type of the line: "MR", "MRS", "CHD", "INF" or other
  std::string name, vorname;  // surname and first name (upper case)
  double knd_nr = 0;          // customer number already on the line, 0: none
  // The chosen number is written into the current passenger-list line
  // (area::kPassengerList): the passenger-list browses; booking entry and the
  // document printout take it from the result.
  bool write_back = false;
};

// What the look-up hands back (the K_ and X_ variables of the calling
// screens). After Esc every value is blank and K_KND_NR is 0.
struct CustomerAddress {
  bool opened = false;  // false: the customer table could not be opened (message shown)
  bool chosen = false;  // left with Enter on a customer
  double K_KND_NR = 0;
  // The address for documents: the customer's second address when it has
  // one, else its main address.
  std::string K_ANREDE, K_NAME, K_VORNAME, K_STRASSE, K_PLZ, K_ORT, K_LAND, K_TELEFON, K_TELEFON2,
      K_TELEFAX, K_MOBIL, K_EMAIL;
  text::Date K_GEB_DAT;
  // The customer's main address.
  std::string X_ANREDE, X_STRASSE, X_PLZ, X_ORT, X_LAND, X_TELEFON, X_TELEFON2, X_TELEFAX, X_MOBIL,
      X_EMAIL;
  text::Date X_GEB_DAT;
};

// Customer look-up: finds, creates or completes the customer record of a
// passenger and hands the address back (booking passenger line,
// passenger-list browses, invoice printout). The customer table stays open
// in area::kCustomers; the caller's area is selected again.
CustomerAddress KNDADR(core::Station& st, const CustomerQuery& q);

}  // namespace pelora::masterdata

#pragma once
// The work areas of a station by name. Every slot a table is kept in has one
// handle here, named after what it holds; the number stays inside the
// handle. The numbers are fixed: filters, index keys and macros of stored
// settings reach a table by its area, the catalogue opens each table in its
// slot, and screens hand tables to each other in them (the passenger list
// stays in the main area between menu entries). Change a number only
// together with everything that reaches the table by it.
//
// A use case keeps the handles of the tables it works on in its context
// struct; a shared routine takes the handles it reads or writes as
// parameters. A routine that needs a work table for itself opens it on a
// ScratchArea, which closes it again when the routine is done.

#include <exception>

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::core {

// A work area slot. Converts to its number wherever the table store, a table
// open or an expression text takes one.
class Area {
 public:
  constexpr explicit Area(int n) : n_(n) {}
  constexpr int number() const { return n_; }
  constexpr operator int() const { return n_; }  // NOLINT: the handle stands for its number

  // The area of this slot (open or not).
  db::WorkArea& in(Station& st) const { return st.areas.area(n_); }
  void select(Station& st) const { st.areas.select(n_); }
  void close(Station& st) const { st.areas.close(n_); }

 private:
  int n_;
};

// A routine's private slot for a work table: whatever the routine opens there
// is closed when the handle goes out of scope, on every way out.
class ScratchArea {
 public:
  ScratchArea(Station& st, Area slot)
      : st_(st), slot_(slot), unwinding_(std::uncaught_exceptions()) {}
  // A failed close is reported like any other, unless the routine is
  // already leaving by an exception: that one is the fault to report.
  ~ScratchArea() noexcept(false) {
    if (std::uncaught_exceptions() > unwinding_) {
      try {
        slot_.close(st_);
      } catch (...) {
      }
      return;
    }
    slot_.close(st_);
  }
  ScratchArea(const ScratchArea&) = delete;
  ScratchArea& operator=(const ScratchArea&) = delete;

  Area slot() const { return slot_; }
  operator Area() const { return slot_; }  // NOLINT: opened and selected like any slot
  db::WorkArea& table() const { return slot_.in(st_); }

 private:
  Station& st_;
  Area slot_;
  int unwinding_;  // exceptions in flight when the handle was made
};

namespace area {

// ---- The main area and the tables of a booking ---------------------------------------

// The main area: the passenger list of the working year (PL_). Selected again
// after every menu entry; a screen that works on another table alone (a
// master table reopened for its pack, the user table of the settings tool,
// a table reopened exclusively for a reorganisation) uses it too.
inline constexpr Area kMain{1};
inline constexpr Area kPassengerList{1};
inline constexpr Area kBookingLines{2};  // BCHX_<n>: the lines of a booking entry or an import
inline constexpr Area kPurgedList{3};    // ST_: purged bookings of the year

// The booking exchange works in the slots of the tables it replaces.
inline constexpr Area kPackageList{1};       // the packages found
inline constexpr Area kPackageSelection{2};  // the packages chosen
inline constexpr Area kPackage{3};           // the package being read
inline constexpr Area kPackageOut{4};        // the package being written

// ---- Settings, printers, texts -------------------------------------------------------

inline constexpr Area kUsers{4};        // EINSTELL: users, their settings and permissions
inline constexpr Area kTextNames{5};    // TXT: names of the free texts
inline constexpr Area kCodeTags{6};     // BC_TAG: look-up tags of the user codes
inline constexpr Area kListing{7};      // DATEN: directory listings
inline constexpr Area kPrinters{8};     // DRUCKER
inline constexpr Area kCompany{70};     // PLR: company settings and letterhead
inline constexpr Area kInvoiceTexts{57};  // RECH_FN: travel conditions and bank lines
inline constexpr Area kFootnotes{59};   // FUSSNOTE
inline constexpr Area kDuplicates{201};  // D_N_T: duplicates found by the reorganisation

// ---- Yearly tables ------------------------------------------------------------------------

inline constexpr Area kInvoices{10};             // RECH
inline constexpr Area kAgencySettlements{11};    // ABRA
inline constexpr Area kOperatorSettlements{12};  // ABRV
inline constexpr Area kInsurances{13};           // VERS
inline constexpr Area kInsuranceSettlements{14};  // ABRS

// ---- The per-user work tables ------------------------------------------------------------

inline constexpr Area kTmpa{15};  // TMPA_<n>: selection and print copies
inline constexpr Area kTmpb{16};  // TMPB_<n>: sorted copies, second work table
inline constexpr Area kTmpc{17};  // TMPC_<n>: price-difference copies

// ---- Cash books ---------------------------------------------------------------------------

inline constexpr Area kBooks{20};     // boxes, month, free, booking, agency and operator books
inline constexpr Area kCash{21};      // BAR_
inline constexpr Area kCheques{22};   // S_U_
inline constexpr Area kBank{23};      // BANK
inline constexpr Area kDue{24};       // FPOS
inline constexpr Area kAccounts{27};  // BH_CODES: chart of accounts
inline constexpr Area kExportRows{100};   // BH_EXP
inline constexpr Area kExportLines{101};  // BH_EXPO
inline constexpr Area kBookTemplate{120};  // KX
inline constexpr Area kPartyBook{121};     // one agency or operator book of the cost report
inline constexpr Area kClosingBook{139};   // the book a closing posts into
inline constexpr Area kFirstTransferBook{140};  // the books of a transfer, from here up

// The flight clipboard of the passenger list (K_<n>_<mmss>) shares the
// cheques' slot: the passenger list never has the cash books open.
inline constexpr Area kFlightClipboard{22};
// A table of the last year, opened next to the current one.
inline constexpr Area kLastYear{101};

// ---- Products -----------------------------------------------------------------------------

inline constexpr Area kFlightSeries{30};       // FLGKONTG
inline constexpr Area kDatedFlights{31};       // FLGKONT
inline constexpr Area kFlightAllotments{32};   // FLGKONTA
inline constexpr Area kFares{33};              // FLGPRS
inline constexpr Area kAirportTaxes{34};       // FLGTAX
inline constexpr Area kSurcharges{35};         // FLGZUS
inline constexpr Area kHotelPriceSheets{40};   // HTL_KP

// ---- Master tables ------------------------------------------------------------------------

inline constexpr Area kAgencies{50};          // AGT
inline constexpr Area kOperators{51};         // VER
inline constexpr Area kAirlines{52};          // FLGGES
inline constexpr Area kHotels{53};            // HTL
inline constexpr Area kCustomers{54};         // KND
inline constexpr Area kAddresses{55};         // ADR
inline constexpr Area kAirports{56};          // FLGHAFEN
inline constexpr Area kIncomingAgencies{58};  // AGT_I

}  // namespace area
}  // namespace pelora::core

#pragma once
// The form variables of one booking and the booking's work table.
//
// A booking is typed into one set of variables that the booking driver
// sets to their start values once per booking; the steps (operator,
// agency, legs, hotels, passenger lines) read and change them, and every
// value a passenger typed stays as the default for the next passenger of
// the booking unless a step resets it. Each finished passenger line is
// written from these variables into the per-user work table BCHX_<n>
// (area::kBookingLines) at once; only the commit moves the lines into the
// passenger list and gives them their booking number.
//
// Money values live in the price set (the price formula's own struct), so
// the formula runs on the booking's values without a copy; everything
// else is a member here under its variable name.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "bookings/flight_step.h"
#include "bookings/insurance.h"
#include "bookings/party_step.h"
#include "core/areas.h"
#include "core/form_vars.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// One of the two hotels of a package or hotel booking (slot 1 or 2). The
// hotel's price and special-service surcharge are in the price set
// (X_HTL_P_1 / X_HTL_ZS1, X_HTL_P_2 / X_HTL2_ZS1): see hotel_price().
struct HotelSlot {
  std::string X_HTL_C = std::string(8, ' ');    // code (HTL_CODE)
  std::string X_HOTEL = std::string(30, ' ');   // name
  std::string X_FLG_ZI = std::string(3, ' ');   // destination airport of the sheet
  std::string X_HTL_K = std::string(8, ' ');    // category
  double X_OPTION = 0;                          // option value of the sheet
  std::string X_VERPF = std::string(3, ' ');    // board
  std::string X_ZIM_A = std::string(3, ' ');    // room type
  double X_ZUS_BE = 0;                          // extra beds
  double X_K_ER = 0;                            // child reduction, percent
  text::Date X_HTL_V, X_HTL_B;                  // check-in, check-out
  double X_HTLEKP = 0;                          // purchase price (not entered at booking)
  std::string X_HTL_BEM = std::string(60, ' ');  // remark
  std::string X_HTL_ZSX = std::string(40, ' ');  // special service text
  char X_SAISON = ' ';                          // season letter, ' ' none
  bool X_HTL_WA = false;                        // the slot is chosen
  double X_KONT_G = 0, X_KONT_R = 0;            // room allotment of the season (hotel count box)

  // Whether a hotel is named in the slot.
  bool named() const;
  // The slot's inputs of the services form, under their names.
  void describe(core::VarList& v);
};

// Rental car, boat, tours and transfer. Their prices are in the price set
// (X_MW_PRS, X_BJ_PRS, X_TOUR_P_1, X_TOUR_P_2, X_TRANS_PRS).
struct Services {
  std::string X_TRANSFER = "-";  // "+" with a transfer
  double X_MW = 0;               // rental cars
  text::Date X_MW_DAT_V, X_MW_DAT_B;
  double X_BJ = 0;  // boats
  text::Date X_BJ_DAT_V, X_BJ_DAT_B;
  std::string X_TOUR_1 = std::string(40, ' ');
  std::string X_TOUR_2 = std::string(40, ' ');

  void describe(core::VarList& v);
};

// The address the customer capture hands back for the passenger's line.
struct CapturedAddress {
  std::string X_ANREDE, X_STRASSE, X_PLZ, X_ORT, X_LAND, X_TELEFON, X_TELEFON_2, X_TELEFAX, X_MOBIL,
      X_EMAIL, X_INTERNET;
};

// Every form variable of one booking. The member defaults are the start
// values that depend on nothing; the driver sets the rest (today's date,
// the VAT rate, the currency, the commission modes and flags from the
// company settings, the agency preset of the travel-agency variant, the
// direct-collection answer).
struct BookingVars {
  char kind = 'C';    // BCH_ART: 'C', 'P', 'H', 'B'
  char screen = 'S';  // 'S', 'E', 'H'

  // Operator and agency (the party steps' variables). The commission rates
  // and the agency's VAT flag are also in the price set; sync_prices()
  // copies them there before the formula, and the pricing form writes
  // typed changes back to both.
  PartyVars party;

  // The eight legs in record order: H, S, T, U, V, W, Y, R.
  std::array<LegVars, 8> legs{LegVars('H'), LegVars('S'), LegVars('T'), LegVars('U'),
                              LegVars('V'), LegVars('W'), LegVars('Y'), LegVars('R')};
  LegVars& outbound() { return legs[0]; }
  LegVars& ret() { return legs[7]; }
  const LegVars& outbound() const { return legs[0]; }
  const LegVars& ret() const { return legs[7]; }
  // Free baggage per leg (<p>_FG, kg digits), blank per line.
  std::array<std::string, 8> X_FG{"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "};

  // Identity of the booking and of the current line.
  double X_BCH_NR = 0;  // set by the commit
  text::Date X_BCH_DAT;
  std::string X_VER_BCH_NR = std::string(12, ' ');
  std::string X_EXPEDIENT = std::string(12, ' ');
  text::Date X_OPTION;
  std::string X_E_TIX_NR = std::string(18, ' ');
  std::string X_TIX_ART = std::string(8, ' ');
  std::string X_TIX_DSG = std::string(8, ' ');
  std::string X_H_TIX_FB = std::string(14, ' ');
  std::string X_R_TIX_FB = std::string(14, ' ');
  double X_KND_NR = 0;
  std::string X_SEX = std::string(3, ' ');  // title: MR MRS CHD INF GRP AUT PKW
  std::string X_NAME = std::string(24, ' ');
  std::string X_VORNAME = std::string(24, ' ');
  text::Date X_GEB_DAT;
  std::string X_FLG_ART = "  ";
  std::string X_PTA = "-";
  std::string X_NOTIZ = std::string(60, ' ');

  // Paid and direct-collection flags, currency.
  std::string X_BEZ_VER = "-", X_BEZ_KND = "-", X_BEZ_HTL = "-", X_BEZ_AGT_I = "-";
  std::string X_DI_VER = "N", X_DI_AGT = "N", X_DI_KND = "N";
  std::string X_WAEHRUNG = "EUR";

  // Prices, fees, commissions (amounts, modes, flags) and the formula's
  // results; also the hotel, tour, car and boat prices.
  PriceSet prices;
  double X_VRABATT = 0;
  double X_GESAMT = 0;  // the line's total: the sales price after the form

  // Incoming agency (kinds P and H).
  std::string X_AGT_I_CODE = std::string(3, ' ');
  std::string X_AGENTUR_I = std::string(24, ' ');

  std::array<HotelSlot, 2> hotels;
  int HTL_MENU = 1;        // the slot the hotel choice works on
  Services services;
  Insurances insurances;

  // Request answers ("J", "N" or blank) and the marker of the line.
  std::string X_BCHBEM_H = "N", X_BCHBEM_R = "N";
  std::string X_BCH_BEM = std::string(12, ' ');

  // The customer capture: the customer number and birth date it returned
  // (every later line of the booking takes the number), and the address.
  double K_KND_NR = 0;
  text::Date K_GEB_DAT;
  CapturedAddress address;

  // Per booking: the customer address was captured; a note was stored.
  bool X_ADR_OK = false;
  bool X_NOTIZ_OK = false;

  // Results of the last passenger entry: accepted, stored; the screen row
  // of the line (18 to 21; 17 before the first line).
  bool X_KND_OK = false;
  bool SP_OK = false;
  int P = 17;

  // The line's own inputs (identity, dates, currency, requests, note,
  // ticket, operator booking number, clerk) under their names.
  void describe(core::VarList& v);
};

// The money of hotel slot `slot` (0 or 1) in the price set.
Money& hotel_price(BookingVars& x, int slot);
Money& hotel_surcharge(BookingVars& x, int slot);

// Copies into the price set what the formula reads there but other steps
// keep elsewhere: the kind, the party steps' commission rates and the
// agency's VAT flag, the insurance prices.
void sync_prices(BookingVars& x);

// ---- The work table BCHX_<n> --------------------------------------------------------
// Opening it and counting its lines: bookings/bookings.h.

// Appends `count` identical lines made from the booking's variables to the
// work table (each written under its own record lock) and makes them
// durable. The note is written only when `with_note` (the first line of
// the booking that has one). BCH_NR stays 0 until the commit. Returns how
// many lines were appended (fewer only when the table's file lock is held
// elsewhere, which for a per-user table does not happen in practice).
int append_work_lines(core::Station& st, db::WorkArea& work, const BookingVars& x, int count,
                      bool with_note);

}  // namespace pelora::bookings

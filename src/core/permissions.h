#pragma once
// The one place that answers "may the logged-in user do X": the twenty
// permission flags of the user record (P_B1..P_B20) under names, the
// supervisor flag P_SV, and the rights that go with a user name (raw cell
// editing and the printer name, all refund slots). Screens ask may() instead
// of testing flags themselves, so that a right is looked up the same way
// everywhere. The flag labels are the texts of the permission grid.

#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::core {

// User names that carry built-in rights: raw editing of a browse cell and
// the printer name, and all refund slots of a line. Read only through this
// header and changed only after the supervisor code; an empty name gives
// the right to nobody.
inline constexpr UserNameSetting kRawEditUser{"raw cell edit user", "KORAX"};
inline constexpr UserNameSetting kAllRefundsUser{"all refund slots user", "YQ"};

// What a user may do. The first twenty are the flags B1..B20 by number.
enum class Right : int {
  Agencies = 1,      // B1  agency and incoming-agency master data
  Operators,         // B2  operator master data, operator columns
  Tickets,           // B3  ticket-number column of settlements
  Flights,           // B4  flight series, dated flights, allotments
  Prices,            // B5  price tables and price columns
  CancelBookings,    // B6  cancel and delete passenger lines, purge
  InvoicePayments,   // B7  invoice payments, deposits, invoice deletion
  Settlements,       // B8  processing and paying settlements
  FlightChanges,     // B9  flight legs of passenger lines
  PriceChanges,      // B10 commission, currency, direct collection
  ExtraFlights,      // B11 extra flights in a booking
  ExtraHotels,       // B12 extra hotels (grid only)
  TicketNumbers,     // B13 ticket numbers in the passenger list
  CashBoxes,         // B14 cash boxes 1-5
  MonthBooks,        // B15 month books
  BookingCashBook,   // B16 the booking cash book
  AccountingBooks,   // B17 the accounting books
  Unused18,          // B18 no label, opens nothing
  CreateUsers,       // B19 creating users
  SupervisorRights,  // B20 archive, deleting users, the permission grid, ...
  Supervisor,        // P_SV: constants, mail settings, the supervisor code
  RawCellEdit,       // Ctrl+F10 raw editing of a browse cell (named user)
  PrinterName,       // editing the printer name (the same named user)
  AllRefundSlots,    // all three refund and price-difference slots (named user)
};

inline constexpr int kPermissionFlags = 20;

// The flag number 1-20 of a flag right; 0 for the others.
int flag_number(Right r);
// The right of flag n. REQUIRES: 1 <= n <= 20.
Right flag_right(int n);
// The grid label of flag n ("" for B18). REQUIRES: 1 <= n <= 20.
std::string_view flag_label(int n);

// Whether the logged-in user (the station's globals) has the right.
bool may(const Station& st, Right r);

// Whether a user of this name gets a named right (RawCellEdit, PrinterName,
// AllRefundSlots) through the company settings. Names compare trimmed and
// upper case; an empty setting names nobody.
bool is_privileged_name(const Station& st, std::string_view user_name);
// The user name that carries a named right; empty for the other rights.
std::string privileged_name(const Station& st, Right r);

// Changes the two named-right settings of the company after asking the
// supervisor code (SV_CODE) and stores them in the company settings table.
// False, and nothing changed, when the code is refused; false as well when
// a name could not be stored (no table, lock refused, longer than a user
// name), and only a name that was stored takes effect. Names are stored
// trimmed and upper case.
bool set_privileged_names(Station& st, std::string_view raw_edit_user,
                          std::string_view all_refunds_user);

// may(), then the supervisor code: the check protected actions make.
// SV_CODE is asked only when the right is there.
bool may_with_code(Station& st, Right r);

}  // namespace pelora::core

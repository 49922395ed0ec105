#pragma once
// The carrier row of the documents and the e-ticket.

#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::documents {

// "FLUGGESELLSCHAFT/CARRIER: " and the airline names (upper case) of the
// outbound and, when it differs, the return airline, from the airline
// table (area::kAirlines, closed afterwards). An airline not found has no
// name, so a one-way trip does not end in a lone " / ".
std::string carrier_line(core::Station& st, std::string_view out_code, std::string_view ret_code);

}  // namespace pelora::documents

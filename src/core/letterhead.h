#pragma once
// The pieces every report prints with: the company letterhead KOPF, the
// printer codes PRT (by the name of a code global) and CPI (pitch). Codes
// reach the spool only for printer and fax output (the print job drops
// them otherwise), so a report calls them the same way for every
// destination.

#include <optional>
#include <string>
#include <string_view>

#include "core/areas.h"
#include "core/station.h"
#include "core/texts.h"
#include "platform/print/print_job.h"

namespace pelora::core {

// Company settings of the letterhead.
inline constexpr Flag kCompactLetterhead{"compact letterhead"};  // one row less above the address lines
inline constexpr TextSetting kLetterheadExtraLine{"letterhead extra line"};  // replaces the WhatsApp line when set
inline constexpr Flag kPrinterCodeBeforeLetterhead{"printer code before letterhead"};  // Z_SATZ starts it

// The bytes of the printer code global named `name` ("FETT_EIN",
// "FETT_AUS", "BREIT_EIN", "BREIT_AUS", "SCHMAL_EIN", "SCHMAL_AUS",
// "Z_SATZ"; case ignored). nullopt for any other name; "" for a code whose
// expression text is empty or does not compile.
std::optional<std::string> printer_code_of(const Station& st, std::string_view name);

// Sends the printer code `name` to the job; another name sends nothing. The
// code's expression is evaluated as a printer code (literals, operators,
// text and number functions only), so an invalid code sends nothing rather
// than stopping the report.
void PRT(Station& st, print::PrintJob& job, std::string_view name);

// Pitch: 10 sends the condensed-off code, 12 and 17 the condensed-on code;
// other values nothing.
void CPI(Station& st, print::PrintJob& job, int pitch);

// The company letterhead at the top of the document: the company name at
// row 1 (wide on the printer, with a left margin of 6 columns for the rest of
// the document), the company lines T03-T12 of the company table and the
// WhatsApp number of the own agency, or the extra letterhead line. The agency
// table not available: the open-error message and no letterhead. The
// agencies' slot is left closed; the company table stays open in
// area::kCompany.
void KOPF(Station& st, print::PrintJob& job);

// Work areas of the letterhead.
inline constexpr core::Area kLetterheadCompanyArea = area::kCompany;
inline constexpr core::Area kLetterheadAgencyArea = area::kAgencies;

}  // namespace pelora::core

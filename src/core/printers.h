#pragma once
// Printer types and their control codes. Each code of a DRUCKER record is
// an expression text ("chr(27)+chr(69)") that evaluates to the bytes sent to
// the printer. The installation ships a few common types; users edit them
// in the settings.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelora::core {

// One shipped printer type: the record of DRUCKER, field by field.
struct PrinterType {
  std::string_view name;  // DRUCKER
  std::string_view init, fett_ein, fett_aus, breit_ein, breit_aus, schmal_ein, schmal_aus,
      nlq_ein, nlq_aus, kursiv_ein, kursiv_aus, z_satz;
};

// The printer types of a new installation, in record order. Record 1 is the
// plain text printer without control codes.
std::span<const PrinterType> shipped_printers();

// The bytes of a printer code expression. The expression may use literals,
// operators and the built-in text and number functions only: no fields, no
// variables, no dates, so a code typed into the printer table can compute a
// control string and nothing else. An empty text gives "". nullopt when the
// text does not compile or fails.
std::optional<std::string> printer_code(std::string_view expression);

}  // namespace pelora::core

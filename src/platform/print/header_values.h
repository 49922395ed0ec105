#pragma once
// Checks for values that go into control and header lines (fax number,
// e-mail addresses, subject). They come from data and forms, so a line end
// or an "@@" in them could add lines of their own to a fax drop file or a
// mail queue file, or headers to a mail. The writers refuse such values; the
// screens can check first and tell the user why.

#include <string>
#include <string_view>

namespace pelora::print {

// Why `value` may not go into a control or header line, or "" when it may:
// refused are line ends and other control characters, "@@" anywhere, and a
// trailing "@" (it would join the closing "@@" of the line).
std::string header_value_problem(std::string_view value);

// Why `address` is not a usable e-mail address, or "": everything
// header_value_problem refuses, blanks, "<", ">", ",", ";", a leading "-",
// and anything but exactly one "@" with text on both sides. Blanks around
// the address (from fixed-width fields) are ignored.
std::string mail_address_problem(std::string_view address);

// `body` with every "@@" broken up ("@ @"), so document text (a name or a
// remark that happens to hold "@@NMR ...") can never be read as a control
// line by the fax server or the mail transfer program.
std::string neutralise_control_marks(std::string_view body);

}  // namespace pelora::print

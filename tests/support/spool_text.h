#pragma once
// A printout's bytes as a text a test can hold in a raw string and compare
// whole: CR LF becomes a line end, a form feed "[FF]", a lone CR "[CR]", a
// lone LF "[LF]" before its line end, any other control byte "[1B]" and so
// on; a line that ends in blanks gets a "|" after them, so that trailing
// blanks survive an editor and still count.

#include <string>
#include <string_view>

namespace pelora::testing {

std::string spool_text(std::string_view bytes);

// The lines of `text` from `before` lines above the first line holding
// `mark` to `after` lines below it; "" when no line holds it.
std::string lines_around(std::string_view text, std::string_view mark, int before, int after);

// The sample office's address block under its letterhead, as spool_text
// shows it on the printer: the lines from the street to the e-mail address,
// without the line end after the last.
inline constexpr std::string_view kSampleAddressBlock =
    "      Hauptstr. 1\n"
    "      40210 Duesseldorf\n"
    "\n"
    "      Tel. 0211 123456\n"
    "      Fax  0211 123457\n"
    "      Internet: www.sonne.de\n"
    "      E-Mail: info@sonne.de";

}  // namespace pelora::testing

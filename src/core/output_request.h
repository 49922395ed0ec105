#pragma once
// OutputRequest: what one printout is and where it goes. The destination
// chooser of a screen fills it, the dispatcher PLR_ADF runs it, and the
// report function it names gets it with the print job: it reads the
// letterhead answer, sets the e-mail subject, and the addressing steps
// PLR_EML and PLR_FAX complete the addresses in it. A request belongs to
// one printout; nothing of it stays with the station, so a fax number asked
// for one document is not the number of the next.
//
// Texts are code page 850; the fields keep the names the screens and the
// report functions have always used for them.

#include <string>

namespace pelora::core {

struct OutputRequest {
  // Destination letter in the station's language: "A" screen, "D" printer,
  // "F" fax, "E" e-mail, "P" PDF (Dutch: "O" screen, "A" printer); see
  // destination_of(). Any other letter: the dispatcher does nothing.
  std::string AD;
  // Letterhead "J" or "N"; the choosers offer P_KD as the default.
  std::string KD;
  // Printed copies (printer output only).
  double AC = 1;
  // Name of the report function the dispatcher runs (ReportRegistry).
  std::string ADF;
  // Fax number (18 wide); blank: PLR_FAX asks and keeps the answer here.
  std::string F_FAX_NR;
  // E-mail recipient (40 wide); blank: PLR_EML asks and keeps the answer.
  std::string E_EML_E;
  // E-mail subject, set by the report function before PLR_EML.
  std::string E_EML_SB;
  // E-mail sender, set by PLR_EML from the own agency.
  std::string E_EML_S;
  // The fax drop file in the original form; empty: the user's P_TMPF. Lists
  // that fax one document per group give each group a file of its own.
  std::string fax_drop;

  // Whether the letterhead answer is "J" (blanks around ignored).
  bool letterhead() const;
};

}  // namespace pelora::core

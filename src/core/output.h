#pragma once
// The output dispatcher PLR_ADF and its addressing steps. Every document of
// the system is produced the same way: the caller fills an OutputRequest and
// calls PLR_ADF with it; the dispatcher runs the report function named in
// its ADF (see ReportRegistry) with the request into the user's spool file
// P_TMPT and then shows the spool in the viewer, prints it, drops it for the
// fax server, converts it to PDF or mails it (queue file, or the built-in
// mailer).
//
// Everything a send takes from data or forms (recipient, subject, fax
// number) is checked before it goes into a control or header line; a value
// that could add lines of its own is refused with a message. Failures of the
// printer, the converter and the mailer are shown to the user, never passed
// over.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/output_request.h"
#include "core/station.h"
#include "core/texts.h"
#include "platform/print/print_job.h"

namespace pelora::core {

// Company settings of the output. The print command for printer output
// without a DOSPRN path, as an argument vector (no shell); empty: "lp -o
// raw" where lp is installed.
inline constexpr WordsSetting kPrintCommand{"print command"};
inline constexpr Flag kFaxDropDriveQuestion{"fax drop drive question"};  // ask the fax folder's drive

// ---- The request -----------------------------------------------------------------

// The destination a letter of AD means in language `lang` ("DE": A screen,
// D printer; "NL": O screen, A printer; F fax, E e-mail, P PDF in both;
// other languages as "DE"). nullopt for any other letter.
std::optional<print::Destination> destination_of(std::string_view lang, std::string_view letter);
// The letter of a destination in language `lang`.
std::string_view destination_letter(std::string_view lang, print::Destination d);

// The questions callers ask before a request (FRAGE prompts).
namespace output_text {
inline constexpr Text3 kDestinationQuestion{
    "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? :",
    "(O)p sherm / (A)fdrukken / (F)axen / (E)mail / (P)DF ? :"};
inline constexpr Text3 kLetterheadQuestion{"Kopf drucken (J/N) ?"};
inline constexpr Text3 kCopiesQuestion{"Anzahl der Kopien ?"};
}  // namespace output_text

// ---- The dispatcher ----------------------------------------------------------------

// Runs the output request. A destination letter outside the language's
// table does nothing; an unknown report name is reported and nothing is
// printed. For fax and e-mail the wide and condensed codes and P_PRT are
// replaced for the run of the report and restored afterwards, also when the
// report throws (the exception then goes on to the caller). The addressing
// steps complete `req` (the sender, an asked number or recipient), so the
// caller sees where the document went.
void PLR_ADF(Station& st, OutputRequest& req);

// ---- Addressing steps (called by report functions) ------------------------------

// E-mail addressing, only for e-mail output: the sender E_EML_S from the own
// agency, the recipient E_EML_E asked when empty (both into `req`), the
// message naming it. For the queue transport "PQX" the header lines are
// printed from the current row; for the other transports one blank at row
// 0, column 0. Returns whether the mail is addressed. A recipient or subject that could add header lines
// is refused with a message (false).
bool PLR_EML(Station& st, print::PrintJob& job, OutputRequest& req);

// Fax addressing, only for fax output: the number F_FAX_NR of `req` asked
// (and kept there) when empty, the message naming it, then the fax server's
// control lines of fax mode 1 or 2 and the logo line on the next rows. Returns whether the fax is addressed.
// A number that could add control lines is refused with a message (false).
bool PLR_FAX(Station& st, print::PrintJob& job, OutputRequest& req);

// The built-in mailer: shows the user's mail settings (password masked),
// sends `file` (the PDF when `pdf`, else the spool text) to E_EML_E of
// `req` with subject E_EML_SB, a blind copy to M_BCC, and appends to the
// mailer log "PQX_LOG.TXT" in the mail directory. Ends with "Fertig" on success and
// with the reason on failure; waits for a key either way. Returns whether
// the mail was sent.
bool CMD_EML(Station& st, const std::filesystem::path& file, bool pdf, const OutputRequest& req);

// ---- File names ------------------------------------------------------------------------

// "<mm><ss>" of the station's clock, moved on by a second at a time while a
// queue or PDF file of that user and tag already exists, so two sends in the
// same second keep both files.
std::string free_time_tag(Station& st);

// The user's number in file names (P_BC_NR without decimals).
std::string user_number(const Station& st);

}  // namespace pelora::core

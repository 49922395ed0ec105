/*
 * Turns an OutputRequest into a finished document. PLR_ADF reads the destination from the AD
 * letter and the language, then runs the registered report into a PrintJob on the spool file
 * P_TMPT. It then hands the spool to the printer, fax, screen, PDF or mail step. PLR_EML and
 * PLR_FAX run inside report functions: they complete the request and print header or control lines
 * into the spool. The delivery steps later keep exactly the lines those same values give and pass
 * every other line through neutralise_control_marks. Globals such as P_TMPP and P_TMPE carry file
 * names between steps, and the selected work area is put back after each table use.
 */
#include "core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "core/areas.h"
#include "core/boundary.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/mail_secret.h"
#include "core/output_detail.h"
#include "core/program_log.h"
#include "core/toolkit.h"
#include "platform/console/colour.h"
#include "platform/print/drop_files.h"
#include "platform/print/header_values.h"
#include "platform/print/pdf.h"
#include "platform/print/printer.h"
#include "platform/print/smtp.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::core {

namespace fs = std::filesystem;
using print::Destination;

namespace {

// ---- Texts ------------------------------------------------------------------------------

constexpr Text3 kTooBig{
    "Text zu gross fuer die Bildschirmanzeige. Bitte eine Taste druecken !",
    "Tekst is te lang voor het scherm. Een toets indrukken a.u.b !",
    "Metin dosyasi ekran iccok buyuk. Lutfen bir tusa basin !"};
// to_pdf appends the local path of the PDF and a closing quote to this text.
constexpr Text3 kPdfMade{"PDF wurde erstellt : '", "PDF was gemaakt : '", "PDF olusturuldu '"};
constexpr Text3 kPdfFailed{"PDF konnte nicht erstellt werden ! ",
                           "Het pdf-bestand kan niet worden gemaakt !", "PDF olusturulamadi !"};
constexpr Text3 kFaxDrive{"DAVID-Ordner (Laufwerk) ? :"};
constexpr Text3 kAsPdf{"Per E-Mail als PDF-Dokument senden ? (J/N):",
                       "Per e-mail verzenden als pdf-document ? (J/N):"};

constexpr Text3 kMailTo{"E-Mail wird gesendet an: ", "E-Mail wordt verstuurd: "};
constexpr Text3 kMailToEnd{" Bitte eine Taste druecken.", " Een toets indrukken a.u.b."};
constexpr Text3 kMailAddress{"E-Mail-Adresse:", "E-Mail-Adres:"};
constexpr Text3 kMailImpossible{"E-Mail kann nicht gesendet werden. Bitte eine Taste druecken !",
                                "E-Mail kan niet verstuurd worden. Een toets indrukken a.u.b. !"};

constexpr Text3 kFaxMissing{"FAX-Modul nicht installiert !", "FAX-Modul niet geinstalleerd !"};
constexpr Text3 kFaxNumber{"Fax-Nr.:"};
constexpr Text3 kFaxTo{"FAX wird gesendet an: ", "FAX wordt verstuurd: "};
constexpr Text3 kFaxToEnd{" Bitte eine Taste druecken !", " Een toets indrukken a.u.b. !"};
constexpr Text3 kFaxImpossible{"FAX kann nicht gesendet werden. Bitte eine Taste druecken !",
                               "FAX kan niet verstuurd worden. Een toets indrukken a.u.b. !"};

constexpr Text3 kMailSending{"E-Mail wird gesendet. Bitte warten !",
                             "E-Mail wordt verstuurd. Even geduld a.u.b. !"};
constexpr Text3 kMailDone{"Fertig. Bitte eine Taste druecken !",
                          "Gereed. Een toets indrukken a.u.b. !"};
constexpr Text3 kBodyPdf{
    "E-Mail beinhaltet eine Anlage (PDF) / De e-mail bevat een bijlage (PDF)"};
constexpr Text3 kBodyTxt{
    "E-Mail beinhaltet eine Anlage (TXT) / De e-mail bevat een bijlage (TXT)"};

// Messages of our own for what the old program passed over in silence.
constexpr Text3 kUnknownReport{"Druckfunktion nicht vorhanden: ",
                               "Afdrukfunctie niet aanwezig: "};
constexpr Text3 kSpoolFailed{"Druckdatei nicht schreibbar: ", "Afdrukbestand niet schrijfbaar: "};
constexpr Text3 kNoPrinter{"Kein Drucker eingerichtet (DOSPRN-Pfad oder Druckbefehl) !",
                           "Geen printer ingesteld (DOSPRN-pad of afdrukopdracht) !"};
constexpr Text3 kPrintFailed{"Drucken fehlgeschlagen: ", "Afdrukken mislukt: "};
constexpr Text3 kFaxFailed{"FAX-Datei nicht geschrieben: ", "FAX-bestand niet geschreven: "};
constexpr Text3 kQueueFailed{"E-Mail-Datei nicht geschrieben: ",
                             "E-Mail-bestand niet geschreven: "};
constexpr Text3 kMailFailed{"E-Mail NICHT gesendet: ", "E-Mail NIET verstuurd: "};
constexpr Text3 kPressKey{"Bitte eine Taste druecken !", "Een toets indrukken a.u.b. !"};
constexpr Text3 kNoTransport{"Kein E-Mail-Versand eingerichtet !",
                             "Geen e-mailverzending ingesteld !"};
constexpr Text3 kRefusedAddress{"E-Mail-Adresse ungueltig: ", "E-Mail-adres ongeldig: "};
constexpr Text3 kRefusedSubject{"E-Mail-Betreff ungueltig: ", "E-Mail-onderwerp ongeldig: "};
constexpr Text3 kRefusedFax{"Fax-Nr. ungueltig: ", "Faxnummer ongeldig: "};

// fax_logo checks these two names in this order; the first whose file exists is used.
constexpr std::string_view kLogoFax = "\\PELORA\\PLRFAX\\LOGO.PCX";
constexpr std::string_view kLogoUtl = "\\PELORA\\PLRUTL\\LOGO.PCX";

std::string trimmed_copy(std::string_view s) { return std::string(text::alltrim(s)); }

// The screen is shown only below this size; larger spools would take the
// viewer too long to page through.
constexpr std::uintmax_t kScreenLimit = 60000;

// ---- Printer codes during fax and e-mail ------------------------------------------------

// Fax and e-mail documents go to programs that know one code set, whatever
// the user's printer: the wide and condensed codes and the printer number
// are replaced for the run of the report and put back on every way out.
class FaxCodes {
 public:
  // All six values are saved before any is overwritten. P_Z_SATZ is only saved here, so any change
  // the report makes to it is undone by the destructor.
  explicit FaxCodes(Globals& g)
      : g_(g),
        prt_(g.P_PRT),
        breit_ein_(g.P_BREIT_EIN),
        breit_aus_(g.P_BREIT_AUS),
        schmal_ein_(g.P_SCHMAL_EIN),
        schmal_aus_(g.P_SCHMAL_AUS),
        z_satz_(g.P_Z_SATZ) {
    g.P_BREIT_EIN = "chr(27)+chr(87)+chr(1)";
    g.P_BREIT_AUS = "chr(27)+chr(87)+chr(0)";
    g.P_SCHMAL_EIN = "chr(15)";
    g.P_SCHMAL_AUS = "chr(18)";
    g.P_PRT = 1;
  }
  // Runs when the optional in PLR_ADF leaves its scope, also while an exception from the report
  // passes through, so the user's codes are back before job.finish().
  ~FaxCodes() {
    g_.P_PRT = prt_;
    g_.P_BREIT_EIN = std::move(breit_ein_);
    g_.P_BREIT_AUS = std::move(breit_aus_);
    g_.P_SCHMAL_EIN = std::move(schmal_ein_);
    g_.P_SCHMAL_AUS = std::move(schmal_aus_);
    g_.P_Z_SATZ = std::move(z_satz_);
  }
  // A copy would restore the same saved values a second time, over anything set after the first
  // restore.
  FaxCodes(const FaxCodes&) = delete;
  FaxCodes& operator=(const FaxCodes&) = delete;

 private:
  Globals& g_;
  double prt_;
  std::string breit_ein_, breit_aus_, schmal_ein_, schmal_aus_, z_satz_;
};

// ---- Control lines -----------------------------------------------------------------------

// `text` with "@@" broken up in every line except those that are exactly
// one of `keep` (a form feed before and a CR after a line are not part of
// it). The addressing steps print their control or header lines into the
// spool; only lines equal to the ones the request's own values give
// survive, so no name or remark in the document can pass as one.
std::string neutralise_except(std::string_view text, const std::vector<std::string>& keep) {
  std::string out;
  out.reserve(text.size());
  std::size_t begin = 0;
  // Using <= rather than < still visits the empty piece after a final '\n'. For example, "A\n"
  // yields the lines "A" and "" and comes out again as "A\n". The loop only ends through `last`.
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    std::string_view body = line;
    while (!body.empty() && body.front() == '\f') body.remove_prefix(1);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    bool kept = false;
    // Empty entries never match, so an empty `keep` (a refused value) neutralises every line.
    for (const std::string& k : keep) kept = kept || (!k.empty() && body == k);
    out += kept ? std::string(line) : print::neutralise_control_marks(line);
    if (last) break;
    // A '\n' goes in only between pieces, so the output has exactly the input's line breaks.
    out += '\n';
    begin = end + 1;
  }
  return out;
}

int fax_mode(const Station& st) {
  const std::string m = trimmed_copy(st.g.P_FAXM);
  // Only a single digit counts: "2" gives 2, while "", "12" or "x" give 0, which PLR_FAX treats as
  // no fax module installed.
  return m.size() == 1 && m[0] >= '0' && m[0] <= '9' ? m[0] - '0' : 0;
}

// The logo line's file as the fax server names it, when the file exists.
std::string fax_logo(const Station& st) {
  for (std::string_view logo : {kLogoFax, kLogoUtl}) {
    const auto p = st.path_of(logo);
    std::error_code ec;
    // The name is returned in the server's backslash form, not the local path that was checked.
    if (p && fs::is_regular_file(*p, ec)) return std::string(logo);
  }
  return {};
}

// The control lines the request's fax number and mode give (empty when the
// number is refused or the mode has none).
std::vector<std::string> expected_fax_lines(const Station& st, const OutputRequest& req) {
  // Built from the request's number, the current mode and the logo, the same inputs PLR_FAX prints
  // from. A number the builder refuses gives an error and so nothing to keep.
  print::FaxLines f = print::fax_control_lines(req.F_FAX_NR, fax_mode(st), fax_logo(st));
  return f.error.empty() ? std::move(f.lines) : std::vector<std::string>{};
}

std::vector<std::string> expected_header_lines(const OutputRequest& req) {
  print::QueueHeader h = print::mail_queue_header(req.E_EML_S, req.E_EML_E, req.E_EML_SB);
  // An error or fewer than three lines keeps nothing, so every header-like line in the spool is
  // neutralised.
  if (!h.error.empty() || h.lines.size() < 3) return {};
  h.lines.resize(3);  // the blank lines after them need no protection
  return h.lines;
}

// ---- Files -------------------------------------------------------------------------------

bool exists(const std::optional<fs::path>& p) {
  std::error_code ec;
  // A failed check (error_code set) counts as absent.
  return p && fs::exists(*p, ec);
}

// Creates `p` empty if no such file exists yet; the system's reason when
// it cannot (file_exists when it exists).
std::error_code reserve(const fs::path& p) {
  std::error_code ec;
  // A directory that cannot be made is not reported here; it shows up as the open's error.
  fs::create_directories(p.parent_path(), ec);
  // O_EXCL makes the create fail with EEXIST when the name exists, so two runs that pick the same
  // name cannot both take it.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // errno is read straight after the failed open, before any other call can change it.
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  return {};
}

std::string pdf_name(const Station& st, std::string_view tag) {
  // P_PDF is joined without a separator, so it must end with one. With user 7 and tag "0512", the
  // name ends "P_7_0512.PDF".
  return st.g.P_PDF + "P_" + user_number(st) + "_" + std::string(tag) + ".PDF";
}
std::string queue_name(const Station& st, std::string_view tag) {
  return st.g.P_EML + "E_" + user_number(st) + "_" + std::string(tag) + ".PQX";
}

// The spool text prepared for a program outside: with "DE" the umlauts
// turned into plain letters, blanks at the very start removed; written back.
std::string prepare_for_transfer(Station& st, const fs::path& spool, bool plain_letters) {
  std::string text;
  // On a read failure the spool is left as it is and an empty text is returned.
  if (!print::read_file_bytes(spool, text).ok()) return text;
  if (plain_letters) text = SZY(st, text);
  // Only the spaces before the first character of the whole text go, not those of each line: "
  // Hi\n  x" becomes "Hi\n  x". An all-blank text becomes empty.
  const std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  (void)print::write_file_atomically(spool, text);
  return text;
}

// Converts the spool into the PDF `P_TMPP`, reserved first. False when no
// PDF came out, after saying so ("PDF konnte nicht erstellt werden !"), and
// for a write the system refused (a full disk) which file and why, as every
// refused write is said; the technical reason goes to the program's log.
bool make_pdf(Station& st, const fs::path& spool) {
  // Callers set P_TMPP through pdf_name just before this call.
  const std::string& name = st.g.P_TMPP;
  const auto pdf = st.path_of(name);
  std::string why;
  if (!pdf) {
    why = "no folder for " + name;
  } else if (const std::error_code reserved = reserve(*pdf)) {
    why = "cannot write " + pdf->string() + ": " + reserved.message();
  } else {
    const print::Result r = print::convert_spool_to_pdf(spool, *pdf);
    std::error_code ec;
    // A converter that reports success but leaves zero bytes counts as a failure.
    if (r.ok() && fs::file_size(*pdf, ec) > 0) return true;
    why = r.ok() ? "the converter left an empty file " + pdf->string() : r.error;
    // The empty or partial file is removed so the reserved name does not stay taken.
    fs::remove(*pdf, ec);
  }
  WARN(st, st.say(kPdfFailed));
  // report_refused_file gets first say. When it does not report, or there is no path, the reason
  // goes to the program log.
  if (!pdf || !report_refused_file(st, *pdf, why)) log_failure(st, "PDF not made: " + why);
  return false;
}

// ---- Destinations ------------------------------------------------------------------------

void to_printer(Station& st, const fs::path& spool, const OutputRequest& req) {
  print::PrinterTarget target;
  // Order of choice: a DOSPRN path, then the company's print command, then the platform default,
  // else a warning.
  const std::string dosprn = trimmed_copy(st.g.P_DOSPRN);
  if (!dosprn.empty()) {
    auto p = st.path_of(dosprn);
    // Reached only when path_of could not map the name and it is an absolute Linux path.
    if (!p && dosprn.front() == '/') {
      // A Linux device or file ("/dev/usb/lp0"); the settings field may
      // have upper-cased it.
      std::error_code ec;
      p = fs::path(dosprn);
      // The exact spelling wins; the lower-case form is used only when it exists and the exact one
      // does not. When neither exists, the exact form is kept.
      if (!fs::exists(*p, ec) && fs::exists(text::lower(dosprn), ec)) p = fs::path(text::lower(dosprn));
    }
    if (!p) {
      WARN(st, std::string(st.say(kPrintFailed)) + dosprn);
      return;
    }
    target.path = *p;
  } else if (std::vector<std::string> command = st.settings.get(kPrintCommand); !command.empty()) {
    target.command = std::move(command);
  } else if (auto cmd = print::default_print_command()) {
    target.command = std::move(*cmd);
  } else {
    WARN(st, st.say(kNoPrinter));
    return;
  }
  print::CopyOptions options;
  // AC is rounded half away from zero, so 2.5 gives 3 copies.
  options.copies = static_cast<int>(std::lround(req.AC));
  // print_copies gives the pause in milliseconds; wait_key takes seconds, so 1500 becomes 1.5.
  options.pause = [&st](std::int64_t ms) { st.console.wait_key(static_cast<double>(ms) / 1000.0); };
  const print::Result r = print::print_copies(spool, target, options, st.clock);
  if (!r.ok())
    report_failure(st, std::string(st.say(kPrintFailed)) + (dosprn.empty() ? target.command.front() : dosprn),
                   r.error);
}

void to_fax(Station& st, const fs::path& spool, const OutputRequest& req) {
  // A drop file given in the request takes precedence over P_TMPF.
  std::string drop = req.fax_drop.empty() ? st.g.P_TMPF : req.fax_drop;
  if (st.settings.get(kFaxDropDriveQuestion)) {
    const expr::Value answer = FRAGE(st, st.say(kFaxDrive), expr::Value("C"), "!");
    const std::string letter = answer.is_text() ? trimmed_copy(answer.text()) : "";
    // Only a single letter is put before the name, so "D" gives "D:" plus the name. Any other
    // answer leaves the name unchanged.
    if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0])))
      drop = letter + ":" + drop;
  }
  const auto target = st.path_of(drop);
  if (!target) {
    WARN(st, std::string(st.say(kFaxFailed)) + drop);
    return;
  }
  std::string text;
  print::Result r = print::read_file_bytes(spool, text);
  if (r.ok()) {
    // Only the lines this request's own number and mode give survive intact.
    std::string doc = neutralise_except(text, expected_fax_lines(st, req));
    // A document that does not end in '\n' gets a CR LF added.
    if (!doc.empty() && doc.back() != '\n') doc += print::kCrLf;
    r = print::write_file_atomically(*target, doc);
  }
  if (!r.ok()) report_failure(st, std::string(st.say(kFaxFailed)) + drop, r.error);
}

void to_screen(Station& st, const fs::path& spool) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(spool, ec);
  // When the size cannot be read, the viewer is still tried; only a known size at or over
  // kScreenLimit stops here.
  if (!ec && size >= kScreenLimit) {
    WARN(st, st.say(kTooBig));
    return;
  }
  st.console.wait_key(2);
  // The viewer gets P_TMPT by name, the same file as `spool`.
  ANZEIGEN(st, st.g.P_TMPT);
}

void to_pdf(Station& st, const fs::path& spool) {
  const std::string tag = free_time_tag(st);
  // P_TMPP must be set before make_pdf, which reads the name from it.
  st.g.P_TMPP = pdf_name(st, tag);
  // Our converter sets umlauts and box characters itself, so the text
  // keeps them (plain letters were for converters that could not).
  prepare_for_transfer(st, spool, false);
  // Where the file really is, not the name in the original's form.
  if (make_pdf(st, spool))
    WARN(st, std::string(st.say(kPdfMade)) + text::utf8_to_cp850(st.path_of(st.g.P_TMPP)->string()) + "' ");
}

void to_mail(Station& st, const fs::path& spool, const OutputRequest& req) {
  const std::string tag = free_time_tag(st);
  // P_TMPE gets its name for every transport, even those that use no queue file.
  st.g.P_TMPE = queue_name(st, tag);
  st.clock.sleep_ms(2000);
  const std::string transport = text::upper(trimmed_copy(st.g.P_MAILAPP));
  if (transport == "PQX") {
    // The transfer program reads plain letters only.
    const std::string text = prepare_for_transfer(st, spool, true);
    std::vector<std::string> keep = expected_header_lines(req);
    // The header lines go through SZY as the text did; otherwise a line with an umlaut would no
    // longer equal its converted copy in the spool and would be neutralised.
    for (std::string& line : keep) line = SZY(st, line);
    const auto queue = st.path_of(st.g.P_TMPE);
    print::Result r = queue ? print::write_file_atomically(*queue, neutralise_except(text, keep))
                            : print::Result::failure(st.g.P_TMPE);
    if (!r.ok()) report_failure(st, std::string(st.say(kQueueFailed)) + st.g.P_TMPE, r.error);
    return;
  }
  // Any value other than PQX and CLM1 to CLM4 has no transport.
  if (transport != "CLM1" && transport != "CLM2" && transport != "CLM3" && transport != "CLM4") {
    WARN(st, st.say(kNoTransport));
    return;
  }
  prepare_for_transfer(st, spool, false);  // the mailer carries umlauts as UTF-8
  const expr::Value answer = FRAGE(st, st.say(kAsPdf), expr::Value("N"), "!");
  // Only "J" sends a PDF; the default "N" and any other answer send the text.
  const bool as_pdf = answer.is_text() && trimmed_copy(answer.text()) == "J";
  if (as_pdf) {
    st.g.P_TMPP = pdf_name(st, tag);
    // make_pdf has already told the user why.
    if (!make_pdf(st, spool)) return;
    CMD_EML(st, *st.path_of(st.g.P_TMPP), true, req);
  } else {
    CMD_EML(st, spool, false, req);
  }
}

}  // namespace

// ---- Shared helpers ----------------------------------------------------------------------

namespace detail {

db::WorkArea* open_agency(Station& st, db::OpenResult* refused) {
  if (db::OpenResult r = st.use(kLetterheadAgencyArea, "AGT", db::OpenMode::Shared, "AGT"); !r) {
    if (refused) *refused = std::move(r);
    return nullptr;
  }
  (void)st.areas.set_index(kLetterheadAgencyArea, {"AGT"});  // without it: a scan
  return &st.areas.area(kLetterheadAgencyArea);
}

bool seek_own_agency(Station& st, db::WorkArea& agt) {
  const std::string code = trimmed_copy(st.g.P_AGT);
  // An empty code never matches, so no record is taken at random.
  if (code.empty()) return false;
  if (agt.index_count() > 0) return agt.seek(code, db::SeekMode::Exact);
  for (agt.go_top(); !agt.eof(); agt.skip()) {
    // The scan skips deleted records and compares trimmed codes.
    if (!agt.deleted() && trimmed_copy(agt.get(core::agt::AGT_CODE)) == code) return true;
  }
  return false;
}

}  // namespace detail

// ---- The request -------------------------------------------------------------------------

bool OutputRequest::letterhead() const { return text::alltrim(KD) == "J"; }

std::optional<Destination> destination_of(std::string_view lang, std::string_view letter) {
  const std::string l = text::upper(text::alltrim(letter));
  // An empty letter or more than one letter, such as "DF", means no destination.
  if (l.size() != 1) return std::nullopt;
  // Any language other than "NL" uses the "DE" letters.
  const bool nl = text::upper(text::alltrim(lang)) == "NL";
  switch (l[0]) {
    case 'A': return nl ? Destination::Printer : Destination::Screen;
    // D is a letter only in "DE" and O only in "NL", so ("nl", "D") gives nullopt.
    case 'D': return nl ? std::nullopt : std::optional(Destination::Printer);
    case 'O': return nl ? std::optional(Destination::Screen) : std::nullopt;
    case 'F': return Destination::Fax;
    case 'E': return Destination::Email;
    case 'P': return Destination::Pdf;
    default: return std::nullopt;
  }
}

std::string_view destination_letter(std::string_view lang, Destination d) {
  const bool nl = text::upper(text::alltrim(lang)) == "NL";
  switch (d) {
    case Destination::Screen: return nl ? "O" : "A";
    case Destination::Printer: return nl ? "A" : "D";
    case Destination::Fax: return "F";
    case Destination::Email: return "E";
    case Destination::Pdf: return "P";
  }
  // Reached only for a value outside the five listed destinations.
  return "";
}

std::string user_number(const Station& st) {
  char buf[32];
  // %.0f rounds rather than truncating: 12.0 gives "12" and 12.6 gives "13".
  std::snprintf(buf, sizeof buf, "%.0f", st.g.P_BC_NR);
  return buf;
}

std::string free_time_tag(Station& st) {
  const sys::LocalTime now = st.clock.local_now();
  // The second of the hour, 0 to 3599; for example 05:12 gives 312.
  int seconds = now.minute * 60 + now.second;
  // Each of the 3600 tags is tried once, wrapping from 3599 to 0. If "0512" is taken, "0513" is
  // tried next.
  for (int tries = 0; tries < 3600; ++tries, seconds = (seconds + 1) % 3600) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "%02d%02d", seconds / 60, seconds % 60);
    // A tag must be free for both the PDF and the queue name, so one tag serves either
    // destination.
    if (!exists(st.path_of(pdf_name(st, tag))) && !exists(st.path_of(queue_name(st, tag))))
      return tag;
  }
  char tag[24];
  std::snprintf(tag, sizeof tag, "%02d%02d", now.minute % 60, now.second % 60);
  return tag;  // every name of the hour taken: the old behaviour
}

// ---- The dispatcher ----------------------------------------------------------------------

void PLR_ADF(Station& st, OutputRequest& req) {
  const std::optional<Destination> dest = destination_of(st.g.P_LANG, req.AD);
  // An unknown letter ends the request silently, as the header describes.
  if (!dest) return;
  const ReportFunction* report = st.reports.find(req.ADF);
  if (report == nullptr) {
    WARN(st, std::string(st.say(kUnknownReport)) + trimmed_copy(req.ADF));
    return;
  }
  const auto spool = st.path_of(st.g.P_TMPT);
  if (!spool) {
    WARN(st, std::string(st.say(kSpoolFailed)) + st.g.P_TMPT);
    return;
  }
  {
    std::error_code ec;
    // A directory that cannot be made is reported through the job's status below.
    fs::create_directories(spool->parent_path(), ec);
    print::PrintJob job(*dest, *spool);
    if (!job.status().ok()) {
      report_failure(st, std::string(st.say(kSpoolFailed)) + st.g.P_TMPT, job.status().error);
      return;
    }
    {
      std::optional<FaxCodes> swapped;
      // Only fax and e-mail swap the codes; the optional destroys FaxCodes, restoring them, before
      // job.finish().
      if (*dest == Destination::Fax || *dest == Destination::Email) swapped.emplace(st.g);
      (*report)(st, job, req);
    }
    // A spool that could not be completed is reported and not delivered.
    const print::Result r = job.finish();
    if (!r.ok()) {
      report_failure(st, std::string(st.say(kSpoolFailed)) + st.g.P_TMPT, r.error);
      return;
    }
  }
  switch (*dest) {
    case Destination::Printer: to_printer(st, *spool, req); break;
    case Destination::Fax: to_fax(st, *spool, req); break;
    case Destination::Screen: to_screen(st, *spool); break;
    case Destination::Pdf: to_pdf(st, *spool); break;
    case Destination::Email: to_mail(st, *spool, req); break;
  }
}

// ---- Addressing --------------------------------------------------------------------------

namespace {

// The kept value, or when there is none the one asked for in a field of
// `width` with `picture`; an answer is kept in the request.
std::string kept_or_asked(Station& st, std::string& kept, std::string_view prompt,
                          std::size_t width, char picture) {
  std::string value = trimmed_copy(kept);
  // A value already in the request is used without asking.
  if (!value.empty()) return value;
  const expr::Value answer =
      FRAGE(st, prompt, expr::Value(std::string(width, ' ')), std::string(width, picture));
  if (answer.is_text()) value = trimmed_copy(answer.text());
  // Only a non-empty answer is stored, so an empty answer leaves the request as it was.
  if (!value.empty()) kept = value;
  return value;
}

}  // namespace

bool PLR_EML(Station& st, print::PrintJob& job, OutputRequest& req) {
  bool flag = false;
  // The selected area is remembered so it can be restored on both the failure and the success
  // path.
  const int selected = st.areas.selected();
  db::OpenResult refused;
  db::WorkArea* agt = detail::open_agency(st, &refused);
  if (agt == nullptr) {
    NF(st, refused);
    st.areas.select(selected);
    return false;
  }
  // The agency's address replaces the request's sender only when the own agency is found;
  // otherwise the sender given in the request remains.
  if (detail::seek_own_agency(st, *agt)) req.E_EML_S = trimmed_copy(agt->get(core::agt::EMAIL));
  st.areas.select(selected);  // the agency table stays open in its area

  const std::string sender = trimmed_copy(req.E_EML_S);
  // Without a sender there is nothing to send, so no address is asked.
  const std::string recipient = sender.empty()
                                    ? trimmed_copy(req.E_EML_E)
                                    : kept_or_asked(st, req.E_EML_E, st.say(kMailAddress), 40, 'X');
  // Recipient, then sender, then subject are checked; the first refusal gives its message and
  // leaves flag false.
  if (!sender.empty()) {
    if (recipient.empty()) {
      WARN(st, st.say(kMailImpossible));
    } else if (std::string p = print::mail_address_problem(recipient); !p.empty()) {
      WARN(st, std::string(st.say(kRefusedAddress)) + p);
    } else if (std::string ps = print::mail_address_problem(sender); !ps.empty()) {
      WARN(st, std::string(st.say(kRefusedAddress)) + ps);
    } else if (std::string pb = print::header_value_problem(text::alltrim(req.E_EML_SB));
               !pb.empty()) {
      WARN(st, std::string(st.say(kRefusedSubject)) + pb);
    } else {
      WARN(st, std::string(st.say(kMailTo)) + recipient + std::string(st.say(kMailToEnd)));
      flag = true;
    }
  } else if (recipient.empty()) {
    WARN(st, st.say(kMailImpossible));
  }

  const std::string transport = text::upper(trimmed_copy(st.g.P_MAILAPP));
  // PQX header lines are printed only for an addressed mail.
  if (transport == "PQX") {
    if (flag) {
      const print::QueueHeader h = print::mail_queue_header(sender, recipient, req.E_EML_SB);
      // The header starts at the job's current row and runs downward, one line per row.
      int row = job.row();
      for (const std::string& line : h.lines) job.at(row++, 0, line);
    }
  } else if (transport.starts_with("CLM")) {
    // For CLM transports the blank is written whether or not the mail is addressed.
    job.at(0, 0, " ");
  }
  return flag;
}

bool PLR_FAX(Station& st, print::PrintJob& job, OutputRequest& req) {
  // Mode 0 means P_FAXM is not a single digit.
  const int mode = fax_mode(st);
  if (mode == 0) {
    WARN(st, st.say(kFaxMissing));
    return false;
  }
  bool flag = false;
  const std::string number = kept_or_asked(st, req.F_FAX_NR, st.say(kFaxNumber), 18, '!');
  if (number.empty()) {
    WARN(st, st.say(kFaxImpossible));
  } else if (std::string p = print::header_value_problem(number); !p.empty()) {
    WARN(st, std::string(st.say(kRefusedFax)) + p);
  } else {
    WARN(st, std::string(st.say(kFaxTo)) + number + std::string(st.say(kFaxToEnd)));
    flag = true;
  }
  // Modes other than 1 and 2 print no control lines but still return true when the number is
  // accepted.
  if (flag && (mode == 1 || mode == 2)) {
    const print::FaxLines lines = print::fax_control_lines(number, mode, fax_logo(st));
    // Margin 0 makes each line start at column 0, so it equals the expected line that to_fax
    // keeps.
    job.set_margin(0);
    // Each line goes on the row after the current one, so they follow one another.
    for (const std::string& line : lines.lines) job.at(job.row() + 1, 0, line);
  }
  return flag;
}

// ---- The mailer --------------------------------------------------------------------------

bool CMD_EML(Station& st, const fs::path& file, bool pdf, const OutputRequest& req) {
  console::Console& con = st.console;
  const console::SavedRegion screen = con.save();
  const console::CursorState cursor = con.cursor();
  const console::Colours colours = con.colours();
  // Called on every return, so the caller's screen, colours and cursor come back.
  auto restore = [&] {
    con.set_colours(colours);
    con.restore(screen);
    con.set_cursor(cursor);
  };
  con.set_cursor_shape(console::CursorShape::hidden);
  con.set_colour("N+/N,,N/N");
  con.clear();
  // The recipient is lower-cased before it is shown in the log and sent.
  const std::string recipient = text::lower(trimmed_copy(req.E_EML_E));

  // The user's mail settings.
  struct Settings {
    std::string server, port, protocol, user, password_stored, auth, from, bcc;
  } s;
  const int selected = st.areas.selected();
  if (const db::OpenResult r = st.use(area::kUsers, "EINSTELL", db::OpenMode::Shared, "EINSTELL"); !r) {
    NF(st, r);
    st.areas.select(selected);
    restore();
    return false;
  }
  db::WorkArea& u = st.areas.area(area::kUsers);
  // The user's number, rounded, is the record number in EINSTELL.
  const auto recno = static_cast<std::uint32_t>(std::lround(st.g.P_BC_NR));
  bool found = false;
  // A number outside the table, such as 0, finds no settings.
  if (recno >= 1 && recno <= u.lastrec()) {
    u.go_to(recno);
    // The record must also name the logged-in user, so a number pointing at another user's record
    // gives no settings.
    found = !u.eof() && text::rtrim(u.get(einstell::BENUTZER)) == text::rtrim(st.g.P_BENUTZER);
  }
  if (found) {
    s = {trimmed_copy(u.get(einstell::M_SRV)),  trimmed_copy(u.get(einstell::M_PORT)), trimmed_copy(u.get(einstell::M_PROT)),
         trimmed_copy(u.get(einstell::M_USER)), trimmed_copy(u.get(einstell::M_PASS)), trimmed_copy(u.get(einstell::M_AUTH)),
         trimmed_copy(u.get(einstell::M_FROM)), trimmed_copy(u.get(einstell::M_BCC))};
    // A clear password from an older table is sealed now that it is read.
    if (!s.password_stored.empty() && !is_sealed_password(s.password_stored)) {
      const SecretResult sealed = seal_mail_password(st.paths.root(), s.password_stored);
      // The sealed value is written only when the record lock is granted; otherwise the table
      // keeps its current value.
      if (sealed.ok() && u.rlock()) {
        u.set(einstell::M_PASS, sealed.value);
        u.commit();
        // The lock is released after the commit.
        u.unlock_record(recno);
      }
    }
  }
  // The box stands either way; without the user's record its values are empty.
  {
    const console::Attr attr = con.colours().standard();
    con.box(4, 9, 12, 56, console::Line::single, attr, true);
    const std::array<std::pair<std::string_view, std::string>, 7> rows = {{
        {"Mailserver  : ", s.server},
        {"SMTP-Port   : ", s.port},
        {"Protokol    : ", s.protocol},
        {"User        : ", s.user},
        {"Password    : ", "**********"},
        {"From/Sender : ", s.from},
        {"BCC         : ", s.bcc},
    }};
    int row = 5;
    for (const auto& [label, value] : rows) con.write(row++, 10, std::string(label) + value);
  }
  // The users table is closed and the caller's area selected again before sending.
  st.areas.close(area::kUsers);
  st.areas.select(selected);

  con.write(13, 10, st.say(kMailSending));
  con.flush();
  // The settings stay on the screen for three seconds.
  st.clock.sleep_ms(3000);
  con.clear();

  print::Result r;
  SecretResult password = open_mail_password(st.paths.root(), s.password_stored);
  if (!password.ok()) {
    // A password that cannot be opened becomes the send's failure, with its reason.
    r = print::Result::failure(password.error);
  } else {
    print::MailServer server;
    server.host = s.server;
    // atoi gives 0 for a port that is not a number.
    server.port = std::atoi(s.port.c_str());
    server.security = print::mail_security_from_setting(s.protocol, server.port);
    const std::string auth = text::upper(s.auth);
    // J, Y or T in the setting switch on authentication.
    server.authenticate = auth == "J" || auth == "Y" || auth == "T";
    server.user = s.user;
    server.password = std::move(password.value);
    print::MailMessage m;
    // The From setting takes precedence over the request's sender.
    m.sender = s.from.empty() ? trimmed_copy(req.E_EML_S) : s.from;
    m.recipient = recipient;
    m.blind_copy = s.bcc;
    m.subject = trimmed_copy(req.E_EML_SB);
    m.body = std::string(st.say(pdf ? kBodyPdf : kBodyTxt));
    m.attachment = file;
    const auto log = st.path_of(st.g.P_EML + "PQX_LOG.TXT");
    // Without a path for P_EML, the log goes to the mail directory.
    r = print::send_mail(server, m, log.value_or(st.paths.dir(sys::Dir::Mail) / "PQX_LOG.TXT"),
                         st.clock);
    // The password is overwritten once the send has returned.
    std::fill(server.password.begin(), server.password.end(), '\0');
  }

  con.clear(13, 10, 19, 74);
  if (r.ok()) {
    con.write(13, 10, st.say(kMailDone));
  } else {
    // The server's answer goes to the log; the screen says it in a few words.
    log_failure(st, std::string(st.say(kMailFailed)) + recipient + ": " + r.error);
    con.write(13, 10, std::string(st.say(kMailFailed)) + short_reason(st, r.error));
    con.write(15, 10, st.say(kPressKey));
  }
  // The wait happens on success and failure alike, before the screen is restored.
  con.wait_key();
  restore();
  return r.ok();
}

}  // namespace pelora::core

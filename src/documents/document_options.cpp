// The output options of a booking document (destination, invoice or
// confirmation, letterhead, footnote, copies, deposit percentage, hotel or
// incoming agency, commission VAT line), the deposit box of the customer
// invoice, and the printout RECH_D through the output dispatcher with the
// run's answers.

#include <string>

#include "core/core.h"
#include "core/business_variant.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "documents/booking_document.h"
#include "documents/document_settings.h"
#include "documents/invoice_run.h"
#include "platform/text/amount_text.h"
#include "platform/text/money.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::documents {

namespace {

namespace key = console::key;

// The form's answers, kept as one-letter texts: AD destination, R_B invoice/confirmation/both, KD
// letterhead, FN footnote, TI ticket number or ID, HI hotel or incoming agency, AP commission VAT
// line. AC is the number of copies and AZ the deposit percentage; AD and KD are filled in by
// print_document before the form opens.
struct Options {
  std::string AD, R_B = "X", KD, FN = "N", TI = "I", HI = "H", AP = "N";
  double AC = 1, AZ = 0;
};

constexpr std::string_view kDestination = "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:";
constexpr std::string_view kInvoiceOrConfirmation = "(R)echnung / (B)estaetigung / (X) R&B ? ............:";
constexpr std::string_view kLetterhead = "Kopf drucken (J/N) ? ...............................:";
constexpr std::string_view kFootnote = "Fussnote einfuegen (J/N) ? .........................:";
constexpr std::string_view kCopies = "Anzahl der Kopien ? ................................:";
constexpr std::string_view kDepositPercent = "Anzahlung (%) ? ....................................:";
constexpr std::string_view kTicketOrId = "(T)icketnummer / (I)D - TCKN eintragen (T/I) ? .....:";
constexpr std::string_view kHotelOrIncoming = "An (H)otel / (I)ncoming Agentur ? ..................:";
constexpr std::string_view kCommissionVat = "Agentur-Provision/MwSt einfuegen ? .................:";

// The options form; false on Esc.
bool ask_options(DocumentRun& run, Options& o) {
  core::Station& st = run.st;
  console::Console& con = st.console;
  const int menu = run.X_MENU;
  const bool invoice = menu == item::kCustomerInvoice || menu == item::kAgencyInvoice;
  core::ScreenGuard guard(st);
  core::TON(st, core::Tone::Attention);
  core::FARBE(st, core::Colour::Picker);
  con.box(5, 3, 16, 63, console::Line::single, con.colours().standard(), true);
  ui::Form f(con);
  // Says the label and puts the field right after it. When `letters` is not empty, the field is
  // valid only if the trimmed answer is exactly one of those letters: with "RBX", "B" passes but
  // "" and "RB" do not.
  auto ask = [&](int row, std::string_view label, std::string& var, std::string_view picture,
                 std::string_view letters) -> ui::Field& {
    f.say(row, 4, label);
    ui::Field& field = f.get(row, 4 + static_cast<int>(label.size()), var, picture);
    if (!letters.empty())
      field.valid([&var, letters] {
        const std::string a(text::alltrim(var));
        return a.size() == 1 && letters.find(a) != std::string_view::npos;
      });
    return field;
  };
  // The destination letter is valid only if the user's language maps it to a destination, the same
  // lookup print_document uses later.
  ask(6, kDestination, o.AD, "!", {}).valid([&] {
    return core::destination_of(st.g.P_LANG, text::alltrim(o.AD)).has_value();
  });
  if (invoice) ask(7, kInvoiceOrConfirmation, o.R_B, "!", "RBX");
  ask(8, kLetterhead, o.KD, "!", "JN");
  ask(9, kFootnote, o.FN, "!", "JN");
  f.say(10, 4, kCopies);
  // One digit that must be above 0, so 1 to 9 copies.
  f.get(10, 4 + static_cast<int>(kCopies.size()), o.AC, "9", 1, 0).valid([&] { return o.AC > 0; });
  if (invoice) {
    f.say(11, 4, kDepositPercent);
    f.get(11, 4 + static_cast<int>(kDepositPercent.size()), o.AZ, "999%", 3, 0);
    ask(12, kTicketOrId, o.TI, "!", "TI");
  }
  if (menu == item::kHotelRegistration) ask(14, kHotelOrIncoming, o.HI, "!", "HI");
  // The commission VAT question is asked only for the agency invoice and only when the
  // commission's VAT total is zero.
  if (menu == item::kAgencyInvoice && run.totals.AGT_MWST_GES.zero()) ask(15, kCommissionVat, o.AP, "!", "JN");
  const ui::ReadResult read = f.read();
  // The form counts as cancelled when the read reports an escape or the last key was Esc.
  return !read.escaped && con.last_key() != key::kEsc;
}

// The deposit box of the customer invoice: deposit and due date can be
// changed; the rest payment follows the deposit.
void deposit_box(DocumentRun& run, DocumentRequest& req) {
  core::Station& st = run.st;
  console::Console& con = st.console;
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::Picker);
  con.box(17, 3, 21, 63, console::Line::single, con.colours().standard(), true);
  // The record's open amount is shown as the invoice amount and is the base for the rest payment.
  const double rest = run.rec.RESTBETRAG;
  ui::Form f(con);
  f.say(18, 5, "Rechnungsbetrag :");
  f.say(18, 23, text::amount_text(rest, "99999.99"));
  f.say(18, 34, "Anzahlung ....:");
  // Wide enough for a deposit of the whole amount of a group booking.
  f.get(18, 50, req.ANZX, "9999999.99", 10, 2);
  f.say(19, 5, "Restanzahlung ..:");
  f.say(19, 23, text::amount_text(req.ANZR, "99999.99"));
  f.say(19, 34, "Buchungsdatum ..:");
  f.say(19, 52, text::to_dtoc(run.head.BCH_DAT));
  f.say(20, 5, "Zu zahlen bis :");
  f.get(20, 23, req.ANZD);
  f.read();
  // The rest payment is recomputed after the read in money units, so it is exact to the cent:
  // 1200.00 less a deposit of 300.00 gives 900.00. A deposit above the amount gives a negative
  // rest.
  req.ANZR = (text::Money::units(rest) - text::Money::units(req.ANZX)).stored();
  // Padded to 10 so that the new rest fully overwrites the value shown before the read.
  con.write(19, 23, text::padr(text::amount_text(req.ANZR, "99999.99"), 10));
  core::WARN(st, "Bitte eine Taste druecken !");
}

// Runs RECH_D with `req` through the dispatcher as `out` asks; the
// registered function is put back afterwards.
void dispatch(core::Station& st, core::OutputRequest& out, const DocumentRequest& req) {
  // The function registered under "RECH_D" before this run, if there is one.
  std::optional<core::ReportFunction> kept;
  if (const core::ReportFunction* f = st.reports.find(kDocumentReport)) kept = *f;
  // The destructor runs on every way out of dispatch, exceptions included. It puts back the kept
  // function or removes the temporary one, so the lambda that refers to `req` never outlives this
  // call.
  struct Restore {
    core::Station& st;
    std::optional<core::ReportFunction>& kept;
    ~Restore() {
      if (kept)
        st.reports.add(kDocumentReport, *kept);
      else
        st.reports.remove(kDocumentReport);
    }
  } restore{st, kept};
  st.reports.add(kDocumentReport, [&req](core::Station& s, print::PrintJob& job, core::OutputRequest& o) {
    RECH_D(s, job, o, req);
  });
  out.ADF = std::string(kDocumentReport);
  // out.ADF names the report that the dispatcher runs.
  core::PLR_ADF(st, out);
}

}  // namespace

void print_document(DocumentRun& run) {
  core::Station& st = run.st;
  core::Globals& g = st.g;
  Options o;
  // The defaults are the printer letter in the user's language and the letterhead answer from
  // P_KD, or "N" when P_KD is blank.
  o.AD = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
  o.KD = std::string(text::alltrim(g.P_KD)).empty() ? "N" : std::string(text::alltrim(g.P_KD));
  // The tour operator variant defaults the hotel registration to the incoming agency and the
  // deposit to 10%. Other variants take the percentage from the installation setting.
  if (core::business_variant(st).is_tour_operator()) {
    o.HI = 'I';
    o.AZ = 10;
  } else {
    o.AZ = text::val(st.settings.get(kDepositPercentage));
  }
  if (!ask_options(run, o)) return;
  const std::string dest(text::alltrim(o.AD));
  // A blank destination ends the run without printing.
  if (dest.empty()) return;

  DocumentRequest req;
  req.X_MENU = run.X_MENU;
  req.copy = run.copy;
  req.RA = run.RA;
  req.RB = run.RB;
  req.AK = run.AKX;
  // Only the first letter is used; an empty answer falls back to 'X' (both) or 'H' (hotel).
  req.R_B = o.R_B.empty() ? 'X' : o.R_B[0];
  req.HI = o.HI.empty() ? 'H' : o.HI[0];
  req.AP = text::alltrim(o.AP) == "J";
  req.X_PAX = run.X_PAX;
  req.rec = run.rec;
  // The run's issue counter takes the place of the one read with the record.
  req.rec.RECH = run.X_RECH;
  req.UT = run.UT;
  req.FD = run.FD;
  req.STXG = run.STXG;
  req.STX_F = run.STX_F;
  req.STX_P = run.STX_P;
  // The deposit is due with the insurance in full.
  const text::Money deposit =
      (percent_of(run.totals.RS_PRS_GES, text::Rate::percent(o.AZ)) + run.totals.VERSICH_GES).rounded_cents();
  req.ANZX = deposit.stored();
  req.ANZR = (text::Money::units(run.rec.RESTBETRAG) - deposit).stored();
  // The rest falls due on FD only if travel starts on or after FD; otherwise the due date is left
  // empty.
  req.ANZD = run.UT >= run.FD ? run.FD : text::Date();
  // Only the customer invoice shows the deposit box; Esc there cancels the printout.
  if (run.X_MENU == item::kCustomerInvoice) {
    deposit_box(run, req);
    if (st.console.last_key() == key::kEsc) return;
  }
  if (text::alltrim(o.FN) == "J") {
    // FN picks the footnote record; Esc there cancels the printout.
    req.FNRECNO = core::FN(st);
    if (st.console.last_key() == key::kEsc) return;
  }
  double copies = o.AC;
  const std::optional<print::Destination> d = core::destination_of(g.P_LANG, dest);
  // The extra invoice copy applies only to the printer: 2 copies asked become 3.
  if (d == print::Destination::Printer && st.settings.get(kExtraInvoiceCopy)) copies += 1;
  core::OutputRequest out{.AD = dest,
                          .KD = std::string(text::alltrim(o.KD)),
                          .AC = copies,
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' ')};
  dispatch(st, out, req);
}

}  // namespace pelora::documents

// The rules of the booking document's blocks: the title, the info block,
// the totals with the commission and the cancellation fee, the deposits
// and the other currency. Plain values in and out; booking_document.cpp
// prints them.

#include <cstdint>
#include <string>
#include <vector>

#include "documents/booking_document.h"
#include "platform/text/money.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

using text::Money;

// The number as up to seven whole digits, trimmed: the form used for booking, customer and dunning
// numbers.
std::string whole_number(double x) { return std::string(text::alltrim(text::transform(x, "9999999", 7, 0))); }
// A rate with two decimals, trimmed, as shown in the commission, VAT and fee labels.
std::string rate(double x) { return text::str_trimmed(x, 2); }

}  // namespace

// Returns the title text and, in `dashes`, the length of its underline. An 'R' or 'B' answer picks
// the invoice or the confirmation; any other letter gives the combined title.
DocumentTitle document_title(int menu_item, char r_b, double bch_nr, double mahn) {
  const std::string nr = whole_number(bch_nr);
  switch (menu_item) {
    case item::kCustomerInvoice:
    case item::kAgencyInvoice:
      if (r_b == 'R') return {"R E C H N U N G   ( Nr.: " + nr + " )", 15};
      if (r_b == 'B') return {"B E S T A E T I G U N G   ( Nr.: " + nr + " )", 23};
      return {"B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: " + nr + " )", 45};
    case item::kCancellationInvoice:
      return {"S T O R N O - R E C H N U N G", 29};
    case item::kCustomerRegistration:
    case item::kOperatorRegistration:
      return {"R E I S E A N M E L D U N G", 27};
    case item::kHotelRegistration:
      return {"H O T E L A N M E L D U N G  ( Nr.: " + nr + " )", 27};
    case item::kReminder:
      return {"E R I N N E R U N G", 19};
    case item::kDunning:
    case item::kDunningCancelled:
      // The dunning level is appended only when `mahn` is above 0.
      return {"M A H N U N G   " + (mahn > 0 ? whole_number(mahn) : std::string()), 13};
    case item::kTicketOrder:
      return {"T I C K E T - O R D E R", 23};
    case item::kFlightRegistration:
      return {"F L U G A N M E L D U N G", 25};
    default:
      // An item not listed gets an empty title with no underline.
      return {};
  }
}

TotalsBlock totals_block(const InvoiceTotals& t, const TotalsInput& in) {
  TotalsBlock b;
  // row rounds each amount to the cent before storing it. if_above adds a row only for a positive
  // amount, so zero or negative fees get no row.
  auto row = [&](std::string label, Money amount) {
    b.rows.push_back({std::move(label), amount.rounded_cents().stored()});
  };
  auto if_above = [&](std::string label, Money amount) {
    if (amount.positive()) row(std::move(label), amount);
  };
  auto dashes = [&] { b.rows.push_back({"", 0, true}); };
  // The gross is fare, airport tax, surcharges and service fee, without insurance.
  const Money gross = t.LST_PRS_GES + t.TAX_GES + t.ZUSCHLAG_GES + t.SG_GES;
  const bool agency = in.AK == 'A';

  // On the cancellation invoice, X_BETRAG starts as the gross. It is replaced by the fee when
  // there is one, and for the agency by the fee net of commission and VAT.
  if (in.X_MENU == item::kCancellationInvoice) {
    b.X_BETRAG = gross.rounded_cents().stored();
    if_above("", t.LST_PRS_GES);
    if_above("FLUGHAFENGEBUEHR +", t.TAX_GES);
    if_above("ZUSCHLAG +", t.ZUSCHLAG_GES);
    dashes();
    row("LST-PRS/BRUTTO =", gross);
    // The fee is a percentage of the gross for 'P' (800.00 at 25% gives 200.00), the fee total for
    // 'F', and nothing otherwise.
    const Money fee = in.STXG == 'P'   ? percent_of(gross, text::Rate::percent(in.STX_P)).rounded_cents()
                      : in.STXG == 'F' ? t.STX_GEB_GES.rounded_cents()
                                       : Money{};
    if (fee.positive()) {
      const std::string label = in.STXG == 'P' ? "STORNOGEBUEHR " + rate(in.STX_P) + "% =" : "STORNOGEBUEHR =";
      // The fee row has `gap` set, so it is printed two rows down.
      b.rows.push_back({label, fee.stored(), false, true});
      b.X_BETRAG = fee.stored();
      if (agency) {
        // The commission's VAT on the fee is charged whatever the agency's
        // VAT flag says: kept as the cancellation invoice always did it.
        const Money commission = percent_of(fee, text::Rate::percent(in.agt_rate)).rounded_cents();
        const Money vat = percent_of(commission, text::Rate::percent(in.vat_rate)).rounded_cents();
        row(in.agt_mode == "P" ? "AGENTURPROVISION " + rate(in.agt_rate) + "% -" : "AGENTURPROVISION Fest -",
            commission);
        row("MwSt " + rate(in.vat_rate) + "% -", vat);
        const Money amount = fee - commission - vat;
        b.X_BETRAG = amount.stored();
        dashes();
        row("GESAMT =", amount);
      }
    }
    return b;
  }
  switch (in.X_MENU) {
    case item::kCustomerInvoice:
    case item::kAgencyInvoice:
    case item::kCustomerRegistration:
    case item::kOperatorRegistration:
    case item::kReminder:
    case item::kDunning:
    case item::kDunningCancelled:
      break;
    default:
      return b;  // registrations to the hotel, ticket order, flight registration: no amounts
  }

  // The document amount is the invoice amount the invoice record stores,
  // and every fee that makes it up has its row above "GESAMT =", so that
  // the rows add up and the open amount below is the record's.
  const Money amount = invoice_amount(t, in.kind).rounded_cents();
  b.X_BETRAG = amount.stored();

  // In the merged layout, flight surcharge slot 0 is folded into the fare row and is not listed
  // again below.
  row("", in.merged ? t.LST_PRS_GES + t.ZUSCHL_GES[0] : t.LST_PRS_GES);
  if_above("FLUGHAFENGEBUEHR +", t.TAX_GES);
  if_above(in.alt_labels ? "TICKET SERVICE CHARGE +" : "SERVICE CHARGE +", t.ZUSCHL_GES[4]);
  if (!in.merged) if_above("FLUGZUSCHLAG +", t.ZUSCHL_GES[0]);
  if_above("FESTZUSCHLAG +", t.ZUSCHL_GES[1]);
  if_above("EXTRA SERVICE +", t.ZUSCHL_GES[2]);
  if_above("BEARBEITUNGSGEBUEHR (VER.) +", t.ZUSCHL_GES[3]);
  if_above("SERVICE-GEBUEHR +", t.SG_GES);
  if_above("PTA-GEBUEHR +", t.PTA_GEB_GES);
  if_above(in.alt_labels ? "DIVERSE +" : "VERSICHERUNG +", t.VERSICH_GES);
  // The agency gets a gross subtotal that includes the insurance.
  if (agency) {
    dashes();
    row("LST-PRS/BRUTTO =", gross + t.VERSICH_GES);
  }
  // The operator registration's total leaves out service, PTA, transfer and other fees and the
  // discount. X_BETRAG still holds the invoice amount.
  if (in.X_MENU == item::kOperatorRegistration) {
    dashes();
    row("GESAMT =", t.LST_PRS_GES + t.TAX_GES + t.ZUSCHLAG_GES + t.VERSICH_GES);
    return b;
  }
  // The customer registration adds the cancellation fee total to its sum without a row of its own.
  if (in.X_MENU == item::kCustomerRegistration) {
    if_above("RABATT -", t.RABATT_GES);
    if_above("TRANSFERPREIS +", t.TR_GEB_GES);
    dashes();
    row("GESAMT =", gross + t.VERSICH_GES - t.RABATT_GES + t.ST_GEB_GES + t.TR_GEB_GES);
    return b;
  }
  if_above("TRANSFERPREIS +", t.TR_GEB_GES);
  if_above("STORNOGEBUEHR +", t.ST_GEB_GES);
  if_above("UMBUCHUNGSGEBUEHR +", t.UB_GEB_GES);
  if_above("RABATT -", t.RABATT_GES);
  // A confirmation to the agency too: its deposits and open amount are
  // those of the agency's invoice, which is net of the commission.
  if (agency) {
    if_above(in.agt_mode == "P" ? "AGENTURPROVISION " + rate(in.agt_rate) + "% -" : "AGENTURPROVISION Fest -",
             t.AGT_PROV_GES);
    if_above("MwSt " + rate(in.vat_rate) + "% -", t.AGT_MWST_GES);
  }
  dashes();
  row(in.merged ? "GESAMTBETRAG =" : "GESAMT =", amount);
  return b;
}

std::vector<TotalRow> deposit_rows(const InvoiceRecord& rec, double x_betrag, bool merged) {
  std::vector<TotalRow> rows;
  // The open amount is the document amount minus the deposits the record holds.
  const Money paid = Money::units(deposit_sum(rec));
  const Money open = Money::units(x_betrag) - paid;
  // Labels number the slots from 1 by position, and empty slots are skipped: if only slot 2 holds
  // an amount, the row reads "2.ANZAHLUNG".
  for (int n = 1; n <= kDepositSlots; ++n) {
    const DepositSlot& s = rec.slots[static_cast<std::size_t>(n - 1)];
    if (s.amount <= 0) continue;
    rows.push_back({std::string(text::alltrim(s.art)) + " " + text::to_dtoc(s.date) + " " + std::to_string(n) +
                        ".ANZAHLUNG -",
                    Money::units(s.amount).stored()});
  }
  rows.push_back({"", 0, true});
  // It is a credit only when something was paid and the open amount is negative. A negative amount
  // with no deposits is shown as a positive "RESTBETRAG".
  const bool credit = open.negative() && paid.positive();
  rows.push_back({credit ? "GUTSCHRIFT :" : merged ? "OFFENER BETRAG =" : "RESTBETRAG :", abs(open).stored()});
  return rows;
}

OtherCurrency other_currency(std::string_view currency, double amount, text::Date today) {
  // 1.95583 DEM for a euro; converted amounts are rounded once to the cent.
  constexpr std::int64_t kDem = 195'583, kEur = 100'000;
  const std::string c(text::alltrim(currency));
  const Money m = Money::units(amount);
  if (c == "DEM") return {true, scaled(m, kEur, kDem).stored(), "EUR"};
  // EUR amounts get a DEM row only before 01.03.2002; after that only DEM amounts are converted.
  if (c == "EUR" && today < *text::Date::from_ymd(2002, 3, 1)) return {true, scaled(m, kDem, kEur).stored(), "DEM"};
  return {};
}

std::vector<std::string> info_rows(const InfoValues& v) {
  std::vector<std::string> r;
  // "R" and "S" both count as invoices. The agency block appears only on invoices to the agency,
  // and the customer rows only on invoices to the customer.
  const bool invoice = v.RB == "R" || v.RB == "S";
  const bool agency = invoice && v.AK == 'A';
  const bool customer = v.AK == 'K';
  auto party = [&](std::string_view code, std::string_view tel, std::string_view fax) {
    r.push_back(std::string(code) + "(" + v.code + ")");
    r.push_back(std::string(tel) + v.phone);
    r.push_back(std::string(fax) + v.fax);
  };
  if (agency) {
    party("AGT-Code     : ", "AGT-Tel.     : ", "AGT-Fax      : ");
    // Both tax rows are printed as soon as either of the two values is set.
    if (!v.tax_office.empty() || !v.tax_number.empty()) {
      r.push_back("AGT-Finanzamt: " + v.tax_office);
      r.push_back("AGT-Steuer-Nr: " + v.tax_number);
    }
  }
  if (customer && invoice) {
    // A customer number of 0 is left out.
    if (v.KND_NR != 0) r.push_back("KND-Nr.      : " + whole_number(v.KND_NR));
    r.push_back("KND-Tel.     : " + v.customer_phone);
  }
  if (v.X_MENU == item::kOperatorRegistration || v.X_MENU == item::kTicketOrder)
    party("VER-Code     : ", "VER-Tel.     : ", "VER-Fax      : ");
  if (v.X_MENU == item::kHotelRegistration) {
    if (v.HI == 'I')
      party("AGT-I-Code   : ", "AGT-I-Tel.   : ", "AGT-I-Fax    : ");
    else
      party("HTL-Code     : ", "HTL-Tel.     : ", "HTL-Fax      : ");
  }
  if (invoice) {
    // A non-zero issue counter is appended to the booking number, for example "4711/2".
    r.push_back("Rech.-Nr.    : " + whole_number(v.BCH_NR) + (v.RECH != 0 ? "/" + whole_number(v.RECH) : std::string()));
    if (!v.BELEG_NR.empty()) r.push_back("Beleg.-Nr.   : " + v.BELEG_NR);
  }
  if (v.X_MENU == item::kCustomerInvoice || v.X_MENU == item::kAgencyInvoice ||
      v.X_MENU == item::kCancellationInvoice) {
    if (!v.steuer_nr.empty()) r.push_back("Steuer-Nr.   : " + v.steuer_nr);
    if (!v.ust_id_nr.empty()) r.push_back("USt-ID-Nr.   : " + v.ust_id_nr);
  }
  r.push_back("Buchungs-Nr. : " + whole_number(v.BCH_NR));
  r.push_back("Buchungs-Dat.: " + text::to_dtoc(v.BCH_DAT));
  if (!v.VER_BCH_NR.empty()) r.push_back("Ver.-Bch.Nr. : " + v.VER_BCH_NR);
  if (!v.EXPEDIENT.empty()) r.push_back("Expedient    : " + v.EXPEDIENT);
  if (v.clerk_line) r.push_back("Bearbeiter   : " + v.user);
  return r;
}

std::vector<std::string> setting_lines(std::string_view text, std::string_view operator_name) {
  std::vector<std::string> out;
  std::string line;
  auto flush = [&] {
    std::string l = line;
    // The search resumes after the inserted name, so a name that itself contains "%VER%" is not
    // replaced again.
    for (std::size_t p = l.find("%VER%"); p != std::string::npos; p = l.find("%VER%", p + operator_name.size()))
      l.replace(p, 5, operator_name);
    // Each line is right-trimmed. '\r' is skipped below, so CRLF text splits like LF text.
    out.emplace_back(text::rtrim(l));
    line.clear();
  };
  for (char c : text) {
    if (c == '|' || c == '\n') {
      flush();
    } else if (c != '\r') {
      line += c;
    }
  }
  // The piece after the last separator is kept too. Blank lines inside the text stay, blank lines
  // at the end are dropped, and an empty text gives no lines.
  flush();
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace pelora::documents

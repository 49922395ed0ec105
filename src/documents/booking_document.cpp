// RECH_D: the booking document printout. Reads the booking's lines from the
// work copy TMPA_<n> and the master records of its addressee, then prints
// in blocks: head (letterhead, address, info block), title, itinerary,
// passenger table, totals, deposits, closing texts and the foot. Pitch and
// margin change only on printer and fax output, where the body is at pitch
// 10 with margin 6 and the condensed blocks at pitch 17 with margin 11.

#include <cmath>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/footnotes.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "documents/booking_document.h"
#include "documents/carrier_line.h"
#include "documents/document_settings.h"
#include "masterdata/masterdata.h"
#include "platform/text/amount_text.h"
#include "platform/text/money.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {
// When the frame reports the page full at this row, the passenger table closes with a rule and
// goes on on a new page.
constexpr int kLastTableRow = 55;
// Ten characters wide; at kAmountCol 57 every amount ends at column 66, the last column of the
// 67-dash rules.
constexpr std::string_view kMoney = "9999999.99";
constexpr int kAmountCol = 57;

std::string trimmed(std::string_view s) { return std::string(text::alltrim(s)); }
std::string field(db::WorkArea& a, std::string_view name) { return trimmed(a.text(name)); }
// Whole numbers only, trimmed: 3 gives "3", 12.7 is shown with no decimals.
std::string number(double x) { return std::string(text::alltrim(text::transform(x, "99999999", 8, 0))); }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// ---- Preparation: the first line -----------------------------------------------

struct FirstLine {
  double BCH_NR = 0;
  text::Date BCH_DAT;
  char kind = ' ';
  std::string EXPEDIENT, VER_BCH_NR, SEX, NAME, VORNAME;
  double KND_NR = 0;
  std::string AGT_CODE, AGENTUR, AGT_F_P;
  double AGT_PROV = 0;
  std::string VER_CODE, VERANST;
  std::string H_FLG_CODE, R_FLG_CODE;
  std::string AGT_I_CODE, AGENTUR_I, HTL_CODE, HOTEL;
  double MWST = 0;
  std::string WAEHRUNG, DI_VER;
};

FirstLine first_line(db::WorkArea& a) {
  FirstLine f;
  a.go_top();
  // An empty work copy gives the defaults: kind blank, every code and name empty and the numbers
  // 0.
  if (a.eof()) return f;
  f.BCH_NR = a.get(core::pl::BCH_NR);
  f.BCH_DAT = a.get(core::pl::BCH_DAT);
  const std::string art = field(a, "BCH_ART");
  // Only the first character of BCH_ART is the booking kind; the code tests 'P', 'H', 'C' and 'B'.
  f.kind = art.empty() ? ' ' : art[0];
  f.EXPEDIENT = field(a, "EXPEDIENT");
  f.VER_BCH_NR = field(a, "VER_BCH_NR");
  f.KND_NR = a.get(core::pl::KND_NR);
  f.SEX = field(a, "SEX");
  f.NAME = field(a, "NAME");
  f.VORNAME = field(a, "VORNAME");
  f.AGT_CODE = field(a, "AGT_CODE");
  f.AGENTUR = field(a, "AGENTUR");
  f.AGT_F_P = field(a, "AGT_F_P");
  f.AGT_PROV = a.get(core::pl::AGT_PROV);
  f.VER_CODE = field(a, "VER_CODE");
  f.VERANST = field(a, "VERANST");
  f.H_FLG_CODE = field(a, "H_FLG_CODE");
  f.R_FLG_CODE = field(a, "R_FLG_CODE");
  f.AGT_I_CODE = field(a, "AGT_I_CODE");
  f.AGENTUR_I = field(a, "AGENTUR_I");
  f.HTL_CODE = field(a, "HTL_CODE");
  f.HOTEL = field(a, "HOTEL");
  f.MWST = a.get(core::pl::MWST);
  f.WAEHRUNG = field(a, "WAEHRUNG");
  f.DI_VER = field(a, "DI_VER");
  return f;
}

// ---- The addressee ---------------------------------------------------------------

struct Recipient {
  std::string F_TITEL, F_ANREDE, F_NAME, F_STRASSE, F_ORT, F_TELEFON;
  std::string fax, mail;
  // For the info block: the party's code, phone and fax, the agency's tax data.
  std::string code, phone, info_fax, tax_office, tax_number;
};

// Trims both parts and puts one space between them only when both are non-empty: (" 12345 ",
// "Berlin") gives "12345 Berlin", ("", "Berlin") gives "Berlin".
std::string joined(std::string_view a, std::string_view b) {
  const std::string x = trimmed(a), y = trimmed(b);
  if (x.empty()) return y;
  if (y.empty()) return x;
  return x + " " + y;
}

// The address of the record `t` stands on: name, street, postcode + town.
void take_address(Recipient& to, db::WorkArea& t, std::string_view title_field, std::string_view code_field,
                  bool with_person) {
  // F_ANREDE and F_TELEFON are left to the caller. Without with_person, F_NAME stays empty, so the
  // title field is the only name line.
  to.F_TITEL = field(t, title_field);
  if (with_person) to.F_NAME = joined(t.text("VORNAME"), t.text("NAME"));
  to.F_STRASSE = field(t, "STRASSE");
  to.F_ORT = joined(t.text("PLZ"), t.text("ORT"));
  to.fax = field(t, "TELEFAX");
  to.mail = field(t, "EMAIL");
  to.code = field(t, code_field);
  to.phone = field(t, "TELEFON");
  // The info block's fax is filled from the same TELEFAX field as the fax output number.
  to.info_fax = to.fax;
}

bool seek_in(db::WorkArea& t, int order, std::string_view key) {
  // An empty key returns false before the order is set or a seek is made, so a missing code never
  // lands on the first record.
  if (key.empty()) return false;
  t.set_order(order);
  return t.seek(key, db::SeekMode::Exact);
}

// The operator by code, else the first whose name contains the booking's
// operator name (compared as a value).
bool find_operator(db::WorkArea& ver, const FirstLine& f) {
  if (seek_in(ver, 1, f.VER_CODE)) return true;
  if (f.VERANST.empty()) return false;
  // Natural order, so the name scan finds the first match in record order.
  ver.set_order(0);
  for (ver.go_top(); !ver.eof(); ver.skip())
    if (contains(ver.get(core::ver::VERANST), f.VERANST)) return true;
  return false;
}

Recipient addressee_of(core::Station& st, const DocumentRequest& req, const FirstLine& f) {
  Recipient to;
  // Only the invoice kinds "R" and "S" address an agency; other RB values with AK 'A' get no
  // addressee.
  const bool invoice = req.RB == "R" || req.RB == "S";
  // The booking belongs to this office's own agency when its agency code equals P_AGT trimmed.
  const bool own = f.AGT_CODE == trimmed(st.g.P_AGT);
  db::WorkArea& agt = st.areas.area(masterdata::kAgencyArea);
  db::WorkArea& ver = st.areas.area(masterdata::kOperatorArea);
  db::WorkArea& htl = st.areas.area(masterdata::kHotelArea);
  db::WorkArea& agt_i = st.areas.area(masterdata::kIncomingArea);
  if (req.X_MENU == item::kOperatorRegistration || req.X_MENU == item::kTicketOrder) {
    bool found = find_operator(ver, f);
    if (req.X_MENU == item::kTicketOrder) {
      // The picked operator when the picker ends with Enter; else the one found.
      const std::uint32_t found_at = ver.recno();
      const int caller = st.areas.selected();
      // With a choice the picker's current record is the operator, unless it was left at end of
      // file.
      if (masterdata::TB_VER(st) == masterdata::Pick::Chosen) {
        found = !ver.eof();
      } else if (found) {
        ver.go_to(found_at);
      }
      // The picker may select another area; the caller's selection comes back before the address
      // is read.
      st.areas.select(caller);
    }
    // found alone is not enough: the pointer may stand at end of file after the picker.
    if (found && !ver.eof()) take_address(to, ver, "VERANST", "VER_CODE", true);
  } else if (req.X_MENU == item::kHotelRegistration) {
    // HI 'I' addresses the incoming agency by its code. Otherwise the hotel is found by name on
    // order 2, padded to 30 characters for the exact seek.
    if (req.HI == 'I') {
      if (seek_in(agt_i, 1, f.AGT_I_CODE)) take_address(to, agt_i, "AGENTUR_I", "AGT_I_CODE", false);
    } else if (seek_in(htl, 2, text::padr(f.HOTEL, 30))) {
      take_address(to, htl, "HOTEL", "HTL_CODE", false);
    }
  } else if (req.X_MENU == item::kFlightRegistration) {
    // No addressee.
  } else if (invoice && req.AK == 'A') {
    if (seek_in(agt, 1, f.AGT_CODE)) {
      take_address(to, agt, "AGENTUR", "AGT_CODE", true);
      to.F_ANREDE = field(agt, "ANREDE");
      to.tax_office = field(agt, "FINANZAMT");
      to.tax_number = field(agt, "STEUER_NR");
      // The own agency gets no mail of its own documents.
      if (own) to.mail.clear();
    }
  } else if (req.AK == 'K') {
    // The customer comes from KNDADR with the booking's title, names and number; only a chosen
    // result fills the address, else it stays empty.
    masterdata::CustomerQuery q;
    q.title = f.SEX;
    q.name = f.NAME;
    q.vorname = f.VORNAME;
    q.knd_nr = f.KND_NR;
    const masterdata::CustomerAddress k = masterdata::KNDADR(st, q);
    if (k.chosen) {
      to.F_ANREDE = trimmed(k.K_ANREDE);
      to.F_NAME = joined(k.K_VORNAME, k.K_NAME);
      to.F_STRASSE = trimmed(k.K_STRASSE);
      to.F_ORT = joined(k.K_PLZ, k.K_ORT);
      to.F_TELEFON = trimmed(k.K_TELEFON);
      to.fax = trimmed(k.K_TELEFAX);
      // Another agency's customer is that agency's to write to.
      if (own) to.mail = trimmed(k.K_EMAIL);
    }
  }
  return to;
}

// ---- Printing helpers ----------------------------------------------------------------

struct Printer {
  core::Station& st;
  print::PrintJob& job;
  core::OutputRequest& out;
  core::ReportFrame& frame;
  bool paper;  // printer or fax: pitch and margin change

  // A row below the job's current row, down rows further; the printing code advances only through
  // it and explicit rows.
  int next(int down = 1) const { return job.row() + down; }
  // Pitch 10 margin 6 for the body; condensed is pitch 17, margin 11 unless told otherwise.
  void body() { frame.pitch(10, 6); }
  void condensed(int margin = 11) { frame.pitch(17, margin); }
  void line(int row, std::string_view text) { job.at(row, 0, text); }
  void amount_row(int row, const TotalRow& r) {
    // A dashes row prints only a ten-dash rule under the amount column, with no label.
    if (r.dashes) {
      job.at(row, kAmountCol, std::string(10, '-'));
      return;
    }
    // The label is right-aligned to 56 columns, so it ends just before the amount column 57.
    if (!r.label.empty()) job.at(row, 0, text::padl(r.label, 56));
    money_at(row, kAmountCol, r.amount, kMoney);
  }
  // An amount in `picture` from `col`; one too large for it grows to the
  // left, so that it keeps its right edge and shows its value.
  void money_at(int row, int col, double amount, std::string_view picture) {
    // Example: picture "9999999.99" (10 characters) at column 57; a 10-character text starts at
    // 57, an 11-character one at 56, so both end at column 66.
    const std::string t = text::amount_text(amount, picture);
    job.at(row, col + static_cast<int>(picture.size()) - static_cast<int>(t.size()), t);
  }
};

// "FLUGGESELLSCHAFT/CARRIER: " with the airline names, upper case.
std::string carrier(core::Station& st, const FirstLine& f) { return carrier_line(st, f.H_FLG_CODE, f.R_FLG_CODE); }

// ---- The passenger table ---------------------------------------------------------------

enum class Heading { First, Continued };

void table_heading(Printer& p, const DocumentRequest& req, char kind, bool v_htl, Heading h) {
  const bool tickets = req.X_MENU == item::kTicketOrder || req.X_MENU == item::kFlightRegistration;
  const bool first = h == Heading::First;
  if (tickets) {
    // The first heading stands two rows down, a continued one right below the page head; the
    // ticket heading has only name and kind columns.
    p.line(p.next(first ? 2 : 1), first ? "KUNDEN-NAME                                       ART"
                                        : "KUNDEN-NAME                                          ART");
    p.line(p.next(), "------------------------------------------------- ------");
    return;
  }
  std::string_view text;
  // For kinds C and B the first page shows the birth date column; continued pages drop it from the
  // heading.
  if (kind == 'C' || kind == 'B')
    text = first ? "KUNDEN-NAME                    GEB.-DATUM STATUS  ART         PREIS"
                 : "KUNDEN-NAME                                STATUS    ART      PREIS";
  else if (v_htl && first)
    text = "KUNDEN-NAME                    GEB.-DATUM STATUS  ART         PREIS";
  else
    text = first ? "KUNDEN-NAME                   VERPFLEGUNG STATUS  ART         PREIS"
                 : "KUNDEN-NAME                   VERPFLEGUNG  STATUS    ART      PREIS";
  p.line(p.next(first ? 2 : 1), text);
  p.line(p.next(), "----------------------------------------- ------- ------ ----------");
}

struct TableState {
  // The running passenger number; it goes on counting across page breaks.
  int number = 0;
};

// The passenger's name on its row, cut so that it ends before the next
// column printed on that row (a line printer would overprint it).
std::string name_cell(db::WorkArea& a, int room) {
  // "SEX NAME, VORNAME" in upper case, e.g. "MR SMITH, JOHN"; cut to room characters, never more
  // than 32.
  const std::string name =
      text::upper(joined(a.get(core::pl::SEX), a.get(core::pl::NAME)) + ", " + field(a, "VORNAME"));
  return name.substr(0, static_cast<std::size_t>(std::min(32, room)));
}

void hotel_rows(Printer& p, db::WorkArea& a) {
  struct Hotel {
    std::string_view label, hotel, from, to;
  };
  // The two hotel slots of a passenger row, by their field names.
  constexpr Hotel kHotels[] = {{"HOTEL-1:", "HOTEL", "HTL_VON", "HTL_BIS"},
                               {"HOTEL-2:", "HOTEL_2", "HTL_VON_2", "HTL_BIS_2"}};
  const std::string currency = field(a, "WAEHRUNG");
  for (const Hotel& h : kHotels) {
    const std::string name = field(a, h.hotel);
    // A slot without a hotel name is skipped with its dates.
    if (name.empty()) continue;
    const int row = p.next();
    // Cut to 38 characters so the name ends before the stay dates at column 39.
    p.job.at(row, 0, std::string(h.label) + name.substr(0, 38));
    p.job.at(row, 39, "UNTERKUNFT:" + text::to_dtoc(a.date(h.from)) + "-" + text::to_dtoc(a.date(h.to)));
  }
  const std::string extras = field(a, "HTL_ZUSX");
  if (!extras.empty())
    p.line(p.next(), "SONDERLEISTUNGEN:" + extras + "  >>>ZUSCHLAG:" +
                         trimmed(text::transform(a.get(core::pl::HTL_ZUS1), "99999.99", 8, 2)) + " " + currency);
  const std::string remark = field(a, "HTL_BEM");
  if (!remark.empty()) p.line(p.next(), "BEMERKUNG:" + remark);
}

void service_rows(Printer& p, db::WorkArea& a) {
  const std::string currency = field(a, "WAEHRUNG");
  auto money = [](double x) { return trimmed(text::transform(x, "99999.99", 8, 2)); };
  struct Tour {
    std::string_view label, text, price;
  };
  for (const Tour& t : {Tour{"Tour-1 ...:", "TOUR_1", "TOUR_PRS_1"}, Tour{"Tour-2 ...:", "TOUR_2", "TOUR_PRS_2"}}) {
    const std::string tour = field(a, t.text);
    if (!tour.empty()) p.line(p.next(), std::string(t.label) + tour + "  " + currency + " " + money(a.num(t.price)));
  }
  struct Vehicle {
    std::string_view label, count, from, to;
  };
  for (const Vehicle& v : {Vehicle{"Mietwagen :", "MW", "MW_DAT_V", "MW_DAT_B"},
                           Vehicle{"Boot/Jacht:", "BJ", "BJ_DAT_V", "BJ_DAT_B"}}) {
    const double n = a.num(v.count);
    // Zero or negative counts print no row for that vehicle.
    if (n <= 0) continue;
    const int row = p.next();
    p.job.at(row, 0, std::string(v.label) + number(n));
    p.job.at(row, 14, "Mietzeit (von-bis):" + text::to_dtoc(a.date(v.from)) + "-" + text::to_dtoc(a.date(v.to)));
  }
}

void insurance_rows(Printer& p, db::WorkArea& a) {
  const std::string currency = field(a, "WAEHRUNG");
  // The three insurance slots VERS_1 to VERS_3; empty ones are skipped.
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    const std::string text = field(a, "VERS_" + n);
    if (text.empty()) continue;
    p.line(p.next(), "Vers-" + n + " ...:" + text + "  (" + currency + " " +
                         trimmed(text::transform(a.num("VERS_PRS_" + n), "99999.99", 8, 2)) + ")");
  }
}

// Prints the rows of the passenger table and adds every line to `t`.
void passenger_table(Printer& p, const DocumentRequest& req, db::WorkArea& a, char kind, bool v_flg, bool v_htl,
                     InvoiceTotals& t) {
  core::ReportFrame& frame = p.frame;
  core::Station& st = p.st;
  // Merged layout: the first surcharge is printed inside the passenger's price, except on
  // cancellation invoices.
  const bool merged = st.settings.get(kMergedSurchargeLayout);
  const bool tickets = req.X_MENU == item::kTicketOrder || req.X_MENU == item::kFlightRegistration;
  const bool cancelled = req.X_MENU == item::kCancellationInvoice || req.X_MENU == item::kDunningCancelled;
  const bool package = kind == 'P' || kind == 'H';
  // Hotel registrations and ticket documents show no prices in the table.
  const bool priced = req.X_MENU != item::kHotelRegistration && !tickets;
  const Addressee ak = req.AK == 'A' ? Addressee::Agency : Addressee::Customer;
  table_heading(p, req, kind, v_htl, Heading::First);
  TableState s;
  for (a.go_top(); !a.eof(); a.skip()) {
    ++s.number;
    const text::Date born = a.get(core::pl::GEB_DAT);
    int row = p.next();
    p.job.at(row, 0, text::transform(s.number, "99", 2, 0));
    // The first column printed after the name on this row.
    int after = 42;
    if ((kind == 'C' || kind == 'B') && !born.empty()) after = 33;
    if (package && !tickets) after = !v_htl ? 30 : born.empty() ? 42 : 32;
    if (tickets) after = 50;
    const std::string note = field(a, "NOTIZ");
    // With a note, the other columns move to the note row, so the name alone on its row may use 32
    // characters and the note gets after - 4.
    p.job.at(row, 3, name_cell(a, note.empty() ? after - 4 : 32));
    if (!note.empty()) {
      // From here on, row is the note row, so status, kind and price print beside the note.
      row = p.next();
      p.job.at(row, 3, note.substr(0, static_cast<std::size_t>(after - 4)));
    }
    if ((kind == 'C' || kind == 'B') && !born.empty()) p.job.at(row, 33, text::to_dtoc(born));
    if (package && !tickets) {
      if (!v_htl) {
        p.job.at(row, 30, field(a, "ZIM_ART") + "/" + field(a, "VERPF"));
        const double beds = a.get(core::pl::ZUS_BETT);
        if (beds > 0) {
          p.job.at(row, 37, "ZB:");
          p.job.at(row, 40, number(beds));
        }
      } else if (!born.empty()) {
        p.job.at(row, 32, text::to_dtoc(born));
      }
    }
    if (!tickets) {
      const std::string bem = field(a, "BCH_BEM");
      // Cancellation menus print STORNO; else the booking remark when it contains "REQ", otherwise
      // "OK".
      p.job.at(row, 42, cancelled ? std::string("STORNO") : contains(bem, "REQ") ? bem : std::string("OK"));
    }
    p.job.at(row, 50, field(a, "FLG_ART"));
    if (field(a, "PTA") == "+") p.job.at(row, 53, "PTA");

    InvoiceLine l = invoice_line_of(a);
    if (req.X_MENU == item::kCancellationInvoice) {
      // Cancellation fee: STXG 'F' takes the fixed STX_F. 'P' takes STX_P percent of the price,
      // rounded to cents: 20 % of 500.00 gives 100.00.
      if (req.STXG == 'F') l.STX_GEB = req.STX_F;
      if (req.STXG == 'P')
        l.STX_GEB = percent_of(text::Money::units(l.LST_PRS), text::Rate::percent(req.STX_P)).rounded_cents().stored();
    }
    if (priced)
      p.money_at(row, kAmountCol,
                 merged && req.X_MENU != item::kCancellationInvoice ? l.LST_PRS + l.ZUSCHLAG[0] : l.LST_PRS, kMoney);

    // The birth date gets its own condensed row when it was not printed in the row; it returns to
    // body pitch after.
    if (!v_htl && !born.empty()) {
      p.condensed(16);
      p.line(p.next(), "GEB.-DATUM:" + text::to_dtoc(born));
      p.body();
    }
    // Flight details per passenger only when the flights were not printed as a common itinerary;
    // hotel-only bookings have none.
    if (kind != 'H' && !v_flg) FLG_VE(st, p.job);
    // Each condensed block goes back to body pitch, so the next passenger row starts at the body
    // layout.
    if (package && !v_htl) {
      p.condensed();
      hotel_rows(p, a);
      p.body();
    }
    if (kind == 'P' || kind == 'H' || kind == 'C') {
      p.condensed();
      service_rows(p, a);
      p.body();
    }
    if (req.X_MENU != item::kHotelRegistration) {
      p.condensed();
      insurance_rows(p, a);
      p.body();
    }
    // Every line is added to the totals, also on hotel and ticket documents that show no prices.
    RECH_BER(t, l, kind, ak);

    // At the break the table closes with a 67-dash rule, the next page opens and the continued
    // heading repeats the columns.
    if (frame.page_full(kLastTableRow)) {
      p.line(p.next(), std::string(67, '-'));
      // Without the letterhead the head stands on the address row.
      frame.next_page({.label_end = 64,
                       .number_col = 65,
                       .number_picture = "",
                       .row_plain = static_cast<int>(st.g.P_ADR_Z),
                       .row_letterhead = 2});
      table_heading(p, req, kind, v_htl, Heading::Continued);
    }
  }
}

// ---- Totals, deposits, closing ------------------------------------------------------------

void print_rows(Printer& p, const std::vector<TotalRow>& rows) {
  // A row with gap gets one blank row above it.
  for (const TotalRow& r : rows) p.amount_row(p.next(r.gap ? 2 : 1), r);
}

// Invoices, cancellation invoices, reminders and dunning letters print deposit rows; registrations
// and ticket documents do not.
bool with_deposits(int menu) {
  switch (menu) {
    case item::kCustomerInvoice:
    case item::kAgencyInvoice:
    case item::kCancellationInvoice:
    case item::kReminder:
    case item::kDunning:
    case item::kDunningCancelled:
      return true;
    default:
      return false;
  }
}

void print_lines(Printer& p, const std::vector<std::string>& lines, int first_down) {
  bool first = true;
  for (const std::string& l : lines) {
    // Empty lines before the first text are dropped; later empty lines stay as blank rows. The
    // first printed line goes first_down rows down.
    if (l.empty() && first) continue;
    p.line(p.next(first ? first_down : 1), l);
    first = false;
  }
}

struct InvoiceTexts {
  std::vector<std::string> conditions, bank;
};

InvoiceTexts invoice_texts(core::Station& st) {
  InvoiceTexts t;
  db::WorkArea& fn = st.areas.area(core::area::kInvoiceTexts);
  // Texts come from the first record of the invoice text table; an empty table gives no conditions
  // and no bank lines.
  fn.go_top();
  if (fn.eof()) return t;
  for (int i = 1; i <= 8; ++i) {
    const std::string l(text::rtrim(fn.text("DE_Z" + std::to_string(i))));
    // Blank condition lines are dropped. All three bank lines are kept, even blank ones, so each
    // keeps its own foot row.
    if (!text::is_blank(l)) t.conditions.push_back(l);
  }
  for (int i = 1; i <= 3; ++i) t.bank.emplace_back(text::rtrim(fn.text("Z" + std::to_string(i))));
  return t;
}

void closing_block(Printer& p, const DocumentRequest& req, const FirstLine& f, const InvoiceTotals& t,
                   const InvoiceTexts& texts) {
  core::Station& st = p.st;
  const int menu = req.X_MENU;
  p.condensed();
  if (menu == item::kCustomerInvoice || menu == item::kAgencyInvoice) {
    print_lines(p, setting_lines(st.settings.get(kInvoiceVatNote), f.VERANST), 2);
    if (req.AP) {
      const int row = p.next();
      // The VAT contained in the total agency commission at the booking's rate, printed at column
      // 45.
      p.job.at(row, 0, "Die Agenturprovision enthaelt (" + text::str_trimmed(f.MWST, 2) + "%) MwSt.=");
      const text::Money vat = contained_vat(t.AGT_PROV_GES, text::Rate::percent(f.MWST));
      p.job.at(row, 45, text::amount_text(vat.stored(), "9999.99"));
    }
    // Kind B gets no conditions; the setting chooses five or two rows of spacing above them.
    if (f.kind != 'B') print_lines(p, texts.conditions, st.settings.get(kClosingTextSpacing) ? 5 : 2);
    const bool direct = f.DI_VER == "J";
    // Due-date texts print only when no deposit has been recorded and the booking is not collected
    // directly by the operator.
    if (deposit_sum(req.rec) == 0 && !direct) {
      if (st.settings.get(kPitchResetBeforeClosing)) p.frame.pitch(10, 0);
      // An unset due date counts as reached (an empty date is before every
      // date), so the deposit rows print with an empty due date then.
      if (menu == item::kCustomerInvoice && req.UT >= req.FD) {
        int row = p.next(2);
        p.job.at(row, 0, "Anzahlung :");
        p.money_at(row, 14, req.ANZX, "99999.99");
        p.job.at(row, 23, "EUR sofort zu zahlen");
        row = p.next();
        p.job.at(row, 0, "Restbetrag:");
        p.money_at(row, 14, req.ANZR, "99999.99");
        p.job.at(row, 23, "EUR faellig bis:" + text::to_dtoc(req.ANZD));
      } else {
        p.line(p.next(2), "Die Rechnung ist sofort faellig.");
      }
    }
    if (req.RB == "R" && direct)
      p.line(p.next(2), "Diese Rechnung ist direkt (ohne Abzuege) an den Veranstalter zu entrichten.");
  } else if (menu == item::kCancellationInvoice || menu == item::kDunningCancelled) {
    p.line(p.next(2), "Die Rechnung ist sofort faellig.");
  } else if (menu == item::kReminder || menu == item::kDunning) {
    // Reminders and dunning letters fall due seven days after today.
    p.line(p.next(2), "Die Rechnung ist faellig am " + text::to_dtoc(st.today() + 7));
  } else if (menu == item::kOperatorRegistration || menu == item::kTicketOrder ||
             menu == item::kFlightRegistration) {
    p.line(p.next(2), "Wir bitten um Bestaetigung.");
  } else if (menu == item::kCustomerRegistration) {
    print_lines(p, setting_lines(st.settings.get(kTravelRegistrationDisclaimer), f.VERANST), 2);
    constexpr std::string_view kConditions[] = {
        "Flugplanaenderungen vorbehalten. Es gelten die allg. Geschaeftsbedingungen ",
        "der Veranstalter. Ich erkenne zugleich fuer alle angemeldeten Teilnehmer ",
        "die Reisebedingungen des Veranstalters und die Befoerderungsbedingungen ",
        "der beteiligten Verkehrstraeger als verbindlich an. Bei Stornierung gibt",
        "es keine Rueckerstattung der Anzahlung.",
    };
    bool first = true;
    for (std::string_view c : kConditions) {
      p.line(p.next(first ? 2 : 1), c);
      first = false;
    }
    p.line(p.next(2), "Kundenunterschrift:");
  }
  // Customer invoices end with the signature declaration and the fare rules note from the
  // settings.
  if (menu == item::kCustomerInvoice) {
    print_lines(p, setting_lines(st.settings.get(kSignatureDeclaration), f.VERANST), 2);
    print_lines(p, setting_lines(st.settings.get(kFareRulesNote), f.VERANST), 2);
  }
  p.body();
}

}  // namespace

void RECH_D(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const DocumentRequest& req) {
  core::Globals& g = st.g;
  const int caller = st.areas.selected();
  // The letterhead is decided from the request as it comes in (the
  // addressee found below changes only the fax number and mail address).
  core::ReportFrame frame(st, job, out);
  Printer p{st, job, out, frame, frame.paper()};
  // Margin 0 from the start; the frame's pitch calls set the margins of the blocks.
  job.set_margin(0);

  // Preparation: the work copy reopened, the master tables of the addressee.
  req.copy.close(st);
  // The work copy is closed and opened again shared; when that fails nothing is printed.
  db::WorkArea* tmpa = core::open_table(st, {"TMPA_", req.copy, db::OpenMode::Shared, false});
  if (tmpa == nullptr) return;
  // When a master table cannot be opened the caller's area is selected again; no output follows.
  if (!core::open_tables(st, {{"AGT"}, {"VER"}, {"HTL"}, {"AGT_I"}, {"RECH_FN"}})) {
    st.areas.select(caller);
    return;
  }
  // Read first: the addressee look-ups and the info block use its codes and names.
  const FirstLine f = first_line(*tmpa);
  const std::string carrier_text = carrier(st, f);
  const InvoiceTexts texts = invoice_texts(st);
  // The table opens may have selected other areas; the work copy is current again for the
  // addressee look-up.
  req.copy.select(st);
  const Recipient to = addressee_of(st, req, f);
  // Padded to the widths of the output fields: 18 for the fax number, 40 for the mail address.
  out.F_FAX_NR = text::padr(to.fax, 18);
  out.E_EML_E = text::padr(to.mail, 40);

  InfoValues info;
  info.X_MENU = req.X_MENU;
  info.RB = req.RB;
  info.AK = req.AK;
  info.HI = req.HI;
  info.code = to.code;
  info.phone = to.phone;
  info.fax = to.info_fax;
  info.tax_office = to.tax_office;
  info.tax_number = to.tax_number;
  info.KND_NR = f.KND_NR;
  info.customer_phone = to.F_TELEFON;
  info.BCH_NR = f.BCH_NR;
  info.RECH = req.rec.RECH;
  info.BELEG_NR = trimmed(req.rec.BELEG_NR);
  info.steuer_nr = trimmed(g.P_STEUER_NR);
  info.ust_id_nr = trimmed(g.P_UST_ID_NR);
  info.BCH_DAT = f.BCH_DAT;
  info.VER_BCH_NR = f.VER_BCH_NR;
  info.EXPEDIENT = f.EXPEDIENT;
  info.clerk_line = st.settings.get(kClerkLineOnDocuments);
  info.user = trimmed(g.P_BENUTZER);
  // Ticket orders print no info block.
  const std::vector<std::string> info_block =
      req.X_MENU == item::kTicketOrder ? std::vector<std::string>{} : info_rows(info);

  // ---- Head
  frame.mail(req.RA + "    RECH-NR.: " + number(f.BCH_NR));
  const bool letterhead = frame.open();
  if (p.paper) {
    // Printer setting 2 also gets the Z_SATZ sequence before the body pitch.
    if (g.P_PRT == 2) core::PRT(st, job, "Z_SATZ");
    p.body();
  }
  int row = job.row() + 2;
  if (p.paper) {
    const bool compact = st.settings.get(kCompactAddressBlock);
    // Not compact: the row below P_ADR_Z. Compact: right below the letterhead, or P_ADR_Z - 2
    // without it. Never above the row after the current one: P_ADR_Z 12 with the job at row 14
    // gives 13, raised to 15.
    row = !compact ? static_cast<int>(g.P_ADR_Z) + 1 : letterhead ? job.row() + 1 : static_cast<int>(g.P_ADR_Z) - 2;
    row = std::max(row, job.row() + 1);
  }
  std::vector<std::string> address;
  // Empty address parts are left out, so the address block closes up.
  for (const std::string* s : {&to.F_TITEL, &to.F_ANREDE, &to.F_NAME, &to.F_STRASSE, &to.F_ORT})
    if (!s->empty()) address.push_back(*s);
  const int info_col = p.paper ? static_cast<int>(g.P_INFO_S) : 42;
  const std::size_t head_rows = std::max(address.size(), info_block.size());
  // Address and info block share their rows; each info row is condensed with margin 0 and the
  // pitch goes back to body after it.
  for (std::size_t i = 0; i < head_rows; ++i, ++row) {
    if (i < address.size()) job.at(row, 0, address[i]);
    if (i < info_block.size()) {
      p.condensed(0);
      job.at(row, info_col, info_block[i]);
      p.body();
    }
  }
  // Moves to the last head row, so next() continues directly below the taller of the two blocks.
  if (head_rows > 0) job.move_to(row - 1, 0);
  p.body();

  // ---- Title, PAX and carrier rows
  const DocumentTitle title = document_title(req.X_MENU, req.R_B, f.BCH_NR, req.rec.MAHN);
  // The setting moves the title four rows down instead of one.
  p.line(p.next(st.settings.get(kDocumentHeaderOffset) ? 4 : 1), title.text);
  row = p.next();
  job.at(row, 0, std::string(static_cast<std::size_t>(title.dashes), '-'));
  // The dash rule under the title carries today's date at column 59.
  job.at(row, 59, text::to_dtoc(st.today()));
  std::string pax = "PAX:" + std::to_string(req.X_PAX) + " " + " VER-BCH-NR:" +
                    (f.VER_BCH_NR.empty() ? std::string(" ") : f.VER_BCH_NR);
  if (!f.VERANST.empty()) pax += "  VERANSTALTER:" + f.VERANST;
  p.line(p.next(), pax);
  p.line(p.next(), text::upper(carrier_text));

  // ---- Itinerary
  const char kind = f.kind;
  req.copy.select(st);
  bool v_flg = true, v_htl = true;
  // Hotel-only bookings have no flights; v_flg stays true, so the table prints no flight details
  // per passenger either.
  if (kind != 'H') {
    v_flg = FLG_GL_VE(st);
    // The work copy is set back to its top before each common itinerary prints.
    tmpa->go_top();
    if (v_flg) FLG_GL(st, job, kind);
  }
  if (kind == 'P' || kind == 'H') {
    // Hotels are printed as a common itinerary only when the check allows it and the setting does
    // not want them per passenger.
    v_htl = HTL_GL_VE(st) && !st.settings.get(kHotelDetailsPerPassenger);
    tmpa->go_top();
    if (v_htl) HTL_GL(st, job);
  }
  req.copy.select(st);

  // ---- Passenger table, then the totals recomputed over its lines
  InvoiceTotals t;
  passenger_table(p, req, *tmpa, kind, v_flg, v_htl, t);
  tmpa->go_top();
  const Addressee ak = req.AK == 'A' ? Addressee::Agency : Addressee::Customer;
  // The totals are closed with the first line of the copy, which the passenger table already added
  // to them.
  if (!tmpa->eof()) close_totals(t, invoice_line_of(*tmpa), kind, ak);
  const bool tickets = req.X_MENU == item::kTicketOrder || req.X_MENU == item::kFlightRegistration;
  // The closing rule matches the table width: 56 under ticket headings, 67 under the others.
  p.line(p.next(), std::string(tickets ? 56 : 67, '-'));

  TotalsInput in;
  in.X_MENU = req.X_MENU;
  in.kind = kind;
  in.AK = req.AK;
  in.merged = st.settings.get(kMergedSurchargeLayout);
  in.alt_labels = st.settings.get(kAlternativeChargeLabels);
  in.agt_rate = f.AGT_PROV;
  in.agt_mode = f.AGT_F_P;
  in.vat_rate = f.MWST;
  in.STXG = req.STXG;
  in.STX_P = req.STX_P;
  const TotalsBlock totals = totals_block(t, in);
  print_rows(p, totals.rows);

  if (with_deposits(req.X_MENU)) {
    const std::vector<TotalRow> rows = deposit_rows(req.rec, totals.X_BETRAG, in.merged);
    print_rows(p, rows);
    // The amount of the last deposit row is what the other-currency row converts.
    const double open = rows.back().amount;
    const OtherCurrency other = other_currency(f.WAEHRUNG, open, st.today());
    // DEM and EUR are named at column 68 on the row just printed, right after the amount ending at
    // column 66.
    if (f.WAEHRUNG == "DEM" || f.WAEHRUNG == "EUR") job.at(job.row(), 68, f.WAEHRUNG);
    if (other.shown) {
      row = p.next();
      p.money_at(row, kAmountCol, other.amount, kMoney);
      job.at(row, 68, other.currency);
    }
    if (f.DI_VER == "J") p.line(p.next(2), "< Zahlung: DIREKTINKASSO >");
  }
  closing_block(p, req, f, t, texts);

  // ---- Foot: footnote, bank lines, page end
  if (req.FNRECNO > 0) print_lines(p, core::footnote_lines(st, req.FNRECNO), 2);
  p.body();
  const int foot = static_cast<int>(g.P_FUSS_Z);
  // Bank lines stand at fixed rows from P_FUSS_Z on; a blank line prints nothing but keeps its
  // row.
  for (std::size_t i = 0; i < texts.bank.size(); ++i) {
    if (text::is_blank(texts.bank[i])) continue;
    job.at(foot + static_cast<int>(i), 0, texts.bank[i]);
  }
  // The caller's area is selected again before the frame ends the page and the fax step.
  st.areas.select(caller);
  frame.end(core::FaxStep::WithFaxMode);
}

}  // namespace pelora::documents

// The settlement printouts ABRA_NED and ABRV_NED: the letter to the agency
// or the operator over the sorted print copy of the settlement browse.

#include "settlements/printout.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "core/footnotes.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "masterdata/masterdata.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "settlements/line_reader.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "settlements/accounts.h"

namespace pelora::settlements {
namespace {

using print::Destination;

constexpr int kLastRow = 57;

// Reads the named field of the current record, trims it at both ends and returns it as an owned
// string, so the result can be compared, joined or padded after the record moves on.
std::string trimmed(db::WorkArea& a, std::string_view name) { return std::string(text::alltrim(a.text(name))); }

// Prints `label` so that it ends right before column `end`.
void ending_at(print::PrintJob& job, int row, int end, std::string_view label) {
  // The start column is the end column minus the label's length, clamped at 0 so a label wider
  // than `end` starts at the left edge. Example: end 84 and "ZWISCHENSUMME:" (14 characters) start
  // at column 70 and fill columns 70 to 83.
  job.at(row, std::max(0, end - static_cast<int>(label.size())), label);
}

// Prints a Money as its stored value under the given picture. Every amount in the sum block, the
// breakdown and the payment blocks goes through here.
void money(print::PrintJob& job, int row, int col, Money c, std::string_view picture) {
  job.amount(row, col, c.stored(), picture);
}

// The addressee as its master record has it; empty when it is missing.
struct Addressee {
  // Set only when the exact seek finds the code. With an empty code, a table that does not open or
  // an unknown code, every field stays empty and the flag stays false.
  bool found = false;
  std::string name, salutation, street, postcode, town, phone, fax, email, tax_office, tax_number;
  bool vat_in_commission = false;  // AGT_MW / VER_MW "J"
};

// Loads the agency (AGT) or operator (VER) master record of `code` into a fresh work area and
// copies the fields the letter head, the fax and mail request and the commission note need. An
// empty code returns at once without touching any work area.
Addressee read_addressee(core::Station& st, Side side, const std::string& code) {
  Addressee r;
  if (code.empty()) return r;
  const bool agency = side == Side::Agency;
  // The caller's selected area is saved first so that it is selected again at the end, whether or
  // not the table opened.
  const int caller = st.areas.selected();
  const int area = agency ? masterdata::kAgencyArea : masterdata::kOperatorArea;
  // Closing the master area first means open_table never meets whatever was left open there, and
  // the area is closed again after reading.
  st.areas.close(area);
  if (db::WorkArea* a = core::open_table(st, {.table = agency ? "AGT" : "VER", .area = area}, false)) {
    // The exact seek on the code runs against index order 1 of the table.
    a->set_order(1);
    if (a->seek(code, db::SeekMode::Exact)) {
      r.found = true;
      r.name = trimmed(*a, agency ? "AGENTUR" : "VERANST");
      if (agency) {
        std::string s = trimmed(*a, "ANREDE");
        // Builds the salutation from ANREDE, NAME and VORNAME, separated by single spaces and
        // skipping empty parts. Example: "Herr", "Meier" and an empty first name give "Herr
        // Meier".
        for (const char* f : {"NAME", "VORNAME"}) {
          const std::string part = trimmed(*a, f);
          if (part.empty()) continue;
          if (!s.empty()) s += ' ';
          s += part;
        }
        r.salutation = s;
        r.tax_office = trimmed(*a, "FINANZAMT");
        r.tax_number = trimmed(*a, "STEUER_NR");
      }
      r.street = trimmed(*a, "STRASSE");
      r.postcode = trimmed(*a, "PLZ");
      r.town = trimmed(*a, "ORT");
      r.phone = trimmed(*a, "TELEFON");
      r.fax = trimmed(*a, "TELEFAX");
      r.email = trimmed(*a, "EMAIL");
      // Only the exact text "J" sets the flag. Any other value, or an empty one, leaves the
      // commission note out.
      r.vat_in_commission = trimmed(*a, agency ? "AGT_MW" : "VER_MW") == "J";
    }
    st.areas.close(area);
  }
  st.areas.select(caller);
  return r;
}

// The values a printed line shows and adds to its columns.
struct LineValues {
  Money price;       // gross or net price (with the surcharges when the setting says so)
  // Cleared only on the operator side when the dialog chose neither gross nor net. The price cell
  // then prints empty and the price is not added to the column total.
  bool price_shown = true;
  Money surcharges;  // the surcharge column
  Money taxes;
  Money discount;    // operator side with the discount column
  Money sale;        // VK_PRS (agency) or EK_PRS (operator)
};

// The column totals of the printed lines (cancelled lines print their
// prices but add only their cancellation fee, as in the calculator).
struct ColumnTotals {
  // Filled in print_line from active lines only, then printed by the subtotal rows at each page
  // break and by the sum block.
  Money price, surcharges, taxes, discount, sale;
};

// Prints one settlement letter. run() drives it in a fixed order: head, column heading, lines,
// credit and difference sections, totals, then the payment blocks and the foot. The member
// functions share the job's current row, the running line number and the two sets of totals.
class Letter {
 public:
  Letter(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const SettlementPrint& p)
      : st_(st), job_(job), req_(req), frame_(st, job, req), p_(p), agency_(p.side == Side::Agency),
        paper_(frame_.paper()), letterhead_(frame_.letterhead()),
        gross_(text::alltrim(p.choices.NB) == "B"), net_(text::alltrim(p.choices.NB) == "N"),
        in_price_(st.settings.get(kSurchargesInPriceColumn)), discount_col_(st.settings.get(kDiscountColumn)) {}

  void run();

 private:
  void head(const Addressee& to);
  void heading(int row);
  void subtotal(int row);
  void page_break();
  void identity(int row, db::WorkArea& a);
  LineValues values(const Line& l, db::WorkArea& a) const;
  void print_line(db::WorkArea& a, const LineReader& reader);
  Money slot_section(int area, SlotKind kind, bool listed);
  void sum_block(Money diffs, Money credits, Money amount);
  void breakdown(Money diffs, Money credits, Money amount);
  void payment_block();
  void old_settlement_block(Money amount);
  void commission_note(const Addressee& to);
  void foot();
  // The widths match the column tables. The agency's last cell is at column 129, giving a
  // 130-character rule; the operator's is at 132, giving a 133-character rule.
  std::string dashes() const { return std::string(agency_ ? 130 : 133, '-'); }
  // Pitch changes are sent only when the destination is paper. Other destinations keep their
  // single pitch.
  void cpi(int pitch) {
    if (paper_) core::CPI(st_, job_, pitch);
  }

  core::Station& st_;
  print::PrintJob& job_;
  core::OutputRequest& req_;
  core::ReportFrame frame_;
  const SettlementPrint& p_;
  const bool agency_, paper_, letterhead_, gross_, net_, in_price_, discount_col_;
  // identity() increments this number, so the rows of the credit and price-difference sections
  // continue the numbering of the settlement lines.
  int number_ = 0;  // line numbers, on through the credit sections
  // add_line() adds every printed line here, cancelled ones included. run() then calls finish()
  // before the final amount is derived from these totals.
  Totals t_;
  ColumnTotals cols_;
};

// The addressee lines go on the left and the code, phone, fax, tax and number lines on the right,
// both starting on the same row. The title, its underline, today's date, the return line and the
// date range follow below.
void Letter::head(const Addressee& to) {
  const int base_margin = paper_ ? 6 : 0;
  frame_.pitch(10, base_margin, core::PageRules::EveryDestination);
  std::vector<std::string> left;
  for (const std::string* s : {&to.name, &to.salutation, &to.street})
    if (!s->empty()) left.push_back(*s);
  // Postcode and town are joined with a space and trimmed, so a missing postcode and town leave an
  // empty string and add no lines. A present town line is preceded by one blank line.
  const std::string place = to.postcode + " " + to.town;
  const std::string town(text::alltrim(place));
  if (!town.empty()) {
    left.emplace_back();
    left.push_back(town);
  }
  const std::string nr = std::to_string(p_.number);
  std::vector<std::string> right;
  if (agency_) {
    right = {"Agt.-Code    : (" + p_.party + ")", "Agt.-Tel.    : " + to.phone, "Agt.-Fax     : " + to.fax};
    // The agency's tax office and tax number lines appear only when at least one of the two is
    // filled. Once they appear, both are printed.
    if (!to.tax_office.empty() || !to.tax_number.empty()) {
      right.push_back("AGT-Finanzamt: " + to.tax_office);
      right.push_back("AGT-Steuer-Nr: " + to.tax_number);
    }
    if (p_.number > 0) right.push_back("Abrech.-Nr.  : " + nr);
    const std::string company_tax(text::alltrim(st_.g.P_STEUER_NR));
    if (!company_tax.empty()) right.push_back("Steuer-Nr.   : " + company_tax);
    right.push_back("Bearbeiter   : " + std::string(text::alltrim(st_.g.P_BENUTZER)));
  } else {
    right = {"Ver.-Code   : (" + p_.party + ")", "Ver.-Tel.   : " + to.phone, "Ver.-Fax    : " + to.fax};
    if (p_.number > 0) right.push_back("Abrech.-Nr. : " + nr);
    right.push_back("Bearbeiter  : " + std::string(text::alltrim(st_.g.P_BENUTZER)));
  }
  // On paper, the info column comes from the company setting P_INFO_S and the block starts at
  // least one row below P_ADR_Z. On other destinations it sits at column 42 on the next row.
  const int info_col = paper_ ? static_cast<int>(st_.g.P_INFO_S) : 42;
  const int top = paper_ ? std::max(static_cast<int>(st_.g.P_ADR_Z) + 1, job_.row() + 1) : job_.row() + 1;
  // Runs to the longer of the two lists, so each row can carry a left line, a right line or both.
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const int row = top + static_cast<int>(i);
    if (i < left.size() && !left[i].empty()) job_.at(row, 0, left[i]);
    if (i < right.size()) {
      // The info block stands in small print from the paper's left edge.
      cpi(17);
      // The info column is measured from the paper's edge, so the current margin is subtracted,
      // with a floor of 0.
      job_.at(row, std::max(0, info_col - job_.margin()), right[i]);
      cpi(10);
    }
  }

  // The title goes two rows below the last row written by the address block, whichever side was
  // longer.
  const int title = job_.row() + 2;
  if (agency_) {
    job_.at(title, 0, "A G E N T U R A B R E C H N U N G");
    if (p_.number > 0) job_.at(title, 38, "Nr.: " + nr);
    job_.at(title + 1, 0, std::string(33, '-'));
  } else {
    job_.at(title, 0, "V E R A N S T A L T E R A B R E C H N U N G");
    if (p_.number > 0) job_.at(title, 46, "Nr.: " + nr);
    job_.at(title + 1, 0, std::string(43, '-'));
  }
  job_.at(title + 1, 57, st_.today());
  // The return line P_RB is printed only when the frame has no letterhead.
  if (!letterhead_) job_.at(job_.row() + 2, 0, text::alltrim(st_.g.P_RB));
  // The date range line is printed when either bound is set. An empty bound is still formatted by
  // to_dtoc.
  if (!p_.from.empty() || !p_.to.empty())
    job_.at(job_.row() + 2, 0,
            "Abrechnungsdatum von: " + text::to_dtoc(p_.from) + "  bis: " + text::to_dtoc(p_.to));
}

// With neither gross nor net chosen there is no column heading. The cursor is only moved to that
// row, so the lines still start below it.
void Letter::heading(int row) {
  if (!gross_ && !net_) {
    job_.move_to(row, 0);
    return;
  }
  std::string h;
  if (agency_) {
    h = gross_ ? "NR.  BCH-NR.  TICKET-NR       HINFLUG           RUECKFLUG         NAME                  "
                 "BRUTTO ZUSCHL.     TAX RUECKER. VK-PREIS K"
               : "NR.  BCH-NR.  TICKET-NR       HINFLUG           RUECKFLUG         NAME                  "
                 " NETTO ZUSCHL.     TAX RUECKER. VK-PREIS K";
  } else {
    // The operator's fourth amount column is headed as a discount when the discount column is on
    // and as credits otherwise. This matches sum_block, which puts the discount total or the
    // credits at column 113.
    const std::string_view tail = discount_col_ ? " ZUSCHLAG      TAX   RABATT  EK-PREIS V"
                                                : " ZUSCHLAG      TAX RUECKERS. EK-PREIS V";
    h = std::string("NR.  VERBCHNR TICKET-CODE/NR  HINFLUG           RUECKFLUG         NAME                  ") +
        (gross_ ? "BRUTTO" : " NETTO") + std::string(tail);
  }
  job_.at(row, 0, h);
  // The dash groups of this rule line up with the columns of the heading above and with the cell
  // columns of the amount tables.
  job_.at(row + 1, 0,
          agency_ ? "---- -------- --------------  ----------------  ----------------  --- -------------- "
                    "--------- ------- ------- ------- --------- -"
                  : "---- -------- --------------  ----------------  ----------------  --- -------------- "
                    "--------- -------- -------- -------- --------- -");
}

// The amounts of a line and of the subtotal rows, and the line's payment
// mark. Agency: price, surcharges, taxes, sales price; operator: price,
// fixed or percentage, surcharges, taxes, discount, purchase price.
const core::ColumnTable kAgencyAmounts({{.col = 85, .picture = "999999.99", .money = true},
                                        {.col = 95, .picture = "9999.99", .money = true},
                                        {.col = 103, .picture = "9999.99", .money = true},
                                        {.col = 119, .picture = "999999.99", .money = true},
                                        {.col = 129}});
// Column 94 holds the one-character F/P mark between the price (nine characters from 85, ending at
// 93) and the surcharges at 95.
const core::ColumnTable kOperatorAmounts({{.col = 85, .picture = "999999.99", .money = true},
                                          {.col = 94},
                                          {.col = 95, .picture = "99999.99", .money = true},
                                          {.col = 104, .picture = "99999.99", .money = true},
                                          {.col = 113, .picture = "99999.99", .money = true},
                                          {.col = 122, .picture = "999999.99", .money = true},
                                          {.col = 132}});

// An amount cell, empty where the column is not printed.
core::Cell amount_if(bool shown, Money m) { return shown ? core::Cell(m.stored()) : core::Cell(); }

// The subtotal row of a page break.
void Letter::subtotal(int row) {
  // The agency surcharges cell stays empty when the surcharges are already in the price column. On
  // the operator side the price cell stays empty without gross or net, the F/P cell always stays
  // empty, and the discount cell is filled only with the discount column on.
  if (agency_) {
    ending_at(job_, row, 84, "ZWISCHENSUMME:");
    kAgencyAmounts.print(job_, row,
                         {cols_.price.stored(), amount_if(!in_price_, cols_.surcharges), cols_.taxes.stored(),
                          cols_.sale.stored()});
  } else {
    ending_at(job_, row, 78, "ZWISCHENSUMME:");
    kOperatorAmounts.print(job_, row,
                           {amount_if(gross_ || net_, cols_.price), {}, cols_.surcharges.stored(), cols_.taxes.stored(),
                            amount_if(discount_col_, cols_.discount), cols_.sale.stored()});
  }
}

// The subtotal is printed before next_page so that it closes the old page. It is repeated at the
// top of the new page, one row lower on the agency side, and the column heading follows two rows
// below it.
void Letter::page_break() {
  job_.at(job_.row() + 1, 0, dashes());
  subtotal(job_.row() + 1);
  frame_.next_page({.number_picture = ""});
  subtotal(job_.row() + (agency_ ? 2 : 1));
  heading(job_.row() + 2);
}

// The identity columns of a line: number, booking number (the own booking
// type and number, or the operator's), ticket, "F" for a free ticket, the
// two legs (the date, or the remark or "VOID" in its place, and the route),
// sex and name.
const core::ColumnTable kLetterIdentity({{.col = 0, .picture = "9999"},
                                         {.col = 5},
                                         {.col = 6, .picture = "9999999"},
                                         {.col = 14},
                                         {.col = 28},
                                         {.col = 30},
                                         {.col = 39},
                                         {.col = 48},
                                         {.col = 57},
                                         {.col = 66},
                                         {.col = 70}});

// Each branch adds the same number of cells (eleven, one for each column of kLetterIdentity), so
// the cells after a short branch still land in their columns. The own-number branch prints the
// first character of BCH_ART and BCH_NR. The other branch prints the operator's number padded to 8
// characters and an empty cell.
void Letter::identity(int row, db::WorkArea& a) {
  std::vector<core::Cell> cells;
  cells.emplace_back(static_cast<double>(++number_));
  if (agency_ && p_.choices.own_booking_numbers) {
    cells.insert(cells.end(), {std::string(a.text("BCH_ART")).substr(0, 1), a.num("BCH_NR")});
  } else {
    cells.insert(cells.end(), {text::padr(trimmed(a, "VER_BCH_NR"), 8), core::Cell()});
  }
  cells.emplace_back(text::padr(trimmed(a, "E_TIX_NR"), 14));
  cells.push_back(trimmed(a, "TIX_ART") == "FREE" ? core::Cell(std::string("F")) : core::Cell());
  // The first pass covers the outbound leg with the H_ fields and the second the return leg with
  // the R_ fields.
  for (const bool out : {true, false}) {
    const std::string p = out ? "H_" : "R_";
    const text::Date d = a.date(p + "ABFLGDAT");
    const std::string remark = trimmed(a, p + "BEM");
    const std::string from = trimmed(a, p + "VON"), to = trimmed(a, p + "NACH");
    // A date takes precedence over a remark. With neither, the leg shows "VOID" and an empty route
    // cell, so the cell count stays the same.
    if (!d.empty()) {
      cells.emplace_back(d);
    } else if (!remark.empty()) {
      cells.emplace_back(remark);
    } else {
      cells.insert(cells.end(), {std::string("VOID"), core::Cell()});
      continue;
    }
    // The route is "from-to" when either end is filled. Example: "FRA" and "PMI" give "FRA-PMI",
    // and "FRA" with an empty destination gives "FRA-".
    cells.push_back(from.empty() && to.empty() ? core::Cell() : core::Cell(from + "-" + to));
  }
  std::string name = trimmed(a, "NAME");
  const std::string first = trimmed(a, "VORNAME");
  // The name is "surname, first name", cut to 14 characters. Example: "Meier" and "Anna" give
  // "Meier, Anna".
  if (!first.empty()) name += ", " + first;
  cells.insert(cells.end(), {trimmed(a, "SEX"), name.substr(0, 14)});
  kLetterIdentity.print(job_, row, cells);
}

// On the agency side the surcharges include five surcharge fields, SG_OW, SG_RT and PTA_GEB. The
// price is LST_PRS for gross and NETTO otherwise, and it includes the surcharges when the setting
// is on: 500 plus 30 gives 530. On the operator side the net price is LST_PRS minus VER_PROVX and
// VER_MWST (1000 − 100 − 19 = 881), rounded to whole units under P_RND.
LineValues Letter::values(const Line& l, db::WorkArea& a) const {
  LineValues v;
  v.taxes = l.TAX_1 + l.TAX_2 + l.TAX_3;
  v.discount = l.RABATT;
  if (agency_) {
    v.surcharges = l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT +
                   l.PTA_GEB;
    v.price = gross_ ? l.LST_PRS : l.NETTO;
    if (in_price_) v.price += v.surcharges;
    v.sale = l.VK_PRS;
  } else {
    v.surcharges = l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4;
    if (gross_) {
      v.price = l.LST_PRS;
    } else if (net_) {
      v.price = l.LST_PRS - l.VER_PROVX - l.VER_MWST;
      if (st_.g.P_RND) v.price = v.price.rounded_whole();
    } else {
      v.price_shown = false;
    }
    v.sale = l.EK_PRS;
  }
  (void)a;
  return v;
}

void Letter::print_line(db::WorkArea& a, const LineReader& reader) {
  // The page check comes first, so a line that would pass kLastRow starts the next page after the
  // subtotal and the heading.
  if (frame_.page_full(kLastRow)) page_break();
  Line l;
  // The raw record is decoded into a Line through the reader built over the same work area.
  reader.read(a.raw_record().data(), l);
  const LineValues v = values(l, a);
  const int row = job_.row() + 1;
  identity(row, a);
  if (agency_) {
    kAgencyAmounts.print(job_, row,
                         {v.price.stored(), amount_if(!in_price_, v.surcharges), v.taxes.stored(), v.sale.stored(),
                          trimmed(a, "BEZ_KND")});
  } else {
    kOperatorAmounts.print(job_, row,
                           {amount_if(v.price_shown, v.price), std::string(trimmed(a, "F_P") == "P" ? "P" : "F"),
                            v.surcharges.stored(), v.taxes.stored(), amount_if(discount_col_, v.discount),
                            v.sale.stored(), trimmed(a, "BEZ_VER")});
  }
  add_line(t_, l);
  if (l.status == core::LineStatus::Active) {
    // A hidden price adds nothing, so the price total matches what the column shows.
    cols_.price += v.price_shown ? v.price : Money{};
    cols_.surcharges += v.surcharges;
    cols_.taxes += v.taxes;
    cols_.discount += v.discount;
    cols_.sale += v.sale;
  }
}

// The credits or price differences of the settlement from their copy: each
// line with the identity columns and its amount. Returns their total.
Money Letter::slot_section(int area, SlotKind kind, bool listed) {
  // Prints nothing and returns zero when the section is not listed or its copy area is not in use.
  // An old settlement collects the slots stamped with its number; a new one uses 0.
  if (!listed || !st_.areas.area(area).used()) return Money{};
  db::WorkArea& c = st_.areas.area(area);
  const LineReader reader(c);
  const std::int64_t target = p_.old_settlement ? p_.number : 0;
  Money total;
  Line l;
  for (c.go_top(); !c.eof(); c.skip()) {
    reader.read(c.raw_record().data(), l);
    const Money amount = slot_sum(l, kind, slots_to_collect(l, p_.side, kind, p_.party, target));
    // Lines whose collected amount is zero are skipped before identity(), so they take no line
    // number.
    if (amount.zero()) continue;
    const int row = job_.row() + 1;
    identity(row, c);
    // Credits go under the credits column (111 for the agency, 113 for the operator). Price
    // differences go under the sales or purchase price column (119 or 122).
    if (kind == SlotKind::Credit)
      agency_ ? money(job_, row, 111, amount, "9999.99") : money(job_, row, 113, amount, "99999.99");
    else
      money(job_, row, agency_ ? 119 : 122, amount, "999999.99");
    total += amount;
  }
  return total;
}

// The agency row puts the credits under their column and the sum of the sales prices at 119. The
// operator row puts the discount total or the credits at 113, and the final amount itself at 122
// rather than the column sum.
void Letter::sum_block(Money diffs, Money credits, Money amount) {
  (void)diffs;
  job_.at(job_.row() + 1, 0, dashes());
  const int row = job_.row() + 1;
  if (agency_) {
    ending_at(job_, row, 84, "= SUMME:");
    money(job_, row, 85, cols_.price, "999999.99");
    if (!in_price_) money(job_, row, 95, cols_.surcharges, "9999.99");
    money(job_, row, 103, cols_.taxes, "9999.99");
    money(job_, row, 111, credits, "9999.99");
    money(job_, row, 119, cols_.sale, "999999.99");
  } else {
    ending_at(job_, row, 82, "SUMME:");
    if (gross_ || net_) money(job_, row, 84, cols_.price, "9999999.99");
    money(job_, row, 95, cols_.surcharges, "99999.99");
    money(job_, row, 104, cols_.taxes, "99999.99");
    money(job_, row, 113, discount_col_ ? cols_.discount : credits, "99999.99");
    money(job_, row, 122, amount, "999999.99");
  }
}

// Each item ends its label at the value's column and starts the value there. The operator's
// price-difference label ends at 84, two columns further right. above0 prints only positive
// values; the operator's not0 also prints negative ones.
void Letter::breakdown(Money diffs, Money credits, Money amount) {
  const int end = agency_ ? 84 : 82;
  auto item = [&](std::string_view label, Money value, int label_end = 0) {
    const int row = job_.row() + 1;
    const int e = label_end ? label_end : end;
    ending_at(job_, row, e, label);
    money(job_, row, e, value, "9999999.99");
  };
  auto above0 = [&](std::string_view label, Money value, int label_end = 0) {
    if (value.positive()) item(label, value, label_end);
  };
  const Totals& t = t_;
  if (agency_) {
    const Money commission = t.AGT_PROV_GES + t.AGT_PR_DI_GES;
    const Money vat = t.AGT_MWST_GES + t.AGT_MW_DI_GES;
    if (gross_) {
      item("- AGT-PROV:", commission);
      // The agency net adds the surcharges back when they were printed inside the price column, so
      // it agrees with the price column.
      item("= NETTO:", t.NETTO_GES + (in_price_ ? cols_.surcharges : Money{}));
    }
    if (!in_price_ && (gross_ || net_)) item("+ ZUSCHLAG:", t.ZUS_X_GES + t.ZUS_Y_GES + t.ZUS_Z_GES + t.SG_GES);
    above0("+ EXTRA SERVICE:", t.ZUS_C_GES);
    above0("+ TAX:", t.TAX_GES);
    above0("+ VERSICHERUNG:", t.VERSICH_GES);
    above0("+ STORNO-GEB.:", t.ST_GEB_GES);
    above0("+ TRANS.-PRS.:", t.TR_GEB_GES);
    above0("+ PTA-GEB.:", t.PTA_GEB_GES);
    above0("- RABATT:", t.RABATT_GES);
    if (net_) above0("- MWST:", vat);
    above0("+ PRS-DIFFERENZ:", diffs);
    above0("- GUTHABEN:", credits);
    item("= ENDSUMME:", amount);
    if (p_.direct) above0(">>> AGT-PROV.:", commission);
  } else {
    const Money commission = t.VER_PROV_GES + t.VER_PR_DI_GES;
    const Money vat = t.VER_MWST_GES + t.VER_MW_DI_GES;
    if (gross_) {
      item("- VER-PROV:", commission);
      item("- MWST:", vat);
    }
    // Gross takes the list-price total minus commission and VAT (1000 − 100 − 19 = 881). Net takes
    // the printed price total directly.
    if (gross_ || net_) item("= NETTO:", gross_ ? t.LST_PRS_GES - commission - vat : cols_.price);
    auto not0 = [&](std::string_view label, Money value) {
      if (!value.zero()) item(label, value);
    };
    not0("+ ZUSCHLAG:", t.ZUS_X_GES + t.ZUS_Y_GES);
    not0("+ EXTRA SERVICE:", t.ZUS_C_GES);
    not0("+ TAX:", t.TAX_GES);
    not0("+ PTA-GEB.:", t.PTA_GEB_GES);
    not0("+ TRANSFER-GEB.:", t.TR_GEB_GES);
    above0("+ PRS-DIFFERENZ:", diffs, 84);
    above0("- GUTHABEN:", credits);
    item("= ENDSUMME:", amount);
    // In direct collection, commission and VAT are shown after the final sum, marked with ">>>",
    // and only when the commission is positive.
    if (p_.direct && commission.positive()) {
      item(">>> VER-PROV.:", commission);
      item(">>> VER-MWST.:", vat);
    }
  }
}

// Both payment blocks print their amounts at column 33 under this picture.
constexpr std::string_view kBlockPicture = "9,999,999.99";
constexpr int kBlockValue = 33;

// The payment posted on this screen.
void Letter::payment_block() {
  // run() calls this only when a payment is set, so paid can be dereferenced. The received amount
  // is the payment's EINNAHME on the agency side and AUSGABE on the operator side.
  const PaidSettlement& paid = *p_.paid;
  const cashbooks::PaymentVars& x = paid.pay;
  auto line = [&](std::string_view label, Money value) {
    const int row = job_.row() + 1;
    job_.at(row, 0, label);
    money(job_, row, kBlockValue, value, kBlockPicture);
  };
  auto text_line = [&](std::string_view label, const std::string& value) {
    const std::string v(text::alltrim(value));
    if (v.empty()) return;
    const int row = job_.row() + 1;
    job_.at(row, 0, label);
    job_.at(row, kBlockValue, v);
  };
  const Money received = Money::units(agency_ ? x.X_EINNAHME : x.X_AUSGABE);
  const Money credited = Money::units(x.X_GUTSCHRIFT);
  job_.at(job_.row() + 1, 0, "");
  line("   Abrechnungsbetrag ...........:", paid.amount);
  line(agency_ ? "   Einzahlung  .................:" : "   Zahlung .....................:", received);
  if (credited.positive()) line("   Gutschrift  .................:", credited);
  // The balance is the settlement amount minus received and credited. Example: 1000 − 800 − 50
  // leaves 150, printed as [SOLL]. A negative rest prints its absolute value as [HABEN], and zero
  // prints no balance line.
  const Money rest = paid.amount - received - credited;
  if (rest.positive()) line(agency_ ? "   Saldo .............. [SOLL] :" : "   Saldo ............... [SOLL] :", rest);
  if (rest.negative()) line(agency_ ? "   Saldo ............. [HABEN] :" : "   Saldo .............. [HABEN] :", -rest);
  const int row = job_.row() + 1;
  job_.at(row, 0, agency_ ? "   Zahlungsdatum/art ...........:" : "   Zahlungsdatum/-art...........:");
  job_.at(row, kBlockValue, x.X_ZAHL_DAT);
  job_.at(row, 43, text::alltrim(x.X_ZAHL_ART));
  text_line("   Belegnummer .................:", x.X_BELEG_NR);
  text_line("   Schecknummer ................:", x.X_SCHECK_NR);
  text_line("   Bank ........................:", x.X_BANK);
  text_line("   Bemerkung ...................:", x.X_BEMERKUNG);
  text_line("   Notiz .......................:", x.X_NOTIZ);
}

// An old settlement: its amount and every payment row of its number.
void Letter::old_settlement_block(Money amount) {
  // Seeks the settlement number among the account rows and reads on while the number field still
  // matches. This relies on rows with equal numbers following each other. Deleted rows are
  // skipped, and the record position is restored afterwards.
  db::WorkArea& rows = settlement_area(agency_ ? Side::Agency : Side::Operator).in(st_);
  auto line = [&](std::string_view label, Money value) {
    const int row = job_.row() + 1;
    job_.at(row, 0, label);
    money(job_, row, kBlockValue, value, kBlockPicture);
  };
  job_.at(job_.row() + 1, 0, "");
  line("   Abrechnungsbetrag ...........:", amount);
  Money received, credited;
  if (rows.used()) {
    const std::uint32_t kept = rows.recno();
    const char* number_field = agency_ ? "ABR_A_NR" : "ABR_V_NR";
    if (rows.seek(expr::Value(static_cast<double>(p_.number)), db::SeekMode::Exact)) {
      for (; !rows.eof() && static_cast<std::int64_t>(rows.num(number_field)) == p_.number; rows.skip()) {
        if (rows.deleted()) continue;
        const Money in = Money::units(rows.num(agency_ ? "EINNAHME" : "AUSGABE"));
        received += in;
        credited += Money::units(rows.num("GUTSCHRIFT"));
        line(agency_ ? "   Einzahlung  .................:" : "   Auszahlung ..................:", in);
        // The agency prints the date and payment type on their own labelled row. The operator
        // prints them on the payout's row, at columns 46 and 56.
        int row = agency_ ? job_.row() + 1 : job_.row();
        if (agency_) job_.at(row, 0, "   Zahlungsdatum/-art...........:");
        if (!rows.date("ZAHL_DAT").empty()) job_.at(row, agency_ ? kBlockValue : 46, rows.date("ZAHL_DAT"));
        job_.at(row, agency_ ? 43 : 56, text::alltrim(rows.text("ZAHL_ART")));
        for (const auto& [label, field] : {std::pair{"   Belegnummer .................:", "BELEG_NR"},
                                           std::pair{"   Schecknummer ................:", "SCHECK_NR"}}) {
          const std::string v = trimmed(rows, field);
          if (v.empty()) continue;
          row = job_.row() + 1;
          job_.at(row, 0, label);
          job_.at(row, kBlockValue, v);
        }
      }
    }
    rows.go_to(kept);
  }
  if (credited.positive()) line("   Gutschriften ................:", credited);
  // The balance runs over all matched rows. Example: amount 1000, payments 600 and 300, no credits
  // leave 100 as [SOLL].
  const Money rest = amount - received - credited;
  if (rest.positive()) line("   Saldo ............... [SOLL] :", rest);
  if (rest.negative()) line("   Saldo .............. [HABEN] :", -rest);
}

// The note needs the addressee's VAT flag "J" and either the AP answer or, on the agency side, the
// own-agency-accounting setting. The agency line shows the VAT contained in the total commission
// at the settlement's rate.
void Letter::commission_note(const Addressee& to) {
  if (!to.vat_in_commission) return;
  const bool asked = p_.choices.AP || (agency_ && st_.settings.get(kOwnAgencyAccounting));
  if (!asked) return;
  const int row = job_.row() + 2;
  if (agency_) {
    const Money commission = t_.AGT_PROV_GES + t_.AGT_PR_DI_GES;
    const double rate = p_.vat_rate;
    job_.at(row, 0, "Die Agenturprovision enthaelt (" + text::str_trimmed(rate, 2) + "%) MwSt.=");
    job_.amount(row, 45, contained_vat(commission, text::Rate::percent(rate)).stored(), "9999.99");
  } else {
    if (p_.direct) return;
    // The sentence is longer than the amount's column: the amount follows it.
    constexpr std::string_view sentence = "Die MwSt der Veranstalterprovision betraegt :";
    job_.at(row, 0, sentence);
    // The sentence is 45 characters long, so max() moves the amount from column 44 to 45, just
    // after the colon.
    money(job_, row, std::max(44, static_cast<int>(sentence.size())), t_.VER_MWST_GES + t_.VER_MW_DI_GES,
          "9999.99");
  }
}

// The footnote and, on the agency side, the bank lines of the invoice texts.
void Letter::foot() {
  // On paper the footnote starts at P_FUSS_Z or below the current row, whichever is lower. Without
  // a footnote an empty text only moves the cursor, so the bank lines are still placed below it.
  const int foot_row = static_cast<int>(st_.g.P_FUSS_Z);
  frame_.pitch(10, paper_ ? 4 : 0, core::PageRules::EveryDestination);
  const std::vector<std::string>& lines = p_.choices.footnote;
  if (!lines.empty()) {
    const int first = paper_ ? std::max(foot_row, job_.row() + 1) : job_.row() + 2;
    for (std::size_t i = 0; i < lines.size(); ++i) job_.at(first + static_cast<int>(i), 0, lines[i]);
  } else {
    job_.at(paper_ ? std::max(foot_row, job_.row() + 3) : job_.row() + 3, 0, "");
  }
  if (!agency_) return;
  const int caller = st_.areas.selected();
  st_.areas.close(core::kInvoiceTextArea);
  // Only the first RECH_FN record is read. Lines Z1 to Z3 are kept right-trimmed, and only when
  // they are not blank.
  db::WorkArea* fn = core::open_table(st_, {.table = "RECH_FN", .area = core::kInvoiceTextArea});
  if (!fn) {
    st_.areas.select(caller);
    return;
  }
  fn->go_top();
  std::vector<std::string> bank;
  if (!fn->eof())
    for (const char* f : {"Z1", "Z2", "Z3"}) {
      const std::string z(text::rtrim(fn->text(f)));
      if (!text::alltrim(z).empty()) bank.push_back(z);
    }
  // The invoice text area is closed and the caller's area selected again before printing, so no
  // work area change outlives foot().
  st_.areas.close(core::kInvoiceTextArea);
  st_.areas.select(caller);
  if (bank.empty()) return;
  frame_.pitch(17, paper_ ? 11 : 0, core::PageRules::EveryDestination);
  // The bank lines are printed in small print, on paper at least six rows below the footnote row
  // and elsewhere eight rows below the cursor.
  int row = paper_ ? std::max(foot_row + 6, job_.row() + 1) : job_.row() + 8;
  for (const std::string& z : bank) job_.at(row++, 0, z);
}

// The fax number and the e-mail address are padded to 18 and 40 characters for the request. When
// frame_.mail returns false, nothing is printed.
void Letter::run() {
  const Addressee to = read_addressee(st_, p_.side, p_.party);
  req_.F_FAX_NR = text::padr(to.fax, 18);
  req_.E_EML_E = text::padr(to.email, 40);
  if (!frame_.mail((agency_ ? "Agenturabrechnung    AGT-ABR-NR.:" : "Veranstalter-Abrechnung    ABRECH-NR.:") +
                   std::to_string(p_.number)))
    return;
  frame_.open();
  head(to);

  frame_.pitch(17, 0, core::PageRules::EveryDestination);
  heading(job_.row() + 3);
  db::WorkArea& copy = st_.areas.area(kPrintCopyArea);
  {
    const LineReader reader(copy);
    // Every row of the print copy prints in its stored order and adds to the totals.
    for (copy.go_top(); !copy.eof(); copy.skip()) print_line(copy, reader);
  }
  const Money credits = slot_section(kCreditCopyArea, SlotKind::Credit, p_.list_credits);
  const Money diffs = slot_section(kDiffCopyArea, SlotKind::PriceDifference, p_.list_diffs);
  // finish() has to run after all lines are added and before final_amount, which reads the
  // finished totals together with the differences and credits.
  finish(t_, p_.side, CalcOptions{.round_whole = st_.g.P_RND});
  const Money amount = final_amount(settlement_base(t_, p_.side, p_.direct), diffs, credits, st_.g.P_RND);
  sum_block(diffs, credits, amount);
  breakdown(diffs, credits, amount);

  frame_.pitch(17, 10, core::PageRules::EveryDestination);
  if (p_.paid && !p_.old_settlement) payment_block();
  if (p_.old_settlement && p_.number > 0) old_settlement_block(amount);
  // The open balance is printed only without a payment, with the balance answer chosen and with a
  // party code.
  if (!p_.paid && p_.choices.ZS && !p_.party.empty()) {
    job_.at(job_.row() + 1, 0, "");
    if (agency_)
      ABRA_RD(st_, job_, p_.party, amount, p_.number > 0);
    else
      ABRV_RD(st_, job_, p_.party, amount, p_.number > 0);
  }
  commission_note(to);
  foot();
  frame_.end(core::FaxStep::WithFaxMode);
}

}  // namespace

// Opens the print copy TMPA_ in its scratch area and runs the letter only when the open succeeds.
// The inner scope ends the ScratchArea before the caller's selected area is restored.
void settlement_printout(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const SettlementPrint& p) {
  const int caller = st.areas.selected();
  {
    core::ScratchArea copy(st, kPrintCopyArea);
    copy.slot().close(st);
    if (core::open_table(st, {"TMPA_", copy.slot(), db::OpenMode::Shared, false}, true)) Letter(st, job, req, p).run();
  }
  st.areas.select(caller);
}

}  // namespace pelora::settlements

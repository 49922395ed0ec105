// The agency and operator cost report: the work table TMPA_<n> with one
// row per party and its sums, by settlement date from the party books or
// by travel date from the passenger lines; the browse over it, the totals
// box and the printout.

#include "cashbooks/cost_report.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/screens.h"
#include "core/tables.h"
#include "platform/console/keys.h"
#include "platform/db/field_codec.h"
#include "platform/db/table_ops.h"
#include "platform/print/print_job.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;

// The report's two sides are told apart only here: every side other than AccountSide::Agency is
// treated as the operator side.
bool agency(const CostQuery& q) { return q.side == AccountSide::Agency; }

// A field of a raw record.
struct Slice {
  int offset = -1, width = 0;
  std::string_view of(const char* r) const {
    return offset < 0 ? std::string_view() : std::string_view(r + offset, static_cast<std::size_t>(width));
  }
  Money money(const char* r) const { return offset < 0 ? Money{} : Money::cents(db::parse_cents(of(r))); }
};
// The offset and width come from the area's field list. A name the area does not have gives the
// default slice, which reads as blank or zero.
Slice slice(const db::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  if (i < 0) return {};
  const db::FieldDesc& d = a.fields()[static_cast<std::size_t>(i)];
  return {d.offset, d.width};
}

// The fields of a passenger line the report reads, found once per run.
struct CostLineFields {
  // Every slice is looked up once here, so the scans below read the fields by offset instead of
  // looking up each name on every record.
  explicit CostLineFields(const db::WorkArea& a)
      : status(slice(a, "BEMERKUNG")), outbound(slice(a, "H_ABFLGDAT")), ret(slice(a, "R_ABFLGDAT")),
        agt(slice(a, "AGT_CODE")), ver(slice(a, "VER_CODE")), NETTO(slice(a, "NETTO")),
        TAX_1(slice(a, "TAX_1")), TAX_2(slice(a, "TAX_2")), TAX_3(slice(a, "TAX_3")),
        ZUSCHLAG(slice(a, "ZUSCHLAG")), ZUSCHLAG_2(slice(a, "ZUSCHLAG_2")), ZUSCHLAG_3(slice(a, "ZUSCHLAG_3")),
        ZUSCHLAG_4(slice(a, "ZUSCHLAG_4")), ZUSCHLAG_5(slice(a, "ZUSCHLAG_5")), SG_OW(slice(a, "SG_OW")),
        SG_RT(slice(a, "SG_RT")), PTA_GEB(slice(a, "PTA_GEB")), VERS_PRS_1(slice(a, "VERS_PRS_1")),
        VERS_PRS_2(slice(a, "VERS_PRS_2")), VERS_PRS_3(slice(a, "VERS_PRS_3")), AGT_PROVX(slice(a, "AGT_PROVX")),
        AGT_MWST(slice(a, "AGT_MWST")), RABATT(slice(a, "RABATT")), LST_PRS(slice(a, "LST_PRS")),
        VER_PROVX(slice(a, "VER_PROVX")), VER_MWST(slice(a, "VER_MWST")) {}

  // Only a line whose BEMERKUNG is blank counts as active.
  bool active(const char* r) const { return text::is_blank(status.of(r)); }
  // The window test is left to GEFX with the line's outbound and return dates as parsed from the
  // record.
  bool in_window(const char* r, text::Date from, text::Date to) const {
    return GEFX(db::parse_date(outbound.of(r)), db::parse_date(ret.of(r)), from, to);
  }
  // The party code is right-trimmed so that it matches the codes of the party table used as keys
  // in sum_lines.
  std::string_view party(const char* r, AccountSide side) const {
    return text::rtrim((side == AccountSide::Agency ? agt : ver).of(r));
  }
  // Each amount is parsed from the record's text in cents. A field the table lacks is set to zero,
  // so the same CostLine is safely reused for every line.
  void read(const char* r, CostLine& l) const {
    l.NETTO = NETTO.money(r);
    l.TAX_1 = TAX_1.money(r);
    l.TAX_2 = TAX_2.money(r);
    l.TAX_3 = TAX_3.money(r);
    l.ZUSCHLAG = ZUSCHLAG.money(r);
    l.ZUSCHLAG_2 = ZUSCHLAG_2.money(r);
    l.ZUSCHLAG_3 = ZUSCHLAG_3.money(r);
    l.ZUSCHLAG_4 = ZUSCHLAG_4.money(r);
    l.ZUSCHLAG_5 = ZUSCHLAG_5.money(r);
    l.SG_OW = SG_OW.money(r);
    l.SG_RT = SG_RT.money(r);
    l.PTA_GEB = PTA_GEB.money(r);
    l.VERS_PRS_1 = VERS_PRS_1.money(r);
    l.VERS_PRS_2 = VERS_PRS_2.money(r);
    l.VERS_PRS_3 = VERS_PRS_3.money(r);
    l.AGT_PROVX = AGT_PROVX.money(r);
    l.AGT_MWST = AGT_MWST.money(r);
    l.RABATT = RABATT.money(r);
    l.LST_PRS = LST_PRS.money(r);
    l.VER_PROVX = VER_PROVX.money(r);
    l.VER_MWST = VER_MWST.money(r);
  }

  Slice status, outbound, ret, agt, ver;
  Slice NETTO, TAX_1, TAX_2, TAX_3, ZUSCHLAG, ZUSCHLAG_2, ZUSCHLAG_3, ZUSCHLAG_4, ZUSCHLAG_5;
  Slice SG_OW, SG_RT, PTA_GEB, VERS_PRS_1, VERS_PRS_2, VERS_PRS_3, AGT_PROVX, AGT_MWST, RABATT;
  Slice LST_PRS, VER_PROVX, VER_MWST;
};

// The parties with a code, in the order of the party table's code index.
std::vector<CostRow> parties(db::WorkArea& t, AccountSide side) {
  std::vector<CostRow> rows;
  for (PartyRow& p : report_parties(t, side)) rows.push_back({std::move(p.code), std::move(p.name), std::move(p.vat_flag), {}});
  return rows;
}

// Both conditions are needed: the own-agency accounting setting and the party's VAT flag "J" after
// trimming.
bool derives_vat(core::Station& st, const CostRow& row) {
  return st.settings.get(kOwnAgencyAccounting) && text::alltrim(row.vat_flag) == "J";
}

// By settlement date: the settled rows of each party's book of the working
// year within the range. A party without a book, or whose book cannot be
// opened, keeps zeros.
void sum_books(core::Station& st, const CostQuery& q, std::vector<CostRow>& rows) {
  // For each party row, its book for the working year is opened into the single book area,
  // scanned, and closed again before the next party's book is opened.
  const bool a = agency(q);
  for (CostRow& row : rows) {
    const std::string prefix = a ? agency_prefix(row.code) : operator_prefix(row.code);
    if (!open_book_if_present(st, prefix, st.g.P_JAHR, kCostBookArea)) continue;
    db::WorkArea& book = st.areas.area(kCostBookArea);
    // Agencies and operators keep their turnover, commission and VAT in differently named columns,
    // so the slices are looked up per book.
    const Slice nr = slice(book, a ? "ABR_A_NR" : "ABR_V_NR"), datum = slice(book, "DATUM"),
                turnover = slice(book, a ? "EINNAHME" : "BETRAG"), prov = slice(book, a ? "AGT_PROV" : "VER_PROV"),
                vat = slice(book, a ? "AGT_MWST" : "VER_MWST");
    CostSums s;
    book.scan([&](const char* r, std::uint32_t) {
      // A row marked deleted is on its way out and counted nowhere.
      if (r[0] == '*' || !nr.money(r).positive()) return true;
      const text::Date d = db::parse_date(datum.of(r));
      // Both range ends are inclusive, and rows without a date never count.
      if (d.empty() || d < q.from || d > q.to) return true;
      s.turnover += turnover.money(r);
      s.commission += prov.money(r);
      s.vat += vat.money(r);
      return true;
    });
    st.areas.close(kCostBookArea);
    // With derived VAT, the booked VAT sums are dropped and the VAT is worked out once on the
    // total commission, so it is rounded once for the party rather than once per row.
    if (derives_vat(st, row)) s.vat = derived_vat(s.commission, q.side, st.g.P_MWST);
    row.sums = s;
  }
}

// By travel date: every active line within the window adds to its party's
// row, found through a look-up built once.
void sum_lines(core::Station& st, const CostQuery& q, db::WorkArea& pl, std::vector<CostRow>& rows) {
  // Maps each party code to its row index. emplace keeps the first index for a code, so a later
  // row with the same code receives no lines.
  std::unordered_map<std::string, std::size_t> at;
  // Twice the row count is reserved so building the map does not cause rehashing.
  at.reserve(rows.size() * 2);
  // The VAT decision is made once per party here, not once per passenger line.
  std::vector<char> derive(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    at.emplace(rows[i].code, i);
    derive[i] = derives_vat(st, rows[i]);
  }
  const CostLineFields f(pl);
  const double rate = st.g.P_MWST;
  CostLine line;
  // One string is reused for every line's code so that the look-up does not allocate a new key
  // each time.
  std::string code;
  pl.scan([&](const char* r, std::uint32_t) {
    if (!f.active(r) || !f.in_window(r, q.from, q.to)) return true;
    code.assign(f.party(r, q.side));
    const auto it = at.find(code);
    // Lines whose party has no row in the party table are left out of the report.
    if (it == at.end()) return true;
    f.read(r, line);
    add_cost_line(rows[it->second].sums, line, q.side, derive[it->second] != 0, rate);
    return true;
  });
}

// With own-agency accounting, by settlement date: the own agency's row
// gets the discount of its active lines within the window.
void own_agency_discount(core::Station& st, const CostQuery& q, db::WorkArea& pl, std::vector<CostRow>& rows) {
  // The own agency's code is compared after trimming. If several rows carry it, the last one gets
  // the discount.
  const std::string own(text::alltrim(st.g.P_AGT));
  CostRow* row = nullptr;
  for (CostRow& r : rows)
    if (r.code == own) row = &r;
  // Without a row for the own agency, no discount is added anywhere.
  if (!row) return;
  const CostLineFields f(pl);
  Money discount;
  // The scan reads only RABATT. The book sums of the other columns are left as sum_books made
  // them.
  pl.scan([&](const char* r, std::uint32_t) {
    if (f.active(r) && f.party(r, AccountSide::Agency) == own && f.in_window(r, q.from, q.to))
      discount += f.RABATT.money(r);
    return true;
  });
  // The total replaces any discount the row had before; it is not added to it.
  row->sums.discount = discount;
}

// Writes the rows into the fresh work table, each once.
bool write_rows(core::Station& st, const CostQuery& q, const std::vector<CostRow>& rows) {
  const bool a = agency(q);
  std::vector<PartyRow> out;
  out.reserve(rows.size());
  for (const CostRow& r : rows) {
    // The discount column is filled only for agencies. Operators get zero there, and their fourth
    // field name below differs as well.
    PartyRow p{r.code, r.name, r.vat_flag, Money{},
               {r.sums.turnover, r.sums.commission, r.sums.vat, a ? r.sums.discount : Money{}}};
    out.push_back(std::move(p));
  }
  const std::string_view fields[] = {"EINNAHME", a ? "AGT_PROV" : "VER_PROV", a ? "AGT_MWST" : "VER_MWST",
                                     a ? "RABATT" : ""};
  // The table is named TMPA_ followed by the user's P_TMPA number. Success means write_party_table
  // gave back a work area.
  return write_party_table(st, {"TMPA_", st.g.P_TMPA, kCostWorkArea}, q.side, fields, out) != nullptr;
}

// ---- Screen ---------------------------------------------------------------------

constexpr std::string_view kBrowseAmount = "99999999.99";
constexpr core::BrowseCol kAgencyCols[] = {
    {"AGT-CODE", "AGT_CODE"},           {"AGENTUR", "AGENTUR", "@S18"},
    {"UMSATZ (VK)", "EINNAHME", kBrowseAmount}, {"PROVISION", "AGT_PROV", kBrowseAmount},
    {"MWST", "AGT_MWST", kBrowseAmount}, {"RABATT", "RABATT", kBrowseAmount},
};
constexpr core::BrowseCol kOperatorCols[] = {
    {"VER-CODE", "VER_CODE"},           {"VERANSTALTER", "VERANST", "@S24"},
    {"UMSATZ (EK)", "EINNAHME", kBrowseAmount}, {"PROVISION", "VER_PROV", kBrowseAmount},
    {"MWST", "VER_MWST", kBrowseAmount},
};

// The date range; false after Esc.
bool ask_range(core::Station& st, CostQuery& q) {
  // The range starts out as the whole working year, from January 1 to December 31. If P_JAHR
  // yields no valid date, both ends stay empty and the checks below reject them.
  const int year = std::atoi(st.g.P_JAHR.c_str());
  q.from = text::Date::from_ymd(year, 1, 1).value_or(text::Date());
  q.to = text::Date::from_ymd(year, 12, 31).value_or(text::Date());
  // Both labels are 28 characters long, so the fields land in the same place in either mode.
  const std::string_view label = q.mode == 'F' ? "ABFLUGDATUM  (von-bis)     :" : "ABRECHNUNGSDATUM (von-bis) :";
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(5, 10, 7, 62, console::Line::single, st.console.colours().standard(), true);
  // The range behind the label: both dates needed.
  static constexpr core::FormItem kItems[] = {{6, 0, "FROM"}, {6, 11, "TO"}};
  // The fields begin one blank after the label. With a 28-character label, FROM is at column 41,
  // the dash at column 50 and TO at column 52, since TO is 11 columns to the right.
  const int col = 12 + static_cast<int>(label.size()) + 1;
  ui::Form f(st.console);
  f.say(6, 12, label);
  f.say(6, col + 9, "-");
  const core::FormFields fields = core::add_fields(f, core::VarList()("FROM", q.from)("TO", q.to), kItems, {0, col});
  fields["FROM"].valid([&] { return !q.from.empty(); });
  fields["TO"].valid([&] { return !q.to.empty(); });
  // The dates are written straight into q. Escape returns false, and the caller then closes every
  // area.
  return !f.read().escaped;
}

void DB_AV_K_R(core::Station& st, const CostQuery& q) {
  // F7 shows the totals box and F9 prints. The print callback takes q by value and st by
  // reference.
  PartyBrowse b{"[F7]:Berechnung  [F9]:Druck  [Esc]:Ende",
                agency(q) ? std::span<const core::BrowseCol>(kAgencyCols) : std::span<const core::BrowseCol>(kOperatorCols),
                [&] { AV_K_R(st, q); },
                [&] { print_party_report(st, "AV_K_D", kCostWorkArea, [&st, q](print::PrintJob& job, core::OutputRequest& req) { AV_K_D(st, job, req, q); }); }};
  browse_party_table(st, kCostWorkArea, b);
}

}  // namespace

// For an agency, VAT at 19 on a commission of 119.00 is 119 × 19 / 119 = 19.00, contained in the
// commission. For an operator, 100.00 gives 100 × 19 / 100 = 19.00, on top of the commission.
Money derived_vat(Money commission, AccountSide side, double rate) {
  const Rate r = Rate::percent(rate);
  if (side == AccountSide::Agency) return contained_vat(commission, r);
  return percent_of(commission, r).rounded_cents();
}

void add_cost_line(CostSums& s, const CostLine& l, AccountSide side, bool derive_vat, double rate) {
  if (side == AccountSide::Agency) {
    // AGT_MWST and RABATT are taken off the agency's turnover even when the VAT column is derived.
    s.turnover += l.NETTO + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 +
                  l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT + l.PTA_GEB + l.VERS_PRS_1 + l.VERS_PRS_2 + l.VERS_PRS_3 -
                  l.AGT_MWST - l.RABATT;
    s.commission += l.AGT_PROVX;
    // With derive_vat the line's own AGT_MWST is replaced by the VAT derived from this line's
    // commission, so the party's VAT is the sum of per-line rounded amounts.
    s.vat += derive_vat ? derived_vat(l.AGT_PROVX, side, rate) : l.AGT_MWST;
    s.discount += l.RABATT;
  } else {
    // The operator turnover has no surcharge 5, no service fees and no insurances, and operators
    // get no discount.
    s.turnover += l.LST_PRS - l.VER_PROVX - l.VER_MWST + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 +
                  l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.PTA_GEB;
    s.commission += l.VER_PROVX;
    s.vat += derive_vat ? derived_vat(l.VER_PROVX, side, rate) : l.VER_MWST;
  }
}

bool build_cost_table(core::Station& st, const CostQuery& q) {
  const bool a = agency(q);
  // The passenger list is opened without indexes because it is only scanned in record order.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList, .indexes = false});
  if (!pl) return false;
  // The party table is only needed to read the rows, so it is closed right away. If opening it
  // fails, the passenger list is closed as well.
  db::WorkArea* party = core::open_table(st, {.table = a ? "AGT" : "VER", .area = kCostPartyArea});
  if (!party) {
    st.areas.close(core::area::kPassengerList);
    return false;
  }
  std::vector<CostRow> rows = parties(*party, q.side);
  st.areas.close(kCostPartyArea);
  // For a mode other than 'A' or 'F', the rows keep zero sums but are still written.
  if (q.mode == 'A') {
    sum_books(st, q, rows);
    // The own-agency discount is added only for agencies in settlement-date mode with own-agency
    // accounting on.
    if (a && st.settings.get(kOwnAgencyAccounting)) own_agency_discount(st, q, *pl, rows);
  } else if (q.mode == 'F') {
    sum_lines(st, q, *pl, rows);
  }
  st.areas.close(core::area::kPassengerList);
  return write_rows(st, q, rows);
}

CostSums cost_totals(core::Station& st) {
  db::WorkArea& w = st.areas.area(kCostWorkArea);
  CostSums t;
  // An unused work area gives all-zero totals.
  if (!w.used()) return t;
  // Both sides' columns are summed. Columns the table lacks read as zero, so the same code works
  // for either side.
  const Slice turnover = slice(w, "EINNAHME"), agt_prov = slice(w, "AGT_PROV"), ver_prov = slice(w, "VER_PROV"),
              agt_vat = slice(w, "AGT_MWST"), ver_vat = slice(w, "VER_MWST"), discount = slice(w, "RABATT");
  w.scan([&](const char* r, std::uint32_t) {
    // Only one side's columns are filled; the others hold zeros.
    t.turnover += turnover.money(r);
    t.commission += agt_prov.money(r) + ver_prov.money(r);
    t.vat += agt_vat.money(r) + ver_vat.money(r);
    t.discount += discount.money(r);
    return true;
  });
  return t;
}

void AV_K_R(core::Station& st, const CostQuery& q) {
  const CostSums t = cost_totals(st);
  std::vector<TotalsLine> lines = {{"       UMSATZ :", t.turnover}, {"    PROVISION :", t.commission},
                                   {"         MWST :", t.vat}};
  // The discount line appears only for agencies, matching the browse and printout columns.
  if (agency(q)) lines.push_back({"       RABATT :", t.discount});
  party_totals_box(st, lines);
}

void AV_K_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const CostQuery& q) {
  const bool a = agency(q);
  PartyPrintout p;
  p.mail_subject = a ? "Kassenbericht (Agenturen)" : "Kassenbericht (Veranstalter)";
  p.title = a ? "K A S S E N B E R I C H T / (AGENTUREN)" : "K A S S E N B E R I C H T / (VERANSTALTER)";
  p.lead = q.mode == 'F' ? "Nach Abflugdatum / Passagierliste" : "Nach Abrechnungsdatum / Agenturkassen";
  p.range = "von: " + text::to_dtoc(q.from) + "  bis: " + text::to_dtoc(q.to);
  p.heading = a ? "AGENTUR                          UMSATZ  PROVISION       MWST     RABATT"
                : "VERANSTALTER                     UMSATZ  PROVISION       MWST";
  // Agencies print four amount cells and a 72-wide rule; operators print three and a 61-wide rule.
  p.cells = a ? 4 : 3;
  p.rule = a ? 72 : 61;
  p.label_width = 27;
  p.sum_columns = {29, 40, 51, 62};
  p.sum_picture = "9999999.99";
  print_party_lines(st, job, req, kCostWorkArea, p, [a](db::WorkArea& w, PartyPrintLine& l) {
    l.code = w.text(a ? "AGT_CODE" : "VER_CODE");
    l.name = w.text(a ? "AGENTUR" : "VERANST");
    l.cells[0] = w.get(core::kx::EINNAHME);
    l.cells[1] = w.num(a ? "AGT_PROV" : "VER_PROV");
    l.cells[2] = w.num(a ? "AGT_MWST" : "VER_MWST");
    // Operators get zero in the fourth cell.
    l.cells[3] = a ? w.get(core::kx::RABATT) : 0;
  });
}

void AV_K_B(core::Station& st, char side) {
  CostQuery q;
  // Only 'V' selects operators; any other letter gives agencies.
  q.side = side == 'V' ? AccountSide::Operator : AccountSide::Agency;
  core::CLSX(st);
  const expr::Value answer =
      core::FRAGE(st, "Berechnung nach Abflugdatum(F) oder Abrechnungsdatum(A) ?", expr::Value("A"), "!");
  const std::string letter(text::alltrim(answer.is_text() ? answer.text() : std::string_view()));
  q.mode = letter.empty() ? ' ' : letter[0];
  const std::string title = agency(q) ? "[KASSENBERICHT / Agenturen]" : "[KASSENBERICHT / Veranstalter]";
  st.console.clear(3, 1, 3, 78);
  // The title is centred on 80 columns: "[KASSENBERICHT / Agenturen]" has 27 characters, so it
  // starts at column 26.
  st.console.write(3, (80 - static_cast<int>(title.size())) / 2, title);
  if (!ask_range(st, q)) {
    st.areas.close_all();
    return;
  }
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "Bitte warten !");
  // If the work table cannot be built, no browse is shown. Every area is closed in either case.
  if (build_cost_table(st, q)) DB_AV_K_R(st, q);
  st.areas.close_all();
}

}  // namespace pelora::cashbooks

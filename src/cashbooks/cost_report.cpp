// The agency and operator cost report: the work table TMPA_<n> with one
// row per party and its sums, by settlement date from the party books or
// by travel date from the passenger lines; the browse over it, the totals
// box and the printout.

#include "cashbooks/cost_report.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/core.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/passenger_line.h"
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

constexpr int kPassengerArea = 1;

bool agency(const CostQuery& q) { return q.side == AccountSide::Agency; }

std::int64_t round_half_away(long double v) { return static_cast<std::int64_t>(std::llround(v)); }
double units(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// A field of a raw record.
struct Slice {
  int offset = -1, width = 0;
  std::string_view of(const char* r) const {
    return offset < 0 ? std::string_view() : std::string_view(r + offset, static_cast<std::size_t>(width));
  }
  std::int64_t cents(const char* r) const { return offset < 0 ? 0 : db::parse_cents(of(r)); }
};
Slice slice(const db::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  if (i < 0) return {};
  const db::FieldDesc& d = a.fields()[static_cast<std::size_t>(i)];
  return {d.offset, d.width};
}

// The fields of a passenger line the report reads, found once per run.
struct LineFields {
  explicit LineFields(const db::WorkArea& a)
      : status(slice(a, "BEMERKUNG")), outbound(slice(a, "H_ABFLGDAT")), ret(slice(a, "R_ABFLGDAT")),
        agt(slice(a, "AGT_CODE")), ver(slice(a, "VER_CODE")), NETTO(slice(a, "NETTO")),
        TAX_1(slice(a, "TAX_1")), TAX_2(slice(a, "TAX_2")), TAX_3(slice(a, "TAX_3")),
        ZUSCHLAG(slice(a, "ZUSCHLAG")), ZUSCHLAG_2(slice(a, "ZUSCHLAG_2")), ZUSCHLAG_3(slice(a, "ZUSCHLAG_3")),
        ZUSCHLAG_4(slice(a, "ZUSCHLAG_4")), ZUSCHLAG_5(slice(a, "ZUSCHLAG_5")), SG_OW(slice(a, "SG_OW")),
        SG_RT(slice(a, "SG_RT")), PTA_GEB(slice(a, "PTA_GEB")), VERS_PRS_1(slice(a, "VERS_PRS_1")),
        VERS_PRS_2(slice(a, "VERS_PRS_2")), VERS_PRS_3(slice(a, "VERS_PRS_3")), AGT_PROVX(slice(a, "AGT_PROVX")),
        AGT_MWST(slice(a, "AGT_MWST")), RABATT(slice(a, "RABATT")), LST_PRS(slice(a, "LST_PRS")),
        VER_PROVX(slice(a, "VER_PROVX")), VER_MWST(slice(a, "VER_MWST")) {}

  bool active(const char* r) const { return text::is_blank(status.of(r)); }
  bool in_window(const char* r, text::Date from, text::Date to) const {
    return GEFX(db::parse_date(outbound.of(r)), db::parse_date(ret.of(r)), from, to);
  }
  std::string_view party(const char* r, AccountSide side) const {
    return text::rtrim((side == AccountSide::Agency ? agt : ver).of(r));
  }
  void read(const char* r, CostLine& l) const {
    l.NETTO = NETTO.cents(r);
    l.TAX_1 = TAX_1.cents(r);
    l.TAX_2 = TAX_2.cents(r);
    l.TAX_3 = TAX_3.cents(r);
    l.ZUSCHLAG = ZUSCHLAG.cents(r);
    l.ZUSCHLAG_2 = ZUSCHLAG_2.cents(r);
    l.ZUSCHLAG_3 = ZUSCHLAG_3.cents(r);
    l.ZUSCHLAG_4 = ZUSCHLAG_4.cents(r);
    l.ZUSCHLAG_5 = ZUSCHLAG_5.cents(r);
    l.SG_OW = SG_OW.cents(r);
    l.SG_RT = SG_RT.cents(r);
    l.PTA_GEB = PTA_GEB.cents(r);
    l.VERS_PRS_1 = VERS_PRS_1.cents(r);
    l.VERS_PRS_2 = VERS_PRS_2.cents(r);
    l.VERS_PRS_3 = VERS_PRS_3.cents(r);
    l.AGT_PROVX = AGT_PROVX.cents(r);
    l.AGT_MWST = AGT_MWST.cents(r);
    l.RABATT = RABATT.cents(r);
    l.LST_PRS = LST_PRS.cents(r);
    l.VER_PROVX = VER_PROVX.cents(r);
    l.VER_MWST = VER_MWST.cents(r);
  }

  Slice status, outbound, ret, agt, ver;
  Slice NETTO, TAX_1, TAX_2, TAX_3, ZUSCHLAG, ZUSCHLAG_2, ZUSCHLAG_3, ZUSCHLAG_4, ZUSCHLAG_5;
  Slice SG_OW, SG_RT, PTA_GEB, VERS_PRS_1, VERS_PRS_2, VERS_PRS_3, AGT_PROVX, AGT_MWST, RABATT;
  Slice LST_PRS, VER_PROVX, VER_MWST;
};

// The parties with a code, in the order of the party table's code index.
std::vector<CostRow> parties(db::WorkArea& t, AccountSide side) {
  const bool a = side == AccountSide::Agency;
  const db::FieldRef code = t.field(a ? "AGT_CODE" : "VER_CODE"), name = t.field(a ? "AGENTUR" : "VERANST"),
                     mw = t.field(a ? "AGT_MW" : "VER_MW");
  std::vector<CostRow> rows;
  for (t.go_top(); !t.eof(); t.skip()) {
    const std::string_view c = text::rtrim(t.text(code));
    if (c.empty()) continue;
    rows.push_back({std::string(c), std::string(t.text(name)), std::string(t.text(mw)), {}});
  }
  return rows;
}

bool derives_vat(core::Station& st, const CostRow& row) {
  return st.settings.get(kOwnAgencyAccounting) && text::alltrim(row.vat_flag) == "J";
}

// By settlement date: the settled rows of each party's book of the working
// year within the range. A party without a book, or whose book cannot be
// opened, keeps zeros.
void sum_books(core::Station& st, const CostQuery& q, std::vector<CostRow>& rows) {
  const bool a = agency(q);
  for (CostRow& row : rows) {
    const std::string prefix = a ? agency_prefix(row.code) : operator_prefix(row.code);
    if (!open_book_if_present(st, prefix, st.g.P_JAHR, kCostBookArea)) continue;
    db::WorkArea& book = st.areas.area(kCostBookArea);
    const Slice nr = slice(book, a ? "ABR_A_NR" : "ABR_V_NR"), datum = slice(book, "DATUM"),
                turnover = slice(book, a ? "EINNAHME" : "BETRAG"), prov = slice(book, a ? "AGT_PROV" : "VER_PROV"),
                vat = slice(book, a ? "AGT_MWST" : "VER_MWST");
    CostSums s;
    book.scan([&](const char* r, std::uint32_t) {
      // A row marked deleted is on its way out and counted nowhere.
      if (r[0] == '*' || nr.cents(r) <= 0) return true;
      const text::Date d = db::parse_date(datum.of(r));
      if (d.empty() || d < q.from || d > q.to) return true;
      s.turnover += turnover.cents(r);
      s.commission += prov.cents(r);
      s.vat += vat.cents(r);
      return true;
    });
    st.areas.close(kCostBookArea);
    if (derives_vat(st, row)) s.vat = derived_vat(s.commission, q.side, st.g.P_MWST);
    row.sums = s;
  }
}

// By travel date: every active line within the window adds to its party's
// row, found through a look-up built once.
void sum_lines(core::Station& st, const CostQuery& q, db::WorkArea& pl, std::vector<CostRow>& rows) {
  std::unordered_map<std::string, std::size_t> at;
  at.reserve(rows.size() * 2);
  std::vector<char> derive(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    at.emplace(rows[i].code, i);
    derive[i] = derives_vat(st, rows[i]);
  }
  const LineFields f(pl);
  const double rate = st.g.P_MWST;
  CostLine line;
  std::string code;
  pl.scan([&](const char* r, std::uint32_t) {
    if (!f.active(r) || !f.in_window(r, q.from, q.to)) return true;
    code.assign(f.party(r, q.side));
    const auto it = at.find(code);
    if (it == at.end()) return true;
    f.read(r, line);
    add_cost_line(rows[it->second].sums, line, q.side, derive[it->second] != 0, rate);
    return true;
  });
}

// With own-agency accounting, by settlement date: the own agency's row
// gets the discount of its active lines within the window.
void own_agency_discount(core::Station& st, const CostQuery& q, db::WorkArea& pl, std::vector<CostRow>& rows) {
  const std::string own(text::alltrim(st.g.P_AGT));
  CostRow* row = nullptr;
  for (CostRow& r : rows)
    if (r.code == own) row = &r;
  if (!row) return;
  const LineFields f(pl);
  std::int64_t discount = 0;
  pl.scan([&](const char* r, std::uint32_t) {
    if (f.active(r) && f.party(r, AccountSide::Agency) == own && f.in_window(r, q.from, q.to))
      discount += f.RABATT.cents(r);
    return true;
  });
  row->sums.discount = discount;
}

// Writes the rows into the fresh work table, each once.
void write_rows(db::WorkArea& w, const CostQuery& q, const std::vector<CostRow>& rows) {
  const bool a = agency(q);
  const db::FieldRef code = w.field(a ? "AGT_CODE" : "VER_CODE"), name = w.field(a ? "AGENTUR" : "VERANST"),
                     mw = w.field(a ? "AGT_MW" : "VER_MW"), turnover = w.field("EINNAHME"),
                     prov = w.field(a ? "AGT_PROV" : "VER_PROV"), vat = w.field(a ? "AGT_MWST" : "VER_MWST"),
                     discount = w.field("RABATT");
  for (const CostRow& r : rows) {
    if (!w.append_blank()) throw db::DbError("append refused on the exclusive work table " + w.alias());
    w.set_text(code, r.code);
    w.set_text(name, r.name);
    w.set_text(mw, r.vat_flag);
    w.set_num(turnover, units(r.sums.turnover));
    w.set_num(prov, units(r.sums.commission));
    w.set_num(vat, units(r.sums.vat));
    if (a) w.set_num(discount, units(r.sums.discount));
    w.commit();
  }
  w.go_top();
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
  const int year = std::atoi(st.g.P_JAHR.c_str());
  q.from = text::Date::from_ymd(year, 1, 1).value_or(text::Date());
  q.to = text::Date::from_ymd(year, 12, 31).value_or(text::Date());
  const std::string_view label = q.mode == 'F' ? "ABFLUGDATUM  (von-bis)     :" : "ABRECHNUNGSDATUM (von-bis) :";
  core::FARBE(st, 3);
  st.console.box(5, 10, 7, 62, console::Line::single, st.console.colours().standard(), true);
  ui::Form f(st.console);
  f.say(6, 12, label);
  const int col = 12 + static_cast<int>(label.size()) + 1;
  f.get(6, col, q.from).valid([&] { return !q.from.empty(); });
  f.say(6, col + 9, "-");
  f.get(6, col + 11, q.to).valid([&] { return !q.to.empty(); });
  return !f.read().escaped;
}

// F9: destination, letterhead and copies, then AV_K_D through the dispatcher.
void print_report(core::Station& st, const CostQuery& q) {
  core::Globals& g = st.g;
  std::string letter, head, copies = "1";
  {
    core::ScreenGuard guard(st, 9, 3, 13, 66);
    core::FARBE(st, 3);
    st.console.box(9, 3, 13, 66, console::Line::single, st.console.colours().standard(), true);
    letter = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
    std::string allowed;
    for (print::Destination d : {print::Destination::Screen, print::Destination::Printer, print::Destination::Fax,
                                 print::Destination::Email, print::Destination::Pdf})
      allowed += core::destination_letter(g.P_LANG, d);
    if (!ask_print_answer(st, 10, st.say(core::output_text::kDestinationQuestion), letter, allowed)) return;
    head = text::padr(text::alltrim(g.P_KD), 1);
    if (!ask_print_answer(st, 11, "Kopf drucken (J/N) ? ................................:", head, "JN")) return;
    if (!ask_print_answer(st, 12, "Anzahl der Kopien ?..................................:", copies, "123456789"))
      return;
  }
  set_print_request(st, letter, head);
  const auto d = core::destination_of(g.P_LANG, letter);
  if (d && *d == print::Destination::Printer) g.AC = copies[0] - '0';
  db::WorkArea& w = st.areas.area(kCostWorkArea);
  const std::uint32_t recno = w.recno();
  const bool at_end = w.eof();
  run_report(st, "AV_K_D", [&st, q](print::PrintJob& job) { AV_K_D(st, job, q); });
  st.areas.select(kCostWorkArea);
  if (at_end) {
    w.go_bottom();
    w.skip();
  } else {
    w.go_to(recno);
  }
}

void DB_AV_K_R(core::Station& st, const CostQuery& q) {
  db::WorkArea& w = st.areas.area(kCostWorkArea);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "[F7]:Berechnung  [F9]:Druck  [Esc]:Ende");
  core::FARBE(st, 3);
  st.console.box(8, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseKeys keys;
  keys.on(key::kF7, [&](ui::Browse&, int) {
    AV_K_R(st, q);
    return ui::Browse::kContinue;
  });
  keys.on(key::kF9, [&](ui::Browse&, int) {
    print_report(st, q);
    return ui::Browse::kRefresh;
  });
  const core::BrowseSpec spec{9, 2, 20, 77,
                              agency(q) ? std::span<const core::BrowseCol>(kAgencyCols)
                                        : std::span<const core::BrowseCol>(kOperatorCols)};
  w.go_top();
  core::run_browse(st, w, spec, keys);
}

// ---- Printout -------------------------------------------------------------------

constexpr std::string_view kPrintAmount = "9999999.99";
constexpr int kTurnoverCol = 29, kCommissionCol = 40, kVatCol = 51, kDiscountCol = 62;
// A page is full once a line was printed past this row.
constexpr int kLastRow = 57;
// The closing page is ejected only when the sums stand this far down.
constexpr int kEjectRow = 52;

class CostPrint {
 public:
  CostPrint(core::Station& st, print::PrintJob& job, const CostQuery& q)
      : st_(st), job_(job), q_(q), agency_(agency(q)), paper_(job.codes_enabled()) {}

  void run() {
    db::WorkArea& w = st_.areas.area(kCostWorkArea);
    if (!w.used()) return;
    const print::Destination dest = job_.destination();
    if (dest == print::Destination::Email) {
      st_.g.E_EML_SB = agency_ ? "Kassenbericht (Agenturen)" : "Kassenbericht (Veranstalter)";
      if (!core::PLR_EML(st_, job_)) return;
    }
    letterhead_ = text::alltrim(st_.g.KD) == "J" || dest != print::Destination::Printer;
    if (letterhead_) core::KOPF(st_, job_);
    if (paper_) {
      core::CPI(st_, job_, 10);
      job_.set_margin(4);
    }
    const std::string title = agency_ ? "K A S S E N B E R I C H T / (AGENTUREN)"
                                      : "K A S S E N B E R I C H T / (VERANSTALTER)";
    const int row = job_.row() + 4;
    job_.at(row, 0, title);
    job_.at(row, 59, st_.today());
    job_.at(row + 1, 0, std::string(title.size(), '-'));
    job_.at(row + 2, 0, q_.mode == 'F' ? "Nach Abflugdatum / Passagierliste" : "Nach Abrechnungsdatum / Agenturkassen");
    if (!letterhead_) job_.at(job_.row() + 2, 0, text::alltrim(st_.g.P_RB));
    job_.at(job_.row() + 2, 0, "von: " + text::to_dtoc(q_.from) + "  bis: " + text::to_dtoc(q_.to));
    heading();
    const db::FieldRef code = w.field(agency_ ? "AGT_CODE" : "VER_CODE"),
                       name = w.field(agency_ ? "AGENTUR" : "VERANST"), turnover = w.field("EINNAHME"),
                       prov = w.field(agency_ ? "AGT_PROV" : "VER_PROV"),
                       vat = w.field(agency_ ? "AGT_MWST" : "VER_MWST"), discount = w.field("RABATT");
    CostSums t;
    int page = 1;
    for (w.go_top(); !w.eof(); w.skip()) {
      const double tu = w.num(turnover), pr = w.num(prov), va = w.num(vat), di = agency_ ? w.num(discount) : 0;
      const int r = job_.row() + 1;
      job_.at(r, 0, text::rtrim(w.text(code)));
      job_.at(r, 4, text::rtrim(w.text(name)));
      amounts(r, tu, pr, va, di);
      t.turnover += std::llround(tu * 100);
      t.commission += std::llround(pr * 100);
      t.vat += std::llround(va * 100);
      t.discount += std::llround(di * 100);
      if (paper_ && job_.row() > kLastRow) {
        rule();
        total_line("ZWISCHENSUMME:", t);
        job_.eject();
        core::PRTP(st_);
        ++page;
        const int page_row = letterhead_ ? 2 : 10;
        job_.at(page_row, 0, text::padl("Seite:", 70));
        job_.at(page_row, 71, static_cast<double>(page), "99");
        job_.at(page_row + 2, 0, text::padl("ZWISCHENSUMME:", 27));
        amounts(page_row + 2, t);
        heading();
      }
    }
    rule();
    total_line("SUMME:", t);
    if (paper_) {
      core::CPI(st_, job_, 10);
      job_.set_margin(0);
      if (job_.row() > kEjectRow) job_.eject();
    }
    if (dest == print::Destination::Fax) core::PLR_FAX(st_, job_);
  }

 private:
  void heading() {
    const std::string h = agency_ ? "AGENTUR                          UMSATZ  PROVISION       MWST     RABATT"
                                  : "VERANSTALTER                     UMSATZ  PROVISION       MWST";
    const int r = job_.row() + 3;
    job_.at(r, 0, h);
    job_.at(r + 1, 0, std::string(h.size(), '-'));
  }
  void rule() { job_.at(job_.row() + 1, 0, std::string(agency_ ? 72 : 61, '-')); }
  void amounts(int r, double tu, double pr, double va, double di) {
    job_.at(r, kTurnoverCol, tu, kPrintAmount);
    job_.at(r, kCommissionCol, pr, kPrintAmount);
    job_.at(r, kVatCol, va, kPrintAmount);
    if (agency_) job_.at(r, kDiscountCol, di, kPrintAmount);
  }
  void amounts(int r, const CostSums& t) {
    amounts(r, units(t.turnover), units(t.commission), units(t.vat), units(t.discount));
  }
  void total_line(std::string_view label, const CostSums& t) {
    const int r = job_.row() + 1;
    job_.at(r, 0, text::padl(label, 27));
    amounts(r, t);
  }

  core::Station& st_;
  print::PrintJob& job_;
  const CostQuery q_;
  const bool agency_, paper_;
  bool letterhead_ = false;
};

}  // namespace

std::int64_t derived_vat(std::int64_t commission, AccountSide side, double rate) {
  const long double c = static_cast<long double>(commission), r = rate;
  if (side == AccountSide::Agency) return round_half_away(c / (r + 100.0L) * r);
  return round_half_away(c * r / 100.0L);
}

void add_cost_line(CostSums& s, const CostLine& l, AccountSide side, bool derive_vat, double rate) {
  if (side == AccountSide::Agency) {
    s.turnover += l.NETTO + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 + l.ZUSCHLAG_3 + l.ZUSCHLAG_4 +
                  l.ZUSCHLAG_5 + l.SG_OW + l.SG_RT + l.PTA_GEB + l.VERS_PRS_1 + l.VERS_PRS_2 + l.VERS_PRS_3 -
                  l.AGT_MWST - l.RABATT;
    s.commission += l.AGT_PROVX;
    s.vat += derive_vat ? derived_vat(l.AGT_PROVX, side, rate) : l.AGT_MWST;
    s.discount += l.RABATT;
  } else {
    s.turnover += l.LST_PRS - l.VER_PROVX - l.VER_MWST + l.TAX_1 + l.TAX_2 + l.TAX_3 + l.ZUSCHLAG + l.ZUSCHLAG_2 +
                  l.ZUSCHLAG_3 + l.ZUSCHLAG_4 + l.PTA_GEB;
    s.commission += l.VER_PROVX;
    s.vat += derive_vat ? derived_vat(l.VER_PROVX, side, rate) : l.VER_MWST;
  }
}

bool build_cost_table(core::Station& st, const CostQuery& q) {
  const bool a = agency(q);
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = kPassengerArea, .indexes = false});
  if (!pl) return false;
  db::WorkArea* party = core::open_table(st, {.table = a ? "AGT" : "VER", .area = kCostPartyArea});
  db::WorkArea* kx = party ? core::open_table(st, {.table = "KX", .area = kTemplateArea, .indexes = false}) : nullptr;
  const std::optional<std::filesystem::path> path = st.path_of(st.g.P_TMPA);
  if (!party || !kx || !path) {
    st.areas.close(kPassengerArea);
    st.areas.close(kCostPartyArea);
    st.areas.close(kTemplateArea);
    if (party && kx) core::NF(st);
    return false;
  }
  st.areas.close(kCostWorkArea);
  db::copy_structure(*kx, *path);
  st.areas.close(kTemplateArea);
  std::vector<CostRow> rows = parties(*party, q.side);
  st.areas.close(kCostPartyArea);
  if (q.mode == 'A') {
    sum_books(st, q, rows);
    if (a && st.settings.get(kOwnAgencyAccounting)) own_agency_discount(st, q, *pl, rows);
  } else if (q.mode == 'F') {
    sum_lines(st, q, *pl, rows);
  }
  st.areas.close(kPassengerArea);
  db::WorkArea* w =
      core::open_table(st, {.table = "TMPA_", .area = kCostWorkArea, .mode = db::OpenMode::Exclusive, .indexes = false});
  if (!w) return false;
  write_rows(*w, q, rows);
  return true;
}

CostSums cost_totals(core::Station& st) {
  db::WorkArea& w = st.areas.area(kCostWorkArea);
  CostSums t;
  if (!w.used()) return t;
  const Slice turnover = slice(w, "EINNAHME"), agt_prov = slice(w, "AGT_PROV"), ver_prov = slice(w, "VER_PROV"),
              agt_vat = slice(w, "AGT_MWST"), ver_vat = slice(w, "VER_MWST"), discount = slice(w, "RABATT");
  w.scan([&](const char* r, std::uint32_t) {
    // Only one side's columns are filled; the others hold zeros.
    t.turnover += turnover.cents(r);
    t.commission += agt_prov.cents(r) + ver_prov.cents(r);
    t.vat += agt_vat.cents(r) + ver_vat.cents(r);
    t.discount += discount.cents(r);
    return true;
  });
  return t;
}

void AV_K_R(core::Station& st, const CostQuery& q) {
  const CostSums t = cost_totals(st);
  constexpr int top = 13, left = 9, bottom = 18, right = 39;
  core::ScreenGuard guard(st, top, left, bottom, right);
  core::FARBE(st, 9);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  constexpr std::string_view kAmount = "99,999,999.99";
  using text::transform;
  st.console.write(top + 1, left + 1, "       UMSATZ :" + transform(units(t.turnover), kAmount), attr);
  st.console.write(top + 2, left + 1, "    PROVISION :" + transform(units(t.commission), kAmount), attr);
  st.console.write(top + 3, left + 1, "         MWST :" + transform(units(t.vat), kAmount), attr);
  if (agency(q)) st.console.write(top + 4, left + 1, "       RABATT :" + transform(units(t.discount), kAmount), attr);
  st.console.wait_key();
}

void AV_K_D(core::Station& st, print::PrintJob& job, const CostQuery& q) { CostPrint(st, job, q).run(); }

void AV_K_B(core::Station& st, char side) {
  CostQuery q;
  q.side = side == 'V' ? AccountSide::Operator : AccountSide::Agency;
  core::CLSX(st);
  const expr::Value answer =
      core::FRAGE(st, "Berechnung nach Abflugdatum(F) oder Abrechnungsdatum(A) ?", expr::Value("A"), "!");
  const std::string letter(text::alltrim(answer.is_text() ? answer.text() : std::string_view()));
  q.mode = letter.empty() ? ' ' : letter[0];
  const std::string title = agency(q) ? "[KASSENBERICHT / Agenturen]" : "[KASSENBERICHT / Veranstalter]";
  st.console.clear(3, 1, 3, 78);
  st.console.write(3, (80 - static_cast<int>(title.size())) / 2, title);
  if (!ask_range(st, q)) {
    st.areas.close_all();
    return;
  }
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "Bitte warten !");
  if (build_cost_table(st, q)) DB_AV_K_R(st, q);
  st.areas.close_all();
}

}  // namespace pelora::cashbooks

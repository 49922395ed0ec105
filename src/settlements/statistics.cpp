/*
 * Runs the sales statistics. A menu picks a general, agency or operator statistic; the latter two
 * ask a party code and read its address, and a filter form narrows the passenger list shown in a
 * line browse. The browse keys open the passenger count, the two calculators, the search and the
 * booking window, and F9 prints through the report STAT_D. One StatRun carries kind, party, filter
 * variables and the commission answer from STATIS through the keys to the printout, which rescans
 * the lines every time.
 */
#include "settlements/statistics.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/screens.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/reports.h"
#include "platform/console/keys.h"
#include "platform/text/amount_text.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "settlements/accounts.h"
#include "settlements/line_browse.h"
#include "settlements/line_reader.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;

constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kKeys = "[F6]:Pas.-Zahl [Alt+F7]:EK-PRS [Strg+F7]:VK-PRS [F9]:Drucken [Esc]:Ende";
constexpr std::string_view kVariantRefusal = "Funktion nur bei Vermittler/Veranstalter-Version verfuegbar !";
// The report name that F9 registers STAT_D under and passes to the output as ADF.
constexpr std::string_view kReport = "STAT_D";

// The rows of the filter form as they stand from column 2 inside the box.
constexpr std::string_view kRow6 = "AGT-CODE:123 BEZ(K):+ VER-CODE:123 BEZ(V):+ BCH-ART:C PTA:+                 ";
constexpr std::string_view kRow7 = "BCH-DATUM:11.11.11-11.11.11";
constexpr std::string_view kRow8 =
    "FLG-CODE:123 HINFLUGDATUM:11.11.11-11.11.11 RUECKFLUGDATUM:11.11.11-11.11.11";
// Form rows are written from this column, so after() adds it to the position found in the row
// text.
constexpr int kTextCol = 2;

// The column right after `label` in `row`; the field that follows starts
// there, the date range's second date one past its "-".
int after(std::string_view row, std::string_view label) {
  // Example: "VER-CODE:" starts at 22 in kRow6 and is 9 wide, so its field is at 2 + 31 = 33;
  // "BCH-DATUM:" gives 12, and the second date sits 9 further, at 21, past eight date characters
  // and the "-".
  return kTextCol + static_cast<int>(row.find(label) + label.size());
}

// ---- Menu and party ----------------------------------------------------------------

// 0 after Esc.
int choose_kind(core::Station& st) {
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::ChoiceList);
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Allgemein   ", ""}, {"Agentur     ", ""}, {"Veranstalter", ""}};
  // STATIS casts the returned number straight to StatKind, so these three items must stay in the
  // order of that enum's values.
  ui::Menu menu = ui::vertical_menu(st.console, {5, 65, 9, 78}, items);
  return menu.run(1);
}

// Asks the party's code and reads its address; false when the statistic
// ends here (Esc, or the party table could not be opened).
bool ask_party(core::Station& st, StatKind kind, StatParty& party) {
  const bool agency = kind == StatKind::Agency;
  const expr::Value v = core::FRAGE(st, agency ? "Agentur-Code:" : "Veranstalter-Code:",
                                    expr::Value(std::string(3, ' ')), "@!");
  // Esc is detected from the console's last key, before the answer is used.
  if (st.console.last_key() == key::kEsc) return false;
  // A non-text answer counts as empty; the code is trimmed and padded back to three characters, so
  // " AB" is sought as "AB ".
  party.code = text::padr(text::alltrim(v.is_text() ? v.text() : std::string_view()), 3);
  const core::Area area = agency ? core::area::kAgencies : core::area::kOperators;
  db::WorkArea* t = core::open_table(st, {agency ? "AGT" : "VER", area});
  // An open failure ends the statistic; STATIS then closes every table.
  if (!t) return false;
  // A code that is not in the table leaves the address blank and still returns true, so the
  // statistic runs with the code alone.
  if (t->seek(party.code)) {
    auto field = [&](const char* name) { return std::string(text::alltrim(t->text(name))); };
    party.name = field(agency ? "AGENTUR" : "VERANST");
    party.salutation = field("ANREDE");
    party.contact = field("NAME");
    if (!field("VORNAME").empty()) party.contact += ", " + field("VORNAME");
    party.street = field("STRASSE");
    party.town = field("PLZ") + " " + field("ORT");
    party.phone = field("TELEFON");
    party.fax = field("TELEFAX");
  }
  st.areas.close(area);
  return true;
}

// ---- Filter form -------------------------------------------------------------------

bool stat_form(core::Station& st, StatKind kind, const core::VarList& vars, StatVars& x) {
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(5, 1, 9, 78, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, kTextCol, "Filter:");
  st.console.write(6, kTextCol, text::rtrim(kRow6));
  st.console.write(7, kTextCol, kRow7);
  st.console.write(8, kTextCol, kRow8);
  ui::Form form(st.console);
  std::vector<core::FormItem> items;
  // The party of an agency or operator statistic is shown, not asked.
  const int agt_col = after(kRow6, "AGT-CODE:"), ver_col = after(kRow6, "VER-CODE:");
  // In the agency business variant the agency code of a general or operator statistic is neither
  // shown nor asked.
  if (kind == StatKind::Agency)
    form.say(6, agt_col, x.X_AGT_CODE);
  else if (!core::business_variant(st).is_agency())
    items.push_back({6, agt_col, "X_AGT_CODE", "@!"});
  items.push_back({6, after(kRow6, "BEZ(K):"), "X_BEZ_KND", "!"});
  if (kind == StatKind::Operator)
    form.say(6, ver_col, x.X_VER_CODE);
  else
    items.push_back({6, ver_col, "X_VER_CODE", "@!"});
  const int b_col = after(kRow7, "BCH-DATUM:"), h_col = after(kRow8, "HINFLUGDATUM:"),
            r_col = after(kRow8, "RUECKFLUGDATUM:");
  const core::FormItem rest[] = {
      {6, after(kRow6, "BEZ(V):"), "X_BEZ_VER", "!"},
      {6, after(kRow6, "BCH-ART:"), "X_BCH_ART", "!"},
      {6, after(kRow6, "PTA:"), "X_PTA", "!"},
      {7, b_col, "X_B_DAT_VON", "@D"},
      {7, b_col + 9, "X_B_DAT_BIS", "@D"},
      {8, after(kRow8, "FLG-CODE:"), "X_FLG_CODE", "@!"},
      {8, h_col, "X_H_DAT_VON", "@D"},
      {8, h_col + 9, "X_H_DAT_BIS", "@D"},
      {8, r_col, "X_R_DAT_VON", "@D"},
      {8, r_col + 9, "X_R_DAT_BIS", "@D"},
  };
  items.insert(items.end(), std::begin(rest), std::end(rest));
  core::add_fields(form, vars, items);
  return !form.read().escaped;
}

// ---- F9 --------------------------------------------------------------------------------

struct PrintAnswers {
  std::string AD, KD;
  double AC = 1;
  std::string AP = "N";
  void describe(core::VarList& v) { v("AD", AD)("KD", KD)("AC", AC, 1, 0)("AP", AP); }
};

// The output questions in one box; false after Esc.
bool ask_output(core::Station& st, bool ask_commission, PrintAnswers& a) {
  core::Globals& g = st.g;
  // The destination starts on the printer letter of the station's language; the header answer
  // comes from P_KD, where anything but "J" becomes "N".
  a.AD = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
  a.KD = text::alltrim(g.P_KD) == "J" ? "J" : "N";
  console::Console& con = st.console;
  core::ScreenGuard guard(st, 7, 3, 12, 62);
  core::FARBE(st, core::Colour::Picker);
  // The box is one row shorter without the commission question; the guard saves the taller of the
  // two.
  con.box(7, 3, ask_commission ? 12 : 11, 62, console::Line::single, con.colours().standard(), true);
  const std::string_view q1 = st.say(core::output_text::kDestinationQuestion);
  constexpr std::string_view q2 = "Kopf drucken (J/N) ? ................................:";
  constexpr std::string_view q3 = "Anzahl der Kopien ?..................................:";
  constexpr std::string_view q4 = "Agentur-Provision/MwSt einfuegen ? ..................:";
  // The answers start one column past the longer of the first two questions, counted from column
  // 4; add_fields shifts the 0 columns of kAnswers by this offset.
  const int col = 4 + static_cast<int>(std::max(q1.size(), q2.size())) + 1;
  // The answers stand in one column behind the longest question.
  static constexpr core::FormItem kAnswers[] = {{8, 0, "AD", "!"}, {9, 0, "KD", "!"}, {10, 0, "AC", "9"},
                                                {11, 0, "AP", "!"}};
  ui::Form f(con);
  f.say(8, 4, q1);
  f.say(9, 4, q2);
  f.say(10, 4, q3);
  if (ask_commission) f.say(11, 4, q4);
  const core::FormFields fields =
      core::add_fields(f, core::vars_of(a), std::span(kAnswers).first(ask_commission ? 4 : 3), {0, col});
  fields["AD"].valid([&] { return core::destination_of(g.P_LANG, text::alltrim(a.AD)).has_value(); });
  fields["KD"].valid([&] { return a.KD == "J" || a.KD == "N"; });
  fields["AC"].range(1, 9);
  if (ask_commission) fields["AP"].valid([&] { return a.AP == "J" || a.AP == "N"; });
  const ui::ReadResult read = f.read();
  // Either an escaped read or Esc as the last key counts as cancelling.
  return !read.escaped && con.last_key() != key::kEsc;
}

void print_statistics(core::Station& st, StatRun& run) {
  // The commission question is asked only for an agency statistic outside the agency variant.
  const bool ask_commission = run.kind == StatKind::Agency && !core::business_variant(st).is_agency();
  PrintAnswers a;
  if (!ask_output(st, ask_commission, a)) return;
  const std::optional<print::Destination> dest = core::destination_of(st.g.P_LANG, text::alltrim(a.AD));
  if (!dest) return;
  // Any destination other than the printer prints the header and exactly one copy, whatever was
  // answered.
  if (*dest != print::Destination::Printer) {
    a.KD = "J";
    a.AC = 1;
  }
  core::OutputRequest req{.AD = std::string(text::alltrim(a.AD)),
                          .KD = a.KD,
                          .AC = a.AC,
                          .ADF = std::string(kReport),
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' ')};
  // The note answer is kept on the run for STAT_D, which checks it again together with the kind
  // and the variant.
  run.commission_note = ask_commission && a.AP == "J";
  // STAT_D is registered under kReport only while report lives, so PLR_ADF must run inside this
  // scope; the lambda reads run by reference.
  core::ScopedReport report(st.reports, kReport, [&run](core::Station& s, print::PrintJob& job, core::OutputRequest& r) {
    STAT_D(s, job, r, run);
  });
  core::PLR_ADF(st, req);
}

core::BrowseKeys stat_keys(core::Station& st, db::WorkArea& pl, StatRun& run) {
  core::BrowseKeys keys;
  auto on = [&](int k, core::KeyAction fn) { on_line_key(keys, st, pl, k, std::move(fn)); };
  // Every key comes back to the line it left.
  auto at_line = [&pl](auto fn) {
    return [&pl, fn](ui::Browse&, int) {
      const std::uint32_t recno = pl.recno();
      const int r = fn();
      pl.go_to(recno);
      return r;
    };
  };
  on(key::kF6, at_line([&st] {
       passengerlist::P_PAS_Z(st);
       return ui::Browse::kRefresh;
     }));
  // Ctrl+F7 runs the agency calculator and Alt+F7 the operator one, each into totals that are
  // dropped once it returns.
  on(key::kCtrlF7, at_line([&st] {
       SettlementTotals t;
       ABRA_BER(st, t);
       return ui::Browse::kContinue;
     }));
  on(key::kAltF7, at_line([&st] {
       SettlementTotals t;
       ABRV_BER(st, t);
       return ui::Browse::kContinue;
     }));
  // The search and the booking window are not wrapped by at_line, so the pointer stays where they
  // leave it, and the browse is refreshed.
  on(key::kF8, [&st](ui::Browse&, int) {
    passengerlist::P_SUCH(st, 1);
    return ui::Browse::kRefresh;
  });
  on(key::kCtrlF8, [&st](ui::Browse&, int) {
    bookings::GEFUNDEN(st, 1);
    return ui::Browse::kRefresh;
  });
  on(key::kF9, at_line([&st, &run] {
       print_statistics(st, run);
       return ui::Browse::kRefresh;
     }));
  return keys;
}

// ---- The printout ----------------------------------------------------------------------

constexpr std::string_view kAmount = "9,999,999.99";
// Labels are 17 characters wide ("LST-PRS/BRUTTO  :"), so amounts start right after them.
constexpr int kAmountCol = 17;
// Nothing follows an amount on its row: a total too large for the picture
// may widen the column up to the end of the line (pitch 10, margin 6).
constexpr int kLineWidth = 74;
// 17 for the labels plus the 12 characters of kAmount: the rule length when no total needs a wider
// picture.
constexpr std::size_t kRuleWidth = 29;

struct Row {
  std::string_view label;
  Money amount;
};

// The amount column of one printout: its picture, wide enough for every
// total printed, and the rules under it, as long as the column reaches.
struct Column {
  std::string picture;
  std::string rule;
};

// The picture may widen past kAmount, up to 74 - 17 = 57 columns, as the values need; the rule
// grows with it, so a 14-wide picture gives a 31-dash rule.
Column column_for(std::span<const Row> rows) {
  std::vector<double> values;
  for (const Row& r : rows) values.push_back(r.amount.stored());
  Column c;
  c.picture = text::amount_column(kAmount, values, kLineWidth - kAmountCol);
  c.rule = std::string(std::max(kRuleWidth, kAmountCol + c.picture.size()), '-');
  return c;
}

void amount_row(print::PrintJob& job, const Column& c, const Row& r) {
  const int row = job.row() + 1;
  job.at(row, 0, r.label);
  job.at(row, kAmountCol, text::amount_text(r.amount.stored(), c.picture));
}

void rule(print::PrintJob& job, const Column& c) { job.at(job.row() + 1, 0, c.rule); }

// A block of the sales or purchase side: its heading four rows down, the
// parts, and the total between two rules.
void block(print::PrintJob& job, const Column& c, std::string_view heading, std::span<const Row> rows,
           const Row& total) {
  job.at(job.row() + 4, 0, c.rule + "  " + std::string(heading));
  for (const Row& r : rows) amount_row(job, c, r);
  rule(job, c);
  amount_row(job, c, total);
  rule(job, c);
}

void date_range(print::PrintJob& job, std::string_view label, text::Date from, text::Date to) {
  // Nothing is printed unless both dates of the range are filled.
  if (from.empty() || to.empty()) return;
  // The return label is one wider than the outbound one: its dates follow
  // it instead of overprinting its colon.
  const int col = std::max(24, static_cast<int>(label.size()));
  // Example: the outbound dates stand at 24, the "-" at 32 and the second date at 33; the return
  // label is 25 wide, so its dates start at 25.
  const int row = job.row() + 2;
  job.at(row, 0, label);
  job.at(row, col, from);
  job.at(row, col + 8, "-");
  job.at(row, col + 9, to);
}

void address_block(core::Station& st, print::PrintJob& job, const StatParty& p, bool paper) {
  // On paper the address starts at row P_ADR_Z, or lower if the job is already past it; otherwise
  // on the next row.
  if (paper)
    job.move_to(std::max(job.row(), static_cast<int>(st.g.P_ADR_Z)), 0);
  else
    job.move_to(job.row() + 1, 0);
  auto line = [&](int down, const std::string& t) {
    // A blank part prints nothing and moves no row, so missing parts leave no gap.
    if (!text::is_blank(t)) job.at(job.row() + down, 0, t);
  };
  line(1, p.name);
  std::string who = p.salutation;
  // Salutation and contact share one line, joined by a space only when both are filled.
  if (!p.contact.empty()) who += (who.empty() ? "" : " ") + p.contact;
  line(1, who);
  line(1, p.street);
  // The town stands two rows down; with neither postcode nor town only a blank is left, which is
  // trimmed and skipped.
  line(2, std::string(text::alltrim(p.town)));
}

}  // namespace

void StatVars::describe(core::VarList& v) {
  v("X_AGT_CODE", X_AGT_CODE)("X_BEZ_KND", X_BEZ_KND)("X_VER_CODE", X_VER_CODE)("X_BEZ_VER", X_BEZ_VER);
  v("X_BCH_ART", X_BCH_ART)("X_PTA", X_PTA)("X_B_DAT_VON", X_B_DAT_VON)("X_B_DAT_BIS", X_B_DAT_BIS);
  v("X_FLG_CODE", X_FLG_CODE)("X_H_DAT_VON", X_H_DAT_VON)("X_H_DAT_BIS", X_H_DAT_BIS);
  v("X_R_DAT_VON", X_R_DAT_VON)("X_R_DAT_BIS", X_R_DAT_BIS);
}

// Example: with only X_AGT_CODE filled the result is "AGT_CODE=X_AGT_CODE .and.
// alltrim(BEMERKUNG)#'LOESCHEN'"; with nothing filled, only the deletion condition remains.
std::string stat_filter(const core::VarList& vars) {
  // A condition counts when every variable it names is filled.
  struct Part {
    std::string_view a, b, condition;
  };
  static constexpr Part kParts[] = {
      {"X_AGT_CODE", {}, "AGT_CODE=X_AGT_CODE"},
      {"X_VER_CODE", {}, "VER_CODE=X_VER_CODE"},
      {"X_BEZ_VER", {}, "BEZ_VER=X_BEZ_VER"},
      {"X_BEZ_KND", {}, "BEZ_KND=X_BEZ_KND"},
      {"X_BCH_ART", {}, "BCH_ART=X_BCH_ART"},
      {"X_PTA", {}, "PTA=X_PTA"},
      {"X_B_DAT_VON", "X_B_DAT_BIS", "(BCH_DAT>=X_B_DAT_VON .and. BCH_DAT<=X_B_DAT_BIS)"},
      {"X_FLG_CODE", {}, "(H_FLG_CODE=X_FLG_CODE .or. R_FLG_CODE=X_FLG_CODE)"},
      {"X_H_DAT_VON", "X_H_DAT_BIS", "(H_ABFLGDAT>=X_H_DAT_VON .and. H_ABFLGDAT<=X_H_DAT_BIS)"},
      {"X_R_DAT_VON", "X_R_DAT_BIS", "(R_ABFLGDAT>=X_R_DAT_VON .and. R_ABFLGDAT<=X_R_DAT_BIS)"},
  };
  std::string f;
  for (const Part& p : kParts) {
    const core::FilterPart one[] = {{p.a, p.condition}};
    // filter_text over a single part serves as the test of whether its variable is filled; a range
    // needs both of its dates.
    if (core::filter_text(one, vars).empty()) continue;
    if (!p.b.empty()) {
      const core::FilterPart two[] = {{p.b, p.condition}};
      if (core::filter_text(two, vars).empty()) continue;
    }
    // Each part taken ends in " .and. ", so the closing condition joins the same way whether or
    // not any part was taken.
    f += std::string(p.condition) + " .and. ";
  }
  return f + "alltrim(BEMERKUNG)#'LOESCHEN'";
}

StatTotals statistics_totals(db::WorkArea& area) {
  struct Slice {
    // A field's position and width in the raw record, found once before the scan; a field the
    // table lacks gives an empty view on every line.
    int offset = -1, width = 0;
    std::string_view of(const char* r) const {
      return offset < 0 ? std::string_view() : std::string_view(r + offset, static_cast<std::size_t>(width));
    }
  };
  auto slice = [&area](std::string_view name) {
    const int i = area.field_index(name);
    if (i < 0) return Slice{};
    const db::FieldDesc& d = area.fields()[static_cast<std::size_t>(i)];
    return Slice{d.offset, d.width};
  };
  const Slice sex = slice("SEX"), flg_art = slice("FLG_ART"), s_code = slice("S_FLG_CODE"),
              t_code = slice("T_FLG_CODE"), pta = slice("PTA"), bch_bem = slice("BCH_BEM");
  const LineReader reader(area);
  StatTotals t;
  Line line;
  // Each record scanned adds its amounts to the sums, and its text fields and surcharge sign to
  // the passenger counts.
  area.scan([&](const char* r, std::uint32_t) {
    reader.read(r, line);
    add_line(t.sums, line);
    passengerlist::add_to_counts(t.counts, {sex.of(r), flg_art.of(r), s_code.of(r), t_code.of(r), line.ZUSCHLAG.positive(),
                                            pta.of(r), bch_bem.of(r)});
    return true;
  });
  return t;
}

void STAT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const StatRun& run) {
  core::ReportFrame f(st, job, req);
  if (!f.mail("Umsatz-Statistik")) return;
  const bool paper = f.paper();
  f.open();
  f.pitch(10, 6);
  address_block(st, job, run.party, paper);
  // The party's code, phone and fax go at the narrower pitch 17, at column P_INFO_S on paper and
  // 42 otherwise; pitch 10 returns for the figures.
  f.pitch(17, 0);
  if (run.kind != StatKind::General) {
    const int col = paper ? static_cast<int>(st.g.P_INFO_S) : 42;
    const bool agency = run.kind == StatKind::Agency;
    const std::string code(text::rtrim(run.party.code));
    job.at(job.row() + 1, col, (agency ? "Agt.-Code   : (" : "Ver.-Code   : (") + code + ")");
    job.at(job.row() + 1, col, (agency ? "Agt.-Tel.   : " : "Ver.-Tel.   : ") + run.party.phone);
    job.at(job.row() + 1, col, (agency ? "Agt.-Fax    : " : "Ver.-Fax    : ") + run.party.fax);
  }
  f.pitch(10, 6);
  f.title(job.row() + 8, "U M S A T Z S T A T I S T I K", static_cast<int>(kRuleWidth));
  job.at(job.row(), 43, st.today());
  date_range(job, "HINFLUGDATUM  (von-bis):", run.x.X_H_DAT_VON, run.x.X_H_DAT_BIS);
  date_range(job, "RUECKFLUGDATUM (von-bis):", run.x.X_R_DAT_VON, run.x.X_R_DAT_BIS);

  // From zero on every printout: printing twice gives the same numbers.
  const StatTotals t = statistics_totals(st.areas.area(core::area::kPassengerList));
  const Totals& s = t.sums;
  const Money surcharge = s.ZUS_X_GES + s.ZUS_C_GES;
  // With P_RND the purchase total is rounded to whole units, and the balance uses that rounded
  // figure.
  const Money purchase = st.g.P_RND ? s.EK_PRS_GES.rounded_whole() : s.EK_PRS_GES;
  // A general statistic prints both blocks and the balance, an agency one only the sales block,
  // and an operator one only the purchase block.
  const bool sales_block = run.kind != StatKind::Operator;
  const bool purchase_block = run.kind != StatKind::Agency;
  const Row sales_rows[] = {{"LST-PRS/BRUTTO  :", s.LST_PRS_GES}, {"-     AGT-PROV. :", s.AGT_PROV_GES},
                            {"-     AGT-MWST  :", s.AGT_MWST_GES}, {"+          TAX  :", s.TAX_GES},
                            {"+     ZUSCHLAG  :", surcharge},      {"+SERVICEGEBUEHR :", s.SG_GES},
                            {"+VER.BEARB.GEB. :", s.ZUS_Y_GES},    {"+BURO.BEARB.GEB.:", s.ZUS_Z_GES},
                            {"+      VERSICH. :", s.VERSICH_GES},  {"+   STORNO-GEB. :", s.ST_GEB_GES},
                            {"+     PTA-GEB.  :", s.PTA_GEB_GES},  {"+ TRANSFER-PRS. :", s.TR_GEB_GES},
                            {"-       RABATT  :", s.RABATT_GES}};
  const Row sales_total = {"=       VK-PRS  :", s.VK_PRS_GES};
  const Row purchase_rows[] = {{"LST-PRS/BRUTTO  :", s.LST_PRS_GES}, {"-     VER-PROV. :", s.VER_PROV_GES},
                               {"-     VER-MWST  :", s.VER_MWST_GES}, {"+          TAX  :", s.TAX_GES},
                               {"+     ZUSCHLAG  :", surcharge},      {"+VER.BEARB.GEB. :", s.ZUS_Y_GES},
                               {"+     PTA-GEB.  :", s.PTA_GEB_GES},  {"+  TRANS.-PRS.  :", s.TR_GEB_GES}};
  const Row purchase_total = {"=       EK-PRS  :", purchase};
  const Row balance = {"=        SALDO  :", s.VK_PRS_GES - purchase};

  // One column for every amount of the printout, so that they stay aligned
  // however large one of them is.
  std::vector<Row> shown;
  if (sales_block) {
    shown.insert(shown.end(), std::begin(sales_rows), std::end(sales_rows));
    shown.push_back(sales_total);
  }
  if (purchase_block) {
    shown.insert(shown.end(), std::begin(purchase_rows), std::end(purchase_rows));
    shown.push_back(purchase_total);
  }
  if (run.kind == StatKind::General) shown.push_back(balance);
  const Column column = column_for(shown);

  if (sales_block) block(job, column, "VK-PRS", sales_rows, sales_total);
  if (run.kind == StatKind::Agency && run.commission_note && !core::business_variant(st).is_agency()) {
    // The note gives the VAT contained in the agency commission at rate P_MWST, and is printed
    // only when that VAT is positive.
    const Money vat = contained_vat(s.AGT_PROV_GES, text::Rate::percent(st.g.P_MWST));
    if (vat.positive()) {
      const int row = job.row() + 2;
      job.at(row, 0, "Die Agenturprovision enthaelt (" + text::str_trimmed(st.g.P_MWST, 2) + "%) MwSt.=");
      job.at(row, 45, text::amount_text(vat.stored(), "9999.99"));
    }
  }
  if (purchase_block) block(job, column, "EK-PRS", purchase_rows, purchase_total);
  if (run.kind == StatKind::General) {
    job.at(job.row() + 4, 0, column.rule + "  VK-PRS - EK-PRS");
    amount_row(job, column, balance);
    rule(job, column);
  } else {
    passengerlist::PZ_D(job, t.counts);
  }
  f.end();
}

void STATIS(core::Station& st) {
  const int choice = choose_kind(st);
  if (choice <= 0) {
    st.areas.close_all();
    return;
  }
  StatRun run;
  run.kind = static_cast<StatKind>(choice);
  if (run.kind == StatKind::Agency && core::business_variant(st).is_agency()) {
    core::WARN(st, kVariantRefusal);
    return;
  }
  if (run.kind != StatKind::General && !ask_party(st, run.kind, run.party)) {
    st.areas.close_all();
    return;
  }
  // With its indexes, browsed in natural order: the search (F8) seeks on
  // them, and a change made in the booking window (Ctrl+F8) must keep them
  // current.
  if (!core::open_table(st, {"PL_", core::area::kPassengerList})) return;
  StatVars& x = run.x;
  // With own-agency accounting the party side's paid flag starts at "+"; the party's code is
  // preset into its variable, which the form shows without asking.
  if (st.settings.get(kOwnAgencyAccounting)) {
    if (run.kind == StatKind::Agency) x.X_BEZ_KND = "+";
    if (run.kind == StatKind::Operator) x.X_BEZ_VER = "+";
  }
  if (run.kind == StatKind::Agency) x.X_AGT_CODE = run.party.code;
  if (run.kind == StatKind::Operator) x.X_VER_CODE = run.party.code;
  // vars is bound to x, so the form and the filter text see the same values; run and x must
  // outlive the browse, whose callbacks capture them by reference.
  const core::VarList vars = core::vars_of(x);
  LineBrowse b;
  b.read_form = [&] { return stat_form(st, run.kind, vars, x); };
  b.filter = [&] { return stat_filter(vars); };
  b.no_entry = kNoEntry;
  b.key_help = kKeys;
  b.columns = passengerlist::PL_T1();
  browse_lines(st, vars, b, [&](db::WorkArea& pl) { return stat_keys(st, pl, run); });
}

}  // namespace pelora::settlements

// The discount list: the lines of a booking-date range that carry a
// discount, on screen and printed for the accounts department (RABATT_D).

#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "passengerlist/line_lists.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/amount_text.h"
#include "platform/text/money.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {
namespace {

namespace key = console::key;

// The range of the list; bound as memory variables while the list is
// shown, so the printout run through the dispatcher finds them.
struct Range {
  text::Date X_DAT_VON, X_DAT_BIS;
  void describe(core::VarList& v) { v("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS); }
};

bool active(std::string_view bemerkung) { return core::line_status(bemerkung) == core::LineStatus::Active; }

void print_discounts(core::Station& st) {
  std::optional<core::OutputRequest> req = ask_destination(st);
  if (!req) return;
  req->ADF = "RABATT_D";
  core::PLR_ADF(st, *req);
}

// The browse keys of the discount list.
core::BrowseKeys DB_RBT(core::Station& st) {
  return list_keys(st, [&st] { print_discounts(st); });
}

// The range form; false after Esc.
bool ask_range(core::Station& st, Range& r, const core::VarList& vars) {
  st.console.box(5, 20, 7, 53, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 22, " Filter:");
  st.console.write(6, 21, " BCH-DATUM: 11.11.11 - 11.11.11 ");
  ui::Form form(st.console);
  const core::FormItem items[] = {{6, 33, "X_DAT_VON", "@D"}, {6, 44, "X_DAT_BIS", "@D"}};
  core::add_fields(form, vars, items);
  (void)r;
  const bool typed = !form.read().escaped;
  st.console.clear(5, 1, 7, 78);
  return typed;
}

// One leg of the printout: airline, route and date, the route and the
// remark of an open leg, else "VOID".
void print_leg(print::PrintJob& job, db::WorkArea& a, std::string_view p, int col) {
  const std::string s(p);
  const int row = job.row();
  const text::Date date = a.date(s + "ABFLGDAT");
  const std::string bem(text::alltrim(a.text(s + "BEM")));
  const std::string route =
      std::string(text::alltrim(a.text(s + "VON"))) + "-" + std::string(text::alltrim(a.text(s + "NACH")));
  if (!date.empty()) {
    job.at(row, col, text::alltrim(a.text(s + "FLG_CODE")));
    job.at(row, col + 4, route);
    job.at(row, col + 12, date);
  } else if (bem == core::kLegOpen) {
    job.at(row, col + 4, route);
    job.at(row, col + 12, bem);
  } else {
    job.at(row, col + 12, "VOID");
  }
}

// `label` right-aligned in `width` positions.
std::string right(std::string_view label, std::size_t width) {
  return std::string(width > label.size() ? width - label.size() : 0, ' ') + std::string(label);
}

struct Totals {
  text::Money list, taxes, surcharges, discount;
};

void total_line(print::PrintJob& job, std::string_view label, const Totals& t) {
  const int row = job.row() + 1;
  job.at(row, 0, right(label, 90));
  job.amount(row, 91, t.list.stored(), "999999.99");
  job.amount(row, 101, t.taxes.stored(), "99999.99");
  job.amount(row, 110, t.surcharges.stored(), "99999.99");
  job.amount(row, 119, t.discount.stored(), "99999.99");
}

constexpr std::string_view kHeader =
    "NR.   N A M E            TICKET-NR.     BCH-NR.  H I N F L U G        R U E C K F L U G       BRUTTO      TAX "
    "ZUSCHLAG   RABATT K";
constexpr std::string_view kHeaderLine =
    "----- --- -------------- -------------- -------- -------------------- -------------------- --------- -------- "
    "-------- -------- -";

}  // namespace

void P_RABATT(core::Station& st) {
  if (!open_work_list(st)) return;
  Range r;
  r.X_DAT_VON = r.X_DAT_BIS = st.today();
  const core::VarList vars = core::vars_of(r);
  core::VarScope scope(st.vars, vars);
  if (!ask_range(st, r, vars)) {
    core::CLSX(st);
    st.areas.close_all();
    return;
  }
  db::WorkArea& pl = st.areas.area(1);
  db::WorkArea& work = st.areas.area(kWorkListArea);
  const db::FieldRef booked = pl.field(core::pl::BCH_DAT), status = pl.field(core::pl::BEMERKUNG), discount = pl.field(core::pl::RABATT);
  text::Money total;
  for (pl.go_top(); !pl.eof(); pl.skip()) {
    const text::Date d = pl.date(booked);
    if (!r.X_DAT_VON.empty() && d < r.X_DAT_VON) continue;
    if (!r.X_DAT_BIS.empty() && d > r.X_DAT_BIS) continue;
    const std::string_view s = pl.text(status);
    if (core::line_status(s) == core::LineStatus::MarkedForPurge || pl.num(discount) <= 0) continue;
    work.append_from_record(pl);
    work.unlock();
    // Cancelled lines are listed, but their discount is not granted.
    if (active(s)) total += text::Money::units(pl.num(discount));
  }
  if (work.lastrec() == 0) {
    no_entry(st);
    return;
  }
  st.console.write(5, 40, "RABATT (Gesamt) :");
  st.console.write(5, 57, text::amount_text(total.stored(), "99999.99"));
  browse_work_list(st, "[ BUCHUNGEN MIT RABATT ]", DB_RBT(st), false);
}

void RABATT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  using print::Destination;
  db::WorkArea& a = st.areas.area(kWorkListArea);
  if (!a.used()) return;
  const Destination dest = job.destination();
  const bool paper = job.codes_enabled();
  req.F_FAX_NR = std::string(18, ' ');
  req.E_EML_E = std::string(40, ' ');
  if (dest == Destination::Email) {
    req.E_EML_SB = "Buchungen mit Rabatt  (Fuer die Buchhaltung)";
    if (!core::PLR_EML(st, job, req)) return;
  }
  const bool letterhead = req.letterhead() || dest != Destination::Printer;
  if (letterhead) core::KOPF(st, job);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(6);
  }
  constexpr std::string_view kTitle = "B U C H U N G E N   M I T   R A B A T T";
  job.at(job.row() + 4, 0, kTitle);
  job.at(job.row() + 1, 0, std::string(39, '-'));
  job.at(job.row(), 59, st.today());
  job.at(job.row() + 2, 0, "Fuer die Buchhaltung");
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  if (paper) {
    core::CPI(st, job, 17);
    job.set_margin(10);
  }
  auto var_date = [&st](std::string_view name) {
    const std::optional<expr::Value> v = st.vars.get(name);
    return v && v->is_date() ? v->date() : text::Date();
  };
  job.at(job.row() + 2, 0, "von: ");
  job.put(text::transform(var_date("X_DAT_VON"), "@D"));
  job.put("  bis: ");
  job.put(text::transform(var_date("X_DAT_BIS"), "@D"));
  job.set_margin(0);
  job.at(job.row() + 3, 0, kHeader);
  job.at(job.row() + 1, 0, kHeaderLine);

  PassengerCounts counts;
  Totals t;
  int page = 1, n = 0;
  const std::string dashes(129, '-');
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  for (a.go_top(); !a.eof(); a.skip()) {
    if (paper && job.row() > 57) {
      job.at(job.row() + 1, 0, dashes);
      total_line(job, "ZWISCHENSUMME:", t);
      job.eject();
      core::PRTP(st, req);
      ++page;
      const int row = letterhead ? 2 : 10;
      job.at(row, 0, right("Seite:", 99));
      job.at(row, 100, static_cast<double>(page), "99");
      total_line(job, "ZWISCHENSUMME:", t);
      job.at(job.row() + 2, 0, kHeader);
      job.at(job.row() + 1, 0, kHeaderLine);
    }
    P_PAS_ZX(a, counts);
    const int row = job.row() + 1;
    job.at(row, 0, static_cast<double>(++n), "99999");
    job.at(row, 6, text::alltrim(a.text("SEX")));
    std::string name = text::upper(std::string(text::alltrim(a.text("NAME"))) + ", " +
                                   std::string(text::alltrim(a.text("VORNAME"))));
    name.resize(14, ' ');
    job.at(row, 10, name);
    job.at(row, 25, a.text("E_TIX_NR"), "@!S14");
    job.at(row, 40, a.text("BCH_ART").substr(0, 1));
    job.at(row, 41, a.num("BCH_NR"), "9999999");
    print_leg(job, a, "H_", 49);
    print_leg(job, a, "R_", 70);
    auto m = [&a](const std::string& field) { return text::Money::units(a.num(field)); };
    const text::Money list = m("LST_PRS");
    const text::Money taxes = m("TAX_1") + m("TAX_2") + m("TAX_3");
    text::Money surcharges = m("SG_OW") + m("SG_RT") + m("ZUSCHLAG");
    for (int i = 2; i <= 5; ++i) surcharges += m("ZUSCHLAG_" + std::to_string(i));
    const text::Money discount = m("RABATT");
    job.amount(row, 91, list.stored(), "999999.99");
    job.amount(row, 101, taxes.stored(), "99999.99");
    job.amount(row, 110, surcharges.stored(), "99999.99");
    job.amount(row, 119, discount.stored(), "99999.99");
    job.at(row, 128, a.text("BEZ_KND").substr(0, 1));
    if (active(a.text("BEMERKUNG"))) {
      t.list += list;
      t.taxes += taxes;
      t.surcharges += surcharges;
      t.discount += discount;
    }
  }
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
  job.at(job.row() + 1, 0, dashes);
  total_line(job, "= SUMME:", t);
  if (paper && job.row() > 52) job.eject();
  PZ_D(job, counts);
  if (paper) {
    core::CPI(st, job, 10);
    job.set_margin(0);
    job.eject();
  }
  if (dest == Destination::Fax && std::atoi(st.g.P_FAXM.c_str()) > 0) core::PLR_FAX(st, job, req);
}

}  // namespace pelora::passengerlist

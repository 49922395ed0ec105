// The hotel voucher: the booking's active lines in a browse, the print
// options, and the two layouts, a DIN A4 voucher with address, info block,
// flights, hotels and passengers, or the pre-printed coupon form.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/reports.h"
#include "documents/documents.h"
#include "documents/voucher.h"
#include "masterdata/masterdata.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::documents {

namespace {

namespace key = console::key;

// Returns the field's text trimmed on both sides, so a field holding only blanks comes back empty,
// and every caller treats empty as "not set".
std::string field(db::WorkArea& a, std::string_view name) { return std::string(text::alltrim(a.text(name))); }

// "a b" of the parts that are set, one blank between.
std::string joined(std::initializer_list<std::string_view> parts, std::string_view sep = " ") {
  std::string out;
  for (std::string_view p : parts) {
    // Skipping empty parts keeps the separator from doubling or leading: {"", "Berlin"} gives
    // "Berlin", and {"10115", "Berlin"} gives "10115 Berlin".
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// title + blank + name + ", " + first name; empty when both names are.
std::string passenger(db::WorkArea& a) {
  const std::string name = field(a, "NAME"), first = field(a, "VORNAME");
  if (name.empty() && first.empty()) return {};
  // The title is not checked, so a blank SEX starts the result with a blank. For example, SEX "",
  // NAME "MEIER", VORNAME "HANS" gives " MEIER, HANS".
  return field(a, "SEX") + " " + name + ", " + first;
}

// An address as the voucher prints it.
struct Address {
  // Only the customer lookup fills anrede. The name is set by the caller because each master table
  // keeps its name in a different field.
  std::string anrede, name, strasse, ort, telefon, fax, email;
};

// The record of a master table the area stands on.
Address address_of(db::WorkArea& a, std::string name) {
  // Reads the record the area currently stands on, so the caller must have positioned it first, as
  // the seek helpers do.
  Address r;
  r.name = std::move(name);
  r.strasse = field(a, "STRASSE");
  // A missing postcode leaves just the town, because joined() drops empty parts.
  r.ort = joined({field(a, "PLZ"), field(a, "ORT")});
  r.telefon = field(a, "TELEFON");
  r.fax = field(a, "TELEFAX");
  r.email = field(a, "EMAIL");
  return r;
}

// The master tables the DIN A4 voucher reads; false (open error shown)
// when one cannot be opened.
bool open_masters(core::Station& st) {
  // Opens five master tables, one into each of the listed areas, in the order given.
  return core::open_tables(st, {{"AGT_I", core::area::kIncomingAgencies},
                                {"HTL", core::area::kHotels},
                                {"KND", core::area::kCustomers},
                                {"AGT", core::area::kAgencies},
                                {"VER", core::area::kOperators}});
}

// The order is set before seeking because the key's layout belongs to that index. An empty key
// returns false without seeking, so an unset code never matches a record.
bool seek(db::WorkArea& a, int order, std::string_view key) {
  a.set_order(order);
  return !key.empty() && a.seek(expr::Value(std::string(key)), db::SeekMode::Exact);
}

// Returns nullopt when the options carry no code or the code is not found. A name given in the
// options takes precedence over the table's AGENTUR_I.
std::optional<Address> incoming_agency(core::Station& st, const VoucherOptions& o) {
  db::WorkArea& a = st.areas.area(core::area::kIncomingAgencies);
  if (!seek(a, 1, o.AGT_I_CODE)) return std::nullopt;
  return address_of(a, o.AGENTUR_I.empty() ? field(a, "AGENTUR_I") : o.AGENTUR_I);
}

// The booking's hotel: by code, or without one the first hotel of its name.
std::optional<Address> hotel(core::Station& st, db::WorkArea& line) {
  db::WorkArea& h = st.areas.area(core::area::kHotels);
  const std::string code = field(line, "HTL_CODE"), name = field(line, "HOTEL");
  // With a code, the key is padded to 8 for index 1. Without one, the lookup uses index 2 by name
  // and also requires the found record's trimmed HOTEL to equal the booking's.
  const bool found =
      code.empty() ? seek(h, 2, name) && field(h, "HOTEL") == name : seek(h, 1, text::padr(code, 8));
  if (!found) return std::nullopt;
  return address_of(h, field(h, "HOTEL"));
}

// The addressee: the incoming agency, the hotel or the customer (by name
// and first name; without a customer record "Herrn" or "Frau" by the
// title and the name from the booking).
Address addressee(core::Station& st, db::WorkArea& line, const VoucherOptions& o) {
  // When the agency or hotel record is missing, the address holds only a name, taken from the
  // options or the booking, so the block prints without street or phone.
  if (o.KH == 'I') {
    if (auto a = incoming_agency(st, o)) return *a;
    return {.name = o.AGENTUR_I};
  }
  if (o.KH == 'H') {
    if (auto a = hotel(st, line)) return *a;
    return {.name = field(line, "HOTEL")};
  }
  db::WorkArea& k = st.areas.area(core::area::kCustomers);
  // Each name is right-trimmed and padded to 24, giving a 48-character key: "MEIER" plus 19
  // blanks, then "HANS" plus 20 blanks.
  const std::string key = text::padr(text::rtrim(line.get(core::pl::NAME)), 24) + text::padr(text::rtrim(line.get(core::pl::VORNAME)), 24);
  if (seek(k, 1, key)) {
    Address a = address_of(k, joined({field(k, "NAME"), field(k, "VORNAME")}));
    a.anrede = field(k, "ANREDE");
    return a;
  }
  const std::string title = field(line, "SEX");
  Address a;
  // Only "MR" and "MRS" map to a salutation. Any other title leaves anrede empty, and the address
  // block then skips that row.
  a.anrede = title == "MR" ? "Herrn" : title == "MRS" ? "Frau" : "";
  a.name = joined({field(line, "NAME"), field(line, "VORNAME")});
  return a;
}

std::string_view for_whom(char kh) {
  // Any character other than 'H' or 'I' reads as the customer.
  return kh == 'H' ? "Fuer Hotel" : kh == 'I' ? "Fuer Incoming-Agentur" : "Fuer Kunde";
}

// Phone and fax on one row, each when set.
void phone_row(print::PrintJob& job, int row, const Address& a) {
  std::string t;
  // The four blanks separate phone from fax. When both are empty nothing is written, so the row
  // stays unused.
  if (!a.telefon.empty()) t = "TEL.:" + a.telefon + "    ";
  if (!a.fax.empty()) t += "FAX:" + a.fax;
  if (!t.empty()) job.at(row, 0, t);
}

// ---- The browse and its print options -----------------------------------------------

struct Answers {
  // Single-character answers with their defaults. KD is filled from the station's P_KD before the
  // box opens. AC is the copy count.
  std::string AD = "D", KH = "K", FORMAT = "D", KD, FD = "N", FN = "N";
  double AC = 1;
};

// The options box; false after Esc.
bool ask_options(core::Station& st, Answers& x) {
  // The guard saves the box's screen region and puts it back on every return.
  core::ScreenGuard guard(st, 10, 3, 18, 60);
  core::TON(st, core::Tone::Dialog);
  core::FARBE(st, core::Colour::PopupMenu);
  st.console.box(10, 3, 18, 60, console::Line::single, st.console.colours().standard(), true);
  ui::Form f(st.console);
  // The validator captures the variable by reference, so it checks the answer as it stands when
  // the field is left. The trimmed answer must be exactly one character from the allowed set.
  auto one_of = [](std::string& v, std::string_view allowed) {
    return [&v, allowed] { return text::rtrim(v).size() == 1 && allowed.find(text::rtrim(v)) != std::string_view::npos; };
  };
  const std::string lang = st.g.P_LANG;
  struct Row {
    std::string_view label;
    std::string* var;
  };
  const Row rows[] = {
      {"(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? :", &x.AD},
      {"Fuer (K)unde / (H)otel / Agt-(I)nc. ? ...............:", &x.KH},
      {"(C)oupon / (D)IN A4 ? ...............................:", &x.FORMAT},
      {"Kopf drucken (J/N) ? ................................:", &x.KD},
      {"Flugdaten einfuegen (J/N) ? .........................:", &x.FD},
      {"Fussnote einfuegen (J/N) ? ..........................:", &x.FN},
  };
  int row = 11;
  for (const Row& r : rows) {
    f.say(row, 4, r.label);
    // The field starts one column after its label: column 4 plus the label length, plus 1.
    ui::Field& field = f.get(row, 5 + static_cast<int>(r.label.size()), *r.var, "!");
    // Only AD, KH and FORMAT are validated. KD, FD and FN accept anything, and later code treats
    // only "J" as yes.
    if (r.var == &x.AD)
      field.valid([&x, lang] { return core::destination_of(lang, text::alltrim(x.AD)).has_value(); });
    else if (r.var == &x.KH)
      field.valid(one_of(x.KH, "KHI"));
    else if (r.var == &x.FORMAT)
      field.valid([&x] { return !text::is_blank(x.FORMAT); });
    ++row;
  }
  f.say(row, 4, "Anzahl der Kopien ...................................:");
  // The picture "9" allows one digit, so 0 to 9. A 0 is raised to 1 when the request is built.
  f.get(row, 59, x.AC, "9", 1, 0);
  return !f.read().escaped;
}

// F9: the options, the footnote and incoming-agency pickers, then the
// voucher through the dispatcher.
void print_voucher(core::Station& st) {
  Answers x;
  x.KD = text::padr(text::alltrim(st.g.P_KD), 1);
  if (!ask_options(st, x)) return;
  // FORMAT's validator rejects blanks, so front() has a character here. The same holds for KH,
  // which must be one of K, H or I.
  const char format = text::alltrim(x.FORMAT).front();
  // The coupon prints no letterhead and no footnote, so both answers are overridden whatever was
  // typed.
  if (format == 'C') x.KD = x.FN = "N";
  st.areas.select(core::area::kTmpa);
  // The defaults read the first line of TMPA, which was selected just before.
  VoucherOptions o = voucher_defaults(st);
  o.KH = text::alltrim(x.KH).front();
  o.FD = text::alltrim(x.FD) == "J";
  // FNRECNO stays 0, meaning no footnote, unless "J" was answered.
  if (text::alltrim(x.FN) == "J") o.FNRECNO = core::FN(st);
  // Only a DIN A4 voucher of a booking without an incoming agency offers the picker. If nothing is
  // chosen, AGT_I_CODE stays empty. The guard restores the selected area, and the agency table is
  // closed again afterwards.
  if (format == 'D' && o.AGT_I_CODE.empty()) {
    core::SelectionGuard sel(st.areas);
    if (masterdata::TB_AGT_I(st) == masterdata::Pick::Chosen) {
      db::WorkArea& a = st.areas.current();
      o.AGT_I_CODE = field(a, "AGT_I_CODE");
      o.AGENTUR_I = field(a, "AGENTUR_I");
      o.AGT_I_PROV = a.get(core::agt_i::AGT_I_PROV);
    }
    st.areas.close(core::area::kIncomingAgencies);
  }
  st.areas.select(core::area::kTmpa);
  std::string_view name;
  core::ReportFunction fn;
  if (format == 'D') {
    name = "HTL_GS_D";
    // The lambdas capture the options by value, so they still hold them when the report runs
    // later.
    fn = [o](core::Station& s, print::PrintJob& job, core::OutputRequest& out) { HTL_GS_D(s, job, out, o); };
  } else if (format == 'C') {
    name = "HTL_GS_C";
    fn = [o](core::Station& s, print::PrintJob& job, core::OutputRequest&) { HTL_GS_C(s, job, o); };
  } else {
    // FORMAT is only checked for being non-blank, so any answer other than C or D ends here
    // without output.
    return;
  }
  // The fax and email fields start blank at 18 and 40 characters. HTL_GS_D overwrites them with
  // the addressee's, padded to the same widths.
  core::OutputRequest out{.AD = std::string(text::alltrim(x.AD)),
                          .KD = std::string(text::alltrim(x.KD)),
                          .AC = std::max(1.0, x.AC),
                          .ADF = std::string(name),
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' ')};
  // The report stays registered under its name only while `run` exists, which is why PLR_ADF is
  // called inside this scope.
  core::ScopedReport run(st.reports, name, fn);
  core::PLR_ADF(st, out);
}

}  // namespace

VoucherOptions voucher_defaults(core::Station& st) {
  db::WorkArea& t = st.areas.area(core::area::kTmpa);
  VoucherOptions o;
  // When TMPA is not open, the plain defaults are returned: customer, no flights, no footnote, no
  // agency.
  if (!t.used()) return o;
  const std::uint32_t recno = t.recno();
  t.go_top();
  if (!t.eof()) {
    o.AGT_I_CODE = field(t, "AGT_I_CODE");
    o.AGENTUR_I = field(t, "AGENTUR_I");
  }
  // The caller's record is restored. A record number of 0 is not restored, so the area is left at
  // its top.
  if (recno != 0) t.go_to(recno);
  return o;
}

void HTL_GS(core::Station& st) {
  db::WorkArea& tmpa = st.areas.area(core::area::kTmpa);
  st.areas.select(core::area::kTmpa);
  tmpa.go_top();
  // An empty list shows a warning and never opens the browse.
  if (tmpa.eof()) {
    core::WARN(st, "Liste leer ! Bitte eine Taste druecken !");
    return;
  }
  core::ScreenGuard guard(st);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "[F6]:Pas.-zahl [F7]:Info [F9]:Drucken [Esc]:Ende");
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(5, 0, 21, 79, console::Line::single, st.console.colours().standard(), true);
  core::BrowseKeys keys;
  keys.on(key::kF6, [&st, &tmpa](ui::Browse&, int) {
    // F6 and F7 remember the line and return to it, because the dialogs they open select other
    // areas. F9 instead rewinds to the first line after printing.
    const std::uint32_t recno = tmpa.recno();
    core::TON(st, core::Tone::Dialog);
    passengerlist::P_PAS_Z(st);
    st.areas.select(core::area::kTmpa);
    tmpa.go_to(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF7, [&st, &tmpa](ui::Browse&, int) {
    const std::uint32_t recno = tmpa.recno();
    bookings::GEFUNDEN(st, 0);
    st.areas.select(core::area::kTmpa);
    tmpa.go_to(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF9, [&st, &tmpa](ui::Browse&, int) {
    print_voucher(st);
    st.areas.select(core::area::kTmpa);
    tmpa.go_top();
    return ui::Browse::kRefresh;
  });
  // The browse fills rows 6 to 20, inside the box drawn on rows 5 to 21.
  core::BrowseSpec spec{6, 2, 20, 78, passengerlist::PL_T1()};
  spec.options.deleted_marker_col = 1;
  core::run_browse(st, tmpa, spec, keys);
}

void HTL_GS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const VoucherOptions& o) {
  db::WorkArea& t = st.areas.area(core::area::kTmpa);
  if (!t.used()) return;
  // The caller's selected area is restored on every way out of this function.
  const int caller = st.areas.selected();
  st.areas.select(core::area::kTmpa);
  t.go_top();
  // An empty list, or a master table that cannot be opened, ends without output.
  if (t.eof() || !open_masters(st)) {
    st.areas.select(caller);
    return;
  }
  // With printer codes the layout uses a 6-column margin, switches between 17 and 10 cpi, and
  // takes the info column from P_INFO_S. Without them, the margin is 0 and the info column is 42.
  const bool paper = job.codes_enabled();
  // The booking type's first character, or a blank when unset. 'P' or 'H' lets the first hotel's
  // remark print.
  const char kind =
      text::alltrim(t.get(core::pl::BCH_ART)).empty() ? ' ' : text::alltrim(t.get(core::pl::BCH_ART)).front();

  const Address to = addressee(st, t, o);
  // The request carries the addressee's fax and email, padded to 18 and 40.
  out.F_FAX_NR = text::padr(to.fax, 18);
  out.E_EML_E = text::padr(to.email, 40);
  Address agency, op;
  db::WorkArea& agt = core::area::kAgencies.in(st);
  db::WorkArea& ver = core::area::kOperators.in(st);
  // The agency and operator are found by the first line's codes. They are read with an empty name,
  // and only the agency's phone and fax are printed.
  if (seek(agt, 1, field(t, "AGT_CODE"))) agency = address_of(agt, {});
  if (seek(ver, 1, field(t, "VER_CODE"))) op = address_of(ver, {});
  // Looked up here, before the frame starts, while the master tables are open. The footer prints
  // these later.
  const std::optional<Address> incoming = incoming_agency(st, o);
  const std::optional<Address> htl = hotel(st, t);
  // The itinerary blocks read the lines of the selected area.
  st.areas.select(core::area::kTmpa);

  core::ReportFrame frame(st, job, out);
  // When mail() returns false, nothing is printed and the caller's area is restored.
  if (!frame.mail("Voucher (" + std::string(for_whom(o.KH)) + ")")) {
    st.areas.select(caller);
    return;
  }
  frame.open();
  const int base_margin = paper ? 6 : 0;
  frame.pitch(10, base_margin);

  // Address block beside the info block, row by row (a row above the
  // current one would start a new page).
  std::vector<std::string> left;
  // Salutation, name and street, each only when set, then a blank row and the town. For example,
  // "Herrn", "MEIER HANS", "Hauptstr. 1", "", "10115 Berlin" gives five rows.
  for (const std::string* s : {&to.anrede, &to.name, &to.strasse})
    if (!s->empty()) left.push_back(*s);
  if (!to.ort.empty()) {
    left.emplace_back();
    left.push_back(to.ort);
  }
  std::vector<std::string> right = {"Agt.-Code   : (" + field(t, "AGT_CODE") + ")"};
  if (!agency.telefon.empty()) right.push_back("Agt.-Tel.   : " + agency.telefon);
  if (!agency.fax.empty()) right.push_back("Agt.-Fax    : " + agency.fax);
  right.push_back("Buchungs-Nr.: " +
                  std::string(text::alltrim(text::transform(t.get(core::pl::BCH_NR), "9999999", 7, 0))));
  right.push_back("Buchungs-Dat: " + text::to_dtoc(t.get(core::pl::BCH_DAT)));
  if (!field(t, "VER_BCH_NR").empty()) right.push_back("Ver-Bch.-Nr.: " + field(t, "VER_BCH_NR"));
  if (st.settings.get(kClerkLineOnDocuments)) right.push_back("Bearbeiter  : " + std::string(text::rtrim(st.g.P_BENUTZER)));
  const int info_col = paper ? static_cast<int>(st.g.P_INFO_S) : 42;
  // The block starts one row below P_ADR_Z, or below the current row when the letterhead reached
  // further down.
  const int top = std::max(static_cast<int>(st.g.P_ADR_Z) + 1, job.row() + 1);
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const int row = top + static_cast<int>(i);
    if (i < left.size() && !left[i].empty()) job.at(row, 0, left[i]);
    if (i < right.size()) {
      if (paper) core::CPI(st, job, 17);
      // The column is reduced by the job's margin and clamped at 0. For example, P_INFO_S 50 with
      // a margin of 6 gives 44.
      job.at(row, std::max(0, info_col - job.margin()), right[i]);
      if (paper) core::CPI(st, job, 10);
    }
  }

  // The title goes at P_KOPF_Z, or two rows below the last row printed, whichever is lower.
  const int title = std::max(static_cast<int>(st.g.P_KOPF_Z), job.row() + 2);
  job.at(title, 0, "V O U C H E R");
  job.at(title + 1, 0, "-------------");
  job.at(title + 1, 60, st.today());
  job.at(title + 3, 0, for_whom(o.KH));

  // Flights print only when asked for and not switched off in the company settings. When FLG_GL_VE
  // returns true, one flight block is printed for all passengers. Otherwise each passenger's
  // flights follow that passenger's row.
  const bool flights = o.FD && !st.settings.get(kNoFlightDataOnVouchers);
  bool common = false;
  if (flights) {
    common = FLG_GL_VE(st);
    // TMPA is rewound after the check, so the fields that follow come from the first line.
    t.go_top();
    if (common) {
      job.move_to(job.row() + 1, 0);
      FLG_GL(st, job, kind);
      frame.pitch(10, base_margin, core::PageRules::EveryDestination);
    }
  }

  const std::string dashes(68, '-');
  job.at(job.row() + 2, 0, dashes);
  const std::string veranst = field(t, "VERANST");
  if (!veranst.empty()) {
    const int row = job.row() + 1;
    job.at(row, 0, "VERANSTALTER:" + veranst);
    // The operator booking number shares the row only when the company setting asks for it.
    if (st.settings.get(kOperatorBookingNumberOnVouchers)) job.at(row, 34, "VER-BCH-NR.:" + field(t, "VER_BCH_NR"));
  }
  auto hotel_rows = [&](std::string_view label, std::string_view suffix, bool remark_always) {
    const std::string s(suffix);
    const std::string name = field(t, "HOTEL" + s);
    if (name.empty()) return;
    const int row = job.row() + 1;
    // The name as long as it is (a hotel name has 30 characters at most),
    // so that the stay at column 40 is not printed over it.
    job.at(row, 0, std::string(label) + text::upper(name));
    job.at(row, 40, "UNTERKUNFT:" + text::to_dtoc(t.date("HTL_VON" + s)) + "-" + text::to_dtoc(t.date("HTL_BIS" + s)));
    const std::string remark = field(t, "HTL_BEM" + s);
    // The first hotel's remark prints only for booking types 'P' and 'H'. The second hotel's
    // remark always prints.
    if (!remark.empty() && (remark_always || kind == 'P' || kind == 'H')) job.at(job.row() + 1, 0, "BEMERKUNG:" + remark);
  };
  hotel_rows("HOTEL-1:", "", false);
  hotel_rows("HOTEL-2:", "_2", true);

  job.at(job.row() + 2, 0, "KUNDEN                                  GEB-DAT.      VERPFLEGUNG");
  job.at(job.row() + 1, 0, "--------------------------------------- ----------------------------");
  // One row per line of TMPA: name padded to 38, birth date at column 40, room and board at 54,
  // extra bed at 64.
  for (t.go_top(); !t.eof(); t.skip()) {
    const int row = job.row() + 1;
    job.at(row, 0, text::upper(text::padr(passenger(t), 38)));
    if (!t.get(core::pl::GEB_DAT).empty()) job.at(row, 40, t.get(core::pl::GEB_DAT));
    job.at(row, 54, field(t, "ZIM_ART") + " / " + field(t, "VERPF"));
    if (t.get(core::pl::ZUS_BETT) != 0) {
      job.at(row, 64, "ZB:");
      job.at(row, 67, t.get(core::pl::ZUS_BETT), "9");
    }
    if (flights && !common) {
      FLG_VE(st, job);
      // The base margin is set again after the per-passenger flight block.
      job.set_margin(base_margin);
    }
    const std::string tour1 = field(t, "TOUR_1"), tour2 = field(t, "TOUR_2");
    const double car = t.get(core::pl::MW), boat = t.get(core::pl::BJ);
    if (!tour1.empty() || !tour2.empty() || car != 0 || boat != 0) {
      // Tours and rentals print in 17 cpi at margin 10, then return to 10 cpi at the base margin.
      frame.pitch(17, 10, core::PageRules::EveryDestination);
      if (!tour1.empty()) job.at(job.row() + 1, 0, "Tour-1 ...:" + tour1);
      if (!tour2.empty()) job.at(job.row() + 1, 0, "Tour-2 ...:" + tour2);
      auto rental = [&](std::string_view label, double n, std::string_view from, std::string_view until) {
        // A rental count of 0 prints nothing.
        if (n == 0) return;
        const int r = job.row() + 1;
        job.at(r, 0, std::string(label) + std::string(text::alltrim(text::transform(n, "9", 1, 0))));
        job.at(r, 14, "Mietzeit (von-bis):" + text::to_dtoc(t.date(from)) + "-" + text::to_dtoc(t.date(until)));
      };
      rental("Mietwagen :", car, "MW_DAT_V", "MW_DAT_B");
      rental("Boot/Jacht:", boat, "BJ_DAT_V", "BJ_DAT_B");
      frame.pitch(10, base_margin, core::PageRules::EveryDestination);
    }
  }
  // Rewound so the footer's fields come from the first line.
  t.go_top();

  frame.pitch(10, base_margin, core::PageRules::EveryDestination);
  job.at(job.row() + 1, 0, dashes);
  // The incoming agency block is left out when the voucher is addressed to the agency, and the
  // hotel block when it is addressed to the hotel. Each block falls back to a bare name when its
  // record was not found.
  if (o.KH != 'I') {
    const Address a = incoming.value_or(Address{.name = o.AGENTUR_I});
    job.at(job.row() + 2, 0, "AGENTUR (Inc.): " + (o.AGENTUR_I.empty() ? a.name : o.AGENTUR_I));
    job.at(job.row() + 1, 0, a.strasse + "     " + a.ort);
    phone_row(job, job.row() + 2, a);
  }
  if (o.KH != 'H') {
    const Address a = htl.value_or(Address{.name = field(t, "HOTEL")});
    job.at(job.row() + 2, 0, "HOTEL: " + a.name);
    job.at(job.row() + 1, 0, a.strasse + "     " + a.ort);
    phone_row(job, job.row() + 2, a);
  }
  // The footnote prints only when the current row is still above P_FUSS_Z. At most four lines go
  // on the rows from P_FUSS_Z down.
  if (o.FNRECNO > 0 && job.row() < st.g.P_FUSS_Z) {
    const std::vector<std::string> lines = core::footnote_lines(st, o.FNRECNO);
    for (std::size_t i = 0; i < std::min<std::size_t>(4, lines.size()); ++i)
      job.at(static_cast<int>(st.g.P_FUSS_Z) + static_cast<int>(i), 0, lines[i]);
  }
  frame.end(core::FaxStep::WithFaxMode);
  st.areas.select(caller);
}

// The coupon's fields sit at fixed offsets from row T: passengers on T+1 to T+3, the booking
// number on T+4, hotel and board on T+6 and T+7, the incoming agency from T+9.
void HTL_GS_C(core::Station& st, print::PrintJob& job, const VoucherOptions& o) {
  db::WorkArea& t = st.areas.area(core::area::kTmpa);
  if (!t.used()) return;
  core::ReportFrame frame(st, job);  // a form: no letterhead, no page of its own
  const bool paper = frame.paper();
  frame.pitch(10, paper ? 8 : 0, core::PageRules::EveryDestination);
  const int T = job.row() + 1;
  // Three names at most: row T+4 carries the booking number.
  t.go_top();
  // Up to three lines are read. A line with no names leaves its row empty.
  for (int i = 1; i <= 3 && !t.eof(); ++i, t.skip()) {
    const std::string name = passenger(t);
    if (!name.empty()) job.at(T + i, 0, name);
  }
  // The booking number is read from the last line, while the hotel fields come from the first.
  t.go_bottom();
  job.at(T + 4, 0,
         "BUCHUNGSNUMMER: " + field(t, "BCH_ART") + " " +
             std::string(text::alltrim(text::transform(t.get(core::pl::BCH_NR), "9999999", 7, 0))));
  t.go_top();
  job.at(T + 6, 0,
         "HOTEL  : " + field(t, "HOTEL") + " / " + text::to_dtoc(t.get(core::pl::HTL_VON)) + "-" +
             text::to_dtoc(t.get(core::pl::HTL_BIS)));
  job.at(T + 7, 0, "VERFL. : " + field(t, "ZIM_ART") + "/" + field(t, "VERPF"));
  // The agency is found by the first line's own code, not the options' code. by_line copies the
  // options and replaces only the code.
  const std::string code = field(t, "AGT_I_CODE");
  if (!code.empty()) {
    frame.pitch(17, 14, core::PageRules::EveryDestination);
    job.at(T + 9, 0, "AGENTUR (Inc.) : " + field(t, "AGENTUR_I"));
    VoucherOptions by_line = o;
    by_line.AGT_I_CODE = code;
    std::optional<Address> a;
    // The coupon has not opened the master tables, so the agency table is opened here. Without it,
    // the address rows are left out.
    if (core::open_table(st, {"AGT_I", core::area::kIncomingAgencies}) != nullptr) a = incoming_agency(st, by_line);
    if (a) {
      if (!a->strasse.empty() || !a->ort.empty()) job.at(T + 10, 0, a->strasse + "  /  " + a->ort);
      job.at(T + 11, 0, "TEL.: " + a->telefon + "    " + "FAX: " + a->fax);
    }
  }
  frame.end(core::FaxStep::Never, false);
  // The job continues at T+22, below the form's fields.
  job.move_to(T + 22, 0);
  st.areas.select(core::area::kTmpa);
}

}  // namespace pelora::documents

// The four passenger-list layouts: the ungrouped list PL_HR_D and the
// documents per flight (PL_HR_GF), per agency (PL_HR_GA) and per hotel
// (PL_HR_GH), with the parts they share: title and date line, the first
// columns of a row, the leg cells, the lines under a row, the page break
// and the end of a document. They read the lines of TMPB_<n> (area::kTmpb) in
// the order the driver sorted them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/report_frame.h"
#include "documents/documents.h"
#include "documents/list_print.h"
#include "platform/text/amount_text.h"
#include "platform/text/date.h"
#include "platform/text/strings.h"
#include "products/products.h"

namespace pelora::documents {
namespace lists {
namespace {

using print::Destination;
using text::Date;

// Pager::check starts a new page once the frame reports this row as full.
constexpr int kLastRow = 57;  // a printed page holds rows up to here

// Unlike Line::t, which trims only the right, this trims both ends.
std::string trim(std::string_view s) { return std::string(text::alltrim(s)); }
std::string dashes(std::size_t n) { return std::string(n, '-'); }

// ---- One line of TMPB_<n> ----------------------------------------------------------

struct LegRefs {
  // The seven fields of one leg, taken from the same leg prefix.
  db::FieldRef code, nr, von, nach, via, date, bem;
};

// The fields a layout reads, resolved once per table.
struct Refs {
  // Resolves every field reference once per table, so reading a row only indexes into these
  // references instead of looking up names again.
  explicit Refs(db::WorkArea& a) {
    auto leg = [&a](std::string_view p) {
      const std::string s(p);
      return LegRefs{a.field(s + "FLG_CODE"), a.field(s + "FLG_NR"), a.field(s + "VON"),
                     a.field(s + "NACH"),     a.field(s + "VIA"),    a.field(s + "ABFLGDAT"),
                     a.field(s + "BEM")};
    };
    // Eight legs are resolved. Line::outbound uses index 0, Line::ret uses index 7, and ZWI_FLG
    // prints legs 1 to 6.
    for (int i = 0; i < 8; ++i) legs[static_cast<std::size_t>(i)] = leg(core::kLegPrefixes[i]);
    for (const char* n : {"BCH_NR", "BCH_ART", "VER_BCH_NR", "SEX", "NAME", "VORNAME", "E_TIX_NR",
                          "TIX_ART", "TIX_BEM", "NOTIZ", "FLG_ART", "PTA", "VER_CODE", "VERANST",
                          "AGT_CODE", "AGENTUR", "LST_PRS", "NETTO", "EK_PRS", "VK_PRS", "TAX_1",
                          "TAX_2", "TAX_3", "ZUSCHLAG", "ZUSCHLAG_2", "ZUSCHLAG_3", "ZUSCHLAG_4",
                          "ZUSCHLAG_5", "SG_OW", "SG_RT", "TRANSFER", "VERS_PRS_1", "VERS_PRS_2",
                          "VERS_PRS_3", "HTL_CODE", "HOTEL", "VERPF", "ZIM_ART", "ZUS_BETT",
                          "HTL_BEM", "HTL_VON", "HTL_BIS", "HOTEL_2", "VERPF_2", "ZIM_ART_2",
                          "HTL_BEM_2", "HTL_VON_2", "HTL_BIS_2", "BCH_BEM", "BEZ_KND", "BEZ_VER"})
      f.emplace_back(n, a.field(n));
  }
  // A linear search by name. A name missing from the list yields a default-constructed FieldRef.
  db::FieldRef operator[](std::string_view name) const {
    for (const auto& [n, r] : f)
      if (n == name) return r;
    return {};
  }
  std::array<LegRefs, 8> legs;
  // The views point at the string literals of the constructor's list, so they stay valid for the
  // whole run.
  std::vector<std::pair<std::string_view, db::FieldRef>> f;
};

struct Leg {
  std::string code, nr, von, nach, via, bem;
  Date date;
};

// One line's values, read once.
struct Line {
  // Keeps references to the work area and the Refs, so a Line must not outlive either. Its values
  // are read from whatever record is current at the time of each call.
  Line(db::WorkArea& a, const Refs& r) : a_(a), r_(r) {}
  // Text values are right-trimmed only, keeping leading blanks. Leg fields, by contrast, are
  // trimmed on both sides.
  std::string t(std::string_view n) const { return std::string(text::rtrim(a_.text(r_[n]))); }
  double n(std::string_view n) const { return a_.num(r_[n]); }
  Date d(std::string_view n) const { return a_.date(r_[n]); }
  // All text parts of the leg are trimmed on both sides, so empty() on code, remark and so on
  // means blank in the table.
  Leg leg(int i) const {
    const LegRefs& l = r_.legs[static_cast<std::size_t>(i)];
    return {trim(a_.text(l.code)), trim(a_.text(l.nr)), trim(a_.text(l.von)),
            trim(a_.text(l.nach)), trim(a_.text(l.via)), trim(a_.text(l.bem)), a_.date(l.date)};
  }
  Leg outbound() const { return leg(0); }
  Leg ret() const { return leg(7); }

 private:
  db::WorkArea& a_;
  const Refs& r_;
};

// ---- Flights and allotments ------------------------------------------------------

products::FlightId id_of(const Leg& l) { return {l.code, l.nr, l.von, l.nach, l.via}; }

// The dated flight of a leg in FLGKONT (area::kDatedFlights, flight-key index), or
// nullopt (flight not found, or the table not open).
std::optional<PickedFlight> dated_flight(core::Station& st, const Leg& l) {
  // Returns nullopt, not an error, when the table is not open or has no index. Callers then fall
  // back to flight_of_leg.
  if (!st.areas.area(kAreaFlights).used()) return std::nullopt;
  db::WorkArea& f = st.areas.area(kAreaFlights);
  if (f.index_count() == 0) return std::nullopt;
  // The seek needs index order 1, whose key is the flight_key of date and flight. Only an exact
  // hit counts as found.
  f.set_order(1);
  if (!f.seek(products::flight_key(l.date, id_of(l)), db::SeekMode::Exact)) return std::nullopt;
  return picked_flight(f);
}

// Builds the flight from the leg alone, without times or seats. Callers print it with with_seats
// false.
PickedFlight flight_of_leg(const Leg& l) {
  PickedFlight p;
  p.X_ABFLGDAT = l.date;
  p.X_FLG_CODE = l.code;
  p.X_FLG_NR = l.nr;
  p.X_VON = l.von;
  p.X_NACH = l.nach;
  p.X_VIA = l.via;
  p.X_FLG_TAG = core::flight_day(l.date);
  return p;
}

constexpr std::string_view kFlightHeadingD =
    "FLUG-NR   VON  NACH  VIA  ABFLUGDATUM  ABFLUG  ANKUNFT  KONT(G/R)";
// flight_block uses these dashes under both headings.
constexpr std::string_view kFlightDashesD =
    "--------  ---  ----  ---  -----------  ------  -------  ---------";
constexpr std::string_view kFlightHeadingLeg =
    "FLG-NR.   VON  NACH  VIA  ABFLUGDATUM  ABFLUG  ANKNFT   KONT(G/R)";

// Without seats, only the first eight cells are filled, so the seat columns (56, 60 and 61) stay
// blank.
void flight_row(print::PrintJob& job, int row, const PickedFlight& p, bool with_seats) {
  static const core::ColumnTable columns({{0}, {10}, {16}, {21}, {26}, {35}, {40, "99.99"}, {48, "99.99"},
                                          {56, "9999"}, {60}, {61, "9999"}});
  std::vector<core::Cell> cells = {p.X_FLG_CODE + " " + p.X_FLG_NR, p.X_VON, p.X_NACH,   p.X_VIA,
                                   p.X_ABFLGDAT,                    p.X_FLG_TAG, p.X_ABFLUG, p.X_ANKUNFT};
  if (with_seats) cells.insert(cells.end(), {p.X_KONT_G, std::string("/"), p.X_KONT_R});
  columns.print(job, row, cells);
}

// The heading goes `down` rows below the current row, followed by the dashes and the flight row on
// the next two rows.
void flight_block(print::PrintJob& job, std::string_view heading, const PickedFlight& p,
                  bool with_seats, int down) {
  job.at(job.row() + down, 0, heading);
  job.at(job.row() + 1, 0, kFlightDashesD);
  flight_row(job, job.row() + 1, p, with_seats);
}

// The agency allotments of a dated flight (FLGKONTA, area::kFlightAllotments).
void allotments(core::Station& st, print::PrintJob& job, const PickedFlight& p) {
  // The framing dashes are printed even when the allotment table is closed or has no index, so an
  // empty box appears in that case.
  job.at(job.row() + 1, 0, dashes(40));
  if (st.areas.area(kAreaAllotments).used()) {
    db::WorkArea& a = st.areas.area(kAreaAllotments);
    const std::string key = products::flight_key(
        p.X_ABFLGDAT, {p.X_FLG_CODE, p.X_FLG_NR, p.X_VON, p.X_NACH, p.X_VIA});
    if (a.index_count() > 0) {
      a.set_order(1);
      // A soft seek lands on the first key at or after the flight's key. The loop then runs while
      // the key still begins with that flight key and skips records marked deleted.
      for (a.seek(key, db::SeekMode::Soft); !a.eof(); a.skip()) {
        if (a.current_key().compare(0, key.size(), key) != 0) break;
        if (a.deleted()) continue;
        static const core::ColumnTable columns({{0}, {5}, {31, "9999"}, {35}, {36, "9999"}});
        columns.print(job, job.row() + 1,
                      {trim(a.get(core::flgkonta::AGT_CODE)), text::padr(trim(a.get(core::flgkonta::AGENTUR)), 24),
                       a.get(core::flgkonta::KONT_G), std::string("/"), a.get(core::flgkonta::KONT_R)});
      }
    }
  }
  job.at(job.row() + 1, 0, dashes(40));
}

// ---- Totals --------------------------------------------------------------------------

struct Totals {
  // Running sums over the lines that adds_to_totals accepts. The taxes, surcharges and insurances
  // are summed over their numbered fields.
  double EK_PRS_GES = 0, LST_PRS_GES = 0, NETTO_GES = 0, TAX_GES = 0, ZUSCHLAG_GES = 0,
         VERSICH_GES = 0, VK_PRS_GES = 0;
  void add(const Line& l) {
    EK_PRS_GES += l.n("EK_PRS");
    LST_PRS_GES += l.n("LST_PRS");
    NETTO_GES += l.n("NETTO");
    TAX_GES += l.n("TAX_1") + l.n("TAX_2") + l.n("TAX_3");
    // The SG_OW and SG_RT amounts are counted as surcharges.
    ZUSCHLAG_GES += l.n("ZUSCHLAG") + l.n("ZUSCHLAG_2") + l.n("ZUSCHLAG_3") + l.n("ZUSCHLAG_4") +
                    l.n("ZUSCHLAG_5") + l.n("SG_OW") + l.n("SG_RT");
    VERSICH_GES += l.n("VERS_PRS_1") + l.n("VERS_PRS_2") + l.n("VERS_PRS_3");
    VK_PRS_GES += l.n("VK_PRS");
  }
  // Prints eight label/amount rows between two rules. The provision row is not summed but derived
  // as gross minus net.
  void print(print::PrintJob& job, std::string_view prov_label) const {
    const std::pair<std::string_view, double> rows[] = {
        {"EK-PRS   :", EK_PRS_GES},     {"BRUTTO   :", LST_PRS_GES},
        {"NETTO    :", NETTO_GES},      {prov_label, LST_PRS_GES - NETTO_GES},
        {"TAX      :", TAX_GES},        {"ZUSCHLAG :", ZUSCHLAG_GES},
        {"VERSICH. :", VERSICH_GES},    {"VK-PRS   :", VK_PRS_GES}};
    // A year's totals may outgrow the picture: the column widens (nothing
    // follows it on its rows), the rules with it.
    std::vector<double> values;
    for (const auto& row : rows) values.push_back(row.second);
    // The picture is derived from the default picture and the eight values, with 60 passed as the
    // third argument.
    const std::string picture = text::amount_column("9,999,999.99", values, 60);
    // Amounts start at column 10, so the rule covers the label plus the picture. For example, the
    // 12-character default picture gives max(22, 22) = 22.
    const std::size_t rule = std::max<std::size_t>(22, 10 + picture.size());
    job.at(job.row() + 1, 0, dashes(rule));
    for (const auto& [label, value] : rows) {
      const int row = job.row() + 1;
      job.at(row, 0, label);
      job.at(row, 10, text::amount_text(value, picture));
    }
    job.at(job.row() + 1, 0, dashes(rule));
  }
};

// ---- The document frame ---------------------------------------------------------------

struct Title {
  std::string text, subject;
};

// The hotel list (menu 6) always has its own title, even for cancellations. short_title drops the
// leg suffix of menus 1 and 2.
Title title_of(const ListPrint& o, bool short_title) {
  const bool s = o.PL_ST == 'S';
  if (o.P_MENU == 6) return {"H O T E L M E L D E L I S T E", "Hotelmeldeliste"};
  if (!short_title && o.P_MENU == 1)
    return s ? Title{"S T O R N O L I S T E     ( H I N F L U G )", "Stornoliste (Hinflug)"}
             : Title{"P A S S A G I E R L I S T E     ( H I N F L U G )",
                     "Passagierliste (Hinflug)"};
  if (!short_title && o.P_MENU == 2)
    return s ? Title{"S T O R N O L I S T E   ( R U E C K F L U G )", "Stornoliste (Rueckflug)"}
             : Title{"P A S S A G I E R L I S T E   ( R U E C K F L U G )",
                     "Passagierliste (Rueckflug)"};
  return s ? Title{"S T O R N O L I S T E", "Stornoliste"}
           : Title{"P A S S A G I E R L I S T E", "Passagierliste"};
}

// Start of a document: e-mail addressing, letterhead, the title `down` rows
// down with its dashes and today's date, the company name without a
// letterhead (always when `company_always`).
void start_document(core::ReportFrame& frame, const Title& t, int down, bool company_always,
                    bool margin_before_letterhead) {
  // Order matters here. The mail subject is set before the letterhead opens, and on paper the
  // pitch is set again after the letterhead.
  core::Station& st = frame.station();
  print::PrintJob& job = frame.job();
  job.set_margin(0);
  frame.mail(t.subject);
  // Only the agency documents set the pitch on paper before the letterhead as well.
  if (margin_before_letterhead && frame.paper()) core::CPI(st, job, 10);
  const bool letterhead = frame.open();
  if (frame.paper()) core::CPI(st, job, 10);
  // The agency documents keep this margin on every destination.
  if (margin_before_letterhead) job.set_margin(4);
  frame.title(job.row() + down, t.text, static_cast<int>(t.text.size()));
  // Today's date is printed on the title's row at column 55.
  job.at(job.row(), 55, st.today());
  if (!letterhead || company_always) job.at(job.row() + 2, 0, trim(st.g.P_RB));
}

// The date line of PL_HR_D and PL_HR_GA.
void date_line(print::PrintJob& job, const ListPrint& o) {
  // Nothing is printed for a single-leg list or when both dates are empty.
  if (!o.FLG.empty() || (o.X_DAT_VON.empty() && o.X_DAT_BIS.empty())) return;
  const int row = job.row() + 2;
  // Menus 5 and 6 filter by booking date, every other menu by departure date.
  job.at(row, 0, o.P_MENU == 5 || o.P_MENU == 6 ? "BUCHUNGSDATUM:" : "ABFLUGDATUM  :");
  int end = 15;
  // Equal dates print one date and the route starts at column 41. Otherwise "von:" and "bis:" go
  // to columns 15 and 31, and the route starts at 54.
  if (o.X_DAT_VON == o.X_DAT_BIS) {
    job.at(row, 15, o.X_DAT_VON);
    end = 31;
  } else {
    if (!o.X_DAT_VON.empty()) job.at(row, 15, "von: " + text::to_dtoc(o.X_DAT_VON));
    if (!o.X_DAT_BIS.empty()) job.at(row, 31, "bis: " + text::to_dtoc(o.X_DAT_BIS));
    end = 44;
  }
  if (!o.X_VON.empty() || !o.X_NACH.empty())
    job.at(row, end + 10, trim(o.X_VON) + " - " + trim(o.X_NACH));
}

// A record number of zero or less means no footnote. At most four lines are printed, the first
// after a blank row.
void footnote(core::Station& st, print::PrintJob& job, double recno) {
  if (recno <= 0) return;
  const std::vector<std::string> lines = core::footnote_lines(st, recno);
  int down = 2;
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
    job.at(job.row() + down, 0, lines[i]);
    down = 1;
  }
}

// ---- Rows --------------------------------------------------------------------------------

// Page break on paper after row 57: dashes, eject, the page number and the
// heading again.
struct Pager {
  core::ReportFrame& frame;
  std::size_t width;
  std::string heading, underline;
  // Called before each row is printed. When the page is full, it closes with a rule of the
  // layout's width and repeats the heading and underline after the page number.
  void check() {
    if (!frame.page_full(kLastRow)) return;
    print::PrintJob& job = frame.job();
    frame.rule(job.row() + 1, static_cast<int>(width));
    // The head's row follows the letterhead answer, whatever the destination.
    const int row = trim(frame.request().KD) == "N" ? 10 : 2;
    frame.next_page({.label_end = 99, .number_col = 100, .number_picture = "", .row_plain = row, .row_letterhead = row});
    job.at(job.row() + 3, 0, heading);
    job.at(job.row() + 1, 0, underline);
  }
};

// A row's cells, printed left to right from the layout's column table; an
// empty cell leaves its column blank (nothing is printed there).
using Cells = std::vector<core::Cell>;

// Yields an empty cell when not shown, so the column keeps its place in the table and prints
// blank.
core::Cell when(bool shown, core::Cell value) { return shown ? std::move(value) : core::Cell(); }

// Columns 0, 3, 5 and 9: the running number, request mark, sex and name of
// a row; the line is counted.
constexpr core::Column kFirstColumns[] = {{0}, {3}, {5}, {9}};

// Infant (SEX "INF") lines get no number and do not advance the count. Every line, infants
// included, is still added to counts. For example, after 999 the next number prints as "  0".
void first_cells(Cells& c, const Line& l, int& number, DocumentCounts* counts, db::WorkArea& a,
                 int name_width = 20) {
  core::Cell nr;
  if (trim(l.t("SEX")) != "INF") {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", ++number % 1000);
    nr = std::string(buf);
  }
  const std::string mark = request_mark(l.t("BCH_BEM"));
  if (counts) counts->add(a);
  // The name is printed as "NAME, VORNAME" in upper case, padded to name_width; the caller
  // shortens it to 18 when the ticket remark sits beside it.
  const std::string name = text::upper(trim(l.t("NAME")) + ", " + trim(l.t("VORNAME")));
  c.insert(c.end(), {nr, when(!mark.empty(), mark), l.t("SEX"), text::padr(name, name_width)});
}

// An open leg has no date but has a remark. A leg with neither is printed as VOID.
bool open_leg(const Leg& l) { return l.date.empty() && !l.bem.empty(); }

// A leg in three columns c, c+8, c+16: dated, open (remark in place of the
// date) or VOID.
void leg_cells(Cells& c, const Leg& l) {
  // Always exactly three cells, so the columns that follow stay aligned whichever case applies.
  if (!l.date.empty()) {
    c.insert(c.end(), {l.code + l.nr, l.von + "-" + l.nach, l.date});
  } else if (open_leg(l)) {
    c.insert(c.end(), {l.code, l.von + "-" + l.nach, l.bem});
  } else {
    c.insert(c.end(), {core::Cell(), core::Cell(), std::string("VOID")});
  }
}

// Booking number in two columns c, c+1 ("9999999"): kind and own number, or
// the operator's number.
void booking_cells(Cells& c, const Line& l, bool operator_number) {
  // Always two cells. The operator's number takes the first, padded to 8 characters, and leaves
  // the number column blank.
  if (operator_number) {
    c.insert(c.end(), {text::padr(l.t("VER_BCH_NR"), 8), core::Cell()});
  } else {
    c.insert(c.end(), {l.t("BCH_ART"), l.n("BCH_NR")});
  }
}

// The ticket number and, for a free ticket, "F" beside it.
void ticket_cells(Cells& c, const Line& l) {
  c.push_back(text::padr(text::upper(l.t("E_TIX_NR")), 14));
  // The mark is set when "FREE" occurs anywhere in the right-trimmed ticket type.
  c.push_back(when(l.t("TIX_ART").find("FREE") != std::string::npos, std::string("F")));
}

// The agency's (edition A: the operator's) code, and its name when asked.
void agency_cells(Cells& c, const Line& l, bool with_name, bool ed_a) {
  c.push_back(l.t(ed_a ? "VER_CODE" : "AGT_CODE"));
  // The name cell is always present so the columns stay aligned; it is blank unless with_name.
  c.push_back(when(with_name, text::padr(text::upper(l.t(ed_a ? "VERANST" : "AGENTUR")), 16)));
}

// A layout's column table: the first columns, then `rest`.
core::ColumnTable row_columns(std::initializer_list<core::Column> rest) {
  // Every layout begins with the four columns of first_cells, so the cells of `rest` follow them
  // in order.
  std::vector<core::Column> c(std::begin(kFirstColumns), std::end(kFirstColumns));
  c.insert(c.end(), rest);
  return core::ColumnTable(std::move(c));
}

bool transfer_yes(std::string_view t) {
  const std::string v = trim(t);
  // Only "+", "J" or "Y" count as yes; anything else prints NEIN.
  return v == "+" || v == "J" || v == "Y";
}

// The lines under a row. `hotel_list`: the first hotel's rows are the
// row itself (only its remark follows) and the ticket remark has no colon.
void lines_under(core::Station& st, print::PrintJob& job, db::WorkArea& a, const Line& l,
                 const ListPrint& o, bool hotel_list, bool ticket_remark) {
  // The hotel list indents the intermediate legs to margin 11, then restores the caller's margin.
  if (hotel_list) {
    const int margin = job.margin();
    job.set_margin(11);
    ZWI_FLG(st, job, a);
    job.set_margin(margin);
  } else {
    ZWI_FLG(st, job, a);
  }
  // Prints nothing when the hotel name is empty. The transfer answer appears only on the first
  // hotel's row.
  auto hotel_row = [&](std::string_view label, std::string_view sfx, bool transfer) {
    const std::string hotel = l.t("HOTEL" + std::string(sfx));
    if (hotel.empty()) return;
    const int row = job.row() + 1;
    job.at(row, 5, std::string(label) + hotel);
    job.at(row, 46, "von:" + text::to_dtoc(l.d("HTL_VON" + std::string(sfx))));
    job.at(row, 59, "bis:" + text::to_dtoc(l.d("HTL_BIS" + std::string(sfx))));
    job.at(row, 74, "VERPF:" + l.t("VERPF" + std::string(sfx)));
    job.at(row, 85, "ZIM-ART:" + l.t("ZIM_ART" + std::string(sfx)));
    if (transfer) job.at(row, 98, std::string("TRANSFER:") + (transfer_yes(l.t("TRANSFER")) ? "JA" : "NEIN"));
  };
  auto remark = [&](std::string_view sfx) {
    const std::string bem = l.t("HTL_BEM" + std::string(sfx));
    if (o.HB && !bem.empty()) job.at(job.row() + 1, 5, "HTL-BEM:" + bem);
  };
  // The hotel list already shows the first hotel in its row, so only its remark follows here.
  if (!hotel_list) hotel_row("HOTEL-1:", "", true);
  remark("");
  hotel_row("HOTEL-2:", "_2", false);
  remark("_2");
  // The note is padded and then cut to exactly 100 characters.
  if (o.NO && !l.t("NOTIZ").empty()) job.at(job.row() + 1, 5, "NOTIZ  :" + text::padr(l.t("NOTIZ"), 100).substr(0, 100));
  // layout_d passes false when the ticket remark is printed beside the name, so the remark does
  // not appear twice.
  if (o.TB && ticket_remark && !l.t("TIX_BEM").empty())
    job.at(job.row() + 1, 5, std::string(hotel_list ? "TIX-BEM " : "TIX-BEM:") + l.t("TIX_BEM"));
}

// ---- Row loops ---------------------------------------------------------------------------

// Calls `fn` for every line of the group (all lines when `g` is null).
template <typename Fn>
void each_line(db::WorkArea& a, const Group* g, Fn fn) {
  if (g == nullptr) {
    for (a.go_top(); !a.eof(); a.skip()) fn();
    return;
  }
  // Visits records by number from first to last, so a group covers every record in that range of
  // record numbers. Record numbers past the end are skipped.
  for (std::uint32_t r = g->first; r <= g->last; ++r) {
    a.go_to(r);
    if (!a.eof()) fn();
  }
}

// Removes the last column heading and the blanks before it. For example, "A B C" becomes "A B".
// The pages after the first carry this shortened heading.
std::string heading_without_last(std::string_view h) {
  std::string s(h);
  const std::size_t p = s.find_last_not_of(' ', s.size() - 2);
  return s.substr(0, p == std::string::npos ? s.size() : p + 1);
}

// ---- PL_HR_D -----------------------------------------------------------------------------

void layout_d(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o, db::WorkArea& a) {
  const bool ed_a = core::business_variant(st).is_agency();
  const Refs refs(a);
  core::ReportFrame frame(st, job, req);
  start_document(frame, title_of(o, false), 4, false, false);
  // The flight block appears only when a flight was chosen; otherwise the date filter is printed.
  if (o.flight) {
    flight_block(job, kFlightHeadingD, *o.flight, true, 4);
  } else {
    date_line(job, o);
  }
  const bool single_h = o.FLG == "H", single_r = o.FLG == "R";
  const bool single = single_h || single_r;
  // Equal dates include the case where both are empty. The flight shown is the first line's leg,
  // and seats appear only if its dated flight was found.
  if (single && o.X_DAT_VON == o.X_DAT_BIS) {
    a.go_top();
    if (!a.eof()) {
      const Line first(a, refs);
      const Leg leg = single_h ? first.outbound() : first.ret();
      const std::optional<PickedFlight> f = dated_flight(st, leg);
      flight_block(job, kFlightHeadingLeg, f.value_or(flight_of_leg(leg)), f.has_value(), 3);
    }
  }
  // A single-leg list shows the other leg in its column. For example, the outbound list ("H")
  // shows the return flight.
  std::string heading =
      single_h ? "NR.  N A M E                  TICKET-NR.     A G E N T U R        BCH-NR.  R U E C K F L U G        V-BCH-NR V K T"
      : single_r ? "NR.  N A M E                  TICKET-NR.     A G E N T U R        BCH-NR.  H I N F L U G            V-BCH-NR V K T"
                 : "NR.  N A M E                  TICKET-NR.     A G E N T U R        BCH-NR.  H I N F L U G            R U E C K F L U G        V K T";
  // Both texts are 21 characters long, so the columns after them do not move.
  if (ed_a) heading.replace(heading.find("A G E N T U R        "), 21, "VERANSTALTER         ");
  const std::string underline =
      single ? "---  --- -------------------- -------------- -------------------- -------- ------------------------ -------- - - -"
             : "---  --- -------------------- -------------- -------------------- -------- ------------------------ ------------------------ - - -";
  // The width matches the underline's length and is used for the page-break rules and the closing
  // rule.
  const std::size_t width = single ? 114 : 130;
  frame.pitch(17, 6, core::PageRules::EveryDestination);
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, underline);

  const bool beside = st.settings.get(kTicketRemarkBesideName);
  const bool no_totals = st.settings.get(kNoTotals);
  const bool only_dated = st.settings.get(kTotalsOnlyDated);
  // The agency code column is shown whenever names are asked for, or when the setting does not tie
  // it to that option.
  const bool code_column = o.AE || !st.settings.get(kAgencyCodeFollowsOption);
  const bool vbn_last = st.settings.get(kOperatorBookingLastColumn);
  Pager pager{frame, width, heading_without_last(heading), heading_without_last(underline)};
  const core::ColumnTable single_columns = row_columns({{27}, {30}, {44}, {45}, {49}, {66}, {67, "9999999"},
                                                        {75}, {83}, {91}, {99}, {100}, {109}, {111}, {113}});
  const core::ColumnTable both_columns =
      row_columns({{27}, {30}, {44}, {45}, {49}, {66}, {67, "9999999"}, {75}, {83}, {91}, {100}, {108}, {116},
                   {124}, {125}, {127}, {129}});
  DocumentCounts counts;
  Totals totals;
  int number = 0;
  each_line(a, nullptr, [&] {
    pager.check();
    const Line l(a, refs);
    const int row = job.row() + 1;
    Cells c;
    // With the ticket remark beside the name, the name is shortened to 18 characters to make room
    // for 3 characters of remark.
    first_cells(c, l, number, &counts, a, beside ? 18 : 20);
    c.push_back(when(beside, text::padr(l.t("TIX_BEM"), 3)));
    ticket_cells(c, l);
    c.push_back(when(code_column, l.t(ed_a ? "VER_CODE" : "AGT_CODE")));
    c.push_back(when(o.AE, text::padr(text::upper(l.t(ed_a ? "VERANST" : "AGENTUR")), 16)));
    booking_cells(c, l, o.BN == 'V');
    const std::string vbn = l.t("VER_BCH_NR");
    if (single) {
      leg_cells(c, single_h ? l.ret() : l.outbound());
      c.push_back(when(single_r && trim(l.t("PTA")) == "+", std::string("P")));
      c.push_back(when(!vbn.empty(), text::padr(vbn, 8)));
      c.push_back(when(o.BE, l.t("BEZ_VER")));
      c.push_back(when(o.BE, l.t("BEZ_KND")));
      c.push_back(l.t("TRANSFER"));
      single_columns.print(job, row, c);
    } else {
      leg_cells(c, l.outbound());
      leg_cells(c, l.ret());
      c.push_back(when(trim(l.t("PTA")) == "+", std::string("P")));
      c.push_back(when(o.BE, l.t("BEZ_VER")));
      c.push_back(when(o.BE, l.t("BEZ_KND")));
      // The last column shows either the operator booking number (blank when empty) or the
      // transfer mark, depending on the setting.
      c.push_back(vbn_last ? when(!vbn.empty(), vbn) : core::Cell(l.t("TRANSFER")));
      both_columns.print(job, row, c);
    }
    lines_under(st, job, a, l, o, false, !beside);
    // Totals are summed after the row is printed. Counts, by contrast, are taken in first_cells
    // for every line.
    if (adds_to_totals(only_dated, l.t("FLG_ART"), l.outbound().date, l.ret().date)) totals.add(l);
  });
  job.at(job.row() + 1, 0, dashes(width));
  if (o.flight) allotments(st, job, *o.flight);
  // The no-totals setting suppresses both the amounts and the counts. The amounts also need the PS
  // option.
  if (!no_totals) {
    if (o.PS) totals.print(job, ed_a ? "VER-PROV :" : "AGT-PROV :");
    counts.print(job);
  }
  // The pitch returns to 10 before the footnote and the end of the document.
  frame.pitch(10, 4, core::PageRules::EveryDestination);
  footnote(st, job, o.FNRECNO);
  frame.end(core::FaxStep::WithFaxMode);
}

// ---- PL_HR_GF ----------------------------------------------------------------------------

void layout_gf(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o, db::WorkArea& a,
               const Group& g) {
  const bool ed_a = core::business_variant(st).is_agency();
  // For the return list, the group is the return flight and each row shows the outbound leg;
  // otherwise it is the reverse.
  const bool ret_list = o.P_MENU == 2;
  const Refs refs(a);
  // The group's flight comes from its first line. group_key built the group from that leg's
  // fields.
  a.go_to(g.first);
  const Leg group_leg = ret_list ? Line(a, refs).ret() : Line(a, refs).outbound();
  core::ReportFrame frame(st, job, req);
  start_document(frame, title_of(o, true), 2, true, false);
  const std::optional<PickedFlight> f = dated_flight(st, group_leg);
  const PickedFlight flight = f.value_or(flight_of_leg(group_leg));
  flight_block(job, kFlightHeadingD, flight, f.has_value(), 4);
  std::string heading =
      ret_list ? "NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            V-BCH-NR V K"
               : "NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        R U E C K F L U G        V-BCH-NR V K";
  if (ed_a) heading.replace(heading.find("A G E N T U R        "), 21, "VERANSTALTER         ");
  const std::string underline =
      "---  --- -------------------- -------------- -------- -------------------- ------------------------ -------- - -";
  frame.pitch(17, 6, core::PageRules::EveryDestination);
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, underline);
  // The operator's booking numbers are used when chosen on the form or when the setting asks for
  // them.
  const bool operator_number = o.BN == 'V' || st.settings.get(kOperatorBookingNumbers);
  // Continuation pages repeat the full heading, unlike layout_d, which drops the last column.
  Pager pager{frame, 112, heading, underline};
  const core::ColumnTable columns =
      row_columns({{30}, {44}, {45}, {46, "9999999"}, {54}, {58}, {75}, {83}, {91}, {100}, {109}, {111}});
  DocumentCounts counts;
  int number = 0;
  each_line(a, &g, [&] {
    pager.check();
    const Line l(a, refs);
    const int row = job.row() + 1;
    Cells c;
    first_cells(c, l, number, &counts, a);
    ticket_cells(c, l);
    booking_cells(c, l, operator_number);
    agency_cells(c, l, o.AE, ed_a);
    leg_cells(c, ret_list ? l.outbound() : l.ret());
    const std::string vbn = l.t("VER_BCH_NR");
    c.push_back(when(!vbn.empty(), text::padr(vbn, 8)));
    c.push_back(when(o.BE, l.t("BEZ_VER")));
    c.push_back(when(o.BE, l.t("BEZ_KND")));
    columns.print(job, row, c);
    lines_under(st, job, a, l, o, false, true);
  });
  job.at(job.row() + 1, 0, dashes(112));
  // Allotments are printed for the group's flight even when it was not found as a dated flight; in
  // that case its box stays empty.
  allotments(st, job, flight);
  counts.print(job);
  frame.end(core::FaxStep::WithFaxMode);
}

// ---- PL_HR_GA ----------------------------------------------------------------------------

std::string agency_name(core::Station& st, std::string_view code, std::string_view fallback) {
  // Returns the name from the agency table via an exact seek on index order 1, and otherwise falls
  // back to the name on the line.
  if (st.areas.area(kAreaAgencies).used()) {
    db::WorkArea& agt = st.areas.area(kAreaAgencies);
    if (agt.index_count() > 0) {
      agt.set_order(1);
      if (agt.seek(trim(code), db::SeekMode::Exact)) return trim(agt.get(core::agt::AGENTUR));
    }
  }
  return trim(fallback);
}

void layout_ga(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o, db::WorkArea& a,
               const Group& g) {
  const bool ed_a = core::business_variant(st).is_agency();
  const Refs refs(a);
  a.go_to(g.first);
  const std::string code = Line(a, refs).t("AGT_CODE");
  // Both reads use the group's first record, which go_to positioned just before.
  const std::string name = agency_name(st, code, Line(a, refs).t("AGENTUR"));
  core::ReportFrame frame(st, job, req);
  // Passing true for the last argument keeps margin 4 on every destination, and on paper sets the
  // pitch before the letterhead.
  start_document(frame, title_of(o, false), 4, false, true);
  job.at(job.row() + 2, 0, "AGENTUR:(" + trim(code) + ") " + name);
  date_line(job, o);
  const std::string heading =
      "NR.  N A M E                  TICKET-NR.     BCH-NR.  A G E N T U R        H I N F L U G            R U E C K F L U G        V K";
  const std::string underline =
      "---  --- -------------------- -------------- -------- -------------------- ------------------------ ------------------------ - -";
  frame.pitch(17, 6, core::PageRules::EveryDestination);
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, underline);
  const bool operator_number = o.BN == 'V' || st.settings.get(kOperatorBookingNumbers);
  const bool only_dated = st.settings.get(kTotalsOnlyDated);
  const bool vbn_last = st.settings.get(kOperatorBookingLastColumn);
  Pager pager{frame, 128, heading, underline};
  const core::ColumnTable columns = row_columns({{30}, {44}, {45}, {46, "9999999"}, {54}, {58}, {75}, {83}, {91},
                                                 {100}, {108}, {116}, {125}, {127}, {129}});
  DocumentCounts counts;
  Totals totals;
  int number = 0;
  each_line(a, &g, [&] {
    pager.check();
    const Line l(a, refs);
    const int row = job.row() + 1;
    Cells c;
    first_cells(c, l, number, &counts, a);
    ticket_cells(c, l);
    booking_cells(c, l, operator_number);
    agency_cells(c, l, o.AE, ed_a);
    leg_cells(c, l.outbound());
    leg_cells(c, l.ret());
    c.push_back(when(o.BE, l.t("BEZ_VER")));
    c.push_back(when(o.BE, l.t("BEZ_KND")));
    // The operator booking number appears only when the setting puts it last and the line has one.
    c.push_back(when(vbn_last && !l.t("VER_BCH_NR").empty(), l.t("VER_BCH_NR")));
    columns.print(job, row, c);
    lines_under(st, job, a, l, o, false, true);
    if (adds_to_totals(only_dated, l.t("FLG_ART"), l.outbound().date, l.ret().date)) totals.add(l);
  });
  job.at(job.row() + 1, 0, dashes(128));
  if (o.PS) totals.print(job, "AGT-PROV :");
  counts.print(job);
  frame.end(core::FaxStep::WithFaxMode);
}

// ---- PL_HR_GH ----------------------------------------------------------------------------

std::string hotel_code(core::Station& st, std::string_view hotel, std::string_view fallback) {
  // The lookup needs at least two indexes, because it seeks the right-trimmed hotel name on index
  // order 2. Without a hit, the line's code is used.
  if (st.areas.area(kAreaHotels).used()) {
    db::WorkArea& h = st.areas.area(kAreaHotels);
    if (h.index_count() > 1) {
      h.set_order(2);
      if (h.seek(std::string(text::rtrim(hotel)), db::SeekMode::Exact)) return trim(h.get(core::htl::HTL_CODE));
    }
  }
  return trim(fallback);
}

void layout_gh(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o, db::WorkArea& a,
               const Group& g) {
  const Refs refs(a);
  a.go_to(g.first);
  const std::string hotel = Line(a, refs).t("HOTEL");
  const std::string code = hotel_code(st, hotel, Line(a, refs).t("HTL_CODE"));
  core::ReportFrame frame(st, job, req);
  // The title sits 8 rows down, further than on the other layouts.
  start_document(frame, title_of(o, false), 8, false, false);
  job.at(job.row() + 2, 0, "HOTEL:(" + code + ") " + hotel);
  if (!o.X_DAT_VON.empty() || !o.X_DAT_BIS.empty()) {
    const int row = job.row() + 2;
    job.at(row, 0, "DATUM:");
    if (o.X_DAT_VON == o.X_DAT_BIS) {
      job.at(row, 7, o.X_DAT_VON);
    } else {
      if (!o.X_DAT_VON.empty()) job.at(row, 7, "von: " + text::to_dtoc(o.X_DAT_VON));
      if (!o.X_DAT_BIS.empty()) job.at(row, 21, "bis: " + text::to_dtoc(o.X_DAT_BIS));
    }
  }
  const std::string heading =
      "NR.  N A M E                  BCH-NR.  H I N F L U G            R U E C K F L U G         HTL (von-bis)     VERPF ZIM.-ART TR";
  const std::string underline =
      "---  --- -------------------- -------- ------------------------ ------------------------  ----------------- ----- -------- --";
  frame.pitch(17, 6, core::PageRules::EveryDestination);
  job.at(job.row() + 3, 0, heading);
  job.at(job.row() + 1, 0, underline);
  Pager pager{frame, 125, heading, underline};
  const core::ColumnTable columns = row_columns({{30}, {31, "9999999"}, {39}, {47}, {55}, {64}, {72}, {80}, {90},
                                                 {98}, {99}, {110}, {114}, {118}, {121, "9"}, {124}});
  int number = 0;
  each_line(a, &g, [&] {
    pager.check();
    const Line l(a, refs);
    const int row = job.row() + 1;
    Cells c;
    first_cells(c, l, number, nullptr, a);
    booking_cells(c, l, false);
    leg_cells(c, l.outbound());
    leg_cells(c, l.ret());
    c.insert(c.end(), {l.d("HTL_VON"), std::string("-"), l.d("HTL_BIS"), l.t("VERPF"), l.t("ZIM_ART")});
    // The "ZB:" label and the bed count are printed only when the count is above zero.
    const bool extra_bed = l.n("ZUS_BETT") > 0;
    c.insert(c.end(), {when(extra_bed, std::string("ZB:")), when(extra_bed, l.n("ZUS_BETT")), l.t("TRANSFER")});
    columns.print(job, row, c);
    // Passing true for hotel_list indents the intermediate legs and skips the first hotel's row,
    // whose data is already in this row.
    lines_under(st, job, a, l, o, true, true);
  });
  job.at(job.row() + 1, 0, dashes(125));
  frame.end(core::FaxStep::WithFaxMode);
}

}  // namespace

// ---- Shared rules ------------------------------------------------------------------------

std::string request_mark(std::string_view bch_bem) {
  // "both" is checked first, so a remark containing the both-mark gives "HR" whatever other marks
  // it contains.
  if (bch_bem.find(core::kRequestBoth) != std::string_view::npos) return "HR";
  if (bch_bem.find(core::kRequestOutbound) != std::string_view::npos) return "H";
  if (bch_bem.find(core::kRequestReturn) != std::string_view::npos) return "R";
  return "";
}

// With only_dated off, every line counts. OW lines need an outbound date, and RT lines need an
// outbound date before the return date. Any other flight type never counts.
bool adds_to_totals(bool only_dated, std::string_view flg_art, Date outbound, Date ret) {
  if (!only_dated) return true;
  const std::string art = trim(flg_art);
  if (art == "OW") return !outbound.empty();
  if (art == "RT") return !outbound.empty() && outbound < ret;
  return false;
}

std::string group_key(db::WorkArea& a, char grouping, int list_type) {
  switch (grouping) {
    case 'F': {
      const std::string p = list_type == 2 ? "R_" : "H_";
      // The key concatenates the date as dtos with the untrimmed flight fields, so lines with the
      // same flight on different dates fall into different groups.
      return text::to_dtos(a.date(p + "ABFLGDAT")) + std::string(a.text(p + "FLG_CODE")) +
             std::string(a.text(p + "FLG_NR")) + std::string(a.text(p + "VON")) +
             std::string(a.text(p + "NACH"));
    }
    case 'A': return std::string(a.text("AGT_CODE"));
    case 'H': return std::string(text::rtrim(a.text("HOTEL")));
    // With no grouping, the key is "", so the whole table forms one group.
    default: return "";
  }
}

// Only consecutive lines with equal keys share a group. For example, keys A, A, B, A give three
// groups, with A split in two, so the table must already be sorted by the grouping.
std::vector<Group> groups_of(db::WorkArea& a, char grouping, int list_type) {
  std::vector<Group> groups;
  for (a.go_top(); !a.eof(); a.skip()) {
    std::string key = group_key(a, grouping, list_type);
    if (groups.empty() || groups.back().key != key) {
      groups.push_back({a.recno(), a.recno(), std::move(key)});
    } else {
      groups.back().last = a.recno();
    }
  }
  return groups;
}

void print_layout(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o,
                  const Group* only) {
  // Prints nothing when the list table is not open. The selected area is saved so it can be
  // restored after the layouts change it.
  if (!st.areas.area(kAreaTmpb).used()) return;
  db::WorkArea& a = st.areas.area(kAreaTmpb);
  const int selected = st.areas.selected();
  if (o.GFA == ' ') {
    layout_d(st, job, req, o, a);
  } else {
    // When a single group is passed, only that group is printed; otherwise every group of the
    // table gets its own document.
    std::vector<Group> groups = only ? std::vector<Group>{*only} : groups_of(a, o.GFA, o.P_MENU);
    for (const Group& g : groups) {
      switch (o.GFA) {
        case 'F': layout_gf(st, job, req, o, a, g); break;
        case 'A': layout_ga(st, job, req, o, a, g); break;
        case 'H': layout_gh(st, job, req, o, a, g); break;
        default: break;
      }
    }
  }
  st.areas.select(selected);
}

}  // namespace lists

// ---- Public ----------------------------------------------------------------------------

void PL_HR_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o) {
  // Works on a copy with the grouping forced, so the caller's GFA is ignored and left unchanged.
  ListPrint d = o;
  d.GFA = ' ';
  lists::print_layout(st, job, req, d, nullptr);
}
void PL_HR_GF(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o) {
  ListPrint d = o;
  d.GFA = 'F';
  lists::print_layout(st, job, req, d, nullptr);
}
void PL_HR_GA(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o) {
  ListPrint d = o;
  d.GFA = 'A';
  lists::print_layout(st, job, req, d, nullptr);
}
void PL_HR_GH(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o) {
  ListPrint d = o;
  d.GFA = 'H';
  lists::print_layout(st, job, req, d, nullptr);
}

// The station parameter is unused. Every intermediate leg is read from the current record of `a`.
void ZWI_FLG(core::Station&, print::PrintJob& job, db::WorkArea& a) {
  // Legs 1 and 4 start a row at column 5, legs 2 and 5 follow at 43, legs 3
  // and 6 at 81. A leg whose row was not started by the leg before starts
  // its own, so nothing is printed over the passenger's row.
  static constexpr int kCols[3] = {5, 43, 81};
  int row_of_triple = -1;
  for (int i = 1; i <= 6; ++i) {
    // The row is reset at legs 1 and 4, so each group of three legs starts a new row.
    if ((i - 1) % 3 == 0) row_of_triple = -1;
    const std::string p(core::kLegPrefixes[i]);
    const text::Date date = a.date(p + "ABFLGDAT");
    const std::string bem = lists::trim(a.text(p + "BEM"));
    // A leg with neither a date nor a remark prints nothing and does not claim a row.
    if (date.empty() && bem.empty()) continue;
    // The first printed leg of a group claims the next row. For example, with only legs 2 and 4
    // present, leg 2 prints at column 43 on one row and leg 4 at column 5 on the row after.
    if (row_of_triple < 0) row_of_triple = job.row() + 1;
    const int col = kCols[(i - 1) % 3];
    const std::string label = "ZWI-FLG-" + std::to_string(i) + ": ";
    const std::string route = lists::trim(a.text(p + "VON")) + "-" + lists::trim(a.text(p + "NACH"));
    if (!date.empty()) {
      job.at(row_of_triple, col, label + lists::trim(a.text(p + "FLG_CODE")) + lists::trim(a.text(p + "FLG_NR")));
      job.at(row_of_triple, col + 19, route);
      job.at(row_of_triple, col + 27, date);
    } else {
      job.at(row_of_triple, col, label + "OPEN");
      job.at(row_of_triple, col + 19, route);
    }
  }
}

}  // namespace pelora::documents

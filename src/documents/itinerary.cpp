// The itinerary blocks of the booking documents and the vouchers: whether
// all lines of a booking share their flights (and their first hotel), the
// common flight and hotel blocks printed once above the passenger table,
// and the compact leg lines printed under each passenger otherwise. They
// read the booking's lines from the current work area (the document's work
// copy) and print from the job's current row downwards.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/letterhead.h"
#include "core/passenger_line.h"
#include "core/report_frame.h"
#include "documents/documents.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

std::string field(db::WorkArea& a, std::string_view prefix, std::string_view name) {
  return std::string(a.text(std::string(prefix) + std::string(name)));
}

std::string trimmed(db::WorkArea& a, std::string_view name) { return std::string(text::rtrim(a.text(name))); }

// What the blocks print of a leg.
enum class Leg { Dated, Open, None };

Leg leg_of(db::WorkArea& a, std::string_view p) {
  if (!a.date(std::string(p) + "ABFLGDAT").empty()) return Leg::Dated;
  if (!text::is_blank(a.text(std::string(p) + "BEM"))) return Leg::Open;
  return Leg::None;
}

bool outbound_or_return(std::string_view p) { return p == "H_" || p == "R_"; }

// The fields the flight predicate compares, for the outbound, the return
// and the first intermediate leg.
constexpr std::array<std::string_view, 3> kComparedLegs = {"H_", "R_", "S_"};
constexpr std::array<std::string_view, 5> kComparedFields = {"FLG_CODE", "FLG_NR", "VON", "NACH", "ABFLGDAT"};
constexpr std::array<std::string_view, 5> kHotelFields = {"HTL_CODE", "HOTEL", "HTL_VON", "HTL_BIS", "ZIM_ART"};

// True when every line carries the first line's values of `fields`; the
// area is left on the first line that differs (EOF when none does).
template <class Fields>
bool all_lines_alike(db::WorkArea& a, const Fields& fields) {
  a.go_top();
  if (a.eof()) return true;
  std::vector<std::string> first;
  for (const std::string& f : fields) first.emplace_back(a.text(f));
  for (a.skip(); !a.eof(); a.skip()) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (a.text(fields[i]) != first[i]) return false;
  }
  return true;
}

// ---- The common flight block -------------------------------------------------

// The columns of a leg's row: airline, flight number, from, to, via, date,
// the word in a date's place, weekday, departure, arrival, "+" for the
// next day, baggage allowance.
const core::ColumnTable kCommonLeg({{.col = 0},
                                    {.col = 4},
                                    {.col = 10},
                                    {.col = 15},
                                    {.col = 19},
                                    {.col = 24},
                                    {.col = 25},
                                    {.col = 33},
                                    {.col = 38},
                                    {.col = 46},
                                    {.col = 51},
                                    {.col = 56}});

void common_leg(core::Station& st, print::PrintJob& job, db::WorkArea& a, std::string_view p, bool names) {
  const Leg leg = leg_of(a, p);
  if (leg == Leg::None && !outbound_or_return(p)) return;  // an intermediate leg not booked
  const int row = job.row() + 1;
  switch (leg) {
    case Leg::Dated: {
      const double dep = a.num(std::string(p) + "ABFLUG"), arr = a.num(std::string(p) + "ANKUNFT");
      // Rail legs and legs without baggage have no allowance to print.
      const std::string fg = field(a, p, "FG");
      kCommonLeg.print(job, row,
                       {field(a, p, "FLG_CODE"), field(a, p, "FLG_NR"), field(a, p, "VON"), field(a, p, "NACH"),
                        field(a, p, "VIA"), text::to_dtoc(a.date(std::string(p) + "ABFLGDAT")), {},
                        field(a, p, "FLG_TAG"), time_text(dep), time_text(arr),
                        arr < dep ? core::Cell(std::string("+")) : core::Cell(),  // arrives the next day
                        text::is_blank(fg) ? core::Cell() : core::Cell(fg + " kg")});
      break;
    }
    case Leg::Open:
      kCommonLeg.print(job, row,
                       {field(a, p, "FLG_CODE"), {}, field(a, p, "VON"), field(a, p, "NACH"), {}, {},
                        std::string("O P E N")});
      break;
    case Leg::None:
      kCommonLeg.cell(job, row, 6, std::string("V O I D"));
      break;
  }
  if (names && outbound_or_return(p) && leg != Leg::None) {
    std::string route = FHY(st, field(a, p, "VON")) + " => " + FHY(st, field(a, p, "NACH"));
    if (leg == Leg::Dated) route += "   " + FHY(st, field(a, p, "VIA"));
    job.at(job.row() + 1, 10, text::rtrim(route));
  }
}

// ---- The per-line legs --------------------------------------------------------

struct HalfRow {
  std::string_view prefix;
  std::string_view label;
  bool right;   // the right half of a row
};

// The columns of a half row: label with airline and flight number (or the
// word in their place), route, date and weekday, departure.
const core::ColumnTable kLeftHalf({{.col = 0}, {.col = 21}, {.col = 30}, {.col = 43}});
const core::ColumnTable kRightHalf({{.col = 51}, {.col = 72}, {.col = 81}, {.col = 94}});

// Outbound and intermediate legs 1, 3, 5 on the left, each beside its
// partner: return and intermediate legs 2, 4, 6.
constexpr HalfRow kHalves[] = {
    {"H_", "HINFLUG  : ", false},  {"R_", "RUECKFLUG : ", true},
    {"S_", "ZWI-FLG-1: ", false},  {"T_", "ZWI-FLG-2: ", true},
    {"U_", "ZWI-FLG-3: ", false},  {"V_", "ZWI-FLG-4: ", true},
    {"W_", "ZWI-FLG-5: ", false},  {"Y_", "ZWI-FLG-6: ", true},
};

// ---- The hotel block ---------------------------------------------------------------

struct HotelFields {
  std::string_view hotel, from, to, room, room_label, board, beds, extras, remark;
};
constexpr HotelFields kHotel1{"HOTEL", "HTL_VON", "HTL_BIS", "ZIM_ART", "ZIMMER-ART:", "VERPF", "ZUS_BETT", "HTL_ZUSX",
                              "HTL_BEM"};
// The second hotel's label is written without the hyphen.
constexpr HotelFields kHotel2{"HOTEL_2", "HTL_VON_2", "HTL_BIS_2", "ZIM_ART_2", "ZIMMERART:", "VERPF_2", "ZUS_BETT_2",
                              "HTL2_ZUSX", "HTL_BEM_2"};

void hotel_block(print::PrintJob& job, db::WorkArea& a, const HotelFields& h) {
  if (text::is_blank(a.text(h.hotel))) return;
  int row = job.row() + 2;
  job.at(row, 0, "UNTERKUNFT:" + text::to_dtoc(a.date(h.from)) + "-" + text::to_dtoc(a.date(h.to)));
  job.at(row, 32, "HOTEL:" + trimmed(a, h.hotel));
  ++row;
  job.at(row, 0, std::string(h.room_label) + std::string(a.text(h.room)));
  job.at(row, 16, "VERPFLEGUNG:" + std::string(a.text(h.board)));
  const double beds = a.num(h.beds);
  if (beds > 0) job.at(row, 32, "ZUS.BETT:" + text::transform(beds, "9", 1, 0));
  const std::string extras = trimmed(a, h.extras);
  if (!extras.empty()) {
    const std::string t = "SONDERLEISTUNGEN:" + extras;
    if (beds > 0)
      job.at(row, 44, t.substr(0, 26));
    else
      job.at(row, 32, t.substr(0, 35));
  }
  const std::string remark = trimmed(a, h.remark);
  if (!remark.empty()) job.at(row + 1, 0, "BEMERKUNG:" + remark);
}

}  // namespace

std::string time_text(double hhmm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%05.2f", hhmm);
  return buf;
}

bool FLG_GL_VE(core::Station& st) {
  std::vector<std::string> fields;
  for (std::string_view p : kComparedLegs)
    for (std::string_view f : kComparedFields) fields.push_back(std::string(p) + std::string(f));
  return all_lines_alike(st.areas.current(), fields);
}

bool HTL_GL_VE(core::Station& st) {
  std::vector<std::string> fields(kHotelFields.begin(), kHotelFields.end());
  return all_lines_alike(st.areas.current(), fields);
}

void FLG_GL(core::Station& st, print::PrintJob& job, char booking_kind) {
  db::WorkArea& a = st.areas.current();
  a.go_top();
  if (a.eof()) return;
  const bool rail = booking_kind == core::kKindRail;
  if (rail) {
    job.at(job.row() + 2, 0, "ZUG-NR.   VON NACH VIA  ABFAHRTDAT.  ABFRT. ANKUNFT");
    job.at(job.row() + 1, 0, "--------  --- ---- ---  -----------  ------ -------");
  } else {
    job.at(job.row() + 2, 0, "FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK");
    job.at(job.row() + 1, 0, "--------  --- ---- ---  -----------  ------ -------  -----------");
  }
  const bool names = st.settings.get(kAirportNamesInItineraries);
  for (std::string_view p : core::kLegPrefixes) common_leg(st, job, a, p, names);
  job.at(job.row() + 1, 0, std::string(rail ? 51 : 63, '-'));
}

void FLG_VE(core::Station& st, print::PrintJob& job) {
  db::WorkArea& a = st.areas.current();
  const bool mail = job.destination() == print::Destination::Email;
  // The block sets its pitch and margin on every destination, and back to
  // the document's after it.
  core::ReportFrame block(st, job, core::PageRules::EveryDestination);
  block.pitch(17, mail ? 3 : 16);
  std::string_view last;  // the prefix printed last, for the right halves
  for (const HalfRow& h : kHalves) {
    const Leg leg = leg_of(a, h.prefix);
    if (leg == Leg::None && !outbound_or_return(h.prefix)) continue;
    // A right half goes beside its partner; without one it starts its own
    // row rather than printing over the row before.
    const bool beside = h.right && !last.empty() && (&h - 1)->prefix == last;
    const int row = beside ? job.row() : job.row() + 1;
    const core::ColumnTable& half = h.right ? kRightHalf : kLeftHalf;
    const std::string label(h.label);
    switch (leg) {
      case Leg::Dated:
        half.print(job, row,
                   {label + field(a, h.prefix, "FLG_CODE") + " " + field(a, h.prefix, "FLG_NR"),
                    field(a, h.prefix, "VON") + "-" + field(a, h.prefix, "NACH"),
                    text::to_dtoc(a.date(std::string(h.prefix) + "ABFLGDAT")) + " " + field(a, h.prefix, "FLG_TAG"),
                    time_text(a.num(std::string(h.prefix) + "ABFLUG"))});
        break;
      case Leg::Open:
        half.print(job, row, {label + "O P E N", field(a, h.prefix, "VON") + "-" + field(a, h.prefix, "NACH")});
        break;
      case Leg::None:
        half.print(job, row, {label + "V O I D"});
        break;
    }
    last = h.prefix;
  }
  block.pitch(10, mail ? 0 : 6);
}

void HTL_GL(core::Station& st, print::PrintJob& job) {
  db::WorkArea& a = st.areas.current();
  a.go_top();
  if (a.eof()) return;
  hotel_block(job, a, kHotel1);
  hotel_block(job, a, kHotel2);
}

}  // namespace pelora::documents

// Passenger counts: the rule per line, the printed count block and the F6
// box over a browsed table.

#include "core/passenger_counts.h"

#include <cstring>
#include <string>

#include "core/core.h"
#include "core/fields.h"
#include "core/report_frame.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

std::size_t at(PaxCount k) { return static_cast<std::size_t>(k); }

// Whether a stored number field holds a value above 0, read as the table
// store reads it (blanks or NULs around, an optional "+", digits and one
// point; what follows them is ignored, text that is no number is 0).
bool above_zero(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\0')) ++i;
  if (i < raw.size() && raw[i] == '+') ++i;
  bool point = false;
  for (; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0') return true;
    } else {
      break;
    }
  }
  return false;
}

double num(int n) { return static_cast<double>(n); }

// The fields the counts read, resolved once per table.
struct CountFields {
  explicit CountFields(db::WorkArea& a)
      : sex(a.field(core::pl::SEX)),
        flg_art(a.field(core::pl::FLG_ART)),
        s_code(a.field(core::pl::S_FLG_CODE)),
        t_code(a.field(core::pl::T_FLG_CODE)),
        zuschlag(a.field(core::pl::ZUSCHLAG)),
        pta(a.field(core::pl::PTA)),
        bch_bem(a.field(core::pl::BCH_BEM)) {}

  CountedLine line(db::WorkArea& a) const {
    return {a.text(sex), a.text(flg_art), a.text(s_code), a.text(t_code), a.num(zuschlag) > 0, a.text(pta),
            a.text(bch_bem)};
  }

  db::FieldRef sex, flg_art, s_code, t_code, zuschlag, pta, bch_bem;
};

constexpr std::string_view kBlockLabels[kPaxCounts] = {"Anz.-GESAMT:", "RETURN (RT):", "ONEWAY (OW):",
                                                        "ZWI.FLG (1):", "ZWI.FLG (2):", "Mit Zuschl.:",
                                                        "PTA        :", "REQUEST    :"};
constexpr std::string_view kBoxLabels[kPaxCounts] = {"GESAMT      :", "RETURN (RT) :", "ONEWAY (OW) :",
                                                      "ZWI.FLG (1) :", "ZWI.FLG (2) :", "Mit ZUSCHLAG:",
                                                      "PTA         :", "REQUEST     :"};

}  // namespace

std::optional<PaxClass> pax_class(std::string_view sex) {
  const std::string_view s = text::alltrim(sex);
  if (s == "MR" || s == "MRS" || s == "MRX" || s == "GRP") return PaxClass::Adult;
  if (s == "CHD") return PaxClass::Child;
  if (s == "INF") return PaxClass::Infant;
  return std::nullopt;
}

void add_to_counts(PassengerCounts& counts, const CountedLine& line) {
  const std::optional<PaxClass> c = pax_class(line.sex);
  if (!c) return;
  std::array<int, kPaxCounts>& n = counts.n[static_cast<std::size_t>(*c)];
  ++n[at(PaxCount::G)];
  const std::string_view kind = text::alltrim(line.flg_art);
  if (kind == "RT") ++n[at(PaxCount::RT)];
  if (kind == "OW") ++n[at(PaxCount::OW)];
  if (!text::is_blank(line.s_code)) ++n[at(PaxCount::Z1)];
  if (!text::is_blank(line.t_code)) ++n[at(PaxCount::Z2)];
  if (line.surcharge) ++n[at(PaxCount::ZU)];
  if (text::alltrim(line.pta) == "+") ++n[at(PaxCount::PT)];
  if (line.bch_bem.find("REQ") != std::string_view::npos) ++n[at(PaxCount::RQ)];
}

void P_PAS_ZX(db::WorkArea& area, PassengerCounts& counts) { add_to_counts(counts, CountFields(area).line(area)); }

void PZ_D(print::PrintJob& job, const PassengerCounts& counts) {
  const std::string dashes(55, '-');
  job.at(job.row() + 2, 0, "                      ERW       CHD       INF   ERW+CHD");
  job.at(job.row() + 1, 0, dashes);
  static const core::ColumnTable columns({{0}, {20, "99999"}, {30, "99999"}, {40, "99999"}, {50, "99999"}});
  for (int i = 0; i < kPaxCounts; ++i) {
    const auto k = static_cast<PaxCount>(i);
    columns.print(job, job.row() + 1,
                  {std::string(kBlockLabels[i]), static_cast<double>(counts(PaxClass::Adult, k)),
                   static_cast<double>(counts(PaxClass::Child, k)), static_cast<double>(counts(PaxClass::Infant, k)),
                   static_cast<double>(counts.adults_and_children(k))});
  }
  job.at(job.row() + 1, 0, dashes);
}

PassengerTally count_passengers(db::WorkArea& area) {
  // Read in place from the file: F6 runs over whole years of lines.
  struct Slice {
    int offset = 0, width = 0;
    std::string_view of(const char* record) const {
      return {record + offset, static_cast<std::size_t>(width)};
    }
  };
  auto slice = [&area](std::string_view name) {
    const db::FieldDesc& d = area.field_desc(area.field(name));
    return Slice{d.offset, d.width};
  };
  const Slice sex = slice("SEX"), flg_art = slice("FLG_ART"), s_code = slice("S_FLG_CODE"),
              t_code = slice("T_FLG_CODE"), zuschlag = slice("ZUSCHLAG"), pta = slice("PTA"),
              bch_bem = slice("BCH_BEM"), bemerkung = slice("BEMERKUNG"), bch_nr = slice("BCH_NR");
  PassengerTally t;
  // The booking number of the last active line: a booking is counted again
  // only when its lines are not next to each other in the browsed order.
  // Kept in a buffer of the field's width, made once: the record it was read
  // from is gone when the pass moves on to the next block.
  std::string last(static_cast<std::size_t>(bch_nr.width), '\0');
  bool any = false;
  area.scan([&](const char* r, std::uint32_t) {
    if (!text::is_blank(bemerkung.of(r))) return true;
    add_to_counts(t.counts, {sex.of(r), flg_art.of(r), s_code.of(r), t_code.of(r), above_zero(zuschlag.of(r)),
                             pta.of(r), bch_bem.of(r)});
    const char* nr = r + bch_nr.offset;
    if (!any || std::memcmp(nr, last.data(), last.size()) != 0) {
      ++t.bookings;
      std::memcpy(last.data(), nr, last.size());
      any = true;
    }
    return true;
  });
  // Callers expect the area at its end, as after a walk through it.
  area.go_bottom();
  if (!area.eof()) area.skip();
  return t;
}

void P_PAS_Z(core::Station& st) {
  core::ScreenGuard guard(st);
  console::Console& c = st.console;
  c.box(8, 11, 21, 64, console::Line::single, c.colours().standard(), true);
  const std::string dashes(52, '-');
  c.write(9, 12, "            |   ERW   |   CHD   |  INF    | ERW+CHD ");
  c.write(10, 12, dashes);
  for (int i = 0; i < kPaxCounts; ++i) c.write(11 + i, 12, kBoxLabels[i]);
  c.write(19, 12, dashes);
  c.write(20, 12, "Anzahl der Buchungen:");
  c.flush();

  const PassengerTally t = count_passengers(st.areas.current());
  for (int i = 0; i < kPaxCounts; ++i) {
    const auto k = static_cast<PaxCount>(i);
    c.write(11 + i, 26, text::transform(num(t.counts(PaxClass::Adult, k)), "99999"));
    c.write(11 + i, 36, text::transform(num(t.counts(PaxClass::Child, k)), "99999"));
    c.write(11 + i, 45, text::transform(num(t.counts(PaxClass::Infant, k)), "99999"));
    c.write(11 + i, 57, text::transform(num(t.counts.adults_and_children(k)), "999999"));
  }
  c.write(20, 34, text::transform(num(t.bookings), "999999"));
  c.wait_key();
  core::KB(st);
}

}  // namespace pelora::core

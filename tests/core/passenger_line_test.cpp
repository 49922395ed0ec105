/*
 * Tests for the passenger-line record "PL_" as the catalogue defines it, and for the pure rules
 * that fill its fields. The rule functions cover leg state, flight kind, the weekday of a flight,
 * request markers and line status. The record tests look fields up by name through line() and
 * width_of(). They check the field count, that names are short and unique, the twelve fields of
 * each leg, that the flight key is as wide as in the flight tables, and that "PL_" and "ST_" have
 * the same seven indexes in the same order.
 */
#include "core/passenger_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/catalogue.h"

namespace pelora::core {
namespace {

using pelora::text::Date;

const TableDef& line() {
  const TableDef* t = find_table("PL_");
  EXPECT_NE(t, nullptr);
  return *t;
}

// A missing field yields -1, a width no real field has, so a comparison against a real width fails
// and names the part.
int width_of(const TableDef& t, const std::string& name) {
  const FieldDef* f = find_field(t, name);
  return f ? f->width : -1;
}

TEST(PassengerLineRecord, FieldsAndRecordLength) {
  const TableDef& pl = line();
  // Field names are at most 10 characters and unique, and the group sums below total 2354 bytes.
  EXPECT_EQ(pl.fields.size(), 264u);
  std::set<std::string_view> names;
  for (const FieldDef& f : pl.fields) {
    EXPECT_LE(f.name.size(), 10u) << f.name;
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
  }
  // Group sums: identity 288, eight legs of 56, trip 3, parties 140,
  // prices 248, insurances/refunds/differences 615, two hotels of 193,
  // services 142, status 83; plus the deletion byte.
  EXPECT_EQ(record_length(pl), 288 + 8 * 56 + 3 + 140 + 248 + 615 + 2 * 193 + 142 + 83 + 1);
}

TEST(PassengerLineRecord, EveryLegHasItsTwelveFields) {
  const TableDef& pl = line();
  const struct {
    const char* suffix;
    char type;
    int width;
  } leg[] = {{"FLG_CODE", 'C', 3}, {"FLG_NR", 'C', 4}, {"VON", 'C', 3},   {"NACH", 'C', 3},
             {"VIA", 'C', 3},      {"ABFLGDAT", 'D', 8}, {"FLG_TAG", 'C', 2}, {"ABFLUG", 'N', 5},
             {"ANKUNFT", 'N', 5},  {"BEM", 'C', 4},    {"FG", 'C', 2},    {"TIX_FB", 'C', 14}};
  // Each leg prefix joined to each suffix must name an existing field of the given type and width.
  // The twelve widths add up to 56, the per-leg figure in the record length.
  for (std::string_view prefix : kLegPrefixes) {
    for (const auto& s : leg) {
      const std::string name = std::string(prefix) + s.suffix;
      const FieldDef* f = find_field(pl, name);
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(f->type, s.type) << name;
      EXPECT_EQ(f->width, s.width) << name;
    }
  }
}

// The outbound and return keys of the line are sought in the dated flights
// and the allotments, so their parts must be as wide there: 24 characters.
TEST(PassengerLineRecord, FlightKeyMatchesTheFlightTables) {
  const TableDef& pl = line();
  const TableDef& flights = *find_table("FLGKONT");
  const TableDef& allotments = *find_table("FLGKONTA");
  // The key starts with the date width, and the loop adds the five parts. For example, 8 + 3 + 4 +
  // 3 + 3 + 3 gives 24. The return leg's parts must have the same widths as the outbound ones.
  int key = width_of(pl, "H_ABFLGDAT");
  EXPECT_EQ(width_of(flights, "G_DAT"), key);
  for (const char* part : {"FLG_CODE", "FLG_NR", "VON", "NACH", "VIA"}) {
    const int w = width_of(pl, std::string("H_") + part);
    EXPECT_EQ(width_of(pl, std::string("R_") + part), w) << part;
    EXPECT_EQ(width_of(flights, part), w) << part;
    EXPECT_EQ(width_of(allotments, part), w) << part;
    key += w;
  }
  EXPECT_EQ(key, 24);
  EXPECT_EQ(width_of(allotments, "AGT_CODE"), width_of(pl, "AGT_CODE"));
}

TEST(PassengerLineRecord, OpenWidthsHoldTheirValues) {
  const TableDef& pl = line();
  // Each open width must hold the longest constant the code writes into it.
  EXPECT_GE(width_of(pl, "BEMERKUNG"), static_cast<int>(kStatusPurge.size()));
  EXPECT_GE(width_of(pl, "BCH_BEM"), static_cast<int>(kRequestBoth.size()));
  EXPECT_GE(width_of(pl, "TIX_BEM"), 8);  // "GEDRUCKT"
  EXPECT_GE(width_of(pl, "TIX_CODE"), 3);
  EXPECT_GE(width_of(pl, "STORNO_NTZ"), 30);
}

TEST(PassengerLineRecord, SevenIndexesInTheirFixedOrder) {
  const TableDef& pl = line();
  const TableDef& st = *find_table("ST_");
  const struct {
    PlOrder order;
    const char* pl_file;
    const char* st_file;
    const char* key;
  } expected[] = {
      {PlOrder::BookingNumber, "PL_B<year>", "ST_B<year>", "BCH_NR"},
      {PlOrder::Name, "PL_N<year>", "ST_N<year>", "NAME+VORNAME"},
      {PlOrder::Ticket, "PL_T<year>", "ST_T<year>", "E_TIX_NR"},
      {PlOrder::Outbound, "PL_H<year>", "ST_H<year>",
       "dtos(H_ABFLGDAT)+H_FLG_CODE+H_FLG_NR+H_VON+H_NACH+H_VIA"},
      {PlOrder::Return, "PL_R<year>", "ST_R<year>",
       "dtos(R_ABFLGDAT)+R_FLG_CODE+R_FLG_NR+R_VON+R_NACH+R_VIA"},
      {PlOrder::OperatorBooking, "PL_V<year>", "ST_V<year>", "VER_BCH_NR"},
      {PlOrder::Option, "PL_O<year>", "ST_O<year>", "dtos(OPTION)"},
  };
  ASSERT_EQ(pl.indexes.size(), 7u);
  ASSERT_EQ(st.indexes.size(), 7u);
  for (const auto& e : expected) {
    // The order enum counts from 1, so its value minus one is the slot in both index lists. Both
    // tables share each key expression and differ only in their file prefix.
    const auto i = static_cast<std::size_t>(static_cast<int>(e.order) - 1);
    EXPECT_EQ(pl.indexes[i].file, e.pl_file);
    EXPECT_EQ(st.indexes[i].file, e.st_file);
    EXPECT_EQ(pl.indexes[i].key, e.key);
    EXPECT_EQ(st.indexes[i].key, e.key);
  }
}

TEST(PassengerLineRules, LegState) {
  const Date d = *Date::from_ymd(2025, 6, 1);
  // A dated leg is Dated whatever its remark. Without a date, only the remark "OPEN" makes it
  // Open, and blanks or any other text make it Blank.
  EXPECT_EQ(leg_state(d, ""), LegState::Dated);
  EXPECT_EQ(leg_state(d, "OPEN"), LegState::Dated);
  EXPECT_EQ(leg_state(Date(), "OPEN"), LegState::Open);
  EXPECT_EQ(leg_state(Date(), "    "), LegState::Blank);
  EXPECT_EQ(leg_state(Date(), "OK"), LegState::Blank);
}

TEST(PassengerLineRules, FlightKind) {
  using L = LegState;
  const struct {
    L out, ret;
    std::optional<std::string_view> kind;
  } cases[] = {
      {L::Dated, L::Dated, "RT"},
      {L::Dated, L::Open, "RT"},  // return as an open ticket is still a round trip
      {L::Open, L::Dated, "RT"},
      {L::Open, L::Open, "RT"},
      {L::Dated, L::Blank, "OW"},
      {L::Blank, L::Dated, "OW"},
      {L::Blank, L::Open, "OW"},
      {L::Blank, L::Blank, std::nullopt},  // booking keeps the old value
  };
  // Any pairing of Dated and Open gives "RT", and exactly one Blank side gives "OW". Two Blank
  // sides give no value at all.
  for (const auto& c : cases) {
    EXPECT_EQ(flight_kind(c.out, c.ret), c.kind)
        << static_cast<int>(c.out) << "/" << static_cast<int>(c.ret);
  }
}

TEST(PassengerLineRules, FlightDayIsTheGermanDayAbbreviation) {
  const struct {
    int y, m, d;
    const char* day;
  } cases[] = {
      {2000, 1, 2, "SO"},  {2023, 10, 30, "MO"}, {2021, 6, 1, "DI"},  {2025, 1, 1, "MI"},
      {2024, 2, 29, "DO"}, {1999, 12, 31, "FR"}, {2026, 3, 14, "SA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(flight_day(*Date::from_ymd(c.y, c.m, c.d)), c.day) << c.y << "-" << c.m;
  // An empty date gives two spaces, filling the two-character day field.
  EXPECT_EQ(flight_day(Date()), "  ");
}

TEST(PassengerLineRules, RequestMarker) {
  // The marker joins an H for the outbound leg and an R for the return leg after "REQ-", and is
  // empty when neither leg is on request.
  EXPECT_EQ(request_marker(true, true), "REQ-HR");
  EXPECT_EQ(request_marker(true, false), "REQ-H");
  EXPECT_EQ(request_marker(false, true), "REQ-R");
  EXPECT_EQ(request_marker(false, false), "");
}

TEST(PassengerLineRules, LineStatusIgnoresThePadding) {
  EXPECT_EQ(line_status(""), LineStatus::Active);
  // Only trailing padding is ignored. A leading space or extra characters make the status Other
  // rather than a known one.
  EXPECT_EQ(line_status("      "), LineStatus::Active);
  EXPECT_EQ(line_status("STORNO  "), LineStatus::Cancelled);
  EXPECT_EQ(line_status("LOESCHEN"), LineStatus::MarkedForPurge);
  EXPECT_EQ(line_status("STORNOX"), LineStatus::Other);
  EXPECT_EQ(line_status(" STORNO"), LineStatus::Other);
}

}  // namespace
}  // namespace pelora::core

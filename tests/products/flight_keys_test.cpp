#include "products/flight_keys.h"

#include <gtest/gtest.h>

#include "flight_fixture.h"
#include "support/temp_dir.h"

namespace pelora::products {
namespace {

using testing::d;
using testing::FlightStore;

TEST(FlightKeys, BlanksAreKeptAndValuesCutToTheirWidths) {
  struct Case {
    text::Date date;
    FlightId id;
    std::string agt;
    std::string flight, allotment;
  };
  const Case cases[] = {
      {d(2026, 7, 4), {"LH", "12", "FRA", "AYT", ""}, "7",
       "20260704LH 12  FRAAYT   ", "20260704LH 12  FRAAYT   7  "},
      {d(2026, 7, 4), {"XQ ", "0812", "DUS", "IST", "ADB"}, "001",
       "20260704XQ 0812DUSISTADB", "20260704XQ 0812DUSISTADB001"},
      // Over-long input is cut, never allowed to shift the later fields.
      {d(2026, 12, 31), {"ABCD", "123456", "FRAX", "AYTX", "ISTX"}, "0012",
       "20261231ABC1234FRAAYTIST", "20261231ABC1234FRAAYTIST001"},
      // No date: eight blanks, as dtos() of an empty date in the index.
      {text::Date(), {"XQ", "1", "", "", ""}, "",
       "        XQ 1            ", "        XQ 1               "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flight);
    EXPECT_EQ(flight_key(c.date, c.id), c.flight);
    EXPECT_EQ(allotment_key(c.date, c.id, c.agt), c.allotment);
    EXPECT_EQ(flight_key(c.date, c.id).size(), static_cast<std::size_t>(kFlightKeyLength));
    EXPECT_EQ(flight_key_of_allotment(c.allotment), c.flight);
  }
}

// The keys must be exactly those of the tables' index files, or every seek
// of a seat operation misses.
TEST(FlightKeys, MatchTheIndexKeysAndADateSeekFindsTheFirstFlightOnOrAfterIt) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightStore s(dir.path());
  const FlightId nonstop{"XQ", "812", "DUS", "AYT", ""};
  const FlightId via{"XQ", "812", "DUS", "AYT", "IST"};
  s.add_flight(d(2026, 7, 8), nonstop, 100, 100);
  s.add_flight(d(2026, 7, 8), via, 50, 50);
  s.add_flight(d(2026, 7, 15), nonstop, 100, 100);
  s.add_allotment(d(2026, 7, 8), via, "001", 10, 10);

  db::WorkArea& f = s.flights();
  f.go_top();
  EXPECT_EQ(f.current_key(), flight_key(d(2026, 7, 8), nonstop));
  EXPECT_EQ(flight_key_of(f), f.current_key());
  s.allotments().go_top();
  EXPECT_EQ(s.allotments().current_key(), allotment_key(d(2026, 7, 8), via, "001"));
  EXPECT_EQ(allotment_key_of(s.allotments()), s.allotments().current_key());

  // With and without the via airport: two flights.
  EXPECT_EQ(s.flight(d(2026, 7, 8), nonstop).total, 100);
  EXPECT_EQ(s.flight(d(2026, 7, 8), via).total, 50);
  EXPECT_FALSE(f.seek(flight_key(d(2026, 7, 8), FlightId{"XQ", "812", "DUS", "AYT", "ADB"}),
                      db::SeekMode::Exact));

  // The date alone lands on the first flight on or after it.
  EXPECT_FALSE(f.seek(text::to_dtos(d(2026, 7, 9))));
  ASSERT_FALSE(f.eof());
  EXPECT_EQ(f.date("G_DAT"), d(2026, 7, 15));
  EXPECT_TRUE(f.seek(expr::Value(d(2026, 7, 8))));
  EXPECT_EQ(flight_id_of(f), nonstop);
}

}  // namespace
}  // namespace pelora::products

// Passenger counts: the rule per line, the booking count over a browsed
// table, the printed block and the F6 box.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "passengerlist/editor_keys.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using testing::EditorStation;
using C = PaxCount;
using K = PaxClass;

// Each case adds one line to a fresh PassengerCounts and checks the whole grid of 3 classes by
// kPaxCounts counters, so a count in the wrong class or column fails as well as a missing one; a
// vehicle line (AUT, PKW) has no class and must leave every cell at zero.
TEST(PassengerCounts, OneLineAddsToItsClassOnly) {
  struct Case {
    const char* name;
    CountedLine line;
    std::optional<K> cls;
    std::vector<C> counted;  // besides G
  };
  const Case cases[] = {
      {"adult MR, return flight", {"MR ", "RT"}, K::Adult, {C::RT}},
      {"adult MRS, one way", {"MRS", "OW"}, K::Adult, {C::OW}},
      {"adult MRX, blank flight kind", {"MRX", "  "}, K::Adult, {}},
      {"group", {"GRP", "RT"}, K::Adult, {C::RT}},
      {"child, both intermediate legs", {"CHD", "RT", "XQ", "TK"}, K::Child, {C::RT, C::Z1, C::Z2}},
      {"infant with surcharge, PTA, request",
       {"INF", "OW", "", "", true, "+", "REQ-HR"},
       K::Infant,
       {C::OW, C::ZU, C::PT, C::RQ}},
      {"no surcharge and PTA minus", {"MR", "", "", "", false, "-", ""}, K::Adult, {}},
      {"car", {"AUT", "RT", "XQ", "", true, "+", "REQ-H"}, std::nullopt, {}},
      {"vehicle", {"PKW", "RT"}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassengerCounts n;
    add_to_counts(n, c.line);
    for (int k = 0; k < 3; ++k)
      for (int s = 0; s < kPaxCounts; ++s) {
        // A cell expects 1 only in the line's own class row, and there only in column 0 (G) or in
        // a column the case lists. For example, the blank-flight-kind MRX case expects Adult/G
        // alone.
        const bool want = c.cls && static_cast<int>(*c.cls) == k &&
                          (s == 0 || std::find(c.counted.begin(), c.counted.end(), static_cast<C>(s)) !=
                                         c.counted.end());
        EXPECT_EQ(n.n[static_cast<std::size_t>(k)][static_cast<std::size_t>(s)], want ? 1 : 0)
            << "class " << k << " count " << s;
      }
  }
}

// Lines of the given booking numbers and statuses, in this record order.
void add_bookings(EditorStation& s, const std::vector<std::pair<const char*, const char*>>& lines) {
  // Every line is SEX MR and FLG_ART RT, so each active line adds one adult to both G and RT;
  // BEMERKUNG carries the status that makes a line cancelled or marked.
  std::vector<masterdata::testing::Fields> rows;
  for (const auto& [nr, status] : lines)
    rows.push_back({{"BCH_NR", nr}, {"SEX", "MR"}, {"FLG_ART", "RT"}, {"BEMERKUNG", status}});
  s.add_lines(rows);
  // Order 0 keeps record order, so the adjacency that decides the booking count follows the order
  // of `lines`.
  s.pl().set_order(0);
}

// A booking is counted when an active line's BCH_NR differs from the previous active line's;
// STORNO and LOESCHEN lines are skipped and do not break a group. So 100, 200 (STORNO), 100 gives
// 1 booking and 2 adults, while 100, 200, 100 gives 3 bookings.
TEST(PassengerCounts, BookingsAreGroupsOfAdjacentActiveLines) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> lines;
    int bookings, adults;
  };
  const Case cases[] = {
      {"one booking of three lines", {{"100", ""}, {"100", ""}, {"100", ""}}, 1, 3},
      {"two bookings", {{"100", ""}, {"200", ""}}, 2, 2},
      {"a booking split by another", {{"100", ""}, {"200", ""}, {"100", ""}}, 3, 3},
      {"only cancelled and marked lines", {{"100", "STORNO"}, {"200", "LOESCHEN"}}, 0, 0},
      {"a cancelled line first", {{"100", "STORNO"}, {"100", ""}}, 1, 1},
      {"a cancelled line of another booking in between", {{"100", ""}, {"200", "STORNO"}, {"100", ""}}, 1, 2},
      {"a booking whose lines are all cancelled at the end", {{"100", ""}, {"200", "STORNO"}}, 1, 1},
      {"empty list", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    add_bookings(s, c.lines);
    const PassengerTally t = count_passengers(s.pl());
    EXPECT_EQ(t.bookings, c.bookings);
    EXPECT_EQ(t.counts(K::Adult, C::G), c.adults);
    EXPECT_EQ(t.counts(K::Adult, C::RT), c.adults);
    // The count walks the area to its end and leaves it there.
    EXPECT_TRUE(s.pl().eof());
  }
}

// The year's count reads ZUSCHLAG where it is stored; it must agree with
// the value the table store reads (above 0 only).
TEST(PassengerCounts, SurchargeAsStored) {
  struct Case {
    const char* name;
    std::optional<double> value;  // none: the field left blank
    bool counted;
  };
  const Case cases[] = {{"12.50", 12.5, true},    {"one cent", 0.01, true}, {"0", 0.0, false},
                        {"negative", -5.0, false}, {"blank", {}, false},     {"below a cent", 0.001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    add_bookings(s, {{"100", ""}});
    // With no value, ZUSCHLAG keeps whatever a blank append stores; the blank case expects that to
    // read as not above 0.
    if (c.value) {
      s.pl().go_to(1);
      // The value is written while a RecordLock holds the line; the lock ends with the block,
      // before the line is read back.
      db::RecordLock lock(s.pl());
      s.pl().set_num("ZUSCHLAG", *c.value);
    }
    s.pl().go_to(1);
    // This guards the case table against the store: 0.001 is expected to read back as not above 0.
    // If the store read any value otherwise, the test stops here instead of blaming the count.
    ASSERT_EQ(s.pl().num("ZUSCHLAG") > 0, c.counted) << "the store reads it otherwise";
    EXPECT_EQ(count_passengers(s.pl()).counts(K::Adult, C::ZU), c.counted ? 1 : 0);
  }
}

TEST(PassengerCounts, CountsOnlyWhatTheFilterShows) {
  EditorStation s;
  add_bookings(s, {{"100", ""}, {"200", ""}, {"100", ""}, {"300", ""}});
  s.pl().set_filter("BCH_NR=100");
  const PassengerTally t = count_passengers(s.pl());
  EXPECT_EQ(t.counts(K::Adult, C::G), 2);
  // With booking 200 hidden, the two lines of 100 follow each other, which gives one booking and 2
  // adults.
  EXPECT_EQ(t.bookings, 1);  // adjacent once the filter hides booking 200
}

TEST(PassengerCounts, PrintedBlock) {
  PassengerCounts n;
  // The first line sets every counter a classed line can reach except OW and Z2.
  add_to_counts(n, {"MR", "RT", "XQ", "", true, "+", "REQ-H"});
  add_to_counts(n, {"MRS", "OW"});
  add_to_counts(n, {"CHD", "RT"});
  add_to_counts(n, {"INF", "RT"});
  print::PrintJob job(print::Destination::Screen);
  // The block is expected to follow "LAST LINE" after one empty line; find() allows other text
  // around it.
  job.at(3, 0, "LAST LINE");
  PZ_D(job, n);
  const std::string& out = job.text();
  const std::string dashes(55, '-');
  // ERW+CHD adds adults and children only. In the RT row, 1 + 1 gives 2 even though the infant
  // also flies RT.
  const std::string want = "LAST LINE\r\n\r\n"
                           "                      ERW       CHD       INF   ERW+CHD\r\n" +
                           dashes +
                           "\r\n"
                           "Anz.-GESAMT:            2         1         1         3\r\n"
                           "RETURN (RT):            1         1         1         2\r\n"
                           "ONEWAY (OW):            1         0         0         1\r\n"
                           "ZWI.FLG (1):            1         0         0         1\r\n"
                           "ZWI.FLG (2):            0         0         0         0\r\n"
                           "Mit Zuschl.:            1         0         0         1\r\n"
                           "PTA        :            1         0         0         1\r\n"
                           "REQUEST    :            1         0         0         1\r\n" +
                           dashes;
  EXPECT_NE(out.find(want), std::string::npos) << out;
}

TEST(PassengerCounts, F6BoxCountsTheBrowsedLinesAndReturnsToTheLine) {
  EditorStation s;
  s.add_lines({{{"BCH_NR", "100"}, {"SEX", "MR"}, {"FLG_ART", "RT"}},
               {{"BCH_NR", "100"}, {"SEX", "CHD"}, {"FLG_ART", "OW"}},
               {{"BCH_NR", "200"}, {"SEX", "MRS"}, {"FLG_ART", "RT"}, {"BEMERKUNG", "STORNO"}},
               {{"BCH_NR", "300"}, {"SEX", "INF"}, {"FLG_ART", "RT"}, {"PTA", "+"}}});
  s.pl().go_to(2);
  EXPECT_FALSE(s.run("{F12}", [&] { testing::press(s, Layout::T1, console::key::kF6, "NAME"); }));
  ASSERT_TRUE(s.seen);
  // The STORNO line of 200 is skipped, so 1 adult, 1 child and 1 infant remain. The bookings are
  // 100 and 300, which gives 2.
  EXPECT_SCREEN_CONTAINS(*s.seen, "GESAMT      :     1         1        1            2");
  EXPECT_SCREEN_CONTAINS(*s.seen, "ONEWAY (OW) :     0         1        0            1");
  EXPECT_SCREEN_CONTAINS(*s.seen, "PTA         :     0         0        1            0");
  EXPECT_SCREEN_CONTAINS(*s.seen, "Anzahl der Buchungen:      2");

  s.pl().go_to(2);
  EXPECT_TRUE(s.run("{Esc}", [&] { testing::press(s, Layout::T1, console::key::kF6, "NAME"); }));
  EXPECT_EQ(s.pl().recno(), 2u);
  EXPECT_SCREEN_LACKS(s.cs->hs, "Anzahl der Buchungen:");
}

}  // namespace
}  // namespace pelora::passengerlist

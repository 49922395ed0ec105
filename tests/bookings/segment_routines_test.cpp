// The leg editors of one line on the passenger list (area 1) and on the
// import's work table (area 2): what moves, what stays in its slot, and
// what is left alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "booking_fixture.h"
#include "platform/db/scoped_lock.h"

namespace pelora::bookings {
namespace {

using testing::BookingStation;

// One line with an outbound leg booked OPEN-remarked, an intermediate leg
// and a return leg, put into `area`, which stays selected.
void put_line(BookingStation& b, int area) {
  // The line is appended as a new record in `area` and released with unlock once every field is
  // written, so the routines under test, and the other station in the lock test, take its lock
  // themselves.
  db::WorkArea& a = b.st().areas.area(area);
  ASSERT_TRUE(a.append_blank());
  // Writes the nine per-leg fields under prefix `p` ("H_", "S_", "R_"); `day` is a day of the
  // month in one fixed month, and `dep` and `arr` are stored as numbers.
  auto leg = [&](const std::string& p, const char* code, const char* nr, const char* von, const char* nach, int day,
                 double dep, double arr) {
    a.set_text(p + "FLG_CODE", code);
    a.set_text(p + "FLG_NR", nr);
    a.set_text(p + "VON", von);
    a.set_text(p + "NACH", nach);
    a.set_text(p + "VIA", "IST");
    a.set_date(p + "ABFLGDAT", *text::Date::from_ymd(2026, 7, day));
    a.set_text(p + "FLG_TAG", "MO");
    a.set_num(p + "ABFLUG", dep);
    a.set_num(p + "ANKUNFT", arr);
  };
  // The remark, free baggage and fare basis of the outbound slot are set outside `leg`, so the
  // tests can check that they stay with their slot; the "S_" slot is left blank.
  leg("H_", "XQ", "812", "DUS", "AYT", 6, 6.45, 10.30);
  a.set_text("H_BEM", "OPEN");
  a.set_text("H_FG", "20");
  a.set_text("H_TIX_FB", "YOWH");
  leg("R_", "XQ", "813", "AYT", "DUS", 20, 11.15, 14.05);
  a.set_text("R_FG", "15");
  a.set_text("NAME", "MUELLER");
  a.unlock();
  // The routines act on the selected area, so the area just filled is selected last.
  b.st().areas.select(area);
}

// Joins one leg's fields with "|" so a whole leg compares as one string; std::to_string prints the
// times with six decimals, so a blank leg ends in "0.000000|0.000000".
std::string leg_of(db::WorkArea& a, const std::string& p) {
  std::string s;
  for (const char* f : {"FLG_CODE", "FLG_NR", "VON", "NACH", "VIA", "FLG_TAG"}) s += std::string(a.text(p + f)) + "|";
  s += text::to_dtos(a.date(p + "ABFLGDAT")) + "|" + std::to_string(a.num(p + "ABFLUG")) + "|" +
       std::to_string(a.num(p + "ANKUNFT"));
  return s;
}

// Each test runs once with the line in area 1 and once in area 2.
class SegmentRoutines : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    b.open_tables(false);
    put_line(b, GetParam());
  }
  db::WorkArea& a() { return b.st().areas.area(GetParam()); }
  BookingStation b;
};

// "J" answers the question yes and the trailing "x" dismisses the box that follows; a second swap
// must restore the raw record byte for byte.
TEST_P(SegmentRoutines, SwapExchangesTheLegsAndTwiceRestoresTheLine) {
  const std::string out = leg_of(a(), "H_"), back = leg_of(a(), "R_");
  const std::string before(a().raw_record());
  ASSERT_TRUE(b.run("J{Enter}x", [&] { HR_WECH(b.st()); }));
  EXPECT_EQ(leg_of(a(), "H_"), back);
  EXPECT_EQ(leg_of(a(), "R_"), out);
  // Remark, free baggage and fare basis stay with their slot.
  EXPECT_EQ(a().text("H_BEM"), "OPEN");
  EXPECT_EQ(a().text("H_FG"), "20");
  EXPECT_EQ(text::rtrim(a().text("H_TIX_FB")), "YOWH");
  EXPECT_EQ(a().text("R_FG"), "15");
  EXPECT_EQ(b.st().areas.selected(), GetParam());

  ASSERT_TRUE(b.run("J{Enter}x", [&] { HR_WECH(b.st()); }));
  EXPECT_EQ(std::string(a().raw_record()), before);
}

// An empty answer and Esc are each run on the unchanged line, and one comparison covers both.
TEST_P(SegmentRoutines, SwapAnsweredNoOrEscChangesNothing) {
  const std::string before(a().raw_record());
  ASSERT_TRUE(b.run("{Enter}x", [&] { HR_WECH(b.st()); }));
  ASSERT_TRUE(b.run("{Esc}x", [&] { HR_WECH(b.st()); }));
  EXPECT_EQ(std::string(a().raw_record()), before);
}

// The keys move slot 1 (outbound) to slot 2 (the blank "S_" slot); FLG_WECH is given the line's
// area explicitly.
TEST_P(SegmentRoutines, MoveToAnotherSlotBlanksTheSourceAndKeepsItsRemark) {
  const std::string out = leg_of(a(), "H_"), back = leg_of(a(), "R_");
  // Called from the other area: that one is selected again afterwards.
  const int caller = GetParam() == 1 ? 2 : 1;
  b.st().areas.select(caller);
  ASSERT_TRUE(b.run("1{Enter}2{Enter}x", [&] { FLG_WECH(b.st(), GetParam()); }));
  EXPECT_EQ(b.st().areas.selected(), caller);
  EXPECT_EQ(leg_of(a(), "S_"), out);
  EXPECT_EQ(leg_of(a(), "H_"), "   |    |   |   |   |  |        |0.000000|0.000000");
  EXPECT_EQ(a().text("H_BEM"), "OPEN");  // the remark stays in the outbound slot
  EXPECT_EQ(a().text("H_FG"), "20");
  EXPECT_TRUE(text::is_blank(a().text("S_BEM")));
  EXPECT_EQ(leg_of(a(), "R_"), back);
}

// Covers the same slot twice, 5 and 0 out of range, an empty "from", an empty "to" and Esc on
// "to"; move_leg is then called directly with the same kinds of bad slots.
TEST_P(SegmentRoutines, MoveWithoutTwoDifferentSlotsOfOneToFourChangesNothing) {
  const std::string before(a().raw_record());
  for (const char* keys : {"2{Enter}2{Enter}x", "1{Enter}5{Enter}x", "0{Enter}5{Enter}x", "{Enter}1{Enter}x", "1{Enter}{Enter}x", "1{Enter}4{Esc}x"}) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(b.run(keys, [&] { FLG_WECH(b.st(), GetParam()); }));
    EXPECT_EQ(std::string(a().raw_record()), before);
  }
  EXPECT_FALSE(move_leg(a(), 0, 2));
  EXPECT_FALSE(move_leg(a(), 4, 5));
  EXPECT_FALSE(move_leg(a(), 3, 3));
  EXPECT_EQ(std::string(a().raw_record()), before);
}

// Eight Enters accept both airports of each of the four legs unchanged, and the raw record must
// stay byte-identical.
TEST_P(SegmentRoutines, AirportsAreWrittenOnlyWhenOneChanged) {
  const std::string before(a().raw_record());
  ASSERT_TRUE(b.run("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", [&] { FLG_HFN(b.st()); }));
  EXPECT_EQ(std::string(a().raw_record()), before);
  std::array<AirportPair, 4> same{{{"DUS", "AYT"}, {"", ""}, {"", ""}, {"AYT", "DUS"}}};
  // Passing the airports the line already holds must report that nothing was written.
  EXPECT_FALSE(set_airports(a(), same));

  // Second leg typed in lower case: upper case in the line; the rest kept.
  ASSERT_TRUE(b.run("{Enter}{Enter}ist{Enter}ayt{Enter}{Enter}{Enter}{Enter}{Enter}", [&] { FLG_HFN(b.st()); }));
  EXPECT_EQ(a().text("S_VON"), "IST");
  EXPECT_EQ(a().text("S_NACH"), "AYT");
  EXPECT_EQ(a().text("H_VON"), "DUS");
  EXPECT_EQ(a().text("R_NACH"), "DUS");
  EXPECT_EQ(b.st().areas.selected(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(PassengerListAndImportTable, SegmentRoutines, ::testing::Values(1, 2));

// The box as it stands when the script presses F12.
std::string shot(BookingStation& b, std::string_view keys, const std::function<void()>& fn) {
  // `seen` is reset first, so a run that never reaches the F12 capture returns an empty string and
  // not an earlier screen; the capture is read as 25 rows.
  b.seen.reset();
  b.run(std::string(keys) + "{F12}", fn);
  if (!b.seen) return {};
  std::string all;
  for (int r = 0; r < 25; ++r) all += b.seen->line(r) + "\n";
  return all;
}

// P_LANG "NL" switches the box texts; each check is a substring of the captured screen, printed on
// failure.
TEST(SegmentRoutineTexts, DutchBoxes) {
  BookingStation b;
  b.open_tables(false);
  put_line(b, 1);
  b.st().g.P_LANG = "NL";
  std::string s = shot(b, "", [&] { HR_WECH(b.st()); });
  EXPECT_NE(s.find(" 1 | H-VLUCHT:"), std::string::npos) << s;
  EXPECT_NE(s.find(" Fluege umtauschen (J/N)? :"), std::string::npos) << s;
  s = shot(b, "J{Enter}", [&] { HR_WECH(b.st()); });
  EXPECT_NE(s.find("Een toets indrukken a.u.b. !"), std::string::npos) << s;
  s = shot(b, "", [&] { FLG_WECH(b.st(), 1); });
  EXPECT_NE(s.find(" 3 | TUS-STP2:"), std::string::npos) << s;
  EXPECT_NE(s.find("Vlucht veranderen  van:     naar:"), std::string::npos) << s;
  s = shot(b, "", [&] { FLG_HFN(b.st()); });
  EXPECT_NE(s.find("  R-VLUCHT:"), std::string::npos) << s;
}

TEST(SegmentRoutineTexts, GermanBoxesShowTheLegs) {
  BookingStation b;
  b.open_tables(false);
  put_line(b, 1);
  std::string s = shot(b, "", [&] { FLG_WECH(b.st(), 1); });
  EXPECT_NE(s.find(" 1  HINFLUG  : XQ  812  DUS AYT"), std::string::npos) << s;
  EXPECT_NE(s.find(" 4  RUECKFLUG:"), std::string::npos) << s;
  EXPECT_NE(s.find("         Flug wechseln  von:     nach:"), std::string::npos) << s;
  s = shot(b, "", [&] { FLG_HFN(b.st()); });
  EXPECT_NE(s.find(" ZWI-FLG1 :"), std::string::npos) << s;
}

// The refusal itself (naming the line's booking) is walked with the others
// in the app's refusal table; here it takes its key.
TEST(SegmentRoutineLocks, ALineLockedElsewhereStaysUnchanged) {
  // A second station on the same core opens the passenger list and holds the lock on record 1
  // through RecordLock with a single wait attempt, so both editors meet a line locked elsewhere.
  BookingStation b;
  b.open_tables(false);
  put_line(b, 1);
  auto other = masterdata::testing::station_on(*b.cs);
  other->st.apply_directories();
  ASSERT_TRUE(core::open_table(other->st, {"PL_"}));
  db::WorkArea& theirs = other->st.areas.area(1);
  db::RecordLock held(theirs, 1, db::WaitPolicy::once());
  ASSERT_TRUE(held);
  db::WorkArea& a = b.st().areas.area(1);
  const std::string before(a.raw_record());
  ASSERT_TRUE(b.run("J{Enter}{Enter}x", [&] { HR_WECH(b.st()); }));
  ASSERT_TRUE(b.run("1{Enter}2{Enter}{Enter}x", [&] { FLG_WECH(b.st(), 1); }));
  // The record is read again before the comparison, so the check sees what is stored and not a
  // buffer left from the refused edits.
  a.go_to(1);
  EXPECT_EQ(std::string(a.raw_record()), before);
}

}  // namespace
}  // namespace pelora::bookings

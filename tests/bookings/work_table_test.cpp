// The booking's work table: made fresh or kept, and the lines written from
// the booking's variables with the field names of the line record.

#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "bookings/booking_vars.h"
#include "platform/text/strings.h"

namespace pelora::bookings {
namespace {

using testing::BookingStation;

// The booking fills fields of several groups (party, outbound leg, hotels, prices, insurances,
// note), so one written line shows that each value lands under its own field name of the line
// record.
TEST(WorkTable, LinesCarryTheBookingsValuesUnderTheirFieldNames) {
  BookingStation b;
  b.open_tables();
  BookingVars x;
  x.kind = 'P';
  x.X_BCH_DAT = *text::Date::from_ymd(2026, 5, 4);
  x.party.X_VER_CODE = "030";
  x.party.X_AGT_CODE = "005";
  x.party.X_VER_PROV = 12.5;
  x.X_SEX = "MRS";
  x.X_NAME = "MUELLER";
  x.X_VORNAME = "ANNA";
  x.outbound().X_FLG_CODE = "XQ ";
  x.outbound().X_ABFLGDAT = *text::Date::from_ymd(2026, 7, 6);
  x.X_FG[0] = "20";
  x.X_FG[3] = "30";  // a leg without airline keeps no baggage
  x.hotels[1].X_HOTEL = "SEAVIEW";
  x.prices.X_HTL_P_2 = Money::units(455.5);
  x.prices.X_TOUR_P_1 = Money::units(40);
  x.insurances.X_VERS_2 = "REISERUECKTRITT";
  x.X_NOTIZ = "BITTE MEERBLICK";
  sync_prices(x);
  db::WorkArea& w = b.st().areas.area(kWorkArea);
  // append_work_lines returns the count of lines it added. The first call adds 1 and the second
  // adds 2, so the table ends at 1 + 2 = 3 lines, which work_line_count confirms.
  EXPECT_EQ(append_work_lines(b.st(), w, x, 1, true), 1);
  EXPECT_EQ(append_work_lines(b.st(), w, x, 2, false), 2);
  EXPECT_EQ(work_line_count(w), 3u);

  w.go_to(1);
  // The booking was given no number, so BCH_NR comes out as 0.
  EXPECT_EQ(w.num("BCH_NR"), 0);
  EXPECT_EQ(text::alltrim(w.text("BCH_ART")), "P");
  EXPECT_EQ(text::alltrim(w.text("NAME")), "MUELLER");
  EXPECT_EQ(w.num("VER_PROV"), 12.5);
  EXPECT_EQ(text::alltrim(w.text("HOTEL_2")), "SEAVIEW");
  EXPECT_EQ(w.num("HTL_PRS_2"), 455.5);
  EXPECT_EQ(w.num("TOUR_PRS_1"), 40);
  EXPECT_EQ(text::alltrim(w.text("VERS_2")), "REISERUECKTRITT");
  // H_FG takes the first baggage entry, "20". U_FG stays empty even though X_FG[3] holds "30".
  EXPECT_EQ(text::alltrim(w.text("H_FG")), "20");
  EXPECT_EQ(text::alltrim(w.text("U_FG")), "");
  EXPECT_EQ(text::alltrim(w.text("BEARBEITER")), "ANNA");
  // Each of the four BEZ_ fields is expected to hold "-" for this booking. The streamed name tells
  // which field failed.
  for (std::string_view f : {"BEZ_VER", "BEZ_KND", "BEZ_HTL", "BEZ_AGT_I"})
    EXPECT_EQ(text::alltrim(w.text(f)), "-") << f;
  EXPECT_EQ(text::alltrim(w.text("NOTIZ")), "BITTE MEERBLICK");
  w.go_to(2);
  EXPECT_EQ(text::alltrim(w.text("NOTIZ")), "");  // only the first line with a note keeps it
  EXPECT_EQ(text::alltrim(w.text("NAME")), "MUELLER");
}

// The table is filled directly in its area, then reopened twice. Keep must find the two lines
// already there, and Fresh must leave none.
TEST(WorkTable, FreshEmptiesKeepKeeps) {
  BookingStation b;
  b.open_tables(false);
  BookingVars x;
  EXPECT_EQ(append_work_lines(b.st(), b.st().areas.area(kWorkArea), x, 2, false), 2);
  // Area 1 is selected before opening, so the check below can show that open_work_table returns
  // with the caller's area still selected.
  b.st().areas.select(1);
  db::WorkArea* w = open_work_table(b.st(), WorkTableStart::Keep);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(work_line_count(*w), 2u);
  EXPECT_EQ(b.st().areas.selected(), 1);  // the caller's area stays selected
  // Fresh runs on the same station right after Keep. It still returns a usable area, now with 0
  // lines.
  w = open_work_table(b.st(), WorkTableStart::Fresh);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(work_line_count(*w), 0u);
}

}  // namespace
}  // namespace pelora::bookings

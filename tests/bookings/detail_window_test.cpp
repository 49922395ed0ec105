// The booking detail window over the lines of a table: what one line shows,
// walking the lines in the table's order and leaving with Enter or Esc.

#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "bookings/booking_vars.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::bookings {
namespace {

using testing::BookingStation;

// Two lines in the work table: MUELLER with a dated outbound leg and an
// open return leg, invoice 0, a note; SCHMIDT cancelled.
void two_lines(BookingStation& b) {
  b.open_tables(false);
  BookingVars x;
  x.kind = 'C';
  x.X_BCH_DAT = *text::Date::from_ymd(2026, 5, 4);
  x.X_SEX = "MRS";
  x.X_NAME = "Mueller";
  x.X_VORNAME = "anna";
  x.X_DI_VER = "J";
  x.X_PTA = "+";
  x.X_KND_NR = 12345678;
  x.party.X_VER_CODE = "030";
  x.party.X_VERANST = "SONNENREISEN";
  x.party.X_AGT_CODE = "005";
  x.party.X_AGENTUR = "REISEBUERO MOND";
  x.party.X_VER_PROV = 12;
  x.party.X_AGT_PROV = 8.5;
  x.outbound().X_FLG_CODE = "XQ ";
  x.outbound().X_FLG_NR = "812 ";
  x.outbound().X_VON = "DUS";
  x.outbound().X_NACH = "AYT";
  x.outbound().X_ABFLGDAT = *text::Date::from_ymd(2026, 7, 6);
  x.outbound().X_ABFLUG = 6.45;
  x.X_FG[0] = "20";
  x.ret().X_FLG_CODE = "XQ ";
  x.ret().X_BEM = "OPEN";
  x.prices.X_LST_PRS = Money::units(399);
  x.prices.X_TAX_1 = Money::units(20);
  x.prices.X_TAX_3 = Money::units(5.5);
  x.prices.X_VK_PRS = Money::units(424.5);
  x.X_NOTIZ = "FENSTERPLATZ";
  sync_prices(x);
  db::WorkArea& w = b.st().areas.area(kWorkArea);
  append_work_lines(b.st(), w, x, 1, true);
  x.X_NAME = "SCHMIDT";
  append_work_lines(b.st(), w, x, 1, false);
  db::RecordLock lock(w, 2);
  lock.go();
  w.set_text("BEMERKUNG", "STORNO");
  lock.release();
  b.st().areas.select(kWorkArea);
  w.go_to(1);
}

TEST(DetailWindow, ShowsTheLineWithRatesInModeOne) {
  BookingStation b;
  two_lines(b);
  EXPECT_FALSE(b.run("{F12}", [&] { GEFUNDEN(b.st(), 1); }));
  ASSERT_TRUE(b.seen);
  const auto s = *b.seen;
  EXPECT_EQ(s.text_at(1, 33, 9), "C       0");
  EXPECT_EQ(s.text_at(1, 42, 2), "DI");
  EXPECT_EQ(s.text_at(1, 54, 8), "04.05.26");
  EXPECT_EQ(s.text_at(1, 70, 8), "12345678");  // all eight digits
  EXPECT_EQ(s.text_at(2, 74, 3), "PTA");
  EXPECT_EQ(s.text_at(3, 33, 20), "MRS MUELLER, ANNA   ");
  EXPECT_EQ(s.text_at(4, 33, 8), "XQ  812 ");
  EXPECT_EQ(s.text_at(4, 43, 7), "DUS AYT");
  EXPECT_EQ(s.text_at(4, 52, 8), "06.07.26");
  EXPECT_EQ(s.text_at(4, 61, 5), " 6.45");
  EXPECT_EQ(s.text_at(4, 73, 5), "20 kg");
  EXPECT_EQ(s.text_at(11, 52, 6), "  OPEN");  // open leg: the remark where the date would be
  EXPECT_EQ(s.text_at(14, 33, 16), "030 SONNENREISEN");
  EXPECT_EQ(s.text_at(14, 66, 6), "12.00%");
  EXPECT_EQ(s.text_at(15, 66, 6), " 8.50%");
  EXPECT_EQ(s.text_at(17, 56, 10), "    424.50");
  EXPECT_EQ(s.text_at(18, 33, 10), "    399.00");
  EXPECT_EQ(s.text_at(18, 56, 10), "     25.50");  // the three taxes
  EXPECT_EQ(s.text_at(21, 33, 3), "OK ");
  EXPECT_EQ(s.text_at(22, 33, 8), "        ");  // invoice 0: blank
  EXPECT_EQ(s.text_at(23, 33, 12), "FENSTERPLATZ");
  EXPECT_FALSE(s.contains("Akzeptieren"));
}

TEST(DetailWindow, WalksTheLinesAndEndsOnEnterOrEsc) {
  BookingStation b;
  two_lines(b);
  db::WorkArea& w = b.st().areas.area(kWorkArea);
  // Down twice stays on the last line, drawn in the colour of a cancelled line.
  EXPECT_FALSE(b.run("{Down}{Down}{F12}", [&] { GEFUNDEN(b.st(), 0); }));
  ASSERT_TRUE(b.seen);
  const auto s = *b.seen;
  EXPECT_EQ(s.text_at(3, 33, 11), "MRS SCHMIDT");
  EXPECT_EQ(s.text_at(21, 38, 6), "STORNO");
  EXPECT_SCREEN_CONTAINS(s, "[Enter] : Akzeptieren  [Esc] : Korrigieren");
  const console::Attr cancelled = s.attr(3, 33);
  // Esc leaves on the first line; the screen under the window is back.
  w.go_to(2);
  EXPECT_TRUE(b.run("{Up}{Up}{Esc}", [&] { GEFUNDEN(b.st(), 0); }));
  EXPECT_EQ(b.st().console.last_key(), console::key::kEsc);
  EXPECT_EQ(w.recno(), 1u);
  EXPECT_FALSE(b.cs->hs.screen().contains("Akzeptieren"));
  EXPECT_TRUE(b.run("{Ctrl+PgDn}{Enter}", [&] { GEFUNDEN(b.st(), 0); }));
  EXPECT_EQ(b.st().console.last_key(), console::key::kEnter);
  EXPECT_EQ(w.recno(), 2u);
  // An active line is drawn in the other colour.
  w.go_to(1);
  EXPECT_FALSE(b.run("{F12}", [&] { GEFUNDEN(b.st(), 0); }));
  EXPECT_NE(b.seen->attr(3, 33), cancelled);
}

}  // namespace
}  // namespace pelora::bookings

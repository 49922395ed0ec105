/*
 * Tests the info boxes of the cash books: a passenger list with bookings 4711 and 4712, an invoice
 * for 4711 only, and one BAR_2026 row paying 4711 are set up first. K_INFO is then checked for a
 * booking with an invoice, one without, and one not listed at all; A_INFO for the settlement
 * fields of a cash row.
 */
#include <gtest/gtest.h>

#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "core/tables.h"
#include "platform/db/scoped_lock.h"
#include "platform/console/headless_backend.h"

namespace pelora::cashbooks {
namespace {

using testing::add_row;
using testing::BookTest;
using testing::day;

class InfoTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    db::WorkArea* pl = core::open_table(cs.st, {"PL_"});
    ASSERT_NE(pl, nullptr);
    // Both bookings are listed, but only 4711 gets an invoice, so 4712 takes the path without one.
    for (double nr : {4711.0, 4712.0}) {
      ASSERT_TRUE(pl->append_blank());
      pl->set_num("BCH_NR", nr);
      pl->set_text("NAME", "Meier");
      pl->set_text("VORNAME", "Karl");
      pl->set_text("VERANST", "SONNENREISEN");
      pl->commit();
      pl->unlock();
    }
    db::WorkArea* rech = core::open_table(cs.st, {"RECH"});
    ASSERT_NE(rech, nullptr);
    ASSERT_TRUE(rech->append_blank());
    rech->set_num("BCH_NR", 4711);
    rech->set_num("BETRAG", 1234.5);
    rech->set_num("ANZAHLNG_G", 200);
    rech->set_num("RESTBETRAG", 1034.5);
    rech->set_date("RECH_DAT", day(2026, 3, 9));
    rech->set_text("ZAHL_ART_1", "UEBERWEISUNG");
    rech->commit();
    // Closes the filled tables so each test starts without the passenger list or invoice table
    // open.
    cs.st.areas.close_all();

    ASSERT_TRUE(KASSE_OP(cs.st, "BAR_", "2026", kCashArea));
    db::WorkArea& bar = cs.st.areas.area(kCashArea);
    add_row(bar, day(2026, 3, 10), "ZAHLUNG BCH-NR: 4711", 100);
    bar.go_top();
    // The lock covers the extra fields set on the new row and ends with SetUp's scope.
    db::RecordLock lock(bar);
    bar.set_text("ZAHL_ART", "BAR");
    bar.set_text("AGT_CODE", "005");
    bar.set_num("RECH_NR", 4711);
    bar.set_num("ABR_A_NR", 12);
    bar.set_date("ABR_A_DAT", day(2026, 3, 31));
  }
};

TEST_F(InfoTest, InvoiceBoxOfABooking) {
  // No keys are typed, so the wait for a key throws and leaves the box on screen for shown().
  EXPECT_THROW(K_INFO(cs.st, 4711), console::ScriptExhausted);
  const auto s = shown();
  // For example, 1234.5 shows as "1,234.50", the name comes out upper-cased, and the payment type
  // line pairs the cash row's BAR with the invoice's UEBERWEISUNG.
  for (const char* line : {"RECHNUNGS-NR. : 4711", "VORNAME-NAME .: KARL MEIER",
                           "TOTALBETRAG ..:     1,234.50", "ANZAHLUNG ....:       200.00",
                           "RESTBETRAG ...:     1,034.50", "ZAHLUNGSART ..: BAR          UEBERWEISUNG",
                           "ZAHLUNGSDATUM : 09.03.26", "VERANSTALTER .: SONNENREISEN"})
    EXPECT_SCREEN_CONTAINS(s, line);
}

TEST_F(InfoTest, WithoutTheInvoiceThereIsNoInfoAndTheCallerKeepsItsArea) {
  // One Enter dismisses the message for 4712.
  cs.hs.type("{Enter}");
  K_INFO(cs.st, 4712);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_EQ(cs.st.areas.selected(), kCashArea);
  EXPECT_TRUE(cs.st.areas.area(1).used()) << "the passenger list stays open";

  cs.st.areas.select(kCashArea);
  EXPECT_THROW(K_INFO(cs.st, 4713), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Keine Info gefunden !");
}

TEST_F(InfoTest, SettlementBoxOfARow) {
  cs.st.areas.select(kCashArea);
  EXPECT_THROW(A_INFO(cs.st, 1), console::ScriptExhausted);
  const auto s = shown();
  for (const char* line : {"AGT-CODE ............: 005", "RECHNUNGS-NR. .......: 4711",
                           "AGT-ABRECHNUNGS-NR.  : 12", "AGT-ABRECHNUNGSDATUM : 31.03.26",
                           "ZAHLUNGSART .........: BAR", "ZAHLUNGSDATUM .......: 10.03.26"})
    EXPECT_SCREEN_CONTAINS(s, line);
}

}  // namespace
}  // namespace pelora::cashbooks

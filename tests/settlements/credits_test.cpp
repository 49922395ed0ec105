#include "settlements/credits.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/table_ops.h"
#include "settlements/line_reader.h"
#include "support/temp_dir.h"
#include "settlements/pl_fixture.h"

namespace pelora::settlements {
namespace {

using testing::PlStore;

struct SettlementStore : ::testing::Test {
  void SetUp() override { testing::create_passenger_list(dir / "PL_2026.DBF"); }
  pelora::testing::TempDir dir;
};

TEST_F(SettlementStore, CalculatorTotalsWhatTheFilterShows) {
  PlStore s(dir.path());
  s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_num("VK_PRS", 100.40);
    a.set_num("AGT_PROVX", 8.00);
  });
  s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A02");
    a.set_num("VK_PRS", 999.00);
  });
  const std::uint32_t second = s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_text("DI_AGT", "J");
    a.set_num("VK_PRS", 100.30);
    a.set_num("AGT_PROVX", 6.00);
    a.set_num("AGT_MWST", 1.14);
  });
  s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_text("BEMERKUNG", "LOESCHEN");
    a.set_num("VK_PRS", 50.00);
    a.set_num("STORNO_GEB", 5.00);
  });
  db::WorkArea& pl = s.pl();
  pl.set_filter("AGT_CODE = 'A01'");
  pl.go_to(second);

  const Totals t = total_area(pl, Side::Agency, {.round_whole = true});
  // 100.40 + 100.30 = 200.70 -> 201 in whole units; A02 and the line
  // marked for deletion add nothing.
  EXPECT_EQ(t.VK_PRS_GES, Money::cents(20070));
  EXPECT_EQ(t.ENDSUMME, Money::cents(20100));
  EXPECT_EQ(t.ST_GEB_GES, Money{});
  EXPECT_EQ(t.AGT_PROV_GES, Money::cents(800));
  EXPECT_EQ(direct_collection_amount(t, Side::Agency), Money::cents(600 + 114));
  EXPECT_EQ(pl.recno(), second);
}

// A01 lines with credits in every state, and one line of another agency.
struct CreditLines {
  std::uint32_t open, mixed, other_agency, negative_sum;
};
CreditLines add_credit_lines(PlStore& s) {
  CreditLines c;
  c.open = s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_num("RCKERST1", 10.00);
    a.set_num("RCKERST3", 2.50);
    a.set_num("PRS_DIF2", 4.00);  // a price difference, not a credit
  });
  c.mixed = s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_num("RCKERST1", 7.00);
    a.set_num("RCK_ANR1", 3);  // taken by agency settlement 3
    a.set_num("RCKERST2", 5.00);
    a.set_num("RCK_VNR2", 7);  // taken by operator settlement 7 only
  });
  c.other_agency = s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A02");
    a.set_num("RCKERST1", 30.00);
  });
  c.negative_sum = s.add([](db::WorkArea& a) {
    a.set_text("AGT_CODE", "A01");
    a.set_num("RCKERST1", 6.00);
    a.set_num("RCKERST2", -8.00);
  });
  return c;
}

TEST_F(SettlementStore, CollectorCountsOpenCreditsAndPutsTheScreenBack) {
  PlStore s(dir.path());
  const CreditLines lines = add_credit_lines(s);
  db::WorkArea& pl = s.pl();
  db::copy_structure(pl, dir / "TMPB_1.DBF");
  ASSERT_TRUE(s.areas.use_file(16, dir / "TMPB_1.DBF", db::OpenMode::Exclusive));
  s.areas.select(1);
  pl.set_filter("BEZ_KND = '-' .and. AGT_CODE = 'A01'");
  pl.go_to(lines.mixed);

  const Collection c =
      collect_slots(pl, &s.areas.area(16), Side::Agency, SlotKind::Credit, "A01", 0);
  // 10.00 + 2.50 of the open line, 5.00 that only the operator took; not the
  // 7.00 of agency settlement 3, not A02, not a line whose credits add up
  // to 6.00 - 8.00 < 0.
  EXPECT_EQ(c.total, Money::cents(1000 + 250 + 500));
  EXPECT_EQ(c.slots, (std::vector<CollectedSlot>{{lines.open, 0, Money::cents(1000)},
                                                 {lines.open, 2, Money::cents(250)},
                                                 {lines.mixed, 1, Money::cents(500)}}));
  EXPECT_EQ(c.lines, 2u);
  EXPECT_EQ(s.areas.area(16).lastrec(), 2u);
  EXPECT_EQ(pl.filter_text(), "BEZ_KND = '-' .and. AGT_CODE = 'A01'");
  EXPECT_EQ(pl.recno(), lines.mixed);

  // The credits agency settlement 3 took.
  const Collection taken = collect_slots(pl, nullptr, Side::Agency, SlotKind::Credit, "A01", 3);
  EXPECT_EQ(taken.total, Money::cents(700));
  // The price differences are their own kind.
  const Collection diffs =
      collect_slots(pl, nullptr, Side::Agency, SlotKind::PriceDifference, "A01", 0);
  EXPECT_EQ(diffs.total, Money::cents(400));
}

// The stamping as a settlement's posting makes it: the lines locked, the
// stamps planned, the intent posted through the station's journal, the
// locks this stamping took given back.
StampResult stamp_as_posting(const std::filesystem::path& dir, db::WorkArea& pl, const Collection& c,
                             std::int64_t number, int lock_retries) {
  std::vector<db::RecordLock> held;
  hold_slot_lines(pl, c, lock_retries, held);
  db::Intent in("stamps");
  const StampResult r = plan_stamps(in, pl, c, number);
  db::Journal& journal = pl.owner().journal();
  journal.place(dir / "JOURNAL", dir);
  journal.post(in);
  return r;
}

TEST_F(SettlementStore, StamperStampsExactlyTheCountedSlots) {
  PlStore s(dir.path());
  const CreditLines lines = add_credit_lines(s);
  db::WorkArea& pl = s.pl();
  const Collection c = collect_slots(pl, nullptr, Side::Agency, SlotKind::Credit, "A01", 0);
  ASSERT_EQ(c.total, Money::cents(1750));

  // After the collection: a new credit on the open line, and another
  // station takes the operator-taken slot for its own agency settlement 9.
  pl.go_to(lines.open);
  ASSERT_TRUE(pl.rlock());
  pl.set_num("RCKERST2", 3.00);
  pl.unlock();
  PlStore other(dir.path());
  other.pl().go_to(lines.mixed);
  ASSERT_TRUE(other.pl().rlock());
  other.pl().set_num("RCK_ANR2", 9);
  other.pl().unlock();

  const StampResult r = stamp_as_posting(dir.path(), pl, c, 42, 0);
  EXPECT_EQ(r.stamped, 2);
  EXPECT_EQ(r.not_stamped, (std::vector<CollectedSlot>{{lines.mixed, 1, Money::cents(500)}}));
  pl.go_to(lines.open);
  EXPECT_EQ(pl.num("RCK_ANR1"), 42);
  EXPECT_EQ(pl.num("RCK_ANR2"), 0) << "came after the collection: stays open";
  EXPECT_EQ(pl.num("RCK_ANR3"), 42);
  EXPECT_EQ(pl.num("RCK_VNR1"), 0);
  pl.go_to(lines.mixed);
  EXPECT_EQ(pl.num("RCK_ANR1"), 3);
  EXPECT_EQ(pl.num("RCK_ANR2"), 9);
  pl.go_to(lines.negative_sum);
  EXPECT_EQ(pl.num("RCK_ANR1"), 0) << "not counted, so not stamped";
  EXPECT_FALSE(pl.record_locked(lines.open));
}

TEST_F(SettlementStore, ALineLockedElsewhereKeepsItsSlotOpenAndIsReported) {
  PlStore s(dir.path());
  const CreditLines lines = add_credit_lines(s);
  db::WorkArea& pl = s.pl();
  const Collection c = collect_slots(pl, nullptr, Side::Agency, SlotKind::Credit, "A01", 0);

  PlStore other(dir.path());
  other.pl().go_to(lines.open);
  ASSERT_TRUE(other.pl().rlock());
  // A record this station holds itself stays locked after the stamping.
  ASSERT_TRUE(pl.lock_record(lines.mixed));

  const StampResult r = stamp_as_posting(dir.path(), pl, c, 42, 2);
  EXPECT_EQ(r.stamped, 1);
  EXPECT_EQ(r.not_stamped, (std::vector<CollectedSlot>{{lines.open, 0, Money::cents(1000)},
                                                       {lines.open, 2, Money::cents(250)}}));
  EXPECT_TRUE(pl.record_locked(lines.mixed));
  other.pl().unlock();
  pl.go_to(lines.open);
  EXPECT_EQ(pl.num("RCK_ANR1"), 0);
  pl.go_to(lines.mixed);
  EXPECT_EQ(pl.num("RCK_ANR2"), 42);
}

}  // namespace
}  // namespace pelora::settlements

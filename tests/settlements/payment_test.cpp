// Paying settlements, later payments and the deletion cascade, on the
// fixture year of settlement_station.h; and two stations settling at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>

#include "core/codes.h"
#include "core/form_vars.h"
#include "core/numbering.h"
#include "core/program_log.h"
#include "platform/console/keys.h"
#include "settlement_station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_areas.h"
#include "platform/sys/clock.h"
#include "settlements/line_reader.h"
#include "settlements/posting.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "core/batch.h"
#include "core/boundary.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/kill_points.h"
#include "support/processes.h"
#include "support/refused_writes.h"
#include "support/screens_waited_on.h"

namespace pelora::settlements {
namespace {

using core::testing::CoreStation;
using testing::SettlementStation;

TEST(PostingTexts, TextsCodesAndRemarks) {
  EXPECT_EQ(settlement_text(Side::Agency, "011", 12, false), "AGT:011    AGT-ABR-NR:12");
  EXPECT_EQ(settlement_text(Side::Agency, "011", 12, true), "AGT:011 DI-AGT-ABR-NR:12");
  EXPECT_EQ(settlement_text(Side::Operator, "V07", 3, false), "VER:V07    VER-ABR-NR:3");
  EXPECT_EQ(later_account_text(Side::Agency, 12), "AGT-ABR-NR:12");
  EXPECT_EQ(later_cash_text(Side::Operator, "V07", 3), "VER:V07   VER-ABR-NR:3");
  EXPECT_EQ(posting_code(Side::Agency, false), "ABR");
  EXPECT_EQ(posting_code(Side::Agency, true), "0050");
  EXPECT_EQ(posting_code(Side::Operator, true), "0100");

  // Settlement 1 takes its own postings only, never those of 10-19 or 100-199.
  struct Case {
    std::string_view art;
    bool of_1;
  };
  const Case cases[] = {
      {"AGT:011    AGT-ABR-NR:1   ", true}, {"AGT:011 DI-AGT-ABR-NR:1", true}, {"AGT-ABR-NR:1", true},
      {"AGT:011   AGT-ABR-NR:1", true},     {"AGT:011    AGT-ABR-NR:10", false}, {"AGT-ABR-NR:11", false},
      {"AGT:011    AGT-ABR-NR:100", false}, {"AGT:011    AGT-ABR-NR:21", false}, {"VER-ABR-NR:1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(posting_of(Side::Agency, c.art, 1), c.of_1) << c.art;

  EXPECT_EQ(invoice_remark("", 15), "AGT-ABR-NR:15,");
  EXPECT_EQ(invoice_remark("AGT-ABR-NR:12,      ", 15), "AGT-ABR-NR:12,15,");
}

// A new agency settlement screen over the fixture, its filter set as the
// selection screen sets it, and the settlement the payment would post.
struct ScreenRun {
  // With `kind`, only the lines of that kind of booking ("P", "C").
  ScreenRun(core::Station& station, std::string_view party, bool direct, Side side = Side::Agency,
            std::string_view kind = {})
      : st(station), screen(st, side, Mode::NewSettlement) {
    EXPECT_TRUE(core::open_tables(st, {{"RECH", 10}, {"ABRA", 11}, {"ABRV", 12}, {"PL_", 1}}));
    st.areas.area(1).set_order(0);
    screen.party() = std::string(party);
    screen.direct_answer() = direct ? "J" : " ";
    if (!kind.empty()) screen.x.X_BCH_ART = std::string(kind);
    vars = core::vars_of(screen.x);
    filter.emplace(st.areas.area(1), st.vars, vars);
    filter->set(new_settlement_filter(side, screen.x, selection_settings(st)));
    st.areas.select(1);
  }

  // Receipt and credit in units, payment type 1-8.
  NewSettlement settlement(double received, double credited, int type) {
    NewSettlement n;
    n.side = screen.side;
    n.party = screen.party();
    n.direct = text::alltrim(screen.direct_answer()) == "J";
    n.sums = total_area(st.areas.area(1), screen.side, {});
    n.base = settlement_base(n.sums, screen.side, n.direct);
    n.amount = final_amount(n.base, Money{}, Money{}, false);
    n.entry.pay.X_ZA_MENU = type;
    n.entry.pay.X_ZAHL_ART = std::string(cashbooks::payment_type_text(type));
    n.entry.pay.X_ZAHL_DAT = *text::Date::from_ymd(2026, 1, 15);
    n.entry.pay.X_EINNAHME = received;
    n.entry.pay.X_GUTSCHRIFT = credited;
    n.entry.pay.X_KRED_KNR = "4111111111111111";
    n.entry.cash_year = 2026;
    return n;
  }

  core::Station& st;
  SettlementScreen screen;
  core::VarList vars;
  std::optional<core::FilterScope> filter;
};

TEST(SettlementPayment, NewSettlementIsNumberedAndPosted) {
  SettlementStation s("");
  std::int64_t number = 0;
  {
    ScreenRun run(s.cs.st, "011", false);
    const NewSettlement n = run.settlement(200.70, 0, 1);
    EXPECT_EQ(n.amount, Money::cents(20070));
    const PostResult r = post_settlement(s.cs.st, n);
    ASSERT_EQ(r.status, PostStatus::Posted);
    number = r.number;
    EXPECT_EQ(r.number, 6) << "after settlement 5";
    EXPECT_TRUE(r.account_written);
    EXPECT_EQ(r.lines_stamped, 2) << "the two open lines of 011 the screen showed";
    EXPECT_EQ(r.invoices_noted, 2);
    s.cs.st.areas.close_all();
  }
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG", "EINNAHME", "ZAHL_ART", "KREDIT_KNR"}),
            (std::vector<std::string>{"5|011|23.80|0||", "6|011|200.70|200.70|BAR|************1111"}));
  EXPECT_EQ(s.rows("A0112026", {"ABR_A_NR", "BETRAG", "EINNAHME", "BEZ", "AGT_PROV", "ART", "CODE"}),
            (std::vector<std::string>{"6|200.70|200.70|+|8|AGT:011    AGT-ABR-NR:6|ABR"}));
  EXPECT_EQ(s.rows("BAR_2026", {"AGT_CODE", "ABR_A_NR", "BETRAG", "EINNAHME", "ART", "KREDIT_KNR"}),
            (std::vector<std::string>{"011|6|200.70|200.70|AGT:011    AGT-ABR-NR:6|************1111"}));
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     6");
  EXPECT_EQ(s.field_of("MEIER", "BEZ_KND"), "+");
  EXPECT_EQ(s.field_of("SCHULZ", "BEZ_KND"), "+");
  EXPECT_EQ(s.field_of("STORNIERT", "BEZ_KND"), "-") << "not shown, not settled";
  EXPECT_EQ(s.field_of("FREMD", "BEZ_KND"), "-");
  EXPECT_EQ(s.rows("RECH2026", {"BCH_NR", "BEMERKUNG", "ABR_A_NR"}),
            (std::vector<std::string>{"101|AGT-ABR-NR:6,|6", "102|AGT-ABR-NR:12,6,|6"}));
  EXPECT_EQ(number, 6);
}

TEST(SettlementPayment, WhatIsPostedDependsOnDirectCollectionAndType) {
  // A direct-collection line: commission 100.00 and VAT 19.00 make 119.00.
  struct Case {
    const char* what;
    bool direct;
    int type;
    double received, credited;
    std::vector<std::string> account, cash;  // ART, EINNAHME, AUSGABE, GUTSCHRIFT
  };
  const Case cases[] = {
      {"direct, transfer: no account row", true, 3, 0, 119, {}, {"AGT:013 DI-AGT-ABR-NR:6|0|0|119"}},
      {"direct, cash: account row, credit paid out", true, 1, 0, 119,
       {"AGT:013 DI-AGT-ABR-NR:6|0|0|119"}, {"AGT:013 DI-AGT-ABR-NR:6|0|119|119"}},
      {"plain, nothing received or credited: no cash row", false, 1, 0, 0,
       {"AGT:013    AGT-ABR-NR:6|0|0|0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettlementStation s("");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    s.line([&](db::WorkArea& a) {
      a.set_text("AGT_CODE", "013");
      a.set_text("NAME", "DIREKT");
      a.set_text("DI_AGT", c.direct ? "J" : " ");
      a.set_num("VK_PRS", 500);
      a.set_num("AGT_PROVX", 100);
      a.set_num("AGT_MWST", 19);
    });
    s.cs.st.areas.close_all();
    {
      ScreenRun run(s.cs.st, "013", c.direct);
      const NewSettlement n = run.settlement(c.received, c.credited, c.type);
      EXPECT_EQ(n.amount, Money::cents(c.direct ? 11900 : 50000));
      const PostResult r = post_settlement(s.cs.st, n);
      ASSERT_EQ(r.status, PostStatus::Posted);
      EXPECT_EQ(r.account_written, !c.account.empty());
      s.cs.st.areas.close_all();
    }
    EXPECT_EQ(s.rows("A0132026", {"ART", "EINNAHME", "AUSGABE", "GUTSCHRIFT"}), c.account);
    const char* cash = c.type == 1 ? "BAR_2026" : "S_U_2026";
    EXPECT_EQ(s.rows(cash, {"ART", "EINNAHME", "AUSGABE", "GUTSCHRIFT"}), c.cash);
    EXPECT_EQ(s.field_of("DIREKT", "BEZ_KND"), "+");
  }
}

TEST(SettlementPayment, NothingIsWrittenUnlessEveryLockIsHad) {
  SettlementStation s("");
  const auto abra_before = s.rows("ABRA2026", {"ABR_A_NR"});
  {
    // SCHULZ is being edited at another station.
    CoreStation other(s.cs, "");
    ASSERT_TRUE(other.st.areas.use_file(1, s.cs.st.data_dir() / "PL_2026.DBF", db::OpenMode::Shared));
    db::WorkArea& pl = other.st.areas.area(1);
    for (pl.go_top(); !pl.eof() && !std::string(pl.text("NAME")).starts_with("SCHULZ"); pl.skip()) {
    }
    ASSERT_TRUE(pl.lock_record(pl.recno()));
    ScreenRun run(s.cs.st, "011", false);
    EXPECT_EQ(post_settlement(s.cs.st, run.settlement(200.70, 0, 1)).status, PostStatus::LineLocked);
    s.cs.st.areas.close_all();
  }
  {
    // The cash book is locked by another station.
    CoreStation other(s.cs, "");
    {
      ScreenRun run(s.cs.st, "011", false);
      s.cs.st.areas.close_all();
    }
    ASSERT_TRUE(cashbooks::KASSE_OP(other.st, "BAR_", "2026", 21));
    db::FileLock lock(other.st.areas.area(21));
    ASSERT_TRUE(lock);
    ScreenRun run(s.cs.st, "011", false);
    EXPECT_EQ(post_settlement(s.cs.st, run.settlement(200.70, 0, 1)).status, PostStatus::BookLocked);
    s.cs.st.areas.close_all();
  }
  {
    // The lines changed after the totals the amount was worked from.
    ScreenRun run(s.cs.st, "011", false);
    NewSettlement n = run.settlement(200.70, 0, 1);
    n.base += Money::cents(100);
    EXPECT_EQ(post_settlement(s.cs.st, n).status, PostStatus::LinesChanged);
    s.cs.st.areas.close_all();
  }
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR"}), abra_before);
  EXPECT_TRUE(s.rows("A0112026", {"ART"}).empty());
  EXPECT_TRUE(s.rows("BAR_2026", {"ART"}).empty());
  EXPECT_EQ(s.field_of("MEIER", "BEZ_KND"), "-");
}

// A later payment of settlement 5 of 011 on 15.01.2026: `received` in cash.
LaterPayment cash_payment_of_5(double received) {
  LaterPayment p;
  p.party = "011";
  p.number = 5;
  p.entry.pay.X_ZA_MENU = 1;
  p.entry.pay.X_ZAHL_ART = "BAR";
  p.entry.pay.X_ZAHL_DAT = *text::Date::from_ymd(2026, 1, 15);
  p.entry.pay.X_EINNAHME = received;
  p.entry.cash_year = 2026;
  return p;
}

TEST(SettlementPayment, LaterPaymentAddsARowAndPostsIt) {
  SettlementStation s("");
  ASSERT_TRUE(core::open_tables(s.cs.st, {{"ABRA", 11}}));
  for (double received : {50.0, 0.0}) {
    const LaterPayment p = cash_payment_of_5(received);
    EXPECT_EQ(post_later_payment(s.cs.st, p), PostStatus::Posted);
  }
  s.cs.st.areas.close_all();
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG", "EINNAHME"}),
            (std::vector<std::string>{"5|011|23.80|0", "5|011|0|50", "5|011|0|0"}));
  EXPECT_EQ(s.rows("A0112026", {"ART", "BETRAG", "EINNAHME", "BEZ"}),
            (std::vector<std::string>{"AGT-ABR-NR:5|0|50|+", "AGT-ABR-NR:5|0|0|+"}));
  // Only the payment that received something reaches the cash book.
  EXPECT_EQ(s.rows("BAR_2026", {"ART", "EINNAHME"}), (std::vector<std::string>{"AGT:011   AGT-ABR-NR:5|50"}));
}

// Posts settlement 6 of 011 (credit and price difference stamped as the run
// stamps them), then the rows of settlement 5 in the books.
void settle_a01(SettlementStation& s) {
  ScreenRun run(s.cs.st, "011", false);
  ASSERT_EQ(post_settlement(s.cs.st, run.settlement(188.50, 0, 3)).status, PostStatus::Posted);
  run.filter->clear();
  db::WorkArea& pl = s.cs.st.areas.area(1);
  for (pl.go_top(); !pl.eof(); pl.skip()) {
    db::RecordLock lock(pl);
    if (pl.num("RCKERST1") == 12.5) pl.set_num("RCK_ANR1", 6);
    if (pl.num("PRS_DIF2") == 0.3) pl.set_num("PDF_ANR2", 6), pl.set_num("PDF_VNR2", 6);
  }
  s.cs.st.areas.close_all();
}

TEST(SettlementDeletion, TakesBackEverythingTheSettlementPosted) {
  SettlementStation s("");
  settle_a01(s);
  {
    // Settlement 5 paid later: rows of 5 in the books next to those of 6.
    ASSERT_TRUE(core::open_tables(s.cs.st, {{"ABRA", 11}}));
    const LaterPayment p = cash_payment_of_5(10);
    ASSERT_EQ(post_later_payment(s.cs.st, p), PostStatus::Posted);
    s.cs.st.areas.close_all();
  }
  ASSERT_EQ(delete_settlement(s.cs.st, Side::Agency, "011", 6), DeleteStep::Done);
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
  // 6 was the highest number: it stays as a deleted blank row, so the next
  // settlement is 7, not 6 again.
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}),
            (std::vector<std::string>{"5|011|23.80", "*6||0", "5|011|0"}));
  EXPECT_EQ(s.rows("A0112026", {"ART"}), (std::vector<std::string>{"AGT-ABR-NR:5"}));
  EXPECT_EQ(s.rows("S_U_2026", {"ART"}), (std::vector<std::string>{}));
  EXPECT_EQ(s.rows("BAR_2026", {"ART"}), (std::vector<std::string>{"AGT:011   AGT-ABR-NR:5"}));
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     0");
  EXPECT_EQ(s.field_of("MEIER", "BEZ_KND"), "-");
  EXPECT_EQ(s.field_of("MEIER", "RCK_ANR1"), "       0");
  EXPECT_EQ(s.field_of("SCHULZ", "PDF_ANR2"), "       0");
  EXPECT_EQ(s.field_of("SCHULZ", "PDF_VNR2"), "       6") << "the operator side keeps its slot";
  EXPECT_EQ(s.field_of("ALTLINIE", "ABR_A_NR"), "     5");
  EXPECT_EQ(s.field_of("ALTLINIE", "RCK_ANR1"), "       5");

  ScreenRun run(s.cs.st, "011", false);
  EXPECT_EQ(post_settlement(s.cs.st, run.settlement(0, 0, 3)).number, 7);
}

// Another station holding one of the books: the refusal names it, and
// nothing changes.
TEST(SettlementDeletion, ChangesNothingWhileAnotherStationHoldsABook) {
  SettlementStation s("");
  settle_a01(s);
  const auto abra = s.rows("ABRA2026", {"ABR_A_NR"});
  const auto book = s.rows("S_U_2026", {"ART"});
  ASSERT_EQ(book.size(), 1u);
  const struct {
    const char* prefix;
    DeleteStep step;
  } cases[] = {{"BAR_", DeleteStep::CashBook}, {"S_U_", DeleteStep::ChequeBook}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    CoreStation other(s.cs, "");
    ASSERT_TRUE(cashbooks::KASSE_OP(other.st, c.prefix, "2026", 22));
    s.cs.hs.type(" ");  // the open-error message
    EXPECT_EQ(delete_settlement(s.cs.st, Side::Agency, "011", 6), c.step);
    EXPECT_SCREEN_CONTAINS(s.screen(),
                           "Offene Datei, Zugriff zur Zeit nicht moeglich ! (" + std::string(c.prefix) + "2026.DBF)");
  }
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR"}), abra);
  EXPECT_EQ(s.rows("S_U_2026", {"ART"}), book);
  EXPECT_EQ(s.rows("A0112026", {"ART"}).size(), 1u);
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     6");
  EXPECT_EQ(s.field_of("MEIER", "RCK_ANR1"), "       6");
}

TEST(SettlementDeletion, ChangesNothingWhileAnotherStationEditsALine) {
  SettlementStation s("");
  settle_a01(s);
  const auto abra = s.rows("ABRA2026", {"ABR_A_NR"});
  const auto book = s.rows("S_U_2026", {"ART"});
  {
    // MEIER, settled by 6, is being edited at another station.
    CoreStation other(s.cs, "");
    ASSERT_TRUE(other.st.areas.use_file(1, s.cs.st.data_dir() / "PL_2026.DBF", db::OpenMode::Shared));
    db::WorkArea& pl = other.st.areas.area(1);
    for (pl.go_top(); !pl.eof() && !std::string(pl.text("NAME")).starts_with("MEIER"); pl.skip()) {
    }
    ASSERT_TRUE(pl.lock_record(pl.recno()));
    s.cs.hs.type(" ");  // the refusal
    EXPECT_EQ(delete_settlement(s.cs.st, Side::Agency, "011", 6), DeleteStep::Lines);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Passagierzeile in Bearbeitung ! Nichts gebucht !");
  }
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR"}), abra);
  EXPECT_EQ(s.rows("S_U_2026", {"ART"}), book);
  EXPECT_EQ(s.rows("A0112026", {"ART"}).size(), 1u);
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     6");
  EXPECT_EQ(s.field_of("SCHULZ", "PDF_ANR2"), "       6");
}

// The operator side: a direct-collection settlement paid in cash always
// writes the account row; its cash row takes the credit as received; the
// deletion resets the operator's slots and leaves the agency's alone.
// Operator 031's direct-collection line VERLINIE of 300.00 (commission 30,
// VAT 5.70) with a price difference of 2.00; `agency_slot` its number on
// the agency side.
void add_operator_line(SettlementStation& s, double agency_slot) {
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  s.line([&](db::WorkArea& a) {
    a.set_text("AGT_CODE", "011");
    a.set_text("VER_CODE", "031");
    a.set_text("NAME", "VERLINIE");
    a.set_text("DI_VER", "J");
    a.set_num("EK_PRS", 300);
    a.set_num("VER_PROVX", 30);
    a.set_num("VER_MWST", 5.70);
    a.set_num("PRS_DIF1", 2);
    a.set_num("PDF_ANR1", agency_slot);
  });
}

TEST(SettlementPayment, OperatorSideSettlementAndItsDeletion) {
  SettlementStation s("");
  add_operator_line(s, 9);
  s.cs.st.areas.close_all();
  {
    ScreenRun run(s.cs.st, "031", true, Side::Operator);
    const NewSettlement n = run.settlement(0, 35.70, 1);
    EXPECT_EQ(n.amount, Money::cents(3570));
    const PostResult r = post_settlement(s.cs.st, n);
    ASSERT_EQ(r.status, PostStatus::Posted);
    EXPECT_EQ(r.number, 1);
    EXPECT_TRUE(r.account_written);
    run.filter->clear();
    db::WorkArea& pl = s.cs.st.areas.area(1);
    for (pl.go_top(); !pl.eof(); pl.skip())
      if (pl.num("PRS_DIF1") == 2) {
        db::RecordLock lock(pl);
        pl.set_num("PDF_VNR1", 1);
      }
    s.cs.st.areas.close_all();
  }
  EXPECT_EQ(s.rows("ABRV2026", {"ABR_V_NR", "VER_CODE", "BETRAG", "GUTSCHRIFT", "DI_VER"}),
            (std::vector<std::string>{"1|031|35.70|35.70|J"}));
  EXPECT_EQ(s.rows("V0312026", {"ART", "BETRAG", "GUTSCHRIFT"}),
            (std::vector<std::string>{"VER:031 DI-VER-ABR-NR:1|35.70|35.70"}));
  EXPECT_EQ(s.rows("BAR_2026", {"ART", "EINNAHME", "GUTSCHRIFT", "VER_PROV", "VER_MWST"}),
            (std::vector<std::string>{"VER:031 DI-VER-ABR-NR:1|35.70|35.70|30|5.70"}));
  EXPECT_EQ(s.field_of("VERLINIE", "BEZ_VER"), "+");
  EXPECT_EQ(s.field_of("VERLINIE", "BEZ_KND"), "-");

  ASSERT_EQ(delete_settlement(s.cs.st, Side::Operator, "031", 1), DeleteStep::Done);
  EXPECT_TRUE(s.rows("V0312026", {"ART"}).empty());
  EXPECT_TRUE(s.rows("BAR_2026", {"ART"}).empty());
  EXPECT_EQ(s.field_of("VERLINIE", "BEZ_VER"), "-");
  EXPECT_EQ(s.field_of("VERLINIE", "ABR_V_NR"), "     0");
  EXPECT_EQ(s.field_of("VERLINIE", "PDF_VNR1"), "       0");
  EXPECT_EQ(s.field_of("VERLINIE", "PDF_ANR1"), "       9") << "the agency side's slot stays";
  EXPECT_EQ(s.rows("ABRV2026", {"ABR_V_NR"}), (std::vector<std::string>{"*1"}));
}

TEST(SettlementPayment, TwoStationsSettlingAtOnceGetTheirOwnNumbersAndLines) {
  SettlementStation s("");
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  for (int i = 0; i < 6; ++i)
    s.line([&](db::WorkArea& a) {
      a.set_text("AGT_CODE", i % 2 ? "022" : "021");
      a.set_text("NAME", "P" + std::to_string(i));
      a.set_num("VK_PRS", 10 + i);
    });
  for (int i = 0; i < 4; ++i)
    s.line([&](db::WorkArea& a) {
      a.set_text("AGT_CODE", "023");
      a.set_text("NAME", "Q" + std::to_string(i));
      a.set_num("VK_PRS", 20);
    });
  s.cs.st.areas.close_all();

  // Each station settles its own agency, then both settle 023: one of them
  // gets its lines, the other finds them taken and posts nothing.
  const bool ok = pelora::testing::run_in_processes(2, [&](int i) {
    CoreStation cs(s.cs, "");
    core::Globals& g = cs.st.g;
    g = s.cs.st.g;
    cs.st.apply_directories();
    auto settle = [&](std::string_view party) -> int {
      const pelora::testing::Patience patience;
      do {
        PostStatus status;
        {
          ScreenRun run(cs.st, party, false);
          status = post_settlement(cs.st, run.settlement(1, 0, 1)).status;
          cs.st.areas.close_all();
        }
        if (status == PostStatus::Posted) return 0;
        if (status == PostStatus::LinesChanged || status == PostStatus::LineLocked) return party == "023" ? 0 : 1;
      } while (patience.again());
      return 2;
    };
    if (settle(i == 0 ? "021" : "022") != 0) return 1;
    return settle("023");
  });
  ASSERT_TRUE(ok);

  const auto settlements = s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE"});
  std::set<std::string> numbers;
  std::map<std::string, std::string> party_of;  // number -> agency
  for (const std::string& r : settlements) {
    const std::string nr = r.substr(0, r.find('|'));
    EXPECT_TRUE(numbers.insert(nr).second) << "number " << nr << " given twice";
    party_of[nr] = r.substr(r.find('|') + 1);
  }
  EXPECT_EQ(settlements.size(), 4u) << "5, and one each for 021, 022, 023";
  // Every line is stamped once, with a settlement of its own agency.
  for (const std::string& line : s.rows("PL_2026", {"NAME", "AGT_CODE", "ABR_A_NR", "BEZ_KND"})) {
    const std::vector<std::string> f = [&] {
      std::vector<std::string> v;
      std::string rest = line;
      for (std::size_t p; (p = rest.find('|')) != std::string::npos; rest = rest.substr(p + 1))
        v.push_back(rest.substr(0, p));
      v.push_back(rest);
      return v;
    }();
    if (!(f[0].starts_with("P") || f[0].starts_with("Q"))) continue;
    EXPECT_EQ(f[3], "+") << line;
    EXPECT_EQ(party_of[f[2]], f[1]) << line;
  }
}

// F9 of the old-settlements list: the result list to the printer (a file
// here), without letterhead: title, heading, the row and the total.
TEST(SettlementScreensPayment, OldSettlementsResultListToThePrinter) {
  SettlementStation s(
      "{Down}{Down}{Enter}"    // "Alte Abrech. (Resultat)"
      "{Enter}{Enter}{Enter}"  // filter form left empty
      "{F9}D{Enter}N{Enter}"   // printer, no letterhead
      "{Esc}{Esc}");
  const std::filesystem::path printer = s.cs.hs.root.path() / "spool.txt";
  s.cs.st.g.P_DOSPRN = printer.string();
  s.cs.st.g.P_RB = "REISEN SONNE";
  s.cs.st.reports.add("ABRA_ALD", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
    result_list(st, job, req, Side::Agency);
  });
  ABR_MENU(s.cs.st, Side::Agency);
  std::ifstream in(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string out = bytes.str();
  for (const char* text : {"A B R E C H N U N G E N (Resultat)", "REISEN SONNE",
                           "ABR-NR.  AGT     ABR-BETRAG  ZAHL-DAT  ZAHL-ART      BEMERKUNG", "GESAMT:"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  EXPECT_NE(out.find("      5  011          23.80"), std::string::npos) << out;
  EXPECT_NE(out.find("GESAMT:        23.80"), std::string::npos) << out;
}

// The result list on paper: a page ends after row 57 with the subtotal,
// which the next page repeats under its "Seite:" head. The head stands on
// row 10 or 2, on the agency side lower with the letterhead and on the
// operator side lower without it.
TEST(SettlementScreensPayment, ResultListBreaksPagesWithTheSubtotalCarriedOver) {
  struct Case {
    Side side;
    const char* KD;
    int head_row;
  } cases[] = {{Side::Agency, "J", 10}, {Side::Agency, "N", 2}, {Side::Operator, "J", 2}, {Side::Operator, "N", 10}};
  SettlementStation s("");
  core::Station& st = s.cs.st;
  ASSERT_TRUE(core::open_tables(st, {{"ABRA", 11}, {"ABRV", 12}}));
  for (int area : {11, 12}) {
    db::WorkArea& a = st.areas.area(area);
    for (int i = 1; i <= 60; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.set_num(area == 11 ? "ABR_A_NR" : "ABR_V_NR", i);
      a.set_text(area == 11 ? "AGT_CODE" : "VER_CODE", "011");
      a.set_num("BETRAG", 10);
      a.commit();
      a.unlock();
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side == Side::Agency ? "agency " : "operator ") + c.KD);
    core::OutputRequest req{.AD = "D", .KD = c.KD};
    print::PrintJob job(print::Destination::Printer);
    result_list(st, job, req, c.side);
    const std::string& out = job.text();
    const std::size_t ff = out.find('\f'), head = out.find("Seite:2");
    ASSERT_NE(ff, std::string::npos) << out;
    ASSERT_NE(head, std::string::npos) << out;
    EXPECT_EQ(out.find("Seite:"), head) << "the first page has no number";
    const std::string above = out.substr(ff + 1, head - ff - 1);
    EXPECT_EQ(above.find_first_not_of("\r\n "), std::string::npos) << above;
    int rows = 0;
    for (std::size_t p = 0; (p = above.find("\r\n", p)) != std::string::npos; p += 2) ++rows;
    EXPECT_EQ(rows, c.head_row);
    // The subtotal at the foot of page 1 is the one carried over.
    const std::size_t foot = out.rfind("ZWISCHENSUMME", ff), carry = out.find("ZWISCHENSUMME", head);
    ASSERT_NE(foot, std::string::npos);
    ASSERT_NE(carry, std::string::npos);
    const auto line_at = [&out](std::size_t p) { return out.substr(p, out.find_first_of("\r\f", p) - p); };
    EXPECT_EQ(line_at(foot), line_at(carry));
    EXPECT_NE(out.find("GESAMT:", carry), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace pelora::settlements

namespace pelora::settlements {
namespace {

using testing::SettlementStation;

// Through the screens: Alt+F7 on agency 011 with the amount box's "J" to
// both questions (200.70 + 0.30 - 12.50 = 188.50), paid in cash.
TEST(SettlementScreensPayment, NewSettlementPaidThroughTheScreen) {
  SettlementStation s(
      "{Enter}011{PgDn}  "                  // form and the two collector boxes
      "{Alt+F7} J{Enter}J{Enter} "          // totals box, amount box, its key
      "{Enter} "                            // "jetzt bezahlen": J; the calculator box
      "J{Enter}{Enter}"                     // "bezahlt": J; payment type Bar
      "{Enter}188.50{Enter}{Enter}{Enter}"  // date, receipt, credit, remark
      "{Enter}{Enter}{Enter}");             // receipt number, note; "Kasse :"
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Agentur-Abrechnungsnummer: 6");
  s.cs.st.areas.close_all();
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG", "EINNAHME"}),
            (std::vector<std::string>{"5|23.80|0", "6|188.50|188.50"}));
  EXPECT_EQ(s.rows("BAR_2026", {"ART", "EINNAHME"}),
            (std::vector<std::string>{"AGT:011    AGT-ABR-NR:6|188.50"}));
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     6");
  EXPECT_EQ(s.field_of("MEIER", "RCK_ANR1"), "       6") << "the credit taken is stamped";
  EXPECT_EQ(s.field_of("SCHULZ", "PDF_ANR2"), "       6");
}

// Esc at "Abrechnung jetzt bezahlen (J/N) ?" answers no: the run ends there,
// back in the browse, and nothing is paid.
TEST(SettlementScreensPayment, EscAtTheNowQuestionEndsTheRunUnpaid) {
  SettlementStation s(
      "{Enter}011{PgDn}  "          // form and the two collector boxes
      "{Alt+F7} J{Enter}J{Enter} "  // totals box, amount box, its key
      "{Esc}"                       // "jetzt bezahlen"
      "{F12}{Esc}");                // the browse again; left
  std::optional<pelora::testing::ScreenText> back;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { back.emplace(s.cs.hs.screen()); });
  EXPECT_NO_THROW(ABR_MENU(s.cs.st, Side::Agency));
  ASSERT_TRUE(back);
  EXPECT_SCREEN_CONTAINS(*back, "[Alt+F7]:Zahlung");
  EXPECT_SCREEN_LACKS(*back, "bezahlt (J/N)");
  EXPECT_SCREEN_LACKS(*back, "AGT-PROV.:");
  s.cs.st.areas.close_all();
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR"}), (std::vector<std::string>{"5"}));
  EXPECT_EQ(std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()), 0);
  EXPECT_EQ(std::atoi(s.field_of("MEIER", "RCK_ANR1").c_str()), 0);
}

// Agency 013's two lines: GUTHABEN (300.00, a credit of 25.00) and OHNE
// (332.40).
void add_lines_of_013(SettlementStation& s) {
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  for (const auto& [name, price, credit] : {std::tuple{"GUTHABEN", 300.00, 25.00}, std::tuple{"OHNE", 332.40, 0.0}})
    s.line([&](db::WorkArea& a) {
      a.set_text("AGT_CODE", "013");
      a.set_text("NAME", name);
      a.set_num("VK_PRS", price);
      a.set_num("RCKERST1", credit);
    });
  s.cs.st.areas.close_all();
}

// Agency 013 settled through the screen with the credit deducted, 607.40
// paid in cash.
constexpr std::string_view kSettle013 =
    "{Enter}013{PgDn}  "                  // form, the two collector boxes
    "{Alt+F7} J{Enter}J{Enter} "          // totals box, amount box taking the credit, its key
    "{Enter} J{Enter}{Enter}"             // "jetzt bezahlen", calculator box, "bezahlt", Bar
    "{Enter}607.40{Enter}{Enter}{Enter}"  // date, receipt, credit, remark
    "{Enter}{Enter}{Enter}";              // receipt number, note, "Kasse :"

// Agency 013: two lines of 300.00 and 332.40, the first with an open
// credit of 25.00. The "GUTHABEN beruecksichtigen" answer of the run that
// is paid decides alone: the credit is deducted (607.40) and stamped with
// the settlement, or neither (632.40) and it stays open; an earlier run on
// the same screen that was declined and not paid changes nothing.
TEST(SettlementScreensPayment, CreditIsStampedExactlyWhenThePaidRunDeductsIt) {
  constexpr std::string_view kForm = "{Enter}013{PgDn}  ";  // form, the two collector boxes
  // Totals box, amount box with "N" to the credits and its key, not paid.
  constexpr std::string_view kDeclinedUnpaid = "{Alt+F7} J{Enter}N{Enter} N{Enter}";
  auto paid_run = [](std::string_view credits, std::string_view receipt) {
    return "{Alt+F7} J{Enter}" + std::string(credits) + "{Enter} "  // totals box, amount box, its key
           "{Enter} J{Enter}{Enter}"                                 // "jetzt bezahlen", calculator box, "bezahlt", Bar
           "{Enter}" + std::string(receipt) + "{Enter}{Enter}{Enter}"  // date, receipt, credit, remark
           "{Enter}{Enter}{Enter}";                                 // receipt number, note, "Kasse :"
  };
  struct Case {
    const char* what;
    std::string script;
    const char* amount;
    int slot;  // the agency settlement number of the credit slot
  } cases[] = {
      {"declined, not paid, then taken and paid", std::string(kForm) + std::string(kDeclinedUnpaid) + paid_run("J", "607.40"),
       "607.40", 6},
      {"declined and paid", std::string(kForm) + paid_run("N", "632.40"), "632.40", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SettlementStation s(k.script);
    add_lines_of_013(s);
    EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Agentur-Abrechnungsnummer: 6");
    s.cs.st.areas.close_all();
    EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG"}), (std::vector<std::string>{"5|23.80", std::string("6|") + k.amount}));
    EXPECT_EQ(s.rows("A0132026", {"BETRAG"}), (std::vector<std::string>{k.amount}));
    EXPECT_EQ(s.field_of("GUTHABEN", "ABR_A_NR"), "     6");
    EXPECT_EQ(std::atoi(s.field_of("GUTHABEN", "RCK_ANR1").c_str()), k.slot);
  }
}

// The old-settlements list: F6 pays settlement 5 later; in a new list Del
// deletes it with everything it posted.
TEST(SettlementScreensPayment, OldSettlementPaidLaterThenDeleted) {
  SettlementStation s(
      "{Down}{Down}{Enter}"         // "Alte Abrech. (Resultat)"
      "{Enter}{Enter}{Enter}"       // filter form left empty
      "{F6}chef2024J{Enter}{Enter}"  // supervisor code, "bearbeitet": J, type Bar
      "{Enter}10{Enter}{Enter}"     // date, new receipt, remark
      "{Enter}{Enter}{Enter}"       // receipt number, note, "Kasse :"
      "{Esc}");
  const std::vector<int> code{'c', 'h', 'e', 'f', '2', '0', '2', '4'};
  s.cs.st.g.P_SVC = core::legacy_form(code);
  ABR_MENU(s.cs.st, Side::Agency);
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG", "EINNAHME"}),
            (std::vector<std::string>{"5|23.80|0", "5|0|10"}));
  EXPECT_EQ(s.rows("A0112026", {"ART", "EINNAHME"}), (std::vector<std::string>{"AGT-ABR-NR:5|10"}));
  EXPECT_EQ(s.rows("BAR_2026", {"ART", "EINNAHME"}), (std::vector<std::string>{"AGT:011   AGT-ABR-NR:5|10"}));

  // A new list: Del asks the code again, then deletes.
  s.cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Del}chef2024J{Enter} ");
  ABR_MENU(s.cs.st, Side::Agency);
  EXPECT_FALSE(s.cs.st.areas.area(11).used());
  // Settlement 5 is gone but its number stays taken.
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE"}), (std::vector<std::string>{"*5|"}));
  EXPECT_TRUE(s.rows("A0112026", {"ART"}).empty());
  EXPECT_TRUE(s.rows("BAR_2026", {"ART"}).empty());
  EXPECT_EQ(s.field_of("ALTLINIE", "ABR_A_NR"), "     0");
  EXPECT_EQ(s.field_of("ALTLINIE", "BEZ_KND"), "-");
  EXPECT_EQ(s.field_of("ALTLINIE", "RCK_ANR1"), "       0");
}

// ---- Killed at every write ------------------------------------------------------------

// Another workstation on the fixture's tree, logged in as the fixture's user.
std::unique_ptr<CoreStation> station_beside(SettlementStation& s, std::string_view script) {
  auto cs = std::make_unique<CoreStation>(s.cs, script);
  cs->st.g = s.cs.st.g;
  cs->st.apply_directories();
  return cs;
}

// The rows not marked deleted.
std::vector<std::string> live_rows(std::vector<std::string> rows) {
  std::erase_if(rows, [](const std::string& r) { return r.starts_with("*"); });
  return rows;
}

// Runs `posting` at a station killed at each of its writes in turn, on a
// fresh fixture each time (`prepare` adds to it); after the next login the
// tables hold what `whole` or what `none` says, each at least once.
void kill_each_write(const std::function<void(SettlementStation&)>& prepare,
                     const std::function<void(CoreStation&)>& posting,
                     const std::function<bool(SettlementStation&)>& posted,
                     const std::function<void(SettlementStation&, bool whole)>& check, const char* what) {
  std::unique_ptr<SettlementStation> s;
  int whole = 0, none = 0;
  const int points = pelora::testing::kill_at_each_point(
      [&](int) {
        s = std::make_unique<SettlementStation>("");
        prepare(*s);
        s->cs.st.areas.close_all();
      },
      [&](pelora::testing::KillSwitch& kill) {
        auto cs = station_beside(*s, "");
        kill.arm(cs->st.areas);
        try {
          posting(*cs);
        } catch (const console::ScriptExhausted&) {
        }
        return 0;
      },
      [&](int, bool killed) {
        core::finish_stopped_postings(s->cs.st);
        s->cs.st.areas.close_all();
        const bool is_whole = posted(*s);
        ++(is_whole ? whole : none);
        EXPECT_TRUE(killed || is_whole);
        check(*s, is_whole);
      });
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0) << "a kill before the journal is written leaves nothing";
  std::printf("%s: %d kill points, %d left nothing, %d the whole posting\n", what, points, none, whole);
}

// Agency 013, two lines of 300.00 and 332.40, the first with a credit of
// 25.00: paid through the screen with the credit deducted, 607.40 in cash.
TEST(SettlementKills, AgencySettlementPaidThroughTheScreen) {
  kill_each_write(
      [](SettlementStation& s) { add_lines_of_013(s); },
      [&](CoreStation& cs) {
        cs.hs.type(kSettle013);
        ABR_MENU(cs.st, Side::Agency);
      },
      [](SettlementStation& s) { return s.rows("ABRA2026", {"ABR_A_NR"}).size() == 2; },
      [](SettlementStation& s, bool whole) {
        using Rows = std::vector<std::string>;
        if (whole) {
          EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG", "EINNAHME"}), (Rows{"5|23.80|0", "6|607.40|607.40"}));
          EXPECT_EQ(s.rows("A0132026", {"BETRAG", "ART"}), (Rows{"607.40|AGT:013    AGT-ABR-NR:6"}));
          EXPECT_EQ(s.rows("BAR_2026", {"EINNAHME", "ART"}), (Rows{"607.40|AGT:013    AGT-ABR-NR:6"}));
        } else {
          EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR"}), Rows{"5"});
          EXPECT_EQ(s.rows("A0132026", {"BETRAG"}), Rows{});
          EXPECT_EQ(s.rows("BAR_2026", {"EINNAHME"}), Rows{});
        }
        const std::string n = whole ? "6" : "0";
        EXPECT_EQ(std::atoi(s.field_of("GUTHABEN", "ABR_A_NR").c_str()), std::atoi(n.c_str()));
        EXPECT_EQ(std::atoi(s.field_of("GUTHABEN", "RCK_ANR1").c_str()), std::atoi(n.c_str())) << "the credit";
        EXPECT_EQ(s.field_of("GUTHABEN", "BEZ_KND"), whole ? "+" : "-");
        EXPECT_EQ(std::atoi(s.field_of("OHNE", "ABR_A_NR").c_str()), std::atoi(n.c_str()));
      },
      "agency settlement payment");
}

// Operator 031: a direct-collection line of 300.00 with a price difference
// of 2.00 collected, settled by 35.70 credited in cash.
TEST(SettlementKills, OperatorSettlementPayment) {
  kill_each_write(
      [](SettlementStation& s) { add_operator_line(s, 0); },
      [](CoreStation& cs) {
        ScreenRun run(cs.st, "031", true, Side::Operator);
        NewSettlement n = run.settlement(0, 35.70, 1);
        Collection diffs;
        diffs.side = Side::Operator;
        diffs.kind = SlotKind::PriceDifference;
        run.filter->clear();
        db::WorkArea& pl = cs.st.areas.area(1);
        for (pl.go_top(); !pl.eof(); pl.skip())
          if (pl.num("PRS_DIF1") == 2) diffs.slots.push_back({pl.recno(), 0, Money::cents(200)});
        run.filter->set(new_settlement_filter(Side::Operator, run.screen.x, selection_settings(cs.st)));
        n.diffs = &diffs;
        post_settlement(cs.st, n);
      },
      [](SettlementStation& s) { return !s.rows("ABRV2026", {"ABR_V_NR"}).empty(); },
      [](SettlementStation& s, bool whole) {
        using Rows = std::vector<std::string>;
        EXPECT_EQ(s.rows("ABRV2026", {"ABR_V_NR", "BETRAG"}), whole ? Rows{"1|35.70"} : Rows{});
        EXPECT_EQ(s.rows("V0312026", {"BETRAG"}), whole ? Rows{"35.70"} : Rows{});
        EXPECT_EQ(s.rows("BAR_2026", {"EINNAHME"}), whole ? Rows{"35.70"} : Rows{});
        EXPECT_EQ(s.field_of("VERLINIE", "BEZ_VER"), whole ? "+" : "-");
        EXPECT_EQ(std::atoi(s.field_of("VERLINIE", "ABR_V_NR").c_str()), whole ? 1 : 0);
        EXPECT_EQ(std::atoi(s.field_of("VERLINIE", "PDF_VNR1").c_str()), whole ? 1 : 0) << "the price difference";
      },
      "operator settlement payment");
}

// Settlement 5 of 011 paid later: 200.00 in cash.
TEST(SettlementKills, LaterPayment) {
  kill_each_write(
      [](SettlementStation&) {},
      [](CoreStation& cs) {
        ASSERT_TRUE(core::open_tables(cs.st, {{"ABRA", 11}}));
        const LaterPayment p = cash_payment_of_5(200);
        post_later_payment(cs.st, p);
      },
      [](SettlementStation& s) { return s.rows("ABRA2026", {"ABR_A_NR"}).size() == 2; },
      [](SettlementStation& s, bool whole) {
        using Rows = std::vector<std::string>;
        EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG", "EINNAHME"}),
                  whole ? (Rows{"5|23.80|0", "5|0|200"}) : Rows{"5|23.80|0"});
        EXPECT_EQ(s.rows("A0112026", {"ART", "EINNAHME"}), whole ? Rows{"AGT-ABR-NR:5|200"} : Rows{});
        EXPECT_EQ(s.rows("BAR_2026", {"ART", "EINNAHME"}), whole ? Rows{"AGT:011   AGT-ABR-NR:5|200"} : Rows{});
      },
      "later payment");
}

// Settlement 6 of 011 (188.50 by cheque, a credit and a price difference
// stamped) deleted.
TEST(SettlementKills, SettlementDeletion) {
  kill_each_write(
      [](SettlementStation& s) { settle_a01(s); },
      [](CoreStation& cs) { delete_settlement(cs.st, Side::Agency, "011", 6); },
      // A station killed in the pack that follows leaves a blank seed row
      // of number 6 (no party, no amount), which keeps the number taken.
      [](SettlementStation& s) {
        const std::vector<std::string> rows = live_rows(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE"}));
        return std::find(rows.begin(), rows.end(), "6|011") == rows.end();
      },
      [](SettlementStation& s, bool whole) {
        using Rows = std::vector<std::string>;
        EXPECT_EQ(live_rows(s.rows("A0112026", {"ART"})), whole ? Rows{} : Rows{"AGT:011    AGT-ABR-NR:6"});
        EXPECT_EQ(live_rows(s.rows("S_U_2026", {"ART"})), whole ? Rows{} : Rows{"AGT:011    AGT-ABR-NR:6"});
        EXPECT_EQ(std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()), whole ? 0 : 6);
        EXPECT_EQ(s.field_of("MEIER", "BEZ_KND"), whole ? "-" : "+");
        EXPECT_EQ(std::atoi(s.field_of("MEIER", "RCK_ANR1").c_str()), whole ? 0 : 6);
        EXPECT_EQ(std::atoi(s.field_of("SCHULZ", "PDF_ANR2").c_str()), whole ? 0 : 6);
        EXPECT_EQ(std::atoi(s.field_of("ALTLINIE", "ABR_A_NR").c_str()), 5);
      },
      "settlement deletion");
}

// Station A settles agency 021's package lines (100.00 and 200.00; 1.00
// received in cash) and is stopped at each of its writes in turn, holding
// what it holds; meanwhile station B settles the same agency's flight
// lines (30.00 and 40.00) and waits for A's locks; then A is killed. B
// finishes A's posting before it draws its number. After the next login:
// A's settlement (none when A was stopped before its journal was written)
// and B's under numbers of their own, each line settled once and by the
// settlement of its kind, and one row of each settlement in the agency's
// account and in the cash book.
TEST(SettlementKills, TwoStationsSettlingOneAgencyWhileOneIsStopped) {
  using Rows = std::vector<std::string>;
  std::unique_ptr<SettlementStation> s;
  int both = 0, only_b = 0, waited = 0;
  // A station beside the office settling agency 021's lines of `kind`.
  auto settle = [&](core::Station& st, std::string_view kind) {
    ScreenRun run(st, "021", false, Side::Agency, kind);
    const PostStatus status = post_settlement(st, run.settlement(1, 0, 1)).status;
    st.areas.close_all();
    return status;
  };
  const int points = pelora::testing::stop_at_each_point(
      [&](int) {
        s = std::make_unique<SettlementStation>("");
        ASSERT_NE(core::open_table(s->cs.st, {"PL_"}), nullptr);
        for (const auto& [name, kind, price] : {std::tuple{"PAUSCH1", "P", 100.0}, std::tuple{"FLUG1", "C", 30.0},
                                                std::tuple{"PAUSCH2", "P", 200.0}, std::tuple{"FLUG2", "C", 40.0}})
          s->line([&](db::WorkArea& a) {
            a.set_text("AGT_CODE", "021");
            a.set_text("NAME", name);
            a.set_text("BCH_ART", kind);
            a.set_num("VK_PRS", price);
          });
        s->cs.st.areas.close_all();
      },
      [&](pelora::testing::KillSwitch& kill) {
        auto cs = station_beside(*s, "");
        ScreenRun run(cs->st, "021", false, Side::Agency, "P");
        kill.arm(cs->st.areas);
        return post_settlement(cs->st, run.settlement(1, 0, 1)).status == PostStatus::Posted ? 0 : 3;
      },
      [&](int, const std::function<void()>& kill) {
        waited += pelora::testing::another_station_waits(
            [&]() -> pelora::testing::Try {
              std::shared_ptr<CoreStation> b = station_beside(*s, "");
              return [b, &settle](std::string& why) {
                const PostStatus status = settle(b->st, "C");
                if (status == PostStatus::Posted) return pelora::testing::Attempt::Done;
                if (status != PostStatus::LinesChanged && status != PostStatus::BookNotOpened)
                  return pelora::testing::Attempt::Refused;
                why = "status " + std::to_string(static_cast<int>(status));
                return pelora::testing::Attempt::Failed;
              };
            },
            kill);
      },
      [&](int, bool killed) {
        core::finish_stopped_postings(s->cs.st);
        s->cs.st.areas.close_all();
        // Agency 021's settlements: number -> amount; no number twice.
        std::map<std::string, std::string> amount_of;
        std::set<std::string> numbers;
        for (const std::string& r : s->rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG", "EINNAHME"})) {
          const std::string nr = r.substr(0, r.find('|'));
          EXPECT_TRUE(numbers.insert(nr).second) << "number " << nr << " given twice";
          if (r.find("|021|") == std::string::npos) continue;
          EXPECT_TRUE(r.ends_with("|1")) << r;
          amount_of[nr] = r.substr(r.find("|021|") + 5, r.rfind('|') - r.find("|021|") - 5);
        }
        std::map<std::string, std::string> number_of;  // amount -> number
        for (const auto& [nr, amount] : amount_of)
          EXPECT_TRUE(number_of.emplace(amount, nr).second) << "the lines of " << amount << " settled twice";
        const bool a_made = number_of.count("300") > 0;
        EXPECT_EQ(number_of.count("70"), killed ? 1u : 0u);
        EXPECT_EQ(number_of.size(), amount_of.size()) << "no other settlement of 021";
        // Each line settled once, by the settlement of its kind.
        for (const std::string& line : s->rows("PL_2026", {"NAME", "AGT_CODE", "ABR_A_NR", "BEZ_KND"})) {
          if (line.find("|021|") == std::string::npos) continue;
          const auto by = number_of.find(line.starts_with("PAUSCH") ? "300" : "70");
          const std::string want = by == number_of.end() ? "0|-" : by->second + "|+";
          EXPECT_TRUE(line.ends_with("|021|" + want)) << line;
        }
        Rows account, cash;
        for (const auto& [amount, nr] : number_of) {
          account.push_back("AGT:021    AGT-ABR-NR:" + nr + "|" + amount);
          cash.push_back("AGT:021    AGT-ABR-NR:" + nr + "|1");
        }
        Rows in_account = s->rows("A0212026", {"ART", "BETRAG"}), in_cash = s->rows("BAR_2026", {"ART", "EINNAHME"});
        for (Rows* r : {&account, &cash, &in_account, &in_cash}) std::sort(r->begin(), r->end());
        EXPECT_EQ(in_account, account);
        EXPECT_EQ(in_cash, cash);
        if (killed) ++(a_made ? both : only_b);
      });
  EXPECT_GT(both, 0);
  EXPECT_GT(only_b, 0) << "a stop before A's journal is written leaves A's settlement unmade";
  std::printf("settlement payment stopped while another waits: %d points (the other refused before the kill at %d), "
              "%d both settlements, %d only the other's\n",
              points, waited, both, only_b);
}

// The old-settlements list opened and left at once through the side
// sub-menu, as a user next opens it; returns the list as it showed.
pelora::testing::ScreenText open_old_list(CoreStation& cs) {
  std::optional<pelora::testing::ScreenText> shown;
  cs.hs.console.bind_hot_key(console::key::kF12, [&] { shown.emplace(cs.hs.screen()); });
  cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}{F12}{Esc}");
  EXPECT_NO_THROW(ABR_MENU(cs.st, Side::Agency));
  cs.hs.console.unbind_hot_key(console::key::kF12);
  cs.st.areas.close_all();
  EXPECT_TRUE(shown);
  return shown ? *shown : pelora::testing::ScreenText(cs.hs.screen());
}

// A station beside the office that settles agency 013 through the screen,
// as the main menu runs it (within the error boundary); every screen it
// waits on once its keys are used up is kept and answered with Esc.
struct Settler013 {
  explicit Settler013(SettlementStation& s) : cs(station_beside(s, "")), seen(cs->hs) {}
  void settle() {
    seen.clear();
    cs->hs.type(kSettle013);
    try {
      core::guarded(cs->st, "ABR", [&] { ABR_MENU(cs->st, Side::Agency); });
    } catch (const console::ScriptExhausted&) {
    }
    cs->st.areas.close_all();
  }
  std::unique_ptr<CoreStation> cs;
  pelora::testing::ScreensWaitedOn seen;
};

// The parts of agency 013's settlement 6 in the tables: its row, its row
// in the agency's account, its row in the cash book, GUTHABEN settled (its
// credit with it), OHNE settled ("-" for each part missing).
std::string parts_of_settlement_6(SettlementStation& s) {
  std::string parts;
  const std::vector<std::string> rows = live_rows(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE"}));
  parts += std::find(rows.begin(), rows.end(), "6|013") != rows.end() ? 'S' : '-';
  parts += s.rows("A0132026", {"ART"}).empty() ? '-' : 'A';
  parts += s.rows("BAR_2026", {"ART"}).empty() ? '-' : 'C';
  parts += std::atoi(s.field_of("GUTHABEN", "ABR_A_NR").c_str()) == 6 ? 'G' : '-';
  parts += std::atoi(s.field_of("OHNE", "ABR_A_NR").c_str()) == 6 ? 'O' : '-';
  return parts;
}

// Agency 013's settlement paid through the screen at a station whose n-th
// write into the data folder is refused, the disk staying full, for every
// write of the payment and of the run around it. The station runs on.
// While the disk is full, a second station settling agency 013 is refused
// and changes nothing (told that the lines are still being booked, or that
// its own write is refused); with room again, its next open finishes what
// the first left and it finds nothing of 013 left to settle. The
// settlement is whole exactly once: its row, one row in the account and in
// the cash book, both lines and the credit stamped (when nothing of it was
// stored, the second station settles it, once).
TEST(SettlementRefusedWrites, AgencySettlementCutAnywhereIsFinishedOnceAndNeverSettledTwice) {
  using Rows = std::vector<std::string>;
  std::unique_ptr<SettlementStation> s;
  std::unique_ptr<Settler013> first, second;
  std::map<std::string, int> seen;  // the settlement's parts while the disk was full
  int still_being_booked = 0;
  const int writes = pelora::testing::refuse_at_each_write(
      [&](int) {
        s = std::make_unique<SettlementStation>("");
        add_lines_of_013(*s);
        first = std::make_unique<Settler013>(*s);
        second = std::make_unique<Settler013>(*s);
        return s->cs.st.data_dir();
      },
      [&] { first->settle(); },
      [&](int, pelora::testing::RefusedWrites& disk) {
        const std::string parts = parts_of_settlement_6(*s);
        ++seen[parts];
        const bool cut_inside = parts != "-----" && parts != "SACGO";
        EXPECT_FALSE(first->seen.contains("Datenfehler")) << first->seen.dump();
        if (cut_inside) {
          EXPECT_TRUE(first->seen.contains("Gespeichert; wird fertig geschrieben, sobald die Datei zugaenglich ist !"))
              << parts << "\n" << first->seen.dump();
        }
        if (parts == "-----") {
          EXPECT_TRUE(first->seen.contains(" nicht zugaenglich (Datentraeger voll) !")) << first->seen.dump();
          EXPECT_FALSE(first->seen.contains("Agentur-Abrechnungsnummer")) << first->seen.dump();
        }

        // The disk still full.
        auto state = [&] {
          return std::to_string(s->rows("ABRA2026", {"ABR_A_NR", "BETRAG"}).size()) + "|" +
                 parts_of_settlement_6(*s) + "|" + std::to_string(s->rows("A0132026", {"ART"}).size()) + "|" +
                 std::to_string(s->rows("BAR_2026", {"ART"}).size());
        };
        const std::string before = state();
        second->settle();
        EXPECT_EQ(state(), before) << "the second station changed nothing";
        EXPECT_FALSE(second->seen.contains("Datenfehler")) << second->seen.dump();
        EXPECT_FALSE(second->seen.contains("Agentur-Abrechnungsnummer")) << second->seen.dump();
        const bool pending = second->seen.contains("Wird noch gebucht, Zugriff zur Zeit nicht moeglich !");
        still_being_booked += pending;
        if (cut_inside && parts[4] == '-') {
          EXPECT_TRUE(pending) << parts << "\n" << second->seen.dump();
        }

        // Room again: the second station's next open finishes the posting.
        disk.give_room();
        second->settle();
        EXPECT_FALSE(second->seen.contains("Datenfehler")) << second->seen.dump();
        EXPECT_EQ(second->seen.contains("Agentur-Abrechnungsnummer: 6"), parts == "-----") << parts << "\n"
                                                                                         << second->seen.dump();
        EXPECT_EQ(live_rows(s->rows("ABRA2026", {"ABR_A_NR", "BETRAG", "EINNAHME"})),
                  (Rows{"5|23.80|0", "6|607.40|607.40"}));
        EXPECT_EQ(s->rows("A0132026", {"BETRAG", "ART"}), (Rows{"607.40|AGT:013    AGT-ABR-NR:6"}));
        EXPECT_EQ(s->rows("BAR_2026", {"EINNAHME", "ART"}), (Rows{"607.40|AGT:013    AGT-ABR-NR:6"}));
        EXPECT_EQ(parts_of_settlement_6(*s), "SACGO");
        EXPECT_EQ(std::atoi(s->field_of("GUTHABEN", "RCK_ANR1").c_str()), 6) << "the credit";
        EXPECT_EQ(s->field_of("GUTHABEN", "BEZ_KND"), "+");
      });
  EXPECT_GT(seen["-----"], 0);
  EXPECT_GT(seen["SACGO"], 0);
  EXPECT_GT(still_being_booked, 0);
  std::printf("agency settlement payment: %d writes refused in turn; its parts while the disk was full:%s\n", writes,
              pelora::testing::tally_text(seen).c_str());
}

// Settlement 6 of 011 (188.50 received in cash) deleted through the list
// with the first write into the cash book refused, the disk staying full
// while the clerk reads the screen. The deletion's journal is written: the
// screen names the file and says that the deletion will be finished as
// soon as the file can be written, never that nothing changed. With room
// again, the next open of the list finishes it whole and packs.
TEST(SettlementDeletion, RefusedAtTheCashBookItIsSaidToBeFinishedAndIsFinishedWhole) {
  using Rows = std::vector<std::string>;
  SettlementStation s("");
  {
    ScreenRun run(s.cs.st, "011", false);
    ASSERT_EQ(post_settlement(s.cs.st, run.settlement(188.50, 0, 1)).status, PostStatus::Posted);
    s.cs.st.areas.close_all();
  }
  ASSERT_EQ(s.rows("BAR_2026", {"ART"}), Rows{"AGT:011    AGT-ABR-NR:6"});
  s.cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
  // Del on 6 (the second row), the supervisor code, "J".
  auto cs = station_beside(s, "{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Down}{Del}chef2024J{Enter}");
  const pelora::testing::ScreensWaitedOn seen(cs->hs);
  {
    pelora::testing::RefusedWrites disk(s.cs.st.data_dir(), 1, "BAR_2026.DBF");
    try {
      core::guarded(cs->st, "ABR", [&] { ABR_MENU(cs->st, Side::Agency); });
    } catch (const console::ScriptExhausted&) {
    }
    cs->st.areas.close_all();
    EXPECT_TRUE(disk.refused());
  }
  EXPECT_TRUE(seen.contains("Datei BAR_2026.DBF nicht zugaenglich (Datentraeger voll) !")) << seen.dump();
  EXPECT_TRUE(seen.contains("Gespeichert; wird fertig geschrieben, sobald die Datei zugaenglich ist !")) << seen.dump();
  for (const char* wrong : {"Nichts gespeichert", "nicht geloescht", "Nichts gebucht", "abgebrochen", "Datenfehler"})
    EXPECT_FALSE(seen.contains(wrong)) << wrong << "\n" << seen.dump();

  auto next = station_beside(s, "");
  open_old_list(*next);
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), (Rows{"5|011|23.80", "*6||0"}));
  EXPECT_EQ(s.rows("A0112026", {"ART"}), Rows{});
  EXPECT_EQ(s.rows("BAR_2026", {"ART"}), Rows{});
  EXPECT_EQ(std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()), 0);
  EXPECT_EQ(s.field_of("MEIER", "BEZ_KND"), "-");
}

// The same deletion with each of its writes refused in turn (and every
// write under the data folder after it), the disk staying full while the
// clerk reads the screen. Never "Datenfehler"; "Nichts gespeichert !"
// only when the deletion is not made, and then the next open of the list
// finds settlement 6 as it was, the refusal named; else it finds it
// deleted whole, and a refusal named is said to be finished later.
TEST(SettlementDeletion, EachWriteRefusedInTurnIsToldAsMadeOrNotAndFinishedWhole) {
  using Rows = std::vector<std::string>;
  std::unique_ptr<SettlementStation> s;
  std::unique_ptr<CoreStation> cs;
  std::unique_ptr<pelora::testing::ScreensWaitedOn> seen;
  const auto settlements = [&] { return s->rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}); };
  Rows before;
  std::map<std::string, int> tally;
  const int writes = pelora::testing::refuse_at_each_write(
      [&](int) {
        seen.reset();
        cs.reset();
        s = std::make_unique<SettlementStation>("");
        {
          ScreenRun run(s->cs.st, "011", false);
          EXPECT_EQ(post_settlement(s->cs.st, run.settlement(188.50, 0, 1)).status, PostStatus::Posted);
          s->cs.st.areas.close_all();
        }
        before = settlements();
        s->cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
        // Del on 6 (the second row), the supervisor code, "J".
        cs = station_beside(*s, "{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Down}{Del}chef2024J{Enter}");
        seen = std::make_unique<pelora::testing::ScreensWaitedOn>(cs->hs);
        return s->cs.st.data_dir();
      },
      [&] {
        try {
          core::guarded(cs->st, "ABR", [&] { ABR_MENU(cs->st, Side::Agency); });
        } catch (const console::ScriptExhausted&) {
        }
        cs->st.areas.close_all();
      },
      [&](int, pelora::testing::RefusedWrites& disk) {
        const bool cut = disk.refused();
        disk.give_room();
        const bool named = seen->contains(" nicht zugaenglich (");
        EXPECT_FALSE(seen->contains("Datenfehler")) << seen->dump();
        auto next = station_beside(*s, "");
        open_old_list(*next);
        // The deletion whole, or settlement 6 as it was.
        const Rows rows = settlements();
        const bool made = rows != before;
        EXPECT_EQ(rows, made ? (Rows{"5|011|23.80", "*6||0"}) : before) << seen->dump();
        EXPECT_EQ(s->rows("BAR_2026", {"ART"}), made ? Rows{} : Rows{"AGT:011    AGT-ABR-NR:6"});
        EXPECT_EQ(std::atoi(s->field_of("MEIER", "ABR_A_NR").c_str()), made ? 0 : 6);
        if (made) {
          EXPECT_FALSE(seen->contains("Nichts gespeichert !")) << seen->dump();
          // A refusal said is said as made; one unsaid lost nothing (the
          // journal's own bookkeeping once the tables are written, or a
          // pack that follows, logged).
          if (named) {
            EXPECT_TRUE(seen->contains("Gespeichert; wird fertig geschrieben")) << seen->dump();
          }
        } else {
          EXPECT_TRUE(cut && named) << seen->dump();
          EXPECT_FALSE(seen->contains("Gespeichert; wird fertig geschrieben")) << seen->dump();
        }
        ++tally[!cut ? "whole" : !made ? "not made" : named ? "made, said" : "made, unsaid"];
      });
  seen.reset();
  cs.reset();
  EXPECT_GT(tally["not made"], 0);
  EXPECT_GT(tally["made, said"], 0);
  std::printf("settlement deletion: %d writes refused in turn:%s\n", writes,
              pelora::testing::tally_text(tally).c_str());
}

// Settlement 6 of 011 (200.70, 188.50 received by cheque) deleted, the
// station stopped at each write of the deletion and of its packs; then the
// next login and the next open of the list. Whatever the stop: never a
// live row of 6, and once the deletion is made the list shows 6 only as
// the deleted row that keeps its number (no party, no amount), the books
// packed.
TEST(SettlementKills, DeletedSettlementNeverShowsAgainAfterTheNextOpenOfTheList) {
  kill_each_write(
      [](SettlementStation& s) { settle_a01(s); },
      [](CoreStation& cs) { delete_settlement(cs.st, Side::Agency, "011", 6); },
      [](SettlementStation& s) {
        const std::vector<std::string> rows = live_rows(s.rows("ABRA2026", {"ABR_A_NR"}));
        return std::find(rows.begin(), rows.end(), "6") == rows.end();
      },
      [](SettlementStation& s, bool whole) {
        using Rows = std::vector<std::string>;
        const pelora::testing::ScreenText list = open_old_list(s.cs);
        EXPECT_SCREEN_CONTAINS(list, "ABR-NR");
        EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG", "EINNAHME"}),
                  whole ? (Rows{"5|011|23.80|0", "*6||0|0"}) : (Rows{"5|011|23.80|0", "6|011|200.70|188.50"}));
        EXPECT_EQ(s.rows("A0112026", {"ART"}), whole ? Rows{} : Rows{"AGT:011    AGT-ABR-NR:6"});
        EXPECT_EQ(s.rows("S_U_2026", {"ART"}), whole ? Rows{} : Rows{"AGT:011    AGT-ABR-NR:6"});
        for (const char* amount : {"200.70", "188.50"}) {
          if (whole) EXPECT_SCREEN_LACKS(list, amount);
          else EXPECT_SCREEN_CONTAINS(list, amount);
        }
        EXPECT_EQ(std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()), whole ? 0 : 6);
        EXPECT_EQ(std::atoi(s.field_of("SCHULZ", "PDF_ANR2").c_str()), whole ? 0 : 6);
        // 6 stays taken whatever the stop: the next settlement is 7.
        ASSERT_NE(core::open_table(s.cs.st, {"ABRA"}), nullptr);
        EXPECT_EQ(core::peek_next(s.cs.st.areas.area(11), {"ABR_A_NR", 1, 0}).number(), 7);
        s.cs.st.areas.close_all();
      },
      "settlement deletion and its packs, then the list");
}

// Del in the list while another station holds the settlement table or the
// row: the refusal names the table, nothing is asked and nothing changes.
// Del and F6 on the row a deletion left for its number say so, and no
// payment dialog opens.
TEST(SettlementDeletion, RefusedDelSaysWhyAndChangesNothing) {
  const std::vector<int> code{'c', 'h', 'e', 'f', '2', '0', '2', '4'};
  struct Case {
    const char* what;
    std::string keys;  // in the list, on its first row
    std::function<void(SettlementStation&, CoreStation& other)> hold;
    const char* message;
    const char* not_done;
  } cases[] = {
      {"the table locked by another station", "{Del}",
       [](SettlementStation&, CoreStation& other) {
         ASSERT_NE(core::open_table(other.st, {"ABRA"}), nullptr);
         ASSERT_TRUE(other.st.areas.area(11).flock());
       },
       "Offene Datei, Zugriff zur Zeit nicht moeglich ! (ABRA2026.DBF)", "Abrechnung nicht geloescht !"},
      {"the row edited at another station", "{Del}",
       [](SettlementStation&, CoreStation& other) {
         ASSERT_NE(core::open_table(other.st, {"ABRA"}), nullptr);
         db::WorkArea& abra = other.st.areas.area(11);
         abra.go_top();
         ASSERT_TRUE(abra.lock_record(abra.recno()));
       },
       "Offene Datei, Zugriff zur Zeit nicht moeglich ! (ABRA2026.DBF)", "Abrechnung nicht geloescht !"},
      {"Del on the deleted settlement 6", "{Down}{Del}",
       [](SettlementStation& s, CoreStation&) {
         ASSERT_EQ(delete_settlement(s.cs.st, Side::Agency, "011", 6), DeleteStep::Done);
       },
       "Abrechnung bereits geloescht, keine Aenderung moeglich !", ""},
      {"F6 on the deleted settlement 6", "{Down}{F6}",
       [](SettlementStation& s, CoreStation&) {
         ASSERT_EQ(delete_settlement(s.cs.st, Side::Agency, "011", 6), DeleteStep::Done);
       },
       "Abrechnung bereits geloescht, keine Aenderung moeglich !", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettlementStation s("");
    settle_a01(s);
    s.cs.st.g.P_SVC = core::legacy_form(code);
    auto other = station_beside(s, "");
    c.hold(s, *other);
    const auto abra = s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"});
    const auto books = s.rows("S_U_2026", {"ART"});
    // The list and the key: the script ends at the message.
    s.cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}" + c.keys);
    EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), c.message);
    if (*c.not_done != '\0') {
      EXPECT_SCREEN_CONTAINS(s.screen(), c.not_done);
    }
    s.cs.st.areas.close_all();
    other->st.areas.close_all();
    EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), abra);
    EXPECT_EQ(s.rows("S_U_2026", {"ART"}), books);
  }
}

// The list after a refused Del and its key: as it was before Del, with no
// text of the message left over and its frame whole.
TEST(SettlementDeletion, TheListIsWholeAgainAfterARefusedDel) {
  SettlementStation s("");
  settle_a01(s);
  s.cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
  auto other = station_beside(s, "");
  ASSERT_NE(core::open_table(other->st, {"ABRA"}), nullptr);
  ASSERT_TRUE(other->st.areas.area(11).flock());
  std::optional<pelora::testing::ScreenText> before, refused, after;
  s.cs.hs.console.bind_hot_key(console::key::kF10, [&] { refused.emplace(s.cs.hs.screen()); });
  s.cs.hs.console.bind_hot_key(console::key::kF11, [&] { before.emplace(s.cs.hs.screen()); });
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { after.emplace(s.cs.hs.screen()); });
  s.cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}{F11}{Del}{F10} {F12}");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  for (int k : {console::key::kF10, console::key::kF11, console::key::kF12}) s.cs.hs.console.unbind_hot_key(k);
  ASSERT_TRUE(before && refused && after);
  EXPECT_SCREEN_CONTAINS(*refused, "Abrechnung nicht geloescht !");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(after->line(row), before->line(row)) << "row " << row;
  s.cs.st.areas.close_all();
  other->st.areas.close_all();
}

// Del on 6 declined, then Del again: the supervisor code is not asked a
// second time, "J" deletes it whole, and the list shows it as deleted
// without its amounts when opened again.
TEST(SettlementDeletion, DeclinedThenDeletedByTheNextDel) {
  using Rows = std::vector<std::string>;
  SettlementStation s("");
  settle_a01(s);
  s.cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
  s.cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Down}{Del}chef2024N{Enter}");
  std::optional<pelora::testing::ScreenText> declined;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { declined.emplace(s.cs.hs.screen()); });
  s.cs.hs.type("{F12}{Del}J{Enter} ");
  EXPECT_NO_THROW(ABR_MENU(s.cs.st, Side::Agency));
  s.cs.hs.console.unbind_hot_key(console::key::kF12);
  s.cs.st.areas.close_all();
  ASSERT_TRUE(declined);
  EXPECT_SCREEN_CONTAINS(*declined, "200.70") << "still listed after N";
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), (Rows{"5|011|23.80", "*6||0"}));
  EXPECT_TRUE(s.rows("A0112026", {"ART"}).empty());
  EXPECT_EQ(std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()), 0);
  const pelora::testing::ScreenText list = open_old_list(s.cs);
  EXPECT_SCREEN_LACKS(list, "200.70");
}

// Agency 012's settlement (it draws number 7; 77.00 in cash) posted at
// another station, which is stopped at its n-th write.
void stop_posting_of_7(SettlementStation& s, int n) {
  const pid_t pid = pelora::testing::spawn([&] {
    auto cs = station_beside(s, "");
    ScreenRun run(cs->st, "012", false);
    pelora::testing::KillSwitch kill(n);
    kill.arm(cs->st.areas);
    post_settlement(cs->st, run.settlement(77, 0, 1));
    return 0;
  });
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
}

// A holder of a line that knows nothing of the journals (a table store
// without one). A station of the program finishes a waiting posting before
// it gets a lock the posting names, or opens a table; this one takes the
// lock first, so that the posting waits.
struct LineHolder {
  sys::VirtualClock clock;
  db::WorkAreas areas{clock};
};

// FREMD, the line of 012, held by `editor`.
void hold_fremd(SettlementStation& s, LineHolder& editor) {
  ASSERT_TRUE(editor.areas.use_file(1, s.cs.st.data_dir() / "PL_2026.DBF", db::OpenMode::Shared));
  db::WorkArea& line = editor.areas.area(1);
  for (line.go_top(); !line.eof() && !std::string(line.text("NAME")).starts_with("FREMD"); line.skip()) {
  }
  ASSERT_TRUE(line.lock_record(line.recno()));
}

// A station stopped inside the posting of agency 012's settlement (it drew
// number 7) leaves it to be finished, and a line of it is being edited at
// a third station, so it waits. Deleting settlement 6 meanwhile is made
// and says nothing; its packs wait too, and the log gives the real reason
// once, never this station's own exclusive opens. With the line free
// again, the next open of the list finishes the posting and packs.
TEST(SettlementDeletion, MadeWhileAStoppedPostingWaitsAndPackedAtTheNextOpen) {
  SettlementStation s("");
  settle_a01(s);
  const std::vector<int> code{'c', 'h', 'e', 'f', '2', '0', '2', '4'};
  s.cs.st.g.P_SVC = core::legacy_form(code);
  const std::filesystem::path pl_file = s.cs.st.data_dir() / "PL_2026.DBF";
  // Killed at its first writes in turn until one leaves the posting in its
  // journal.
  bool waits = false;
  for (int n = 1; n <= 8 && !waits; ++n) {
    ASSERT_NO_FATAL_FAILURE(stop_posting_of_7(s, n));
    waits = s.cs.st.areas.journal().waits_on(pl_file);
  }
  ASSERT_TRUE(waits);
  LineHolder editor;
  ASSERT_NO_FATAL_FAILURE(hold_fremd(s, editor));

  s.cs.hs.type("{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Down}{Del}chef2024J{Enter} ");
  EXPECT_NO_THROW(ABR_MENU(s.cs.st, Side::Agency));
  EXPECT_SCREEN_LACKS(s.screen(), "Offene Datei");
  EXPECT_SCREEN_LACKS(s.screen(), "Loeschen abgebrochen");
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), (std::vector<std::string>{"5|011|23.80", "*6|011|0"}))
      << "made, its pack waiting";
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_NR"), "     0");
  std::ifstream in(core::program_log_path(s.cs.st));
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("PL_2026.DBF record"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("exclusive use"), std::string::npos) << log.str();
  for (const char* table : {"ABRA2026.DBF", "BAR_2026.DBF", "S_U_2026.DBF", "PL_2026.DBF"})
    EXPECT_EQ(log.str().find(std::string(table) + ": " + table), std::string::npos) << log.str();

  editor.areas.close_all();
  open_old_list(s.cs);
  EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), (std::vector<std::string>{"5|011|23.80", "7|012|77"}));
  EXPECT_EQ(s.field_of("FREMD", "ABR_A_NR"), "     7");
  EXPECT_TRUE(s.rows("A0112026", {"ART"}).empty());
  EXPECT_TRUE(s.rows("S_U_2026", {"ART"}).empty());
  EXPECT_EQ(s.rows("BAR_2026", {"ART"}), (std::vector<std::string>{"AGT:012    AGT-ABR-NR:7"}));
}

// A station stopped inside the posting of agency 012's settlement 7 after
// its row was written, and a line of it (FREMD) being edited at a third
// station, so the posting waits. Deleting 7 then is refused and changes
// nothing: once finished, the posting would bring 7 back with its line
// stamped. With the line free, 7 is finished whole, and its deletion is
// made and stays made.
TEST(SettlementDeletion, RefusedWhileThePostingOfThatSettlementWaits) {
  using Rows = std::vector<std::string>;
  for (int n = 1;; ++n) {
    ASSERT_LE(n, 40) << "no stop leaves settlement 7 written and its posting waiting";
    SettlementStation s("");
    settle_a01(s);
    const std::filesystem::path pl_file = s.cs.st.data_dir() / "PL_2026.DBF";
    ASSERT_NO_FATAL_FAILURE(stop_posting_of_7(s, n));
    const Rows before = s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"});
    if (!s.cs.st.areas.journal().waits_on(pl_file) ||
        std::find(before.begin(), before.end(), "7|012|77") == before.end())
      continue;
    SCOPED_TRACE("stopped at write " + std::to_string(n));
    {
      LineHolder editor;
      ASSERT_NO_FATAL_FAILURE(hold_fremd(s, editor));
      EXPECT_EQ(delete_settlement(s.cs.st, Side::Agency, "012", 7), DeleteStep::Settlements);
      EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}), before);
    }
    core::finish_stopped_postings(s.cs.st);
    s.cs.st.areas.close_all();
    EXPECT_EQ(live_rows(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"})),
              (Rows{"5|011|23.80", "6|011|200.70", "7|012|77"}));
    EXPECT_EQ(s.field_of("FREMD", "ABR_A_NR"), "     7");

    ASSERT_EQ(delete_settlement(s.cs.st, Side::Agency, "012", 7), DeleteStep::Done);
    core::finish_stopped_postings(s.cs.st);
    s.cs.st.areas.close_all();
    EXPECT_EQ(live_rows(s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"})),
              (Rows{"5|011|23.80", "6|011|200.70"}));
    EXPECT_EQ(live_rows(s.rows("A0122026", {"ART"})), Rows{});
    EXPECT_EQ(s.field_of("FREMD", "ABR_A_NR"), "     0");
    EXPECT_EQ(s.field_of("FREMD", "BEZ_KND"), "-");
    return;
  }
}


// Settlement 6 of 011 deleted through the list on a data folder with little
// room left, then the next open of the list once there is room. With no
// room for the posting the refusal names the disk and nothing changes;
// with room for the posting but not for the packs the deletion is made and
// says nothing, and its packs follow at the next open. Never a live row of
// 6 with its books gone, nor its books with the row gone.
TEST(SettlementDeletion, OnAFullDiskMadeWholeOrNotAtAll) {
  // Waiting for its packs: the books packed or (no room for their new
  // indexes) not yet, never a book packed without its indexes.
  const std::string untouched = "5|011|23.80 6|011|200.70 / 1 1 6", waiting = "5|011|23.80 *6|011|0 / 0 0 0",
                    books_waiting = "5|011|23.80 *6|011|0 / 1 1 0", packed = "5|011|23.80 / 0 0 0";
  std::set<std::string> seen;
  for (const std::size_t room : {0, 4, 8, 16, 32, 64}) {
    SCOPED_TRACE("room " + std::to_string(room) + " KB");
    SettlementStation s("");
    settle_a01(s);
    s.cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
    {
      // Later settlements of agency 099: a settlement table whose packed
      // copy needs more room than the posting.
      ASSERT_NE(core::open_table(s.cs.st, {"ABRA"}), nullptr);
      db::WorkArea& abra = s.cs.st.areas.area(11);
      db::FileLock lock(abra);
      for (int n = 1; n <= 300; ++n) {
        ASSERT_TRUE(abra.append_blank());
        abra.set_num("ABR_A_NR", 7 + n % 4);
        abra.set_text("AGT_CODE", "099");
        abra.set_num("BETRAG", 10);
      }
      abra.commit();
    }
    s.cs.st.areas.close_all();
    const std::filesystem::path data = s.cs.st.data_dir();
    pelora::testing::TempDir out_dir;
    const std::filesystem::path said = out_dir / "said.txt";
    const std::optional<int> code = pelora::testing::on_full_disk(data, room << 10, [&] {
      std::ofstream out(said);
      // Settlements 5 and 6, the rows of 6 in the account and cheque books,
      // MEIER's settlement number.
      auto state = [&] {
        std::string rows;
        for (const auto& r : s.rows("ABRA2026", {"ABR_A_NR", "AGT_CODE", "BETRAG"}))
          if (!r.ends_with("|099|10")) rows += r + " ";
        out << rows << "/ " << s.rows("A0112026", {"ART"}).size() << ' ' << s.rows("S_U_2026", {"ART"}).size() << ' '
            << std::atoi(s.field_of("MEIER", "ABR_A_NR").c_str()) << '\n';
      };
      {
        // Del on 6 (the second row), the supervisor code, "J"; the screen
        // at the next key wait.
        auto cs = station_beside(s, "{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Down}{Del}chef2024J{Enter} {F12}");
        std::optional<pelora::testing::ScreenText> shown;
        cs->hs.console.bind_hot_key(console::key::kF12, [&] { shown.emplace(cs->hs.screen()); });
        try {
          // As the main menu runs it: within the error boundary.
          core::guarded(cs->st, "ABR", [&] { ABR_MENU(cs->st, Side::Agency); });
        } catch (const console::ScriptExhausted&) {
        }
        cs->st.areas.close_all();
        const pelora::testing::ScreenText screen = shown ? *shown : pelora::testing::ScreenText(cs->hs.screen());
        out << (screen.contains("nicht zugaenglich (Datentraeger voll) !") ? "refused"
                : screen.contains("Datenfehler") || screen.contains("abgebrochen") || screen.contains("Offene Datei")
                    ? "wrong message"
                    : "quiet")
            << '\n';
      }
      state();
      std::filesystem::remove(data / "FILLER");
      auto next = station_beside(s, "");
      core::finish_stopped_postings(next->st);
      open_old_list(*next);
      state();
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    std::istringstream in(pelora::testing::file_bytes(said));
    std::string shown, before, after;
    std::getline(in, shown);
    std::getline(in, before);
    std::getline(in, after);
    if (shown == "refused") {
      EXPECT_EQ(before, untouched);
      EXPECT_EQ(after, untouched);
      seen.insert("not made");
    } else {
      EXPECT_EQ(shown, "quiet");
      if (before == waiting || before == books_waiting) seen.insert("made, packs waiting");
      else EXPECT_EQ(before, packed);
      EXPECT_EQ(after, packed);
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"made, packs waiting", "not made"}));
}

}  // namespace
}  // namespace pelora::settlements

// The invoice payment from the invoice screen: the checks before it, the
// payment dialog, the rows in the day cash book and the agency's account,
// the deposit slot and the paid flags of the lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "cashbooks/cashbooks.h"
#include "core/company_settings.h"
#include "core/globals.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"
#include "core/batch.h"
#include "core/boundary.h"
#include "core/program_log.h"
#include "support/kill_points.h"
#include "support/processes.h"
#include "support/refused_writes.h"
#include "support/screens_waited_on.h"

namespace pelora::documents {
namespace {

using masterdata::testing::Fields;
using masterdata::testing::rows_of;
using testing::add_lines;
using Rows = std::vector<std::string>;

// Booking 7 of the own agency 001 (operator SON): two package lines of 250,
// the second one covered by agency settlement 55. Booking 8 of agency 005:
// one flight line of 500 without commission.
std::unique_ptr<core::testing::CoreStation> payment_station(std::string_view script) {
  auto cs = masterdata::testing::station(script);
  add_lines(cs->st, {
                        {{"BCH_NR", "7"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"VER_CODE", "SON"},
                         {"NAME", "MEIER"}, {"SEX", "MR"}, {"LST_PRS", "250"}, {"WAEHRUNG", "EUR"}},
                        {{"BCH_NR", "7"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"VER_CODE", "SON"},
                         {"NAME", "MEIER"}, {"SEX", "MRS"}, {"LST_PRS", "250"}, {"WAEHRUNG", "EUR"},
                         {"ABR_A_NR", "55"}},
                        {{"BCH_NR", "8"}, {"BCH_ART", "C"}, {"AGT_CODE", "005"}, {"VER_CODE", "SON"},
                         {"AGT_F_P", "F"}, {"AGT_MW", "N"}, {"LST_PRS", "500"}, {"WAEHRUNG", "EUR"}},
                    });
  return cs;
}

// Runs the documents entry for a booking until the keys run out (the
// printout's message after the record write ends every complete run).
void run(core::testing::CoreStation& cs, double bch_nr) {
  try {
    RECH(cs.st, RechMode::Known, bch_nr);
  } catch (const console::ScriptExhausted&) {
  }
  cs.st.areas.close_all();
}

const std::vector<std::string> kRowFields = {"DATUM",  "CODE",      "ART",      "ZAHL_ART", "ZAHL_DAT",
                                             "BETRAG", "EINNAHME",  "VER_CODE", "AGT_CODE", "BCH_NR",
                                             "RECH_NR", "BEZ",      "NOTIZ",    "BELEG_NR", "BEMERKUNG",
                                             "BEARBEITER", "WAEHRUNG"};
Rows book_rows(core::Station& st, std::string_view name, std::vector<std::string> fields = kRowFields) {
  if (!std::filesystem::exists(st.data_dir() / (std::string(name) + ".DBF"))) return {};
  return rows_of(st, name, std::move(fields));
}
Rows slots(core::Station& st) {
  return rows_of(st, "RECH2026", {"ANZAHLNG_1", "ZAHL_ART_1", "ANZAHLNG_2", "ZAHL_ART_2", "ANZAHLNG_3",
                                  "ZAHL_ART_3", "ANZAHLNG_G", "RESTBETRAG"});
}
Rows payment_flags(core::Station& st) { return rows_of(st, "PL_2026", {"BCH_NR", "BEZ_KND"}); }

std::string today(core::Station& st) { return text::to_dtos(st.today()); }
// The keys of a date ten days back ("ddmmyy").
std::string ten_days_back(core::Station& st) {
  std::string d = text::to_dtoc(st.today() + -10);
  std::erase(d, '.');
  return d;
}

// The supervisor code of the installed user record, as login loads it.
using testing::set_supervisor_code;

// Customer invoice of booking 7: "Rechnung begleichen", "J", then `rest`.
constexpr std::string_view kPayCustomer = "{Enter}{Left}{Enter}J{Enter}";

TEST(InvoicePayment, PartialPaymentsOfACustomerInvoiceInCashAndByTransfer) {
  // 200 in cash with receipt Q-1 and a note, then 300 by transfer.
  auto cs = payment_station(std::string(kPayCustomer) + "{Enter}{Enter}200{Enter}erste rate{Enter}" +
                            "q-1{Enter}kasse 2{Enter}");
  core::Station& st = cs->st;
  run(*cs, 7);
  const std::string d = today(st);
  EXPECT_EQ(book_rows(st, "BAR_2026"),
            (Rows{d + "|RECH|AGT:001   BCH-NR:7|BAR||500.00|200.00|SON|001|7|7||KASSE 2|Q-1|ERSTE RATE|ANNA|EUR"}));
  EXPECT_EQ(book_rows(st, "A0012026"),
            (Rows{d + "|RECH|BCH-NR:7|BAR|" + d + "|500.00|200.00||001|7|7|+||Q-1|ERSTE RATE|ANNA|EUR"}));
  EXPECT_EQ(book_rows(st, "S_U_2026"), Rows{});
  EXPECT_EQ(slots(st), (Rows{"200.00|BAR|0.00||0.00||200.00|300.00"}));
  // Not paid yet: the run sets "-" again except on the settled line.
  EXPECT_EQ(payment_flags(st), (Rows{"7|-", "7|+", "8|-"}));

  cs->hs.type(std::string(kPayCustomer) + "{Down}{Down}{Enter}{Enter}300{Enter}{Enter}B-9{Enter}{Esc}");
  run(*cs, 7);
  EXPECT_EQ(book_rows(st, "S_U_2026", {"ART", "ZAHL_ART", "BETRAG", "EINNAHME", "BELEG_NR", "BEMERKUNG"}),
            (Rows{"AGT:001   BCH-NR:7|UEBERWEISUNG|500.00|300.00|B-9|ERSTE RATE"}));
  EXPECT_EQ(book_rows(st, "BAR_2026").size(), 1u);
  // The invoice amount is charged once: the account is settled by the two payments.
  EXPECT_EQ(book_rows(st, "A0012026", {"BETRAG", "EINNAHME", "ZAHL_ART"}),
            (Rows{"500.00|200.00|BAR", "0.00|300.00|UEBERWEISUNG"}));
  ASSERT_TRUE(cashbooks::KASSE_OP(st, "A001", "2026", cashbooks::kBookArea));
  EXPECT_EQ(cashbooks::agency_balance(cashbooks::book_sums(st.areas.area(cashbooks::kBookArea))), text::Money{});
  st.areas.close_all();
  EXPECT_EQ(slots(st), (Rows{"200.00|BAR|300.00|UEBERWEISUNG|0.00||500.00|0.00"}));
  EXPECT_EQ(payment_flags(st), (Rows{"7|+", "7|+", "8|-"}));
}

TEST(InvoicePayment, EachTypeGoesToItsBookWithItsDetails) {
  struct Case {
    int type;
    const char* panel;  // keys of the detail panel
    const char* book;
    const char* stored;  // ZAHL_ART|BELEG_NR|SCHECK_NR|KREDIT_KNR|KREDIT_KG|BANK_KNR|BANK_KG|BANK
  } cases[] = {
      {1, "Q-1{Enter}{Enter}", "BAR_2026", "BAR|Q-1||||||"},
      {2, "4711{Enter}{Esc}", "S_U_2026", "SCHECK||4711|||||"},
      {3, "B-3{Enter}{Esc}", "S_U_2026", "UEBERWEISUNG|B-3||||||"},
      {4, "B-4{Enter}{Esc}", "S_U_2026", "ABBUCHUNG|B-4||||||"},
      {5, "5555444433332222{Enter}0128{Enter}{Esc}", "S_U_2026", "BANKKARTE||||||************2222|01/28"},
      {6, "4000 1234 5678 9{Enter}1229{Enter}{Esc}", "S_U_2026", "KREDITKARTE|||**** **** *678 9|12/29|||"},
      {7, "PP-7{Enter}{Esc}", "S_U_2026", "PAYPAL|PP-7||||||"},
      {8, "G-8{Enter}{Enter}", "S_U_2026", "GUTSCHRIFT|G-8||||||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string keys(kPayCustomer);
    for (int i = 1; i < c.type; ++i) keys += "{Down}";
    keys += "{Enter}{Enter}100{Enter}{Enter}";
    auto cs = payment_station(keys + c.panel);
    core::Station& st = cs->st;
    run(*cs, 7);
    EXPECT_EQ(book_rows(st, c.book, {"ZAHL_ART", "BELEG_NR", "SCHECK_NR", "KREDIT_KNR", "KREDIT_KG", "BANK", "BANK_KNR",
                                "BANK_KG"}),
              Rows{c.stored});
    EXPECT_EQ(book_rows(st, c.type == 1 ? "S_U_2026" : "BAR_2026"), Rows{});
    // The agency's account carries the same details, card numbers masked too.
    EXPECT_EQ(book_rows(st, "A0012026", {"ZAHL_ART", "BELEG_NR", "SCHECK_NR", "KREDIT_KNR", "KREDIT_KG", "BANK",
                                    "BANK_KNR", "BANK_KG"}),
              Rows{c.stored});
    EXPECT_EQ(rows_of(st, "RECH2026", {"ANZAHLNG_1", "ZAHL_ART_1"}),
              Rows{"100.00|" + std::string(cashbooks::payment_type_text(c.type))});
  }
}

TEST(InvoicePayment, AgencyInvoicePostsTheInvoiceAmountAndTheSlotTakesWhatIsOpen) {
  // Two deposits of 100 taken before on the agency invoice of 500.
  auto cs = payment_station("{Down}{Enter}{Enter}");
  core::Station& st = cs->st;
  run(*cs, 8);
  {
    db::WorkArea* rech = core::open_table(st, {"RECH"});
    ASSERT_NE(rech, nullptr);
    ASSERT_TRUE(find_invoice(*rech, 8));
    ASSERT_TRUE(rech->rlock());
    InvoiceRecord r = read_invoice(*rech);
    ASSERT_DOUBLE_EQ(r.BETRAG, 500);
    add_deposit(r, 100, st.today(), "BAR");
    add_deposit(r, 100, st.today(), "BAR");
    write_invoice(*rech, r);
    st.areas.close_all();
  }
  // The amount is fixed: date, remark, then the transfer's panel.
  cs->hs.type("{Down}{Enter}{Left}{Enter}J{Enter}{Down}{Down}{Enter}{Enter}{Enter}B-1{Enter}{Esc}");
  run(*cs, 8);
  EXPECT_EQ(book_rows(st, "S_U_2026", {"ART", "BETRAG", "EINNAHME", "AGT_CODE"}),
            (Rows{"AGT:005   BCH-NR:8|500.00|500.00|005"}));
  EXPECT_EQ(book_rows(st, "A0052026", {"ART", "BETRAG", "EINNAHME", "BEZ"}), (Rows{"BCH-NR:8|500.00|500.00|+"}));
  EXPECT_EQ(slots(st), (Rows{"100.00|BAR|100.00|BAR|300.00|UEBERWEISUNG|500.00|0.00"}));
  EXPECT_EQ(payment_flags(st).back(), "8|+");
}

TEST(InvoicePayment, RefusalsBeforeThePaymentPostNothing) {
  struct Case {
    const char* what;
    double bch_nr;
    const char* keys;       // to "Rechnung begleichen"
    Fields line_change;     // on the booking's first line
    int slots_used;         // of the invoice record
    const char* message;
  } cases[] = {
      {"agency: all paid", 8, "{Down}{Enter}{Left}{Enter}", {{"BEZ_KND", "+"}}, 0,
       "Diese Rechnung ist beglichen ! Bitte eine Taste druecken !"},
      {"agency: direct collection", 8, "{Down}{Enter}{Left}{Enter}", {{"DI_VER", "J"}}, 0,
       "Zahlungsart: DIREKTINKASSO !"},
      {"agency: settled", 8, "{Down}{Enter}{Left}{Enter}", {{"ABR_A_NR", "12"}}, 0,
       "Agenturabrechnung schon erstellt !"},
      {"customer: direct collection", 7, "{Enter}{Left}{Enter}", {{"DI_KND", "J"}}, 0,
       "Zahlungsart: DIREKTINKASSO !"},
      {"customer: paid", 7, "{Enter}{Left}{Enter}", {}, 1,
       "Dies ist eine beglichene Rechnung ! Bitte eine Taste druecken !"},
      {"ninth payment", 7, "{Enter}{Left}{Enter}", {}, 8, "Alle 8 Anzahlungen belegt ! Bitte eine Taste druecken !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = payment_station("");
    core::Station& st = cs->st;
    RECH(st, RechMode::Silent, c.bch_nr);
    {
      db::WorkArea* pl = core::open_table(st, {"PL_"});
      ASSERT_NE(pl, nullptr);
      ASSERT_TRUE(pl->seek(expr::Value(c.bch_nr), db::SeekMode::Exact));
      ASSERT_TRUE(pl->rlock());
      for (const auto& [field, value] : c.line_change) {
        if (field == "ABR_A_NR") pl->set_num(field, std::stod(value));
        else pl->set_text(field, value);
      }
      pl->unlock();
      db::WorkArea* rech = core::open_table(st, {"RECH"});
      ASSERT_TRUE(find_invoice(*rech, c.bch_nr));
      ASSERT_TRUE(rech->rlock());
      InvoiceRecord r = read_invoice(*rech);
      // One slot paying the whole invoice, or eight small ones.
      for (int i = 0; i < c.slots_used; ++i) add_deposit(r, c.slots_used == 1 ? r.BETRAG : 1, st.today(), "BAR");
      write_invoice(*rech, r);
      st.areas.close_all();
    }
    const Rows before = slots(st);
    cs->hs.type(c.keys);
    run(*cs, c.bch_nr);
    EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), c.message);
    EXPECT_FALSE(cs->hs.backend.screen().dump().find("ZAHLUNGSART") != std::string::npos) << "no type menu";
    EXPECT_EQ(book_rows(st, "BAR_2026"), Rows{});
    EXPECT_EQ(book_rows(st, "S_U_2026"), Rows{});
    EXPECT_EQ(slots(st), before);
  }
}

TEST(InvoicePayment, NothingIsPostedForZeroEscOrARefusedBackDatedPayment) {
  struct Case {
    const char* what;
    bool check;
    std::string dialog;  // after the type menu
  } cases[] = {
      {"amount 0", false, "{Enter}{Enter}{Enter}"},
      {"Esc in the box", false, "{Enter}{Esc}"},
      // Ten days back, a wrong supervisor code and its message.
      {"back-dated, wrong code", true, "{DATE}{Enter}100{Enter}{Enter}falsch{Enter}x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = payment_station("");
    core::Station& st = cs->st;
    st.settings.put(kBackDatedPaymentCheck, c.check);
    set_supervisor_code(st);
    std::string dialog = c.dialog;
    if (const auto at = dialog.find("{DATE}"); at != std::string::npos)
      dialog.replace(at, 6, ten_days_back(st));
    cs->hs.type(std::string(kPayCustomer) + "{Enter}" + dialog);
    run(*cs, 7);
    if (c.check) {
      EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "Zahlung nicht akzeptiert ! Bitte eine Taste drueken !");
    }
    EXPECT_EQ(book_rows(st, "BAR_2026"), Rows{});
    EXPECT_EQ(book_rows(st, "A0012026"), Rows{});
    EXPECT_EQ(payment_flags(st), (Rows{"7|-", "7|-", "8|-"}));
    EXPECT_EQ(rows_of(st, "RECH2026", {"ANZAHLNG_1"}), Rows{}) << "no record: the run was not left with Weiter";
  }
}

TEST(InvoicePayment, BackDatedPaymentWithTheSupervisorCode) {
  auto cs = payment_station("");
  core::Station& st = cs->st;
  st.settings.put(kBackDatedPaymentCheck, true);
  set_supervisor_code(st);
  cs->hs.type(std::string(kPayCustomer) + "{Enter}" + ten_days_back(st) + "{Enter}100{Enter}{Enter}chef2024{Enter}{Enter}");
  run(*cs, 7);
  EXPECT_EQ(book_rows(st, "BAR_2026", {"DATUM", "EINNAHME"}), (Rows{text::to_dtos(st.today() + -10) + "|100.00"}));
}

TEST(InvoicePayment, EditionAPostsOnlyToTheDayBookUnderTheOperator) {
  auto cs = payment_station(std::string(kPayCustomer) + "{Enter}{Enter}50{Enter}{Enter}{Enter}{Enter}");
  core::Station& st = cs->st;
  st.g.P_VERSION = "A";
  run(*cs, 7);
  EXPECT_EQ(book_rows(st, "BAR_2026", {"ART", "EINNAHME"}), (Rows{"VER:SON   BCH-NR:7|50.00"}));
  EXPECT_FALSE(std::filesystem::exists(st.data_dir() / "A0012026.DBF"));
  // Every line of the booking is marked, whatever its agency.
  EXPECT_EQ(payment_flags(st).at(1), "7|+");
}

TEST(InvoicePayment, ABookThatCannotBeLockedOrOpenedGetsNothingOfThePayment) {
  for (const char* held : {"BAR_2026", "A0012026"}) {
    SCOPED_TRACE(held);
    auto cs = payment_station("");
    core::Station& st = cs->st;
    // Both books exist; another station holds one of them.
    ASSERT_TRUE(cashbooks::KASSE_OP(st, "BAR_", "2026", cashbooks::kCashArea));
    ASSERT_TRUE(cashbooks::KASSE_OP(st, "A001", "2026", cashbooks::kBookArea));
    st.areas.close_all();
    core::testing::OtherStation other(st.data_dir());
    const bool lock = std::string(held) == "BAR_2026";
    ASSERT_TRUE(other.areas.use(1, held, lock ? db::OpenMode::Shared : db::OpenMode::Exclusive));
    if (lock) {
      ASSERT_TRUE(other.areas.area(1).flock());
    }

    cs->hs.type(std::string(kPayCustomer) + "{Enter}{Enter}200{Enter}{Enter}{Enter}{Enter}");
    run(*cs, 7);
    EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "Offene Datei, Zugriff zur Zeit nicht moeglich !");
    EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), std::string("(") + held + ".DBF)") << "the file held is named";
    other.areas.close_all();
    EXPECT_EQ(book_rows(st, "BAR_2026"), Rows{});
    EXPECT_EQ(book_rows(st, "A0012026"), Rows{});
    EXPECT_EQ(payment_flags(st), (Rows{"7|-", "7|-", "8|-"}));
    EXPECT_EQ(rows_of(st, "RECH2026", {"ANZAHLNG_1"}), Rows{});
  }
}

// One user at two stations: A has paid the customer invoice of booking 7
// and waits in its output options, B opens the agency invoice of booking
// 8. The user's work table TMPA_<n>, which A's printout is still to read,
// is A's until its run ends: B is told which file is in use and that it
// stored and printed nothing; A's payment stands.
TEST(InvoicePayment, TheSameUserAtASecondStationIsToldWhichWorkTableTheFirstHolds) {
  auto a = payment_station(std::string(kPayCustomer) + "{Enter}{Enter}100{Enter}{Enter}{Enter}{Enter}{F11}");
  auto b = masterdata::testing::station_on(*a, "{Down}{Enter}{F12}{Enter}");
  ASSERT_EQ(b->st.g.P_TMPA, a->st.g.P_TMPA) << "one user, one work table";
  const std::string work_table = text::upper(b->st.path_of(b->st.g.P_TMPA)->filename().string());
  std::optional<pelora::testing::ScreenText> shot, options;
  b->hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(b->hs.screen()); });
  a->hs.console.bind_hot_key(console::key::kF11, [&] {
    options.emplace(a->hs.screen());
    run(*b, 8);
  });
  run(*a, 7);
  ASSERT_TRUE(options);
  EXPECT_SCREEN_CONTAINS(*options, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:");
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_CONTAINS(*shot, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (" + work_table + ")");
  EXPECT_SCREEN_CONTAINS(*shot, "Rechnung nicht gespeichert, nichts gedruckt !");
  EXPECT_EQ(rows_of(a->st, "RECH2026", {"BCH_NR", "ANZAHLNG_G"}), (Rows{"7|100.00"})) << "none for booking 8";
  EXPECT_EQ(rows_of(a->st, "PL_2026", {"BCH_NR", "RECH_NR", "BEZ_KND"}).back(), "8|0|-");
}

// Two stations taking a payment of the same invoice at the same moment:
// both rows reach both books, the agency's account charges the invoice
// amount once, and the one invoice record keeps both deposits.
TEST(InvoicePayment, TwoStationsPayingOneInvoiceAtOnce) {
  // Without an invoice record yet (both make it), and with the record the
  // booking entry wrote.
  for (const bool recorded : {false, true}) {
    SCOPED_TRACE(recorded);
    auto cs = payment_station("");
    if (recorded) RECH(cs->st, RechMode::Silent, 7);
    const std::filesystem::path root = cs->st.paths.root();
    const bool ok = pelora::testing::run_in_processes(2, [&](int p) {
      const std::string amount = p == 0 ? "100" : "150";
      pelora::testing::HeadlessStation hs(std::string(kPayCustomer) + "{Enter}{Enter}" + amount +
                                          "{Enter}{Enter}{Enter}{Enter}{F12}");
      bool options = false;
      hs.console.bind_hot_key(console::key::kF12, [&] {
        options = hs.screen().contains("(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?:");
      });
      sys::SystemClock clock;
      core::Station st(hs.console, clock, root, core::testing::test_options());
      masterdata::testing::log_in(st);
      st.g.P_BC_NR = p + 1;  // two users: each has work tables of its own
      core::set_user_names(st.g);
      try {
        RECH(st, RechMode::Known, 7);
      } catch (const console::ScriptExhausted&) {
      }
      // The run goes on to the output options of the printout.
      if (options) return 0;
      std::fprintf(stderr, "station %d:\n%s\n", p, hs.backend.screen().dump().c_str());
      return 1;
    });
    ASSERT_TRUE(ok);
    core::Station& st = cs->st;
    Rows day = book_rows(st, "BAR_2026", {"EINNAHME", "BETRAG"});
    std::sort(day.begin(), day.end());
    EXPECT_EQ(day, (Rows{"100.00|500.00", "150.00|500.00"}));
    Rows account = book_rows(st, "A0012026", {"BETRAG", "EINNAHME"});
    std::sort(account.begin(), account.end());
    ASSERT_EQ(account.size(), 2u);
    EXPECT_TRUE(account[0].starts_with("0.00|")) << account[0];
    EXPECT_TRUE(account[1].starts_with("500.00|")) << account[1];
    // One invoice record holding both deposits, whichever came first.
    EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "ANZAHLNG_G", "RESTBETRAG"}), (Rows{"7|250.00|250.00"}));
    const Rows deposits = rows_of(st, "RECH2026", {"ANZAHLNG_1", "ANZAHLNG_2"});
    EXPECT_TRUE(deposits == Rows{"100.00|150.00"} || deposits == Rows{"150.00|100.00"}) << deposits.front();
  }
}

// The station killed at every write of a whole payment in turn (500.00 in
// cash on the customer invoice of booking 7, which has no invoice record
// yet): after the next login the books, the invoice and the lines hold
// the whole payment or nothing of it, never the money without the paid
// invoice (which would be collected a second time).
TEST(InvoicePayment, KilledAtAnyWriteLeavesTheWholePaymentOrNothing) {
  std::unique_ptr<core::testing::CoreStation> cs;
  int whole = 0, none = 0;
  const int points = pelora::testing::kill_at_each_point(
      [&](int) { cs = payment_station(""); },
      [&](pelora::testing::KillSwitch& kill) {
        pelora::testing::HeadlessStation hs(std::string(kPayCustomer) + "{Enter}{Enter}500{Enter}{Enter}{Enter}{Enter}");
        core::Station st(hs.console, hs.clock, cs->st.paths.root(), core::testing::test_options());
        masterdata::testing::log_in(st);
        kill.arm(st.areas);
        try {
          RECH(st, RechMode::Known, 7);
        } catch (const console::ScriptExhausted&) {
        }
        return 0;
      },
      [&](int, bool killed) {
        core::Station& st = cs->st;
        const int finished = core::finish_stopped_postings(st);
        const Rows day = book_rows(st, "BAR_2026", {"EINNAHME", "BETRAG"});
        const Rows account = book_rows(st, "A0012026", {"EINNAHME", "BETRAG"});
        const Rows deposits = rows_of(st, "RECH2026", {"ANZAHLNG_1", "ANZAHLNG_G", "RESTBETRAG"});
        if (day.empty()) {
          ++none;
          EXPECT_EQ(account, Rows{});
          EXPECT_TRUE(deposits.empty() || deposits == Rows{"0.00|0.00|500.00"}) << deposits.front();
          EXPECT_EQ(payment_flags(st), (Rows{"7|-", "7|-", "8|-"}));
        } else {
          ++whole;
          EXPECT_EQ(day, Rows{"500.00|500.00"});
          EXPECT_EQ(account, Rows{"500.00|500.00"});
          EXPECT_EQ(deposits, Rows{"500.00|500.00|0.00"});
          EXPECT_EQ(payment_flags(st), (Rows{"7|+", "7|+", "8|-"}));
        }
        // A posting finished for the killed station is in the program's log.
        if (finished > 0) {
          std::ifstream log(core::program_log_path(st));
          std::stringstream text;
          text << log.rdbuf();
          // The payment, or the invoice run's record write after it.
          EXPECT_NE(text.str().find("finished from journal"), std::string::npos);
          EXPECT_TRUE(text.str().find("Rechnung begleichen BCH-NR:7 500.00") != std::string::npos ||
                      text.str().find("Rechnung 7") != std::string::npos)
              << text.str();
        }
        EXPECT_TRUE(killed || !day.empty());
        st.areas.close_all();
      });
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
  EXPECT_GT(points, 10);
  std::printf("invoice payment: %d kill points, %d left nothing, %d the whole payment\n", points, none, whole);
}

// A station that pays the agency invoice of booking 8 (500.00) in cash
// with receipt "Q" through the invoice screen, as the main menu runs it
// (within the error boundary). It answers the question whether the
// invoice is paid as the clerk would; every other screen it waits on once
// its keys are used up (a message, the bar, the output options) is kept
// and answered with Esc.
struct AgencyCashPayer {
  explicit AgencyCashPayer(const core::testing::CoreStation& office)
      : cs(masterdata::testing::station_on(office)),
        seen(cs->hs, "{Esc}", 12, [this](const pelora::testing::ScreenText& s) {
          if (!s.contains("Wird die Rechnung beglichen (J/N) ?")) return false;
          // Yes; cash; date and remark as offered; receipt "Q", no note.
          cs->hs.type("J{Enter}{Enter}{Enter}{Enter}Q{Enter}{Enter}");
          return true;
        }) {}
  void pay() {
    seen.clear();
    cs->hs.type("{Down}{Enter}{Left}{Enter}");
    try {
      core::guarded(cs->st, "RECH", [&] { RECH(cs->st, RechMode::Known, 8); });
    } catch (const console::ScriptExhausted&) {
    }
    cs->st.areas.close_all();
  }
  bool said(std::string_view text) const { return seen.contains(text); }
  std::string screens() const { return seen.dump(); }

  std::unique_ptr<core::testing::CoreStation> cs;
  pelora::testing::ScreensWaitedOn seen;
};

// The parts of booking 8's payment in the tables: its row in the agency's
// account, its row in the cash book, the line marked paid, the deposit in
// the invoice record ("-" for each part missing).
std::string parts_of_payment_8(core::Station& st) {
  std::string parts;
  parts += book_rows(st, "A0052026", {"BCH_NR"}).empty() ? '-' : 'A';
  parts += book_rows(st, "BAR_2026", {"BCH_NR"}).empty() ? '-' : 'C';
  parts += payment_flags(st).back() == "8|+" ? 'F' : '-';
  parts += rows_of(st, "RECH2026", {"ANZAHLNG_1"}) == Rows{"500.00"} ? 'D' : '-';
  return parts;
}

// The agency invoice of booking 8 paid at a station whose n-th write into
// the data folder is refused, the disk staying full, for every write of the
// payment and of the invoice run around it. The station runs on. Then:
// while the disk is full, a second station can neither pay the invoice
// again nor change anything (told that it is still being booked, or that
// it is paid, or that its own write is refused); with room again, its next
// open finishes what the first left and it finds the invoice paid. The
// payment is whole exactly once: one row in each book, the line marked,
// the deposit in the invoice record (when nothing of it was stored, the
// second station pays it, once).
TEST(InvoicePayment, CutByARefusedWriteItIsFinishedOnceAndNeverPaidTwice) {
  std::unique_ptr<core::testing::CoreStation> office;
  std::unique_ptr<AgencyCashPayer> first, second;
  std::map<std::string, int> seen;  // the payment's parts while the disk was full
  int still_being_booked = 0;
  const int writes = pelora::testing::refuse_at_each_write(
      [&](int) {
        office = payment_station("");
        first = std::make_unique<AgencyCashPayer>(*office);
        second = std::make_unique<AgencyCashPayer>(*office);
        return office->st.data_dir();
      },
      [&] { first->pay(); },
      [&](int, pelora::testing::RefusedWrites& disk) {
        core::Station& st = office->st;
        const std::string parts = parts_of_payment_8(st);
        ++seen[parts];
        const bool cut_inside = parts != "----" && parts != "ACFD";
        EXPECT_FALSE(first->said("Datenfehler")) << first->screens();
        if (cut_inside) {
          EXPECT_TRUE(first->said("Gespeichert; wird fertig geschrieben, sobald die Datei zugaenglich ist !"))
              << parts << "\n" << first->screens();
        }
        if (parts == "----") {
          EXPECT_TRUE(first->said(" nicht zugaenglich (Datentraeger voll) !")) << first->screens();
          EXPECT_FALSE(first->said("Gespeichert; wird fertig geschrieben")) << first->screens();
        }

        // The disk still full.
        const Rows books = book_rows(st, "A0052026", {"EINNAHME"}), cash = book_rows(st, "BAR_2026", {"EINNAHME"}),
                   invoices = slots(st), flags = payment_flags(st);
        second->pay();
        EXPECT_FALSE(second->said("Datenfehler")) << second->screens();
        const bool pending = second->said("Wird noch gebucht, Zugriff zur Zeit nicht moeglich !");
        still_being_booked += pending;
        if (cut_inside && parts[2] == '-') {
          EXPECT_TRUE(pending) << parts << "\n" << second->screens();
        } else {
          EXPECT_TRUE(pending || second->said("Diese Rechnung ist beglichen !") ||
                      second->said(" nicht zugaenglich (Datentraeger voll) !"))
              << parts << "\n" << second->screens();
        }
        EXPECT_EQ(book_rows(st, "A0052026", {"EINNAHME"}), books);
        EXPECT_EQ(book_rows(st, "BAR_2026", {"EINNAHME"}), cash);
        EXPECT_EQ(slots(st), invoices);
        EXPECT_EQ(payment_flags(st), flags);

        // Room again: the second station's next open finishes the posting.
        disk.give_room();
        second->pay();
        EXPECT_FALSE(second->said("Datenfehler")) << second->screens();
        if (parts != "----") {
          EXPECT_TRUE(second->said("Diese Rechnung ist beglichen !")) << parts << "\n" << second->screens();
        }
        EXPECT_EQ(book_rows(st, "A0052026", {"BCH_NR", "BETRAG", "EINNAHME"}), Rows{"8|500.00|500.00"});
        EXPECT_EQ(book_rows(st, "BAR_2026", {"BCH_NR", "BETRAG", "EINNAHME"}), Rows{"8|500.00|500.00"});
        EXPECT_EQ(rows_of(st, "RECH2026",
                          {"BCH_NR", "ANZAHLNG_1", "ZAHL_ART_1", "ANZAHLNG_2", "ANZAHLNG_G", "RESTBETRAG"}),
                  Rows{"8|500.00|BAR|0.00|500.00|0.00"});
        EXPECT_EQ(payment_flags(st), (Rows{"7|-", "7|-", "8|+"}));
      });
  EXPECT_GT(seen["----"], 0);
  EXPECT_GT(seen["ACFD"], 0);
  EXPECT_GT(still_being_booked, 0);
  std::printf("invoice payment: %d writes refused in turn; the payment's parts while the disk was full:%s\n", writes,
              pelora::testing::tally_text(seen).c_str());
}

}  // namespace
}  // namespace pelora::documents

// The invoice list: the filter, the deposit editor and the paid flags it
// sets, the overview, the search, the cell edits, the deletion of an
// invoice with its payment rows, and the list printout.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "booking_fixture.h"
#include "cashbooks/cashbooks.h"
#include "core/globals.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "platform/console/headless_backend.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "support/files.h"
#include "core/batch.h"
#include "support/kill_points.h"
#include "support/processes.h"
#include "support/spool_text.h"

namespace pelora::documents {
namespace {

using masterdata::testing::Fields;
using masterdata::testing::rows_of;
using testing::add_lines;
using Rows = std::vector<std::string>;

void add_invoices(core::Station& st, const std::vector<Fields>& rows);

// Bookings 1, 7, 10 and 100 of agency 001 with their invoices: 1 paid, 7
// partly paid by three deposits (its second line covered by agency
// settlement 55), 10 unpaid, 100 paid with a credit of 50.
std::unique_ptr<core::testing::CoreStation> list_station(std::string_view script = {}) {
  auto cs = masterdata::testing::station(script);
  core::Station& st = cs->st;
  auto line = [](const char* nr, const char* paid, const char* settlement = "0") {
    return Fields{{"BCH_NR", nr}, {"RECH_NR", nr}, {"BCH_ART", "P"}, {"AGT_CODE", "001"},
                  {"NAME", "MEIER"}, {"SEX", "MR"}, {"BEZ_KND", paid}, {"ABR_A_NR", settlement}};
  };
  add_lines(st, {line("1", "+"), line("7", "-"), line("7", "+", "55"), line("10", "-"), line("100", "+")});
  auto invoice = [](const char* nr, const char* amount, std::vector<const char*> deposits, const char* remark = "") {
    Fields f{{"RECH_NR", nr}, {"BCH_NR", nr}, {"RECH", "2"}, {"RECH_DAT", "20260301"}, {"BETRAG", amount},
             {"BEMERKUNG", remark}, {"WAEHRUNG", "EUR"}};
    double sum = 0;
    for (std::size_t i = 0; i < deposits.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      f["ANZAHLNG_" + n] = deposits[i];
      f["ZAHL_DAT_" + n] = "2026031" + n;
      f["ZAHL_ART_" + n] = "BAR";
      sum += std::stod(deposits[i]);
    }
    f["ANZAHLNG_G"] = std::to_string(sum);
    f["RESTBETRAG"] = std::to_string(std::stod(amount) - sum);
    return f;
  };
  add_invoices(st, {invoice("1", "100", {"100"}), invoice("7", "500", {"100", "50", "50"}, "DREI RATEN"),
                           invoice("10", "300", {}), invoice("100", "200", {"250"})});
  return cs;
}

// Runs the list until the keys run out or it ends; true when it ended.
bool run_list(core::Station& st) {
  bool ended = true;
  try {
    invoice_list(st);
  } catch (const console::ScriptExhausted&) {
    ended = false;
  }
  st.areas.close_all();
  return ended;
}

// The booking numbers the grid shows (first column, rows below the headings).
Rows listed(const pelora::testing::ScreenText& s) {
  Rows out;
  for (int row = 8; row <= 20; ++row) {
    std::string cell = s.text_at(row, 3, 7);
    cell.erase(0, cell.find_first_not_of(' '));
    if (!cell.empty() && std::isdigit(static_cast<unsigned char>(cell[0]))) out.push_back(cell);
  }
  return out;
}

// Appends invoice records to RECH<year> (its index kept).
void add_invoices(core::Station& st, const std::vector<Fields>& rows) {
  const int area = st.areas.free_area();
  db::WorkArea* rech = core::open_table(st, {.table = "RECH", .area = area, .alias = "SEEDRECH"}, false);
  ASSERT_NE(rech, nullptr);
  for (const Fields& row : rows) {
    ASSERT_TRUE(rech->append_blank());
    for (const auto& [name, value] : row) {
      const db::FieldDesc& d = rech->field_desc(rech->field(name));
      if (d.type == db::FieldType::Numeric) rech->set_num(name, std::stod(value));
      else if (d.type == db::FieldType::Date) rech->set_date(name, text::from_dtos(value));
      else rech->set_text(name, value);
    }
    rech->commit();
    rech->unlock();
  }
  st.areas.close(area);
}

Rows invoices(core::Station& st, std::vector<std::string> fields) { return rows_of(st, "RECH2026", std::move(fields)); }
Rows list_flags(core::Station& st) { return rows_of(st, "PL_2026", {"BCH_NR", "RECH_NR", "BEZ_KND"}); }

using testing::set_supervisor_code;
// Eight keys fill the code entry, which ends by itself.
constexpr std::string_view kCode = "chef2024";

// The filter form: from, to, state; then the list.
std::string filter(std::string_view from, std::string_view to, std::string_view state) {
  return std::string(from) + "{Enter}" + std::string(to) + "{Enter}" + std::string(state) + "{Enter}";
}
// From the first column of the grid to the column "ANZAHLUNG".
constexpr std::string_view kToDeposits = "{Right}{Right}{Right}{Right}{Right}";

TEST(InvoiceList, FilterByBookingNumbersAndPaymentState) {
  struct Case {
    const char* what;
    std::string keys;
    Rows shown;
  } cases[] = {
      {"everything", filter("", "", ""), {"1", "7", "10", "100"}},
      {"paid, a credit included", filter("", "", "+"), {"1", "100"}},
      {"partly paid", filter("", "", "/"), {"7"}},
      {"nothing paid", filter("", "", "-"), {"10"}},
      {"booking numbers 5 to 50", filter("5", "50", ""), {"7", "10"}},
      {"from 10, paid", filter("10", "", "+"), {"100"}},
      {"no such state: refused, then blank", filter("", "", "x") + "{Backspace} {Enter}", {"1", "7", "10", "100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = list_station(c.keys);
    EXPECT_FALSE(run_list(cs->st));
    EXPECT_EQ(listed(pelora::testing::screen_text_of(cs->hs.backend.screen())), c.shown) << cs->hs.backend.screen().dump();
  }
  auto cs = list_station(filter("", "", ""));
  run_list(cs->st);
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "[Enter]:Aendern [F7]:RECH.Info [F8]:Suchen [Strg+F8]:KND.Info [F9]:Drucken");
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "BCH-NR |RECH-DAT|RECH-NR|RECH|BETRAG   |ANZAHLUNG|RESTBETRAG|BELEG-NR");
}

TEST(InvoiceList, EmptyTable) {
  auto cs = masterdata::testing::station("");
  EXPECT_FALSE(run_list(cs->st));
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "Kein Eintrag ! Bitte eine Taste druecken !");
}

// Enter on "ANZAHLUNG" opens the lowest empty slot only; a deposit that
// pays the rest marks every line of the booking paid but the one an agency
// settlement covers, whose flag stays; removing it again (Ctrl+Enter: all
// eight slots) makes them unpaid.
TEST(InvoiceList, DepositEditorAndThePaidFlags) {
  // Booking 7 is the second row. Slot 4: 300 on 15.03.26 by transfer, remark kept.
  auto cs = list_station(filter("", "", "") + "{Down}" + std::string(kToDeposits) +
                         "{Enter}300{Enter}150326{Enter}ueberweisung{Enter}{Enter}{Enter}{Esc}");
  core::Station& st = cs->st;
  // The settled line carries "-" here, to show that it is left alone.
  EXPECT_TRUE(run_list(st));
  EXPECT_EQ(invoices(st, {"BCH_NR", "ANZAHLNG_3", "ANZAHLNG_4", "ZAHL_DAT_4", "ZAHL_ART_4", "ANZAHLNG_G",
                          "RESTBETRAG", "BEMERKUNG", "BEARBEITER"})
                .at(1),
            "7|50.00|300.00|20260315|UEBERWEISUNG|500.00|0.00|DREI RATEN|ANNA");
  EXPECT_EQ(list_flags(st), (Rows{"1|1|+", "7|7|+", "7|7|+", "10|10|-", "100|100|+"}));

  // Ctrl+Enter: slots 1 to 8; slot 4 emptied again.
  cs->hs.type(filter("", "", "") + "{Down}" + std::string(kToDeposits) + "{Ctrl+Enter}{Enter*9}{Ctrl+Y}0{PgDn}{Enter}{Enter}{Esc}");
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  EXPECT_EQ(invoices(st, {"BCH_NR", "ANZAHLNG_4", "ANZAHLNG_G", "RESTBETRAG"}).at(1), "7|0.00|200.00|300.00");
  EXPECT_EQ(list_flags(st), (Rows{"1|1|+", "7|7|-", "7|7|+", "10|10|-", "100|100|+"}));
}

TEST(InvoiceList, DepositEditorAsksTheSupervisorCodeFirstWhenSet) {
  // Enter: the code, back in the list; Enter again: the editor (slot 1 of booking 10).
  auto cs = list_station(filter("", "", "") + "{Down}{Down}" + std::string(kToDeposits) + "{Enter}" +
                         std::string(kCode) + "{Enter}300{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}");
  core::Station& st = cs->st;
  st.settings.put(kSupervisorCodeForDepositEdits, true);
  st.g.P_SV = true;
  set_supervisor_code(st);
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  EXPECT_EQ(invoices(st, {"BCH_NR", "ANZAHLNG_1", "RESTBETRAG"}).at(2), "10|300.00|0.00");
  EXPECT_EQ(list_flags(st).at(3), "10|10|+");
}

TEST(InvoiceList, OverviewShowsACredit) {
  // F7 on booking 100 (last row), and BEZ_INFO as the passenger list calls it.
  auto cs = list_station(filter("", "", "") + "{Down}{Down}{Down}{F7}");
  EXPECT_FALSE(run_list(cs->st));
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), " GUTSCHRIFT  :     -50.00");
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), " Anzahlung 1.:     250.00");

  auto other = list_station("");
  try {
    BEZ_INFO(other->st, 7);
  } catch (const console::ScriptExhausted&) {
  }
  EXPECT_SCREEN_CONTAINS(other->hs.backend.screen(), " RESTBETRAG  :     300.00");
  EXPECT_SCREEN_CONTAINS(other->hs.backend.screen(), "Bemerk.: DREI RATEN");
  auto closed = list_station("{Enter}");
  BEZ_INFO(closed->st, 7);
  EXPECT_FALSE(closed->st.areas.area(10).used()) << "opened for the look and closed again";
  // No invoice: nothing shown, no key taken.
  auto none = list_station("");
  BEZ_INFO(none->st, 42);
  EXPECT_FALSE(pelora::testing::screen_text_of(none->hs.backend.screen()).contains("Anzahlung"));
}

// An invoice of millions shows its total and rest whole, taking the
// blank before their column, never as stars.
TEST(InvoiceList, OverviewShowsALargeInvoiceWhole) {
  auto cs = list_station(filter("", "", "") + "{Down}{Down}{Down}{Down}{F7}");
  add_lines(cs->st,
            {{{"BCH_NR", "200"}, {"RECH_NR", "200"}, {"BCH_ART", "P"}, {"AGT_CODE", "001"}, {"NAME", "GROSS"}}});
  add_invoices(cs->st, {{{"RECH_NR", "200"}, {"BCH_NR", "200"}, {"RECH", "2"}, {"RECH_DAT", "20260301"},
                         {"BETRAG", "2500000"}, {"ANZAHLNG_1", "100"}, {"ANZAHLNG_G", "100"},
                         {"RESTBETRAG", "2499900"}, {"WAEHRUNG", "EUR"}}});
  EXPECT_FALSE(run_list(cs->st));
  const auto screen = pelora::testing::screen_text_of(cs->hs.backend.screen());
  EXPECT_SCREEN_CONTAINS(screen, " GESAMT .....: 2500000.00 ");
  EXPECT_SCREEN_CONTAINS(screen, " RESTBETRAG  : 2499900.00 ");
  EXPECT_FALSE(screen.contains("*")) << screen.dump();
}

TEST(InvoiceList, SearchMovesToTheFoundBookingsInvoice) {
  // F8, booking number 10 in the search form, Enter in the booking window; then F7 of that row.
  auto cs = list_station(filter("", "", "") + "{F8}{Enter}{Enter}10{PgDn}{Enter}{F7}");
  EXPECT_FALSE(run_list(cs->st));
  EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), " GESAMT .....:     300.00");
  // A booking without an invoice.
  auto none = list_station(filter("", "", "") + "{F8}{Enter}{Enter}999{PgDn}{Esc}");
  add_lines(none->st, {{{"BCH_NR", "999"}, {"NAME", "OHNE"}}});
  EXPECT_FALSE(run_list(none->st));
  EXPECT_SCREEN_CONTAINS(none->hs.backend.screen(), "Nicht gefunden !");
}

TEST(InvoiceList, CellEdits) {
  // Enter on BELEG-NR (column 8) and on BEMERKUNG; Ctrl+Enter on BETRAG with the supervisor code.
  auto cs = list_station(filter("", "", "") + "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}q-77{Enter}" +
                         "{Right}{Enter}{Ctrl+Y}neu{Enter}" + "{Left}{Left}{Left}{Left}{Ctrl+Enter}" +
                         std::string(kCode) + "{Ctrl+Y}150{Enter}{Esc}");
  core::Station& st = cs->st;
  set_supervisor_code(st);
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  EXPECT_EQ(invoices(st, {"BCH_NR", "BELEG_NR", "BEMERKUNG", "BETRAG"}).at(0), "1|Q-77|NEU|150.00");
}

TEST(InvoiceList, DeleteAsksTheSupervisorCodeOnceAndNKeepsTheInvoice) {
  auto cs = list_station(filter("", "", "") + "{Del}" + std::string(kCode) + "{Enter}N{Enter}" +
                         "{Down}{Del}{Enter}{Enter}{Esc}");
  core::Station& st = cs->st;
  set_supervisor_code(st);
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  EXPECT_EQ(invoices(st, {"BCH_NR"}), (Rows{"1", "7", "10", "100"}));
  // Without the payment right Del does nothing.
  auto no_right = list_station(filter("", "", "") + "{Del}{Esc}");
  no_right->st.g.B(7) = false;
  EXPECT_TRUE(run_list(no_right->st));
}

// ---- Deletion ------------------------------------------------------------------------

// A payment row of `nr` in a book as the invoice payment writes it.
void pay_row(core::Station& st, std::string_view prefix, int area, std::string_view art, double einnahme,
             std::string_view code = "RECH") {
  ASSERT_TRUE(cashbooks::KASSE_OP(st, prefix, "2026", area));
  cashbooks::BookRow r;
  r.X_DATUM = st.today();
  r.X_CODE = std::string(code);
  r.X_ART = std::string(art);
  r.X_EINNAHME = einnahme;
  db::WorkArea& book = st.areas.area(area);
  {
    db::FileLock lock(book);
    cashbooks::append_row(st, book, r);
  }
  st.areas.close(area);
}

Rows book(core::Station& st, std::string_view name) { return rows_of(st, name, {"CODE", "ART", "EINNAHME"}); }

// Payment rows of invoices 1, 10 and 100 and a settlement row in both day
// books and the agency's account.
void payment_rows(core::Station& st) {
  pay_row(st, "BAR_", 21, "AGT:001   BCH-NR:1", 100);
  pay_row(st, "BAR_", 21, "AGT:001   BCH-NR:10", 10);
  pay_row(st, "BAR_", 21, "AGT:001   AGT-ABR-NR:1", 5, "ABR");
  pay_row(st, "S_U_", 22, "AGT:001   BCH-NR:100", 250);
  pay_row(st, "S_U_", 22, "AGT:001   BCH-NR:1  ", 1);
  pay_row(st, "A001", 20, "BCH-NR:1", 100);
  pay_row(st, "A001", 20, "BCH-NR:10", 10);
}

TEST(InvoiceDeletion, PaymentRowMatching) {
  struct Case {
    const char* code;
    const char* art;
    double nr;
    bool match;
  } cases[] = {
      {"RECH", "AGT:001   BCH-NR:1", 1, true},  {"RECH", "BCH-NR:1   ", 1, true},
      {"rech ", "VER:SON   BCH-NR:1", 1, true}, {"RECH", "AGT:001   BCH-NR:10", 1, false},
      {"RECH", "BCH-NR:100", 1, false},         {"RECH", "BCH-NR:1", 11, false},
      {"ABR", "BCH-NR:1", 1, false},            {"RECH", "BCH-NR:1 X", 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_invoice_payment(c.code, c.art, "RECH", c.nr), c.match) << c.code << " " << c.art << " " << c.nr;
}

// Del on invoice 1, "J": its rows leave both day books and the account,
// those of 10 and 100 stay; the line loses its invoice number.
TEST(InvoiceDeletion, CascadeTakesExactlyTheInvoicesRows) {
  auto cs = list_station(filter("", "", "") + "{Del}" + std::string(kCode) + "{Enter}J{Enter}{Enter}");
  core::Station& st = cs->st;
  set_supervisor_code(st);
  payment_rows(st);
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  EXPECT_EQ(book(st, "BAR_2026"), (Rows{"RECH|AGT:001   BCH-NR:10|10.00", "ABR|AGT:001   AGT-ABR-NR:1|5.00"}));
  EXPECT_EQ(book(st, "S_U_2026"), (Rows{"RECH|AGT:001   BCH-NR:100|250.00"}));
  EXPECT_EQ(book(st, "A0012026"), (Rows{"RECH|BCH-NR:10|10.00"}));
  EXPECT_EQ(invoices(st, {"BCH_NR"}), (Rows{"7", "10", "100"}));
  EXPECT_EQ(list_flags(st).at(0), "1|0|-");
}

// The deletion of invoice 1 killed at each of its writes in turn: after the
// next login its payment rows in both day books and the account, its
// line's invoice number and the invoice itself are all gone, or all there.
TEST(InvoiceDeletion, KilledAtAnyWriteTakesBackAllOrNothing) {
  std::unique_ptr<core::testing::CoreStation> cs;
  int whole = 0, none = 0;
  const auto live = [](Rows rows) {
    std::erase_if(rows, [](const std::string& r) { return r.starts_with("*"); });
    return rows;
  };
  const int points = pelora::testing::kill_at_each_point(
      [&](int) {
        cs = list_station();
        payment_rows(cs->st);
        cs->st.areas.close_all();
      },
      [&](pelora::testing::KillSwitch& kill) {
        pelora::testing::HeadlessStation hs("");
        core::Station st(hs.console, hs.clock, cs->st.paths.root(), core::testing::test_options());
        masterdata::testing::log_in(st);
        kill.arm(st.areas);
        delete_invoice(st, 1);
        return 0;
      },
      [&](int, bool) {
        core::Station& st = cs->st;
        core::finish_stopped_postings(st);
        const Rows numbers = live(invoices(st, {"BCH_NR"}));
        if (std::find(numbers.begin(), numbers.end(), "1") == numbers.end()) {
          ++whole;
          EXPECT_EQ(live(book(st, "BAR_2026")), (Rows{"RECH|AGT:001   BCH-NR:10|10.00", "ABR|AGT:001   AGT-ABR-NR:1|5.00"}));
          EXPECT_EQ(live(book(st, "S_U_2026")), (Rows{"RECH|AGT:001   BCH-NR:100|250.00"}));
          EXPECT_EQ(live(book(st, "A0012026")), (Rows{"RECH|BCH-NR:10|10.00"}));
          EXPECT_EQ(list_flags(st).at(0), "1|0|-");
        } else {
          ++none;
          EXPECT_EQ(live(book(st, "BAR_2026")).size(), 3u);
          EXPECT_EQ(live(book(st, "S_U_2026")).size(), 2u);
          EXPECT_EQ(live(book(st, "A0012026")).size(), 2u);
          EXPECT_EQ(list_flags(st).at(0), "1|1|+");
        }
      });
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
  std::printf("invoice deletion: %d kill points, %d left nothing, %d the whole deletion\n", points, none, whole);
}

// Invoice 7: the line of agency settlement 55 keeps its "+", the other is unpaid.
TEST(InvoiceDeletion, AgencySettledLineKeepsItsFlag) {
  auto cs = list_station();
  core::Station& st = cs->st;
  const InvoiceDeletion r = delete_invoice(st, 7);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(list_flags(st), (Rows{"1|1|+", "7|0|-", "7|0|+", "10|10|-", "100|100|+"}));
  EXPECT_EQ(invoices(st, {"BCH_NR"}), (Rows{"1", "10", "100"}));
}

// Another station holds a table of the cascade open: nothing changes.
TEST(InvoiceDeletion, RefusedWhileAnotherStationHoldsABook) {
  for (const char* held : {"BAR_2026", "S_U_2026", "A0012026", "RECH2026"}) {
    SCOPED_TRACE(held);
    auto cs = list_station(filter("", "", "") + "{Del}" + std::string(kCode) + "{Enter}J{Enter}{Enter}{Enter}{Enter}");
    core::Station& st = cs->st;
    set_supervisor_code(st);
    payment_rows(st);
    const Rows before_bar = book(st, "BAR_2026"), before_su = book(st, "S_U_2026"), before_acc = book(st, "A0012026");
    {
      core::testing::OtherStation other(st.data_dir());
      ASSERT_TRUE(other.areas.use(1, held, db::OpenMode::Shared));
      run_list(st);
      EXPECT_SCREEN_CONTAINS(cs->hs.backend.screen(), "nicht verfuegbar ! Nichts geaendert !");
    }
    EXPECT_EQ(book(st, "BAR_2026"), before_bar);
    EXPECT_EQ(book(st, "S_U_2026"), before_su);
    EXPECT_EQ(book(st, "A0012026"), before_acc);
    EXPECT_EQ(invoices(st, {"BCH_NR"}), (Rows{"1", "7", "10", "100"}));
    EXPECT_EQ(list_flags(st).at(0), "1|1|+");
  }
}

// A station stopped after marking the rows but before the invoice: the
// invoice is still listed, and deleting it again finishes the work.
TEST(InvoiceDeletion, SecondRunFinishesAStoppedOne) {
  auto cs = list_station();
  core::Station& st = cs->st;
  payment_rows(st);
  {
    ASSERT_TRUE(cashbooks::KASSE_OP(st, "BAR_", "2026", 21));
    db::WorkArea& bar = st.areas.area(21);
    bar.go_top();  // the row of invoice 1, marked as the stopped run left it
    db::RecordLock lock(bar);
    bar.delete_record();
  }
  st.areas.close_all();
  EXPECT_EQ(rows_of(st, "BAR_2026", {"ART"}).at(0), "*AGT:001   BCH-NR:1");
  EXPECT_TRUE(delete_invoice(st, 1).done);
  EXPECT_EQ(book(st, "BAR_2026").size(), 2u);
  EXPECT_EQ(book(st, "S_U_2026"), (Rows{"RECH|AGT:001   BCH-NR:100|250.00"}));
  EXPECT_EQ(invoices(st, {"BCH_NR"}), (Rows{"7", "10", "100"}));
}

// Another process pays invoice 10 by transfer again and again while this
// one deletes it: whichever way they meet, the day book, the agency's
// account and the invoice record agree on what was paid.
TEST(InvoiceDeletion, WhileAnotherProcessPostsPayments) {
  auto cs = list_station();
  const std::filesystem::path root = cs->st.paths.root();
  const bool ok = pelora::testing::run_in_processes(2, [&](int p) {
    sys::SystemClock clock;
    if (p == 0) {
      for (int i = 0; i < 4; ++i) {
        // Customer invoice, "Rechnung begleichen", "J", transfer, 10, then the detail panel.
        pelora::testing::HeadlessStation hs("{Enter}{Left}{Enter}J{Enter}{Down}{Down}{Enter}{Enter}10{Enter}{Enter}{Esc}");
        core::Station st(hs.console, clock, root, core::testing::test_options());
        masterdata::testing::log_in(st);
        try {
          RECH(st, RechMode::Known, 10);
        } catch (const console::ScriptExhausted&) {
        }
        st.areas.close_all();
      }
      return 0;
    }
    pelora::testing::HeadlessStation hs(std::string(400, '\r'));
    core::Station st(hs.console, clock, root, core::testing::test_options());
    masterdata::testing::log_in(st);
    st.g.P_BC_NR = 2;
    core::set_user_names(st.g);
    // The first payment is in the books before the deletion starts.
    const std::filesystem::path first = st.data_dir() / "S_U_2026.DBF";
    const pelora::testing::Patience waiting;
    while (!std::filesystem::exists(first))
      if (!waiting.again()) return 2;
    const pelora::testing::Patience patience;
    do {
      if (delete_invoice(st, 10).done) return 0;
    } while (patience.again());
    return 1;
  });
  ASSERT_TRUE(ok);
  core::Station& st = cs->st;
  double su = 0, account = 0, slots = 0;
  for (const std::string& r : rows_of(st, "S_U_2026", {"ART", "EINNAHME"}))
    if (r.find("BCH-NR:10|") != std::string::npos) su += std::stod(r.substr(r.find('|') + 1));
  if (std::filesystem::exists(st.data_dir() / "A0012026.DBF"))
    for (const std::string& r : rows_of(st, "A0012026", {"ART", "EINNAHME"}))
      if (r.starts_with("BCH-NR:10|")) account += std::stod(r.substr(r.find('|') + 1));
  for (const std::string& r : invoices(st, {"BCH_NR", "ANZAHLNG_G"}))
    if (r.starts_with("10|")) slots += std::stod(r.substr(3));
  EXPECT_DOUBLE_EQ(su, account);
  EXPECT_DOUBLE_EQ(su, slots);
  for (const std::string& r : rows_of(st, "S_U_2026", {"ART"})) EXPECT_NE(r.front(), '*') << "packed";
}

// ---- The printout --------------------------------------------------------------------

using pelora::testing::file_bytes;

// Sixty invoices: the list breaks its page with the subtotal; seven-digit
// booking numbers print whole.
void many_invoices(core::Station& st) {
  std::vector<Fields> rows;
  for (int i = 1; i <= 60; ++i) {
    const std::string nr = std::to_string(1000000 + i);
    rows.push_back({{"RECH_NR", nr}, {"BCH_NR", nr}, {"RECH_DAT", "20260301"}, {"BETRAG", "100"},
                    {"ANZAHLNG_1", "40"}, {"ZAHL_DAT_1", "20260302"}, {"ZAHL_DAT_2", "20260310"},
                    {"ANZAHLNG_2", "10"}, {"ANZAHLNG_G", "50"}, {"RESTBETRAG", "50"}, {"BEMERKUNG", "rate"}});
  }
  add_invoices(st, rows);
}

TEST(InvoiceListPrintout, PagesAndSumsOnThePrinter) {
  auto cs = masterdata::testing::station(filter("", "", "") + "{F9}{Enter}N{Enter}{Esc}");
  core::Station& st = cs->st;
  st.reports.add("RECH_ALD", RECH_ALD);
  many_invoices(st);
  const std::filesystem::path printer = cs->hs.root.path() / "drucker.txt";
  st.g.P_DOSPRN = printer.string();
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump() << cs->hs.screen().dump();
  const std::string out = file_bytes(printer);
  EXPECT_NE(out.find("R E C H N U N G E N (Resultat)"), std::string::npos) << out;
  EXPECT_NE(out.find("1000001   1000001  01.03.26         100.00          50.00          50.00  10.03.26  RATE"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(std::string(4, ' ') + "ZWISCHENSUMME:                 4700.00        2350.00        2350.00"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Seite:  2"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string(19, ' ') + "GESAMT:         6000.00        3000.00        3000.00"), std::string::npos)
      << out;
  EXPECT_NE(out.find('\f'), std::string::npos);
}

TEST(InvoiceListPrintout, ToPdf) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  auto cs = masterdata::testing::station(filter("", "", "") + "{F9}P{Enter}{Enter}{Esc}");
  core::Station& st = cs->st;
  st.reports.add("RECH_ALD", RECH_ALD);
  many_invoices(st);
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(st.paths.dir(sys::Dir::Pdf)))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const sys::ProcessResult r = sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  EXPECT_NE(r.stdout_text.find("1000060"), std::string::npos) << r.stdout_text;
  EXPECT_NE(r.stdout_text.find("GESAMT:"), std::string::npos) << r.stdout_text;
  EXPECT_EQ(r.stdout_text.find("ZWISCHENSUMME:"), std::string::npos) << "pages break only on paper";
}

// The printer's spool around the page break and at the end, with the
// printer codes marked.
TEST(InvoiceListPrintout, PageBreakAndEndOnThePrinterWholeRows) {
  auto cs = masterdata::testing::station(filter("", "", "") + "{F9}{Enter}N{Enter}{Esc}");
  core::Station& st = cs->st;
  st.reports.add("RECH_ALD", RECH_ALD);
  core::testing::set_marked_printer_codes(st.g);
  many_invoices(st);
  const std::filesystem::path printer = cs->hs.root.path() / "drucker.txt";
  st.g.P_DOSPRN = printer.string();
  EXPECT_TRUE(run_list(st)) << cs->hs.backend.screen().dump();
  const std::string out = pelora::testing::spool_text(file_bytes(printer));
  EXPECT_EQ(pelora::testing::lines_around(out, "ZWISCHENSUMME:", 1, 14), R"(       ----------------------------------------------------------------------------------------------------------------------------
           ZWISCHENSUMME:                 4700.00        2350.00        2350.00[FF]









                                                                                                    Seite:  2


                   ZWISCHENSUMME:         4700.00        2350.00        2350.00
)");
  EXPECT_EQ(pelora::testing::lines_around(out, "GESAMT:", 2, 3), R"(       1000060   1000060  01.03.26         100.00          50.00          50.00  10.03.26  RATE                                    |
       ----------------------------------------------------------------------------------------------------------------------------
                          GESAMT:         6000.00        3000.00        3000.00<10>[FF])");
  EXPECT_EQ(out.substr(0, out.find("1000001")), R"(<10>



    R E C H N U N G E N (Resultat)
    ------------------------------                             15.01.26

    <17>


       BCH-NR   RECH-NR   RECH-DAT         BETRAG      ANZAHLUNG     RESTBETRAG  ZAHL-DAT  BEMERKUNG
       ------   -------   --------  -------------  -------------  -------------  --------  ----------------------------------------
       )");
}

}  // namespace
}  // namespace pelora::documents

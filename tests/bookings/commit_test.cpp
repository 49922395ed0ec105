// The commit of a booking: numbers under the passenger-list lock, the
// lines moved whole, a station stopped at any step of the commit losing
// and duplicating nothing, the invoice record as part of booking entry's
// commit, and four stations committing at once.

#include "bookings/commit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../documents/booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "../products/flight_fixture.h"
#include "bookings/booking_driver.h"
#include "bookings/booking_vars.h"
#include "core/batch.h"
#include "documents/documents.h"
#include "core/tables.h"
#include "platform/db/ntx.h"
#include "products/products.h"
#include "support/index_check.h"
#include "support/kill_points.h"
#include "support/processes.h"

namespace pelora::bookings {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::rows_of;

// A logged-in station of user `user` with the passenger list in area 1 and
// a fresh work table in area 2.
std::unique_ptr<core::testing::CoreStation> commit_station(const core::testing::CoreStation* other = nullptr,
                                                          int user = 1) {
  auto cs = other ? masterdata::testing::station_on(*other) : masterdata::testing::station();
  cs->st.g.P_BC_NR = user;
  core::set_user_names(cs->st.g);
  EXPECT_NE(core::open_table(cs->st, {"PL_"}), nullptr);
  EXPECT_NE(open_work_table(cs->st, WorkTableStart::Fresh), nullptr);
  return cs;
}

db::WorkArea& pl_of(core::testing::CoreStation& cs) { return cs.st.areas.area(1); }
db::WorkArea& work_of(core::testing::CoreStation& cs) { return cs.st.areas.area(2); }

void add_work_line(db::WorkArea& work, std::string_view name, std::string_view sex = "MR") {
  ASSERT_TRUE(work.append_blank());
  work.set_text("NAME", name);
  work.set_text("SEX", sex);
  work.set_text("BCH_ART", "P");
  work.set_num("LST_PRS", 100);
  work.commit();
  work.unlock();
}

// A station of user `user` as booking entry has it: the passenger list in
// area 1, the work table as it is in area 2 (held by this station).
std::unique_ptr<core::testing::CoreStation> entry_station(const core::testing::CoreStation& base, int user = 1) {
  auto cs = masterdata::testing::station_on(base);
  cs->st.g.P_BC_NR = user;
  core::set_user_names(cs->st.g);
  EXPECT_NE(core::open_table(cs->st, {"PL_"}), nullptr);
  EXPECT_NE(open_work_table(cs->st, WorkTableStart::Keep), nullptr);
  return cs;
}

// A logged-in station of another user: its login finishes what stopped
// stations left.
void next_login(const core::testing::CoreStation& base) {
  auto cs = masterdata::testing::station_on(base);
  cs->st.g.P_BC_NR = 2;
  core::set_user_names(cs->st.g);
  core::finish_stopped_postings(cs->st);
  finish_stopped_commits(cs->st);
}

// A line appended straight to the list, as a commit appends one of
// add_work_line's lines.
void add_list_line(core::Station& st, double nr, std::string_view name) {
  documents::testing::add_lines(st, {{{"BCH_NR", std::to_string(static_cast<int>(nr))},
                                                    {"NAME", std::string(name)},
                                                    {"SEX", "MR"},
                                                    {"BCH_ART", "P"},
                                                    {"LST_PRS", "100"}}});
}

std::vector<std::string> list(core::Station& st) { return rows_of(st, "PL_2026", {"BCH_NR", "NAME"}); }

// Booking entry's posting of the work table in area 2 into the list in
// area 1, with the booking's invoice record, as commit_booking makes it.
CommitResult post_with_invoice(core::Station& st, const db::WaitPolicy& policy) {
  db::WorkArea* rech = core::open_table(st, {.table = "RECH", .area = 10}, false);
  if (rech == nullptr) return CommitResult{CommitStatus::LockRefused};
  const InvoicePlanner invoice = [&](db::Intent& in, std::int64_t number, db::WorkArea& lines,
                                     const std::vector<std::uint32_t>& recnos) {
    const documents::PlannedInvoice p =
        documents::plan_booking_invoice(st, in, *rech, lines, recnos, static_cast<double>(number));
    return BookingInvoice{p.recorded, p.paid};
  };
  const CommitResult r = post_booking(st, st.areas.area(1), st.areas.area(2), *rech, policy, invoice);
  st.areas.close(10);
  return r;
}

TEST(Commit, NumbersTheLinesAndMovesThemIntoTheList) {
  auto cs = commit_station();
  core::Station& st = cs->st;
  // An empty work table stores nothing.
  EXPECT_EQ(commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::once()).status, CommitStatus::Empty);
  // An empty list gives number 1.
  add_work_line(work_of(*cs), "MEIER");
  add_work_line(work_of(*cs), "MEIER", "INF");
  CommitResult r = commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::once());
  EXPECT_EQ(r.status, CommitStatus::Stored);
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.appended, 2);
  EXPECT_EQ(list(st), (std::vector<std::string>{"1|MEIER", "1|MEIER"}));
  EXPECT_EQ(rows_of(st, "PL_2026", {"SEX"}), (std::vector<std::string>{"MR", "INF"})) << "whole lines, in order";
  EXPECT_TRUE(inspect_work_table(pl_of(*cs), work_of(*cs)).all_in_list());
  // Committed again (a station finishing a commit twice): nothing more.
  EXPECT_EQ(commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::once()).status, CommitStatus::Empty);
  EXPECT_EQ(list(st).size(), 2u);

  // The next booking follows the highest number, deleted seed lines included.
  documents::testing::add_lines(st, {{{"BCH_NR", "1000"}, {"BEMERKUNG", "LOESCHEN"}}}, true);
  ASSERT_NE(open_work_table(st, WorkTableStart::Fresh), nullptr);
  add_work_line(work_of(*cs), "SCHULZ");
  r = commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::once());
  EXPECT_EQ(r.number, 1001);
  EXPECT_EQ(list(st).back(), "1001|SCHULZ");
  EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR"}).back(), "1001") << "the work table's mark is not copied";
  EXPECT_EQ(pelora::testing::index_disagreement(pl_of(*cs)), "");
}

TEST(Commit, ListLockedElsewhereWritesNothing) {
  auto cs = commit_station();
  add_work_line(work_of(*cs), "MEIER");
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  const CommitResult r = commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::retries(2));
  EXPECT_EQ(r.status, CommitStatus::LockRefused);
  other.areas.close_all();
  EXPECT_TRUE(list(cs->st).empty());
  work_of(*cs).go_to(1);
  EXPECT_EQ(work_of(*cs).num("BCH_NR"), 0) << "not even numbered";
  EXPECT_FALSE(work_of(*cs).deleted());
  EXPECT_EQ(commit_work_table(pl_of(*cs), work_of(*cs), db::WaitPolicy::once()).number, 1);
}

// A station killed somewhere in a commit leaves its work table in one of
// these states; finishing the commit gives every line exactly once.
TEST(Commit, FinishingAStoppedCommit) {
  struct Case {
    const char* what;
    int numbered;        // work lines that got the number 5 before the stop
    int marked;          // of them, marked as in the list
    int listed;          // of them, appended to the list
    bool other_took_5;   // another station drew 5 since (none of ours reached the list)
    int in_list;         // what inspect says
    std::int64_t number; // the number the rest is stored under
  } cases[] = {
      {"stopped before numbering", 0, 0, 0, false, 0, 5},
      {"numbered, nothing appended", 3, 0, 0, false, 0, 5},
      {"numbered, 5 drawn elsewhere since", 3, 0, 0, true, 0, 6},
      {"first appended, not yet marked", 3, 0, 1, false, 1, 5},
      {"one marked, the second appended", 3, 1, 2, false, 2, 5},
      {"two marked", 3, 2, 2, false, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = commit_station();
    core::Station& st = cs->st;
    // The list stood at 4 when the stopped commit drew 5.
    add_list_line(st, 4, "VORHER");
    db::WorkArea& work = work_of(*cs);
    const char* names[] = {"ANTON", "BERTA", "CAESAR"};
    for (const char* n : names) add_work_line(work, n);
    ASSERT_TRUE(work.flock());
    for (int i = 0; i < c.numbered; ++i) {
      work.go_to(static_cast<std::uint32_t>(i + 1));
      work.set_num("BCH_NR", 5);
    }
    for (int i = 0; i < c.marked; ++i) {
      work.go_to(static_cast<std::uint32_t>(i + 1));
      work.delete_record();
    }
    work.unlock();
    for (int i = 0; i < c.listed; ++i) add_list_line(st, 5, names[i]);
    if (c.other_took_5) add_list_line(st, 5, "FREMD");

    const WorkTableState s = inspect_work_table(pl_of(*cs), work);
    EXPECT_EQ(s.lines, 3);
    EXPECT_EQ(s.in_list, c.in_list);
    const CommitResult r = commit_work_table(pl_of(*cs), work, db::WaitPolicy::once());
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.appended, 3 - c.in_list);
    std::map<std::string, int> seen;
    for (const std::string& row : list(st)) ++seen[row];
    const std::string n = std::to_string(c.number);
    EXPECT_EQ(seen[n + "|ANTON"], 1);
    EXPECT_EQ(seen[n + "|BERTA"], 1);
    EXPECT_EQ(seen[n + "|CAESAR"], 1);
    EXPECT_EQ(list(st).size(), 4u + (c.other_took_5 ? 1u : 0u));
    EXPECT_TRUE(inspect_work_table(pl_of(*cs), work).all_in_list());
  }
}

// Kills this process at the n-th crash point of a table (every record
// written to the list, the work table or the invoice table has one before
// its write, one after it and one per index after that).
int g_crash_countdown = 0;
void crash_count_down(db::CrashPoint) {
  if (--g_crash_countdown == 0) ::raise(SIGKILL);
}

// Booking entry's commit of a booking of two lines (each took its outbound
// seat when it was typed) killed at its n-th crash point, for every n, then
// another station logs in: the booking is in the list with both lines and
// its invoice record, or not in the list at all with its lines waiting in
// the work table; the seats are taken once either way.
TEST(Commit, KilledAnywhereLeavesNoBookingOrAWholeOneWithItsInvoice) {
  const products::FlightId flight{"XQ", "0100", "DUS", "AYT", ""};
  const text::Date day = *text::Date::from_ymd(2026, 7, 1);
  int whole = 0, none = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 500) << "the commit never got to its end";
    SCOPED_TRACE("killed at crash point " + std::to_string(n));
    auto base = masterdata::testing::station();
    {
      products::testing::FlightStore flights(base->st.data_dir());
      flights.add_flight(day, flight, 100, 100);
      flights.areas.close_all();
    }
    {
      auto cs = entry_station(*base);
      core::Station& st = cs->st;
      ASSERT_TRUE(core::open_tables(st, {{"FLGKONT"}, {"FLGKONTA"}}, false));
      products::SeatTables seats{st.areas.area(31), &st.areas.area(32)};
      db::WorkArea& work = st.areas.area(2);
      for (const char* name : {"ANTON", "BERTA"}) {
        add_work_line(work, name);
        work.set_date("H_ABFLGDAT", day);
        work.set_text("H_FLG_CODE", flight.code);
        work.set_text("H_FLG_NR", flight.nr);
        work.set_text("H_VON", flight.von);
        work.set_text("H_NACH", flight.nach);
        work.commit();
        ASSERT_TRUE(products::book_seats(seats, products::seat_line_of(work)).ok());
        work.unlock();
      }
      st.areas.close_all();
    }
    const pid_t pid = pelora::testing::spawn([&] {
      auto cs = entry_station(*base);
      core::Station& st = cs->st;
      // Every write and sync of the station counts, the journal's included.
      st.areas.set_crash_hook(&crash_count_down);
      g_crash_countdown = n;
      return store_booking(st).status == CommitStatus::Stored ? 0 : 3;
    });
    const int code = pelora::testing::exit_code(pid);
    ASSERT_TRUE(code == 0 || code == -SIGKILL) << code;
    next_login(*base);

    core::Station& st = base->st;
    const std::vector<std::string> lines = rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"});
    const std::vector<std::string> invoices = rows_of(st, "RECH2026", {"BCH_NR", "RECH", "BETRAG"});
    if (lines.empty()) {
      ++none;
      EXPECT_TRUE(invoices.empty());
      auto owner = entry_station(*base);
      const WorkTableState s = inspect_work_table(owner->st.areas.area(1), owner->st.areas.area(2));
      EXPECT_EQ(s.lines, 2);
      EXPECT_EQ(s.in_list, 0);
    } else {
      ++whole;
      EXPECT_EQ(lines, (std::vector<std::string>{"1|ANTON|1", "1|BERTA|1"}));
      EXPECT_EQ(invoices, (std::vector<std::string>{"1|2|200.00"}));
      // The work table offers nothing: every line of the stored booking is
      // marked as in the list.
      EXPECT_EQ(rows_of(st, st.g.P_TMP + "BCHX_1.DBF", {"NAME"}), (std::vector<std::string>{"*ANTON", "*BERTA"}));
      db::WorkArea* pl = core::open_table(st, {"PL_"});
      ASSERT_NE(pl, nullptr);
      EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
      st.areas.close_all();
    }
    EXPECT_EQ(rows_of(st, "FLGKONT", {"KONT_R"}), (std::vector<std::string>{"98"}));
    // The next login finds nothing more to do.
    next_login(*base);
    EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"}), lines);
    EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "RECH", "BETRAG"}), invoices);
    if (code == 0) break;
  }
  EXPECT_GT(none, 0);
  EXPECT_GT(whole, 10);
  std::printf("booking commit: %d kill points, %d left nothing, %d the whole booking\n", whole + none - 1, none, whole);
}

// Station A (user 1) commits a booking of four lines through booking
// entry's commit and is stopped at each of its writes in turn, holding
// what it holds; meanwhile station B (user 2) commits its own four lines
// and waits for A's locks; then A is killed. B gets the locks and
// finishes A's posting before it draws its number. After the next logins
// the list holds two whole bookings under two numbers, each with its own
// invoice of 400.00 (or only B's, when A was stopped before its journal
// was written: A's lines then still wait in its work table), the list's
// indexes agree with it, and B met no fault and no message.
TEST(Commit, AStationGettingTheLocksOfAStoppedOneFinishesItsPostingAndDrawsTheNextNumber) {
  std::unique_ptr<core::testing::CoreStation> base;
  int both = 0, only_b = 0, waited = 0;
  auto names_of = [](char who) {
    std::vector<std::string> v;
    for (int i = 1; i <= 4; ++i) v.push_back(who + std::to_string(i));
    return v;
  };
  const int points = pelora::testing::stop_at_each_point(
      [&](int) {
        base = masterdata::testing::station();
        for (const int user : {1, 2}) {
          auto cs = entry_station(*base, user);
          for (const std::string& name : names_of(user == 1 ? 'A' : 'B')) add_work_line(cs->st.areas.area(2), name);
          cs->st.areas.close_all();
        }
      },
      [&](pelora::testing::KillSwitch& kill) {
        auto a = entry_station(*base);
        kill.arm(a->st.areas);
        return store_booking(a->st).status == CommitStatus::Stored ? 0 : 3;
      },
      [&](int, const std::function<void()>& kill) {
        waited += pelora::testing::another_station_waits(
            [&]() -> pelora::testing::Try {
              std::shared_ptr<core::testing::CoreStation> b = entry_station(*base, 2);
              return [b](std::string& why) {
                const CommitResult r = post_with_invoice(b->st, db::WaitPolicy::once());
                if (r.status == CommitStatus::Stored) return pelora::testing::Attempt::Done;
                if (r.status == CommitStatus::LockRefused) return pelora::testing::Attempt::Refused;
                why = "status " + std::to_string(static_cast<int>(r.status));
                return pelora::testing::Attempt::Failed;
              };
            },
            kill);
      },
      [&](int, bool killed) {
        core::Station& st = base->st;
        for (int login = 1; login <= 2; ++login) {
          SCOPED_TRACE("login " + std::to_string(login));
          next_login(*base);
          // Booking number -> the names of its lines, each line carrying its
          // booking's invoice number.
          std::map<std::string, std::vector<std::string>> bookings;
          for (const std::string& row : rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"})) {
            const auto bar = row.find('|'), last = row.rfind('|');
            const std::string nr = row.substr(0, bar);
            EXPECT_EQ(row.substr(last + 1), nr) << row;
            bookings[nr].push_back(row.substr(bar + 1, last - bar - 1));
          }
          std::map<char, std::string> number_of;  // station -> its booking's number
          std::vector<std::string> owed;
          for (const auto& [nr, names] : bookings) {
            const char who = names.front().front();
            EXPECT_EQ(names, names_of(who)) << "booking " << nr << ": whole, and one station's";
            EXPECT_TRUE(number_of.emplace(who, nr).second) << who << "'s booking under two numbers";
            owed.push_back(nr + "|" + nr + "|400.00");
          }
          std::vector<std::string> invoices = rows_of(st, "RECH2026", {"BCH_NR", "RECH_NR", "BETRAG"});
          std::sort(invoices.begin(), invoices.end());
          std::sort(owed.begin(), owed.end());
          EXPECT_EQ(invoices, owed) << "one invoice per booking, under its number";
          EXPECT_EQ(number_of.count('B'), killed ? 1u : 0u);
          if (number_of.count('A') == 0) {
            auto owner = entry_station(*base);
            const WorkTableState s = inspect_work_table(owner->st.areas.area(1), owner->st.areas.area(2));
            EXPECT_EQ(s.lines, 4);
            EXPECT_EQ(s.in_list, 0) << "A's booking is offered again";
          }
          db::WorkArea* pl = core::open_table(st, {"PL_"});
          ASSERT_NE(pl, nullptr);
          EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
          st.areas.close_all();
          if (login == 1 && killed) ++(number_of.count('A') ? both : only_b);
        }
      });
  EXPECT_GT(both, 0);
  EXPECT_GT(only_b, 0) << "a stop before A's journal is written leaves A's booking unmade";
  std::printf("booking commit stopped while another waits: %d points (the other refused before the kill at %d), "
              "%d both bookings, %d only the other's\n",
              points, waited, both, only_b);
}

// The invoice list deletes invoices: a booking stored whole does not get
// its deleted invoice back at the next login, though its lines stay in the
// work table until the next booking.
TEST(Commit, ADeletedInvoiceIsNotWrittenAgain) {
  auto base = masterdata::testing::station();
  {
    auto cs = entry_station(*base);
    add_work_line(cs->st.areas.area(2), "MEIER");
    EXPECT_EQ(store_booking(cs->st).number, 1);
  }
  ASSERT_EQ(rows_of(base->st, "RECH2026", {"BCH_NR"}), (std::vector<std::string>{"1"}));
  {
    core::testing::OtherStation other(base->st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "RECH2026", db::OpenMode::Exclusive));
    ASSERT_TRUE(other.areas.set_index(1, {"RECH2026"}));
    other.areas.area(1).go_top();
    other.areas.area(1).delete_record();
    other.areas.area(1).pack();
    other.areas.close_all();
  }
  next_login(*base);
  EXPECT_TRUE(rows_of(base->st, "RECH2026", {"BCH_NR"}).empty());
}

// Four stations commit bookings of two lines at once through `commit`, each
// line having taken its outbound seat as booking entry does; `check` then
// looks at what else the commit stored.
void four_stations_at_once(const std::function<CommitResult(core::Station&)>& commit,
                           const std::function<void(core::Station&)>& check) {
  constexpr int kStations = 4, kBookings = 12;
  auto base = masterdata::testing::station();
  {
    products::testing::FlightStore flights(base->st.data_dir());
    flights.add_flight(*text::Date::from_ymd(2026, 7, 1), products::FlightId{"XQ", "0100", "DUS", "AYT", ""}, 500, 500);
    flights.areas.close_all();
  }
  const bool ok = pelora::testing::run_in_processes(kStations, [&](int i) {
    auto cs = commit_station(base.get(), i + 1);
    core::Station& st = cs->st;
    if (!core::open_tables(st, {{"FLGKONT"}, {"FLGKONTA"}}, false)) return 2;
    products::SeatTables seats{st.areas.area(31), &st.areas.area(32), 1000000};
    for (int b = 0; b < kBookings; ++b) {
      st.areas.select(2);
      if (open_work_table(st, WorkTableStart::Fresh) == nullptr) return 3;
      for (int l = 0; l < 2; ++l) {
        db::WorkArea& work = st.areas.area(2);
        if (!work.append_blank()) return 4;
        work.set_text("NAME", "S" + std::to_string(i) + "B" + std::to_string(b) + "L" + std::to_string(l));
        work.set_text("SEX", "MR");
        work.set_date("H_ABFLGDAT", *text::Date::from_ymd(2026, 7, 1));
        work.set_text("H_FLG_CODE", "XQ");
        work.set_text("H_FLG_NR", "0100");
        work.set_text("H_VON", "DUS");
        work.set_text("H_NACH", "AYT");
        work.commit();
        if (!products::book_seats(seats, products::seat_line_of(work)).ok()) return 5;
        work.unlock();
      }
      const CommitResult r = commit(st);
      if (r.status != CommitStatus::Stored || r.appended != 2) return 6;
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  core::Station& st = base->st;
  std::map<std::string, std::set<std::string>> by_number;
  for (const std::string& row : list(st)) {
    const auto bar = row.find('|');
    by_number[row.substr(0, bar)].insert(row.substr(bar + 1, 3));  // "S<i>B" of the name
  }
  EXPECT_EQ(list(st).size(), static_cast<std::size_t>(kStations * kBookings * 2)) << "no line lost";
  EXPECT_EQ(by_number.size(), static_cast<std::size_t>(kStations * kBookings)) << "one number per booking";
  for (const auto& [nr, stations] : by_number) EXPECT_EQ(stations.size(), 1u) << "booking " << nr << " is mixed";
  EXPECT_EQ(rows_of(st, "FLGKONT", {"KONT_R"}), (std::vector<std::string>{std::to_string(500 - kStations * kBookings * 2)}));
  db::WorkArea* pl = core::open_table(st, {"PL_"});
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
  st.areas.close_all();
  check(st);
}

TEST(Commit, FourStationsAtOnce) {
  four_stations_at_once(
      [](core::Station& st) {
        return commit_work_table(st.areas.area(1), st.areas.area(2), db::WaitPolicy{db::WaitPolicy::kForever, 5, {}});
      },
      [](core::Station&) {});
}

// The same through booking entry's posting, each booking with its invoice
// record: every booking has one, under its own number.
TEST(Commit, FourStationsPostingBookingsWithTheirInvoicesAtOnce) {
  four_stations_at_once(
      [](core::Station& st) { return post_with_invoice(st, db::WaitPolicy{db::WaitPolicy::kForever, 5, {}}); },
      [](core::Station& st) {
        std::set<std::string> lines, invoices;
        for (const std::string& row : rows_of(st, "PL_2026", {"BCH_NR", "RECH_NR"})) {
          const auto bar = row.find('|');
          EXPECT_EQ(row.substr(0, bar), row.substr(bar + 1)) << "a line carries its booking's invoice";
          lines.insert(row.substr(0, bar));
        }
        for (const std::string& nr : rows_of(st, "RECH2026", {"BCH_NR"}))
          EXPECT_TRUE(invoices.insert(nr).second) << "invoice " << nr << " twice";
        EXPECT_EQ(invoices, lines);
      });
}

}  // namespace
}  // namespace pelora::bookings

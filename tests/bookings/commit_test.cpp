// The commit of a booking: numbers under the passenger-list lock, the
// lines moved whole, a station stopped at any step of the commit losing
// and duplicating nothing, and four stations committing at once.

#include "bookings/commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../documents/booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "../products/flight_fixture.h"
#include "bookings/booking_vars.h"
#include "core/tables.h"
#include "platform/db/ntx.h"
#include "products/products.h"
#include "support/index_check.h"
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
  EXPECT_EQ(testing::index_disagreement(pl_of(*cs)), "");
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

// Four stations commit bookings of two lines at once, each line having
// taken its outbound seat as booking entry does.
TEST(Commit, FourStationsAtOnce) {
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
      const CommitResult r = commit_work_table(st.areas.area(1), st.areas.area(2),
                                               db::WaitPolicy{db::WaitPolicy::kForever, 5, {}});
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
  EXPECT_EQ(testing::index_disagreement(*pl), "");
}

}  // namespace
}  // namespace pelora::bookings

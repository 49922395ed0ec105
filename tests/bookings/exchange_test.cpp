// The booking package exchange between two installations sharing an
// exchange folder: the send's selection and package, the receive's checks,
// renumbering and resets, and both against other processes.

#include "bookings/exchange.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "../masterdata/masterdata_fixture.h"
#include "../support/processes.h"
#include "support/full_disk.h"
#include "bookings/ams_reader.h"
#include "bookings/bookings.h"
#include "bookings/commit.h"
#include "core/booking_number.h"
#include "core/batch.h"
#include "core/boundary.h"
#include "core/catalogue.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/headless_station.h"
#include "support/index_check.h"
#include "support/kill_points.h"

namespace pelora::bookings {
namespace {

namespace fs = std::filesystem;
using core::testing::CoreStation;
using masterdata::testing::Fields;

const text::Date kDay = *text::Date::from_ymd(2026, 12, 15);
const text::Date kOtherDay = *text::Date::from_ymd(2026, 12, 14);

// One installation whose exchange folder is `shared` (drive T), with the
// shared key when `key` is given.
std::unique_ptr<CoreStation> installation(const fs::path& shared, std::string_view key = "gemeinsam") {
  auto cs = masterdata::testing::station();
  cs->st.paths.map_drive('T', shared);
  cs->st.g.P_AMS = "T:\\";
  if (!key.empty()) cs->st.settings.put(kExchangeKey.def(), key);
  return cs;
}

// A passenger-list line with the given fields over sensible defaults.
void add_line(core::Station& st, double bch_nr, Fields f) {
  Fields line = {{"BCH_ART", "C"}, {"SEX", "MR"}, {"BCH_DAT", "20261215"}, {"BEZ_KND", "-"}, {"BEZ_VER", "-"}};
  for (auto& [k, v] : f) line[k] = v;
  db::WorkArea* pl = core::open_table(st, {"PL_"}, false);
  ASSERT_NE(pl, nullptr);
  ASSERT_TRUE(pl->append_blank());
  pl->set_num("BCH_NR", bch_nr);
  for (const auto& [k, v] : line) {
    const db::FieldDesc& d = pl->field_desc(pl->field(k));
    if (d.type == db::FieldType::Numeric) pl->set_num(k, std::stod(v));
    else if (d.type == db::FieldType::Date) pl->set_date(k, text::from_dtos(v));
    else pl->set_text(k, v);
  }
  pl->commit();
  pl->unlock();
  st.areas.close_all();
}

// Rows of a table file: the named fields joined by "|", deleted rows left out.
std::vector<std::string> rows(core::Station& st, const fs::path& file, const std::vector<std::string>& fields) {
  db::WorkArea& a = st.areas.area(40);
  EXPECT_TRUE(a.open(file, db::OpenMode::Shared, "ROWS"));
  std::vector<std::string> out;
  for (a.go_top(); !a.eof(); a.skip()) {
    if (a.deleted()) continue;
    std::string row;
    for (const std::string& f : fields) {
      if (!row.empty()) row += '|';
      row += text::alltrim(a.field_desc(a.field(f)).type == db::FieldType::Numeric
                               ? std::to_string(static_cast<long long>(a.num(f)))
                               : std::string(a.text(f)));
    }
    out.push_back(row);
  }
  a.close();
  return out;
}

std::vector<std::string> list_rows(core::Station& st, const std::vector<std::string>& fields) {
  return rows(st, st.data_dir() / ("PL_" + st.g.P_JAHR + ".DBF"), fields);
}

using pelora::testing::file_bytes;
void write(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = fs::path(::testing::TempDir()) / ("exchange_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(shared_);
    fs::create_directories(shared_);
    sender_ = installation(shared_);
    receiver_ = installation(shared_);
  }
  void TearDown() override { fs::remove_all(shared_); }

  core::Station& sender() { return sender_->st; }
  core::Station& receiver() { return receiver_->st; }
  fs::path package() const { return shared_ / "B_261215.DBF"; }

  // The sender's day: booking 10 with two passengers, booking 11 with one,
  // a line of another day and a deleted line of the day.
  void sender_day() {
    add_line(sender(), 10, {{"NAME", "ADLER"}, {"VORNAME", "ANNA"}, {"VER_BCH_NR", "V10"}, {"VK_PRS", "300"},
                            {"RECH_NR", "77"}, {"BEZ_KND", "+"}, {"BEZ_VER", "+"}, {"ABR_A_NR", "5"},
                            {"ABR_A_MARK", "X"}, {"RCK_ANR1", "9"}, {"KND_NR", "123"}, {"VER_CODE", "TUI"}});
    add_line(sender(), 10, {{"NAME", "ADLER"}, {"VORNAME", "BEN"}, {"VER_BCH_NR", "V10"}, {"VK_PRS", "250"},
                            {"BEMERKUNG", "STORNO"}});
    add_line(sender(), 11, {{"NAME", "BRAUN"}, {"VORNAME", "CARL"}, {"VER_BCH_NR", "V11"}, {"VK_PRS", "400"}});
    add_line(sender(), 12, {{"NAME", "CRAMER"}, {"BCH_DAT", "20261214"}});
    add_line(sender(), 13, {{"NAME", "DELETED"}});
    db::WorkArea* pl = core::open_table(sender(), {"PL_"}, false);
    pl->go_bottom();
    ASSERT_TRUE(pl->rlock());
    pl->delete_record();
    pl->commit();
    pl->unlock();
    sender().areas.close_all();
  }

  // Sends the day from the sender as it stands.
  void send_day() {
    ASSERT_EQ(make_selection(sender(), kDay), 3);
    const SendResult r = send_package(sender(), kDay);
    ASSERT_EQ(r.status, SendStatus::Sent);
    ASSERT_EQ(r.lines, 3);
    sender().areas.close_all();
  }

  // The sender's day of `bookings` bookings, numbers 100 on, with one,
  // two, three, one ... passengers (names P<booking> L<line>), sent; the
  // receiver has a booking of its own.
  void day_of_bookings(int bookings) {
    int lines = 0;
    for (int b = 0; b < bookings; ++b)
      for (int l = 0; l <= b % 3; ++l, ++lines)
        add_line(sender(), 100 + b, {{"NAME", "P" + std::to_string(b)}, {"VORNAME", "L" + std::to_string(l)},
                                     {"VER_BCH_NR", "V" + std::to_string(b)}, {"VK_PRS", std::to_string(100 + l)}});
    add_line(receiver(), 1, {{"NAME", "EIGEN"}});
    ASSERT_EQ(make_selection(sender(), kDay), lines);
    ASSERT_EQ(send_package(sender(), kDay).status, SendStatus::Sent);
    sender().areas.close_all();
  }

  // How many of the day's bookings the rows ("BCH_NR|AMS_BEM" of the list)
  // hold whole, each under a number of its own; a booking in part, or two
  // under one number, fails the test.
  static int whole_bookings(const std::vector<std::string>& rows) {
    std::map<std::string, std::multiset<std::string>> numbers;  // sender booking -> our numbers of its lines
    for (const std::string& row : rows) {
      const auto bar = row.find('|');
      if (bar == std::string::npos || bar + 1 == row.size()) continue;  // not received
      numbers[row.substr(bar + 1)].insert(row.substr(0, bar));
    }
    std::set<std::string> ours;
    for (const auto& [sender, nrs] : numbers) {
      const int b = std::stoi(sender.substr(sender.find(' ') + 1)) - 100;
      EXPECT_EQ(nrs.size(), static_cast<std::size_t>(b % 3 + 1)) << sender << " in part";
      EXPECT_EQ(std::set<std::string>(nrs.begin(), nrs.end()).size(), 1u) << sender << " under two numbers";
      EXPECT_TRUE(ours.insert(*nrs.begin()).second) << "number " << *nrs.begin() << " twice";
    }
    return static_cast<int>(numbers.size());
  }

  // Another station of the receiving office, set up for the exchange.
  std::unique_ptr<CoreStation> receiving_station() {
    auto cs = masterdata::testing::station_on(*receiver_);
    cs->st.apply_directories();
    cs->st.paths.map_drive('T', shared_);
    cs->st.g.P_AMS = "T:\\";
    cs->st.settings.put(kExchangeKey.def(), "gemeinsam");
    return cs;
  }

  // Receives the day on `st` as the screen does: marks cleared, present
  // lines marked, the rest received.
  static ReceiveResult receive_day(core::Station& st) {
    if (!open_package(st, kDay)) return {ReceiveStatus::OpenRefused};
    SFT_F8(st);
    ReceiveResult r = receive_package(st, kDay);
    st.areas.close_all();
    return r;
  }

  // The receiver's list (table and indexes), its journals and the package,
  // as they are now, to be put back.
  std::function<void()> receiver_as_now() {
    std::map<fs::path, std::string> files{{package(), file_bytes(package())}};
    const fs::path data = receiver().data_dir();
    for (const auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().starts_with("PL_")) files[e.path()] = file_bytes(e.path());
    return [files, data] {
      for (const auto& [path, bytes] : files) write(path, bytes);
      fs::remove_all(data / std::string(core::kJournalFolder));
    };
  }

  // The list's seven indexes agree with it.
  static void expect_sound_indexes(core::Station& st) {
    db::WorkArea* pl = core::open_table(st, {"PL_"});
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
    st.areas.close_all();
  }

  fs::path shared_;
  std::unique_ptr<CoreStation> sender_, receiver_;
};

TEST_F(Exchange, SendCopiesTheDayLeavesMarkedLinesOutAndReplacesAnEarlierPackage) {
  sender_day();
  EXPECT_EQ(make_selection(sender(), kOtherDay + 7), 0) << "a day without lines";
  EXPECT_FALSE(fs::exists(shared_ / "P_261222.DBF"));

  ASSERT_EQ(make_selection(sender(), kDay), 3);
  db::WorkArea& sel = sender().areas.area(kSelectionArea);
  sel.go_top();
  sel.skip();  // ADLER BEN
  sel.set_text("TIX_MARK", "X");
  sel.commit();
  SendResult r = send_package(sender(), kDay);
  ASSERT_EQ(r.status, SendStatus::Sent);
  EXPECT_EQ(r.lines, 2);
  sender().areas.close_all();
  EXPECT_EQ(rows(sender(), package(), {"BCH_NR", "NAME", "AMS_BEM", "BEZ_KND", "BEZ_VER", "RECH_NR", "ABR_A_NR"}),
            (std::vector<std::string>{"10|ADLER|B_261215|-|-|0|5", "11|BRAUN|B_261215|-|-|0|0"}));
  EXPECT_TRUE(check_received(receiver(), kDay).ok());

  // The day again, nothing marked: the package is replaced whole.
  send_day();
  EXPECT_EQ(rows(sender(), package(), {"VORNAME"}), (std::vector<std::string>{"ANNA", "BEN", "CARL"}));
  EXPECT_TRUE(check_received(receiver(), kDay).ok());
  for (const auto& e : fs::directory_iterator(shared_))
    EXPECT_FALSE(sys::is_temporary_name(e.path().filename().string())) << "left behind: " << e.path();

  // No key, nothing sent.
  auto keyless = installation(shared_, "");
  ASSERT_EQ(make_selection(keyless->st, kDay), 0);  // its own list is empty
  keyless->st.areas.close_all();
}

TEST_F(Exchange, ReceiveRenumbersResetsAndMarksWhatIsIn) {
  sender_day();
  send_day();
  // The receiver has its own booking 10 and already has CARL of V11.
  add_line(receiver(), 10, {{"NAME", "EIGEN"}});
  add_line(receiver(), 50, {{"NAME", "BRAUN"}, {"VORNAME", "CARL"}, {"VER_BCH_NR", "V11"}, {"VK_PRS", "400"}});

  ASSERT_TRUE(check_received(receiver(), kDay).ok());
  ASSERT_TRUE(open_package(receiver(), kDay));
  EXPECT_EQ(SFT_F8(receiver()), 1);
  ReceiveResult r = receive_package(receiver(), kDay);
  ASSERT_EQ(r.status, ReceiveStatus::Received) << exchange::fault_message(r.check, "B");
  EXPECT_EQ(r.appended, 2);
  r = receive_package(receiver(), kDay);
  EXPECT_EQ(r.appended, 0) << "a second receive appends nothing again";
  receiver().areas.close_all();

  EXPECT_EQ(list_rows(receiver(), {"BCH_NR", "NAME", "VORNAME", "AMS_BEM", "BEMERKUNG"}),
            (std::vector<std::string>{"10|EIGEN|||", "50|BRAUN|CARL||", "51|ADLER|ANNA|B_261215 10|",
                                      "51|ADLER|BEN|B_261215 10|STORNO"}));
  EXPECT_EQ(list_rows(receiver(), {"NAME", "RECH_NR", "BEZ_KND", "BEZ_VER", "ABR_A_NR", "ABR_A_MARK", "RCK_ANR1",
                                   "KND_NR", "TIX_MARK", "VER_CODE"})[2],
            "ADLER|0|-|-|0||0|0||TUI");
}

TEST_F(Exchange, AnEmptyListReceivesAndBookingsGetTheirOwnNumbers) {
  sender_day();
  send_day();
  ASSERT_TRUE(open_package(receiver(), kDay));
  EXPECT_EQ(SFT_F8(receiver()), 0);
  const ReceiveResult r = receive_package(receiver(), kDay);
  ASSERT_EQ(r.status, ReceiveStatus::Received);
  EXPECT_EQ(r.appended, 3);
  receiver().areas.close_all();
  EXPECT_EQ(list_rows(receiver(), {"BCH_NR", "AMS_BEM"}),
            (std::vector<std::string>{"1|B_261215 10", "1|B_261215 10", "2|B_261215 11"}));
}

// A package that fails any check is refused whole: nothing is appended.
TEST_F(Exchange, RefusedPackagesAppendNothing) {
  sender_day();
  send_day();
  const std::string good = file_bytes(package());
  const std::string good_sig = file_bytes(shared_ / "B_261215.SIG");
  const auto key = *exchange::key_of_secret("gemeinsam");
  // Offsets inside the package, from its own header.
  exchange::Package p;
  ASSERT_TRUE(exchange::check_package(good, core::to_field_specs(core::find_table("PL_")->fields), &p).ok());
  auto field_at = [&p](std::string_view name, std::uint32_t record) {
    for (const db::FieldDesc& f : p.header.fields)
      if (f.name == name) return p.header.header_length + (record - 1) * p.header.record_length + f.offset;
    return 0u;
  };
  auto descriptor_of = [&p](std::string_view name) {
    for (std::size_t i = 0; i < p.header.fields.size(); ++i)
      if (p.header.fields[i].name == name) return db::kTableHeaderSize + i * db::kFieldDescriptorSize;
    return std::size_t{0};
  };

  const struct {
    std::string_view what;
    std::function<void(std::string&)> change;
    bool resign;  // signed again with the right key (a partner's broken program)
    exchange::Fault fault;
  } cases[] = {
      {"wrong structure", [&](std::string& b) { b[descriptor_of("NOTIZ") + 4] = 'X'; }, true,
       exchange::Fault::Structure},
      {"a bad paid flag", [&](std::string& b) { b[field_at("BEZ_KND", 2)] = 'Q'; }, true, exchange::Fault::BadValue},
      {"a control character", [&](std::string& b) { b[field_at("NAME", 3) + 2] = '\x1b'; }, true,
       exchange::Fault::BadValue},
      {"a bad date", [&](std::string& b) { b.replace(field_at("BCH_DAT", 1), 8, "20261345"); }, true,
       exchange::Fault::BadValue},
      {"count against size", [&](std::string& b) { b[4] = static_cast<char>(b[4] + 1); }, true,
       exchange::Fault::SizeMismatch},
      {"changed after signing", [&](std::string& b) { b[field_at("VK_PRS", 1) + 5] = '9'; }, false,
       exchange::Fault::BadSignature},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open_package(receiver(), kDay));  // reviewed while still sound
    std::string bytes = good;
    c.change(bytes);
    write(package(), bytes);
    write(shared_ / "B_261215.SIG", c.resign ? exchange::sign_package(bytes, "B_261215", key) : good_sig);
    const ReceiveResult r = receive_package(receiver(), kDay);
    EXPECT_EQ(r.status, ReceiveStatus::Refused);
    EXPECT_EQ(r.check.fault, c.fault);
    receiver().areas.close_all();
    EXPECT_TRUE(list_rows(receiver(), {"NAME"}).empty());
    write(package(), good);
    write(shared_ / "B_261215.SIG", good_sig);
  }
  const exchange::Check bad_value = [&] {
    std::string bytes = good;
    bytes[field_at("BEZ_KND", 2)] = 'Q';
    return exchange::check_package(bytes, core::to_field_specs(core::find_table("PL_")->fields));
  }();
  EXPECT_EQ(exchange::fault_message(bad_value, "B_261215.DBF"),
            "B_261215.DBF: Satz 2 Feld BEZ_KND ungueltig ! Nicht empfangen.");

  // Signature missing, made with another key, or no key here.
  fs::remove(shared_ / "B_261215.SIG");
  EXPECT_EQ(check_received(receiver(), kDay).fault, exchange::Fault::NoSignature);
  write(shared_ / "B_261215.SIG", exchange::sign_package(good, "B_261215", *exchange::key_of_secret("fremd")));
  EXPECT_EQ(check_received(receiver(), kDay).fault, exchange::Fault::BadSignature);
  // A package of another day is not this day's package.
  write(shared_ / "B_261215.SIG", exchange::sign_package(good, "B_261214", key));
  EXPECT_EQ(check_received(receiver(), kDay).fault, exchange::Fault::BadSignature);
  write(shared_ / "B_261215.SIG", good_sig);
  EXPECT_EQ(check_received(*&installation(shared_, "")->st, kDay).fault, exchange::Fault::NoKey);
  // Only a regular file of the folder is read.
  fs::rename(package(), shared_ / "real.DBF");
  fs::create_symlink(shared_ / "real.DBF", package());
  EXPECT_EQ(check_received(receiver(), kDay).fault, exchange::Fault::NotRegular);
  receiver().areas.close_all();
  EXPECT_TRUE(list_rows(receiver(), {"NAME"}).empty());
}

// The receive draws its numbers under the passenger list's lock while
// another process commits bookings: every booking keeps one number of its
// own and no line is lost or overwritten.
TEST_F(Exchange, ReceiveWhileAnotherProcessCommitsBookings) {
  constexpr int kSent = 30, kCommits = 30;
  for (int b = 0; b < kSent; ++b)
    for (int l = 0; l < 2; ++l)
      add_line(sender(), 100 + b, {{"NAME", "S" + std::to_string(b)}, {"VORNAME", "L" + std::to_string(l)}});
  ASSERT_EQ(make_selection(sender(), kDay), 2 * kSent);
  ASSERT_EQ(send_package(sender(), kDay).status, SendStatus::Sent);
  sender().areas.close_all();
  const fs::path root = receiver_->st.paths.root();

  const bool ok = pelora::testing::run_in_processes(2, [&](int i) {
    const int code = [&]() -> int {
    try {
    auto cs = masterdata::testing::station_on(*receiver_);
    core::Station& st = cs->st;
    st.apply_directories();
    if (i == 0) {
      st.paths.map_drive('T', shared_);
      st.g.P_AMS = "T:\\";
      st.settings.put(kExchangeKey.def(), "gemeinsam");
      if (!open_package(st, kDay)) return 2;
      // A refused lock stops the receive at a booking's edge; the next
      // one goes on from there.
      int appended = 0;
      const pelora::testing::Patience patience;
      do {
        const ReceiveResult r = receive_package(st, kDay);
        appended += r.appended;
        if (r.status == ReceiveStatus::Received) return appended == 2 * kSent ? 0 : 3;
        if (r.status != ReceiveStatus::LockRefused) return 4;
      } while (patience.again());
      return 5;
    }
    // Bookings committed as the booking commit does: a number drawn under
    // the list's lock, the lines appended, the lock released.
    db::WorkArea* pl = core::open_table(st, {"PL_"});
    if (pl == nullptr) return 6;
    for (int b = 0; b < kCommits; ++b) {
      pl->set_order(1);
      std::optional<core::NumberDraw> n;
      while (!n || !*n) n.emplace(core::draw_booking_number(*pl));
      pl->set_order(0);
      for (int l = 0; l < 2; ++l) {
        if (!pl->append_blank()) return 7;
        pl->set_num("BCH_NR", static_cast<double>(n->number()));
        pl->set_text("NAME", "C" + std::to_string(b));
        pl->set_text("VORNAME", "L" + std::to_string(l));
        pl->commit();
      }
      pl->unlock();
    }
    return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "process %d: %s\n", i, e.what());
      return 20;
    }
    }();
    if (code != 0) std::fprintf(stderr, "process %d ended with %d\n", i, code);
    return code;
  });
  ASSERT_TRUE(ok);
  std::map<std::string, std::set<std::string>> by_number;
  const std::vector<std::string> lines = list_rows(receiver(), {"BCH_NR", "NAME"});
  for (const std::string& row : lines) {
    const auto bar = row.find('|');
    by_number[row.substr(0, bar)].insert(row.substr(bar + 1));
  }
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(2 * (kSent + kCommits))) << "no line lost";
  EXPECT_EQ(by_number.size(), static_cast<std::size_t>(kSent + kCommits)) << "one number per booking";
  for (const auto& [nr, names] : by_number) EXPECT_EQ(names.size(), 1u) << "booking " << nr << " is mixed";
  (void)root;
}

// Two stations of the receiving office receive the same package at once,
// each from its own start (marks cleared, present lines marked): every
// booking of the sender comes in once, whole, under one number of its own,
// and the two together count each of them once.
TEST_F(Exchange, TwoStationsReceiveThePackageAtOnce) {
  constexpr int kBookings = 24;
  day_of_bookings(kBookings);
  const fs::path counts = shared_ / "counts";
  fs::create_directories(counts);
  const bool ok = pelora::testing::run_in_processes(2, [&](int i) {
    auto cs = receiving_station();
    core::Station& st = cs->st;
    int bookings = 0;
    const pelora::testing::Patience patience;
    do {
      // A package line the other station holds stops this receive at a
      // booking's edge; the screen's next Shift+F8 goes on from there.
      if (!open_package(st, kDay)) continue;
      SFT_F8(st);
      const ReceiveResult r = receive_package(st, kDay);
      st.areas.close_all();
      bookings += r.bookings;
      if (r.status == ReceiveStatus::Received) {
        std::ofstream(counts / std::to_string(i)) << bookings;
        return 0;
      }
      if (r.status != ReceiveStatus::LockRefused) {
        std::fprintf(stderr, "station %d: the receive ended with status %d\n", i, static_cast<int>(r.status));
        return 4;
      }
    } while (patience.again());
    std::fprintf(stderr, "station %d: refused for a minute\n", i);
    return 5;
  });
  ASSERT_TRUE(ok);
  int together = 0;
  for (int i = 0; i < 2; ++i) together += std::stoi(file_bytes(counts / std::to_string(i)));
  EXPECT_EQ(together, kBookings);
  EXPECT_EQ(whole_bookings(list_rows(receiver(), {"BCH_NR", "AMS_BEM"})), kBookings);
  expect_sound_indexes(receiver());
}

// A receiver reading the package while the sender sends the day again and
// again (with one line, then with many) reads a whole package every time.
TEST_F(Exchange, AReaderNeverSeesHalfAPackage) {
  for (int b = 0; b < 40; ++b) add_line(sender(), 100 + b, {{"NAME", "S" + std::to_string(b)}});
  ASSERT_EQ(make_selection(sender(), kDay), 40);
  ASSERT_EQ(send_package(sender(), kDay).status, SendStatus::Sent);
  sender().areas.close_all();
  const auto expected = core::to_field_specs(core::find_table("PL_")->fields);

  const bool ok = pelora::testing::run_in_processes(2, [&](int i) {
    if (i == 0) {
      auto cs = masterdata::testing::station_on(*sender_);
      core::Station& st = cs->st;
      st.apply_directories();
      st.paths.map_drive('T', shared_);
      st.g.P_AMS = "T:\\";
      st.settings.put(kExchangeKey.def(), "gemeinsam");
      if (make_selection(st, kDay) != 40) return 2;
      db::WorkArea& sel = st.areas.area(kSelectionArea);
      for (int round = 0; round < 30; ++round) {
        // Every other round all but one line marked.
        for (sel.go_top(); !sel.eof(); sel.skip()) sel.set_text("TIX_MARK", round % 2 == 0 && sel.recno() > 1 ? "X" : "");
        sel.commit();
        if (send_package(st, kDay).status != SendStatus::Sent) return 3;
        st.areas.area(kPackageArea).close();
      }
      return 0;
    }
    for (int n = 0; n < 300; ++n) {
      const exchange::ReadResult r = exchange::read_package_file(shared_ / "B_261215.DBF");
      if (r.fault != exchange::Fault::None) return 10;
      const exchange::Check c = exchange::check_package(r.bytes, expected);
      if (!c.ok()) return 11;
    }
    return 0;
  });
  EXPECT_TRUE(ok);
}

// ---- The screen, driven by keys ------------------------------------------------------

// Runs BCH_SE on `script`; true when the screen ended, false when it waits
// for more keys (its screen is then readable). The station's tables are
// closed afterwards either way.
bool run_screen(CoreStation& cs, std::string_view script) {
  cs.hs.type(script);
  bool ended = true;
  try {
    BCH_SE(cs.st);
  } catch (const console::ScriptExhausted&) {
    ended = false;
  }
  cs.st.areas.close_all();
  return ended;
}

// The screen as it stood when F11 and when F12 were pressed: hot keys, so
// the screen waiting for a key goes on waiting.
struct Snapshots {
  explicit Snapshots(CoreStation& cs) {
    cs.hs.console.bind_hot_key(console::key::kF11, [this, &cs] { f11.emplace(cs.hs.screen()); });
    cs.hs.console.bind_hot_key(console::key::kF12, [this, &cs] { f12.emplace(cs.hs.screen()); });
  }
  std::optional<pelora::testing::ScreenText> f11, f12;
};

const std::string kSendDay = "S{Enter}151226{Enter}";
const std::string kReceiveDay = "E{Enter}151226{Enter}";

// Send: the review shows the day's three lines; Del marks BEN, Enter on
// NAME corrects CARL's name in the selection only, Alt+F8 sends the two
// unmarked lines with its two messages, Esc leaves.
TEST_F(Exchange, ScreenSendsTheReviewedDay) {
  sender_day();
  Snapshots seen(*sender_);
  const std::string to_name = "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}";
  EXPECT_TRUE(run_screen(*sender_, kSendDay + "{F11}{Down}{Del}{Down}" + to_name + "{Enter}BRAUNE{Enter}" +
                                       "{Alt+F8}{Enter}{F12}{Enter}{Esc}"));
  ASSERT_TRUE(seen.f11.has_value());
  EXPECT_SCREEN_CONTAINS(*seen.f11, "Datainame des Buchungsdatenpakets: B_261215.DBF");
  EXPECT_SCREEN_CONTAINS(*seen.f11, "[Alt+F8]:Senden");
  for (const char* name : {"ANNA", "BEN", "CARL"}) EXPECT_SCREEN_CONTAINS(*seen.f11, name);
  EXPECT_SCREEN_LACKS(*seen.f11, "CRAMER");
  EXPECT_SCREEN_LACKS(*seen.f11, "DELETED");
  ASSERT_TRUE(seen.f12.has_value());
  EXPECT_SCREEN_CONTAINS(*seen.f12, "Datenuebertragung fertig. Anzahl der Buchungseintraege: 2");

  EXPECT_EQ(rows(sender(), package(), {"BCH_NR", "NAME", "VORNAME", "AMS_BEM"}),
            (std::vector<std::string>{"10|ADLER|ANNA|B_261215", "11|BRAUNE|CARL|B_261215"}));
  EXPECT_EQ(rows(sender(), shared_ / "P_261215.DBF", {"VORNAME", "TIX_MARK"}),
            (std::vector<std::string>{"ANNA|", "BEN|X", "CARL|"}));
  EXPECT_EQ(list_rows(sender(), {"NAME"}), (std::vector<std::string>{"ADLER", "ADLER", "BRAUN", "CRAMER"}))
      << "the review edits the selection, never the passenger list";
  EXPECT_TRUE(check_received(receiver(), kDay).ok());
}

// Receive: the review shows the package with the passenger already here
// marked; Shift+F8 asks, appends the two others under new numbers and says
// how many; a second Shift+F8 appends nothing.
TEST_F(Exchange, ScreenReceivesTheUnmarkedLines) {
  sender_day();
  send_day();
  add_line(receiver(), 50, {{"NAME", "BRAUN"}, {"VORNAME", "CARL"}, {"VER_BCH_NR", "V11"}, {"VK_PRS", "400"}});
  Snapshots seen(*receiver_);
  EXPECT_TRUE(run_screen(*receiver_, kReceiveDay + "{F11}{Shift+F8}{Enter}J{Enter}{F12}{Enter}" +
                                         "{Shift+F8}{Enter}J{Enter}{Enter}{Esc}"));
  ASSERT_TRUE(seen.f11.has_value());
  EXPECT_SCREEN_CONTAINS(*seen.f11, "[Shift+F8]:Empfangen");
  const std::optional<pelora::testing::TextPos> carl = seen.f11->find("CARL");
  ASSERT_TRUE(carl.has_value()) << seen.f11->dump();
  EXPECT_EQ(seen.f11->text_at(carl->row, 2, 1), "X") << "the passenger already here is marked\n" << seen.f11->dump();
  ASSERT_TRUE(seen.f12.has_value());
  EXPECT_SCREEN_CONTAINS(*seen.f12, "Datenuebertragung fertig. Anzahl der Buchungseintraege: 2");
  EXPECT_EQ(list_rows(receiver(), {"BCH_NR", "VORNAME", "AMS_BEM"}),
            (std::vector<std::string>{"50|CARL|", "51|ANNA|B_261215 10", "51|BEN|B_261215 10"}));
}

// Shift+F8 while another station holds the passenger list or a line of the
// package (taken once the review shows): the refusal names the table held
// and says how many bookings came in; nothing is appended, and the next
// Shift+F8, once it is free, brings the package.
TEST_F(Exchange, ScreenReceiveRefusedByAHoldElsewhereNamesTheTable) {
  sender_day();
  send_day();
  const struct {
    std::string_view what;
    std::function<fs::path(core::Station&)> table;
    std::string_view message;
  } cases[] = {
      {"the passenger list", [](core::Station& st) { return st.data_dir() / ("PL_" + st.g.P_JAHR + ".DBF"); },
       "Offene Datei, Zugriff zur Zeit nicht moeglich ! (PL_2026.DBF)"},
      {"a line of the package", [this](core::Station&) { return package(); },
       "Offene Datei, Zugriff zur Zeit nicht moeglich ! (B_261215.DBF)"},
  };
  add_line(receiver(), 50, {{"NAME", "HIESIG"}});
  const std::function<void()> put_back = receiver_as_now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_back();
    auto other = receiving_station();
    db::WorkArea& held = other->st.areas.area(40);
    std::optional<db::RecordLock> line;
    std::optional<db::FileLock> list;
    std::size_t while_held = 0;
    receiver_->hs.console.bind_hot_key(console::key::kF10, [&] {
      ASSERT_TRUE(held.open(c.table(other->st), db::OpenMode::Shared, "HELD"));
      if (c.table(other->st) == package()) line.emplace(held, 1);
      else list.emplace(held);
    });
    receiver_->hs.console.bind_hot_key(console::key::kF9, [&] {
      while_held = list_rows(receiving_station()->st, {"NAME"}).size();
      line.reset();
      list.reset();
    });
    Snapshots seen(*receiver_);
    EXPECT_TRUE(run_screen(*receiver_, kReceiveDay + "{F10}{Shift+F8}{Enter}J{Enter}{F11}{Enter}{F12}{Enter}" +
                                           "{F9}{Shift+F8}{Enter}J{Enter}{Enter}{Esc}"));
    ASSERT_TRUE(seen.f11.has_value());
    EXPECT_SCREEN_CONTAINS(*seen.f11, std::string(c.message));
    ASSERT_TRUE(seen.f12.has_value());
    EXPECT_SCREEN_CONTAINS(*seen.f12, "Datenuebertragung abgebrochen. Anzahl der empfangenen Buchungen: 0");
    EXPECT_EQ(while_held, 1u) << "nothing appended while held";
    EXPECT_EQ(list_rows(receiver(), {"BCH_NR", "VORNAME"}),
              (std::vector<std::string>{"50|", "51|ANNA", "51|BEN", "52|CARL"}));
    held.close();
  }
}

// A full disk at the receiver, with more or less room left: the message
// says that the disk is full and names the file, as other writes do, then
// how many bookings came in; the list holds whole bookings only and no
// part of a record past its end; the package stays, and once there is
// room again the next receive brings the rest, each booking whole under
// one number.
TEST_F(Exchange, AFullDiskAtTheReceiverLeavesWholeBookingsAndIsToldAsSuch) {
  constexpr int kBookings = 12;
  day_of_bookings(kBookings);
  const fs::path data = receiver().data_dir();
  const std::function<void()> put_back = receiver_as_now();
  std::set<int> counts;
  int list_named = 0;
  for (const std::size_t room : {0, 8, 24, 40, 56}) {
    SCOPED_TRACE("room " + std::to_string(room) + " KB");
    put_back();
    // The child's disk is gone with it: it writes down what it saw.
    const fs::path said = shared_ / "said.txt";
    const std::optional<int> code = pelora::testing::on_full_disk(data, room << 10, [&] {
      std::ofstream out(said);
      const auto list_state = [&](core::Station& st) {
        out << pelora::testing::bytes_past_records(data / "PL_2026.DBF") << '\n';
        for (const std::string& row : list_rows(st, {"BCH_NR", "AMS_BEM"})) out << row << '\n';
        out << "--\n";
      };
      Snapshots seen(*receiver_);
      receiver_->hs.type(kReceiveDay + "{Shift+F8}{Enter}J{Enter}{F11}{Enter}{F12}{Enter}{Esc}");
      // As the main menu runs it: within the error boundary.
      const bool ended = core::guarded(receiver(), "BCH_SE", [&] { BCH_SE(receiver()); });
      receiver().areas.close_all();
      out << (ended ? "ended" : "caught") << '\n';
      list_state(receiver());
      out << (seen.f11 ? seen.f11->dump() : "no F11") << (seen.f12 ? seen.f12->dump() : "no F12") << "--\n";
      // Room again, and the next station's receive.
      fs::remove(data / "FILLER");
      auto other = receiving_station();
      core::finish_stopped_postings(other->st);
      out << receive_day(other->st).bookings << '\n';
      list_state(other->st);
      db::WorkArea* pl = core::open_table(other->st, {"PL_"});
      out << (pl != nullptr ? pelora::testing::index_disagreement(*pl) : "no list") << "\n--\n";
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    std::istringstream in(file_bytes(said));
    std::string ended, tail, line;
    const auto section = [&] {
      std::vector<std::string> lines;
      while (std::getline(in, line) && line != "--") lines.push_back(line);
      return lines;
    };
    std::getline(in, ended);
    EXPECT_EQ(ended, "ended");
    std::getline(in, tail);
    EXPECT_EQ(tail, "0") << "bytes past the last record";
    const int whole = whole_bookings(section());
    counts.insert(whole);
    std::string screens;
    for (const std::string& l : section()) screens += l + '\n';
    EXPECT_NE(screens.find("nicht zugaenglich (Datentraeger voll) !"), std::string::npos) << screens;
    list_named += screens.find("Datei PL_2026.DBF nicht zugaenglich (Datentraeger voll) !") != std::string::npos;
    EXPECT_NE(screens.find("Datenuebertragung abgebrochen. Anzahl der empfangenen Buchungen: " +
                           std::to_string(whole)),
              std::string::npos)
        << screens;

    std::string came;
    std::getline(in, came);
    EXPECT_EQ(came, std::to_string(kBookings - whole)) << "bookings of the next receive";
    std::getline(in, tail);
    EXPECT_EQ(tail, "0") << "bytes past the last record";
    EXPECT_EQ(whole_bookings(section()), kBookings);
    const std::vector<std::string> indexes = section();
    EXPECT_EQ(indexes, std::vector<std::string>{""}) << "the indexes agree with the list";
  }
  EXPECT_GT(counts.size(), 2u) << "the disk filled up at more than two places";
  EXPECT_GT(list_named, 0) << "the list's own write refused";
  EXPECT_TRUE(counts.contains(0));
}

// A passenger of a sender booking already in the list. A line received
// from that booking (left so by an earlier version of the receive): the
// rest of its lines comes in under its number, not a number of their own.
// A booking of the receiver's own (entered here, invoiced): the line is
// marked present and the rest comes in under a new number, never into
// that booking, whose line and invoice stay as they were.
TEST_F(Exchange, ABookingPartlyInTheListIsCompletedUnderItsNumber) {
  sender_day();
  send_day();
  const struct {
    std::string_view what;
    std::string_view rech_nr, ams_bem;
    std::vector<std::string> rows;  // BCH_NR|VORNAME|RECH_NR|AMS_BEM
  } cases[] = {
      {"received from it", "0", "B_261215 10", {"6|ANNA|0|B_261215 10", "6|BEN|0|B_261215 10", "7|CARL|0|B_261215 11"}},
      {"an own booking", "6", "", {"6|ANNA|6|", "7|BEN|0|B_261215 10", "8|CARL|0|B_261215 11"}},
  };
  const std::function<void()> put_back = receiver_as_now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_back();
    add_line(receiver(), 6, {{"NAME", "ADLER"}, {"VORNAME", "ANNA"}, {"VER_BCH_NR", "V10"}, {"VK_PRS", "300"},
                             {"RECH_NR", std::string(c.rech_nr)}, {"AMS_BEM", std::string(c.ams_bem)}});
    ASSERT_TRUE(open_package(receiver(), kDay));
    EXPECT_EQ(SFT_F8(receiver()), 1);
    const ReceiveResult r = receive_package(receiver(), kDay);
    EXPECT_EQ(r.appended, 2);
    EXPECT_EQ(r.bookings, 2);
    receiver().areas.close_all();
    EXPECT_EQ(list_rows(receiver(), {"BCH_NR", "VORNAME", "RECH_NR", "AMS_BEM"}), c.rows);
  }
}

// The receive of six bookings of one to three passengers, the station
// stopped at each of its writes in turn: after the next login every
// booking is in whole or not at all, the indexes agree with the list, no
// posting waits; a second receive then brings the rest, every booking
// whole under one number of its own.
TEST_F(Exchange, AReceiveStoppedAtEachWriteLeavesWholeBookingsOnly) {
  constexpr int kBookings = 6;
  day_of_bookings(kBookings);
  const fs::path journals = receiver().data_dir() / std::string(core::kJournalFolder);
  const std::function<void()> put_back = receiver_as_now();
  int whole = 0, absent = 0;
  const int points = pelora::testing::kill_at_each_point(
      [&](int) { put_back(); },
      [&](pelora::testing::KillSwitch& kill) {
        auto cs = receiving_station();
        core::Station& st = cs->st;
        if (!open_package(st, kDay)) return 2;
        SFT_F8(st);
        kill.arm(st.areas);
        return receive_package(st, kDay).bookings == kBookings ? 0 : 3;
      },
      [&](int, bool) {
        // The next login finishes what the stopped station left.
        auto cs = receiving_station();
        core::Station& st = cs->st;
        core::finish_stopped_postings(st);
        for (const auto& e : fs::directory_iterator(journals)) {
          if (e.path().extension() == ".JNL") {
            EXPECT_EQ(fs::file_size(e.path()), 0u) << e.path() << " still holds a posting";
          }
        }
        const int in = whole_bookings(list_rows(st, {"BCH_NR", "AMS_BEM"}));
        whole += in;
        absent += kBookings - in;
        expect_sound_indexes(st);
        const ReceiveResult again = receive_day(st);
        EXPECT_EQ(again.status, ReceiveStatus::Received);
        EXPECT_EQ(again.bookings, kBookings - in);
        EXPECT_EQ(whole_bookings(list_rows(st, {"BCH_NR", "AMS_BEM"})), kBookings);
        EXPECT_EQ(list_rows(st, {"NAME"}).front(), "EIGEN");
      });
  EXPECT_GT(absent, 0);
  EXPECT_GT(whole, 0);
  std::printf("package receive: %d kill points, %d bookings whole and %d absent after the next login\n", points,
              whole, absent);
}

// What the screen refuses, with its message, nothing appended and nothing
// sent: no answer, a day without lines, no package, a package without or
// with a wrong signature, no key here to receive or to send.
TEST_F(Exchange, ScreenRefusals) {
  sender_day();
  send_day();
  const std::string good_package = file_bytes(package());
  const std::string good_sig = file_bytes(shared_ / "B_261215.SIG");
  const struct {
    std::string_view what;
    std::string script;
    std::function<void()> before;
    std::string_view key;
    std::string_view message;
  } cases[] = {
      {"Esc at the start", "{Esc}", {}, "gemeinsam", "Kein Eintrag ! Bitte eine Taste druecken !"},
      {"a day without lines", "S{Enter}221226{Enter}", {}, "gemeinsam", "Kein Eintrag ! Bitte eine Taste druecken !"},
      {"no package of the day", "E{Enter}141226{Enter}", {}, "gemeinsam",
       "Gesuchte Datei ist nicht vorhanden oder wird bearbeitet !"},
      {"no signature", kReceiveDay, [&] { fs::remove(shared_ / "B_261215.SIG"); }, "gemeinsam",
       "B_261215.DBF ist nicht signiert ! Nicht empfangen."},
      {"a signature made with another key", kReceiveDay,
       [&] {
         write(shared_ / "B_261215.SIG",
               exchange::sign_package(good_package, "B_261215", *exchange::key_of_secret("fremd")));
       },
       "gemeinsam", "B_261215.DBF: Signatur ungueltig ! Nicht empfangen."},
      {"another key here", kReceiveDay, {}, "anders", "B_261215.DBF: Signatur ungueltig ! Nicht empfangen."},
      {"no key here", kReceiveDay, {}, "", "Kein Austauschschluessel eingerichtet ! B_261215.DBF nicht empfangen."},
      {"no key here to send", kSendDay + "{Alt+F8}", {}, "", "Kein Austauschschluessel eingerichtet ! Nichts gesendet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    auto cs = installation(shared_, c.key);
    add_line(cs->st, 7, {{"NAME", "HIESIG"}});
    EXPECT_FALSE(run_screen(*cs, c.script));
    EXPECT_SCREEN_CONTAINS(cs->hs, std::string(c.message));
    EXPECT_EQ(list_rows(cs->st, {"NAME"}), std::vector<std::string>{"HIESIG"});
    EXPECT_EQ(file_bytes(package()), good_package) << "the package is as sent";
    write(shared_ / "B_261215.SIG", good_sig);
  }
}

}  // namespace
}  // namespace pelora::bookings

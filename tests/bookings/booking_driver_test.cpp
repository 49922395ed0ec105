// Booking entry from its start to the committed lines: the last booking
// number, the direct-collection answer on every line, the row-1 menu with
// its steps, the commit and what follows it, the Esc paths, an empty
// booking, a work table left by a stopped station, a second station of
// the same user, and a passenger list another station holds.

#include "bookings/booking_driver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../documents/booking_fixture.h"
#include "booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "../products/flight_fixture.h"
#include "core/boundary.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "products/products.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/refused_writes.h"
#include "support/screens_waited_on.h"
#include "support/temp_dir.h"
#include "support/processes.h"

namespace pelora::bookings {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::rows_of;

using testing::Shot;

// The names of the lines in the station's work table not yet settled.
std::vector<std::string> work_names(core::Station& st) {
  std::vector<std::string> out;
  st.areas.close_all();  // a run left by running out of keys keeps its tables open
  const int area = st.areas.free_area();
  db::WorkArea* w = core::open_table(st, {"BCHX_", area, db::OpenMode::Shared, false}, false);
  EXPECT_NE(w, nullptr);
  if (w == nullptr) return out;
  for (w->go_top(); !w->eof(); w->skip())
    if (!w->deleted()) out.emplace_back(text::rtrim(w->text("NAME")));
  st.areas.close(area);
  return out;
}

std::unique_ptr<core::testing::CoreStation> booking_station(std::string_view script) {
  auto cs = masterdata::testing::station(script);
  add_records(cs->st, "VER", {{{"VER_CODE", "010"}, {"VERANST", "ALPENSONNE"}, {"VER_PROV", "12.5"}}});
  add_records(cs->st, "AGT", {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENES BUERO"}}});
  cs->st.g.P_MWST = 19;
  return cs;
}

// A passenger step that writes one line from the booking's variables
// (through the work-table routine the passenger entry uses) and accepts it.
void one_line(core::Station& st, BookingVars& x) {
  x.X_SEX = "MR ";
  x.X_NAME = text::padr("MEIER", 24);
  x.prices.X_LST_PRS = Money::units(250);
  EXPECT_EQ(append_work_lines(st, st.areas.area(kWorkArea), x, 1, false), 1);
  x.X_KND_OK = true;
}

// Modes, then the operator's and the agency's three flags as J/N, then the currency.
std::string summary(const StartValues& v) {
  auto jn = [](bool b) { return b ? 'J' : 'N'; };
  return std::string{v.X_F_P, v.X_AGT_F_P, ' ', jn(v.X_VER_TP), jn(v.X_VER_ZP), jn(v.X_VER_MW), ' ', jn(v.X_AGT_TP),
                     jn(v.X_AGT_ZP), jn(v.X_AGT_MW), ' '} +
         v.X_WAEHRUNG;
}

TEST(BookingEntry, StartValuesByKindAndSettings) {
  const text::Date today = *text::Date::from_ymd(2026, 3, 1);
  StartSettings dflt;
  StartSettings alt;
  alt.operator_mode = "P";
  alt.agency_flags = "NNJ";
  alt.operator_flags = "NNN";
  alt.flight_only_surcharge_commission = true;
  struct Case {
    char kind;
    const StartSettings* s;
    text::Date day;
    const char* want;
  } cases[] = {
      {'C', &dflt, today, "FF NNN NNN EUR"},
      {'C', &alt, today, "PF NJN NNN EUR"},  // surcharge commission for flight-only bookings
      {'P', &dflt, today, "FF JJJ JJJ EUR"},
      {'H', &alt, today, "PF NNN NNJ EUR"},
      {'B', &dflt, *text::Date::from_ymd(2001, 10, 31), "FF JJJ JJJ DEM"},
      {'B', &dflt, *text::Date::from_ymd(2001, 11, 1), "FF JJJ JJJ EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + c.want);
    const StartValues v = start_values(c.kind, *c.s, c.day, 19);
    EXPECT_EQ(summary(v), c.want);
    EXPECT_EQ(v.X_BCH_DAT, c.day);
    EXPECT_DOUBLE_EQ(v.X_MWST, 19);
  }
}

bool run_bch(core::Station& st, char kind, char screen) {
  try {
    BCH(st, kind, screen, [](BookingRun& run) { run.passenger_step = one_line; });
    return true;
  } catch (const console::ScriptExhausted&) {
    return false;
  }
}

// Operator 010 by code (commission kept), own agency 001 by code, the
// operator booking number and the clerk typed.
constexpr std::string_view kParties = "010{Enter}{Enter}001{Enter}{Enter}VB-77{Enter}{Enter}";

TEST(BookingEntry, FlightOnlyBookingFromStartToTheList) {
  // Last number, direct collection "J", the parties, then from "Hinflug"
  // four entries right to "Kundendaten" twice, Esc to "Ende", Enter; the
  // saved message and "N" to the documents question.
  auto cs = booking_station(std::string("{Enter}J{Enter}") + std::string(kParties) +
                            "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{Enter}N{Enter}");
  core::Station& st = cs->st;
  EXPECT_TRUE(run_bch(st, 'C', 'S'));
  EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "BCH_ART", "VER_CODE", "AGT_CODE", "F_P", "AGT_F_P", "DI_VER", "DI_AGT",
                                    "DI_KND", "VER_BCH_NR", "WAEHRUNG", "RECH_NR"}),
            (std::vector<std::string>{"1|C|010|001|P|F|J|J|J|VB-77|EUR|1", "1|C|010|001|P|F|J|J|J|VB-77|EUR|1"}));
  EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "RECH", "BETRAG"}), (std::vector<std::string>{"1|2|500.00"}));
  EXPECT_FALSE(st.areas.area(1).used()) << "tables closed";

  // The next booking shows the last number and, with no line, stores
  // nothing and shows nothing after "Ende".
  cs->hs.type("{Enter}{Enter}" + std::string(kParties) + "{Esc}{Enter}");
  EXPECT_TRUE(run_bch(st, 'P', 'S'));
  EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR"}).size(), 2u);
  EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR"}).size(), 1u);
}

// The data folder's disk full at "Ende": the posting's journal cannot be
// written, so nothing is stored, and the message says which file on which
// disk and why, never that the work table is damaged (a clerk believing
// that would throw the booking away). The booking stays offered.
TEST(BookingEntry, AFullDiskAtTheCommitIsToldAsSuchAndTheBookingStays) {
  auto cs = booking_station(std::string("{Enter}J{Enter}") + std::string(kParties) +
                            "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{F12}{Enter}");
  core::Station& st = cs->st;
  const pelora::testing::TempDir out;
  const std::filesystem::path said = out.path() / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(st.data_dir(), 0, [&] {
    Shot shot(*cs);
    // As the main menu runs it: within the error boundary.
    const bool ended = core::guarded(st, "BCH", [&] { run_bch(st, 'C', 'S'); });
    st.areas.close_all();
    std::ofstream o(said);
    o << (ended ? "ended\n" : "caught\n") << rows_of(st, "PL_2026", {"NAME"}).size() << "\n"
      << (shot.seen ? shot.seen->dump() : std::string("no F12"));
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  std::istringstream in(pelora::testing::file_bytes(said));
  std::string ended, stored;
  std::getline(in, ended);
  std::getline(in, stored);
  const std::string screen = in.str().substr(static_cast<std::size_t>(in.tellg()));
  EXPECT_EQ(ended, "caught");
  EXPECT_EQ(stored, "0") << "nothing stored";
  EXPECT_NE(screen.find(" nicht zugaenglich (Datentraeger voll) !"), std::string::npos) << screen;
  EXPECT_NE(screen.find("PLRDAT/JOURNAL/"), std::string::npos) << "the journal's file, under the data folder\n"
                                                                << screen;
  EXPECT_EQ(screen.find("Datenfehler"), std::string::npos) << screen;
  EXPECT_EQ(work_names(st), (std::vector<std::string>{"MEIER", "MEIER"})) << "offered again at the next entry";
}

// The same with some room left: whichever write the disk refuses (the
// journal, or the lines after it), the booking is in the list whole or not
// at all, nothing of a record lies past the list's end, and a booking not
// made is offered again with nothing left to finish.
TEST(BookingEntry, AFullDiskWithSomeRoomStoresTheWholeBookingOrNothing) {
  int refused_at_the_list = 0;
  for (const std::size_t room : {4096u, 12288u, 24576u, 65536u, 262144u}) {
    SCOPED_TRACE(room);
    auto cs = booking_station(std::string("{Enter}J{Enter}") + std::string(kParties) +
                              "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{F12}{Enter}N{Enter}");
    core::Station& st = cs->st;
    const pelora::testing::TempDir out;
    const std::filesystem::path said = out.path() / "said.txt";
    const std::optional<int> code = pelora::testing::on_full_disk(st.data_dir(), room, [&] {
      Shot shot(*cs);
      core::guarded(st, "BCH", [&] { run_bch(st, 'C', 'S'); });
      st.areas.close_all();
      std::size_t journal = 0;
      for (const auto& f : std::filesystem::directory_iterator(st.data_dir() / "JOURNAL"))
        if (f.path().extension() == ".JNL") journal += std::filesystem::file_size(f.path());
      std::ofstream o(said);
      o << rows_of(st, "PL_2026", {"NAME"}).size() << "\n"
        << pelora::testing::bytes_past_records(st.data_dir() / "PL_2026.DBF") << "\n"
        << journal << "\n"
        << (shot.seen ? shot.seen->dump() : std::string("no F12"));
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    std::istringstream in(pelora::testing::file_bytes(said));
    std::string stored, past, journal;
    std::getline(in, stored);
    std::getline(in, past);
    std::getline(in, journal);
    const std::string screen = in.str().substr(static_cast<std::size_t>(in.tellg()));
    EXPECT_EQ(past, "0") << "nothing of a record past the list's end";
    if (stored == "0") {
      EXPECT_EQ(journal, "0") << "not made: nothing left to finish";
      EXPECT_NE(screen.find(" nicht zugaenglich (Datentraeger voll) !"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("Datenfehler"), std::string::npos) << screen;
      EXPECT_EQ(work_names(st), (std::vector<std::string>{"MEIER", "MEIER"})) << "offered again";
      if (screen.find("Datei PL_") != std::string::npos) ++refused_at_the_list;
    } else {
      EXPECT_EQ(stored, "2") << "the whole booking\n" << screen;
    }
  }
  EXPECT_GT(refused_at_the_list, 0) << "a room where the journal fits and the lines do not";
}

// A write refused at the commit of booking entry, the disk staying full
// while the clerk reads the screen. Refused before anything of the booking
// is in a table (its journal, its lines), the screen names the file and
// says that nothing was stored, and the booking is offered again. Refused
// after that (the invoice record, the work table's marks), it names the
// file, says that the booking is stored and will be finished as soon as the
// file can be written, and gives its number, without offering documents of
// it; once there is room the booking is whole, with its invoice, and the
// next booking entry does not offer it again.
TEST(BookingEntry, ARefusedWriteAtTheCommitSaysWhetherTheBookingIsStored) {
  using Rows = std::vector<std::string>;
  struct Case {
    bool journal;      // the first write into the journal folder refused; else
    const char* file;  // the first write into this file of the program root
    const char* named;
    bool stored;
  } cases[] = {
      {true, "", "PLRDAT/JOURNAL/", false},
      {false, "PL_2026.DBF", "Datei PL_2026.DBF nicht zugaenglich (Datentraeger voll) !", false},
      {false, "RECH2026.DBF", "Datei RECH2026.DBF nicht zugaenglich (Datentraeger voll) !", true},
      {false, "BCHX_1.DBF", "Datei BCHX_1.DBF nicht zugaenglich (Datentraeger voll) !", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal ? "the journal" : c.file);
    // "Ende" with the disk full from the commit on (F11).
    auto cs = booking_station(std::string("{Enter}J{Enter}") + std::string(kParties) +
                              "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{F11}{Enter}");
    core::Station& st = cs->st;
    std::optional<pelora::testing::RefusedWrites> disk;
    cs->hs.console.bind_hot_key(console::key::kF11, [&] {
      disk.emplace(c.journal ? st.data_dir() / "JOURNAL" : st.paths.root(), 1, c.file);
    });
    const pelora::testing::ScreensWaitedOn seen(cs->hs, " ");
    // As the main menu runs it: within the error boundary.
    core::guarded(st, "BCH", [&] { run_bch(st, 'C', 'S'); });
    st.areas.close_all();
    ASSERT_TRUE(disk && disk->refused());
    disk->give_room();
    EXPECT_TRUE(seen.contains(c.named)) << seen.dump();
    EXPECT_FALSE(seen.contains("Datenfehler")) << seen.dump();
    EXPECT_EQ(seen.contains("Nichts gespeichert !"), !c.stored) << seen.dump();
    EXPECT_EQ(seen.contains("Gespeichert; wird fertig geschrieben, sobald die Datei zugaenglich ist !"), c.stored)
        << seen.dump();
    EXPECT_EQ(seen.contains("Buchung gespeichert !  Buchungsnummer: 1"), c.stored) << seen.dump();
    EXPECT_FALSE(seen.contains("Voucher oder Reiseanmeldung drucken")) << seen.dump();
    // The next look.
    EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"}),
              c.stored ? (Rows{"1|MEIER|1", "1|MEIER|1"}) : Rows{});
    EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "BETRAG"}), c.stored ? Rows{"1|500.00"} : Rows{});
    EXPECT_EQ(work_names(st), c.stored ? Rows{} : (Rows{"MEIER", "MEIER"}));
  }
}

// The same for every write of the commit in turn: from the n-th write
// under the program root on, every write is refused while the clerk reads
// the screen. Whichever it is, the screen never says "Datenfehler"; the
// booking is told stored with its number, and not offered again, exactly
// when it is in the list after the next look, whole with its invoice;
// otherwise the screen names the file refused, never says that it is
// stored, and the booking is offered again.
TEST(BookingEntry, EachWriteOfTheCommitRefusedInTurnTellsWhetherTheBookingIsStored) {
  using Rows = std::vector<std::string>;
  std::map<std::string, int> tally;
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("refused from write " + std::to_string(n));
    ASSERT_LT(n, 400) << "the commit never ran out of writes";
    auto cs = booking_station(std::string("{Enter}J{Enter}") + std::string(kParties) +
                              "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{F11}{Enter}");
    core::Station& st = cs->st;
    std::optional<pelora::testing::RefusedWrites> disk;
    cs->hs.console.bind_hot_key(console::key::kF11, [&] { disk.emplace(st.paths.root(), n); });
    // Documents of a booking stored whole are declined.
    const pelora::testing::ScreensWaitedOn seen(cs->hs, " ", 12, [&](const pelora::testing::ScreenText& screen) {
      if (!screen.contains("Voucher oder Reiseanmeldung drucken")) return false;
      cs->hs.type("N{Enter}");
      return true;
    });
    core::guarded(st, "BCH", [&] { run_bch(st, 'C', 'S'); });
    st.areas.close_all();
    ASSERT_TRUE(disk.has_value());
    const bool cut = disk->refused();
    disk->give_room();
    EXPECT_FALSE(seen.contains("Datenfehler")) << seen.dump();
    // The next look: the booking whole, or nothing of it and still offered.
    const bool stored = !rows_of(st, "PL_2026", {"NAME"}).empty();
    // Unsaid only a refusal that lost nothing (the journal's own notes
    // once the tables are written).
    if (cut && !stored) {
      EXPECT_TRUE(seen.contains(" nicht zugaenglich (Datentraeger voll) !")) << seen.dump();
    }
    EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"}),
              stored ? (Rows{"1|MEIER|1", "1|MEIER|1"}) : Rows{});
    EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "BETRAG"}), stored ? Rows{"1|500.00"} : Rows{});
    EXPECT_EQ(work_names(st), stored ? Rows{} : (Rows{"MEIER", "MEIER"}));
    EXPECT_EQ(seen.contains("Buchung gespeichert !  Buchungsnummer: 1"), stored) << seen.dump();
    if (seen.contains("Nichts gespeichert !")) {
      EXPECT_FALSE(stored) << seen.dump();
    }
    if (!stored) {
      EXPECT_FALSE(seen.contains("Gespeichert; wird fertig geschrieben")) << seen.dump();
    }
    ++tally[!cut ? "whole" : stored ? "stored" : "not stored"];
    if (!cut || ::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(tally["stored"], 0);
  EXPECT_GT(tally["not stored"], 0);
  std::printf("booking commit: %d writes refused in turn:%s\n", n - 1, pelora::testing::tally_text(tally).c_str());
}

// The extended screen (camping), the hotel screen and a rail booking from
// start to the list: the same parties, the lines under the kind's letter. On the hotel
// screen the agency step leads to "Hotel", and the hotel chosen there lets
// "Kundendaten" stay.
TEST(BookingEntry, ExtendedHotelAndRailBookingsFromStartToTheList) {
  struct Case {
    char kind, screen;
    const char* keys;  // after the parties
  } cases[] = {
      {'C', 'E', "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{Enter}N{Enter}"},
      {'H', 'H', "{Enter}{Enter}{Enter}{Esc}{Enter}{Enter}N{Enter}"},
      {'B', 'S', "{Right}{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{Enter}N{Enter}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::string(1, c.screen));
    auto cs = booking_station(std::string("{Enter}N{Enter}") + std::string(kParties) + c.keys);
    core::Station& st = cs->st;
    bool ended = true;
    try {
      BCH(st, c.kind, c.screen, [](BookingRun& run) {
        run.passenger_step = one_line;
        run.hotel_step = [](core::Station&, BookingVars& x) {
          x.hotels[0].X_HTL_C = text::padr("SOL01", 8);
          x.hotels[0].X_HTL_WA = true;
        };
      });
    } catch (const console::ScriptExhausted&) {
      ended = false;
    }
    EXPECT_TRUE(ended) << cs->hs.screen().dump();
    EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "BCH_ART", "VER_CODE", "AGT_CODE", "NAME", "DI_VER"}),
              (std::vector<std::string>{std::string("1|") + c.kind + "|010|001|MEIER|N",
                                        std::string("1|") + c.kind + "|010|001|MEIER|N"}));
    EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR"}), (std::vector<std::string>{"1"}));
  }
}

TEST(BookingEntry, LastNumberMessageAndEscape) {
  {
    // The last line's number; Esc on the message ends booking entry.
    auto cs = booking_station("{F12}");
    Shot shot(*cs);
    documents::testing::add_lines(cs->st, {{{"BCH_NR", "41"}}});
    EXPECT_FALSE(run_bch(cs->st, 'C', 'S'));
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "Letzte Buchungsnummer: 41");
    cs->hs.type("{Esc}");
    EXPECT_TRUE(run_bch(cs->st, 'C', 'S'));
    EXPECT_FALSE(cs->st.areas.area(1).used());
  }
  {
    // Switched off: the first key answers the direct-collection box and
    // the operator step starts by itself.
    auto cs = booking_station("{Enter}{F12}");
    Shot shot(*cs);
    cs->st.settings.put(kShowLastBookingNumber.def(), "N");
    EXPECT_FALSE(run_bch(cs->st, 'C', 'S'));
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "Veranstalter-Code eingeben !");
    EXPECT_SCREEN_CONTAINS(*shot.seen, "Veranst. Agentur Hinflug Rueckflug Zwi.Flg Hotel Kundendaten Ende");
  }
}

// The operator and agency rows keep their brackets and labels around what
// the steps write; an agency the credit check refuses is not left on its
// row as if it were chosen, and the check's box keeps its right line.
TEST(BookingEntry, PartyRowsKeepTheirLabelsAndARefusedAgencyIsNotShown) {
  auto cs = booking_station(std::string("{Enter}{Enter}") + std::string(kParties) + "{F12}");
  Shot chosen(*cs);
  EXPECT_FALSE(run_bch(cs->st, 'C', 'S'));
  ASSERT_TRUE(chosen.seen);
  EXPECT_EQ(chosen.seen->text_at(3, 3, 50), "VERANST: [010] [ALPENSONNE        ]  PROV: [12.50]") << chosen.seen->dump();
  EXPECT_EQ(chosen.seen->text_at(4, 3, 50), "AGENTUR: [001] [EIGENES BUERO     ]  PROV: [     ]") << chosen.seen->dump();

  // Agency 005 with a limit of 100 and an unpaid line of 300: the box, a
  // key, and the booking menu waits on "Agentur" again.
  auto refused = booking_station("{Enter}{Enter}010{Enter}{Enter}005{Enter}{Enter}{F12}{Enter}{F12}");
  add_records(refused->st, "AGT", {{{"AGT_CODE", "005"}, {"AGENTUR", "MEERBLICK"}, {"AGT_PROV", "9"}, {"AGT_LIM", "100"}}});
  documents::testing::add_lines(refused->st, {{{"AGT_CODE", "005"}, {"NETTO", "300"}}});
  std::vector<pelora::testing::ScreenText> shots;
  refused->hs.console.bind_hot_key(console::key::kF12, [&] { shots.push_back(refused->hs.screen()); });
  EXPECT_FALSE(run_bch(refused->st, 'C', 'S'));
  ASSERT_EQ(shots.size(), 2u);
  const pelora::testing::ScreenText& box = shots[0];
  EXPECT_SCREEN_CONTAINS(box, "Offene Posten ueberschreiten das Agentur-Abrechnungslimit !");
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(box.text_at(row, 71, 1), "│") << row << "\n" << box.dump();
  EXPECT_EQ(shots[1].text_at(4, 3, 50), "AGENTUR: [   ] [                  ]  PROV: [     ]") << shots[1].dump();
}

TEST(BookingEntry, DirectCollectionTakesOnlyJOrN) {
  // "X" is refused in the box; "J" is taken.
  auto cs = booking_station(std::string("{Enter}X{Enter}J{Enter}") + std::string(kParties) +
                            "{Right}{Right}{Right}{Right}{Enter}{Esc}{Enter}{Enter}N{Enter}");
  EXPECT_TRUE(run_bch(cs->st, 'C', 'S'));
  EXPECT_EQ(rows_of(cs->st, "PL_2026", {"DI_VER", "DI_AGT", "DI_KND"}), (std::vector<std::string>{"J|J|J"}));
}

// A work table left with one line by a station stopped before its commit.
void leave_work_line(core::Station& st, bool dated) {
  ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
  ASSERT_NE(open_work_table(st, WorkTableStart::Fresh), nullptr);
  db::WorkArea& work = st.areas.area(2);
  ASSERT_TRUE(work.append_blank());
  work.set_text("NAME", "UEBRIG");
  work.set_text("SEX", "MR");
  work.set_text("BCH_ART", "C");
  work.set_num("LST_PRS", 100);
  if (dated) {
    work.set_date("H_ABFLGDAT", *text::Date::from_ymd(2026, 7, 6));
    work.set_text("H_FLG_CODE", "XQ");
    work.set_text("H_FLG_NR", "812");
    work.set_text("H_VON", "DUS");
    work.set_text("H_NACH", "AYT");
  }
  work.commit();
  st.areas.close_all();
}

TEST(BookingEntry, StoppedStationsBookingIsFinishedOrDiscarded) {
  {
    // "S": the line is stored under a new number, with the saved message,
    // the invoice record and the documents question; then entry ends.
    auto cs = booking_station("{Enter}{Enter}S{Enter}{Enter}N{Enter}");
    leave_work_line(cs->st, false);
    EXPECT_TRUE(run_bch(cs->st, 'C', 'S'));
    EXPECT_EQ(rows_of(cs->st, "PL_2026", {"BCH_NR", "NAME"}), (std::vector<std::string>{"1|UEBRIG"}));
    EXPECT_EQ(rows_of(cs->st, "RECH2026", {"BCH_NR", "BETRAG"}), (std::vector<std::string>{"1|100.00"}));
  }
  {
    // "V": its outbound seat is given back and a new booking starts.
    auto cs = booking_station("{Enter}{Enter}V{Enter}");
    {
      products::testing::FlightStore f(cs->st.data_dir());
      f.add_flight(*text::Date::from_ymd(2026, 7, 6), products::FlightId{"XQ", "812", "DUS", "AYT", ""}, 100, 59);
      f.areas.close_all();
    }
    leave_work_line(cs->st, true);
    EXPECT_FALSE(run_bch(cs->st, 'C', 'S'));
    EXPECT_EQ(rows_of(cs->st, "FLGKONT", {"KONT_R"}), (std::vector<std::string>{"60"}));
    EXPECT_TRUE(rows_of(cs->st, "PL_2026", {"NAME"}).empty());
    EXPECT_TRUE(work_names(cs->st).empty()) << "replaced by a fresh one";
  }
  {
    // Esc: booking entry ends and the work table stays as it was.
    auto cs = booking_station("{Enter}{Enter}{Esc}");
    leave_work_line(cs->st, false);
    EXPECT_TRUE(run_bch(cs->st, 'C', 'S'));
    EXPECT_EQ(work_names(cs->st), (std::vector<std::string>{"UEBRIG"}));
  }
}

// A commit stopped after the first of two lines reached the list: the
// next booking entry finishes it without asking (a booking is in the list
// whole or not at all), under the number it had, with its invoice record.
TEST(BookingEntry, StoppedCommitThatReachedTheListIsFinished) {
  auto cs = booking_station("{Enter}{Enter}{F12}{Enter}N{Enter}");
  Shot shot(*cs);
  core::Station& st = cs->st;
  documents::testing::add_lines(st, {{{"BCH_NR", "4"}, {"NAME", "VORHER"}}});
  ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
  ASSERT_NE(open_work_table(st, WorkTableStart::Fresh), nullptr);
  db::WorkArea& work = st.areas.area(2);
  for (const char* name : {"ANTON", "BERTA"}) {
    ASSERT_TRUE(work.append_blank());
    work.set_text("NAME", name);
    work.set_text("SEX", "MR");
    work.set_text("BCH_ART", "C");
    work.set_num("LST_PRS", 100);
    work.set_num("BCH_NR", 5);
    work.commit();
  }
  work.go_to(1);
  work.set_num("RECH_NR", 5);  // the invoice the commit owes
  work.delete_record();        // ANTON is in the list
  work.commit();
  st.areas.close_all();
  documents::testing::add_lines(st, {{{"BCH_NR", "5"}, {"NAME", "ANTON"}, {"SEX", "MR"}, {"BCH_ART", "C"},
                                      {"LST_PRS", "100"}}});
  EXPECT_TRUE(run_bch(st, 'C', 'S'));
  ASSERT_TRUE(shot.seen);
  EXPECT_SCREEN_CONTAINS(*shot.seen, "Buchung gespeichert !  Buchungsnummer: 5");
  EXPECT_EQ(rows_of(st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"}),
            (std::vector<std::string>{"4|VORHER|0", "5|ANTON|5", "5|BERTA|5"}));
  EXPECT_EQ(rows_of(st, "RECH2026", {"BCH_NR", "BETRAG"}), (std::vector<std::string>{"5|200.00"}));
}

// A station killed while "Buchung gespeichert !" waits for its key: the
// booking is in the list with its invoice record already.
TEST(BookingEntry, KilledAtTheSavedMessageTheBookingHasItsInvoice) {
  auto base = booking_station("");
  pelora::testing::Pipe shown;
  const pid_t pid = pelora::testing::spawn([&] {
    auto a = masterdata::testing::station_on(
        *base, std::string("{Enter}{Enter}") + std::string(kParties) + "{Right}{Right}{Right}{Right}{Enter}{Esc}{Enter}{F12}");
    a->st.g.P_MWST = 19;
    a->hs.console.bind_hot_key(console::key::kF12, [&] {
      shown.send(a->hs.screen().contains("Buchung gespeichert !  Buchungsnummer: 1") ? 's' : 'n');
      for (;;) ::pause();
    });
    BCH(a->st, 'C', 'S', [](BookingRun& run) { run.passenger_step = one_line; });
    return 3;
  });
  ASSERT_EQ(shown.wait(), 's');
  ::kill(pid, SIGKILL);
  ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  EXPECT_EQ(rows_of(base->st, "PL_2026", {"BCH_NR", "NAME", "RECH_NR"}), (std::vector<std::string>{"1|MEIER|1"}));
  EXPECT_EQ(rows_of(base->st, "RECH2026", {"BCH_NR", "RECH", "BETRAG"}), (std::vector<std::string>{"1|2|250.00"}));
}

// Stations A and B of the same user. While A types a booking, B's booking
// entry is refused with a message and touches nothing of it; A then stores
// its booking as usual. Once a typing station is gone (killed), B is
// offered what it left.
TEST(BookingEntry, ABookingBelongsToItsStationWhileThatStationLives) {
  auto base = booking_station("");
  // A: one passenger, then it waits for the parent ('g': go on) inside the
  // passenger step; then "Ende", the saved message, no documents.
  const auto station_a = [&](pelora::testing::Pipe& typing, pelora::testing::Pipe& go_on) {
    return pelora::testing::spawn([&] {
      auto a = masterdata::testing::station_on(
          *base, std::string("{Enter}{Enter}") + std::string(kParties) +
                     "{Right}{Right}{Right}{Right}{Enter}{Esc}{Enter}{Enter}N{Enter}");
      a->st.g.P_MWST = 19;
      BCH(a->st, 'C', 'S', [&](BookingRun& run) {
        run.passenger_step = [&](core::Station& s, BookingVars& x) {
          one_line(s, x);
          typing.send();
          go_on.wait();
        };
      });
      return a->hs.backend.keys_left() == 0 ? 0 : 4;
    });
  };
  {
    pelora::testing::Pipe typing, go_on;
    const pid_t a = station_a(typing, go_on);
    ASSERT_EQ(typing.wait(), 'x');
    auto b = masterdata::testing::station_on(*base, "{Enter}{F12}{Enter}");
    Shot shot(*b);
    EXPECT_TRUE(run_bch(b->st, 'C', 'S'));
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "Dieser Benutzer bucht an einem anderen Arbeitsplatz !");
    EXPECT_FALSE(b->st.areas.area(1).used());
    go_on.send();
    EXPECT_EQ(pelora::testing::exit_code(a), 0);
    EXPECT_EQ(rows_of(b->st, "PL_2026", {"BCH_NR", "NAME"}), (std::vector<std::string>{"1|MEIER"}));
    EXPECT_EQ(rows_of(b->st, "RECH2026", {"BCH_NR"}), (std::vector<std::string>{"1"}));
  }
  {
    pelora::testing::Pipe typing, go_on;
    const pid_t a = station_a(typing, go_on);
    ASSERT_EQ(typing.wait(), 'x');
    ::kill(a, SIGKILL);
    ASSERT_EQ(pelora::testing::exit_code(a), -SIGKILL);
    // The last number, the unfinished booking, "S"; saved, no documents.
    auto b = masterdata::testing::station_on(*base, "{Enter}{F12}{Enter}S{Enter}{Enter}N{Enter}");
    Shot shot(*b);
    EXPECT_TRUE(run_bch(b->st, 'C', 'S'));
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "Die letzte Buchung dieses Arbeitsplatzes ist nicht vollstaendig gespeichert");
    EXPECT_EQ(rows_of(b->st, "PL_2026", {"BCH_NR", "NAME"}), (std::vector<std::string>{"1|MEIER", "2|MEIER"}));
    EXPECT_EQ(rows_of(b->st, "RECH2026", {"BCH_NR"}), (std::vector<std::string>{"1", "2"}));
  }
}

TEST(BookingEntry, CommitWaitsForTheListOnlyAsLongAsTheClerkWants) {
  // "Ende" while another station holds the passenger list: the waiting
  // message, nine pauses of a second, then "N" to trying again: the
  // booking stays in the work table. Nothing of the waiting message (two
  // rows of text, its box from row 20) is left on the screen after the
  // message that says so, nor once the menu moves on.
  std::string keys = std::string("{Enter}{Enter}") + std::string(kParties) +
                     "{Right}{Right}{Right}{Right}{Enter}{F12}{Esc}{Enter}";
  for (int i = 0; i < 9; ++i) keys += "{Timeout}";
  keys += "{F12}N{Enter}{Enter}{F12}{Left}{F12}";
  auto cs = booking_station(keys);
  std::vector<pelora::testing::ScreenText> shots;
  cs->hs.console.bind_hot_key(console::key::kF12, [&] { shots.push_back(cs->hs.screen()); });
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  EXPECT_FALSE(run_bch(cs->st, 'C', 'S'));
  other.areas.close_all();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_SCREEN_CONTAINS(shots[1], "Passagierliste gesperrt ! Nochmal versuchen (J/N) ?");
  for (int shot : {2, 3})
    for (int row : {20, 21, 22, 23})
      EXPECT_EQ(shots[shot].line(row), shots[0].line(row)) << row << "\n" << shots[shot].dump();
  EXPECT_TRUE(rows_of(cs->st, "PL_2026", {"NAME"}).empty());
  EXPECT_EQ(work_names(cs->st), (std::vector<std::string>{"MEIER"}));
}

TEST(BookingEntry, PackageHotelRoomsTakenFromTheSeasonAllotment) {
  // Hotel 1 in season "S" with 3 rooms left of 10; 5 booked leaves -2.
  // From "Hinflug" three entries right to "Hotel", then "Kundendaten".
  auto cs = booking_station(std::string("{Enter}{Enter}") + std::string(kParties) +
                            "{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}{F12}5{Enter}{Enter}N{Enter}");
  Shot shot(*cs);
  add_records(cs->st, "HTL_KP", {{{"HTL_CODE", "SUNHOTEL"}, {"S_KONT_G", "10"}, {"S_KONT_R", "3"}}});
  const bool ended = [&] {
    try {
      BCH(cs->st, 'P', 'S', [](BookingRun& run) {
        run.passenger_step = one_line;
        run.hotel_step = [](core::Station&, BookingVars& x) {
          x.hotels[0].X_HTL_C = "SUNHOTEL";
          x.hotels[0].X_SAISON = 'S';
          x.hotels[0].X_HTL_WA = true;
        };
      });
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }();
  EXPECT_TRUE(ended);
  ASSERT_TRUE(shot.seen);
  EXPECT_SCREEN_CONTAINS(*shot.seen, "      H O T E L  1        ");
  EXPECT_SCREEN_CONTAINS(*shot.seen, "Hotel-Kont-Ges. ....:  10");
  EXPECT_SCREEN_CONTAINS(*shot.seen, "Hotel-Kont-Rest ....:   3");
  EXPECT_EQ(rows_of(cs->st, "HTL_KP", {"S_KONT_R"}), (std::vector<std::string>{"-2"}));
  EXPECT_EQ(rows_of(cs->st, "PL_2026", {"BCH_NR", "BCH_ART"}), (std::vector<std::string>{"1|P"}));
}

// The rooms typed after the booking is stored are counted down under the
// price sheet's lock; a write the disk refuses there names the file and
// that the allotment was not counted down, and the booking is still said to
// be stored, under its number.
TEST(BookingEntry, HotelRoomsTheDiskRefusesAreSaidAndTheBookingStaysStored) {
  auto cs = booking_station(std::string("{Enter}{Enter}") + std::string(kParties) +
                            "{Right}{Right}{Right}{Enter}{Enter}{Esc}{Enter}5{Enter}{F12}{Enter}{F12}{Enter}N{Enter}");
  std::vector<pelora::testing::ScreenText> shots;
  cs->hs.console.bind_hot_key(console::key::kF12, [&] { shots.push_back(cs->hs.screen()); });
  add_records(cs->st, "HTL_KP", {{{"HTL_CODE", "SUNHOTEL"}, {"S_KONT_G", "10"}, {"S_KONT_R", "3"}}});
  {
    pelora::testing::RefusedWrites disk(cs->st.data_dir(), 1, "HTL_KP.DBF");
    EXPECT_NO_THROW(BCH(cs->st, 'P', 'S', [](BookingRun& run) {
      run.passenger_step = one_line;
      run.hotel_step = [](core::Station&, BookingVars& x) {
        x.hotels[0].X_HTL_C = "SUNHOTEL";
        x.hotels[0].X_SAISON = 'S';
        x.hotels[0].X_HTL_WA = true;
      };
    }));
    EXPECT_TRUE(disk.refused());
  }
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_SCREEN_CONTAINS(shots[0], "Datei HTL_KP.DBF nicht zugaenglich (Datentraeger voll) !");
  EXPECT_SCREEN_CONTAINS(shots[0], "Hotelkontingent nicht abgebucht !");
  EXPECT_SCREEN_CONTAINS(shots[1], "Buchung gespeichert !  Buchungsnummer: 1");
  EXPECT_EQ(rows_of(cs->st, "HTL_KP", {"S_KONT_R"}), (std::vector<std::string>{"3"}));
  EXPECT_EQ(rows_of(cs->st, "PL_2026", {"BCH_NR", "BCH_ART"}), (std::vector<std::string>{"1|P"}));
}

}  // namespace
}  // namespace pelora::bookings

namespace pelora::bookings {
namespace {

// The whole road with the real steps: a flight-only booking of two
// passengers on the agency's outbound allotment and the return flight's
// pool, committed, with its invoice record.
TEST(BookingEntry, TwoPassengersWithTheRealSteps) {
  const products::FlightId out{"XQ", "812", "DUS", "AYT", ""};
  const products::FlightId back{"XQ", "813", "AYT", "DUS", ""};
  auto cs = booking_station("");
  Shot shot(*cs);
  {
    products::testing::FlightStore store(cs->st.data_dir());
    store.add_flight(*text::Date::from_ymd(2026, 7, 6), out, 100, 60);
    store.add_allotment(*text::Date::from_ymd(2026, 7, 6), out, "001", 10, 5);
    store.add_flight(*text::Date::from_ymd(2026, 7, 20), back, 100, 50);
    store.areas.close_all();
  }
  // After the name: PTA, ticket, no free baggage, the pricing form through.
  const std::string line = "{Enter}{Enter}{Enter}{PgDn}{PgDn}{Enter}{Enter}{PgDn}{Enter}";
  cs->hs.type(std::string("{Enter}{Enter}") + std::string(kParties) +  //
              "{Enter}060726{PgDn}{Enter}{Enter}" +                   // Hinflug: the agency's allotment
              "{Enter}200726{PgDn}{Enter}x{Enter}" +                  // Rueckflug: no allotment, the flight
              "{Enter}MR{Enter}Mueller{Enter}Hans{Enter}" + line +    // Kundendaten
              "{Enter}MRS{Enter}{Enter}Anna{Enter}" + line +          // and again
              "{Esc}{Enter}" +                                        // Ende
              "{F12}{Enter}N{Enter}");                                // saved; no documents
  bool ended = true;
  try {
    BCH(cs->st, 'C', 'S');
  } catch (const console::ScriptExhausted&) {
    ended = false;
  }
  EXPECT_TRUE(ended) << cs->hs.screen().dump();
  ASSERT_TRUE(shot.seen);
  EXPECT_SCREEN_CONTAINS(*shot.seen, "Buchung gespeichert !  Buchungsnummer: 1");
  EXPECT_EQ(rows_of(cs->st, "PL_2026", {"BCH_NR", "BCH_ART", "SEX", "NAME", "VORNAME", "H_FLG_NR", "R_FLG_NR",
                                        "FLG_ART", "AGT_CODE", "VER_CODE", "RECH_NR", "BEZ_KND"}),
            (std::vector<std::string>{"1|C|MR|MUELLER|HANS|812|813|RT|001|010|1|-",
                                      "1|C|MRS|MUELLER|ANNA|812|813|RT|001|010|1|-"}));
  EXPECT_EQ(rows_of(cs->st, "RECH2026", {"BCH_NR", "RECH"}), (std::vector<std::string>{"1|2"}));
  // Two seats from the agency's allotment outbound, two from the return pool.
  EXPECT_EQ(rows_of(cs->st, "FLGKONTA", {"KONT_R"}), (std::vector<std::string>{"3"}));
  EXPECT_EQ(rows_of(cs->st, "FLGKONT", {"KONT_R"}), (std::vector<std::string>{"60", "48"}));
}

}  // namespace
}  // namespace pelora::bookings

namespace pelora::bookings {
namespace {

TEST(BookingEntry, VariantAKeepsThePresetAgencyAndAsksTheNumbersAgain) {
  // Variant A: the first agency record is preset (the own agency 001). The
  // operator's numbers are asked after the operator; the outbound leg runs
  // by itself (left empty, not open); "Agentur" keeps the preset agency,
  // makes its commission fixed 0 and asks the numbers again.
  auto cs = booking_station("");
  masterdata::testing::log_in(cs->st, "A");
  add_records(cs->st, "AGT", {{{"AGT_CODE", "005"}, {"AGENTUR", "MEERBLICK"}, {"AGT_PROV", "9"}}});
  cs->hs.type(std::string("{Enter}{Enter}") + "010{Enter}{Enter}V-1{Enter}ERST{Enter}" +  // operator, numbers
              "{PgDn}N{Enter}" +                                                          // Hinflug: nothing
              "{Left}{Left}{Enter}V-2{Enter}ZWEIT{Enter}" +                              // Agentur
              "{Right}{Right}{Right}{Right}{Enter}{Esc}{Enter}{Enter}N{Enter}");
  EXPECT_TRUE(run_bch(cs->st, 'C', 'S'));
  EXPECT_EQ(rows_of(cs->st, "PL_2026", {"AGT_CODE", "AGT_F_P", "AGT_PROV", "F_P", "VER_BCH_NR", "EXPEDIENT"}),
            (std::vector<std::string>{"001|F|0.00|P|V-2|ZWEIT"}));
}

}  // namespace
}  // namespace pelora::bookings

namespace pelora::bookings {
namespace {

// A new booking of the own agency, then "J" to the documents question:
// the customer invoice of the booking just stored, shown on the screen.
TEST(BookingEntry, DocumentsRightAfterTheBooking) {
  const products::FlightId out{"XQ", "812", "DUS", "AYT", ""};
  const products::FlightId back{"XQ", "813", "AYT", "DUS", ""};
  auto cs = booking_station("");
  {
    products::testing::FlightStore store(cs->st.data_dir());
    store.add_flight(*text::Date::from_ymd(2026, 7, 6), out, 100, 60);
    store.add_allotment(*text::Date::from_ymd(2026, 7, 6), out, "001", 10, 5);
    store.add_flight(*text::Date::from_ymd(2026, 7, 20), back, 100, 50);
    store.areas.close_all();
  }
  masterdata::testing::add_records(cs->st, "KND", {{{"KND_NR", "1"}, {"NAME", "MUELLER"}, {"VORNAME", "HANS"},
                                                    {"ANREDE", "Herrn"}, {"ORT", "Koeln"}}});
  const std::string line = "{Enter}{Enter}{Enter}{PgDn}{PgDn}{Enter}{Enter}{PgDn}{Enter}";
  cs->hs.type(std::string("{Enter}{Enter}") + std::string(kParties) +  //
              "{Enter}060726{PgDn}{Enter}{Enter}" +                   // Hinflug: the agency's allotment
              "{Enter}200726{PgDn}{Enter}x{Enter}" +                  // Rueckflug: the flight
              "{Enter}MR{Enter}Mueller{Enter}Hans{Enter}" + line +    // Kundendaten
              "{Esc}{Enter}" +                                        // Ende
              "{Enter}J{Enter}" +                                     // saved; documents: yes
              "{Enter}{Enter}" +                                      // Kunden-Rechnung, "Weiter"
              "A{PgDn}{PgDn}{Enter}" +                                // on the screen; the deposit box
              "{Enter}{Timeout}{Esc}");                               // the customer; the viewer left
  bool ended = true;
  try {
    BCH(cs->st, 'C', 'S');
  } catch (const console::ScriptExhausted&) {
    ended = false;
  }
  EXPECT_TRUE(ended) << cs->hs.screen().dump();
  const std::string spool = pelora::testing::file_bytes(*cs->st.path_of(cs->st.g.P_TMPT));
  for (const char* want : {"B E S T A E E T I G U N G  -  R E C H N U N G   ( Nr.: 1 )", "Rech.-Nr.    : 1/2",
                           " 1 MR MUELLER, HANS", "Herrn"})
    EXPECT_NE(spool.find(want), std::string::npos) << want << "\n" << spool;
  // The silent record (counter 2), raised by the invoice run.
  EXPECT_EQ(rows_of(cs->st, "RECH2026", {"BCH_NR", "RECH"}), (std::vector<std::string>{"1|3"}));
}

}  // namespace
}  // namespace pelora::bookings

namespace pelora::bookings {
namespace {

// An extra flight stored from the outbound leg ("Zusatzflug", 150 seats,
// "Flug speichern" J) is a flight like any other in V1: the leg shows the
// seats it has, a NONAME count confirmed beyond them is refused as on any
// flight, and a count within them is stored and taken from it.
TEST(BookingEntry, AStoredExtraFlightCountsItsSeatsAsAnyFlight) {
  auto cs = booking_station("");
  Shot shot(*cs);
  std::vector<pelora::testing::ScreenText> messages;
  cs->hs.console.bind_hot_key(console::key::kF11, [&] { messages.push_back(cs->hs.screen()); });
  // After the name: ticket, no free baggage, the pricing form through.
  const std::string priced = "{Enter}{Enter}{PgDn}{PgDn}{Enter}{Enter}{PgDn}{Enter}";
  cs->hs.type(std::string("{Enter}{Enter}") + std::string(kParties) +
              "{Enter}150127{PgDn}{Down}{Down}{Enter}x" +                       // Hinflug: "Zusatzflug"
              "XQ{Enter}999{Enter}DUS{Enter}AYT{Enter}{Enter}{Enter}{Enter}150{Enter}" +
              "J{Enter}{F12}" +                                                // "Flug speichern"
              "{Enter}{PgDn}N{Enter}" +                                        // Rueckflug: none
              "{Enter}MR{Enter}NONAME{Enter}{Enter}" + priced +                // Kundendaten
              "25{Enter}221{Enter}{F11} {F11} " +                              // 221 confirmed: refused
              "{Enter}{Enter}{Enter}{Enter}" + priced + "25{Enter}25{Enter}{F11}");  // 25 confirmed: stored
  EXPECT_THROW(BCH(cs->st, 'C', 'S'), console::ScriptExhausted);  // the booking menu waits
  ASSERT_TRUE(shot.seen);
  EXPECT_EQ(shot.seen->text_at(7, 66, 9), " 150/ 150") << shot.seen->dump();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_SCREEN_CONTAINS(messages[0], "Anzahl der NONAME-Buchungen ueberschreiten das H-Kontingent !");
  EXPECT_SCREEN_CONTAINS(messages[1], "NONAME-Buchung wird nicht gespeichert !");
  EXPECT_EQ(messages[2].text_at(7, 66, 9), " 150/ 125") << messages[2].dump();
  EXPECT_EQ(work_names(cs->st).size(), 25u);
  EXPECT_EQ(rows_of(cs->st, "FLGKONT", {"FLG_CODE", "FLG_NR", "KONT_G", "KONT_R"}),
            (std::vector<std::string>{"XQ|999|150|125"}));
}

}  // namespace
}  // namespace pelora::bookings

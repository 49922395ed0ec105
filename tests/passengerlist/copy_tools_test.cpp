// The copy of a line as a new booking and the flight clipboard: what the
// copy resets, where it lands, what is refused, and a copy appended while
// other stations commit bookings.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../masterdata/masterdata_fixture.h"
#include "bookings/bookings.h"
#include "editor_fixture.h"
#include "passengerlist/copy_tools.h"
#include "platform/db/scoped_lock.h"
#include "support/processes.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::rows_of;
using testing::d;
using testing::EditorStation;

// A line of booking 100, paid and invoiced, with a customer and a ticket,
// and a second line of booking 101 without legs.
void two_lines(EditorStation& e, std::string_view status = "") {
  e.add_line(d(2026, 7, 6), d(2026, 7, 20),
             {{"KND_NR", "77"}, {"E_TIX_NR", "1234567890"}, {"RECH_NR", "100"}, {"ABR_A_NR", "5"},
              {"ABR_V_NR", "6"}, {"BEZ_VER", "+"}, {"BEZ_KND", "+"}, {"BEARBEITER", "OTTO"},
              {"VER_BCH_NR", "OP-4711"}, {"LST_PRS", "499"}, {"H_FG", "20"}, {"FLG_ART", "RT"},
              {"PTA", "+"}, {"H_BEM", "OPEN"}, {"BEMERKUNG", std::string(status)}});
  e.add_lines({{{"BCH_NR", "101"}, {"NAME", "KOCH"}, {"VORNAME", "UWE"}, {"R_FG", "30"}}});
  e.pl().go_to(1);
}

std::vector<std::string> list(EditorStation& e) {
  // Each row is these columns joined by '|', compared as a whole string below.
  return rows_of(e.st(), "PL_2026", {"BCH_NR", "NAME", "VORNAME", "KND_NR", "E_TIX_NR", "RECH_NR", "ABR_A_NR",
                                     "BEZ_VER", "BEZ_KND", "BEARBEITER", "VER_BCH_NR", "LST_PRS", "H_VON"});
}

// After two Enters, MRS, SCHMIDT and EVA fill the next fields; the rows show SCHMIDT as NAME and
// EVA as VORNAME.
constexpr std::string_view kForm = "{Enter}{Enter}MRS{Enter}SCHMIDT{Enter}EVA{Enter}";

TEST(BookingCopy, ANewBookingGetsTheNewPassengerAndNothingOfTheOldPapers) {
  EditorStation e;
  two_lines(e);
  // The script ends on the success message, so run returns false.
  EXPECT_FALSE(e.run("999{Enter}" + std::string(kForm) + "J{Enter}", [&] { P_BCH_UB(e.st()); }));
  EXPECT_SCREEN_CONTAINS(e.cs->hs, "Buchung hinzugefuegt ! Reorganisation nicht vergessen !");
  const std::vector<std::string> rows = list(e);
  ASSERT_EQ(rows.size(), 3u);
  // The copy keeps OP-4711, 499.00 and DUS but resets customer, invoice and settlements to 0, the
  // ticket to empty and payments to '-'. The editor is ANNA instead of OTTO.
  EXPECT_EQ(rows[2], "999|SCHMIDT|EVA|0||0|0|-|-|ANNA|OP-4711|499.00|DUS");
  EXPECT_EQ(rows[0], "100|MUELLER|ANNA|77|1234567890|100|5|+|+|OTTO|OP-4711|499.00|DUS");
  // The work table holds nothing that booking entry would take for an
  // interrupted booking.
  ASSERT_NE(bookings::open_work_table(e.st(), bookings::WorkTableStart::Keep), nullptr);
  EXPECT_TRUE(bookings::inspect_work_table(e.pl(), e.st().areas.area(2)).all_in_list());
}

TEST(BookingCopy, AnExistingNumberJoinsThatBooking) {
  EditorStation e;
  two_lines(e);
  // The trailing x closes the message, so run returns true.
  ASSERT_TRUE(e.run("101{Enter}" + std::string(kForm) + "J{Enter}x", [&] { P_BCH_UB(e.st()); }));
  const std::vector<std::string> rows = list(e);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].substr(0, 16), "101|SCHMIDT|EVA|");
  EXPECT_EQ(e.pl().recno(), 1u);  // back on the copied line
}

TEST(BookingCopy, RefusedOrAbandonedCopiesAppendNothing) {
  struct Case {
    const char* name;
    std::string status, keys, message;
  };
  // Refusals end on their message (run false) and abandoned copies end with the script (run true).
  // Either way the list keeps two lines and the work table none.
  const std::vector<Case> cases = {
      {"cancelled line", "STORNO", "", "Nur aktive Buchungen koennen kopiert werden !"},
      {"marked line", "LOESCHEN", "", "Nur aktive Buchungen koennen kopiert werden !"},
      {"Esc in the form: no question", "", "{Esc}", ""},
      {"no to the question", "", "500{Enter}" + std::string(kForm) + "N{Enter}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation e;
    two_lines(e, c.status);
    const bool ended = e.run(c.keys, [&] { P_BCH_UB(e.st()); });
    if (c.message.empty()) {
      EXPECT_TRUE(ended);
    } else {
      EXPECT_FALSE(ended);
      EXPECT_SCREEN_CONTAINS(e.cs->hs, c.message);
    }
    EXPECT_EQ(list(e).size(), 2u);
    ASSERT_NE(bookings::open_work_table(e.st(), bookings::WorkTableStart::Keep), nullptr);
    EXPECT_EQ(bookings::work_line_count(e.st().areas.area(2)), 0u);
  }
}

TEST(BookingCopy, AListLockedElsewhereIsReportedAndNothingAppended) {
  EditorStation e;
  two_lines(e);
  EditorStation other(e, "V1");
  // The other station takes the list's file lock with WaitPolicy::once() and holds it while the
  // copy runs.
  db::FileLock held(other.pl(), db::WaitPolicy::once());
  ASSERT_TRUE(held);
  EXPECT_FALSE(e.run("500{Enter}" + std::string(kForm) + "J{Enter}", [&] { P_BCH_UB(e.st()); }));
  EXPECT_SCREEN_CONTAINS(e.cs->hs, "Buchung konnte nicht hinzugefuegt werden !");
  // The lock is released only after the message, so the copy never saw the list free.
  held.release();
  EXPECT_EQ(list(e).size(), 2u);
}

TEST(BookingCopy, AnInterruptedBookingInTheWorkTableIsNotOverwritten) {
  EditorStation e;
  two_lines(e);
  // A fresh work table gets one named line and is left unlocked, the shape that counts as an
  // interrupted booking.
  db::WorkArea* work = bookings::open_work_table(e.st(), bookings::WorkTableStart::Fresh);
  ASSERT_NE(work, nullptr);
  ASSERT_TRUE(work->append_blank());
  work->set_text("NAME", "HALBFERTIG");
  work->unlock();
  e.st().areas.select(1);
  // With an empty script the copy stops on the message at once, asking nothing, and the work line
  // is still there afterwards.
  EXPECT_FALSE(e.run("", [&] { P_BCH_UB(e.st()); }));
  EXPECT_SCREEN_CONTAINS(e.cs->hs, "nicht vollstaendig gespeichert");
  ASSERT_NE(bookings::open_work_table(e.st(), bookings::WorkTableStart::Keep), nullptr);
  EXPECT_EQ(bookings::work_line_count(e.st().areas.area(2)), 1u);
}

// ---- Flight clipboard ---------------------------------------------------------------

std::string legs_of(db::WorkArea& a) {
  // Ten leg fields, each trimmed and followed by '|'; free baggage (H_FG, R_FG) is not among them.
  std::string s;
  for (const char* f : {"H_FLG_CODE", "H_FLG_NR", "H_VON", "H_NACH", "H_ABFLGDAT", "H_BEM", "R_FLG_NR", "R_ABFLGDAT",
                        "FLG_ART", "PTA"})
    s += std::string(text::rtrim(a.text(f))) + "|";
  return s;
}

TEST(FlightClipboard, CopyThenPasteIntoAnotherLine) {
  EditorStation e("V3");
  two_lines(e);
  const std::string source = legs_of(e.pl());
  // K copies the current line's legs, and the message names the source line.
  EXPECT_FALSE(e.run("K{Enter}", [&] { P_FLG_KE(e.st()); }));
  EXPECT_SCREEN_CONTAINS(e.cs->hs, "Flugdaten von MUELLER, ANNA wurden kopiert !");
  e.pl().go_to(2);
  EXPECT_FALSE(e.run("E{Enter}", [&] { P_FLG_KE(e.st()); }));
  EXPECT_SCREEN_CONTAINS(e.cs->hs, "Flugdaten von MUELLER, ANNA wurden hier eingefuegt !");
  // The line is read again after the paste to compare its legs.
  e.pl().go_to(2);
  EXPECT_EQ(legs_of(e.pl()), source);
  // Free baggage is not flight data of the clipboard.
  EXPECT_EQ(e.field("H_FG"), "");
  EXPECT_EQ(e.field("R_FG"), "30");
  EXPECT_EQ(e.field("NAME"), "KOCH");
  // Pasting into the source itself rewrites the same values.
  e.pl().go_to(1);
  // The x closes the message, so run returns true.
  ASSERT_TRUE(e.run("E{Enter}x", [&] { P_FLG_KE(e.st()); }));
  e.pl().go_to(1);
  EXPECT_EQ(legs_of(e.pl()), source);
  EXPECT_EQ(e.field("H_FG"), "20");
}

TEST(FlightClipboard, NothingToPaste) {
  struct Case {
    const char* name;
    std::string status;
    bool copy, reopen;
  };
  // Copying a cancelled line leaves the clipboard empty, and so does closing and reopening the
  // tables after a copy.
  for (const Case& c : std::vector<Case>{{"no copy made", "", false, false},
                                         {"a cancelled line copied: no copy message", "STORNO", true, false},
                                         {"browse left and opened again", "", true, true}}) {
    SCOPED_TRACE(c.name);
    EditorStation e("V3");
    two_lines(e, c.status);
    if (c.copy) {
      const bool ended = e.run("K{Enter}", [&] { P_FLG_KE(e.st()); });
      // A cancelled line ends with the script since no copy message waits (true); an active line
      // ends on its message (false).
      EXPECT_EQ(ended, c.status == "STORNO");
    }
    if (c.reopen) {
      e.st().areas.close_all();
      ASSERT_TRUE(core::open_table(e.st(), {"PL_"}));
    }
    e.pl().go_to(2);
    const std::string before(e.pl().raw_record());
    EXPECT_FALSE(e.run("E{Enter}", [&] { P_FLG_KE(e.st()); }));
    EXPECT_SCREEN_CONTAINS(e.cs->hs, "Keine Flugdaten gespeichert. Bitte eine Taste druecken!");
    e.pl().go_to(2);
    EXPECT_EQ(std::string(e.pl().raw_record()), before);
  }
}

TEST(FlightClipboard, OtherAnswersDoNothing) {
  EditorStation e("V3");
  two_lines(e);
  e.pl().go_to(2);
  const std::string before(e.pl().raw_record());
  ASSERT_TRUE(e.run("X{Enter}", [&] { P_FLG_KE(e.st()); }));
  ASSERT_TRUE(e.run("{Esc}", [&] { P_FLG_KE(e.st()); }));
  EXPECT_EQ(std::string(e.pl().raw_record()), before);
  // Neither answer leaves area 22 in use.
  EXPECT_FALSE(e.st().areas.area(22).used());
}

// One station appends copies of a line while two others commit bookings:
// every line arrives, and every committed booking keeps a number of its own.
TEST(BookingCopy, CopiesAppendedWhileOtherStationsCommit) {
  // The final count: 2 starting lines + 8 copies + 2 stations × 8 bookings × 2 lines = 42.
  constexpr int kCopies = 8, kBookings = 8;
  EditorStation base;
  two_lines(base);
  base.st().areas.close_all();
  const bool ok = pelora::testing::run_in_processes(3, [&](int i) {
    EditorStation e(base, "V1");
    // Each process gets its own P_BC_NR, 1 to 3, before its user names are set.
    e.st().g.P_BC_NR = i + 1;
    core::set_user_names(e.st().g);
    if (i == 0) {
      // A copy the busy list refused ("konnte nicht hinzugefuegt werden")
      // is made again, as the user would.
      for (int c = 0; c < kCopies; ++c) {
        bool added = false;
        const pelora::testing::Patience patience;
        // The first try always runs; further tries run only while patience.again() allows.
        for (bool first = true; !added && (first || patience.again()); first = false) {
          e.pl().go_to(1);
          // Booking number 9000 + c gives each copy a number of its own, with surname COPY
          // followed by c.
          e.cs->hs.type(std::to_string(9000 + c) + "{Enter}{Enter}{Enter}MR{Enter}COPY" + std::to_string(c) +
                        "{Enter}{Enter}J{Enter}");
          try {
            P_BCH_UB(e.st());
            // A normal return means no message was waiting for a key, so process 0 fails with code
            // 5.
            return 5;  // the message waits for a key
          } catch (const console::ScriptExhausted&) {
          }
          added = e.cs->hs.screen().contains("Buchung hinzugefuegt !");
          // Code 6 is any screen that shows neither the success message nor the busy-list refusal.
          if (!added && !e.cs->hs.screen().contains("konnte nicht hinzugefuegt")) return 6;
          e.st().areas.select(1);
        }
        if (!added) return 7;
      }
      return 0;
    }
    // Processes 1 and 2 each commit 8 bookings of two lines named S<process>B<booking>.
    for (int b = 0; b < kBookings; ++b) {
      db::WorkArea* work = bookings::open_work_table(e.st(), bookings::WorkTableStart::Fresh);
      if (work == nullptr) return 2;
      for (int l = 0; l < 2; ++l) {
        if (!work->append_blank()) return 3;
        work->set_text("NAME", "S" + std::to_string(i) + "B" + std::to_string(b));
        work->commit();
        work->unlock();
      }
      // The commit waits without limit for the list, so a busy list delays it instead of failing
      // it.
      const bookings::CommitResult r = bookings::commit_work_table(
          e.pl(), *work, db::WaitPolicy{db::WaitPolicy::kForever, 5, {}});
      if (r.status != bookings::CommitStatus::Stored) return 4;
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  const std::vector<std::string> rows = rows_of(base.st(), "PL_2026", {"BCH_NR", "NAME"});
  // Every copy and every committed line must be present; a lost append would make the count fall
  // short of 42.
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(2 + kCopies + 2 * 2 * kBookings));
  std::set<std::string> copies;
  std::map<std::string, std::set<std::string>> committed;  // number -> bookings on it
  for (const std::string& row : rows) {
    const std::string nr = row.substr(0, row.find('|')), name = row.substr(row.find('|') + 1);
    // Booking number plus name keeps each copy distinct, and 8 are expected.
    if (name.starts_with("COPY")) copies.insert(nr + name);
    // Committed lines grouped by booking number: 16 numbers, each holding the name of exactly one
    // booking.
    if (name.starts_with("S")) committed[nr].insert(name);
  }
  EXPECT_EQ(copies.size(), static_cast<std::size_t>(kCopies));
  EXPECT_EQ(committed.size(), static_cast<std::size_t>(2 * kBookings)) << "one number per booking";
  for (const auto& [nr, names] : committed) EXPECT_EQ(names.size(), 1u) << "booking " << nr << " is mixed";
}

}  // namespace
}  // namespace pelora::passengerlist

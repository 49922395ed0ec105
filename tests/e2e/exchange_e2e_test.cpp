// Two offices in real terminals share one exchange folder. The supervisor
// of each sets the exchange up with the settings tool (the folder as drive
// T, the shared key); the first office sends today's bookings, the second
// receives them, finds them in its passenger list, and then exports March
// for the accounting program to its export folder.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "../passengerlist/pl_station.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/export.h"
#include "core/tables.h"
#include "platform/text/date.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

namespace fs = std::filesystem;
using pelora::passengerlist::testing::PlStation;
using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::row_with;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

using pelora::testing::file_bytes;

// The date the program proposes: today on the machine's clock.
using pelora::testing::walk::today;

// One change through the settings tool, as the supervisor types it: the
// tool asks the supervisor code and says what it saved.
::testing::AssertionResult set_with_tool(const fs::path& root, const std::string& name, const std::string& value) {
  TmuxSession t("exchange-settings");
  if (!t.start({PELORA_BINARY, "--root", root.string(), "--settings", name, value}))
    return ::testing::AssertionFailure() << "tmux cannot start the settings tool";
  if (!wait_for(t, "Supervisor-Code:")) return ::testing::AssertionFailure() << dump(t.screen());
  t.type("chef2024");
  t.key("Enter");
  if (!wait_for(t, "(gespeichert)")) return ::testing::AssertionFailure() << name << "\n" << dump(t.screen());
  if (!row_with(t, "chef2024").empty())
    return ::testing::AssertionFailure() << "the code was shown\n" << dump(t.screen());
  if (!row_with(t, "GemeinsamesGeheimnis").empty())
    return ::testing::AssertionFailure() << "the key was shown\n" << dump(t.screen());
  return ::testing::AssertionSuccess();
}

// The bar on PASLIST to the booking menu's last entry, the exchange.
bool open_exchange(TmuxSession& t) {
  t.key("Left");
  if (!wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) return false;
  t.key("Enter");
  if (!wait_for(t, "Buchungen [Senden/Empfangen]")) return false;
  for (int i = 0; i < 8; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  return wait_for(t, "Buchungsdaten (S)enden oder (E)mpfangen ?");
}

TEST(ExchangeE2E, TwoOfficesExchangeTodaysBookingsThenMarchIsExported) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const pelora::text::Date day = today();
  const std::string stem = "B_" + pelora::text::to_dtos(day).substr(2);
  pelora::testing::TempDir shared;
  PlStation sender, receiver;
  // The sender's day: booking 1 with two passengers; the receiver has a
  // booking of its own with the same number.
  for (const char* first : {"MAX", "MIA"}) {
    sender.line([&](pelora::db::WorkArea& a) {
      a.set_num("BCH_NR", 1);
      a.set_text("BCH_ART", "C");
      a.set_text("NAME", "SONNE");
      a.set_text("VORNAME", first);
      a.set_date("BCH_DAT", day);
      a.set_text("VER_BCH_NR", "V77");
      a.set_num("VK_PRS", 480);
    });
  }
  receiver.line("EIGEN", 1);
  // A cash row of March in the receiver's cash book, for the export.
  {
    pelora::core::Station& st = receiver.cs.st;
    st.areas.close_all();
    ASSERT_TRUE(pelora::cashbooks::KASSE_OP(st, pelora::cashbooks::kCashPrefix, "2026", pelora::cashbooks::kCashArea));
    pelora::db::WorkArea& a = st.areas.area(pelora::cashbooks::kCashArea);
    ASSERT_TRUE(a.append_blank());
    a.set_date("DATUM", *pelora::text::Date::from_ymd(2026, 3, 12));
    a.set_text("BELEG_NR", "Q17");
    a.set_text("ART", "EINZAHLUNG");
    a.set_num("EINNAHME", 250);
    a.set_text("CODE", "1000");
    a.commit();
    a.unlock();
  }
  sender.cs.st.areas.close_all();
  receiver.cs.st.areas.close_all();
  const fs::path root_a = sender.cs.st.paths.root(), root_b = receiver.cs.st.paths.root();
  const fs::path stick = root_b / "stick";
  fs::create_directories(stick);

  for (const fs::path& root : {root_a, root_b}) {
    ASSERT_TRUE(set_with_tool(root, "booking package exchange", "J"));
    ASSERT_TRUE(set_with_tool(root, "remote exchange directory", "J"));
    ASSERT_TRUE(set_with_tool(root, "drive T", shared.path().string()));
    ASSERT_TRUE(set_with_tool(root, "booking exchange key", "GemeinsamesGeheimnis"));
  }
  ASSERT_TRUE(set_with_tool(root_b, "accounting export folder", stick.string()));

  {  // The first office sends today's bookings.
    TmuxSession t("exchange-send-e2e");
    if (!t.start({PELORA_BINARY, "--root", root_a.string()})) GTEST_SKIP() << "tmux cannot start a session here";
    ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
    ASSERT_TRUE(open_exchange(t)) << dump(t.screen());
    t.type("S");
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "(S) Buchungsdatum:")) << dump(t.screen());
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "Datainame des Buchungsdatenpakets: " + stem + ".DBF")) << dump(t.screen());
    ASSERT_TRUE(wait_for(t, "MIA")) << dump(t.screen());
    t.key("M-F8");
    ASSERT_TRUE(wait_for(t, "Daten werden nach T:\\PELORA\\PLRAMS\\ gesendet.")) << dump(t.screen());
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "Datenuebertragung fertig. Anzahl der Buchungseintraege: 2")) << dump(t.screen());
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "[Alt+F8]:Senden")) << dump(t.screen());
    t.key("Escape");
    settle(t);
    ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());
  }
  int sent = 0;  // the package and its signature, in the shared folder
  for (const auto& e : fs::recursive_directory_iterator(shared.path()))
    sent += e.path().filename() == stem + ".DBF" || e.path().filename() == stem + ".SIG";
  EXPECT_EQ(sent, 2);

  TmuxSession t("exchange-receive-e2e");
  if (!t.start({PELORA_BINARY, "--root", root_b.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_exchange(t)) << dump(t.screen());
  t.type("E");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(E) Buchungsdatum:")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[Shift+F8]:Empfangen")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "MIA")) << dump(t.screen());
  t.key("S-F8");
  ASSERT_TRUE(wait_for(t, "Daten werden von T:\\PELORA\\PLRAMS\\ empfangen.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Datenempfang bestaetigen (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Datenuebertragung fertig. Anzahl der Buchungseintraege: 2")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen fuer Charter- und Pauschal-Fluege")) << dump(t.screen());

  // The received passengers in the passenger list, under a new number.
  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "SONNE")) << dump(t.screen());
  for (const char* first : {"MAX", "MIA"}) {
    const std::string row = row_with(t, first);
    EXPECT_NE(row.find("SONNE"), std::string::npos) << dump(t.screen());
    EXPECT_NE(row.find("|      2|"), std::string::npos) << "booking number 2\n" << dump(t.screen());
  }
  EXPECT_NE(row_with(t, "EIGEN").find("|      1|"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());

  // March for the accounting program, copied to the export folder.
  ASSERT_TRUE(pelora::testing::walk::export_to_folder(t, "010326", "310326")) << dump(t.screen());
  const std::string exported = file_bytes(*pelora::cashbooks::export_path(receiver.cs.st));
  EXPECT_NE(exported.find("12.03.26;Q17;EINZAHLUNG;0.00;250.00;0.00;1000"), std::string::npos) << exported;
  EXPECT_EQ(file_bytes(stick / "BH_EXP.TXT"), exported);
}

}  // namespace

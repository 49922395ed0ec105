// A new office in a real terminal: the program starts on an empty program
// root in tmux, the set-up screen is filled in as a user would, the first
// user logs in with the code chosen there, leaves the main frame with Esc,
// is back at the login prompt (where the hot keys no longer open anything)
// and ends the program there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;

// Whether a process has ended: gone, or a zombie its parent has not
// collected yet.
bool ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Setting up an office hashes codes and creates every table: more patience
// than a plain screen change needs.
bool wait_long_for(const TmuxSession& office, const std::string& text) {
  return pelora::testing::shows(office.wait_for_text(text, -1, std::chrono::seconds(15)), text);
}

TEST(NewOfficeE2E, SetupScreenToALoggedInFrameAndBackToTheLoginPrompt) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const pelora::testing::TempDir dir;
  const std::filesystem::path root = dir / "PELORA";
  TmuxSession office("login-e2e");
  if (!office.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(wait_long_for(office, "Ersteinrichtung")) << dump(office.screen());
  const std::vector<std::string> fields = {
      "Reisebuero Sonne GmbH", "", "Hauptstr. 1", "40210", "Duesseldorf", "0211 123456", "", "",
      "info@sonne.de", "V1", "anna", "geheim1", "geheim1", "chef2024", "chef2024"};
  for (const std::string& f : fields) {
    if (!f.empty()) office.type(f);
    office.key("Enter");
  }
  ASSERT_TRUE(wait_long_for(office, "Angaben speichern und Datenbestand anlegen (J/N) ? J")) << dump(office.screen());
  office.key("Enter");
  ASSERT_TRUE(wait_long_for(office, "Einrichtung abgeschlossen !")) << dump(office.screen());
  EXPECT_TRUE(std::filesystem::exists(root / "PLRDAT" / "EINSTELL.DBF"));
  office.key("Space");

  // The start screen with the company name, then the login prompt.
  ASSERT_TRUE(wait_long_for(office, "R e i s e b u e r o   S o n n e")) << dump(office.screen());
  ASSERT_TRUE(wait_long_for(office, "Benutzer-Code ? ........")) << dump(office.screen());
  office.type("geheim1");
  EXPECT_TRUE(wait_long_for(office, "Benutzer-Code ? ¦¦¦¦¦¦¦.")) << dump(office.screen());
  EXPECT_FALSE(pelora::testing::shows(office.screen(), "geheim1"));  // never shown
  office.key("Enter");

  ASSERT_TRUE(wait_long_for(office, "KONTAKTE KONTINGENTE PREISE")) << dump(office.screen());
  EXPECT_EQ(office.line(24).find("╚ANNA═"), 0u) << dump(office.screen());
  // The working year (the calendar year of the installation) at column 75.
  const std::string status_line = office.line(24);
  const std::size_t corner = status_line.find("╝");
  ASSERT_NE(corner, std::string::npos);
  ASSERT_GE(corner, 4u);
  EXPECT_EQ(status_line.substr(corner - 4, 4).find_first_not_of("0123456789"), std::string::npos)
      << status_line;

  // The option question of the first pass ("N"); then through the menus
  // with arrows and a function key, and out with ENDE.
  ASSERT_TRUE(wait_long_for(office, "Buchungen mit Option listen (J/N) ?")) << dump(office.screen());
  office.key("Enter");
  ASSERT_TRUE(wait_long_for(office, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(office.screen());
  office.key("Home");
  office.key("Enter");
  ASSERT_TRUE(wait_long_for(office, "Agenturen Veranstalter Flugges.")) << dump(office.screen());
  office.key("Right");
  office.key("Enter");
  // The operator screen with its side menu; Esc there goes back to the
  // sub-menu (a key right behind Esc could be read as Alt+key).
  ASSERT_TRUE(wait_long_for(office, "VER-CODE   :")) << dump(office.screen());
  ASSERT_TRUE(wait_long_for(office, "Reindex")) << dump(office.screen());
  office.key("Escape");
  ASSERT_TRUE(wait_long_for(office, "Agenturen Veranstalter Flugges.")) << dump(office.screen());
  office.key("Escape");
  ASSERT_TRUE(wait_long_for(office, "Adressen von Agenturen, Veranstalter, Kunden etc.")) << dump(office.screen());
  // F3 opens the agency look-up over the own agency the set-up stored.
  office.key("F3");
  ASSERT_TRUE(wait_long_for(office, "A G E N T U R E N")) << dump(office.screen());
  ASSERT_TRUE(wait_long_for(office, "REISEBUERO SONNE GMBH")) << dump(office.screen());
  office.key("Escape");
  ASSERT_TRUE(wait_long_for(office, "Adressen von Agenturen, Veranstalter, Kunden etc.")) << dump(office.screen());
  office.key("Escape");
  ASSERT_TRUE(wait_long_for(office, "Programm-Ausgang")) << dump(office.screen());
  office.key("Enter");
  ASSERT_TRUE(wait_long_for(office, "Benutzer-Code ? ........")) << dump(office.screen());
  // Nobody is logged in now: the hot keys open nothing and are keys of the
  // code, and the status line no longer names ANNA.
  EXPECT_EQ(office.line(24).find("ANNA"), std::string::npos) << dump(office.screen());
  office.key("F1");
  office.key("F3");
  office.key("M-F10");
  ASSERT_TRUE(wait_long_for(office, "Benutzer-Code ? ¦¦¦.....")) << dump(office.screen());
  const auto after_keys = office.screen();
  for (const char* window : {"HILFE", "verfuegbar", "PASSAGIERLISTE"})
    EXPECT_FALSE(pelora::testing::shows(after_keys, window)) << window << dump(after_keys);
  // Five more keys make eight: looked up, no match, the prompt empty again.
  office.type("xxxxx");
  ASSERT_TRUE(wait_long_for(office, "Benutzer-Code ? ........")) << dump(office.screen());
  office.key("Escape");
  ASSERT_TRUE(wait_long_for(office, "Datensicherung nicht vergessen !")) << dump(office.screen());
  const int pid = std::atoi(office.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  office.key("Space");
  ASSERT_TRUE(office.wait_dead()) << dump(office.screen());
  // tmux may mark the pane dead before it has collected the exit status;
  // then at least the program must be gone.
  std::string exit_status;
  for (int i = 0; i < 40 && exit_status.empty(); ++i) {
    exit_status = office.format("#{pane_dead_status}");
    if (exit_status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (exit_status.empty()) {
    EXPECT_TRUE(ended(pid));
  } else {
    EXPECT_EQ(exit_status, "0");
  }
}

}  // namespace

// A supervisor in a real terminal opens EXTRAS / Archiv and backs up the
// data files with "Dateien sichern".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/core_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::wait_for;

// The same tmux skip applies here as in the other terminal tests.
TEST(ArchivE2E, BackupAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st);
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("archiv-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  // Home, then six times Right, reaches the bar entry whose help line reads "Texteditor,
  // Benutzercode".
  t.key("Home");
  for (int i = 0; i < 6; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Archiv")) << dump(t.screen());
  // Six times Right in that menu reaches the archive entry. Its submenu shows the restore line,
  // and Enter takes its first line, "Dateien sichern".
  for (int i = 0; i < 6; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Gesicherte Dateien zurueckholen")) << dump(t.screen());
  t.key("Enter");  // "Dateien sichern"
  ASSERT_TRUE(wait_for(t, "[Dateien im aktuellen Verzeichnis]")) << dump(t.screen());
  // The file list must show the sample data, with AGT.DBF among it.
  ASSERT_TRUE(wait_for(t, "AGT.DBF")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Die alten gesicherten Dateien werden ueberschrieben !")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Dateien sichern (Auf der Festplatte)! Bestaetigung (J/N):")) << dump(t.screen());
  // Saving runs only after the confirmation is answered with J.
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Fertig ! Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  // Once saving is done, the program returns to the EXTRAS menu.
  ASSERT_TRUE(wait_for(t, "Text  Fussnoten  Benutzer")) << dump(t.screen());
  // The backup lands in PLRDAT.BAK under the root, with the year file and the SICHERUNG.MAN
  // manifest. DATEN.DBF must not be copied there.
  EXPECT_TRUE(std::filesystem::exists(root / "PLRDAT.BAK" / "PL_2026.DBF"));
  EXPECT_TRUE(std::filesystem::exists(root / "PLRDAT.BAK" / "SICHERUNG.MAN"));
  EXPECT_FALSE(std::filesystem::exists(root / "PLRDAT.BAK" / "DATEN.DBF"));
}

}  // namespace

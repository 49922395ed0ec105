// A supervisor in a real terminal opens EXTRAS / Einstellung, rolls the
// working year over into the next one and changes the colour scheme; the
// status line then shows the new year and the new year's tables are there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/core_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

TEST(SettingsE2E, RolloverAndColoursAsASupervisorWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, office.st.current_year());
  const int year = office.st.current_year();
  const std::string next = std::to_string(year + 1);
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("settings-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Home");
  for (int i = 0; i < 6; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Text  Fussnoten  Benutzer")) << dump(t.screen());
  for (int i = 0; i < 3; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "E-Mail-Einstell.")) << dump(t.screen());

  // "Passagierliste": next year's list does not exist yet, so it is made.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "PASSAGIERLISTE : PL " + std::to_string(year))) << dump(t.screen());
  t.key("Home");
  t.type(next);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Bildschirmfarben")) << dump(t.screen());
  settle(t);
  for (const char* file : {"PL_", "ST_", "RECH", "ABRA", "ABRV", "ABRS", "VERS", "BANK", "PL_O"})
    EXPECT_TRUE(std::filesystem::exists(root / "PLRDAT" / (std::string(file) + next + (file == std::string("PL_O") ? ".NTX" : ".DBF"))))
        << file;

  // "Bildschirmfarben": scheme 5 redraws the frame.
  t.key("Down");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "FARBPALETTE (1,2,3,4,5):")) << dump(t.screen());
  t.type("5");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "KONTAKTE KONTINGENTE PREISE BUCHUNG PASLIST BCHHALT. EXTRAS ENDE *")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "ANNA", 24)) << dump(t.screen());
  EXPECT_NE(t.screen()[24].find(next), std::string::npos) << dump(t.screen());
}

}  // namespace

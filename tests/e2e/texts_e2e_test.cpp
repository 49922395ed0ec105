// A user in a real terminal writes a free text with an umlaut, saves it and
// prints it to the screen, enters a footnote, and enters an airport and
// finds it again by its city.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/core_fixture.h"
#include "support/files.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

using pelora::testing::file_bytes;

TEST(TextsE2E, FreeTextFootnoteAndAirportAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st);
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("texts-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  const auto open_extras = [&] {
    t.key("Home");
    for (int i = 0; i < 6; ++i) t.key("Right");
    ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "Text  Fussnoten  Benutzer")) << dump(t.screen());
  };

  // EXTRAS / Text / Neu: name, info, then the text.
  open_extras();
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Neu  Laden  Speichern")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "TEXT-NAME:")) << dump(t.screen());
  t.type("brief1");
  t.key("Enter");
  t.type("An Herrn Müller");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[Esc]:OK/Ende")) << dump(t.screen());
  t.type("Sehr geehrter Herr Müller,");
  t.key("Enter");
  t.type("vielen Dank.");
  ASSERT_TRUE(wait_for(t, "[ Zeile:  2 / Spalte: 13 / Seite:  1 / Modus: Einfuegen")) << dump(t.screen());
  // Esc keeps the edits; the highlight stands on "Speichern".
  t.key("Escape");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "TEXT-NAME:BRIEF1")) << dump(t.screen());
  t.key("Enter");
  t.key("Enter");
  const std::filesystem::path file = root / "PLRTXT" / "BRIEF1";
  for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Stored in code page 850 with hard line ends.
  EXPECT_EQ(file_bytes(file), "Sehr geehrter Herr M\x81ller,\r\nvielen Dank.");

  // "Drucken" (three to the right) to the screen, with the letterhead.
  ASSERT_TRUE(wait_for(t, "Neu  Laden  Speichern")) << dump(t.screen());
  t.keys({"Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? :")) << dump(t.screen());
  t.type("A");
  t.keys({"Enter", "Enter", "Enter"});
  ASSERT_TRUE(wait_for(t, "Reisebuero Sonne GmbH")) << dump(t.screen());
  t.key("NPage");  // the text follows the letterhead, below the window
  ASSERT_TRUE(wait_for(t, "Sehr geehrter Herr Müller,")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");

  // EXTRAS / Fussnoten, "F", " Eingeben ": two lines.
  ASSERT_TRUE(wait_for(t, "Text  Fussnoten  Benutzer")) << dump(t.screen());
  t.keys({"Right", "Enter"});
  ASSERT_TRUE(wait_for(t, "(F)ussnoten / (R)eisebedingungen")) << dump(t.screen());
  t.type("F");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, " Eingeben ")) << dump(t.screen());
  t.keys({"Down", "Down", "Enter"});
  t.type("Zahlbar ohne Abzug.");
  t.key("Enter");
  t.type("Es gelten unsere Bedingungen.");
  for (int i = 0; i < 7; ++i) t.key("Enter");
  // " Listen   " shows it from the table.
  t.keys({"Up", "Up", "Enter"});
  ASSERT_TRUE(wait_for(t, "[Enter]:OK  [Esc]:Ende")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "Es gelten unsere Bedingungen.")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  t.key("Escape");

  // KONTAKTE / Flughaefen: enter PMI, then search by its city.
  ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
  t.keys({"Home", "Enter"});
  ASSERT_TRUE(wait_for(t, "Agenturen Veranstalter Flugges.")) << dump(t.screen());
  for (int i = 0; i < 6; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "LAND-CODE :")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "Reindex")) << dump(t.screen());
  t.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "BEMERKUNG :( )")) << dump(t.screen());
  for (const char* v : {"PMI", "PALMA", "E", "SPANIEN"}) {
    t.type(v);
    t.key("Enter");
  }
  for (int i = 0; i < 6; ++i) t.key("Enter");  // the other fields as they are: stored
  settle(t);
  t.keys({"Up", "Up", "Enter"});
  ASSERT_TRUE(wait_for(t, "ORT       :")) << dump(t.screen());
  t.key("Enter");
  t.type("PALMA");
  t.keys({"Enter", "Enter", "Enter", "Enter"});
  ASSERT_TRUE(wait_for(t, "CODE      :PMI")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "[F6]:Anzahl")) << dump(t.screen());
}

}  // namespace

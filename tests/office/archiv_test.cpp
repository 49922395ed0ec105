#include "office/archiv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "office/backup.h"
#include "core/globals.h"
#include "core/program_log.h"
#include "../core/core_fixture.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/headless_station.h"
#include "support/processes.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
namespace at = archiv_text;

class ArchivScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(cs.st, 2026);
    cs.st.g.P_JAHR = "2026";
    cs.st.g.P_LANG = "DE";
    set_year_names(cs.st.g);
  }

  // Runs ARCHIV with `keys`; true when it returned by itself.
  bool run(std::string_view keys) {
    cs.hs.type(keys);
    try {
      ARCHIV(cs.st);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  bool run_restore_only(std::string_view keys) {
    cs.hs.type(keys);
    try {
      ARCHIV(cs.st, ArchivItems::RestoreOnly);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  fs::path data() const { return cs.st.data_dir(); }
  fs::path bak() const { return *cs.st.path_of(cs.st.g.P_BAK); }
  fs::path arc() const { return *cs.st.path_of(cs.st.g.P_ARC); }

  testing::CoreStation cs;
};

TEST_F(ArchivScreenTest, BackupFromTheMenuWithItsQuestions) {
  // Item 1: the listing of the data directory.
  EXPECT_FALSE(run("{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "[Dateien im aktuellen Verzeichnis]");
  EXPECT_SCREEN_CONTAINS(cs.hs, "DATEINAME       GROESSE     DATUM   ZEIT");
  EXPECT_SCREEN_CONTAINS(cs.hs, "[Enter]:Ausfuehren    [Esc]:Abbruch");
  EXPECT_SCREEN_CONTAINS(cs.hs, "AGT.DBF");
  // Enter in the list, the warning, "J", the closing message.
  EXPECT_FALSE(run("{Enter}{Enter}{Enter}J{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Fertig ! Bitte eine Taste druecken !");
  EXPECT_TRUE(run("{Enter}{Enter}{Enter}J{Enter}{Enter}"));
  EXPECT_TRUE(fs::exists(bak() / "PL_2026.DBF"));
  EXPECT_FALSE(fs::exists(bak() / "DATEN.DBF"));
  EXPECT_TRUE(verify_backup(cs.st).ok());
  EXPECT_EQ(cs.st.areas.free_area(), 1);  // every table closed
}

TEST_F(ArchivScreenTest, BackupAnsweredNoCopiesNothing) {
  EXPECT_TRUE(run("{Enter}{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fs::exists(bak() / "PL_2026.DBF"));
}

TEST_F(ArchivScreenTest, RestoreAsksTheRestoreCodeMasked) {
  // The second backup keeps the first one's files for the next to write
  // over; they are not listed.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(backup_files(cs.st, {"PL_2026.DBF", "AGT.DBF"}).ok());
  ASSERT_TRUE(fs::exists(bak() / "AGT.DBF.neu"));
  EXPECT_FALSE(run("{Down}{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "AGT.DBF");
  EXPECT_SCREEN_LACKS(cs.hs, "AGT.DBF.NEU");
  fs::remove(data() / "AGT.DBF");
  const std::string to_code = "{Down}{Enter}{Enter}{Enter}";
  EXPECT_FALSE(run(to_code + "999999{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Code ungueltig ! Bitte eine Taste druecken !");
  EXPECT_TRUE(run(to_code + "999999{Enter}{Enter}"));
  EXPECT_FALSE(fs::exists(data() / "AGT.DBF"));
  // The installed code, typed without being shown, restores.
  EXPECT_FALSE(run(to_code + "584306"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Supervisor-Code eingeben :");
  EXPECT_SCREEN_LACKS(cs.hs, "584306");
  EXPECT_TRUE(run(to_code + "584306{Enter}J{Enter}{Enter}"));
  EXPECT_TRUE(fs::exists(data() / "AGT.DBF"));
}

TEST_F(ArchivScreenTest, ArchiveYearQuestion) {
  fs::copy_file(data() / "AGT.DBF", data() / "PL_2024.DBF");
  const std::string archive = "{Down}{Down}{Enter}";
  // The working year ends the item without moving anything.
  EXPECT_TRUE(run(archive + "2026{Enter}"));
  EXPECT_TRUE(fs::exists(data() / "PL_2024.DBF"));
  // A year without files: the empty list.
  EXPECT_FALSE(run(archive + "2002{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Liste leer ! Bitte eine Taste druecken !");
  // A past year: its files only, then moved.
  EXPECT_FALSE(run(archive + "2024{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "PL_2024.DBF");
  EXPECT_SCREEN_LACKS(cs.hs, "AGT.DBF");
  EXPECT_TRUE(run(archive + "2024{Enter}{Enter}J{Enter}{Enter}"));
  EXPECT_FALSE(fs::exists(data() / "PL_2024.DBF"));
  EXPECT_TRUE(fs::exists(arc() / "PL_2024.DBF"));
}

TEST_F(ArchivScreenTest, ARefusedOrPartialActionEndsOnItsRefusalNotOnFertig) {
  ASSERT_TRUE(backup_files(cs.st, {"PL_2026.DBF", "AGT.DBF"}).ok());
  fs::copy_file(data() / "AGT.DBF", arc() / "PL_2024.DBF");
  fs::copy_file(data() / "AGT.DBF", arc() / "ABRA2024.DBF");
  fs::copy_file(data() / "AGT.DBF", data() / "PL_2024.DBF");
  const std::string restore = "{Down}{Enter}{Enter}{Enter}584306{Enter}J{Enter}";
  // The closing line is wider than the message box: it shows on two rows.
  const std::string_view failed = "Einige Dateien koennen nicht zurueckgeholt werden!";
  const std::string archive_restore = "{Down*3}{Enter}2024{Enter}{Enter}J{Enter}";
  // Another station logged in, in a process of its own.
  pelora::testing::Pipe in, out;
  const pid_t logged_in = pelora::testing::spawn([&] {
    testing::CoreStation other(cs, "");
    const LoginPresence presence(other.st);
    out.send();
    in.wait();
    return 0;
  });
  ASSERT_GT(logged_in, 0);
  out.wait();
  struct Case {
    std::string_view what, keys, reason, failed;
  } cases[] = {
      {"restore while another station is logged in", restore, at::kWhyLoggedIn, failed},
      {"restore of another year's backup", restore, "Die Datensicherung ist vom Jahr 2026 !", failed},
      {"archive restore keeping a data file", archive_restore, "Vorhanden, nicht ueberschrieben: PL_2024.DBF", failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == cases[1].what) {
      in.send();
      ASSERT_EQ(pelora::testing::exit_code(logged_in), 0);
      cs.st.g.P_JAHR = "2027";
    } else if (c.what == cases[2].what) {
      cs.st.g.P_JAHR = "2026";
    }
    EXPECT_FALSE(run(std::string(c.keys)));
    EXPECT_SCREEN_CONTAINS(cs.hs, std::string(c.reason));
    EXPECT_FALSE(run(std::string(c.keys) + "{Enter}"));
    EXPECT_SCREEN_CONTAINS(cs.hs, std::string(c.failed));
    // The refusal ends the action: no "Fertig !" waits for a key after it.
    EXPECT_TRUE(run(std::string(c.keys) + "{Enter}{Enter}"));
  }
  // The archive restore moved what it could: the other file is back.
  EXPECT_TRUE(fs::exists(data() / "ABRA2024.DBF"));
  EXPECT_TRUE(fs::exists(arc() / "PL_2024.DBF"));
}

// A backup refused by a full disk is said as every refused write is: the
// copy it could not write and the cause, not as a faulty copy; the log has
// the reason, and the previous backup stays whole.
TEST_F(ArchivScreenTest, ABackupOnAFullDiskNamesTheCopyAndTheCause) {
  ASSERT_TRUE(backup_files(cs.st, {"PL_2026.DBF", "AGT.DBF"}).ok());
  const fs::path said = cs.st.paths.root() / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(bak(), 0, [&] {
    std::ofstream out(said);
    cs.hs.console.bind_hot_key(console::key::kF12, [&] { out << cs.hs.screen().dump(); });
    out << (run("{Enter}{Enter}{Enter}J{Enter}{F12}{Enter}{F12}{Enter}") ? "ended" : "waits") << "\n";
    out << (verify_backup(cs.st).ok() ? "previous backup whole" : "previous backup broken") << "\n";
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  const std::string text = pelora::testing::file_bytes(said);
  const std::size_t refused = text.find(" nicht zugaenglich (Datentraeger voll) !");
  ASSERT_NE(refused, std::string::npos) << text;
  EXPECT_NE(text.rfind("Datei PLRDAT.BAK/", refused), std::string::npos) << text;
  EXPECT_EQ(text.find("Kopie fehlerhaft"), std::string::npos) << text;
  EXPECT_GT(text.find("Einige Dateien koennen nicht gesichert werden !"), refused) << text;
  EXPECT_NE(text.find("ended\nprevious backup whole\n"), std::string::npos) << text;
  const std::string log = pelora::testing::file_bytes(program_log_path(cs.st));
  EXPECT_NE(log.find("backup: copy " + bak().string() + "/"), std::string::npos) << log;
  EXPECT_NE(log.find(": No space left on device"), std::string::npos) << log;
}

TEST_F(ArchivScreenTest, AfterALoginWithoutPassengerListOnlyTheRestoreIsOffered) {
  ASSERT_TRUE(backup_files(cs.st, {"PL_2026.DBF", "AGT.DBF"}).ok());
  fs::remove(data() / "PL_2026.DBF");
  // Backing up or archiving a data directory without its passenger list
  // would put the broken state over the sound backup.
  EXPECT_FALSE(run_restore_only(""));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Gesicherte Dateien zurueckholen");
  EXPECT_SCREEN_LACKS(cs.hs, "Dateien sichern");
  EXPECT_SCREEN_LACKS(cs.hs, "Dateien archivieren");
  EXPECT_FALSE(run_restore_only("{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "[Dateien im Sicherheits-Verzeichnis]");
  EXPECT_TRUE(run_restore_only("{Esc}"));
  EXPECT_TRUE(run_restore_only("{Enter}{Enter}{Enter}584306{Enter}J{Enter}{Enter}"));
  EXPECT_TRUE(fs::exists(data() / "PL_2026.DBF"));
}

TEST_F(ArchivScreenTest, MissingListingTable) {
  fs::remove(data() / "DATEN.DBF");
  EXPECT_FALSE(run(""));
  EXPECT_SCREEN_CONTAINS(cs.hs, "DATEN.DBF wurde nicht gefunden !  Bitte eine Taste druecken !");
}

}  // namespace
}  // namespace pelora::core

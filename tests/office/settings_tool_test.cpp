// The drive map as company settings, and the administrator's command line
// that lists the settings and changes one after the supervisor code.

#include "office/settings_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/company_settings.h"
#include "core/letterhead.h"
#include "core/mail_secret.h"
#include "core/online_switch.h"
#include "core/startup.h"
#include "../core/core_fixture.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
using testing::CoreStation;

// One run of the tool on `office`'s root: exit code, what it printed.
struct ToolRun {
  int code = -1;
  std::string out, err;
  int code_asked = 0;
};

ToolRun run_tool(const CoreStation& office, std::vector<std::string> args,
                 std::optional<std::string> supervisor_code = std::nullopt) {
  // A second station on the same office root with an empty key script, so the tool works on its
  // own state and never on what `office` holds in memory.
  CoreStation tool(office, "");
  std::ostringstream out, err;
  ToolRun r;
  // The prompt captures `r` by reference, so each call the tool makes is counted in code_asked; a
  // `nullopt` stands for no code given at all.
  SettingsToolIo io{out, err, [&]() -> std::optional<std::string> {
                      ++r.code_asked;
                      return supervisor_code;
                    }};
  // The tool writes into `out` and `err` during the call, and the strings are taken only
  // afterwards, so both streams must live until this returns.
  r.code = settings_tool(tool.st, args, io);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A station starting on the office, as far as the company settings.
std::unique_ptr<CoreStation> starting(const CoreStation& office) {
  // Startup globals first and then FIRMA, as a starting station does, so the settings come fresh
  // from disk; tests use this to see what was really saved.
  auto cs = std::make_unique<CoreStation>(office, "");
  set_startup_globals(cs->st);
  FIRMA(cs->st);
  return cs;
}

TEST(SettingsTool, ListsEverySettingAndTheMappedDrives) {
  CoreStation office;
  testing::install_sample(office.st);
  // Written straight into the office, so the list has one mapped drive to show.
  ASSERT_TRUE(save_company_setting(office.st, "drive T", "/mnt/zentrale"));
  const ToolRun r = run_tool(office, {});
  EXPECT_EQ(r.code, kSettingsOk) << r.err;
  EXPECT_EQ(r.code_asked, 0);  // reading needs no code
  // Each name is padded to 32 columns before its value: "compact letterhead" has 18 characters
  // plus 14 spaces, and "drive T" has 7 plus 25.
  for (std::string_view line : {"compact letterhead              N\n", "raw cell edit user              KORAX\n",
                                "drive T                         /mnt/zentrale\n", "print command"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Only letters that have a mapping are listed; S has none here.
  EXPECT_EQ(r.out.find("drive S "), std::string::npos) << r.out;  // not mapped: not listed
}

TEST(SettingsTool, ChangesASettingOnlyWithTheSupervisorCode) {
  CoreStation office;
  testing::install_sample(office.st);
  // Each case gives the arguments, what the prompt answers, the exit code, a piece of the error
  // text, and whether the code was asked for at all.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> code;
    int exit;
    std::string_view said;
    bool asked;
  } cases[] = {
      {{"drive T", "/mnt/zentrale"}, "falsch", kSettingsRefused, "Supervisor-Code falsch", true},
      {{"drive T", "/mnt/zentrale"}, std::nullopt, kSettingsRefused, "Supervisor-Code falsch", true},
      {{"laufwerk T", "/mnt"}, "chef2024", kSettingsUsage, "Unbekannte Einstellung: laufwerk T", false},
      {{"drive T", "mnt/relativ"}, "chef2024", kSettingsUsage, "Wert ungueltig fuer drive T", false},
      {{"compact letterhead", "vielleicht"}, "chef2024", kSettingsUsage, "Wert ungueltig", false},
      {{"drive T"}, "chef2024", kSettingsUsage, "Aufruf:", false},
  };
  // An unknown name, a bad value or a missing value is refused before the code is asked for; only
  // a well-formed change reaches the prompt.
  for (const auto& c : cases) {
    const ToolRun r = run_tool(office, c.args, c.code);
    EXPECT_EQ(r.code, c.exit) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.code_asked > 0, c.asked) << c.said;
    // A fresh start must still find T unmapped, so no refused case wrote anything.
    EXPECT_TRUE(starting(office)->st.settings.get(drive_setting('T')).empty()) << c.said;
  }

  // The name is matched regardless of case and the value's trailing spaces are dropped, as the
  // printed "drive T = /mnt/zentrale" shows.
  const ToolRun ok = run_tool(office, {"DRIVE t", "/mnt/zentrale  "}, "chef2024");
  EXPECT_EQ(ok.code, kSettingsOk) << ok.err;
  EXPECT_EQ(ok.out, "drive T = /mnt/zentrale (gespeichert)\n");
  EXPECT_EQ(starting(office)->st.settings.get(drive_setting('T')), "/mnt/zentrale");
  // An empty value is the default again: the letter is unmapped.
  EXPECT_EQ(run_tool(office, {"drive T", ""}, "chef2024").code, kSettingsOk);
  EXPECT_TRUE(starting(office)->st.settings.get(drive_setting('T')).empty());
}

// A secret (a key shared with another installation) is stored sealed and
// is never printed: the list says only whether one is set.
TEST(SettingsTool, ASecretIsSealedAndNeverShown) {
  CoreStation office;
  testing::install_sample(office.st);
  constexpr SecretSetting kSecret{"shared secret"};
  auto tool = [&](std::vector<std::string> args) {
    CoreStation t(office, "");
    // The secret setting is declared on each station that writes or reads it, here and again
    // before the stored value is read back.
    t.st.settings.declare(kSecret.def());
    std::ostringstream out, err;
    SettingsToolIo io{out, err, [] { return std::optional<std::string>("chef2024"); }};
    EXPECT_EQ(settings_tool(t.st, args, io), kSettingsOk) << err.str();
    // Output and errors are joined, so the exact match below also proves the value is printed
    // nowhere.
    return out.str() + err.str();
  };
  EXPECT_NE(tool({}).find("shared secret                   (nicht gesetzt)\n"), std::string::npos);
  EXPECT_EQ(tool({"shared secret", "Sesam 42"}), "shared secret (gespeichert)\n");
  const std::string listed = tool({});
  EXPECT_NE(listed.find("shared secret                   (gesetzt)\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Sesam"), std::string::npos);
  auto cs = starting(office);
  cs->st.settings.declare(kSecret.def());
  const std::string stored = cs->st.settings.get(kSecret);
  EXPECT_TRUE(is_sealed_password(stored)) << "stored in the clear";
  // The sealed text opens again with the office root, giving back the value as typed.
  EXPECT_EQ(open_mail_password(office.st.paths.root(), stored).value, "Sesam 42");
}

TEST(SettingsTool, WritesUnderTheProgramsLock) {
  CoreStation office;
  testing::install_sample(office.st);
  ASSERT_TRUE(save_company_setting(office.st, "compact letterhead", "J"));
  // Another station holds the settings table's file lock.
  testing::OtherStation other(office.st.data_dir());
  // Another station opens PLR_OPT shared and then locks the whole file, so the tool's write cannot
  // get the lock.
  ASSERT_TRUE(other.areas.use(1, "PLR_OPT", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  const ToolRun locked = run_tool(office, {"compact letterhead", "N"}, "chef2024");
  EXPECT_EQ(locked.code, kSettingsNotSaved);
  EXPECT_NE(locked.err.find("Nicht gespeichert"), std::string::npos) << locked.err;
  // The refused change left the earlier "J" in place.
  EXPECT_TRUE(starting(office)->st.settings.get(kCompactLetterhead));
  other.areas.close_all();
  // With the lock released, the same change now goes through.
  EXPECT_EQ(run_tool(office, {"compact letterhead", "N"}, "chef2024").code, kSettingsOk);
  EXPECT_FALSE(starting(office)->st.settings.get(kCompactLetterhead));
}

TEST(SettingsTool, NoOfficeUnderTheRoot) {
  CoreStation empty;
  // No sample is installed, so the root holds no data set for the tool to open.
  const ToolRun r = run_tool(empty, {});
  EXPECT_EQ(r.code, kSettingsNoOffice);
  EXPECT_NE(r.err.find("Kein Datenbestand"), std::string::npos) << r.err;
}

TEST(DriveMap, AStationStartingMapsTheLettersAndTheOnlineSwitchReachesThem) {
  CoreStation office;
  testing::install_sample(office.st);
  // The other computer's tree, mounted here.
  pelora::testing::TempDir remote;
  ASSERT_FALSE(sys::make_directories(remote.path() / "PELORA" / "PLRDAT"));
  ASSERT_TRUE(save_company_setting(office.st, "drive T", remote.path().string()));

  auto cs = starting(office);
  // The drive letter is replaced by T's mapped directory and each backslash part becomes a path
  // component, so T:\PELORA\PLRDAT\PL_2026.DBF becomes remote/PELORA/PLRDAT/PL_2026.DBF.
  const sys::PathResult mapped = cs->st.paths.map("T:\\PELORA\\PLRDAT\\PL_2026.DBF");
  ASSERT_TRUE(mapped.ok()) << mapped.error;
  EXPECT_EQ(mapped.path, remote.path() / "PELORA" / "PLRDAT" / "PL_2026.DBF");
  EXPECT_FALSE(cs->st.paths.map("S:\\PELORA\\").ok());  // not in the map
  // Switching online to T moves the data directory onto the mapped tree's PELORA/PLRDAT.
  EXPECT_TRUE(set_online_directories(cs->st, 'T'));
  EXPECT_EQ(cs->st.data_dir(), remote.path() / "PELORA" / "PLRDAT");
}

}  // namespace
}  // namespace pelora::core

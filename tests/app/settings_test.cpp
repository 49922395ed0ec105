// The company settings of every subsystem reach the program's station: the
// assembly declares what the install functions registered, so the settings
// tool lists and changes them by name, and a station starting reads them.

#include <gtest/gtest.h>

#include <sstream>

#include "app/assembly.h"
#include "app/main_menu.h"
#include "core/company_settings.h"
#include "office/settings_tool.h"
#include "core/startup.h"
#include "masterdata/masterdata_defs.h"
#include "../core/core_fixture.h"

namespace pelora::app {
namespace {

using core::testing::CoreStation;

TEST(ProgramSettings, EverySubsystemsSettingIsListedSavedAndReadAtStart) {
  CoreStation office;
  core::testing::install_sample(office.st);
  // Without the assembly only the core's own settings are known by name.
  EXPECT_EQ(office.st.settings.find("hide blocked agencies"), nullptr);
  EXPECT_NE(office.st.settings.find("compact letterhead"), nullptr);
  assemble(office.st);
  ASSERT_TRUE(core::save_company_setting(office.st, "hide blocked agencies", "J"));
  ASSERT_TRUE(core::save_company_setting(office.st, "direct camping booking", "J"));

  CoreStation tool(office, "");
  assemble(tool.st);
  std::ostringstream out, err;
  EXPECT_EQ(office::settings_tool(tool.st, {}, {out, err, {}}), office::kSettingsOk) << err.str();
  for (std::string_view line : {"hide blocked agencies           J\n", "direct camping booking          J\n",
                                "booking package exchange        N\n", "compact letterhead              N\n"})
    EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
  // However long a name, a blank parts it from the value.
  const std::string listed = "\n" + out.str();
  for (const core::SettingDef& d : tool.st.settings.defs()) {
    if (d.kind == core::SettingKind::Folder) continue;
    const std::size_t at = listed.find("\n" + std::string(d.name));
    ASSERT_NE(at, std::string::npos) << d.name;
    EXPECT_EQ(listed[at + 1 + d.name.size()], ' ') << d.name;
  }

  CoreStation next(office, "");
  core::FIRMA(next.st);  // read by the keys even before anything is declared
  EXPECT_TRUE(next.st.settings.get(masterdata::kHideBlockedAgencies));
  EXPECT_TRUE(next.st.settings.get(kDirectCampingBooking));
  EXPECT_FALSE(next.st.settings.get(kBookingPackageExchange));
}

}  // namespace
}  // namespace pelora::app

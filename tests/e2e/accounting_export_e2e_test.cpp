// A new user in a real terminal exports March's cash rows for the outside
// accounting program and copies the file to the export folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../core/core_fixture.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/export.h"
#include "core/company_settings.h"
#include "platform/text/date.h"
#include "support/files.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
namespace cashbooks = pelora::cashbooks;

using pelora::testing::file_bytes;

// The test needs tmux to drive the real program in a terminal, so it is skipped where tmux is
// missing or cannot start a session.
TEST(AccountingExportE2E, MarchToTheExportFolder) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  const std::filesystem::path root = office.st.paths.root();
  const std::filesystem::path stick = root / "stick";
  // The export folder must exist before the export runs, because the program copies the file into
  // it.
  std::filesystem::create_directories(stick);
  // The setting is declared before it is saved.
  office.st.settings.declare(cashbooks::kExportFolder.def());
  ASSERT_TRUE(pelora::core::save_setting(office.st, cashbooks::kExportFolder.def(), stick.string()));
  {
    office.st.g.P_JAHR = "2026";
    ASSERT_TRUE(cashbooks::KASSE_OP(office.st, cashbooks::kCashPrefix, "2026", cashbooks::kCashArea));
    pelora::db::WorkArea& a = office.st.areas.area(cashbooks::kCashArea);
    // Dates count from 1 March: d=12 gives 12.03.2026, and d=40 gives 1 March plus 39 days, which
    // is 9 April. Only the first row falls in the range 01.03.26 to 31.03.26, so the expected file
    // holds one data row.
    for (const auto& [d, art] : {std::pair{12, "EINZAHLUNG"}, std::pair{40, "APRIL"}}) {
      ASSERT_TRUE(a.append_blank());
      a.set_date("DATUM", *pelora::text::Date::from_ymd(2026, 3, 1) + (d - 1));
      a.set_text("BELEG_NR", "Q17");
      a.set_text("ART", art);
      a.set_num("EINNAHME", 250);
      a.set_text("CODE", "1000");
      a.commit();
      a.unlock();
    }
    // The work areas are closed before the program in the terminal opens the same data.
    office.st.areas.close_all();
  }
  TmuxSession t("accounting-export-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  ASSERT_TRUE(pelora::testing::walk::export_to_folder(t, "010326", "310326")) << dump(t.screen());

  // The heading, a CR LF, and the March row with 250.00 in the fifth column. There is no line
  // break after the last row.
  const std::string expected =
      std::string(cashbooks::kExportHeading) + "\r\n12.03.26;Q17;EINZAHLUNG;0.00;250.00;0.00;1000";
  EXPECT_EQ(file_bytes(stick / "BH_EXP.TXT"), expected);
  // The same bytes must stand in the file at export_path and in its copy in the export folder.
  EXPECT_EQ(file_bytes(*cashbooks::export_path(office.st)), expected);
}

}  // namespace

// A new user in a real terminal runs the reorganisation: the automatic
// reindex, the seat recount, and the duplicate bookings shown on the screen.

#include <gtest/gtest.h>

#include <chrono>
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
namespace db = pelora::db;

TEST(ReorgE2E, ReindexRecountAndDuplicateBookingsAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st);
  const std::filesystem::path root = office.st.paths.root();
  {
    // One traveller booked twice under one operator booking.
    pelora::core::testing::OtherStation o(office.st.data_dir());
    ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
    db::WorkArea& a = o.areas.area(1);
    for (int i = 1; i <= 2; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.set_num("BCH_NR", i);
      a.set_text("SEX", "MR");
      a.set_text("NAME", "KRAUSE");
      a.set_text("VORNAME", "OTTO");
      a.set_text("VER_BCH_NR", "V-5");
      a.set_text("E_TIX_NR", "T" + std::to_string(i));
    }
    o.areas.close_all();
  }
  TmuxSession t("reorg-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // EXTRAS, "Reorg.", "Reindex", "Alles (Autom.)": the chain runs and the
  // reorganisation menu shows again.
  t.key("Home");
  for (int i = 0; i < 6; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Text  Fussnoten  Benutzer")) << dump(t.screen());
  for (int i = 0; i < 4; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Dopp.-BCH entf.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Alles (Autom.)")) << dump(t.screen());
  t.key("Enter");
  // The chain runs until the program waits for a key again, and then the
  // sub-menu is gone (a fixed number of pauses would hide a lost key).
  ASSERT_TRUE(t.wait_idle(std::chrono::seconds(60))) << dump(t.screen());
  ASSERT_LT(pelora::testing::walk::row_of(t, "Alles (Autom.)"), 0) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "Flugkontingente")) << dump(t.screen());

  // "Flugkontingente": the recount ends with the key message.
  for (int i = 0; i < 6; ++i) t.key("Down");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // "Doppelt-BCH" with "N": the browse, then the list on the screen.
  t.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "Genauigkeit (H)och / (N)iedrig ?")) << dump(t.screen());
  t.type("N");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "KRAUSE")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "[Esc]:Ende")) << dump(t.screen());
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Liste (A)nzeigen oder (D)rucken (A/D) ?")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "DOPPELTE BUCHUNGEN")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "KRAUSE")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Dopp.-BCH entf.")) << dump(t.screen());
}

}  // namespace

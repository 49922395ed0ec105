/*
 * Tests for rights drawn from the session and the company settings. A right comes from one of the
 * numbered session flags, from P_SV for Supervisor, or from a user name matched against a settings
 * entry. station() builds a station whose console plays a key script and stores the hashed
 * supervisor code in P_SVC. It also pads the user name to 18 characters, so "ANNA" gets 14 spaces.
 * Changing the named-right settings and may_with_code both prompt for that code through the
 * script, and a prompt with no keys left throws ScriptExhausted.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/codes.h"
#include "core_fixture.h"

namespace pelora::core {
namespace {

using console::ScriptExhausted;
using testing::CoreStation;

// A station whose user has the supervisor code "chef2024" in the session.
std::unique_ptr<CoreStation> station(std::string_view script, std::string_view user = "ANNA") {
  auto cs = std::make_unique<CoreStation>(script);
  cs->st.g.P_LANG = "DE";
  cs->st.g.P_SVC = *hash_code(code_bytes("chef2024"), kCheapestHashCost);
  cs->st.g.P_BENUTZER = std::string(user) + std::string(18 - user.size(), ' ');
  return cs;
}

TEST(Permissions, FlagsAndTheSupervisorFlagComeFromTheSession) {
  auto cs = station("");
  Globals& g = cs->st.g;
  // Each flag number maps to a right and back again. Setting one flag grants exactly that right
  // and no other.
  for (int n = 1; n <= kPermissionFlags; ++n) {
    EXPECT_EQ(flag_number(flag_right(n)), n);
    g.B(n) = false;
    EXPECT_FALSE(may(cs->st, flag_right(n))) << n;
    g.B(n) = true;
    EXPECT_TRUE(may(cs->st, flag_right(n))) << n;
    // Only its own flag.
    for (int m = 1; m <= kPermissionFlags; ++m) {
      if (m != n) {
        EXPECT_FALSE(may(cs->st, flag_right(m))) << n << "/" << m;
      }
    }
    g.B(n) = false;
  }
  EXPECT_EQ(flag_right(19), Right::CreateUsers);
  EXPECT_EQ(flag_right(20), Right::SupervisorRights);
  // Supervisor has no flag number (0), and only P_SV grants it.
  EXPECT_EQ(flag_number(Right::Supervisor), 0);
  EXPECT_FALSE(may(cs->st, Right::Supervisor));
  g.P_SV = true;
  EXPECT_TRUE(may(cs->st, Right::Supervisor));
}

TEST(Permissions, GridLabels) {
  EXPECT_EQ(flag_label(1), "Agentur eingeben/aendern/loesch.");
  EXPECT_EQ(flag_label(10), "Preisaenderungen (Paslst.)");
  EXPECT_EQ(flag_label(13), "Ticket-Nr. eintragen (Paslst.)");
  // Flag 18 has an empty label in the grid.
  EXPECT_EQ(flag_label(18), "");
  EXPECT_EQ(flag_label(20), "Supervisor-Rechte  **********");
}

TEST(Permissions, NamedRightsFollowTheCompanySettings) {
  struct Case {
    std::string_view user, raw_edit_setting, refunds_setting;
    bool raw_edit, refunds;
  } cases[] = {
      {"KORAX", "KORAX", "YQ", true, false},
      {"YQ", "KORAX", "YQ", false, true},
      {"ANNA", "KORAX", "YQ", false, false},
      {"KORAX", "ROOT", "YQ", false, false},  // moved to another name
      {"ROOT", "root ", "YQ", true, false},   // settings compare trimmed, upper case
      {"KORAX", "", "", false, false},        // nobody
  };
  // A user holds a named right only when the trimmed, upper-cased setting equals their name. Raw
  // cell edits and the printer name share one setting.
  for (const Case& c : cases) {
    auto cs = station("", c.user);
    cs->st.settings.put(kRawEditUser.def(), c.raw_edit_setting);
    cs->st.settings.put(kAllRefundsUser.def(), c.refunds_setting);
    EXPECT_EQ(may(cs->st, Right::RawCellEdit), c.raw_edit) << c.user << "/" << c.raw_edit_setting;
    EXPECT_EQ(may(cs->st, Right::PrinterName), c.raw_edit) << c.user << "/" << c.raw_edit_setting;
    EXPECT_EQ(may(cs->st, Right::AllRefundSlots), c.refunds) << c.user << "/" << c.refunds_setting;
    EXPECT_EQ(is_privileged_name(cs->st, c.user), c.raw_edit || c.refunds) << c.user;
  }
  // An empty user name is never privileged, even with an empty setting.
  auto cs = station("", "");
  cs->st.settings.put(kRawEditUser.def(), "");
  // An empty name matches no setting, not even an empty one.
  EXPECT_FALSE(may(cs->st, Right::RawCellEdit));
  EXPECT_FALSE(is_privileged_name(cs->st, ""));
}

TEST(Permissions, ChangingTheNamedRightSettingsNeedsTheSupervisorCode) {
  auto wrong = station("falsch{Enter}x");
  // After a wrong code ("falsch", then a key for the message), the call returns false and both
  // settings still read KORAX and YQ.
  EXPECT_FALSE(set_privileged_names(wrong->st, "root", "refund"));
  EXPECT_EQ(wrong->st.settings.get(kRawEditUser), "KORAX");
  EXPECT_EQ(wrong->st.settings.get(kAllRefundsUser), "YQ");

  auto right = station("chef2024");
  testing::install_sample(right->st);  // the names are stored in its settings table
  // The stored names are trimmed and upper-cased, so " root" becomes "ROOT".
  EXPECT_TRUE(set_privileged_names(right->st, " root", "refund"));
  EXPECT_EQ(right->st.settings.get(kRawEditUser), "ROOT");
  EXPECT_EQ(right->st.settings.get(kAllRefundsUser), "REFUND");
}

TEST(Permissions, MayWithCodeAsksOnlyWhenTheRightIsThere) {
  auto without = station("");  // no key: a prompt would run out of script
  // Without flag 20 no prompt runs. A prompt here would exhaust the empty script and throw.
  EXPECT_FALSE(may_with_code(without->st, Right::SupervisorRights));

  auto with = station("chef2024");
  with->st.g.P_B20 = true;
  EXPECT_TRUE(may_with_code(with->st, Right::SupervisorRights));

  auto refused = station("{Esc}");
  refused->st.g.P_B20 = true;
  // Esc at the code prompt counts as an invalid code. The message then waits for a key the script
  // does not have.
  EXPECT_THROW(may_with_code(refused->st, Right::SupervisorRights), ScriptExhausted);  // at the message
  EXPECT_SCREEN_CONTAINS(refused->hs, "Code ungueltig ! Bitte eine Taste druecken !");
}

}  // namespace
}  // namespace pelora::core

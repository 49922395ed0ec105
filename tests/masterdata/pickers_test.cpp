// The operator and agency pickers' result contract and search, and the
// look-ups leaving their table and the caller's area as they found them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
namespace key = console::key;

// The names are out of code order. In name order they run ALPHA TOURS 002, BETA BETA 004, GAMMA
// TRAVEL 003, ZETA REISEN 001, which the name-order and soft-search cases rely on.
const std::vector<Fields> kPickerOperators = {
    {{"VER_CODE", "001"}, {"VERANST", "ZETA REISEN"}},
    {{"VER_CODE", "002"}, {"VERANST", "ALPHA TOURS"}},
    {{"VER_CODE", "003"}, {"VERANST", "GAMMA TRAVEL"}},
    {{"VER_CODE", "004"}, {"VERANST", "BETA BETA"}},
};

using testing::current;

struct PickCase {
  const char* what;
  const char* keys;
  Pick result;
  int last_key;
  const char* code;  // of the record the caller then reads
};

TEST(OperatorPicker, EnterChoosesTheHighlightedRecordAndEscCancels) {
  // Ctrl+Enter opens the search with the code field first and the name field second. The soft
  // search for "D" lands on the next name in order, GAMMA TRAVEL 003. The code 004 with the name
  // ALPHA matches nothing, so the picker stays on the highlighted 002.
  const std::vector<PickCase> cases = {
      {"second row", "{Down}{Enter}", Pick::Chosen, key::kEnter, "002"},
      {"cancelled", "{Down*2}{Esc}", Pick::Cancelled, key::kEsc, "003"},
      {"code search", "{Ctrl+Enter}004{Enter}{Enter}{Enter}", Pick::Chosen, key::kEnter, "004"},
      {"name search", "{Ctrl+Enter}{Enter}GAM{Enter}{Enter}", Pick::Chosen, key::kEnter, "003"},
      {"name search soft", "{Ctrl+Enter}{Enter}D{Enter}{Enter}", Pick::Chosen, key::kEnter, "003"},
      {"code and name", "{Ctrl+Enter}004{Enter}BETA{Enter}{Enter}", Pick::Chosen, key::kEnter, "004"},
      {"code and name miss", "{Down}{Ctrl+Enter}004{Enter}ALPHA{Enter}{Enter}", Pick::Chosen,
       key::kEnter, "002"},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(c.keys);
    add_records(cs->st, "VER", kPickerOperators);
    // Area 1 is selected first, so the checks show that the picker itself leaves the operator area
    // selected.
    cs->st.areas.select(1);
    const Pick p = TB_VER(cs->st);
    EXPECT_EQ(p, c.result);
    EXPECT_EQ(cs->hs.console.last_key(), c.last_key);
    EXPECT_EQ(cs->st.areas.selected(), kOperatorArea);
    EXPECT_EQ(current(cs->st, "VER_CODE"), c.code);
    EXPECT_EQ(cs->st.areas.current().filter_text(), "");
  }
}

TEST(OperatorPicker, NameOrderWhenTheCompanySortsByName) {
  auto cs = testing::station("{Enter}");
  // P_SRT "2" makes the picker list by name, so the first row, taken by Enter, is ALPHA TOURS and
  // not code 001.
  cs->st.g.P_SRT = "2";
  add_records(cs->st, "VER", kPickerOperators);
  EXPECT_EQ(TB_VER(cs->st), Pick::Chosen);
  EXPECT_EQ(current(cs->st, "VERANST"), "ALPHA TOURS");
}

TEST(OperatorPicker, AnEmptyTableWarnsAndCountsAsCancelled) {
  auto cs = testing::station();
  cs->hs.type("");
  // On an empty table the warning waits for a key the script lacks.
  EXPECT_THROW(TB_VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Liste: [Veranstalter] leer !   Bitte eine Taste druecken !");

  // The key that closes the warning is no choice: the caller sees Esc.
  auto cs2 = testing::station("{Enter}");
  EXPECT_EQ(TB_VER(cs2->st), Pick::Cancelled);
  EXPECT_EQ(cs2->hs.console.last_key(), key::kEsc);
  EXPECT_EQ(cs2->st.areas.selected(), kOperatorArea);
  EXPECT_TRUE(cs2->st.areas.current().eof());
}

TEST(AgencyPicker, BlockedAgenciesShowUnlessTheCompanyHidesThem) {
  const std::vector<Fields> agencies = {
      {{"AGT_CODE", "001"}, {"AGENTUR", "EIGENE"}, {"AGT_BEM", "N"}},
      {{"AGT_CODE", "002"}, {"AGENTUR", "GESPERRT"}, {"AGT_BEM", "J"}},
      {{"AGT_CODE", "003"}, {"AGENTUR", "OFFEN"}, {"AGT_BEM", "N"}},
  };
  auto cs = testing::station("{Down}{Enter}");
  add_records(cs->st, "AGT", agencies);
  // AGT_BEM "J" marks 002 as blocked. Without the setting it is listed, so Down from 001 reaches
  // it.
  EXPECT_EQ(TB_AGT(cs->st), Pick::Chosen);
  EXPECT_EQ(current(cs->st, "AGT_CODE"), "002");

  auto hidden = testing::station("{Down}{Enter}");
  hidden->st.settings.put(kHideBlockedAgencies, true);
  add_records(hidden->st, "AGT", agencies);
  // With blocked agencies hidden, the same Down skips 002 and lands on 003, and the picker removes
  // the filter that hid it.
  EXPECT_EQ(TB_AGT(hidden->st), Pick::Chosen);
  EXPECT_EQ(current(hidden->st, "AGT_CODE"), "003");
  EXPECT_EQ(hidden->st.areas.current().filter_text(), "");
}

TEST(OperatorLookup, LeavesAnOpenTableAndTheCallersAreaAsItFoundThem) {
  auto cs = testing::station();
  add_records(cs->st, "VER", kPickerOperators);
  core::Station& st = cs->st;
  // The caller: operators open in their area with a filter, standing on 004;
  // another table selected.
  ASSERT_TRUE(testing::open_master(st, "VER", kOperatorArea));
  db::WorkArea& ver = st.areas.area(kOperatorArea);
  ver.set_filter("VER_CODE>\"001\"");
  ver.go_to(4);
  ASSERT_TRUE(st.use(1, "AGT", db::OpenMode::Shared, "AGT"));
  // Search "GAMMA", open the information box, leave.
  cs->hs.type("{Enter}GAMMA{Enter}{Ctrl+Enter}{Space}{Down}{Esc}");
  // The look-up searches, shows the information box and leaves. Afterwards area 1 is selected
  // again, and the operator area keeps record 4, order 0 and the caller's filter.
  VERX(st);
  EXPECT_EQ(st.areas.selected(), 1);
  EXPECT_EQ(ver.recno(), 4u);
  EXPECT_EQ(ver.order(), 0);
  EXPECT_EQ(ver.filter_text(), "VER_CODE>\"001\"");
}

TEST(OperatorLookup, OpensAndClosesTheTableWhenItWasNotOpen) {
  auto cs = testing::station();
  add_records(cs->st, "VER", kPickerOperators);
  cs->hs.type("{Ctrl+Enter}");
  // Ctrl+Enter at once shows the box for the first operator in code order, 001. Its limit field,
  // not among the seeded fields, shows as 0.00.
  EXPECT_THROW(VERX(cs->st), console::ScriptExhausted);
  // The information box of the first operator in code order.
  EXPECT_SCREEN_CONTAINS(cs->hs, "VERANST   :001 ZETA REISEN");
  EXPECT_SCREEN_CONTAINS(cs->hs, "VER-LIMIT :0.00");

  // When the table was not open before, the look-up closes the operator area again on Esc.
  auto cs2 = testing::station("{Esc}");
  add_records(cs2->st, "VER", kPickerOperators);
  VERX(cs2->st);
  EXPECT_FALSE(cs2->st.areas.area(kOperatorArea).used());
}

}  // namespace
}  // namespace pelora::masterdata

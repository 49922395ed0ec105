#include "core/reorg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/tables.h"
#include "core_fixture.h"
#include "platform/console/console.h"
#include "support/headless_station.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

text::Date day(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }

// The installed year 2026 with two passenger lines whose names and flight
// days drifted: lower-case umlauts, and flight days that do not match the
// dates of their legs.
class ReorgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(st(), 2026);
    st().g.P_JAHR = "2026";
    st().g.P_LANG = "DE";
    set_year_names(st().g);
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
    db::WorkArea& a = o.areas.area(1);
    ASSERT_TRUE(a.append_blank());
    a.set_num("BCH_NR", 7);
    a.set_text("NAME", "M\x81LLER");  // lower-case u-umlaut
    a.set_text("VORNAME", "J\x94RG");  // lower-case o-umlaut
    a.set_date("H_ABFLGDAT", day(2026, 6, 1));  // a Monday
    a.set_text("H_FLG_TAG", "XX");
    a.set_date("S_ABFLGDAT", day(2026, 6, 3));  // a Wednesday
    a.set_date("T_ABFLGDAT", day(2026, 6, 10));
    a.set_text("T_FLG_TAG", "MI");               // right already
    a.set_date("R_ABFLGDAT", day(2026, 6, 14));  // a Sunday
    ASSERT_TRUE(a.append_blank());
    a.set_num("BCH_NR", 8);
    a.set_text("NAME", "ABEL");
    a.set_text("H_FLG_TAG", "FR");  // no date: kept as it is
    o.areas.close_all();
  }

  Station& st() { return cs.st; }
  fs::path data() const { return cs.st.data_dir(); }

  // Runs REORG with `keys`; a run that wants more keys ends there.
  void run(std::string_view keys) {
    cs.hs.type(keys);
    try {
      REORG(st());
    } catch (const console::ScriptExhausted&) {
      ended_waiting = true;
    }
  }

  std::vector<std::string> line(int recno) {
    testing::OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    a.go_to(static_cast<std::uint32_t>(recno));
    std::vector<std::string> v;
    for (const char* f : {"NAME", "VORNAME", "H_FLG_TAG", "S_FLG_TAG", "T_FLG_TAG", "R_FLG_TAG"})
      v.emplace_back(text::rtrim(a.text(f)));
    o.areas.close_all();
    return v;
  }

  // Every index file of the catalogue table `table` exists and agrees with it.
  void expect_indexes_sound(std::string_view table) {
    const NameArgs args = name_args(st());
    const TableDef* def = find_table(table);
    const std::string file = *table_file_name(*def, args);
    for (const IndexDef& ix : def->indexes) {
      const std::string ntx = *index_file_name(ix, args);
      ASSERT_TRUE(fs::exists(data() / ntx)) << ntx;
      EXPECT_NTX_OK(data() / file, data() / ntx);
    }
  }

  // Deletes the first index file of each table: what the step must rebuild.
  std::vector<fs::path> remove_first_indexes(const std::vector<std::string_view>& tables) {
    std::vector<fs::path> removed;
    for (std::string_view t : tables) {
      const fs::path p = data() / *index_file_name(find_table(t)->indexes.front(), name_args(st()));
      fs::remove(p);
      removed.push_back(p);
    }
    return removed;
  }

  testing::CoreStation cs;
  bool ended_waiting = false;
};

const std::vector<std::string> kRepaired = {"M\x9aLLER", "J\x99RG", "MO", "MI", "MI", "SO"};

TEST_F(ReorgTest, PassengerListPutsNamesAndFlightDaysRightAndRebuildsItsIndexes) {
  remove_first_indexes({"PL_"});
  fs::remove(data() / "PL_N2026.NTX");
  // Reindex, Passagierliste, the key message, back out of both menus.
  run("{Enter}{Down}{Enter}{Enter}{Esc}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(line(1), kRepaired);
  EXPECT_EQ(line(2), (std::vector<std::string>{"ABEL", "", "FR", "", "", ""}));
  expect_indexes_sound("PL_");
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n) EXPECT_FALSE(st().areas.area(n).used()) << n;

  // Run again: the same result.
  run("{Enter}{Down}{Enter}{Enter}{Esc}{Esc}");
  EXPECT_EQ(line(1), kRepaired);
  expect_indexes_sound("PL_");
}

TEST_F(ReorgTest, TheAutomaticModeRunsItsChainWithoutTheSettlementIndexes) {
  const std::vector<std::string_view> chained = {"PL_", "ST_", "FLGKONT", "FLGKONTA", "RECH", "VERS"};
  const std::vector<std::string_view> settlements = {"ABRA", "ABRV"};
  remove_first_indexes(chained);
  const std::vector<fs::path> left = remove_first_indexes(settlements);
  // Reindex, Alles (Autom.): no key message between the steps; the contacts
  // step closes the chain and the reorganisation menu shows again.
  run("{Enter}{Enter}{Enter}");
  EXPECT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Flugkontingente");  // the reorganisation menu
  for (std::string_view t : chained) expect_indexes_sound(t);
  for (const fs::path& p : left) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_EQ(line(1), kRepaired);
}

// A step refused while another station has its table open changes nothing
// and names the table; the other steps run.
TEST_F(ReorgTest, AStepWhoseTableIsOpenElsewhereChangesNothingAndNamesIt) {
  struct Case {
    std::string_view file;
    int item;  // in the reindex sub-menu
    std::string_view label;
  };
  const Case cases[] = {
      {"PL_2026", 2, "PASSAGIERLISTE"},      {"ST_2026", 3, "LOESCHLISTE"},
      {"FLGKONTA", 4, "AGENTUR-KONTINGENTE"}, {"RECH2026", 5, "RECHNUNGEN"},
      {"ABRA2026", 6, "AGENTUR-ABRECHNUNGEN"}, {"ABRV2026", 7, "VERANSTALTER-ABRECHNUNGEN"},
      {"VERS2026", 8, "VERSICHERUNGEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    cs.st.areas.close_all();
    testing::OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, c.file, db::OpenMode::Shared));
    const fs::path ntx = data() / (std::string(c.file) + ".NTX");
    const fs::path first = c.file == "PL_2026" ? data() / "PL_B2026.NTX"
                           : c.file == "ST_2026" ? data() / "ST_B2026.NTX"
                                                 : ntx;
    fs::remove(first);
    std::string keys = "{Enter}";
    for (int i = 1; i < c.item; ++i) keys += "{Down}";
    ended_waiting = false;
    run(keys + "{Enter}");
    ASSERT_TRUE(ended_waiting);
    EXPECT_SCREEN_CONTAINS(cs.hs, "<" + std::string(c.label) + "> an anderer Station offen ! Dort verlassen !");
    EXPECT_FALSE(fs::exists(first));
    other.areas.close_all();
    cs.st.areas.close_all();
  }
  EXPECT_EQ(line(1), (std::vector<std::string>{"M\x81LLER", "J\x94RG", "XX", "", "MI", ""}));
}

TEST_F(ReorgTest, TheItemsNotBuiltYetSaySo) {
  run("{Down}{Enter}");
  EXPECT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Diese Funktion ist noch nicht verfuegbar !");
}

}  // namespace
}  // namespace pelora::core

#include "office/reorg.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "core/catalogue.h"
#include "core/data_files.h"
#include "core/globals.h"
#include "core/tables.h"
#include "../core/core_fixture.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "support/headless_station.h"
#include "support/processes.h"
#include "support/spool_text.h"

namespace pelora::core {
namespace {

using namespace office;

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
  run("{Enter}{Enter}");
  EXPECT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Flugkontingente");  // the reorganisation menu
  for (std::string_view t : chained) expect_indexes_sound(t);
  for (std::string_view t : {"AGT", "VER", "KND", "FLGHAFEN"}) expect_indexes_sound(t);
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

// The contact tables: an agency without a code is removed, the agencies
// sorted by code or (P_SRT 2) by name, the customers' names through SZ and
// every index rebuilt; a second run gives the same result.
TEST_F(ReorgTest, ContactsRemoveUncodedAgenciesSortAndReindex) {
  const std::string kContacts = "{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}{Esc}";
  struct Case {
    std::string_view p_srt;
    std::vector<std::string> codes;  // AGT_CODE in record order afterwards
  };
  const Case cases[] = {{"1", {"001", "002", "003"}}, {"2", {"002", "003", "001"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.p_srt));
    {
      testing::OtherStation o(data());
      ASSERT_TRUE(o.areas.use(1, "AGT", db::OpenMode::Exclusive));
      db::WorkArea& a = o.areas.area(1);
      a.zap();
      for (auto [code, name] : {std::pair{"003", "BERGREISEN"}, {"", "OHNE CODE"}, {"001", "ZUGVOGEL"},
                                {"002", "ALPHA TOURS"}}) {
        ASSERT_TRUE(a.append_blank());
        a.set_text("AGT_CODE", code);
        a.set_text("AGENTUR", name);
      }
      ASSERT_TRUE(o.areas.use(2, "KND", db::OpenMode::Exclusive));
      o.areas.area(2).zap();
      ASSERT_TRUE(o.areas.area(2).append_blank());
      o.areas.area(2).set_text("NAME", "M\x81LLER");
      o.areas.close_all();
      fs::remove(data() / "AGENTUR.NTX");
    }
    st().g.P_SRT = std::string(c.p_srt);
    for (int pass = 0; pass < 2; ++pass) {
      ended_waiting = false;
      run(kContacts);
      EXPECT_FALSE(ended_waiting);
      testing::OtherStation o(data());
      ASSERT_TRUE(o.areas.use(1, "AGT", db::OpenMode::Shared));
      std::vector<std::string> codes;
      o.areas.area(1).for_each([&] {
        codes.emplace_back(text::rtrim(o.areas.area(1).text("AGT_CODE")));
        return true;
      });
      EXPECT_EQ(codes, c.codes);
      ASSERT_TRUE(o.areas.use(2, "KND", db::OpenMode::Shared));
      EXPECT_EQ(text::rtrim(o.areas.area(2).text("NAME")), "M\x9aLLER");
      o.areas.close_all();
      for (std::string_view t : {"AGT", "VER", "FLGGES", "HTL", "HTL_KP", "KND", "ADR", "AGT_I", "FLGHAFEN"})
        expect_indexes_sound(t);
    }
  }
}

// Refused as a whole while another station has one of the nine tables
// open: not even the tables before it are changed.
TEST_F(ReorgTest, ContactsAreRefusedWhileOneTableIsOpenElsewhere) {
  {
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "AGT", db::OpenMode::Exclusive));
    ASSERT_TRUE(o.areas.area(1).append_blank());  // no code
    o.areas.close_all();
  }
  testing::OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "FLGHAFEN", db::OpenMode::Shared));
  run("{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");
  ASSERT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "<FLUGHAFEN> an anderer Station offen ! Dort verlassen !");
  ASSERT_TRUE(other.areas.use(2, "AGT", db::OpenMode::Shared));
  EXPECT_EQ(other.areas.area(2).lastrec(), 1u);
}

// A field value for a test line: a text (a date as "yyyy-mm-dd"), or a
// number for a number field.
struct Value {
  Value(std::string_view f, std::string_view t = {}, double n = 0) : field(f), text(t), num(n) {}
  std::string field;
  std::string text;
  double num = 0;
};

// Appends lines to a table of the data directory (by file name).
void append_lines(const fs::path& dir, std::string_view file, const std::vector<std::vector<Value>>& lines,
                  bool empty_first = false) {
  testing::OtherStation o(dir);
  ASSERT_TRUE(o.areas.use(1, file, db::OpenMode::Exclusive));
  db::WorkArea& a = o.areas.area(1);
  // The table's index files that exist follow every change.
  if (const TableDef* def = table_of_file(file)) {
    NameArgs args;
    args.year = 2026;
    if (file.size() > 4 && std::isdigit(static_cast<unsigned char>(file.back())))
      args.year = std::stoi(std::string(file.substr(file.size() - 4)));
    for (const IndexDef& ix : def->indexes) {
      const fs::path ntx = dir / *index_file_name(ix, args);
      if (fs::exists(ntx)) {
        ASSERT_TRUE(a.add_index(ntx));
      }
    }
  }
  if (empty_first) a.zap();
  for (const std::vector<Value>& line : lines) {
    ASSERT_TRUE(a.append_blank());
    for (const Value& v : line) {
      const char type = static_cast<char>(a.field_desc(a.field(v.field)).type);
      if (type == 'N')
        a.set_num(v.field, v.num);
      else if (type == 'D')  // "yyyy-mm-dd"
        a.set_date(v.field, day(std::stoi(std::string(v.text.substr(0, 4))), std::stoi(std::string(v.text.substr(5, 2))),
                                std::stoi(std::string(v.text.substr(8, 2)))));
      else
        a.set_text(v.field, v.text);
    }
  }
  o.areas.close_all();
}

// One field of every record of a table, in record order.
std::vector<std::string> column(const fs::path& dir, std::string_view file, std::string_view field) {
  testing::OtherStation o(dir);
  EXPECT_TRUE(o.areas.use(1, file, db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  std::vector<std::string> v;
  a.for_each([&] {
    const expr::Value x = a.get(field);
    v.push_back(x.is_number() ? std::to_string(x.number()).substr(0, std::to_string(x.number()).find('.') + 3)
                              : std::string(text::rtrim(a.text(field))));
    return true;
  });
  o.areas.close_all();
  return v;
}

// "Preise" with a flight line worked out by hand: list price 100.05,
// tax 20, service charge 3, operator commission 10 % with 19 % VAT on it,
// agency commission 5 %. The typed purchase price stays.
TEST_F(ReorgTest, PricesRecomputeTheLineAndKeepThePurchasePrice) {
  append_lines(data(), "PL_2026",
               {{{"BCH_NR", {}, 9}, {"BCH_ART", "C"}, {"LST_PRS", {}, 100.05}, {"TAX_1", {}, 20},
                 {"ZUSCHLAG_5", {}, 3}, {"F_P", "P"}, {"VER_PROV", {}, 10}, {"VER_MW", "J"},
                 {"MWST", {}, 19}, {"AGT_F_P", "P"}, {"AGT_PROV", {}, 5}, {"EK_PRS", {}, 50},
                 {"NETTO", {}, 1}, {"RS_PRS", {}, 1}, {"VK_PRS", {}, 1}}},
               true);
  st().g.P_VERSION = "V1";
  st().g.P_RND = false;
  run("{Down}{Enter}{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "PL_2026", "VER_PROVX"), std::vector<std::string>{"10.01"});
  EXPECT_EQ(column(data(), "PL_2026", "VER_MWST"), std::vector<std::string>{"1.90"});
  EXPECT_EQ(column(data(), "PL_2026", "AGT_PROVX"), std::vector<std::string>{"5.00"});
  EXPECT_EQ(column(data(), "PL_2026", "RS_PRS"), std::vector<std::string>{"118.05"});
  EXPECT_EQ(column(data(), "PL_2026", "VK_PRS"), std::vector<std::string>{"118.05"});
  EXPECT_EQ(column(data(), "PL_2026", "NETTO"), std::vector<std::string>{"95.05"});
  EXPECT_EQ(column(data(), "PL_2026", "EK_PRS"), std::vector<std::string>{"50.00"});
}

// "Rechnungen": the paid flag of invoiced lines from their invoice; lines
// of agency settlements, of direct collection and without an invoice keep
// theirs. With the setting only an invoice settled exactly counts as paid.
TEST_F(ReorgTest, InvoiceFlagsFollowTheInvoices) {
  append_lines(data(), "RECH2026",
               {{{"BCH_NR", {}, 21}, {"BETRAG", {}, 100}, {"RESTBETRAG", {}, 0}},
                {{"BCH_NR", {}, 22}, {"BETRAG", {}, 100}, {"RESTBETRAG", {}, 10}},
                {{"BCH_NR", {}, 23}, {"BETRAG", {}, 100}, {"RESTBETRAG", {}, -5}},
                {{"BCH_NR", {}, 24}, {"BETRAG", {}, 100}, {"RESTBETRAG", {}, 50}},
                {{"BCH_NR", {}, 26}, {"BETRAG", {}, 0}, {"RESTBETRAG", {}, 0}}});
  auto line = [](double bch, double rech, std::string_view flag, std::vector<Value> more = {}) {
    std::vector<Value> v = {{"BCH_NR", {}, bch}, {"RECH_NR", {}, rech}, {"BEZ_KND", flag}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  append_lines(data(), "PL_2026",
               {line(21, 1, "-"), line(22, 2, "+"), line(23, 3, "-"),
                line(24, 4, "+", {{"ABR_A_NR", {}, 5}}), line(24, 4, "+", {{"DI_VER", "J"}}),
                line(24, 4, "+", {{"DI_AGT", "J"}}), line(24, 0, "+"), line(25, 6, "+"), line(26, 7, "+")},
               true);
  struct Case {
    bool exactly;
    std::vector<std::string> flags;
  };
  const Case cases[] = {{false, {"+", "-", "+", "+", "+", "+", "+", "-", "-"}},
                        {true, {"+", "-", "-", "+", "+", "+", "+", "-", "-"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exactly);
    st().settings.put(kPaidOnlyWhenSettledExactly, c.exactly);
    run("{Down}{Down}{Enter}{Enter}{Esc}");
    EXPECT_FALSE(ended_waiting);
    EXPECT_EQ(column(data(), "PL_2026", "BEZ_KND"), c.flags);
  }
}

// "Agt.-Abrech.": lines of an agency settlement become paid; nothing in the
// travel-agency variant or with the setting.
TEST_F(ReorgTest, AgencySettlementsMarkTheirLinesPaid) {
  struct Case {
    std::string_view variant;
    bool setting;
    std::vector<std::string> flags;
  };
  const Case cases[] = {{"V1", false, {"+", "-"}}, {"A", false, {"-", "-"}}, {"V2", true, {"-", "-"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant));
    append_lines(data(), "PL_2026",
                 {{{"ABR_A_NR", {}, 3}, {"BEZ_KND", "-"}}, {{"ABR_A_NR", {}, 0}, {"BEZ_KND", "-"}}}, true);
    st().g.P_VERSION = std::string(c.variant);
    st().settings.put(kNoPaidFlagsFromAgencySettlements, c.setting);
    run("{Down}{Down}{Down}{Enter}{Enter}{Esc}");
    EXPECT_FALSE(ended_waiting);
    EXPECT_EQ(column(data(), "PL_2026", "BEZ_KND"), c.flags);
  }
}

// A deleted settlement whose packs still wait (its station was stopped, or
// a book was open elsewhere) leaves the table when its index is rebuilt;
// the highest number stays behind as a deleted row, so it is never given
// again.
TEST_F(ReorgTest, TheSettlementIndexRunsThePacksADeletionLeft) {
  {
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "ABRA2026", db::OpenMode::Exclusive));
    db::WorkArea& a = o.areas.area(1);
    a.zap();
    for (const auto& [nr, amount, deleted] : {std::tuple{5.0, 23.80, false}, std::tuple{6.0, 0.0, true}}) {
      ASSERT_TRUE(a.append_blank());
      a.set_num("ABR_A_NR", nr);
      a.set_text("AGT_CODE", "011");
      a.set_num("BETRAG", amount);
      if (deleted) a.delete_record();
    }
    o.areas.close_all();
  }
  EXPECT_TRUE(reindex_step(st(), ReindexStep::AgencySettlements));
  testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "ABRA2026", db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  std::vector<std::string> rows;
  a.for_each([&] {
    rows.push_back(std::string(a.deleted() ? "*" : "") + std::to_string(static_cast<int>(a.num("ABR_A_NR"))) + "|" +
                   std::string(text::rtrim(a.text("AGT_CODE"))));
    return true;
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"5|011", "*6|"}));
  o.areas.close_all();
  expect_indexes_sound("ABRA");
}

// Every item that rewrites the passenger list is refused while another
// station has it open: the message names it and the lines are unchanged.
TEST_F(ReorgTest, LineItemsAreRefusedWhileThePassengerListIsOpenElsewhere) {
  append_lines(data(), "PL_2026", {{{"ABR_A_NR", {}, 3}, {"BEZ_KND", "-"}, {"BCH_ART", "C"}, {"LST_PRS", {}, 10}}},
               true);
  st().g.P_VERSION = "V1";
  for (int item : {1, 2, 3}) {
    SCOPED_TRACE(item);
    testing::OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared));
    std::string keys;
    for (int i = 0; i < item; ++i) keys += "{Down}";
    ended_waiting = false;
    run(keys + "{Enter}");
    ASSERT_TRUE(ended_waiting);
    EXPECT_SCREEN_CONTAINS(cs.hs, "<PASSAGIERLISTE> an anderer Station offen ! Dort verlassen !");
    EXPECT_EQ(column(data(), "PL_2026", "BEZ_KND"), std::vector<std::string>{"-"});
    EXPECT_EQ(column(data(), "PL_2026", "VK_PRS"), std::vector<std::string>{"0.00"});
  }
}

// ---- The flights ----------------------------------------------------------------

// A leg of a passenger line on the flight XY 0100 MUC-HRG or its return.
std::vector<Value> leg(std::string_view prefix, std::string_view date, bool outbound) {
  auto f = [&](std::string_view name) { return std::string(prefix) + std::string(name); };
  return {{f("ABFLGDAT"), date}, {f("FLG_CODE"), "XY"}, {f("FLG_NR"), outbound ? "0100" : "0101"},
          {f("VON"), outbound ? "MUC" : "HRG"}, {f("NACH"), outbound ? "HRG" : "MUC"}};
}

std::vector<Value> passenger(std::string_view agt, std::vector<Value> more = {}, bool with_return = true) {
  std::vector<Value> v = {{"BCH_NR", {}, 40}, {"AGT_CODE", agt}, {"NAME", "TEST"}};
  for (const Value& x : leg("H_", "2026-06-01", true)) v.push_back(x);
  if (with_return)
    for (const Value& x : leg("R_", "2026-06-08", false)) v.push_back(x);
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// The flights XY 0100 (100 seats, 20 of them in agency 005's allotment) and
// its return XY 0101 (50 seats, 2 in agency 005's allotment), with counters
// that drifted.
void flight_fixture(const fs::path& dir) {
  auto flight = [](std::string_view date, bool outbound, double seats, std::string_view agt = {}) {
    std::vector<Value> v;
    for (const Value& x : leg("", date, outbound)) v.push_back(x);
    v[0].field = "G_DAT";
    v.push_back({"KONT_G", {}, seats});
    v.push_back({"KONT_R", {}, 3});
    if (!agt.empty()) v.push_back({"AGT_CODE", agt});
    return v;
  };
  append_lines(dir, "FLGKONT", {flight("2026-06-01", true, 100), flight("2026-06-08", false, 50)}, true);
  append_lines(dir, "FLGKONTA", {flight("2026-06-01", true, 20, "005"), flight("2026-06-08", false, 2, "005")},
               true);
}

std::vector<std::string> seats_left(const fs::path& dir) {
  std::vector<std::string> v = column(dir, "FLGKONT", "KONT_R");
  for (const std::string& x : column(dir, "FLGKONTA", "KONT_R")) v.push_back(x);
  return v;
}

// The recount, with the list's edge cases: five passengers of agency 005
// (outbound in its allotment; on the return its two seats run out and the
// rest fall to the flight), three of agency 007 (one an infant), and lines
// that take no seat: cancelled, deleted, an intermediate leg only. Last
// year's list adds one passenger when it is taken in.
TEST_F(ReorgTest, TheRecountTakesTheSeatsOfTheList) {
  flight_fixture(data());
  std::vector<std::vector<Value>> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(passenger("005"));
  lines.push_back(passenger("007", {}, false));
  lines.push_back(passenger("007", {}, false));
  lines.push_back(passenger("007", {{"SEX", "INF"}}, false));
  lines.push_back(passenger("007", {{"BEMERKUNG", "STORNO"}}));
  lines.push_back(passenger("007", {{"BCH_NR", {}, 99}}));  // gets the delete mark below
  std::vector<Value> intermediate = {{"BCH_NR", {}, 41}, {"AGT_CODE", "007"}};
  for (const Value& x : leg("S_", "2026-06-01", true)) intermediate.push_back(x);
  lines.push_back(intermediate);
  append_lines(data(), "PL_2026", lines, true);
  {
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
    o.areas.area(1).go_to(10);
    o.areas.area(1).delete_record();
    o.areas.close_all();
  }
  const std::string kRecount = "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
  run(kRecount + "{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  const std::vector<std::string> expected = {"78.00", "45.00", "15.00", "0.00"};
  EXPECT_EQ(seats_left(data()), expected);
  run(kRecount + "{Enter}{Esc}");  // again: the same
  EXPECT_EQ(seats_left(data()), expected);

  // Last year's list, taken in ("J") or not ("N").
  fs::copy_file(data() / "PL_2026.DBF", data() / "PL_2025.DBF");
  append_lines(data(), "PL_2025", {passenger("007", {}, false)}, true);
  run(kRecount + "N{Enter}{Enter}{Esc}");
  EXPECT_EQ(seats_left(data()), expected);
  run(kRecount + "J{Enter}{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(seats_left(data()), (std::vector<std::string>{"77.00", "45.00", "15.00", "0.00"}));
}

// "Fluege (Ges.)": a dated flight deleted by hand comes back from its
// series, and the invoices' paid flags are set right at once.
TEST_F(ReorgTest, FlightsComeBackFromTheirSeriesAndThenTheInvoiceFlagsRun) {
  append_lines(data(), "FLGKONTG",
               {{{"FLG_CODE", "XY"}, {"FLG_NR", "0100"}, {"VON", "MUC"}, {"NACH", "HRG"}, {"FLG_TAG", "MO"},
                 {"G_DAT_V", "2026-06-01"}, {"G_DAT_B", "2026-06-15"}, {"KONT_G", {}, 100}}},
               true);
  append_lines(data(), "FLGKONT",
               {{{"G_DAT", "2026-06-01"}, {"FLG_CODE", "XY"}, {"FLG_NR", "0100"}, {"VON", "MUC"},
                 {"NACH", "HRG"}, {"KONT_G", {}, 100}, {"KONT_R", {}, 90}}},
               true);
  append_lines(data(), "RECH2026", {{{"BCH_NR", {}, 21}, {"BETRAG", {}, 100}, {"RESTBETRAG", {}, 0}}});
  append_lines(data(), "PL_2026", {{{"BCH_NR", {}, 21}, {"RECH_NR", {}, 1}, {"BEZ_KND", "-"}}}, true);
  // The question, the key message of the flights, the one of the invoices.
  run("{Down}{Down}{Down}{Down}{Down}{Enter}J{Enter}{Enter}{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "FLGKONT", "G_DAT").size(), 3u);  // 1, 8 and 15 June
  EXPECT_EQ(column(data(), "FLGKONT", "KONT_R"), (std::vector<std::string>{"90.00", "100.00", "100.00"}));
  EXPECT_EQ(column(data(), "PL_2026", "BEZ_KND"), std::vector<std::string>{"+"});
}

// ---- The booking book ------------------------------------------------------------

std::vector<std::string> book_rows(const fs::path& dir) {
  testing::OtherStation o(dir);
  EXPECT_TRUE(o.areas.use(1, "BH_2026", db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  // An index a killed station left marked is rebuilt by this open.
  if (fs::exists(dir / "BH_2026.NTX")) {
    EXPECT_TRUE(a.add_index(dir / "BH_2026.NTX"));
  }
  a.set_order(0);
  std::vector<std::string> v;
  a.for_each([&] {
    if (a.deleted()) return true;
    v.push_back(std::string(text::rtrim(a.text("CODE"))) + " " + std::to_string(a.num("AUSGABE")).substr(0, 6) +
                " " + std::to_string(a.num("EINNAHME")).substr(0, 6) + " " + std::string(text::rtrim(a.text("BEZ"))) +
                " " + std::string(text::rtrim(a.text("ART"))));
    return true;
  });
  o.areas.close_all();
  return v;
}

// The rows of the list replace the old "K" and "V" rows: a cancelled line
// adds nothing, a deleted line is not there, the last booking is written
// and a row typed by hand stays.
TEST_F(ReorgTest, TheBookingBookIsRebuiltFromTheList) {
  ASSERT_EQ(copy_template(st(), "KX", "BH_2026"), TemplateCopy::Created);
  append_lines(data(), "BH_2026",
               {{{"CODE", "E"}, {"EINNAHME", {}, 5}, {"ART", "VON HAND"}},
                {{"CODE", "K"}, {"EINNAHME", {}, 1}, {"ART", "ALT"}},
                {{"CODE", "V"}, {"AUSGABE", {}, 1}, {"ART", "ALT"}}});
  auto line = [](double bch, double ek, double vk, std::vector<Value> more = {}) {
    std::vector<Value> v = {{"BCH_NR", {}, bch}, {"BCH_ART", "C"}, {"AGT_CODE", "005"}, {"VER_CODE", "017"},
                            {"E_TIX_NR", "1234567"}, {"NAME", "MEIER"}, {"EK_PRS", {}, ek}, {"VK_PRS", {}, vk},
                            {"BEZ_KND", "+"}, {"BEZ_VER", "-"}, {"BCH_DAT", "2026-03-02"}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  append_lines(data(), "PL_2026",
               {line(31, 100, 120), line(31, 50, 60, {{"BEMERKUNG", "STORNO"}}), line(32, 999, 999),
                line(32, 10, 15, {{"NAME", "SCHULZ"}})},
               true);
  {
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
    o.areas.area(1).go_to(3);
    o.areas.area(1).delete_record();
    o.areas.close_all();
  }
  const std::vector<std::string> expected = {
      "E 0.0000 5.0000  VON HAND",
      "V 100.00 0.0000 - [005]  C#31   TX:12   MEIER",
      "K 0.0000 120.00 + [005]  C#31   TX:12   MEIER",
      "V 10.000 0.0000 - [005]  C#32   TX:12   SCHULZ",
      "K 0.0000 15.000 + [005]  C#32   TX:12   SCHULZ",
  };
  for (int pass = 0; pass < 2; ++pass) {
    run("{Down}{Down}{Down}{Down}{Enter}{Enter}{Esc}");
    EXPECT_FALSE(ended_waiting);
    EXPECT_EQ(book_rows(data()), expected);
    expect_indexes_sound("BH_");
  }
}

// ---- Stations killed midway --------------------------------------------------------

// Runs `item` of the reorganisation menu in a child station on the same
// data, killed after `delay_us` (or never, with a negative delay). The
// child's keys answer every question with Enter.
int run_child(const testing::CoreStation& cs, std::string_view keys, long delay_us) {
  const pid_t pid = pelora::testing::spawn([&] {
    testing::CoreStation child(cs, keys);
    child.st.g = cs.st.g;
    child.st.apply_directories();
    try {
      REORG(child.st);
    } catch (const console::ScriptExhausted&) {
    }
    return 0;
  });
  if (delay_us >= 0) {
    ::usleep(static_cast<useconds_t>(delay_us));
    ::kill(pid, SIGKILL);
  }
  return pelora::testing::exit_code(pid);
}

// A list big enough that a kill lands inside the work.
void big_list(const fs::path& dir) {
  std::vector<std::vector<Value>> lines;
  for (int i = 0; i < 3000; ++i) {
    std::vector<Value> v = passenger(i % 3 == 0 ? "005" : "007", {{"BCH_NR", {}, 1000.0 + i / 2},
                                                                 {"EK_PRS", {}, 10}, {"VK_PRS", {}, 12}});
    lines.push_back(v);
  }
  append_lines(dir, "PL_2026", lines, true);
}

TEST_F(ReorgTest, ARecountKilledAnywhereAndRunAgainEndsAsAnUninterruptedOne) {
  flight_fixture(data());
  big_list(data());
  const std::string keys = "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}{Esc}";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_child(cs, keys, -1), 0);
  const long full_us = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  const std::vector<std::string> expected = seats_left(data());
  ASSERT_NE(expected[0], "3.00");
  std::srand(51);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    flight_fixture(data());  // drifted again
    run_child(cs, keys, std::rand() % (full_us + 1));
    ASSERT_EQ(run_child(cs, keys, -1), 0);
    EXPECT_EQ(seats_left(data()), expected);
  }
}

TEST_F(ReorgTest, ABookingBookRebuildKilledMidwayLeavesTheOldRowsOrTheNew) {
  ASSERT_EQ(copy_template(st(), "KX", "BH_2026"), TemplateCopy::Created);
  big_list(data());
  const std::string keys = "{Down}{Down}{Down}{Down}{Enter}{Enter}{Esc}";
  auto old_rows = [&] {
    append_lines(data(), "BH_2026",
                 {{{"CODE", "E"}, {"ART", "VON HAND"}}, {{"CODE", "K"}, {"ART", "ALT"}},
                  {{"CODE", "V"}, {"ART", "ALT"}}},
                 true);
  };
  old_rows();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_child(cs, keys, -1), 0);
  const long full_us = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  const std::vector<std::string> fresh = book_rows(data());
  ASSERT_EQ(fresh.size(), 1u + 2u * 1500u);
  std::srand(52);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    old_rows();
    const std::vector<std::string> old = book_rows(data());
    run_child(cs, keys, std::rand() % (full_us + 1));
    const std::vector<std::string> after = book_rows(data());
    EXPECT_TRUE(after == old || after == fresh) << after.size() << " rows";
    expect_indexes_sound("BH_");
  }
}

// ---- Duplicates ------------------------------------------------------------------

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReorgDuplicates : public ReorgTest {
 protected:
  void SetUp() override {
    ReorgTest::SetUp();
    Globals& g = st().g;
    g.P_BC_NR = 1;
    g.P_BENUTZER = "ANNA";
    set_user_names(g);
    g.P_DOSPRN = "\\PELORA\\PLRTMP\\DRUCKER.PRN";
    st().reports.add("DBL_TIX_D", [](Station& s, print::PrintJob& job, OutputRequest&) { DBL_TIX_D(s, job); });
    st().reports.add("DBL_BCH_D", [](Station& s, print::PrintJob& job, OutputRequest&) { DBL_BCH_D(s, job); });
  }
  std::string printed() { return slurp(*st().path_of(st().g.P_DOSPRN)); }
};

const std::string kTickets = "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
const std::string kBookings = "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
const std::string kRemoval = "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";

// "Doppelt-TIX": a line whose ticket number an earlier line has is listed
// against it; the list printed to the printer file has its title, header,
// the entries with "&" and a new page after row 59.
TEST_F(ReorgDuplicates, DuplicateTicketsAreListedAndPrinted) {
  std::vector<std::vector<Value>> lines = {{{"BCH_NR", {}, 1}, {"E_TIX_NR", "111"}},
                                           {{"BCH_NR", {}, 2}, {"E_TIX_NR", "111"}, {"BEARBEITER", "ANNA"}},
                                           {{"BCH_NR", {}, 3}, {"E_TIX_NR", "222"}},
                                           {{"BCH_NR", {}, 4}},
                                           {{"BCH_NR", {}, 5}}};
  for (int i = 0; i < 55; ++i) lines.push_back({{"BCH_NR", {}, 100.0 + i}, {"E_TIX_NR", "999"}});
  append_lines(data(), "PL_2026", lines, true);
  fs::remove(data() / "PL_T2026.NTX");
  ASSERT_TRUE(build_missing_indexes(st(), "PL_", name_args(st())));
  run(kTickets + "{Esc}J{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "D_N_T", "E_TIX_NR").size(), 55u);
  EXPECT_EQ(column(data(), "D_N_T", "E_TIX_NR")[0], "111");
  EXPECT_EQ(column(data(), "D_N_T", "BCH_NR_1")[0], "2.00");
  EXPECT_EQ(column(data(), "D_N_T", "BCH_NR_2")[0], "1.00");
  EXPECT_EQ(column(data(), "D_N_T", "BEARBEITER")[0], "ANNA");
  const std::string out = printed();
  EXPECT_NE(out.find("DOPPELTE TICKETNUMMER\r\n      ---------------------"), std::string::npos) << out;
  EXPECT_NE(out.find("TIX-NR.         BUCHUNGSNUMMER     BEARBEITER"), std::string::npos);
  EXPECT_NE(out.find("      111                   2 &       1  ANNA"), std::string::npos) << out;
  // 50 entries on the first page (rows 10-59), then the closing line and
  // the header again.
  const std::size_t page = out.find('\f');
  ASSERT_NE(page, std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<long>(page), '&'), 50);
  EXPECT_NE(out.find("TIX-NR.         BUCHUNGSNUMMER", page), std::string::npos);
}

// The ticket list on the screen, whole: the margin and the closing page
// end hold there as on paper.
TEST_F(ReorgDuplicates, TicketListWholeTextOnTheScreen) {
  append_lines(data(), "PL_2026",
               {{{"BCH_NR", {}, 1}, {"E_TIX_NR", "111"}},
                {{"BCH_NR", {}, 2}, {"E_TIX_NR", "111"}, {"BEARBEITER", "ANNA"}}},
               true);
  ASSERT_TRUE(build_missing_indexes(st(), "PL_", name_args(st())));
  run(kTickets + "{Esc}N");
  st().areas.close_all();
  ASSERT_TRUE(st().areas.use(core::area::kDuplicates, "D_N_T", db::OpenMode::Shared));
  print::PrintJob job(print::Destination::Screen);
  DBL_TIX_D(st(), job);
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(



      DOPPELTE TICKETNUMMER
      ---------------------


      TIX-NR.         BUCHUNGSNUMMER     BEARBEITER
      --------------  -----------------  ----------
      111                   2 &       1  ANNA[FF])");
}

TEST_F(ReorgDuplicates, NoDuplicateTicketSaysSo) {
  append_lines(data(), "PL_2026", {{{"E_TIX_NR", "111"}}, {{"E_TIX_NR", "222"}}}, true);
  ASSERT_TRUE(build_missing_indexes(st(), "PL_", name_args(st())));
  run(kTickets);
  ASSERT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Keine doppelte Ticketnummer ! Bitte eine Taste druecken !");
}

// While a duplicate list is shown the scan's box above it keeps its right
// line and holds the last line's values alone (a short ticket number after
// a long one), and row 23 has only the list's key help.
TEST_F(ReorgDuplicates, TheScanBoxAndTheKeyRowOfTheDuplicateLists) {
  append_lines(data(), "PL_2026",
               {{{"BCH_NR", {}, 1}, {"E_TIX_NR", "2224567890"}, {"SEX", "MR"}, {"NAME", "MUELLER-LUEDENSCHEIDT"},
                 {"VORNAME", "HANS-HEINRICH"}},
                {{"BCH_NR", {}, 2}, {"E_TIX_NR", "2224567890"}, {"SEX", "MR"}, {"NAME", "MUELLER-LUEDENSCHEIDT"},
                 {"VORNAME", "HANS-HEINRICH"}},
                {{"BCH_NR", {}, 3}, {"E_TIX_NR", "222"}, {"SEX", "MRS"}, {"NAME", "ABEL"}, {"VORNAME", "EVA"}}},
               true);
  ASSERT_TRUE(build_missing_indexes(st(), "PL_", name_args(st())));
  const std::string key_row = " [Esc]:Ende" + std::string(67, ' ');
  // F12 looks at the screen while the list waits.
  std::optional<pelora::testing::ScreenText> shot;
  cs.hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs.hs.screen()); });

  run(kTickets + "{F12}");
  ASSERT_TRUE(ended_waiting);
  ASSERT_TRUE(shot);
  const pelora::testing::ScreenText tix = *shot;
  EXPECT_EQ(tix.text_at(10, 4, 30), "TIX-NR ....:222" + std::string(15, ' ')) << tix.dump();
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(tix.text_at(row, 34, 1), "│") << row << "\n" << tix.dump();
  EXPECT_EQ(tix.text_at(23, 1, 78), key_row) << tix.dump();

  st().areas.close_all();
  ended_waiting = false;
  shot.reset();
  run(std::string(kBookings) + "N{Enter}{F12}");
  ASSERT_TRUE(ended_waiting);
  ASSERT_TRUE(shot);
  const pelora::testing::ScreenText bch = *shot;
  for (int row = 8; row <= 12; ++row) EXPECT_EQ(bch.text_at(row, 40, 1), "│") << row << "\n" << bch.dump();
  EXPECT_EQ(bch.text_at(10, 4, 36), "NAME ......:MRS ABEL, EVA" + std::string(11, ' ')) << bch.dump();
  EXPECT_EQ(bch.text_at(23, 1, 78), key_row) << bch.dump();
}

// "Doppelt-BCH": one person with one operator booking on the same dates
// under two ticket numbers is a duplicate for "N", not for "H"; a group
// line never is.
TEST_F(ReorgDuplicates, DuplicateBookingsWithHighAndLowExactness) {
  auto person = [](double bch, std::string_view tix, std::string_view sex = "MR") {
    std::vector<Value> v = {{"BCH_NR", {}, bch}, {"SEX", sex}, {"NAME", "MEIER & SOHN"}, {"VORNAME", "HANS"},
                            {"VER_BCH_NR", "V-77"}, {"E_TIX_NR", tix}, {"H_ABFLGDAT", "2026-06-01"},
                            {"R_ABFLGDAT", "2026-06-08"}, {"H_FLG_CODE", "XY"}};
    return v;
  };
  append_lines(data(), "PL_2026", {person(1, "A1"), person(2, "A2"), person(3, "A3", "GRP")}, true);
  ASSERT_TRUE(build_missing_indexes(st(), "PL_", name_args(st())));
  run(kBookings + "{Enter}");  // "H"
  ASSERT_TRUE(ended_waiting);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Keine doppelte Buchung ! Bitte eine Taste druecken !");
  st().areas.close_all();
  EXPECT_TRUE(column(data(), "D_N_T", "NAME").empty());

  ended_waiting = false;
  run(kBookings + "N{Enter}{Esc}D{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "D_N_T", "BCH_NR_1"), std::vector<std::string>{"2.00"});
  EXPECT_EQ(column(data(), "D_N_T", "BCH_NR_2"), std::vector<std::string>{"1.00"});
  const std::string out = printed();
  EXPECT_NE(out.find("DOPPELTE BUCHUNGEN"), std::string::npos) << out;
  EXPECT_NE(out.find("SEX NAME               VORNAME              BUCHUNGSNUMMER  BEARBEITER"), std::string::npos);
  EXPECT_NE(out.find("      MR  MEIER & SOHN       HANS                       2&      1"), std::string::npos) << out;
}

// "Dopp.-BCH entf.": the second of two identical lines goes (kind "X" and
// the delete mark before the pack), lines without an operator booking
// number or with another price stay; "N" to the question changes nothing.
TEST_F(ReorgDuplicates, RemovalKeepsTheFirstLineAndAsksFirst) {
  auto line = [](double bch, std::string_view ver_bch, double vk) {
    return std::vector<Value>{{"BCH_NR", {}, bch}, {"BCH_ART", "C"}, {"VER_BCH_NR", ver_bch},
                              {"NAME", "MEIER"}, {"VORNAME", "HANS"}, {"VK_PRS", {}, vk}};
  };
  append_lines(data(), "PL_2026",
               {line(1, "V-77", 100), line(2, "V-77", 100), line(3, "", 100), line(4, "", 100), line(5, "V-77", 120)},
               true);
  const std::vector<std::string> all = {"1.00", "2.00", "3.00", "4.00", "5.00"};
  run(kRemoval + "N{Enter}{Esc}");  // the question answered "N"
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "PL_2026", "BCH_NR"), all);

  run(kRemoval + "J{Enter}");  // ends at "... werden entfernt": marked, not packed
  ASSERT_TRUE(ended_waiting);
  st().areas.close_all();
  {
    testing::OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "PL_2026", db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    for (std::uint32_t r = 1; r <= 5; ++r) {
      a.go_to(r);
      EXPECT_EQ(a.deleted(), r == 2) << r;
      EXPECT_EQ(text::rtrim(a.text("BCH_ART")), r == 2 ? "X" : "C") << r;
    }
  }
  // Run again: the marked line is packed away.
  ended_waiting = false;
  run(kRemoval + "J{Enter}{Enter}{Enter}{Enter}{Esc}");
  EXPECT_FALSE(ended_waiting);
  EXPECT_EQ(column(data(), "PL_2026", "BCH_NR"), (std::vector<std::string>{"1.00", "3.00", "4.00", "5.00"}));
  expect_indexes_sound("PL_");
}

}  // namespace
}  // namespace pelora::core

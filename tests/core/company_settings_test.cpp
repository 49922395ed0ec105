/*
 * Tests the company settings table PLR_OPT: how it is made, how FIRMA reads it at start-up, how
 * save_company_setting writes it back, and how record locks and the supervisor code guard it. Each
 * test starts from settings_station, an installed station that declares every subsystem's settings
 * and holds a supervisor code hash. OtherStation stands for another workstation that appends or
 * locks records, and rows_of reads the table back. The expectations pin down the rules: names and
 * flags match without regard to case, deleted records are ignored, and the later of two live
 * records wins. Saving keeps one record per setting and deletes it when the value returns to its
 * default.
 */
#include "core/company_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app/main_menu.h"
#include "core/codes.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;
using app::kBookingMenuStartsOnImport;
using app::kDirectCampingBooking;
using testing::CoreStation;
using testing::OtherStation;

// One record of the settings table.
struct CompanyRow {
  // NAME and WERT as read, trimmed of trailing blanks; deleted mirrors the deletion mark, since a
  // deleted record stays in the table.
  std::string name, value;
  bool deleted = false;
  friend bool operator==(const CompanyRow&, const CompanyRow&) = default;
};

// Lets gtest print rows when a comparison of rows_of results fails.
std::ostream& operator<<(std::ostream& os, const CompanyRow& r) {
  return os << "{" << r.name << "=" << r.value << (r.deleted ? " deleted" : "") << "}";
}

// An installed station whose user has the supervisor code "chef2024".
std::unique_ptr<CoreStation> settings_station(std::string_view script = {}) {
  // The script holds the keys the headless console feeds to prompts, such as the supervisor code
  // that set_privileged_names asks for.
  auto cs = std::make_unique<CoreStation>(script);
  testing::install_sample(cs->st);
  // Every subsystem's settings, as the program's assembly declares them.
  const Registry reg = app::program_registry();
  // Declares the settings of the whole assembled program, so app-owned names such as the booking
  // menu ones used below are known to the store.
  cs->st.settings.declare(reg.settings());
  cs->st.g.P_LANG = "DE";
  // A salted hash of "chef2024" at the cheapest cost, so checking a typed code stays quick in
  // tests.
  cs->st.g.P_SVC = *hash_code(code_bytes("chef2024"), kCheapestHashCost);
  return cs;
}

// Records written by another station (or another tool) in table order.
void append_rows(const fs::path& data, const std::vector<CompanyRow>& rows) {
  // A separate table store on the same data directory: its rows reach the disk as another
  // workstation's would, and the tested station sees them only when it next reads.
  OtherStation o(data);
  ASSERT_TRUE(o.areas.use(1, "PLR_OPT", db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  for (const CompanyRow& r : rows) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("NAME", r.name);
    a.set_text("WERT", r.value);
    // Deleting marks the record but keeps it, so rows_of still returns it with deleted set.
    if (r.deleted) a.delete_record();
    a.commit();
  }
  o.areas.close_all();
}

std::vector<CompanyRow> rows_of(const fs::path& data) {
  OtherStation o(data);
  std::vector<CompanyRow> rows;
  // A missing table yields no rows, the same as an empty one.
  if (!o.areas.use(1, "PLR_OPT", db::OpenMode::Shared)) return rows;
  db::WorkArea& a = o.areas.area(1);
  for (a.go_top(); !a.eof(); a.skip())
    rows.push_back({std::string(text::rtrim(a.text("NAME"))), std::string(text::rtrim(a.text("WERT"))),
                    a.deleted()});
  return rows;
}

TEST(CompanySettings, TheTableIsMadeByTheInstallationAndAtStartUpWhenMissing) {
  // No data tree: nothing to read or make, the defaults stay.
  CoreStation bare;
  // Without a data tree, ensure returns false and load keeps every declared default.
  EXPECT_FALSE(ensure_company_settings_table(bare.st));
  load_company_settings(bare.st);
  EXPECT_EQ(bare.st.settings.get(kRawEditUser), "KORAX");
  EXPECT_EQ(bare.st.settings.get(kAllRefundsUser), "YQ");
  EXPECT_TRUE(bare.st.settings.get(kPrintCommand).empty());
  // Saving fails as well, and the flag keeps its default of false.
  EXPECT_FALSE(save_company_setting(bare.st, "compact letterhead", "J"));
  EXPECT_FALSE(bare.st.settings.get(kCompactLetterhead));

  auto cs = settings_station();
  const fs::path data = cs->st.data_dir();
  ASSERT_TRUE(fs::exists(data / "PLR_OPT.DBF"));
  EXPECT_TRUE(rows_of(data).empty());

  // An installation from before the table: FIRMA makes it, empty.
  fs::remove(data / "PLR_OPT.DBF");
  // On a tree without the table, FIRMA makes it again, empty, and the defaults still hold.
  FIRMA(cs->st);
  ASSERT_TRUE(fs::exists(data / "PLR_OPT.DBF"));
  EXPECT_TRUE(rows_of(data).empty());
  EXPECT_EQ(cs->st.settings.get(kRawEditUser), "KORAX");

  // An existing table is never replaced.
  append_rows(data, {{"compact letterhead", "J"}});
  // An existing table makes ensure return true, and its record survives.
  EXPECT_TRUE(ensure_company_settings_table(cs->st));
  EXPECT_EQ(rows_of(data), (std::vector<CompanyRow>{{"compact letterhead", "J"}}));
  // No other file named PLR_OPT.* may be left beside the table.
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("PLR_OPT.")) {
      EXPECT_EQ(name, "PLR_OPT.DBF") << "left behind";
    }
  }
}

TEST(CompanySettings, FirmaReadsTheStoredValues) {
  auto cs = settings_station();
  append_rows(cs->st.data_dir(),
              {
                  {"remote exchange directory", "J"},
                  {"Booking Menu Starts On Import", "j"},      // names and flags: case ignored
                  {"letterhead extra line", "Mo-Fr 9-18 Uhr"},
                  {"print command", "lp  -d kasse -o raw"},     // words, blanks between
                  {"raw cell edit user", " root"},
                  {"all refund slots user", ""},               // nobody
                  {"no such setting", "J"},                     // ignored
                  {"compact letterhead", "X"},                  // does not parse: default
                  {"direct camping booking", "J", true},        // deleted: ignored
                  {"fax drop drive question", "J"},
                  {"fax drop drive question", "N"},             // the later record wins
                  {"all refund slots user", "A_NAME_LONGER_THAN_18"},  // too long: stays ""
              });
  // FIRMA reads the records in table order, so a later live record for the same name overrides an
  // earlier one.
  FIRMA(cs->st);
  const SettingsStore& c = cs->st.settings;
  EXPECT_TRUE(c.get(kRemoteExchangeDirectory));
  EXPECT_TRUE(c.get(kBookingMenuStartsOnImport));
  EXPECT_EQ(c.get(kLetterheadExtraLine), "Mo-Fr 9-18 Uhr");
  EXPECT_EQ(c.get(kPrintCommand), (std::vector<std::string>{"lp", "-d", "kasse", "-o", "raw"}));
  EXPECT_EQ(c.get(kRawEditUser), "ROOT");
  // The empty value of the earlier record stands: the later, overlong name is ignored rather than
  // winning.
  EXPECT_EQ(c.get(kAllRefundsUser), "");
  EXPECT_FALSE(c.get(kCompactLetterhead));
  EXPECT_FALSE(c.get(kDirectCampingBooking));
  EXPECT_FALSE(c.get(kFaxDropDriveQuestion));
  EXPECT_FALSE(c.get(kLetterheadOffByDefault));
  // The value comes back as text: print command words joined by single blanks, a flag as "J".
  EXPECT_EQ(company_setting_text(cs->st, "print command"), "lp -d kasse -o raw");
  EXPECT_EQ(company_setting_text(cs->st, "remote exchange directory"), "J");
  // The settings are in force where they are read.
  EXPECT_EQ(cs->st.areas.find("PLR_OPT"), nullptr);
}

TEST(CompanySettings, SavedSettingsReachAnotherStation) {
  auto cs = settings_station();
  const fs::path data = cs->st.data_dir();
  // Each save returns true and is in force in the saving station at once, without another FIRMA.
  EXPECT_TRUE(save_company_setting(cs->st, "letterhead off by default", "J"));
  EXPECT_TRUE(save_company_setting(cs->st, "letterhead extra line", "Sa 10-14 Uhr  "));
  // The name matches after trimming and ignoring case; the value is trimmed and blank runs shrink
  // to one, giving "/usr/bin/lpr -P kasse" under the declared spelling.
  EXPECT_TRUE(save_company_setting(cs->st, " Print Command ", " /usr/bin/lpr   -P kasse "));
  EXPECT_TRUE(save_company_setting(cs->st, "raw cell edit user", "root"));
  EXPECT_TRUE(cs->st.settings.get(kLetterheadOffByDefault));  // in force at once
  EXPECT_EQ(cs->st.settings.get(kRawEditUser), "ROOT");

  // A second station on the same root: FIRMA there sees only what the first wrote to disk.
  CoreStation second(*cs, "");
  FIRMA(second.st);
  EXPECT_TRUE(second.st.settings.get(kLetterheadOffByDefault));
  EXPECT_EQ(second.st.settings.get(kLetterheadExtraLine), "Sa 10-14 Uhr");
  EXPECT_EQ(second.st.settings.get(kPrintCommand), (std::vector<std::string>{"/usr/bin/lpr", "-P", "kasse"}));
  EXPECT_EQ(second.st.settings.get(kRawEditUser), "ROOT");
  // Records appear in the order of first save, with the user name stored upper-cased.
  EXPECT_EQ(rows_of(data), (std::vector<CompanyRow>{{"letterhead off by default", "J"},
                                             {"letterhead extra line", "Sa 10-14 Uhr"},
                                             {"print command", "/usr/bin/lpr -P kasse"},
                                             {"raw cell edit user", "ROOT"}}));

  // A change rewrites the record; back to the default removes it, and the
  // next change takes the removed record again: one record per setting.
  EXPECT_TRUE(save_company_setting(second.st, "raw cell edit user", "admin"));
  EXPECT_TRUE(save_company_setting(second.st, "letterhead off by default", "N"));
  EXPECT_TRUE(save_company_setting(second.st, "print command", ""));
  // Saving a default that has no record succeeds and writes nothing.
  EXPECT_TRUE(save_company_setting(second.st, "compact letterhead", "N"));  // default, no record
  EXPECT_TRUE(save_company_setting(second.st, "print command", "lp"));
  EXPECT_EQ(rows_of(data), (std::vector<CompanyRow>{{"letterhead off by default", "J", true},
                                             {"letterhead extra line", "Sa 10-14 Uhr"},
                                             {"print command", "lp"},
                                             {"raw cell edit user", "ADMIN"}}));
  CoreStation third(*cs, "");
  FIRMA(third.st);
  EXPECT_FALSE(third.st.settings.get(kLetterheadOffByDefault));
  EXPECT_EQ(third.st.settings.get(kRawEditUser), "ADMIN");
  EXPECT_EQ(third.st.settings.get(kPrintCommand), (std::vector<std::string>{"lp"}));
}

TEST(CompanySettings, ValuesThatDoNotParseOrFitAreNotSaved) {
  auto cs = settings_station();
  const struct {
    std::string_view name;
    std::string value;
  } cases[] = {
      {"no such setting", "J"},
      {"compact letterhead", "ja"},
      {"compact letterhead", ""},
      {"letterhead extra line", std::string(201, 'x')},
      {"letterhead extra line", "Zeile\r\nzwei"},
      {"print command", "lp\t-o raw"},
      {"raw cell edit user", "NAME_LONGER_THAN_18"},
  };
  for (const auto& c : cases) {
    // Each refused save returns false, keeps the value in force and writes no record: an unknown
    // name, a flag other than J or N, a line over 200 characters or with a line break, a tab in
    // the print command, or an overlong user name.
    EXPECT_FALSE(save_company_setting(cs->st, c.name, c.value)) << c.name << "=" << c.value;
  }
  EXPECT_FALSE(cs->st.settings.get(kCompactLetterhead));
  EXPECT_EQ(cs->st.settings.get(kLetterheadExtraLine), "");
  EXPECT_TRUE(cs->st.settings.get(kPrintCommand).empty());
  EXPECT_EQ(cs->st.settings.get(kRawEditUser), "KORAX");
  EXPECT_TRUE(rows_of(cs->st.data_dir()).empty());
  // The widest value that fits is taken whole.
  EXPECT_TRUE(save_company_setting(cs->st, "letterhead extra line", std::string(200, 'x')));
  EXPECT_EQ(rows_of(cs->st.data_dir()).at(0).value, std::string(200, 'x'));
}

TEST(CompanySettings, ARefusedLockIsNotReportedAsSaved) {
  auto cs = settings_station();
  const fs::path data = cs->st.data_dir();
  append_rows(data, {{"compact letterhead", "J"}});
  FIRMA(cs->st);

  OtherStation o(data);
  ASSERT_TRUE(o.areas.use(1, "PLR_OPT", db::OpenMode::Shared));
  db::WorkArea& a = o.areas.area(1);
  // Record 1 is the only record, the one for compact letterhead.
  a.go_to(1);
  ASSERT_TRUE(a.rlock());
  // The record of the setting is locked elsewhere.
  EXPECT_FALSE(save_company_setting(cs->st, "compact letterhead", "N"));
  EXPECT_TRUE(cs->st.settings.get(kCompactLetterhead));
  // A new setting needs the file lock to append.
  a.unlock();
  ASSERT_TRUE(a.flock());
  // This setting has no record yet, so the save needs an append, which the file lock held
  // elsewhere blocks.
  EXPECT_FALSE(save_company_setting(cs->st, "direct camping booking", "J"));
  EXPECT_FALSE(cs->st.settings.get(kDirectCampingBooking));
  a.unlock();
  o.areas.close_all();
  EXPECT_EQ(rows_of(data), (std::vector<CompanyRow>{{"compact letterhead", "J"}}));

  // Free again: both go through.
  EXPECT_TRUE(save_company_setting(cs->st, "compact letterhead", "N"));
  EXPECT_TRUE(save_company_setting(cs->st, "direct camping booking", "J"));
  // N is the default for compact letterhead, so its record is deleted; direct camping booking gets
  // a new record.
  EXPECT_EQ(rows_of(data), (std::vector<CompanyRow>{{"compact letterhead", "J", true},
                                             {"direct camping booking", "J"}}));
}

TEST(CompanySettings, PrivilegedNamesAreStoredOnlyAfterTheSupervisorCode) {
  // The script types a wrong code, so nothing is stored and the call returns false.
  auto wrong = settings_station("falsch{Enter}x");
  const fs::path data = wrong->st.data_dir();
  EXPECT_FALSE(set_privileged_names(wrong->st, "root", "refund"));
  EXPECT_TRUE(rows_of(data).empty());

  // Right code, but the refund name's record is locked elsewhere: only the
  // stored name takes effect, and it is not reported as done.
  CoreStation right(*wrong, "chef2024");
  // CoreStation does not carry P_SVC over, so the hash set by settings_station is copied to check
  // the typed code against.
  right.st.g.P_SVC = wrong->st.g.P_SVC;
  append_rows(data, {{"raw cell edit user", "OLDRAW"}, {"all refund slots user", "OLD"}});
  {
    OtherStation o(data);
    ASSERT_TRUE(o.areas.use(1, "PLR_OPT", db::OpenMode::Shared));
    // Record 2 is the refund name's, appended second.
    o.areas.area(1).go_to(2);
    ASSERT_TRUE(o.areas.area(1).rlock());
    EXPECT_FALSE(set_privileged_names(right.st, " root", "refund"));
  }
  // The raw edit name is saved and in force; the refund name keeps its earlier value and the call
  // reports failure.
  EXPECT_EQ(right.st.settings.get(kRawEditUser), "ROOT");
  EXPECT_EQ(right.st.settings.get(kAllRefundsUser), "YQ");

  // Each call asks for the code again, so the code is typed once more.
  right.hs.type("chef2024");
  EXPECT_TRUE(set_privileged_names(right.st, "root", "refund"));
  // A fresh station reads both names back through FIRMA.
  CoreStation later(*wrong, "");
  FIRMA(later.st);
  EXPECT_EQ(later.st.settings.get(kRawEditUser), "ROOT");
  EXPECT_EQ(later.st.settings.get(kAllRefundsUser), "REFUND");
}

}  // namespace
}  // namespace pelora::core

// The customer and private-address screens: the customers' four ways of
// searching, names kept through SZ, numbers drawn for new customers (also
// by two stations at once), the pair of names checked at insertion, and
// the e-mail address of a private address that only the insertion offers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/text/cp850.h"
#include "platform/console/keys.h"
#include "platform/sys/temp_files.h"
#include "support/files.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
using testing::rows_of;
namespace key = console::key;

using testing::cp850;

std::vector<Fields> customers() {
  return {
      {{"KND_NR", "1"}, {"NAME", cp850("MÜLLER")}, {"VORNAME", "ANNA"}, {"PLZ", "40210"}},
      {{"KND_NR", "2"}, {"NAME", cp850("MÜLLER")}, {"VORNAME", "BERND"}, {"PLZ", "50667"}},
      {{"KND_NR", "3"}, {"NAME", cp850("MÜLLERS")}, {"VORNAME", "ANTON"}, {"PLZ", "40210"}},
      {{"KND_NR", "4"}, {"NAME", "SCHMIDT"}, {"VORNAME", "ANNA"}, {"PLZ", "40210"},
       {"BEMERKUNG", "(V) VIP"}},
  };
}

struct CustomerSearch {
  const char* what;
  const char* form_keys;  // number, surname, first name, postcode, town, phone, mobile, tag
  double found;           // the customer the viewer stands on; 0: not found
  bool filtered;          // found through the filter (else by a seek)
};

TEST(CustomerScreen, SearchSeeksANameOrANumberAndFiltersOtherwise) {
  const std::vector<CustomerSearch> cases = {
      {"number alone", "3{Enter}{Esc}", 3, false},
      {"surname in lower case with an umlaut", "{Enter}müller{Enter}{Esc}", 1, false},
      {"surname and the first letter of the first name", "{Enter}müller{Enter}b{Enter}{Esc}", 2, false},
      {"the surname is exact", "{Enter}MÜLLERS{Enter}{Esc}", 3, false},
      {"number with a postcode: filter, number ignored", "2{Enter}{Enter*2}40210{Enter}{Esc}", 1, true},
      {"surname with a postcode: contained", "{Enter}LLERS{Enter}{Enter}40210{Enter}{Esc}", 3, true},
      {"remark tag", "{Enter*7}V{Enter}", 4, true},
      {"no such surname", "{Enter}MEIER{Enter}{Esc}", 0, false},
  };
  for (const CustomerSearch& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station();
    add_records(cs->st, "KND", customers());
    double seen = -1;
    std::string filter;
    cs->hs.console.bind_hot_key(key::kF10, [&] {
      db::WorkArea& a = cs->st.areas.area(kCustomerArea);
      seen = a.num("KND_NR");
      filter = a.filter_text();
    });
    cs->hs.type(std::string("{Enter}") + c.form_keys + "{F10}");
    EXPECT_THROW(KND(cs->st), console::ScriptExhausted);
    if (c.found == 0) {
      EXPECT_SCREEN_CONTAINS(cs->hs, "Nicht gefunden ! Bitte eine Taste druecken !");
      continue;
    }
    EXPECT_EQ(seen, c.found);
    EXPECT_EQ(filter.empty(), !c.filtered) << filter;
  }
}

TEST(CustomerScreen, InsertDrawsNumbersFoldsNamesAndRefusesAKnownPair) {
  // Two new customers on an empty table, then the first pair again (typed
  // in lower case: SZ makes it the stored one).
  auto cs = testing::station(
      "{Down*2}{Enter}{Enter}Herr{Enter}müller{Enter}jörg{Enter}Ring 5{PgDn}"
      "{Enter}{Enter}{Enter}MEIER{Enter}ANNA{PgDn}"
      "{Enter}{Enter}{Enter}MÜLLER{Enter}JÖRG{PgDn}");
  EXPECT_THROW(KND(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "NAME schon eingegebeben ! Bitte korrigieren !");
  EXPECT_EQ(rows_of(cs->st, "KND", {"KND_NR", "NAME", "VORNAME", "STRASSE"}),
            (std::vector<std::string>{cp850("1|MÜLLER|JÖRG|RING 5"), "2|MEIER|ANNA|"}));
}

TEST(CustomerScreen, WithAcceptDuplicateNamesAKnownPairIsStoredAfterTheWarning) {
  auto cs = testing::station("{Down*2}{Enter}{Enter}{Enter}MEIER{Enter}ANNA{PgDn}{Enter}{Esc}");
  cs->st.settings.put(kAcceptDuplicateNames, true);
  add_records(cs->st, "KND", {{{"KND_NR", "4"}, {"NAME", "MEIER"}, {"VORNAME", "ANNA"}}});
  KND(cs->st);
  EXPECT_EQ(rows_of(cs->st, "KND", {"KND_NR", "NAME", "VORNAME"}),
            (std::vector<std::string>{"4|MEIER|ANNA", "5|MEIER|ANNA"}));
}

TEST(AddressScreen, TheEmailIsOfferedAtInsertionOnlyAndNamesAreFolded) {
  // Insert with an e-mail address; then search the name and change: the
  // form offers category, salutation, names, street ... but not the e-mail.
  auto cs = testing::station(
      "{Down*2}{Enter}FREUND{Enter}{Enter}göbel{Enter}eva{Enter*7}eva@example.org{Enter}{PgDn}"
      "{Up*2}{Enter}{Enter}GÖBEL{Enter}{Esc}{Enter}"
      "{Down}{Enter}{Enter*8}{Ctrl+Y}0211 1{Enter}{Enter}x@y{PgDn}{Esc}");
  EXPECT_THROW(ADR(cs->st), console::ScriptExhausted);
  EXPECT_EQ(rows_of(cs->st, "ADR", {"KAT", "NAME", "VORNAME", "TELEFON", "EMAIL"}),
            (std::vector<std::string>{cp850("FREUND|GÖBEL|EVA|0211 1|eva@example.org")}));
}

}  // namespace
}  // namespace pelora::masterdata

namespace pelora::masterdata {
namespace {

TEST(ContactLookups, QuickEditWritesTheRecordAndHandsTheAddressBack) {
  {
    // KNDX: Enter seeks the surname; the quick edit offers salutation,
    // surname, postcode ... (first name and street are shown only).
    auto cs = testing::station("{Enter}MEIER{Enter}{Ctrl+BS}{Enter}{Enter}{Ctrl+Y}12345{PgDn}{Esc}");
    testing::add_records(cs->st, "KND",
                         {{{"KND_NR", "1"}, {"NAME", "ADAM"}, {"VORNAME", "A"}},
                          {{"KND_NR", "2"}, {"NAME", "MEIER"}, {"VORNAME", "B"}, {"STRASSE", "RING 1"}},
                          {{"KND_NR", "3"}, {"NAME", "ZORN"}, {"VORNAME", "C"}}});
    const std::optional<QuickAddress> a = KNDX(cs->st);
    ASSERT_TRUE(a);
    EXPECT_EQ(text::rtrim(a->X_NAME), "MEIER");
    EXPECT_EQ(text::rtrim(a->X_STRASSE), "RING 1");
    EXPECT_EQ(text::rtrim(a->X_PLZ), "12345");
    EXPECT_EQ(testing::rows_of(cs->st, "KND", {"NAME", "PLZ"}),
              (std::vector<std::string>{"ADAM|", "MEIER|12345", "ZORN|"}));
    EXPECT_FALSE(cs->st.areas.area(kCustomerArea).used());  // opened here, closed again
  }
  {
    // ADRX: the names are shown only; salutation and street are offered.
    auto cs = testing::station("{Ctrl+BS}frau{Enter}Weg 1{PgDn}{Esc}");
    testing::add_records(cs->st, "ADR", {{{"NAME", "OTT"}, {"VORNAME", "EVA"}}});
    const std::optional<QuickAddress> a = ADRX(cs->st);
    ASSERT_TRUE(a);
    EXPECT_EQ(testing::rows_of(cs->st, "ADR", {"ANREDE", "NAME", "STRASSE"}),
              (std::vector<std::string>{"FRAU|OTT|WEG 1"}));
  }
  {
    auto cs = testing::station("{Esc}");
    testing::add_records(cs->st, "ADR", {{{"NAME", "OTT"}, {"VORNAME", "EVA"}}});
    EXPECT_FALSE(ADRX(cs->st));
  }
}

}  // namespace
}  // namespace pelora::masterdata

namespace pelora::masterdata {
namespace {

using pelora::testing::file_bytes;

TEST(CustomerExport, MobileListAndDelimitedTextInTheMappedFolder) {
  // SMS-Liste (item 7), then CSV-Datei (item 8); each message takes a key.
  auto cs = testing::station("{Down*6}{Enter}{Enter}{Enter}{Down}{Enter}{Enter}{Enter}{Esc}");
  const std::filesystem::path drive = cs->st.paths.root() / "drive_c";
  std::filesystem::create_directories(drive / "PLR_KND");
  cs->st.paths.map_drive('C', drive);
  testing::add_records(cs->st, "KND",
                       {{{"KND_NR", "1"}, {"NAME", text::utf8_to_cp850("MÜLLER")}, {"MOBIL", "0171 5"}},
                        {{"KND_NR", "2"}, {"NAME", "OTT"}, {"MOBIL", "+43 1"}},
                        {{"KND_NR", "3"}, {"NAME", "ZORN"}}});
  KND(cs->st);
  // In name order; the numbers as stored.
  EXPECT_EQ(file_bytes(drive / "PLR_KND" / "SMS.TXT"), "\"0171 5\"\r\n\"+43 1\"\r\n");
  const std::string row1 = "\"\",\"" + text::utf8_to_cp850("MÜLLER") + "\",\"\",\"\",\"\",\"\",\"+49171 5\",\"\",\"\"\r\n";
  const std::string head = "\"ANREDE\",\"NAME\",\"VORNAME\",\"STRASSE\",\"PLZ\",\"ORT\",\"MOBIL\",\"TELEFON\",\"EMAIL\"\r\n";
  const std::string txt = file_bytes(drive / "PLR_KND" / "PLR_KND2.TXT");
  EXPECT_EQ(txt.substr(0, head.size() + row1.size()), head + row1);
  EXPECT_NE(txt.find("\"+43 1\""), std::string::npos);
  const std::string csv = file_bytes(drive / "PLR_KND" / "PLR_KND2.CSV");
  EXPECT_NE(csv.find("\"MUELLER\""), std::string::npos);  // no umlauts in the CSV
  EXPECT_EQ(testing::rows_of(cs->st, "KND", {"MOBIL"}), (std::vector<std::string>{"0171 5", "+43 1", ""}));
  for (const auto& e : std::filesystem::directory_iterator(drive / "PLR_KND"))
    EXPECT_FALSE(sys::is_temporary_name(e.path().filename().string())) << "left behind: " << e.path();
}

// What a third-party reader makes of a file: python3's csv module for the
// TXT (code page 850) and the CSV, python3-openpyxl for the spreadsheet; each row's cells joined by "|".
std::string read_back(const std::filesystem::path& file) {
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string script =
      file.extension() != ".XLSX"
          ? "import csv,sys\nfor r in csv.reader(open(sys.argv[1],newline='',encoding='cp850')): print('|'.join(r))"
          : "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
            "for r in ws.iter_rows(values_only=True): print('|'.join('' if c is None else str(c) for c in r))";
  const std::filesystem::path py = file.parent_path() / "read_back.py";
  std::ofstream(py) << script << "\n";
  std::string out;
  if (FILE* p = ::popen(("PYTHONIOENCODING=utf-8 " + python + " " + py.string() + " " + file.string() + " 2>&1").c_str(), "r")) {
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST(CustomerExport, TheSpreadsheetWayAlsoWritesTheCsvAndBothReadBack) {
  // XLS-Datei (item 9); each message takes a key.
  auto cs = testing::station("{Down*8}{Enter}{Enter}{Enter}{Esc}");
  const std::filesystem::path drive = cs->st.paths.root() / "drive_c";
  std::filesystem::create_directories(drive / "PLR_KND");
  cs->st.paths.map_drive('C', drive);
  testing::add_records(cs->st, "KND",
                       {{{"KND_NR", "1"}, {"NAME", text::utf8_to_cp850("MÜLLER")},
                         {"STRASSE", text::utf8_to_cp850("LINDENSTRAßE 7")}, {"PLZ", "01067"}, {"MOBIL", "0171 5"}},
                        {{"KND_NR", "2"}, {"NAME", "OTT"}, {"MOBIL", "+43 1"}}});
  KND(cs->st);
  const std::string head = "ANREDE|NAME|VORNAME|STRASSE|PLZ|ORT|MOBIL|TELEFON|EMAIL\n";
  // The sharp s written out as "ss", the leading zero of the postal code kept.
  const std::string rows = "|MUELLER||LINDENSTRAssE 7|01067||+49171 5||\n|OTT|||||+43 1||\n";
  EXPECT_EQ(read_back(drive / "PLR_KND" / "PLR_KND2.CSV"), head + rows);
  EXPECT_EQ(read_back(drive / "PLR_KND" / "PLR_KND2.TXT"),
            head + "|MÜLLER||LINDENSTRAßE 7|01067||+49171 5||\n|OTT|||||+43 1||\n");
  const std::string sheet = read_back(drive / "PLR_KND" / "PLR_KND2.XLSX");
  EXPECT_EQ(sheet, head + rows);
  for (const auto& e : std::filesystem::directory_iterator(drive / "PLR_KND"))
    EXPECT_FALSE(sys::is_temporary_name(e.path().filename().string())) << "left behind: " << e.path();
}

// A quote or a comma inside a value: every reader gets the stored value
// back, from the text files as from the spreadsheet.
TEST(CustomerExport, QuotesAndCommasInsideAValueReadBackAsStored) {
  auto cs = testing::station("{Down*7}{Enter}{Enter}{Enter}{Esc}");  // CSV-Datei
  const std::filesystem::path drive = cs->st.paths.root() / "drive_c";
  std::filesystem::create_directories(drive / "PLR_KND");
  cs->st.paths.map_drive('C', drive);
  testing::add_records(cs->st, "KND",
                       {{{"KND_NR", "1"}, {"NAME", "OTT"}, {"STRASSE", "HAUPTSTR. \"5\""},
                         {"ORT", "BAD \"X\", OST"}, {"EMAIL", "\"\""}}});
  KND(cs->st);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
  const std::string row = "\"\",\"OTT\",\"\",\"HAUPTSTR. \"\"5\"\"\",\"\",\"BAD \"\"X\"\", OST\",\"\",\"\",\"\"\"\"\"\"\r\n";
  const std::string txt = file_bytes(drive / "PLR_KND" / "PLR_KND2.TXT");
  EXPECT_EQ(txt.substr(txt.size() - row.size()), row);
  const std::string head = "ANREDE|NAME|VORNAME|STRASSE|PLZ|ORT|MOBIL|TELEFON|EMAIL\n";
  const std::string stored = "|OTT||HAUPTSTR. \"5\"||BAD \"X\", OST|||\"\"\n";
  for (const char* file : {"PLR_KND2.TXT", "PLR_KND2.CSV", "PLR_KND2.XLSX"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(read_back(drive / "PLR_KND" / file), head + stored);
  }
}

TEST(CustomerExport, AnUnmappedDriveIsNamed) {
  auto cs = testing::station("{Down*6}{Enter}{Enter}");
  testing::add_records(cs->st, "KND", {{{"KND_NR", "1"}, {"NAME", "OTT"}, {"MOBIL", "0171"}}});
  EXPECT_THROW(KND(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "C:");
}

}  // namespace
}  // namespace pelora::masterdata

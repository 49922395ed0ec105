#include "bookings/ams_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pelora::bookings::ams {
namespace {

// A record of `fields` with field n (1-based) set from `set`, ended by "|"
// each, and CR LF.
std::string rec(std::vector<std::pair<int, std::string>> set, int fields = 42) {
  std::vector<std::string> f(static_cast<std::size_t>(fields));
  for (auto& [n, v] : set) f[static_cast<std::size_t>(n - 1)] = v;
  std::string s;
  for (auto& v : f) s += v + "|";
  return s + "\r\n";
}

// One table over the reading and the conversion of names: each case is a
// file's bytes and what must come out of it.
TEST(AmsReader, ReadsAndConvertsTable) {
  const std::string normal = rec({{2, "A1"}, {5, "Yilmaz"}, {6, "Ali"}, {35, "10.30"}, {38, "20"}});
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t records;
    Fault fault;
    int line, field;
    // Checks on the first record when there is one.
    int check_field = 0;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"normal file of two records", normal + rec({{2, "B2"}}), 2, Fault::None, 0, 0, 2, "A1"},
      {"missing fields are empty", "X|A1|\r\n", 1, Fault::None, 0, 0, 42, ""},
      {"a 43rd field is ignored", rec({{42, "0221"}, {43, "9"}}, 44), 1, Fault::None, 0, 0, 42, "0221"},
      {"text after the last bar is ignored", "S|A1|rest\r\n", 1, Fault::None, 0, 0, 2, "A1"},
      {"last record without CR is not read", normal + "S|B2|", 1, Fault::None, 0, 0, 2, "A1"},
      {"amount with a point", normal, 1, Fault::None, 0, 0, 35, "10.30"},
      {"amount with a comma", rec({{35, "12,50"}}), 0, Fault::NotANumber, 1, 35, 0, ""},
      {"time with letters on line 2", normal + rec({{12, "1O.30"}}), 0, Fault::NotANumber, 2, 12, 0, ""},
      {"line without a field end", normal + "no bars\r\n", 0, Fault::NoFieldEnd, 2, 0, 0, ""},
      {"control byte in a field", rec({{5, std::string("A\tB")}}), 0, Fault::ControlByte, 1, 5, 0, ""},
      {"bare LF line ends run into one field", "S|A1|\nS|A2|\r\n", 0, Fault::ControlByte, 1, 3, 0, ""},
      {"field over the limit", rec({{40, std::string(300, 'x')}}), 0, Fault::FieldTooLong, 1, 40, 0, ""},
      {"line over the limit", std::string(5000, 'x') + "|\r\n", 0, Fault::LineTooLong, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = parse_records(c.bytes);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.records.size(), c.records);
    if (c.fault != Fault::None) {
      EXPECT_EQ(r.line, c.line);
      EXPECT_EQ(r.field, c.field);
      // Nothing half read: a malformed file gives no records at all.
      EXPECT_TRUE(r.records.empty());
    } else if (c.check_field > 0 && !r.records.empty()) {
      EXPECT_EQ(r.records[0][static_cast<std::size_t>(c.check_field - 1)], c.expect);
    }
  }
}

TEST(AmsReader, MessageNamesFileLineFieldAndText) {
  const ReadResult r = parse_records(rec({{2, "A"}}) + rec({{38, "12,50"}}));
  const std::string de = fault_message(r, "261214.PGS", "DE");
  EXPECT_EQ(de, "AMS-Datei 261214.PGS, Zeile 2, Feld 38: keine Zahl \"12,50\". Nichts importiert.");
  const std::string nl = fault_message(r, "261214.PGS", "NL");
  EXPECT_EQ(nl, "AMS bestand 261214.PGS, regel 2, veld 38: geen getal \"12,50\". Niets geimporteerd.");
}

TEST(AmsReader, SztTable) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"UTF-8 Oe", "\xC3\x96Z", "\x99Z"},
      {"UTF-8 Ue", "\xC3\x9C", "\x9A"},
      {"UTF-8 ae is ae, not n tilde", "\xC3\xA4", "\x84"},
      {"Turkish s cedilla as its base letter", "\xC5\x9F", "s"},
      {"Turkish capital I with dot as I", "\xC4\xB0", "I"},
      {"code-page-850 bytes stay", "M\x81LLER \x99", "M\x81LLER \x99"},
      {"a cut sequence stays as bytes", "A\xC3", "A\xC3"},
      {"plain ASCII", "SMITH", "SMITH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SZT(c.in), c.out);
  }
}

TEST(AmsReader, ConvertsARecord) {
  Record r;
  r[0] = "S";
  r[1] = "PNR12345678901";  // 14: cut to 12
  r[3] = "mr";
  r[4] = "\xC3\xB6zt\xC3\xBCrk";  // öztürk: upper case in code page 850
  r[5] = std::string(30, 'a');     // cut to 24
  // Outbound with date, return with airports and no date.
  r[6] = "PC";
  r[7] = "1234";
  r[8] = "14.12.26";
  r[9] = "Koeln";
  r[10] = "AYT";
  r[11] = "10.30";
  r[27] = "PC";
  r[30] = "AYT";
  r[31] = "CGN";
  // An invalid date is empty; both airports make it an open leg too.
  r[13] = "XX";
  r[15] = "31.02.26";
  r[16] = "IST";
  r[17] = "SAW";
  r[34] = "200.00";
  r[35] = "30.00";
  r[36] = "20.00";
  r[37] = "260.00";
  auto airport = [](std::string_view a) { return a == "Koeln" ? std::string("CGN") : std::string(a); };
  const ImportLine x = convert_record(r, 1, {}, airport);
  EXPECT_EQ(x.kind, 'S');
  EXPECT_EQ(x.ver_bch_nr, "PNR123456789");
  EXPECT_EQ(x.sex, "MR");
  EXPECT_EQ(x.name, "\x99ZT\x9ARK");
  EXPECT_EQ(x.vorname, std::string(24, 'A'));
  EXPECT_EQ(x.legs[0].von, "CGN");
  EXPECT_EQ(x.legs[0].weekday, "MO");  // 14.12.2026 is a Monday
  EXPECT_DOUBLE_EQ(x.legs[0].dep, 10.30);
  EXPECT_TRUE(x.legs[1].date.empty());
  EXPECT_EQ(x.legs[1].remark, "OPEN");
  EXPECT_TRUE(x.legs[3].date.empty());
  EXPECT_EQ(x.legs[3].remark, "OPEN");
  EXPECT_EQ(x.legs[3].weekday, "");
  EXPECT_EQ(x.legs[2].remark, "");  // no airports: no remark
  EXPECT_EQ(x.flg_art, "RT");
  // Tax correction: fare 200 + taxes 30 + 20 do not reach the total 260;
  // the tax becomes total - fare = 60 and the sales price stays 260.
  EXPECT_DOUBLE_EQ(x.tax_3, 60.0);
  EXPECT_DOUBLE_EQ(x.lst_prs, 200.0);
  EXPECT_DOUBLE_EQ(x.vk_prs, 260.0);
  EXPECT_DOUBLE_EQ(x.ek_prs, 260.0);
}

// Each price setting against the same record: fare 200, taxes 30 + 20,
// total 260, round trip; every number worked out from the rule by hand.
TEST(AmsReader, PriceSettingsTable) {
  Record r;
  r[3] = "MR";
  r[8] = "14.12.26";
  r[30] = "AYT";
  r[31] = "CGN";
  r[34] = "200";
  r[35] = "30";
  r[36] = "20";
  r[37] = "260";
  struct Case {
    const char* what;
    int source;
    ImportRules rules;
    const char* sex;
    double lst, brutto, netto, ek, rs, vk, tax3, z5;
  };
  const std::vector<Case> cases = {
      {"no setting", 1, {}, "MR", 200, 200, 200, 260, 260, 260, 60, 0},
      {"fee-net, source 6", 6, {.fee_net = true}, "MR", 210, 240, 210, 210, 210, 240, 30, 0},
      {"fee-net, other source untouched", 5, {.fee_net = true}, "MR", 200, 200, 200, 260, 260, 260, 60, 0},
      {"service charge, round trip", 4, {.service_charge = true}, "MR", 200, 200, 200, 260, 260, 270, 60, 10},
      {"service charge, infant", 4, {.service_charge = true}, "INF", 200, 200, 200, 260, 260, 260, 60, 0},
      {"purchase only, source 9", 9, {.service_charge = true, .purchase_only = true}, "MR", 0, 0, 0, 260, 0, 0, 0, 0},
      {"purchase only, source 7 untouched", 7, {.purchase_only = true}, "MR", 200, 200, 200, 260, 260, 260, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r[3] = c.sex;
    const ImportLine x = convert_record(r, c.source, c.rules);
    EXPECT_DOUBLE_EQ(x.lst_prs, c.lst);
    EXPECT_DOUBLE_EQ(x.brutto, c.brutto);
    EXPECT_DOUBLE_EQ(x.netto, c.netto);
    EXPECT_DOUBLE_EQ(x.ek_prs, c.ek);
    EXPECT_DOUBLE_EQ(x.rs_prs, c.rs);
    EXPECT_DOUBLE_EQ(x.vk_prs, c.vk);
    EXPECT_DOUBLE_EQ(x.tax_3, c.tax3);
    EXPECT_DOUBLE_EQ(x.zuschlag_5, c.z5);
  }
  // One-way: the service charge is 5.
  Record ow = r;
  ow[3] = "MR";
  ow[30] = ow[31] = "";
  EXPECT_DOUBLE_EQ(convert_record(ow, 4, {.service_charge = true}).zuschlag_5, 5.0);
  EXPECT_EQ(convert_record(ow, 4, {}).flg_art, "OW");
}

TEST(AmsReader, ExtraChargeKinds) {
  Record r;
  r[34] = "0";
  r[37] = "15";
  EXPECT_EQ(convert_record(r, 9, {}).kind, 'E');  // fare and taxes all 0
  EXPECT_EQ(convert_record(r, 1, {}).kind, 'C');  // only sources 2 and 9 know extra charges
  r[0] = "X";
  EXPECT_EQ(convert_record(r, 2, {}).kind, 'E');  // source 2: any field 1
  r[35] = "5";
  r[0] = "";
  EXPECT_EQ(convert_record(r, 9, {}).kind, 'C');
}

TEST(AmsReader, OpensOnlyRegularFiles) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ams_reader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "261214.PGS";
  std::ofstream(file, std::ios::binary) << rec({{2, "A"}}) << rec({{2, "B"}});
  EXPECT_EQ(GETRESLIST(file).records.size(), 2u);
  EXPECT_EQ(GETRESLIST(dir / "261215.PGS").fault, Fault::NotFound);
  std::filesystem::create_symlink(file, dir / "261216.PGS");
  EXPECT_EQ(GETRESLIST(dir / "261216.PGS").fault, Fault::NotRegular);
  ASSERT_EQ(::mkfifo((dir / "261217.PGS").c_str(), 0600), 0);
  EXPECT_EQ(GETRESLIST(dir / "261217.PGS").fault, Fault::NotRegular);
  EXPECT_EQ(GETRESLIST(file, {.max_file = 10}).fault, Fault::TooLarge);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pelora::bookings::ams

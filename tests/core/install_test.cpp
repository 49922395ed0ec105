/*
 * Runs installation from start to finish and checks what it leaves on disk. Scripted keystrokes
 * drive the set-up screen, `PELORA` and the first login on an empty root. The data directory is
 * then read back through python3's dbfread and compared, file by file, with the catalogue's field
 * definitions, record counts and index files. The other tests check that the first user's record
 * holds only hashed codes and that a second run only recreates what is missing. They also check
 * that set-up faults can be corrected in place, that Esc leaves nothing behind, and that every
 * shipped printer code evaluates.
 */
#include "core/install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "app/assembly.h"
#include "core/catalogue.h"
#include "core/codes.h"
#include "core/printers.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;
using testing::CoreStation;

// The set-up screen filled in by a user, ending on the confirmation.
constexpr std::string_view kSetupKeys =
    "Reisebuero Sonne GmbH{Enter}{Enter}Hauptstr. 1{Enter}40210{Enter}Duesseldorf{Enter}"
    "0211 123456{Enter}{Enter}{Enter}info@sonne.de{Enter}V1{Enter}anna{Enter}"
    "geheim1{Enter}geheim1{Enter}chef2024{Enter}chef2024{Enter}";

// The Debian python with its dbfread module.
std::string python() { return sys::file_exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Every table of `dir` as python3-dbfread reads it: file name -> field
// list "NAME,T,len,dec;..." and record count.
struct ReadBack {
  // Holds the field list in the same "NAME,T,len,dec;..." layout that `expected_fields` builds, so
  // the two compare as plain strings.
  std::string fields;
  int records = 0;
};
// Sets `available` from whether python3 can import dbfread; when it cannot, the map comes back
// empty and the caller skips rather than failing.
std::map<std::string, ReadBack> read_with_dbfread(const fs::path& dir, bool& available) {
  available = std::system((python() + " -c 'import dbfread' 2>/dev/null").c_str()) == 0;
  std::map<std::string, ReadBack> out;
  if (!available) return out;
  // The script goes into the data directory itself, but the reader lists only names ending in
  // ".DBF", so "read.py" never shows up among the tables.
  const fs::path script = dir / "read.py";
  std::ofstream(script) << "import os, sys\n"
                           "from dbfread import DBF\n"
                           "d = sys.argv[1]\n"
                           "for n in sorted(os.listdir(d)):\n"
                           "    if n.upper().endswith('.DBF'):\n"
                           "        t = DBF(os.path.join(d, n), load=False, encoding='cp850')\n"
                           "        f = ';'.join('%s,%s,%d,%d' % (x.name, x.type, x.length, x.decimal_count) for x in t.fields)\n"
                           "        print('%s|%s|%d' % (n, f, len(list(t))))\n";
  // If the script cannot run, the map stays empty and each expected table is then reported as
  // missing.
  const std::string cmd = python() + " " + script.string() + " " + dir.string();
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::string all;
  char buf[4096];
  // Reads the whole pipe in 4096-byte chunks until `fread` returns 0 at its end.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
  pclose(p);
  fs::remove(script);
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) {
    // Splits on the first and last '|', because the field list in the middle uses only ',' and
    // ';'. For example, "PLR.DBF|A,C,5,0|1" gives the key "PLR.DBF", the fields "A,C,5,0" and 1
    // record.
    const auto a = line.find('|'), b = line.rfind('|');
    out[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), std::stoi(line.substr(b + 1))};
  }
  return out;
}

// Joins name, type letter, width and decimals of each field in catalogue order, the order dbfread
// reports them, so any reordering in the file shows up as a mismatch.
std::string expected_fields(const TableDef& t) {
  std::string s;
  for (const FieldDef& f : t.fields) {
    if (!s.empty()) s += ';';
    s += std::string(f.name) + "," + f.type + "," + std::to_string(f.width) + "," + std::to_string(f.decimals);
  }
  return s;
}

// The catalogue tables a new installation of `year` must hold, by file name.
std::map<std::string, const TableDef*> expected_tables(int year) {
  // Yearly file names come from `table_file_name` with the year, so "PL_" becomes "PL_2026.DBF"
  // for 2026.
  std::map<std::string, const TableDef*> out;
  NameArgs args;
  args.year = year;
  for (const TableDef& t : all_tables()) {
    // Only tables of the data directory are expected here.
    if (t.dir != Directory::Data) continue;
    const bool shipped = t.kind == TableKind::Fixed || t.kind == TableKind::Scratch ||
                         t.kind == TableKind::Template || t.kind == TableKind::Yearly;
    // Of the cash-book kind, only these four names are created with a new installation; any other
    // cash book is not expected.
    const bool year_book = t.kind == TableKind::CashBook &&
                           (t.name == "BAR_" || t.name == "S_U_" || t.name == "BANK" || t.name == "FPOS");
    if (shipped || year_book) out[*table_file_name(t, args)] = &t;
  }
  return out;
}

// The script has to end exactly where the program stops: the set-up answers, the confirmation, one
// login, then Esc at the next login prompt.
TEST(Installation, FreshRootThroughTheSetupScreenToALogin) {
  std::string script(kSetupKeys);
  script += "{Enter}x";           // confirm, then the "done" message
  script += "geheim1{Enter}";     // log in
  script += "{Esc}x";             // end at the login prompt, backup reminder
  CoreStation cs(script);
  ASSERT_TRUE(needs_installation(cs.st));
  int logins = 0;
  std::string user, variant;
  // The hook stands in for the main menu and records who logged in. The first user must be
  // supervisor and hold every one of the 20 rights.
  cs.st.hooks.main_menu = [&](Station& st) {
    ++logins;
    user = st.g.P_BENUTZER;
    variant = st.g.P_VERSION;
    EXPECT_TRUE(st.g.P_SV);
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(st.g.B(n)) << n;
  };
  // `PELORA` returns 0 and every scripted key is read, so the screens asked exactly the questions
  // the script answers.
  EXPECT_EQ(PELORA(cs.st), 0);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_EQ(logins, 1);
  // The name typed as "anna" is stored upper-cased and padded, hence the trim.
  EXPECT_EQ(text::rtrim(user), "ANNA");
  EXPECT_EQ(variant, "V1");
  EXPECT_FALSE(needs_installation(cs.st));

  const fs::path root = cs.st.paths.root();
  // Each directory of `sys::kAllDirs` must exist under the root.
  for (sys::Dir d : sys::kAllDirs) EXPECT_TRUE(sys::directory_exists(root / std::string(sys::dir_name(d)))) << sys::dir_name(d);

  bool available = false;
  const auto tables = read_with_dbfread(cs.st.data_dir(), available);
  // The skip comes after the login and directory checks, so those still run where dbfread is
  // missing.
  if (!available) GTEST_SKIP() << "python3-dbfread is not installed";
  for (const auto& [file, def] : expected_tables(2026)) {
    auto it = tables.find(file);
    ASSERT_NE(it, tables.end()) << file << " missing";
    EXPECT_EQ(it->second.fields, expected_fields(*def)) << file;
  }
  // One user record, one record per shipped printer, one PLR record, and an empty passenger list
  // for the year.
  EXPECT_EQ(tables.at("EINSTELL.DBF").records, 1);
  EXPECT_EQ(tables.at("DRUCKER.DBF").records, static_cast<int>(shipped_printers().size()));
  EXPECT_EQ(tables.at("PLR.DBF").records, 1);
  EXPECT_EQ(tables.at("AGT.DBF").records, 1);  // the own agency, seeded at the first start
  EXPECT_EQ(tables.at("PL_2026.DBF").records, 0);
  // dbfread does not read indexes, so they are checked by file name only.
  for (std::string_view ntx : {"PL_B2026.NTX", "PL_O2026.NTX", "ST_V2026.NTX", "RECH2026.NTX",
                               "BAR_2026.NTX", "AGT.NTX", "AGENTUR.NTX", "KNDC.NTX", "BH_CODES.NTX"})
    EXPECT_TRUE(sys::file_exists(cs.st.data_dir() / std::string(ntx))) << ntx;
}

TEST(Installation, TheFirstUserHoldsHashesAndNoClearCode) {
  CoreStation cs;
  testing::install_sample(cs.st);
  ASSERT_TRUE(cs.st.use(1, "EINSTELL", db::OpenMode::Shared));
  db::WorkArea& u = cs.st.areas.area(1);
  u.go_top();
  EXPECT_EQ(text::rtrim(u.text("BENUTZER")), "ANNA");
  // The clear code fields stay blank and only the hash fields hold the codes.
  EXPECT_EQ(text::rtrim(u.text("BC")), "");
  EXPECT_EQ(text::rtrim(u.text("SVC")), "");
  EXPECT_TRUE(verify_hash(u.text("BC_HASH"), code_bytes("geheim1")));
  EXPECT_TRUE(verify_hash(u.text("SVC_HASH"), code_bytes("chef2024")));
  // Checking the user hash against the supervisor code fails, so the two hashes are not
  // interchangeable.
  EXPECT_FALSE(verify_hash(u.text("BC_HASH"), code_bytes("chef2024")));
  EXPECT_TRUE(u.logical("SV"));
  EXPECT_EQ(u.text("JAHR"), "2026");
  EXPECT_EQ(u.num("PRT"), 1);
  EXPECT_EQ(u.text("AGT_NR"), "001");
}

TEST(Installation, RunningAgainCreatesNothingAndTouchesNoTable) {
  CoreStation cs;
  testing::install_sample(cs.st);
  const fs::path data = cs.st.data_dir();
  // A table in use since the first run, and one index lost since.
  {
    ASSERT_TRUE(cs.st.use(1, "VER", db::OpenMode::Shared));
    db::WorkArea& v = cs.st.areas.area(1);
    ASSERT_TRUE(v.append_blank());
    v.set_text("VER_CODE", "007");
    v.unlock();
    cs.st.areas.close_all();
  }
  // Size and write time taken before the second run show afterwards that the table, now holding a
  // record, was not rewritten.
  const auto ver_size = fs::file_size(data / "VER.DBF");
  const auto ver_time = fs::last_write_time(data / "VER.DBF");
  fs::remove(data / "VERANST.NTX");
  const InstallResult again = install_tables(cs.st, 2026, testing::sample_answers());
  ASSERT_TRUE(again.ok()) << again.error;
  // `created` lists only the index that was removed, and nothing that still existed.
  EXPECT_EQ(again.created, std::vector<std::string>{"VERANST.NTX"});
  EXPECT_EQ(fs::file_size(data / "VER.DBF"), ver_size);
  EXPECT_EQ(fs::last_write_time(data / "VER.DBF"), ver_time);
  std::string error;
  // A user already exists, so adding the first user again is refused.
  EXPECT_FALSE(install_first_user(cs.st, 2026, testing::sample_answers(), error));
  // A new year's tables are added beside the old ones.
  const InstallResult next = install_tables(cs.st, 2027, testing::sample_answers());
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE(sys::file_exists(data / "PL_2027.DBF"));
  EXPECT_TRUE(sys::file_exists(data / "PL_2026.DBF"));
}

TEST(Installation, SetupFaultsAreShownAndCanBeCorrected) {
  // The repetition of the user code differs.
  const std::string keys(kSetupKeys);
  // The user code pair occurs once in the keys; the supervisor pair uses another code. The altered
  // script therefore ends right after "geheim2{Enter}", and `ScriptExhausted` marks where the
  // message waits.
  const std::string both = "geheim1{Enter}geheim1{Enter}";
  const std::size_t at = keys.find(both);
  const std::string wrong = keys.substr(0, at) + "geheim1{Enter}geheim2{Enter}";

  CoreStation look(wrong);  // stops at the message
  EXPECT_THROW(setup_screen(look.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(look.hs, "Benutzer-Code und Wiederholung sind verschieden !");

  // After the message the cursor is still on the repetition: the user types
  // it again and goes on; everything else was kept.
  CoreStation fix(wrong + "x{Home}{Ctrl+Y}geheim1{Enter}" + keys.substr(at + both.size()) + "{Enter}");
  const std::optional<SetupAnswers> answers = setup_screen(fix.st);
  ASSERT_TRUE(answers);
  EXPECT_EQ(fix.hs.backend.keys_left(), 0u);
  EXPECT_EQ(answers->user_code, "geheim1");
  EXPECT_EQ(answers->supervisor_code, "chef2024");
  // The user name "anna" comes back upper-cased, and the other answers come back as typed.
  EXPECT_EQ(answers->user_name, "ANNA");
  EXPECT_EQ(answers->variant, "V1");
  EXPECT_EQ(answers->postcode, "40210");
  EXPECT_EQ(answers->company, "Reisebuero Sonne GmbH");
}

// Esc after typing one field: `PELORA` still returns 0, installation is still needed, and no data
// directory is made.
TEST(Installation, EscOnTheSetupScreenCreatesNothing) {
  CoreStation cs("Firma{Esc}");
  EXPECT_EQ(PELORA(cs.st), 0);
  EXPECT_TRUE(needs_installation(cs.st));
  EXPECT_FALSE(sys::directory_exists(cs.st.data_dir()));
}

TEST(Installation, ShippedPrinterCodesEvaluate) {
  const auto printers = shipped_printers();
  ASSERT_GE(printers.size(), 3u);
  // The first shipped printer's bold code evaluates to an empty string, and the second printer's
  // to the escape byte followed by "E".
  EXPECT_EQ(*printer_code(printers[0].fett_ein), "");
  EXPECT_EQ(*printer_code(printers[1].fett_ein), "\x1b" "E");
  // The expected value is built with an explicit length of 3, giving a three-byte string.
  EXPECT_EQ(*printer_code(printers[1].breit_ein), std::string("\x1bW\x01", 3));
  // Every code field of every shipped printer must evaluate to some value, even if empty.
  for (const PrinterType& p : printers)
    for (std::string_view code : {p.init, p.fett_ein, p.fett_aus, p.breit_ein, p.breit_aus, p.schmal_ein,
                                  p.schmal_aus, p.nlq_ein, p.nlq_aus, p.kursiv_ein, p.kursiv_aus, p.z_satz})
      EXPECT_TRUE(printer_code(code).has_value()) << p.name << ": " << code;
  // A printer code computes a string and reaches nothing else.
  EXPECT_FALSE(printer_code("P_BENUTZER").has_value());
  // An unbalanced expression gives no value, just as a reference to a program variable does.
  EXPECT_FALSE(printer_code("chr(27").has_value());
}

}  // namespace
}  // namespace pelora::core

#include "core/first_run.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/assembly.h"
#include "core/catalogue.h"
#include "core/codes.h"
#include "core/mail_secret.h"
#include "core/printers.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "office/session.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "support/files.h"

namespace pelora::core {
namespace {

using office::PELORA;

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
  std::string fields;
  int records = 0;
};
std::map<std::string, ReadBack> read_with_dbfread(const fs::path& dir, bool& available) {
  available = std::system((python() + " -c 'import dbfread' 2>/dev/null").c_str()) == 0;
  std::map<std::string, ReadBack> out;
  if (!available) return out;
  const fs::path script = dir / "read.py";
  std::ofstream(script) << "import os, sys\n"
                           "from dbfread import DBF\n"
                           "d = sys.argv[1]\n"
                           "for n in sorted(os.listdir(d)):\n"
                           "    if n.upper().endswith('.DBF'):\n"
                           "        t = DBF(os.path.join(d, n), load=False, encoding='cp850')\n"
                           "        f = ';'.join('%s,%s,%d,%d' % (x.name, x.type, x.length, x.decimal_count) for x in t.fields)\n"
                           "        print('%s|%s|%d' % (n, f, len(list(t))))\n";
  const std::string cmd = python() + " " + script.string() + " " + dir.string();
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::string all;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
  pclose(p);
  fs::remove(script);
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) {
    const auto a = line.find('|'), b = line.rfind('|');
    out[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), std::stoi(line.substr(b + 1))};
  }
  return out;
}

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
  std::map<std::string, const TableDef*> out;
  NameArgs args;
  args.year = year;
  for (const TableDef& t : all_tables()) {
    if (t.dir != Directory::Data) continue;
    const bool shipped = t.kind == TableKind::Fixed || t.kind == TableKind::Scratch ||
                         t.kind == TableKind::Template || t.kind == TableKind::Yearly;
    const bool year_book = t.kind == TableKind::CashBook &&
                           (t.name == "BAR_" || t.name == "S_U_" || t.name == "BANK" || t.name == "FPOS");
    if (shipped || year_book) out[*table_file_name(t, args)] = &t;
  }
  return out;
}

TEST(Installation, FreshRootThroughTheSetupScreenToALogin) {
  std::string script(kSetupKeys);
  script += "{Enter}x";           // confirm, then the "done" message
  script += "geheim1{Enter}";     // log in
  script += "{Esc}x";             // end at the login prompt, backup reminder
  CoreStation cs(script);
  ASSERT_TRUE(needs_installation(cs.st));
  int logins = 0;
  std::string user, variant;
  cs.st.hooks.main_menu = [&](Station& st) {
    ++logins;
    user = st.g.P_BENUTZER;
    variant = st.g.P_VERSION;
    EXPECT_TRUE(st.g.P_SV);
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(st.g.B(n)) << n;
  };
  EXPECT_EQ(PELORA(cs.st), 0);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(text::rtrim(user), "ANNA");
  EXPECT_EQ(variant, "V1");
  EXPECT_FALSE(needs_installation(cs.st));

  const fs::path root = cs.st.paths.root();
  for (sys::Dir d : sys::kAllDirs) EXPECT_TRUE(sys::directory_exists(root / std::string(sys::dir_name(d)))) << sys::dir_name(d);

  bool available = false;
  const auto tables = read_with_dbfread(cs.st.data_dir(), available);
  if (!available) GTEST_SKIP() << "python3-dbfread is not installed";
  for (const auto& [file, def] : expected_tables(2026)) {
    auto it = tables.find(file);
    ASSERT_NE(it, tables.end()) << file << " missing";
    EXPECT_EQ(it->second.fields, expected_fields(*def)) << file;
  }
  EXPECT_EQ(tables.at("EINSTELL.DBF").records, 1);
  EXPECT_EQ(tables.at("DRUCKER.DBF").records, static_cast<int>(shipped_printers().size()));
  EXPECT_EQ(tables.at("PLR.DBF").records, 1);
  EXPECT_EQ(tables.at("AGT.DBF").records, 1);  // the own agency, seeded at the first start
  EXPECT_EQ(tables.at("PL_2026.DBF").records, 0);
  for (std::string_view ntx : {"PL_B2026.NTX", "PL_O2026.NTX", "ST_V2026.NTX", "RECH2026.NTX",
                               "BAR_2026.NTX", "AGT.NTX", "AGENTUR.NTX", "KNDC.NTX", "BH_CODES.NTX"})
    EXPECT_TRUE(sys::file_exists(cs.st.data_dir() / std::string(ntx))) << ntx;
}

TEST(Installation, TheFirstUserHoldsHashesAndNoClearCode) {
  CoreStation cs;
  testing::install_fresh(cs.st);
  ASSERT_TRUE(cs.st.use(1, "EINSTELL", db::OpenMode::Shared));
  db::WorkArea& u = cs.st.areas.area(1);
  u.go_top();
  EXPECT_EQ(text::rtrim(u.text("BENUTZER")), "ANNA");
  EXPECT_EQ(text::rtrim(u.text("BC")), "");
  EXPECT_EQ(text::rtrim(u.text("SVC")), "");
  EXPECT_TRUE(verify_hash(u.text("BC_HASH"), code_bytes("geheim1")));
  EXPECT_TRUE(verify_hash(u.text("SVC_HASH"), code_bytes("chef2024")));
  EXPECT_FALSE(verify_hash(u.text("BC_HASH"), code_bytes("chef2024")));
  EXPECT_TRUE(u.logical("SV"));
  EXPECT_EQ(u.text("JAHR"), "2026");
  EXPECT_EQ(u.num("PRT"), 1);
  EXPECT_EQ(u.text("AGT_NR"), "001");
}

// The test fixtures copy one installation per test program: the copy holds
// every file a fresh installation writes, with the same bytes (the user
// table's code hashes are salted anew each time, so only its size).
TEST(Installation, TheFixturesCopyHoldsWhatAFreshInstallationWrites) {
  CoreStation fresh, copied;
  testing::install_fresh(fresh.st);
  testing::install_sample(copied.st);
  auto files = [](const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string rel = fs::relative(e.path(), root).string();
      if (e.is_directory()) out[rel + "/"] = "";
      else if (e.path().filename() == "EINSTELL.DBF") out[rel] = std::to_string(e.file_size());
      else out[rel] = pelora::testing::file_bytes(e.path());
    }
    return out;
  };
  const auto want = files(fresh.st.paths.root());
  const auto got = files(copied.st.paths.root());
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, bytes] : want) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_TRUE(got.at(name) == bytes) << name;
  }
}

TEST(Installation, RunningAgainCreatesNothingAndTouchesNoTable) {
  CoreStation cs;
  testing::install_fresh(cs.st);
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
  const auto ver_size = fs::file_size(data / "VER.DBF");
  const auto ver_time = fs::last_write_time(data / "VER.DBF");
  fs::remove(data / "VERANST.NTX");
  const InstallResult again = install_tables(cs.st, 2026, testing::sample_answers());
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(again.created, std::vector<std::string>{"VERANST.NTX"});
  EXPECT_EQ(fs::file_size(data / "VER.DBF"), ver_size);
  EXPECT_EQ(fs::last_write_time(data / "VER.DBF"), ver_time);
  std::string error;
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
  const std::string both = "geheim1{Enter}geheim1{Enter}";
  const std::size_t at = keys.find(both);
  const std::string wrong = keys.substr(0, at) + "geheim1{Enter}geheim2{Enter}";

  CoreStation look(wrong);  // stops at the message
  EXPECT_THROW(setup_screen(look.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(look.hs, "Benutzer-Code und Wiederholung sind verschieden !");

  // After the message the cursor is still on the repetition, which starts
  // empty: the user types it again and goes on; everything else was kept.
  CoreStation fix(wrong + "xgeheim1{Enter}" + keys.substr(at + both.size()) + "{Enter}");
  const std::optional<SetupAnswers> answers = setup_screen(fix.st);
  ASSERT_TRUE(answers);
  EXPECT_EQ(fix.hs.backend.keys_left(), 0u);
  EXPECT_EQ(answers->user_code, "geheim1");
  EXPECT_EQ(answers->supervisor_code, "chef2024");
  EXPECT_EQ(answers->user_name, "ANNA");
  EXPECT_EQ(answers->variant, "V1");
  EXPECT_EQ(answers->postcode, "40210");
  EXPECT_EQ(answers->company, "Reisebuero Sonne GmbH");
}

// The set-up keys with another company and first user.
std::string other_setup_keys() {
  std::string keys(kSetupKeys);
  auto swap = [&](std::string_view from, std::string_view to) { keys.replace(keys.find(from), from.size(), to); };
  swap("Reisebuero Sonne GmbH", "Mond Reisen KG");
  swap("anna{Enter}geheim1{Enter}geheim1", "bert{Enter}bert1234{Enter}bert1234");
  return keys;
}

// The company name and the users' names of an installed root.
std::pair<std::string, std::vector<std::string>> installed_office(const fs::path& root) {
  testing::OtherStation o(root / "PLRDAT");
  std::pair<std::string, std::vector<std::string>> out;
  if (!o.areas.use(1, "PLR", db::OpenMode::Shared)) return out;
  o.areas.area(1).go_top();
  out.first = std::string(text::rtrim(o.areas.area(1).text("T02")));
  if (!o.areas.use(2, "EINSTELL", db::OpenMode::Shared)) return out;
  db::WorkArea& u = o.areas.area(2);
  for (u.go_top(); !u.eof(); u.skip(1)) out.second.emplace_back(text::rtrim(u.text("BENUTZER")));
  return out;
}

TEST(Installation, ASetupFinishedElsewhereMeanwhileStoresNothingAndGoesToTheLogin) {
  // BERT fills in the set-up form; before he confirms, ANNA's station
  // completes the installation (F12 here stands for that moment; F11 takes
  // a look at the screen).
  CoreStation anna;
  std::string script = other_setup_keys() + "{F12}{Enter}";  // confirms
  script += "{F11}x";              // the message that nothing was stored
  script += "geheim1{Enter}";      // logs in with the code chosen there
  script += "{Esc}x";              // and ends
  CoreStation bert(anna, script);
  std::optional<pelora::testing::ScreenText> message;
  bert.hs.console.bind_hot_key(console::key::kF12, [&] { testing::install_fresh(anna.st); });
  bert.hs.console.bind_hot_key(console::key::kF11, [&] { message = bert.hs.screen(); });
  std::string logged_in;
  bert.st.hooks.main_menu = [&](Station& st) { logged_in = text::rtrim(st.g.P_BENUTZER); };
  EXPECT_EQ(PELORA(bert.st), 0);
  EXPECT_EQ(bert.hs.backend.keys_left(), 0u);
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->contains("Einrichtung wurde an einer anderen Station abgeschlossen !")) << message->dump();
  EXPECT_TRUE(message->contains("nicht gespeichert")) << message->dump();
  EXPECT_FALSE(message->contains("Einrichtung abgeschlossen")) << message->dump();
  EXPECT_EQ(logged_in, "ANNA");
  const auto [company, users] = installed_office(anna.st.paths.root());
  EXPECT_EQ(company, "Reisebuero Sonne GmbH");
  EXPECT_EQ(users, std::vector<std::string>{"ANNA"});
}

TEST(Installation, TwoStationsConfirmingAtOnceInstallOneOfficeWhole) {
  pelora::testing::TempDir office;
  const fs::path root = office.path() / "PELORA";
  // Both processes wait at a pipe and confirm at the same moment.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (const std::string& keys : {std::string(kSetupKeys), other_setup_keys()}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      int code = 3;
      {
        pelora::testing::HeadlessStation hs(keys + "{Enter}");
        Station st(hs.console, hs.clock, root, testing::test_options());
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gate[0], &c, 1);
        try {
          first_run_installation(st);
        } catch (const console::ScriptExhausted&) {
          // The last message waits for a key: which one is it?
          const pelora::testing::ScreenText s = hs.screen();
          code = s.contains("Einrichtung abgeschlossen") ? 0 : s.contains("anderen Station") ? 1 : 2;
        }
      }
      _exit(code);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> outcomes;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcomes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<int>{0, 1}));  // one installed, one was told
  // Company and first user come from the same station.
  const auto [company, users] = installed_office(root);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(company, users[0] == "ANNA" ? "Reisebuero Sonne GmbH" : "Mond Reisen KG");
}

TEST(Installation, WhatTheSetupAcceptsReachesTheOwnAgencyWhole) {
  // A company name longer than the agency's, and addresses of 40 and 36
  // characters.
  const std::string company(30, 'F'), internet = "www." + std::string(32, 'w') + ".de",
                    email = std::string(26, 'e') + "@sonne.de";
  std::string keys(kSetupKeys);
  keys.replace(keys.find("Reisebuero Sonne GmbH"), 21, company);
  keys.replace(keys.find("0211 123456{Enter}{Enter}{Enter}"), 32, "0211 123456{Enter}{Enter}" + internet + "{Enter}");
  keys.replace(keys.find("info@sonne.de"), 13, email);
  CoreStation cs(keys + "{Enter}");
  const std::optional<SetupAnswers> answers = setup_screen(cs.st);
  ASSERT_TRUE(answers);
  EXPECT_EQ(answers->company, company.substr(0, 24));  // the form takes no more
  EXPECT_EQ(answers->internet, internet);
  EXPECT_EQ(answers->email, email);
  testing::install_fresh(cs.st, 2026, *answers);
  AGT_NRX(cs.st);
  ASSERT_TRUE(cs.st.use(1, "AGT", db::OpenMode::Shared));
  db::WorkArea& a = cs.st.areas.area(1);
  a.go_top();
  EXPECT_EQ(text::rtrim(a.text("AGENTUR")), answers->company);
  EXPECT_EQ(text::rtrim(a.text("INTERNET")), internet);
  EXPECT_EQ(text::rtrim(a.text("EMAIL")), email);
  EXPECT_EQ(text::rtrim(a.text("TELEFON")), "0211 123456");
}

// ---- A shared office: one group, several accounts ------------------------------------

bool group_shared_dir(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 && (info.st_mode & S_ISGID) && (info.st_mode & S_IRWXG) == S_IRWXG;
}
mode_t mode_of(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Restores the process's umask when the test ends.
struct UmaskScope {
  explicit UmaskScope(mode_t m) : old(::umask(m)) {}
  ~UmaskScope() { ::umask(old); }
  mode_t old;
};

TEST(Installation, TheSetupMakesTheRootForTheGroupOfTheOffice) {
  const UmaskScope clerk(022);  // what a clerk's login usually sets
  CoreStation cs(std::string(kSetupKeys) + "{Enter}x{Esc}x");
  ASSERT_EQ(PELORA(cs.st), 0);
  const fs::path root = cs.st.paths.root();
  EXPECT_TRUE(group_shared_dir(root));
  for (sys::Dir d : sys::kAllDirs) EXPECT_TRUE(group_shared_dir(cs.st.paths.dir(d))) << sys::dir_name(d);
  // Tables and indexes, from the set-up and from the start after it.
  for (std::string_view file : {"EINSTELL.DBF", "PL_2026.DBF", "PL_B2026.NTX", "AGT.DBF", "AGT.NTX"})
    EXPECT_EQ(mode_of(cs.st.data_dir() / std::string(file)) & 0060, 0060u) << file;
  // The mail key: the group reads it, others nothing.
  ASSERT_TRUE(seal_mail_password(root, "geheim").ok());
  EXPECT_EQ(mode_of(root / "PELORA.KEY"), 0640u);
}

TEST(Installation, TwoAccountsOfOneGroupWorkOnOneOffice) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as several accounts";
  constexpr gid_t kOffice = 61000;
  constexpr uid_t kAnna = 61001, kBert = 61002;
  pelora::testing::TempDir base;
  ::chmod(base.path().c_str(), 0755);
  // What the administrator does: the root folder belongs to the office group.
  const fs::path root = base.path() / "buero";
  ASSERT_TRUE(fs::create_directory(root));
  ASSERT_EQ(::chown(root.c_str(), 0, kOffice), 0);
  ASSERT_EQ(::chmod(root.c_str(), 02770), 0);

  // Runs `fn` in a process of account `uid` (own group, member of the
  // office group, umask 022); its result is the exit code.
  const auto as_clerk = [&](uid_t uid, const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const gid_t groups[] = {kOffice};
      if (::setgroups(1, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) _exit(90);
      ::umask(022);
      _exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // A station of the office with a key script; `menu` runs as its main menu.
  const auto station_run = [&](std::string_view keys, const std::function<int(Station&)>& menu) {
    pelora::testing::HeadlessStation hs(keys);
    Station st(hs.console, hs.clock, root, testing::test_options());
    int result = 0;
    st.hooks.main_menu = [&](Station& s) { result = menu ? menu(s) : 0; };
    try {
      if (PELORA(st) != 0) return 10;
    } catch (const console::ScriptExhausted&) {
      return 11;
    }
    return result;
  };
  // Appends one record to a table with its indexes; 0 on success.
  const auto append = [](Station& st, std::string_view table, std::vector<std::string> indexes,
                         std::string_view field, std::string_view value) {
    if (!st.use(1, table, db::OpenMode::Shared)) return 20;
    if (!indexes.empty() && !st.areas.set_index(1, indexes)) return 21;
    db::WorkArea& a = st.areas.area(1);
    if (!a.append_blank()) return 22;
    a.set_text(field, value);
    a.unlock();
    st.areas.close_all();
    return 0;
  };

  // ANNA installs the office.
  EXPECT_EQ(as_clerk(kAnna, [&] { return station_run(std::string(kSetupKeys) + "{Enter}x{Esc}x", {}); }), 0);
  // BERT starts on it (the start rebuilds the agency indexes: now his
  // files), writes to tables ANNA made and reads the mail key.
  EXPECT_EQ(as_clerk(kBert,
                     [&] {
                       return station_run("geheim1{Enter}{Esc}x", [&](Station& st) {
                         if (int r = append(st, "AGT", {"AGT", "AGENTUR"}, "AGT_CODE", "002")) return r;
                         if (int r = append(st, "EINSTELL", {}, "BENUTZER", "BERT")) return r;
                         return seal_mail_password(st.paths.root(), "geheim").ok() ? 0 : 23;
                       });
                     }),
            0);
  // ANNA writes through the indexes BERT made.
  EXPECT_EQ(as_clerk(kAnna,
                     [&] {
                       return station_run("geheim1{Enter}{Esc}x", [&](Station& st) {
                         return append(st, "AGT", {"AGT", "AGENTUR"}, "AGT_CODE", "003");
                       });
                     }),
            0);
  // A table of ANNA's without the group's write right (made before the
  // office was shared): BERT's station says which file and why.
  ASSERT_EQ(::chmod((root / "PLRDAT" / "VER.DBF").c_str(), 0644), 0);
  EXPECT_EQ(as_clerk(kBert,
                     [&] {
                       pelora::testing::HeadlessStation hs;
                       Station st(hs.console, hs.clock, root, testing::test_options());
                       try {
                         st.use(1, "VER", db::OpenMode::Shared);
                       } catch (const console::ScriptExhausted&) {
                         const pelora::testing::ScreenText s = hs.screen();
                         return s.contains("Keine Schreibberechtigung fuer PLRDAT/VER.DBF (61001:") &&
                                        s.contains("rw-r--r--")
                                    ? 0
                                    : 31;
                       }
                       return 30;
                     }),
            0);
  const auto [company, users] = installed_office(root);
  EXPECT_EQ(company, "Reisebuero Sonne GmbH");
}

TEST(Installation, EscOnTheSetupScreenCreatesNothing) {
  CoreStation cs("Firma{Esc}");
  EXPECT_EQ(PELORA(cs.st), 0);
  EXPECT_TRUE(needs_installation(cs.st));
  EXPECT_FALSE(sys::directory_exists(cs.st.data_dir()));
}

TEST(Installation, ShippedPrinterCodesEvaluate) {
  const auto printers = shipped_printers();
  ASSERT_GE(printers.size(), 3u);
  EXPECT_EQ(*printer_code(printers[0].fett_ein), "");
  EXPECT_EQ(*printer_code(printers[1].fett_ein), "\x1b" "E");
  EXPECT_EQ(*printer_code(printers[1].breit_ein), std::string("\x1bW\x01", 3));
  for (const PrinterType& p : printers)
    for (std::string_view code : {p.init, p.fett_ein, p.fett_aus, p.breit_ein, p.breit_aus, p.schmal_ein,
                                  p.schmal_aus, p.nlq_ein, p.nlq_aus, p.kursiv_ein, p.kursiv_aus, p.z_satz})
      EXPECT_TRUE(printer_code(code).has_value()) << p.name << ": " << code;
  // A printer code computes a string and reaches nothing else.
  EXPECT_FALSE(printer_code("P_BENUTZER").has_value());
  EXPECT_FALSE(printer_code("chr(27").has_value());
}

}  // namespace
}  // namespace pelora::core

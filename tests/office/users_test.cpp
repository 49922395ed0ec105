#include "office/users_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/codes.h"
#include "core/permissions.h"
#include "core/program_log.h"
#include "core/startup.h"
#include "../core/core_fixture.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/refused_writes.h"

namespace pelora::core {
namespace {

using namespace office;
namespace users_text = office::users_text;

namespace fs = std::filesystem;
using console::ScriptExhausted;
using testing::CoreStation;
using testing::OtherStation;

// One user record as the table holds it.
struct UserRow {
  std::string name, bc_hash, svc_hash, jahr;
  bool deleted = false, sv = false;
  std::vector<bool> flags;  // B1..B20
  bool code_is(std::string_view code) const { return verify_hash(bc_hash, code_bytes(code)); }
};

// The menu keys of the five items.
constexpr std::string_view kNeu = "{Enter}", kAendern = "{Down}{Enter}", kLoeschen = "{Down*2}{Enter}",
                           kBerechtigung = "{Down*3}{Enter}", kSupervisor = "{Down*4}{Enter}";

// An office with three users:
//   1 ANNA "geheim1": supervisor, every flag (the installed first user)
//   2 BERT "bert1":   B1-B10 and B19 (may create users), no B20, no SV
//   3 CARL "carl1":   no flags at all
// The supervisor code is "chef2024".
class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    office_ = std::make_unique<CoreStation>();
    testing::install_sample(office_->st);
    edit_users([](db::WorkArea& u) {
      u.go_top();
      const std::string svc(u.text("SVC_HASH"));
      auto add = [&](std::string_view name, std::string_view code, auto flag) {
        ASSERT_TRUE(u.append_blank());
        u.set_text("BENUTZER", name);
        u.set_text("BC_HASH", *hash_code(code_bytes(code), kCheapestHashCost));
        u.set_text("SVC_HASH", svc);
        u.set_text("JAHR", "2026");
        u.set_num("FARBEN", 3);
        for (int n = 1; n <= 20; ++n) u.set_logical("B" + std::to_string(n), flag(n));
      };
      add("BERT", "bert1", [](int n) { return n <= 10 || n == 19; });
      add("CARL", "carl1", [](int) { return false; });
    });
  }

  fs::path data() const { return office_->st.paths.root() / "PLRDAT"; }

  void edit_users(const std::function<void(db::WorkArea&)>& fn) { testing::edit_users(data(), fn); }

  std::vector<UserRow> users() {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "EINSTELL", db::OpenMode::Shared));
    db::WorkArea& u = o.areas.area(1);
    std::vector<UserRow> rows;
    for (u.go_top(); !u.eof(); u.skip(1)) {
      UserRow r;
      r.name = std::string(text::rtrim(u.text("BENUTZER")));
      r.bc_hash = std::string(text::alltrim(u.text("BC_HASH")));
      r.svc_hash = std::string(text::alltrim(u.text("SVC_HASH")));
      r.jahr = std::string(text::alltrim(u.text("JAHR")));
      r.deleted = u.deleted();
      r.sv = u.logical("SV");
      for (int n = 1; n <= 20; ++n) r.flags.push_back(u.logical("B" + std::to_string(n)));
      rows.push_back(r);
    }
    return rows;
  }

  // A workstation logged in as user `recno`, with `script` as its keys.
  std::unique_ptr<CoreStation> station(std::uint32_t recno, std::string_view script) {
    auto cs = std::make_unique<CoreStation>(*office_, script);
    Station& st = cs->st;
    set_startup_globals(st);
    st.areas.set_default_mode(db::OpenMode::Shared);
    EXPECT_TRUE(st.use(1, "EINSTELL", db::OpenMode::Shared));
    db::WorkArea& u = st.areas.area(1);
    u.go_to(recno);
    Globals& g = st.g;
    g.P_BC_NR = recno;
    g.P_BENUTZER = std::string(u.text("BENUTZER"));
    g.P_SV = u.logical("SV");
    g.P_SVC = std::string(text::alltrim(u.text("SVC_HASH")));
    g.P_JAHR = std::string(text::alltrim(u.text("JAHR")));
    g.P_FARBEN = u.num("FARBEN");
    g.P_PRT = u.num("PRT");
    for (int n = 1; n <= 20; ++n) g.B(n) = u.logical("B" + std::to_string(n));
    g.P_VERSION = "V1";
    st.areas.close_all();
    return cs;
  }

  // Runs BC; false when it stopped waiting for a key the script lacks (the
  // screen then shows what it waits on).
  static bool run(CoreStation& cs) {
    try {
      BC(cs.st);
      return true;
    } catch (const ScriptExhausted&) {
      cs.st.areas.close_all();
      return false;
    }
  }

  // Which record a login with `code` finds; 0: nobody.
  std::uint32_t login_finds(std::string_view code) {
    CoreStation cs(*office_, "");
    set_startup_globals(cs.st);
    EXPECT_TRUE(cs.st.use(1, "EINSTELL", db::OpenMode::Shared));
    std::vector<int> keys;
    for (char c : code) keys.push_back(static_cast<unsigned char>(c));
    const std::uint32_t recno = find_user(cs.st, keys);
    cs.st.areas.close_all();
    return recno;
  }

  std::unique_ptr<CoreStation> office_;
};

// ---- The menu and its permissions -------------------------------------------------------------

TEST_F(UsersTest, MenuBoxWithFiveItems) {
  auto cs = station(1, "");
  EXPECT_FALSE(run(*cs));
  auto s = cs->hs.screen();
  EXPECT_EQ(s.text_at(5, 19, 1), "┌");
  EXPECT_EQ(s.text_at(11, 34, 1), "┘");
  const char* items[] = {"Neu", "Aendern", "Loeschen", "Berechtigung", "Supervisorcode"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.text_at(6 + i, 20, 14), text::padr(items[i], 14)) << i;
}

TEST_F(UsersTest, EachItemOpensOnlyWithItsPermission) {
  struct Case {
    std::string_view item;
    std::uint32_t user;     // logged in
    bool opens;
    std::string_view shows;  // the dialog's text when it opens
  } cases[] = {
      {kNeu, 2, true, "BENUTZER-NAME :"},           // BERT has B19
      {kNeu, 3, false, ""},                         // CARL has not
      {kAendern, 3, true, "Alter BENUTZER-CODE :"},  // needs nothing
      {kLoeschen, 1, true, "BENUTZER-CODE :"},
      {kLoeschen, 2, false, ""},                    // no B20
      {kBerechtigung, 1, true, "SUPERVISOR-CODE :"},
      {kBerechtigung, 2, false, ""},
      {kSupervisor, 1, true, "Alter SUPERVISOR-CODE :"},
      {kSupervisor, 2, false, ""},                  // not supervisor
  };
  const auto before = users();
  for (const Case& c : cases) {
    auto cs = station(c.user, c.item);
    EXPECT_EQ(run(*cs), !c.opens) << c.item << " as " << c.user;
    if (c.opens) {
      EXPECT_SCREEN_CONTAINS(cs->hs, c.shows) << c.item;
    }
    EXPECT_EQ(users().size(), before.size());
  }
}

TEST_F(UsersTest, UserTableInUseShowsTheOpenError) {
  auto cs = station(1, "");
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Exclusive));
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
}

// ---- "Neu" ------------------------------------------------------------------------------------------

TEST_F(UsersTest, NewUserTakesTheCreatorsSettingsAndTheCompanyValues) {
  auto cs = station(2, std::string(kNeu) + "dora{Enter}dora1{Enter}");
  cs->st.g.P_TON = true;
  cs->st.g.P_JAHR = "2025";  // switched for this run only
  cs->st.g.P_PRT = 2;
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Benutzerdaten gespeichert !");
  const auto tones = cs->hs.backend.tones();
  EXPECT_NE(std::find(tones.begin(), tones.end(), console::ToneEvent{200, 5}), tones.end());

  const auto rows = users();
  ASSERT_EQ(rows.size(), 4u);
  const UserRow& d = rows[3];
  EXPECT_EQ(d.name, "DORA");
  EXPECT_TRUE(d.code_is("dora1"));
  EXPECT_EQ(d.flags, rows[1].flags);  // BERT's: no B20 for a user BERT creates
  EXPECT_FALSE(d.flags[19]);
  EXPECT_FALSE(d.sv);
  EXPECT_EQ(d.jahr, "2026");  // the company's year, not the session's
  EXPECT_EQ(d.svc_hash, rows[0].svc_hash);
  EXPECT_EQ(login_finds("dora1"), 4u);
  // The session stays BERT's.
  EXPECT_EQ(text::rtrim(cs->st.g.P_BENUTZER), "BERT");
  EXPECT_EQ(cs->st.g.P_BC_NR, 2);
}

TEST_F(UsersTest, NewUserRefusals) {
  struct Case {
    std::string_view name, keys, message;
  } cases[] = {
      {"empty name", "{Enter}", "Benutzerdaten nicht gespeichert !"},
      {"esc at the name", "do{Esc}", "Benutzerdaten nicht gespeichert !"},
      {"empty code", "dora{Enter}{Enter}", "Benutzerdaten nicht gespeichert !"},
      {"esc in the code", "dora{Enter}do{Esc}", "Benutzerdaten nicht gespeichert !"},
      {"code of another user", "dora{Enter}carl1{Enter}", "Code bereits vergeben !"},
  };
  for (const Case& c : cases) {
    auto cs = station(1, std::string(kNeu) + std::string(c.keys));
    EXPECT_FALSE(run(*cs)) << c.name;
    EXPECT_SCREEN_CONTAINS(cs->hs, c.message) << c.name;
    EXPECT_EQ(users().size(), 3u) << c.name;
  }
}

TEST_F(UsersTest, NewUserWithoutTheLockIsNotSavedAndLeavesNoEmptyRecord) {
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  auto cs = station(1, std::string(kNeu) + "dora{Enter}dora1{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Benutzerdaten nicht gespeichert !");
  EXPECT_SCREEN_LACKS(cs->hs, "Benutzerdaten gespeichert !");
  other.areas.close_all();
  EXPECT_EQ(users().size(), 3u);
}

TEST_F(UsersTest, TwoStationsCreatingTheSameCodesAtOnceStoreEachCodeOnce) {
  // Two processes, let go at the same moment, create the same users one
  // after the other; each code must end up in exactly one record. A code
  // hash that takes a while (as in real use) keeps the two close together.
  constexpr int kUsers = 6;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < 2; ++c) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      char go;
      [[maybe_unused]] const ssize_t got = ::read(gate[0], &go, 1);
      int status = 0;
      for (int i = 0; i < kUsers; ++i) {
        const std::string n = std::to_string(i);
        // While the other station holds the lock a little too long (this
        // clock does not wait between tries), nothing is saved: try again.
        for (int attempt = 0; attempt < 200; ++attempt) {
          auto cs = station(1, std::string(kNeu) + "u" + n + "{Enter}code" + n + "{Enter}");
          cs->st.options.hash_cost = HashCost{1, 4u << 20};
          if (run(*cs)) status = 1;
          const pelora::testing::ScreenText screen = cs->hs.screen();
          if (screen.contains("Benutzerdaten gespeichert") || screen.contains("Code bereits vergeben")) break;
        }
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto rows = users();
  EXPECT_EQ(rows.size(), 3u + kUsers);
  for (int i = 0; i < kUsers; ++i) {
    const std::string code = "code" + std::to_string(i);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const UserRow& r) { return r.code_is(code); }), 1)
        << code;
  }
}

TEST_F(UsersTest, PrivilegedNamesNeedTheSupervisorCode) {
  struct Case {
    std::string_view label, raw_edit_setting, name, keys_after_code;
    bool saved;
  } cases[] = {
      {"wrong code", "KORAX", "korax", "falsch{Enter}x", false},
      {"right code", "KORAX", "korax", "chef2024", true},
      {"refund name", "KORAX", "yq", "chef2024", true},
      // The setting moved the right to another name: KORAX is plain now.
      {"plain after the setting changed", "ROOT", "korax", "", true},
      {"the new name asks", "ROOT", "root", "falsch{Enter}x", false},
  };
  for (const Case& c : cases) {
    SetUp();
    auto cs = station(2, std::string(kNeu) + std::string(c.name) + "{Enter}neu1{Enter}" +
                             std::string(c.keys_after_code));
    cs->st.settings.put(kRawEditUser.def(), c.raw_edit_setting);
    EXPECT_FALSE(run(*cs)) << c.label;
    EXPECT_SCREEN_CONTAINS(cs->hs, c.saved ? "Benutzerdaten gespeichert !" : "Benutzerdaten nicht gespeichert !")
        << c.label;
    EXPECT_EQ(users().size(), c.saved ? 4u : 3u) << c.label;
  }
}

// ---- "Aendern" ----------------------------------------------------------------------------------

TEST_F(UsersTest, ChangingAnotherUsersCodeWritesOnlyTheCode) {
  // ANNA, supervisor with every flag, changes BERT's code.
  auto ask = station(1, std::string(kAendern) + "bert1{Enter}");
  EXPECT_FALSE(run(*ask));
  auto s = ask->hs.screen();
  EXPECT_EQ(s.text_at(14, 21, 26), "      BENUTZER-NAME : BERT");
  EXPECT_EQ(s.text_at(15, 21, 30), "Neuer BENUTZER-CODE : ........");

  const auto before = users();
  auto cs = station(1, std::string(kAendern) + "bert1{Enter}bert2{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Benutzerdaten gespeichert !");
  const auto after = users();
  EXPECT_TRUE(after[1].code_is("bert2"));
  EXPECT_FALSE(after[1].code_is("bert1"));
  EXPECT_EQ(after[1].flags, before[1].flags);
  EXPECT_FALSE(after[1].sv);
  EXPECT_EQ(login_finds("bert2"), 2u);
  EXPECT_EQ(text::rtrim(cs->st.g.P_BENUTZER), "ANNA");
  EXPECT_EQ(cs->st.g.P_BC_NR, 1);
}

TEST_F(UsersTest, ChangingTheOwnCodeKeepsTheSessionCodeCurrent) {
  auto cs = station(3, std::string(kAendern) + "carl1{Enter}carl2{Enter}x");
  EXPECT_TRUE(run(*cs));
  EXPECT_EQ(cs->st.g.P_BC, legacy_form(std::vector<int>{'c', 'a', 'r', 'l', '2'}));
  EXPECT_EQ(login_finds("carl2"), 3u);
}

TEST_F(UsersTest, ChangeCodeCasesThatChangeNothing) {
  struct Case {
    std::string_view name, keys, message;  // message "": none
  } cases[] = {
      {"unknown code", "nix{Enter}", "Nicht gefunden ! Bitte eine Taste druecken !"},
      {"enter alone keeps the old code", "bert1{Enter}{Enter}", ""},
      {"esc keeps the old code", "bert1{Enter}ab{Esc}", ""},
      {"code of another user", "bert1{Enter}carl1{Enter}", "Code bereits vergeben !"},
  };
  for (const Case& c : cases) {
    auto cs = station(2, std::string(kAendern) + std::string(c.keys));
    EXPECT_EQ(run(*cs), c.message.empty()) << c.name;
    if (!c.message.empty()) {
      EXPECT_SCREEN_CONTAINS(cs->hs, c.message) << c.name;
    }
    EXPECT_EQ(login_finds("bert1"), 2u) << c.name;
    EXPECT_EQ(login_finds("carl1"), 3u) << c.name;
  }
}

TEST_F(UsersTest, ChangeCodeWithoutTheRecordLockIsNotSaved) {
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Shared));
  other.areas.area(1).go_to(2);
  ASSERT_TRUE(other.areas.area(1).rlock());
  auto cs = station(2, std::string(kAendern) + "bert1{Enter}bert2{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Benutzerdaten nicht gespeichert !");
  other.areas.close_all();
  EXPECT_EQ(login_finds("bert1"), 2u);
  EXPECT_EQ(login_finds("bert2"), 0u);
}

// ---- Look-up tags -------------------------------------------------------------------------------

// A code written here gets its tag at once: the next login and the next
// check for a code another user holds find it with one hash. A changed
// code's old row serves the new code.
TEST_F(UsersTest, CodesWrittenHereAreFoundByTheirTagWithOneHash) {
  int hashes = 0;
  office_->st.options.on_code_hash = [&hashes] { ++hashes; };
  const auto finds = [&](std::string_view code) {
    hashes = 0;
    const std::uint32_t recno = login_finds(code);
    return std::pair{recno, hashes};
  };
  const auto tag_rows = [&] {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "BC_TAG", db::OpenMode::Shared));
    db::WorkArea& t = o.areas.area(1);
    std::size_t n = 0;
    for (t.go_top(); !t.eof(); t.skip(1)) n += t.deleted() ? 0 : 1;
    return n;
  };
  EXPECT_EQ(finds("bert1"), std::pair(2u, 2));  // untagged: ANNA's hash, then BERT's
  EXPECT_EQ(finds("bert1"), std::pair(2u, 1));
  ASSERT_EQ(tag_rows(), 1u);

  auto add = station(2, std::string(kNeu) + "dora{Enter}dora1{Enter}");
  EXPECT_FALSE(run(*add));
  EXPECT_SCREEN_CONTAINS(add->hs, "Benutzerdaten gespeichert !");
  auto change = station(1, std::string(kAendern) + "bert1{Enter}bert2{Enter}");
  EXPECT_FALSE(run(*change));
  EXPECT_SCREEN_CONTAINS(change->hs, "Benutzerdaten gespeichert !");
  EXPECT_EQ(tag_rows(), 2u);
  EXPECT_EQ(finds("dora1"), std::pair(4u, 1));
  EXPECT_EQ(finds("bert2"), std::pair(2u, 1));

  // A code another user holds is refused by its tag, for a new user and for
  // a changed code alike.
  struct Refusal {
    std::string_view item, keys;
  } refusals[] = {{kNeu, "emil{Enter}dora1{Enter}"}, {kAendern, "carl1{Enter}bert2{Enter}"}};
  for (const Refusal& r : refusals) {
    auto refused = station(1, std::string(r.item) + std::string(r.keys));
    EXPECT_FALSE(run(*refused)) << r.keys;
    EXPECT_SCREEN_CONTAINS(refused->hs, "Code bereits vergeben !") << r.keys;
  }
  EXPECT_EQ(users().size(), 4u);
  EXPECT_EQ(finds("carl1").first, 3u);
  EXPECT_EQ(finds("bert2").first, 2u);
}

// BERT's code changed at another station while a login checks his old code
// (during the first hash of the login, ANNA's): the login still gets in with
// the code it checked, and the tag it then stores is that of the old hash,
// so the new code logs in and the old one no longer does.
TEST_F(UsersTest, ACodeChangedAtAnotherStationWhileALoginChecksTheOldOne) {
  bool changed = false;
  office_->st.options.on_code_hash = [&] {
    if (changed) return;
    changed = true;
    auto change = station(1, std::string(kAendern) + "bert1{Enter}bert2{Enter}");
    EXPECT_FALSE(run(*change));
    EXPECT_SCREEN_CONTAINS(change->hs, "Benutzerdaten gespeichert !");
  };
  EXPECT_EQ(login_finds("bert1"), 2u);
  ASSERT_TRUE(changed);
  office_->st.options.on_code_hash = nullptr;
  EXPECT_EQ(login_finds("bert2"), 2u);
  EXPECT_EQ(login_finds("bert1"), 0u);
}

// The tags are only a help to find a user: a disk that refuses BC_TAG's
// writes neither turns a stored user into a failure nor keeps anyone from
// logging in. Once there is room, the user gets the tag at the next login.
TEST_F(UsersTest, ATagTheDiskRefusesLosesNeitherTheSaveNorTheLogin) {
  int hashes = 0;
  office_->st.options.on_code_hash = [&hashes] { ++hashes; };
  {
    pelora::testing::RefusedWrites disk(data(), 1, "BC_TAG.DBF");
    auto add = station(1, std::string(kNeu) + "dora{Enter}dora1{Enter}");
    EXPECT_FALSE(run(*add));
    EXPECT_TRUE(disk.refused());
    EXPECT_SCREEN_CONTAINS(add->hs, "Benutzerdaten gespeichert !");
    EXPECT_EQ(login_finds("dora1"), 4u);  // its tag refused once more
    EXPECT_EQ(login_finds("bert1"), 2u);
  }
  ASSERT_EQ(users().size(), 4u);
  EXPECT_EQ(users()[3].name, "DORA");
  const std::string log = pelora::testing::file_bytes(program_log_path(office_->st));
  EXPECT_NE(log.find("look-up tag of a user code not stored: BC_TAG.DBF: cannot write"), std::string::npos) << log;
  EXPECT_EQ(log.find("dora1"), std::string::npos);
  EXPECT_EQ(login_finds("dora1"), 4u);
  hashes = 0;
  EXPECT_EQ(login_finds("dora1"), 4u);
  EXPECT_EQ(hashes, 1);
}

// A tag table that is no table any more (a damaged file) is made anew,
// empty, by the next login that stores a tag, instead of leaving every
// login to check every user's hash for good.
TEST_F(UsersTest, ADamagedTagTableIsMadeAnewByTheNextLogin) {
  int hashes = 0;
  office_->st.options.on_code_hash = [&hashes] { ++hashes; };
  EXPECT_EQ(login_finds("bert1"), 2u);
  const fs::path tags = data() / "BC_TAG.DBF";
  ASSERT_TRUE(fs::exists(tags));
  std::ofstream(tags, std::ios::binary | std::ios::trunc) << "no table";
  EXPECT_EQ(login_finds("carl1"), 3u);
  hashes = 0;
  EXPECT_EQ(login_finds("carl1"), 3u);
  EXPECT_EQ(hashes, 1);
  const std::string log = pelora::testing::file_bytes(program_log_path(office_->st));
  EXPECT_NE(log.find("look-up tags of the user codes unreadable, made anew: BC_TAG.DBF"), std::string::npos) << log;
}

// Under the menu: that codes are unique, the key file, and how many users
// are still found the slow way (until their next login).
TEST_F(UsersTest, TheMenuTellsTheAdministratorAboutTheCodes) {
  const auto menu = [&] {
    auto cs = station(1, "");
    EXPECT_FALSE(run(*cs));
    return cs->hs.screen();
  };
  auto s = menu();
  EXPECT_EQ(s.text_at(14, 3, 74), "Jeder Benutzer braucht einen eigenen Code: ein Code, den schon ein anderer");
  EXPECT_TRUE(s.contains("Schluesseldatei PELORA.KEY"));
  EXPECT_EQ(s.text_at(20, 3, 40), "3 Benutzer noch nicht wieder angemeldet:");
  login_finds("bert1");
  login_finds("carl1");
  EXPECT_EQ(menu().text_at(20, 3, 40), "1 Benutzer noch nicht wieder angemeldet:");
  login_finds("geheim1");
  EXPECT_FALSE(menu().contains("noch nicht wieder angemeldet"));
  // A key file that cannot be read: every login checks all users.
  fs::remove(office_->st.paths.root() / "PELORA.KEY");
  fs::create_directory(office_->st.paths.root() / "PELORA.KEY");
  EXPECT_TRUE(menu().contains("PELORA.KEY nicht lesbar"));
}

// ---- "Loeschen" ---------------------------------------------------------------------------------

TEST_F(UsersTest, DeletionAsksAndKeepsTheOtherUsersRecordNumbers) {
  auto asks = station(1, std::string(kLoeschen) + "bert1{Enter}");
  EXPECT_FALSE(run(*asks));
  EXPECT_EQ(asks->hs.screen().text_at(14, 37, 4), "BERT");
  EXPECT_SCREEN_CONTAINS(asks->hs, "Benutzer wirklich loeschen (J/N) ?");

  auto no = station(1, std::string(kLoeschen) + "bert1{Enter}N{Enter}");
  EXPECT_TRUE(run(*no));
  EXPECT_FALSE(users()[1].deleted);

  auto yes = station(1, std::string(kLoeschen) + "bert1{Enter}J{Enter}");
  EXPECT_FALSE(run(*yes));
  EXPECT_SCREEN_CONTAINS(yes->hs, "Benutzerdaten geloescht ! Bitte eine taste druecken !");
  const auto rows = users();
  ASSERT_EQ(rows.size(), 3u);  // not packed
  EXPECT_TRUE(rows[1].deleted);
  EXPECT_TRUE(rows[1].bc_hash.empty());
  EXPECT_EQ(rows[2].name, "CARL");
  EXPECT_EQ(login_finds("bert1"), 0u);
  EXPECT_EQ(login_finds("carl1"), 3u);
  // A deleted user's code is free again.
  auto reuse = station(1, std::string(kNeu) + "bea{Enter}bert1{Enter}");
  EXPECT_FALSE(run(*reuse));
  EXPECT_SCREEN_CONTAINS(reuse->hs, "Benutzerdaten gespeichert !");
  EXPECT_EQ(login_finds("bert1"), 4u);
}

TEST_F(UsersTest, AMarkedUserNeverLogsInEvenWithTheCodeStillThere) {
  edit_users([](db::WorkArea& u) {
    u.go_to(3);
    u.delete_record();
  });
  EXPECT_EQ(login_finds("carl1"), 0u);
}

TEST_F(UsersTest, DeletionWithoutTheLockDeletesNothing) {
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Shared));
  other.areas.area(1).go_to(2);
  ASSERT_TRUE(other.areas.area(1).rlock());
  auto cs = station(1, std::string(kLoeschen) + "bert1{Enter}J{Enter}");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Benutzerdaten nicht geloescht !");
  other.areas.close_all();
  EXPECT_FALSE(users()[1].deleted);
}

// ---- "Berechtigung" -----------------------------------------------------------------------------

TEST_F(UsersTest, GridShowsLabelsAndFlagsAndMovesBetweenUsers) {
  const std::string open = std::string(kBerechtigung) + "chef2024";
  auto first = station(1, open);
  EXPECT_FALSE(run(*first));
  auto s = first->hs.screen();
  EXPECT_EQ(s.text_at(5, 2, 15), "BENUTZER : ANNA");
  EXPECT_EQ(s.text_at(8, 2, 75), "FUNKTION                        |BER.| FUNKTION                      |BER.|");
  EXPECT_EQ(s.text_at(9, 2, 75), std::string(75, '-'));
  EXPECT_EQ(s.text_at(10, 2, 32), "Agentur eingeben/aendern/loesch.");
  EXPECT_EQ(s.text_at(19, 41, 29), "Supervisor-Rechte  **********");
  EXPECT_EQ(s.text_at(17, 41, 2), "  ");  // B18 has no label
  EXPECT_EQ(s.text_at(21, 60, 17), "( T:Ja   F:Nein )");
  EXPECT_EQ(s.text_at(23, 4, 54), "[↑]:Rueckwaerts  [↓]:Vorwaerts  [Enter]:OK  [Esc]:Ende");
  EXPECT_EQ(s.text_at(10, 36, 1), "T");
  EXPECT_EQ(s.text_at(19, 73, 1), "T");

  // Up stays on the first; Down twice reaches CARL; a third Down stays.
  auto moved = station(1, open + "{Up}{Down}");
  EXPECT_FALSE(run(*moved));
  s = moved->hs.screen();
  EXPECT_EQ(s.text_at(5, 2, 15), "BENUTZER : BERT");
  EXPECT_EQ(s.text_at(10, 36, 1), "T");
  EXPECT_EQ(s.text_at(19, 73, 1), "F");
  auto last = station(1, open + "{Down*3}");
  EXPECT_FALSE(run(*last));
  EXPECT_EQ(last->hs.screen().text_at(5, 2, 15), "BENUTZER : CARL");

  auto done = station(1, open + "{Esc}");
  EXPECT_TRUE(run(*done));
  EXPECT_EQ(done->hs.screen().text_at(23, 4, 10), "          ");
}

TEST_F(UsersTest, GridEditAndTheAllFlagsConfirmation) {
  // BERT: B1-B10 and B19. Edit: B1 to F, Enter over the rest, B20 to T.
  const std::string edit = std::string(kBerechtigung) + "chef2024{Down}{Enter}F{Enter}{Enter*18}T{Enter}";
  struct Case {
    std::string_view answer;
    bool all;
  } cases[] = {{"J", true}, {"N", false}};
  for (const Case& c : cases) {
    SetUp();
    auto cs = station(1, edit + std::string(c.answer) + "{Enter}{Esc}");
    EXPECT_TRUE(run(*cs)) << c.answer;
    const auto rows = users();
    std::vector<bool> want(20, true);
    if (!c.all) {  // the flags as typed: B1 off, B2-B10, B19 and B20 on
      for (int n = 1; n <= 20; ++n) want[n - 1] = (n >= 2 && n <= 10) || n >= 19;
    }
    EXPECT_EQ(rows[1].flags, want) << c.answer;
    EXPECT_EQ(rows[0].flags, std::vector<bool>(20, true));  // ANNA untouched
  }
  // The question is asked only when B20 ends up true.
  auto plain = station(1, std::string(kBerechtigung) + "chef2024{Down*2}{Enter}T{Enter}{Enter*19}{Esc}");
  EXPECT_TRUE(run(*plain));
  EXPECT_TRUE(users()[2].flags[0]);
  EXPECT_FALSE(users()[2].flags[19]);
}

TEST_F(UsersTest, GridInVariantAHidesB1) {
  auto cs = station(1, std::string(kBerechtigung) + "chef2024{Down*2}{Enter}T{Enter*19}{Esc}");
  cs->st.g.P_VERSION = "A";
  EXPECT_TRUE(run(*cs));
  const auto rows = users();
  EXPECT_FALSE(rows[2].flags[0]);  // B1 not editable
  EXPECT_TRUE(rows[2].flags[1]);   // the first field is B2

  auto look = station(1, std::string(kBerechtigung) + "chef2024");
  look->st.g.P_VERSION = "A";
  EXPECT_FALSE(run(*look));
  auto s = look->hs.screen();
  EXPECT_EQ(s.text_at(10, 2, 32), std::string(32, '-'));
  EXPECT_EQ(s.text_at(10, 36, 1), " ");
}

TEST_F(UsersTest, GridWithoutTheLockOrTheCodeEditsNothing) {
  OtherStation other(data());
  ASSERT_TRUE(other.areas.use(1, "EINSTELL", db::OpenMode::Shared));
  other.areas.area(1).go_to(3);
  ASSERT_TRUE(other.areas.area(1).rlock());
  // Enter on the held user: the refusal (naming the user table) takes the next key.
  auto locked = station(1, std::string(kBerechtigung) + "chef2024{Down*2}{Enter}{Enter}{Esc}");
  EXPECT_TRUE(run(*locked));
  other.areas.close_all();
  EXPECT_EQ(users()[2].flags, std::vector<bool>(20, false));

  auto wrong = station(1, std::string(kBerechtigung) + "falsch{Enter}");
  EXPECT_FALSE(run(*wrong));
  EXPECT_SCREEN_CONTAINS(wrong->hs, "Code ungueltig ! Bitte eine Taste druecken !");
  EXPECT_SCREEN_LACKS(wrong->hs, "FUNKTION");
}

// ---- "Supervisorcode" ---------------------------------------------------------------------------

TEST_F(UsersTest, SupervisorCodeChangesInEveryRecord) {
  // Eight keys end each entry.
  auto cs = station(1, std::string(kSupervisor) + "chef2024neu12345neu12345");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Supervisorcode geaendert !");
  for (const UserRow& r : users()) EXPECT_TRUE(verify_hash(r.svc_hash, code_bytes("neu12345"))) << r.name;
  EXPECT_TRUE(verify_hash(cs->st.g.P_SVC, code_bytes("neu12345")));
  auto later = station(3, "neu12345");
  EXPECT_TRUE(SV_CODE(later->st));
}

TEST_F(UsersTest, SupervisorCodeWrongOldCodeOrRepetition) {
  const auto before = users();
  const struct {
    std::string_view keys, message;
  } cases[] = {
      {"falsch{Enter}", "Supervisorcode falsch !"},
      // The new code is typed twice; a typo in either changes nothing.
      {"chef2024neu12345neu12354", "Wiederholung verschieden ! Supervisorcode nicht geaendert !"},
  };
  for (const auto& c : cases) {
    auto cs = station(1, std::string(kSupervisor) + std::string(c.keys));
    EXPECT_FALSE(run(*cs));
    EXPECT_SCREEN_CONTAINS(cs->hs, c.message);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(users()[i].svc_hash, before[i].svc_hash);
  }
}

TEST_F(UsersTest, SupervisorCodeIsRefusedWhileAnotherStationHoldsTheFileLock) {
  // Two workstations on one data directory; the second holds the user
  // table's file lock.
  auto second = station(3, "");
  ASSERT_TRUE(second->st.use(1, "EINSTELL", db::OpenMode::Shared));
  ASSERT_TRUE(second->st.areas.area(1).flock());
  const auto before = users();

  auto cs = station(1, std::string(kSupervisor) + "chef2024neu12345neu12345");
  EXPECT_FALSE(run(*cs));
  EXPECT_SCREEN_CONTAINS(cs->hs, "Supervisorcode nicht geaendert !");
  EXPECT_SCREEN_LACKS(cs->hs, "Supervisorcode geaendert !");
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(users()[i].svc_hash, before[i].svc_hash);
  EXPECT_TRUE(code_matches(cs->st.g.P_SVC, std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'}));

  second->st.areas.close_all();
  auto again = station(1, std::string(kSupervisor) + "chef2024neu12345neu12345");
  EXPECT_FALSE(run(*again));
  EXPECT_SCREEN_CONTAINS(again->hs, "Supervisorcode geaendert !");
  EXPECT_TRUE(verify_hash(users()[2].svc_hash, code_bytes("neu12345")));
}

// ---- SV_CODE ---------------------------------------------------------------------------------------

TEST_F(UsersTest, SvCodeBoxAndAnswers) {
  auto look = station(1, "");
  look->hs.console.write(21, 21, "unter dem Kasten");
  EXPECT_THROW(SV_CODE(look->st), ScriptExhausted);
  auto s = look->hs.screen();
  EXPECT_EQ(s.text_at(20, 20, 1), "┌");
  EXPECT_EQ(s.text_at(22, 48, 1), "┘");
  EXPECT_EQ(s.text_at(21, 21, 26), "SUPERVISOR-CODE : ........");

  struct Case {
    std::string_view name, keys;
    bool ok;
  } cases[] = {
      {"right", "chef2024", true},  // eight keys end the entry
      {"wrong", "falsch{Enter}x", false},
      {"esc first", "{Esc}x", false},
      {"prefix", "chef{Enter}x", false},
  };
  for (const Case& c : cases) {
    auto cs = station(1, c.keys);
    cs->hs.console.write(21, 21, "unter dem Kasten");
    EXPECT_EQ(SV_CODE(cs->st), c.ok) << c.name;
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u) << c.name;
    EXPECT_EQ(cs->hs.screen().text_at(21, 21, 16), "unter dem Kasten") << c.name;
  }
  // With no supervisor code set, nothing matches, Enter alone included.
  auto unset = station(1, "{Enter}x");
  unset->st.g.P_SVC.clear();
  EXPECT_FALSE(SV_CODE(unset->st));

  for (std::string_view lang : {"DE", "NL", "TR"}) {
    auto cs = station(1, "{Esc}");
    cs->st.g.P_LANG = std::string(lang);
    EXPECT_THROW(SV_CODE(cs->st), ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs->hs, cs->st.say(users_text::kCodeInvalid)) << lang;
  }
}

}  // namespace
}  // namespace pelora::core

// Free texts: the editor's menu items as a user drives them, the text-name
// rule, the save under a temporary name by two stations at once, and a
// text printed to PDF.

#include "office/free_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/letterhead.h"
#include "core/startup.h"
#include "core/tables.h"
#include "../core/core_fixture.h"
#include "platform/console/keys.h"
#include "platform/sys/process.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"
#include "support/files.h"
#include "support/processes.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
using console::ScriptExhausted;
using testing::CoreStation;
using testing::OtherStation;

// The menu keys of the six items, from "Neu".
constexpr std::string_view kNeu = "{Enter}", kLaden = "{Right}{Enter}", kLoeschen = "{Right*3}{Enter}",
                           kReorg = "{Right*4}{Enter}";

using pelora::testing::file_bytes;

struct TextRow {
  std::string name, info;
  bool deleted = false;
  bool operator==(const TextRow&) const = default;
};

class FreeTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(st());
    cs.st.areas.set_default_mode(db::OpenMode::Shared);
  }
  Station& st() { return cs.st; }
  fs::path dir() { return st().paths.dir(sys::Dir::Texts); }
  fs::path data() { return st().paths.dir(sys::Dir::Data); }
  void put_file(std::string_view name, std::string_view content) {
    std::ofstream(dir() / std::string(name), std::ios::binary) << content;
  }
  void add_records(const std::vector<TextRow>& rows) {
    OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "TXT", db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    for (const TextRow& r : rows) {
      ASSERT_TRUE(a.append_blank());
      a.set_text("TXT_NAME", r.name);
      a.set_text("TXT_INFO", r.info);
      a.commit();
    }
    o.areas.close_all();
  }
  // The table's records in physical order.
  std::vector<TextRow> rows() {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, "TXT", db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    std::vector<TextRow> out;
    for (a.go_top(); !a.eof(); a.skip())
      out.push_back({std::string(text::rtrim(a.text("TXT_NAME"))), std::string(text::rtrim(a.text("TXT_INFO"))),
                     a.deleted()});
    o.areas.close_all();
    return out;
  }
  // Runs TXT with `keys`; false when it stopped waiting for more keys.
  bool run(std::string_view keys) {
    cs.hs.type(keys);
    try {
      TXT(st());
      return true;
    } catch (const ScriptExhausted&) {
      st().areas.close_all();
      return false;
    }
  }

  CoreStation cs;
};

TEST_F(FreeTexts, TextNameRule) {
  struct Case {
    std::string_view name;
    bool valid;
  } cases[] = {
      {"BRIEF", true}, {"a_1", true}, {"12345678", true}, {"", false},      {"..", false},
      {"A/B", false},  {"AB CD", false}, {"A.TXT", false}, {"123456789", false}, {"\x8E", false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_text_name(c.name), c.valid) << c.name;
}

// A name that is no plain file name is refused before anything touches the
// directory: "Neu" opens no editor and "Speichern" writes nothing.
TEST_F(FreeTexts, RefusedNamesReadAndWriteNothing) {
  put_file("X", "outside");  // what ".." or "A/X" could reach
  for (std::string_view name : {"..", "A/X", "AB CD", "A.B", "../X"}) {
    SCOPED_TRACE(name);
    CoreStation other(cs, "");
    other.st.areas.set_default_mode(db::OpenMode::Shared);
    other.hs.type(std::string(kNeu) + std::string(name) + "{Enter}{Enter}");
    EXPECT_THROW(TXT(other.st), ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(other.hs, "Ungueltiger Text-Name");
    EXPECT_SCREEN_LACKS(other.hs, "[Esc]:OK/Ende");
    ASSERT_NE(open_table(other.st, {"TXT"}), nullptr);
    EXPECT_EQ(save_text(other.st, name, "", "text", db::WaitPolicy::once()).outcome, TextSaveOutcome::BadName);
    other.st.areas.close_all();
  }
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir())) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"X"});
  EXPECT_TRUE(rows().empty());
  // An empty name goes back to the menu without a message.
  EXPECT_FALSE(run(std::string(kNeu) + "{Enter}{Enter}"));
  EXPECT_SCREEN_LACKS(cs.hs, "Ungueltiger");
}

TEST_F(FreeTexts, NewWithAnExistingNameIsRefused) {
  add_records({{"BRIEF", "Brief an Kunden"}});
  EXPECT_FALSE(run(std::string(kNeu) + "brief{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Text mit dem selben Namen existiert schon !");
  EXPECT_SCREEN_LACKS(cs.hs, "[Esc]:OK/Ende");
}

// A new text is kept only by "Speichern"; a line wrapped softly while typing
// is stored with a hard line end, and the editor's status line follows.
TEST_F(FreeTexts, NewTextIsStoredOnlyBySpeichernWithHardLineEnds) {
  EXPECT_TRUE(run(std::string(kNeu) + "LOST{Enter}{Enter}Nie gespeichert{Esc}{Esc}"));
  EXPECT_FALSE(fs::exists(dir() / "LOST"));
  EXPECT_TRUE(rows().empty());

  std::string words;
  for (int i = 0; i < 30; ++i) words += "wort" + std::to_string(i % 10) + " ";  // 180 characters
  // After the editor the highlight stands on "Speichern": Enter saves.
  std::string status_row;
  cs.hs.console.bind_hot_key(console::key::kF10, [&] { status_row = cs.hs.screen().text_at(5, 4, 62); });
  EXPECT_TRUE(run(std::string(kNeu) + "notiz{Enter}Notizen{Enter}" + words +
                  "{Enter}Müller{F10}{Esc}{Enter}{Enter}{Enter}{Esc}"));
  EXPECT_EQ(status_row, "[ Zeile:  3 / Spalte:  7 / Seite:  1 / Modus: Einfuegen      ]");
  const std::string file = file_bytes(dir() / "NOTIZ");
  EXPECT_EQ(file.find('\x8D'), std::string::npos);
  const std::size_t first = file.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LE(first, 132u);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2);
  EXPECT_NE(file.find(text::utf8_to_cp850("Müller")), std::string::npos);
  EXPECT_EQ(rows(), (std::vector<TextRow>{{"NOTIZ", "Notizen"}}));
  // Nothing of the temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(FreeTexts, LoeschenDeletesRecordAndFileOnlyWhenConfirmedAndPacked) {
  struct Case {
    const char* what;
    std::string_view answer;
    bool other_station_has_the_table;
    bool record_stays, file_stays;
    std::string_view message;
  } cases[] = {
      {"answer N", "N", false, true, true, ""},
      {"answer J", "J", false, false, false, ""},
      {"pack refused", "J", true, true, true, "Offene Datei, Zugriff zur Zeit nicht moeglich !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoreStation cs2;
    testing::install_sample(cs2.st);
    cs2.st.areas.set_default_mode(db::OpenMode::Shared);
    const fs::path texts = cs2.st.paths.dir(sys::Dir::Texts);
    const fs::path data = cs2.st.paths.dir(sys::Dir::Data);
    std::ofstream(texts / "BRIEF") << "Sehr geehrte Damen und Herren";
    {
      OtherStation o(data);
      ASSERT_TRUE(o.areas.use(1, "TXT", db::OpenMode::Shared));
      ASSERT_TRUE(o.areas.area(1).append_blank());
      o.areas.area(1).set_text("TXT_NAME", "BRIEF");
      o.areas.close_all();
    }
    OtherStation holder(data);
    if (c.other_station_has_the_table) {
      ASSERT_TRUE(holder.areas.use(1, "TXT", db::OpenMode::Shared));
    }
    cs2.hs.type(std::string(kLoeschen) + "{Enter}" + std::string(c.answer) + "{Enter}");
    bool ended = true;
    try {
      TXT(cs2.st);
    } catch (const ScriptExhausted&) {
      ended = false;
      cs2.st.areas.close_all();
    }
    EXPECT_FALSE(ended);
    if (!c.message.empty()) {
      EXPECT_SCREEN_CONTAINS(cs2.hs, c.message);
    }
    holder.areas.close_all();
    EXPECT_EQ(fs::exists(texts / "BRIEF"), c.file_stays);
    OtherStation o(data);
    ASSERT_TRUE(o.areas.use(1, "TXT", db::OpenMode::Shared));
    EXPECT_EQ(o.areas.area(1).lastrec() == 1, c.record_stays);
    o.areas.close_all();
  }
}

// The picker after the editor: row 23 holds the picker's key help alone,
// nothing of the editor's "[Esc]:OK/Ende".
TEST_F(FreeTexts, ThePickerAfterTheEditorShowsOnlyItsOwnKeyHelp) {
  add_records({{"BRIEF", "Brief"}});
  put_file("BRIEF", "Sehr geehrte Damen und Herren");
  // "Laden" BRIEF, the editor left with Esc, then "Loeschen" (right of
  // "Speichern", where the highlight went); F12 looks at the picker.
  std::optional<pelora::testing::ScreenText> shot;
  cs.hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(cs.hs.screen()); });
  EXPECT_FALSE(run(std::string(kLaden) + "{Enter}{Esc}{Right}{Enter}{F12}"));
  ASSERT_TRUE(shot);
  const pelora::testing::ScreenText& s = *shot;
  EXPECT_NE(s.line(23).find("[Esc]:Ende  [Return]:OK/Ende"), std::string::npos) << s.dump();
  EXPECT_EQ(s.line(23).find("[Esc]:OK/Ende"), std::string::npos) << s.dump();
}

// A text saved under the name of a record still marked from a refused
// "Loeschen" keeps that record, unmarked, so the next pack leaves it.
TEST_F(FreeTexts, SavingRecallsARecordLeftMarked) {
  add_records({{"BRIEF", "alt"}});
  {
    OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, "TXT", db::OpenMode::Shared));
    o.areas.area(1).go_to(1);
    ASSERT_TRUE(o.areas.area(1).rlock());
    o.areas.area(1).delete_record();
    o.areas.close_all();
  }
  ASSERT_NE(open_table(st(), {"TXT"}), nullptr);
  ASSERT_EQ(save_text(st(), "brief", "neu", "Text", db::WaitPolicy::once()).outcome, TextSaveOutcome::Saved);
  st().areas.close_all();
  EXPECT_EQ(rows(), (std::vector<TextRow>{{"BRIEF", "neu", false}}));
}

// Every file with a valid name gets a record, the help text is named
// instead, records whose file is gone stay, and the table ends sorted.
TEST_F(FreeTexts, ReorgAddsRecordsForValidNamesAndSortsTheTable) {
  add_records({{"ZETTEL", "ohne Datei"}, {"BRIEF", "Brief"}});
  put_file("BRIEF", "b");
  put_file("angebot", "a");
  put_file("HILFE.TXT", "F1 Hilfe");
  put_file("A_2", "x");
  EXPECT_FALSE(run(kReorg));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Fertig !");
  EXPECT_SCREEN_CONTAINS(cs.hs, "HILFE.TXT");
  EXPECT_EQ(rows(), (std::vector<TextRow>{{"ANGEBOT", ""}, {"A_2", ""}, {"BRIEF", "Brief"}, {"ZETTEL", "ohne Datei"}}));
  // "Laden" finds the file saved in lower case under its upper-case name.
  EXPECT_FALSE(run(std::string(kLaden) + "{Enter}"));
  EXPECT_SCREEN_CONTAINS(cs.hs, "[Esc]:OK/Ende");
  EXPECT_SCREEN_LACKS(cs.hs, "nicht gefunden");
}

TEST_F(FreeTexts, ReorgOfAnEmptyDirectorySaysSo) {
  EXPECT_FALSE(run(kReorg));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Verzeichnis leer ! Bitte eine Taste druecken !");
}

// Two stations saving the same new name at once: one record, and the file
// is one of the two texts, whole.
TEST_F(FreeTexts, TwoStationsSavingOneNewNameLeaveOneRecordAndOneWholeFile) {
  constexpr int kNames = 15;
  const auto content = [](int process) { return std::string(300000, process == 0 ? 'a' : 'b') + "\r\nEnde"; };
  EXPECT_TRUE(pelora::testing::run_in_processes(2, [&](int process) {
    CoreStation me(cs, "");
    me.st.areas.set_default_mode(db::OpenMode::Shared);
    if (open_table(me.st, {"TXT"}, false) == nullptr) return 1;
    db::WaitPolicy wait;
    wait.tries = db::WaitPolicy::kForever;
    wait.pause_ms = 2;
    wait.pause = [](int ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return true;
    };
    for (int i = 0; i < kNames; ++i)
      if (save_text(me.st, "NEU" + std::to_string(i), "P" + std::to_string(process), content(process), wait).outcome !=
          TextSaveOutcome::Saved)
        return 1;
    return 0;
  }));
  const std::vector<TextRow> r = rows();
  ASSERT_EQ(static_cast<int>(r.size()), kNames);
  for (int i = 0; i < kNames; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [&](const TextRow& x) { return x.name == "NEU" + std::to_string(i); }), 1);
    const std::string file = file_bytes(dir() / ("NEU" + std::to_string(i)));
    EXPECT_TRUE(file == content(0) || file == content(1));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), kNames);
}

// "Drucken" to PDF: the letterhead and the text as stored, umlauts intact.
TEST_F(FreeTexts, PrintedToPdfWithUmlauts) {
  FIRMA(st());
  AGT_NRX(st());
  Globals& g = st().g;
  g.P_LANG = "DE";
  g.P_AGT = "001";
  g.P_BC_NR = 1;
  g.P_BENUTZER = "ANNA";
  g.P_KD = "N";
  set_user_names(g);
  cs.hs.clock.set_local({2026, 3, 2, 14, 7, 5});
  ASSERT_NE(open_table(st(), {"TXT"}), nullptr);
  ASSERT_EQ(save_text(st(), "ANGEBOT", "Angebot", text::utf8_to_cp850("Sehr geehrter Herr Müller,\r\nGrüße"),
                      db::WaitPolicy::once())
                .outcome,
            TextSaveOutcome::Saved);
  st().areas.close_all();
  // Laden, leave the editor, then "Drucken" (three to the right of
  // "Speichern"): P, letterhead and copies as offered.
  EXPECT_FALSE(run(std::string(kLaden) + "{Enter}{Esc}{Right*3}{Enter}P{Enter}{Enter}{Enter}"));
  const fs::path pdf = st().paths.dir(sys::Dir::Pdf) / "P_1_0705.PDF";
  EXPECT_SCREEN_CONTAINS(cs.hs, "PDF wurde erstellt");
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<std::string> argv = {"pdftotext", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  EXPECT_NE(r.stdout_text.find("Reisebuero Sonne GmbH"), std::string::npos) << r.stdout_text;
  EXPECT_NE(r.stdout_text.find("Sehr geehrter Herr Müller,"), std::string::npos) << r.stdout_text;
  EXPECT_NE(r.stdout_text.find("Grüße"), std::string::npos) << r.stdout_text;
}

}  // namespace
}  // namespace pelora::core

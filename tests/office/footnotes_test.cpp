// Footnotes: the editor's four items, the picker's keys, the two
// single-record editors of the invoice texts, and reading a chosen footnote
// while the airports are open.

#include "office/footnotes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/tables.h"
#include "../core/core_fixture.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using namespace office;

namespace fs = std::filesystem;
using console::ScriptExhausted;
using testing::CoreStation;
using testing::OtherStation;
using Lines = std::vector<std::string>;  // the stored lines, trailing blanks dropped

Lines lines_of(db::WorkArea& a, std::string_view prefix, int n) {
  Lines out;
  for (int i = 1; i <= n; ++i) out.emplace_back(text::rtrim(a.text(std::string(prefix) + std::to_string(i))));
  return out;
}

Lines eight(std::vector<std::string> first) {
  first.resize(8);
  return first;
}

class Footnotes : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(cs.st);
    cs.st.areas.set_default_mode(db::OpenMode::Shared);
    cs.st.g.P_LANG = "DE";
  }
  fs::path data() { return cs.st.paths.dir(sys::Dir::Data); }
  void add(std::string_view table, std::string_view prefix, const std::vector<Lines>& records) {
    OtherStation o(data());
    ASSERT_TRUE(o.areas.use(1, table, db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    for (const Lines& r : records) {
      ASSERT_TRUE(a.append_blank());
      for (std::size_t i = 0; i < r.size(); ++i) a.set_text(std::string(prefix) + std::to_string(i + 1), r[i]);
      a.commit();
    }
    o.areas.close_all();
  }
  std::vector<Lines> records(std::string_view table, std::string_view prefix, int n) {
    OtherStation o(data());
    EXPECT_TRUE(o.areas.use(1, table, db::OpenMode::Shared));
    db::WorkArea& a = o.areas.area(1);
    std::vector<Lines> out;
    for (a.go_top(); !a.eof(); a.skip()) out.push_back(lines_of(a, prefix, n));
    o.areas.close_all();
    return out;
  }
  std::vector<Lines> footnotes() { return records("FUSSNOTE", "Z", 8); }
  // Runs `fn` with `keys`; false when it stopped waiting for more keys.
  template <typename F>
  bool run(std::string_view keys, F fn) {
    cs.hs.type(keys);
    try {
      fn(cs.st);
      return true;
    } catch (const ScriptExhausted&) {
      cs.st.areas.close_all();
      return false;
    }
  }

  CoreStation cs;
};

TEST_F(Footnotes, EditorEntersChangesListsAndDeletes) {
  // "Eingeben" twice (the second time eight empty lines), then "Listen",
  // choose the shown footnote and change its first line.
  EXPECT_TRUE(run(
      "{Down*2}{Enter}Erste{Enter*4}Fuenf{Enter}Sechs{Enter}Sieben{Enter}Acht{Enter}"
      "{Enter}{Enter*8}"
      "{Up*2}{Enter}{Enter}"
      "{Down}{Enter}X{Enter}{Esc}{Esc}",
      FUSSNOTE));
  EXPECT_EQ(footnotes(), std::vector<Lines>{eight({"Xrste", "", "", "", "Fuenf", "Sechs", "Sieben", "Acht"})});
  EXPECT_FALSE(cs.st.areas.area(kFootnoteArea).used());

  // "Listen" without a choice, then "Loeschen" deletes nothing; with a
  // choice and "J" the table is packed.
  EXPECT_FALSE(run("{Enter}{Esc}{Down*3}{Enter}{Up*3}{Enter}{Enter}{Down*3}{Enter}J{Enter}", FUSSNOTE));
  EXPECT_SCREEN_CONTAINS(cs.hs, "Geloescht ! Bitte eine Taste druecken !");
  EXPECT_TRUE(footnotes().empty());
}

TEST_F(Footnotes, PickerKeys) {
  struct Case {
    const char* keys;
    double chosen;
    std::vector<Lines> after;  // empty: the three footnotes as they were
    std::string_view lang = "DE";
    std::string_view shows = "[↑↓]:Suchen [Strg+Enter]:Aendern [F6]:Eingeben [Enter]:OK/Ende";
  };
  const std::vector<Lines> three = {eight({"Eins"}), eight({"Zwei"}), eight({"Drei"})};
  const Case cases[] = {
      {"{Esc}", 0, {}},
      {"{Enter}", 1, {}},
      {"{Down}{Enter}", 2, {}},
      {"{Down*5}{Enter}", 3, {}},                 // not past the last
      {"{Ctrl+PgDn}{Up*4}{Enter}", 1, {}},        // not before the first
      {"{Down*2}{Ctrl+PgUp}{Enter}", 1, {}},
      {"{F6}{Enter*8}{Enter}", 1, {}},            // eight empty lines: nothing appended
      {"{F6}{Enter*4}Fuenf{Enter}Sechs{Enter}Sieben{Enter}Acht{Enter}{Enter}", 4,
       {eight({"Eins"}), eight({"Zwei"}), eight({"Drei"}), eight({"", "", "", "", "Fuenf", "Sechs", "Sieben", "Acht"})}},
      {"{Down}{Ctrl+Enter}Y{Enter}{Esc}{Enter}", 2, {eight({"Eins"}), eight({"Ywei"}), eight({"Drei"})}},
      {"{Esc}", 0, {}, "NL", "[↑↓]:Zoeken [Ctrl+Enter]:Veranderen [F6]:Invoeren [Enter]:OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CoreStation s;
    testing::install_sample(s.st);
    s.st.areas.set_default_mode(db::OpenMode::Shared);
    s.st.g.P_LANG = std::string(c.lang);
    {
      OtherStation o(s.st.paths.dir(sys::Dir::Data));
      ASSERT_TRUE(o.areas.use(1, "FUSSNOTE", db::OpenMode::Shared));
      for (const Lines& l : three) {
        ASSERT_TRUE(o.areas.area(1).append_blank());
        o.areas.area(1).set_text("Z1", l[0]);
      }
      o.areas.close_all();
    }
    std::string shown;
    s.hs.console.bind_hot_key(console::key::kF10, [&] { shown = s.hs.screen().text_at(19, 4, 70); });
    const std::string before = s.hs.screen().text_at(12, 3, 74);
    s.hs.type(std::string("{F10}") + c.keys);
    EXPECT_EQ(FN(s.st), c.chosen);
    EXPECT_EQ(std::string(text::rtrim(shown)), c.shows);
    EXPECT_EQ(s.hs.screen().text_at(12, 3, 74), before);  // the screen is put back
    EXPECT_EQ(s.st.areas.selected(), kFootnoteArea);      // and the table stays open
    EXPECT_TRUE(s.st.areas.area(kFootnoteArea).used());
    s.st.areas.close_all();
    OtherStation o(s.st.paths.dir(sys::Dir::Data));
    ASSERT_TRUE(o.areas.use(1, "FUSSNOTE", db::OpenMode::Shared));
    std::vector<Lines> now;
    for (o.areas.area(1).go_top(); !o.areas.area(1).eof(); o.areas.area(1).skip())
      now.push_back(lines_of(o.areas.area(1), "Z", 8));
    EXPECT_EQ(now, c.after.empty() ? three : c.after);
  }
}

// Travel conditions and bank lines are stored also after Esc, with the
// saved message, in the one record of the table.
TEST_F(Footnotes, InvoiceTextsAreStoredAfterEsc) {
  EXPECT_FALSE(run("Erste{Enter}Zweite{Esc}", RECH_FN));
  EXPECT_SCREEN_CONTAINS(cs.hs, "[REISEBEDINGUNGEN]");
  EXPECT_SCREEN_CONTAINS(cs.hs, "Gespeichert ! Bitte eine Taste druecken !");
  // The field left by Esc keeps what it had.
  EXPECT_EQ(records("RECH_FN", "DE_Z", 2), (std::vector<Lines>{{"Erste", ""}}));

  EXPECT_FALSE(run("{Enter}Bank{Enter}{Esc}", BANK_FN));
  EXPECT_SCREEN_CONTAINS(cs.hs, "[BANK-VERBINDUNGEN]");
  EXPECT_SCREEN_CONTAINS(cs.hs, "Gespeichert !");
  EXPECT_EQ(records("RECH_FN", "Z", 3), (std::vector<Lines>{{"", "Bank", ""}}));
  EXPECT_EQ(records("RECH_FN", "DE_Z", 1), (std::vector<Lines>{{"Erste"}}));
}

TEST_F(Footnotes, InvoiceTextsUnchangedWithoutTheLock) {
  add("RECH_FN", "DE_Z", {{"Alt"}});
  OtherStation holder(data());
  ASSERT_TRUE(holder.areas.use(1, "RECH_FN", db::OpenMode::Shared));
  holder.areas.area(1).go_top();
  ASSERT_TRUE(holder.areas.area(1).rlock());
  EXPECT_TRUE(run("Neu{Enter}{Esc}{Enter}", RECH_FN));  // the refusal takes a key
  EXPECT_SCREEN_LACKS(cs.hs, "Gespeichert");
  holder.areas.close_all();
  EXPECT_EQ(records("RECH_FN", "DE_Z", 1), (std::vector<Lines>{{"Alt"}}));
}

// A printout that has the airports open for city names reads its footnote
// by record number, and the airports stay open where they were.
TEST_F(Footnotes, ChosenFootnoteIsReadWhileTheAirportsAreOpen) {
  add("FUSSNOTE", "Z", {{"Eins"}, {"Zwei", "zweite Zeile"}});
  db::WorkArea* airports = open_table(cs.st, {"FLGHAFEN"});
  ASSERT_NE(airports, nullptr);
  const int airport_area = airports->number();
  cs.hs.type("{Down}{Enter}");
  const double chosen = FN(cs.st);
  EXPECT_EQ(chosen, 2);
  cs.st.areas.select(airport_area);
  EXPECT_EQ(footnote_lines(cs.st, chosen), eight({"Zwei", "zweite Zeile"}));
  EXPECT_EQ(cs.st.areas.selected(), airport_area);
  EXPECT_EQ(cs.st.areas.area(airport_area).alias(), "FLGHAFEN");
  EXPECT_TRUE(footnote_lines(cs.st, 0).empty());
  EXPECT_TRUE(footnote_lines(cs.st, 3).empty());
  // Closed meanwhile: opened again for the reading.
  cs.st.areas.close(kFootnoteArea);
  EXPECT_EQ(footnote_lines(cs.st, 1)[0], "Eins");
}

}  // namespace
}  // namespace pelora::core

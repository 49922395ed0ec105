// The price editors of a passenger line: the price set's load and store,
// the in-place price edit with its change test and package rule, the
// window editors' write-back, the refund and price-difference rules, and
// two stations editing one line's prices at once.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "../support/processes.h"
#include "cell_browse.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/price_set.h"
#include "platform/db/scoped_lock.h"

namespace pelora::passengerlist {
namespace {

using testing::browse_cells;
using testing::d;
using testing::EditorStation;
using testing::OtherPl;
using masterdata::testing::Fields;

// A flight-only line (kind C): list price 100, operator commission 10 %,
// agency commission 5 %, no taxes; sales price deliberately stale (1.00)
// so that any write-back shows: the formula makes it 95.00.
Fields flight_line(const Fields& extra = {}) {
  Fields f{{"BCH_ART", "C"}, {"LST_PRS", "100"}, {"F_P", "P"},    {"VER_PROV", "10"}, {"AGT_F_P", "P"},
           {"AGT_PROV", "5"}, {"VER_TP", "N"},    {"VER_ZP", "N"}, {"VER_MW", "N"},    {"AGT_TP", "N"},
           {"AGT_ZP", "N"},   {"AGT_MW", "N"},    {"DI_VER", "N"}, {"DI_AGT", "N"},    {"DI_KND", "N"},
           {"VK_PRS", "1"},   {"BEZ_KND", "-"},   {"BEZ_VER", "-"}, {"TRANSFER", "-"}};
  for (const auto& [k, v] : extra) f[k] = v;
  return f;
}

// Every field of the current record as text.
std::map<std::string, std::string> snapshot(db::WorkArea& a) {
  std::map<std::string, std::string> out;
  for (int i = 0; i < a.field_count(); ++i) {
    const db::FieldRef f = a.field(i);
    // Numbers by value: a blank number field reads as 0, as it is written.
    const db::FieldDesc& fd = a.field_desc(f);
    out[fd.name] = fd.type == db::FieldType::Numeric ? std::to_string(a.num(f)) : std::string(a.text(f));
  }
  return out;
}

double num(EditorStation& s, std::string_view f) {
  s.pl().go_bottom();
  return s.pl().num(f);
}

TEST(PriceSet, LoadedAndStoredAgainChangesOnlyTheFormulasOutputs) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20),
             flight_line({{"TAX_1", "12.5"},       {"ZUSCHLAG_3", "7"},    {"VERS_1", "REISE"},
                          {"VERS_PRS_1", "19.9"},  {"RCKERST2", "30"},     {"RCK_ANR2", "17"},
                          {"RCK_NTZ2", "ZURUECK"}, {"PDF_RNR3", "9"},      {"STORNO_NTZ", "NOTE"},
                          {"VER_TP", ""},          {"HTL_PRS", "40"},      {"TOUR_PRS_1", "3"}}));
  const auto before = snapshot(s.pl());
  LinePrices x = load_prices(s.pl());
  EXPECT_EQ(PRS_REP(s.st(), x), RepResult::Saved);
  s.pl().go_bottom();
  const auto after = snapshot(s.pl());
  const std::set<std::string> outputs = {"NETTO", "VER_PROVX", "VER_MWST", "AGT_PROVX", "AGT_MWST",
                                         "EK_PRS", "RS_PRS",   "VK_PRS"};
  for (const auto& [name, value] : before) {
    if (outputs.count(name)) continue;
    EXPECT_EQ(after.at(name), value) << name;
  }
  // 100 - 5 % + 12.50 tax + 7 surcharge + 19.90 insurance + 3 tour.
  EXPECT_DOUBLE_EQ(num(s, "VK_PRS"), 100 - 5 + 12.5 + 7 + 19.9 + 3);
  EXPECT_DOUBLE_EQ(num(s, "EK_PRS"), 100 - 10 + 12.5 + 7);
  EXPECT_DOUBLE_EQ(num(s, "NETTO"), 95);
}

TEST(PriceSet, TooWideResultIsReportedAndNothingWritten) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line({{"LST_PRS", "9999999"}, {"TAX_1", "9999999"}}));
  LinePrices x = load_prices(s.pl());
  RepResult r{};
  EXPECT_FALSE(s.run("{F12}", [&] { r = PRS_REP(s.st(), x); }));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "zu gross");
  EXPECT_DOUBLE_EQ(num(s, "VK_PRS"), 1);
}

const std::vector<core::BrowseCol> kPriceCols = {
    {"LST-PRS", "LST_PRS", "9999999.99"}, {"EK-PRS", "EK_PRS", "9999999.99"}};

TEST(InPlacePrice, ChangeTestDecidesTheWriteBack) {
  struct Case {
    const char* name;
    Fields line;
    std::string keys;
    double lst, ek, vk;
    bool services_opened;
  };
  const Case cases[] = {
      {"the same list price typed again writes nothing", {}, "{Enter}100{Enter}{Esc}", 100, 0, 1, false},
      {"a purchase price alone stays as typed", {}, "{Right}{Enter}77{Enter}{Esc}", 100, 77, 1, false},
      {"a new list price: the sales price follows", {}, "{Enter}200{Enter}{Esc}", 200, 180, 190, false},
      {"a package list price goes back and the services editor opens",
       {{"BCH_ART", "P"}, {"HOTEL", "SONNE"}, {"HTL_PRS", "100"}},
       "{Enter}200{Enter}{Enter}{F12}",
       100,
       0,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line(c.line));
    s.cs->hs.type(c.keys);
    browse_cells(s, kPriceCols, [&](const Cell& cell) { P_PRS(s.st(), cell); });
    EXPECT_DOUBLE_EQ(num(s, "LST_PRS"), c.lst);
    EXPECT_DOUBLE_EQ(num(s, "EK_PRS"), c.ek);
    EXPECT_DOUBLE_EQ(num(s, "VK_PRS"), c.vk);
    EXPECT_EQ(s.seen.has_value(), c.services_opened);
    if (c.services_opened) {
      EXPECT_SCREEN_CONTAINS(*s.seen, "(Hotel-1)");
    }
  }
}

TEST(PriceWindows, WriteBackWithHandWorkedNumbers) {
  struct Case {
    const char* name;
    void (*editor)(core::Station&);
    std::string keys;
    Fields line;
    std::map<std::string, double> nums;
    std::map<std::string, std::string> texts;
  };
  const Case cases[] = {
      // Esc: inputs unchanged, the derived prices recomputed (stale 1.00 -> 95).
      {"taxes left with Esc", P_TAX, "{Esc}", {}, {{"VK_PRS", 95}, {"EK_PRS", 90}, {"NETTO", 95}}, {}},
      // 10 + 20 + 30.50 taxes: EK 100 - 10 + 60.50, VK 100 - 5 + 60.50.
      {"three taxes", P_TAX, "10{Enter}20{Enter}30.5{Enter}", {}, {{"TAX_3", 30.5}, {"EK_PRS", 150.5}, {"VK_PRS", 155.5}}, {}},
      // Surcharge 1 (8) is bought and sold; the service charge (4) only sold;
      // a transfer price (15) sets the transfer flag.
      {"surcharges and the transfer", P_ZUSCHL, "8{Enter}{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}{Enter}15{Enter}",
       {}, {{"EK_PRS", 98}, {"VK_PRS", 95 + 8 + 4 + 15}}, {{"TRANSFER", "+"}}},
      {"insurances", P_VERSICH, "reise{Enter}20{Enter}{Esc}", {}, {{"VERS_PRS_1", 20}, {"VK_PRS", 115}}, {{"VERS_1", "REISE"}}},
      {"cancellation fee", P_STR, "25{Enter}{Enter}kulanz{Enter}", {{"BEMERKUNG", "STORNO"}},
       {{"STORNO_GEB", 25}, {"VK_PRS", 120}}, {{"STORNO_NTZ", "KULANZ"}}},
      {"direct collection J", P_DI, "J{Enter}", {}, {{"VK_PRS", 95}}, {{"DI_VER", "J"}, {"DI_AGT", "J"}, {"DI_KND", "J"}}},
      {"direct collection refuses any other letter", P_DI, "X{Esc}", {}, {{"VK_PRS", 95}},
       {{"DI_VER", "N"}, {"DI_AGT", "N"}, {"DI_KND", "N"}}},
      // Agency commission on taxes: 5 % of (100 + 10) = 5.50.
      {"commission flags", P_PROVS, "{Enter}{Enter}{Enter}J{Enter}", {{"TAX_1", "10"}},
       {{"AGT_PROVX", 5.5}, {"VK_PRS", 104.5}}, {{"AGT_TP", "J"}, {"VER_TP", "N"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line(c.line));
    s.run(c.keys + "{Esc}", [&] { c.editor(s.st()); });
    s.pl().go_bottom();
    for (const auto& [f, v] : c.nums) EXPECT_DOUBLE_EQ(s.pl().num(f), v) << f;
    for (const auto& [f, v] : c.texts) EXPECT_EQ(s.field(f), v) << f;
  }
}

TEST(PriceWindows, AgencyCommissionFlagsAbsentInVariantA) {
  EditorStation s("A");
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line());
  // Three operator answers, then the window ends: no agency input is read.
  EXPECT_TRUE(s.run("J{Enter}J{Enter}J{Enter}", [&] { P_PROVS(s.st()); }));
  EXPECT_EQ(s.field("VER_MW"), "J");
  EXPECT_EQ(s.field("AGT_TP"), "N");
}

// The flag editor stores what it shows and what is typed: a blank flag
// (an import or an older file) shows as "N", and "N" typed or taken over
// it is stored as "N". Only a flag the editor does not ask keeps a blank.
TEST(PriceWindows, CommissionFlagsStoredAsShownAndTyped) {
  const std::vector<std::string> names = {"VER_TP", "VER_ZP", "VER_MW", "AGT_TP", "AGT_ZP", "AGT_MW"};
  struct Case {
    const char* name;
    const char* variant;
    std::string stored;  // the six flags, one character each ('_': blank)
    std::string keys;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"blank flags answered J N J N N J", "V1", "______", "J{Enter}N{Enter}J{Enter}N{Enter}N{Enter}J{Enter}",
       {"J", "N", "J", "N", "N", "J"}},
      {"blank flags taken as shown", "V1", "______", "{Enter*6}", {"N", "N", "N", "N", "N", "N"}},
      {"blank flags, the window left with Esc", "V1", "______", "{Esc}", {"N", "N", "N", "N", "N", "N"}},
      {"J flags answered N J N J J N", "V1", "JJJJJJ", "N{Enter}J{Enter}N{Enter}J{Enter}J{Enter}N{Enter}",
       {"N", "J", "N", "J", "J", "N"}},
      // Variant A asks the operator's three only: the agency's keep a blank.
      {"variant A: the agency's flags not asked", "A", "______", "N{Enter}J{Enter}N{Enter}",
       {"N", "J", "N", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s(c.variant);
    Fields line;
    for (std::size_t i = 0; i < names.size(); ++i) line[names[i]] = c.stored[i] == '_' ? "" : std::string(1, c.stored[i]);
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line(line));
    s.run(c.keys + "{Esc}", [&] { P_PROVS(s.st()); });
    s.pl().go_bottom();
    std::vector<std::string> stored;
    for (const std::string& n : names) stored.push_back(s.field(n));
    EXPECT_EQ(stored, c.expected);
  }
}

TEST(RefundSlots, WhoTypesWhichSlot) {
  struct Case {
    const char* name;
    bool refunds;
    const char* user;
    Fields line;
    std::array<double, 3> amounts;  // stored afterwards
  };
  const Fields paid{{"BEZ_KND", "+"}, {"BEZ_VER", "+"}};
  Fields first_settled = paid;
  first_settled["RCK_ANR1"] = "7";
  Fields all_settled = paid;
  for (const char* f : {"RCK_ANR1", "RCK_VNR2", "RCK_ANR3"}) all_settled[f] = "7";
  const Case cases[] = {
      {"a clerk types the first open slot", true, "ANNA", paid, {50, 0, 0}},
      {"a clerk skips a settled slot", true, "ANNA", first_settled, {0, 50, 0}},
      {"a clerk with every slot settled types nothing", true, "ANNA", all_settled, {0, 0, 0}},
      {"not paid: not even the refund user types", true, "YQ", {{"BEZ_KND", "+"}}, {0, 0, 0}},
      {"the refund user types every slot, settled ones too", true, "YQ", all_settled, {50, 60, 0}},
      {"price differences need no paid flags", false, "ANNA", {}, {50, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line(c.line));
    s.st().g.P_BENUTZER = c.user;
    // Amount 50; for the refund user four more inputs and slot 2's amount 60.
    const std::string keys = std::string(c.user) == "YQ" ? "50{Enter}{Enter}{Enter}{Enter}{Enter}60{Enter}{Esc}{Enter}"
                                                          : "50{Enter}{Esc}{Enter}";
    s.run(keys, [&] { c.refunds ? P_RCK(s.st()) : P_PDF(s.st()); });
    s.pl().go_bottom();
    const char* stem = c.refunds ? "RCKERST" : "PRS_DIF";
    for (int i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(s.pl().num(stem + std::to_string(i + 1)), c.amounts[static_cast<std::size_t>(i)]) << i;
    EXPECT_DOUBLE_EQ(s.pl().num("VK_PRS"), 95);  // written back in every case
  }
}

TEST(PriceLocks, ALockedLineIsNotEditedAndKeepsItsPrices) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line());
  OtherPl other(s, s.pl().recno());
  db::RecordLock held(other.pl());
  ASSERT_TRUE(held);
  // The message takes a key; no window: the rest stays unread.
  EXPECT_TRUE(s.run("{F12}{Enter}10{Enter}", [&] { P_TAX(s.st()); }));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !");
  EXPECT_EQ(s.cs->hs.backend.keys_left(), 3u);
  held.release();
  EXPECT_DOUBLE_EQ(num(s, "TAX_1"), 0);
  EXPECT_DOUBLE_EQ(num(s, "VK_PRS"), 1);
}

// Two stations at the keys: while the first has the taxes window of a line
// open, the second tries the line's price editors (the list price in
// place, the price window, the taxes window) and is refused; the first
// saves its whole set. Without the first, the same keys of the second
// change the line, so the refusal is the lock's doing.
TEST(PriceLocks, SecondStationAtTheKeysIsRefusedWhileTheFirstEdits) {
  struct Case {
    const char* name;
    std::function<void(EditorStation&)> attempt;  // the second station's keys
    const char* field;
    double stored, typed;  // before; what the attempt stores when it runs alone
  };
  const std::vector<Case> cases = {
      {"list price in place", [](EditorStation& b) {
         b.cs->hs.type("{Enter}300{Enter}");
         browse_cells(b, kPriceCols, [&](const Cell& c) { P_PRS(b.st(), c); });
       }, "LST_PRS", 100, 300},
      {"price window (Ctrl+F5)", [](EditorStation& b) {
         b.cs->hs.type("300{Enter}{Esc}{Enter}{Enter}");
         testing::press(b, Layout::T1, console::key::kCtrlF5, "");
       }, "LST_PRS", 100, 300},
      {"taxes window (Enter on the taxes)", [](EditorStation& b) {
         b.cs->hs.type("77{Enter}{Esc}");
         testing::press(b, Layout::T1, console::key::kEnter, "TAX_1+TAX_2+TAX_3");
       }, "TAX_1", 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool first_editing : {false, true}) {
      SCOPED_TRACE(first_editing ? "while the first edits" : "alone");
      EditorStation a;
      a.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line());
      EditorStation b(a, "V1");
      b.pl().go_bottom();
      int tried = 0;
      auto attempt = [&] {
        ++tried;
        try {
          c.attempt(b);
        } catch (const console::ScriptExhausted&) {
        }
        // Refused: the line is as the first station found it.
        if (first_editing) {
          EXPECT_DOUBLE_EQ(num(b, c.field), c.stored);
        }
      };
      if (!first_editing) {
        attempt();
        EXPECT_DOUBLE_EQ(num(b, c.field), c.typed);
        continue;
      }
      // The first station types tax 1, then (F11) the second tries, then
      // the first types taxes 2 and 3 and leaves the window.
      a.cs->hs.console.bind_hot_key(console::key::kF11, attempt);
      EXPECT_TRUE(a.run("10{Enter}{F11}20{Enter}30.5{Enter}{Esc}", [&] { P_TAX(a.st()); }));
      EXPECT_EQ(tried, 1);
      EXPECT_DOUBLE_EQ(num(a, "LST_PRS"), 100);
      EXPECT_DOUBLE_EQ(num(a, "TAX_1"), 10);
      EXPECT_DOUBLE_EQ(num(a, "TAX_2"), 20);
      EXPECT_DOUBLE_EQ(num(a, "TAX_3"), 30.5);
      EXPECT_DOUBLE_EQ(num(a, "VK_PRS"), 155.5);
      EXPECT_DOUBLE_EQ(num(a, "EK_PRS"), 150.5);
    }
  }
}

// The price window (Ctrl+F5) open at the first station: the second
// station's Ctrl+F5 on the line says that the line is in use and opens no
// window; the first one's prices are stored. With the line free the
// second's window opens and stores what is typed there.
TEST(PriceLocks, PriceWindowOfASecondStationSaysTheLineIsInUse) {
  EditorStation a;
  a.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line());
  EditorStation b(a, "V1");
  b.pl().go_bottom();
  bool b_done = false;
  a.cs->hs.console.bind_hot_key(console::key::kF11, [&] {
    // F12 looks at the message, Enter closes it; a window would read more.
    b_done = b.run("{F12}{Enter}", [&] { testing::press(b, Layout::T1, console::key::kCtrlF5, ""); });
  });
  // The list price, then (F11) the second station; Esc ends the inputs,
  // two keys close the window of the stored values.
  EXPECT_TRUE(a.run("200{F11}{Enter}{Esc}{Enter}{Enter}",
                    [&] { testing::press(a, Layout::T1, console::key::kCtrlF5, ""); }));
  EXPECT_TRUE(b_done);
  ASSERT_TRUE(b.seen);
  EXPECT_SCREEN_CONTAINS(*b.seen, "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !");
  EXPECT_FALSE(b.seen->contains("LST-PRS"));
  EXPECT_DOUBLE_EQ(num(a, "LST_PRS"), 200);
  EXPECT_DOUBLE_EQ(num(a, "VK_PRS"), 190);

  EXPECT_TRUE(b.run("300{Enter}{Esc}{Enter}{Enter}", [&] { testing::press(b, Layout::T1, console::key::kCtrlF5, ""); }));
  EXPECT_DOUBLE_EQ(num(b, "LST_PRS"), 300);
}

// Two stations type taxes into one line again and again, each its own
// value into all three: the stored set is always one station's whole set
// with the prices that belong to it, never a mix.
TEST(PriceLocks, TwoStationsNeverLeaveAMixedPriceSet) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), flight_line());
  const std::uint32_t recno = s.pl().recno();
  auto consistent = [](db::WorkArea& a) {
    const double t = a.num("TAX_1");
    return a.num("TAX_2") == t && a.num("TAX_3") == t && a.num("VK_PRS") == 95 + 3 * t &&
           a.num("EK_PRS") == 90 + 3 * t;
  };
  const bool ok = pelora::testing::run_in_processes(2, [&](int n) {
    EditorStation me(s, "V1");
    me.pl().go_to(recno);
    const double v = n == 0 ? 11 : 22;
    for (int i = 0; i < 40; ++i) {
      {
        // What every price editor does: the line held from load to write-back.
        db::RecordLock lock(me.pl(), recno);
        if (!lock) continue;
        lock.go();
        LinePrices x = load_prices(me.pl());
        x.X_TAX_1 = x.X_TAX_2 = x.X_TAX_3 = bookings::Money::units(v);
        if (PRS_REP(me.st(), x) != RepResult::Saved) return 3;
      }
      me.pl().go_to(recno);
      if (!consistent(me.pl())) return 1;
    }
    return 0;
  });
  EXPECT_TRUE(ok);
  s.pl().go_to(recno);
  EXPECT_TRUE(consistent(s.pl()));
  EXPECT_TRUE(s.pl().num("TAX_1") == 11 || s.pl().num("TAX_1") == 22);
}

}  // namespace
}  // namespace pelora::passengerlist

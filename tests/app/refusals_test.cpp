// Every refusal for a lock another station holds, walked with the lock held
// by a second station on the same data tree: the message names the table
// (or the line's booking) and says what was not done, the held record or
// table is as it was, and a form whose save was refused still shows what
// was typed. A wait of more than a second shows "Bitte warten !" meanwhile.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../passengerlist/editor_fixture.h"
#include "bookings/bookings.h"
#include "cashbooks/cashbooks.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "masterdata/masterdata.h"
#include "office/free_texts.h"
#include "passengerlist/copy_tools.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/passengerlist.h"
#include "products/allotment_screen.h"
#include "products/dated_flight_screen.h"
#include "products/hotel_prices.h"
#include "products/price_screens.h"
#include "products/series_screen.h"
#include "settlements/screen.h"
#include "support/box_check.h"

namespace pelora {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::Fields;
using masterdata::testing::rows_of;
using passengerlist::testing::EditorStation;
using passengerlist::testing::kJul13;
using passengerlist::testing::kJul6;
using passengerlist::testing::kOut;

// What the second station holds (Exclusive: the table opened to itself).
enum class Hold { Record, File, Open, Exclusive };
// One hold of the second station. A case that writes only `{"TABLE"}` gets a record lock on record
// 1. `recno` is read only when `how` is Hold::Record; the other holds cover the whole table.
struct Held {
  const char* table;  // file name in the data directory
  Hold how = Hold::Record;
  // Most cases leave record 1, the first seeded record. The chart cases hold record 2, the account
  // 1000, which the browse shows first.
  std::uint32_t recno = 1;
};

// The records a refusal must leave alone: the held record, or the whole
// table when the file is held or open; read as a third station reads them.
std::vector<std::string> held_rows(const std::filesystem::path& data, const Held& h) {
  // The reader is a station of its own, so the rows do not depend on what the test station has
  // open. Its open ends when `reader` goes out of scope at the return.
  core::testing::OtherStation reader(data);
  EXPECT_TRUE(reader.areas.use(1, h.table, db::OpenMode::Shared)) << h.table;
  db::WorkArea& a = reader.areas.area(1);
  std::vector<std::string> rows;
  // Records run from 1 to lastrec. Under a Record hold only `recno` is kept, so at most one row
  // comes back. Under any other hold every record comes back, in record order, as its raw record
  // text.
  for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
    if (h.how == Hold::Record && r != h.recno) continue;
    a.go_to(r);
    rows.emplace_back(a.raw_record());
  }
  return rows;
}

// Sets up the second station's hold on `h.table` in area 1. Exclusive opens the table to itself.
// The other kinds open it Shared: Record then locks `recno`, File locks the file, and Open locks
// nothing, so the table is simply open elsewhere. The ASSERTs end only this helper, so each caller
// checks HasFatalFailure afterwards.
void take(core::testing::OtherStation& other, const Held& h) {
  const db::OpenMode mode = h.how == Hold::Exclusive ? db::OpenMode::Exclusive : db::OpenMode::Shared;
  ASSERT_TRUE(other.areas.use(1, h.table, mode)) << h.table;
  db::WorkArea& a = other.areas.area(1);
  // The lock is taken on the current record, so the station moves to `recno` before rlock.
  if (h.how == Hold::Record) {
    a.go_to(h.recno);
    ASSERT_TRUE(a.rlock()) << h.table;
  } else if (h.how == Hold::File) {
    ASSERT_TRUE(a.flock()) << h.table;
  }
}

// The text of every box as it opens (a message the keys ran out on may be
// drawn over by the screens it stood on as they close), and every box
// checked for what it leaves behind.
class Messages final : public console::BoxWatch {
 public:
  // Registers itself as the console's box watch for its lifetime and unregisters in the
  // destructor, so the console never calls a destroyed watch. Copying is deleted because the
  // console keeps this object's address.
  explicit Messages(console::Console& console) : console_(console), check_(console) {
    console_.set_box_watch(this);
  }
  ~Messages() override { console_.set_box_watch(nullptr); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // A substring match over every box text seen, so a case can expect a fragment such as
  // "(FLGPRS.DBF)" rather than a whole message.
  bool said(std::string_view text) const {
    for (const std::string& t : texts_)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  // Only for failure output: each box text in brackets on its own line, in the order the boxes
  // opened.
  std::string all() const {
    std::string out;
    for (const std::string& t : texts_) out += "[" + t + "]\n";
    return out;
  }
  const pelora::testing::BoxCheck& check() const { return check_; }

  // The text is kept when the box opens, before anything can draw over it. It is then passed on,
  // so BoxCheck follows the same open, shown, close sequence.
  void opening(const console::ScreenBuffer& screen, std::string_view what) override {
    texts_.emplace_back(what);
    check_.opening(screen, what);
  }
  // Drawing and closing matter only to the check; texts are recorded at opening alone.
  void shown(const console::ScreenBuffer& screen) override { check_.shown(screen); }
  void closed(const console::ScreenBuffer& screen) override { check_.closed(screen); }

 private:
  console::Console& console_;
  pelora::testing::BoxCheck check_;
  // Every opened box's text in order, duplicates kept.
  std::vector<std::string> texts_;
};

// ---- The data of the cases ---------------------------------------------------------------

const std::vector<Fields> kHotels = {{{"HTL_CODE", "H001"}, {"HOTEL", "ZAFIRO"}, {"HTL_KAT", "5*"}},
                                     {{"HTL_CODE", "H002"}, {"HOTEL", "AMBAR"}, {"HTL_KAT", "3*"}}};

// The hotels, and AMBAR's price sheet unless `sheet` is false; the sheet
// table open where the editor finds it.
void hotels(EditorStation& s, bool sheet = true) {
  // Seeds both hotels, plus a sheet for H002 (AMBAR) with S_3T at 100. It then opens HTL_KP in
  // products::kSheetArea, where the editor looks for it. A failed open is a fatal failure that the
  // test loop checks right after the seed.
  add_records(s.st(), "HTL", kHotels);
  if (sheet) add_records(s.st(), "HTL_KP", {{{"HTL_CODE", "H002"}, {"HOTEL", "AMBAR"}, {"S_3T", "100"}}});
  ASSERT_NE(core::open_table(s.st(), {.table = "HTL_KP", .area = products::kSheetArea}), nullptr);
}

// A single TUI fare, DUS to PMI, valid 1 May to 31 October 2025. Being record 1, it is the fare a
// default hold locks.
void fare(EditorStation& s) {
  add_records(s.st(), "FLGPRS", {{{"VER_CODE", "TUI"}, {"VON", "DUS"}, {"NACH", "PMI"}, {"G_DAT_V", "20250501"},
                                  {"G_DAT_B", "20251031"}, {"K1_ERW_RT", "199"}}});
}

// XQ 812 on 6 July with 10 of its seats allotted to agency 005.
void allotment(EditorStation& s) {
  // The allotment of agency "005" starts at 10 and 10. One case later checks that KONT_G and
  // KONT_R still read "10|10".
  s.add_flight(kJul6, kOut, 100, 90);
  s.add_allotment(kJul6, kOut, "005", 10, 10);
}

// XQ 812 on 6 July with a passenger of booking 100 on it (and back on 13 July).
void flight_and_line(EditorStation& s) {
  // The passenger line is record 1, so a default PL_2026 hold locks it, and the messages name its
  // booking, 100.
  s.add_flight(kJul6, kOut, 100, 90);
  s.add_line(kJul6, kJul13);
}

// Record 2, operator "002", is the one the Loeschen case reaches. It is expected back as "*002".
const std::vector<Fields> kOperators = {{{"VER_CODE", "001"}, {"VERANST", "ALPHA REISEN"}},
                                        {{"VER_CODE", "002"}, {"VERANST", "BETA TOURS"}},
                                        {{"VER_CODE", "003"}, {"VERANST", "GAMMA TRAVEL"}},
                                        {{"VER_CODE", "004"}, {"VERANST", "ALPHA BETA"}}};

// Booking 7 with one line and its invoice of 500, 100 paid.
void invoiced(EditorStation& s) {
  // The passenger line of booking 7 carries RECH_NR 7, tying it to the invoice written below. The
  // invoice's RESTBETRAG of 400 is BETRAG 500 less the 100 paid.
  s.add_line({}, {}, {{"BCH_NR", "7"}, {"RECH_NR", "7"}, {"BEZ_KND", "-"}, {"AGT_CODE", "001"}});
  const Fields invoice{{"RECH_NR", "7"}, {"BCH_NR", "7"}, {"RECH", "2"}, {"RECH_DAT", "20260301"},
                       {"BETRAG", "500"}, {"ANZAHLNG_1", "100"}, {"ANZAHLNG_G", "100"}, {"RESTBETRAG", "400"},
                       {"WAEHRUNG", "EUR"}};
  // A free area under its own alias, so the seeding does not take an area the screens under test
  // use.
  const int area = s.st().areas.free_area();
  db::WorkArea* rech = core::open_table(s.st(), {.table = "RECH", .area = area, .alias = "SEEDRECH"}, false);
  ASSERT_NE(rech, nullptr);
  ASSERT_TRUE(rech->append_blank());
  // Each value is stored by its field's declared type. Numeric fields are parsed with stod ("500"
  // becomes 500.0), dates go through from_dtos ("20260301"), and anything else is stored as text
  // unchanged.
  for (const auto& [name, value] : invoice) {
    if (rech->field_desc(rech->field(name)).type == db::FieldType::Numeric)
      rech->set_num(name, std::stod(value));
    else if (rech->field_desc(rech->field(name)).type == db::FieldType::Date)
      rech->set_date(name, text::from_dtos(value));
    else
      rech->set_text(name, value);
  }
  // The new record is committed and unlocked before the area is closed. Area 1 is selected again
  // so later steps start on the passenger list.
  rech->commit();
  rech->unlock();
  s.st().areas.close(area);
  s.st().areas.select(1);
}

// Accounts 4400, 1000 and 1200 (in this order of records; 1000 shows first).
void chart(EditorStation& s) {
  // Appended in this order, the records are 4400, 1000, 1200. The Del case therefore expects the
  // mark on the second row.
  add_records(s.st(), "BH_CODES",
              {{{"CODE", "4400"}, {"ART", "ERLOESE"}}, {{"CODE", "1000"}, {"ART", "KASSE"}}, {{"CODE", "1200"}, {"ART", "BANK"}}});
}

void series(EditorStation& s) {
  // One XQ 812 series, DUS to AYT, Mondays, valid 1 to 31 July 2026. Being record 1, it is the
  // series a default hold locks.
  add_records(s.st(), "FLGKONTG", {{{"FLG_CODE", "XQ"}, {"FLG_NR", "812"}, {"VON", "DUS"}, {"NACH", "AYT"},
                                    {"FLG_TAG", "MO"}, {"G_DAT_V", "20260701"}, {"G_DAT_B", "20260731"},
                                    {"KONT_G", "100"}}});
}

// ---- The cases -----------------------------------------------------------------------------------

// "Listen/Aendern/Eingeben" of the fares with the filter box left empty.
const std::string kFareGrid = "{Enter}{Enter*5}";
// The invoice list: 300 paid on 15.03.26 by transfer in the deposit editor.
const std::string kDepositTyped =
    "{Enter}{Enter}{Enter}{Right*5}{Enter}300{Enter}150326{Enter}ueberweisung{Enter}{Enter}{Enter}{Esc}";
// "Listen/Aendern" of the dated flights with the filter box left empty.
const std::string kFlightGrid = "{Enter}{Enter*7}";
// "Listen/Aendern/Eingeben" of the agency allotments with the filter box left empty.
const std::string kAllotmentGrid = "{Enter}{Enter*7}";

// Puts the passenger list in area 1 on record `recno`, with order 0 set first, as the list's own
// keys would before calling an entry.
void in_list(EditorStation& s, std::uint32_t recno) {
  s.st().areas.select(1);
  s.pl().set_order(0);
  s.pl().go_to(recno);
}

// `entry` called on line `recno` of the passenger list, as its keys call it.
std::function<void(EditorStation&)> on_line(std::uint32_t recno, std::function<void(core::Station&)> entry) {
  // `recno` is captured by value and `entry` is moved in, so the returned function stays usable
  // when cases() is built and later run.
  return [recno, entry = std::move(entry)](EditorStation& s) {
    in_list(s, recno);
    entry(s.st());
  };
}

// One refusal: the seed, the hold, the scripted keys, the call under test, and the message
// fragments it must show.
struct Case {
  const char* what;
  // May be null; the new flight series case seeds nothing, and the loop skips a null seed.
  std::function<void(EditorStation&)> seed;
  Held held;
  // Typed in full before `run` starts. When the script runs out, console::ScriptExhausted is
  // thrown, and the test loop catches it.
  std::string keys;
  std::function<void(EditorStation&)> run;
  std::vector<const char*> says;  // each in a message box or on the screen at the end
  // After the run, the held table released: what was typed and kept, or
  // what the refusal did change (a deletion mark); the held rows are then
  // not compared.
  std::function<void(EditorStation&, const pelora::testing::ScreenText&)> after = {};
  // True only in the two "marks only" cases. There the refusal does change the held table by
  // setting a deletion mark, so the loop skips the before/after comparison and `after` checks the
  // mark.
  bool held_changes = false;
};

// Built once, on the first call, as a function-local static. Each case's functions are copied from
// here into nothing; the loop reads them by reference.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      // ---- Products -------------------------------------------------------------------------
      {"hotel price sheet: the save of a sheet held elsewhere keeps the typed prices",
       [](EditorStation& s) { hotels(s); }, {"HTL_KP"},
       // AMBAR, "Preise aendern" J, season B, board and 3 days typed, "E";
       // the refusal; season B again shows what was typed.
       "{Enter}J{Enter}B{Enter}VP{Enter}{Down*7}333{PgDn}E{Enter}{Enter}B{Enter}",
       [](EditorStation& s) { products::HTL_KP_E(s.st()); },
       {"Offene Datei, Zugriff zur Zeit nicht moeglich ! (HTL_KP.DBF)", "Preise nicht gespeichert !"},
       [](EditorStation&, const pelora::testing::ScreenText& screen) {
         // The typed 3-day price of 333 is shown again as 333.00 after the refused save, so what
         // was typed survived.
         EXPECT_TRUE(screen.contains("333.00")) << screen.dump();
       }},
      {"hotel price sheet: a new sheet while the table is locked, after a wait",
       [](EditorStation& s) { hotels(s, false); }, {"HTL_KP", Hold::File},
       "{Enter}S{Enter}HP{Enter}{PgDn}W{Enter}",
       [](EditorStation& s) { products::HTL_KP_E(s.st()); },
       {"Bitte warten !", "(HTL_KP.DBF)", "Preise nicht gespeichert !"}},
      {"fares: Enter on a cell of a fare held elsewhere", [](EditorStation& s) { fare(s); }, {"FLGPRS"},
       kFareGrid + "{Enter}", [](EditorStation& s) { products::FLGPRS(s.st()); },
       {"(FLGPRS.DBF)", "Aenderung nicht moeglich !"}},
      {"fares: Ctrl+Enter opens no form on a fare held elsewhere", [](EditorStation& s) { fare(s); }, {"FLGPRS"},
       kFareGrid + "{Ctrl+Enter}", [](EditorStation& s) { products::FLGPRS(s.st()); },
       {"(FLGPRS.DBF)", "Aenderung nicht moeglich !"}},
      {"fares: Del on a fare held elsewhere", [](EditorStation& s) { fare(s); }, {"FLGPRS"}, kFareGrid + "{Del}",
       [](EditorStation& s) { products::FLGPRS(s.st()); }, {"(FLGPRS.DBF)", "Loeschmarkierung nicht geaendert !"}},
      {"fares: F6 while the table is locked keeps the new fare for the next F6", [](EditorStation& s) { fare(s); },
       {"FLGPRS", Hold::File},
       kFareGrid + "{F6}TUI{Enter}DUS{Enter}PMI{Enter}010526{Enter}311026{PgDn}{Enter}{F6}{F12}",
       [](EditorStation& s) { products::FLGPRS(s.st()); }, {"(FLGPRS.DBF)", "Eintrag nicht gespeichert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // The form of the next F6, as F12 saw it.
         ASSERT_TRUE(s.seen);
         // `seen` is the form as F12 captured it during the second F6. The end date typed before
         // the refusal, 311026, shows there as 31.10.26.
         EXPECT_TRUE(s.seen->contains("31.10.26")) << s.seen->dump();
       }},
      {"fares: Loeschen while another station has the table open", [](EditorStation& s) { fare(s); },
       {"FLGPRS", Hold::Open}, "{Right}{Enter}J{Enter}", [](EditorStation& s) { products::FLGPRS(s.st()); },
       {"(FLGPRS.DBF)", "Markierte Eintraege nicht entfernt !"}},
      {"fares: Sortieren while another station has the table open", [](EditorStation& s) { fare(s); },
       {"FLGPRS", Hold::Open}, "{Right}{Right}{Enter}", [](EditorStation& s) { products::FLGPRS(s.st()); },
       {"(FLGPRS.DBF)", "Nicht sortiert !"}},
      {"dated flights: Enter on GES. of a flight held elsewhere", [](EditorStation& s) { flight_and_line(s); },
       {"FLGKONT"}, kFlightGrid + "{Right*9}{Enter}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"(FLGKONT.DBF)", "Platzzahl nicht geaendert !"}},
      {"dated flights: the class of a flight held elsewhere", [](EditorStation& s) { flight_and_line(s); },
       {"FLGKONT"}, kFlightGrid + "{Right*11}{Enter}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"(FLGKONT.DBF)", "Aenderung nicht moeglich !"}},
      {"dated flights: Del on a flight held elsewhere", [](EditorStation& s) { flight_and_line(s); }, {"FLGKONT"},
       kFlightGrid + "{Del}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"(FLGKONT.DBF)", "Loeschmarkierung nicht geaendert !"}},
      {"dated flights: the times of a flight held elsewhere change no passenger",
       [](EditorStation& s) { flight_and_line(s); }, {"FLGKONT"},
       kFlightGrid + "{Right*7}{Enter}8.15{Enter}12.05{Enter}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"(FLGKONT.DBF)", "Flugzeiten nicht geaendert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // The refused time change wrote nothing to the passenger. The line's H_ABFLUG still reads
         // 0.00.
         EXPECT_EQ(rows_of(s.st(), "PL_2026", {"H_ABFLUG"}), std::vector<std::string>{"0.00"});
       }},
      {"dated flights: a passenger held elsewhere keeps the old times, after a wait",
       [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"},
       kFlightGrid + "{Right*7}{Enter}8.15{Enter}12.05{Enter}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"Bitte warten !", "1 Passagier(e) gesperrt, Flugzeiten dort nicht geaendert ! (PL_2026.DBF)"}},
      {"dated flights: F10 marks what it can and names the table of a flight held elsewhere",
       [](EditorStation& s) {
         // Two flights; only record 1 is held. F10 marks the second and reports one flight held.
         s.add_flight(kJul6, kOut, 100, 90);
         s.add_flight(kJul13, kOut, 100, 90);
       },
       {"FLGKONT"}, kFlightGrid + "{F10}J{Enter}", [](EditorStation& s) { products::FLGKONT(s.st()); },
       {"(FLGKONT.DBF)", "1 Flug/Fluege gesperrt, dort Loeschmarkierung nicht geaendert !"}},
      {"dated flights: Reindex while the table is locked", [](EditorStation& s) { flight_and_line(s); },
       {"FLGKONT", Hold::File}, kFlightGrid + "{Esc}{Right}{Enter}",
       [](EditorStation& s) { products::FLGKONT(s.st()); }, {"(FLGKONT.DBF)", "Index nicht neu aufgebaut !"}},
      {"agency allotments: the seats of an allotment held elsewhere",
       allotment,
       {"FLGKONTA"}, kAllotmentGrid + "{Right*10}{Enter}", [](EditorStation& s) { products::FLGKONTA(s.st()); },
       {"(FLGKONTA.DBF)", "Platzzahl nicht geaendert !"}},
      {"agency allotments: the seats of an allotment whose flight is held elsewhere",
       allotment,
       {"FLGKONT"}, kAllotmentGrid + "{Right*10}{Enter}12{Enter}",
       [](EditorStation& s) { products::FLGKONTA(s.st()); }, {"(FLGKONT.DBF)", "Platzzahl nicht geaendert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // Typing 12 seats was refused because the flight was held. The allotment's KONT_G and
         // KONT_R stay at the seeded 10 and 10.
         EXPECT_EQ(rows_of(s.st(), "FLGKONTA", {"KONT_G", "KONT_R"}), std::vector<std::string>{"10|10"});
       }},

      {"agency allotments: Ctrl+Backspace on an allotment held elsewhere",
       allotment,
       {"FLGKONTA"}, kAllotmentGrid + "{Ctrl+BackSpace}", [](EditorStation& s) { products::FLGKONTA(s.st()); },
       {"(FLGKONTA.DBF)", "Kontingent nicht geloescht !"}},
      {"hotel price viewer: Del on a sheet held elsewhere", [](EditorStation& s) { hotels(s); }, {"HTL_KP"},
       "{Enter}{Del}", [](EditorStation& s) { products::HTL_KP(s.st()); },
       {"(HTL_KP.DBF)", "Loeschmarkierung nicht geaendert !"}},
      {"hotel price window while another station has the sheets to itself",
       [](EditorStation& s) { add_records(s.st(), "HTL_KP", {{{"HTL_CODE", "H002"}, {"HOTEL", "AMBAR"}}}); },
       {"HTL_KP", Hold::Exclusive}, "", [](EditorStation& s) { products::HTL_KP_X(s.st()); },
       {"Offene Datei, Zugriff zur Zeit nicht moeglich ! (HTL_KP.DBF)"}},
      {"hotel price sheets: Reindex while the table is locked", [](EditorStation& s) { hotels(s); },
       {"HTL_KP", Hold::File}, "{Right*3}{Enter}", [](EditorStation& s) { products::HTL_KP(s.st()); },
       {"(HTL_KP.DBF)", "Index nicht neu aufgebaut !"}},
      {"flight series: a new series while the table is locked keeps what was typed",
       nullptr, {"FLGKONTG", Hold::File},
       "{Enter*6}{Enter}{F6}PC {Enter}1012{Enter}DUS{Enter}PMI{Enter}{Enter}SA{Enter}8.00{Enter}10.15{Enter}"
       "010826{Enter}290826{Enter}150{Enter}Y{Enter}{Enter}{Enter}{F6}{F12}",
       [](EditorStation& s) { products::FLGKONTG(s.st()); },
       {"Bitte warten !", "(FLGKONTG.DBF)", "Flugkontingent nicht gespeichert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // The form of the next F6, as F12 saw it, still holds the typed flight number 1012.
         ASSERT_TRUE(s.seen);
         EXPECT_TRUE(s.seen->contains("1012")) << s.seen->dump();
       }},
      {"flight series: Del on a series held elsewhere", [](EditorStation& s) { series(s); }, {"FLGKONTG"},
       "{Enter*6}{Del}", [](EditorStation& s) { products::FLGKONTG(s.st()); },
       {"(FLGKONTG.DBF)", "Loeschmarkierung nicht geaendert !"}},
      {"flight series: extending a series held elsewhere", [](EditorStation& s) { series(s); }, {"FLGKONTG"},
       "{Enter*6}{Right*10}{Enter}{Enter}140826{Enter}", [](EditorStation& s) { products::FLGKONTG(s.st()); },
       {"(FLGKONTG.DBF)", "Flugkontingent nicht geaendert !"}},
      {"flight series: Sortieren while another station has the table open", [](EditorStation& s) { series(s); },
       {"FLGKONTG", Hold::Open}, "{Right*2}{Enter}", [](EditorStation& s) { products::FLGKONTG(s.st()); },
       {"(FLGKONTG.DBF)", "Nicht sortiert !"}},

      // ---- Leg changes --------------------------------------------------------------------------
      {"leg swap on a line another station has open", [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"},
       "J{Enter}",
       on_line(1, bookings::HR_WECH),
       {"(BCH-NR 100)", "Fluege nicht getauscht !"}},
      {"leg move on a line another station has open", [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"},
       "1{Enter}2{Enter}",
       on_line(1, [](core::Station& st) { bookings::FLG_WECH(st, 1); }),
       {"(BCH-NR 100)", "Flug nicht verschoben !"}},
      {"airports of a line another station has open", [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"},
       "{Enter}{Enter}IST{Enter}AYT{Enter}{Enter}{Enter}{Enter}{Enter}",
       on_line(1, bookings::FLG_HFN),
       {"(BCH-NR 100)", "Flughaefen nicht geaendert !"}},
      {"leg change of a line another station holds: the wait shows, the booking is named",
       [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"}, "",
       on_line(1, [](core::Station& st) { passengerlist::P_HR_OPX(st, 'H'); }),
       {"Bitte warten !", "Buchung oder Flug zur Zeit gesperrt ! Nichts geaendert ! (BCH-NR 100)"}},
      {"leg change whose flight another station holds", [](EditorStation& s) { flight_and_line(s); },
       {"FLGKONT"}, "",
       on_line(1, [](core::Station& st) { passengerlist::P_HR_OPX(st, 'H'); }),
       {"Bitte warten !", "Nichts geaendert ! (FLGKONT.DBF)"}},

      // ---- Passenger list -----------------------------------------------------------------------
      {"an editor of a line another station has open", [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"},
       "",
       on_line(1, passengerlist::P_NAME),
       {"Datensatz in Bearbeitung ! Spaeter nochmal versuchen ! (BCH-NR 100)", "Nichts geaendert !"}},
      {"the flight clipboard pasted into a line another station has open",
       [](EditorStation& s) {
         // Record 1, with no flights, is the default-held line and reports booking 100. Record 2,
         // booking 200, has the flights of 6 and 13 July to copy.
         s.add_line({}, {});
         s.add_line(kJul6, kJul13, {{"BCH_NR", "200"}});
       },
       {"PL_2026"}, "K{Enter}{Enter}E{Enter}",
       [](EditorStation& s) {
         in_list(s, 2);
         passengerlist::P_FLG_KE(s.st());
         in_list(s, 1);
         passengerlist::P_FLG_KE(s.st());
       },
       {"(BCH-NR 100)", "Fluege nicht eingefuegt !"}},
      {"cancelling a line another station has open, after a wait",
       [](EditorStation& s) { flight_and_line(s); }, {"PL_2026"}, "S{Enter}E{Enter}",
       on_line(1,
               [](core::Station& st) {
                 // P_STOR takes the flag by reference; its value afterwards is not checked.
                 bool code = false;
                 passengerlist::P_STOR(st, code);
               }),
       {"Bitte warten !", "(BCH-NR 100)", "Status nicht geaendert !"}},
      {"a paid flag of a line another station has open, after a wait",
       [](EditorStation& s) {
         // The paid flags are made editable before the line is added, so P_BEZ reaches the locking
         // step rather than refusing the edit outright.
         s.st().settings.put(passengerlist::kPaidFlagsEditable, true);
         flight_and_line(s);
       },
       {"PL_2026"}, "",
       on_line(1, [](core::Station& st) { passengerlist::P_BEZ(st, "BEZ_KND"); }),
       {"Bitte warten !", "(BCH-NR 100)", "BEZ_KND nicht geaendert !"}},
      {"the deposits of the paid flags while the invoice is held elsewhere",
       [](EditorStation& s) {
         // Same setting as the case above. The invoice table is then opened in
         // core::area::kInvoices, where P_BEZ finds it.
         s.st().settings.put(passengerlist::kPaidFlagsEditable, true);
         invoiced(s);
         ASSERT_NE(core::open_table(s.st(), {.table = "RECH", .area = core::area::kInvoices}), nullptr);
       },
       {"RECH2026"}, "+{Enter}{Enter}400{Enter}{Enter}{Enter}{Enter}{Enter}",
       on_line(1, [](core::Station& st) { passengerlist::P_BEZ(st, "BEZ_KND"); }),
       {"(RECH2026.DBF)", "Anzahlungen nicht gespeichert !"}},

      {"settlements: Tab on a line another station has open",
       [](EditorStation& s) {
         // Both lines belong to agency 011. Record 1, MEIER of booking 101, is the one held, hence
         // "(BCH-NR 101)". All areas are closed so ABR_MENU opens its own tables.
         s.st().g.P_VERSION = "V2";
         s.add_lines({{{"AGT_CODE", "011"}, {"NAME", "MEIER"}, {"BCH_NR", "101"}, {"VK_PRS", "100.40"},
                       {"BEZ_KND", "-"}, {"BEZ_VER", "-"}},
                      {{"AGT_CODE", "011"}, {"NAME", "SCHULZ"}, {"BCH_NR", "102"}, {"VK_PRS", "100.30"},
                       {"BEZ_KND", "-"}, {"BEZ_VER", "-"}}});
         s.st().areas.close_all();
       },
       {"PL_2026"}, "{Enter}011{PgDn}  {Tab}{Enter}",
       [](EditorStation& s) { settlements::ABR_MENU(s.st(), settlements::Side::Agency); },
       {"(BCH-NR 101)", "Markierung nicht gesetzt !"}},

      // ---- Documents ----------------------------------------------------------------------------
      {"the deposit editor of the invoice list while the invoice is held elsewhere",
       [](EditorStation& s) { invoiced(s); }, {"RECH2026"},
       kDepositTyped,
       [](EditorStation& s) { documents::invoice_list(s.st()); },
       {"(RECH2026.DBF)", "Anzahlungen nicht gespeichert !"}},
      {"the deposit editor of the invoice list while a line of the booking is held elsewhere",
       [](EditorStation& s) { invoiced(s); }, {"PL_2026"},
       kDepositTyped,
       [](EditorStation& s) { documents::invoice_list(s.st()); },
       {"(BCH-NR 7)", "1 Passagier(e) gesperrt, Bezahlt-Kennzeichen dort nicht geaendert !"}},

      {"the silent invoice run while the invoice is held elsewhere", [](EditorStation& s) { invoiced(s); },
       {"RECH2026"}, "", [](EditorStation& s) { documents::RECH(s.st(), documents::RechMode::Silent, 7); },
       {"(RECH2026.DBF)", "Rechnung nicht gespeichert !"}},
      {"invoice list: Del on an invoice held elsewhere", [](EditorStation& s) { invoiced(s); }, {"RECH2026"},
       "{Enter}{Enter}{Enter}{Del}", [](EditorStation& s) { documents::invoice_list(s.st()); },
       {"(RECH2026.DBF)", "Rechnung nicht geloescht !"}},

      // ---- Cash books and office ----------------------------------------------------------------
      {"chart of accounts: F6 while the chart is locked", [](EditorStation& s) { chart(s); },
       {"BH_CODES", Hold::File}, "{F6}8000{Enter}ZINSEN{Enter}", [](EditorStation& s) { cashbooks::BH_CX(s.st()); },
       {"(BH_CODES.DBF)", "Konto nicht gespeichert !"}},
      {"chart of accounts: Enter on an account held elsewhere", [](EditorStation& s) { chart(s); },
       {"BH_CODES", Hold::Record, 2}, "{Right}{Enter}", [](EditorStation& s) { cashbooks::BH_CX(s.st()); },
       {"(BH_CODES.DBF)", "Aenderung nicht moeglich !"}},
      {"chart of accounts: Del of an account held elsewhere", [](EditorStation& s) { chart(s); },
       {"BH_CODES", Hold::Record, 2}, "{Del}J{Enter}", [](EditorStation& s) { cashbooks::BH_CX(s.st()); },
       {"(BH_CODES.DBF)", "Konto nicht geloescht !"}},
      {"chart of accounts: Del while another station has the chart open marks only",
       [](EditorStation& s) { chart(s); }, {"BH_CODES", Hold::Open}, "{Del}J{Enter}",
       [](EditorStation& s) { cashbooks::BH_CX(s.st()); }, {"(BH_CODES.DBF)", "Konto nur zum Loeschen markiert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // Only the second record, account 1000, now carries the deletion mark, shown as the
         // leading "*". Both other accounts are unchanged.
         EXPECT_EQ(rows_of(s.st(), "BH_CODES", {"CODE"}), (std::vector<std::string>{"4400", "*1000", "1200"}));
       },
       true},
      {"chart of accounts: F10 while the chart is locked, after a wait", [](EditorStation& s) { chart(s); },
       {"BH_CODES", Hold::File}, "{F10}", [](EditorStation& s) { cashbooks::BH_CX(s.st()); },
       {"Bitte warten !", "(BH_CODES.DBF)", "Index nicht neu aufgebaut !"}},
      {"free texts: Speichern while the table is locked, after a wait",
       [](EditorStation& s) { s.st().areas.set_default_mode(db::OpenMode::Shared); }, {"TXT", Hold::File},
       "{Enter}notiz{Enter}Notizen{Enter}Hallo{Esc}{Enter}{Enter}{Enter}",
       [](EditorStation& s) { office::TXT(s.st()); },
       {"Bitte warten !", "(TXT.DBF)", "Text nicht gespeichert !"}},

      // ---- Master data --------------------------------------------------------------------------
      {"operators: Loeschen while another station has the screen open marks only",
       [](EditorStation& s) { add_records(s.st(), "VER", kOperators); }, {"VER", Hold::Open},
       "{Enter}2{Enter}{Esc}{Enter}{Down*3}{Enter}J{Enter}", [](EditorStation& s) { masterdata::VER(s.st()); },
       {"Offene Datei, Zugriff zur Zeit nicht moeglich ! (VER.DBF)", "Eintrag nur zum Loeschen markiert !"},
       [](EditorStation& s, const pelora::testing::ScreenText&) {
         // Only operator 002, record 2, carries the deletion mark; the other three are unchanged.
         EXPECT_EQ(rows_of(s.st(), "VER", {"VER_CODE"}), (std::vector<std::string>{"001", "*002", "003", "004"}));
       },
       true},
      {"operators: Eingeben while the table is locked", [](EditorStation& s) { add_records(s.st(), "VER", kOperators); },
       {"VER", Hold::File}, "{Down*2}{Enter}NEU{PgDn}", [](EditorStation& s) { masterdata::VER(s.st()); },
       {"(VER.DBF)", "Eintrag nicht gespeichert !"}},
      {"agency look-up while another station has the agencies to itself",
       [](EditorStation& s) { add_records(s.st(), "AGT", {{{"AGT_CODE", "005"}, {"AGENTUR", "SONNE REISEN"}}}); },
       {"AGT", Hold::Exclusive}, "", [](EditorStation& s) { masterdata::AGTX(s.st()); },
       {"Offene Datei, Zugriff zur Zeit nicht moeglich ! (AGT.DBF)"}},
      {"the own agency held elsewhere",
       [](EditorStation& s) { add_records(s.st(), "AGT", {{{"AGT_CODE", "001"}, {"AGENTUR", "SONNE REISEN"}}}); },
       {"AGT"}, "{Enter}",
       [](EditorStation& s) { masterdata::AGT_E(s.st()); }, {"(AGT.DBF)", "Aenderung nicht moeglich !"}},
  };
  return kCases;
}

// Each case gets a fresh EditorStation and its own second station on the same data directory. The
// rows held are read before the hold and again after both stations close their tables.
TEST(Refusals, EachNamesWhatAnotherStationHoldsAndWhatWasNotDone) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    // A new station per case, so no table, lock or key left over from one case reaches the next.
    EditorStation s;
    if (c.seed) c.seed(s);
    // Catches ASSERT failures inside the seed helpers. The return ends the whole test, so the
    // cases after it do not run.
    if (::testing::Test::HasFatalFailure()) return;
    const std::filesystem::path data = s.st().data_dir();
    // Read before the hold: a table held to itself cannot be read.
    const std::vector<std::string> before = held_rows(data, c.held);
    // Created only after `before` is read, since an Exclusive hold would stop the reader from
    // opening the table.
    core::testing::OtherStation other(data);
    take(other, c.held);
    if (::testing::Test::HasFatalFailure()) return;
    // This first value is always replaced inside the block below; it is declared here so `after`
    // can be given the last screen.
    pelora::testing::ScreenText screen = s.cs->hs.screen();
    {
      // Scoped so the watch unregisters before any tables close. Only boxes the case itself opens
      // are recorded and checked.
      Messages messages(s.cs->hs.console);
      s.cs->hs.type(c.keys);
      try {
        // Running out of keys is the normal end for many cases: the script stops on the refusal or
        // on the form shown after it.
        c.run(s);
      } catch (const console::ScriptExhausted&) {
        // The keys ran out on the message or on the form that follows it.
      }
      // Taken after the run has returned or thrown, so it is the screen the keys left, with the
      // boxes still open on it.
      screen = s.cs->hs.screen();
      for (const char* text : c.says)
        EXPECT_TRUE(messages.said(text)) << text << "\nboxes:\n" << messages.all() << screen.dump();
      // BoxCheck's faults cover every box opened during the run, not only the refusal messages.
      EXPECT_TRUE(messages.check().faults().empty()) << messages.check().report();
    }
    // The second station lets go first, then the test station. This lets the third reader in
    // held_rows open the table Shared even after an Exclusive hold.
    other.areas.close_all();
    s.st().areas.close_all();
    // Cases that mark a record skip this comparison, because their held rows are meant to differ.
    if (!c.held_changes) {
      EXPECT_EQ(held_rows(data, c.held), before);
    }
    // Runs with both stations closed, so it reads the tables as stored.
    if (c.after) c.after(s, screen);
  }
}

// The new record a refusal kept is saved by the next F6 without more
// typing; values put in the form since (a new listing's filter box, Alt+F6)
// are saved only when something is typed, as before any refusal.
TEST(Refusals, ANewPriceKeptAfterARefusalIsNotSavedOnceTheFormHoldsOtherValues) {
  // Each case names a table and a screen. The same fare is typed, its save is refused under a file
  // lock, and then `between` frees the table with F11 and puts other values into the form.
  const struct {
    const char* what;
    const char* table;
    void (*run)(core::Station&);
    std::string between;  // after the refusal, the table free again (F11)
  } cases[] = {
      {"fares: Alt+F6", "FLGPRS", products::FLGPRS, "{F11}{Alt+F6}{Enter}"},
      // The taxes' filter box writes the form's route and validity.
      {"taxes: listed again", "FLGTAX", products::FLGTAX,
       "{Esc}{F11}{Enter}TUI{Enter}DUS{Enter}PMI{Enter}010525{Enter}311025{Enter}"},
  };
  // In each case a new fare, 1 May to 31 October 2026, is refused. The form then takes other
  // values, and F6, PgDn follows with nothing typed. The table must still hold only the seeded
  // record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorStation s;
    // The one seeded record, valid 1 May to 31 October 2025, is the only G_DAT_V row expected at
    // the end.
    add_records(s.st(), c.table, {{{"VER_CODE", "TUI"}, {"VON", "DUS"}, {"NACH", "PMI"}, {"G_DAT_V", "20250501"},
                                   {"G_DAT_B", "20251031"}}});
    const std::filesystem::path data = s.st().data_dir();
    core::testing::OtherStation other(data);
    // The whole table is locked, so the first F6 save of the typed fare is refused.
    take(other, {c.table, Hold::File});
    if (::testing::Test::HasFatalFailure()) return;
    // F11 in the script closes the second station's areas, freeing the table at that point in the
    // keys.
    s.cs->hs.console.bind_hot_key(console::key::kF11, [&] { other.areas.close_all(); });
    s.cs->hs.type(kFareGrid + "{F6}TUI{Enter}DUS{Enter}PMI{Enter}010526{Enter}311026{PgDn}{Enter}" + c.between +
                  "{F6}{PgDn}{Esc}{Esc}");
    // Running out of keys after the last Esc is expected, and is ignored.
    try {
      c.run(s.st());
    } catch (const console::ScriptExhausted&) {
    }
    // Closed before counting, so rows_of reads the table as the screen left it on disk.
    s.st().areas.close_all();
    // A count of 1 means the kept fare was not saved by the later F6 once other values stood in
    // the form.
    EXPECT_EQ(rows_of(s.st(), c.table, {"G_DAT_V"}).size(), 1u) << s.cs->hs.screen().dump();
  }
}

}  // namespace
}  // namespace pelora

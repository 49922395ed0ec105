// The passenger line of booking entry, driven by keys on the tables the
// booking driver opens: a family on a package with two hotels (prices by
// season and nights, the child reduction once, the infant without seat,
// the request when the allotment is full, the customer captured), NONAME
// counts, the same name found in the passenger list, and the rules.

#include "bookings/passenger_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../products/flight_fixture.h"
#include "platform/console/keys.h"
#include "booking_fixture.h"
#include "bookings/hotel_step.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::bookings {
namespace {

using masterdata::testing::add_records;
using products::FlightId;
using products::testing::d;
using testing::BookingStation;

const FlightId kOut{"XQ", "812", "DUS", "AYT", ""};
const FlightId kBack{"XQ", "813", "AYT", "DUS", ""};

TEST(PassengerRules, TitlesNamesFullLegsAndNonameCounts) {
  for (std::string_view t : {"MR", "MRS", "CHD", "INF", "GRP", "AUT", "PKW", "   ", ""})
    EXPECT_TRUE(title_accepted(t)) << t;
  for (std::string_view t : {"MRX", "XX", "DR"}) EXPECT_FALSE(title_accepted(t)) << t;
  EXPECT_TRUE(is_noname("NONAME  "));
  EXPECT_TRUE(is_noname("NO NAME"));
  EXPECT_FALSE(is_noname("NONAMES"));

  EXPECT_TRUE(leg_full({true, 0, false}));
  EXPECT_TRUE(leg_full({true, -2, false}));
  EXPECT_FALSE(leg_full({true, 1, false}));
  EXPECT_FALSE(leg_full({false, 0, false}));  // open or no leg
  EXPECT_FALSE(leg_full({true, 0, true}));    // typed extra flight: seats not counted

  const RequestLeg five{true, 5, false}, none{}, extra{true, 0, true};
  EXPECT_EQ(noname_refusal(5, five, none), std::nullopt);
  EXPECT_EQ(noname_refusal(6, five, none), "Anzahl der NONAME-Buchungen ueberschreiten das H-Kontingent !");
  EXPECT_EQ(noname_refusal(6, none, five), "Anzahl der NONAME-Buchungen ueberschreiten das R-Kontingent !");
  EXPECT_EQ(noname_refusal(6, extra, extra), std::nullopt);
}

TEST(PassengerRules, WhenTheCustomerAddressIsCaptured) {
  BookingStation b;
  core::Station& st = b.st();
  st.settings.put(kAddressCaptureExtraAgency.def(), "007");
  struct Case {
    const char* what;
    bool flag;
    const char* variant;
    const char* agency;
    const char* title;
    const char* name;
    bool captured_before, captures;
  };
  const Case cases[] = {
      {"own agency", true, "V1", "001", "MR ", "WEBER", false, true},
      {"the setting's agency", true, "V2", "007", "MRS", "WEBER", false, true},
      {"another agency", true, "V1", "005", "MR ", "WEBER", false, false},
      {"travel agency: any", true, "A", "005", "MR ", "WEBER", false, true},
      {"flag off", false, "V1", "001", "MR ", "WEBER", false, false},
      {"child", true, "V1", "001", "CHD", "WEBER", false, false},
      {"placeholder", true, "V1", "001", "MR ", "NONAME", false, false},
      {"once per booking", true, "V1", "001", "MR ", "WEBER", true, false},
  };
  for (const Case& c : cases) {
    st.g.P_KND_ADR = c.flag;
    st.g.P_VERSION = c.variant;
    BookingVars x;
    x.party.X_AGT_CODE = c.agency;
    x.X_SEX = c.title;
    x.X_NAME = c.name;
    x.X_ADR_OK = c.captured_before;
    EXPECT_EQ(captures_address(st, x), c.captures) << c.what;
  }
}

// The booking's agency 001 (the own agency) with its allotment on the
// outbound flight; the return flight has no allotment.
struct Package : BookingStation {
  explicit Package(char kind = 'P', int allotment_left = 2, std::string_view variant = "V1")
      : BookingStation(variant) {
    {
      products::testing::FlightStore store(st().data_dir());
      store.add_flight(d(2026, 7, 6), kOut, 100, 60);
      store.add_allotment(d(2026, 7, 6), kOut, "001", 10, allotment_left);
      store.add_flight(d(2026, 7, 20), kBack, 100, 50);
      store.areas.close_all();
    }
    add_records(st(), "HTL", {{{"HTL_CODE", "SEAVIEW1"}, {"HOTEL", "HOTEL SEAVIEW"},
                               {"AGT_I_CODE", "I01"}, {"AGENTUR_I", "INCOMING EINS"}},
                              {{"HTL_CODE", "PALMEN01"}, {"HOTEL", "HOTEL PALMEN"},
                               {"AGT_I_CODE", "I01"}, {"AGENTUR_I", "INCOMING EINS"}}});
    // SEAVIEW: season S 01.07.-12.07., A from 13.07.; double room, half
    // board, child reduction 50 %. PALMEN: season S up to 13.07., A from
    // 14.07.; no child reduction, so children pay the fixed child price.
    add_records(st(), "HTL_KP",
                {{{"HTL_CODE", "SEAVIEW1"}, {"HOTEL", "HOTEL SEAVIEW"}, {"FLG_ZIEL", "AYT"},
                  {"ZIM_ART", "DZ"}, {"VERPF", "HP"}, {"K_ER", "50"}, {"S_1_V", "20260701"},
                  {"S_1_B", "20260712"}, {"S_1W", "600"}, {"S_K_FP_W", "150"},
                  {"A_1_V", "20260713"}, {"A_1_B", "20260831"}, {"A_1W", "800"}},
                 {{"HTL_CODE", "PALMEN01"}, {"HOTEL", "HOTEL PALMEN"}, {"FLG_ZIEL", "AYT"},
                  {"ZIM_ART", "DZ"}, {"VERPF", "AI"}, {"S_1_V", "20260701"},
                  {"S_1_B", "20260713"}, {"S_1W", "650"}, {"S_K_FP_W", "200"},
                  {"A_1_V", "20260714"}, {"A_1_B", "20260831"}, {"A_1W", "900"}}});
    open_tables();
    x.kind = kind;
    x.X_BCH_DAT = d(2026, 5, 4);
    x.party.X_VER_CODE = "030";
    x.party.X_VERANST = "SONNENREISEN";
    x.party.X_VER_PROV = 10;
    x.party.X_AGT_CODE = "001";
    x.party.X_AGENTUR = "REISEBUERO SONNE";
    x.prices.X_F_P = 'P';
    x.prices.X_AGT_F_P = 'F';
    take_leg(x.outbound(), d(2026, 7, 6), kOut, 10, allotment_left);
  }

  void take_leg(LegVars& l, text::Date day, const FlightId& id, double g, double r) {
    l.X_FLG_CODE = text::padr(id.code, 3);
    l.X_FLG_NR = text::padr(id.nr, 4);
    l.X_VON = id.von;
    l.X_NACH = id.nach;
    l.X_VIA = "   ";
    l.X_ABFLGDAT = day;
    l.X_FLG_TAG = text::weekday_code(day);
    l.X_KONT_G = g;
    l.X_KONT_R = r;
    l.X_WAHL = true;
  }

  bool passenger(std::string_view script) {
    return run(script, [&] { BCH_KND(st(), x); });
  }

  products::testing::FlightStore::Counts allotment() {
    products::testing::FlightStore store(st().data_dir());
    return store.allotment(d(2026, 7, 6), kOut, "001");
  }
  products::testing::FlightStore::Counts back_flight() {
    products::testing::FlightStore store(st().data_dir());
    return store.flight(d(2026, 7, 20), kBack);
  }

  db::WorkArea& work() { return st().areas.area(kWorkArea); }

  BookingVars x;
};

// The keys after the name of a package passenger: PTA "-", ticket, no
// free baggage (or "J" and 20 kg on both legs), hotel 1 stay to 13.07.,
// hotel 2 13.07.-20.07. (children: the reduction as preset), the services,
// the pricing form through, no insurance, the purchase price as computed.
std::string package_keys(bool child, bool baggage = false, std::string_view note = {}) {
  std::string k = "{Enter}{Enter}";
  k += baggage ? "J{Enter}20{Enter}20{Enter}" : "{Enter}";
  k += "{Enter}130726{Enter}";
  if (child) k += "{Enter}";
  k += "{PgDn}";
  k += "130726{Enter}200726{Enter}";
  if (child) k += "{Enter}";
  k += "{PgDn}";
  k += "{PgDn}{Enter}";  // services, "Bitte eine Taste druecken !"
  // Pricing form: first pass (the note is the 14th input: list price,
  // birth date, option, three taxes, three surcharges, transfer price,
  // flag, discount, currency, handling fee, service charge, two fees).
  if (note.empty())
    k += "{PgDn}";
  else
    k += "{Enter*17}" + std::string(note) + "{PgDn}";
  k += "{PgDn}{Enter}{Enter}{PgDn}{Enter}";
  return k;
}

TEST(PassengerLine, FamilyOfFourOnAPackageWithTwoHotels) {
  Package b;
  b.st().g.P_KND_ADR = true;
  b.take_leg(b.x.ret(), d(2026, 7, 20), kBack, 100, 50);
  // Hotels: hotel 1 from the price sheets, hotel 2 likewise.
  ASSERT_TRUE(b.run("{Enter}{Enter}SEAVIEW1{PgDn}{Enter}", [&] { BCH_HTL(b.st(), b.x); }));
  ASSERT_TRUE(b.run("{Enter}{Enter}PALMEN01{PgDn}{Enter}", [&] { BCH_HTL(b.st(), b.x); }));
  EXPECT_EQ(b.x.hotels[0].X_HTL_C, "SEAVIEW1");
  EXPECT_EQ(b.x.hotels[1].X_HOTEL, text::padr("HOTEL PALMEN", 30));
  EXPECT_TRUE(b.x.hotels[1].X_HTL_WA);
  EXPECT_EQ(b.x.X_AGT_I_CODE, "I01");

  // Father: captured as a new customer (town typed), with baggage and a note.
  ASSERT_TRUE(b.passenger("MR{Enter}Mueller{Enter}Hans{Enter}{Enter*5}Koeln{PgDn}{Enter}" +
                          package_keys(false, true, "BITTE MEERBLICK")));
  EXPECT_TRUE(b.x.SP_OK);
  EXPECT_EQ(b.x.K_KND_NR, 1);
  EXPECT_EQ(text::alltrim(b.x.address.X_ORT), "KOELN");
  // Mother: title and surname carried over, first name typed; her note is not stored.
  ASSERT_TRUE(b.passenger("MRS{Enter}{Enter}Anna{Enter}" + package_keys(false, false, "ZWEITE NOTIZ")));
  // Child: the allotment is used up now, so the line goes on request.
  EXPECT_EQ(b.x.outbound().X_KONT_R, 0);
  ASSERT_TRUE(b.passenger("CHD{Enter}{Enter}Tim{Enter}" + package_keys(true) + "{PgDn}"));
  EXPECT_EQ(b.x.X_BCH_BEM, text::padr("REQ-H", 12));
  // Infant: no seat, no request box.
  ASSERT_TRUE(b.passenger("INF{Enter}{Enter}Lea{Enter}" + package_keys(false)));
  EXPECT_EQ(b.x.P, 21);

  struct Line {
    std::string sex, name;
    double htl1, htl2, lst, ver_px, vk;
    std::string bem, notiz;
  };
  // Hotel 1: SEAVIEW 06.07.-13.07., 7 nights in season S: 600 (child 50 %:
  // 300, reduced once). Hotel 2: PALMEN 13.07.-20.07.: the check-in is the
  // last day of season S, 650 (child: fixed price 200). Commission 10 %.
  const std::vector<Line> want = {
      {"MR", "HANS", 600, 650, 1250, 125, 1250, "", "BITTE MEERBLICK"},
      {"MRS", "ANNA", 600, 650, 1250, 125, 1250, "", ""},
      {"CHD", "TIM", 300, 200, 500, 50, 500, "REQ-H", ""},
      {"INF", "LEA", 600, 650, 1250, 125, 1250, "", ""},
  };
  db::WorkArea& w = b.work();
  ASSERT_EQ(work_line_count(w), want.size());
  int seats = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    w.go_to(static_cast<std::uint32_t>(i + 1));
    const Line& l = want[i];
    EXPECT_EQ(text::alltrim(w.text("SEX")), l.sex) << i;
    EXPECT_EQ(text::alltrim(w.text("NAME")), "MUELLER") << i;
    EXPECT_EQ(text::alltrim(w.text("VORNAME")), l.name) << i;
    EXPECT_EQ(w.num("KND_NR"), 1) << i;
    EXPECT_EQ(text::alltrim(w.text("BCH_ART")), "P") << i;
    EXPECT_EQ(text::alltrim(w.text("FLG_ART")), "RT") << i;
    EXPECT_EQ(text::alltrim(w.text("HOTEL")), "HOTEL SEAVIEW") << i;
    EXPECT_EQ(w.date("HTL_BIS"), d(2026, 7, 13)) << i;
    EXPECT_EQ(w.date("HTL_VON_2"), d(2026, 7, 13)) << i;
    EXPECT_EQ(w.num("HTL_PRS"), l.htl1) << i;
    EXPECT_EQ(w.num("HTL_PRS_2"), l.htl2) << i;
    EXPECT_EQ(w.num("LST_PRS"), l.lst) << i;
    EXPECT_EQ(w.num("VER_PROVX"), l.ver_px) << i;
    EXPECT_EQ(w.num("EK_PRS"), l.lst - l.ver_px) << i;
    EXPECT_EQ(w.num("VK_PRS"), l.vk) << i;
    EXPECT_EQ(text::alltrim(w.text("AGT_I_CODE")), "I01") << i;
    EXPECT_EQ(text::alltrim(w.text("BCH_BEM")), l.bem) << i;
    EXPECT_EQ(text::alltrim(w.text("NOTIZ")), l.notiz) << i;
    EXPECT_EQ(text::alltrim(w.text("H_FG")), i == 0 ? "20" : "") << i;
    if (text::alltrim(w.text("SEX")) != "INF") ++seats;
  }
  // Every seat the lines hold was taken: 3 from the outbound allotment
  // (2 left, now -1), 3 from the return flight's pool.
  EXPECT_EQ(seats, 3);
  EXPECT_EQ(b.allotment(), (products::testing::FlightStore::Counts{10, 2 - seats}));
  EXPECT_EQ(b.back_flight(), (products::testing::FlightStore::Counts{100, 50 - seats}));
  EXPECT_EQ(b.x.outbound().X_KONT_R, -1);
  EXPECT_EQ(b.x.ret().X_KONT_R, 47);

  // The detail window of the child's line.
  w.go_to(3);
  b.st().areas.select(kWorkArea);
  EXPECT_FALSE(b.run("{F12}", [&] { GEFUNDEN(b.st(), 0); }));
  ASSERT_TRUE(b.seen);
  EXPECT_EQ(b.seen->text_at(3, 33, 16), "CHD MUELLER, TIM");
  EXPECT_EQ(b.seen->text_at(12, 33, 13), "HOTEL SEAVIEW");
  EXPECT_EQ(b.seen->text_at(12, 60, 17), "06.07.26-13.07.26");
  EXPECT_EQ(b.seen->text_at(13, 60, 17), "13.07.26-20.07.26");
  EXPECT_EQ(b.seen->text_at(17, 56, 10), "    500.00");
  EXPECT_EQ(b.seen->text_at(21, 33, 3), "REQ");
}

// The keys of a flight-only passenger "MR <name>" after the name: ticket,
// no free baggage, the pricing form through.
std::string flight_keys() { return "{Enter}{Enter}{PgDn}{PgDn}{Enter}{Enter}{PgDn}{Enter}"; }

TEST(PassengerLine, NonameCountsStoreThatManyLinesAndTakeThatManySeats) {
  Package b('C', 5);
  std::vector<pelora::testing::ScreenText> shots;
  b.cs->hs.console.bind_hot_key(console::key::kF11, [&] { shots.push_back(b.cs->hs.screen()); });
  // Three placeholders: three lines, three seats of the allotment.
  ASSERT_TRUE(b.passenger("MR{Enter}NONAME{Enter}{Enter}" + flight_keys() + "3{Enter}"));
  EXPECT_EQ(work_line_count(b.work()), 3u);
  EXPECT_EQ(b.allotment(), (products::testing::FlightStore::Counts{10, 2}));
  EXPECT_EQ(b.x.outbound().X_KONT_R, 2);
  // Three more than the two left: refused with both messages, nothing stored.
  ASSERT_TRUE(b.passenger("{Enter}{Enter}{Enter}" + flight_keys() + "3{Enter}{F11}{Enter}{F11}{Enter}"));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_SCREEN_CONTAINS(shots[0], "Anzahl der NONAME-Buchungen ueberschreiten das H-Kontingent !");
  EXPECT_SCREEN_CONTAINS(shots[1], "NONAME-Buchung wird nicht gespeichert !");
  EXPECT_FALSE(b.x.SP_OK);
  // A count of 0 stores nothing either.
  ASSERT_TRUE(b.passenger("{Enter}{Enter}{Enter}" + flight_keys() + "0{Enter}"));
  EXPECT_EQ(work_line_count(b.work()), 3u);
  EXPECT_EQ(b.allotment(), (products::testing::FlightStore::Counts{10, 2}));
  // Nothing stored: the rows went back each time, the next line is on row 19.
  EXPECT_EQ(b.x.P, 18);
}

TEST(PassengerLine, ANonameCountAboveTwentyIsAskedAgainAndTheSecondAnswerCounts) {
  for (const std::string second : {"{Enter}", "22{Enter}"}) {
    Package b('C', 50, "V3");
    ASSERT_TRUE(b.passenger("MR{Enter}NO NAME{Enter}{Enter}" + flight_keys() + "25{Enter}{F12}" + second));
    ASSERT_TRUE(b.seen);
    EXPECT_SCREEN_CONTAINS(*b.seen, "Anzahl der NONAME-Buchungen ? / Bestaetigung :");
    EXPECT_EQ(work_line_count(b.work()), second == "{Enter}" ? 1u : 22u);
    EXPECT_EQ(b.allotment().left, second == "{Enter}" ? 49 : 28);
  }
  // In V1 the confirmed count is checked against the seats as well.
  Package b('C', 21);
  ASSERT_TRUE(b.passenger("MR{Enter}NONAME{Enter}{Enter}" + flight_keys() + "21{Enter}25{Enter}{F12}{Enter}{Enter}"));
  EXPECT_SCREEN_CONTAINS(*b.seen, "ueberschreiten das H-Kontingent !");
  EXPECT_EQ(work_line_count(b.work()), 0u);
}

TEST(PassengerLine, RequestRefusedDropsTheLineWithoutSeat) {
  Package b('C', 0);
  ASSERT_TRUE(b.passenger("MR{Enter}Weber{Enter}Jan{Enter}" + flight_keys() + "{F12}N{PgDn}"));
  ASSERT_TRUE(b.seen);
  EXPECT_EQ(b.seen->text_at(12, 11, 29), " Hinflug   REQUEST (J/N): J  ");
  EXPECT_FALSE(b.x.SP_OK);
  EXPECT_FALSE(b.x.X_KND_OK);
  EXPECT_EQ(work_line_count(b.work()), 0u);
  EXPECT_EQ(b.allotment().left, 0);
  // With "requests without confirmation" the line goes on request at once.
  b.st().settings.put(kRequestsWithoutConfirmation, true);
  ASSERT_TRUE(b.passenger("{Enter}{Enter}Jan{Enter}" + flight_keys()));
  EXPECT_TRUE(b.x.SP_OK);
  EXPECT_EQ(b.x.X_BCH_BEM, text::padr("REQ-H", 12));
  EXPECT_EQ(b.allotment().left, -1);
}

TEST(PassengerLine, LinesThatCannotBeWrittenGiveTheirSeatsBack) {
  Package b('C', 5);
  // Another open holds the work table's file lock: no line can be appended.
  // (Booking entry holds its work table alone; a shared open here reaches
  // the refusal all the same.)
  const std::filesystem::path work = b.work().table_path();
  b.st().areas.close(kWorkArea);
  ASSERT_TRUE(b.st().areas.use_file(kWorkArea, work, db::OpenMode::Shared, "BCHX"));
  b.st().areas.select(1);
  core::testing::OtherStation other(b.st().data_dir());
  ASSERT_TRUE(other.areas.use_file(1, work, db::OpenMode::Shared, "W"));
  ASSERT_TRUE(other.areas.area(1).flock());
  ASSERT_TRUE(b.passenger("MR{Enter}NONAME{Enter}{Enter}" + flight_keys() + "2{Enter}"));
  EXPECT_FALSE(b.x.SP_OK);
  EXPECT_EQ(work_line_count(b.work()), 0u);
  EXPECT_EQ(b.allotment().left, 5);
  EXPECT_EQ(b.x.outbound().X_KONT_R, 5);
}

TEST(PassengerLine, NamesAreStoredInUpperCaseUmlautsIncluded) {
  Package b('C', 5);
  ASSERT_TRUE(b.passenger("MR{Enter}Müller{Enter}Jörg{Enter}" + flight_keys()));
  b.work().go_to(1);
  EXPECT_EQ(text::alltrim(b.work().text("NAME")), text::utf8_to_cp850("MÜLLER"));
  EXPECT_EQ(text::alltrim(b.work().text("VORNAME")), text::utf8_to_cp850("JÖRG"));
}

TEST(PassengerLine, CancelledAndNamelessLinesStoreNothing) {
  Package b('C', 5);
  // Esc on the name row, then a first name without a surname.
  ASSERT_TRUE(b.passenger("{Esc}"));
  EXPECT_EQ(b.x.P, 17);
  ASSERT_TRUE(b.passenger("MR{Enter}{Enter}Jan{Enter}{Enter}"));
  EXPECT_FALSE(b.x.X_KND_OK);
  EXPECT_EQ(work_line_count(b.work()), 0u);
  EXPECT_EQ(b.allotment().left, 5);
  EXPECT_EQ(b.x.P, 17);
}

TEST(PassengerLine, ANameInThePassengerListIsAcceptedOnlyWithEnterInTheDetailWindow) {
  Package b('C', 5);
  db::WorkArea& pl = b.st().areas.area(1);
  ASSERT_TRUE(pl.append_blank());
  pl.set_num("BCH_NR", 7);
  pl.set_text("SEX", "MR");
  pl.set_text("NAME", "WEBER");
  pl.set_text("VORNAME", "JAN");
  pl.commit();
  pl.unlock();
  // Esc in the window: the name is asked again; then Enter accepts it.
  ASSERT_TRUE(b.passenger("MR{Enter}Weber{Enter}Jan{Enter}{F12}{Esc}{Enter}{Enter}{Enter}{Enter}" +
                          flight_keys()));
  ASSERT_TRUE(b.seen);
  EXPECT_EQ(b.seen->text_at(1, 35, 7), "      7");
  EXPECT_SCREEN_CONTAINS(*b.seen, "[Enter] : Akzeptieren  [Esc] : Korrigieren");
  EXPECT_EQ(work_line_count(b.work()), 1u);
  EXPECT_EQ(b.st().areas.area(1).order(), 0);  // the passenger list back in natural order
}

TEST(PricingForm, CommissionsAndTheSettingsOfThePassengerLine) {
  // Agency 005 (not the own agency) at 8 % with VAT, operator at 10 %, VAT
  // rate 19 %, list price 500 typed, service charge preset 5.
  struct Case {
    const char* what;
    bool vat_off, rates_fixed, hidden;
    double agt_prov, agt_px, agt_mwst, rs;
    const char* agt_mw;
  };
  const Case cases[] = {
      {"as typed", false, false, false, 8, 40, 7.6, 457.4, "J"},
      {"agency VAT off", true, false, false, 8, 40, 0, 465, "N"},
      {"rates fixed: the typed rate is not asked", false, true, false, 5, 25, 4.75, 475.25, "J"},
      {"hidden entry", false, false, true, 8, 40, 7.6, 457.4, "J"},
  };
  for (const Case& c : cases) {
    Package b('C', 5);
    b.st().settings.put(kServiceChargePreset.def(), "5");
    b.st().settings.put(kAgencyVatOffAtBooking, c.vat_off);
    b.st().settings.put(kCommissionPercentagesFixed, c.rates_fixed);
    b.st().settings.put(kHiddenCommissionEntry, c.hidden);
    b.x.party.X_AGT_CODE = "005";
    b.x.party.X_AGT_PROV = 5;
    b.x.party.X_AGT_MW = "J";
    b.x.prices.X_AGT_F_P = 'P';
    b.x.prices.X_MWST = Rate::percent(19);
    // The second pass types the agency's rate 8 (when it is asked).
    const std::string second = c.rates_fixed ? "" : "{Enter}{F12}8{Enter}";
    ASSERT_TRUE(b.passenger("MR{Enter}Weber{Enter}Jan{Enter}{Enter}{Enter}500{PgDn}" + second +
                            "{Enter}{Enter}{PgDn}{Enter}"))
        << c.what;
    db::WorkArea& w = b.work();
    w.go_to(1);
    EXPECT_EQ(w.num("LST_PRS"), 500) << c.what;
    EXPECT_EQ(w.num("VER_PROVX"), 50) << c.what;
    EXPECT_EQ(w.num("AGT_PROV"), c.agt_prov) << c.what;
    EXPECT_EQ(w.num("AGT_PROVX"), c.agt_px) << c.what;
    EXPECT_EQ(w.num("AGT_MWST"), c.agt_mwst) << c.what;
    EXPECT_EQ(w.num("ZUSCHLAG_5"), 5) << c.what;
    EXPECT_EQ(w.num("RS_PRS"), c.rs) << c.what;
    EXPECT_EQ(w.num("EK_PRS"), 450) << c.what;
    EXPECT_EQ(text::alltrim(w.text("AGT_MW")), c.agt_mw) << c.what;
    if (!c.rates_fixed) {
      ASSERT_TRUE(b.seen) << c.what;
      const console::Attr a = b.seen->attr(18, 53);
      EXPECT_EQ(a.fg() == a.bg(), c.hidden) << c.what;
    }
  }
}

TEST(PricingForm, FirstPassInputsStandInTheirPlaces) {
  Package b('C', 5);
  b.st().settings.put(kServiceChargePreset.def(), "5");
  b.st().settings.put(kCommissionPercentagesFixed, true);  // no second pass: the look is the first one's
  ASSERT_TRUE(b.passenger("MR{Enter}Weber{Enter}Jan{Enter}{Enter}{Enter}500{Enter}{F12}{PgDn}{Enter}{Enter}{PgDn}{Enter}"));
  ASSERT_TRUE(b.seen);
  struct Cell {
    int row, col;
    const char* text;
  } cells[] = {
      {2, 19, "  500.00"},  // list price
      {4, 19, "   0.00"},   // tax outbound
      {4, 48, "    0.00"},  // surcharge
      {4, 75, "-"},         // transfer
      {6, 67, "EUR"},       // currency
      {8, 67, "    5.00"},  // service charge
      {13, 72, "N"},        // agency commission on taxes
  };
  for (const Cell& c : cells)
    EXPECT_EQ(b.seen->text_at(c.row, c.col, static_cast<int>(std::string_view(c.text).size())), c.text)
        << c.row << "," << c.col << "\n" << b.seen->dump();
}

TEST(PassengerLine, AHotelOnlyLineTakesNoSeatAndShowsTheHotelColumns) {
  Package b('H', 5);
  b.x.screen = 'H';
  b.x.outbound().clear();
  b.x.hotels[0].X_HTL_C = "SEAVIEW1";
  b.x.hotels[0].X_HOTEL = text::padr("HOTEL SEAVIEW", 30);
  b.x.X_AGT_I_CODE = "I01";
  b.x.X_AGENTUR_I = text::padr("INCOMING EINS", 24);
  ASSERT_TRUE(b.passenger("MR{Enter}Weber{Enter}Jan{Enter}{Enter}060726{Enter}130726{Enter}{PgDn}{PgDn}{Enter}"
                          "{PgDn}{PgDn}{Enter}{Enter}{PgDn}{Enter}"));
  EXPECT_TRUE(b.x.SP_OK);
  const auto s = b.cs->hs.screen();
  EXPECT_EQ(s.text_at(18, 3, 16), "MR  WEBER       ");
  EXPECT_EQ(s.text_at(18, 33, 8), "  600.00");  // hotel prices
  EXPECT_EQ(s.text_at(18, 70, 8), "  600.00");  // travel price
  EXPECT_EQ(s.text_at(14, 17, 19), "[I01] INCOMING EINS");
  EXPECT_EQ(b.allotment().left, 5);
  b.work().go_to(1);
  EXPECT_EQ(text::alltrim(b.work().text("BCH_ART")), "H");
  EXPECT_EQ(b.work().num("HTL_PRS"), 600);
}

// ---- Hotels and services ----

TEST(HotelStep, ATypedHotelHasNoCodeAndIsStoredOnlyWithTheRight) {
  for (const bool right : {true, false}) {
    Package b;
    b.st().g.P_B12 = right;
    b.st().console.write(12, 49, "UNTERKUNFT:");  // the booking screen's label
    // Slot 1, the third source ("Manuell eingeben"), the name, "J" to store.
    ASSERT_TRUE(b.run(std::string("{Enter}{Down}{Down}{Enter}Strandhotel{Enter}") + (right ? "J{Enter}" : ""),
                      [&] { BCH_HTL(b.st(), b.x); }));
    EXPECT_EQ(b.x.hotels[0].X_HOTEL, text::padr("STRANDHOTEL", 30));
    EXPECT_EQ(b.x.hotels[0].X_HTL_C, std::string(8, ' '));
    EXPECT_TRUE(b.x.hotels[0].X_HTL_WA);
    // The booking screen shows the name; its label stays, no dates yet.
    const auto screen = b.cs->hs.screen();
    EXPECT_EQ(screen.text_at(12, 13, 11), "STRANDHOTEL");
    EXPECT_EQ(screen.text_at(12, 49, 29), "UNTERKUNFT:                  ");
    const auto hotels = masterdata::testing::rows_of(b.st(), "HTL", {"HTL_CODE", "HOTEL"});
    EXPECT_EQ(hotels.size(), right ? 3u : 2u);
    if (right) {
      EXPECT_EQ(hotels.back(), "|STRANDHOTEL");
    }
  }
  // The setting puts the source menu on "Manuell eingeben"; an empty name
  // leaves the slot unchosen.
  Package b;
  b.st().settings.put(kHotelSourcePresetManual, true);
  ASSERT_TRUE(b.run("{Enter}{Enter}{Enter}", [&] { BCH_HTL(b.st(), b.x); }));
  EXPECT_FALSE(b.x.hotels[0].X_HTL_WA);
}

TEST(HotelStep, TypedAmountsOfAChildAreReducedOnceAndOddStaysCostNothing) {
  Package b;
  b.take_leg(b.x.ret(), d(2026, 7, 13), kBack, 100, 50);
  b.x.hotels[0].X_HTL_C = "SEAVIEW1";
  b.x.hotels[0].X_HOTEL = text::padr("HOTEL SEAVIEW", 30);
  b.x.X_SEX = "CHD";
  // Reduction as preset (50 %), then surcharge 40 and price 400 typed over
  // the offered 300: the typed adult amounts are reduced once.
  ASSERT_TRUE(b.run("{Enter}{Enter}{Enter}{Enter*8}40{Enter}400{Enter}{PgDn}{Enter}",
                    [&] { BCH_LEIS(b.st(), b.x); }));
  EXPECT_EQ(b.x.prices.X_HTL_ZS1, Money::units(20));
  EXPECT_EQ(b.x.prices.X_HTL_P_1, Money::units(200));
  EXPECT_EQ(b.x.prices.X_LST_PRS, Money::units(220));
  EXPECT_EQ(b.x.hotels[0].X_SAISON, 'S');
  // An adult for ten nights: no price on the sheet; tour and car typed.
  b.x.X_SEX = "MR ";
  b.take_leg(b.x.ret(), d(2026, 7, 16), kBack, 100, 50);
  ASSERT_TRUE(b.run("{Enter}{Enter}{PgDn}{Enter}{Enter}1{Enter}{Enter}{Enter}80{Enter}{Enter*5}35{Enter}"
                    "{Enter}{Enter}{F12}{Enter}",
                    [&] { BCH_LEIS(b.st(), b.x); }));
  EXPECT_EQ(b.x.prices.X_HTL_P_1, Money{});
  EXPECT_EQ(b.x.prices.X_MW_PRS, Money::units(80));
  EXPECT_EQ(b.x.prices.X_TOUR_P_1, Money::units(35));
  EXPECT_EQ(b.x.prices.X_LST_PRS, Money::units(115));
  ASSERT_TRUE(b.seen);
  EXPECT_SCREEN_CONTAINS(*b.seen, " Hotel-PREIS :");
  EXPECT_SCREEN_CONTAINS(*b.seen, "06.07.26-16.07.26 S");
  EXPECT_SCREEN_CONTAINS(*b.seen, "Bitte eine Taste druecken !");
  EXPECT_FALSE(b.seen->contains(" Kinder-Erm. :"));  // children only
}

}  // namespace
}  // namespace pelora::bookings

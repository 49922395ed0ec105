// The incoming-agency and hotel screens' differences from the engine, and
// their pickers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
using testing::rows_of;
namespace key = console::key;

const std::vector<Fields> kIncoming = {
    {{"AGT_I_CODE", "001"}, {"AGENTUR_I", "ALPHA INC"}},
    {{"AGT_I_CODE", "002"}, {"AGENTUR_I", "BETA INCOMING"}},
    {{"AGT_I_CODE", "003"}, {"AGENTUR_I", "GAMMA"}},
};
const std::vector<Fields> kHotels = {
    {{"HTL_CODE", "H001"}, {"HOTEL", "ZAFIRO"}, {"AGT_I_CODE", "001"}, {"AGENTUR_I", "ALPHA INC"}},
    {{"HTL_CODE", "H002"}, {"HOTEL", "AMBAR"}, {"AGT_I_CODE", "001"}, {"AGENTUR_I", "ALPHA INC"}},
};

using testing::current;

// ---- Pickers -----------------------------------------------------------------------

TEST(IncomingAndHotelPickers, ChooseInTheirOrderAndSearchTheirWay) {
  struct Case {
    const char* what;
    bool hotel;
    const char* keys;
    Pick result;
    const char* code;
  } cases[] = {
      {"incoming: code order", false, "{Down}{Enter}", Pick::Chosen, "002"},
      {"incoming: code", false, "{Ctrl+Enter}003{Enter}{Enter}{Enter}", Pick::Chosen, "003"},
      // A name alone is looked for anywhere in the name, from the top.
      {"incoming: name", false, "{Ctrl+Enter}{Enter}INCOMING{Enter}{Enter}", Pick::Chosen, "002"},
      {"incoming: both", false, "{Ctrl+Enter}003{Enter}INC{Enter}{Enter}", Pick::Chosen, "001"},
      {"incoming: cancelled", false, "{Down}{Esc}", Pick::Cancelled, "002"},
      {"hotel: name order", true, "{Enter}", Pick::Chosen, "H002"},
      {"hotel: name seek, soft", true, "{Ctrl+Enter}Y{Enter}{Enter}", Pick::Chosen, "H001"},
      {"hotel: cancelled", true, "{Esc}", Pick::Cancelled, "H002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(c.keys);
    add_records(cs->st, "AGT_I", kIncoming);
    add_records(cs->st, "HTL", kHotels);
    cs->st.g.P_SRT = "2";  // name order asked for: the incoming agencies have none
    const Pick p = c.hotel ? TB_HTL(cs->st) : TB_AGT_I(cs->st);
    EXPECT_EQ(p, c.result);
    EXPECT_EQ(cs->hs.console.last_key(), c.result == Pick::Chosen ? key::kEnter : key::kEsc);
    EXPECT_EQ(cs->st.areas.selected(), c.hotel ? kHotelArea : kIncomingArea);
    EXPECT_EQ(current(cs->st, c.hotel ? "HTL_CODE" : "AGT_I_CODE"), c.code);
  }
}

TEST(IncomingAndHotelPickers, AnEmptyTableSaysSoAndCancels) {
  auto cs = testing::station("{Enter}");
  EXPECT_EQ(TB_HTL(cs->st), Pick::Cancelled);
  auto shown = testing::station();
  EXPECT_THROW(TB_AGT_I(shown->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown->hs, "Liste: [Incoming-Agenturen] leer ! Bitte eine Taste druecken !");
}

// ---- Incoming agencies ---------------------------------------------------------------

TEST(IncomingScreen, InsertDrawsCodesAndChangeNeverTouchesCodeOrName) {
  // Three inserts (the third, without a name, is not stored), then Suchen,
  // Enter on the first, Aendern: the first field offered is the salutation.
  const std::string keys =
      "{Down*2}{Enter}ALPHA INC{PgDn}"
      "{Enter}BETA{PgDn}"
      "{Enter}{PgDn}"
      "{Up*2}{Enter}{PgDn}{Enter}"
      "{Down}{Enter}HERR{PgDn}{Esc}{Esc}";
  auto cs = testing::station(keys);
  AGT_I(cs->st);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
  EXPECT_EQ(rows_of(cs->st, "AGT_I", {"AGT_I_CODE", "AGENTUR_I", "ANREDE"}),
            (std::vector<std::string>{"001|ALPHA INC|HERR", "002|BETA|"}));
}

TEST(IncomingScreen, EveryRightNeedsTheAgencyPermission) {
  auto cs = testing::station("{Down*2}{Enter}{Esc}");
  cs->st.g.B(1) = false;
  AGT_I(cs->st);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
  EXPECT_TRUE(rows_of(cs->st, "AGT_I", {"AGT_I_CODE"}).empty());
}

// ---- Hotels --------------------------------------------------------------------------

TEST(HotelScreen, ATakenCodeIsBlankedTheFormStillAskedAndNothingStored) {
  // Variant V3 types the incoming agency on the form.
  const std::string keys =
      "{Down*2}{Enter}H001{Enter}{Enter}NEUES HOTEL{PgDn}"  // taken: warning, nothing stored
      "{Enter}H009{Enter}NEUES HOTEL{Enter}{Down*13}007{Enter}OMEGA{PgDn}"  // stored
      "{Esc}";
  auto cs = testing::station(keys);
  cs->st.g.P_VERSION = "V3";
  cs->st.g.B(1) = false;  // hotels need no permission
  add_records(cs->st, "HTL", kHotels);
  HTL(cs->st);
  EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
  EXPECT_EQ(rows_of(cs->st, "HTL", {"HTL_CODE", "HOTEL", "AGT_I_CODE", "AGENTUR_I"}),
            (std::vector<std::string>{"H001|ZAFIRO|001|ALPHA INC", "H002|AMBAR|001|ALPHA INC",
                                      "H009|NEUES HOTEL|007|OMEGA"}));
}

TEST(HotelScreen, TourOperatorsPickTheIncomingAgencyAndEscKeepsTheOldOne) {
  // Suchen (viewer in name order: AMBAR first), Enter, Aendern, the form
  // left at once; then the picker.
  const std::string open_change = "{Enter}{PgDn}{Enter}{Down}{Enter}{PgDn}";
  struct Case {
    const char* picker_keys;
    const char* agency;
  } cases[] = {{"{Down}{Enter}", "002|BETA INCOMING"}, {"{Down}{Esc}", "001|ALPHA INC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker_keys);
    auto cs = testing::station(open_change + c.picker_keys + "{Esc}{Esc}");
    add_records(cs->st, "AGT_I", kIncoming);
    add_records(cs->st, "HTL", kHotels);
    HTL(cs->st);
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    EXPECT_EQ(rows_of(cs->st, "HTL", {"AGT_I_CODE", "AGENTUR_I"}),
              (std::vector<std::string>{"001|ALPHA INC", std::string(c.agency)}));
  }
}

TEST(HotelScreen, ACodeChangeIsRefusedWhileAPriceSheetCarriesTheOldCode) {
  // Suchen, Enter on AMBAR (H002), Aendern: the code first.
  const std::string keys = "{Enter}{PgDn}{Enter}{Down}{Enter}{Ctrl+Y}H777{PgDn}";
  {
    auto cs = testing::station(keys + "{Enter}{Esc}{Esc}");  // Enter closes the refusal
    cs->st.g.P_VERSION = "V3";
    add_records(cs->st, "HTL", kHotels);
    add_records(cs->st, "HTL_KP", {{{"HTL_CODE", "H002"}}});
    HTL(cs->st);
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    EXPECT_EQ(rows_of(cs->st, "HTL", {"HTL_CODE"}), (std::vector<std::string>{"H001", "H002"}));
  }
  {
    auto cs = testing::station(keys + "{Esc}{Esc}");
    cs->st.g.P_VERSION = "V3";
    add_records(cs->st, "HTL", kHotels);
    HTL(cs->st);
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    EXPECT_EQ(rows_of(cs->st, "HTL", {"HTL_CODE"}), (std::vector<std::string>{"H001", "H777"}));
  }
}

// A code names one hotel, and its price sheets with it: a change to the
// code of another hotel is refused as an insertion is, after the record
// (the other values typed with it) is written and released.
TEST(HotelScreen, ACodeChangeToAnotherHotelsCodeIsRefused) {
  struct Case {
    const char* code;      // typed over PMI002's code
    const char* message;   // shown at the end ("" : none)
    const char* stored;    // PMI002's record afterwards
  } cases[] = {
      {"PMI001", "HOTEL-CODE schon vergeben ! Bitte korrigieren !", "PMI002|ALCUDIA NUEVO"},
      {"PMI003", "", "PMI003|ALCUDIA NUEVO"},
      {"PMI002", "", "PMI002|ALCUDIA NUEVO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Suchen, Enter on ALCUDIA MAR (PMI002, first by name), Aendern: the
    // code, then the name; the edit loop and the screen left with Esc.
    auto cs = testing::station("{Enter}{PgDn}{Enter}{Down}{Enter}{Ctrl+Y}" + std::string(c.code) +
                               "{Enter}{Ctrl+Y}ALCUDIA NUEVO{PgDn}" + (*c.message ? "" : "{Esc}{Esc}"));
    cs->st.g.P_VERSION = "V3";
    add_records(cs->st, "HTL",
                {{{"HTL_CODE", "PMI001"}, {"HOTEL", "PALMA BEACH"}}, {{"HTL_CODE", "PMI002"}, {"HOTEL", "ALCUDIA MAR"}}});
    add_records(cs->st, "HTL_KP", {{{"HTL_CODE", "PMI001"}}});
    if (*c.message) {
      EXPECT_THROW(HTL(cs->st), console::ScriptExhausted);  // the message waits for its key
      EXPECT_SCREEN_CONTAINS(cs->hs, c.message);
    } else {
      HTL(cs->st);
      EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    }
    EXPECT_EQ(rows_of(cs->st, "HTL", {"HTL_CODE", "HOTEL"}),
              (std::vector<std::string>{"PMI001|PALMA BEACH", c.stored}));
    EXPECT_EQ(rows_of(cs->st, "HTL_KP", {"HTL_CODE"}), (std::vector<std::string>{"PMI001"}));
  }
}

}  // namespace
}  // namespace pelora::masterdata

// The paid flags in the passenger list: the explanations by default, and
// with the setting the typed flag, the deposit window of the booking's
// invoice and the flags its balance sets.

#include <gtest/gtest.h>

#include "core/tables.h"
#include "documents/documents.h"
#include "editor_fixture.h"
#include "passengerlist/editor_keys.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::Fields;
using testing::d;
using testing::EditorStation;

// Runs `keys` while Enter is pressed on `column` of record `recno` in the T1 layout. In the cases
// here, the result is false where the script ends with a message still waiting for a key, and true
// where none waits.
bool enter_on(EditorStation& s, std::uint32_t recno, std::string_view column, std::string_view keys) {
  s.st().areas.select(1);
  // Order 0 makes `go_to` reach the record by its number, whatever order was active before.
  s.pl().set_order(0);
  s.pl().go_to(recno);
  return s.run(keys, [&] { testing::press(s, Layout::T1, console::key::kEnter, column); });
}

TEST(PaidFlags, WithoutTheSettingEnterExplainsWhereTheFlagIsChanged) {
  struct Case {
    const char* column;
    Fields line;
    const char* message;
  };
  // An agency settlement number turns the "+" answer into the agency message. For BEZ_VER, an
  // operator settlement number is enough for its message.
  const Case cases[] = {
      {"BEZ_KND", {{"BEZ_KND", "-"}}, "Aenderung nur ueber Rechnungserstellung moeglich !"},
      {"BEZ_KND", {{"BEZ_KND", "+"}}, "Rechnung bereits erstellt, keine Aenderung moeglich !"},
      {"BEZ_KND", {{"BEZ_KND", "+"}, {"ABR_A_NR", "4"}}, "Agentur-Abrechnung bereits erstellt, keine Aenderung moeglich !"},
      {"BEZ_VER", {{"BEZ_VER", "-"}}, "Aenderung nur ueber Veranstalterabrechnung moeglich !"},
      {"BEZ_VER", {{"ABR_V_NR", "9"}}, "Veranstalter-Abrechnung bereits erstellt, keine Aenderung moeglich !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EditorStation s;
    s.add_line({}, {}, c.line);
    // Kept so the check below can show that the refusal stored nothing.
    const std::string before = s.field(c.column);
    EXPECT_FALSE(enter_on(s, 1, c.column, ""));  // ends on the message
    EXPECT_SCREEN_CONTAINS(s.cs->hs, c.message);
    s.pl().go_to(1);
    EXPECT_EQ(s.field(c.column), before);
  }
  {
    SCOPED_TRACE("a cancelled line or a missing right: Enter is no one's key");
    EditorStation s;
    s.add_line({}, {}, {{"BEMERKUNG", "STORNO"}});
    s.st().areas.select(1);
    // A STORNO line refuses silently, so no key is needed.
    EXPECT_TRUE(enter_on(s, 1, "BEZ_KND", ""));  // no message waits
    s.add_line({}, {});
    // With B(8) false, Enter on the fresh second line also ends without a message.
    s.st().g.B(8) = false;
    EXPECT_TRUE(enter_on(s, 2, "BEZ_KND", ""));
  }
}

// A station with the setting, booking 100 of three lines (the third with
// an agency settlement and its flag "+"), and booking 100's invoice of
// `total` with the deposits given.
struct Invoiced {
  explicit Invoiced(double total, std::vector<double> deposits = {}) {
    s.st().settings.put(kPaidFlagsEditable, true);
    s.add_line({}, {}, {{"BEZ_KND", "-"}});
    s.add_line({}, {}, {{"BEZ_KND", "-"}});
    s.add_line({}, {}, {{"BEZ_KND", "+"}, {"ABR_A_NR", "3"}});
    // The fourth line belongs to booking 200, which gets no invoice record. It is the line of the
    // "without an invoice record" case.
    s.add_line({}, {}, {{"BCH_NR", "200"}, {"BEZ_KND", "-"}});
    // The invoice table lives in area 10, which `invoice()` reads back later.
    db::WorkArea* rech = core::open_table(s.st(), {"RECH", 10});
    EXPECT_NE(rech, nullptr);
    EXPECT_TRUE(rech->append_blank());
    rech->set_num("BCH_NR", 100);
    rech->set_num("RECH_NR", 100);
    rech->set_num("BETRAG", total);
    double sum = 0;
    // Deposits fill ANZAHLNG_1 upward, each paid BAR. The total and the rest are stored as the
    // code derives them, e.g. total 1000 with deposits 300, 0, 200 gives ANZAHLNG_G 500 and
    // RESTBETRAG 500.
    for (std::size_t i = 0; i < deposits.size(); ++i) {
      rech->set_num("ANZAHLNG_" + std::to_string(i + 1), deposits[i]);
      rech->set_text("ZAHL_ART_" + std::to_string(i + 1), "BAR");
      sum += deposits[i];
    }
    rech->set_num("ANZAHLNG_G", sum);
    rech->set_num("RESTBETRAG", total - sum);
    // Releases the invoice record before any editor run touches it.
    rech->unlock();
    s.st().areas.select(1);
  }
  documents::InvoiceRecord invoice() {
    db::WorkArea& rech = s.st().areas.area(10);
    EXPECT_TRUE(documents::find_invoice(rech, 100));
    return documents::read_invoice(rech);
  }
  std::string flags() {
    std::string out;
    for (std::uint32_t r = 1; r <= 4; ++r) {
      s.pl().go_to(r);
      out += s.field("BEZ_KND");
    }
    return out;
  }
  EditorStation s;
};

TEST(PaidFlags, TheDepositWindowDecidesTheBookingsFlags) {
  struct Case {
    const char* name;
    double total;
    std::vector<double> deposits;
    std::string keys;  // after "+" typed into the flag
    std::string flags;  // BEZ_KND of the four lines after
    std::vector<double> slots;  // the stored amounts after
  };
  const std::string slot = "{Enter}{Enter}";  // date and payment type kept
  const Case cases[] = {
      {"a balance left: the typed + is replaced", 1000, {}, "{Enter}400{Enter}" + slot + "{Enter}{Enter}", "--+-",
       {400}},
      {"Enter fills the lowest empty slot", 1000, {300, 0, 200}, "{Enter}500{Enter}" + slot + "{Enter}{Enter}",
       "+++-", {300, 500, 200}},
      {"another key edits no slot", 1000, {300}, "{Esc}{Enter}{Enter}", "--+-", {300}},
      {"a credit pays the booking", 500, {}, "{Enter}650{Enter}" + slot + "{Enter}{Enter}", "+++-", {650}},
      {"a total of 0 without deposits is not paid", 0, {}, "{Esc}{Enter}{Enter}", "--+-", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Invoiced v(c.total, c.deposits);
    // The padded user name must come back trimmed as BEARBEITER.
    v.s.st().g.P_BENUTZER = "BERT      ";
    EXPECT_TRUE(enter_on(v.s, 1, "BEZ_KND", "+{Enter}" + c.keys));
    EXPECT_EQ(v.flags(), c.flags);
    const documents::InvoiceRecord r = v.invoice();
    for (std::size_t i = 0; i < documents::kDepositSlots; ++i)
      EXPECT_EQ(r.slots[i].amount, i < c.slots.size() ? c.slots[i] : 0) << "slot " << i + 1;
    EXPECT_EQ(text::alltrim(r.BEARBEITER), "BERT");
    // The rest is recomputed from the slots now stored: total minus their sum.
    EXPECT_EQ(r.RESTBETRAG, c.total - documents::deposit_sum(r));
  }
}

TEST(PaidFlags, CtrlEnterEditsEverySlotAndACreditIsShownAsSuch) {
  Invoiced v(500, {100, 100, 100, 100, 100, 100});
  std::string keys = "+{Enter}{Ctrl+Enter}";
  // Each of the six filled slots is passed with three Enters: amount, date and payment type.
  for (int i = 0; i < 6; ++i) keys += "{Enter}{Enter}{Enter}";
  keys += "70{Enter}{Enter}{Enter}80{Enter}{Enter}KARTE{Enter}";
  keys += "ZU VIEL{Enter}{F12}{Enter}";
  EXPECT_TRUE(enter_on(v.s, 2, "BEZ_KND", keys));
  const documents::InvoiceRecord r = v.invoice();
  EXPECT_EQ(r.slots[6].amount, 70);
  EXPECT_EQ(r.slots[7].amount, 80);
  EXPECT_EQ(r.slots[7].art, "KARTE");
  EXPECT_EQ(r.BEMERKUNG, "ZU VIEL");
  EXPECT_EQ(r.ANZAHLNG_G, 750);
  EXPECT_EQ(r.RESTBETRAG, -250);
  EXPECT_EQ(v.flags(), "+++-");
  ASSERT_TRUE(v.s.seen);
  EXPECT_SCREEN_CONTAINS(*v.s.seen, "GUTSCHRIFT  :   -250.00");
  EXPECT_SCREEN_CONTAINS(*v.s.seen, " Anzahlung 8.:     80.00");
  EXPECT_SCREEN_CONTAINS(*v.s.seen, "Fertig ! Bitte eine Taste druecken !");
}

TEST(PaidFlags, WithTheSettingTheFlagsOutsideTheDeposits) {
  {
    SCOPED_TRACE("the operator flag is written without the deposit window");
    Invoiced v(1000);
    // The operator flag is stored as typed, and the customer flags stay untouched.
    EXPECT_TRUE(enter_on(v.s, 1, "BEZ_VER", "+{Enter}"));
    v.s.pl().go_to(1);
    EXPECT_EQ(v.s.field("BEZ_VER"), "+");
    EXPECT_EQ(v.flags(), "--+-");
  }
  {
    SCOPED_TRACE("a settled side keeps its flag");
    Invoiced v(1000);
    EXPECT_FALSE(enter_on(v.s, 3, "BEZ_KND", ""));
    EXPECT_SCREEN_CONTAINS(v.s.cs->hs, "Agentur-Abrechnung bereits erstellt, keine Aenderung moeglich !");
    EXPECT_EQ(v.flags(), "--+-");
  }
  {
    SCOPED_TRACE("without an invoice record the typed flag stays");
    Invoiced v(1000);
    EXPECT_TRUE(enter_on(v.s, 4, "BEZ_KND", "+{Enter}"));
    EXPECT_EQ(v.flags(), "--++");
  }
  {
    SCOPED_TRACE("an unchanged customer flag opens no window; a value other than + or - is not stored");
    Invoiced v(1000);
    EXPECT_TRUE(enter_on(v.s, 1, "BEZ_KND", "-{Enter}"));
    EXPECT_TRUE(enter_on(v.s, 1, "BEZ_KND", "X{Enter}"));
    EXPECT_EQ(v.flags(), "--+-");
  }
}

}  // namespace
}  // namespace pelora::passengerlist

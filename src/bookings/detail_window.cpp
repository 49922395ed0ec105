// The booking detail window GEFUNDEN: one passenger line at a glance on
// the right of the screen, stepping through the neighbouring lines of the
// current table in its current order. It changes nothing.

#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "core/dialog.h"
#include "core/passenger_line.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace key = console::key;

namespace {

// The window's frame spans rows 0 to 24 and columns 21 to 78; values start at column 33, eleven
// columns after the labels at 22.
constexpr int kTop = 0, kLeft = 21, kBottom = 24, kRight = 78;
constexpr int kLabelCol = 22, kValueCol = 33;

// One label string per screen row from 1 to 23, with row r at index r-1. The digits and dates
// inside the strings are placeholders that the values are written over.
constexpr std::string_view kDetailLabels[] = {
    "BCH-NR.  :              BCH-DAT:         KND-NR:        ",
    "TIX-NR.  : 123456789012345678    VER-BCH-NR: 1234567890 ",
    "NAME     :                                     11.11.11 ",
    "HINFLUG  :",
    "ZWI-FLG1 :",
    "ZWI-FLG2 :",
    "ZWI-FLG3 :",
    "ZWI-FLG4 :",
    "ZWI-FLG5 :",
    "ZWI-FLG6 :",
    "RUECKFLUG:",
    "HOTEL 1  :                            11.11.11-11.11.11 ",
    "HOTEL 2  :                            11.11.11-11.11.11 ",
    "VERANST. :                            PROV.:            ",
    "AGENTUR  :                            PROV.:            ",
    "--------------------------------------------------------",
    "EK-PRS   :              VK-PRS  :                       ",
    "BRUTTO   :              TAX     :                       ",
    "ZUSCHLAG :              VERSICH.:                       ",
    "RABATT   :              VER-F/P :    AGT-F/P:           ",
    "BEMERKUNG:              BEZ-VER : -  BEZ-KND: -         ",
    "RECH-NR. : 12345678 ABR(V): 12345678  ABR(A): 12345678  ",
    "NOTIZ    :                                      TRANS:+ ",
};

// These three helpers return an empty text, 0 or an empty date when the current table has no such
// field, so the window can show tables of any layout.
std::string field(db::WorkArea& a, std::string_view name) {
  return a.field_index(name) < 0 ? std::string() : std::string(a.text(name));
}
double num(db::WorkArea& a, std::string_view name) {
  return a.field_index(name) < 0 ? 0.0 : a.num(name);
}
text::Date date(db::WorkArea& a, std::string_view name) {
  return a.field_index(name) < 0 ? text::Date{} : a.date(name);
}

// The picture is ten characters wide. Row 17 puts one amount at column 33 and another at column
// 56.
std::string amount(double v) { return text::transform(v, "9999999.99"); }
// A number shown blank when 0.
std::string blank_zero(double v, std::string_view picture) {
  // A blank is as wide as the picture: "99999999" gives eight spaces, which cover the label's
  // "12345678" placeholder.
  return v == 0 ? std::string(picture.size(), ' ') : text::transform(v, picture);
}

void draw_line(core::Station& st, db::WorkArea& a, int mode) {
  console::Console& c = st.console;
  const std::string status(text::alltrim(field(a, "BEMERKUNG")));
  // A status containing STORNO or LOESCHEN anywhere, for example "STORNO-A", draws the line in the
  // Results colour instead of Totals.
  const bool inactive = status.find("STORNO") != std::string::npos ||
                        status.find("LOESCHEN") != std::string::npos;
  core::FARBE(st, inactive ? core::Colour::Results : core::Colour::Totals);
  // The value area of every row: labels stay, values are blanked first.
  for (int row = 1; row <= 23; ++row) {
    // Row 16 is the dashed separator, which GEFUNDEN writes once when the box opens.
    if (row == 16) continue;
    c.write(row, kLabelCol, std::string(kDetailLabels[row - 1]));
  }
  const auto put = [&](int row, int col, std::string_view v) { c.write(row, col, v); };
  // Row 1: kind, number, direct collection, booking date, customer.
  put(1, kValueCol, text::padr(field(a, "BCH_ART"), 1));
  put(1, 35, text::transform(num(a, "BCH_NR"), "9999999"));
  if (text::alltrim(field(a, "DI_VER")) == "J") put(1, 42, "DI");
  put(1, 54, text::to_dtoc(date(a, "BCH_DAT")));
  put(1, 70, text::transform(num(a, "KND_NR"), "99999999"));
  // Row 2: ticket, operator booking number, PTA.
  put(2, kValueCol, text::padr(field(a, "E_TIX_NR"), 18));
  put(2, 67, text::padr(field(a, "VER_BCH_NR"), 10).substr(0, 10));
  if (text::alltrim(field(a, "PTA")) == "+") put(2, 74, "PTA");
  // Row 3: passenger.
  const std::string who = std::string(text::alltrim(field(a, "SEX"))) + " " +
                          std::string(text::alltrim(field(a, "NAME"))) +
                          ", " + std::string(text::alltrim(field(a, "VORNAME")));
  // The name is cut to 35 characters, so it ends at column 67, just before the birth date at 69.
  put(3, kValueCol, text::padr(text::upper(who), 35).substr(0, 35));
  put(3, 69, text::to_dtoc(date(a, "GEB_DAT")));
  // Rows 4-11: the legs.
  for (int i = 0; i < 8; ++i) {
    const int row = 4 + i;
    const std::string p(core::kLegPrefixes[i]);
    // Each leg row is blanked over 45 columns (78 - 33), covering columns 33 to 77. A leg with
    // fewer fields leaves nothing of the line shown before it.
    c.write(row, kValueCol, std::string(kRight - kValueCol, ' '));
    put(row, kValueCol, text::padr(field(a, p + "FLG_CODE"), 3) + " " + text::padr(field(a, p + "FLG_NR"), 4));
    put(row, 43, text::padr(field(a, p + "VON"), 3) + " " + text::padr(field(a, p + "NACH"), 3));
    const text::Date d = date(a, p + "ABFLGDAT");
    // A leg with a departure date shows the date at 52; otherwise its note goes at 54.
    if (!d.empty())
      put(row, 52, text::to_dtoc(d));
    else
      put(row, 54, text::padr(field(a, p + "BEM"), 4));
    put(row, 61, text::transform(num(a, p + "ABFLUG"), "99.99"));
    put(row, 67, text::transform(num(a, p + "ANKUNFT"), "99.99"));
    const std::string fg(text::alltrim(field(a, p + "FG")));
    if (!fg.empty()) {
      // The free baggage is right-aligned in two columns, so "20" fills 73 to 74 and "kg" starts
      // at 76.
      put(row, 73, text::padl(fg, 2));
      put(row, 76, "kg");
    }
  }
  // Rows 12-13: hotels.
  const auto hotel = [&](int row, std::string_view name, std::string_view von, std::string_view bis) {
    // The hotel name is cut to 26 characters (columns 33 to 58), which keeps it left of the date
    // range at 60.
    put(row, kValueCol, text::padr(text::upper(field(a, name)), 26).substr(0, 26));
    put(row, 60, text::to_dtoc(date(a, von)) + "-" + text::to_dtoc(date(a, bis)));
  };
  hotel(12, "HOTEL", "HTL_VON", "HTL_BIS");
  hotel(13, "HOTEL_2", "HTL_VON_2", "HTL_BIS_2");
  // Rows 14-15: operator and agency.
  put(14, kValueCol, (text::padr(field(a, "VER_CODE"), 3) + " " + field(a, "VERANST")).substr(0, 26));
  put(15, kValueCol, (text::padr(field(a, "AGT_CODE"), 3) + " " + field(a, "AGENTUR")).substr(0, 26));
  // The commissions are shown only in modes other than 0. Mode 0 is also the mode that shows the
  // accept/correct hint.
  if (mode != 0) {
    put(14, 66, text::transform(num(a, "VER_PROV"), "99.99") + "%");
    put(15, 66, text::transform(num(a, "AGT_PROV"), "99.99") + "%");
  }
  // Rows 17-20: prices.
  put(17, kValueCol, amount(num(a, "EK_PRS")));
  put(17, 56, amount(num(a, "VK_PRS")));
  put(18, kValueCol, amount(num(a, "LST_PRS")));
  // The three tax slots are shown as one sum, for example 12.50 + 3.00 + 0 shown as 15.50.
  put(18, 56, amount(num(a, "TAX_1") + num(a, "TAX_2") + num(a, "TAX_3")));
  put(19, kValueCol,
      amount(num(a, "ZUSCHLAG") + num(a, "ZUSCHLAG_2") + num(a, "ZUSCHLAG_3") + num(a, "ZUSCHLAG_4") +
             num(a, "SG_OW") + num(a, "SG_RT")));
  put(19, 56, amount(num(a, "VERS_PRS_1") + num(a, "VERS_PRS_2") + num(a, "VERS_PRS_3")));
  put(20, kValueCol, amount(num(a, "RABATT")));
  put(20, 56, text::padr(field(a, "F_P"), 1));
  put(20, 68, text::padr(field(a, "AGT_F_P"), 1));
  // Row 21: request, status, paid flags.
  put(21, kValueCol, text::alltrim(field(a, "BCH_BEM")).empty() ? "OK " : "REQ");
  put(21, 38, text::padr(field(a, "BEMERKUNG"), 6).substr(0, 6));
  put(21, 56, text::padr(field(a, "BEZ_VER"), 1));
  put(21, 68, text::padr(field(a, "BEZ_KND"), 1));
  // Row 22: invoice and settlements, blank when none.
  put(22, kValueCol, blank_zero(num(a, "RECH_NR"), "99999999"));
  put(22, 50, blank_zero(num(a, "ABR_V_NR"), "99999999"));
  put(22, 68, blank_zero(num(a, "ABR_A_NR"), "99999999"));
  // Row 23: note and transfer.
  put(23, kValueCol, text::padr(field(a, "NOTIZ"), 36).substr(0, 36));
  put(23, 76, text::padr(field(a, "TRANSFER"), 1));
}

}  // namespace

void GEFUNDEN(core::Station& st, int mode) {
  core::KB(st);
  db::WorkArea& a = st.areas.current();
  {
    // The guard is scoped to this block, so it ends before the closing KB call.
    core::ScreenGuard guard(st, kTop, kLeft, kBottom, kRight);
    core::FARBE(st, core::Colour::Totals);
    st.console.box(kTop, kLeft, kBottom, kRight, console::Line::single, st.console.colours().standard(), true);
    st.console.write(16, kLabelCol, std::string(kDetailLabels[15]));
    if (mode == 0) st.console.write(24, 25, "[Enter] : Akzeptieren  [Esc] : Korrigieren");
    for (;;) {
      // When the area is unused or at end of file, nothing is drawn and the previous contents stay
      // on screen.
      if (a.used() && !a.eof()) draw_line(st, a, mode);
      const int k = st.console.wait_key();
      // Enter and Esc both leave the loop. The window itself changes nothing in either case.
      if (k == key::kEnter || k == key::kEsc) break;
      // Without an open table, keys other than Enter and Esc do nothing.
      if (!a.used()) continue;
      // The record pointer moves by the key in the table's current order, and the next pass
      // through the loop draws the new line.
      core::step_record(a, k);
    }
  }
  core::KB(st);
}

}  // namespace pelora::bookings

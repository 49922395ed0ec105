/*
 * Shows the fare of the current fare-area record in a framed overlay and lets the user pick one
 * class. FLGPRSX reads the fare and chooses the wide box (prices, designators and fare bases) when
 * K1 has a blank fare basis, or the narrow box (fare bases only) otherwise. It saves the covered
 * screen region, the colours and the cursor, draws the box, and hands over to KAT, which moves an
 * arrow down the class rows and applies the chosen class through PRS_KAT. Afterwards everything is
 * restored. fare_form_places and fare_box_lines give the layout that the fare form also uses.
 */
#include "products/fare_display.h"

#include "core/fields.h"
#include "core/toolkit.h"
#include "products/products.h"
#include "platform/console/keys.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::products {
namespace {

namespace key = console::key;

// Columns of the wide box's values (the box's inner text starts at col 4).
constexpr int kIn = kFareBoxLeft + 1;
// The columns are offsets from kIn, which is 4. The operator code starts at 14, the from-airport
// at 22 and the to-airport at 31.
constexpr int kCodeCol = kIn + 10, kFromCol = kIn + 18, kToCol = kIn + 27;
// The entry form places both validity days one column to the right of where the display writes
// them (53/62 against 52/61).
constexpr int kFormFirstDayCol = kIn + 49, kFormLastDayCol = kIn + 58;
constexpr int kShowFirstDayCol = kIn + 48, kShowLastDayCol = kIn + 57;
// The price columns are 7 apart: six characters of "999.99" and one blank. They follow the order
// of kPriceParts.
constexpr int kPriceCols[] = {kIn + 1, kIn + 8, kIn + 15, kIn + 22, kIn + 29, kIn + 36};
constexpr std::string_view kPriceParts[] = {"ERW_RT", "ERW_OW", "CHD_RT", "CHD_OW", "INF_RT", "INF_OW"};
constexpr int kDsgCol = kIn + 44, kFbCol = kIn + 53;
constexpr int kRemarkCol = kIn + 11, kCurrencyCol = kIn + 64;
constexpr int kRemarkRow = 19, kKeyRow = 7;
constexpr int kNarrowFbCol = kNarrowBoxLeft + 2;
// 75 - 2 gives column 73, so "K1" ends one blank before the arrow column.
constexpr int kClassLabelCol = kArrowCol - 2;  // "K1" just left of the arrow

constexpr std::string_view kPricePicture = "999.99";
constexpr unsigned char kArrow = 17;  // left-pointing triangle in code page 850

}  // namespace

const std::vector<FarePlace>& fare_form_places() {
  // The list is built once, on the first call. It holds 5 key places, 8 places for each of the 7
  // classes and 2 more, 63 in all.
  static const std::vector<FarePlace> places = [] {
    std::vector<FarePlace> p = {
        {kKeyRow, kCodeCol, "VER_CODE", "@!"},
        {kKeyRow, kFromCol, "VON", "@!"},
        {kKeyRow, kToCol, "NACH", "@!"},
        {kKeyRow, kFormFirstDayCol, "G_DAT_V", "@D"},
        {kKeyRow, kFormLastDayCol, "G_DAT_B", "@D"},
    };
    for (int n = 1; n <= kFareClasses; ++n) {
      const int row = kFirstClassRow + n - 1;
      // Class n sits on row 10 + n, so K1 is on row 11 and K7 on row 17.
      for (int i = 0; i < 6; ++i) p.push_back({row, kPriceCols[i], class_field(n, kPriceParts[i]), kPricePicture});
      p.push_back({row, kDsgCol, class_field(n, "DSG"), "@!"});
      p.push_back({row, kFbCol, class_field(n, "FB"), "@!"});
    }
    p.push_back({kRemarkRow, kRemarkCol, "BEMERKUNG", "@!"});
    p.push_back({kRemarkRow, kCurrencyCol, "WAEHRUNG", "@!"});
    return p;
  }();
  return places;
}

std::vector<std::string> fare_box_lines(FareBoxUse use, std::string_view lang) {
  // Dutch text is used only for the display. The edit and new-fare forms are always German.
  const bool nl = use == FareBoxUse::Display && lang == "NL";
  std::vector<std::string> lines;
  if (nl) {
    lines.emplace_back(" TO-CODE:    VAN:    NAAR:     Geldig (van-tot):        -               ");
  } else if (use == FareBoxUse::Display) {
    lines.emplace_back(" VER-CODE:    VON:    NACH:    Gueltig(von-bis):        -               ");
  } else if (use == FareBoxUse::NewFare) {
    lines.emplace_back(" VER-CODE:    VON:    NACH:     Gueltig von-bis):        -              ");
  } else {
    lines.emplace_back(" VER-CODE:    VON:    NACH:    Gueltig (von-bis):        -              ");
  }
  lines.emplace_back("");
  lines.emplace_back(nl ? " ADT-RT ADT-OW CHD-RT CHD-OW INF-RT INF-OW  DSGN     PRS-BASIS          "
                        : " ERW-RT ERW-OW CHD-RT CHD-OW INF-RT INF-OW  DSGN     PRS-BASIS          ");
  lines.emplace_back(use == FareBoxUse::Display
                         ? " ------ ------ ------ ------ ------ ------  ------- --------------      "
                         : " ------ ------ ------ ------ ------ ------  -------  --------------     ");
  // The line is padded with 73 - 4 = 69 blanks. Written from column 4, the label "Kn" then lands
  // at column 73, where draw_narrow also writes it.
  for (int n = 1; n <= kFareClasses; ++n)
    lines.push_back(std::string(static_cast<std::size_t>(kClassLabelCol - kIn), ' ') + "K" +
                    std::to_string(n) + " ");
  lines.emplace_back("");
  lines.emplace_back(nl ? " Opmerking:                                                             "
                        : " Bemerkung:                                            Waehrung:        ");
  return lines;
}

namespace {

void draw_wide(core::Station& st, const Fare& f) {
  console::Console& con = st.console;
  const console::Attr frame = con.colours().standard();
  con.box(kFareBoxTop, kFareBoxLeft, kFareBoxBottom, kFareBoxRight, console::Line::single, frame, true);
  // The fixed lines are drawn only for DE or NL. Any other language gets the frame and the values
  // without labels.
  const std::string_view lang = text::alltrim(st.g.P_LANG);
  if (lang == "DE" || lang == "NL") {
    int row = kKeyRow;
    for (const std::string& line : fare_box_lines(FareBoxUse::Display, lang)) con.write(row++, kIn, line, frame);
  }
  // The frame attribute was taken before this colour switch. The values use the attribute read
  // after it.
  core::FARBE(st, core::Colour::Message);
  const console::Attr value = con.colours().standard();
  con.write(kKeyRow, kCodeCol, f.VER_CODE, value);
  con.write(kKeyRow, kFromCol, f.VON, value);
  con.write(kKeyRow, kToCol, f.NACH, value);
  con.write(kKeyRow, kShowFirstDayCol, text::to_dtoc(f.G_DAT_V), value);
  con.write(kKeyRow, kShowLastDayCol, text::to_dtoc(f.G_DAT_B), value);
  for (int n = 1; n <= kFareClasses; ++n) {
    const FareClass& k = f.K[static_cast<std::size_t>(n - 1)];
    const double prices[] = {k.ERW_RT, k.ERW_OW, k.CHD_RT, k.CHD_OW, k.INF_RT, k.INF_OW};
    const int row = kFirstClassRow + n - 1;
    for (int i = 0; i < 6; ++i) con.write(row, kPriceCols[i], text::transform(prices[i], kPricePicture), value);
    con.write(row, kDsgCol, k.DSG, value);
    con.write(row, kFbCol, k.FB, value);
  }
  con.write(kRemarkRow, kRemarkCol, f.BEMERKUNG, value);
}

void draw_narrow(core::Station& st, const Fare& f) {
  console::Console& con = st.console;
  const console::Attr frame = con.colours().standard();
  // The narrow box shares its bottom and right edge with the wide box but starts at row 8, column
  // 55.
  con.box(kNarrowBoxTop, kNarrowBoxLeft, kFareBoxBottom, kFareBoxRight, console::Line::single, frame, true);
  const int in = kNarrowBoxLeft + 1;
  con.write(kNarrowBoxTop + 1, in, " PRS-BASIS          ", frame);
  con.write(kNarrowBoxTop + 2, in, " ------------------ ", frame);
  for (int n = 1; n <= kFareClasses; ++n)
    con.write(kFirstClassRow + n - 1, kClassLabelCol, "K" + std::to_string(n), frame);
  core::FARBE(st, core::Colour::Message);
  const console::Attr value = con.colours().standard();
  for (int n = 1; n <= kFareClasses; ++n)
    con.write(kFirstClassRow + n - 1, kNarrowFbCol, f.K[static_cast<std::size_t>(n - 1)].FB, value);
}

}  // namespace

int KAT(core::Station& st, const Fare& fare, FareChoice& x) {
  console::Console& con = st.console;
  const int last_row = kFirstClassRow + kFareClasses - 1;
  // Only the arrow column is saved. Restoring it at the end puts back whatever the box had drawn
  // there.
  const console::SavedRegion column = con.save(kFirstClassRow, kArrowCol, last_row, kArrowCol);
  // The colours are saved before FARBE changes them and are set back after the loop.
  const console::Colours colours = con.colours();
  core::FARBE(st, core::Colour::MasterForm);
  const console::Attr attr = con.colours().standard();
  int row = kFirstClassRow;
  int taken = 0;
  for (;;) {
    con.write(row, kArrowCol, std::string(1, static_cast<char>(kArrow)), attr);
    core::TON(st, core::Tone::Short);
    const int k = con.wait_key();
    if (k == key::kUp || k == key::kDown) {
      con.write(row, kArrowCol, " ", attr);
      // The arrow stops at K1 and K7 and does not wrap. Keys other than the arrows, Enter and Esc
      // are ignored.
      if (k == key::kUp && row > kFirstClassRow) --row;
      if (k == key::kDown && row < last_row) ++row;
    } else if (k == key::kEnter) {
      // The row is turned into a class number: row 11 gives 1 and row 17 gives 7.
      taken = row - (kFirstClassRow - 1);
      PRS_KAT(fare, taken, x);
      break;
    } else if (k == key::kEsc) {
      // The blanks match the stored widths (8 for the designator, 14 for each fare basis).
      // X_LST_PRS is not touched, and taken stays 0.
      x.X_TIX_DSG = std::string(8, ' ');
      x.X_H_TIX_FB = std::string(14, ' ');
      x.X_R_TIX_FB = std::string(14, ' ');
      break;
    }
  }
  con.write(row, kArrowCol, " ", attr);
  con.set_colours(colours);
  con.restore(column);
  return taken;
}

void FLGPRSX(core::Station& st, FareChoice& x) {
  db::WorkArea& fares = st.areas.area(kFareArea);
  // Nothing is shown when the area is unused, at its end, or when K1's adult return price is 0.
  if (!fares.used() || fares.eof() || fares.get(core::flgprs::K1_ERW_RT) == 0) return;
  const Fare fare = read_fare(fares);
  // A blank K1 fare basis selects the wide box. Any fare basis in K1 selects the narrow one.
  const bool wide = text::is_blank(fare.K[0].FB);
  console::Console& con = st.console;
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  const console::SavedRegion saved =
      wide ? con.save(kFareBoxTop, kFareBoxLeft, kFareBoxBottom, kFareBoxRight)
           : con.save(kNarrowBoxTop, kNarrowBoxLeft, kFareBoxBottom, kFareBoxRight);
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  core::FARBE(st, core::Colour::SearchBox);
  con.set_cursor_shape(console::CursorShape::hidden);
  if (wide)
    draw_wide(st, fare);
  else
    draw_narrow(st, fare);
  // KAT's class number is not used here. The result reaches the caller only through x.
  KAT(st, fare, x);
  core::KB(st);
  con.set_colours(colours);
  con.restore(saved);
  con.set_cursor(cursor);
}

}  // namespace pelora::products

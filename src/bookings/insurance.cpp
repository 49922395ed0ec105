/*
 * Shows and reads the insurance box of a booking line: three upper-case texts and three prices,
 * then the question whether they hold for the other passengers. BCH_VERS first clears the values
 * unless they were carried over. It saves the screen region, colours and cursor before drawing and
 * restores them afterwards. show_insurances writes only the three texts, each padded to the same
 * width as in the form.
 */
#include "bookings/insurance.h"

#include "core/screens.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::bookings {

namespace {

// The box spans rows 6 to 10 and columns 3 to 68. The three insurance rows are 7 to 9, inside the
// frame.
constexpr int kTop = 6, kLeft = 3, kBottom = 10, kRight = 68;
constexpr int kTextCol = 14, kPriceCol = 60;

// Each insurance's text and price on its row.
constexpr core::FormLabel kLabels[] = {
    {kTop + 1, kLeft + 1, " Vers. 1: "}, {kTop + 1, kPriceCol - 6, "  Prs:"},
    {kTop + 2, kLeft + 1, " Vers. 2: "}, {kTop + 2, kPriceCol - 6, "  Prs:"},
    {kTop + 3, kLeft + 1, " Vers. 3: "}, {kTop + 3, kPriceCol - 6, "  Prs:"},
};
// "@!" makes the texts upper case. "9999.99" limits each price to four integer digits and two
// decimals.
constexpr core::FormItem kItems[] = {
    {kTop + 1, kTextCol, "X_VERS_1", "@!"}, {kTop + 1, kPriceCol, "X_VERS_P_1", "9999.99"},
    {kTop + 2, kTextCol, "X_VERS_2", "@!"}, {kTop + 2, kPriceCol, "X_VERS_P_2", "9999.99"},
    {kTop + 3, kTextCol, "X_VERS_3", "@!"}, {kTop + 3, kPriceCol, "X_VERS_P_3", "9999.99"},
};

// Cuts a longer text to 40 characters or pads a shorter one with blanks to 40. The entry field
// therefore always has the full width, and a displayed text clears what was there before.
std::string padded(std::string s) {
  s.resize(static_cast<std::size_t>(kInsuranceTextWidth), ' ');
  return s;
}

}  // namespace

void Insurances::describe(core::VarList& v) {
  v("X_VERS_1", X_VERS_1)("X_VERS_2", X_VERS_2)("X_VERS_3", X_VERS_3);
  v("X_VERS_P_1", X_VERS_P_1)("X_VERS_P_2", X_VERS_P_2)("X_VERS_P_3", X_VERS_P_3);
}

// When for_others is set, the previous passenger's texts and prices stay as they are for this
// passenger.
void insurances_for_next_passenger(Insurances& v) {
  if (v.for_others) return;
  v.X_VERS_1.clear();
  v.X_VERS_2.clear();
  v.X_VERS_3.clear();
  v.X_VERS_P_1 = v.X_VERS_P_2 = v.X_VERS_P_3 = 0;
}

void BCH_VERS(core::Station& st, Insurances& v) {
  // The clearing belongs before the passenger's insurance question (see
  // insurances_for_next_passenger); doing it here again is harmless and
  // keeps callers that ask no question right.
  insurances_for_next_passenger(v);
  console::Console& con = st.console;
  const console::SavedRegion saved = con.save(kTop, kLeft, kBottom, kRight);
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();

  con.box(kTop, kLeft, kBottom, kRight, console::Line::single, con.colours().standard(), true);
  con.write(kTop, kLeft + 1, " Versicherung:", con.colours().standard());
  std::string* texts[] = {&v.X_VERS_1, &v.X_VERS_2, &v.X_VERS_3};
  for (std::string* t : texts) *t = padded(*t);
  ui::Form form(con);
  core::say_labels(form, kLabels);
  core::add_fields(form, core::vars_of(v), kItems);
  form.read();
  for (std::string* t : texts) *t = std::string(text::rtrim(*t));

  const expr::Value answer = core::FRAGE(
      st, "Gelten die Versicherungsdaten fuer die anderen Kunden auch (J/N)?", expr::Value("N"), "!");
  // Only a text answer that is "J" after trimming keeps the data. Any other answer, such as the
  // default "N", clears for_others.
  v.for_others = answer.is_text() && text::alltrim(answer.text()) == "J";

  con.set_colours(colours);
  con.restore(saved);
  con.set_cursor(cursor);
}

void show_insurances(core::Station& st, const Insurances& v) {
  console::Console& con = st.console;
  const std::string* texts[] = {&v.X_VERS_1, &v.X_VERS_2, &v.X_VERS_3};
  // Rows 10, 11 and 12 at column 13 hold insurances 1, 2 and 3.
  for (int i = 0; i < 3; ++i) con.write(10 + i, 13, padded(*texts[i]), con.colours().standard());
}

}  // namespace pelora::bookings

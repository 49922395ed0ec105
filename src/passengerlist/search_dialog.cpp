// The search dialog behind F8 of every browse of passenger lines: finds a
// line by name, booking number, operator booking number or ticket number
// and shows it in the booking detail window.

#include <string>

#include "bookings/bookings.h"
#include "core/dialog.h"
#include "core/passenger_line.h"
#include "core/screens.h"
#include "core/toolkit.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

namespace {

constexpr int kSearchTop = 10, kSearchLeft = 3, kSearchBottom = 19, kSearchRight = 44;
constexpr int kInputCol = 20;

const std::string kDashes(kSearchRight - kSearchLeft - 1, '-');

// The five inputs, at their field widths.
struct SearchValues {
  std::string name = std::string(24, ' ');
  std::string first_name = std::string(24, ' ');
  double booking = 0;
  std::string operator_booking = std::string(10, ' ');  // VER_BCH_NR compared on 10 characters
  std::string ticket = std::string(18, ' ');

  void describe(core::VarList& v) {
    v("NAME", name)("FIRST_NAME", first_name)("BOOKING", booking, 7, 0)("OPERATOR_BOOKING", operator_booking);
    v("TICKET", ticket);
  }
};

// The first filled value decides, in the order name, booking number,
// operator booking number, ticket number. Soft seeks: a key that is not
// there leaves the line with the next greater key.
void seek_first_rule(db::WorkArea& pl, const SearchValues& x) {
  using core::PlOrder;
  const std::string name(text::rtrim(x.name));
  const std::string first(text::rtrim(x.first_name));
  const std::string ver_bch(text::rtrim(x.operator_booking));
  const std::string ticket(text::rtrim(x.ticket));
  if (!name.empty() && !first.empty()) {
    pl.set_order(static_cast<int>(PlOrder::Name));
    pl.seek(text::padr(name, 24) + text::padr(first, 24));
  } else if (!name.empty()) {
    // Trimmed: a name alone finds its first line whatever the first name.
    pl.set_order(static_cast<int>(PlOrder::Name));
    pl.seek(name);
  } else if (x.booking != 0) {
    pl.set_order(static_cast<int>(PlOrder::BookingNumber));
    pl.seek(expr::Value(x.booking));
  } else if (!ver_bch.empty()) {
    pl.set_order(static_cast<int>(PlOrder::OperatorBooking));
    pl.seek(ver_bch);
  } else if (!ticket.empty()) {
    pl.set_order(static_cast<int>(PlOrder::Ticket));
    pl.seek(ticket);
  }
}

// The box and its form; false after Esc (nothing sought), else the
// current area stands where the first rule that applies led.
bool search_line(core::Station& st, SearchValues& x) {
  db::WorkArea& pl = st.areas.current();
  core::TON(st, core::Tone::Dialog);
  {
    core::ScreenGuard guard(st);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(kSearchTop, kSearchLeft, kSearchBottom, kSearchRight, console::Line::single, attr, true);
    const char* labels[] = {" NAME ........:", " VORNAME .....:", nullptr, " BCH-NR.(Eig.):", nullptr,
                            " BCH-NR. (VER):", nullptr, " TICKET-NR. ..:"};
    for (int i = 0; i < 8; ++i)
      st.console.write(kSearchTop + 1 + i, kSearchLeft + 1, labels[i] ? std::string(labels[i]) : kDashes, attr);
    static constexpr core::FormItem kItems[] = {
        {kSearchTop + 1, kInputCol, "NAME", "@!"},       {kSearchTop + 2, kInputCol, "FIRST_NAME", "@!"},
        {kSearchTop + 4, kInputCol, "BOOKING", "9999999"}, {kSearchTop + 6, kInputCol, "OPERATOR_BOOKING", "@!"},
        {kSearchTop + 8, kInputCol, "TICKET", "@!"}};
    ui::Form form(st.console);
    core::add_fields(form, core::vars_of(x), kItems);
    const bool escaped = form.read().escaped;
    // Umlauts typed in lower case are stored in upper case.
    x.name = core::SZ(st, x.name);
    x.first_name = core::SZ(st, x.first_name);
    x.ticket = core::SZ(st, x.ticket);
    form.display();
    if (escaped) {
      core::KB(st);
      return false;
    }
    seek_first_rule(pl, x);
  }
  return true;
}

}  // namespace

void P_SUCH(core::Station& st, int mode) {
  SearchValues x;
  const int area = st.areas.selected();
  if (search_line(st, x)) {
    core::ScreenGuard guard(st);
    bookings::GEFUNDEN(st, mode);
    core::KB(st);
  }
  st.areas.select(area);
}

}  // namespace pelora::passengerlist

// The identity editors of a passenger line: name and birth data (carried
// into the passenger's own customer record) and the ticket number with the
// fare basis of each coupon. Both hold the line from loading to their last
// write (line_hold.h): the note the name editor shows is written back with
// the name, and must be the one stored.

#include <array>
#include <string>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "passengerlist/line_hold.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

namespace {
constexpr int kCustomerNumberOrder = 2;  // KNDC: KND_NR

void box_with_labels(core::Station& st, int top, int left, int bottom, int right,
                     std::span<const std::string_view> labels) {
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  for (std::size_t i = 0; i < labels.size(); ++i)
    st.console.write(top + 1 + static_cast<int>(i), left + 1,
                     labels[i] == "-" ? std::string(right - left - 1, '-') : std::string(labels[i]), attr);
}

std::string field_text(db::WorkArea& a, std::string_view name) { return std::string(a.text(name)); }

// The identity of a line as the form edits it.
struct Identity {
  std::string SEX, NAME, VORNAME, ID, NOTIZ;
  text::Date GEB_DAT;

  void describe(core::VarList& v) {
    v("SEX", SEX)("NAME", NAME)("VORNAME", VORNAME)("GEB_DAT", GEB_DAT)("ID", ID)("NOTIZ", NOTIZ);
  }
};

// The identity form below its labels.
constexpr core::FormItem kIdentityItems[] = {
    {11, 20, "SEX", "@!"},     {12, 20, "NAME", "@!"}, {13, 20, "VORNAME", "@!"},
    {15, 20, "GEB_DAT", "@D"}, {16, 20, "ID", "@!"},   {17, 20, "NOTIZ", "@!S24"},
};

// The passenger's own customer (by the line's customer number, never by
// name: another customer may bear the new name) follows the change. A line
// without a customer number has none; a table that cannot be opened or a
// customer that is locked elsewhere is left as it is, and that is said.
void update_customer(core::Station& st, double knd_nr, const Identity& x) {
  constexpr std::string_view kCustomerKept = "Kunde nicht angepasst !";
  if (knd_nr <= 0) return;
  db::WorkArea& knd = st.areas.area(core::area::kCustomers);
  const bool was_open = knd.used() && knd.alias() == "KND";
  if (!was_open) {
    if (const db::OpenResult r = core::try_open_table(st, {"KND", core::area::kCustomers}); !r) {
      core::NF(st, r, kCustomerKept);
      return;
    }
  }
  const int order = knd.order();
  knd.set_order(kCustomerNumberOrder);
  if (knd.seek(expr::Value(knd_nr), db::SeekMode::Exact)) {
    db::RecordLock lock(knd, db::WaitPolicy::once());
    if (lock) {
      lock.go();
      // The customer table keeps a salutation, not the passenger title: SEX
      // goes only where a field of that name exists.
      if (knd.field_index("SEX") >= 0) knd.set_text("SEX", x.SEX);
      knd.set(core::knd::NAME, x.NAME);
      knd.set(core::knd::VORNAME, x.VORNAME);
      knd.set(core::knd::GEB_DAT, x.GEB_DAT);
    } else {
      // The line has its new name; the customer keeps the old one, and
      // that is said.
      core::NF(st, core::held_elsewhere(knd), kCustomerKept);
    }
  }
  if (was_open)
    knd.set_order(order);
  else
    st.areas.close(core::area::kCustomers);
}

struct LegLabel {
  std::string_view prefix, de, nl;
};
constexpr std::array<LegLabel, 8> kFareBasisRows = {{
    {"H_", " HINFLUG    :", " H-VLUCHT   :"},
    {"S_", " ZWI-FLG-1  :", " TUS-STP-1  :"},
    {"T_", " ZWI-FLG-2  :", " TUS-STP-2  :"},
    {"U_", " ZWI-FLG-3  :", " TUS-STP-3  :"},
    {"V_", " ZWI-FLG-4  :", " TUS-STP-4  :"},
    {"W_", " ZWI-FLG-5  :", " TUS-STP-5  :"},
    {"Y_", " ZWI-FLG-6  :", " TUS-STP-6  :"},
    {"R_", " RUECKFLUG  :", " R-VLUCHT   :"},
}};

bool fare_basis_airline(db::WorkArea& pl) {
  for (const char* f : {"H_FLG_CODE", "R_FLG_CODE"}) {
    const std::string_view code = text::alltrim(pl.text(f));
    if (code == "TK" || code == "THY") return true;
  }
  return false;
}

}  // namespace

void P_NAME(core::Station& st) {
  st.areas.select(core::area::kPassengerList);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  pl.set_order(0);
  std::optional<db::RecordLock> held = hold_line(st, pl);
  if (!held) return;
  const std::uint32_t recno = pl.recno();
  Identity x{field_text(pl, "SEX"), field_text(pl, "NAME"), field_text(pl, "VORNAME"),
             field_text(pl, "ID"), field_text(pl, "NOTIZ"), pl.get(core::pl::GEB_DAT)};
  const double knd_nr = pl.get(core::pl::KND_NR);
  {
    core::ScreenGuard guard(st);
    constexpr std::string_view kLabels[] = {" SEX .........:", " NAME ........:", " VORNAME .....:", "-",
                                            " GEBURTSDATUM :", " ID/TCKN .....:", " NOTIZ .......:"};
    box_with_labels(st, 10, 3, 18, 44, kLabels);
    ui::Form form(st.console);
    core::add_fields(form, core::vars_of(x), kIdentityItems);
    form.read();  // Esc keeps what was typed so far, as Enter does
    x.NAME = core::SZ(st, x.NAME);
    x.VORNAME = core::SZ(st, x.VORNAME);
    held->go();
    pl.set(core::pl::SEX, x.SEX);
    pl.set(core::pl::NAME, x.NAME);
    pl.set(core::pl::VORNAME, x.VORNAME);
    pl.set(core::pl::GEB_DAT, x.GEB_DAT);
    pl.set(core::pl::ID, x.ID);
    pl.set(core::pl::NOTIZ, x.NOTIZ);
  }
  held.reset();  // written; the customer is another table's record
  update_customer(st, knd_nr, x);
  st.areas.select(core::area::kPassengerList);
  pl.go_to(recno);
}

void P_TIX(core::Station& st) {
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  st.areas.select(core::area::kPassengerList);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  std::optional<db::RecordLock> held = hold_line(st, pl);
  if (!held) return;
  std::string ticket = core::SZ(st, pl.get(core::pl::E_TIX_NR));
  std::array<std::string, 8> fare_basis;
  for (std::size_t i = 0; i < kFareBasisRows.size(); ++i)
    fare_basis[i] = field_text(pl, std::string(kFareBasisRows[i].prefix) + "TIX_FB");

  core::ScreenGuard guard(st);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(7, 4, 20, 41, console::Line::single, attr, true);
  st.console.write(8, 5, " Ticket-Nr. : 123456789012345678    ", attr);
  st.console.write(9, 5, std::string(36, '-'), attr);
  {
    ui::Form form(st.console);
    form.get(8, 19, ticket, "@!");
    form.read();
    ticket = core::SZ(st, ticket);
    form.display();
  }
  pl.set_order(0);
  held->go();
  // Also after Esc: then the number as it was. Stored before the fare
  // basis is asked.
  pl.set(core::pl::E_TIX_NR, ticket);
  pl.commit();
  if (text::is_blank(ticket) || !fare_basis_airline(pl)) return;

  const bool dutch = text::alltrim(st.g.P_LANG) == "NL";
  st.console.write(10, 5, std::string(36, ' '), attr);
  st.console.write(11, 5, "---------------FARE BASIS---------- ", attr);
  ui::Form form(st.console);
  for (std::size_t i = 0; i < kFareBasisRows.size(); ++i) {
    const LegLabel& leg = kFareBasisRows[i];
    const int row = 12 + static_cast<int>(i);
    st.console.write(row, 5, dutch ? leg.nl : leg.de, attr);
    const std::string p(leg.prefix);
    const std::string von(pl.text(p + "VON")), nach(pl.text(p + "NACH"));
    const bool dated = !pl.date(p + "ABFLGDAT").empty();
    if (!dated && text::is_blank(von) && text::is_blank(nach)) continue;
    st.console.write(row, 19, von + "-" + nach, attr);
    form.get(row, 27, fare_basis[i], "@!");
  }
  form.read();
  held->go();
  for (std::size_t i = 0; i < kFareBasisRows.size(); ++i)
    pl.set_text(std::string(kFareBasisRows[i].prefix) + "TIX_FB", fare_basis[i]);
}

}  // namespace pelora::passengerlist

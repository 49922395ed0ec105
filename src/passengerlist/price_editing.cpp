// The price editors of a passenger line: the in-place edit of a price
// column, the price window and the windows over parts of the price set.
// Each holds the line's record lock from loading the price set to writing
// it back, so two stations never interleave their changes of one line: the
// second is told that the line is in use and gets no window while the
// first is editing.

#include <array>
#include <string>

#include "core/core.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "passengerlist/cell_edit.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/price_forms.h"
#include "passengerlist/price_set.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

using bookings::Money;

bool package(char kind) { return kind == 'P' || kind == 'H'; }

void frame(core::Station& st, int top, int left, int bottom, int right) {
  st.console.box(top, left, bottom, right, console::Line::single, st.console.colours().standard(), true);
}

// The frame every window editor shares: the line's lock for the whole
// edit, the price set loaded, the window (screen put back), then the
// write-back, also after Esc.
template <class Window>
void window_editor(core::Station& st, Window window) {
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  std::optional<HeldLine> held = hold_prices(st, st.areas.current());
  if (!held) return;
  LinePrices& x = held->prices;
  {
    core::ScreenGuard guard(st);
    window(x);
  }
  held->lock.go();
  PRS_REP(st, x);
}

// Steps after an edit of the price set: nothing when none of the 49 values
// changed; a package list price only through the services editor; else
// the write-back.
void after_price_edit(core::Station& st, db::WorkArea& line, const LinePrices& before, LinePrices& after) {
  if (!prices_changed(before, after)) return;
  if (package(after.X_BCH_ART) && after.X_LST_PRS != before.X_LST_PRS) {
    core::WARN(st, "Pauschal-Buchung ! Aenderung nur ueber Feld->Leistung moeglich !");
    {
      db::RecordLock lock(line);
      if (lock) {
        lock.go();
        line.set(core::pl::LST_PRS, before.X_LST_PRS.stored());
      }
    }
    db::durable_commit(st.areas);
    P_LEIST(st);
    return;
  }
  PRS_REP(st, after);
}

}  // namespace

void P_PRS(core::Station& st, const Cell& cell) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  std::optional<HeldLine> held = hold_prices(st, line);
  if (!held) return;
  const LinePrices& before = held->prices;
  if (!edit_in_place(st, cell)) return;
  held->lock.go();
  LinePrices after = load_prices(line);
  after_price_edit(st, line, before, after);
}

void P_TAX(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    static constexpr core::FormLabel kLabels[] = {
        {11, 5, " TAX-H ..: 9999.99 "}, {12, 5, " TAX-R ..:"}, {13, 5, " TAX-HR .:"}};
    // The first label carries the input's picture as a placeholder: the
    // inputs stand exactly over it, so nothing of it is left beside them.
    static constexpr core::FormItem kItems[] = {
        {11, 16, "X_TAX_1", "9999.99"}, {12, 16, "X_TAX_2", "9999.99"}, {13, 16, "X_TAX_3", "9999.99"}};
    frame(st, 10, 4, 14, 24);
    ui::Form f(st.console);
    core::say_labels(f, kLabels);
    core::add_fields(f, price_vars(x), kItems);
    f.read();
  });
}

void P_ZUSCHL(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    static constexpr core::FormLabel kLabels[] = {
        {6, 5, " FLUGZUSCHLAG .............:"},  {7, 5, " FESTZUSCHLAG .............:"},
        {8, 5, " EXTRA SERVICE ............:"},  {9, 5, " BEARBEITUNGSGEBUEHR (VER) :"},
        {10, 5, " SERVICE CHARGE ...........:"}, {11, 5, " SERVICEGEBUEHR (OW) ......:"},
        {12, 5, " SERVICEGEBUEHR (RT) ......:"}, {13, 5, " PTA-GEBUEHR ..............:"},
        {14, 5, " TRANSFER-PREIS ...........:"}};
    static constexpr core::FormItem kItems[] = {
        {6, 33, "X_ZUSCHLAG", "9999.99"}, {7, 33, "X_ZUSCHL_2", "9999.99"},  {8, 33, "X_ZUSCHL_3", "9999.99"},
        {9, 33, "X_ZUSCHL_4", "9999.99"}, {10, 33, "X_ZUSCHL_5", "9999.99"}, {11, 33, "X_SG_OW", "9999.99"},
        {12, 33, "X_SG_RT", "9999.99"},   {13, 33, "X_PTA_GEB", "9999.99"},  {14, 33, "X_TRANS_PRS", "9999.99"}};
    frame(st, 5, 4, 15, 42);
    ui::Form f(st.console);
    core::say_labels(f, kLabels);
    core::add_fields(f, price_vars(x), kItems);
    f.read();
    if (x.X_TRANS_PRS.positive()) x.X_TRANSFER = "+";
  });
}

void P_VERSICH(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    static constexpr core::FormLabel kLabels[] = {
        {11, 5, " Vers. 1:                                           Prs: 1234.99 "},
        {12, 5, " Vers. 2:                                           Prs: 1234.99 "},
        {13, 5, " Vers. 3:                                           Prs: 1234.99 "}};
    static constexpr core::FormItem kItems[] = {
        {11, 14, "X_VERS_1", "@!"}, {11, 61, "X_VERS_P_1", "9999.99"}, {12, 14, "X_VERS_2", "@!"},
        {12, 61, "X_VERS_P_2", "9999.99"}, {13, 14, "X_VERS_3", "@!"}, {13, 61, "X_VERS_P_3", "9999.99"}};
    frame(st, 10, 4, 14, 70);
    for (std::string* name : {&x.X_VERS_1, &x.X_VERS_2, &x.X_VERS_3}) *name = text::padr(*name, 40);
    ui::Form f(st.console);
    core::say_labels(f, kLabels);
    core::add_fields(f, price_vars(x), kItems);
    f.read();
  });
}

void P_STR(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    static constexpr core::FormLabel kLabels[] = {
        {11, 5, " Storno-Gebuehr:"}, {12, 5, " Storno-Datum  :"}, {13, 5, " Notiz ........:"}};
    static constexpr core::FormItem kItems[] = {
        {11, 21, "X_STORNO_GEB", "9999.99"}, {12, 21, "X_STORNO_DAT", "@D"}, {13, 21, "X_STORNO_NTZ", "@!S30"}};
    frame(st, 10, 4, 14, 53);
    ui::Form f(st.console);
    x.X_STORNO_NTZ = text::padr(x.X_STORNO_NTZ, 30);
    core::say_labels(f, kLabels);
    core::add_fields(f, price_vars(x), kItems);
    f.read();
  });
}

void P_DI(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    frame(st, 10, 4, 12, 31);
    ui::Form f(st.console);
    std::string di = text::padr(x.X_DI_VER, 1);
    f.say(11, 5, " DIREKTINKASSO (J/N) ?: N ");
    // Only the two answers reach the three direct-collection flags.
    f.get(11, 29, di, "!").valid([&di] { return di == "J" || di == "N"; });
    f.read();
    if (di == "J" || di == "N") x.X_DI_VER = x.X_DI_AGT = x.X_DI_KND = di;
  });
}

void P_PROVS(core::Station& st) {
  window_editor(st, [&](LinePrices& x) {
    frame(st, 9, 4, 17, 40);
    ui::Form f(st.console);
    struct Row {
      int row;
      std::string_view label;
      bool* flag;
      bool agency;
    };
    const Row rows[] = {{10, " VER-Prov. auf Tax .....(J/N) ?:", &x.X_VER_TP, false},
                        {11, " VER-Prov. auf Zuschlag (J/N) ?:", &x.X_VER_ZP, false},
                        {12, " MWST von Veranstalter  (J/N) ?:", &x.X_VER_MW, false},
                        {14, " AGT-Prov. auf Tax .....(J/N) ?:", &x.X_AGT_TP, true},
                        {15, " AGT-Prov. auf Zuschlag (J/N) ?:", &x.X_AGT_ZP, true},
                        {16, " MWST an Agentur        (J/N) ?:", &x.X_AGT_MW, true}};
    std::array<std::string, 6> answers;
    f.say(13, 5, std::string(35, '-'));
    for (std::size_t i = 0; i < 6; ++i) {
      const Row& r = rows[i];
      f.say(r.row, 5, r.label);
      answers[i] = *r.flag ? "J" : "N";
      if (r.agency && core::business_variant(st).is_agency()) continue;
      std::string& a = answers[i];
      f.get(r.row, 37, a, "!").valid([&a] { return a == "J" || a == "N"; });
      // A blank flag shows as "N": what the form shows is what is stored,
      // also when "N" is typed over it.
      x.flags_answered[i] = true;
    }
    f.read();
    for (std::size_t i = 0; i < 6; ++i) *rows[i].flag = answers[i] == "J";
  });
}

namespace {

// A slot's inputs below its heading row, and the total.
constexpr core::FormItem kSlotItems[] = {
    {0, 24, "AMOUNT", "9999.99"}, {0, 42, "DATE", "@D"},        {1, 24, "NOTE", "@!S31"},
    {2, 24, "ANR", "99999999"},   {2, 48, "VNR", "99999999"},
};
constexpr core::FormItem kTotalItem[] = {{18, 24, "GESAMT", "99999.99"}};

// The refund and price-difference window: which slots can be typed and
// how many of their inputs, per user; the total is offered, not kept.
void slot_window(core::Station& st, LinePrices& x, bool refunds) {
  std::array<PriceSlot, 3>& slots = refunds ? x.X_RCK : x.X_PDF;
  frame(st, 5, 4, 19, 59);
  ui::Form f(st.console);
  const bool all = core::may(st, core::Right::AllRefundSlots);
  bool may_type = true;
  if (refunds) may_type = x.X_BEZ_KND == "+" && x.X_BEZ_VER == "+";
  int open = -1;
  for (int i = 0; i < 3 && open < 0; ++i)
    if (slots[static_cast<std::size_t>(i)].open()) open = i;
  std::array<std::string, 3> notes;
  for (int i = 0; i < 3; ++i) {
    const int top = 6 + 4 * i;
    const std::string n = std::to_string(i + 1);
    std::string head = refunds ? " RUECKERSTATTUNG " + n + ":           DATUM :"
                               : (i == 2 ? " PREISDIFFERENZ  3:           DATUM :"
                                         : " PREISDIFFERENZ " + n + " :           DATUM :");
    f.say(top, 5, head);
    f.say(top + 1, 5, " NOTIZ " + n + " .........:");
    f.say(top + 2, 5, " AGT-ABR-NR " + n + " ....:           VER-ABR-NR " + n + ":");
    f.say(top + 3, 5, std::string(54, '-'));
    PriceSlot& s = slots[static_cast<std::size_t>(i)];
    notes[static_cast<std::size_t>(i)] = text::padr(s.note, 40);
    const bool typed = may_type && (all || i == open);
    const bool numbers = all || refunds;
    core::VarList v;
    v("AMOUNT", money_binding(s.amount))("DATE", s.date)("NOTE", notes[static_cast<std::size_t>(i)]);
    v("ANR", s.anr, 8, 0)("VNR", s.vnr, 8, 0);
    const core::FormFields fields = core::add_fields(f, v, kSlotItems, {.row = top});
    for (const core::FormItem& it : kSlotItems) {
      const bool number = it.name == "ANR" || it.name == "VNR";
      if (!typed || (number && !numbers)) fields[it.name].read_only();
    }
  }
  f.say(18, 5, " GESAMT ..........:");
  auto total = [&] { return (slots[0].amount + slots[1].amount + slots[2].amount).stored(); };
  double offered = total();
  core::VarList v;
  v("GESAMT", offered, 8, 2);
  ui::Field& sum = core::add_fields(f, v, kTotalItem)["GESAMT"];
  if (!may_type) sum.read_only();
  f.read();
  for (std::size_t i = 0; i < 3; ++i) slots[i].note = std::string(text::rtrim(notes[i]));
  // What was typed as the total is not kept: the sum of the slots is.
  st.console.write(18, 24, text::transform(total(), "99999.99"));
  core::WARN(st, "Bitte eine Taste druecken !");
}

}  // namespace

void P_RCK(core::Station& st) {
  window_editor(st, [&](LinePrices& x) { slot_window(st, x, true); });
}

void P_PDF(core::Station& st) {
  window_editor(st, [&](LinePrices& x) { slot_window(st, x, false); });
}

void P_PRS_X(core::Station& st) {
  core::KB(st);
  db::WorkArea& line = st.areas.current();
  // Held elsewhere: the user is told, no window.
  std::optional<HeldLine> held = hold_prices(st, line);
  if (!held) return;
  const LinePrices before = held->prices;
  LinePrices x = before;
  core::ScreenGuard guard(st);
  frame(st, 2, 20, 23, 66);
  auto show = [&](int row, std::string_view text) { st.console.write(row, 21, text); };
  show(3, " BCH-NR. :            TIX-NR:                ");
  show(4, " BCH-DAT.:            VER-BCH-NR:            ");
  show(5, " NAME    :");
  show(6, " HINFLUG :");
  show(7, " RCKFLUG :");
  show(8, std::string(45, '-'));
  show(9, " VERANST :");
  show(10, " AGENTUR :");
  show(11, " LST-PRS :              FLG-ZUS :");
  show(12, " TAX-H   :              FEST_ZUS:");
  show(13, " TAX-R   :              BS-ZUS  :");
  show(14, " TAX-HR  :              BEAR.ZUS:");
  show(15, " RABATT  :              S.CHARGE:");
  show(16, " EK-PRS. :              VK-PRS. :");
  show(17, std::string(45, '-'));
  show(18, " VER-Prov.(F/P):        AGT-Prov.(F/P):      ");
  show(19, " VER-Prov.:             AGT-Prov.:           ");
  show(20, std::string(45, '-'));
  show(21, " BEMERK. :");
  show(22, " NOTIZ   :");

  auto t = [&](std::string_view f) { return std::string(text::rtrim(line.text(f))); };
  auto leg = [&](const char* p) {
    const std::string s(p);
    std::string out = t(s + "FLG_CODE") + " " + t(s + "FLG_NR") + " " + t(s + "VON") + "-" + t(s + "NACH") + " ";
    const text::Date date = line.date(s + "ABFLGDAT");
    out += date.empty() ? t(s + "BEM") : text::to_dtoc(date);
    return out + " " + text::transform(line.num(s + "ABFLUG"), "99.99");
  };
  const bool cancelled = core::line_status(line.get(core::pl::BEMERKUNG)) == core::LineStatus::Cancelled;
  st.console.write(3, 31, t("BCH_ART") + " " + std::string(text::alltrim(text::str(line.get(core::pl::BCH_NR), 7, 0))));
  st.console.write(3, 50, text::transform(t("E_TIX_NR"), "@!S14"));
  st.console.write(4, 31, text::to_dtoc(line.get(core::pl::BCH_DAT)));
  st.console.write(4, 55, t("VER_BCH_NR").substr(0, 11));
  {
    const std::string name = t("SEX") + " " + t("NAME") + " " + t("VORNAME");
    if (cancelled) {
      core::FARBE(st, core::Colour::StatusLine);
      st.console.write(5, 31, name.substr(0, 35), st.console.colours().enhanced());
      core::FARBE(st, core::Colour::Base);
    } else {
      st.console.write(5, 31, name.substr(0, 35));
    }
  }
  st.console.write(6, 31, leg("H_").substr(0, 35));
  st.console.write(7, 31, leg("R_").substr(0, 35));
  st.console.write(9, 31, (t("VER_CODE") + " " + t("VERANST")).substr(0, 35));
  st.console.write(10, 31, (t("AGT_CODE") + " " + t("AGENTUR")).substr(0, 35));
  const std::string req = text::alltrim(line.get(core::pl::BCH_BEM)).starts_with("REQ") ? "REQ" : "OK ";
  st.console.write(21, 31, req + "  " + text::padr(t("BEMERKUNG"), 8) + " BEZ-VER :" + t("BEZ_VER") +
                               " BEZ-KND:" + t("BEZ_KND"));
  // The note fills the row up to the frame; "PTA" takes its last four
  // places rather than crossing the frame.
  st.console.write(22, 31, t("PTA") == "+" ? text::transform(t("NOTIZ"), "@XS30") + " PTA"
                                           : text::transform(t("NOTIZ"), "@XS34"));

  // The inputs, in the order the window is read; the price set of the
  // line is shown in them before and after.
  // The amounts, then the operator's and the agency's commission: the
  // rate in mode "P", the amount otherwise.
  static constexpr core::FormItem kAmounts[] = {
      {11, 31, "X_LST_PRS", "9999999.99"}, {11, 55, "X_ZUSCHLAG", "9999999.99"},
      {12, 31, "X_TAX_1", "9999999.99"},   {12, 55, "X_ZUSCHL_2", "9999999.99"},
      {13, 31, "X_TAX_2", "9999999.99"},   {13, 55, "X_ZUSCHL_3", "9999999.99"},
      {14, 31, "X_TAX_3", "9999999.99"},   {14, 55, "X_ZUSCHL_4", "9999999.99"},
      {15, 31, "X_RABATT", "9999999.99"},  {15, 55, "X_ZUSCHL_5", "9999999.99"},
      {16, 31, "X_EK_PRS", "9999999.99"},  {16, 55, "X_VK_PRS", "9999999.99"},
  };
  static constexpr core::FormItem kVerRate[] = {{19, 32, "X_VER_PROV", "99.99"}};
  static constexpr core::FormItem kVerAmount[] = {{19, 32, "X_VER_PX", "9999.99"}};
  static constexpr core::FormItem kAgtRate[] = {{19, 55, "X_AGT_PROV", "99.99"}};
  static constexpr core::FormItem kAgtAmount[] = {{19, 55, "X_AGT_PX", "9999.99"}};
  auto fill = [&](ui::Form& f, LinePrices& p) {
    const core::VarList v = price_vars(p);
    const core::FormFields amounts = core::add_fields(f, v, kAmounts);
    if (p.X_F_P != 'F') amounts["X_EK_PRS"].read_only();
    amounts["X_VK_PRS"].read_only();
    st.console.write(18, 37, std::string(1, p.X_F_P));
    st.console.write(18, 61, std::string(1, p.X_AGT_F_P));
    if (p.X_F_P == 'P') {
      core::add_fields(f, v, kVerRate);
      st.console.write(19, 38, "%  ");
    } else {
      core::add_fields(f, v, kVerAmount);
      st.console.write(19, 40, "EUR");
    }
    // The agency's input right behind its label, as the operator's: the
    // amount and its "EUR" then fit inside the frame with a blank between.
    if (!core::business_variant(st).is_agency()) {
      if (p.X_AGT_F_P == 'P') {
        core::add_fields(f, v, kAgtRate);
        st.console.write(19, 61, "%");
      } else {
        core::add_fields(f, v, kAgtAmount);
        st.console.write(19, 63, "EUR");
      }
    }
  };
  {
    ui::Form f(st.console);
    fill(f, x);
    f.read();
    held->lock.go();
    after_price_edit(st, line, before, x);
    held.reset();  // not held while the stored values are looked at
  }
  // The stored values, until two more keys are pressed.
  if (!line.eof()) {
    LinePrices stored = load_prices(line);
    ui::Form f(st.console);
    fill(f, stored);
    f.display();
  }
  st.console.wait_key();
  st.console.wait_key();
}

}  // namespace pelora::passengerlist

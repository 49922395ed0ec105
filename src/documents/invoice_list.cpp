// The invoice list: the year's invoice records under a booking-number and
// payment-state filter, with the deposit editor, the in-place edits of the
// receipt number and the remark, the deposit overview (also BEZ_INFO of
// the passenger list), the list printout and the deletion of an invoice.
//
// Deposits typed in the list reach no cash book (the invoice payment of the
// invoice screen posts them).

#include <optional>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/report_frame.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/money.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::documents {

namespace {

namespace key = console::key;
using core::Right;

constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kKeyHelp = "[Enter]:Aendern [F7]:RECH.Info [F8]:Suchen [Strg+F8]:KND.Info [F9]:Drucken";
constexpr std::string_view kDeleteWarning =
    "Diese Rechnung und die dazugehoerigen Eintraege in den Kassen werden geloecht !";
constexpr std::string_view kDeleteQuestion = "Wird diese Rechnung geloescht (J/N) ?";
constexpr std::string_view kDeleting = "Loeschvorgang wird bearbeitet. Bitte eine Taste druecken und warten !";
constexpr std::string_view kLineBusy = "Datensatz wird benutzt ! Bitte wiederholen !";

// ---- The deposit box ---------------------------------------------------------------

constexpr int kBoxTop = 11, kBoxBottom = 23, kBoxLeft = 0, kBoxRight = 79;
constexpr int kLabelCol = 1, kAmountCol = 17, kDateLabelCol = 27, kDateCol = 41, kArtLabelCol = 51, kArtCol = 62;
constexpr int kRemarkLabelCol = 37, kRemarkCol = 46;
constexpr int kTotalRow = kBoxTop + 1, kFirstSlotRow = kBoxTop + 2, kRestRow = kBoxBottom - 1;
constexpr std::string_view kAmountPicture = "999999.99";
constexpr std::string_view kArtPicture = "@!S15";
constexpr std::string_view kRemarkPicture = "@!S32";
constexpr std::size_t kArtWidth = 15, kRemarkWidth = 40;

// The slots and the remark as the box edits them.
struct DepositVars {
  std::array<double, kDepositSlots> amount{};
  std::array<text::Date, kDepositSlots> date{};
  std::array<std::string, kDepositSlots> art;
  std::string remark;

  explicit DepositVars(const InvoiceRecord& r) {
    for (std::size_t i = 0; i < kDepositSlots; ++i) {
      amount[i] = r.slots[i].amount;
      date[i] = r.slots[i].date;
      art[i] = text::padr(r.slots[i].art, kArtWidth);
    }
    remark = text::padr(r.BEMERKUNG, kRemarkWidth);
  }
  // `r` with these slots and remark, its sum and rest recomputed.
  InvoiceRecord applied_to(InvoiceRecord r) const {
    for (std::size_t i = 0; i < kDepositSlots; ++i)
      r.slots[i] = {amount[i], date[i], std::string(text::rtrim(art[i]))};
    r.BEMERKUNG = std::string(text::rtrim(remark));
    recompute_rest(r);
    return r;
  }
};

void show_rest(core::Station& st, const InvoiceRecord& r) {
  const bool credit = r.RESTBETRAG < 0 && r.ANZAHLNG_G > 0;
  const std::string_view label = credit ? " GUTSCHRIFT  :" : " RESTBETRAG  :";
  const int used = kLabelCol + static_cast<int>(label.size());
  st.console.write(kRestRow, kLabelCol, std::string(label) + std::string(kRemarkLabelCol - used, ' '));
  // The invoice's total and rest are as wide as their fields: a large one
  // takes the blanks before and after its column rather than show stars.
  core::write_amount(st.console, kRestRow, kAmountCol, r.RESTBETRAG, kAmountPicture, used);
}

// The box with the invoice's total, its eight slots, the rest and the
// remark, in colour role `colour`.
void show_deposits(core::Station& st, const InvoiceRecord& r, core::Colour colour) {
  console::Console& c = st.console;
  core::FARBE(st, colour);
  c.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, console::Line::single, c.colours().standard(), true);
  constexpr std::string_view kTotalLabel = " GESAMT .....:";
  c.write(kTotalRow, kLabelCol, kTotalLabel);
  core::write_amount(c, kTotalRow, kAmountCol, r.BETRAG, kAmountPicture,
                     kLabelCol + static_cast<int>(kTotalLabel.size()));
  for (int i = 0; i < kDepositSlots; ++i) {
    const DepositSlot& s = r.slots[static_cast<std::size_t>(i)];
    const int row = kFirstSlotRow + i;
    c.write(row, kLabelCol, " Anzahlung " + std::to_string(i + 1) + ".:");
    c.write(row, kAmountCol, text::transform(s.amount, kAmountPicture));
    c.write(row, kDateLabelCol, "->Zahl.-Datum:");
    c.write(row, kDateCol, text::transform(s.date, "@D"));
    c.write(row, kArtLabelCol, "Zahl.-Art:");
    c.write(row, kArtCol, text::transform(s.art, kArtPicture));
  }
  c.write(kRestRow - 1, kLabelCol, std::string(kBoxRight - kBoxLeft - 1, '-'));
  show_rest(st, r);
  c.write(kRestRow, kRemarkLabelCol, "Bemerk.:");
  c.write(kRestRow, kRemarkCol, text::transform(r.BEMERKUNG, kRemarkPicture));
}

// The read-only overview: the box until a key is pressed, the screen put
// back and the type-ahead emptied.
void deposit_overview(core::Station& st, const InvoiceRecord& r) {
  {
    core::ScreenGuard guard(st);
    show_deposits(st, r, core::Colour::Viewer);
    st.console.wait_key();
  }
  core::KB(st);
}

enum class SlotEdit { LowestEmpty, All };

// The editor's input: the lowest empty slot or all eight, then the remark.
// Returns the invoice as typed (sum and rest recomputed).
InvoiceRecord edit_deposits(core::Station& st, const InvoiceRecord& r, SlotEdit which) {
  core::ScreenGuard guard(st);
  show_deposits(st, r, core::Colour::PopupMenu);
  DepositVars x(r);
  int from = 0, to = kDepositSlots - 1;
  if (which == SlotEdit::LowestEmpty) {
    from = -1;
    for (int i = 0; i < kDepositSlots && from < 0; ++i)
      if (x.amount[static_cast<std::size_t>(i)] == 0) from = i;
    to = from;
  }
  if (from >= 0) {
    ui::Form f(st.console);
    for (int i = from; i <= to; ++i) {
      const std::size_t n = static_cast<std::size_t>(i);
      const int row = kFirstSlotRow + i;
      f.get(row, kAmountCol, x.amount[n], kAmountPicture);
      f.get(row, kDateCol, x.date[n], "@D");
      f.get(row, kArtCol, x.art[n], kArtPicture);
    }
    f.read();
  }
  show_rest(st, x.applied_to(r));
  {
    ui::Form f(st.console);
    f.get(kRestRow, kRemarkCol, x.remark, kRemarkPicture);
    f.read();
  }
  core::WARN(st, "Fertig ! Bitte eine Taste druecken !");
  return x.applied_to(r);
}

// ---- The list ------------------------------------------------------------------------

// The amounts as wide as the grid allows with the receipt number still in
// view: the rest as wide as its field (N 10,2), which its heading is
// anyway, the amount and the deposits up to 999,999.99.
constexpr std::string_view kListAmount = "999999.99", kListRest = "9999999.99";

// What Enter edits on a column (its editor id); Ctrl+Enter edits any
// other cell raw, for the supervisor.
enum ListEditor : int {
  kRawOnly = 0,
  kDeposits,  // the deposit editor
  kTyped,     // the cell itself, for the invoice-payment right
};

constexpr core::BrowseCol kColumns[] = {
    {"BCH-NR", "BCH_NR", "9999999"},
    {"RECH-DAT", "RECH_DAT"},
    {"RECH-NR", "RECH_NR", "9999999"},
    {"RECH", "RECH", "99"},
    {"BETRAG", "BETRAG", kListAmount},
    {"ANZAHLUNG", "ANZAHLNG_G", kListAmount, kDeposits},
    {"RESTBETRAG", "RESTBETRAG", kListRest},
    {"BELEG-NR", "BELEG_NR", "@!", kTyped},
    {"BEMERKUNG", "BEMERKUNG", "@!S26", kTyped},
    {"WAEHRUNG", "WAEHRUNG", "@!"},
    {"BEARBEITER", "BEARBEITER", "@!S10"},
};

struct ListState {
  core::Station& st;
  db::WorkArea& rech;
  bool X_SVR = false;                 // the supervisor code was given in this list
  std::optional<double> deletion;     // the invoice to delete when the list is left

  bool supervisor() {
    if (!X_SVR) X_SVR = core::SV_CODE(st);
    return X_SVR;
  }
};

// The deposit editor on the current invoice: written under its lock
// together with the booking's paid flags, as one posting; when the invoice
// cannot be had, the flags from the invoice as stored.
void deposit_editor(ListState& l, SlotEdit which) {
  core::Station& st = l.st;
  db::WorkArea& rech = l.rech;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const std::uint32_t recno = rech.recno();
  const InvoiceRecord typed = edit_deposits(st, read_invoice(rech), which);
  const PostedInvoice posted = post_invoice(
      st, rech, pl, typed.BCH_NR, recno,
      [&](const std::optional<InvoiceRecord>& stored) {
        // The record as stored now: only the slots and the remark are the editor's.
        InvoiceRecord w = stored.value_or(typed);
        w.slots = typed.slots;
        w.BEMERKUNG = typed.BEMERKUNG;
        recompute_rest(w);
        w.BEARBEITER = std::string(text::rtrim(st.g.P_BENUTZER));
        return w;
      },
      db::WaitPolicy::retries(5));
  end_deposit_posting(st, rech, pl, posted, typed.BCH_NR, recno, kLineBusy);
  st.areas.select(core::area::kInvoices);
  rech.go_to(recno);
}

int enter_key(ListState& l, ui::Browse& g, int col, bool all) {
  core::Station& st = l.st;
  if (l.rech.eof()) return ui::Browse::kContinue;
  const ListEditor editor = core::editor_of<ListEditor>(g, col);
  if (editor == kDeposits) {
    if (!core::may(st, Right::InvoicePayments)) return ui::Browse::kContinue;
    if (st.settings.get(kSupervisorCodeForDepositEdits) && st.g.P_SV && !l.X_SVR) {
      // The code first; the editor opens with the next key.
      l.X_SVR = core::SV_CODE(st);
      return ui::Browse::kContinue;
    }
    deposit_editor(l, all ? SlotEdit::All : SlotEdit::LowestEmpty);
    return ui::Browse::kRefresh;
  }
  if (!all) {
    if (editor != kTyped || !core::may(st, Right::InvoicePayments))
      return ui::Browse::kContinue;
  } else if (!core::may(st, Right::SupervisorRights) || !l.supervisor()) {
    return ui::Browse::kContinue;
  }
  st.areas.select(core::area::kInvoices);
  passengerlist::P_AENDX(st, passengerlist::current_cell(g));
  return ui::Browse::kRefresh;
}

int delete_key(ListState& l) {
  core::Station& st = l.st;
  db::WorkArea& rech = l.rech;
  if (rech.eof() || !core::may(st, Right::InvoicePayments)) return ui::Browse::kContinue;
  {
    db::RecordLock probe(rech, db::WaitPolicy::once());
    if (!probe) {
      core::NF(st, core::held_elsewhere(rech), "Rechnung nicht geloescht !");
      return ui::Browse::kRefresh;
    }
  }
  if (!l.supervisor()) return ui::Browse::kContinue;
  core::WARN(st, kDeleteWarning);
  if (!core::ask_yes_no(st, kDeleteQuestion)) return ui::Browse::kContinue;
  // Only remembered: the cascade runs when the list is left, once every
  // table it changes is had.
  l.deletion = rech.get(core::rech::RECH_NR);
  core::WARN(st, kDeleting);
  return ui::Browse::kAbort;
}

// F8: the passenger list searched; the list moves to the invoice of the
// found line's booking.
void search_key(ListState& l) {
  core::Station& st = l.st;
  db::WorkArea& rech = l.rech;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const std::uint32_t here = rech.recno();
  const bool at_end = rech.eof();
  std::optional<double> bch_nr;
  {
    core::ScreenGuard guard(st);
    st.areas.select(core::area::kPassengerList);
    pl.set_order(0);
    pl.go_top();
    passengerlist::P_SUCH(st, 0);
    if (st.console.last_key() == key::kEnter && !pl.eof()) bch_nr = pl.get(core::pl::BCH_NR);
  }
  st.areas.select(core::area::kInvoices);
  if (bch_nr && rech.seek(expr::Value(*bch_nr), db::SeekMode::Exact)) return;
  core::WARN(st, "Nicht gefunden !");
  if (at_end) {
    rech.go_bottom();
    rech.skip();
  } else {
    rech.go_to(here);
  }
}

// F9: the list printed to the destination asked for ("D" by default,
// anything else cancels); printer and fax also ask for the letterhead.
void print_key(ListState& l) {
  core::Station& st = l.st;
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       expr::Value(std::string("D")), "!");
  if (st.console.last_key() == key::kEsc) return;
  const std::string letter(text::alltrim(dest.is_text() ? dest.text() : std::string_view()));
  const std::optional<print::Destination> d = core::destination_of(st.g.P_LANG, letter);
  if (!d) return;
  core::OutputRequest req{.AD = letter,
                          .KD = st.g.P_KD,
                          .ADF = "RECH_ALD",
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' ')};
  if (*d == print::Destination::Printer || *d == print::Destination::Fax) {
    const expr::Value head = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion), st.g.P_KD, "!");
    req.KD = std::string(text::alltrim(head.is_text() ? head.text() : std::string_view()));
  }
  db::WorkArea& rech = l.rech;
  const std::uint32_t kept = rech.recno();
  const bool at_end = rech.eof();
  core::PLR_ADF(st, req);
  st.areas.select(core::area::kInvoices);
  if (at_end) {
    rech.go_bottom();
    rech.skip();
  } else {
    rech.go_to(kept);
  }
}

core::BrowseKeys DB_RECH(ListState& l) {
  core::Station& st = l.st;
  db::WorkArea& rech = l.rech;
  core::BrowseKeys keys;
  keys.on(key::kCtrlF10, [&st, &rech](ui::Browse& g, int) {
    if (rech.eof() || !core::may(st, Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(core::area::kInvoices);
    passengerlist::P_AENDX(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  });
  keys.on(key::kEnter, [&l](ui::Browse& g, int col) { return enter_key(l, g, col, false); });
  keys.on(key::kCtrlEnter, [&l](ui::Browse& g, int col) { return enter_key(l, g, col, true); });
  keys.on(key::kDel, [&l](ui::Browse&, int) { return delete_key(l); });
  keys.on(key::kF7, [&st, &rech](ui::Browse&, int) {
    if (!rech.eof()) deposit_overview(st, read_invoice(rech));
    return ui::Browse::kContinue;
  });
  keys.on(key::kF8, [&l](ui::Browse&, int) {
    search_key(l);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kCtrlF8, [&st, &rech](ui::Browse&, int) {
    if (rech.eof()) return ui::Browse::kContinue;
    core::TON(st, core::Tone::Dialog);
    cashbooks::K_INFO(st, rech.get(core::rech::RECH_NR));
    st.areas.select(core::area::kInvoices);
    return ui::Browse::kContinue;
  });
  keys.on(key::kF9, [&l](ui::Browse&, int) {
    print_key(l);
    return ui::Browse::kRefresh;
  });
  return keys;
}

struct FilterVars {
  InvoiceFilter& f;
  void describe(core::VarList& v) {
    v("X_BCH_NR_V", f.X_BCH_NR_V, 7, 0);
    v("X_BCH_NR_B", f.X_BCH_NR_B, 7, 0);
    v("X_BEZ", f.X_BEZ);
  }
};

// The filter form; false after Esc.
bool ask_filter(core::Station& st, InvoiceFilter& f) {
  core::ScreenGuard guard(st, 5, 2, 7, 58);
  core::TON(st, core::Tone::Dialog);
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(5, 2, 7, 58, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, 3, "Filter:");
  st.console.write(6, 3, "BCH-NR. (von-bis): 1234567-1234567 BEZAHLUNG(+,/,-): + ");
  ui::Form form(st.console);
  form.get(6, 22, f.X_BCH_NR_V, "9999999", 7, 0);
  form.get(6, 30, f.X_BCH_NR_B, "9999999", 7, 0);
  form.get(6, 56, f.X_BEZ, "!").valid([&f] {
    const std::string_view s = text::rtrim(f.X_BEZ);
    return s.empty() || s == "+" || s == "-" || s == "/";
  });
  return !form.read().escaped;
}

}  // namespace

std::string invoice_filter_text(const InvoiceFilter& f) {
  std::string state;
  const std::string_view s = text::rtrim(f.X_BEZ);
  if (s == "+") state = "RESTBETRAG<=0 .and. ANZAHLNG_G>0";
  else if (s == "-") state = "RESTBETRAG>0 .and. ANZAHLNG_G<=0";
  else if (s == "/") state = "RESTBETRAG>0 .and. ANZAHLNG_G>0";
  InvoiceFilter copy = f;
  FilterVars fv{copy};
  const core::VarList v = core::vars_of(fv);
  const core::FilterPart parts[] = {
      {"X_BCH_NR_V", "BCH_NR>=X_BCH_NR_V"}, {"X_BCH_NR_B", "BCH_NR<=X_BCH_NR_B"}, {"X_BEZ", state}};
  return core::filter_text(parts, v);
}

void invoice_list(core::Station& st) {
  if (core::open_tables(st, {{"RECH"}, {"PL_"}})) RECH_ALT(st);
  st.areas.close_all();
}

void RECH_ALT(core::Station& st) {
  db::WorkArea& rech = st.areas.area(core::area::kInvoices);
  st.areas.select(core::area::kInvoices);
  rech.set_order(1);
  rech.go_top();
  if (rech.eof()) {
    core::WARN(st, kNoEntry);
    st.areas.close_all();
    return;
  }
  ListState l{st, rech};
  InvoiceFilter f;
  if (!ask_filter(st, f)) {
    st.areas.close_all();
    return;
  }
  FilterVars fv{f};
  const core::VarList vars = core::vars_of(fv);
  {
    core::FilterScope filter(rech, st.vars, vars);
    filter.set(invoice_filter_text(f));
    rech.go_top();
    core::ScreenGuard guard(st);
    st.console.clear(23, 1, 23, 78);
    st.console.write(23, 2, kKeyHelp);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(5, 2, 21, 77, console::Line::single, st.console.colours().standard(), true);
    core::BrowseSpec spec{6, 3, 20, 76, kColumns};
    spec.options.deleted_marker_col = 1;
    core::run_browse(st, rech, spec, DB_RECH(l));
  }
  if (l.deletion) {
    const InvoiceDeletion r = delete_invoice(st, *l.deletion);
    if (!r.done)
      core::WARN(st, "Loeschen abgebrochen: " + r.refused +
                         " nicht verfuegbar ! Nichts geaendert !  Bitte eine Taste druecken !");
  }
  st.areas.close_all();
}

void BEZ_INFO(core::Station& st, double bch_nr) {
  db::WorkArea* rech = &st.areas.area(core::area::kInvoices);
  const bool opened_here = !rech->used();
  if (opened_here && !(rech = core::open_table(st, {"RECH", core::area::kInvoices}))) return;
  const int order = rech->order();
  const std::uint32_t recno = rech->recno();
  const bool at_end = rech->eof();
  if (find_invoice(*rech, bch_nr)) deposit_overview(st, read_invoice(*rech));
  if (opened_here) {
    st.areas.close(core::area::kInvoices);
    return;
  }
  rech->set_order(order);
  if (at_end) {
    rech->go_bottom();
    rech->skip();
  } else {
    rech->go_to(recno);
  }
}

void RECH_ALD(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(core::area::kInvoices);
  if (!a.used()) return;
  job.set_margin(0);
  core::ReportFrame frame(st, job, req);
  if (!frame.mail("Rechnungen (Resultat)")) return;
  const bool letterhead = frame.open();
  frame.pitch(10, 4);
  frame.title(job.row() + 4, "R E C H N U N G E N (Resultat)", 30);
  job.at(job.row(), 59, st.today());
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  frame.pitch(17, 7);
  auto heading = [&](int down) {
    job.at(job.row() + down, 0,
           "BCH-NR   RECH-NR   RECH-DAT         BETRAG      ANZAHLUNG     RESTBETRAG  ZAHL-DAT  BEMERKUNG");
    job.at(job.row() + 1, 0,
           "------   -------   --------  -------------  -------------  -------------  --------  "
           "----------------------------------------");
  };
  constexpr std::string_view kSum = "9999999999.99";
  // Seven digits: booking numbers reach a million.
  const core::ColumnTable rows(
      {{0, "9999999"}, {10, "9999999"}, {19}, {29, kSum}, {44, kSum}, {59, kSum}, {74}, {84}});
  const core::ColumnTable sum_columns({{29, kSum, 0, core::Column::Align::Left, true},
                                       {44, kSum, 0, core::Column::Align::Left, true},
                                       {59, kSum, 0, core::Column::Align::Left, true}});
  text::Money amount, deposits, rest;
  auto sums = [&](int row, std::string_view label, int width) {
    frame.label(row, label, width);
    sum_columns.print(job, row, {amount.stored(), deposits.stored(), rest.stored()});
  };
  heading(3);
  constexpr int kWidth = 124;
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  for (a.go_top(); !a.eof(); a.skip()) {
    if (frame.page_full(57)) {
      frame.rule(job.row() + 1, kWidth);
      sums(job.row() + 1, "ZWISCHENSUMME:", 18);
      frame.next_page();
      sums(job.row() + 3, "ZWISCHENSUMME:", 26);
      heading(3);
    }
    const InvoiceRecord r = read_invoice(a);
    core::Cell paid;  // the date of the last deposit
    for (int i = kDepositSlots - 1; i >= 0; --i) {
      const text::Date d = r.slots[static_cast<std::size_t>(i)].date;
      if (d.empty()) continue;
      paid = d;
      break;
    }
    rows.print(job, job.row() + 1,
               {r.BCH_NR, r.RECH_NR, r.RECH_DAT, r.BETRAG, r.ANZAHLNG_G, r.RESTBETRAG, paid,
                text::upper(text::padr(r.BEMERKUNG, 40))});
    amount += text::Money::units(r.BETRAG);
    deposits += text::Money::units(r.ANZAHLNG_G);
    rest += text::Money::units(r.RESTBETRAG);
  }
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
  frame.rule(job.row() + 1, kWidth);
  sums(job.row() + 1, "GESAMT:", 26);
  frame.end(core::FaxStep::WithFaxMode);
}

}  // namespace pelora::documents

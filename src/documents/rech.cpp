// The booking documents entry: the documents menu, finding the booking,
// the work copy of its lines, the invoice totals and screen, the invoice
// record write and the stamping of the lines; and the silent mode booking
// entry calls right after a booking was stored.

#include <string>
#include <vector>

#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "documents/booking_document.h"
#include "documents/document_settings.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "documents/invoice_run.h"
#include "documents/voucher.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/text/amount_text.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/menu.h"

namespace pelora::documents {

namespace {

namespace key = console::key;

constexpr std::string_view kNotFound = "Nicht gefunden ! Bitte eine Taste druecken !";
constexpr std::string_view kNoSuchBooking = "Buchungs-Nr. existiert nicht ! Bitte eine Taste druecken !";
constexpr std::string_view kOnlyAgencyItem =
    "Rechnungserstellung ist nur unter Menuepunkt [Agentur-Rechnung] moeglich !..";
constexpr std::string_view kOnlyCustomerItem =
    "Rechnungserstellung ist nur unter Menuepunkt [Kunden-Rechnung] moeglich !..";
constexpr std::string_view kCancelled = "Buchung storniert/geloescht ! Bitte eine Taste druecken !";
constexpr std::string_view kWait = "Bitte warten !";
// What a refusal of another station's lock leaves undone, after the file held.
constexpr std::string_view kInvoiceNotDone = "Rechnung nicht gespeichert, nichts gedruckt !";
constexpr std::string_view kNothingPrinted = "Nichts gedruckt !";

// The documents menu: entry, title RA.
constexpr std::string_view kCancellationFor = "Storno-Rechnung: fuer (A)gentur oder (K)unde ?";
constexpr std::string_view kDunningFor = "Mahnung: fuer (A)gentur oder (K)unde ?";
constexpr std::string_view kReminderFor = "Erinnerung: fuer (A)gentur oder (K)unde ?";
constexpr std::string_view kWithDeposits = "Anzahlungen beruecksichtigen (J/N) ?";
constexpr std::string_view kFeeKind = "Storno-Gebuehr: (F)est oder (P)rozentual ?";
constexpr std::string_view kFixedFee = "Storno-Gebuehr (Fest) ?:";
constexpr std::string_view kPercentageFee = "Storno-Gebuehr (Prozentual) ?:";
constexpr std::string_view kNotYetCancelled =
    "Diese Buchung ist noch nicht storniert. Bitte zuerst in PASLST stornieren !";

// The documents menu: entry, title RA, document kind RB.
struct MenuEntry {
  std::string_view label;
  std::string_view title;
  std::string_view rb;
};
constexpr MenuEntry kMenu[] = {
    {"Rechnungsliste            ", "", "A"},
    {"Kunden-Rechnung           ", "Kunden-Rechnung", "R"},
    {"Agentur-Rechnung          ", "Agentur-Rechnung", "R"},
    {"Storno-Rechnung           ", "Storno-Rechnung", "S"},
    {"Reise-Anmeldung KND.      ", "Reise-Anmeldung", "RA"},
    {"Reise-Anmeldung VER.      ", "Reise-Anmeldung", "RA"},
    {"Reise-Anmeldung HTL./Inc. ", "Hotel-Anmeldung", "RA"},
    {"Voucher/(Gutschein)       ", "Voucher/Gutschein", "V"},
    {"Erinnerung                ", "Erinnerung", "R"},
    {"Mahnung (Pas.-Lst.)       ", "Mahnung", "R"},
    {"Mahnung (Stor.-Lst)       ", "Mahnung", "R"},
    {"Ticket-Order              ", "Ticket-Order", "RA"},
    {"Flug-Anmeldung            ", "Flug-Anmeldung", "RA"},
};
constexpr int kInvoiceList = 1;
constexpr int kCustomerInvoice = 2;
constexpr int kAgencyInvoice = 3;
constexpr int kVoucher = 8;

std::string trimmed(db::WorkArea& a, std::string_view field) { return std::string(text::rtrim(a.text(field))); }

BookingHead head_of(db::WorkArea& pl) {
  BookingHead h;
  h.BCH_NR = pl.get(core::pl::BCH_NR);
  const std::string_view art = pl.get(core::pl::BCH_ART);
  h.BCH_ART = art.empty() ? ' ' : art[0];
  h.BCH_DAT = pl.get(core::pl::BCH_DAT);
  h.VER_CODE = trimmed(pl, "VER_CODE");
  h.VERANST = trimmed(pl, "VERANST");
  h.AGT_CODE = trimmed(pl, "AGT_CODE");
  h.AGENTUR = trimmed(pl, "AGENTUR");
  h.VER_BCH_NR = trimmed(pl, "VER_BCH_NR");
  h.KND_NR = pl.get(core::pl::KND_NR);
  h.NAME = trimmed(pl, "NAME");
  h.VORNAME = trimmed(pl, "VORNAME");
  h.WAEHRUNG = trimmed(pl, "WAEHRUNG");
  h.BEMERKUNG = trimmed(pl, "BEMERKUNG");
  h.ABR_A_NR = pl.get(core::pl::ABR_A_NR);
  return h;
}

bool cancelled_or_deleted(std::string_view bemerkung) {
  return bemerkung.find("STORNO") != std::string_view::npos || bemerkung.find("LOESCH") != std::string_view::npos;
}

// One line of the booking into the run: its invoice line, the passengers
// counted, and from the first line the start of travel and the due date.
void take_line(DocumentRun& run, db::WorkArea& a) {
  if (run.lines.empty()) {
    run.UT = start_of_travel(a.get(core::pl::H_ABFLGDAT), a.get(core::pl::R_ABFLGDAT), a.get(core::pl::HTL_VON));
    const std::string days(text::alltrim(run.st.settings.get(kInvoiceDueDays)));
    run.FD = days.empty() ? text::Date() : a.get(core::pl::BCH_DAT) + static_cast<std::int32_t>(text::val(days));
  }
  run.lines.push_back(invoice_line_of(a));
  if (text::rtrim(a.get(core::pl::SEX)) != "INF") ++run.X_PAX;
}

// The active lines of the booking (BEMERKUNG empty), from the passenger
// list in booking-number order; the position is left after them. With
// `copy`, each is appended to that work table too.
// The cancellation invoice and the dunning letter of the cancelled lines
// take the cancelled lines ("STORNO") instead.
void collect_lines(DocumentRun& run, db::WorkArea& pl, db::WorkArea* copy, bool cancelled = false) {
  run.lines.clear();
  run.X_PAX = 0;
  for (pl.seek(expr::Value(run.head.BCH_NR), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == run.head.BCH_NR;
       pl.skip()) {
    const bool wanted = cancelled ? text::rtrim(pl.get(core::pl::BEMERKUNG)).find("STORNO") != std::string_view::npos
                                  : core::line_status(pl.get(core::pl::BEMERKUNG)) == core::LineStatus::Active;
    if (!wanted) continue;
    take_line(run, pl);
    if (copy != nullptr) {
      copy->append_from_record(pl);
      copy->commit();
      copy->unlock();
    }
  }
}

// The invoice record of the booking as the run starts from: the stored one
// with its deposit sum recomputed from the slots, or a new one dated today.
void load_record(DocumentRun& run, db::WorkArea& rech) {
  run.rec_recno = find_invoice(rech, run.head.BCH_NR);
  if (run.rec_recno) {
    run.rec = read_invoice(rech);
    run.rec.ANZAHLNG_G = deposit_sum(run.rec);
  } else {
    run.rec = InvoiceRecord{};
    run.rec.RECH_DAT = run.st.today();
  }
}

// What the run writes into the invoice record besides the slots: the issue
// counter raised (silently: a new record carries 2, an existing one keeps
// its counter), number, amount, rest, clerk and currency.
void fill_record(DocumentRun& run) {
  InvoiceRecord& r = run.rec;
  const bool silent = run.mode == RechMode::Silent;
  if (!(silent && run.rec_recno.has_value())) {
    if (silent) r.RECH += 1;  // a record born silently carries issue counter 2
    r.RECH += 1;
  }
  r.RECH_NR = run.head.BCH_NR;
  r.BCH_NR = run.head.BCH_NR;
  r.BETRAG = run.totals.X_BETRAG.stored();
  recompute_rest(r);
  r.BEARBEITER = std::string(text::rtrim(run.st.g.P_BENUTZER));
  r.WAEHRUNG = run.head.WAEHRUNG;
}

// The record the run writes over `stored` (as read under its lock; none: a
// new one): `read_before` says whether the run started from that record.
const InvoiceRecord& over_stored(DocumentRun& run, bool read_before, const std::optional<InvoiceRecord>& stored) {
  InvoiceRecord& r = run.rec;
  if (!stored) return r;
  if (!read_before) {
    // Made by another station meanwhile: this run writes over it as over a
    // record it had read, its counter raised once (silent: unchanged).
    r.RECH = stored->RECH + (run.mode == RechMode::Silent ? 0 : 1);
    r.MAHN = stored->MAHN;
    r.RECH_DAT = stored->RECH_DAT;
  }
  // Deposits written while this run waited on its screen (this run's own
  // payment, which posts its deposit with its rows, another station's, the
  // deposit editor) stay: the slots are taken as stored now.
  r.slots = stored->slots;
  recompute_rest(r);
  return r;
}

// Writes the invoice record under its record lock (a new record is this
// station's until its commit), together with the stamps of the booking's
// lines, as one posting. Silent mode appends only when the booking has no
// record yet: a commit finished again after a station stopped must not
// give one booking two invoices; an existing record then only takes the
// amount of the lines now stored, its issue counter unchanged. False when
// the lock was refused (nothing written; an interactive run says so).
bool write_record(DocumentRun& run, db::WorkArea& rech, db::WorkArea& pl) {
  const bool read_before = run.rec_recno.has_value();
  fill_record(run);
  const PostedInvoice posted = post_invoice(
      run.st, rech, pl, run.head.BCH_NR, run.rec_recno,
      [&](const std::optional<InvoiceRecord>& stored) { return over_stored(run, read_before, stored); },
      db::WaitPolicy::retries(5));
  if (!posted.written) {
    // Another station holds the invoice table or the booking's record; an
    // interactive run says so (the silent one is its caller's to report).
    if (run.mode != RechMode::Silent)
      core::NF(run.st, core::held_elsewhere(rech), kInvoiceNotDone);
    return false;
  }
  run.rec_recno = posted.recno;
  return true;
}

// Finds the booking in the passenger list (area::kPassengerList, booking-number order).
// Shows the Part's message and returns false when there is none.
bool find_booking(DocumentRun& run, db::WorkArea& pl, double bch_nr) {
  core::Station& st = run.st;
  const bool silent = run.mode == RechMode::Silent;
  if (bch_nr == 0 && !silent) {
    st.areas.select(core::area::kPassengerList);
    passengerlist::P_SUCH(st, 0);
    const bool taken = st.console.last_key() == key::kEnter && pl.used() && !pl.eof();
    if (!taken) {
      core::WARN(st, kNotFound);
      return false;
    }
    bch_nr = pl.get(core::pl::BCH_NR);
    pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  }
  if (!pl.seek(expr::Value(bch_nr), db::SeekMode::Exact)) {
    if (!silent) core::WARN(st, kNoSuchBooking);
    return false;
  }
  run.head = head_of(pl);
  return true;
}

// Refusals of the customer and agency invoice before anything is read.
bool allowed(DocumentRun& run) {
  core::Station& st = run.st;
  const bool silent = run.mode == RechMode::Silent;
  if (!silent && !core::business_variant(st).is_agency()) {
    const bool own = text::rtrim(run.head.AGT_CODE) == text::rtrim(st.g.P_AGT);
    if (run.X_MENU == kCustomerInvoice && !own && !st.settings.get(kCustomerInvoicesForAgencyBookings)) {
      core::WARN(st, kOnlyAgencyItem);
      return false;
    }
    if (run.X_MENU == kAgencyInvoice && own) {
      core::WARN(st, kOnlyCustomerItem);
      return false;
    }
  }
  if (cancelled_or_deleted(run.head.BEMERKUNG)) {
    if (!silent) core::WARN(st, kCancelled);
    return false;
  }
  return true;
}

// ---- The invoice screen -------------------------------------------------------

std::string money(double x) { return text::amount_text(x, "999999.99"); }

void say(core::Station& st, int row, int col, std::string_view t) { st.console.write(row, col, t); }

// Puts a value at `col` cut to what the frame leaves.
void say_cut(core::Station& st, int row, int col, std::string_view t) {
  const int room = 78 - col + 1;
  say(st, row, col, t.substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

bool shows_deposits(const DocumentRun& run) {
  const core::Station& st = run.st;
  if (run.AK != Addressee::Customer) return false;
  const bool own = text::rtrim(run.head.AGT_CODE) == text::rtrim(st.g.P_AGT);
  return st.g.P_B7 && (core::business_variant(st).is_agency() || own);
}

void show_rest(DocumentRun& run) {
  core::Station& st = run.st;
  const InvoiceRecord& r = run.rec;
  const bool credit = r.RESTBETRAG < 0 && r.ANZAHLNG_G > 0;
  say(st, 20, 1, credit ? " GUTSCHRIFT  :" : " RESTBETRAG  :");
  say(st, 20, 17, text::padr(money(r.RESTBETRAG), 10));
}

void show_invoice_screen(DocumentRun& run) {
  core::Station& st = run.st;
  const InvoiceTotals& t = run.totals;
  const BookingHead& h = run.head;
  const bool edition_a = core::business_variant(st).is_agency();
  st.console.clear();
  core::FARBE(st, core::Colour::Base);
  st.console.box(1, 0, 23, 79, console::Line::doubled, st.console.colours().standard());
  const std::pair<std::string_view, double> left[] = {
      {" Brutto .....:", t.LST_PRS_GES.stored()},
      {" Tax ........:", t.TAX_GES.stored()},
      {" Zuschlag ...:", (t.ZUSCHLAG_GES + t.SG_GES).stored()},
      {" Versicherung:", t.VERSICH_GES.stored()},
      {edition_a ? " Veranst-Prov:" : " Agentur-Prov:", (edition_a ? t.VER_PROV_GES : t.AGT_PROV_GES).stored()},
      {" MwSt .......:", (edition_a ? t.VER_MWST_GES : t.AGT_MWST_GES).stored()},
      {" Rabatt .....:", t.RABATT_GES.stored()},
  };
  int row = 3;
  for (const auto& [label, value] : left) {
    say(st, row, 1, label);
    say(st, row, 17, money(value));
    ++row;
  }
  say(st, row++, 1, std::string(26, '-'));
  say(st, row, 1, " GESAMT .....:");
  say(st, row, 17, money(t.X_BETRAG.stored()));
  const int total_row = row;

  const std::string customer = text::upper(text::rtrim(
      std::string(text::alltrim(text::transform(h.KND_NR, "99999999", 8, 0))) + " / " + h.NAME + " " + h.VORNAME));
  const std::string right[][2] = {
      {"Rechnungsart :", run.RA},
      {"Veranstalter :", h.VER_CODE + " " + h.VERANST},
      {"Agentur .....:", h.AGT_CODE + " " + h.AGENTUR},
      {"KND.-Nr/Name :", text::padr(customer, 33)},
      // Numbers without their leading blanks, so that they fit beside the label.
      {"BCH.-Datum/Nr:", text::to_dtoc(h.BCH_DAT) + " / " + std::string(1, h.BCH_ART) + " " +
                             std::string(text::alltrim(text::transform(h.BCH_NR, "9999999", 7, 0)))},
      {"VER-BCH-Nr.  :", h.VER_BCH_NR},
      {"Rechnungs-Nr.:", std::string(text::alltrim(text::transform(h.BCH_NR, "9999999", 7, 0))) + "/" +
                             std::string(text::alltrim(text::transform(run.rec.RECH, "9999", 4, 0)))},
  };
  row = 3;
  for (const auto& [label, value] : right) {
    say(st, row, 45, label);
    say_cut(st, row, 60, value);
    ++row;
  }

  const InvoiceRecord& r = run.rec;
  if (run.AK == Addressee::Customer) {
    const bool slots = shows_deposits(run);
    for (int n = 1; n <= kDepositSlots; ++n) {
      const int srow = 11 + n;
      say(st, srow, 1, " Anzahlung " + std::to_string(n) + ".:");
      say(st, srow, 27, "->Zahl.-Datum:");
      say(st, srow, 51, "Zahl.-Art:");
      if (!slots) continue;
      const DepositSlot& s = r.slots[static_cast<std::size_t>(n - 1)];
      say(st, srow, 17, money(s.amount));
      say(st, srow, 41, text::to_dtoc(s.date));
      say(st, srow, 62, text::padr(s.art, 12).substr(0, 12));
    }
    show_rest(run);
    say(st, 20, 37, "Bemerk.:");
    say_cut(st, 20, 46, r.BEMERKUNG);
  } else {
    say(st, total_row, 37, "Bemerk.:");
    say_cut(st, total_row, 46, r.BEMERKUNG);
  }
}

// RECH_INFO: the lines of the work copy in a small grid.
void RECH_INFO(core::Station& st) {
  if (!st.areas.area(core::area::kTmpa).used()) return;
  core::ScreenGuard guard(st);
  core::SelectionGuard sel(st.areas);
  static constexpr core::BrowseCol kCols[] = {
      {"SEX", "SEX"},
      {"NAME", "UPPER(LEFT(NAME,12))"},
      {"VORNAME", "UPPER(LEFT(VORNAME,12))"},
      {"BEZ(K)", "BEZ_KND"},
      {"HINFLUG", "H_ABFLGDAT"},
      {"RUECKFLUG", "R_ABFLGDAT"},
  };
  core::FARBE(st, core::Colour::Base);
  st.console.box(10, 3, 21, 60, console::Line::single, st.console.colours().standard(), true);
  // The key help in the window's bottom line: row 23 is the invoice
  // screen's own frame.
  say(st, 21, 5, "[Esc]:Ende");
  db::WorkArea& tmpa = st.areas.area(core::area::kTmpa);
  st.areas.select(core::area::kTmpa);
  tmpa.go_top();
  core::BrowseKeys keys;
  keys.enter_leaves = true;
  core::run_browse(st, tmpa, {11, 4, 20, 59, kCols}, keys);
}

enum class BarChoice { Go, Leave };

// The bar under the invoice screen. "Rechnung begleichen" goes on to the
// record write once a payment was made, so a payment always gets its slot.
BarChoice invoice_bar(DocumentRun& run) {
  core::Station& st = run.st;
  if (run.AK == Addressee::Customer && !shows_deposits(run)) return BarChoice::Go;
  const std::vector<std::string> labels = {"Info", "Rechnung begleichen", "Weiter", "Ausgang"};
  int preset = 3;
  for (;;) {
    ui::Menu bar = ui::Menu::horizontal(st.console, 22, 2, labels, 3);
    const int chosen = bar.run(preset);
    switch (chosen) {
      case 1:
        RECH_INFO(st);
        preset = 1;
        continue;
      case 2: {
        preset = 2;
        if (!st.g.P_B7) continue;
        const PaymentResult paid = RECH_BEZ(run);
        if (paid.X_EINNAHME != 0) {
          add_deposit(run.rec, paid.slot_amount, paid.X_ZAHL_DAT, paid.X_ZAHL_ART);
          return BarChoice::Go;
        }
        continue;
      }
      case 3:
        return BarChoice::Go;
      default:
        return BarChoice::Leave;  // "Ausgang" or Esc: nothing written
    }
  }
}

// Makes TMPA_<n> (area::kTmpa) anew for the booking's lines, which the line
// grid and the printout read. The table is the user's: another station of
// the same user that is still in a document run has it open, and replacing
// it would put this booking's lines under that run's printout. Nullptr when
// it cannot be made: the message names the file and ends with `not_done`.
db::WorkArea* work_copy(core::Station& st, db::WorkArea& pl, std::string_view not_done) {
  core::TON(st, core::Tone::Attention);
  st.console.clear(23, 1, 23, 78);
  say(st, 23, 33, kWait);
  st.areas.close(core::area::kTmpa);
  const auto path = st.path_of(st.g.P_TMPA);
  auto wait_over = [&] {
    st.console.clear(23, 1, 23, 78);
    st.areas.select(core::area::kPassengerList);
  };
  db::OpenResult opened;
  if (path) {
    try {
      db::copy_structure(pl, *path);
      opened = core::try_open_table(st, {"TMPA_", core::area::kTmpa, db::OpenMode::Shared, false});
    } catch (const db::DbError& e) {
      wait_over();
      core::NF(st, *path, e, not_done);
      return nullptr;
    }
  }
  wait_over();
  if (path && opened) return &st.areas.area(core::area::kTmpa);
  core::NF(st, opened, not_done);
  return nullptr;
}

// The customer or agency invoice of one booking (interactive; the silent
// record is write_booking_invoice's). True when the run got as far as the
// output (the record written or nothing to write).
bool invoice_run(DocumentRun& run, double bch_nr) {
  core::Station& st = run.st;
  if (!core::open_tables(st, {{"RECH"}, {"PL_"}})) return false;
  db::WorkArea& rech = run.invoices.in(st);
  db::WorkArea& pl = run.pl.in(st);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  if (!find_booking(run, pl, bch_nr) || !allowed(run)) return false;
  if (st.console.last_key() == key::kEsc) return false;

  db::WorkArea* copy = work_copy(st, pl, kInvoiceNotDone);
  if (copy == nullptr) return false;
  collect_lines(run, pl, copy);
  if (!run.lines.empty()) {
    run.totals = invoice_totals(run.lines, run.AK);
    load_record(run, rech);
    run.X_RECH = run.rec.RECH;
    {
      core::ScreenGuard guard(st);
      show_invoice_screen(run);
      if (invoice_bar(run) == BarChoice::Leave) return false;
      recompute_rest(run.rec);
      if (run.AK == Addressee::Customer && shows_deposits(run)) show_rest(run);
    }
    if (!write_record(run, rech, pl)) return false;
  } else {
    load_record(run, rech);
    // The lines carry the invoice number only once the record exists.
    stamp_booking_lines(pl, run.head.BCH_NR, run.rec_recno ? &run.rec : nullptr);
    db::durable_commit(st.areas);
  }
  return true;
}

std::string answer(const expr::Value& v) { return std::string(text::alltrim(v.is_text() ? v.text() : std::string_view())); }
double amount(const expr::Value& v) { return v.is_number() ? v.number() : 0; }

// "fuer (A)gentur oder (K)unde ?" in operator editions (default "A");
// edition "A" writes to the customer.
char agency_or_customer(core::Station& st, std::string_view prompt) {
  if (core::business_variant(st).is_agency()) return 'K';
  const expr::Value v = core::FRAGE(st, prompt, expr::Value(std::string("A")), "!");
  return answer(v) == "K" ? 'K' : 'A';
}

}  // namespace

text::Date start_of_travel(text::Date outbound, text::Date back, text::Date check_in) {
  if (!outbound.empty() && !back.empty()) return std::min(outbound, back);
  if (!outbound.empty()) return outbound;
  if (!back.empty()) return back;
  return check_in;
}

bool document_run(DocumentRun& run, double bch_nr) {
  core::Station& st = run.st;
  const int menu = run.X_MENU;
  const bool on_cancelled = menu == item::kCancellationInvoice || menu == item::kDunningCancelled;
  if (!core::open_tables(st, {{"RECH"}, {"PL_"}})) return false;
  db::WorkArea& rech = run.invoices.in(st);
  db::WorkArea& pl = run.pl.in(st);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  if (!find_booking(run, pl, bch_nr)) return false;
  // The documents of the cancelled lines are made for cancelled bookings.
  if (!on_cancelled && cancelled_or_deleted(run.head.BEMERKUNG)) {
    core::WARN(st, kCancelled);
    return false;
  }
  if (st.console.last_key() == key::kEsc) return false;
  db::WorkArea* copy = work_copy(st, pl, kNothingPrinted);
  if (copy == nullptr) return false;
  collect_lines(run, pl, copy, on_cancelled);

  if (on_cancelled) {
    run.AKX = agency_or_customer(st, menu == item::kCancellationInvoice ? kCancellationFor : kDunningFor);
    const expr::Value with = core::FRAGE(st, kWithDeposits, expr::Value(std::string("J")), "!");
    load_record(run, rech);
    if (answer(with) != "J") {
      // Without deposits: the document shows none.
      const double counter = run.rec.RECH;
      const std::string receipt = run.rec.BELEG_NR;
      run.rec = InvoiceRecord{};
      run.rec.RECH = counter;
      run.rec.BELEG_NR = receipt;
    }
    if (run.lines.empty()) {
      core::WARN(st, kNotYetCancelled);
      return false;
    }
    if (menu == item::kCancellationInvoice) {
      const expr::Value kind = core::FRAGE(st, kFeeKind, expr::Value(std::string(" ")), "!");
      const std::string k = answer(kind);
      if (k == "F") {
        run.STXG = 'F';
        run.STX_F = amount(core::FRAGE(st, kFixedFee, expr::Value(0.0), "9999.99"));
      } else if (k == "P") {
        run.STXG = 'P';
        run.STX_P = amount(core::FRAGE(st, kPercentageFee, expr::Value(0.0), "999.99%"));
      }
    }
  } else {
    if (menu == item::kReminder || menu == item::kDunning)
      run.AKX = agency_or_customer(st, menu == item::kReminder ? kReminderFor : kDunningFor);
    else
      run.AKX = menu == item::kCustomerRegistration ? 'K' : 'V';
    load_record(run, rech);
    if (!run.rec_recno) run.rec = InvoiceRecord{};
    if (menu != item::kHotelRegistration)
      stamp_booking_lines(pl, run.head.BCH_NR, run.rec_recno ? &run.rec : nullptr);
    db::durable_commit(st.areas);
  }
  run.X_RECH = run.rec.RECH;
  run.AK = run.AKX == 'A' ? Addressee::Agency : Addressee::Customer;
  run.totals = invoice_totals(run.lines, run.AK);
  return true;
}

namespace {

// The voucher: the booking's active lines copied, bookings of kind "C"
// (flight only) and "B" (rail) refused, then the voucher browse.
void voucher_run(DocumentRun& run, double bch_nr) {
  core::Station& st = run.st;
  if (!core::open_tables(st, {{"RECH"}, {"PL_"}})) return;
  db::WorkArea& pl = run.pl.in(st);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  if (!find_booking(run, pl, bch_nr) || !allowed(run)) return;
  if (st.console.last_key() == key::kEsc) return;
  db::WorkArea* copy = work_copy(st, pl, kNothingPrinted);
  if (copy == nullptr) return;
  collect_lines(run, pl, copy);
  for (copy->go_top(); !copy->eof(); copy->skip()) {
    const std::string_view art = text::alltrim(copy->get(core::pl::BCH_ART));
    if (art == "C" || art == "B") {
      core::WARN(st, "Nicht gefunden oder Buchung nicht Pauschal !");
      return;
    }
  }
  pl.seek(expr::Value(run.head.BCH_NR), db::SeekMode::Exact);
  HTL_GS(st);
}

int documents_menu(core::Station& st) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const MenuEntry& e : kMenu) items.emplace_back(std::string(e.label), std::string());
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::PopupMenu);
  ui::Menu menu = ui::vertical_menu(st.console, {5, 38, 19, 65, console::Line::single}, items);
  return menu.run(kCustomerInvoice);
}

// The run of the silent customer invoice a stored booking gets.
void silent_customer_invoice(DocumentRun& run) {
  run.mode = RechMode::Silent;
  run.X_MENU = kCustomerInvoice;
  run.RA = std::string(kMenu[kCustomerInvoice - 1].title);
  run.RB = std::string(kMenu[kCustomerInvoice - 1].rb);
  run.AK = Addressee::Customer;
  run.AKX = static_cast<char>(run.AK);
}

}  // namespace

PlannedInvoice plan_booking_invoice(core::Station& st, db::Intent& in, db::WorkArea& rech, db::WorkArea& lines,
                                    std::span<const std::uint32_t> recnos, double bch_nr) {
  if (recnos.empty()) return {};
  DocumentRun run(st);
  silent_customer_invoice(run);
  lines.go_to(recnos.front());
  run.head = head_of(lines);
  run.head.BCH_NR = bch_nr;
  if (!allowed(run)) return {};
  for (std::uint32_t r : recnos) {
    lines.go_to(r);
    if (core::line_status(lines.get(core::pl::BEMERKUNG)) == core::LineStatus::Active) take_line(run, lines);
  }
  load_record(run, rech);
  if (run.lines.empty()) {
    // No record is due; one the number had already stays as it is.
    if (!run.rec_recno) return {};
    return {true, invoice_paid(run.rec.RESTBETRAG, run.rec.ANZAHLNG_G)};
  }
  run.totals = invoice_totals(run.lines, run.AK);
  run.X_RECH = run.rec.RECH;
  fill_record(run);
  std::optional<InvoiceRecord> stored;
  if (run.rec_recno) {
    rech.go_to(*run.rec_recno);
    stored = read_invoice(rech);
  }
  const InvoiceRecord& r = over_stored(run, true, stored);
  write_invoice(run.rec_recno ? in.change(rech, *run.rec_recno) : in.append(rech), r);
  return {true, invoice_paid(r.RESTBETRAG, r.ANZAHLNG_G)};
}

InvoiceWrite write_booking_invoice(core::Station& st, double bch_nr, bool keep_existing, db::OpenResult* why) {
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  if (!pl.used()) return InvoiceWrite::Failed;
  const int selected = st.areas.selected();
  const int order = pl.order();
  const std::uint32_t here = pl.eof() ? 0 : pl.recno();
  const db::OpenResult opened = core::try_open_table(st, {"RECH"});
  db::WorkArea* rech = opened ? &st.areas.current() : nullptr;
  if (!opened && why) *why = opened;
  InvoiceWrite result = InvoiceWrite::Failed;
  if (rech != nullptr) {
    DocumentRun run(st);
    silent_customer_invoice(run);
    pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
    result = InvoiceWrite::Nothing;
    if (find_booking(run, pl, bch_nr) && allowed(run)) {
      collect_lines(run, pl, nullptr);
      load_record(run, *rech);
      if (!run.lines.empty() && run.rec_recno && keep_existing) {
        result = InvoiceWrite::Kept;
      } else if (!run.lines.empty()) {
        run.totals = invoice_totals(run.lines, run.AK);
        run.X_RECH = run.rec.RECH;
        result = write_record(run, *rech, pl) ? InvoiceWrite::Written : InvoiceWrite::Failed;
        if (result == InvoiceWrite::Failed && why) *why = core::held_elsewhere(*rech);
      }
      // The lines carry the invoice number only once the record exists
      // (a record written stamps them with it).
      if (result == InvoiceWrite::Kept || result == InvoiceWrite::Nothing)
        stamp_booking_lines(pl, run.head.BCH_NR, run.rec_recno ? &run.rec : nullptr);
    }
    db::durable_commit(st.areas);
    st.areas.close(rech->number());
  }
  pl.set_order(order);
  if (here != 0) pl.go_to(here);
  st.areas.select(selected);
  return result;
}

void RECH(core::Station& st, RechMode mode, double bch_nr) {
  if (mode == RechMode::Silent) {
    db::OpenResult why;
    if (core::open_table(st, {"PL_"}) != nullptr && write_booking_invoice(st, bch_nr, false, &why) == InvoiceWrite::Failed)
      core::NF(st, why, "Rechnung nicht gespeichert !");
    return st.areas.close_all();
  }
  DocumentRun run(st);
  run.mode = mode;
  run.X_MENU = documents_menu(st);
  if (run.X_MENU == 0) return;
  if (run.X_MENU == kInvoiceList) return invoice_list(st);
  if (run.X_MENU == kVoucher) {
    voucher_run(run, bch_nr);
    return st.areas.close_all();
  }
  if (run.X_MENU == kAgencyInvoice && core::business_variant(st).is_agency()) return;
  run.RA = std::string(kMenu[run.X_MENU - 1].title);
  run.RB = std::string(kMenu[run.X_MENU - 1].rb);
  const bool invoice = run.X_MENU == kCustomerInvoice || run.X_MENU == kAgencyInvoice;
  run.AK = run.X_MENU == kAgencyInvoice ? Addressee::Agency : Addressee::Customer;
  run.AKX = static_cast<char>(run.AK);
  const bool done = invoice ? invoice_run(run, bch_nr) : document_run(run, bch_nr);
  if (done) print_document(run);
  st.areas.close_all();
}

}  // namespace pelora::documents

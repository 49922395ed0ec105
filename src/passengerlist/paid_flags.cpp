// The paid flags of a passenger line. Normally the invoice payments and
// the settlements set them, and Enter on their column says where; with the
// company setting "paid flags editable in list" they are typed here, and a
// changed customer-paid flag opens the deposits of the booking's invoice,
// whose balance then decides the flag of every line of the booking.
//
// Deposits typed here reach no cash book (the invoice payment does that).

#include <array>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "documents/documents.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/line_hold.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/seat_areas.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {
namespace {

namespace key = console::key;

// Why a flag cannot be changed in the list, or empty when it can (with the
// setting): a settlement of that side fixes it.
std::string_view settled_reason(db::WorkArea& pl, bool customer) {
  if (customer)
    return pl.get(core::pl::ABR_A_NR) != 0 ? "Agentur-Abrechnung bereits erstellt, keine Aenderung moeglich !" : "";
  return pl.get(core::pl::ABR_V_NR) != 0 ? "Veranstalter-Abrechnung bereits erstellt, keine Aenderung moeglich !" : "";
}

std::string_view explanation(db::WorkArea& pl, bool customer) {
  const std::string_view settled = settled_reason(pl, customer);
  if (!settled.empty()) return settled;
  if (customer)
    return text::alltrim(pl.get(core::pl::BEZ_KND)) == core::kPaid ? "Rechnung bereits erstellt, keine Aenderung moeglich !"
                                                            : "Aenderung nur ueber Rechnungserstellung moeglich !";
  return "Aenderung nur ueber Veranstalterabrechnung moeglich !";
}

// ---- The deposit window ----------------------------------------------------------

constexpr int kTop = 9, kBottom = 21, kLeft = 1, kRight = 78, kText = 2;
constexpr std::string_view kTotalLabel = " GESAMT .....:";
constexpr std::string_view kSlotLine =
    " Anzahlung 1.:           ->Zahl.-Datum:--.--.--   Zahl.-Art:............... ";
constexpr std::string_view kRestLine =
    " RESTBETRAG  :             Bemerk.:........................................ ";

int col_after(std::string_view line, std::string_view label) {
  return kText + static_cast<int>(line.find(label) + label.size());
}
const int kAmountCol = col_after(kSlotLine, " Anzahlung 1.:") + 1;
const int kDateCol = col_after(kSlotLine, "->Zahl.-Datum:");
const int kArtCol = col_after(kSlotLine, "Zahl.-Art:");
const int kRestCol = kAmountCol;
const int kRemarkLabelCol = kText + static_cast<int>(kRestLine.find("Bemerk.:"));
const int kRemarkCol = col_after(kRestLine, "Bemerk.:");
constexpr int kRemarkWidth = 40, kArtWidth = 15;

struct DepositVars {
  std::array<double, documents::kDepositSlots> amount{};
  std::array<text::Date, documents::kDepositSlots> date{};
  std::array<std::string, documents::kDepositSlots> art;
  std::string remark;
  std::array<std::string, documents::kDepositSlots * 3> names;

  core::VarList list() {
    core::VarList v;
    for (int i = 0; i < documents::kDepositSlots; ++i) {
      const std::size_t n = static_cast<std::size_t>(i);
      names[n * 3] = "X_ANZ_" + std::to_string(i + 1);
      names[n * 3 + 1] = "X_DAT_" + std::to_string(i + 1);
      names[n * 3 + 2] = "X_ART_" + std::to_string(i + 1);
      v(names[n * 3], amount[n], 9, 2)(names[n * 3 + 1], date[n])(names[n * 3 + 2], art[n]);
    }
    v("X_BEMERK", remark);
    return v;
  }
};

double sum_of(const DepositVars& x) {
  documents::InvoiceRecord r;
  for (int i = 0; i < documents::kDepositSlots; ++i) r.slots[static_cast<std::size_t>(i)].amount = x.amount[static_cast<std::size_t>(i)];
  return documents::deposit_sum(r);
}

// The rest under its label: a credit when more was paid than the total.
void show_rest(core::Station& st, double total, double sum) {
  const double rest = total - sum;
  const std::string_view label = rest < 0 && sum > 0 ? " GUTSCHRIFT  :" : " RESTBETRAG  :";
  const int used = kText + static_cast<int>(label.size());
  st.console.write(kBottom - 1, kText, std::string(label) + std::string(kRemarkLabelCol - used, ' '));
  // The invoice's total is as wide as its field, and the deposits together
  // nearly as much: a large rest takes the blanks beside its column rather
  // than show stars.
  core::write_amount(st.console, kBottom - 1, kRestCol, rest, "999999.99", used);
}

void show_slot(core::Station& st, const DepositVars& x, int i) {
  const std::size_t n = static_cast<std::size_t>(i);
  const int row = kTop + 2 + i;
  st.console.write(row, kAmountCol, text::transform(x.amount[n], "999999.99"));
  st.console.write(row, kDateCol, text::transform(x.date[n], "@D"));
  st.console.write(row, kArtCol, text::transform(x.art[n], "@!S15"));
}

// Amount, date and payment type of the slots `from` to `to`.
void edit_slots(core::Station& st, DepositVars& x, const core::VarList& vars, int from, int to) {
  std::vector<core::FormItem> items;
  for (int i = from; i <= to; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    const int row = kTop + 2 + i;
    items.push_back({row, kAmountCol, x.names[n * 3], "999999.99"});
    items.push_back({row, kDateCol, x.names[n * 3 + 1], "@D"});
    items.push_back({row, kArtCol, x.names[n * 3 + 2], "@!S15"});
  }
  ui::Form form(st.console);
  core::add_fields(form, vars, items);
  form.read();
}

}  // namespace

void BEZ_RECH(core::Station& st, double bch_nr) {
  db::WorkArea* rech_area = &st.areas.area(core::area::kInvoices);
  if (!rech_area->used()) return;
  db::WorkArea& rech = *rech_area;
  const std::optional<std::uint32_t> recno = documents::find_invoice(rech, bch_nr);
  if (!recno) return;
  documents::InvoiceRecord r = documents::read_invoice(rech);

  DepositVars x;
  for (int i = 0; i < documents::kDepositSlots; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    x.amount[n] = r.slots[n].amount;
    x.date[n] = r.slots[n].date;
    x.art[n] = r.slots[n].art;
    x.art[n].resize(kArtWidth, ' ');
  }
  x.remark = r.BEMERKUNG;
  x.remark.resize(kRemarkWidth, ' ');
  const core::VarList vars = x.list();
  {
    core::ScreenGuard guard(st);
    console::Console& c = st.console;
    c.box(kTop, kLeft, kBottom, kRight, console::Line::single, c.colours().standard(), true);
    c.write(kTop + 1, kText, kTotalLabel);
    core::write_amount(c, kTop + 1, kAmountCol, r.BETRAG, "999999.99", kText + static_cast<int>(kTotalLabel.size()));
    for (int i = 0; i < documents::kDepositSlots; ++i) {
      std::string line(kSlotLine);
      line[11] = static_cast<char>('1' + i);
      c.write(kTop + 2 + i, kText, line);
      show_slot(st, x, i);
    }
    c.write(kBottom - 2, kText, std::string(kRight - kLeft - 1, '-'));
    c.write(kBottom - 1, kText, kRestLine);
    c.write(kBottom - 1, kRemarkCol, x.remark);
    show_rest(st, r.BETRAG, sum_of(x));

    core::WARN(st, "Bitte eine Taste druecken !");
    const int k = c.last_key();
    if (k == key::kEnter) {
      for (int i = 0; i < documents::kDepositSlots; ++i)
        if (x.amount[static_cast<std::size_t>(i)] == 0) {
          edit_slots(st, x, vars, i, i);
          break;
        }
    } else if (k == key::kCtrlEnter) {
      edit_slots(st, x, vars, 0, documents::kDepositSlots - 1);
    }
    show_rest(st, r.BETRAG, sum_of(x));
    ui::Form form(st.console);
    const core::FormItem remark[] = {{kBottom - 1, kRemarkCol, "X_BEMERK", "@!"}};
    core::add_fields(form, vars, remark);
    form.read();
    core::WARN(st, "Fertig ! Bitte eine Taste druecken !");
  }

  // The deposits and the booking's paid flags as one posting.
  db::WorkArea& pl = st.areas.area(kLineArea);
  const documents::PostedInvoice posted = documents::post_invoice(
      st, rech, pl, bch_nr, *recno,
      [&](const std::optional<documents::InvoiceRecord>& stored) {
        documents::InvoiceRecord w = stored.value_or(documents::InvoiceRecord{});
        for (int i = 0; i < documents::kDepositSlots; ++i) {
          const std::size_t n = static_cast<std::size_t>(i);
          w.slots[n] = {x.amount[n], x.date[n], std::string(text::rtrim(x.art[n]))};
        }
        documents::recompute_rest(w);
        w.BEMERKUNG = std::string(text::rtrim(x.remark));
        w.BEARBEITER = st.g.P_BENUTZER;
        return w;
      },
      lock_wait());
  documents::end_deposit_posting(st, rech, pl, posted, bch_nr, *recno, kLineBusy);
  st.areas.select(kLineArea);
}

void P_BEZ(core::Station& st, std::string_view column) {
  st.areas.select(kLineArea);
  db::WorkArea& pl = st.areas.area(kLineArea);
  const bool customer = column == "BEZ_KND";
  if (!customer && column != "BEZ_VER") return;
  if (!st.settings.get(kPaidFlagsEditable)) {
    core::WARN(st, explanation(pl, customer));
    return;
  }
  const std::string_view settled = settled_reason(pl, customer);
  if (!settled.empty()) {
    core::WARN(st, settled);
    return;
  }
  core::TON(st, core::Tone::Dialog);
  const std::uint32_t recno = pl.recno();
  const std::string field(column);
  const double bch_nr = pl.get(core::pl::BCH_NR);
  const std::string before(text::alltrim(pl.text(field)));
  {
    db::RecordLock lock(pl, recno, lock_wait());
    if (!lock) {
      core::KB(st);  // keys typed during the wait would close the message unread
      core::refuse_line(st, pl, recno, field + " nicht geaendert !");
      return;
    }
    lock.go();
    const expr::Value v = core::FRAGE(st, field + " :", expr::Value(std::string(pl.text(field))), "!");
    const std::string typed(text::alltrim(v.text()));
    // Only the two flag values are stored; anything else keeps the flag.
    if (st.console.last_key() != key::kEsc && (typed == core::kPaid || typed == core::kUnpaid)) {
      lock.go();
      pl.set_text(field, typed);
    }
  }
  pl.go_to(recno);
  if (customer && text::alltrim(pl.text(field)) != before) BEZ_RECH(st, bch_nr);
  st.areas.select(kLineArea);
  pl.go_to(recno);
}

}  // namespace pelora::passengerlist

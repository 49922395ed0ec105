// The reorganisation's items that rewrite fields of the passenger lines:
// the prices ("Preise") and the customer-paid flags from the invoices
// ("Rechnungen") and from agency settlements ("Agt.-Abrech.").

#include <string>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/registry.h"
#include "office/reorg.h"
#include "core/maintenance_item.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/expr/value.h"
#include "platform/text/money.h"
#include "platform/text/strings.h"

namespace pelora::office {

using namespace core;

using namespace core::maintenance;

namespace {

// The label the price and invoice items open the passenger list under.
constexpr std::string_view kPassengerList = "PASSAGIERLISTE";

// A flag counts as set only when, after trimming, it holds exactly "J"; blank, "N" or anything
// else counts as unset.
bool yes(std::string_view flag) { return text::alltrim(flag) == "J"; }

// The progress box of the line items: booking, record and ticket number,
// and (when given) one more label.
class LineProgress {
 public:
  // An extra label adds a fourth value, so the box's bottom row moves from 11 to 12.
  LineProgress(Station& st, std::string_view extra = {})
      : box_(st, 7, 3, extra.empty() ? 11 : 12, 34, labels(extra)) {}

  // Slots 0–2 follow the label order. The ticket number is padded to 14 characters, so a shorter
  // number fully covers the one shown before.
  void show(db::WorkArea& pl, const db::FieldRef& bch_nr, const db::FieldRef& tix) {
    box_.set(0, pl.num(bch_nr));
    box_.set(1, static_cast<double>(pl.recno()));
    box_.set(2, text::padr(text::rtrim(pl.text(tix)), 14));
  }
  // Slot 3 exists only when the box was built with an extra label.
  void extra(double number) { box_.set(3, number); }

 private:
  static std::vector<std::string_view> labels(std::string_view extra) {
    std::vector<std::string_view> l = {"BCH-NR ....:", "NR. .......:", "TIX-NR ....:"};
    if (!extra.empty()) l.push_back(extra);
    return l;
  }
  ProgressBox box_;
};

}  // namespace

// Returns '+' for paid, '-' otherwise. A missing invoice or an amount that is not positive gives
// '-'. Example: a rest of -5.00 is -500 cents, which gives '+' normally and '-' when only an exact
// settlement counts.
char invoice_paid_flag(const InvoiceFacts& inv, bool settled_exactly) {
  if (!inv.found || !(inv.betrag > 0)) return '-';
  // Amounts are stored with two decimals: compare in cents.
  const std::int64_t rest = text::Money::units(inv.restbetrag).to_cents();
  return (settled_exactly ? rest == 0 : rest <= 0) ? '+' : '-';
}

// Lines with no invoice number, with an agency settlement number, or with either DI flag set are
// skipped and keep their flag.
bool paid_flag_from_invoice(const PaidFlagLine& line) {
  return line.rech_nr > 0 && line.abr_a_nr == 0 && !line.di_ver && !line.di_agt;
}

// Returns false only when the passenger list cannot be opened; otherwise every line is offered to
// the repricer in record order.
bool reorg_prices(Station& st) {
  if (!open_for_item(st, {{.table = "PL_", .label = kPassengerList, .area = core::area::kPassengerList}})) return false;
  show_wait(st);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  LineProgress progress(st);
  const db::FieldRef bch_nr = pl.field(core::pl::BCH_NR), tix = pl.field(core::pl::E_TIX_NR);
  int too_wide = 0;
  bookings::LineRepricer reprice;
  pl.set_order(0);
  pl.for_each([&] {
    progress.show(pl, bch_nr, tix);
    // A false return means the price did not fit its field; the line stays unchanged and is
    // counted for the warning.
    if (!reprice(st, pl)) ++too_wide;
    return true;
  });
  pl.commit();
  db::durable_commit(st.areas);
  if (too_wide > 0)
    WARN(st, std::to_string(too_wide) + " Zeile(n) unveraendert: Preis zu gross fuer das Feld !");
  end_item(st);
  return true;
}

bool reorg_invoice_flags(Station& st) {
  if (!open_for_item(st, {{.table = "RECH", .label = "RECHNUNGEN", .area = core::area::kInvoices, .mode = db::OpenMode::Shared},
                          {.table = "PL_", .label = kPassengerList, .area = core::area::kPassengerList}}))
    return false;
  show_wait(st);
  const bool exactly = st.settings.get(kPaidOnlyWhenSettledExactly);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& rech = st.areas.area(core::area::kInvoices);
  LineProgress progress(st, "RECH-NR. ..:");
  const db::FieldRef bch_nr = pl.field(core::pl::BCH_NR), tix = pl.field(core::pl::E_TIX_NR), rech_nr = pl.field(core::pl::RECH_NR),
                     abr = pl.field(core::pl::ABR_A_NR), di_ver = pl.field(core::pl::DI_VER), di_agt = pl.field(core::pl::DI_AGT),
                     bez = pl.field(core::pl::BEZ_KND);
  const db::FieldRef betrag = rech.field(core::rech::BETRAG), rest = rech.field(core::rech::RESTBETRAG);
  pl.set_order(0);
  pl.for_each([&] {
    progress.show(pl, bch_nr, tix);
    // PaidFlagLine is filled in field order: invoice number, settlement number, then the two DI
    // flags read as J/N.
    const PaidFlagLine line{pl.num(rech_nr), pl.num(abr), yes(pl.text(di_ver)), yes(pl.text(di_agt))};
    if (!paid_flag_from_invoice(line)) return true;
    progress.extra(line.rech_nr);
    InvoiceFacts inv;
    // The invoice is looked up by the line's booking number; the invoice number is only shown in
    // the box.
    inv.found = rech.seek(expr::Value(pl.num(bch_nr)), db::SeekMode::Exact);
    if (inv.found) {
      inv.betrag = rech.num(betrag);
      inv.restbetrag = rech.num(rest);
    }
    const std::string flag(1, invoice_paid_flag(inv, exactly));
    // Only lines whose flag actually differs are written.
    if (pl.text(bez) != flag) pl.set_text(bez, flag);
    return true;
  });
  pl.commit();
  db::durable_commit(st.areas);
  end_item(st);
  return true;
}

// Only ever sets '+', on lines with a settlement number, and never clears a flag. When switched
// off, the item is still ended and counts as done.
bool reorg_settlement_flags(Station& st) {
  // Travel agencies settle no agencies; the setting switches the item off.
  if (core::business_variant(st).is_agency() || st.settings.get(kNoPaidFlagsFromAgencySettlements)) {
    end_item(st);
    return true;
  }
  if (!open_for_item(st, {{.table = "PL_", .label = kPassengerList, .area = core::area::kPassengerList}})) return false;
  show_wait(st);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  ProgressBox box(st, 7, 3, 9, 34, {"AGT-ABR-NR.:"});
  const db::FieldRef abr = pl.field(core::pl::ABR_A_NR), bez = pl.field(core::pl::BEZ_KND);
  pl.set_order(0);
  pl.for_each([&] {
    const double nr = pl.num(abr);
    box.set(0, nr, 6);
    if (nr > 0 && pl.text(bez) != "+") pl.set_text(bez, "+");
    return true;
  });
  pl.commit();
  db::durable_commit(st.areas);
  end_item(st);
  return true;
}

}  // namespace pelora::office

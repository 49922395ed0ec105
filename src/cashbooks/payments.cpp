// The questions every payment asks: the payment type (ZA), its details
// (ZA_MENUX), and in the accounting screens the kind of entry (ZV) and the
// target of a due item's transfer (UB).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "cashbooks/texts.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "masterdata/masterdata.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::cashbooks {
namespace {

struct PaymentType {
  std::string_view label;   // in the menu
  std::string_view stored;  // X_ZAHL_ART, ZAHL_ART
  std::string_view title;   // of the detail panel
};
constexpr std::array<PaymentType, kPaymentTypes> kTypes = {{
    {"Bar", "BAR", "Bar:"},
    {"Scheck", "SCHECK", "Scheck:"},
    {"Ueberweisung", "UEBERWEISUNG", "Ueberweisung:"},
    {"Abbuchung", "ABBUCHUNG", "Abbuchung:"},
    {"Bankkarte", "BANKKARTE", "Bankkarte:"},
    {"Kreditkarte", "KREDITKARTE", "Kreditkarte:"},
    {"PayPal", "PAYPAL", "PayPal:"},
    {"Gutschrift", "GUTSCHRIFT", "Gutschrift:"},
}};

// Cheques, transfers and direct debits draw on the agency's bank account.
bool uses_agency_bank(int n) { return n >= 2 && n <= 4; }

// A box menu with a title line over a dashed line, the items below,
// starting on the first; the screen is put back. 0 after Esc.
int titled_menu(core::Station& st, const ui::MenuBox& box, std::string_view title,
                const std::vector<std::string>& labels) {
  core::ScreenGuard guard(st, box.top, box.left, box.bottom, box.right);
  core::FARBE(st, core::Colour::PopupMenu);
  const int inner = box.right - box.left - 1;
  ui::Menu menu(st.console);
  menu.frame(box);
  menu.separator(box.top + 1, box.left + 1, ::pelora::text::padr(title, inner));
  menu.separator(box.top + 2, box.left + 1, std::string(static_cast<std::size_t>(inner), '-'));
  for (std::size_t i = 0; i < labels.size(); ++i)
    menu.item(box.top + 3 + static_cast<int>(i), box.left + 1, ::pelora::text::padr(labels[i], inner));
  return menu.run(1);
}

// The agency's bank data into the payment, from the agency table in its
// fixed area. A caller that has the table open there keeps it, positioned
// as it was; otherwise it is opened for the look-up and closed again. When
// it cannot be opened the bank data stay as they were.
void agency_bank(core::Station& st, PaymentVars& x) {
  const std::string code(::pelora::text::rtrim(x.X_AGT_CODE));
  const int caller = st.areas.selected();
  db::WorkArea& area = st.areas.area(masterdata::kAgencyArea);
  const bool open_before = area.used() && area.alias() == "AGT";
  std::uint32_t recno = 0;
  int order = 0;
  bool at_end = false;
  if (open_before) {
    recno = area.recno(), order = area.order(), at_end = area.eof();
  } else if (!core::open_table(st, {.table = "AGT", .area = masterdata::kAgencyArea})) {
    st.areas.select(caller);
    return;
  }
  area.set_order(1);
  if (area.seek(code, db::SeekMode::Exact)) {
    x.X_BANK = std::string(area.get(core::agt::BANK));
    x.X_KONTO_NR = std::string(area.get(core::agt::KONTO_NR));
    x.X_BLZ = std::string(area.get(core::agt::BLZ));
  }
  if (open_before) {
    area.set_order(order);
    if (at_end) area.go_bottom(), area.skip();
    else area.go_to(recno);
  } else {
    st.areas.close(masterdata::kAgencyArea);
  }
  st.areas.select(caller);
}

constexpr ui::MenuBox kTypeBox{9, 62, 20, 77, console::Line::single};
constexpr ui::MenuBox kKindBox{9, 59, 16, 77, console::Line::single};
constexpr ui::MenuBox kTransferBox{9, 57, 15, 78, console::Line::single};

// The detail panel: the box, its title and label rows, inputs from column
// 28, valid-until dates at column 63.
constexpr int kPanelTop = 14, kPanelLeft = 9, kPanelBottom = 20, kPanelRight = 71;
constexpr int kLabelCol = kPanelLeft + 2, kInputCol = 28, kValidLabelCol = 50, kValidCol = 63;

}  // namespace

std::string_view payment_type_text(int n) {
  return n >= 1 && n <= kPaymentTypes ? kTypes[static_cast<std::size_t>(n - 1)].stored : std::string_view();
}

std::string_view payment_book_prefix(int n) { return n == kCashPayment ? kCashPrefix : kChequePrefix; }
int payment_book_area(int n) { return n == kCashPayment ? kCashArea : kChequeArea; }

void ZA(core::Station& st, PaymentVars& x) {
  std::vector<std::string> labels;
  for (const PaymentType& t : kTypes) labels.push_back(" " + std::string(t.label));
  int n = 0;
  // A payment type is always chosen: Esc shows the menu again.
  while ((n = titled_menu(st, kTypeBox, st.say(book_text::kPaymentTypeTitle), labels)) == 0) {
  }
  x.X_ZA_MENU = n;
  x.X_ZAHL_ART = std::string(payment_type_text(n));
  if (uses_agency_bank(n) && !core::business_variant(st).is_agency() &&
      !::pelora::text::is_blank(x.X_AGT_CODE))
    agency_bank(st, x);
}

void ZA_MENUX(core::Station& st, PaymentVars& x) {
  if (x.X_ZA_MENU < 1 || x.X_ZA_MENU > kPaymentTypes) return;
  const int n = x.X_ZA_MENU;
  x.pad();
  core::ScreenGuard guard(st, kPanelTop, kPanelLeft, kPanelBottom, kPanelRight);
  core::FARBE(st, core::Colour::PopupMenu);
  st.console.box(kPanelTop, kPanelLeft, kPanelBottom, kPanelRight, console::Line::single,
                 st.console.colours().standard(), true);
  ui::Form f(st.console);
  f.say(kPanelTop, kLabelCol, kTypes[static_cast<std::size_t>(n - 1)].title);
  auto line = [&](int row, std::string_view label, std::string& var) {
    f.say(row, kLabelCol, label);
    f.get(row, kInputCol, var, "@!");
  };
  auto card = [&](std::string& number, std::string& valid) {
    line(kPanelTop + 1, "Kartennummer ..:", number);
    f.say(kPanelTop + 1, kValidLabelCol, "Gueltig bis:");
    f.get(kPanelTop + 1, kValidCol, valid, "99/99");
  };
  switch (n) {
    case 1: case 8:
      line(kPanelTop + 1, "Quitt-nummer ..:", x.X_BELEG_NR);
      break;
    case 2: line(kPanelTop + 1, "Scheck-nummer .:", x.X_SCHECK_NR); break;
    case 3: case 4: case 7: line(kPanelTop + 1, "Beleg-nummer ..:", x.X_BELEG_NR); break;
    case 5: card(x.X_BANK_KNR, x.X_BANK_KG); break;
    case 6: card(x.X_KRED_KNR, x.X_KRED_KG); break;
    default: break;
  }
  if (n != 1 && n != 8) {
    line(kPanelTop + 2, "Bank ..........:", x.X_BANK);
    line(kPanelTop + 3, "Konto-Nummer ..:", x.X_KONTO_NR);
    line(kPanelTop + 4, "BLZ ...........:", x.X_BLZ);
  }
  line(kPanelTop + 5, "Notiz .........:", x.X_NOTIZ);
  f.read();
}

int ZV(core::Station& st, int X_MENU) {
  std::vector<std::string> labels;
  if (X_MENU < 5) {
    labels = {" Einnahme", " Ausgabe"};
  } else {
    labels = {" Einzahlung", " Auszahlung", " Gutschrift"};
    if (X_MENU == 5 || X_MENU == 6) labels.push_back(" Schuldposten");
  }
  return titled_menu(st, kKindBox, st.say(book_text::kEntryKindTitle), labels);
}

int UB(core::Station& st) {
  return titled_menu(st, kTransferBox, st.say(book_text::kTransferTitle),
                     {" Barkasse", " Scheckkasse", " Ueberweisungskasse"});
}

}  // namespace pelora::cashbooks

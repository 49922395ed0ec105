// The account balance of an agency or an operator: read from its account
// book, shown in the Ctrl+F7 box and printed as the block of the settlement
// printouts and open-item statements.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cashbooks/cashbooks.h"
#include "core/core.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "masterdata/masterdata.h"
#include "platform/text/amount_text.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "settlements/accounts.h"
#include "settlements/boxes.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

bool three_digits(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether `code` is in the party table of the side. A table the caller has
// open in its area is used and put back on its record and order (a
// statement printing one party after the other reads its addresses there);
// else it is opened for the look-up and closed again. The caller's area
// stays selected.
bool party_exists(core::Station& st, Side side, const std::string& code) {
  const bool agency = side == Side::Agency;
  const int caller = st.areas.selected();
  const int area = agency ? masterdata::kAgencyArea : masterdata::kOperatorArea;
  bool found = false;
  if (db::WorkArea& open = st.areas.area(area); open.used()) {
    const int order = open.order();
    const bool at_end = open.eof();
    const std::uint32_t recno = open.recno();
    open.set_order(1);
    found = open.seek(code, db::SeekMode::Exact);
    open.set_order(order);
    if (at_end) {
      open.go_bottom();
      open.skip();
    } else {
      open.go_to(recno);
    }
    st.areas.select(caller);
    return found;
  }
  if (db::WorkArea* a = core::open_table(st, {.table = agency ? "AGT" : "VER", .area = area}, false)) {
    a->set_order(1);
    found = a->seek(code, db::SeekMode::Exact);
    st.areas.close(area);
  }
  st.areas.select(caller);
  return found;
}

constexpr int kBoxTextCol = 12, kBoxValueCol = 54;
constexpr core::Colour kBalanceBoxRole = core::Colour::Message, kBalanceValueRole = core::Colour::Totals;

struct BlockLabels {
  std::string_view earlier, paid, credits, back, haben, zero, soll;
};
constexpr BlockLabels kAgencyBlock{"   Bisherige Abrechnungsbetraege:", " - Geleistete Zahlungen ........:",
                                   " - Gutschriften ................:", " + Auszahlungen ................:",
                                   " = Saldo ...............[HABEN] :", " = Saldo .......................:",
                                   " = Saldo ................[SOLL] :"};
constexpr BlockLabels kOperatorBlock{"  Bisherige Abrechnungsbetraege: ", " - Geleistete Zahlungen ........:",
                                     " - Gutschriften ................:", " + Einzahlungen ................:",
                                     " = Saldo .............. [HABEN] :", " = Saldo .......................:",
                                     " = Saldo ................[SOLL] :"};
constexpr std::string_view kOpenItems = "   Offene Posten ...............:";
constexpr std::string_view kSubtotal = " = Zwischensumme ...............:";
constexpr std::string_view kBlockPicture = "9,999,999.99";
constexpr int kBlockValueCol = 33, kBlockWidth = 45;
// How wide the amounts may grow with their separators (billions); larger
// ones lose the separators.
constexpr int kBlockRoom = 16;

void print_block(core::Station& st, print::PrintJob& job, Side side, const AccountBalance& b, bool numbered) {
  const BlockLabels& l = side == Side::Agency ? kAgencyBlock : kOperatorBlock;
  // The block keeps its pitch and margin on every destination, whatever the
  // printout around it does.
  core::ReportFrame block(st, job, core::PageRules::EveryDestination);
  block.pitch(17, 10);
  const Money balance = b.balance();
  // Large amounts widen the column (nothing follows it on its rows), the
  // rules with it.
  const double values[] = {b.earlier.stored(), b.current.stored(), b.subtotal().stored(), b.paid.stored(),
                           b.credits.stored(),  b.back.stored(),    abs(balance).stored()};
  const std::string picture = text::amount_column(kBlockPicture, values, kBlockRoom);
  const core::ColumnTable rows({{.col = 0}, {.col = kBlockValueCol, .picture = picture, .money = true}});
  auto line = [&](std::string_view label, Money value) {
    rows.print(job, job.row() + 1, {std::string(label), value.stored()});
  };
  const int rule = static_cast<int>(std::max<std::size_t>(kBlockWidth, kBlockValueCol + picture.size()));
  block.rule(job.row() + 1, rule);
  line(l.earlier, b.earlier);
  if (!numbered) {
    line(kOpenItems, b.current);
    line(kSubtotal, b.subtotal());
  }
  line(l.paid, b.paid);
  line(l.credits, b.credits);
  line(l.back, b.back);
  line(balance.negative() ? l.haben : balance.positive() ? l.soll : l.zero, abs(balance));
  block.rule(job.row() + 1, rule);
}

void show_box(core::Station& st, Side side, std::string_view party, Money current) {
  const AccountBalance b = account_balance(st, side, party, current);
  core::ScreenGuard guard(st);
  paint(st, balance_box(side, b));
  st.console.wait_key();
  core::KB(st);
}

}  // namespace

std::string account_party(core::Station& st, Side side, std::string_view party) {
  std::string code(text::alltrim(party));
  if (code.empty() && side == Side::Agency) code = std::string(text::alltrim(st.g.P_AGT));
  if (!three_digits(code) || !party_exists(st, side, code)) return {};
  return code;
}

AccountBalance account_balance(core::Station& st, Side side, std::string_view party, Money current) {
  AccountBalance b;
  const std::string code = account_party(st, side, party);
  if (!code.empty()) b = listed_account(st, side, code);
  b.current = current;
  return b;
}

AccountBalance listed_account(core::Station& st, Side side, std::string_view code) {
  AccountBalance b;
  if (!three_digits(code)) return b;
  const bool agency = side == Side::Agency;
  const int caller = st.areas.selected();
  const std::string prefix = agency ? cashbooks::agency_prefix(code) : cashbooks::operator_prefix(code);
  const std::string year(text::alltrim(st.g.P_JAHR));
  const auto side_of_book = agency ? cashbooks::AccountSide::Agency : cashbooks::AccountSide::Operator;
  // A book that exists is read as it lies, straight from its file: the sums
  // need neither its index nor a work area. Only a missing one (or one that
  // cannot be read so just now) goes through KASSE_OP, which creates it
  // (once, whoever is first) and indexes it, or says why it cannot.
  std::optional<cashbooks::BookSums> sums = cashbooks::read_account_sums(st, prefix, year, side_of_book);
  if (!sums && (cashbooks::open_book_if_present(st, prefix, year, cashbooks::kBookArea) ||
                cashbooks::KASSE_OP(st, prefix, year, cashbooks::kBookArea))) {
    sums = cashbooks::account_sums(st, st.areas.area(cashbooks::kBookArea), side_of_book);
    st.areas.close(cashbooks::kBookArea);
  }
  if (sums) {
    const cashbooks::BookSums& s = *sums;
    b.earlier = s.BETRAG;
    b.credits = s.GUTSCHRIFT;
    b.paid = agency ? s.EINNAHME : s.AUSGABE;
    b.back = agency ? s.AUSGABE : s.EINNAHME;
  }
  st.areas.select(caller);
  return b;
}

BoxLayout balance_box(Side side, const AccountBalance& b) {
  const bool agency = side == Side::Agency;
  BoxLayout box;
  box.top = 11;
  box.left = 11;
  box.bottom = 21;
  box.right = 67;
  box.role = kBalanceBoxRole;
  auto line = [&](int row, std::string_view label, Money value) {
    box.add(row, kBoxTextCol, std::string(label));
    box.amount(row, kBoxValueCol, value.stored(), kBoxAmountPicture, kBalanceValueRole);
  };
  const std::string rule(static_cast<std::size_t>(box.right - kBoxTextCol), '-');
  line(12, "   Bisherige Abrechnungsbetraege(BETRAG) :", b.earlier);
  line(13, " + Jetziger Abrechnungsbetrag .......... :", b.current);
  box.add(14, kBoxTextCol, rule);
  line(15, " = Zwischensumme ....................... :", b.subtotal());
  line(16, agency ? " - Geleistete Zahlungen ......(EINNAHME) :" : " - Geleistete Zahlungen .......(AUSGABE) :",
       b.paid);
  line(17, " - Gutschriften ............(GUTSCHRIFT) :", b.credits);
  line(18, agency ? " + Auszahlungen ...............(AUSGABE) :" : " + Einzahlungen ..............(EINNAHME) :",
       b.back);
  box.add(19, kBoxTextCol, rule);
  const Money balance = b.balance();
  line(20, " = Saldo ............................... :", abs(balance));
  if (balance.negative()) box.add(20, 43, "[ HABEN ]");
  if (balance.positive()) box.add(20, 44, "[ SOLL ]");
  core::fit_box(box);
  return box;
}

void ABRA_K(core::Station& st, std::string_view party, Money current) { show_box(st, Side::Agency, party, current); }
void ABRV_K(core::Station& st, std::string_view party, Money current) {
  show_box(st, Side::Operator, party, current);
}

void ABRA_RD(core::Station& st, print::PrintJob& job, std::string_view party, Money open_amount, bool numbered) {
  print_block(st, job, Side::Agency, account_balance(st, Side::Agency, party, numbered ? Money{} : open_amount), numbered);
}
void ABRV_RD(core::Station& st, print::PrintJob& job, std::string_view party, Money open_amount, bool numbered) {
  print_block(st, job, Side::Operator, account_balance(st, Side::Operator, party, numbered ? Money{} : open_amount),
              numbered);
}

}  // namespace pelora::settlements

// Cash-book rows as form variables: the copy of a row into them
// (UEBERNAHME), the append of a row from them (KASSE_REP, append_row), the
// masking of card numbers on every write, and the totals box of a book.

#include <string>
#include <tuple>
#include <type_traits>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "core/batch.h"
#include "core/screens.h"
#include "core/core.h"
#include "core/typed_row.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

namespace kx = core::kx;

// The row's variables by field of the cash-book row (the three credit-card
// variables are spelt short).
constexpr auto kRowMap = std::make_tuple(
    core::bind(kx::DATUM, &BookRow::X_DATUM), core::bind(kx::CODE, &BookRow::X_CODE),
    core::bind(kx::ART, &BookRow::X_ART), core::bind(kx::ABR_A_NR, &BookRow::X_ABR_A_NR),
    core::bind(kx::ABR_A_DAT, &BookRow::X_ABR_A_DAT), core::bind(kx::ABR_V_NR, &BookRow::X_ABR_V_NR),
    core::bind(kx::ABR_V_DAT, &BookRow::X_ABR_V_DAT), core::bind(kx::ZAHL_ART, &BookRow::X_ZAHL_ART),
    core::bind(kx::ZAHL_DAT, &BookRow::X_ZAHL_DAT), core::bind(kx::BETRAG, &BookRow::X_BETRAG),
    core::bind(kx::EINNAHME, &BookRow::X_EINNAHME), core::bind(kx::AUSGABE, &BookRow::X_AUSGABE),
    core::bind(kx::GUTSCHRIFT, &BookRow::X_GUTSCHRIFT), core::bind(kx::NOTIZ, &BookRow::X_NOTIZ),
    core::bind(kx::BELEG_NR, &BookRow::X_BELEG_NR), core::bind(kx::SCHECK_NR, &BookRow::X_SCHECK_NR),
    core::bind(kx::BANK, &BookRow::X_BANK), core::bind(kx::BLZ, &BookRow::X_BLZ),
    core::bind(kx::KONTO_NR, &BookRow::X_KONTO_NR), core::bind(kx::KREDIT_K, &BookRow::X_KRED_K),
    core::bind(kx::KREDIT_KNR, &BookRow::X_KRED_KNR), core::bind(kx::KREDIT_KG, &BookRow::X_KRED_KG),
    core::bind(kx::BANK_K, &BookRow::X_BANK_K), core::bind(kx::BANK_KNR, &BookRow::X_BANK_KNR),
    core::bind(kx::BANK_KG, &BookRow::X_BANK_KG), core::bind(kx::MWST_S, &BookRow::X_MWST_S),
    core::bind(kx::MWST_1, &BookRow::X_MWST_1), core::bind(kx::BEZ, &BookRow::X_BEZ),
    core::bind(kx::BEMERKUNG, &BookRow::X_BEMERKUNG), core::bind(kx::BEARBEITER, &BookRow::X_BEARBEITER),
    core::bind(kx::AGT_CODE, &BookRow::X_AGT_CODE), core::bind(kx::AGT_PROV, &BookRow::X_AGT_PROV),
    core::bind(kx::AGT_MWST, &BookRow::X_AGT_MWST), core::bind(kx::VER_CODE, &BookRow::X_VER_CODE),
    core::bind(kx::VER_PROV, &BookRow::X_VER_PROV), core::bind(kx::VER_MWST, &BookRow::X_VER_MWST),
    core::bind(kx::BCH_NR, &BookRow::X_BCH_NR), core::bind(kx::RECH_NR, &BookRow::X_RECH_NR),
    core::bind(kx::WAEHRUNG, &BookRow::X_WAEHRUNG), core::bind(kx::DI_VER, &BookRow::X_DI_VER),
    core::bind(kx::DI_AGT, &BookRow::X_DI_AGT), core::bind(kx::DI_KND, &BookRow::X_DI_KND));

// Calls fn(binding) for each of the row's variables.
template <class Fn>
void each_field(Fn&& fn) {
  // The fold calls fn once for each binding, in the order of kRowMap.
  std::apply([&](const auto&... b) { (fn(b), ...); }, kRowMap);
}

}  // namespace

// Lists the same variables as kRowMap, each under its own name, so a variable added to one must be
// added to the other. The numbers given with some variables are passed to the list as they stand.
void BookRow::describe(core::VarList& v) {
  v("X_DATUM", X_DATUM)("X_CODE", X_CODE)("X_ART", X_ART);
  v("X_ABR_A_NR", X_ABR_A_NR, 6)("X_ABR_A_DAT", X_ABR_A_DAT);
  v("X_ABR_V_NR", X_ABR_V_NR, 6)("X_ABR_V_DAT", X_ABR_V_DAT);
  v("X_ZAHL_ART", X_ZAHL_ART)("X_ZAHL_DAT", X_ZAHL_DAT);
  v("X_BETRAG", X_BETRAG, 10, 2)("X_EINNAHME", X_EINNAHME, 10, 2);
  v("X_AUSGABE", X_AUSGABE, 10, 2)("X_GUTSCHRIFT", X_GUTSCHRIFT, 10, 2);
  v("X_NOTIZ", X_NOTIZ)("X_BELEG_NR", X_BELEG_NR)("X_SCHECK_NR", X_SCHECK_NR);
  v("X_BANK", X_BANK)("X_BLZ", X_BLZ)("X_KONTO_NR", X_KONTO_NR);
  v("X_KRED_K", X_KRED_K)("X_KRED_KNR", X_KRED_KNR)("X_KRED_KG", X_KRED_KG);
  v("X_BANK_K", X_BANK_K)("X_BANK_KNR", X_BANK_KNR)("X_BANK_KG", X_BANK_KG);
  v("X_MWST_S", X_MWST_S, 5, 2)("X_MWST_1", X_MWST_1, 10, 2);
  v("X_BEZ", X_BEZ)("X_BEMERKUNG", X_BEMERKUNG)("X_BEARBEITER", X_BEARBEITER);
  v("X_AGT_CODE", X_AGT_CODE)("X_AGT_PROV", X_AGT_PROV, 11, 2)("X_AGT_MWST", X_AGT_MWST, 11, 2);
  v("X_VER_CODE", X_VER_CODE)("X_VER_PROV", X_VER_PROV, 11, 2)("X_VER_MWST", X_VER_MWST, 11, 2);
  v("X_BCH_NR", X_BCH_NR, 7)("X_RECH_NR", X_RECH_NR, 7)("X_WAEHRUNG", X_WAEHRUNG);
  v("X_DI_VER", X_DI_VER)("X_DI_AGT", X_DI_AGT)("X_DI_KND", X_DI_KND);
}

void BookRow::clear() {
  each_field([&](const auto& b) {
    using T = std::remove_reference_t<decltype(this->*b.member)>;
    // A text becomes blanks of its field's width; every other type is value-initialised, so
    // numbers become zero.
    if constexpr (std::is_same_v<T, std::string>) this->*b.member = std::string(static_cast<std::size_t>(b.field.width), ' ');
    else this->*b.member = T{};
  });
}

void BookRow::pad() {
  each_field([&](const auto& b) {
    using T = std::remove_reference_t<decltype(this->*b.member)>;
    // Only texts are changed; each is padded to its field's width.
    if constexpr (std::is_same_v<T, std::string>) this->*b.member = ::pelora::text::padr(this->*b.member, b.field.width);
  });
}

// Counts the digits first, then stars digits from the left until only four remain, leaving other
// characters as they are. For example, "1234 5678 9012 3456" has 16 digits and becomes "**** ****
// **** 3456". A number with four or fewer digits, or an empty one, is returned unchanged.
std::string mask_card_number(std::string_view number) {
  int digits = 0;
  for (char c : number) digits += c >= '0' && c <= '9';
  std::string out(number);
  for (char& c : out) {
    if (digits <= 4) break;
    if (c >= '0' && c <= '9') c = '*', --digits;
  }
  return out;
}

// Reads the selected area's current record into x field by field. The stored clerk is replaced by
// the logged-in user, padded to the field's width.
void UEBERNAHME(core::Station& st, BookRow& x) {
  db::WorkArea& a = st.areas.current();
  // Texts as stored, with their blanks.
  each_field([&](const auto& b) {
    using T = std::remove_reference_t<decltype(x.*b.member)>;
    x.*b.member = T(a.get(b.field));
  });
  x.X_BEARBEITER = ::pelora::text::padr(st.g.P_BENUTZER, kx::BEARBEITER.width);
}

namespace {

// The row as every book stores it: card numbers masked, the logged-in user
// as clerk.
BookRow stored_row(core::Station& st, const BookRow& x) {
  // The card numbers are masked here, so every row that append_row or plan_row stores carries them
  // masked. The clerk is set unpadded.
  BookRow row = x;
  row.X_KRED_KNR = mask_card_number(row.X_KRED_KNR);
  row.X_BANK_KNR = mask_card_number(row.X_BANK_KNR);
  row.X_BEARBEITER = st.g.P_BENUTZER;
  return row;
}

}  // namespace

// Throws when the append is refused; otherwise every field is set and then committed. KASSE_REP
// calls it under the book's file lock.
void append_row(core::Station& st, db::WorkArea& book, const BookRow& x) {
  const BookRow row = stored_row(st, x);
  if (!book.append_blank()) throw db::DbError("append refused under this station's file lock: " + book.alias());
  each_field([&](const auto& b) { book.set(b.field, row.*b.member); });
  book.commit();
}

// Puts the same stored values into a draft of the intent instead of writing the book, and returns
// the draft to the caller.
db::Draft& plan_row(core::Station& st, db::Intent& in, db::WorkArea& book, const BookRow& x) {
  const BookRow row = stored_row(st, x);
  db::Draft& d = in.append(book);
  each_field([&](const auto& b) { d.set(b.field, row.*b.member); });
  return d;
}

// Takes the tax contained in the income at the rate in X_MWST_S, or in the expense when the income
// is zero. When both are zero, X_MWST_1 keeps its value.
void row_vat(BookRow& x) {
  const Money in = Money::units(x.X_EINNAHME), out = Money::units(x.X_AUSGABE);
  const Rate rate = Rate::percent(x.X_MWST_S);
  if (!in.zero()) x.X_MWST_1 = contained_vat(in, rate).stored();
  else if (!out.zero()) x.X_MWST_1 = contained_vat(out, rate).stored();
}

bool KASSE_REP(core::Station& st, BookRow& x) {
  // A row without a date or with a blank code is not saved, and neither is a row whose book area
  // is not in use.
  if (x.X_DATUM.empty() || ::pelora::text::is_blank(x.X_CODE)) return false;
  db::WorkArea& book = st.areas.current();
  if (!book.used()) return false;
  // The tax is worked out before the write, so x keeps it even when the save fails.
  row_vat(x);
  // Under the book's file lock the append cannot be turned away between
  // the new record and its commit; a book that stays locked elsewhere
  // (a pack, a reindex) gets nothing, rather than a blank row.
  core::Batch b(st);
  b.lock_file(book).write([&] { append_row(st, book, x); });
  // Reports true only when the batch ends as Saved.
  return b.run(db::WaitPolicy::retries(50, 100)) == core::BatchResult::Saved;
}

// Sums the selected book. Menu 10 shows one GESAMT line in a smaller box. Any other menu shows
// income, expense, a rule and the balance. For example, income 1,500.00 and expense 400.00 give a
// balance of 1,100.00.
void BH_SUMX(core::Station& st, int X_MENU) {
  db::WorkArea& book = st.areas.current();
  if (!book.used()) return;
  const BookSums s = book_sums(book);
  const bool due_items = X_MENU == 10;
  core::BoxLayout b{.top = 12, .left = 22, .bottom = due_items ? 14 : 18, .right = due_items ? 45 : 49};
  // Each label is followed by its amount; a sum too large for the picture
  // widens the box rather than turning into stars.
  auto line = [&](int row, std::string label, Money value, std::string_view picture) {
    const int col = b.left + 1 + static_cast<int>(label.size());
    b.add(row, b.left + 1, std::move(label));
    b.amount(row, col, value.stored(), picture);
  };
  if (due_items) {
    line(b.top + 1, " GESAMT: ", s.BETRAG, "9,999,999.99");
  } else {
    constexpr std::string_view kAmount = "99,999,999.99";
    line(b.top + 1, " EINNAHMEN: ", s.EINNAHME, kAmount);
    line(b.top + 2, "  AUSGABEN: ", s.AUSGABE, kAmount);
    b.add(b.top + 3, b.left + 1, std::string(26, '_'));
    line(b.top + 4, "     SALDO: ", s.EINNAHME - s.AUSGABE, kAmount);
  }
  core::fit_box(b);
  core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
  core::FARBE(st, core::Colour::Message);
  core::paint_box(st.console, b, st.console.colours().standard());
  st.console.wait_key();
}

}  // namespace pelora::cashbooks

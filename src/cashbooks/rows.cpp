// Cash-book rows as form variables: the copy of a row into them
// (UEBERNAHME), the append of a row from them (KASSE_REP, append_row), the
// masking of card numbers on every write, and the totals box of a book.

#include <string>
#include <variant>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "core/batch.h"
#include "core/catalogue.h"
#include "core/core.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

// The row field a variable stands for: "X_" dropped, and the three credit
// card variables spelt short.
std::string field_of(std::string_view var) {
  std::string_view f = var.substr(2);
  if (f.starts_with("KRED_")) return "KREDIT_" + std::string(f.substr(5));
  return std::string(f);
}

const core::TableDef& template_def() { return *core::find_table("KX"); }

int width_of(std::string_view field) {
  const core::FieldDef* f = core::find_field(template_def(), field);
  return f ? f->width : 0;
}

// Calls fn(var, field name) for each of the row's variables.
template <class Fn>
void each_field(BookRow& x, Fn&& fn) {
  core::VarList v = core::vars_of(x);
  for (const core::VarList::Var& var : v.vars()) fn(var, field_of(var.name));
}

}  // namespace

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
  each_field(*this, [](const core::VarList::Var& var, const std::string& field) {
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, std::string>) *p = std::string(static_cast<std::size_t>(width_of(field)), ' ');
          else *p = T{};
        },
        var.ref);
  });
}

void BookRow::pad() {
  each_field(*this, [](const core::VarList::Var& var, const std::string& field) {
    if (auto* s = std::get_if<std::string*>(&var.ref))
      **s = ::pelora::text::padr(**s, width_of(field));
  });
}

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

void UEBERNAHME(core::Station& st, BookRow& x) {
  db::WorkArea& a = st.areas.current();
  each_field(x, [&](const core::VarList::Var& var, const std::string& field) {
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, std::string>) *p = std::string(a.text(field));
          else if constexpr (std::is_same_v<T, double>) *p = a.num(field);
          else if constexpr (std::is_same_v<T, text::Date>) *p = a.date(field);
          else *p = a.logical(field);
        },
        var.ref);
  });
  x.X_BEARBEITER = ::pelora::text::padr(st.g.P_BENUTZER, width_of("BEARBEITER"));
}

void append_row(core::Station& st, db::WorkArea& book, const BookRow& x) {
  BookRow row = x;
  row.X_KRED_KNR = mask_card_number(row.X_KRED_KNR);
  row.X_BANK_KNR = mask_card_number(row.X_BANK_KNR);
  row.X_BEARBEITER = st.g.P_BENUTZER;
  if (!book.append_blank()) throw db::DbError("append refused under this station's file lock: " + book.alias());
  each_field(row, [&](const core::VarList::Var& var, const std::string& field) {
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, std::string>) book.set_text(field, *p);
          else if constexpr (std::is_same_v<T, double>) book.set_num(field, *p);
          else if constexpr (std::is_same_v<T, text::Date>) book.set_date(field, *p);
          else book.set_logical(field, *p);
        },
        var.ref);
  });
  book.commit();
}

void row_vat(BookRow& x) {
  const Money in = Money::units(x.X_EINNAHME), out = Money::units(x.X_AUSGABE);
  const Rate rate = Rate::percent(x.X_MWST_S);
  if (!in.zero()) x.X_MWST_1 = contained_vat(in, rate).stored();
  else if (!out.zero()) x.X_MWST_1 = contained_vat(out, rate).stored();
}

bool KASSE_REP(core::Station& st, BookRow& x) {
  if (x.X_DATUM.empty() || ::pelora::text::is_blank(x.X_CODE)) return false;
  db::WorkArea& book = st.areas.current();
  if (!book.used()) return false;
  row_vat(x);
  // Under the book's file lock the append cannot be turned away between
  // the new record and its commit; a book that stays locked elsewhere
  // (a pack, a reindex) gets nothing, rather than a blank row.
  core::Batch b(st);
  b.lock_file(book).write([&] { append_row(st, book, x); });
  return b.run(db::WaitPolicy::retries(50, 100)) == core::BatchResult::Saved;
}

void BH_SUMX(core::Station& st, int X_MENU) {
  db::WorkArea& book = st.areas.current();
  if (!book.used()) return;
  const BookSums s = book_sums(book);
  const bool due_items = X_MENU == 10;
  const int top = 12, left = 22, bottom = due_items ? 14 : 18, right = due_items ? 45 : 49;
  core::ScreenGuard guard(st, top, left, bottom, right);
  core::FARBE(st, 9);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  using ::pelora::text::transform;
  if (due_items) {
    st.console.write(top + 1, left + 1, " GESAMT: " + transform(s.BETRAG.stored(), "9,999,999.99"), attr);
  } else {
    constexpr std::string_view kAmount = "99,999,999.99";
    st.console.write(top + 1, left + 1, " EINNAHMEN: " + transform(s.EINNAHME.stored(), kAmount), attr);
    st.console.write(top + 2, left + 1, "  AUSGABEN: " + transform(s.AUSGABE.stored(), kAmount), attr);
    st.console.write(top + 3, left + 1, std::string(26, '_'), attr);
    st.console.write(top + 4, left + 1, "     SALDO: " + transform((s.EINNAHME - s.AUSGABE).stored(), kAmount), attr);
  }
  st.console.wait_key();
}

}  // namespace pelora::cashbooks

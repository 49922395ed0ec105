// The two information boxes of the book browses: the settlement data of a
// row (A_INFO) and the invoice of a booking (K_INFO).

#include <algorithm>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "cashbooks/texts.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

// Picture of the invoice amounts: up to seven integer digits with thousands separators and two
// decimals.
constexpr std::string_view kAmount = "9,999,999.99";

// A box of label/value lines from `top`, as wide as its longest line, left
// standing until a key is pressed; the screen is put back afterwards.
void show_box(core::Station& st, int top, int left, const std::vector<std::string>& lines) {
  std::size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  // One line above and one below the text: six lines from top 8 give bottom 15. The right edge
  // leaves the box lines and a blank on each side: left 20 with a longest line of 30 gives right
  // 53.
  const int bottom = top + static_cast<int>(lines.size()) + 1;
  const int right = left + static_cast<int>(width) + 3;
  core::ScreenGuard guard(st, top, left, bottom, right);
  core::FARBE(st, core::Colour::Message);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left, bottom, right, console::Line::single, attr, true);
  for (std::size_t i = 0; i < lines.size(); ++i)
    st.console.write(top + 1 + static_cast<int>(i), left + 2, lines[i], attr);
  // The box stays until a key; the guard restores the screen only after this returns.
  st.console.wait_key();
}

std::string trimmed(std::string_view s) { return std::string(::pelora::text::alltrim(s)); }

}  // namespace

// Moves the current area to `recno` and shows that row's settlement data. Nothing is shown when
// the area is not in use or the record lies past the end.
void A_INFO(core::Station& st, std::uint32_t recno) {
  db::WorkArea& a = st.areas.current();
  if (!a.used()) return;
  a.go_to(recno);
  if (a.eof()) return;
  const std::vector<std::string> lines = {
      "AGT-CODE ............: " + std::string(a.get(core::kx::AGT_CODE)),
      "RECHNUNGS-NR. .......: " + trimmed(::pelora::text::transform(a.get(core::kx::RECH_NR), "9999999")),
      "AGT-ABRECHNUNGS-NR.  : " + trimmed(::pelora::text::transform(a.get(core::kx::ABR_A_NR), "999999")),
      "AGT-ABRECHNUNGSDATUM : " + ::pelora::text::to_dtoc(a.get(core::kx::ABR_A_DAT)),
      "ZAHLUNGSART .........: " + std::string(a.get(core::kx::ZAHL_ART)),
      "ZAHLUNGSDATUM .......: " + ::pelora::text::to_dtoc(a.get(core::kx::DATUM)),
  };
  show_box(st, 8, 20, lines);
  core::KB(st);
}

void K_INFO(core::Station& st, double bch_nr) {
  // Every return path goes through back(), so the caller's selected area is restored even when a
  // table fails to open.
  const int caller = st.areas.selected();
  // The payment type of the caller's row; the invoice browse has none.
  std::string row_type;
  // Read before PL_ and RECH are opened, while the caller's area is still current.
  if (db::WorkArea& c = st.areas.current(); c.used() && c.field_index("ZAHL_ART") >= 0 && !c.eof())
    row_type = std::string(c.text("ZAHL_ART"));

  auto back = [&] { st.areas.select(caller); };
  // The passenger line is found by the booking number under order 1; its first name and name are
  // joined and uppercased.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList});
  if (!pl) return back();
  pl->set_order(1);
  const bool line_found = pl->seek(expr::Value(bch_nr), db::SeekMode::Exact);
  std::string name, veranst;
  if (line_found) {
    name = ::pelora::text::upper(trimmed(pl->get(core::pl::VORNAME)) + " " + trimmed(pl->get(core::pl::NAME)));
    veranst = std::string(pl->get(core::pl::VERANST));
  }
  db::WorkArea* rech = core::open_table(st, {.table = "RECH", .area = core::area::kInvoices});
  if (!rech) return back();
  // The invoice is sought by the same number in RECH's order as opened.
  const bool invoice_found = rech->seek(expr::Value(bch_nr), db::SeekMode::Exact);
  // Both the passenger line and the invoice are needed; otherwise a warning replaces the box.
  if (!line_found || !invoice_found) {
    core::WARN(st, st.say(book_text::kNoInfo));
    return back();
  }
  const std::vector<std::string> lines = {
      "RECHNUNGS-NR. : " + trimmed(::pelora::text::transform(bch_nr, "9999999")),
      "VORNAME-NAME .: " + name,
      "TOTALBETRAG ..: " + ::pelora::text::transform(rech->get(core::rech::BETRAG), kAmount),
      "ANZAHLUNG ....: " + ::pelora::text::transform(rech->get(core::rech::ANZAHLNG_G), kAmount),
      "RESTBETRAG ...: " + ::pelora::text::transform(rech->get(core::rech::RESTBETRAG), kAmount),
      "ZAHLUNGSART ..: " + row_type + " " + std::string(rech->get(core::rech::ZAHL_ART_1)),
      "ZAHLUNGSDATUM : " + ::pelora::text::to_dtoc(rech->get(core::rech::RECH_DAT)),
      "VERANSTALTER .: " + std::string(veranst),
  };
  show_box(st, 7, 14, lines);
  back();
}

}  // namespace pelora::cashbooks

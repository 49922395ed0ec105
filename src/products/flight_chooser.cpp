// The flight chooser FLG_LST with its key handler DB_EDX: one grid over the
// dated flights or the agency allotments the caller selected, filtered and
// positioned, and the rule that decides whether a full flight may be taken.

#include <string>

#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "products/flight_lookups.h"
#include "products/products.h"

namespace pelora::products {

namespace key = console::key;

namespace {

// The headings by language and table; a language without a line of its own
// has no heading.
constexpr std::string_view kHeadingDE[] = {
    "ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) KL. BEMERKUNG",
    "ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) AGT BEMERKUNG"};
constexpr std::string_view kHeadingNL[] = {
    "VLUCHTDATUM  VLUCHTNR  VAN NAAR  VIA  VERT. AANK.  ALLOTMENT KL. OPMERKING",
    "VLUCHTDATUM  VLUCHTNR  VAN NAAR  VIA  VERT. AANK.  ALLOTMENT AGT OPMERKING"};

bool is_allotments(std::string_view table) { return text::upper(text::alltrim(table)) == "FLGKONTA"; }

}  // namespace

ChooserColumn chooser_column(std::string_view table, std::string_view lang) {
  const bool allotments = is_allotments(table);
  ChooserColumn c;
  // Numbers in their field widths, so the columns stand under the heading.
  c.expression = std::string(
                     "DTOC(G_DAT)+\" \"+FLG_TAG+\"  \"+FLG_CODE+\" \"+FLG_NR+\"  \"+VON+\"  \"+NACH+"
                     "\"  \"+VIA+\"  \"+STR(ABFLUG,5,2)+\" \"+STR(ANKUNFT,5,2)+\"  \"+STR(KONT_G,4)+"
                     "\" \"+STR(KONT_R,4)+\" \"+") +
                 (allotments ? "AGT_CODE" : "KLASSE") + "+\" \"+BEMERKUNG+\"  \"";
  const std::string_view l = text::alltrim(lang);
  if (l == "NL") {
    c.heading = kHeadingNL[allotments ? 1 : 0];
  } else if (l != "TR") {
    c.heading = kHeadingDE[allotments ? 1 : 0];
  }
  c.picture = "@!";
  return c;
}

bool full_flight_chosen(std::string_view p_version, bool p_b4) {
  return core::BusinessVariant(p_version).is_agency() || p_b4;
}

namespace {

// Enter of the chooser grid (DB_EDX): a flight with seats left is chosen;
// a full one only by the full-flight rule, after the tone either way.
int chooser_enter(core::Station& st, db::WorkArea& a, bool& chosen) {
  if (a.eof()) return ui::Browse::kContinue;
  if (a.num("KONT_R") > 0) {
    chosen = true;
    return ui::Browse::kAbort;
  }
  core::TON(st, core::Tone::Attention);
  if (!full_flight_chosen(st.g.P_VERSION, st.g.P_B4)) return ui::Browse::kContinue;
  chosen = true;
  return ui::Browse::kAbort;
}

}  // namespace

void show_flight_grid(core::Station& st, db::WorkArea& a, const ChooserColumn& column, core::Colour colour_role,
                      const core::BrowseKeys& keys) {
  core::ScreenGuard guard(st, kGridBoxTop, kGridBoxLeft, kGridBoxBottom, kGridBoxRight);
  core::FARBE(st, colour_role);
  st.console.box(kGridBoxTop, kGridBoxLeft, kGridBoxBottom, kGridBoxRight, console::Line::single,
                 st.console.colours().standard(), true);
  const core::BrowseCol cols[] = {{column.heading, column.expression, column.picture}};
  core::BrowseSpec spec{kGridBoxTop + 1, kGridBoxLeft + 1, kGridBoxBottom - 1, kGridBoxRight - 1, cols};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  core::run_browse(st, a, spec, keys);
}

bool FLG_LST(core::Station& st) {
  db::WorkArea& a = st.areas.current();
  bool chosen = false;
  core::BrowseKeys keys;
  keys.on(key::kEnter, [&](ui::Browse&, int) { return chooser_enter(st, a, chosen); });
  show_flight_grid(st, a, chooser_column(a.alias(), st.g.P_LANG), core::Colour::ChoiceList, keys);
  return chosen;
}

}  // namespace pelora::products

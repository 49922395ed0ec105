/*
 * Shows the working year's passenger list in a scrolling grid, optionally narrowed by a filter
 * form, and hands the grid's keys to the line editors. PL_T opens the four tables, reads the form
 * into FilterVars, turns it into a filter expression with filter_text and runs the grid with the
 * key handler from browse_keys. The filter expression names the form's variables rather than
 * copying their values, so the FilterScope that registers them must stay open for as long as the
 * grid runs. sort_menu returns the 0-based order chosen from its eight entries.
 */
#include "passengerlist/browse.h"
#include "core/business_variant.h"
#include "passengerlist/editor_keys.h"

#include <array>
#include <span>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/menu.h"

namespace pelora::passengerlist {
namespace {

namespace key = console::key;

constexpr std::string_view kListEmpty = "Liste leer ! Bitte eine Taste druecken !";
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kWait = "Bitte warten !";
constexpr std::string_view kKeyHelp =
    "[F5/Schift+Alt+F5]:Flg.Aend. [F6]:Pas-Zahl [F7]:Info [F8]:Such [F9]:TIX-Druck";

// Treats all-blank text as unfilled, so the blank-padded defaults of FilterVars add no filter
// term.
bool blank(std::string_view s) { return text::alltrim(s).empty(); }

// ---- Filter form ------------------------------------------------------------------

constexpr int kFormTop = 5, kFormBottom = 12, kTemplateCol = 1;
// Input positions are found by searching these rows for their labels, so each label may occur only
// once in its own row. A date field is 8 wide: its "to" half starts 9 columns on, past the dash.
constexpr std::array<std::string_view, 6> kTemplate = {
    "VER-CODE:123 BEZ-V:- AGT-CODE:    BEZ-K:-  DI:x BCH-ART:P TIX-CODE:*** PTA:+",
    "OPTION:         REQUEST:HR OPEN(H):+ OPEN(R):+  BCH-DATUM:        -         ",
    "H-FLG-DATUM .:          FLG-CODE:     FLG-NR:      VON:     NACH:           ",
    "R-FLG-DATUM .:          FLG-CODE:     FLG-NR:      VON:     NACH:           ",
    "H-FLG-DAT.(von-bis):        -         R-FLG-DAT.(von-bis):        -         ",
    "KND-NR:             BCH-BEM:                STORNO(+/-):                    ",
};

// Screen column right behind `label` on template row `row` (0-5).
int after(int row, std::string_view label) {
  // Example: after(0, "VER-CODE:") finds the label at index 0, so it returns 1 + 0 + 9 = 10.
  const std::string_view line = kTemplate[static_cast<std::size_t>(row)];
  return kTemplateCol + static_cast<int>(line.find(label) + label.size());
}

bool one_of(std::string_view v, std::initializer_list<std::string_view> allowed) {
  // A blank field is always accepted, so the user may leave any field empty; otherwise the trimmed
  // text must match one entry exactly.
  const std::string_view t = text::alltrim(v);
  if (t.empty()) return true;
  for (std::string_view a : allowed)
    if (t == a) return true;
  return false;
}

// Shows the filter form and reads it. False after Esc. The form is as wide
// as the screen and covers the main frame's sides: the caller gives them
// back once the form is no longer shown.
bool filter_form(core::Station& st, FilterVars& f, const core::VarList& vars) {
  core::FARBE(st, core::Colour::SearchBox);
  st.console.box(kFormTop, 0, kFormBottom, 79, console::Line::single, st.console.colours().standard(), true);
  st.console.write(kFormTop, 2, "Filter:");
  for (int r = 0; r < 6; ++r) st.console.write(kFormTop + 1 + r, kTemplateCol, kTemplate[static_cast<std::size_t>(r)]);

  // Screen rows 6 to 11, one for each template row inside the box drawn from row 5 to row 12.
  const int r1 = kFormTop + 1, r2 = r1 + 1, r3 = r1 + 2, r4 = r1 + 3, r5 = r1 + 4, r6 = r1 + 5;
  std::vector<core::FormItem> items = {{r1, after(0, "VER-CODE:"), "F_VER_CODE", "@!"},
                                       {r1, after(0, "BEZ-V:"), "F_BEZ_VER", "!"}};
  // Agencies are not kept apart in the travel-agency variant.
  if (!core::business_variant(st).is_agency()) items.push_back({r1, after(0, "AGT-CODE:"), "F_AGT_CODE", "@!"});
  const std::vector<core::FormItem> rest = {
      {r1, after(0, "BEZ-K:"), "F_BEZ_KND", "!"},
      {r1, after(0, "DI:"), "F_DI_VER", "!"},
      {r1, after(0, "BCH-ART:"), "F_BCH_ART", "!"},
      {r1, after(0, "TIX-CODE:"), "F_TIX_CODE", "@!"},
      {r1, after(0, "PTA:"), "F_PTA", "!"},
      {r2, after(1, "OPTION:"), "F_OPTION", "@D"},
      {r2, after(1, "REQUEST:"), "F_REQUEST", "!!"},
      {r2, after(1, "OPEN(H):"), "F_OPEN_H", "!"},
      {r2, after(1, "OPEN(R):"), "F_OPEN_R", "!"},
      {r2, after(1, "BCH-DATUM:"), "F_B_DAT_V", "@D"},
      {r2, after(1, "BCH-DATUM:") + 9, "F_B_DAT_B", "@D"},
      {r3, after(2, "H-FLG-DATUM .:"), "F_H_ABFLGDAT", "@D"},
      {r3, after(2, "FLG-CODE:"), "F_H_FLG_CODE", "@!"},
      {r3, after(2, "FLG-NR:"), "F_H_FLG_NR", "9999"},
      {r3, after(2, "VON:"), "F_H_VON", "@!"},
      {r3, after(2, "NACH:"), "F_H_NACH", "@!"},
      {r4, after(3, "R-FLG-DATUM .:"), "F_R_ABFLGDAT", "@D"},
      {r4, after(3, "FLG-CODE:"), "F_R_FLG_CODE", "@!"},
      {r4, after(3, "FLG-NR:"), "F_R_FLG_NR", "9999"},
      {r4, after(3, "VON:"), "F_R_VON", "@!"},
      {r4, after(3, "NACH:"), "F_R_NACH", "@!"},
      {r5, after(4, "H-FLG-DAT.(von-bis):"), "F_H_DAT_V", "@D"},
      {r5, after(4, "H-FLG-DAT.(von-bis):") + 9, "F_H_DAT_B", "@D"},
      {r5, after(4, "R-FLG-DAT.(von-bis):"), "F_R_DAT_V", "@D"},
      {r5, after(4, "R-FLG-DAT.(von-bis):") + 9, "F_R_DAT_B", "@D"},
      {r6, after(5, "KND-NR:"), "F_KND_NR", "@#"},
      {r6, after(5, "BCH-BEM:"), "F_BCH_BEM", "@!"},
      {r6, after(5, "STORNO(+/-):"), "F_BEMERKUNG", "!"},
  };
  // The vector's order is the form's field order, so the agency code, when present, comes between
  // BEZ-V and BEZ-K.
  items.insert(items.end(), rest.begin(), rest.end());

  ui::Form form(st.console);
  core::FormFields fields = core::add_fields(form, vars, items);
  // The checks read the FilterVars strings through pointers when a field is left, so they see the
  // value just typed into the same struct the form edits through vars.
  const std::pair<const char*, const std::string*> signs[] = {
      {"F_BEZ_VER", &f.F_BEZ_VER}, {"F_BEZ_KND", &f.F_BEZ_KND}, {"F_PTA", &f.F_PTA},
      {"F_OPEN_H", &f.F_OPEN_H},   {"F_OPEN_R", &f.F_OPEN_R},   {"F_BEMERKUNG", &f.F_BEMERKUNG}};
  for (const auto& [name, var] : signs) fields[name].valid([var] { return one_of(*var, {"+", "-"}); });
  fields["F_DI_VER"].valid([&f] { return one_of(f.F_DI_VER, {"J", "N"}); });
  return !form.read().escaped;
}

// ---- The browse --------------------------------------------------------------------

core::BrowseKeys browse_keys(core::Station& st, KeyState& state, std::span<const core::BrowseCol> columns) {
  core::BrowseKeys keys;
  // Every key goes through the dispatch table, Esc included; the grid
  // itself sounds the tone at its ends and never hands an idle call on.
  keys.esc_leaves = false;
  const Editors editors = real_editors();
  keys.other = [&st, &state, columns, editors](ui::Browse& grid, int col) {
    // The grid numbers its columns from 1 while the span is 0-based.
    const core::BrowseCol& c = columns[static_cast<std::size_t>(col - 1)];
    state.AKTFELD = std::string(c.expression);
    state.AKTPICT = std::string(c.picture);
    state.column = core::editor_of<Column>(grid, col);
    // The editor's result drives the grid: 0 ends it, 2 redraws the current rows, and anything
    // else goes on unchanged. The closure holds st and state by reference, so both must outlive
    // the grid, as they do in PL_T.
    switch (DB_PL_T(st, state, st.console.last_key(), &grid, editors)) {
      case 0: return ui::Browse::kAbort;
      case 2: return ui::Browse::kRefresh;
      default: return ui::Browse::kContinue;
    }
  };
  return keys;
}

}  // namespace

// Registers each member under the name that filter_text writes into the expression; the customer
// number is numeric, 8 wide with no decimals.
void FilterVars::describe(core::VarList& v) {
  v("F_VER_CODE", F_VER_CODE)("F_BEZ_VER", F_BEZ_VER)("F_AGT_CODE", F_AGT_CODE)("F_BEZ_KND", F_BEZ_KND);
  v("F_DI_VER", F_DI_VER)("F_BCH_ART", F_BCH_ART)("F_TIX_CODE", F_TIX_CODE)("F_PTA", F_PTA);
  v("F_OPTION", F_OPTION)("F_REQUEST", F_REQUEST)("F_OPEN_H", F_OPEN_H)("F_OPEN_R", F_OPEN_R);
  v("F_B_DAT_V", F_B_DAT_V)("F_B_DAT_B", F_B_DAT_B);
  v("F_H_ABFLGDAT", F_H_ABFLGDAT)("F_H_FLG_CODE", F_H_FLG_CODE)("F_H_FLG_NR", F_H_FLG_NR);
  v("F_H_VON", F_H_VON)("F_H_NACH", F_H_NACH);
  v("F_R_ABFLGDAT", F_R_ABFLGDAT)("F_R_FLG_CODE", F_R_FLG_CODE)("F_R_FLG_NR", F_R_FLG_NR);
  v("F_R_VON", F_R_VON)("F_R_NACH", F_R_NACH);
  v("F_H_DAT_V", F_H_DAT_V)("F_H_DAT_B", F_H_DAT_B)("F_R_DAT_V", F_R_DAT_V)("F_R_DAT_B", F_R_DAT_B);
  v("F_KND_NR", F_KND_NR, 8, 0)("F_BCH_BEM", F_BCH_BEM)("F_BEMERKUNG", F_BEMERKUNG);
}

text::Date any_option_date() { return *text::Date::from_ymd(2011, 11, 11); }

std::string filter_text(const FilterVars& f) {
  std::vector<std::string> terms;
  // Equality names the variable; "=" ignores trailing blanks and otherwise
  // compares the whole value.
  auto text_term = [&](std::string_view value, std::string_view term) {
    if (!blank(value)) terms.emplace_back(term);
  };
  auto date_term = [&](text::Date value, std::string_view term) {
    if (!value.empty()) terms.emplace_back(term);
  };
  text_term(f.F_VER_CODE, "VER_CODE=F_VER_CODE");
  text_term(f.F_BEZ_VER, "BEZ_VER=F_BEZ_VER");
  text_term(f.F_AGT_CODE, "AGT_CODE=F_AGT_CODE");
  text_term(f.F_BEZ_KND, "BEZ_KND=F_BEZ_KND");
  text_term(f.F_DI_VER, "DI_VER=F_DI_VER");
  text_term(f.F_BCH_ART, "BCH_ART=F_BCH_ART");
  // Unlike the other terms, this one holds when the typed code occurs inside the line's TIX_CODE,
  // not only when the two are equal.
  text_term(f.F_TIX_CODE, "F_TIX_CODE$TIX_CODE");
  text_term(f.F_PTA, "PTA=F_PTA");
  // The special date 11.11.11 selects every line that has any option date; any other date selects
  // that date only.
  if (!f.F_OPTION.empty())
    terms.emplace_back(f.F_OPTION == any_option_date() ? "! empty(OPTION)" : "OPTION=F_OPTION");
  // The request answers are three fixed words; anything else adds nothing.
  const std::string_view request = text::alltrim(f.F_REQUEST);
  // Each answer looks for its own marker word in the booking remark.
  if (request == "H") terms.emplace_back("'REQ-H'$BCH_BEM");
  if (request == "R") terms.emplace_back("'REQ-R'$BCH_BEM");
  if (request == "HR") terms.emplace_back("'REQ-HR'$BCH_BEM");
  // Either sign asks for the open leg.
  text_term(f.F_OPEN_H, "H_BEM='OPEN'");
  text_term(f.F_OPEN_R, "R_BEM='OPEN'");
  date_term(f.F_B_DAT_V, "BCH_DAT>=F_B_DAT_V");
  date_term(f.F_B_DAT_B, "BCH_DAT<=F_B_DAT_B");
  date_term(f.F_H_ABFLGDAT, "H_ABFLGDAT=F_H_ABFLGDAT");
  text_term(f.F_H_FLG_CODE, "H_FLG_CODE=F_H_FLG_CODE");
  text_term(f.F_H_FLG_NR, "H_FLG_NR=F_H_FLG_NR");
  text_term(f.F_H_VON, "H_VON=F_H_VON");
  text_term(f.F_H_NACH, "H_NACH=F_H_NACH");
  date_term(f.F_R_ABFLGDAT, "R_ABFLGDAT=F_R_ABFLGDAT");
  text_term(f.F_R_FLG_CODE, "R_FLG_CODE=F_R_FLG_CODE");
  text_term(f.F_R_FLG_NR, "R_FLG_NR=F_R_FLG_NR");
  text_term(f.F_R_VON, "R_VON=F_R_VON");
  text_term(f.F_R_NACH, "R_NACH=F_R_NACH");
  date_term(f.F_H_DAT_V, "H_ABFLGDAT>=F_H_DAT_V");
  date_term(f.F_H_DAT_B, "H_ABFLGDAT<=F_H_DAT_B");
  date_term(f.F_R_DAT_V, "R_ABFLGDAT>=F_R_DAT_V");
  date_term(f.F_R_DAT_B, "R_ABFLGDAT<=F_R_DAT_B");
  // Zero counts as unfilled, as blank text does for the other fields.
  if (f.F_KND_NR != 0) terms.emplace_back("KND_NR=F_KND_NR");
  text_term(f.F_BCH_BEM, "BCH_BEM=F_BCH_BEM");
  const std::string_view status = text::alltrim(f.F_BEMERKUNG);
  // "+" keeps lines whose status remark is not empty (cancelled or otherwise marked); "-" keeps
  // only lines with an empty remark.
  if (status == "+") terms.emplace_back("! empty(BEMERKUNG)");
  if (status == "-") terms.emplace_back("empty(BEMERKUNG)");
  // A filtered list never shows the lines waiting for the purge.
  terms.emplace_back("BEMERKUNG#'LOESCHEN'");

  // Example: with only VER-CODE filled, the result is "VER_CODE=F_VER_CODE .and.
  // BEMERKUNG#'LOESCHEN'". The result is never empty, because the purge term is always added.
  std::string out;
  for (const std::string& t : terms) {
    if (!out.empty()) out += " .and. ";
    out += t;
  }
  return out;
}

int sort_menu(core::Station& st, int current) {
  int choice = 0;
  {
    // The guard's block ends before the call below, so the screen under the menu is back by then.
    core::ScreenGuard g(st);
    core::FARBE(st, core::Colour::SideMenu);
    st.console.box(8, 62, 19, 77, console::Line::single, st.console.colours().standard(), true);
    st.console.write(9, 63, "  SORTIERUNG  ");
    st.console.write(10, 63, std::string(14, '-'));
    ui::Menu menu(st.console);
    constexpr std::string_view kItems[] = {" Unsortiert   ", " Bch-Nr.      ", " Name/Vorname ", " Tix-Nr.      ",
                                           " Hinflug      ", " Rueckflug    ", " Ver-Bch-Nr.  ", " Option       "};
    int row = 11;
    for (std::string_view i : kItems) menu.item(row++, 63, std::string(i));
    // Menu entries count from 1 and current counts from 0. Example: current 2 (Name/Vorname)
    // highlights entry 3, and choosing Tix-Nr. returns 4 - 1 = 3.
    choice = menu.run(current + 1);
  }
  core::KB(st);
  // Esc chooses the natural order, not the order that was in force.
  return choice == 0 ? 0 : choice - 1;
}

void PL_T(core::Station& st, Layout layout, bool with_filter) {
  // All four tables must open; if any one fails, the screen is restored and whatever did open is
  // closed again.
  if (!core::open_tables(st, {{"RECH", core::area::kInvoices},
                              {"FLGKONT", core::area::kDatedFlights},
                              {"FLGKONTA", core::area::kFlightAllotments},
                              {"PL_", core::area::kPassengerList}})) {
    core::CLSX(st);
    st.areas.close_all();
    return;
  }
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  // Only a table with no records at all counts as empty here; records the filter later hides are
  // handled after the filter is set.
  if (pl.lastrec() == 0) {
    core::WARN(st, kListEmpty);
    st.areas.close_all();
    return;
  }
  st.areas.select(core::area::kPassengerList);
  // The grid starts in natural order; F10 changes the order later.
  pl.set_order(0);

  KeyState state;
  state.layout = layout;
  const std::span<const core::BrowseCol> columns = layout_columns(layout);
  FilterVars f;
  // vars points into f, which lives until PL_T returns, longer than the filter that uses it.
  const core::VarList vars = core::vars_of(f);
  {
    // The filter names the form's variables, so they live as long as it.
    core::FilterScope filter(pl, st.vars, vars);
    if (with_filter) {
      // The filter box stays whole under the wait and the message of an
      // empty result; the frame's sides come back when it goes.
      const core::FrameSides sides(st, kFormTop, kFormBottom);
      if (!filter_form(st, f, vars)) {
        core::CLSX(st);
        st.areas.close_all();
        return;
      }
      // The wait text is flushed before the filter is set, because setting the filter and moving
      // to its first line may take a while.
      st.console.clear(23, 1, 23, 78);
      st.console.write(23, 2, kWait);
      st.console.flush();
      filter.set(filter_text(f));
      pl.go_top();
      // After go_top under the filter, end of file means no line matches, so the user is told and
      // the browse is not shown.
      if (pl.eof()) {
        core::WARN(st, kNoEntry);
        core::CLSX(st);
        st.areas.close_all();
        return;
      }
    } else {
      pl.go_top();
    }
    st.console.clear(23, 1, 23, 78);
    st.console.write(23, 2, kKeyHelp);
    st.console.clear(5, 1, 21, 78);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(5, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
    core::KB(st);
    // The grid fills the inside of the box drawn from row 5 to 21 and column 1 to 78.
    core::BrowseSpec spec{6, 2, 20, 77, columns, {}};
    spec.options.heading_separator = "-";
    spec.options.column_separator = "|";
    core::run_browse(st, pl, spec, browse_keys(st, state, columns));
  }
  // The cursor is hidden only after the filter scope has closed, just before the tables are
  // closed.
  st.console.set_cursor_shape(console::CursorShape::hidden);
  st.areas.close_all();
}

}  // namespace pelora::passengerlist

/*
 * Prints a list of one master table's records in 17 cpi with ruled lines. The table's alias picks
 * one of eight layouts, and the layout decides which fields make the name column and whether a row
 * shows town and country (airports) or postcode, town, street, phone and fax. LBL_PRT selects the
 * table and shows a menu. For the first entry only, it rewinds, asks for the destination and the
 * header question, and passes an OutputRequest to PLR_ADF. KNT_L1_D prints from the current area's
 * current record to its end, repeating the head after each full page.
 */
#include "masterdata/address_list.h"

#include <string>
#include <utility>
#include <vector>

#include "core/dialog.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/toolkit.h"
#include "masterdata/masterdata.h"
#include "platform/text/strings.h"
#include "platform/ui/menu.h"

namespace pelora::masterdata {
namespace {

// Read by address_list_name: KND and ADR join trimmed NAME and VORNAME with a comma. HTL and
// FLGGES have no second field. FLGHAFEN is the only layout with town and country.
constexpr AddressListLayout kLayouts[] = {
    {"VER", "VERANSTALTER", "VER_CODE", "VERANST", " ", false, false},
    {"AGT", "AGENTUR", "AGT_CODE", "AGENTUR", " ", false, false},
    {"AGT_I", "AGENTUR (Inc.)", "AGT_I_CODE", "AGENTUR_I", " ", false, false},
    {"HTL", "HOTEL", "HOTEL", "", "", false, false},
    {"KND", "KUNDE", "NAME", "VORNAME", ",", true, false},
    {"ADR", "NAME", "NAME", "VORNAME", ",", true, false},
    {"FLGGES", "FLUGGESELLSCHAF", "FLGGES", "", "", false, false},
    {"FLGHAFEN", "FLUGHAFEN", "FH_CODE", "", "", false, true},
};

// Where the list's columns start and how wide they print.
constexpr int kNameCol = 1, kNameWidth = 22;
// Each start column leaves room for the preceding column's width plus the ruled gap. For example,
// a name at 1 with width 22 ends before postcode at 27.
constexpr int kPostcodeCol = 27, kPostcodeWidth = 5;
constexpr int kTownCol = 33, kTownWidth = 10;
constexpr int kStreetCol = 44, kStreetWidth = 40;
constexpr int kPhoneCol = 88, kFaxCol = 110, kPhoneWidth = 18;
// Airports.
constexpr int kAirportTownCol = 27, kCountryCol = 88, kCountryWidth = 18;

// The rows of the list: the cells come cut to their width and keep their
// blanks, so the columns end where the paper's ruled lines are.
const core::ColumnTable kAddressColumns(
    {{.col = kNameCol}, {.col = kPostcodeCol}, {.col = kTownCol}, {.col = kStreetCol}, {.col = kPhoneCol}, {.col = kFaxCol}});
const core::ColumnTable kAirportColumns({{.col = kNameCol}, {.col = kAirportTownCol}, {.col = kCountryCol}});

constexpr int kHeadRow = 4;
// After a row is printed, page_full() is checked against this row.
constexpr int kAddressLastRow = 62;  // a row printed past it starts a new page
constexpr int kMargin = 6;

std::string rule_line() {
  // 1 + 22 + 4 + 57 + 4 + 18 + 4 + 18 + 1 gives a 129-character rule.
  return "*" + std::string(22, '-') + "*--*" + std::string(57, '-') + "*--*" +
         std::string(18, '-') + "*--*" + std::string(18, '-') + "*";
}

void head(print::PrintJob& job, const AddressListLayout& l, const std::string& rule) {
  job.at(kHeadRow, 0, rule);
  if (l.town_and_country) {
    kAirportColumns.print(job, kHeadRow + 1, {std::string(l.label), std::string("ORT"), std::string("LAND")});
  } else {
    // ADRESSE heads the postcode column. Town and street get empty heads, so the address reads as
    // one span.
    kAddressColumns.print(job, kHeadRow + 1,
                          {std::string(l.label), std::string("ADRESSE"), {}, {}, std::string("TELEFON"),
                           std::string("TELEFAX")});
  }
  job.at(kHeadRow + 2, 0, rule);
}

// A field cut to `width` characters, in upper case.
std::string cell(db::WorkArea& a, std::string_view field, int width) {
  // Cut before upper-casing, so the cell never exceeds its width.
  return text::upper(a.text(field).substr(0, static_cast<std::size_t>(width)));
}

// The answer of a question, trimmed and in upper case.
std::string answer_text(const expr::Value& v) {
  // A non-text answer yields an empty string, which LBL_PRT rejects as a destination.
  return v.is_text() ? text::upper(text::alltrim(v.text())) : std::string();
}

}  // namespace

std::span<const AddressListLayout> address_list_layouts() { return kLayouts; }

const AddressListLayout* address_list_layout(std::string_view table) {
  // Matching ignores case and surrounding blanks. An unknown alias gives nullptr.
  const std::string t = text::upper(text::alltrim(table));
  for (const AddressListLayout& l : kLayouts)
    if (l.table == t) return &l;
  return nullptr;
}

std::string address_list_name(const AddressListLayout& l, db::WorkArea& a) {
  const auto part = [&](std::string_view field) {
    const std::string_view v = a.text(field);
    // Trimmed layouts give "MEIER,HANS". Untrimmed ones keep the fields' padding, and the result
    // is then cut to 22 characters.
    return std::string(l.trim ? text::alltrim(v) : v);
  };
  std::string name = part(l.first);
  if (!l.second.empty()) name += std::string(l.joiner) + part(l.second);
  return text::upper(name.substr(0, std::min<std::size_t>(name.size(), kNameWidth)));
}

void KNT_L1_D(core::Station& st, print::PrintJob& job) {
  db::WorkArea& a = st.areas.current();
  const AddressListLayout* l = a.used() ? address_list_layout(a.alias()) : nullptr;
  // An unused area or a table without a layout prints nothing.
  if (l == nullptr) return;
  const std::string rule = rule_line();
  // No letterhead, and the margin and the pages hold on every destination.
  core::ReportFrame frame(st, job, core::PageRules::EveryDestination);
  job.set_position(0, 0);
  frame.pitch(17, kMargin);
  head(job, *l, rule);
  // Starts at the current record without rewinding. LBL_PRT moves to the top before requesting the
  // list.
  for (; !a.eof(); a.skip()) {
    const int row = job.row() + 1;
    if (l->town_and_country) {
      kAirportColumns.print(job, row,
                            {address_list_name(*l, a), cell(a, "ORT", kTownWidth), cell(a, "LAND", kCountryWidth)});
    } else {
      kAddressColumns.print(job, row,
                            {address_list_name(*l, a), cell(a, "PLZ", kPostcodeWidth), cell(a, "ORT", kTownWidth),
                             cell(a, "STRASSE", kStreetWidth), cell(a, "TELEFON", kPhoneWidth),
                             cell(a, "TELEFAX", kPhoneWidth)});
    }
    // After the row that reaches row 62, a new page starts and the head is repeated on it.
    if (frame.page_full(kAddressLastRow)) {
      frame.new_page();
      head(job, *l, rule);
    }
  }
  job.at(job.row() + 1, 0, rule);
  frame.end(core::FaxStep::Never);
}

void LBL_PRT(core::Station& st, std::string_view table) {
  const std::string name = text::upper(text::alltrim(table));
  // When the table cannot be selected, no menu is shown.
  if (!st.areas.select(name)) return;
  db::WorkArea& a = st.areas.current();
  const bool airports = name == "FLGHAFEN";

  console::Console& con = st.console;
  const console::Colours colours = con.colours();
  // The menu's screen region and colours are put back before any choice is acted on.
  const console::SavedRegion saved = con.save(16, 60, 21, 77);
  core::FARBE(st, core::Colour::Viewer);
  std::vector<std::pair<std::string, std::string>> items = {{"Liste (Format 1)", ""}};
  if (!airports) {
    items.emplace_back("Liste (Format 2)", "");
    items.emplace_back("Etikette (3X8)", "");
    items.emplace_back("Etikette (3X7)", "");
  }
  ui::MenuOptions options;
  options.message_row = -1;
  ui::Menu menu = ui::vertical_menu(con, ui::MenuBox{16, 60, 21, 77}, items, false, options);
  const int choice = menu.run();
  con.restore(saved);
  con.set_colours(colours);
  // The second list format and the labels are offered but print nothing.
  if (choice != 1) return;

  // The guard restores the selected area when the function returns.
  const core::SelectionGuard keep(st.areas);
  a.go_top();
  const std::string dest =
      answer_text(core::FRAGE(st, "(A)nzeigen / (D)rucken ?", expr::Value("A"), "!"));
  // Only "A" or "D" continue. Any other answer ends without output.
  if (dest != "A" && dest != "D") return;
  // The list prints no letterhead; the question is asked all the same.
  const bool kd = core::ask_yes_no(st, "Kopf drucken (J/N) ?", text::alltrim(st.g.P_KD) == "J");
  // The header answer is passed on, although the list prints no letterhead.
  core::OutputRequest req{.AD = dest, .KD = kd ? "J" : "N", .ADF = std::string(kAddressListReport)};
  core::PLR_ADF(st, req);
}

}  // namespace pelora::masterdata

/*
 * Runs the hotel settlement screen over the passenger list and its printout. ABR_HTL opens the
 * list and runs a line browse whose filter comes from hotel_form through the HotelVars variables
 * and hotel_filter. hotel_keys adds raw edit, passenger counts, a totals box, guarded edits on
 * Enter, search, and printing. F9 goes through print_hotel: it asks for a destination and sort
 * order, sorts the browsed lines into the TMPA file, and calls PLR_ADF with a request naming
 * ABR_HTLD. ABR_HTLD then prints that file with subtotals at page breaks. total_hotel and ABR_HTLD
 * add up the same three prices into HotelTotals.
 */
#include "settlements/hotel.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "passengerlist/passengerlist.h"
#include "settlements/list_common.h"
#include "platform/console/keys.h"
#include "platform/db/table_ops.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "settlements/line_browse.h"
#include "settlements/list_common.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using core::Right;

// Given to the browse as its no_entry text.
constexpr std::string_view kNoEntry = "Kein Eintrag !   Bitte eine Taste druecken !";
// Lists the keys that hotel_keys installs.
constexpr std::string_view kHotelKeys = "[F6]:Pas.-Zahl.  [F7]:Berechnung  [F8]:Suchen  [F9]:Drucken  [Esc]:Ende";

// The form's rows as they stand from column 2 inside the box (rows 5 to 9).
constexpr std::string_view kRow6 = " HTL-CODE:1234567890      HOTEL:123456789012345678901234567890     ";
// Unlike row 6, this row's field columns in kItems are literal numbers and must be kept in line
// with this text by hand.
constexpr std::string_view kRow8 = " DATUM:        -          BEZ.(H):   AGT-CODE(Inc.):     BEZ.(I):  ";
// Both rows are written from column 2, and after() adds this offset to the label's position in the
// string.
constexpr int kTextCol = 2;

// Screen column just after `label`.
constexpr int after(std::string_view row, std::string_view label) {
  return lists::after_label(row, label, kTextCol);
}

// Shows the filter form and reads it; false after Esc.
bool hotel_form(core::Station& st, const core::VarList& vars) {
  core::FARBE(st, core::Colour::SearchBox);
  // The box covers rows 5 to 9 and columns 1 to 69; input rows are 6 and 8.
  st.console.box(5, 1, 9, 69, console::Line::single, st.console.colours().standard(), true);
  st.console.write(5, kTextCol, " Filter:");
  // The trailing blanks would cover the right frame.
  st.console.write(6, kTextCol, text::rtrim(kRow6));
  st.console.write(8, kTextCol, text::rtrim(kRow8));
  // The literals follow kRow8 written at column 2. "DATUM:" ends at index 6, giving column 9. The
  // dash is at index 15 (column 17), so the to-date starts at 18. "BEZ.(H):" ends at index 33,
  // giving column 36.
  static constexpr core::FormItem kItems[] = {
      {6, after(kRow6, "HTL-CODE:"), "X_HTL_CODE", "@!"},
      {6, after(kRow6, "HOTEL:"), "X_HOTEL", "@!"},
      {8, 9, "X_HTL_VON", "@D"},
      {8, 18, "X_HTL_BIS", "@D"},
      {8, 36, "X_BEZ_HTL", "@!"},
      {8, 54, "X_AGT_I_CODE", "@!"},
      {8, 67, "X_BEZ_AGT_I", "@!"},
  };
  ui::Form form(st.console);
  core::add_fields(form, vars, kItems);
  return !form.read().escaped;
}

// Enter on "STORNO-GEB" and "VER-PROV" edits the line as the passenger-list
// browse does, with its editors, conditions and rights: the editors
// recompute the line's prices, which a raw edit of the cell would leave
// stale.
int enter_edit(core::Station& st, db::WorkArea& pl, ui::Browse& g, int col) {
  using passengerlist::Column;
  // The column's editor id, read as a passengerlist::Column.
  const Column column = core::editor_of<Column>(g, col);
  // On an empty result or past the last line, Enter does nothing.
  if (pl.eof()) return ui::Browse::kContinue;
  const core::LineStatus status = core::line_status(pl.get(core::pl::BEMERKUNG));
  auto is = [&](const char* field, std::string_view v) { return text::alltrim(pl.text(field)) == v; };
  if (column == Column::CancellationFee) {
    // The cancellation fee is edited only on a cancelled line and with the Prices right; P_STR
    // does the edit.
    if (status != core::LineStatus::Cancelled || !core::may(st, Right::Prices)) return ui::Browse::kContinue;
    passengerlist::P_STR(st);
    return ui::Browse::kRefresh;
  }
  if (column == Column::OperatorCommission) {
    // The operator commission is edited only on a line not marked for purge, with the PriceChanges
    // right, F_P equal to "F", and the operator side still unpaid.
    if (status == core::LineStatus::MarkedForPurge || !core::may(st, Right::PriceChanges) || !is("F_P", "F") ||
        !is("BEZ_VER", core::kUnpaid))
      return ui::Browse::kContinue;
    passengerlist::P_PRS(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  }
  return ui::Browse::kContinue;
}


// ---- The printout -------------------------------------------------------------------------

// The destination and letterhead questions as the request of ABR_HTLD;
// nullopt when the printout is cancelled.
std::optional<core::OutputRequest> ask_destination(core::Station& st) {
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       expr::Value(std::string("D")), "!");
  // Esc at the question cancels the printout.
  if (st.console.last_key() == key::kEsc) return std::nullopt;
  const std::string letter(text::alltrim(dest.is_text() ? dest.text() : std::string_view()));
  // A letter the language does not map to a destination also cancels.
  const std::optional<print::Destination> d = core::destination_of(st.g.P_LANG, letter);
  if (!d) return std::nullopt;
  std::string head = std::string(text::alltrim(st.g.P_KD));
  // Only the printer asks for a letterhead; other destinations use the trimmed P_KD.
  if (*d == print::Destination::Printer) {
    const expr::Value h = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion), st.g.P_KD, "!");
    if (st.console.last_key() == key::kEsc) return std::nullopt;
    head = std::string(text::alltrim(h.is_text() ? h.text() : std::string_view()));
  }
  // The fax number and e-mail fields go out blank, padded to 18 and 40 characters.
  return core::OutputRequest{.AD = letter,
                             .KD = head,
                             .ADF = "ABR_HTLD",
                             .F_FAX_NR = std::string(18, ' '),
                             .E_EML_E = std::string(40, ' ')};
}

// The six sort orders of the menu.
std::vector<db::SortKey> sort_keys(int choice) {
  // Choices 1 to 5 follow the menu labels; 6 and any other value get the last order.
  switch (choice) {
    case 1: return {{"HTL_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}};
    case 2: return {{"HTL_CODE"}, {"NAME"}, {"BCH_NR"}};
    case 3: return {{"HTL_CODE"}, {"BCH_NR"}};
    case 4: return {{"H_ABFLGDAT"}, {"HTL_CODE"}};
    case 5: return {{"H_ABFLGDAT"}, {"BCH_NR"}};
    default: return {{"H_ABFLGDAT"}, {"NAME"}, {"BCH_NR"}, {"HTL_CODE"}};
  }
}

// F9: destination, sort order, the lines of the browse sorted into
// TMPA_<n>, then the dispatcher runs ABR_HTLD.
void print_hotel(core::Station& st, db::WorkArea& pl) {
  std::optional<core::OutputRequest> req = ask_destination(st);
  if (!req) return;
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::ChoiceList);
    const std::vector<std::pair<std::string, std::string>> items = {
        {" Htl-Code, Bch-Nr, Datum       ", ""}, {" Htl-Code, Name, Bch-Nr        ", ""},
        {" Htl-Code, Bch-Nr              ", ""}, {" Datum, Htl-Code               ", ""},
        {" Datum, Bch-Nr                 ", ""}, {" Datum, Name, Bch-Nr, Htl-Code ", ""}};
    // The box is drawn here and not by the menu, which would draw it over
    // the title when it runs.
    st.console.box(11, 40, 20, 72, console::Line::single, st.console.colours().standard(), true);
    st.console.write(11, 41, "        Sortierordnung         ");
    ui::Menu menu(st.console);
    int row = 12;
    for (const auto& [label, message] : items) menu.item(row++, 41, label, message);
    // The menu opens on item 1; Esc gives a choice of 0 or less, which ends the printout.
    choice = menu.run(1);
  }
  if (choice <= 0) return;
  // Closed first, so the sort can write the TMPA file.
  st.areas.close(core::area::kTmpa);
  const auto path = st.path_of(st.g.P_TMPA);
  // Esc typed during the sort cancels the printout.
  auto esc_typed = [&st] { return st.console.poll_key() == key::kEsc; };
  // Stays -2 when there is no path, so that case also reports through NF below.
  std::int64_t sorted = -2;
  if (path) {
    try {
      sorted = db::sort_to(pl, *path, sort_keys(choice), {}, esc_typed, db::Durability::WorkFile);
    } catch (const db::DbError& e) {
      st.areas.select(core::area::kPassengerList);
      core::NF(st, *path, e);
      return;
    }
  }
  st.areas.select(core::area::kPassengerList);
  // -1 returns without a message; any other negative value reports through NF.
  if (sorted == -1) return;
  if (sorted < 0) {
    core::NF(st);
    return;
  }
  // The request's ADF names ABR_HTLD, which reads the sorted TMPA file.
  core::PLR_ADF(st, *req);
  st.areas.close(core::area::kTmpa);
  st.areas.select(core::area::kPassengerList);
}

// Columns 82, 98 and 110 are the sales, purchase and cost columns of kHotelColumns, so the sums
// stand under them.
void sum_line(print::PrintJob& job, std::string_view label, int label_end, const HotelTotals& t) {
  const int row = job.row() + 1;
  job.at(row, 0, lists::right(label, label_end));
  job.amount(row, 82, t.sales.stored(), "999999.99");
  job.amount(row, 98, t.purchase.stored(), "999999.99");
  job.amount(row, 110, t.costs.stored(), "99999.99");
}

core::BrowseKeys hotel_keys(core::Station& st, db::WorkArea& pl) {
  core::BrowseKeys keys;
  // Every key goes through on_line_key with the station and area.
  auto on = [&](int k, core::KeyAction fn) { on_line_key(keys, st, pl, k, std::move(fn)); };
  on(key::kCtrlF10, [&st](ui::Browse& g, int) {
    // Without the RawCellEdit right the key does nothing.
    if (!core::may(st, Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(core::area::kPassengerList);
    passengerlist::P_AENDX(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  });
  on(key::kF6, [&st, &pl](ui::Browse&, int) {
    // P_PAS_Z moves the area, so the record is restored afterwards.
    const std::uint32_t recno = pl.recno();
    passengerlist::P_PAS_Z(st);
    pl.go_to(recno);
    return ui::Browse::kRefresh;
  });
  on(key::kF7, [&st, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    // The box is shown inside a ScreenGuard, waits for a key, and the browse only continues
    // because nothing changed.
    const HotelTotals t = total_hotel(pl);
    {
      core::ScreenGuard guard(st);
      paint(st, hotel_box(t));
      st.console.wait_key();
      core::KB(st);
    }
    pl.go_to(recno);
    return ui::Browse::kContinue;
  });
  on(key::kEnter, [&st, &pl](ui::Browse& g, int col) { return enter_edit(st, pl, g, col); });
  on(key::kF8, [&st](ui::Browse&, int) {
    // Opens the passenger-list search with argument 1; the browse is refreshed afterwards.
    passengerlist::P_SUCH(st, 1);
    return ui::Browse::kRefresh;
  });
  on(key::kF9, [&st, &pl](ui::Browse&, int) {
    const std::uint32_t recno = pl.recno();
    print_hotel(st, pl);
    pl.go_to(recno);
    return ui::Browse::kRefresh;
  });
  return keys;
}

}  // namespace

// Binds the member names used by the form items and the filter texts.
void HotelVars::describe(core::VarList& v) {
  v("X_HTL_CODE", X_HTL_CODE)("X_HOTEL", X_HOTEL)("X_HTL_VON", X_HTL_VON)("X_HTL_BIS", X_HTL_BIS);
  v("X_BEZ_HTL", X_BEZ_HTL)("X_AGT_I_CODE", X_AGT_I_CODE)("X_BEZ_AGT_I", X_BEZ_AGT_I);
}

std::string hotel_filter(const core::VarList& vars) {
  // Each pair names a variable and the condition it stands for. The hotel name matches when the
  // trimmed X_HOTEL is contained in HOTEL.
  static constexpr core::FilterPart kParts[] = {
      {"X_HTL_CODE", "HTL_CODE = X_HTL_CODE"},
      {"X_HOTEL", "alltrim(X_HOTEL) $ HOTEL"},
      {"X_HTL_VON", "HTL_VON = X_HTL_VON"},
      {"X_HTL_BIS", "HTL_BIS = X_HTL_BIS"},
      {"X_AGT_I_CODE", "AGT_I_CODE = X_AGT_I_CODE"},
      {"X_BEZ_HTL", "BEZ_HTL = X_BEZ_HTL"},
      {"X_BEZ_AGT_I", "BEZ_AGT_I = X_BEZ_AGT_I"},
  };
  std::string f = core::filter_text(kParts, vars);
  if (!f.empty()) f += " .and. ";
  // Always added, so lines marked "LOESCHEN" are left out, only booking kinds P and H are kept,
  // and the result is never empty.
  f += "alltrim(BEMERKUNG) # 'LOESCHEN' .and. (BCH_ART = 'P' .or. BCH_ART = 'H')";
  return f;
}

HotelTotals total_hotel(db::WorkArea& pl) {
  HotelTotals t;
  const std::uint32_t recno = pl.recno();
  // The field references are looked up once, before the loop.
  const db::FieldRef sales = pl.field(core::pl::HTL_PRS), purchase = pl.field(core::pl::HTLEKPRS), costs = pl.field(core::pl::AGT_I_KOST);
  // Sums the three prices over the records for_each visits, then returns to the remembered record.
  pl.for_each([&] {
    t.sales += Money::units(pl.num(sales));
    t.purchase += Money::units(pl.num(purchase));
    t.costs += Money::units(pl.num(costs));
    return true;
  });
  pl.go_to(recno);
  return t;
}

// Puts sales, purchase, the balance under a dash line, and the incoming agency costs at column 50
// of a box covering rows 12 to 20; core::fit_box then adjusts the layout.
BoxLayout hotel_box(const HotelTotals& t) {
  constexpr core::Colour kRole = core::Colour::Viewer;
  constexpr int kValueCol = 50;
  BoxLayout b;
  b.role = kRole;
  b.top = 12;
  b.left = 37;
  b.bottom = 20;
  b.right = 65;
  const Money balance = t.balance();
  b.add(13, 38, " HOTEL (VK):");
  b.amount(13, kValueCol, t.sales.stored(), kBoxAmountPicture);
  b.add(14, 38, " HOTEL (EK):");
  b.amount(14, kValueCol, t.purchase.stored(), kBoxAmountPicture);
  b.add(15, kValueCol, std::string(12, '-'));
  b.add(16, 38, "      SALDO:");
  b.amount(16, kValueCol, balance.stored(), kBoxAmountPicture);
  b.add(18, 38, "   AGT(Inc):");
  b.amount(18, kValueCol, t.costs.stored(), kBoxAmountPicture);
  core::fit_box(b);
  return b;
}

namespace {
// The printed columns of a hotel line: number, sex, name, booking kind and
// number, incoming agency, hotel, board/room, sales price and its paid
// mark, purchase price, agency costs and their paid mark.
const core::ColumnTable kHotelColumns({{.col = 0, .picture = "999"},
                                       {.col = 5},
                                       {.col = 9},
                                       {.col = 30},
                                       {.col = 31, .picture = "9999999"},
                                       {.col = 39},
                                       {.col = 54},
                                       {.col = 75},
                                       {.col = 82, .picture = "999999.99", .money = true},
                                       {.col = 94},
                                       {.col = 98, .picture = "999999.99", .money = true},
                                       {.col = 110, .picture = "99999.99", .money = true},
                                       {.col = 120}});
}  // namespace

void ABR_HTLD(core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
  core::ScratchArea copy(st, core::area::kTmpa);
  // Opens TMPA_<slot>, the file print_hotel sorted into; when it cannot be opened, nothing is
  // printed.
  db::WorkArea* a = core::open_table(st, {"TMPA_", copy.slot(), db::OpenMode::Shared, false});
  if (!a) return;
  core::ReportFrame f(st, job, req);
  // When the mail step fails, the printout stops here.
  if (!f.mail("Hotel-Abrechnung")) return;
  const bool letterhead = f.open();
  f.pitch(10, 6);
  f.title(job.row() + 6, "H O T E L - A B R E C H N U N G", 31);
  job.at(job.row(), 55, st.today());
  // Without a letterhead, the trimmed P_RB text stands under the title.
  if (!letterhead) job.at(job.row() + 2, 0, text::alltrim(st.g.P_RB));
  // Pitch 17 fits the wide detail lines.
  f.pitch(17, 6);
  constexpr std::string_view kHead1 =
      "NR.  N A M E                  BCH-NR   AGENTUR (Inc.) L E I S T U N G            HTL-PRS(VK) (H) "
      "HTL-PRS(EK)  AGT-KOST (I)";
  // Used on continuation pages; differs from kHead1 only in the agency heading.
  constexpr std::string_view kHead2 =
      "NR.  N A M E                  BCH-NR   A G E N T U R  L E I S T U N G            HTL-PRS(VK) (H) "
      "HTL-PRS(EK)  AGT-KOST (I)";
  constexpr std::string_view kHeadLine =
      "---  --- -------------------- -------- -------------- -------------------------- ----------- --- "
      "------------ -------- ---";
  job.at(job.row() + 3, 0, kHead1);
  job.at(job.row() + 1, 0, kHeadLine);
  const std::string dashes(122, '-');
  HotelTotals t;
  int n = 0;
  for (a->go_top(); !a->eof(); a->skip()) {
    // At a page break the subtotal ends the page, is repeated on the next one, and the
    // continuation heading follows.
    if (f.page_full(57)) {
      job.at(job.row() + 1, 0, dashes);
      sum_line(job, "ZWISCHENSUMME:", 80, t);
      f.next_page();
      job.at(job.row() + 3, 0, "");
      sum_line(job, "ZWISCHENSUMME:", 80, t);
      job.at(job.row() + 2, 0, kHead2);
      job.at(job.row() + 1, 0, kHeadLine);
    }
    std::string name = std::string(text::alltrim(a->get(core::pl::NAME))) + ", " +
                       std::string(text::alltrim(a->get(core::pl::VORNAME)));
    // The name, agency and hotel texts are cut or padded to fixed widths (20, 14, 20) so that the
    // following columns stay aligned.
    name.resize(20, ' ');
    std::string agency = std::string(text::rtrim(a->get(core::pl::AGT_I_CODE))) + " " +
                         std::string(text::alltrim(a->get(core::pl::AGENTUR_I)));
    agency.resize(14, ' ');
    std::string hotel(text::alltrim(a->get(core::pl::HOTEL)));
    hotel.resize(20, ' ');
    // The running number counts lines across pages; the board and room kind print as
    // "VERPF/ZIM_ART".
    kHotelColumns.print(
        job, job.row() + 1,
        {static_cast<double>(++n), std::string(text::alltrim(a->get(core::pl::SEX))), name,
         std::string(a->get(core::pl::BCH_ART).substr(0, 1)), a->get(core::pl::BCH_NR), agency, hotel,
         std::string(text::alltrim(a->get(core::pl::VERPF))) + "/" +
             std::string(text::alltrim(a->get(core::pl::ZIM_ART))),
         a->get(core::pl::HTL_PRS), std::string(a->get(core::pl::BEZ_HTL).substr(0, 1)), a->get(core::pl::HTLEKPRS),
         a->get(core::pl::AGT_I_KOST), std::string(a->get(core::pl::BEZ_AGT_I).substr(0, 1))});
    // The same three sums as total_hotel, built from the printed lines.
    t.sales += Money::units(a->get(core::pl::HTL_PRS));
    t.purchase += Money::units(a->get(core::pl::HTLEKPRS));
    t.costs += Money::units(a->get(core::pl::AGT_I_KOST));
  }
  job.at(job.row() + 1, 0, dashes);
  sum_line(job, "SUMME:", 80, t);
  f.end(core::FaxStep::WithFaxMode);
}

void ABR_HTL(core::Station& st) {
  core::CLSX(st);
  // CLSX runs first; when the passenger list cannot be opened in its area, the screen ends.
  if (!core::open_tables(st, {{"PL_", core::area::kPassengerList}})) return;
  HotelVars x;
  const core::VarList vars = core::vars_of(x);
  LineBrowse b;
  b.read_form = [&] { return hotel_form(st, vars); };
  b.filter = [&] { return hotel_filter(vars); };
  b.no_entry = kNoEntry;
  b.key_help = kHotelKeys;
  // Uses the passenger-list column set from PL_T2, whose editor ids enter_edit reads.
  b.columns = passengerlist::PL_T2();
  browse_lines(st, vars, b, [&st](db::WorkArea& pl) { return hotel_keys(st, pl); });
}

}  // namespace pelora::settlements

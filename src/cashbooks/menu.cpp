// The accounting menu BH ("BCHHALT." of the main menu): which book to open
// and the screen that shows it.

#include <string>
#include <utility>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/cost_report.h"
#include "cashbooks/export.h"
#include "cashbooks/settings.h"
#include "cashbooks/transfers.h"
#include "cashbooks/texts.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;
using core::Right;

constexpr ui::MenuBox kMenuBox{5, 45, 21, 63, console::Line::single};
constexpr int kLabelWidth = 17;
// The input boxes of entries 1-3 stand right of the menu.
constexpr int kAskLeft = 64, kAskRight = 78;

// The book the menu chose and, for the account books, the party the
// printouts address.
struct Party {
  std::string code, name, contact, first_name, street, zip, town, fax;
};
struct BookChoice {
  int entry = 0;
  std::string KASSE = std::string(8, ' ');
  std::string X_JAHR;
  int area = kBookArea;
  Party party;
};

struct Entry {
  std::string_view label;
  bool sub_menu;  // ends with the sub-menu triangle
};
constexpr Entry kEntries[] = {
    {"Kassen (1-5)", true},      {"Monatskassen", true},       {"Diverse Kassen", true},
    {"Buchungskasse", false},    {"AGT.-Kassen", true},        {"VER.-Kassen", true},
    {"Barkasse", false},         {"Scheck/Ueberw.", false},    {"Bank", false},
    {"Faellige Posten", false},  {"Kassenbericht AGT", false}, {"Kassenbericht VER", false},
    {"Konten", false},           {"Daten-Export", false},
};

std::string label_of(const Entry& e) {
  if (!e.sub_menu) return ::pelora::text::padr(e.label, kLabelWidth);
  return ::pelora::text::padr(e.label, kLabelWidth - 1) + '\x10';
}

// The row of entry n in the box (the dashed line stands between 4 and 5).
int row_of(int entry) { return kMenuBox.top + entry + (entry >= 5 ? 1 : 0); }

// Whether the user may run entry n; a refusal of the variant says so.
bool allowed(core::Station& st, int entry) {
  const bool variant_a = core::business_variant(st).is_agency();
  switch (entry) {
    case 1: return core::may(st, Right::CashBoxes);
    case 2: return core::may(st, Right::MonthBooks);
    case 4: return core::may(st, Right::BookingCashBook);
    case 3: case 13: case 14: return true;
    default: break;
  }
  if (!core::may(st, Right::AccountingBooks)) return false;
  if (variant_a && (entry == 5 || entry == 11)) {
    core::WARN(st, st.say(book_text::kOnlyBrokerOperator));
    return false;
  }
  return true;
}

// A small box right of the menu holding a form; returns how it was left.
template <class Fill>
ui::ReadResult ask(core::Station& st, int top, int bottom, Fill&& fill) {
  core::ScreenGuard guard(st, top, kAskLeft, bottom, kAskRight);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, kAskLeft, bottom, kAskRight, console::Line::single, attr, true);
  ui::Form form(st.console);
  fill(form);
  return form.read();
}

void ask_box(core::Station& st, BookChoice& c) {
  double n = 0;
  const int row = row_of(1);
  const std::string_view q = st.say(book_text::kBoxQuestion);
  const ui::ReadResult r = ask(st, row - 1, row + 1, [&](ui::Form& f) {
    f.say(row, kAskLeft + 1, q);
    f.get(row, kAskLeft + 1 + static_cast<int>(q.size()), n, "9");
  });
  if (r.escaped || n < 1 || n > 5) return;
  c.KASSE = box_prefix(static_cast<int>(n));
}

void ask_month(core::Station& st, BookChoice& c) {
  double month = st.today().month();
  double year = std::atoi(st.g.P_JAHR.c_str());
  const int row = row_of(2);
  static constexpr core::FormItem kItems[] = {{0, 8, "MONTH", "99"}, {1, 8, "YEAR", "9999"}};
  const ui::ReadResult r = ask(st, row - 1, row + 2, [&](ui::Form& f) {
    f.say(row, kAskLeft + 1, st.say(book_text::kMonthQuestion));
    f.say(row + 1, kAskLeft + 1, st.say(book_text::kYearQuestion));
    core::add_fields(f, core::VarList()("MONTH", month)("YEAR", year), kItems, {row, kAskLeft});
  });
  if (r.escaped || month < 1 || month > 12) return;
  c.KASSE = month_prefix(static_cast<int>(month));
  c.X_JAHR = std::to_string(static_cast<int>(year));
}

void ask_free_book(core::Station& st, BookChoice& c) {
  std::string name(8, ' ');
  const int row = row_of(3);
  const ui::ReadResult r = ask(st, row - 1, row + 1, [&](ui::Form& f) {
    f.say(row, kAskLeft + 1, st.say(book_text::kFreeBookQuestion));
    f.get(row, kAskLeft + 8, name, "@!S6");
  });
  const std::string typed(::pelora::text::rtrim(name));
  if (r.escaped || typed.empty()) return;
  // The name becomes a file name: only a plain one that names no other
  // table of the installation.
  if (!free_book_name_ok(typed)) {
    core::WARN(st, st.say(book_text::kNotABookName));
    return;
  }
  c.KASSE = typed;
  c.X_JAHR.clear();
}

// Entries 5 and 6: the party from its picker.
void pick_party(core::Station& st, BookChoice& c, bool agency) {
  const masterdata::Pick p = agency ? masterdata::TB_AGT(st) : masterdata::TB_VER(st);
  if (p != masterdata::Pick::Chosen) return;
  db::WorkArea& a = st.areas.area(agency ? masterdata::kAgencyArea : masterdata::kOperatorArea);
  Party& party = c.party;
  party.code = std::string(a.text(agency ? "AGT_CODE" : "VER_CODE"));
  party.name = std::string(a.text(agency ? "AGENTUR" : "VERANST"));
  party.contact = std::string(a.text("NAME"));
  party.first_name = std::string(a.text("VORNAME"));
  party.street = std::string(a.text("STRASSE"));
  party.zip = std::string(a.text("PLZ"));
  party.town = std::string(a.text("ORT"));
  party.fax = std::string(a.text("TELEFAX"));
  c.KASSE = agency ? agency_prefix(party.code) : operator_prefix(party.code);
}

// What the chosen entry asks before a book is opened.
void choose(core::Station& st, BookChoice& c) {
  const std::string year = st.g.P_JAHR;
  switch (c.entry) {
    case 1: ask_box(st, c); break;
    case 2: ask_month(st, c); break;
    case 3: ask_free_book(st, c); break;
    case 4:
      // The rebuild of the booking book belongs to the reorganisation.
      if (core::ask_yes_no(st, st.say(book_text::kRefreshQuestion))) BCH_K_REORG(st);
      c.KASSE = std::string(kBookingPrefix);
      break;
    case 5: pick_party(st, c, true); break;
    case 6: pick_party(st, c, false); break;
    case 7: c.KASSE = std::string(kCashPrefix), c.area = kCashArea; break;
    case 8: c.KASSE = std::string(kChequePrefix), c.area = kChequeArea; break;
    case 9: c.KASSE = std::string(kBankPrefix), c.area = kBankArea; break;
    case 10: c.KASSE = std::string(kDuePrefix), c.area = kDueArea; break;
    case 11: AV_K_B(st, 'A'); break;
    case 12: AV_K_B(st, 'V'); break;
    case 13: BH_CX(st); break;
    case 14: KAS_BERX(st); break;
    default: break;
  }
}

}  // namespace

void BH(core::Station& st) {
  // A transfer that a station of an earlier version left half done when it
  // was killed is settled before anyone reads the books (transfers now go
  // through the posting journal, which every open of a book finishes).
  settle_old_transfer_journals(st);
  BookChoice c;
  c.X_JAHR = st.g.P_JAHR;

  const bool all = st.g.P_B8;
  std::vector<int> shown;
  std::vector<std::pair<std::string, std::string>> items;
  for (int n = 1; n <= 14; ++n) {
    if (n > 4 && !all) break;
    if (n == 5) items.emplace_back(std::string(kLabelWidth, '-'), "");
    items.emplace_back(label_of(kEntries[n - 1]), "");
    shown.push_back(n);
  }
  int preset = 1;
  if (all) preset = starts_on_agency_books(st) ? 5 : 7;
  int chosen = 0;
  {
    core::ScreenGuard guard(st, kMenuBox.top, kMenuBox.left, kMenuBox.bottom, kMenuBox.right);
    ui::Menu menu = ui::vertical_menu(st.console, kMenuBox, items, true);
    chosen = menu.run(preset);
  }
  if (chosen > 0) {
    c.entry = shown[static_cast<std::size_t>(chosen - 1)];
    if (allowed(st, c.entry)) {
      choose(st, c);
      const bool book_entry = c.entry <= 10;
      if (book_entry && !::pelora::text::is_blank(c.KASSE) &&
          KASSE_OP(st, c.KASSE, c.X_JAHR, c.area) && !K_NAME(c.KASSE, c.X_JAHR).empty() &&
          st.console.last_key() != key::kEsc) {
        // The simple books (entries 1-4) and the account books (5-10).
        const OpenBook book{c.entry, c.KASSE, c.X_JAHR, c.area, c.party.code,
                            {c.party.name, c.party.contact, c.party.first_name, c.party.street, c.party.zip,
                             c.party.town}};
        if (c.entry <= 4) BH_K(st, book);
        else BH_X(st, book);
      }
    }
  }
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
}

}  // namespace pelora::cashbooks

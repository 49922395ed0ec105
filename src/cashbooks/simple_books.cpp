// The simple books: the cash boxes, the month books, the freely named books
// and the booking book (BH_K with its key handler DB_BH), the account
// picker of their entry form (BH_C) and the printout dialog of F9.

#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "cashbooks/texts.h"
#include "cashbooks/transfers.h"
#include "core/batch.h"
#include "core/screens.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/permissions.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/work_area_source.h"

namespace pelora::cashbooks {

namespace {

namespace key = console::key;
using ui::Browse;

// Picture for receipts and payments, used by the browse columns and by the entry form: seven whole
// digits and two decimals.
constexpr std::string_view kAmountPicture = "9999999.99";
// F7 leaves out of its totals every row whose posting text contains this text.
constexpr std::string_view kClosingText = "KASSENABSCHLUSS";

// Month books (X_MENU 2) get this key line, since only they offer F10. Every other book gets
// kOtherKeys with Esc in its place.
constexpr core::Text3 kMonthKeys{
    "[F6]:Eing. [F7]/[Alt+F7]:Berech. [F8]:Konton  [F9]:Druck. [F10]:Abschluss"};
constexpr core::Text3 kOtherKeys{"[F6]:Eing. [F7]/[Alt+F7]:Berech. [F8]:Konten  [F9]:Druck. [Esc]:Ende"};
constexpr core::Text3 kDeleted{"Geloescht !  Bitte eine Taste druecken !"};
constexpr core::Text3 kDatesOnly{"Fuer diese Berechnung muessen nur die Datumseingaben gemacht werden !"};
constexpr core::Text3 kDestination{"(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                   "(O)p sherm / (A)fdrukken / (F)axen / (E)mail / (P)DF ?"};
constexpr core::Text3 kCarryQuestion{"Uebertrag beruecksichtigen (J/N) ?"};

// Both parts of the F6 form paint all seven labels on rows 13 to 19. Each input sits on its
// label's row at kInputCol.
constexpr core::FormLabel kEntryLabels[] = {
    {13, 10, " DATUM ........:"}, {14, 10, " KONTO ........:"}, {15, 10, " BUCHUNGSTEXT .:"},
    {16, 10, " EINNAHME .....:"}, {17, 10, " AUSGABE ......:"}, {18, 10, " BEZAHLUNG(+/-):"},
    {19, 10, " MWST          :"},
};
constexpr int kInputCol = 27;

// Called through the BookScreen columns callback with the work area to show. The posting-text
// column is 48 wide under own-agency accounting and 35 otherwise.
std::vector<ui::BrowseColumn> simple_columns(core::Station& st, db::WorkArea& a) {
  const bool wide = st.settings.get(kOwnAgencyAccounting);
  std::vector<ui::BrowseColumn> c;
  c.push_back(ui::area_column(a, "DATUM", "DATUM"));
  c.back().width = 8;
  c.push_back(ui::area_column(a, "KONTO", "CODE", "@S5"));
  c.push_back(ui::area_column(a, "BUCHUNGSTEXT", "ART", wide ? "@S48" : "@S35"));
  c.push_back(ui::area_column(a, "EINNAHMEN", "EINNAHME", std::string(kAmountPicture)));
  c.push_back(ui::area_column(a, "AUSGABEN", "AUSGABE", std::string(kAmountPicture)));
  c.push_back(ui::area_column(a, "MWST", "MWST_S", "99.99%"));
  // The payment flag column, whose values the entry form limits through flag_ok.
  c.push_back(ui::area_column(a, "?", "BEZ"));
  return c;
}

// Accepts exactly "+", "-" or a single blank, so the BEZ field can never be left holding anything
// longer.
bool flag_ok(const std::string& bez) { return bez == "+" || bez == "-" || bez == " "; }

// Binds F8 for the life of an entry form.
class HotKeyWhile {
 public:
  // Binds the key for as long as this object lives. The destructor unbinds it, and copying is
  // deleted so the unbind happens exactly once.
  HotKeyWhile(console::Console& c, int k, console::Console::HotKeyHandler h) : c_(c), k_(k) {
    c_.bind_hot_key(k_, std::move(h));
  }
  ~HotKeyWhile() { c_.unbind_hot_key(k_); }
  HotKeyWhile(const HotKeyWhile&) = delete;
  HotKeyWhile& operator=(const HotKeyWhile&) = delete;

 private:
  console::Console& c_;
  int k_;
};

class SimpleBook {
 public:
  SimpleBook(core::Station& st, const OpenBook& b) : s_(st, b) {
    s_.name_col = 58;
    s_.grid_bottom = 21;
    // Also sets the key line, which must match the F10 behaviour that set_keys gives month books.
    s_.key_line = std::string(st.say(b.X_MENU == 2 ? kMonthKeys : kOtherKeys));
    // The lambda captures st by reference, so the station must outlive this screen.
    s_.columns = [&st](db::WorkArea& a) { return simple_columns(st, a); };
    set_keys();
  }
  void run() { s_.run(); }

 private:
  core::Station& st() { return s_.st; }

  // The key handler DB_BH.
  void set_keys() {
    core::Station& st = s_.st;
    core::BrowseKeys& keys = s_.keys;
    keys.on(key::kCtrlF10, [this](Browse& grid, int) {
      s_.raw_edit(grid);
      return Browse::kRefresh;
    });
    // Del and Ctrl+Backspace share one action, which shows kDeleted after the row is removed.
    const core::KeyAction remove = [this, &st](Browse&, int) { return s_.delete_row(false, st.say(kDeleted)); };
    keys.on(key::kDel, remove).on(key::kCtrlBackSpace, remove);
    keys.on(key::kF7, [this](Browse&, int) {
      totals();
      return Browse::kContinue;
    });
    // Without X_B this only warns and computes nothing; the grid is refreshed either way.
    keys.on(key::kAltF7, [this, &st](Browse&, int) {
      if (s_.X_B) s_.BH_SUM_X();
      else core::WARN(st, st.say(kDatesOnly));
      return Browse::kRefresh;
    });
    keys.on(key::kF6, [this](Browse&, int) {
      new_row();
      return Browse::kRefresh;
    });
    keys.on(key::kCtrlEnter, [this, &st](Browse& grid, int column) {
      // Needs both the supervisor right and a passed supervisor_once. Otherwise the key is ignored
      // and nothing is redrawn.
      if (!core::may(st, core::Right::SupervisorRights) || !s_.supervisor_once()) return Browse::kContinue;
      s_.edit_cell(grid, column);
      return Browse::kRefresh;
    });
    keys.on(key::kF10, [this](Browse&, int) {
      // close_month's result decides the grid's next step. Other books ignore F10.
      if (s_.book.X_MENU == 2) return close_month(s_);
      return Browse::kContinue;
    });
    keys.on(key::kF9, [this](Browse&, int) {
      print();
      return Browse::kRefresh;
    });
  }

  // F7: receipts and payments of the rows the filter shows, without the
  // closing rows of the month close.
  void totals() {
    core::Station& st = s_.st;
    db::WorkArea& a = s_.area();
    Money in, out;
    // for_each moves the record pointer, so the position is saved here. It is restored only when
    // the grid was not past the end.
    const std::uint32_t recno = a.recno();
    const bool at_end = a.eof();
    const db::FieldRef art = a.field(core::kx::ART), ein = a.field(core::kx::EINNAHME),
                       aus = a.field(core::kx::AUSGABE);
    a.for_each([&] {
      // Deleted rows and closing rows are skipped; every other row the filter shows adds its
      // receipt and payment.
      if (!a.deleted() && a.text(art).find(kClosingText) == std::string_view::npos) {
        in += Money::units(a.num(ein));
        out += Money::units(a.num(aus));
      }
      // Returning true keeps the walk going to the last row.
      return true;
    });
    if (!at_end) a.go_to(recno);
    core::BoxLayout b{.top = 12, .left = 22, .bottom = 18, .right = 49};
    constexpr std::string_view kPic = "9,999,999.99";
    auto line = [&](int row, std::string label, Money value) {
      // Each amount starts right after its label. A 13-character label puts the value at column
      // 36.
      const int col = 23 + static_cast<int>(label.size());
      b.add(row, 23, std::move(label));
      b.amount(row, col, value.stored(), kPic);
    };
    line(13, " EINNAHMEN : ", in);
    line(14, "  AUSGABEN : ", out);
    b.add(15, 23, std::string(26, '_'));
    // For example, receipts of 500.00 and payments of 120.50 give a balance of 379.50.
    line(16, "    SALDO  : ", in - out);
    // A sum too large for the picture widens the box rather than showing stars.
    core::fit_box(b);
    // The guard restores the screen under the box once the key has been read and totals returns.
    core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
    core::paint_box(st.console, b, st.console.colours().standard());
    st.console.wait_key();
  }

  // F6: a new row, asked in two parts (date and account, then the rest).
  void new_row() {
    core::Station& st = s_.st;
    SimpleRow r;
    r.DATUM = st.today();
    std::string X_CODE(6, ' '), X_ART(60, ' ');
    // kind 1 asks only for a receipt and kind 2 only for a payment. Any other value asks for
    // neither amount.
    const int kind = ZV(st, s_.book.X_MENU);
    core::ScreenGuard guard(st, 12, 9, 20, 70);
    core::FARBE(st, core::Colour::ListBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(12, 9, 20, 70, console::Line::single, attr, true);
    // F8 stays bound across both form parts. BH_C writes the chosen account straight into X_CODE
    // and X_ART.
    HotKeyWhile f8(st.console, key::kF8, [&] { BH_C(X_CODE, X_ART); });
    {
      ui::Form first(st.console);
      core::say_labels(first, kEntryLabels);
      first.get(13, kInputCol, r.DATUM);
      first.get(14, kInputCol, X_CODE, "@!");
      // Esc in the first part abandons the row before anything is written.
      if (first.read().escaped) return;
    }
    CA_KONT(st, X_CODE, X_ART);
    // The code is trimmed and padded back to 6 characters, and the text to 60, whatever CA_KONT or
    // F8 left in them. The code is then shown again on row 14.
    X_CODE = text::padr(text::rtrim(X_CODE), 6);
    X_ART = text::padr(X_ART, 60);
    st.console.write(14, kInputCol, X_CODE, attr);
    {
      ui::Form rest(st.console);
      core::say_labels(rest, kEntryLabels);
      rest.get(15, kInputCol, X_ART, "@!S41");
      // A receipt or payment of zero is refused, so the form cannot be left with it.
      if (kind == 1) rest.get(16, kInputCol, r.EINNAHME, kAmountPicture).valid([&] { return r.EINNAHME != 0; });
      if (kind == 2) rest.get(17, kInputCol, r.AUSGABE, kAmountPicture).valid([&] { return r.AUSGABE != 0; });
      rest.get(18, kInputCol, r.BEZ).valid([&] { return flag_ok(r.BEZ); });
      rest.get(19, kInputCol, r.MWST_S, "99.99%");
      rest.read();  // Esc here keeps what was typed: the row is written all the same
    }
    r.CODE = X_CODE;
    r.ART = text::upper(X_ART);
    // A row with no date or a blank account code is never written.
    if (r.DATUM.empty() || text::is_blank(r.CODE)) return;
    s_.X_FILTER.clear();
    s_.set_filter();
    // On refusal the message names the table's holder and says the row was not saved.
    if (!append_simple_row(st, s_.area(), r))
      core::NF(st, core::held_elsewhere(s_.area()), st.say(book_text::kRowNotSaved));
  }

  // F8 in the entry form: the chart of accounts to choose from.
  void BH_C(std::string& X_CODE, std::string& X_ART) {
    core::Station& st = s_.st;
    // The guard restores the selected area when BH_C returns.
    core::SelectionGuard selection(st.areas);
    db::WorkArea& codes = st.areas.area(kAccountsArea);
    // If the chart is not open or is empty, it only calls NF and leaves the code and text as they
    // were.
    if (!codes.used() || codes.lastrec() == 0) {
      core::NF(st);
      return;
    }
    st.areas.select(kAccountsArea);
    codes.go_top();
    core::ScreenGuard guard(st, 12, 11, 19, 53);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(12, 11, 19, 53, console::Line::single, attr, true);
    static constexpr core::BrowseCol kCols[] = {{"", "upper(CODE+' '+ART)", ""}};
    core::BrowseKeys keys;
    keys.on(key::kCtrlF10, [this](Browse& g, int) {
      s_.raw_edit(g);
      return Browse::kRefresh;
    });
    // Enter always closes the picker. Past the end nothing is copied; otherwise the code and text
    // are padded to the same widths new_row uses.
    keys.on(key::kEnter, [&](Browse&, int) {
      if (codes.eof()) return Browse::kAbort;
      X_CODE = text::padr(text::rtrim(codes.get(core::bh_codes::CODE)), 6);
      X_ART = text::padr(codes.get(core::bh_codes::ART), 60);
      return Browse::kAbort;
    });
    ui::BrowseOptions opt;
    opt.headings = false;
    opt.column_separator = "";
    core::run_browse(st, codes, {13, 12, 18, 52, kCols, opt}, keys);
  }

  // F9: destination, letterhead and carry-forward asked, then BH_D through
  // the dispatcher.
  void print() {
    core::Station& st = s_.st;
    core::Globals& g = st.g;
    db::WorkArea& a = s_.area();
    const std::uint32_t recno = a.recno();
    const bool at_end = a.eof();
    // The printer's letter in the station's language is the offered default.
    const std::string printer(core::destination_letter(g.P_LANG, print::Destination::Printer));
    const expr::Value dest = core::FRAGE(st, st.say(kDestination), expr::Value(printer), "!");
    // Esc at the question prints nothing; so does a letter that names no destination.
    if (st.console.last_key() == key::kEsc) return;
    const std::string letter(text::alltrim(dest.is_text() ? dest.text() : std::string_view()));
    const auto d = core::destination_of(g.P_LANG, letter);
    if (!d) return;
    core::OutputRequest req{.AD = letter, .KD = g.P_KD, .F_FAX_NR = std::string(18, ' '), .E_EML_E = std::string(40, ' ')};
    // The letterhead is asked only for the printer; other destinations keep g.P_KD.
    if (*d == print::Destination::Printer) {
      const expr::Value head = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion), g.P_KD, "!");
      req.KD = std::string(text::alltrim(head.is_text() ? head.text() : std::string_view()));
    }
    bool carry = false;
    if (s_.X_B) {
      const expr::Value ub = core::FRAGE(st, st.say(kCarryQuestion), expr::Value("N"), "!");
      // Any answer but "J" means no carry-forward. The question is not asked at all without X_B.
      carry = ub.is_text() && text::alltrim(ub.text()) == "J";
    }
    run_book_report(s_, req, carry);
    st.areas.select(s_.book.area);
    // A grid that was past the end goes to the last row and skips once so it is past the end
    // again.
    if (at_end) {
      a.go_bottom();
      a.skip();
    } else {
      a.go_to(recno);
    }
  }

  BookScreen s_;
};

}  // namespace

// Writes the row under a lock on the whole book inside a batch, and returns true only when the
// batch reports Saved. A refused append throws inside the write step.
bool append_simple_row(core::Station& st, db::WorkArea& book, const SimpleRow& r) {
  core::Batch b(st);
  b.lock_file(book).write([&] {
    if (!book.append_blank()) throw db::DbError("append refused under this station's file lock: " + book.alias());
    book.set(core::kx::DATUM, r.DATUM);
    book.set(core::kx::CODE, r.CODE);
    book.set(core::kx::ART, r.ART);
    book.set(core::kx::EINNAHME, r.EINNAHME);
    book.set(core::kx::AUSGABE, r.AUSGABE);
    book.set(core::kx::BEZ, r.BEZ);
    book.set(core::kx::MWST_S, r.MWST_S);
    book.commit();
  });
  return b.run(db::WaitPolicy::retries(50, 100)) == core::BatchResult::Saved;
}

// Runs a SimpleBook for the given book until its screen closes.
void BH_K(core::Station& st, const OpenBook& book) { SimpleBook(st, book).run(); }

}  // namespace pelora::cashbooks

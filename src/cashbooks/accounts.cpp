// The chart of accounts BH_CODES: its screen (browse with entry, in-place
// edit, deletion, printout and reindex), the account chooser of the entry
// forms and the printout of the chart.

#include <string>

#include "cashbooks/accounts.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/texts.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/report_frame.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/print/print_job.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;

constexpr int kBoxTop = 6, kBoxLeft = 3, kBoxBottom = 21, kBoxRight = 75;
constexpr int kEntryRow = 18;
constexpr int kKeyRow = 23;

const db::WaitPolicy kChartLockWait = db::WaitPolicy::retries(50, 100);

constexpr core::BrowseCol kChartCols[] = {
    {"KONTO", "CODE", "@!"},
    {"BUCHUNGSTEXT", "ART", "@!"},
};

constexpr core::BrowseCol kChooserCols[] = {{"", "CODE+' '+ART+space(15)", "@!"}};

// Upper-cases ART of every account. REQUIRES: the file lock.
void upper_case_accounts(core::Station& st, db::WorkArea& a) {
  const db::FieldRef art = a.field(core::bh_codes::ART);
  for (a.go_top(); !a.eof(); a.skip()) {
    const std::string up = core::SZ(st, ::pelora::text::upper(a.text(art)));
    if (up != a.text(art)) a.set_text(art, up);
  }
  a.commit();
}

// One run of the chart screen. Deleting (a pack) and reindexing replace the
// files under the open table, so the grid is left and built again over the
// table opened anew.
class ChartScreen {
 public:
  explicit ChartScreen(core::Station& st) : st_(st) {}

  void run() {
    core::ScreenGuard guard(st_);
    std::string code_after;  // where the grid stands after a rebuild
    for (;;) {
      db::WorkArea* a = core::open_table(st_, {"BH_CODES"});
      if (!a) return;
      a->go_top();
      if (!code_after.empty()) {
        a->seek(code_after);
        if (a->eof()) a->go_bottom();
      }
      restart_ = false;
      draw_frame();
      core::BrowseKeys keys;
      keys.on(key::kCtrlF10, [this](ui::Browse& g, int) { return raw_edit(g); });
      keys.on(key::kF6, [this, a](ui::Browse&, int) { return new_account(*a); });
      keys.on(key::kEnter, [this, a](ui::Browse& g, int c) { return edit_cell(*a, g, c); });
      keys.on(key::kDel, [this, a](ui::Browse&, int) { return delete_account(*a); });
      keys.on(key::kF9, [this, a](ui::Browse&, int) { return print_chart(*a); });
      keys.on(key::kF10, [this, a](ui::Browse&, int) { return reindex(*a); });
      core::run_browse(st_, *a, {kBoxTop + 1, kBoxLeft + 1, kBoxBottom - 1, kBoxRight - 1, kChartCols}, keys);
      if (!restart_) break;
      code_after = restart_code_;
    }
    st_.areas.close(kAccountsArea);
  }

 private:
  void draw_frame() {
    core::FARBE(st_, core::Colour::ListBox);
    const console::Attr attr = st_.console.colours().standard();
    st_.console.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, console::Line::single, attr, true);
    const std::string_view title = st_.say(book_text::kChartTitle);
    const int width = kBoxRight - kBoxLeft + 1;
    st_.console.write(kBoxTop, kBoxLeft + (width - static_cast<int>(title.size())) / 2, title, attr);
    st_.console.clear(kKeyRow, 1, kKeyRow, 78);
    st_.console.write(kKeyRow, 4, st_.say(book_text::kChartKeys), attr);
  }

  int raw_edit(ui::Browse& grid) {
    if (core::may(st_, core::Right::RawCellEdit)) passengerlist::P_AENDX(st_, passengerlist::current_cell(grid));
    return ui::Browse::kRefresh;
  }

  // F6: an account and its text on one input line; appended only when both
  // are filled.
  int new_account(db::WorkArea& a) {
    std::string code(8, ' '), art(60, ' ');
    {
      core::ScreenGuard guard(st_, kEntryRow, kBoxLeft + 1, kEntryRow, kBoxRight - 1);
      st_.console.clear(kEntryRow, kBoxLeft + 1, kEntryRow, kBoxRight - 1);
      static constexpr core::FormItem kItems[] = {{kEntryRow, kBoxLeft + 1, "CODE", "@!"},
                                                  {kEntryRow, kBoxLeft + 11, "ART", "@!"}};
      ui::Form form(st_.console);
      core::add_fields(form, core::VarList()("CODE", code)("ART", art), kItems);
      form.read();
    }
    core::KB(st_);
    art = core::SZ(st_, art);
    if (::pelora::text::is_blank(code) || ::pelora::text::is_blank(art)) return ui::Browse::kRefresh;
    if (!a.append_blank()) {
      core::NF(st_, core::held_elsewhere(a), "Konto nicht gespeichert !");
      return ui::Browse::kRefresh;
    }
    a.set(core::bh_codes::CODE, code);
    a.set(core::bh_codes::ART, art);
    a.commit();
    a.unlock_record(a.recno());
    db::durable_commit(st_.areas);
    return ui::Browse::kRefresh;
  }

  int edit_cell(db::WorkArea& a, ui::Browse& grid, int column) {
    if (a.eof()) return ui::Browse::kContinue;
    db::RecordLock lock(a);
    if (!lock) {
      core::NF(st_, core::held_elsewhere(a), core::kUndoneChange);
      return ui::Browse::kRefresh;
    }
    const db::FieldRef f = a.field(grid.column(column).expression);
    const std::uint32_t recno = lock.recno();
    ui::FieldBinding b;
    b.type = expr::Type::Text;
    b.width = a.field_desc(f).width;
    b.get = [&a, f, recno] {
      a.go_to(recno);
      return a.get(f);
    };
    b.set = [this, &a, f, recno](const expr::Value& v) {
      a.go_to(recno);
      a.set_text(f, core::SZ(st_, v.text()));
    };
    const ui::ReadResult r = grid.edit_cell(b, "@!");
    lock.release();
    if (r.updated) db::durable_commit(st_.areas);
    return ui::Browse::kRefresh;
  }

  // Del: the account goes at once (after the question), packed out of the
  // table on an exclusive open; with the table in use elsewhere it stays
  // marked until a later deletion or reorganisation packs it.
  int delete_account(db::WorkArea& a) {
    if (a.eof()) return ui::Browse::kContinue;
    if (!core::ask_yes_no(st_, st_.say(book_text::kDeleteQuestion))) return ui::Browse::kRefresh;
    {
      db::RecordLock lock(a);
      if (!lock) {
        core::NF(st_, core::held_elsewhere(a), "Konto nicht geloescht !");
        return ui::Browse::kRefresh;
      }
      lock.go();
      a.delete_record();
    }
    a.skip();
    restart_code_ = a.eof() ? std::string() : std::string(a.get(core::bh_codes::CODE));
    st_.areas.close(kAccountsArea);
    db::OpenResult opened = core::try_open_table(st_, {.table = "BH_CODES", .mode = db::OpenMode::Exclusive});
    bool packed = false;
    if (opened) {
      db::WorkArea& ex = st_.areas.current();
      db::FileLock lock(ex);
      if (lock) {
        ex.pack();
        packed = true;
      } else {
        opened = core::held_elsewhere(ex);
      }
    }
    // The packed file on disk while the table is still open, so the commit
    // point knows which file and folder to flush.
    if (packed) db::durable_commit(st_.areas);
    st_.areas.close(kAccountsArea);
    if (packed) {
      core::WARN(st_, st_.say(book_text::kDeleted));
    } else {
      // The account stays marked until a later deletion or reorganisation.
      core::NF(st_, opened, "Konto nur zum Loeschen markiert !");
    }
    restart_ = true;
    return ui::Browse::kAbort;
  }

  // F9: the chart straight to the printer.
  int print_chart(db::WorkArea& a) {
    const std::uint32_t recno = a.recno();
    core::OutputRequest req{.AD = std::string(core::destination_letter(st_.g.P_LANG, print::Destination::Printer)),
                            .KD = "N",
                            .ADF = "BH_CX_D"};
    core::PLR_ADF(st_, req);
    a.go_to(recno);
    return ui::Browse::kRefresh;
  }

  // F10: the index built anew and every text upper-cased, under the file lock.
  int reindex(db::WorkArea& a) {
    restart_code_ = a.eof() ? std::string() : std::string(a.get(core::bh_codes::CODE));
    db::FileLock lock(a, kChartLockWait);
    if (!lock) {
      core::NF(st_, core::held_elsewhere(a), core::kUndoneIndex);
      return ui::Browse::kRefresh;
    }
    a.clear_indexes();
    a.create_index(st_.areas.new_file_path("BH_CODES", ".NTX"), "CODE");
    upper_case_accounts(st_, a);
    lock.release();
    db::durable_commit(st_.areas);
    restart_ = true;
    return ui::Browse::kAbort;
  }

  core::Station& st_;
  bool restart_ = false;
  std::string restart_code_;
};

}  // namespace

void BH_CX(core::Station& st) { ChartScreen(st).run(); }

namespace {
// The chart's printed columns: code and text.
const core::ColumnTable kChartColumns({{.col = 0}, {.col = 10}});
}  // namespace

void BH_CX_D(core::Station& st, print::PrintJob& job, const core::OutputRequest& req) {
  db::WorkArea& a = st.areas.area(kAccountsArea);
  if (!a.used()) return;
  // The frame only reads the request (the sheet change at a page break).
  core::OutputRequest request = req;
  // No letterhead, and the margin and the pages hold on every destination.
  core::ReportFrame frame(st, job, request, core::PageRules::EveryDestination);
  frame.pitch(10, 6);
  auto heading = [&](int row) {
    kChartColumns.print(job, row, {std::string("KONTO"), std::string("BUCHUNGSTEXT")});
    frame.rule(row + 1, 70);
  };
  frame.title(1, "B U C H H A L T U N G S K O N T E N", 35);
  heading(5);
  const db::FieldRef code = a.field(core::bh_codes::CODE), art = a.field(core::bh_codes::ART);
  const std::uint32_t recno = a.recno();
  for (a.go_top(); !a.eof(); a.skip()) {
    if (frame.page_full(57)) {
      frame.new_page();
      heading(1);
    }
    kChartColumns.print(job, job.row() + 1, {std::string(a.text(code)), std::string(a.text(art))});
  }
  frame.rule(job.row() + 1, 70);
  // The chart is printed at pitch 10 throughout.
  frame.end({.fax = core::FaxStep::Never, .pitch_back = false});
  a.go_to(recno);
}

bool CA_KONT(core::Station& st, std::string& X_CODE, std::string& X_ART) {
  core::SelectionGuard selection(st.areas);
  db::WorkArea& a = st.areas.area(kAccountsArea);
  if (!a.used()) return false;
  st.areas.select(kAccountsArea);
  a.set_order(1);
  if (!::pelora::text::is_blank(X_CODE)) {
    a.seek(X_CODE);
    if (a.eof()) {
      // Above the last account: what was typed stays, the list starts on
      // the last account.
      core::WARN(st, st.say(book_text::kNoSuchAccount));
      a.go_bottom();
    } else {
      X_CODE = std::string(a.get(core::bh_codes::CODE));
      X_ART = std::string(a.get(core::bh_codes::ART));
    }
  }
  core::ScreenGuard guard(st, 11, 10, 20, 54);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(11, 10, 20, 54, console::Line::single, attr, true);
  core::BrowseKeys keys;
  keys.on(key::kCtrlF10, [&st](ui::Browse& g, int) {
    if (core::may(st, core::Right::RawCellEdit)) passengerlist::P_AENDX(st, passengerlist::current_cell(g));
    return ui::Browse::kRefresh;
  });
  keys.on(key::kEnter, [&](ui::Browse&, int) {
    if (a.eof()) return ui::Browse::kAbort;
    X_CODE = std::string(a.get(core::bh_codes::CODE));
    X_ART = std::string(a.get(core::bh_codes::ART)) + std::string(25, ' ');
    return ui::Browse::kAbort;
  });
  ui::BrowseOptions opt;
  opt.headings = false;
  opt.column_separator = "";
  core::run_browse(st, a, {12, 11, 19, 53, kChooserCols, opt}, keys);
  return false;
}

}  // namespace pelora::cashbooks

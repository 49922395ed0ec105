// The printout of a simple book (BH_D): title, optional carry-forward of
// the rows before the from-date, one line per row, page breaks on paper
// with the running totals carried over, and the closing totals.

#include <string>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/report_frame.h"
#include "core/toolkit.h"
#include "platform/print/print_job.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

constexpr std::string_view kReportName = "BH_D";
constexpr std::string_view kAmount = "9999999.99";
constexpr std::string_view kTitle = "E I N N A H M E N  /  A U S G A B E N";
// The rules drawn by the report are as wide as the balance column's end: 105 plus the 10 places of
// kAmount give 115.
constexpr int kInCol = 76, kOutCol = 88, kFlagCol = 101, kBalanceCol = 105;
// A page is full once a line was printed past this row.
constexpr int kLastRow = 55;

struct Totals {
  Money in, out;
};

// The columns of a row: date, account, text, receipts, payments, the flag
// and, with the row balance, the balance of the row.
const core::ColumnTable kColumns({{.col = 0},
                                  {.col = 9},
                                  {.col = 15},
                                  {.col = kInCol, .picture = kAmount, .money = true},
                                  {.col = kOutCol, .picture = kAmount, .money = true},
                                  {.col = kFlagCol},
                                  {.col = kBalanceCol, .picture = kAmount, .money = true}});

class BookPrint {
 public:
  // The carry-forward is printed only when asked for and the screen's X_B is set; the compact
  // header and the row balance come from the settings once per printout.
  BookPrint(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, bool carry)
      : s_(s), st_(s.st), job_(job), frame_(st_, job, req), carry_(carry && s.X_B),
        compact_(st_.settings.get(kCompactHeader)),
        balance_(st_.settings.get(kRowBalance)) {}

  // The row position and whether the screen stood past the end are taken first, so the book's
  // cursor can be put back after the print loop has walked the whole table.
  void run() {
    db::WorkArea& a = s_.area();
    if (!a.used()) return;
    const std::uint32_t recno = a.recno();
    const bool at_end = a.eof();
    Totals carried;
    // The sums of the rows before the from-date are taken before the book's filter is set, and
    // they seed the running totals.
    if (carry_) {
      const RangeSums r = range_sums(a, s_.f.X_DAT_VON, s_.f.X_DAT_BIS);
      carried = {r.before_in, r.before_out};
    }
    s_.set_filter();
    if (job_.destination() == print::Destination::Email) {
      frame_.request().E_EML_SB = "Einnahmen / Ausgaben    ( " + s_.K_NAME + " )";
      core::PLR_EML(st_, job_, frame_.request());
    }
    // The frame reports whether it printed a letterhead; the company line is printed only when it
    // did not.
    const bool letterhead = frame_.open();
    frame_.pitch(10, 6);
    frame_.title(job_.row() + (compact_ ? 2 : 3), std::string(kTitle) + std::string(10, ' ') + "[ " + s_.K_NAME + " ]",
                 37, '_');
    if (st_.settings.get(kCompanyLine) && !letterhead)
      job_.at(job_.row() + (compact_ ? 1 : 2), 0, text::alltrim(st_.g.P_RB));
    if (!s_.f.X_DAT_VON.empty() || !s_.f.X_DAT_BIS.empty())
      job_.at(job_.row() + (compact_ ? 1 : 2), 0,
              "von: " + text::to_dtoc(s_.f.X_DAT_VON) + "  bis: " + text::to_dtoc(s_.f.X_DAT_BIS));
    // The body switches to pitch 17 so the wide row fits.
    frame_.pitch(17, 10);
    heading();
    Totals t = carried;
    if (carry_) {
      const int row = job_.row() + 1;
      kColumns.print(job_, row, {{}, {}, "Uebertrag bis: " + text::to_dtoc(s_.f.X_DAT_VON)});
      amounts(row, carried);
    }
    const db::FieldRef datum = a.field(core::kx::DATUM), code = a.field(core::kx::CODE), art = a.field(core::kx::ART),
                       in = a.field(core::kx::EINNAHME), out = a.field(core::kx::AUSGABE), bez = a.field(core::kx::BEZ);
    for (a.go_top(); !a.eof(); a.skip()) {
      // A row marked for deletion is on its way out: it is not printed
      // or counted, like in every other sum of the book.
      if (a.deleted()) continue;
      const double ein = a.num(in), aus = a.num(out);
      core::Cell balance;
      // With the row balance on, each row shows its own receipts minus payments, e.g. 100.00 in
      // and 30.00 out give 70.00; it is not a running balance.
      if (balance_) balance = (Money::units(ein) - Money::units(aus)).stored();
      kColumns.print(job_, job_.row() + 1,
                     {a.date(datum), std::string(text::rtrim(a.text(code))), std::string(text::rtrim(a.text(art))), ein,
                      aus, std::string(a.text(bez)), balance});
      t.in += Money::units(ein);
      t.out += Money::units(aus);
      // The break comes after the row that went past kLastRow: that page gets the totals so far,
      // and the new page opens with them as carry-over before the heading.
      if (frame_.page_full(kLastRow)) {
        total_line("GESAMT:", t);
        const int head = frame_.next_page();
        frame_.carry_over(head + 2, 74);
        amounts(head + 2, t);
        heading();
      }
    }
    total_line("GESAMT:", t);
    const int saldo_row = job_.row() + 2;
    frame_.label(saldo_row, "SALDO:", 74);
    // Index 3 is the receipts column, so the saldo stands under the receipts, e.g. 500.00 in and
    // 200.00 out print 300.00.
    kColumns.cell(job_, saldo_row, 3, (t.in - t.out).stored());
    if (s_.X_B) s_.set_filter();
    frame_.end();
    // A book that stood past its last row is put back there with go_bottom and skip, since go_to
    // on a record number would leave it on a row.
    if (at_end) {
      a.go_bottom();
      a.skip();
    } else {
      a.go_to(recno);
    }
  }

 private:
  // The rule width is 115 with the balance column and 103 without it.
  int width() const { return balance_ ? 115 : 103; }

  void heading() {
    std::string h = text::padr("DATUM    KONTO BUCHUNGSTEXT", 77) + "EINNAHMEN    AUSGABEN  BEZ";
    if (balance_) h += "       SALDO";
    // The heading goes three rows below the current row, with its rule on the next row.
    const int row = job_.row() + 3;
    job_.at(row, 0, h);
    frame_.rule(row + 1, width());
  }

  void amounts(int row, const Totals& t) {
    core::Cell balance;
    if (balance_) balance = (t.in - t.out).stored();
    kColumns.print(job_, row, {{}, {}, {}, t.in.stored(), t.out.stored(), {}, balance});
  }

  // The rule takes the next row, then the label and amounts go one row below it.
  void total_line(std::string_view label, const Totals& t) {
    frame_.rule(job_.row() + 1, width());
    const int row = job_.row() + 1;
    frame_.label(row, label, 74);
    amounts(row, t);
  }

  BookScreen& s_;
  core::Station& st_;
  print::PrintJob& job_;
  core::ReportFrame frame_;
  const bool carry_, compact_, balance_;
};

}  // namespace

void BH_D(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, bool carry) {
  BookPrint(s, job, req, carry).run();
}

void run_book_report(BookScreen& s, core::OutputRequest& req, bool carry) {
  core::Station& st = s.st;
  // The report knows its screen only for this one run.
  struct Registered {
    core::Station& st;
    ~Registered() { st.reports.remove(kReportName); }
  } registered{st};
  st.reports.add(kReportName, [&s, carry](core::Station&, print::PrintJob& job, core::OutputRequest& r) {
    BH_D(s, job, r, carry);
  });
  // The request names the report, and the output run calls back through the entry registered just
  // above.
  req.ADF = std::string(kReportName);
  core::PLR_ADF(st, req);
}

}  // namespace pelora::cashbooks

// The printout of a simple book (BH_D): title, optional carry-forward of
// the rows before the from-date, one line per row, page breaks on paper
// with the running totals carried over, and the closing totals.

#include <string>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/toolkit.h"
#include "platform/print/print_job.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

constexpr std::string_view kReportName = "BH_D";
constexpr std::string_view kAmount = "9999999.99";
constexpr std::string_view kTitle = "E I N N A H M E N  /  A U S G A B E N";
constexpr int kInCol = 76, kOutCol = 88, kFlagCol = 101, kBalanceCol = 105;
// A page is full once a line was printed past this row.
constexpr int kLastRow = 55;

struct Totals {
  Money in, out;
};

class BookPrint {
 public:
  BookPrint(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, bool carry)
      : s_(s), st_(s.st), job_(job), req_(req), carry_(carry && s.X_B),
        paper_(job.codes_enabled()),
        compact_(st_.settings.get(kCompactHeader)),
        balance_(st_.settings.get(kRowBalance)) {}

  void run() {
    db::WorkArea& a = s_.area();
    if (!a.used()) return;
    const std::uint32_t recno = a.recno();
    const bool at_end = a.eof();
    Totals carried;
    if (carry_) {
      const RangeSums r = range_sums(a, s_.f.X_DAT_VON, s_.f.X_DAT_BIS);
      carried = {r.before_in, r.before_out};
    }
    s_.set_filter();
    const print::Destination dest = job_.destination();
    if (dest == print::Destination::Email) {
      req_.E_EML_SB = "Einnahmen / Ausgaben    ( " + s_.K_NAME + " )";
      core::PLR_EML(st_, job_, req_);
    }
    letterhead_ = req_.letterhead() || dest != print::Destination::Printer;
    if (letterhead_) core::KOPF(st_, job_);
    if (paper_) {
      core::CPI(st_, job_, 10);
      job_.set_margin(6);
    }
    const int title_row = job_.row() + (compact_ ? 2 : 3);
    job_.at(title_row, 0, std::string(kTitle) + std::string(10, ' ') + "[ " + s_.K_NAME + " ]");
    job_.at(title_row + 1, 0, std::string(37, '_'));
    if (st_.settings.get(kCompanyLine) && !letterhead_)
      job_.at(job_.row() + (compact_ ? 1 : 2), 0, text::alltrim(st_.g.P_RB));
    if (!s_.f.X_DAT_VON.empty() || !s_.f.X_DAT_BIS.empty())
      job_.at(job_.row() + (compact_ ? 1 : 2), 0,
              "von: " + text::to_dtoc(s_.f.X_DAT_VON) + "  bis: " + text::to_dtoc(s_.f.X_DAT_BIS));
    if (paper_) {
      core::CPI(st_, job_, 17);
      job_.set_margin(10);
    }
    heading();
    Totals t = carried;
    if (carry_) {
      const int row = job_.row() + 1;
      job_.at(row, 15, "Uebertrag bis: " + text::to_dtoc(s_.f.X_DAT_VON));
      amounts(row, carried);
    }
    const db::FieldRef datum = a.field("DATUM"), code = a.field("CODE"), art = a.field("ART"),
                       in = a.field("EINNAHME"), out = a.field("AUSGABE"), bez = a.field("BEZ");
    int page = 1;
    for (a.go_top(); !a.eof(); a.skip()) {
      // A row marked for deletion is on its way out: it is not printed
      // or counted, like in every other sum of the book.
      if (a.deleted()) continue;
      const int row = job_.row() + 1;
      const double ein = a.num(in), aus = a.num(out);
      job_.at(row, 0, a.date(datum));
      job_.at(row, 9, text::rtrim(a.text(code)));
      job_.at(row, 15, text::rtrim(a.text(art)));
      job_.at(row, kInCol, ein, kAmount);
      job_.at(row, kOutCol, aus, kAmount);
      job_.at(row, kFlagCol, a.text(bez));
      if (balance_) job_.at(row, kBalanceCol, (Money::units(ein) - Money::units(aus)).stored(), kAmount);
      t.in += Money::units(ein);
      t.out += Money::units(aus);
      if (paper_ && job_.row() > kLastRow) {
        total_line("GESAMT:", t);
        job_.eject();
        core::PRTP(st_, req_);
        ++page;
        const int page_row = letterhead_ ? 2 : 10;
        job_.at(page_row, 0, text::padl("Seite:", 99));
        job_.at(page_row, 100, static_cast<double>(page), "99");
        job_.at(page_row + 2, 0, text::padl("UEBERTRAG:", 74));
        amounts(page_row + 2, t);
        heading();
      }
    }
    total_line("GESAMT:", t);
    const int saldo_row = job_.row() + 2;
    job_.at(saldo_row, 0, text::padl("SALDO:", 74));
    job_.at(saldo_row, kInCol, (t.in - t.out).stored(), kAmount);
    if (s_.X_B) s_.set_filter();
    if (paper_) {
      core::CPI(st_, job_, 10);
      job_.set_margin(0);
      job_.eject();
    }
    if (dest == print::Destination::Fax) core::PLR_FAX(st_, job_, req_);
    if (at_end) {
      a.go_bottom();
      a.skip();
    } else {
      a.go_to(recno);
    }
  }

 private:
  int width() const { return balance_ ? 115 : 103; }

  void heading() {
    std::string h = text::padr("DATUM    KONTO BUCHUNGSTEXT", 77) + "EINNAHMEN    AUSGABEN  BEZ";
    if (balance_) h += "       SALDO";
    const int row = job_.row() + 3;
    job_.at(row, 0, h);
    job_.at(row + 1, 0, std::string(static_cast<std::size_t>(width()), '-'));
  }

  void amounts(int row, const Totals& t) {
    job_.at(row, kInCol, t.in.stored(), kAmount);
    job_.at(row, kOutCol, t.out.stored(), kAmount);
    if (balance_) job_.at(row, kBalanceCol, (t.in - t.out).stored(), kAmount);
  }

  void total_line(std::string_view label, const Totals& t) {
    job_.at(job_.row() + 1, 0, std::string(static_cast<std::size_t>(width()), '-'));
    const int row = job_.row() + 1;
    job_.at(row, 0, text::padl(label, 74));
    amounts(row, t);
  }

  BookScreen& s_;
  core::Station& st_;
  print::PrintJob& job_;
  core::OutputRequest& req_;
  const bool carry_, paper_, compact_, balance_;
  bool letterhead_ = false;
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
  req.ADF = std::string(kReportName);
  core::PLR_ADF(st, req);
}

}  // namespace pelora::cashbooks

// The e-ticket: the dialog on a passenger line (F9 of the passenger-list
// browses) and the one-page ticket the output dispatcher prints, for one
// passenger or the whole booking, with its coupons in one of seven shapes
// chosen by which legs are dated or open.

#include <string>
#include <vector>

#include "core/areas.h"
#include "core/core.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/report_frame.h"
#include "documents/carrier_line.h"
#include "documents/documents.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::documents {

namespace {

namespace key = console::key;
// Order 2 of KND is the customer-number index; ticket_addressee sets it before its exact seek.
constexpr int kCustomerNumberOrder = 2;  // KND_NR
// At most four footnote lines are printed under the coupons, however many the footnote record has.
constexpr int kFootnoteRows = 4;
// Written into TIX_BEM of every passenger line whose ticket was printed and whose lock was had.
constexpr std::string_view kPrinted = "GEDRUCKT";
// The fare basis is cut to nine characters, so it ends before the status column at 66.
constexpr std::size_t kFareBasisWidth = 9;

// Returns an owned string, so the result outlives the field view it was trimmed from.
std::string trimmed_copy(std::string_view s) { return std::string(text::alltrim(s)); }

// The line status is read from BEMERKUNG; only lines of status Active get a ticket, here and in
// TIX_PRT.
bool active(db::WorkArea& pl) { return core::line_status(pl.get(core::pl::BEMERKUNG)) == core::LineStatus::Active; }

// ---- Preparation -----------------------------------------------------------------

struct TicketAddressee {
  std::string fax, mail;
};

// Fax number and e-mail address of the line's agency or customer; blank
// when not found. The dispatcher's addressing steps check both before they
// reach a control or header line.
TicketAddressee ticket_addressee(core::Station& st, const TicketRequest& req, std::string_view agt, double knd) {
  // Both fields stay empty when AK is neither 'A' nor 'K', when the table cannot be opened, or
  // when the code is blank or the number zero. The table is closed again in either branch.
  TicketAddressee a;
  auto take = [&](db::WorkArea& t) {
    a.fax = trimmed_copy(t.get(core::flgges::TELEFAX));
    a.mail = trimmed_copy(t.get(core::flgges::EMAIL));
  };
  if (req.AK == 'A') {
    if (db::WorkArea* t = core::open_table(st, {.table = "AGT", .area = core::area::kAgencies})) {
      if (!trimmed_copy(agt).empty() && t->seek(trimmed_copy(agt), db::SeekMode::Exact)) take(*t);
      st.areas.close(core::area::kAgencies);
    }
  } else if (req.AK == 'K') {
    if (db::WorkArea* t = core::open_table(st, {.table = "KND", .area = core::area::kCustomers})) {
      // The exact seek below uses the current order, so the customer-number index must be set
      // first.
      t->set_order(kCustomerNumberOrder);
      if (knd != 0 && t->seek(expr::Value(knd), db::SeekMode::Exact)) take(*t);
      st.areas.close(core::area::kCustomers);
    }
  }
  return a;
}

struct Company {
  std::string name, town, phone;
};

Company company_of(core::Station& st) {
  // Reads only the first record of PLR, which is closed again afterwards; every field stays empty
  // when it cannot be opened or has no record.
  Company c;
  if (st.use(core::area::kCompany, "PLR", db::OpenMode::Shared, "PLR")) {
    db::WorkArea& plr = st.areas.area(core::area::kCompany);
    plr.go_top();
    if (!plr.eof()) {
      c.name = trimmed_copy(plr.get(core::plr::T02));
      c.town = trimmed_copy(plr.get(core::plr::T06));
      // The phone field is kept untrimmed because TX_ETX cuts it at a fixed offset of 5.
      c.phone = std::string(plr.get(core::plr::T07));
    }
    st.areas.close(core::area::kCompany);
  }
  return c;
}

// ---- Passengers ------------------------------------------------------------------

std::string birth_part(db::WorkArea& pl) {
  // An empty birth date adds nothing; otherwise the date in dtoc form is put in brackets after the
  // name.
  const text::Date d = pl.get(core::pl::GEB_DAT);
  return d.empty() ? std::string() : " (GEB.-DAT:" + text::to_dtoc(d) + ")";
}

std::string name_of(db::WorkArea& pl) {
  // The pattern is SEX, a blank, then the name and first name with trailing blanks cut, joined by
  // ", ".
  return std::string(pl.get(core::pl::SEX)) + " " + std::string(text::rtrim(pl.get(core::pl::NAME))) + ", " +
         std::string(text::rtrim(pl.get(core::pl::VORNAME)));
}

// TIX_BEM "GEDRUCKT" under the line's lock; a line locked elsewhere is
// printed but not marked.
void mark_printed(db::WorkArea& pl) {
  // The lock is tried once without waiting; when it is refused the line keeps its TIX_BEM and the
  // ticket is still printed.
  db::RecordLock lock(pl, pl.recno(), db::WaitPolicy::once());
  if (!lock) return;
  lock.go();
  pl.set(core::pl::TIX_BEM, kPrinted);
}

// ---- Coupons ---------------------------------------------------------------------

struct Leg {
  // The airports, fare basis and remark are trimmed for comparison and output; the carrier code,
  // flight number and FG keep their field width.
  std::string von, nach, code, nr, fb, fg, bem;
  text::Date date;
  double dep = 0, arr = 0;
  bool dated() const { return !date.empty(); }
  // An undated leg with a remark (an open leg) still counts as present, so it can choose a shape
  // and get a block.
  bool present() const { return dated() || !bem.empty(); }
};

// The prefix selects the leg's fields, e.g. "H_" reads H_VON, H_NACH, H_ABFLGDAT and so on.
Leg leg_of(db::WorkArea& pl, std::string_view prefix) {
  const std::string p(prefix);
  Leg l;
  l.von = trimmed_copy(pl.text(p + "VON"));
  l.nach = trimmed_copy(pl.text(p + "NACH"));
  l.code = std::string(pl.text(p + "FLG_CODE"));
  l.nr = std::string(pl.text(p + "FLG_NR"));
  l.fb = trimmed_copy(pl.text(p + "TIX_FB"));
  l.fg = std::string(pl.text(p + "FG"));
  l.bem = trimmed_copy(pl.text(p + "BEM"));
  l.date = pl.date(p + "ABFLGDAT");
  l.dep = pl.num(p + "ABFLUG");
  l.arr = pl.num(p + "ANKUNFT");
  return l;
}

struct Coupons {
  core::Station& st;
  print::PrintJob& job;
  const TicketRequest& req;

  // Each job.at() leaves the job on the row it printed, so next(2) leaves one blank row and next()
  // uses the following row.
  int next(int down = 1) const { return job.row() + down; }

  // Airports, carrier, flight and class are always printed. Date, times, fare basis, status and FG
  // are printed only for a dated leg without a remark. An undated leg with a remark prints "OPEN"
  // in the date column.
  void coupon(int row, const std::string& airports, const Leg& l, std::string_view cls, std::string_view stat) {
    job.at(row, 0, airports);
    job.at(row, 13, l.code);
    job.at(row, 21, l.nr);
    job.at(row, 28, cls);
    if (l.dated() && l.bem.empty()) {
      job.at(row, 32, text::to_dtoc(l.date));
      job.at(row, 41, time_text(l.dep));
      job.at(row, 46, "/" + time_text(l.arr));
      job.at(row, 54, text::upper(l.fb.substr(0, kFareBasisWidth)));
      job.at(row, 66, stat);
      job.at(row, 72, l.fg);
    } else if (!l.dated() && !l.bem.empty()) {
      job.at(row, 32, "OPEN");
    }
  }
  void line(int row, const std::string& t) { job.at(row, 0, t); }
  // The city is printed as FH gives it, "[ city ]", or the bracketed code when it is unknown.
  void city(int row, const std::string& code) { line(row, FH(st, code)); }

  // The coupon row of the way back: its departure alone when it is where
  // the way out arrived, else both airports (open jaw), with both cities.
  void joined(const Leg& first, const Leg& second, std::string_view cls, std::string_view stat) {
    // With the way out FRA to IST and the way back IST to FRA, the row shows "IST". With the way
    // back from ADB instead, it shows "IST/ADB", followed by both cities.
    const bool same = second.von == first.nach;
    coupon(next(2), same ? second.von : first.nach + "/" + second.von, second, cls, stat);
    line(next(), same ? FH(st, second.von) : FH(st, first.nach) + "/" + FH(st, second.von));
    line(next(2), second.nach);
    city(next(), second.nach);
  }

  // One way: the way back open (to where the trip started) or void.
  void one_way(const Leg& l, const Leg& other, std::string_view cls, std::string_view stat) {
    // The trip's end row carries "OPEN" when the other leg's remark is kLegOpen, otherwise "VOID".
    // The final row is then the starting airport for an open leg, or "VOID".
    coupon(next(), l.von, l, cls, stat);
    city(next(), l.von);
    const bool open = other.bem == core::kLegOpen;
    line(next(2), l.nach);
    // Written on the row the arrival code was just printed on, in the date column.
    job.at(job.row(), 32, open ? "OPEN" : "VOID");
    city(next(), l.nach);
    if (open) {
      line(next(2), l.von);
      city(next(), l.von);
    } else {
      line(next(2), "VOID");
    }
  }

  // A leg's block with a blank line before its arrival (shape with
  // intermediate legs), or on consecutive lines.
  void block(const Leg& l, std::string_view cls, std::string_view stat, int before, int before_arrival,
             int before_arrival_city) {
    // The three counts are the rows skipped before the coupon, before the arrival code and before
    // the arrival city.
    coupon(next(before), l.von, l, cls, stat);
    city(next(), l.von);
    line(next(before_arrival), l.nach);
    city(next(before_arrival_city), l.nach);
  }

  void print(db::WorkArea& pl) {
    // The intermediate legs are kept in prefix order S_ to Y_, the order their blocks are printed
    // in.
    const Leg h = leg_of(pl, "H_"), r = leg_of(pl, "R_");
    std::vector<std::pair<std::string_view, Leg>> inter;
    for (std::string_view p : {"S_", "T_", "U_", "V_", "W_", "Y_"}) inter.emplace_back(p, leg_of(pl, p));
    bool any_inter = false;
    for (const auto& [p, l] : inter) any_inter = any_inter || l.present();
    const bool both = h.dated() && r.dated();
    const std::string_view cl_h = req.X_CL_H, cl_r = req.X_CL_R, st_h = req.X_ST_H, st_r = req.X_ST_R;

    // Shape of a plain return trip: both ways dated, the outbound not after the return, and no
    // intermediate leg. It prints the outbound coupon, then the joined way back.
    if (both && h.date <= r.date && !any_inter) {  // two-way trip
      coupon(next(), h.von, h, cl_h, st_h);
      city(next(), h.von);
      joined(h, r, cl_r, st_r);
    } else if (any_inter && ((both && h.date <= r.date) || (h.dated() && !r.dated() && !r.bem.empty()))) {
      if (h.present()) block(h, cl_h, st_h, 1, 2, 1);
      for (const auto& [p, l] : inter) {
        if (!l.present()) continue;
        // Only the first intermediate leg gets two rows before each part; the others use the
        // outbound spacing.
        if (p == "S_")
          block(l, cl_h, st_h, 2, 2, 2);
        else
          block(l, cl_h, st_h, 1, 2, 1);
      }
      if (r.present()) block(r, cl_r, st_r, 1, 2, 1);
    } else if (both && !any_inter) {  // reversed two-way trip: the return flies first
      coupon(next(), r.von, r, cl_h, st_r);
      city(next(), r.von);
      joined(r, h, cl_r, st_h);
    } else if (h.dated() && !r.dated() && !any_inter) {
      one_way(h, r, cl_h, st_h);
    } else if (!h.dated() && r.dated() && !any_inter) {
      one_way(r, h, cl_r, st_r);
    } else if (h.dated() != r.dated() && any_inter) {  // one way with intermediate legs
      if (h.dated())
        block(h, cl_h, st_h, 1, 1, 1);
      else
        block(r, cl_r, st_r, 1, 1, 1);
      for (const auto& [p, l] : inter) {
        const bool shown = p == "S_" ? l.dated() && l.bem.empty() : l.dated();
        if (shown) block(l, cl_h, st_h, 1, 1, 1);
      }
    }
  }
};

// ---- The dialog --------------------------------------------------------------------

struct Question {
  // An empty Dutch text makes the form fall back to the German label.
  std::string_view de, nl;
};
// The index of each question must match kQuestionRows in this file and the answer pointers and
// pictures in ask().
constexpr Question kQuestions[] = {
    {"(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? ..:",
     "(O)p sherm / (A)fdrukken / (F)axen / (E)mail / (P)DF ? :"},
    {"E-Ticket fuer (A)gentur / (K)unde ? ...................:",
     "E-Ticket voor (A)genschap / (K)lant ? .................:"},
    {"Fussnote einfuegen (J/N) ? ............................:",
     "Voetnoot invoeren (J/N) ? .............................:"},
    {"Seriendruck (J/N) ? ...................................:", ""},
    {"(E)inzelne / (G)esamte Buchung (E/G) ? ................:",
     "(E)nkeling / (G)ehele boeking (E/G) ? .................:"},
    {"Status H (OK) ? .......................................:", ""},
    {"Status R (OK) ? .......................................:", ""},
    {"Klasse H ? ............................................:",
     "Class H ? .............................................:"},
    {"Klasse R ? ............................................:",
     "Class R ? .............................................:"},
};
// Rows of the nine questions in the box; a line of dashes under the third.
constexpr int kQuestionRows[] = {7, 8, 9, 13, 14, 15, 16, 17, 18};
// Lies between the third question (row 9) and the fourth (row 13).
constexpr int kDashRow = 11;

struct Answers {
  // The defaults are the agency/customer choice 'K', no footnote, no serial print and a single
  // passenger. The statuses are three characters and the classes two, matching the fields'
  // pictures.
  std::string AD, AK = "K", FN = "N", X_SD = "N", X_EG = "E";
  std::string X_ST_H = "OK ", X_ST_R = "OK ", X_CL_H = "  ", X_CL_R = "  ";
};

// The form; false on Esc.
bool ask(core::Station& st, Answers& a) {
  // The language test trims and upper-cases P_LANG, so " nl" also selects the Dutch labels.
  const bool nl = text::upper(text::alltrim(st.g.P_LANG)) == "NL";
  console::Console& con = st.console;
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::Picker);
  con.box(5, 3, 20, 64, console::Line::single, con.colours().standard(), true);
  ui::Form f(con);
  // The pointers follow the order of kQuestions; each answer is read into its field at the row of
  // that question.
  std::string* vars[] = {&a.AD, &a.AK, &a.FN, &a.X_SD, &a.X_EG, &a.X_ST_H, &a.X_ST_R, &a.X_CL_H, &a.X_CL_R};
  constexpr std::string_view kPictures[] = {"!", "!", "!", "!", "!", "!!!", "!!!", "!!", "!!"};
  for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
    const std::string_view label = nl && !kQuestions[i].nl.empty() ? kQuestions[i].nl : kQuestions[i].de;
    const int row = kQuestionRows[i];
    f.say(row, 4, label);
    // The field starts right after its label, so its column depends on the label's length in the
    // chosen language.
    ui::Field& field = f.get(row, 4 + static_cast<int>(label.size()), *vars[i], kPictures[i]);
    // Under "NL" only the Dutch destination letters.
    if (i == 0 && nl) field.valid([&a] { return core::destination_of("NL", text::alltrim(a.AD)).has_value(); });
    // The footnote answer must be exactly "J" or "N"; TIX_PRT asks for the footnote record only on
    // "J".
    if (i == 2) field.valid([&a] { return a.FN == "J" || a.FN == "N"; });
  }
  f.say(kDashRow, 4, std::string(60, '-'));
  const ui::ReadResult read = f.read();
  // Esc is caught both when the read reports it and when it was the last key pressed.
  return !read.escaped && con.last_key() != key::kEsc;
}

// Runs the ticket of the line area::kPassengerList stands on through the dispatcher, as
// `asked` asks.
void print_ticket(core::Station& st, const core::OutputRequest& asked, const TicketRequest& req) {
  // A copy of any report already registered under TX_ETX is kept in `previous`. It is declared
  // before `restore`, so it still exists when the destructor puts it back.
  core::ReportFunction* kept = nullptr;
  core::ReportFunction previous;
  if (const core::ReportFunction* f = st.reports.find(kETicketReport)) {
    previous = *f;
    kept = &previous;
  }
  // The dialog's answers reach the report for this run only.
  struct Restore {
    core::Station& st;
    core::ReportFunction* kept;
    ~Restore() {
      if (kept != nullptr)
        st.reports.add(kETicketReport, *kept);
      else
        st.reports.remove(kETicketReport);
    }
  } restore{st, kept};
  // The lambda holds `req` by reference; that is valid only because Restore removes or replaces
  // the registration before print_ticket returns, on any exit path.
  st.reports.add(kETicketReport, [&req](core::Station& s, print::PrintJob& job, core::OutputRequest& out) {
    TX_ETX(s, job, out, req);
  });
  // The caller's request is copied, so only this copy gets the report name the dispatcher runs.
  core::OutputRequest out = asked;
  out.ADF = std::string(kETicketReport);
  core::PLR_ADF(st, out);
}

}  // namespace

// "FLUGGESELLSCHAFT/CARRIER: " and the airline names of the outbound and
// the return leg, the second only when it differs. An airline not found
// has no name, so a one-way ticket does not end in a lone " / ".
std::string carrier_line(core::Station& st, std::string_view out_code, std::string_view ret_code) {
  // Each code is trimmed and looked up only when non-empty. The same name twice is shown once;
  // when the outbound is unknown the return name stands alone, without " / ". If FLGGES cannot be
  // opened, only the prefix is returned.
  std::string out, ret;
  if (db::WorkArea* t = core::open_table(st, {.table = "FLGGES", .area = core::area::kAirlines})) {
    auto name = [&](std::string_view code) {
      const std::string c = trimmed_copy(code);
      return !c.empty() && t->seek(c, db::SeekMode::Exact) ? trimmed_copy(t->get(core::flgges::FLGGES)) : std::string();
    };
    out = name(out_code);
    ret = name(ret_code);
    st.areas.close(core::area::kAirlines);
  }
  std::string names = out;
  if (!ret.empty() && ret != out) names += (names.empty() ? "" : " / ") + ret;
  return "FLUGGESELLSCHAFT/CARRIER: " + text::upper(names);
}

void TX_ETX(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const TicketRequest& req) {
  // The fax and e-mail fields start as 18 and 40 blanks, so the dispatcher finds them blank when
  // no addressee is found.
  core::TON(st, core::Tone::Saved);
  core::Globals& g = st.g;
  const int caller = st.areas.selected();
  out.F_FAX_NR = std::string(18, ' ');
  out.E_EML_E = std::string(40, ' ');
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  // The starting record is kept so the area can be put back after the whole-booking loop moves it.
  const std::uint32_t recno = pl.recno();
  const double bch_nr = pl.get(core::pl::BCH_NR);

  const TicketAddressee to = ticket_addressee(st, req, pl.get(core::pl::AGT_CODE), pl.get(core::pl::KND_NR));
  if (!to.fax.empty()) out.F_FAX_NR = text::padr(to.fax, 18);
  if (!to.mail.empty()) out.E_EML_E = text::padr(to.mail, 40);
  const std::string carrier = carrier_line(st, pl.get(core::pl::H_FLG_CODE), pl.get(core::pl::R_FLG_CODE));
  const Company company = company_of(st);
  // The look-ups opened other tables; the caller's area is selected again before printing begins.
  st.areas.select(caller);

  // Only the ticket's own head is printed here, not the frame's head.
  core::ReportFrame frame(st, job, out, false);  // the ticket has its own head
  frame.mail("E-TICKET");
  frame.pitch(10, 3);

  job.at(2, 0, " ");
  job.at(3, 0, "ELECTRONIC PASSENGER TICKET  /  ELEKTRONIK YOLCU BILETI");
  job.at(6, 0, carrier);
  job.at(job.row() + 2, 0, "Passenger Name / Yolcu Adi ..... :");
  const bool whole = req.X_EG == 'G';
  // For a single passenger the name goes on the label's row at column 35, with no ticket number in
  // the name row.
  if (!whole) {
    job.at(job.row(), 35, name_of(pl) + birth_part(pl));
    mark_printed(pl);
  } else {
    // Every active passenger of the booking, in booking-number order; a
    // cancelled or marked line gets no ticket.
    pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
    for (pl.seek(expr::Value(bch_nr), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == bch_nr; pl.skip()) {
      if (!active(pl)) continue;
      job.at(job.row() + 1, 0,
             " > " + name_of(pl) + "  TIX-Nr./Bilet No: " + trimmed_copy(pl.get(core::pl::E_TIX_NR)) + birth_part(pl));
      mark_printed(pl);
    }
    // The natural order is set back before returning to the start record, since the rows below
    // read the starting line.
    pl.set_order(static_cast<int>(core::PlOrder::Natural));
  }
  pl.go_to(recno);

  job.at(job.row() + 1, 0, "PNR / Rezervasyon No. .......... :");
  job.at(job.row(), 35, trimmed_copy(pl.get(core::pl::VER_BCH_NR)));
  if (!whole) {
    job.at(job.row() + 1, 0, "Ticket Number / Bilet No. ...... :");
    job.at(job.row(), 35, trimmed_copy(pl.get(core::pl::E_TIX_NR)));
  }
  job.at(job.row() + 1, 0, "Agent / Duzenleyen ............. :");
  // Company name and phone are used when the line's agency code is the station's own P_AGT or the
  // edition is an agency one; otherwise the line's AGENTUR text is used.
  const bool own =
      trimmed_copy(pl.get(core::pl::AGT_CODE)) == trimmed_copy(g.P_AGT) || core::BusinessVariant(g.P_VERSION).is_agency();
  // Phone example: a T07 of 40 characters gives characters 6 to 39 (substr(5, 34)), trimmed. A
  // field of five characters or fewer gives an empty phone.
  const std::string phone = company.phone.size() > 5 ? trimmed_copy(company.phone.substr(5, 34)) : std::string();
  job.at(job.row(), 35, own ? company.name + " (Tel:" + phone + ")" : trimmed_copy(pl.get(core::pl::AGENTUR)));
  job.at(job.row() + 1, 0, "Date of Issue / Duzenleme Tarihi :");
  job.at(job.row(), 35, text::to_dtoc(st.today()));
  job.at(job.row() + 1, 0, "Place of Issue / Duzenleme Yeri  :");
  job.at(job.row(), 35, company.town);

  job.at(job.row() + 2, 0, "FROM/TO    CARRIER  FLIGHT CLASS DATE    TIME (D/A)   FARE BASIS STAT. ALLOW");
  job.at(job.row() + 1, 0, "DEN/A      TASIYICI  UCUS  SINIF TARIH   SAAT (K/V)  UCRET ESASI DURUM BAGAJ");
  job.at(job.row() + 1, 0, std::string(76, '-'));
  Coupons{st, job, req}.print(pl);
  job.at(job.row() + 1, 0, std::string(76, '-'));

  // A footnote is printed only when one was picked and the current row is still above P_FUSS_Z:
  // one blank row, then up to kFootnoteRows lines.
  if (req.FNRECNO > 0 && job.row() < g.P_FUSS_Z) {
    const std::vector<std::string> lines = core::footnote_lines(st, req.FNRECNO);
    if (!lines.empty()) {
      job.move_to(job.row() + 1, 0);
      for (int i = 0; i < kFootnoteRows && i < static_cast<int>(lines.size()); ++i)
        job.at(job.row() + 1, 0, lines[static_cast<std::size_t>(i)]);
    }
  }

  // footnote_lines may have used another area, so the caller's area is selected again before the
  // frame is ended.
  st.areas.select(caller);
  frame.end(core::FaxStep::WithFaxMode);
}

void TIX_PRT(core::Station& st) {
  // Nothing happens, without a message, when the passenger list is not open, at EOF, or on a line
  // that is not active.
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  if (!pl.used() || pl.eof() || !active(pl)) return;  // only an active line gets a ticket
  // The booking number and record number are read before the dialog, because the footnote picker
  // may move the list.
  const double X_BCH_NR = pl.get(core::pl::BCH_NR);
  const std::uint32_t X_RECNO = pl.recno();
  core::Globals& g = st.g;
  Answers a;
  // The destination defaults to the printer's letter in the station's language.
  a.AD = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
  if (st.settings.get(kETicketForWholeBooking)) a.X_EG = "G";
  if (!ask(st, a)) return;

  TicketRequest req;
  // An empty answer becomes a blank; a blank AK finds no addressee, and a blank X_EG prints
  // nothing below.
  req.AK = a.AK.empty() ? ' ' : a.AK[0];
  req.X_EG = a.X_EG.empty() ? ' ' : a.X_EG[0];
  req.X_ST_H = a.X_ST_H;
  req.X_ST_R = a.X_ST_R;
  req.X_CL_H = a.X_CL_H;
  req.X_CL_R = a.X_CL_R;
  if (a.FN == "J") req.FNRECNO = core::FN(st);
  st.areas.select(core::area::kPassengerList);
  // The list is put back on the line the dialog was opened for before it is locked.
  pl.go_to(X_RECNO);

  // A single lock attempt; when another station holds the line, refuse_line reports it with
  // "Nichts gedruckt !" and nothing is printed.
  db::RecordLock lock(pl, X_RECNO, db::WaitPolicy::once());
  if (!lock) {
    core::refuse_line(st, pl, X_RECNO, "Nichts gedruckt !");
    return;
  }
  const core::OutputRequest out{.AD = std::string(text::alltrim(a.AD)), .KD = "N"};
  const bool serial = a.X_SD == "J";
  // Without serial print, a single run prints one ticket: for one passenger, or the whole booking
  // with every active passenger named.
  if (!serial && (req.X_EG == 'E' || req.X_EG == 'G')) {
    print_ticket(st, out, req);
    pl.go_to(X_RECNO);
  } else if (serial && req.X_EG == 'E') {
    // One ticket per active line of the booking, a pause between them.
    pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
    pl.seek(expr::Value(X_BCH_NR), db::SeekMode::Exact);
    while (!pl.eof() && pl.get(core::pl::BCH_NR) == X_BCH_NR) {
      // The dispatcher may move the list. Going back to `at` before skipping makes the loop
      // continue through the booking from the line just printed. Serial print with 'G' matches
      // neither branch.
      const std::uint32_t at = pl.recno();
      if (active(pl)) {
        print_ticket(st, out, req);
        st.areas.select(core::area::kPassengerList);
        pl.go_to(at);
        pl.skip();
        // A pause between the tickets of consecutive passengers.
        st.console.wait_key(5);
      } else {
        pl.skip();
      }
    }
    // The natural order and the starting line are put back for the caller's browse.
    pl.set_order(static_cast<int>(core::PlOrder::Natural));
    pl.go_to(X_RECNO);
  }
}

}  // namespace pelora::documents

#include "passengerlist/copy_tools.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/screens.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

namespace {

constexpr std::string_view kAddQuestion = "Buchung hinzufuegen (J/N) ?";
constexpr std::string_view kAdded = "Buchung hinzugefuegt ! Reorganisation nicht vergessen !";
constexpr std::string_view kNotAdded = "Buchung konnte nicht hinzugefuegt werden !";
constexpr std::string_view kNotCopied = "Fluege nicht kopiert !";
// A line that is not active is not copied: the append would find an empty
// work table and still report the booking as added.
constexpr std::string_view kOnlyActive = "Nur aktive Buchungen koennen kopiert werden ! Bitte eine Taste druecken !";
// The work table is also booking entry's: a booking interrupted before its
// commit is still in it and is not overwritten.
constexpr std::string_view kUnfinished = "Die letzte Buchung dieses Arbeitsplatzes ist nicht vollstaendig gespeichert !";

constexpr std::string_view kClipQuestion = "Flugdaten (K)opieren/(E)infuegen ?";
constexpr std::string_view kNothingSaved = "Keine Flugdaten gespeichert. Bitte eine Taste druecken!";

// What the flight clipboard carries: every leg's flight, route, date, times
// and remark, the flight kind and the PTA mark (not free baggage nor fare
// basis).
constexpr std::string_view kLegFields[] = {"FLG_CODE", "FLG_NR", "VON",     "NACH",    "VIA",
                                           "ABFLGDAT", "FLG_TAG", "ABFLUG", "ANKUNFT", "BEM"};

bool active(db::WorkArea& a) { return core::line_status(a.get(core::pl::BEMERKUNG)) == core::LineStatus::Active; }

// "Flugdaten von MUELLER, ANNA": the first 12 characters of each, trimmed.
std::string named(db::WorkArea& a) {
  const auto part = [&](std::string_view f) { return std::string(text::alltrim(a.text(f).substr(0, 12))); };
  return "Flugdaten von " + part("NAME") + ", " + part("VORNAME");
}

// Takes this user's work table for the copy (held until it is closed):
// nullptr, with the message shown, while another station of the user holds
// it, or while it holds a booking of booking entry that is not completely
// stored (lines not in the list, or its invoice record still owed).
db::WorkArea* take_work_table(core::Station& st) {
  db::WorkArea* work = bookings::open_work_table(st, bookings::WorkTableStart::Keep);
  if (work == nullptr) return nullptr;
  const bookings::WorkTableState s = bookings::inspect_work_table(st.areas.area(core::area::kPassengerList), *work);
  if ((s.lines > 0 && !s.all_in_list()) || s.invoice_owed) {
    st.areas.close(bookings::kWorkArea);
    core::WARN(st, kUnfinished);
    return nullptr;
  }
  return work;
}

// Leaves this user's work table empty, so that booking entry finds nothing
// half-done in it.
void empty_work_table(core::Station& st) {
  if (bookings::open_work_table(st, bookings::WorkTableStart::Fresh) != nullptr) st.areas.close(bookings::kWorkArea);
}

struct CopyForm {
  double nr = 0;
  text::Date date;
  std::string ver_bch_nr, sex = std::string(3, ' '), name = std::string(24, ' '), vorname = std::string(24, ' ');

  void describe(core::VarList& v) {
    v("NR", nr, 7, 0)("DATE", date)("VER_BCH_NR", ver_bch_nr)("SEX", sex)("NAME", name)("VORNAME", vorname);
  }
};

constexpr int kCopyCol = 52;
constexpr core::FormItem kCopyItems[] = {
    {10, kCopyCol, "NR", "9999999"}, {11, kCopyCol, "DATE", "@D"}, {12, kCopyCol, "VER_BCH_NR", "@X"},
    {13, kCopyCol, "SEX", "@!"},     {14, kCopyCol, "NAME", "@!"}, {15, kCopyCol, "VORNAME", "@!"},
};

// The copy's new values; false after Esc (or without a number).
bool read_copy_form(core::Station& st, CopyForm& f) {
  core::ScreenGuard guard(st, 9, 34, 16, 76);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(9, 34, 16, 76, console::Line::single, attr, true);
  constexpr std::string_view kLabels[] = {" BCH-NR. ......:", " BCH-DATUM ....:", " VER-BCH-NR. ..:",
                                          " SEX ..........:", " NAME .........:", " VORNAME ......:"};
  for (int i = 0; i < 6; ++i) st.console.write(10 + i, 35, kLabels[i], attr);
  ui::Form form(st.console);
  core::add_fields(form, core::vars_of(f), kCopyItems)["NR"].valid([&f] { return f.nr > 0; });
  return !form.read().escaped && f.nr > 0;
}

}  // namespace

void P_BCH_UB(core::Station& st) {
  st.areas.select(core::area::kPassengerList);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  if (pl.eof()) return;
  if (!active(pl)) {
    core::WARN(st, kOnlyActive);
    return;
  }
  const std::uint32_t source = pl.recno();
  if (take_work_table(st) == nullptr) return;
  st.areas.select(core::area::kPassengerList);
  pl.go_to(source);
  CopyForm f;
  f.date = st.today();
  f.ver_bch_nr = std::string(pl.get(core::pl::VER_BCH_NR));
  if (!read_copy_form(st, f)) {  // Esc: no question, nothing appended
    st.areas.close(bookings::kWorkArea);
    st.areas.select(core::area::kPassengerList);
    return;
  }

  db::WorkArea* work = bookings::open_work_table(st, bookings::WorkTableStart::Fresh);
  if (work == nullptr) return;
  pl.go_to(source);
  if (!work->append_from_record(pl)) throw db::DbError("append refused: " + work->table_name());
  work->recall();
  // The copy is a new passenger of that booking: nothing of the source's
  // customer, ticket, invoice, settlements or payments comes with it.
  work->set(core::pl::BCH_NR, f.nr);
  work->set(core::pl::BCH_DAT, f.date);
  work->set(core::pl::VER_BCH_NR, f.ver_bch_nr);
  work->set(core::pl::SEX, f.sex);
  work->set(core::pl::NAME, f.name);
  work->set(core::pl::VORNAME, f.vorname);
  work->set(core::pl::KND_NR, 0);
  work->set(core::pl::E_TIX_NR, "");
  work->set(core::pl::RECH_NR, 0);
  work->set(core::pl::ABR_A_NR, 0);
  work->set(core::pl::ABR_V_NR, 0);
  work->set(core::pl::BEZ_VER, core::kUnpaid);
  work->set(core::pl::BEZ_KND, core::kUnpaid);
  work->set(core::pl::BEARBEITER, st.g.P_BENUTZER);
  work->commit();
  work->unlock();

  bool added = false, refused = false;
  if (core::ask_yes_no(st, kAddQuestion)) {
    const bookings::CommitResult r =
        bookings::append_work_table(pl, *work, core::key_cuts_pause(st, 10));
    added = r.status == bookings::CommitStatus::Stored;
    refused = r.status == bookings::CommitStatus::LockRefused;
  }
  st.areas.close(bookings::kWorkArea);
  if (!added) empty_work_table(st);
  st.areas.select(core::area::kPassengerList);
  pl.go_to(source);
  if (added) core::WARN(st, kAdded);
  // Another station held the passenger list to the end of the wait.
  if (refused) core::WARN(st, core::refusal_text(kNotAdded, text::upper(pl.table_name())));
}

void P_FLG_KE(core::Station& st) {
  st.areas.select(core::area::kPassengerList);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const std::string answer = text::upper(text::alltrim(core::FRAGE(st, kClipQuestion, expr::Value(" "), "!").text()));
  st.areas.select(core::area::kPassengerList);
  if (pl.eof()) return;

  if (answer == "K") {
    const int s = st.time.seconds_since_midnight();
    core::NameArgs args = core::name_args(st);
    args.mmss = (s / 60 % 60) * 100 + s % 60;
    const core::TableDef* def = core::find_table("K_");
    const std::optional<std::string> file = def ? core::table_file_name(*def, args) : std::nullopt;
    const std::optional<std::filesystem::path> path = file ? st.path_of(st.g.P_TMP + *file) : std::nullopt;
    if (!path) return;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    db::copy_structure(pl, *path);
    if (const db::OpenResult r = st.areas.use_file(core::area::kFlightClipboard, *path, db::OpenMode::Exclusive);
        !r) {
      st.areas.select(core::area::kPassengerList);
      core::NF(st, r, kNotCopied);
      return;
    }
    db::WorkArea& clip = st.areas.area(core::area::kFlightClipboard);
    bool copied = false;
    {
      db::FileLock lock(clip, db::WaitPolicy::retries(5));
      if (!lock) {
        st.areas.select(core::area::kPassengerList);
        core::NF(st, core::held_elsewhere(clip), kNotCopied);
        return;
      }
      clip.zap();
      if (active(pl)) {
        if (!clip.append_from_record(pl)) throw db::DbError("append refused: " + clip.table_name());
        clip.commit();
        copied = true;
      }
    }
    st.areas.select(core::area::kPassengerList);
    // Told only when there is something to paste.
    if (copied) core::WARN(st, named(clip) + " wurden kopiert !");
    return;
  }

  if (answer == "E") {
    db::WorkArea& clip = st.areas.area(core::area::kFlightClipboard);
    if (!clip.used() || clip.lastrec() == 0) {
      core::WARN(st, kNothingSaved);
      return;
    }
    clip.go_to(1);
    {
      db::RecordLock lock(pl, pl.recno(), db::WaitPolicy::retries(5));
      if (!lock) {
        // The line stays as it is, and that is said.
        core::refuse_line(st, pl, pl.recno(), "Fluege nicht eingefuegt !");
        return;
      }
      lock.go();
      for (std::string_view p : core::kLegPrefixes)
        for (std::string_view f : kLegFields) {
          const std::string name = std::string(p) + std::string(f);
          pl.put(name, clip.get(name));
        }
      pl.put("FLG_ART", clip.get("FLG_ART"));
      pl.put("PTA", clip.get("PTA"));
    }
    core::WARN(st, named(clip) + " wurden hier eingefuegt !");
  }
}

}  // namespace pelora::passengerlist

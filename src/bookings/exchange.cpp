#include "bookings/exchange.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "bookings/ams_reader.h"
#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/batch.h"
#include "core/boundary.h"
#include "core/booking_number.h"
#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/mail_secret.h"
#include "core/numbering.h"
#include "core/passenger_line.h"
#include "core/program_log.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/durable.h"
#include "platform/db/record_draft.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/sys/temp_files.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace fs = std::filesystem;
namespace key = console::key;
using exchange::Check;
using exchange::Fault;

namespace {
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kNoPackage = "Gesuchte Datei ist nicht vorhanden oder wird bearbeitet !";
constexpr std::string_view kDone = "Datenuebertragung fertig. Anzahl der Buchungseintraege: ";
constexpr std::string_view kStopped = "Datenuebertragung abgebrochen. Anzahl der empfangenen Buchungen: ";
constexpr std::string_view kSendKeys =
    "[Entf}:Entfern. [F6]:Pas-Zahl [F7]:Info [F8]:Such [Alt+F8]:Senden [Esc]:Ende";
constexpr std::string_view kReceiveKeys =
    "[Entf}:Entfernen [F6]:Pas-Zahl [F7]:Info [Shift+F8]:Empfangen [Esc]:Ende";

// The columns whose Enter edits the cell in place, and the editors of the
// price columns (the send's review only; the selection alone changes).
constexpr std::string_view kPlainCells[] = {"SEX", "NAME", "VORNAME", "E_TIX_NR", "EK_PRS", "NOTIZ"};
constexpr std::string_view kTaxCell = "TAX_1+TAX_2+TAX_3";
constexpr std::string_view kSurchargeCell =
    "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS";
constexpr std::string_view kPriceCells[] = {"BCH_ART", "LST_PRS", "RABATT"};

// Numbers a received line must not keep from the sender: its invoice, the
// settlements and the settlements of the refund and price-difference slots.
constexpr std::string_view kZeroedNumbers[] = {
    "RECH_NR",  "KND_NR",   "ABR_A_NR", "ABR_V_NR", "ABR_AX_NR", "ABR_VX_NR", "RCK_ANR1", "RCK_VNR1",
    "RCK_RNR1", "RCK_ANR2", "RCK_VNR2", "RCK_RNR2", "RCK_ANR3",  "RCK_VNR3",  "RCK_RNR3", "PDF_ANR1",
    "PDF_VNR1", "PDF_RNR1", "PDF_ANR2", "PDF_VNR2", "PDF_RNR2",  "PDF_ANR3",  "PDF_VNR3", "PDF_RNR3"};

bool marked(db::WorkArea& a) { return text::rtrim(a.get(core::pl::TIX_MARK)) == "X"; }

fs::path folder_or_throw(core::Station& st) {
  std::optional<fs::path> dir = exchange_folder(st);
  if (!dir) throw db::DbError("exchange folder " + st.g.P_AMS + " does not map to a folder");
  return *dir;
}

// The key of this installation, from the sealed setting.
std::optional<exchange::Key> exchange_key(core::Station& st) {
  const std::string stored = st.settings.get(kExchangeKey);
  if (stored.empty()) return std::nullopt;
  core::SecretResult clear = core::open_mail_password(st.paths.root(), stored);
  std::optional<exchange::Key> key;
  if (clear.ok()) key = exchange::key_of_secret(clear.value);
  sodium_memzero(clear.value.data(), clear.value.size());
  return key;
}

// The passenger list in area::kPassengerList, opened when it is not (NF shown on failure).
db::WorkArea* passenger_list(core::Station& st) {
  db::WorkArea& a = st.areas.area(kPackageListArea);
  if (a.used()) return &a;
  return core::open_table(st, {"PL_"});
}

std::vector<db::FieldSpec> line_structure() {
  return core::to_field_specs(core::find_table("PL_")->fields);
}

// The package's layout is the list's own, byte for byte, so its records
// can be appended as they are.
bool same_layout(db::WorkArea& pl, const db::TableHeader& h) {
  const std::vector<db::FieldDesc>& f = pl.fields();
  if (f.size() != h.fields.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i].name != h.fields[i].name || f[i].type != h.fields[i].type || f[i].width != h.fields[i].width ||
        f[i].offset != h.fields[i].offset)
      return false;
  return true;
}

void no_entry(core::Station& st) {
  core::TON(st, core::Tone::Attention);
  core::WARN(st, kNoEntry);
  core::CLSX(st);
}

// A write the system refused (a full disk), told as such: the file the
// reason names (a table, or the posting's journal by its path), else the
// passenger list, which every posting of the receive writes.
void tell_refused_write(core::Station& st, const std::string& why) {
  if (core::report_refused_write(st, db::DbError(why))) return;
  db::WorkArea& pl = st.areas.area(kPackageListArea);
  const std::string file = pl.used() ? pl.table_path().filename().string() : "PL_" + st.g.P_JAHR + ".DBF";
  core::report_failure(
      st, std::string(st.say(core::kFileWord)) + text::upper(file) + std::string(st.say(core::kFileRefused)), why);
}

text::Date ask_date(core::Station& st, std::string_view prompt) {
  const expr::Value d = core::FRAGE(st, prompt, st.today(), "@D");
  if (st.console.last_key() == key::kEsc || !d.is_date()) return {};
  return d.date();
}

}  // namespace

std::string package_stem(char prefix, text::Date date) {
  return std::string(1, prefix) + "_" + text::to_dtos(date).substr(2);
}

std::optional<fs::path> exchange_folder(core::Station& st) { return st.path_of(st.g.P_AMS); }

// ---- Send --------------------------------------------------------------------------

int make_selection(core::Station& st, text::Date date) {
  db::WorkArea* pl = passenger_list(st);
  if (pl == nullptr) return -1;
  pl->set_order(0);
  std::vector<std::uint32_t> lines;
  for (pl->go_top(); !pl->eof(); pl->skip())
    if (!pl->deleted() && pl->get(core::pl::BCH_DAT) == date) lines.push_back(pl->recno());
  if (lines.empty()) {
    st.areas.close(kPackageListArea);
    return 0;
  }
  const fs::path dir = folder_or_throw(st);
  fs::create_directories(dir);
  const fs::path path = dir / (package_stem('P', date) + ".DBF");
  db::WorkArea& sel = st.areas.area(kSelectionArea);
  sel.close();
  db::copy_structure(*pl, path);
  if (const db::OpenResult r = sel.open(path, db::OpenMode::Exclusive, package_stem('P', date)); !r) {
    st.areas.close(kPackageListArea);
    core::NF(st, r, "Keine Auswahl erstellt !");
    return -1;
  }
  for (std::uint32_t r : lines) {
    pl->go_to(r);
    if (!sel.append_from_record(*pl)) throw db::DbError("append refused: " + sel.table_name());
  }
  sel.commit();
  st.areas.close(kPackageListArea);
  // The search dialog needs the list's seven orders; they are built in the
  // user's work folder, beside nobody else's.
  const std::optional<fs::path> work = st.path_of(st.g.P_TMP);
  if (!work) throw db::DbError("work folder " + st.g.P_TMP + " does not map to a folder");
  fs::create_directories(*work);
  const int user = core::name_args(st).user;
  int n = 0;
  for (const core::IndexDef& ix : core::find_table("PL_")->indexes)
    sel.create_index(*work / ("SE" + std::to_string(user) + "_" + std::to_string(++n) + ".NTX"), ix.key);
  sel.set_order(0);
  sel.go_top();
  st.areas.select(kSelectionArea);
  return static_cast<int>(lines.size());
}

SendResult send_package(core::Station& st, text::Date date) {
  SendResult result;
  const std::optional<exchange::Key> key = exchange_key(st);
  if (!key) {
    result.status = SendStatus::NoKey;
    return result;
  }
  const fs::path dir = folder_or_throw(st);
  const std::string stem = package_stem('B', date);
  const fs::path package = dir / (stem + ".DBF");
  const fs::path signature = dir / (stem + ".SIG");

  // An earlier package is replaced only while no receiver has it open.
  db::WorkArea& pkg = st.areas.area(kPackageArea);
  pkg.close();
  if (fs::exists(package)) {
    if (db::OpenResult r = pkg.open(package, db::OpenMode::Exclusive, stem); !r) {
      result.status = SendStatus::OpenRefused;
      result.refused = std::move(r);
      return result;
    }
  }
  db::WorkArea& sel = st.areas.area(kSelectionArea);
  db::WorkArea& out = st.areas.area(core::area::kPackageOut);
  out.close();
  // Both written under marked names of this writer: what a stopped send
  // left in the folder is removed by the next send.
  sys::remove_abandoned_temps_of(package);
  sys::remove_abandoned_temps_of(signature);
  sys::MarkedTemp tmp_package(package), tmp_signature(signature);
  if (!tmp_signature) throw db::DbError("cannot write " + signature.string() + ": " + tmp_signature.error().message());
  db::copy_structure(sel, tmp_package);
  if (!out.open(tmp_package.path(), db::OpenMode::Exclusive, "B_NEW"))
    throw db::DbError("cannot open " + tmp_package.path().string());
  const int order = sel.order();
  const std::uint32_t at = sel.recno();
  sel.set_order(0);
  for (sel.go_top(); !sel.eof(); sel.skip()) {
    if (sel.deleted() || marked(sel)) continue;
    if (!out.append_from_record(sel)) throw db::DbError("append refused: " + tmp_package.path().string());
    out.set(core::pl::AMS_BEM, stem);
    out.set(core::pl::BEZ_KND, "-");
    out.set(core::pl::BEZ_VER, "-");
    out.set(core::pl::RECH_NR, 0);
    ++result.lines;
  }
  sel.set_order(order);
  sel.go_to(at);
  out.close();
  const ams::FileBytes written = ams::read_regular_file(tmp_package.path(), exchange::kMaxPackageBytes);
  if (written.fault != ams::Fault::None) throw db::DbError("cannot read back " + tmp_package.path().string());
  const std::string sig = exchange::sign_package(written.bytes, stem, *key) + "\n";
  if (const std::error_code ec = tmp_signature.write(sig))
    throw db::DbError("cannot write " + tmp_signature.path().string() + ": " + ec.message());
  const fs::path written_files[] = {tmp_package.path(), tmp_signature.path()};
  db::durable_commit(st.areas, written_files);
  // Whole files take the names: a receiver sees the old package or the new.
  for (sys::MarkedTemp* t : {&tmp_package, &tmp_signature})
    if (const std::error_code ec = t->put_in_place(true, false))
      throw db::DbError("cannot write " + t->target().string() + ": " + ec.message());
  const fs::path named[] = {package, signature};
  db::durable_commit(st.areas, named);
  pkg.close();
  pkg.open(package, db::OpenMode::Shared, stem);
  st.areas.select(kSelectionArea);
  return result;
}

// ---- Receive -----------------------------------------------------------------------

Check check_received(core::Station& st, text::Date date, exchange::Package* out) {
  Check c;
  const std::optional<exchange::Key> key = exchange_key(st);
  if (!key) {
    c.fault = Fault::NoKey;
    return c;
  }
  const fs::path dir = folder_or_throw(st);
  const std::string stem = package_stem('B', date);
  exchange::ReadResult package = exchange::read_package_file(dir / (stem + ".DBF"));
  if (package.fault != Fault::None) {
    c.fault = package.fault;
    return c;
  }
  const ams::FileBytes sig = ams::read_regular_file(dir / (stem + ".SIG"), 1024);
  if (sig.fault != ams::Fault::None) {
    c.fault = Fault::NoSignature;
    return c;
  }
  if (!exchange::verify_package(package.bytes, stem, sig.bytes, *key)) {
    c.fault = Fault::BadSignature;
    return c;
  }
  return exchange::check_package(package.bytes, line_structure(), out);
}

bool open_package(core::Station& st, text::Date date, db::OpenResult* refused) {
  const std::string stem = package_stem('B', date);
  db::WorkArea& pkg = st.areas.area(kPackageArea);
  pkg.close();
  if (db::OpenResult r = pkg.open(folder_or_throw(st) / (stem + ".DBF"), db::OpenMode::Shared, stem); !r) {
    if (refused) *refused = std::move(r);
    return false;
  }
  db::FileLock lock(pkg, db::WaitPolicy::retries(5));
  if (!lock) {
    if (refused) *refused = core::held_elsewhere(pkg);
    pkg.close();
    return false;
  }
  for (pkg.go_top(); !pkg.eof(); pkg.skip())
    if (!text::rtrim(pkg.get(core::pl::TIX_MARK)).empty()) pkg.set(core::pl::TIX_MARK, "");
  lock.release();
  pkg.go_top();
  st.areas.select(kPackageArea);
  return true;
}

namespace {

// The passenger-list line that holds a package line's passenger already:
// same name and first name, operator booking number and sales price (and,
// with `received_as`, that AMS_BEM); 0 when there is none. Leaves the list
// in name order.
std::uint32_t line_present(db::WorkArea& pl, std::string_view name, std::string_view first,
                           std::string_view operator_booking, double price, std::string_view received_as = {}) {
  pl.set_order(static_cast<int>(core::PlOrder::Name));
  if (!pl.seek(std::string(name) + std::string(first), db::SeekMode::Exact)) return 0;
  for (; !pl.eof() && pl.get(core::pl::NAME) == name; pl.skip())
    if (pl.get(core::pl::VER_BCH_NR) == operator_booking && pl.get(core::pl::VK_PRS) == price &&
        (received_as.empty() || text::rtrim(pl.get(core::pl::AMS_BEM)) == received_as))
      return pl.recno();
  return 0;
}

}  // namespace

int SFT_F8(core::Station& st) {
  db::WorkArea& pkg = st.areas.area(kPackageArea);
  db::WorkArea* pl = passenger_list(st);
  int n = 0;
  if (pl != nullptr) {
    const std::uint32_t count = pkg.lastrec();
    for (std::uint32_t r = 1; r <= count; ++r) {
      pkg.go_to(r);
      if (pkg.deleted() || marked(pkg)) continue;
      if (line_present(*pl, pkg.get(core::pl::NAME), pkg.get(core::pl::VORNAME), pkg.get(core::pl::VER_BCH_NR),
                       pkg.get(core::pl::VK_PRS)) == 0)
        continue;
      db::RecordLock lock(pkg, r, db::WaitPolicy::retries(5));
      if (!lock) continue;
      lock.go();
      pkg.set(core::pl::TIX_MARK, "X");
      ++n;
    }
    pl->set_order(0);
  }
  pkg.go_top();
  st.areas.select(kPackageArea);
  return n;
}

namespace {

// One booking of the sender: its lines in the package, in package order,
// and those of them that are to come (unmarked when the receive began).
struct SenderBooking {
  double number = 0;
  std::vector<std::uint32_t> lines;
  std::vector<std::uint32_t> to_come;
};

std::vector<SenderBooking> sender_bookings(db::WorkArea& pl, db::WorkArea& pkg, const exchange::Package& package) {
  std::vector<SenderBooking> out;
  std::map<double, std::size_t> at;
  for (std::uint32_t r = 1; r <= package.header.record_count; ++r) {
    if (package.record(r)[0] != db::kActiveMark) continue;
    const db::Draft line(pl, std::string(package.record(r)));
    const double number = line.get(core::pl::BCH_NR);
    const auto [it, fresh] = at.try_emplace(number, out.size());
    if (fresh) out.push_back({number, {}, {}});
    SenderBooking& b = out[it->second];
    b.lines.push_back(r);
    pkg.go_to(r);
    if (!pkg.deleted() && !marked(pkg)) b.to_come.push_back(r);
  }
  std::erase_if(out, [](const SenderBooking& b) { return b.to_come.empty(); });
  return out;
}

// Why the posting of one booking did not run.
enum ReceiveRefusal { kReceiveListLocked = 1, kReceiveLineLocked, kReceiveNothingToCome };

}  // namespace

ReceiveResult receive_package(core::Station& st, text::Date date) {
  ReceiveResult result;
  exchange::Package package;
  result.check = check_received(st, date, &package);
  db::WorkArea& pkg = st.areas.area(kPackageArea);
  if (result.check.ok() && pkg.lastrec() != package.header.record_count) result.check.fault = Fault::SizeMismatch;
  if (!result.check.ok()) {
    result.status = ReceiveStatus::Refused;
    return result;
  }
  db::WorkArea* found = passenger_list(st);
  if (found == nullptr) {
    result.status = ReceiveStatus::OpenRefused;
    return result;
  }
  db::WorkArea& pl = *found;
  if (!same_layout(pl, package.header)) {
    result.check.fault = Fault::Structure;
    result.status = ReceiveStatus::Refused;
    return result;
  }
  pl.clear_filter();
  const std::string stem = package_stem('B', date);
  // Each booking of the sender is one posting: its lines in the list under
  // one number of ours and their marks in the package, all or nothing
  // (a stop finishes at the next login; a refused write leaves nothing of
  // it). The bookings before it stay in when a later one fails.
  for (const SenderBooking& b : sender_bookings(pl, pkg, package)) {
    std::vector<std::uint32_t> lines;  // to append
    std::vector<std::uint32_t> marks;  // to mark "X": in the list once this is posted
    std::int64_t number = 0;
    core::Batch batch(st);
    batch.lock_file(pl, {db::WaitPolicy::retries(core::kBookingLockRetries), kReceiveListLocked});
    for (std::uint32_t r : b.to_come) batch.lock_record(pkg, r, {db::WaitPolicy::retries(5), kReceiveLineLocked});
    // Looked at under the locks. A line already in the list (another
    // station received it meanwhile, or the list had it) is only marked;
    // the rest joins the booking of ours that holds a line received from
    // this sender booking already (a booking is never split over two
    // numbers), or gets the next new number. A booking of our own that
    // has the passenger takes no lines of the sender's: it may be
    // invoiced and settled already.
    const std::string received_as = stem + " " + std::to_string(static_cast<std::int64_t>(b.number));
    batch.check([&] {
      lines.clear();
      marks.clear();
      std::int64_t joined = 0;
      for (std::uint32_t r : b.lines) {
        const db::Draft line(pl, std::string(package.record(r)));
        const std::uint32_t there = line_present(pl, line.get(core::pl::NAME), line.get(core::pl::VORNAME),
                                                 line.get(core::pl::VER_BCH_NR), line.get(core::pl::VK_PRS));
        const std::uint32_t received =
            there == 0 ? 0
                       : line_present(pl, line.get(core::pl::NAME), line.get(core::pl::VORNAME),
                                      line.get(core::pl::VER_BCH_NR), line.get(core::pl::VK_PRS), received_as);
        if (received != 0) {
          pl.go_to(received);
          const auto held = static_cast<std::int64_t>(pl.get(core::pl::BCH_NR));
          if (joined == 0 || held < joined) joined = held;
        }
        if (std::find(b.to_come.begin(), b.to_come.end(), r) == b.to_come.end()) continue;
        pkg.go_to(r);
        if (marked(pkg)) continue;  // left out meanwhile
        marks.push_back(r);
        if (there == 0) lines.push_back(r);
      }
      pl.set_order(0);
      if (marks.empty()) return false;
      number = joined != 0 ? joined : core::highest_number(pl, core::kBookingNumber) + 1;
      batch.set_what(stem + ": Buchung " + std::to_string(static_cast<std::int64_t>(b.number)) + " als " +
                     std::to_string(number) + " (" + std::to_string(lines.size()) + " Zeilen)");
      return true;
    }, kReceiveNothingToCome);
    batch.plan([&](db::Intent& in) {
      for (std::uint32_t r : lines) {
        db::Draft& line = in.append(pl, std::string(package.record(r)));
        line.set(core::pl::BCH_NR, static_cast<double>(number));
        line.set(core::pl::AMS_BEM, received_as);
        for (std::string_view f : kZeroedNumbers) line.set_num(f, 0);
        line.set(core::pl::ABR_A_MARK, "");
        line.set(core::pl::ABR_V_MARK, "");
        line.set(core::pl::BEZ_KND, "-");
        line.set(core::pl::BEZ_VER, "-");
        line.set(core::pl::TIX_MARK, "");
      }
      // The mark says "in the list": a second receive leaves the line out.
      for (std::uint32_t r : marks) in.change(pkg, r).set(core::pl::TIX_MARK, "X");
    });
    core::BatchResult r = core::BatchResult::Stopped;
    try {
      r = batch.run();
    } catch (const db::DbError& e) {
      // A write the system refused (a full disk): nothing of this booking
      // is in, the bookings before it are.
      if (!core::is_system_reason(e.what())) throw;
      result.status = ReceiveStatus::WriteRefused;
      result.write_error = e.what();
      break;
    }
    if (r == core::BatchResult::Saved) {
      result.appended += static_cast<int>(lines.size());
      if (!lines.empty()) ++result.bookings;
      continue;
    }
    if (batch.refused() == kReceiveNothingToCome) continue;
    result.status = ReceiveStatus::LockRefused;
    result.held_area = batch.refused() == kReceiveListLocked ? kPackageListArea : kPackageArea;
    break;
  }
  pl.set_order(0);
  pkg.go_top();
  st.areas.select(kPackageArea);
  return result;
}

// ---- The screen ----------------------------------------------------------------------

namespace {

// DB_SE: the review grid's keys in the send ("S") or receive ("E") mode.
core::BrowseKeys DB_SE(core::Station& st, char mode, text::Date date) {
  const int area = mode == 'S' ? kSelectionArea : kPackageArea;
  core::BrowseKeys keys;
  auto back = [&st, area](std::uint32_t recno) {
    st.areas.select(area);
    db::WorkArea& a = st.areas.area(area);
    a.set_order(0);
    a.go_to(recno);
  };
  keys.on(key::kDel, [&st, area](ui::Browse&, int) {
    db::WorkArea& a = st.areas.area(area);
    if (a.eof()) return ui::Browse::kContinue;
    db::RecordLock lock(a, db::WaitPolicy::retries(5));
    if (!lock) {
      core::NF(st, core::held_elsewhere(a), "Markierung nicht geaendert !");
      return ui::Browse::kRefresh;
    }
    lock.go();
    a.set(core::pl::TIX_MARK, marked(a) ? "" : "X");
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF6, [&st, area, back](ui::Browse&, int) {
    const std::uint32_t recno = st.areas.area(area).recno();
    st.areas.select(area);
    passengerlist::P_PAS_Z(st);
    back(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF7, [&st, area, back](ui::Browse&, int) {
    const std::uint32_t recno = st.areas.area(area).recno();
    st.areas.select(area);
    GEFUNDEN(st, 0);
    back(recno);
    return ui::Browse::kRefresh;
  });
  if (mode == 'S') {
    keys.on(key::kF8, [&st, area](ui::Browse&, int) {
      st.areas.select(area);
      passengerlist::P_SUCH(st, 1);
      db::WorkArea& a = st.areas.area(area);
      const std::uint32_t recno = a.recno();
      a.set_order(0);
      if (!a.eof()) a.go_to(recno);
      return ui::Browse::kRefresh;
    });
    keys.on(key::kEnter, [&st, area, back](ui::Browse& grid, int) {
      const std::uint32_t recno = st.areas.area(area).recno();
      st.areas.select(area);
      const passengerlist::Cell cell = passengerlist::current_cell(grid);
      const auto is = [&cell](std::string_view e) { return cell.AKTFELD == e; };
      if (std::any_of(std::begin(kPlainCells), std::end(kPlainCells), is))
        passengerlist::P_AENDX(st, cell);
      else if (is(kTaxCell))
        passengerlist::P_TAX(st);
      else if (is(kSurchargeCell))
        passengerlist::P_ZUSCHL(st);
      else if (std::any_of(std::begin(kPriceCells), std::end(kPriceCells), is))
        passengerlist::P_PRS(st, cell);
      back(recno);
      return ui::Browse::kRefresh;
    });
    keys.on(key::kAltF8, [&st, date, back](ui::Browse&, int) {
      const std::uint32_t recno = st.areas.area(kSelectionArea).recno();
      const SendResult r = send_package(st, date);
      if (r.status == SendStatus::NoKey) {
        core::WARN(st, "Kein Austauschschluessel eingerichtet ! Nichts gesendet.");
      } else if (r.status == SendStatus::OpenRefused) {
        core::NF(st, r.refused, "Nichts gesendet !");
      } else {
        core::WARN(st, "Daten werden nach " + st.g.P_AMS + " gesendet. Bitte eine Taste druecken !");
        core::WARN(st, std::string(kDone) + std::to_string(r.lines));
      }
      back(recno);
      return ui::Browse::kRefresh;
    });
  } else {
    keys.on(key::kShiftF7, [&st](ui::Browse&, int) {
      SFT_F8(st);
      return ui::Browse::kRefresh;
    });
    keys.on(key::kShiftF8, [&st, date, back](ui::Browse&, int) {
      const std::uint32_t recno = st.areas.area(kPackageArea).recno();
      core::WARN(st, "Daten werden von " + st.g.P_AMS + " empfangen. Bitte eine Taste druecken !");
      const expr::Value yes =
          core::FRAGE(st, "Datenempfang bestaetigen (J/N) ?", expr::Value(std::string(" ")), "!");
      if (st.console.last_key() != key::kEsc && yes.is_text() && text::alltrim(yes.text()) == "J") {
        const ReceiveResult r = receive_package(st, date);
        if (r.status == ReceiveStatus::Received) {
          core::WARN(st, std::string(kDone) + std::to_string(r.appended));
        } else if (r.status == ReceiveStatus::Refused) {
          core::WARN(st, exchange::fault_message(r.check, package_stem('B', date) + ".DBF"));
        } else if (r.status == ReceiveStatus::OpenRefused) {
          // NF was shown by the open.
        } else {
          // Stopped at a booking: told as any refused write or lock is
          // (the table held elsewhere named), then how many bookings are
          // in. The package stays, the lines in marked, for the next
          // receive.
          if (r.status == ReceiveStatus::WriteRefused) tell_refused_write(st, r.write_error);
          else core::NF(st, core::held_elsewhere(st.areas.area(r.held_area)));
          core::WARN(st, std::string(kStopped) + std::to_string(r.bookings));
        }
      }
      back(recno);
      return ui::Browse::kRefresh;
    });
  }
  return keys;
}

void review(core::Station& st, char mode, text::Date date) {
  const int area = mode == 'S' ? kSelectionArea : kPackageArea;
  st.console.write(3, 31, "Datainame des Buchungsdatenpakets: " + package_stem('B', date) + ".DBF");
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 1, mode == 'S' ? kSendKeys : kReceiveKeys);
  st.console.box(5, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  st.areas.select(area);
  db::WorkArea& a = st.areas.area(area);
  a.set_order(0);
  a.go_top();
  core::BrowseSpec spec{6, 2, 20, 77, passengerlist::PL_T1(), {}};
  core::run_browse(st, a, spec, DB_SE(st, mode, date));
}

void send_mode(core::Station& st) {
  const text::Date date = ask_date(st, "(S) Buchungsdatum:");
  if (date.empty()) {
    core::CLSX(st);
    return;
  }
  const int lines = make_selection(st, date);
  if (lines < 0) {
    core::CLSX(st);
    return;
  }
  if (lines == 0) {
    no_entry(st);
    return;
  }
  review(st, 'S', date);
}

void receive_mode(core::Station& st) {
  const text::Date date = ask_date(st, "(E) Buchungsdatum:");
  if (date.empty()) {
    core::CLSX(st);
    return;
  }
  if (passenger_list(st) == nullptr) {
    core::CLSX(st);
    return;
  }
  const Check c = check_received(st, date);
  if (c.fault == Fault::NotFound) {
    core::WARN(st, kNoPackage);
    core::CLSX(st);
    return;
  }
  if (!c.ok()) {
    core::WARN(st, exchange::fault_message(c, package_stem('B', date) + ".DBF"));
    core::CLSX(st);
    return;
  }
  if (db::OpenResult refused; !open_package(st, date, &refused)) {
    core::NF(st, refused);
    core::CLSX(st);
    return;
  }
  SFT_F8(st);
  review(st, 'E', date);
}

}  // namespace

void BCH_SE(core::Station& st) {
  const expr::Value answer =
      core::FRAGE(st, "Buchungsdaten (S)enden oder (E)mpfangen ?", expr::Value(std::string(" ")), "!");
  if (st.console.last_key() == key::kEsc) {
    no_entry(st);
    return;
  }
  const std::string letter = answer.is_text() ? text::upper(text::alltrim(answer.text())) : std::string();
  if (letter == "S") send_mode(st);
  if (letter == "E") receive_mode(st);
  core::CLSX(st);
  st.areas.close_all();
}

}  // namespace pelora::bookings

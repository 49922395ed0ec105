#include "bookings/ams_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bookings/ams_match.h"
#include "bookings/booking_driver.h"
#include "bookings/bookings.h"
#include "bookings/commit.h"
#include "bookings/price_formula.h"
#include "core/batch.h"
#include "core/areas.h"
#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/program_log.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/texts.h"
#include "core/toolkit.h"
#include "documents/documents.h"
#include "masterdata/masterdata.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/db/journal.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/checked_copy.h"
#include "platform/sys/files.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/browse.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace pelora::bookings {

namespace {

namespace key = console::key;
using core::Text3;

constexpr Text3 kFileLabel{"AMS-Datei: ", "AMS bestand: "};
constexpr Text3 kNotFound{"AMS-Datei nicht gefunden. Weiter mit beliebiger Taste !",
                          "AMS bestand niet gevonden. Druk op een toets !"};
constexpr Text3 kCount{"Anzahl der Eintraege: ", "Aantal records: "};
constexpr Text3 kAnyKey{"Weiter mit beliebiger Taste !", "Druk op een toets !"};
constexpr Text3 kWait{"Bitte warten !", "Even geduld a.u.b. !"};
constexpr Text3 kDone{"Fertig ! Bitte eine Taste druecken !", "Klaar ! Drukt u op een toets !"};
constexpr Text3 kKeyHelp{"[Enter]:Aend. [Entf]:Entf. [Shift+F5/F6]:Flg.Wechs. [Strg+F8]:Daten uebertr.",
                         "[Enter]:Verand. [Del]:Verwijd. [Shift+F5/F6]:Vlu.zetten [Ctrl+F8]:Data trans."};
constexpr Text3 kRemaining{"Anzahl der Buchungseintraege, die uebertragen werden : ",
                           "Aantal boekingsrecords dat wordt overgedragen : "};
constexpr Text3 kTransferred{" Buchungseintraege wurden uebertragen !", " Boekingsrecords zijn overgedragen !"};
constexpr Text3 kNothingAdded{"Daten vorher uebertragen oder fehlerhafte Datenuebertragung !",
                              "Foutieve datatransmissie ! Herhalen !"};
constexpr Text3 kListLocked{"Passagierliste wird von einem anderen Arbeitsplatz benutzt ! Bitte spaeter nochmal.",
                            "Passagierslijst in gebruik op een andere werkplek ! Later opnieuw."};
constexpr Text3 kNotTransferred{"Nichts uebertragen !", "Niets overgedragen !"};
constexpr Text3 kNotRenamed{"AMS-Datei konnte nicht umbenannt werden: ", "AMS bestand kon niet worden hernoemd: "};
constexpr Text3 kFinishing{"Die letzte Uebertragung dieses Arbeitsplatzes wird jetzt abgeschlossen !",
                           "De laatste overdracht van deze werkplek wordt nu afgesloten !"};
constexpr std::string_view kAgencyQuestion = "Agentur aendern (J/N) ?";
constexpr std::string_view kOperatorQuestion = "Veranstalter aendern (J/N) ?";

std::string_view say(const core::Station& st, const Text3& t) { return st.say(t); }

std::string two(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

std::string trimmed_amount(double x) { return std::string(text::alltrim(text::str(x, 10, 2))); }

// The import file a work table's lines name, when that is a plain file
// name (the work table is a file anybody of the office may write).
std::string file_of_lines(db::WorkArea& work) {
  for (std::uint32_t r = 1; r <= work.lastrec(); ++r) {
    work.go_to(r);
    const std::string name(text::alltrim(work.get(core::pl::AMS_BEM)));
    if (name.empty()) continue;
    if (name.find_first_of("/\\:") != std::string::npos || name.front() == '.') return {};
    return name;
  }
  return {};
}

// ---- Writing the work lines ------------------------------------------------------

std::vector<ams::Party> parties(db::WorkArea& a, std::string_view code, std::string_view name, bool contact) {
  std::vector<ams::Party> out;
  if (!a.used()) return out;
  const int order = a.order();
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip()) {
    ams::Party p;
    p.code = std::string(a.text(code));
    p.name = std::string(a.text(name));
    if (contact) {
      p.email = std::string(a.text("EMAIL"));
      p.phone = std::string(a.text("TELEFON"));
    }
    out.push_back(std::move(p));
  }
  a.set_order(order);
  return out;
}

const ams::Party* by_code(const std::vector<ams::Party>& v, std::string_view code) {
  for (const ams::Party& p : v)
    if (text::alltrim(p.code) == text::alltrim(code)) return &p;
  return nullptr;
}

void write_leg(db::WorkArea& w, std::string_view prefix, const ams::Leg& g) {
  const std::string p(prefix);
  w.set_text(p + "FLG_CODE", g.code);
  w.set_text(p + "FLG_NR", g.nr);
  w.set_date(p + "ABFLGDAT", g.date);
  w.set_text(p + "VON", g.von);
  w.set_text(p + "NACH", g.nach);
  w.set_num(p + "ABFLUG", g.dep);
  w.set_num(p + "ANKUNFT", g.arr);
  w.set_text(p + "FLG_TAG", g.weekday);
  w.set_text(p + "BEM", g.remark);
}

}  // namespace

std::string import_file_name(text::Date date, std::string_view ext) {
  if (ext.empty() || date.empty()) return {};
  return two(date.year()) + two(date.month()) + two(date.day()) + "." + std::string(ext);
}

std::string_view source_ext(const core::Station& st, int n) {
  if (n < 1 || n > ams::kSources) return {};
  if (n == 9 && !st.settings.get(kAjetImport)) return {};
  return ams::source(n).ext;
}

int write_import_lines(core::Station& st, db::WorkArea& work, const std::vector<ams::Record>& records, int source,
                       text::Date file_date, std::string_view file_name) {
  const std::string ext(ams::source(source).ext);
  ams::ImportRules rules;
  rules.fee_net = st.settings.get(kImportFeeNet);
  rules.service_charge = st.settings.get(kImportServiceCharge);
  rules.purchase_only = st.settings.get(kImportPurchaseOnly);
  const std::vector<ams::Party> ops = parties(st.areas.area(core::area::kOperators), "VER_CODE", "VERANST", false);
  const std::vector<ams::Party> agts = parties(st.areas.area(core::area::kAgencies), "AGT_CODE", "AGENTUR", true);
  const std::vector<std::string> fragments = ams::operator_fragments(ext, st.settings.get(kImportOperatorFragments));
  const std::vector<ams::Rule> agency_rules = ams::parse_rules(st.settings.get(kImportAgencyRules));
  const std::vector<ams::Rule> exclusion_rules = ams::parse_rules(st.settings.get(kImportExclusionRules));
  const int op = ams::match_operator(ops, ext, fragments);
  const ams::Party* own = by_code(agts, st.g.P_AGT);
  // A file names the same few cities again and again: each is looked up once.
  std::map<std::string, std::string, std::less<>> airports;
  const auto airport = [&](std::string_view city) {
    auto it = airports.find(city);
    if (it == airports.end()) it = airports.emplace(std::string(city), documents::FHX(st, city)).first;
    return it->second;
  };
  const int caller = st.areas.selected();
  int written = 0;
  for (const ams::Record& rec : records) {
    const ams::ImportLine x = ams::convert_record(rec, source, rules, airport);
    if (!work.append_blank()) throw db::DbError("append refused: " + work.table_name());
    work.set(core::pl::BCH_ART, std::string(1, x.kind));
    work.set(core::pl::BCH_DAT, file_date);
    work.set(core::pl::PTA, "-");
    work.set(core::pl::VER_BCH_NR, x.ver_bch_nr);
    work.set(core::pl::E_TIX_NR, x.tix);
    work.set(core::pl::SEX, x.sex);
    work.set(core::pl::NAME, x.name);
    work.set(core::pl::VORNAME, x.vorname);
    for (std::size_t l = 0; l < 4; ++l) write_leg(work, core::kLegPrefixes[l < 3 ? l : 7], x.legs[l]);
    work.set(core::pl::FLG_ART, x.flg_art);
    work.set(core::pl::LST_PRS, x.lst_prs);
    work.set(core::pl::BRUTTO, x.brutto);
    work.set(core::pl::NETTO, x.netto);
    work.set(core::pl::EK_PRS, x.ek_prs);
    work.set(core::pl::RS_PRS, x.rs_prs);
    work.set(core::pl::VK_PRS, x.vk_prs);
    work.set(core::pl::TAX_3, x.tax_3);
    work.set(core::pl::ZUSCHLAG_5, x.zuschlag_5);
    work.set(core::pl::BEARBEITER, st.g.P_BENUTZER);
    for (const char* f : {"BEZ_VER", "BEZ_KND", "BEZ_HTL"}) work.set_text(f, core::kUnpaid);
    for (const char* f : {"F_P", "AGT_F_P"}) work.set_text(f, "F");
    for (const char* f : {"DI_VER", "DI_AGT", "DI_KND", "AGT_TP", "AGT_ZP", "AGT_MW", "VER_TP", "VER_ZP", "VER_MW"})
      work.set_text(f, "N");
    work.set(core::pl::WAEHRUNG, "EUR");
    work.set(core::pl::AMS_BEM, file_name);
    if (op >= 0) {
      work.set(core::pl::VER_CODE, ops[static_cast<std::size_t>(op)].code);
      work.set(core::pl::VERANST, ops[static_cast<std::size_t>(op)].name);
    }
    const ams::Party* agency = nullptr;
    std::string agency_code;
    bool has_rules = false;
    if (std::string c = ams::agency_by_rules(agency_rules, ext, x, has_rules); has_rules) {
      agency_code = c;
      agency = by_code(agts, c);
    } else {
      const int a = ams::match_agency(agts, x);
      agency = a >= 0 ? &agts[static_cast<std::size_t>(a)] : own;
      agency_code = agency ? agency->code : st.g.P_AGT;
    }
    if (!ams::excluded(exclusion_rules, ext, x)) {
      work.set(core::pl::AGT_CODE, agency_code);
      work.set(core::pl::AGENTUR, agency ? agency->name : std::string());
    }
    work.commit();
    work.unlock_record(work.recno());
    ++written;
  }
  st.areas.select(caller);
  db::durable_commit(st.areas);
  return written;
}

// ---- Present lines, prices, extra charges ---------------------------------------------

namespace {

// The sales price a list line had as the import wrote it: repriced without
// the extra charges an import added to its ZUSCHLAG_3 (each noted in its
// AMS_BEM as " /<amount>"); its sales price when it has none.
double price_as_imported(db::WorkArea& pl, const PriceRules& rules) {
  const double price = pl.get(core::pl::VK_PRS);
  const std::string note(text::rtrim(pl.get(core::pl::AMS_BEM)));
  text::Money charged;
  for (std::size_t at = note.find(" /"); at != std::string::npos; at = note.find(" /", at + 2)) {
    const std::size_t from = at + 2, to = note.find(' ', from);
    charged += text::Money::units(db::parse_number(std::string_view(note).substr(from, to - from)));
  }
  if (charged.zero()) return price;
  PriceSet x = load_price_set(pl);
  x.X_ZUSCHL_3 -= charged;
  BCH_PRSX(x, rules);
  return x.X_VK_PRS.stored();
}

}  // namespace

int mark_present(db::WorkArea& pl, db::WorkArea& work, const PriceRules& rules) {
  const int order = pl.order();
  pl.set_order(static_cast<int>(core::PlOrder::Name));
  int left = 0;
  for (std::uint32_t r = 1; r <= work.lastrec(); ++r) {
    work.go_to(r);
    if (work.deleted()) continue;
    const std::string name(work.get(core::pl::NAME));
    const std::string ver(text::rtrim(work.get(core::pl::VER_BCH_NR)));
    const double price = work.get(core::pl::VK_PRS);
    bool present = false;
    if (pl.seek(name + std::string(work.get(core::pl::VORNAME)), db::SeekMode::Exact)) {
      for (; !pl.eof() && pl.get(core::pl::NAME) == name; pl.skip()) {
        // A line an extra charge of the import repriced is present with the
        // price it came with: a file delivered again never brings it twice.
        if (text::rtrim(pl.get(core::pl::VER_BCH_NR)) == ver &&
            (pl.get(core::pl::VK_PRS) == price || price_as_imported(pl, rules) == price)) {
          present = true;
          break;
        }
      }
    }
    if (present && text::rtrim(work.get(core::pl::TIX_MARK)) != "X") {
      db::RecordLock lock(work, r, db::WaitPolicy::retries(5));
      if (lock) {
        lock.go();
        work.set(core::pl::TIX_MARK, "X");
      }
    }
    work.go_to(r);
    if (awaits_transfer(work)) ++left;
  }
  work.commit();
  pl.set_order(order);
  return left;
}

int XALT_F8(core::Station& st) {
  const int caller = st.areas.selected();
  db::WorkArea& work = st.areas.area(kWorkArea);
  const std::uint32_t recno = work.recno();
  const int left = mark_present(st.areas.area(core::area::kPassengerList), work, price_rules(st));
  if (recno >= 1 && recno <= work.lastrec()) work.go_to(recno);
  st.areas.select(caller);
  core::WARN(st, std::string(say(st, kRemaining)) + std::to_string(left));
  return left;
}

namespace {

// What AMS_PRS shows of the line it prices: its booking number, record
// number and ticket.
void show_priced_line(core::Station& st, double number, std::uint32_t recno, std::string_view ticket) {
  st.console.write(8, 16, text::str(number, 7));
  st.console.write(9, 16, text::str(static_cast<double>(recno), 7));
  st.console.write(10, 16, std::string(ticket));
}

// AMS_PRS's repricing of a line, the current record under its lock or a
// posting's draft of it: the price formula over its fields and the results
// written back; false when one is too wide for its field (none written).
template <class Line>
bool reprice(Line& line, const PriceRules& rules) {
  PriceSet x = load_price_set(line);
  BCH_PRSX(x, rules);
  return !write_price_set(line, x).has_value();
}

}  // namespace

bool AMS_PRS(core::Station& st) {
  db::WorkArea& a = st.areas.current();
  show_priced_line(st, a.get(core::pl::BCH_NR), a.recno(), a.get(core::pl::E_TIX_NR));
  db::RecordLock lock(a, a.recno(), db::WaitPolicy::retries(5));
  if (!lock) return false;
  lock.go();
  const bool written = reprice(a, price_rules(st));
  a.commit();
  return written;
}

int apply_extra_charges(core::Station& st, db::WorkArea& pl, db::WorkArea& work) {
  const int caller = st.areas.selected();
  const int order = pl.order();
  pl.set_order(static_cast<int>(core::PlOrder::OperatorBooking));
  // The charges and the marks of their lines are one posting: a stop in
  // between never leaves a charge that finishing would add a second time.
  db::Intent in("AMS-Zuschlaege " + file_of_lines(work));
  // Whose it was, for the log of a station that finishes it.
  in.set_by(std::string(text::alltrim(st.g.P_BENUTZER)));
  in.lock_file(pl);
  in.lock_file(work);
  const PriceRules rules = price_rules(st);
  int applied = 0;
  for (std::uint32_t r = 1; r <= work.lastrec(); ++r) {
    work.go_to(r);
    if (work.deleted() || text::rtrim(work.get(core::pl::BCH_ART)) != "E") continue;
    const std::string ver(work.get(core::pl::VER_BCH_NR));
    const std::string name(work.get(core::pl::NAME)), first(work.get(core::pl::VORNAME));
    const double amount = work.get(core::pl::TAX_3);
    // Only lines of the extra charge's own operator booking: another
    // booking of a passenger of the same name never gets it.
    if (pl.seek(ver, db::SeekMode::Exact)) {
      for (; !pl.eof() && pl.get(core::pl::VER_BCH_NR) == ver && (pl.get(core::pl::NAME) == name || pl.get(core::pl::VORNAME) == first);
           pl.skip()) {
        if (pl.get(core::pl::NAME) != name || pl.get(core::pl::VORNAME) != first) continue;
        // A line that has a charge of this posting already has it in its draft.
        db::Draft& line = in.change(pl, pl.recno());
        line.set(core::pl::ZUSCHLAG_3, line.get(core::pl::ZUSCHLAG_3) + amount);
        line.set(core::pl::AMS_BEM, std::string(text::rtrim(line.get(core::pl::AMS_BEM))) + " /" + trimmed_amount(amount));
        show_priced_line(st, line.get(core::pl::BCH_NR), pl.recno(), line.get(core::pl::E_TIX_NR));
        // A result too wide for its field leaves the prices as they were.
        reprice(line, rules);
        ++applied;
      }
    }
    in.change(work, r).delete_record();
  }
  if (!in.empty()) {
    try {
      st.areas.journal().post(in);
    } catch (const db::PostingLeft& e) {
      core::report_posting_left(st, e, in.what());
    }
  }
  pl.set_order(order);
  st.areas.select(caller);
  return applied;
}

namespace {

// The import file of the lines renamed, as the transfer does it before its
// first line goes into the list.
void rename_import_file(core::Station& st, TransferOutcome& out) {
  const std::optional<std::filesystem::path> path =
      out.file.empty() ? std::nullopt : st.path_of(st.g.P_AMS + out.file);
  std::error_code ec;
  if (!path || !std::filesystem::exists(*path, ec)) {
    out.rename = FileRename::Missing;
    return;
  }
  errno = 0;
  if (!rename_transferred(*path)) {
    out.rename = FileRename::Failed;
    out.why = errno != 0 ? std::strerror(errno) : "rename refused";
    return;
  }
  out.rename = FileRename::Renamed;
  // The new name on disk with the lines that follow it.
  sys::sync_directory(path->parent_path());
}

}  // namespace

TransferOutcome transfer_import(core::Station& st, int /*source*/, const db::WaitPolicy& policy,
                                std::size_t batch_lines) {
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& work = st.areas.area(kWorkArea);
  const int caller = st.areas.selected();
  const std::uint32_t recno = work.recno();
  TransferOutcome out;
  out.file = file_of_lines(work);
  TransferSteps steps;
  steps.before_appends = [&] { rename_import_file(st, out); };
  // Only the sources 2 and 9 write "E" lines, so the extra charges need no
  // look at the source.
  steps.extras = [&] { apply_extra_charges(st, pl, work); };
  steps.batch_lines = batch_lines;
  const CommitResult r = transfer_work_lines(pl, work, policy, steps);
  out.lock_refused = r.status == CommitStatus::LockRefused;
  out.appended = r.appended;
  out.first_number = r.number;
  if (recno >= 1 && recno <= work.lastrec()) work.go_to(recno);
  st.areas.select(caller);
  return out;
}

std::optional<std::filesystem::path> rename_transferred(const std::filesystem::path& file) {
  struct stat from {};
  if (::stat(file.c_str(), &from) != 0) return std::nullopt;
  std::string name = file.filename().string();
  for (int i = 0; i < 64; ++i) {
    name = "_" + name;
    const std::filesystem::path to = file.parent_path() / name;
    // One rename that never replaces an existing file (a file of the same
    // day transferred before keeps its name).
    const std::error_code ec = sys::rename_file(file, to, false);
    if (!ec) return to;
    if (ec != std::errc::file_exists) {
      errno = ec.value();
      return std::nullopt;
    }
    // The name this very file has already: where the file system renames
    // without replacing only by a link and an unlink, a station stopped
    // between them left it under both names. Only the old name goes.
    struct stat there {};
    if (::stat(to.c_str(), &there) == 0 && there.st_dev == from.st_dev && there.st_ino == from.st_ino)
      return ::unlink(file.c_str()) == 0 ? std::optional(to) : std::nullopt;
  }
  return std::nullopt;
}

ImportLeft import_left(db::WorkArea& work) {
  ImportLeft left;
  if (!work.used()) return left;
  const db::FieldDesc& ams = work.field_desc(work.field(core::pl::AMS_BEM));
  const db::FieldDesc& kind = work.field_desc(work.field(core::pl::BCH_ART));
  const db::FieldDesc& nr = work.field_desc(work.field(core::pl::BCH_NR));
  const auto field = [](const char* rec, const db::FieldDesc& f) {
    return text::alltrim(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width)));
  };
  bool extras_open = false;
  work.scan([&](const char* rec, std::uint32_t) {
    if (!left.lines && field(rec, ams).empty()) return true;
    left.lines = true;
    const bool deleted = rec[0] == db::kDeletedMark;
    const std::string_view k = field(rec, kind);
    if (k == "E") {
      extras_open = extras_open || !deleted;
    } else if (deleted) {
      ++left.in_list;
    } else if (awaits_transfer(work) && db::parse_number(field(rec, nr)) != 0) {
      // A line the transfer moves (read here as handed), numbered by a
      // transfer that stopped.
      left.unfinished = true;
    }
    return true;
  });
  // The charges go on once the lines are in: not before a transfer.
  left.extras = extras_open && left.in_list > 0;
  return left;
}

bool holds_import_lines(db::WorkArea& work) {
  for (std::uint32_t r = 1; r <= work.lastrec(); ++r) {
    work.go_to(r);
    if (!text::is_blank(work.get(core::pl::AMS_BEM))) return true;
  }
  return false;
}

ImportFinish finish_stopped_import(core::Station& st, const db::WaitPolicy& policy) {
  db::WorkArea& work = st.areas.area(kWorkArea);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const ImportLeft left = import_left(work);
  if (!left.to_finish()) return ImportFinish::Nothing;
  TransferOutcome r;
  r.file = file_of_lines(work);
  try {
    if (left.unfinished) {
      r = transfer_import(st, 0, policy);
      if (r.lock_refused) return ImportFinish::ListLocked;
    }
    // The extra charges of a transfer stopped after its last line went in
    // (the transfer applies them only after lines it appended).
    if (import_left(work).extras) {
      db::FileLock lock(pl, policy);
      if (!lock) return ImportFinish::ListLocked;
      apply_extra_charges(st, pl, work);
    }
  } catch (...) {
    // A write refused part way (a full disk): what the areas still hold of
    // it never reaches a table later by the way, at a close; the finishing
    // is left whole for the next try.
    for (db::WorkArea* a : {&pl, &work}) {
      try {
        if (a->used()) a->drop_unwritten();
      } catch (const db::DbError&) {
      }
    }
    throw;
  }
  // The lines this finishing moved, not the file's: a posting the journal
  // finished, or lines in the list before, were moved by the stopped
  // transfer.
  const int moved = r.appended;
  std::string line = "transfer of a stopped import finished from " + work.table_name() + ": " +
                     std::to_string(import_left(work).in_list) + " lines of " + (r.file.empty() ? "?" : r.file) +
                     " in the list, " + std::to_string(moved) + " of them moved now";
  switch (r.rename) {
    case FileRename::NotAsked: break;
    case FileRename::Renamed: line += ", the file renamed"; break;
    case FileRename::Missing: line += ", the file renamed before or removed"; break;
    case FileRename::Failed: line += ", the file could not be renamed: " + r.why; break;
  }
  core::log_failure(st, line);
  // Nothing moved (only the extra charges were left): nothing to count.
  if (moved > 0) core::WARN(st, "Fertig ! " + std::to_string(moved) + std::string(say(st, kTransferred)));
  if (r.rename == FileRename::Failed) core::WARN(st, std::string(say(st, kNotRenamed)) + r.file);
  return ImportFinish::Finished;
}

bool settle_import_lines(core::Station& st) {
  if (import_left(st.areas.area(kWorkArea)).unfinished) core::WARN(st, say(st, kFinishing));
  if (finish_stopped_import(st, core::key_cuts_pause(st, 10, 1000)) == ImportFinish::ListLocked) {
    core::WARN(st, core::refusal_text(say(st, kListLocked), st.areas.area(core::area::kPassengerList),
                                      say(st, kNotTransferred)));
    return false;
  }
  // Lines never transferred took no seats: nothing to give back.
  return true;
}

// ---- The screen ---------------------------------------------------------------------

namespace {

struct ImportRun {
  core::Station& st;
  int source = 1;
  bool transferred = false;
};

// The cell's column entry in layout 1.
bool column_is(std::string_view aktfeld, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (aktfeld == n) return true;
  return false;
}

// The agency or operator of the line through its picker, after the question.
void change_party(core::Station& st, bool agency) {
  db::WorkArea& work = st.areas.area(kWorkArea);
  const std::uint32_t recno = work.recno();
  if (work.eof() || !core::ask_yes_no(st, agency ? kAgencyQuestion : kOperatorQuestion)) return;
  const masterdata::Pick p = agency ? masterdata::TB_AGT(st) : masterdata::TB_VER(st);
  db::WorkArea& master = st.areas.area(agency ? core::area::kAgencies : core::area::kOperators);
  st.areas.select(kWorkArea);
  work.go_to(recno);
  if (p != masterdata::Pick::Chosen || master.eof()) return;
  if (text::rtrim(master.text(agency ? "AGT_BEM" : "VER_BEM")) == "J") {
    core::TON(st, core::Tone::Attention);
    return;
  }
  db::RecordLock lock(work, recno, db::WaitPolicy::retries(5));
  if (!lock) return;
  lock.go();
  if (agency) {
    work.set(core::pl::AGT_CODE, master.text("AGT_CODE"));
    work.set(core::pl::AGENTUR, master.text("AGENTUR"));
    work.set(core::pl::AGT_PROV, master.num("AGT_PROV"));
  } else {
    work.set(core::pl::VER_CODE, master.text("VER_CODE"));
    work.set(core::pl::VERANST, master.text("VERANST"));
    work.set(core::pl::VER_PROV, master.num("VER_PROV"));
  }
  work.commit();
}

void transfer(ImportRun& run) {
  core::Station& st = run.st;
  XALT_F8(st);
  const TransferOutcome r = transfer_import(st, run.source, core::key_cuts_pause(st, 5, 1000));
  if (r.lock_refused) {
    core::WARN(st, core::refusal_text(say(st, kListLocked), st.areas.area(core::area::kPassengerList),
                                      say(st, kNotTransferred)));
    return;
  }
  if (r.appended > 0) {
    run.transferred = true;
    core::WARN(st, "Fertig ! " + std::to_string(r.appended) + std::string(say(st, kTransferred)));
    if (r.rename == FileRename::Failed) core::WARN(st, std::string(say(st, kNotRenamed)) + r.file);
  } else {
    core::WARN(st, say(st, kNothingAdded));
  }
}

// DB_AMS: the keys of the review grid.
core::BrowseKeys review_keys(ImportRun& run) {
  core::Station& st = run.st;
  core::BrowseKeys keys;
  // Every editor runs on the line under the cursor; afterwards the grid
  // stands on it again.
  const auto on_line = [&st](auto fn) {
    return [&st, fn](ui::Browse& grid, int column) {
      db::WorkArea& work = st.areas.area(kWorkArea);
      const std::uint32_t recno = work.recno();
      st.areas.select(kWorkArea);
      fn(grid, column);
      st.areas.select(kWorkArea);
      if (recno >= 1 && recno <= work.lastrec()) work.go_to(recno);
      return ui::Browse::kRefresh;
    };
  };
  keys.on(key::kDel, on_line([&st](ui::Browse&, int) {
    db::WorkArea& work = st.areas.area(kWorkArea);
    if (work.eof()) return;
    db::RecordLock lock(work, work.recno(), db::WaitPolicy::retries(5));
    if (!lock) return;
    lock.go();
    work.set(core::pl::TIX_MARK, text::rtrim(work.get(core::pl::TIX_MARK)) == "X" ? "" : "X");
    work.commit();
  }));
  keys.on(key::kF6, on_line([&st](ui::Browse&, int) { passengerlist::P_PAS_Z(st); }));
  keys.on(key::kF7, on_line([&st](ui::Browse&, int) { GEFUNDEN(st, 0); }));
  // The search leaves the grid on the line found.
  keys.on(key::kF8, [&st](ui::Browse&, int) {
    db::WorkArea& work = st.areas.area(kWorkArea);
    st.areas.select(kWorkArea);
    if (work.index_count() < static_cast<int>(core::PlOrder::OperatorBooking)) {
      core::TON(st, core::Tone::Attention);
      return ui::Browse::kContinue;
    }
    passengerlist::P_SUCH(st, 1);
    st.areas.select(kWorkArea);
    work.set_order(0);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kAltF8, on_line([&st](ui::Browse&, int) { XALT_F8(st); }));
  keys.on(key::kCtrlF8, on_line([&run](ui::Browse&, int) {
    if (!run.transferred) transfer(run);
  }));
  keys.on(key::kAltF, on_line([&st](ui::Browse&, int) {
    db::WorkArea& work = st.areas.area(kWorkArea);
    if (work.eof()) return;
    db::RecordLock lock(work, work.recno(), db::WaitPolicy::retries(5));
    if (!lock) return;
    lock.go();
    swap_legs(work);
    work.commit();
  }));
  keys.on(key::kShiftF5, on_line([&st](ui::Browse&, int) { FLG_WECH(st, kWorkArea); }));
  keys.on(key::kShiftF6, on_line([&st](ui::Browse&, int) { HR_WECH(st); }));
  keys.on(key::kEnter, on_line([&st](ui::Browse& grid, int) {
    const passengerlist::Cell cell = passengerlist::current_cell(grid);
    const std::string_view f = cell.AKTFELD;
    if (f == "TAX_1+TAX_2+TAX_3") {
      passengerlist::P_TAX(st);
    } else if (f == "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS") {
      passengerlist::P_ZUSCHL(st);
    } else if (column_is(f, {"BCH_ART", "LST_PRS", "RABATT", "EK_PRS"})) {
      passengerlist::P_PRS(st, cell);
    } else if (column_is(f, {"H_VON+' '+H_VIA+' '+H_NACH", "S_VON+' '+S_VIA+' '+S_NACH",
                             "T_VON+' '+T_VIA+' '+T_NACH", "R_VON+' '+R_VIA+' '+R_NACH"})) {
      FLG_HFN(st);
    } else if (column_is(f, {"SEX", "NAME", "VORNAME", "E_TIX_NR", "NOTIZ"})) {
      passengerlist::P_AENDX(st, cell);
    } else if (f == "AGT_CODE+' '+AGENTUR") {
      change_party(st, true);
    } else if (f == "VER_CODE+' '+VERANST") {
      change_party(st, false);
    }
  }));
  return keys;
}

// The search dialog seeks by the passenger list's orders: for the review
// the work table gets the same seven indexes, in the station's temporary
// folder (the file is per user; nobody else opens them). Without them the
// search is refused with a tone.
void index_for_search(core::Station& st, db::WorkArea& work) {
  const core::TableDef* def = core::find_table("PL_");
  if (def == nullptr) return;
  try {
    int k = 0;
    for (const core::IndexDef& ix : def->indexes) {
      const auto path = st.path_of(st.g.P_TMP + "BCHX" + std::to_string(st.g.P_BC_NR) + "_" + std::to_string(++k) +
                                   ".NTX");
      if (!path) {
        work.clear_indexes();
        return;
      }
      work.create_index(*path, ix.key);
    }
  } catch (const db::DbError&) {
    work.clear_indexes();
  }
  work.set_order(0);
}

void review(ImportRun& run) {
  core::Station& st = run.st;
  db::WorkArea& work = st.areas.area(kWorkArea);
  {
    db::FileLock lock(work, db::WaitPolicy::retries(5));
    if (lock) {
      for (std::uint32_t r = 1; r <= work.lastrec(); ++r) {
        work.go_to(r);
        if (!text::is_blank(work.get(core::pl::TIX_MARK))) work.set(core::pl::TIX_MARK, "");
      }
      work.commit();
    }
  }
  index_for_search(st, work);
  st.areas.select(kWorkArea);
  work.go_top();
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 1, say(st, kKeyHelp));
  st.console.clear(5, 1, 21, 78);
  st.console.box(6, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::KB(st);
  core::BrowseSpec spec{7, 2, 20, 77, passengerlist::PL_T1(), {}};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  core::run_browse(st, work, spec, review_keys(run));
}

// The source menu; 0 after Esc.
int choose_source(core::Station& st) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int n = 1; n <= ams::kSources; ++n) items.emplace_back(std::string(ams::source(n).menu), "");
  int preset = 1;
  const std::string configured(text::alltrim(st.settings.get(kImportDefaultSource)));
  if (!configured.empty()) {
    const int n = static_cast<int>(text::val(configured));
    if (n >= 1 && n <= ams::kSources) preset = n;
  }
  ui::Menu m = ui::vertical_menu(st.console, ui::MenuBox{5, 2, 15, 23, console::Line::single}, items, false);
  return m.run(preset);
}

}  // namespace

void BCH_AMS(core::Station& st) {
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
  // The flight tables for the start guard: a booking left unfinished by
  // booking entry gives its seats back there when the clerk discards it.
  if (!core::open_tables(st, {{"AGT"}, {"VER"}, {"FLGKONT"}, {"FLGKONTA"}}) || !core::open_table(st, {"PL_"})) {
    st.areas.close_all();
    return;
  }
  for (int area : {core::area::kAgencies, core::area::kOperators, core::area::kPassengerList}) st.areas.area(area).set_order(0);
  st.areas.select(core::area::kPassengerList);
  if (!settle_work_table(st)) {
    st.areas.close_all();
    return;
  }
  ImportRun run{st};
  run.source = choose_source(st);
  if (run.source == 0) {
    st.areas.close_all();
    return;
  }
  st.console.clear(3, 1, 3, 78);
  st.console.write(3, 2, "[" + std::string(ams::source(run.source).name) + "]       >>>");
  text::Date date = st.today() - 1;
  {
    ui::Form f(st.console);
    f.say(3, 37, "Datum:");
    f.get(3, 44, date);
    if (f.read().escaped || date.empty()) {
      st.areas.close_all();
      return;
    }
  }
  st.console.clear(5, 1, 20, 78);
  const std::string name = import_file_name(date, source_ext(st, run.source));
  st.console.write(3, 54, std::string(say(st, kFileLabel)) + name);
  const std::optional<std::filesystem::path> path =
      name.empty() ? std::nullopt : st.path_of(st.g.P_AMS + name);
  // Read and checked whole before anything is written: a malformed file
  // leaves the work table as it was.
  ams::ReadResult read;
  read.fault = ams::Fault::NotFound;
  if (path) read = ams::GETRESLIST(*path);
  if (read.fault == ams::Fault::NotFound) {
    core::WARN(st, say(st, kNotFound));
    st.areas.close_all();
    return;
  }
  if (!read.ok()) {
    core::WARN(st, ams::fault_message(read, name, st.g.P_LANG));
    st.areas.close_all();
    return;
  }
  st.console.write(5, 2, std::string(say(st, kCount)) + std::to_string(read.records.size()));
  core::WARN(st, say(st, kAnyKey));
  st.console.write(21, 2, say(st, kWait));
  st.console.flush();
  db::WorkArea* work = open_work_table(st, WorkTableStart::Fresh);
  if (work == nullptr) {
    st.areas.close_all();
    return;
  }
  write_import_lines(st, *work, read.records, run.source, date, name);
  st.console.clear(21, 1, 21, 78);
  core::WARN(st, say(st, kDone));
  review(run);
  st.areas.close_all();
  st.console.clear(5, 1, 21, 78);
  st.console.clear(23, 1, 23, 78);
  core::WARN(st, say(st, kAnyKey));
}

}  // namespace pelora::bookings

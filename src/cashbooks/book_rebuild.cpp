// "Bch.-Kasse" (BCH_K_REORG): the cost ("V") and revenue ("K") rows of the
// booking cash book BH_<year> rebuilt from the passenger list.
//
// The new rows replace the old ones in one step: they are appended with the
// delete mark (a book that is never counted with them) and the book is then
// rewritten beside itself without the old K and V rows and with the new
// ones unmarked, and renamed over the old file. A run cut short leaves the
// old rows or the new ones, never a book without them; rows typed by hand
// stay.

#include <memory>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/data_files.h"
#include "cashbooks/cashbooks.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/maintenance_item.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/ntx.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {

using namespace core;
using namespace core::maintenance;

namespace {

constexpr std::string_view kBookLabel = "BUCHUNGSKASSE";

// One row to be written.
struct RebuiltRow {
  text::Date datum;
  char code;  // 'V' cost, 'K' revenue
  double amount;
  std::string bez, art;
};

// The fields of the list a booking's rows are made from.
struct LineFields {
  explicit LineFields(db::WorkArea& pl, bool variant_a)
      : bch_nr(pl.field(core::pl::BCH_NR)), bemerkung(pl.field(core::pl::BEMERKUNG)), ek_prs(pl.field(core::pl::EK_PRS)),
        vk_prs(pl.field(core::pl::VK_PRS)), bch_dat(pl.field(core::pl::BCH_DAT)), bez_ver(pl.field(core::pl::BEZ_VER)),
        bez_knd(pl.field(core::pl::BEZ_KND)), party(pl.field(variant_a ? "VER_CODE" : "AGT_CODE")),
        bch_art(pl.field(core::pl::BCH_ART)), tix(pl.field(core::pl::E_TIX_NR)), name(pl.field(core::pl::NAME)) {}
  db::FieldRef bch_nr, bemerkung, ek_prs, vk_prs, bch_dat, bez_ver, bez_knd, party, bch_art, tix, name;
};

// The booking being summed: its lines follow one another in the list.
class Booking {
 public:
  Booking(db::WorkArea& pl, bool variant_a) : f_(pl, variant_a) {}

  // Adds the line `pl` reads now; the rows of the booking before it when
  // the line starts another one.
  void add(db::WorkArea& pl, std::vector<RebuiltRow>& rows) {
    const double nr = pl.num(f_.bch_nr);
    if (open_ && nr != nr_) flush(rows);
    open_ = true;
    nr_ = nr;
    if (text::is_blank(pl.text(f_.bemerkung))) {
      cost_ += pl.num(f_.ek_prs);
      revenue_ += pl.num(f_.vk_prs);
    }
    // The rows carry what the booking's last line says: kept raw here and
    // made into texts once per booking.
    last_.datum = pl.date(f_.bch_dat);
    last_.bez_ver = pl.text(f_.bez_ver);
    last_.bez_knd = pl.text(f_.bez_knd);
    last_.party = pl.text(f_.party);
    last_.bch_art = pl.text(f_.bch_art);
    last_.tix = pl.text(f_.tix);
    last_.name = pl.text(f_.name);
  }

  void flush(std::vector<RebuiltRow>& rows) {
    if (!open_) return;
    const std::string art = "[" + last_.party + "]  " + std::string(text::rtrim(last_.bch_art)) + "#" +
                            std::to_string(static_cast<long long>(nr_)) + "   TX:" + last_.tix.substr(0, 2) +
                            "   " + std::string(text::alltrim(last_.name));
    rows.push_back({last_.datum, 'V', cost_, std::string(text::rtrim(last_.bez_ver)), art});
    rows.push_back({last_.datum, 'K', revenue_, std::string(text::rtrim(last_.bez_knd)), art});
    open_ = false;
    cost_ = revenue_ = 0;
  }

 private:
  // The last line's fields as the list holds them.
  struct Last {
    text::Date datum;
    std::string bez_ver, bez_knd, party, bch_art, tix, name;
  };
  LineFields f_;
  bool open_ = false;
  double nr_ = 0, cost_ = 0, revenue_ = 0;
  Last last_;
};

// Takes the indexes off the book for its rebuild, marked half-written
// first: a run cut short anywhere before they are built anew leaves
// indexes their next user rebuilds from the book, and the new rows cost no
// index update each (the rewrite rebuilds them all anyway). Returns what
// to build at the end.
std::vector<db::WorkArea::NewIndex> detach_indexes(db::WorkArea& a) {
  std::vector<db::WorkArea::NewIndex> specs;
  for (int i = 1; i <= a.index_count(); ++i) {
    const db::IndexInfo info = a.index_info(i);
    specs.push_back({info.path, info.key_expr});
  }
  a.clear_indexes();
  // The book is open exclusively: nobody else has these files open.
  for (const db::WorkArea::NewIndex& s : specs) {
    std::unique_ptr<db::NtxIndex> ix;
    db::NtxStatus why = db::NtxIndex::open(s.path, false, &ix);
    if (why) why = ix->mark_for_rebuild();
    if (!why && !why.needs_rebuild()) throw db::DbError(why.message());
  }
  return specs;
}

bool is_row_of_the_list(std::string_view code) {
  const std::string_view c = text::alltrim(code);
  return c == "K" || c == "V";
}

}  // namespace

bool BCH_K_REORG(Station& st) {
  show_wait(st);
  const std::string book = "BH_" + st.g.P_JAHR;
  // A missing book is made from the template, a missing index built.
  if (!st.areas.resolve(book, ".DBF")) {
    const TemplateCopy made = copy_template(st, "KX", book);
    if (made == TemplateCopy::NoTemplate || made == TemplateCopy::Failed) {
      NF(st);
      return false;
    }
  }
  if (!build_missing_indexes(st, "BH_", name_args(st))) return false;
  if (!open_for_item(st, {{.table = "BH_", .label = kBookLabel, .area = kBookArea},
                          {.table = "PL_", .label = "PASSAGIERLISTE", .area = core::area::kPassengerList, .indexes = false,
                           .mode = db::OpenMode::Shared}}))
    return false;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& bh = st.areas.area(kBookArea);
  // Nobody writes the list while it is read.
  db::FileLock lock(pl, db::WaitPolicy::retries(50, 100));
  if (!lock) {
    const db::OpenResult held = held_elsewhere(pl);
    st.areas.close(core::area::kPassengerList);
    st.areas.close(kBookArea);
    NF(st, held, "Buchungskasse nicht neu aufgebaut !");
    return false;
  }
  std::vector<RebuiltRow> rows;
  {
    ProgressBox box(st, 7, 3, 10, 24, {"BCH-NR ....:", "NR. .......:"});
    Booking booking(pl, core::business_variant(st).is_agency());
    const db::FieldRef bch_nr = pl.field(core::pl::BCH_NR);
    pl.set_order(0);
    // Read in place: the list is only read, under the file lock.
    pl.scan([&](const char* rec, std::uint32_t recno) {
      box.set(0, pl.num(bch_nr));
      box.set(1, static_cast<double>(recno));
      // A line with the delete mark is on its way out of the list.
      if (rec[0] != db::kDeletedMark) booking.add(pl, rows);
      return true;
    });
    booking.flush(rows);  // the list's last booking too
  }
  lock.release();

  // Which rows of the book stay: not deleted, not a row of the list.
  std::vector<bool> keep(bh.lastrec() + 1, false);
  bh.set_order(0);
  const db::FieldRef code = bh.field(core::kx::CODE);
  bh.scan([&](const char* rec, std::uint32_t recno) {
    keep[recno] = rec[0] != db::kDeletedMark && !is_row_of_the_list(bh.text(code));
    return true;
  });
  const std::uint32_t old_count = bh.lastrec();
  const db::FieldRef datum = bh.field(core::kx::DATUM), code_f = bh.field(core::kx::CODE),
                     ausgabe = bh.field(core::kx::AUSGABE), einnahme = bh.field(core::kx::EINNAHME),
                     bez = bh.field(core::kx::BEZ), art = bh.field(core::kx::ART);
  const std::vector<db::WorkArea::NewIndex> indexes = detach_indexes(bh);
  // Written in large batches: the book is open exclusively.
  bh.begin_bulk_appends();
  for (const RebuiltRow& r : rows) {
    bh.append_blank();
    bh.set_date(datum, r.datum);
    bh.set_text(code_f, std::string_view(&r.code, 1));
    bh.set_num(r.code == 'V' ? ausgabe : einnahme, r.amount);
    bh.set_text(bez, r.bez);
    bh.set_text(art, r.art);
    bh.delete_record();
  }
  bh.end_bulk_appends();
  bh.rewrite([&](char* rec, std::uint32_t recno) {
    if (recno > old_count) {
      rec[0] = ' ';  // the new rows take the place of the old
      return true;
    }
    return static_cast<bool>(keep[recno]);
  });
  bh.create_indexes(indexes);
  db::durable_commit(st.areas);
  st.areas.close(core::area::kPassengerList);
  st.areas.close(kBookArea);
  st.areas.select(core::area::kPassengerList);
  WARN(st, kPressKey);
  return true;
}

}  // namespace pelora::cashbooks

// "Bch.-Kasse" (BCH_K_REORG): the cost ("V") and revenue ("K") rows of the
// booking cash book BH_<year> rebuilt from the passenger list.
//
// The new rows replace the old ones in one step: they are appended with the
// delete mark (a book that is never counted with them) and the book is then
// rewritten beside itself without the old K and V rows and with the new
// ones unmarked, and renamed over the old file. A run cut short leaves the
// old rows or the new ones, never a book without them; rows typed by hand
// stay.

#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/reorg.h"
#include "core/reorg_detail.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::core {

using namespace reorg_detail;

namespace {

constexpr int kBookArea = 20;
constexpr std::string_view kBookLabel = "BUCHUNGSKASSE";

// One row to be written.
struct BookRow {
  text::Date datum;
  char code;  // 'V' cost, 'K' revenue
  double amount;
  std::string bez, art;
};

// The booking being summed: its lines follow one another in the list.
class Booking {
 public:
  explicit Booking(bool variant_a) : variant_a_(variant_a) {}

  // Adds the current line of `pl`; the rows of the booking before it when
  // the line starts another one.
  void add(db::WorkArea& pl, std::vector<BookRow>& rows) {
    const double nr = pl.num("BCH_NR");
    if (open_ && nr != nr_) flush(rows);
    open_ = true;
    nr_ = nr;
    if (text::is_blank(pl.text("BEMERKUNG"))) {
      cost_ += pl.num("EK_PRS");
      revenue_ += pl.num("VK_PRS");
    }
    // The rows carry what the booking's last line says.
    datum_ = pl.date("BCH_DAT");
    bez_ver_ = std::string(text::rtrim(pl.text("BEZ_VER")));
    bez_knd_ = std::string(text::rtrim(pl.text("BEZ_KND")));
    art_ = "[" + std::string(pl.text(variant_a_ ? "VER_CODE" : "AGT_CODE")) + "]  " +
           std::string(text::rtrim(pl.text("BCH_ART"))) + "#" +
           std::to_string(static_cast<long long>(nr)) + "   TX:" + std::string(pl.text("E_TIX_NR").substr(0, 2)) + "   " +
           std::string(text::alltrim(pl.text("NAME")));
  }

  void flush(std::vector<BookRow>& rows) {
    if (!open_) return;
    rows.push_back({datum_, 'V', cost_, bez_ver_, art_});
    rows.push_back({datum_, 'K', revenue_, bez_knd_, art_});
    open_ = false;
    cost_ = revenue_ = 0;
  }

 private:
  bool variant_a_;
  bool open_ = false;
  double nr_ = 0, cost_ = 0, revenue_ = 0;
  text::Date datum_;
  std::string bez_ver_, bez_knd_, art_;
};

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
                          {.table = "PL_", .label = "PASSAGIERLISTE", .area = 1, .indexes = false,
                           .mode = db::OpenMode::Shared}}))
    return false;
  db::WorkArea& pl = st.areas.area(1);
  db::WorkArea& bh = st.areas.area(kBookArea);
  // Nobody writes the list while it is read.
  db::FileLock lock(pl, db::WaitPolicy::retries(50, 100));
  if (!lock) {
    st.areas.close(1);
    st.areas.close(kBookArea);
    NF(st);
    return false;
  }
  std::vector<BookRow> rows;
  {
    ProgressBox box(st, 7, 3, 10, 24, {"BCH-NR ....:", "NR. .......:"});
    Booking booking(text::alltrim(st.g.P_VERSION) == "A");
    pl.set_order(0);
    pl.for_each([&] {
      box.set(0, pl.num("BCH_NR"));
      box.set(1, static_cast<double>(pl.recno()));
      // A line with the delete mark is on its way out of the list.
      if (!pl.deleted()) booking.add(pl, rows);
      return true;
    });
    booking.flush(rows);  // the list's last booking too
  }
  lock.release();

  // Which rows of the book stay: not deleted, not a row of the list.
  std::vector<bool> keep(bh.lastrec() + 1, false);
  bh.set_order(0);
  const db::FieldRef code = bh.field("CODE");
  bh.for_each([&] {
    keep[bh.recno()] = !bh.deleted() && !is_row_of_the_list(bh.text(code));
    return true;
  });
  const std::uint32_t old_count = bh.lastrec();
  const db::FieldRef datum = bh.field("DATUM"), code_f = bh.field("CODE"), ausgabe = bh.field("AUSGABE"),
                     einnahme = bh.field("EINNAHME"), bez = bh.field("BEZ"), art = bh.field("ART");
  for (const BookRow& r : rows) {
    bh.append_blank();
    bh.set_date(datum, r.datum);
    bh.set_text(code_f, std::string(1, r.code));
    bh.set_num(r.code == 'V' ? ausgabe : einnahme, r.amount);
    bh.set_text(bez, r.bez);
    bh.set_text(art, r.art);
    bh.delete_record();
  }
  bh.commit();
  bh.rewrite([&](char* rec, std::uint32_t recno) {
    if (recno > old_count) {
      rec[0] = ' ';  // the new rows take the place of the old
      return true;
    }
    return static_cast<bool>(keep[recno]);
  });
  db::durable_commit(st.areas);
  st.areas.close(1);
  st.areas.close(kBookArea);
  st.areas.select(1);
  WARN(st, kPressKey);
  return true;
}

}  // namespace pelora::core

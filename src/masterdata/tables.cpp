/*
 * Opens master tables together with the indexes their catalogue entry lists. KeepArea records a
 * work area's table, filter, order and position, and puts them back when it is destroyed.
 */
#include "masterdata/tables.h"

#include <vector>

#include "core/catalogue.h"

namespace pelora::masterdata {

bool open_master_table(core::Station& st, std::string_view table, int area, db::OpenMode mode,
                       std::string_view alias) {
  const core::TableDef* t = core::find_table(table);
  // An uncatalogued table or a failed open gives false. An empty alias means the table's own name.
  if (t == nullptr || !st.use(area, table, mode, alias.empty() ? table : alias)) return false;
  // The area actually used is read back from the selection made by the open.
  area = st.areas.selected();
  std::vector<std::string> names;
  for (const core::IndexDef& ix : t->indexes) names.emplace_back(ix.file);
  // If the indexes cannot be set, the table is closed, so no half-opened area is left behind.
  if (!names.empty() && !st.areas.set_index(area, names)) {
    st.areas.close(area);
    return false;
  }
  st.areas.area(area).set_order(0);
  return true;
}

KeepArea::KeepArea(db::WorkArea& a)
    : a_(a),
      table_id_(a.table_id()),
      recno_(a.recno()),
      eof_(a.eof()),
      order_(a.order()),
      filter_(a.filter_text()) {}

KeepArea::~KeepArea() {
  try {
    // Nothing is restored if the area has been closed or now holds another table.
    if (!a_.used() || a_.table_id() != table_id_) return;
    // The filter is restored first, then the order and then the position, because the filter and
    // the order decide which record go_to and skip reach.
    if (a_.filter_text() != filter_) {
      if (filter_.empty())
        a_.clear_filter();
      else
        a_.set_filter(filter_);
    }
    if (a_.order() != order_) a_.set_order(order_);
    // An end-of-file position is rebuilt by going to the last record and skipping one past it.
    if (eof_) {
      a_.go_bottom();
      if (!a_.eof()) a_.skip(1);
    } else if (a_.recno() != recno_) {
      a_.go_to(recno_);
    }
  } catch (...) {
    // Putting a window's table back must never end the caller.
  }
}

}  // namespace pelora::masterdata

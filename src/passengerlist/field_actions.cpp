// Small editors of single fields of a passenger line, started from the
// browses' key handlers: the raw cell edit, shared by every browse of the
// system.

#include "core/core.h"
#include "passengerlist/cell_edit.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {

Cell current_cell(ui::Browse& grid) {
  const ui::BrowseColumn& c = grid.column(grid.current_column());
  return {grid, c.expression, c.picture};
}

std::optional<ui::ReadResult> edit_in_place(core::Station& st, const Cell& cell) {
  db::WorkArea& a = st.areas.current();
  const std::string_view name = text::alltrim(cell.AKTFELD);
  // A computed column has no field to write the typed value into; its
  // callers are meant to send only plain fields, so anything else is
  // refused here rather than written into a field it happens to start with.
  if (!a.used() || a.eof() || a.field_index(name) < 0) return std::nullopt;
  db::RecordLock lock(a);
  if (!lock) return std::nullopt;
  const ui::ReadResult r = cell.grid.edit_cell(core::record_binding(a, name), cell.AKTPICT);
  lock.release();
  if (r.updated) db::durable_commit(st.areas);
  return r;
}

bool P_AENDX(core::Station& st, const Cell& cell) {
  core::TON(st, 3);
  const std::optional<ui::ReadResult> r = edit_in_place(st, cell);
  return r && r->updated;
}

}  // namespace pelora::passengerlist

// The option list: the bookings whose option date falls within the next
// seven days, from the main menu's option question and the printout menu.

#include <string>

#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "documents/documents.h"
#include "passengerlist/line_lists.h"
#include "passengerlist/passengerlist.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

// F9: the passenger-list printout of the listed lines, preset to the
// return list of the option week without grouping.
void print_options(core::Station& st) {
  documents::ListPrint o;
  o.PL_ST = 'P';
  o.P_MENU = 5;
  o.FLG = "R";
  o.X_DAT_VON = st.today();
  o.X_DAT_BIS = st.today() + 7;
  o.AE = true;
  o.BE = false;
  o.PS = false;
  o.NO = true;
  o.TB = true;
  o.HB = false;
  o.FNRECNO = 0;
  o.GFA = ' ';
  const std::optional<core::OutputRequest> req = ask_destination(st);
  if (!req) return;
  documents::list_printout(st, *req, o);
}

// The browse keys of the option list.
core::BrowseKeys DB_OPT(core::Station& st) {
  return list_keys(st, [&st] { print_options(st); });
}

}  // namespace

void P_OPTION(core::Station& st) {
  if (!open_work_list(st)) return;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& work = st.areas.area(kWorkListArea);
  const text::Date from = st.today(), to = st.today() + 7;
  const db::FieldRef option = pl.field(core::pl::OPTION), status = pl.field(core::pl::BEMERKUNG), nr = pl.field(core::pl::BCH_NR);
  // In option-date order the lines of the week follow each other.
  for (pl.seek(text::to_dtos(from)); !pl.eof(); pl.skip()) {
    const text::Date d = pl.date(option);
    if (d > to) break;
    st.console.write(23, 2, text::transform(static_cast<double>(pl.recno()), "9999999") + "  " +
                                text::transform(pl.num(nr), "9999999"));
    if (d < from || core::line_status(pl.text(status)) == core::LineStatus::MarkedForPurge) continue;
    work.append_from_record(pl);
    work.unlock();
  }
  if (work.lastrec() == 0) {
    no_entry(st);
    return;
  }
  browse_work_list(st, "[ BUCHUNGEN MIT OPTION ]", DB_OPT(st), true);
}

}  // namespace pelora::passengerlist

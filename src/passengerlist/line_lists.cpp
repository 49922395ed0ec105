/*
 * Opens the passenger list with a fresh work table of its structure and browses that table with
 * keys that return to the record they stood on. browse_work_list and no_entry both close every
 * table at the end. ask_destination turns the two print questions into an output request.
 */
#include "passengerlist/line_lists.h"

#include <cstdint>
#include <optional>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/table_ops.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {

namespace key = console::key;

namespace {
constexpr std::string_view kListNotMade = "Liste nicht erstellt !";
}  // namespace

bool open_work_list(core::Station& st) {
  db::WorkArea* pl = core::open_table(st, {"PL_", core::area::kPassengerList});
  db::WorkArea* work = nullptr;
  // Without a path nothing is copied, and the bare NF below reports the failure.
  const std::optional<std::filesystem::path> path = st.path_of(st.g.P_TMPB);
  if (pl != nullptr && path) {
    // Closed before the copy, so the area does not still hold a table at that path.
    st.areas.close(kWorkListArea);
    try {
      db::copy_structure(*pl, *path);
      const db::OpenResult r = core::try_open_table(st, {"TMPB_", kWorkListArea, db::OpenMode::Shared, false});
      if (r)
        work = &st.areas.area(kWorkListArea);
      else
        core::NF(st, r, kListNotMade);
    } catch (const db::DbError& e) {
      // The user's work table, held by a run of the same user elsewhere.
      core::NF(st, *path, e, kListNotMade);
      work = nullptr;
    }
  }
  // Any failure closes every table, including the passenger list when it did open. A failed open
  // of the passenger list adds no message here.
  if (pl == nullptr || work == nullptr) {
    if (pl != nullptr && !path) core::NF(st);
    st.areas.close_all();
    return false;
  }
  // Option-date order is the order in which the option list seeks its start date.
  pl->set_order(static_cast<int>(core::PlOrder::Option));
  st.areas.select(core::area::kPassengerList);
  return true;
}

void no_entry(core::Station& st) {
  core::TON(st, core::Tone::Attention);
  st.areas.close_all();
  core::WARN(st, "Kein Eintrag ! Bitte eine Taste druecken !");
}

core::BrowseKeys list_keys(core::Station& st, const std::function<void()>& print) {
  core::BrowseKeys keys;
  keys.edge_tone = core::Tone::Saved;
  // Every key returns to the work list on the record it stood on.
  auto back = [&st](std::uint32_t recno) {
    st.areas.select(kWorkListArea);
    st.areas.area(kWorkListArea).go_to(recno);
  };
  keys.on(key::kF6, [&st, back](ui::Browse&, int) {
    // The record number is read before the action runs, because the action may select another area
    // or move the work list's pointer.
    const std::uint32_t recno = st.areas.area(kWorkListArea).recno();
    st.areas.select(kWorkListArea);
    P_PAS_Z(st);
    back(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF7, [&st, back](ui::Browse&, int) {
    const std::uint32_t recno = st.areas.area(kWorkListArea).recno();
    st.areas.select(kWorkListArea);
    bookings::GEFUNDEN(st, 0);
    back(recno);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF9, [&st, back, print](ui::Browse&, int) {
    const std::uint32_t recno = st.areas.area(kWorkListArea).recno();
    print();
    back(recno);
    return ui::Browse::kRefresh;
  });
  return keys;
}

void browse_work_list(core::Station& st, std::string_view title, const core::BrowseKeys& keys, bool marker) {
  db::WorkArea& work = st.areas.area(kWorkListArea);
  st.areas.select(kWorkListArea);
  work.go_top();
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "[F6]:Pas.-Zahl  [F7]:Info  [F9]:Drucken   [Esc]:Ende");
  st.console.write(5, 3, title);
  st.console.box(6, 2, 21, 77, console::Line::single, st.console.colours().standard(), true);
  core::KB(st);
  core::BrowseSpec spec{7, 3, 20, 76, PL_T1(), {}};
  if (marker) spec.options.deleted_marker_col = 1;
  core::run_browse(st, work, spec, keys);
  // Once the browse ends, every table is closed, so browsing again needs open_work_list first.
  core::CLSX(st);
  st.areas.close_all();
}

std::optional<core::OutputRequest> ask_destination(core::Station& st) {
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       expr::Value(std::string("D")), "!");
  // Esc at either question yields nullopt. The letterhead is asked even for an unknown destination
  // letter, which is rejected only afterwards.
  if (st.console.last_key() == key::kEsc) return std::nullopt;
  const std::string letter(text::alltrim(dest.is_text() ? dest.text() : std::string_view()));
  const expr::Value head = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion), st.g.P_KD, "!");
  if (st.console.last_key() == key::kEsc) return std::nullopt;
  if (!core::destination_of(st.g.P_LANG, letter)) return std::nullopt;
  // The fax number and recipient are blank-filled to 18 and 40 characters rather than left empty.
  return core::OutputRequest{.AD = letter,
                             .KD = std::string(text::alltrim(head.is_text() ? head.text() : std::string_view())),
                             .F_FAX_NR = std::string(18, ' '),
                             .E_EML_E = std::string(40, ' ')};
}

}  // namespace pelora::passengerlist

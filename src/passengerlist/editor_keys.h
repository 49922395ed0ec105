#pragma once
// The key dispatch of the three passenger-list browses, as one table of
// data: key, columns by editor id (none: any column), condition, editor, and
// whether natural record order is selected first. The first row whose key,
// column and condition match runs; keys without a matching row do nothing.
// Layouts 2 and 3 are the table of layout 1 with their changes applied.
// Afterwards the browse selects area::kPassengerList and its sort order again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/permissions.h"
#include "core/screen_roles.h"
#include "passengerlist/editor_settings.h"
#include "core/station.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/work_area.h"
#include "platform/ui/browse.h"

namespace pelora::passengerlist {

// What the rows start. The editors not on main yet say that they are not
// available (run_editor); their rows are final, only the call changes.
enum class Editor {
  Leave, SortMenu, P_AENDX, P_FLG_KE, P_BCH_UB, P_AEND, P_TX_BEM, P_NAME, KNDADR, FLG_WECH, HR_WECH,
  P_HR_AE, P_HR_OP, P_OP_HR, P_FLG_AX, P_HR_RH, P_FG, P_LEIST, P_VER, P_PRS, P_AGT, P_PROVS, P_DI, P_RCK,
  P_PDF, P_TAX, P_ZUSCHL, P_VERSICH, P_STR, P_PRS_X, P_BEZ, P_STOR, P_TX_ART, BEZ_INFO, P_PAS_Z,
  BookingCount, TIX_PRT, GEFUNDEN, P_SUCH, P_FLG_X, P_NOTIZ, P_HTL, P_AGT_I,
};
std::string_view editor_name(Editor e);

// The line a row needs.
enum class Line { Any, Active, NotMarked, Cancelled };

// Further conditions of a row, as bits.
enum Check : unsigned {
  kNoCheck = 0,
  kBothUnpaid = 1u << 0,         // BEZ_KND and BEZ_VER "-"
  kBothPaid = 1u << 1,           // BEZ_KND and BEZ_VER "+"
  kOperatorUnpaid = 1u << 2,     // BEZ_VER "-"
  kCustomerUnpaid = 1u << 3,     // BEZ_KND "-"
  kOperatorFixed = 1u << 4,      // F_P "F"
  kAgencyFixedOrV = 1u << 5,     // AGT_F_P "F" or "V"
  kNotVariantA = 1u << 6,        // business variant not "A"
  kVariantAOrV3 = 1u << 7,       // business variant "A" or "V3"
  kLegDated = 1u << 8,           // the row's leg has a date
  kLegRemarkEmpty = 1u << 9,     // the row's leg remark is empty
  kLegOpen = 1u << 10,           // the row's leg remark is "OPEN"
  kRawEditUser = 1u << 11,       // the user named for the raw cell edit
  kPlainField = 1u << 12,        // the column shows one field of the table
  kSupervisor = 1u << 13,        // P_SV
  kNameCode = 1u << 14,          // row 10: the supervisor code, with its setting
  kRequestMarkCode = 1u << 15,   // row 57: the supervisor code, unless its setting
};

struct KeyRow {
  int n;                             // the row's number in the dispatch table
  int key;
  std::vector<Column> columns;       // empty: any column
  Line line = Line::Any;
  std::vector<core::Right> rights;   // all of them
  unsigned checks = kNoCheck;
  Editor editor;
  bool natural = false;              // natural record order first
  std::optional<core::Tone> tone;    // TON before the editor
  char leg = 0;                      // the leg of a leg row
  int arg = 0;                       // the editor's number argument (mode, hotel, area)
};

// The table of a layout, in the order it is searched.
std::vector<KeyRow> key_rows(Layout layout);

// What lives as long as one browse.
struct KeyState {
  Layout layout = Layout::T1;
  int order = 0;       // the sort menu's choice: 0 natural, 1-7 the indexes
  bool X_SVR = false;  // the supervisor code was accepted in this browse
  std::string AKTFELD, AKTPICT;  // the entry and picture of the column under the cursor
  // The editor id of that column, as the grid's column carries it; unset:
  // the id of the entry AKTFELD in the layout.
  std::optional<Column> column;
};

// One run of a row's editor.
struct EditorCall {
  core::Station& st;
  const KeyRow& row;
  KeyState& state;
  ui::Browse* grid;  // the browse's grid (in-place editors); null outside a grid
};

// The editors and the supervisor-code prompt the dispatch calls; tests put
// recorders in their place.
struct Editors {
  std::function<void(EditorCall&)> run;
  std::function<bool(core::Station&)> sv_code;
};
// The real ones.
void run_editor(EditorCall& call);
Editors real_editors();

// The key handler of the browses (DB_PL_T1, DB_PL_T2, DB_PL_T3 by the
// state's layout) for `key` on the current line of area::kPassengerList and the column
// in state.column (or state.AKTFELD). Returns 0 (leave the browse), 1 (go on: no row ran) or
// 2 (redraw: a row ran, which may have changed the line or its place).
// Area 1 and the sort order are selected again afterwards.
int DB_PL_T(core::Station& st, KeyState& state, int key, ui::Browse* grid, const Editors& editors);

}  // namespace pelora::passengerlist

#pragma once
// MasterDef: one master table's screen described as data. Every master
// table (operators, agencies, incoming agencies, hotels, customers,
// private addresses, airlines, airports) is kept through the same screen:
// a form on the left of the work area, a side menu of six entries, a
// search form that becomes a filter, a record viewer, editing under a
// record lock, insertion, deletion by mark and exclusive pack, reindexing
// and the address list. run_master() is that screen; a table's MasterDef
// says only what differs: its form, its search fields, its rights, how a
// new record gets its code, its texts, and a few hooks for the rest.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/screens.h"
#include "core/station.h"
#include "masterdata/code_uses.h"
#include "masterdata/search_filter.h"
#include "platform/db/work_area.h"

namespace pelora::masterdata {

// The form is the kernel's form description (core/screens.h): a fixed text
// is a core::FormLabel; a value is a core::FormItem, shown in the viewer and
// offered in the edit and insert forms in the order of the table, with the
// flags below telling the screen how:
// - insert_picture: its picture in the insert form ("" = picture);
// - shown_only: shown in the viewer only, never offered for input (a code
//   that cannot be changed, a field another screen maintains);
// - insert_only: offered when a record is inserted, only shown in "Aendern";
// - folded: the typed value passes through SZ (names kept in upper case with
//   their umlauts, so the name order finds them).
using core::FormItem;
using core::FormLabel;

// An item offered for input (with its own picture in the insert form).
constexpr FormItem input(std::string_view field, int row, int col, std::string_view picture,
                         std::string_view insert_picture = {}) {
  return FormItem{.row = row, .col = col, .name = field, .picture = picture, .insert_picture = insert_picture};
}
// An item that is shown only.
constexpr FormItem shown(std::string_view field, int row, int col, std::string_view picture) {
  return FormItem{.row = row, .col = col, .name = field, .picture = picture, .shown_only = true};
}
// A name offered for input and stored through SZ.
constexpr FormItem name_input(std::string_view field, int row, int col, std::string_view picture) {
  return FormItem{.row = row, .col = col, .name = field, .picture = picture, .folded = true};
}
// An item offered at insertion, shown only in "Aendern".
constexpr FormItem insert_input(std::string_view field, int row, int col, std::string_view picture) {
  return FormItem{.row = row, .col = col, .name = field, .picture = picture, .insert_only = true};
}

// How "Eingeben" gives a new record its key.
enum class InsertKind {
  // The code is drawn (highest + 1) when the record is stored; the name
  // must be new.
  DrawnCode,
  // Code and name are typed like every other value and are not checked
  // against other records (two airlines may share a code); the record is
  // stored when either is filled. The new record is not chosen, so
  // "Aendern" and "Loeschen" need a search first.
  TypedKey,
};

// How "Aendern" writes.
enum class EditKind {
  // Fields bound to the record under the record lock held while the form
  // is open; each is written when it is left after a change.
  Direct,
  // The record copied into form variables; the values are written under the
  // record lock after the form.
  Variables,
};

struct MasterDef;

// A search that seeks one key instead of filtering (the customers' search
// by name or number).
struct SeekWay {
  int order = 0;
  expr::Value key;
};

// An entry of the side menu after the six of every screen; it acts only
// when the table has records. Returns false to end the screen.
struct MenuExtra {
  std::string_view label;
  std::function<bool(core::Station&, db::WorkArea&)> action;
};

// What a table adds to the engine at a few points; every hook may be empty.
struct MasterHooks {
  // Draws what the form shows besides the values (the own-agency mark) for
  // the current record, or blanks it when `area` is null.
  std::function<void(core::Station&, db::WorkArea* area)> decorate;
  // Whether a field of the current record is offered in "Aendern" (the own
  // agency's identity fields are shown, not offered).
  std::function<bool(core::Station&, db::WorkArea&, std::string_view field)> editable;
  // Why the current record is not deleted, whatever uses its code ("": it
  // may be): the own agency, whose address and numbers the letterhead and
  // the mail sender are taken from.
  std::function<std::string(core::Station&, db::WorkArea&)> refuse_delete;
  // Turns a value typed in "Aendern" into the one stored (SZ on a name).
  std::function<std::string(core::Station&, std::string_view field, std::string_view value)>
      edit_value;
  // Why a value typed in "Aendern" is not stored ("": it is); the field
  // keeps its stored value and the message is shown once the record is
  // written and released (a hotel code that price sheets still carry).
  std::function<std::string(core::Station&, db::WorkArea&, std::string_view field,
                            std::string_view value)>
      refuse_change;
  // Values asked after the form of "Aendern" and "Eingeben" that the form
  // does not hold (a hotel's incoming agency from its picker); `set` takes
  // each into the values stored with the others.
  using SetValue = std::function<void(std::string_view field, std::string_view value)>;
  std::function<void(core::Station&, const SetValue& set)> more_input;
  // The seek a search's values ask for (the values in the order of the
  // search fields), or nothing for the filter of the filled values.
  std::function<std::optional<SeekWay>(std::span<const std::string> values)> seek_way;
  // Whether a duplicate found at insertion is stored all the same (after
  // the warning).
  std::function<bool(const core::Station&)> accept_duplicates;
};

struct MasterDef {
  // ---- Table -----------------------------------------------------------
  std::string_view table;  // catalogue name and alias ("VER")
  int area = 0;            // fixed work area
  std::string_view dat;    // table name handed to the address list

  // ---- Form --------------------------------------------------------------
  int frame_top = 5, frame_left = 3, frame_bottom = 21, frame_right = 63;
  std::span<const FormLabel> labels;
  std::span<const FormItem> items;  // in input order
  // The order the screen works in after opening, inserting and reindexing
  // (0: record order).
  int start_order = 0;

  // ---- Search ---------------------------------------------------------------
  std::span<const SearchField> search;
  std::string_view viewer_help;  // row 23 while the viewer runs
  bool help_before_search = false;  // viewer_help shown already over the search form
  // The order the viewer runs in after a search (0: as the table stands);
  // record order is selected again when the viewer ends.
  int viewer_order = 0;
  // The order of a filter search (-1: the one in force).
  int search_order = -1;

  // ---- Rights: P_B<n> for "Aendern", "Eingeben", "Loeschen"; 0: everybody ----
  int permission = 0;

  // ---- Change -----------------------------------------------------------------
  EditKind edit = EditKind::Direct;
  std::string_view edit_help;  // row 23 in the edit loop
  // Order selected after an edit (0: leave it).
  int order_after_edit = 0;

  // ---- Code and insert ---------------------------------------------------------
  InsertKind insert = InsertKind::DrawnCode;
  // The code of a new record is the highest one + 1 with leading zeros (a
  // number field: the number), drawn when the record is stored; it is never
  // typed at insertion. No code field: records have no code.
  std::string_view code_field;  // "VER_CODE"
  std::string_view code_label;  // "VER-CODE": names the code in messages
  int code_digits = 3;          // 0: a number field
  int code_order = 1;  // the order in which codes are sorted
  // Codes typed at insertion instead of drawn: the code is asked first and
  // refused with `duplicate_code` when a record has it already; "Aendern"
  // (EditKind::Variables) refuses a change to such a code the same way.
  bool code_typed = false;
  std::string_view duplicate_code;  // "HOTEL-CODE schon vergeben ! Bitte korrigieren !"
  // "VERANST": a record is stored only with it; unique on insert unless
  // duplicate_name is "".
  std::string_view name_field;
  int name_order = 2;  // the order whose key the duplicate check looks up
  // The fields whose values make that key (empty: the name alone); blanked
  // when a duplicate is refused.
  std::span<const std::string_view> duplicate_fields;
  std::string_view duplicate_name;  // "VERANSTALTER schon vergeben ! Bitte korrigieren !"
  // Values a new record starts with (field, value as typed into the form).
  std::span<const std::pair<std::string_view, std::string_view>> defaults;
  // Numeric fields set to 0 when a record is stored (VER_T_PR).
  std::span<const std::string_view> zero_on_insert;

  // ---- Delete and reindex ------------------------------------------------------
  // Where other records use a record's code (code_uses.h): a record whose
  // code is used is not deleted, and a drawn code is never one in use.
  std::span<const CodeUse> uses;
  std::string_view deleted_message;  // "Eintrag geloescht ! Bitte eine Taste druecken !"
  std::string_view reindex_message;  // "Datei <VERANSTALTER> wird indiziert !"
  // The pack closes only this table and reopens it in its own area (not
  // every table, with the pack in area::kMain).
  bool pack_in_place = false;

  // ---- Side menu ---------------------------------------------------------------
  std::span<const MenuExtra> extras;

  MasterHooks hooks;
};

}  // namespace pelora::masterdata

#pragma once
// The screens of the three flight price tables: fares FLGPRS, airport taxes
// FLGTAX and surcharges FLGZUS. They are one screen (menu, filter box,
// wide grid with its keys, entry form, "Loeschen", "Sortieren", printout)
// run over one description per table.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/form_vars.h"
#include "core/screens.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::products {

struct PriceListLayout;

// How a price screen differs from the others.
struct PriceScreenDef {
  std::string_view table;  // catalogue name, also the file name
  int area;                // its fixed work area
  std::string_view title;  // "[ FLUG-PREISE ]" at the right of row 3
  std::span<const core::BrowseCol> columns;  // the grid; expressions are field names
  // The entry form: its box, fixed lines (from the box's top row + 1, at
  // the box's left column + 1) and inputs (names are field names).
  int form_top, form_left, form_bottom, form_right;
  std::vector<std::string> (*form_lines)(bool new_record);
  std::span<const core::FormItem> form_items;
  // The filter box edits the form's validity too (else dates of its own).
  bool filter_edits_validity;
  // F6 starts from the current record (else from the form values).
  bool new_from_record;
  // Alt+F6 copies the remark too.
  bool copy_remark;
  std::string_view sort_message;  // "Datei <FLUGPREISE> wird sortiert !"
  std::string_view report;        // report function, "FLGPRS_D"
};

const PriceScreenDef& fare_screen();
const PriceScreenDef& tax_screen();
const PriceScreenDef& surcharge_screen();

// The form values of a price table: one per field, named like the field,
// texts padded to the field width. They outlive each form and grid of the
// screen, so the filter box and the entry form share them.
class PriceValues {
 public:
  explicit PriceValues(std::span<const core::FieldDef> fields);
  PriceValues(const PriceValues&) = delete;
  PriceValues& operator=(const PriceValues&) = delete;

  // Texts blank, numbers 0, dates empty.
  void clear();
  // Every field of the current record, but `except` when given.
  void load(db::WorkArea& area, std::string_view except = {});
  // Every value into the current record. REQUIRES: its lock is held.
  void store(db::WorkArea& area) const;
  // The values under their field names, for forms.
  core::VarList vars();
  std::string& text(std::string_view field);
  text::Date& date(std::string_view field);

 private:
  struct Slot {
    core::FieldDef def;
    std::string s;
    double n = 0;
    text::Date d;
  };
  Slot& slot(std::string_view field);
  std::vector<Slot> slots_;  // sized once: the VarList points into it
};

// Runs the screen of one price table until Esc.
void run_price_screen(core::Station& st, const PriceScreenDef& def);

// The entry functions of the main menu.
void FLGPRS(core::Station& st);
void FLGTAX(core::Station& st);
void FLGZUS(core::Station& st);

}  // namespace pelora::products

/*
 * Runs the three flight price maintenance screens (fares, airport taxes, surcharges), each from
 * one PriceScreenDef. run_price_screen shows a horizontal menu with three items: list, delete
 * marked, and sort. The list item asks for a filter, sets it on the table's area, and runs a grid
 * whose keys mark a record, edit a cell, edit a record in a form, add a record, copy the current
 * record into the form values, and print. PriceValues keeps one typed slot per table field and
 * moves values between the work area and the forms. PriceRun keeps those values for one visit, so
 * a refused new record can be saved on a later F6. All areas are closed when the menu ends.
 */
#include "products/price_screens.h"

#include <stdexcept>

#include "core/dialog.h"
#include "core/output.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/fare_class.h"
#include "products/fare_display.h"
#include "products/fare_lookup.h"

namespace pelora::products {
namespace {

namespace key = console::key;

// ---- Texts --------------------------------------------------------------------

constexpr std::string_view kMenuItems[] = {"Listen/Aendern/Eingeben", "Loeschen", "Sortieren"};
constexpr std::string_view kFilterTitle = " Filter:";
// Its length sets the filter box's width. The sample is 61 characters, so the box runs from column
// 2 to column 64.
constexpr std::string_view kFilterSample =
    " VER-CODE:XXX VON:XXX NACH:YYY DATUM (v/b):11.11.11-11.11.11 ";
constexpr std::string_view kNothingFound = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kKeyHelp =
    "[Enter]/[Strg+Enter]:Aendern [F6]:Eingeben [Alt+F6]:Uebernahme [F9]:Drucken";
constexpr std::string_view kCopied = "Daten des aktuellen Satzes wurden uebernommen !";
constexpr std::string_view kPackQuestion = "Markierte Datensaetze werden geloescht !  Bestaetigung (J/N):";
constexpr std::string_view kPacked = "Geloescht ! Bitte eine Taste druecken !";
// What a refusal for a record or the table another station holds left undone.
constexpr std::string_view kNewNotSaved = "Eintrag nicht gespeichert ! [F6] zeigt die Eingaben wieder.";
constexpr std::string_view kNotSorted = "Nicht sortiert !";

// ---- Layout ---------------------------------------------------------------------

constexpr int kMenuRow = 3;
// The filter box takes rows 5 to 7, and its inputs sit on the middle row 6.
constexpr int kFilterTop = 5, kFilterLeft = 2, kFilterBottom = 7;
constexpr int kGridBoxTop = 8, kGridBoxBottom = 21;
constexpr int kPriceHelpRow = 23;

// The filter inputs stand over the sample text.
constexpr int kFilterIn = kFilterLeft + 1;
// The offsets are sample positions plus kFilterIn, the column where the sample is written. X_DAT_V
// at 3 + 43 = 46 falls where the first date starts in the sample, and X_DAT_B at 52 falls just
// after the "-".
constexpr core::FormItem kFilterItems[] = {
    {kFilterBottom - 1, kFilterIn + 10, "X_VER_CODE", "@!"},
    {kFilterBottom - 1, kFilterIn + 18, "X_VON", "@!"},
    {kFilterBottom - 1, kFilterIn + 27, "X_NACH", "@!"},
    {kFilterBottom - 1, kFilterIn + 43, "X_DAT_V", "@D"},
    {kFilterBottom - 1, kFilterIn + 52, "X_DAT_B", "@D"},
};
// Only typed values filter; the validity must lie within the dates typed.
constexpr core::FilterPart kFilterParts[] = {
    {"X_VER_CODE", "VER_CODE = X_VER_CODE"},
    {"X_VON", "VON = X_VON"},
    {"X_NACH", "NACH = X_NACH"},
    {"X_DAT_V", "G_DAT_V >= X_DAT_V"},
    {"X_DAT_B", "G_DAT_B <= X_DAT_B"},
};

// ---- Fares ------------------------------------------------------------------------

std::span<const core::BrowseCol> fare_columns() {
  // Stores heading and field name in pairs, eight pairs per fare class. For class 1 the first pair
  // is "K1-ERW-RT" and the field class_field(1, "ERW_RT").
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    constexpr std::string_view parts[] = {"ERW_RT", "ERW_OW", "CHD_RT", "CHD_OW",
                                          "INF_RT", "INF_OW", "FB",     "DSG"};
    constexpr std::string_view heads[] = {"-ERW-RT", "-ERW-OW", "-CHD-RT",   "-CHD-OW",
                                          "-INF-RT", "-INF-OW", "-PRS-BASIS", "-DSGN"};
    for (int n = 1; n <= kFareClasses; ++n)
      for (int i = 0; i < 8; ++i) {
        v.push_back("K" + std::to_string(n) + std::string(heads[i]));
        v.push_back(class_field(n, parts[i]));
      }
    return v;
  }();
  // Built after names, which it reads. The loop steps two at a time, taking the heading at the
  // even index and the field at the odd one.
  static const std::vector<core::BrowseCol> cols = [] {
    std::vector<core::BrowseCol> c = {{"VER", "VER_CODE", "@!"},
                                      {"VON", "VON", "@!"},
                                      {"NACH", "NACH", "@!"},
                                      {"Guelt.von", "G_DAT_V", "@D"},
                                      {"Guelt.bis", "G_DAT_B", "@D"}};
    for (std::size_t i = 0; i < names.size(); i += 2) {
      // The basis (FB) and DSG fields are text and show "@!"; every other class field is an amount
      // shown as "999.99".
      const bool text = names[i + 1].ends_with("FB") || names[i + 1].ends_with("DSG");
      c.push_back({names[i], names[i + 1], text ? "@!" : "999.99"});
    }
    c.push_back({"WAEHRUNG", "WAEHRUNG", "@!"});
    c.push_back({"BEMERKUNG", "BEMERKUNG", "@!"});
    return c;
  }();
  return cols;
}

std::span<const core::FormItem> fare_items() {
  static const std::vector<core::FormItem> items = [] {
    std::vector<core::FormItem> v;
    for (const FarePlace& p : fare_form_places()) v.push_back({p.row, p.col, p.field, p.picture});
    return v;
  }();
  return items;
}

// Only the fares have different box lines for a new fare and an edited one.
std::vector<std::string> fare_lines(bool new_record) { return fare_box_lines(new_record ? FareBoxUse::NewFare : FareBoxUse::EditFare); }

// ---- Airport taxes -------------------------------------------------------------------

constexpr core::BrowseCol kTaxColumns[] = {
    {"VER", "VER_CODE", "@!"},    {"VON", "VON", "@!"},         {"NACH", "NACH", "@!"},
    {"Guelt.von", "G_DAT_V", "@D"}, {"Guelt.bis", "G_DAT_B", "@D"}, {"TAX-H", "TAX_1", "999.99"},
    {"TAX-R", "TAX_2", "999.99"}, {"TAX-HR", "TAX_3", "999.99"}, {"WAEHRUNG", "WAEHRUNG", "@!"},
    {"BEMERKUNG", "BEMERKUNG", "@!"},
};
constexpr int kTaxIn = 13;  // the form box's inner left column
constexpr core::FormItem kTaxItems[] = {
    {11, kTaxIn + 11, "VER_CODE", "@!"}, {11, kTaxIn + 20, "VON", "@!"},
    {11, kTaxIn + 30, "NACH", "@!"},     {12, kTaxIn + 20, "G_DAT_V", "@D"},
    {12, kTaxIn + 29, "G_DAT_B", "@D"},  {16, kTaxIn + 1, "TAX_1", "999.99"},
    {16, kTaxIn + 9, "TAX_2", "999.99"}, {16, kTaxIn + 17, "TAX_3", "999.99"},
    {16, kTaxIn + 30, "WAEHRUNG", "@!"}, {18, kTaxIn + 12, "BEMERKUNG", "@S26!"},
};
// The same lines serve both a new record and an edited one.
std::vector<std::string> tax_lines(bool) {
  return {" VER-CODE:     VON:     NACH:             ",
          " Gueltig (von-bis):         -             ",
          "",
          "  TAX-H   TAX-R  TAX-HR     WAEHRUNG      ",
          " ------  ------  ------     --------      ",
          "",
          "",
          " Bemerkung:                               "};
}

// ---- Surcharges ------------------------------------------------------------------------

constexpr core::BrowseCol kSurchargeColumns[] = {
    {"VER", "VER_CODE", "@!"},
    {"VON", "VON", "@!"},
    {"NACH", "NACH", "@!"},
    {"Guelt.von", "G_DAT_V", "@D"},
    {"Guelt.bis", "G_DAT_B", "@D"},
    {"FLG-ZUSCHL.", "ZUSCHLAG_1", "9999.99"},
    {"FEST-ZUSCHL.", "ZUSCHLAG_2", "9999.99"},
    {"BS-ZUSCHL.", "ZUSCHLAG_3", "9999.99"},
    {"SERV.-GEB.-OW", "SG_OW", "9999.99"},
    {"SERV.-GEB.-RT", "SG_RT", "9999.99"},
    {"WAEHRUNG", "WAEHRUNG", "@!"},
    {"BEMERKUNG", "BEMERKUNG", "@!"},
};
constexpr int kSurIn = 6;
constexpr core::FormItem kSurchargeItems[] = {
    {10, kSurIn + 11, "VER_CODE", "@!"},     {10, kSurIn + 20, "VON", "@!"},
    {10, kSurIn + 30, "NACH", "@!"},         {11, kSurIn + 20, "G_DAT_V", "@D"},
    {11, kSurIn + 29, "G_DAT_B", "@D"},      {15, kSurIn + 5, "ZUSCHLAG_1", "9999.99"},
    {15, kSurIn + 18, "ZUSCHLAG_2", "9999.99"}, {15, kSurIn + 30, "ZUSCHLAG_3", "9999.99"},
    {15, kSurIn + 42, "SG_OW", "9999.99"},   {15, kSurIn + 54, "SG_RT", "9999.99"},
    {17, kSurIn + 13, "WAEHRUNG", "@!"},     {18, kSurIn + 13, "BEMERKUNG", "@S50!"},
};
std::vector<std::string> surcharge_lines(bool) {
  return {" VER-CODE:     VON:     NACH:                                  ",
          " Gueltig (von-bis):         -                                  ",
          "",
          " FLUGZUSCHL.  FESTZUSCHL.  BS-ZUSCHL.  SRV-GEB-OW  SRV-GEB-RT  ",
          " -----------  -----------  ----------  ----------  ----------  ",
          "",
          "",
          " Waehrung  :",
          " Bemerkung :"};
}

// The fare columns and form items are empty here; fare_screen fills them in from vectors built at
// run time.
const PriceScreenDef kFareScreen{"FLGPRS", kFareArea, "[ FLUG-PREISE ]", {}, kFareBoxTop,
                                 kFareBoxLeft, kFareBoxBottom, kFareBoxRight, fare_lines, {},
                                 false, false, false, "Datei <FLUGPREISE> wird sortiert !",
                                 "FLGPRS_D"};
const PriceScreenDef kTaxScreen{"FLGTAX", kTaxArea, "[ FLUG-TAXE ]", kTaxColumns, 10, 12, 20, 55,
                                tax_lines, kTaxItems, true, false, false,
                                "Datei <FLUGTAXE> wird sortiert !", "FLGTAX_D"};
const PriceScreenDef kSurchargeScreen{"FLGZUS", kSurchargeArea, "[ FLUG-ZUSCHLAEGE ]",
                                      kSurchargeColumns, 9, 5, 20, 69, surcharge_lines,
                                      kSurchargeItems, false, true, true,
                                      "Datei <FLUG-ZUSCHLAEGE> wird sortiert !", "FLGZUS_D"};

}  // namespace

const PriceScreenDef& fare_screen() {
  // Built once, on the first call. The spans point into the static vectors of fare_columns and
  // fare_items.
  static const PriceScreenDef def = [] {
    PriceScreenDef d = kFareScreen;
    d.columns = fare_columns();
    d.form_items = fare_items();
    return d;
  }();
  return def;
}
const PriceScreenDef& tax_screen() { return kTaxScreen; }
const PriceScreenDef& surcharge_screen() { return kSurchargeScreen; }

// ---- Form values ---------------------------------------------------------------------------

PriceValues::PriceValues(std::span<const core::FieldDef> fields) {
  slots_.reserve(fields.size());
  for (const core::FieldDef& f : fields) slots_.push_back({f, {}, 0, {}});
  clear();
}

void PriceValues::clear() {
  for (Slot& s : slots_) {
    // A text slot gets as many blanks as the field is wide, a number gets 0, and a date becomes
    // empty.
    s.s = std::string(s.def.width, ' ');
    s.n = 0;
    s.d = text::Date();
  }
}

// The field named by `except` is left as it was; an empty `except` skips nothing. Slots of any
// type other than C, N or D are not touched.
void PriceValues::load(db::WorkArea& a, std::string_view except) {
  for (Slot& s : slots_) {
    if (!except.empty() && s.def.name == except) continue;
    switch (s.def.type) {
      case 'C': s.s = std::string(a.text(s.def.name)); break;
      case 'N': s.n = a.num(s.def.name); break;
      case 'D': s.d = a.date(s.def.name); break;
      default: break;
    }
  }
}

// Writes every slot of a known type, including fields the form does not show, so it sets each of
// those fields of the current record.
void PriceValues::store(db::WorkArea& a) const {
  for (const Slot& s : slots_) {
    switch (s.def.type) {
      case 'C': a.set_text(s.def.name, s.s); break;
      case 'N': a.set_num(s.def.name, s.n); break;
      case 'D': a.set_date(s.def.name, s.d); break;
      default: break;
    }
  }
}

core::VarList PriceValues::vars() {
  core::VarList v;
  for (Slot& s : slots_) {
    switch (s.def.type) {
      case 'C': v(s.def.name, s.s); break;
      // Numbers carry the field's width and decimals from its definition.
      case 'N': v(s.def.name, s.n, s.def.width, s.def.decimals); break;
      case 'D': v(s.def.name, s.d); break;
      default: break;
    }
  }
  return v;
}

// A linear search by name; a name the table lacks throws out_of_range.
PriceValues::Slot& PriceValues::slot(std::string_view field) {
  for (Slot& s : slots_)
    if (s.def.name == field) return s;
  throw std::out_of_range("no such price field: " + std::string(field));
}
std::string& PriceValues::text(std::string_view field) { return slot(field).s; }
text::Date& PriceValues::date(std::string_view field) { return slot(field).d; }

// ---- The screen ------------------------------------------------------------------------------

namespace {

// What the grid's filter compares with, as typed into the filter box.
struct FilterValues {
  std::string X_VER_CODE, X_VON, X_NACH;
  text::Date X_DAT_V, X_DAT_B;
  void describe(core::VarList& v) {
    v("X_VER_CODE", X_VER_CODE);
    v("X_VON", X_VON);
    v("X_NACH", X_NACH);
    v("X_DAT_V", X_DAT_V);
    v("X_DAT_B", X_DAT_B);
  }
};

// One visit of a price screen: its description, the table's form values
// and the filter box's own dates.
struct PriceRun {
  core::Station& st;
  const PriceScreenDef& def;
  PriceValues values;
  text::Date filter_from, filter_to;
  // The form values are what a refused new record held: the next F6 starts
  // from them, whatever record the grid stands on. Values put there since
  // (cleared, copied) are not what was refused.
  bool values_kept = false;

  db::WorkArea& area() { return st.areas.area(def.area); }

  // The filter box's inputs: operator and route are the form values (so a
  // new record starts from them); the dates too where the filter edits the
  // validity, else dates of the box's own.
  core::VarList filter_box_vars() {
    core::VarList v;
    v("X_VER_CODE", values.text("VER_CODE"));
    v("X_VON", values.text("VON"));
    v("X_NACH", values.text("NACH"));
    v("X_DAT_V", def.filter_edits_validity ? values.date("G_DAT_V") : filter_from);
    v("X_DAT_B", def.filter_edits_validity ? values.date("G_DAT_B") : filter_to);
    return v;
  }

  // The filter box's own dates are reset too, so each list item starts with an empty filter and an
  // empty form.
  void clear_values() {
    values.clear();
    values_kept = false;
    filter_from = filter_to = text::Date();
  }

  bool open_shared() {
    return core::open_table(st, {def.table, def.area}) != nullptr;
  }

  // The entry form over `v` in its box; returns how the read ended.
  ui::ReadResult edit_form(PriceValues& v, bool new_record) {
    core::ScreenGuard guard(st, def.form_top, def.form_left, def.form_bottom, def.form_right);
    core::FARBE(st, core::Colour::SearchBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(def.form_top, def.form_left, def.form_bottom, def.form_right, console::Line::single,
                   attr, true);
    ui::Form form(st.console);
    int row = def.form_top + 1;
    // The box lines are said one per row, from the row under the top edge.
    for (const std::string& line : def.form_lines(new_record)) form.say(row++, def.form_left + 1, line);
    const core::VarList vars = v.vars();
    core::add_fields(form, vars, def.form_items);
    return form.read();
  }

  // ---- Keys of the grid ----

  int toggle_mark(ui::Browse&) {
    if (area().eof()) return ui::Browse::kContinue;
    // When another station holds the record, the message names it and the mark stays as it was.
    db::RecordLock lock(area());
    if (!lock) {
      core::NF(st, core::held_elsewhere(area()), core::kUndoneMark);
      return ui::Browse::kRefresh;
    }
    core::TON(st, core::Tone::Dialog);
    // Del toggles: a marked record is recalled, and an unmarked one is marked.
    if (area().deleted())
      area().recall();
    else
      area().delete_record();
    return ui::Browse::kRefresh;
  }

  int edit_cell(ui::Browse& grid, int column) {
    // Without P_B5 set, Enter does nothing; the same check guards Ctrl+Enter, F6 and the deletion
    // of marked records.
    if (!st.g.P_B5) return ui::Browse::kContinue;
    db::WorkArea& a = area();
    if (a.eof()) return ui::Browse::kContinue;
    db::RecordLock lock(a);
    if (!lock) {
      core::NF(st, core::held_elsewhere(a), core::kUndoneChange);
      return ui::Browse::kRefresh;
    }
    core::TON(st, core::Tone::Saved);
    const db::FieldRef f = a.field(grid.column(column).expression);
    const std::uint32_t recno = lock.recno();
    ui::FieldBinding b;
    const db::FieldDesc& desc = a.field_desc(f);
    b.width = desc.width;
    b.decimals = desc.decimals;
    // The getter and the setter both go back to the locked record number first, whatever record
    // the area stands on when they are called.
    b.get = [&a, f, recno] {
      a.go_to(recno);
      return a.get(f);
    };
    b.set = [&a, f, recno](const expr::Value& v) {
      a.go_to(recno);
      a.put(f, v);
    };
    b.type = a.get(f).type();
    grid.edit_cell(b);
    return ui::Browse::kRefresh;
  }

  int edit_record(ui::Browse&) {
    db::WorkArea& a = area();
    if (!st.g.P_B5 || a.eof()) return ui::Browse::kContinue;
    // The record's lock before the form opens, held until it is written
    // back: a record another station holds is said at once, and nothing
    // typed is lost to a refusal at the end.
    db::RecordLock lock(a, a.recno());
    if (!lock) {
      core::NF(st, core::held_elsewhere(a), core::kUndoneChange);
      return ui::Browse::kRefresh;
    }
    lock.go();
    core::TON(st, core::Tone::Dialog);
    // A PriceValues of its own, so editing a record leaves the F6 form values alone.
    PriceValues v(core::find_table(def.table)->fields);
    v.load(a);
    edit_form(v, false);
    core::KB(st);
    // What was typed before an Esc is written too, as in every form.
    lock.go();
    v.store(a);
    lock.release();
    db::durable_commit(st.areas);
    return ui::Browse::kRefresh;
  }

  int new_record(ui::Browse&) {
    if (!st.g.P_B5) return ui::Browse::kContinue;
    core::TON(st, core::Tone::Dialog);
    db::WorkArea& a = area();
    // A new record starts from the current record only when the screen asks for it, the grid
    // stands on a record, and no refused values are waiting.
    if (def.new_from_record && !a.eof() && !values_kept) values.load(a);
    const ui::ReadResult r = edit_form(values, true);
    // Route and both validity dates are required; the operator code may stay blank.
    const bool filled = !text::is_blank(values.text("VON")) && !text::is_blank(values.text("NACH")) &&
                        !values.date("G_DAT_V").empty() && !values.date("G_DAT_B").empty();
    // A record typed again after a refusal counts as changed.
    if (filled && !r.escaped && (r.updated || values_kept)) {
      core::TON(st, core::Tone::Saved);
      // If the append is refused, the function returns before the values are cleared, so the typed
      // values survive for the next F6.
      if (!a.append_blank()) {
        // Another station holds the table: said, and the form values kept
        // for the next F6.
        values_kept = true;
        core::NF(st, core::held_elsewhere(a), kNewNotSaved);
        return ui::Browse::kRefresh;
      }
      values.store(a);
      a.commit();
      // The appended record is unlocked only after it has been written and committed.
      a.unlock_record(a.recno());
      db::durable_commit(st.areas);
    }
    // This is reached after a save, and also after Esc, an incomplete form or no changes, so those
    // typed values are discarded.
    values.clear();
    values_kept = false;
    return ui::Browse::kRefresh;
  }

  int copy_record(ui::Browse&) {
    // The remark is copied only when the screen allows it. values_kept is reset because copied
    // values are not refused ones.
    values.load(area(), def.copy_remark ? std::string_view() : "BEMERKUNG");
    values_kept = false;
    core::WARN(st, kCopied);
    // Nothing in the table changed, so the grid is not refreshed.
    return ui::Browse::kContinue;
  }

  int printout(ui::Browse&) {
    core::Globals& g = st.g;
    const expr::Value ad = core::FRAGE(st, st.say(core::output_text::kDestinationQuestion), expr::Value("D"), "!");
    const std::string dest = ad.is_text() ? std::string(text::alltrim(ad.text())) : "";
    // An unknown destination returns before the letterhead question is asked.
    if (!core::destination_of(text::alltrim(g.P_LANG), dest)) return ui::Browse::kContinue;
    const expr::Value kd = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion),
                                       expr::Value(g.P_KD.empty() ? std::string(" ") : g.P_KD), "!");
    core::OutputRequest req{.AD = dest,
                            .KD = kd.is_text() ? std::string(text::alltrim(kd.text())) : g.P_KD,
                            .ADF = std::string(def.report),
                            .F_FAX_NR = std::string(18, ' '),
                            .E_EML_E = std::string(40, ' ')};
    core::PLR_ADF(st, req);
    return ui::Browse::kRefresh;
  }

  // ---- Menu items ----

  // "Listen/Aendern/Eingeben": false ends the screen.
  bool list() {
    clear_values();
    if (!open_shared()) return false;
    db::WorkArea& a = area();
    const core::VarList box = filter_box_vars();
    {
      // The box's right edge is the sample's width plus one column past its left edge.
      core::ScreenGuard guard(st, kFilterTop, kFilterLeft, kFilterBottom, kFilterLeft + int(kFilterSample.size()) + 1);
      const console::Attr attr = st.console.colours().standard();
      st.console.box(kFilterTop, kFilterLeft, kFilterBottom, kFilterLeft + int(kFilterSample.size()) + 1,
                     console::Line::single, attr, true);
      st.console.write(kFilterTop, kFilterLeft + 1, kFilterTitle, attr);
      ui::Form form(st.console);
      form.say(kFilterBottom - 1, kFilterIn, kFilterSample);
      core::add_fields(form, box, kFilterItems);
      // Esc in the filter box ends the screen.
      if (form.read().escaped) return false;
    }
    // The filter reads values of its own: F6 clears the form values it was
    // typed into, and the grid must keep showing what was asked for.
    FilterValues fvals{values.text("VER_CODE"), values.text("VON"), values.text("NACH"),
                       def.filter_edits_validity ? values.date("G_DAT_V") : filter_from,
                       def.filter_edits_validity ? values.date("G_DAT_B") : filter_to};
    const core::VarList fv = core::vars_of(fvals);
    core::FilterScope filter(a, st.vars, fv);
    filter.set(core::filter_text(kFilterParts, fv));
    a.go_top();
    // When nothing matches, a table that has records returns to the menu. An empty table still
    // opens the grid, where F6 can add the first record.
    if (a.eof()) {
      core::WARN(st, kNothingFound);
      if (a.lastrec() > 0) return true;
    }
    core::FARBE(st, core::Colour::ListBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(kGridBoxTop, 1, kGridBoxBottom, 78, console::Line::single, attr, true);
    st.console.write(kPriceHelpRow, 1, kKeyHelp, attr);
    core::BrowseKeys keys;
    keys.on(key::kDel, [this](ui::Browse& g, int) { return toggle_mark(g); });
    keys.on(key::kEnter, [this](ui::Browse& g, int c) { return edit_cell(g, c); });
    keys.on(key::kCtrlEnter, [this](ui::Browse& g, int) { return edit_record(g); });
    keys.on(key::kF6, [this](ui::Browse& g, int) { return new_record(g); });
    keys.on(key::kAltF6, [this](ui::Browse& g, int) { return copy_record(g); });
    keys.on(key::kF9, [this](ui::Browse& g, int) { return printout(g); });
    ui::BrowseOptions opt;
    // The deletion mark shows in column 2, one column left of the grid's columns.
    opt.deleted_marker_col = 2;
    core::run_browse(st, a, {kGridBoxTop + 1, 3, kGridBoxBottom - 1, 77, def.columns, opt}, keys);
    core::CLSX(st);
    return true;
  }

  bool remove_marked() {
    // Without P_B5 set, nothing is deleted and the menu stays.
    if (!st.g.P_B5) return true;
    if (!core::ask_yes_no(st, kPackQuestion, false)) return true;
    // Packed and opened shared again in its fixed area, or refused with
    // the open-error message while another station has the table open.
    if (core::pack_table(st, def.table) != core::PackResult::Packed) return false;
    core::WARN(st, kPacked);
    return true;
  }

  // "Sortieren": the table in the order the price step's first match
  // relies on. The sort swaps in a complete, checked file or changes
  // nothing; while another station has the table open it is refused and
  // says so, naming the table.
  bool sort() {
    const console::Attr attr = st.console.colours().standard();
    st.console.write(kPriceHelpRow, 1, def.sort_message, attr);
    // Sorted by operator code, origin and validity start.
    const core::MaintenanceResult r = core::sort_table(st, def.table, {{"VER_CODE"}, {"VON"}, {"G_DAT_V"}});
    st.console.clear(kPriceHelpRow, 1, kPriceHelpRow, 78);
    if (r.outcome == core::MaintenanceOutcome::Failed) core::WARN(st, r.error);
    if (r.outcome == core::MaintenanceOutcome::InUse) core::NF(st, r.refused, kNotSorted);
    // The table is reopened shared after every sort outcome; if that fails, the screen ends.
    return open_shared();
  }
};

}  // namespace

void run_price_screen(core::Station& st, const PriceScreenDef& def) {
  // The form values are sized from the table's field list.
  PriceRun run{st, def, PriceValues(core::find_table(def.table)->fields), {}, {}};
  // The screen's own bar and title take row 3 whole: the main menu's
  // sub-menu it was chosen from stays there until then.
  const auto title = [&] {
    st.console.clear(kMenuRow, 1, kMenuRow, 78);
    const console::Colours colours = st.console.colours();
    core::FARBE(st, core::Colour::StatusLine);
    // The title ends at column 78. For example, "[ FLUG-TAXE ]" is 13 characters wide and starts
    // at column 66. The colours in use are saved before and restored after the status-line colour.
    st.console.write(kMenuRow, 79 - int(def.title.size()), def.title, st.console.colours().standard());
    st.console.set_colours(colours);
  };
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = kMenuRow;
  std::vector<core::LoopItem> items = {
      {std::string(kMenuItems[0]), "", [&] { core::TON(st, core::Tone::Dialog); return run.list(); }},
      {std::string(kMenuItems[1]), "", [&] { core::TON(st, core::Tone::Dialog); return run.remove_marked(); }},
      {std::string(kMenuItems[2]), "", [&] { core::TON(st, core::Tone::Dialog); return run.sort(); }},
  };
  core::menu_loop(st, layout, items, 1, title);
  // Every area is closed when the menu ends, including the price table.
  st.areas.close_all();
}

void FLGPRS(core::Station& st) { run_price_screen(st, fare_screen()); }
void FLGTAX(core::Station& st) { run_price_screen(st, tax_screen()); }
void FLGZUS(core::Station& st) { run_price_screen(st, surcharge_screen()); }

}  // namespace pelora::products

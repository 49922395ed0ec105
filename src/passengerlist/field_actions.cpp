// Small editors of single fields of a passenger line, started from the
// browses' key handlers: the raw cell edit (shared by every browse of the
// system), operator and agency through their pickers, booking data in
// place, note, hotels, incoming agency and the ticket fields. Each holds
// the line from loading what it shows to its last write (line_hold.h).

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "core/core.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "masterdata/masterdata.h"
#include "platform/ui/menu.h"
#include "passengerlist/cell_edit.h"
#include "passengerlist/line_hold.h"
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
  std::optional<db::RecordLock> lock = hold_line(st, a);
  if (!lock) return std::nullopt;
  const ui::ReadResult r = cell.grid.edit_cell(core::record_binding(a, name), cell.AKTPICT);
  lock->release();
  if (r.updated) db::durable_commit(st.areas);
  return r;
}

bool P_AENDX(core::Station& st, const Cell& cell) {
  core::TON(st, core::Tone::Dialog);
  const std::optional<ui::ReadResult> r = edit_in_place(st, cell);
  return r && r->updated;
}

namespace {

constexpr std::string_view kOperatorSettled = "Veranstalter-Abrechnung erstellt ! Aenderung nicht moeglich !";
constexpr std::string_view kAgencySettled = "Agentur-Abrechnung erstellt ! Aenderung nicht moeglich !";

std::string trimmed(db::WorkArea& a, std::string_view f) { return std::string(text::alltrim(a.text(f))); }

// Writes `fields` into record `recno` of `a` under its lock (one attempt;
// inside an editor's hold_line the line is held already); false, with
// nothing written and the refusal said, when the lock is refused.
bool write_line(core::Station& st, db::WorkArea& a, std::uint32_t recno,
                std::initializer_list<std::pair<std::string_view, expr::Value>> fields) {
  db::RecordLock lock(a, recno);
  if (!lock) {
    core::refuse_line(st, a, recno, core::kUndoneChange);
    return false;
  }
  lock.go();
  for (const auto& [name, value] : fields) a.put(name, value);
  lock.release();
  db::durable_commit(st.areas);
  return true;
}

// What a master-data picker gave: code, name and commission of the record
// chosen with Enter that is not blocked; nothing after Esc, on an empty
// table or on a blocked record.
struct Picked {
  std::string code, name;
  double rate = 0;
};

template <class PickerFn>
std::optional<Picked> pick(core::Station& st, PickerFn picker, std::string_view code, std::string_view name,
                           std::string_view rate, std::string_view blocked) {
  core::SelectionGuard sel(st.areas);
  if (picker(st) != masterdata::Pick::Chosen) return std::nullopt;
  db::WorkArea& m = st.areas.current();
  if (m.eof()) return std::nullopt;
  if (!blocked.empty() && trimmed(m, blocked) == "J") return std::nullopt;
  Picked p{std::string(m.text(code)), std::string(m.text(name)), rate.empty() ? 0.0 : m.num(rate)};
  // A record without a code is no choice either: nothing blank is written
  // into the line.
  if (text::is_blank(p.code) && text::is_blank(p.name)) return std::nullopt;
  return p;
}

// A one-field window: a box with its label and an input over `value`;
// returns the read's result. The screen is put back.
ui::ReadResult window_input(core::Station& st, int top, int left, int bottom, int right, std::string_view label,
                            int input_col, std::string& value, std::string_view picture) {
  core::ScreenGuard guard(st);
  st.console.box(top, left, bottom, right, console::Line::single, st.console.colours().standard(), true);
  ui::Form form(st.console);
  form.say(top + 1, left + 1, label);
  form.get(top + 1, input_col, value, picture);
  return form.read();
}

}  // namespace

namespace {

// The operator and the agency of a line change alike; they differ in
// their texts, their picker and the fields the pick fills.
struct PartyChange {
  std::string_view question, message;
  masterdata::Pick (*picker)(core::Station&);
  std::string_view code, name, rate, blocked;
};

// After the caller's refusals: the question, the picker (a blocked or
// empty pick writes nothing), code, name and rate written, the message.
void change_party(core::Station& st, db::WorkArea& line, std::uint32_t recno, const PartyChange& c) {
  if (!core::ask_yes_no(st, c.question)) return;
  const std::optional<Picked> p = pick(st, c.picker, c.code, c.name, c.rate, c.blocked);
  if (!p) return;
  if (!write_line(st, line, recno, {{c.code, p->code}, {c.name, p->name}, {c.rate, p->rate}})) return;
  core::WARN(st, c.message);
}

}  // namespace

void P_VER(core::Station& st) {
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  if (line.get(core::pl::ABR_V_NR) > 0) {
    core::WARN(st, kOperatorSettled);
    return;
  }
  change_party(st, line, line.recno(),
               {"Veranstalter aendern (J/N) ?", "Veranstalter-Provision kontrollieren bzw. korrigieren !",
                masterdata::TB_VER, "VER_CODE", "VERANST", "VER_PROV", "VER_BEM"});
}

void P_AGT(core::Station& st) {
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const bool paid = trimmed(line, "BEZ_KND") == "+" && !st.settings.get(kAgencyChangeOnPaidLines);
  if (line.get(core::pl::ABR_A_NR) > 0 || paid) {
    core::WARN(st, kAgencySettled);
    return;
  }
  change_party(st, line, line.recno(),
               {"Agentur aendern (J/N) ?", "Agentur-Provision kontrollieren bzw. korrigieren !", masterdata::TB_AGT,
                "AGT_CODE", "AGENTUR", "AGT_PROV", "AGT_BEM"});
}

void P_AEND(core::Station& st, const Cell& cell) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const std::uint32_t recno = line.recno();
  const expr::Value bch_nr = line.get("BCH_NR");
  const expr::Value bch_bem = line.get("BCH_BEM");
  const bool unpaid = trimmed(line, "BEZ_KND") == "-";
  const bool settled = line.get(core::pl::ABR_A_NR) > 0 || line.get(core::pl::ABR_V_NR) > 0;
  if (!edit_in_place(st, cell)) return;
  line.go_to(recno);
  const std::string field = text::upper(text::alltrim(cell.AKTFELD));
  // A booking number moves the line into another booking: only a line
  // nobody has paid or settled yet may move.
  if (field == "BCH_NR" && line.get(core::pl::BCH_NR) != bch_nr.number() && (!unpaid || settled))
    write_line(st, line, recno, {{"BCH_NR", bch_nr}});
  // The request mark is the supervisor's (right B4) to change.
  if (field == "BCH_BEM" && line.get(core::pl::BCH_BEM) != bch_bem.text() && !core::may(st, core::flag_right(4)))
    write_line(st, line, recno, {{"BCH_BEM", bch_bem}});
}

void P_NOTIZ(core::Station& st) {
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const std::uint32_t recno = line.recno();
  std::string note(line.get(core::pl::NOTIZ));
  window_input(st, 10, 4, 12, 73, " NOTIZ:", 12, note, "@XS60");
  write_line(st, line, recno, {{"NOTIZ", note}});
}

void P_HTL(core::Station& st, int slot) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const std::uint32_t recno = line.recno();
  const std::string code_f = slot == 2 ? "HTL_CODE_2" : "HTL_CODE";
  const std::string name_f = slot == 2 ? "HOTEL_2" : "HOTEL";
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    st.console.box(8, 40, 12, 50, console::Line::single, st.console.colours().standard(), true);
    ui::Menu menu(st.console);
    menu.item(9, 41, "Aendern  ").item(10, 41, "Eingeben ").item(11, 41, "Loeschen ");
    choice = menu.run();
  }
  if (choice == 1) {
    const std::optional<Picked> p = pick(st, masterdata::TB_HTL, "HTL_CODE", "HOTEL", "", "");
    if (p && write_line(st, line, recno, {{code_f, p->code}, {name_f, p->name}})) core::TON(st, core::Tone::Saved);
  } else if (choice == 2) {
    line.go_to(recno);
    std::string code(line.text(code_f)), name(line.text(name_f));
    {
      core::ScreenGuard guard(st);
      // Wide enough for the label line, whose last place would be the frame's.
      st.console.box(15, 10, 17, 70, console::Line::single, st.console.colours().standard(), true);
      ui::Form form(st.console);
      form.say(16, 11, " HOTEL-CODE:12345678  HOTEL:123456789012345678901234567890 ");
      form.get(16, 23, code, "@!");
      form.get(16, 39, name, "@!");
      form.read();
    }
    // Also after Esc: the slot then gets what it had.
    if (write_line(st, line, recno, {{code_f, code}, {name_f, name}})) core::TON(st, core::Tone::Saved);
  } else if (choice == 3) {
    if (core::ask_yes_no(st, "HOTEL loeschen (J/N) ?") &&
        write_line(st, line, recno, {{code_f, std::string()}, {name_f, std::string()}}))
      core::TON(st, core::Tone::Saved);
  }
}

void P_AGT_I(core::Station& st) {
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const std::uint32_t recno = line.recno();
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    st.console.box(8, 40, 12, 52, console::Line::single, st.console.colours().standard(), true);
    ui::Menu menu(st.console);
    menu.item(9, 41, "Aendern ").item(10, 41, "Eingeben").item(11, 41, "Loeschen");
    choice = menu.run();
  }
  std::optional<Picked> p;
  if (choice == 1 || choice == 2) {
    p = pick(st, masterdata::TB_AGT_I, "AGT_I_CODE", "AGENTUR_I", "", "");
    if (p && write_line(st, line, recno, {{"AGT_I_CODE", p->code}, {"AGENTUR_I", p->name}}))
      core::TON(st, core::Tone::Saved);
  }
  if (choice != 2) {
    // An incoming agency without code or name is completed by its name.
    line.go_to(recno);
    const std::string code = p ? p->code : std::string(line.get(core::pl::AGT_I_CODE));
    std::string name = p ? p->name : std::string(line.get(core::pl::AGENTUR_I));
    if (text::is_blank(code) || text::is_blank(name)) {
      name = text::padr(name, 24);
      {
        core::ScreenGuard guard(st);
        ui::Form form(st.console);
        form.say(21, 2, "AGENTUR (Inc.):");
        form.get(21, 18, name, "@!");
        form.read();
      }
      if (write_line(st, line, recno, {{"AGENTUR_I", name}})) core::TON(st, core::Tone::Saved);
    }
  }
  if (choice == 3 && core::ask_yes_no(st, "AGENTUR (Inc.) loeschen (J/N) ?") &&
      write_line(st, line, recno, {{"AGT_I_CODE", std::string()}, {"AGENTUR_I", std::string()}}))
    core::TON(st, core::Tone::Saved);
}

void P_TX_ART(core::Station& st, const Cell& cell) {
  core::TON(st, core::Tone::Dialog);
  edit_in_place(st, cell);
}

void P_TX_BEM(core::Station& st) {
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  db::WorkArea& line = st.areas.current();
  const std::optional<db::RecordLock> held = hold_line(st, line);
  if (!held) return;
  const std::uint32_t recno = line.recno();
  std::string remark(line.get(core::pl::TIX_BEM));
  const bool nl = text::alltrim(st.g.P_LANG) == "NL";
  window_input(st, 10, 4, 12, 37, nl ? " Ticket omerking : 123456789012 " : " Ticket-Bemerkung: 123456789012 ", 24,
               remark, "@!");
  write_line(st, line, recno, {{"TIX_BEM", remark}});
}

}  // namespace pelora::passengerlist

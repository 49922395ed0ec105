// The agencies: the master screen AGT, the own-agency screen AGT_E of the
// travel-agency variant, the look-up AGTX and the picker TB_AGT.

#include <string>

#include "core/fields.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata/pickers.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::masterdata {
namespace {

namespace key = console::key;

// Each line of the look-up's info panel is a label and an expression over the current record. The
// limit is formatted as str(AGT_LIM,9,2) and then trimmed, so 1500 shows as "1500.00" without
// leading blanks.
constexpr InfoLine kInfo[] = {
    {"AGENTUR   :", "AGT_CODE+\" \"+AGENTUR"},
    {"NAME      :", "NAME"},
    {"VORNAME   :", "VORNAME"},
    {"STRASSE   :", "STRASSE"},
    {"PLZ       :", "PLZ"},
    {"ORT       :", "ORT"},
    {"BEMERKUNG :", "BEMERKUNG"},
    {"AGT-LIMIT :", "alltrim(str(AGT_LIM,9,2))"},
};

// With the company setting, the agencies the look-up and the picker show.
std::string unblocked_filter(core::Station& st) {
  // An empty filter lets every agency through. With the company setting on, records whose AGT_BEM
  // is "J" are left out of both AGTX and TB_AGT.
  return hide_blocked_agencies(st) ? "AGT_BEM<>\"J\"" : "";
}

// ---- The own agency ----------------------------------------------------------------------

constexpr FormLabel kOwnLabels[] = {
    {6, 4, "AGT-CODE  :        AGENTUR:"},
    {7, 4, "ANREDE    :"},
    {8, 4, "NAME      :"},
    {9, 4, "VORNAME   :"},
    {10, 4, "STRASSE   :"},
    {11, 4, "PLZ/ORT   :        /"},
    {12, 4, "LAND      :"},
    {13, 4, "TEL. 1/2  :                   /                   "},
    {14, 4, "FAX / WA  :                   /                   "},
    {15, 4, "INTENET   :"},
    {16, 4, "E-MAIL    :"},
};

// One field of the own-agency form: its table field, screen row and column, picture (empty for
// none), and whether [Enter] offers it for input.
struct OwnItem {
  std::string_view field;
  int row, col;
  std::string_view picture;
  bool offered;
};

// Only the phone, fax, internet and e-mail fields are offered. The identity fields from AGT_CODE
// to LAND are always shown read-only here.
constexpr OwnItem kOwnItems[] = {
    {"AGT_CODE", 6, 15, "", false},      {"AGENTUR", 6, 31, "", false},
    {"ANREDE", 7, 15, "", false},        {"NAME", 8, 15, "", false},
    {"VORNAME", 9, 15, "", false},       {"STRASSE", 10, 15, "", false},
    {"PLZ", 11, 15, "@!S8", false},      {"ORT", 11, 24, "@!S31", false},
    {"LAND", 12, 15, "", false},         {"TELEFON", 13, 15, "@#S18", true},
    {"TELEFON_2", 13, 36, "@#S18", true}, {"TELEFAX", 14, 15, "@#S18", true},
    {"TELEFON_3", 14, 36, "@#S18", true}, {"INTERNET", 15, 15, "", true},
    {"EMAIL", 16, 15, "@X", true},
};

// The own agency's record: the one with the code P_AGT, else (a table
// seeded before the code was kept) the first record.
db::OpenResult open_own_agency(core::Station& st) {
  // A failed open is handed back unchanged, for the caller to report.
  if (const db::OpenResult r = core::try_open_table(st, {.table = "AGT", .area = kAgencyArea}); !r) return r;
  st.areas.area(kAgencyArea).set_order(0);
  db::WorkArea& a = st.areas.area(kAgencyArea);
  const std::string_view own = text::alltrim(st.g.P_AGT);
  // The seek is skipped without a code or without an index; the first record is then taken
  // instead.
  if (!own.empty() && a.index_count() > 0) {
    a.set_order(1);
    const bool found = a.seek(own, db::SeekMode::Exact);
    // The first index is used only for the seek. Natural order is restored whether or not the code
    // was found.
    a.set_order(0);
    if (found) return {};
  }
  // On an empty table this leaves the area at end of file, which own_agency_blank then reports as
  // blank.
  a.go_top();
  return {};
}

// True when there is no record, or when the code or the name is blank.
bool own_agency_blank(db::WorkArea& a) {
  return a.eof() || text::is_blank(a.get(core::agt::AGT_CODE)) || text::is_blank(a.get(core::agt::AGENTUR));
}

}  // namespace

bool hide_blocked_agencies(const core::Station& st) { return st.settings.get(kHideBlockedAgencies); }

void AGT(core::Station& st) { run_master(st, agency_def()); }

void AGT_E(core::Station& st) {
  if (const db::OpenResult r = open_own_agency(st); !r) {
    core::NF(st, r);
    return;
  }
  // A missing or incomplete own agency is first completed by AGT_NRX. The table is then opened
  // again, so the area points at the record that now exists.
  if (own_agency_blank(st.areas.area(kAgencyArea))) {
    core::AGT_NRX(st);
    if (const db::OpenResult r = open_own_agency(st); !r) {
      core::NF(st, r);
      return;
    }
  }
  db::WorkArea& a = st.areas.area(kAgencyArea);
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::MasterForm);
  con.box(5, 3, 17, 63, console::Line::single, con.colours().standard(), true);
  for (const FormLabel& l : kOwnLabels) con.write(l.row, l.col, l.text);
  core::FARBE(st, core::Colour::Base);
  con.clear(23, 1, 23, 78);
  con.write(23, 2, "[Enter]:Aendern  [Esc]:Ende");

  // The record number is taken once. The setters and the key loop go back to it before writing, so
  // a put cannot land on another record.
  const std::uint32_t recno = a.recno();
  const auto form = [&](bool input) {
    core::FARBE(st, core::Colour::SearchBox);
    ui::Form f(con);
    for (const OwnItem& it : kOwnItems) {
      const db::FieldRef ref = a.field(it.field);
      const db::FieldDesc& d = a.field_desc(ref);
      ui::FieldBinding b;
      b.width = d.width;
      b.get = [&a, ref] { return a.get(ref); };
      b.set = [&a, ref, recno](const expr::Value& v) {
        if (a.recno() != recno) a.go_to(recno);
        a.put(ref, v);
      };
      ui::Field& field = f.get(it.row, it.col, std::move(b), it.picture);
      // In display mode every field is read-only; in input mode only the offered fields take
      // input.
      if (!input || !it.offered) field.read_only();
    }
    if (!input) {
      f.display();
      return;
    }
    con.set_cursor_shape(console::CursorShape::normal);
    f.read();
    con.set_cursor_shape(console::CursorShape::hidden);
  };
  form(false);
  for (;;) {
    const int k = con.wait_key();
    if (k == key::kEsc) break;
    // Other keys are ignored, and so is [Enter] when the area stands on no record.
    if (k != key::kEnter || a.eof()) continue;
    if (a.recno() != recno) a.go_to(recno);
    // When another station holds the record, the message is shown and the loop waits for the next
    // key with nothing changed.
    db::RecordLock lock(a, recno);
    if (!lock) {
      core::NF(st, core::held_elsewhere(a), core::kUndoneChange);
      continue;
    }
    lock.go();
    form(true);
    // The change is committed while the lock is still held. Only then is the lock released and the
    // form redrawn read-only.
    db::durable_commit(st.areas);
    lock.release();
    form(false);
  }
  // Reached only by [Esc]; the agency area is closed on the way out.
  a.close();
}

void AGTX(core::Station& st) {
  LookupDef d;
  d.table = "AGT";
  d.area = kAgencyArea;
  d.title = "A G E N T U R E N";
  d.column = "AGT_CODE+\"   \"+AGENTUR+\"   \"+TELEFON+\"   \"+TELEFAX";
  d.heading = "AGENTUR:                         TELEFON                    TELEFAX                 ";
  d.name_field = "AGENTUR";
  d.info = kInfo;
  d.filter = unblocked_filter;
  run_lookup(st, d);
}

Pick TB_AGT(core::Station& st) {
  PickerDef d;
  d.table = "AGT";
  d.area = kAgencyArea;
  d.column = "AGT_CODE+\"   \"+AGENTUR";
  d.heading = "AGENTUREN ..:[   ] [                        ]";
  d.empty_message = "Liste: [Agenturen] leer ! Bitte eine Taste druecken !";
  d.code_field = "AGT_CODE";
  d.name_field = "AGENTUR";
  d.filter = unblocked_filter;
  return run_picker(st, d);
}

}  // namespace pelora::masterdata

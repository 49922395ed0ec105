// The incoming agencies AGT_I and the hotels HTL on the master screen, and
// their pickers TB_AGT_I and TB_HTL. Neither has a hot-key look-up.

#include <string>

#include "core/business_variant.h"
#include "core/fields.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata/pickers.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::masterdata {
namespace {

// ---- Incoming agencies -----------------------------------------------------------

constexpr FormLabel kIncomingLabels[] = {
    {7, 4, "AGT-CODE  :"},  {8, 4, "AGENTUR   :"},  {9, 4, "ANREDE    :"},  {10, 4, "NAME      :"},
    {11, 4, "VORNAME   :"}, {12, 4, "STRASSE   :"}, {13, 4, "PLZ/ORT   :"}, {14, 4, "LAND      :"},
    {15, 4, "TELEFON 1 :"}, {16, 4, "TELEFON 2 :"}, {17, 4, "TELEFAX   :"}, {18, 4, "E-MAIL    :"},
    {19, 4, "BEMERKUNG :"},
};

// Code and name are never changed once stored.
constexpr FormItem kIncomingItems[] = {
    shown("AGT_I_CODE", 7, 15, "@!"),
    input("AGENTUR_I", 8, 15, "@!"),
    input("ANREDE", 9, 15, "@!"),
    input("NAME", 10, 15, "@!"),
    input("VORNAME", 11, 15, "@!"),
    input("STRASSE", 12, 15, "@!"),
    input("PLZ", 13, 15, "@!S8"),
    input("ORT", 13, 24, "@!S31"),
    input("LAND", 14, 15, "@!"),
    input("TELEFON", 15, 15, "@#"),
    input("TELEFON_2", 16, 15, "@#"),
    input("TELEFAX", 17, 15, "@#"),
    input("EMAIL", 18, 15, "@X"),
    input("BEMERKUNG", 19, 15, kRemarkPicture),
};

constexpr SearchField kIncomingSearch[] = {
    {"X_AGT_I_CODE", "AGT_I_CODE", Match::Contains, 3, "@!", 7, 15},
    {"X_AGENTUR_I", "AGENTUR_I", Match::Contains, 24, "@!", 8, 15},
    {"X_NAME", "NAME", Match::Contains, 24, "@!", 10, 15},
    {"X_VORNAME", "VORNAME", Match::Contains, 24, "@!", 11, 15},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!S8", 13, 15},
    {"X_ORT", "ORT", Match::Contains, 40, "@!S31", 13, 24},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 19, 15},
};

// Viewer and edit loop share it (F6 acts only in the viewer).
constexpr std::string_view kIncomingHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [F6]:Anzahl  [Enter]:OK   [Esc]:Ende";

MasterDef make_incoming_def() {
  MasterDef d;
  d.table = "AGT_I";
  d.area = kIncomingArea;
  d.dat = "AGT_I";
  d.frame_top = 6;
  d.frame_bottom = 21;
  d.frame_right = 56;
  d.labels = kIncomingLabels;
  d.items = kIncomingItems;
  d.search = kIncomingSearch;
  d.viewer_help = kIncomingHelp;
  d.permission = 1;
  d.edit = EditKind::Variables;
  d.edit_help = kIncomingHelp;
  // The name is typed once, at insertion; "Aendern" offers the fields from
  // the contact on.
  d.hooks.editable = [](core::Station&, db::WorkArea&, std::string_view field) {
    return field != "AGENTUR_I";
  };
  d.code_field = "AGT_I_CODE";
  d.code_label = "AGENTUR-CODE";
  d.code_order = 1;
  d.name_field = "AGENTUR_I";
  d.name_order = 1;  // one index: no name order, and names need not be unique
  d.uses = kIncomingUses;
  d.deleted_message = "Eintrag geloescht ! Bitte eine Taste druecken !";
  d.reindex_message = "Datei <AGENTUREN (Incoming)> wird indiziert !";
  return d;
}

const MasterDef& incoming_def() {
  static const MasterDef def = make_incoming_def();
  return def;
}

// ---- Hotels ----------------------------------------------------------------------------

constexpr FormLabel kHotelLabels[] = {
    {6, 4, "HTL-CODE  :"},  {7, 4, "HOTEL     :"},  {8, 4, "HTL-KAT. *:"},
    {9, 4, "ANREDE    :"},  {10, 4, "NAME      :"}, {11, 4, "VORNAME   :"},
    {12, 4, "STRASSE   :"}, {13, 4, "PLZ/ORT   :        /"},
    {14, 4, "LAND      :"}, {15, 4, "TELEFON   :"}, {16, 4, "TELEFAX   :"},
    {17, 4, "E-MAIL    :"}, {18, 4, "FLG-ZIEL  :"}, {19, 4, "BEMERKUNG :"},
    {20, 4, "AGT-Inc.  :"},
};

constexpr FormItem kHotelItems[] = {
    input("HTL_CODE", 6, 15, "@!"),
    input("HOTEL", 7, 15, "@!"),
    input("HTL_KAT", 8, 15, "@!"),
    input("ANREDE", 9, 15, "@!"),
    input("NAME", 10, 15, "@!"),
    input("VORNAME", 11, 15, "@!"),
    input("STRASSE", 12, 15, "@!"),
    input("PLZ", 13, 15, "@!S8"),
    input("ORT", 13, 24, "@!S31"),
    input("LAND", 14, 15, "@!"),
    input("TELEFON", 15, 15, "@#"),
    input("TELEFAX", 16, 15, "@#"),
    input("EMAIL", 17, 15, "@X"),
    input("FLG_ZIEL", 18, 15, "@!"),
    input("BEMERKUNG", 19, 15, kRemarkPicture),
    // Typed only where the incoming agency is not picked (see below).
    input("AGT_I_CODE", 20, 15, "@!"),
    input("AGENTUR_I", 20, 19, "@!"),
};

constexpr SearchField kHotelSearch[] = {
    {"X_HTL_CODE", "HTL_CODE", Match::Contains, 8, "@!", 6, 15},
    {"X_HOTEL", "HOTEL", Match::Contains, 30, "@!", 7, 15},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!S8", 13, 15},
    {"X_ORT", "ORT", Match::Contains, 40, "@!S31", 13, 24},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 19, 15},
};

constexpr std::string_view kHotelCodeInUse =
    "HOTEL-CODE in Hotelpreisen/Buchungen ! Aenderung nicht moeglich !";

// Tour operators pick a hotel's incoming agency from their table; the other
// variants type code and name.
bool picks_incoming(const core::Station& st) {
  return core::business_variant(st).is_tour_operator();
}

MasterDef make_hotel_def() {
  MasterDef d;
  d.table = "HTL";
  d.area = kHotelArea;
  d.dat = "HTL";
  d.frame_right = 56;
  d.labels = kHotelLabels;
  d.items = kHotelItems;
  d.search = kHotelSearch;
  d.viewer_help = kViewerHelp;
  d.help_before_search = true;
  d.viewer_order = 2;
  d.permission = 0;  // every user keeps the hotels
  d.edit = EditKind::Variables;
  d.edit_help = kEditHelp;
  d.code_field = "HTL_CODE";
  d.code_label = "HOTEL-CODE";
  d.code_digits = 8;
  d.code_order = 1;
  d.code_typed = true;
  d.duplicate_code = "HOTEL-CODE schon vergeben ! Bitte korrigieren !";
  d.name_field = "HOTEL";
  d.name_order = 2;  // names need not be unique (duplicate_name stays empty)
  d.uses = kHotelUses;
  d.deleted_message = "Geloescht ! Bitte eine Taste druecken !";
  d.reindex_message = "Datei <HOTELS> wird indiziert !";
  d.hooks.editable = [](core::Station& st, db::WorkArea&, std::string_view field) {
    return !(picks_incoming(st) && (field == "AGT_I_CODE" || field == "AGENTUR_I"));
  };
  d.hooks.more_input = [](core::Station& st, const MasterHooks::SetValue& set) {
    if (!picks_incoming(st)) return;
    const int selected = st.areas.selected();
    if (TB_AGT_I(st) == Pick::Chosen) {
      db::WorkArea& a = st.areas.area(kIncomingArea);
      set("AGT_I_CODE", a.get(core::agt_i::AGT_I_CODE));
      set("AGENTUR_I", a.get(core::agt_i::AGENTUR_I));
    }
    st.areas.select(selected);
  };
  // A new code would leave the price sheets and the booked lines of the
  // hotel under a code no hotel has: refused while they exist (as is its
  // deletion). A place that cannot be read keeps the code too, and says so.
  d.hooks.refuse_change = [](core::Station& st, db::WorkArea& a, std::string_view field,
                             std::string_view value) -> std::string {
    if (field != "HTL_CODE") return {};
    const std::string old(a.get(core::htl::HTL_CODE));
    if (text::rtrim(old) == text::rtrim(value)) return {};
    const std::optional<UseFound> use = find_use(st, kHotelUses, old);
    if (!use) return {};
    return use->readable() ? std::string(kHotelCodeInUse) : core::open_error_text(st, use->read);
  };
  return d;
}

const MasterDef& hotel_def() {
  static const MasterDef def = make_hotel_def();
  return def;
}

// ---- Picker searches -------------------------------------------------------------------

bool contains(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

// Code only: seek it; name only: the first agency from the top whose name
// contains it; both: the first whose code is the code and whose name
// contains the name. Nothing found: the grid stays where it was.
void incoming_search(core::Station& st, db::WorkArea& a) {
  std::string code(3, ' '), name(24, ' ');
  ui::Form f(st.console);
  f.get(8, 17, code, "@!");
  f.get(8, 23, name, "@!");
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
  const std::string_view c = text::alltrim(code), n = text::alltrim(name);
  if (c.empty() && n.empty()) return;
  if (n.empty()) {
    a.seek(c, db::SeekMode::Soft);
    return;
  }
  const std::uint32_t before = a.recno();
  for (a.go_top(); !a.eof(); a.skip())
    if ((c.empty() || text::alltrim(a.get(core::agt_i::AGT_I_CODE)) == c) && contains(a.get(core::agt_i::AGENTUR_I), n))
      return;
  a.go_to(before);
}

// A name, sought in name order; a failed seek stops on the next greater name.
void hotel_search(core::Station& st, db::WorkArea& a) {
  std::string name(30, ' ');
  ui::Form f(st.console);
  f.get(8, 10, name, "@!");
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
  const std::string_view n = text::alltrim(name);
  if (!n.empty()) a.seek(n, db::SeekMode::Soft);
}

}  // namespace

void AGT_I(core::Station& st) { run_master(st, incoming_def()); }
void HTL(core::Station& st) { run_master(st, hotel_def()); }

Pick TB_AGT_I(core::Station& st) {
  PickerDef d;
  d.table = "AGT_I";
  d.area = kIncomingArea;
  d.column = "AGT_I_CODE+\"   \"+AGENTUR_I";
  d.heading = "AGENTUR(Inc):[   ] [                        ]";
  d.empty_message = "Liste: [Incoming-Agenturen] leer ! Bitte eine Taste druecken !";
  d.code_field = "AGT_I_CODE";
  d.name_field = "AGENTUR_I";
  d.code_order = d.name_order = 1;  // code order only
  d.search = incoming_search;
  return run_picker(st, d);
}

Pick TB_HTL(core::Station& st) {
  PickerDef d;
  d.table = "HTL";
  d.area = kHotelArea;
  d.column = "HTL_CODE+\" \"+HOTEL";
  d.heading = "HOTEL :                                       ";
  d.empty_message = "Liste: [Hotels] leer ! Bitte eine Taste druecken !";
  d.code_field = "HTL_CODE";
  d.name_field = "HOTEL";
  d.code_order = d.name_order = 2;  // always by name
  d.search = hotel_search;
  return run_picker(st, d);
}

}  // namespace pelora::masterdata

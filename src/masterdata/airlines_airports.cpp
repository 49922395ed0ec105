// The airlines FLGGES and the airports FLGHAFEN as the master screen shows
// them. Neither has a picker or a look-up; both are open to every user,
// and their codes are typed, not drawn: flight keys and legs carry the
// carriers' and airports' own codes.

#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"

namespace pelora::masterdata {
namespace {

// ---- Airlines ------------------------------------------------------------------

constexpr FormLabel kAirlineLabels[] = {
    {9, 4, "FLG-CODE  :"},  {10, 4, "FLGGES    :"}, {12, 4, "STRASSE   :"},
    {13, 4, "PLZ       :"}, {14, 4, "ORT       :"}, {15, 4, "LAND      :"},
    {16, 4, "TELEFON   :"}, {17, 4, "TELEFAX   :"}, {18, 4, "E-MAIL    :"},
    {19, 4, "BEMERKUNG :"},
};

constexpr FormItem kAirlineItems[] = {
    input("FLG_CODE", 9, 15, "@!"),   input("FLGGES", 10, 15, "@!"),
    input("STRASSE", 12, 15, "@!"),   input("PLZ", 13, 15, "@!"),
    input("ORT", 14, 15, "@!"),       input("LAND", 15, 15, "@!"),
    input("TELEFON", 16, 15, "@#"),   input("TELEFAX", 17, 15, "@#"),
    input("EMAIL", 18, 15, "@X"),     input("BEMERKUNG", 19, 15, kRemarkPicture),
};

constexpr SearchField kAirlineSearch[] = {
    {"X_FLG_CODE", "FLG_CODE", Match::Contains, 3, "@!", 9, 15},
    {"X_FLGGES", "FLGGES", Match::Contains, 24, "@!", 10, 15},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!", 13, 15},
    {"X_ORT", "ORT", Match::Contains, 40, "@!", 14, 15},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 19, 15},
};

// ---- Airports ------------------------------------------------------------------

constexpr FormLabel kAirportLabels[] = {
    {7, 4, "CODE      :"},  {8, 4, "ORT       :"},  {9, 4, "LAND-CODE :"},
    {10, 4, "LAND      :"}, {11, 4, "TELEFON 1 :"}, {12, 4, "TELEFON 2 :"},
    {13, 4, "TELEFAX   :"}, {14, 4, "E-MAIL    :"}, {15, 4, "INTERNET  :"},
    {16, 4, "BEMERKUNG :"},
};

constexpr FormItem kAirportItems[] = {
    input("FH_CODE", 7, 15, "@!"),     input("ORT", 8, 15, "@!"),
    input("LAND_CODE", 9, 15, "@!"),   input("LAND", 10, 15, "@!"),
    input("TELEFON_1", 11, 15, "@#"),  input("TELEFON_2", 12, 15, "@#"),
    input("TELEFAX", 13, 15, "@#"),    input("EMAIL", 14, 15, "@X"),
    input("INTERNET", 15, 15, "@X"),   input("BEMERKUNG", 16, 15, kRemarkPicture),
};

// Airports are found by whole values: a city typed finds that city, not
// every city that begins with it. The remark is compared with its
// trailing blanks, so it must be typed as stored.
constexpr SearchField kAirportSearch[] = {
    {"X_FH_CODE", "FH_CODE", Match::Equals, 3, "@!", 7, 15},
    {"X_ORT", "ORT", Match::Equals, 24, "@!", 8, 15},
    {"X_LAND_CODE", "LAND_CODE", Match::Equals, 3, "@!", 9, 15},
    {"X_LAND", "LAND", Match::Equals, 24, "@!", 10, 15},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Exact, 40, "@!", 16, 15},
};

MasterDef common_def() {
  MasterDef d;
  d.frame_top = 6;
  d.frame_left = 3;
  d.frame_right = 56;
  d.viewer_help = kViewerHelp;
  d.permission = 0;
  d.edit = EditKind::Direct;
  d.edit_help = kEditHelp;
  d.insert = InsertKind::TypedKey;
  d.deleted_message = "Geloescht ! Bitte eine Taste druecken !";
  return d;
}

MasterDef make_airline_def() {
  MasterDef d = common_def();
  d.table = "FLGGES";
  d.area = kAirlineArea;
  d.dat = "FLGGES";
  d.frame_bottom = 20;
  d.labels = kAirlineLabels;
  d.items = kAirlineItems;
  d.search = kAirlineSearch;
  d.code_field = "FLG_CODE";
  d.name_field = "FLGGES";
  d.reindex_message = "Datei <FLUGGESELSCHAFTEN> wird indiziert !";
  return d;
}

MasterDef make_airport_def() {
  MasterDef d = common_def();
  d.table = "FLGHAFEN";
  d.area = kAirportArea;
  d.dat = "FLGHAFEN";
  d.frame_bottom = 17;
  d.labels = kAirportLabels;
  d.items = kAirportItems;
  d.search = kAirportSearch;
  d.code_field = "FH_CODE";
  d.name_field = "ORT";
  d.reindex_message = "Datei <FLUGHAEFEN> wird indiziert !";
  return d;
}

}  // namespace

const MasterDef& airline_def() {
  static const MasterDef def = make_airline_def();
  return def;
}

const MasterDef& airport_def() {
  static const MasterDef def = make_airport_def();
  return def;
}

void FLGGES(core::Station& st) { run_master(st, airline_def()); }
void FLGHAFEN(core::Station& st) { run_master(st, airport_def()); }

}  // namespace pelora::masterdata

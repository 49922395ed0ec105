// The agency table AGT as the master screen shows it. One of its records is
// the installation's own agency (code P_AGT): it carries a "*" after its
// code, and its identity (name, contact, address) is kept by the company
// data, so "Aendern" shows those fields without offering them; the
// letterhead and the mail sender are taken from it, so "Loeschen" keeps it.

#include <algorithm>
#include <string>

#include "core/fields.h"
#include "core/toolkit.h"
#include "masterdata/masterdata_defs.h"
#include "platform/text/strings.h"

namespace pelora::masterdata {
namespace {

constexpr FormLabel kLabels[] = {
    {6, 4, "AGT-CODE   :        AGENTUR:"},
    {7, 4, "ANREDE     :"},
    {8, 4, "NAME       :"},
    {9, 4, "VORNAME    :"},
    {10, 4, "STRASSE    :"},
    {11, 4, "PLZ / ORT  :        /"},
    {12, 4, "LAND       :"},
    {13, 4, "TEL. 1/2   :                       /                       "},
    {14, 4, "FAX / WA   :                       /                       "},
    {15, 4, "E-MAIL     :"},
    {16, 4, "BEMERKUNG  :"},
    {17, 4, "AGT.-PROV. :       "},
    {18, 4, "AGT.-MWST. :        AGT.-SPERRE:     AGT.-LIMIT:"},
    {19, 4, "AGT.-BANK  :                 KTO:           BLZ:"},
    {20, 4, "FIN./ST-NR :                   /                 "},
};

constexpr FormItem kItems[] = {
    shown("AGT_CODE", 6, 16, "@!"),
    input("AGENTUR", 6, 32, "@!"),
    input("ANREDE", 7, 16, "@!"),
    input("NAME", 8, 16, "@!"),
    input("VORNAME", 9, 16, "@!"),
    input("STRASSE", 10, 16, "@!"),
    input("PLZ", 11, 16, "@!S8"),
    input("ORT", 11, 25, "@!S31"),
    input("LAND", 12, 16, "@!"),
    input("TELEFON", 13, 16, "@#S22"),
    input("TELEFON_2", 13, 41, "@#S22"),
    input("TELEFAX", 14, 16, "@#S22"),
    input("TELEFON_3", 14, 41, "@#S22"),
    input("EMAIL", 15, 16, "@X"),
    input("BEMERKUNG", 16, 16, kRemarkPicture),
    input("AGT_PROV", 17, 16, "99.99%"),
    input("AGT_MW", 18, 16, "!"),
    input("AGT_BEM", 18, 36, "!"),
    input("AGT_LIM", 18, 52, "999999.99"),
    input("BANK", 19, 16, "@!S16"),
    input("KONTO_NR", 19, 37, "@9S10"),
    input("BLZ", 19, 52, "@9S10"),
    input("FINANZAMT", 20, 16, "!!!!!!!!!!!!!!!!!!"),
    input("STEUER_NR", 20, 37, "@!"),
};

// Most fields match by containment, PLZ must be equal, and the remark is matched as a tag through
// the "(!)" picture.
constexpr SearchField kSearch[] = {
    {"X_AGT_CODE", "AGT_CODE", Match::Contains, 3, "@!", 6, 16},
    {"X_AGENTUR", "AGENTUR", Match::Contains, 24, "@!", 6, 32},
    {"X_NAME", "NAME", Match::Contains, 24, "@!", 8, 16},
    {"X_VORNAME", "VORNAME", Match::Contains, 24, "@!", 9, 16},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!S8", 11, 16},
    {"X_ORT", "ORT", Match::Contains, 40, "@!S31", 11, 25},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 16, 16},
};

// AGT_BEM starts as "N", so a new agency is never hidden by the "AGT_BEM<>\"J\"" filter of the
// look-up and the picker.
constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
    {"AGT_BEM", "N"}, {"AGT_MW", "N"}, {"AGT_PROV", "0"}, {"AGT_LIM", "0"}};
constexpr std::string_view kZeroOnInsert[] = {"AGT_T_PR"};

// The own agency's fields that only the company data changes.
constexpr std::string_view kOwnIdentity[] = {"AGT_CODE", "AGENTUR", "ANREDE", "NAME", "VORNAME",
                                             "STRASSE",  "PLZ",     "ORT",    "LAND"};

// Codes are compared trimmed, so a stored "7  " matches a P_AGT of " 7". A blank P_AGT, or a
// position at end of file, never matches.
bool own_agency(core::Station& st, db::WorkArea& a) {
  const std::string_view own = text::alltrim(st.g.P_AGT);
  return !own.empty() && !a.eof() && text::alltrim(a.get(core::agt::AGT_CODE)) == own;
}

MasterDef make_agency_def() {
  MasterDef d;
  d.table = "AGT";
  d.area = kAgencyArea;
  d.dat = "AGT";
  d.labels = kLabels;
  d.items = kItems;
  d.search = kSearch;
  d.viewer_help = kViewerHelp;
  d.permission = 1;
  d.edit = EditKind::Variables;
  d.edit_help = kEditHelp;
  d.order_after_edit = 1;
  d.code_field = "AGT_CODE";
  d.code_label = "AGT-CODE";
  d.name_field = "AGENTUR";
  d.duplicate_name = "AGENTUR schon vergeben ! Bitte korrigieren !";
  d.defaults = kDefaults;
  d.zero_on_insert = kZeroOnInsert;
  d.uses = kAgencyUses;
  d.deleted_message = "Eintrag geloescht ! Bitte eine Taste druecken !";
  d.reindex_message = "Datei <AGENTUREN> wird indiziert !";
  // Writes "*" right after the code for the own agency and a blank otherwise, which overwrites the
  // star left by the record shown before. With no record (a null area) a blank is written.
  d.hooks.decorate = [](core::Station& st, db::WorkArea* a) {
    st.console.write(6, 20, a != nullptr && own_agency(st, *a) ? "*" : " ");
  };
  // Any field of any other agency is editable; for the own agency, only the fields missing from
  // kOwnIdentity.
  d.hooks.editable = [](core::Station& st, db::WorkArea& a, std::string_view field) {
    return !own_agency(st, a) ||
           std::find(std::begin(kOwnIdentity), std::end(kOwnIdentity), field) ==
               std::end(kOwnIdentity);
  };
  // An empty string lets the deletion go on. A non-empty one is the message that refuses it.
  d.hooks.refuse_delete = [](core::Station& st, db::WorkArea& a) {
    return own_agency(st, a) ? std::string("Eigene Agentur ! Loeschen nicht moeglich !") : std::string();
  };
  // Only the AGENTUR value passes through core::SZ; every other field keeps the value as typed.
  d.hooks.edit_value = [](core::Station& st, std::string_view field, std::string_view value) {
    return field == "AGENTUR" ? core::SZ(st, value) : std::string(value);
  };
  return d;
}

}  // namespace

// Built on the first call and shared by every later caller.
const MasterDef& agency_def() {
  static const MasterDef def = make_agency_def();
  return def;
}

}  // namespace pelora::masterdata

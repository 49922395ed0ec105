// The tour-operator table VER as the master screen shows it.

#include "masterdata/masterdata_defs.h"

namespace pelora::masterdata {
namespace {

// The labels of the VER form, each drawn at its row and column 4. The colons line up with the
// inputs of kItems at column 16. The blanks inside a label leave room for a second input on the
// same row: "VER-CODE   :        VERANST:" ends just before column 32, where VERANST is typed, and
// the "/" of "AGT-NR 1/2 :" sits at column 24, before AGT_CODE_2 at 25.
constexpr FormLabel kLabels[] = {
    {6, 4, "VER-CODE   :        VERANST:"},
    {7, 4, "AGT-NR 1/2 :        /        "},
    {8, 4, "ANREDE     :"},
    {9, 4, "NAME       :"},
    {10, 4, "VORNAME    :"},
    {11, 4, "STRASSE    :"},
    {12, 4, "PLZ/ORT    :        /"},
    {13, 4, "LAND       :"},
    {14, 4, "TELEFON 1/2:                       /                       "},
    {15, 4, "TELEFAX    :"},
    {16, 4, "E-MAIL     :"},
    {17, 4, "BEMERKUNG  :"},
    {18, 4, "VER.-PROV. :        "},
    {19, 4, "VER.-MWST. :        VER.-SPERRE:     VER.-LIMIT:"},
    {20, 4, "VER.-BANK  :                 KTO:           BLZ:"},
};

// The inputs in entry order, each with its field, row, column and picture, and with a second
// picture for BANK, KONTO_NR and BLZ. BEMERKUNG takes the remark picture, so its first three
// characters are the tag that the remark search below looks for.
constexpr FormItem kItems[] = {
    input("VER_CODE", 6, 16, "@!"),
    input("VERANST", 6, 32, "@!"),
    input("AGT_CODE_1", 7, 16, "@XS8"),
    input("AGT_CODE_2", 7, 25, "@XS8"),
    input("ANREDE", 8, 16, "@!"),
    input("NAME", 9, 16, "@!"),
    input("VORNAME", 10, 16, "@!"),
    input("STRASSE", 11, 16, "@!"),
    input("PLZ", 12, 16, "@!S8"),
    input("ORT", 12, 25, "@!S31"),
    input("LAND", 13, 16, "@!"),
    input("TELEFON", 14, 16, "@#S22"),
    input("TELEFON_2", 14, 41, "@#S22"),
    input("TELEFAX", 15, 16, "@#"),
    input("EMAIL", 16, 16, "@X"),
    input("BEMERKUNG", 17, 16, kRemarkPicture),
    input("VER_PROV", 18, 16, "99.99%"),
    input("VER_MW", 19, 16, "!"),
    input("VER_BEM", 19, 36, "!"),
    input("VER_LIM", 19, 52, "999999.99"),
    input("BANK", 20, 16, "@!S16", "!!!!!!!!!!!!!!!!"),
    input("KONTO_NR", 20, 37, "@9S10", "9999999999"),
    input("BLZ", 20, 52, "@9S10", "9999999999"),
};

// The search inputs sit at the same positions as their inputs on the entry form. PLZ must equal
// the typed postcode. VER_CODE, VERANST, NAME, VORNAME and ORT only need to contain the typed
// text. The remark is searched by its three-character tag, so typing "(A)" keeps the operators
// whose BEMERKUNG contains "(A)".
constexpr SearchField kSearch[] = {
    {"X_VER_CODE", "VER_CODE", Match::Contains, 3, "@!", 6, 16},
    {"X_VERANST", "VERANST", Match::Contains, 24, "@!", 6, 32},
    {"X_NAME", "NAME", Match::Contains, 24, "@!", 9, 16},
    {"X_VORNAME", "VORNAME", Match::Contains, 24, "@!", 10, 16},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!S8", 12, 16},
    {"X_ORT", "ORT", Match::Contains, 40, "@!S31", 12, 25},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 17, 16},
};

// The values a new record starts with: both one-character flags "N", and commission and limit
// zero.
constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
    {"VER_MW", "N"}, {"VER_BEM", "N"}, {"VER_PROV", "0"}, {"VER_LIM", "0"}};
// VER_T_PR is not on the form; it is set to zero when a record is inserted.
constexpr std::string_view kZeroOnInsert[] = {"VER_T_PR"};

// Builds the description that operator_def keeps. The pictures, help texts and messages all refer
// to the arrays above, which live for the whole program.
MasterDef make_operator_def() {
  MasterDef d;
  d.table = "VER";
  d.area = kOperatorArea;
  d.dat = "VER";
  d.labels = kLabels;
  d.items = kItems;
  d.search = kSearch;
  d.viewer_help = kViewerHelp;
  d.permission = 2;
  d.edit = EditKind::Direct;
  // The edit loop of this screen has one blank less before "[Enter]".
  d.edit_help = "[\x18]:Rueckwaerts  [\x19]:Vorwaerts [Enter]:OK  [Esc]:Ende";
  // VER_CODE is the field named by the code label. VERANST is checked for duplicates, and
  // duplicate_name is the refusal shown when the name is taken already.
  d.code_field = "VER_CODE";
  d.code_label = "VER-CODE";
  d.name_field = "VERANST";
  d.duplicate_name = "VERANSTALTER schon vergeben ! Bitte korrigieren !";
  d.defaults = kDefaults;
  d.zero_on_insert = kZeroOnInsert;
  d.uses = kOperatorUses;
  d.deleted_message = "Eintrag geloescht ! Bitte eine Taste druecken !";
  d.reindex_message = "Datei <VERANSTALTER> wird indiziert !";
  return d;
}

}  // namespace

// The function-local static is built on the first call, with initialisation that is thread-safe
// since C++11; every caller gets the same object.
const MasterDef& operator_def() {
  static const MasterDef def = make_operator_def();
  return def;
}

}  // namespace pelora::masterdata

// The customer table KND and the private-address table ADR as the master
// screen shows them. Customers are worked in name order; their search
// seeks a name or a number when only those are typed and filters
// otherwise.

#include <string>

#include "core/registry.h"
#include "masterdata/masterdata_defs.h"
#include "platform/text/strings.h"

namespace pelora::masterdata {
namespace {

// Name and first name together form the pair checked for duplicates, on both customers and private
// addresses.
constexpr std::string_view kNameKey[] = {"NAME", "VORNAME"};
constexpr std::string_view kDuplicatePair = "NAME schon eingegebeben ! Bitte korrigieren !";
constexpr std::string_view kDeleted = "Eintrag geloescht ! Bitte eine Taste druecken !";

// Forwards to the company setting, in the shape the accept_duplicates hook takes.
bool accept_duplicates(const core::Station& st) { return accept_duplicate_names(st); }

// ---- Customers ----------------------------------------------------------------------

constexpr FormLabel kKndLabels[] = {
    {6, 4, "KUNDEN-NR.  :                 GEB.DAT:                      "},
    {7, 4, "ANREDE      :"},
    {8, 4, "NAME        :"},
    {9, 4, "VORNAME     :"},
    {10, 4, "STRASSE     :"},
    {11, 4, "PLZ / ORT   :         /                                     "},
    {12, 4, "LAND        :"},
    {13, 4, "TELEFON 1/2 :                       /                       "},
    {14, 4, "TELEFAX     :"},
    {15, 4, "GSM         :"},
    {16, 4, "E-MAIL      :"},
    {17, 4, "BANK        :"},
    {18, 4, "IBAN        :"},
    {19, 4, "MILES&SMILES:"},
    {20, 4, "BEMERKUNG   :"},
};

// KND_NR is displayed only. Name and first name go through name_input, unlike the other fields.
constexpr FormItem kKndItems[] = {
    shown("KND_NR", 6, 17, "99999999"),
    input("GEB_DAT", 6, 42, "@D"),
    input("ANREDE", 7, 17, "@!"),
    name_input("NAME", 8, 17, "@!"),
    name_input("VORNAME", 9, 17, "@!"),
    input("STRASSE", 10, 17, "@!"),
    input("PLZ", 11, 17, "@!S8"),
    input("ORT", 11, 28, "@!S36"),
    input("LAND", 12, 17, "@!"),
    input("TELEFON", 13, 17, "@#S22"),
    input("TELEFON_2", 13, 42, "@#S22"),
    input("TELEFAX", 14, 17, "@#"),
    input("MOBIL", 15, 17, "@#"),
    input("EMAIL", 16, 17, "@X"),
    input("BANK", 17, 17, "@!"),
    input("IBAN", 18, 17, "!!##-####-####-####-####-##"),
    input("MILES", 19, 17, "####-######-#####"),
    input("BEMERKUNG", 20, 17, kRemarkPicture),
};

// The order of the values matters to customer_seek below.
constexpr SearchField kKndSearch[] = {
    {"X_KND_NR", "KND_NR", Match::SeekOnly, 8, "99999999", 6, 17},
    {"X_NAME", "NAME", Match::Contains, 24, "@!", 8, 17, true},
    {"X_VORNAME", "VORNAME", Match::Contains, 24, "@!", 9, 17, true},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!S8", 11, 17},
    {"X_ORT", "ORT", Match::Contains, 40, "@!S36", 11, 28},
    {"X_TELEFON", "TELEFON", Match::Contains, 24, "@!S22", 13, 17},
    {"X_MOBIL", "MOBIL", Match::Contains, 24, "@!S22", 15, 17},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 20, 17},
};

MasterDef make_customer_def() {
  MasterDef d;
  d.table = "KND";
  d.area = kCustomerArea;
  d.dat = "KND";
  d.frame_right = 64;
  d.labels = kKndLabels;
  d.items = kKndItems;
  // The screen opens, searches and repositions after an edit in name order. New numbers are
  // ordered by the number order set in code_order.
  d.start_order = kCustomerNameOrder;
  d.search = kKndSearch;
  d.viewer_help = kViewerHelp;
  d.help_before_search = true;
  d.search_order = kCustomerNameOrder;
  d.edit = EditKind::Variables;
  d.edit_help = kEditHelp;
  d.order_after_edit = kCustomerNameOrder;
  d.code_field = "KND_NR";
  d.code_label = "KUNDEN-NR";
  d.code_digits = 0;
  d.code_order = kCustomerNumberOrder;
  d.name_field = "NAME";
  d.name_order = kCustomerNameOrder;
  d.duplicate_fields = kNameKey;
  d.duplicate_name = kDuplicatePair;
  d.uses = kCustomerUses;
  d.deleted_message = kDeleted;
  d.reindex_message = "Datei <KUNDEN> wird indiziert !";
  d.pack_in_place = true;
  // Static, so the menu entries outlive this call.
  static const MenuExtra extras[] = {
      {"SMS-Liste", SMS_LISTE}, {"CSV-Datei", CSV_DATEI}, {"XLS-Datei", XLS_DATEI}};
  d.extras = extras;
  // Lets the search seek by name or number instead of filtering, as customer_seek decides.
  d.hooks.seek_way = customer_seek;
  d.hooks.accept_duplicates = accept_duplicates;
  return d;
}

// ---- Private addresses ------------------------------------------------------------------

constexpr FormLabel kAdrLabels[] = {
    {8, 4, "KATEGORIE :"},  {9, 4, "ANREDE    :"},  {10, 4, "NAME      :"}, {11, 4, "VORNAME   :"},
    {12, 4, "STRASSE   :"}, {13, 4, "PLZ       :"}, {14, 4, "ORT       :"}, {15, 4, "LAND      :"},
    {16, 4, "TELEFON   :"}, {17, 4, "TELEFAX   :"}, {18, 4, "E-MAIL    :"}, {19, 4, "BEMERKUNG :"},
};

// EMAIL uses insert_input, unlike every other field of the address form.
constexpr FormItem kAdrItems[] = {
    input("KAT", 8, 15, "@!"),
    input("ANREDE", 9, 15, "@!"),
    name_input("NAME", 10, 15, "@!"),
    name_input("VORNAME", 11, 15, "@!"),
    input("STRASSE", 12, 15, "@!"),
    input("PLZ", 13, 15, "@!"),
    input("ORT", 14, 15, "@!"),
    input("LAND", 15, 15, "@!"),
    input("TELEFON", 16, 15, "@#"),
    input("TELEFAX", 17, 15, "@#"),
    insert_input("EMAIL", 18, 15, "@X"),
    input("BEMERKUNG", 19, 15, kRemarkPicture),
};

constexpr SearchField kAdrSearch[] = {
    {"X_KAT", "KAT", Match::Contains, 12, "@!", 8, 15},
    {"X_NAME", "NAME", Match::Contains, 24, "@!", 10, 15, true},
    {"X_VORNAME", "VORNAME", Match::Contains, 24, "@!", 11, 15, true},
    {"X_PLZ", "PLZ", Match::Equals, 8, "@!", 13, 15},
    {"X_ORT", "ORT", Match::Contains, 40, "@!", 14, 15},
    {"X_BEMERKUNG", "BEMERKUNG", Match::Tag, 3, "(!)", 19, 15},
};

// Private addresses carry no code field and no uses list; they are found by name through order 1.
MasterDef make_address_def() {
  MasterDef d;
  d.table = "ADR";
  d.area = kAddressArea;
  d.dat = "ADR";
  d.frame_top = 6;
  d.frame_bottom = 20;
  d.frame_right = 56;
  d.labels = kAdrLabels;
  d.items = kAdrItems;
  d.search = kAdrSearch;
  d.viewer_help = kViewerHelp;
  d.help_before_search = true;
  d.edit = EditKind::Variables;
  d.edit_help = kEditHelp;
  d.name_field = "NAME";
  d.name_order = 1;
  d.duplicate_fields = kNameKey;
  d.duplicate_name = kDuplicatePair;
  d.deleted_message = kDeleted;
  d.reindex_message = "Datei <ADRESSEN> wird indiziert !";
  d.hooks.accept_duplicates = accept_duplicates;
  return d;
}

}  // namespace

// Indexes follow kKndSearch: 0 number, 1 name, 2 first name, 3 PLZ, 4 town, 5 phone, 6 mobile, 7
// remark. The number counts as filled when it is not blank, even if search_value_filled says
// otherwise. Any filled PLZ, town, phone or remark gives nullopt, which leaves the search to a
// filter.
std::optional<SeekWay> customer_seek(std::span<const std::string> v) {
  const auto filled = [&](std::size_t i) {
    return search_value_filled(kKndSearch[i], v[i]) ||
           (kKndSearch[i].match == Match::SeekOnly && !text::is_blank(v[i]));
  };
  const bool number = filled(0), name = filled(1), first = filled(2);
  // The mobile number (6) takes no part in the choice.
  const bool others = filled(3) || filled(4) || filled(5) || filled(7);
  if (others) return std::nullopt;
  // Example: NAME "MEYER" and VORNAME "ANNA " give "MEYER" padded to 24 characters followed by
  // "ANNA", sought in name order. A first name typed alone gives nullopt.
  if (name && !number) {
    std::string key = text::padr(v[1], 24);
    if (first) key += text::rtrim(v[2]);  // the exact surname, a first name beginning so
    return SeekWay{kCustomerNameOrder, expr::Value(key)};
  }
  // Example: " 1234" is trimmed and sought as the number 1234.0 in number order. A number typed
  // together with a name or first name falls through to nullopt.
  if (number && !name && !first) {
    const std::string digits(text::alltrim(v[0]));
    return SeekWay{kCustomerNumberOrder, expr::Value(std::stod(digits))};
  }
  return std::nullopt;
}

// Each definition is built on its first call and reused afterwards.
const MasterDef& customer_def() {
  static const MasterDef def = make_customer_def();
  return def;
}

const MasterDef& address_def() {
  static const MasterDef def = make_address_def();
  return def;
}

}  // namespace pelora::masterdata

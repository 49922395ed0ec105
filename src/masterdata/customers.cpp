// The customers and the private addresses: their master screens.

#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata/pickers.h"

namespace pelora::masterdata {

// Read from the station's settings on each call rather than held here, so callers always get the
// setting's current value.
bool accept_duplicate_names(const core::Station& st) { return st.settings.get(kAcceptDuplicateNames); }

void KND(core::Station& st) { run_master(st, customer_def()); }

void ADR(core::Station& st) { run_master(st, address_def()); }

}  // namespace pelora::masterdata

namespace pelora::masterdata {
namespace {

constexpr InfoLine kContactInfo[] = {
    {"ANREDE    :", "ANREDE"},  {"NAME      :", "NAME"},    {"VORNAME   :", "VORNAME"},
    {"STRASSE   :", "STRASSE"}, {"PLZ       :", "PLZ"},     {"ORT       :", "ORT"},
    {"TELEFON   :", "TELEFON"}, {"TELEFAX   :", "TELEFAX"}, {"E-MAIL    :", "EMAIL"},
    {"BEMERKUNG :", "BEMERKUNG"},
};

// The quick edits: on the lines of the information box. Customers keep
// their first name and street, private addresses their names.
constexpr QuickField kCustomerQuick[] = {
    {"ANREDE", "@!"},  {"NAME", "@!"},    {"VORNAME", "@!", false}, {"STRASSE", "@!", false},
    {"PLZ", "@!"},     {"ORT", "@!"},     {"TELEFON", "@!"},        {"TELEFAX", "@!"},
    {"EMAIL", "@X"},   {"BEMERKUNG", "@!"},
};
constexpr QuickField kAddressQuick[] = {
    {"ANREDE", "@!"},  {"NAME", "@!", false}, {"VORNAME", "@!", false}, {"STRASSE", "@!"},
    {"PLZ", "@!"},     {"ORT", "@!"},         {"TELEFON", "@!"},        {"TELEFAX", "@!"},
    {"EMAIL", "@X"},   {"BEMERKUNG", "@!"},
};

// The lookup parts shared by customers and private addresses: the information box on rows 10 to 21
// with kContactInfo's labelled fields, and order 1. KNDX replaces that order with
// kCustomerNameOrder, while ADRX keeps it.
LookupDef contact_lookup() {
  LookupDef d;
  d.info = kContactInfo;
  d.info_top = 10;
  d.info_bottom = 21;
  d.order = 1;
  return d;
}

}  // namespace

std::optional<QuickAddress> KNDX(core::Station& st) {
  LookupDef d = contact_lookup();
  d.table = "KND";
  d.area = kCustomerArea;
  d.title = "K U N D E N";
  // Each list line is the name, nine blanks, the first name, three blanks and telephone 1. The
  // heading below is spaced to stand over these columns.
  d.column = "NAME+space(9)+VORNAME+\"   \"+TELEFON";
  d.heading = "NAME ..:                         VORNAME                    TELEFON                 ";
  d.name_field = "NAME";
  // Only the customer look-up sets seek_name. ADRX leaves it, and the order, as contact_lookup and
  // LookupDef give them.
  d.seek_name = true;
  d.order = kCustomerNameOrder;
  d.quick = kCustomerQuick;
  return run_lookup(st, d);
}

std::optional<QuickAddress> ADRX(core::Station& st) {
  LookupDef d = contact_lookup();
  d.table = "ADR";
  d.area = kAddressArea;
  d.title = "P R I V A T E   A D R E S S E N";
  // Private addresses list telephone and telefax after the name, where customers show the first
  // name and telephone.
  d.column = "NAME+space(9)+TELEFON+\"   \"+TELEFAX";
  d.heading = "NAME ..:                         TELEFON                    TELEFAX                 ";
  d.name_field = "NAME";
  d.quick = kAddressQuick;
  return run_lookup(st, d);
}

}  // namespace pelora::masterdata

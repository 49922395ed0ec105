// The tour operators: the master screen VER, the look-up VERX and the
// picker TB_VER.

#include "masterdata/address_list.h"
#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata/pickers.h"

namespace pelora::masterdata {
namespace {

// The lines of VERX's information box, each a label and an expression evaluated on the current
// record. The first line joins code and name. The last shows the limit with two decimals, with the
// blanks that str pads with trimmed off.
constexpr InfoLine kInfo[] = {
    {"VERANST   :", "VER_CODE+\" \"+VERANST"},
    {"NAME      :", "NAME"},
    {"VORNAME   :", "VORNAME"},
    {"STRASSE   :", "STRASSE"},
    {"PLZ       :", "PLZ"},
    {"ORT       :", "ORT"},
    {"BEMERKUNG :", "BEMERKUNG"},
    {"VER-LIMIT :", "alltrim(str(VER_LIM,9,2))"},
};

}  // namespace

// VER is only the generic master screen, run over the operator description.
void VER(core::Station& st) { run_master(st, operator_def()); }

void VERX(core::Station& st) {
  LookupDef d;
  d.table = "VER";
  d.area = kOperatorArea;
  d.title = "V E R A N S T A L T E R";
  // The single grid column joins code, name, phone and fax, with three blanks between them.
  d.column = "VER_CODE+\"   \"+VERANST+\"   \"+TELEFON+\"   \"+TELEFAX";
  d.heading = "VERANST:                         TELEFON                    TELEFAX                 ";
  d.name_field = "VERANST";
  d.info = kInfo;
  run_lookup(st, d);
}

// The picker has no filter and no search of its own, so Ctrl+Enter uses the code/name search of
// row 8, over the default orders 1 (code) and 2 (name).
Pick TB_VER(core::Station& st) {
  PickerDef d;
  d.table = "VER";
  d.area = kOperatorArea;
  d.column = "VER_CODE+\"   \"+VERANST";
  d.heading = "VERANSTALTER:[   ] [                        ]";
  d.empty_message = "Liste: [Veranstalter] leer !   Bitte eine Taste druecken !";
  d.code_field = "VER_CODE";
  d.name_field = "VERANST";
  return run_picker(st, d);
}

}  // namespace pelora::masterdata

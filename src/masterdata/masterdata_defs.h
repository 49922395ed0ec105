#pragma once
// The master tables of this folder, their work areas and the texts their
// screens share. Private to the master-data subsystem.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "masterdata/master_def.h"
#include "masterdata/masterdata.h"

namespace pelora::masterdata {

// The remark with its tag: "(" one upper-case character ")" and 37 more.
inline constexpr std::string_view kRemarkPicture =
    "(!)!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
// Key help of the record viewer (the arrows are the code page's 0x18, 0x19).
inline constexpr std::string_view kViewerHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [F6]:Anzahl  [Enter]:OK  [Esc]:Ende";
inline constexpr std::string_view kEditHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [Enter]:OK  [Esc]:Ende";

const MasterDef& operator_def();
const MasterDef& agency_def();
const MasterDef& customer_def();
const MasterDef& address_def();
const MasterDef& airline_def();
const MasterDef& airport_def();

// What a change refused (a record another station holds) says was not
// done, under the reason.
inline constexpr std::string_view kNotChanged = "Aenderung nicht moeglich !";

// The customers' orders: name order (NAME+VORNAME) and number order.
inline constexpr int kCustomerNameOrder = 1;
inline constexpr int kCustomerNumberOrder = 2;

// The seek a customer search asks for: the surname alone, or with the
// beginning of the first name, in name order; the number alone in number
// order; nothing (the filter) when anything else is typed. The values are
// those of the customer search form, in its order.
std::optional<SeekWay> customer_seek(std::span<const std::string> values);

// The customer exports of the side menu (customer_export.cpp); true: the
// screen goes on.
bool SMS_LISTE(core::Station& st, db::WorkArea& knd);
bool CSV_DATEI(core::Station& st, db::WorkArea& knd);
bool XLS_DATEI(core::Station& st, db::WorkArea& knd);
// A mobile number as the delimited export writes it: a leading "0" becomes
// "+49", cut to the field's width.
std::string mobile_for_export(std::string_view mobile);

// The company setting that stores a new customer or private address whose
// names exist already (after the warning).
inline constexpr core::Flag kAcceptDuplicateNames{"accept duplicate names"};
bool accept_duplicate_names(const core::Station& st);

// The company setting that hides blocked agencies from AGTX and TB_AGT.
inline constexpr core::Flag kHideBlockedAgencies{"hide blocked agencies"};
bool hide_blocked_agencies(const core::Station& st);

}  // namespace pelora::masterdata

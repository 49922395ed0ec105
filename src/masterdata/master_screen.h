#pragma once
// The master screen: one runner for every MasterDef (see master_def.h).

#include <string>
#include <string_view>

#include "core/station.h"
#include "masterdata/master_def.h"
#include "platform/db/work_area.h"

namespace pelora::masterdata {

// Runs the master screen of `def` until Esc in its side menu (or a failed
// reopen after a deletion). The table stays open in its work area.
void run_master(core::Station& st, const MasterDef& def);

// The picture the remark field is offered with: the tag template only for
// a remark that is empty or already tagged, so that editing an untagged
// remark never turns its first and third characters into parentheses.
std::string_view remark_picture(std::string_view picture, std::string_view value);

}  // namespace pelora::masterdata

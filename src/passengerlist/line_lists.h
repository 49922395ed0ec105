#pragma once
// What the option list and the discount list share: the passenger list
// opened for them, the per-user work table the chosen lines are copied
// into, the browse over it in layout 1 with F6 (counts), F7 (booking
// detail) and F9 (print), and the destination questions of F9.

#include <functional>
#include <optional>
#include <string_view>

#include "core/areas.h"
#include "core/output_request.h"
#include "core/screens.h"
#include "core/station.h"

namespace pelora::passengerlist {

inline constexpr core::Area kWorkListArea = core::area::kTmpb;

// The passenger list in area::kPassengerList (shared, option-date order) and a fresh,
// empty TMPB_<n> of its structure in area::kTmpb. False after the open-error
// message, with every table closed.
bool open_work_list(core::Station& st);

// "Kein Eintrag ! Bitte eine Taste druecken !" with the Attention tone, all closed.
void no_entry(core::Station& st);

// F6, F7 and F9 of the list browses; `print` runs on F9 and the browse
// goes back to the record it stood on. Top, bottom and an empty list
// sound the Saved tone.
core::BrowseKeys list_keys(core::Station& st, const std::function<void()>& print);

// The browse over the work list in layout 1 with the key help on row 23
// and `title` on row 5; `marker`: deleted records marked with "*". Every
// table is closed at the end.
void browse_work_list(core::Station& st, std::string_view title, const core::BrowseKeys& keys, bool marker);

// The two questions of F9: the destination (default "D") and the letterhead
// (default the company's), as a request of one copy with fax number and
// recipient blank; nullopt unless a destination of the language's table
// was answered without Esc.
std::optional<core::OutputRequest> ask_destination(core::Station& st);

}  // namespace pelora::passengerlist

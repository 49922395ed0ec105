#pragma once
// The company settings the accounting screens read, declared where they
// are used, and how they are read.

#include "core/settings.h"
#include "core/station.h"

namespace pelora::cashbooks {

inline constexpr core::Flag kStartsOnAgencyBooks{"accounting menu starts on agency books"};

// Whether the accounting menu starts on the agency books instead of the cash book.
bool starts_on_agency_books(const core::Station& st);

}  // namespace pelora::cashbooks

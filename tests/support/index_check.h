#pragma once
// Whether the indexes of a table agree with it, read from the index files
// themselves: for tests that end with stations stopped or killed.

#include <string>

#include "platform/db/work_area.h"

namespace pelora::testing {

// For every index of `a`: the tree check of the file, and the (key, record)
// items of the file against those the key expression gives for every record
// of the table. Empty when all agree; otherwise one line per index at fault.
// The area is left on some record.
std::string index_disagreement(db::WorkArea& a);

}  // namespace pelora::testing

#pragma once
// The account sums over a book read straight from its file (the reading
// behind read_account_sums of cashbooks.h).

#include <string_view>

#include "cashbooks/cashbooks.h"
#include "core/station.h"
#include "platform/db/table_read.h"

namespace pelora::cashbooks {

// account_sums() over the rows of a book read by db::read_table(); `name`
// names it in a message.
BookSums account_sums(core::Station& st, const db::TableRead& book, std::string_view name, AccountSide side);

}  // namespace pelora::cashbooks

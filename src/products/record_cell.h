#pragma once
// The in-place edit of one grid cell bound to one field of one record: it
// reads and writes that record by its number, whatever record the area
// stands on by the time the edit ends. The caller holds the record's lock.

#include <cstdint>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/ui/form.h"

namespace pelora::products {

inline ui::FieldBinding record_cell(db::WorkArea& a, std::string_view field, std::uint32_t recno) {
  const db::FieldRef f = a.field(field);
  const db::FieldDesc& desc = a.field_desc(f);
  ui::FieldBinding b;
  if (a.recno() != recno) a.go_to(recno);
  b.type = a.get(f).type();
  b.width = desc.width;
  if (b.type == expr::Type::Number) b.decimals = desc.decimals;
  b.get = [&a, f, recno] {
    if (a.recno() != recno) a.go_to(recno);
    return a.get(f);
  };
  b.set = [&a, f, recno](const expr::Value& v) {
    if (a.recno() != recno) a.go_to(recno);
    a.put(f, v);
    a.commit();
  };
  return b;
}

}  // namespace pelora::products

#pragma once
// The columns of the settlement browses, as data: heading, the column's
// entry (a field name or an expression text over the passenger line), the
// picture and the editor id by which the key handler recognises the column.

#include <span>
#include <string_view>

#include "core/screens.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// 36 columns on the agency side, 38 on the operator side.
std::span<const core::BrowseCol> settlement_columns(Side side);

// What a column edits in place: the editor id each column carries, on
// which the key handler chooses the editor (columns.cpp gives the ids).
namespace edit {
enum Id : int {
  None = 0,
  Mark,           // the side's settlement mark (Ctrl+Enter)
  Name,           // title, name, first name
  Ticket,         // ticket number
  TicketType,
  Fp,             // fixed/percent flag
  Purchase,       // purchase price
  List,           // list (gross) price
  Tax,
  Surcharges,
  Discount,
  AgtCommission,  // the agency's commission amount
  VerCommission,  // the operator's commission amount
  AgtRate,        // the agency's commission rate
  VerRate,        // the operator's commission rate
  OutDate, OutRoute, OutOp,  // outbound leg
  RetDate, RetRoute, RetOp,  // return leg
  Agency,
  Operator,
  Note,
};
}  // namespace edit

}  // namespace pelora::settlements

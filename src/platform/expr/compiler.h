#pragma once
// The compiler: parses an expression text and builds its node tree, resolving
// names and functions and folding constant parts. Internal to the evaluator.

#include <string_view>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/expr/nodes.h"

namespace pelora::expr::detail {

// One node per expression of the list. Throws ExprError.
std::vector<NodePtr> compile_list(std::string_view source, const Bindings& bindings);

}  // namespace pelora::expr::detail

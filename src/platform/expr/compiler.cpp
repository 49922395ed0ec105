/*
 * Compiles expression source into a list of typed node trees, one for each comma-separated
 * expression, by recursive descent. The one-shot Compiler holds the lexer, a single lookahead
 * token, the bindings and a nesting counter, and each grammar level calls the next tighter one.
 * The build methods check types when they are known at compile time. They wrap operands whose type
 * is known only at run time (Type::Nil) in Expect or dynamic nodes. Every built node passes
 * through finish, which checks the tree height and folds constant subtrees into literals. Names
 * resolve to fields first and then variables, and calls resolve to registered functions first,
 * then built-ins, then unambiguous abbreviations.
 */
#include "platform/expr/compiler.h"

#include <algorithm>
#include <optional>

#include "platform/expr/builtins.h"
#include "platform/expr/lexer.h"
#include "platform/expr/macro_scan.h"

namespace pelora::expr::detail {
namespace {

using Kind = ExprError::Kind;

// Any other letter, including X, gives Nil, which means any type.
Type letter_type(char c) {
  switch (c) {
    case 'C': return Type::Text;
    case 'N': return Type::Number;
    case 'D': return Type::Date;
    case 'L': return Type::Logical;
    default: break;
  }
  return Type::Nil;
}

// Decimals of a sum or product: known only when both operands' are.
int sum_decimals(const Node& a, const Node& b) {
  if (a.format.decimals < 0 || b.format.decimals < 0) return -1;
  // For example, 1.5 + 2.25 shows 2 decimals.
  return std::max(a.format.decimals, b.format.decimals);
}
int product_decimals(const Node& a, const Node& b) {
  if (a.format.decimals < 0 || b.format.decimals < 0) return -1;
  // For example, 1.5 * 2.25 shows 1 + 2 = 3 decimals, and the total is capped at 15.
  return std::min(a.format.decimals + b.format.decimals, 15);
}

// The language's default decimals for quotients and powers.
constexpr int kSetDecimals = 2;

// Each instance compiles one source once through run(). Every error is thrown as an ExprError that
// carries the source and a position, so nodes already built are freed by their unique_ptrs.
class Compiler {
 public:
  Compiler(std::string_view source, const Bindings& b) : src_(source), b_(b), lex_(source) {}

  std::vector<NodePtr> run() {
    // The length is checked before anything is read by the lexer.
    if (src_.size() > kMaxSourceLength)
      fail(Kind::Limit, "expression longer than " + std::to_string(kMaxSourceLength) + " characters",
           kMaxSourceLength);
    advance();
    // advance() loads the first token. A source with none is an error rather than an empty list.
    if (tok_.kind == Tok::End) fail(Kind::Syntax, "empty expression", tok_.pos);
    std::vector<NodePtr> list;
    list.push_back(parse_expr());
    while (accept(Tok::Comma)) list.push_back(parse_expr());
    // Anything left after the last expression, such as "a b", is a syntax error at that token.
    if (tok_.kind != Tok::End) unexpected();
    return list;
  }

 private:
  // ---- tokens and errors ----

  void advance() { tok_ = lex_.next(); }
  bool accept(Tok k) {
    if (tok_.kind != k) return false;
    advance();
    return true;
  }
  void expect_tok(Tok k) {
    if (!accept(k)) unexpected(std::string(token_spelling(k)) + " expected");
  }

  [[noreturn]] void fail(Kind kind, const std::string& message, std::size_t pos) const {
    throw ExprError(kind, message, src_, pos);
  }
  [[noreturn]] void unexpected(const std::string& what = {}) const {
    std::string m = "unexpected " + std::string(token_spelling(tok_.kind));
    if (!what.empty()) m += ", " + what;
    fail(Kind::Syntax, m, tok_.pos);
  }

  // Counts nesting while parsing; the tree's height is checked in finish().
  struct Nest {
    Compiler& c;
    // The counter rises on each entry to parse_expr, .NOT. and unary signs. Operator chains loop
    // instead of recursing, so their height is caught by finish.
    explicit Nest(Compiler& compiler) : c(compiler) {
      if (++c.depth_ > kMaxDepth) c.fail(Kind::Limit, "expression nested too deeply", c.tok_.pos);
    }
    // The destructor also runs when fail() throws, so depth_ stays balanced.
    ~Nest() { --c.depth_; }
  };

  // ---- grammar, loosest binding first ----

  NodePtr parse_expr() {
    Nest nest(*this);
    return parse_or();
  }

  NodePtr parse_or() {
    NodePtr l = parse_and();
    while (tok_.kind == Tok::Or) {
      std::size_t pos = tok_.pos;
      advance();
      l = logic(false, std::move(l), parse_and(), pos);
    }
    return l;
  }

  NodePtr parse_and() {
    NodePtr l = parse_not();
    while (tok_.kind == Tok::And) {
      std::size_t pos = tok_.pos;
      advance();
      l = logic(true, std::move(l), parse_not(), pos);
    }
    return l;
  }

  NodePtr parse_not() {
    if (tok_.kind == Tok::Not) {
      std::size_t pos = tok_.pos;
      advance();
      Nest nest(*this);
      // The operand is parsed by parse_not, so ".NOT. .NOT. x" nests. Because comparisons bind
      // tighter, ".NOT. a = b" negates the whole comparison.
      NodePtr child = expect(parse_not(), Type::Logical, ".NOT.", pos);
      return finish(std::make_unique<Not>(std::move(child)), pos);
    }
    return parse_rel();
  }

  // One level of left-associative binary operators: `op_of` gives the operator
  // a token stands for at this level, or nothing to end the level.
  template <class OpOf>
  NodePtr binary_level(NodePtr (Compiler::*operand)(), OpOf op_of) {
    // Operators at a level associate to the left: a - b - c builds (a - b) - c. The power level is
    // built this way too, so 2 ** 3 ** 2 is (2 ** 3) ** 2.
    NodePtr l = (this->*operand)();
    while (const std::optional<Op> op = op_of(tok_.kind)) {
      const std::size_t pos = tok_.pos;
      advance();
      l = binary(*op, std::move(l), (this->*operand)(), pos);
    }
    return l;
  }

  NodePtr parse_rel() {
    return binary_level(&Compiler::parse_add, [](Tok t) -> std::optional<Op> {
      switch (t) {
        case Tok::Eq: return Op::Eq;
        case Tok::ExactEq: return Op::ExactEq;
        case Tok::Ne: return Op::Ne;
        case Tok::Lt: return Op::Lt;
        case Tok::Le: return Op::Le;
        case Tok::Gt: return Op::Gt;
        case Tok::Ge: return Op::Ge;
        case Tok::Dollar: return Op::Contains;
        default: return std::nullopt;
      }
    });
  }

  NodePtr parse_add() {
    return binary_level(&Compiler::parse_mul, [](Tok t) -> std::optional<Op> {
      switch (t) {
        case Tok::Plus: return Op::Add;
        case Tok::Minus: return Op::Sub;
        default: return std::nullopt;
      }
    });
  }

  NodePtr parse_mul() {
    return binary_level(&Compiler::parse_pow, [](Tok t) -> std::optional<Op> {
      switch (t) {
        case Tok::Star: return Op::Mul;
        case Tok::Slash: return Op::Div;
        case Tok::Percent: return Op::Mod;
        default: return std::nullopt;
      }
    });
  }

  NodePtr parse_pow() {
    return binary_level(&Compiler::parse_unary, [](Tok t) -> std::optional<Op> {
      if (t == Tok::Power) return Op::Pow;
      return std::nullopt;
    });
  }

  NodePtr parse_unary() {
    // Signs bind tighter than powers: parse_pow reads "-2" as one operand, so -2 ** 2 is (-2) **
    // 2.
    if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus) return parse_primary();
    const bool minus = tok_.kind == Tok::Minus;
    const std::size_t pos = tok_.pos;
    advance();
    Nest nest(*this);
    NodePtr child = parse_unary();
    // When the type is known only at run time, "+" becomes a run-time number check and "-" a
    // run-time negation.
    if (child->type() == Type::Nil) {
      if (!minus) return finish(std::make_unique<Expect>(std::move(child), Type::Number), pos);
      return finish(std::make_unique<DynamicNegate>(std::move(child)), pos);
    }
    if (child->type() != Type::Number)
      fail(Kind::Type,
           std::string("type mismatch: ") + (minus ? "-" : "+") + " " +
               std::string(type_name(child->type())),
           pos);
    // A plus sign on a number adds no node.
    if (!minus) return child;
    return finish(std::make_unique<Negate>(std::move(child)), pos);
  }

  NodePtr parse_primary() {
    // The token is copied before advance() overwrites tok_.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::Number:
        advance();
        // The literal keeps the decimals the lexer counted for it, with the default width.
        return std::make_unique<Literal>(Value(t.number), NumberFormat{-1, t.decimals});
      case Tok::String:
        advance();
        return text_literal(t);
      case Tok::Logical:
        advance();
        return std::make_unique<Literal>(Value(t.logical), NumberFormat{});
      case Tok::LParen: {
        advance();
        // "(a, b)" is a list too: its value is the last one. Nothing here has
        // side effects, so the others are compiled (for their errors) and dropped.
        NodePtr n = parse_expr();
        while (accept(Tok::Comma)) n = parse_expr();
        expect_tok(Tok::RParen);
        return n;
      }
      case Tok::Name: {
        advance();
        // A name followed by "(" is a call, and "name->field" is a qualified field. Any other name
        // is a field or variable.
        if (tok_.kind == Tok::LParen) return call(t.text, t.pos);
        if (tok_.kind == Tok::Arrow) {
          advance();
          if (tok_.kind != Tok::Name) unexpected("name expected after \"->\"");
          Token field = tok_;
          advance();
          return qualified(t.text, field.text, t.pos);
        }
        return name(t.text, t.pos);
      }
      case Tok::Macro:
        // A macro token outside a text literal always fails.
        fail(Kind::Syntax, "macro &" + t.text + " is only allowed inside a text", t.pos);
      default: break;
    }
    unexpected();
  }

  // ---- names ----

  NodePtr name(const std::string& n, std::size_t pos) {
    // A field hides a variable of the same name. "M->name" reaches the variable.
    if (b_.fields != nullptr)
      if (auto a = b_.fields->find(n)) return std::make_unique<Read>(std::move(a));
    if (b_.variables != nullptr)
      if (auto a = b_.variables->find(n)) return std::make_unique<Read>(std::move(a));
    fail(Kind::UnknownName, "unknown field or variable " + n, pos);
  }

  NodePtr qualified(const std::string& alias, const std::string& n, std::size_t pos) {
    std::unique_ptr<Accessor> a;
    // M and MEMVAR look only at variables, and FIELD and _FIELD look only at fields. Any other
    // alias goes to find_qualified.
    if (alias == "M" || alias == "MEMVAR") {
      if (b_.variables != nullptr) a = b_.variables->find(n);
      if (!a) fail(Kind::UnknownName, "unknown variable " + n, pos);
    } else if (alias == "FIELD" || alias == "_FIELD") {
      if (b_.fields != nullptr) a = b_.fields->find(n);
      if (!a) fail(Kind::UnknownName, "unknown field " + n, pos);
    } else {
      if (b_.fields != nullptr) a = b_.fields->find_qualified(alias, n);
      if (!a) fail(Kind::UnknownName, "unknown field " + alias + "->" + n, pos);
    }
    return std::make_unique<Read>(std::move(a));
  }

  NodePtr text_literal(const Token& t) {
    // Without variables, or without a '&', the text stays a plain literal.
    if (b_.variables == nullptr || t.text.find('&') == std::string::npos)
      return std::make_unique<Literal>(Value(t.text), NumberFormat{});
    std::vector<MacroText::Piece> pieces;
    bool any = false;
    auto add_text = [&](std::string_view s) {
      // Adjacent text is merged into the last text piece, so text pieces and variable pieces
      // alternate.
      if (pieces.empty() || pieces.back().var) pieces.emplace_back();
      pieces.back().literal.append(s);
    };
    scan_macros(
        t.text, add_text, [&](const std::string& var, std::string_view as_written) {
          auto a = b_.variables->find(var);
          // Only variables of text or run-time type are substituted. Any other macro stays as it
          // was written.
          if (a && (a->type() == Type::Text || a->type() == Type::Nil)) {
            MacroText::Piece p;
            p.var = std::move(a);
            p.as_written = std::string(as_written);
            pieces.push_back(std::move(p));
            any = true;
          } else {
            add_text(as_written);
          }
        });
    // If no macro resolved, the original text is kept as a single literal.
    if (!any) return std::make_unique<Literal>(Value(t.text), NumberFormat{});
    return std::make_unique<MacroText>(std::move(pieces));
  }

  // ---- building ----

  // Checks the tree height and folds constant parts into literals.
  NodePtr finish(NodePtr n, std::size_t pos) {
    if (n->depth > kMaxDepth) fail(Kind::Limit, "expression nested too deeply", pos);
    // A literal is never re-wrapped. A folded node keeps its number format.
    if (n->constant && dynamic_cast<Literal*>(n.get()) == nullptr) {
      try {
        Value v;
        n->value(v);
        return std::make_unique<Literal>(std::move(v), n->format);
      } catch (const ExprError&) {
        // Left to fail at run time: the part may never be evaluated (IIF).
      }
    }
    return n;
  }

  // `n` as a value of type `want`: as it is, checked at run time when its
  // type is only known then, or an error.
  NodePtr expect(NodePtr n, Type want, std::string_view context, std::size_t pos) {
    if (n->type() == want) return n;
    // A value whose type is unknown until run time is wrapped so that the type is checked when it
    // is read.
    if (n->type() == Type::Nil) return std::make_unique<Expect>(std::move(n), want);
    fail(Kind::Type,
         std::string(context) + ": " + std::string(type_name(want)) + " expected, " +
             std::string(type_name(n->type())) + " found",
         pos);
  }

  NodePtr logic(bool is_and, NodePtr l, NodePtr r, std::size_t pos) {
    const char* spelling = is_and ? ".AND." : ".OR.";
    l = expect(std::move(l), Type::Logical, spelling, pos);
    r = expect(std::move(r), Type::Logical, spelling, pos);
    // Runs of the same operator are flattened: a .AND. b .AND. c becomes one Logic node with three
    // parts. Mixed .AND. and .OR. stay nested. A left side already folded to a literal starts a
    // new chain.
    if (auto* chain = dynamic_cast<Logic*>(l.get()); chain != nullptr && chain->is_and() == is_and) {
      chain->append(std::move(r));
      return finish(std::move(l), pos);
    }
    std::vector<NodePtr> parts;
    parts.push_back(std::move(l));
    parts.push_back(std::move(r));
    return finish(std::make_unique<Logic>(is_and, std::move(parts)), pos);
  }

  NodePtr binary(Op op, NodePtr l, NodePtr r, std::size_t pos) {
    const Type a = l->type(), b = r->type();
    if (a == Type::Nil || b == Type::Nil) {
      // A comparison of a known type with a value of any type (a field
      // with a variable the evaluator holds) reads the known side as it is.
      const Type known = a == Type::Nil ? b : a;
      // Contains counts as a comparison only when the known side is text.
      const bool compares = op == Op::Eq || op == Op::ExactEq || op == Op::Ne || op == Op::Lt ||
                            op == Op::Le || op == Op::Gt || op == Op::Ge ||
                            (op == Op::Contains && known == Type::Text);
      if (compares && known != Type::Nil)
        return finish(std::make_unique<MixedCompare>(op, std::move(l), std::move(r)), pos);
      // Every other case with an unknown type, including both sides unknown, is resolved at run
      // time.
      auto n = std::make_unique<DynamicBinary>(op, std::move(l), std::move(r));
      return finish(std::move(n), pos);
    }
    // binary_result decides which pairs of known types an operator accepts.
    if (binary_result(op, a, b) == Type::Nil)
      fail(Kind::Type,
           "type mismatch: " + std::string(type_name(a)) + " " + std::string(op_spelling(op)) + " " +
               std::string(type_name(b)),
           pos);
    NodePtr n;
    switch (op) {
      case Op::Add:
      case Op::Sub:
        if (a == Type::Text) {
          if (op == Op::Sub) {
            n = std::make_unique<TextMinus>(std::move(l), std::move(r));
          } else if (auto* chain = dynamic_cast<Concat*>(l.get())) {
            chain->append(std::move(r));
            n = std::move(l);
          } else {
            std::vector<NodePtr> parts;
            parts.push_back(std::move(l));
            parts.push_back(std::move(r));
            n = std::make_unique<Concat>(std::move(parts));
          }
        } else if (a == Type::Date && b == Type::Date) {
          n = std::make_unique<DateDiff>(std::move(l), std::move(r));
        } else if (a == Type::Date) {
          n = std::make_unique<DateShift>(std::move(l), std::move(r), op == Op::Add ? 1 : -1);
        } else if (b == Type::Date) {
          // "number + date" is stored as a shift of the date, with the date first.
          n = std::make_unique<DateShift>(std::move(r), std::move(l), 1);
        } else {
          const int d = sum_decimals(*l, *r);
          n = std::make_unique<NumberBinary>(op, std::move(l), std::move(r));
          n->format = {-1, d};
        }
        break;
      case Op::Mul:
      case Op::Div:
      case Op::Mod:
      case Op::Pow: {
        // Division and powers show the language default of 2 decimals. MOD uses the larger of the
        // operands' decimals, matching shape_mod.
        int d = op == Op::Mul ? product_decimals(*l, *r)
                : op == Op::Mod ? sum_decimals(*l, *r)
                                : kSetDecimals;
        n = std::make_unique<NumberBinary>(op, std::move(l), std::move(r));
        n->format = {-1, d};
        break;
      }
      case Op::Contains: n = std::make_unique<Contains>(std::move(l), std::move(r)); break;
      case Op::And:
      // The parse levels in this class pass .AND. and .OR. to logic() directly. These operators
      // reach binary() only from other callers and are sent to logic() here as well.
      case Op::Or: return logic(op == Op::And, std::move(l), std::move(r), pos);
      default:
        switch (a) {
          case Type::Text: n = std::make_unique<Compare<Type::Text>>(op, std::move(l), std::move(r)); break;
          case Type::Number: n = std::make_unique<Compare<Type::Number>>(op, std::move(l), std::move(r)); break;
          case Type::Date:
            // A date field is compared as it is stored.
            if (l->stores_dates() || r->stores_dates())
              n = std::make_unique<DateCompare>(op, std::move(l), std::move(r));
            else
              n = std::make_unique<Compare<Type::Date>>(op, std::move(l), std::move(r));
            break;
          default: n = std::make_unique<Compare<Type::Logical>>(op, std::move(l), std::move(r)); break;
        }
        break;
    }
    return finish(std::move(n), pos);
  }

  // ---- functions ----

  // Exact name first (registered before built-in), then an unambiguous
  // abbreviation of at least four characters.
  struct Resolved {
    std::string name;
    const Builtin* builtin = nullptr;
    const Function* registered = nullptr;
  };

  // If exactly one name starts with the abbreviation, it is resolved again as an exact name:
  // "REPL" becomes REPLICATE. Abbreviations shorter than four characters match nothing.
  Resolved resolve(const std::string& n, std::size_t pos) const {
    if (b_.functions != nullptr)
      if (const Function* f = b_.functions->find(n)) return {n, nullptr, f};
    if (const Builtin* bi = find_builtin(n)) return {n, bi, nullptr};
    if (n.size() >= 4) {
      std::vector<std::string> hits;
      if (b_.functions != nullptr)
        for (std::string_view r : b_.functions->names())
          if (r.starts_with(n)) hits.emplace_back(r);
      for (const Builtin& bi : builtins())
        if (bi.name.starts_with(n) && std::find(hits.begin(), hits.end(), bi.name) == hits.end())
          hits.emplace_back(bi.name);
      if (hits.size() == 1) return resolve(hits[0], pos);
      if (hits.size() > 1) {
        std::string list;
        for (const auto& h : hits) list += (list.empty() ? "" : ", ") + h;
        fail(Kind::UnknownFunction, "ambiguous function name " + n + " (" + list + ")", pos);
      }
    }
    fail(Kind::UnknownFunction, "unknown function " + n + "()", pos);
  }

  NodePtr call(const std::string& written, std::size_t pos) {
    expect_tok(Tok::LParen);
    std::vector<NodePtr> args;
    // Arguments are parsed before the name is resolved, so syntax errors inside them are reported
    // first.
    if (tok_.kind != Tok::RParen) {
      args.push_back(parse_expr());
      while (accept(Tok::Comma)) args.push_back(parse_expr());
    }
    expect_tok(Tok::RParen);

    // IIF and IF are matched by their exact written names before resolution. They cannot be
    // abbreviated, and no registered function can replace them.
    if (written == "IIF" || written == "IF") return iif(std::move(args), pos);
    Resolved r = resolve(written, pos);
    if (r.builtin != nullptr) return call_builtin(*r.builtin, std::move(args), pos);
    return call_registered(r.name, *r.registered, std::move(args), pos);
  }

  void check_count(const std::string& n, std::size_t given, std::size_t required, std::size_t max,
                   std::size_t pos) const {
    if (given >= required && given <= max) return;
    // For example, STR() with no arguments reports "STR() takes 1 to 3 arguments, 0 given".
    std::string want = required == max ? std::to_string(max)
                                       : std::to_string(required) + " to " + std::to_string(max);
    fail(Kind::Argument,
         n + "() takes " + want + " argument" + (max == 1 && required == max ? "" : "s") + ", " +
             std::to_string(given) + " given",
         pos);
  }

  NodePtr iif(std::vector<NodePtr> args, std::size_t pos) {
    check_count("IIF", args.size(), 3, 3, pos);
    // Only the condition's type is checked here. The two branches are passed to Iif as they are.
    NodePtr cond = expect(std::move(args[0]), Type::Logical, "IIF: argument 1", pos);
    return finish(std::make_unique<Iif>(std::move(cond), std::move(args[1]), std::move(args[2])), pos);
  }

  NodePtr call_builtin(const Builtin& bi, std::vector<NodePtr> args, std::size_t pos) {
    const std::string n(bi.name);
    // The parameter letters set the maximum count, and check_count keeps every index below within
    // them.
    check_count(n, args.size(), static_cast<std::size_t>(bi.required), bi.params.size(), pos);
    bool all_constant = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const char letter = bi.params[i];
      if (letter != 'X')
        args[i] = expect(std::move(args[i]), letter_type(letter),
                         n + ": argument " + std::to_string(i + 1), pos);
      all_constant = all_constant && args[i]->constant;
    }
    Type result = bi.result;
    NumberFormat format;
    if (bi.shape != nullptr) {
      std::string problem = bi.shape(args, result, format);
      // A shape function's message becomes a type error prefixed with the function's name.
      if (!problem.empty()) fail(Kind::Type, n + ": " + problem, pos);
    }
    // Clock-reading built-ins need a TimeSource in the bindings. Without one they fail at compile
    // time rather than at run time.
    if (bi.reads_clock && b_.clock == nullptr)
      fail(Kind::Argument, n + "() needs the station's clock, which this expression has not got", pos);
    // A part of a text is taken where the text lies.
    if (n == "LEFT" || n == "RIGHT" || n == "SUBSTR") {
      const auto kind = n == "LEFT" ? TextSlice::Kind::Left
                        : n == "RIGHT" ? TextSlice::Kind::Right
                                       : TextSlice::Kind::Substr;
      auto slice = std::make_unique<TextSlice>(kind, std::move(args));
      slice->format = format;
      return finish(std::move(slice), pos);
    }
    auto node = std::make_unique<Call>(n, result, std::move(args), bi.body, nullptr, b_.clock);
    node->format = format;
    // A call on constant arguments that does not read the clock is folded by finish() into a
    // literal.
    node->constant = all_constant && !bi.reads_clock;
    return finish(std::move(node), pos);
  }

  NodePtr call_registered(const std::string& n, const Function& f, std::vector<NodePtr> args,
                          std::size_t pos) {
    check_count(n, args.size(), f.required, f.params.size(), pos);
    for (std::size_t i = 0; i < args.size(); ++i) {
      // A Nil parameter type accepts any argument without a check.
      if (f.params[i] != Type::Nil)
        args[i] = expect(std::move(args[i]), f.params[i], n + ": argument " + std::to_string(i + 1), pos);
    }
    auto node = std::make_unique<Call>(n, f.result, std::move(args), nullptr, &f, b_.clock);
    return finish(std::move(node), pos);
  }

  // A view of the source, which must stay alive for the whole compile.
  std::string_view src_;
  const Bindings& b_;
  Lexer lex_;
  Token tok_;
  // The current nesting count, maintained by Nest.
  int depth_ = 0;
};

}  // namespace

// A new Compiler is built for each call, and the returned list holds one tree for each
// comma-separated expression.
std::vector<NodePtr> compile_list(std::string_view source, const Bindings& bindings) {
  return Compiler(source, bindings).run();
}

}  // namespace pelora::expr::detail

#pragma once
// Lexer: splits an expression text into tokens. Internal to the evaluator.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelora::expr::detail {

enum class Tok {
  End,
  Number,     // number, decimals
  String,     // text (without delimiters)
  Logical,    // .T. .F. .Y. .N.
  Name,       // text (upper case)
  LParen,
  RParen,
  Comma,
  Arrow,      // ->
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,      // ^ or **
  Eq,         // =
  ExactEq,    // ==
  Ne,         // != <> #
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,     // $
  And,        // .AND.
  Or,         // .OR.
  Not,        // .NOT. or !
  Macro,      // &name outside a text literal (not supported)
};

struct Token {
  Tok kind = Tok::End;
  std::size_t pos = 0;  // byte offset in the source
  std::string text;     // String: the literal's bytes; Name/Macro: the name in upper case
  double number = 0;
  int decimals = 0;     // Number: digits after the point as written
  bool logical = false;
};

// One token at a time; throws ExprError (Kind::Syntax) on bytes that start no
// token and on unterminated texts.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}
  Token next();

 private:
  [[noreturn]] void fail(std::string_view message, std::size_t pos) const;
  Token dotted(std::size_t start);
  Token number(std::size_t start);

  std::string_view src_;
  std::size_t i_ = 0;
};

// For messages: how a token kind is written.
std::string_view token_spelling(Tok t);

}  // namespace pelora::expr::detail

/*
 * Splits an expression text into tokens, one per call of next, keeping the read position in i_ and
 * failing with a Syntax ExprError that carries the source and the byte offset. Names and macro
 * names are upper-cased as they are read; dotted keywords, numbers and text literals have their
 * own scanners, and operators of one or two characters are chosen by looking one byte ahead.
 * token_spelling gives the words used for tokens in error messages.
 */
#include "platform/expr/lexer.h"

#include <cstdlib>

#include "platform/expr/error.h"
#include "platform/expr/names.h"

namespace pelora::expr::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Keywords between dots, as the language writes them: .T. .AND. ...
struct Dotted {
  std::string_view word;
  Tok kind;
  bool logical;
};
// Compared with the upper-cased word, so .and. and .AND. give the same token; only .T. and .Y.
// carry true.
constexpr Dotted kDotted[] = {
    {"T", Tok::Logical, true},  {"Y", Tok::Logical, true}, {"F", Tok::Logical, false},
    {"N", Tok::Logical, false}, {"AND", Tok::And, false},  {"OR", Tok::Or, false},
    {"NOT", Tok::Not, false},
};

}  // namespace

void Lexer::fail(std::string_view message, std::size_t pos) const {
  throw ExprError(ExprError::Kind::Syntax, message, src_, pos);
}

Token Lexer::dotted(std::size_t start) {
  // src_[start] == '.', followed by a letter.
  std::size_t j = start + 1;
  while (j < src_.size() && is_name_start(src_[j])) ++j;
  // The word must close with a dot: ".AND" without its trailing dot, or a word not in the table,
  // fails at the first dot.
  if (j < src_.size() && src_[j] == '.') {
    std::string word = upper_name(src_.substr(start + 1, j - start - 1));
    for (const Dotted& d : kDotted) {
      if (word == d.word) {
        i_ = j + 1;
        Token t;
        t.kind = d.kind;
        t.pos = start;
        t.logical = d.logical;
        return t;
      }
    }
  }
  fail("unknown operator after \".\"", start);
}

Token Lexer::number(std::size_t start) {
  std::size_t j = start;
  double value = 0;
  while (j < src_.size() && is_digit(src_[j])) value = value * 10 + (src_[j++] - '0');
  int decimals = 0;
  if (j < src_.size() && src_[j] == '.') {
    // "1.AND." leaves the dot to the operator; "1." alone is 1.
    bool operator_follows = j + 1 < src_.size() && is_name_start(src_[j + 1]);
    if (!operator_follows) {
      ++j;
      double scale = 1;
      while (j < src_.size() && is_digit(src_[j])) {
        scale /= 10;
        value += (src_[j++] - '0') * scale;
        ++decimals;
      }
    }
  }
  // A letter glued to the number, as in "12AB", is rejected rather than read as a number and a
  // name.
  if (j < src_.size() && is_name_start(src_[j])) fail("malformed number", start);
  i_ = j;
  Token t;
  t.kind = Tok::Number;
  t.pos = start;
  t.number = value;
  // Counts the digits after the dot: "3.25" gives 2, "3." gives 0.
  t.decimals = decimals;
  // Many decimal digits: re-read exactly rather than trust the running sum.
  if (decimals > 0 || j - start > 15)
    t.number = std::strtod(std::string(src_.substr(start, j - start)).c_str(), nullptr);
  return t;
}

Token Lexer::next() {
  while (i_ < src_.size() && (src_[i_] == ' ' || src_[i_] == '\t' || src_[i_] == '\r' ||
                              src_[i_] == '\n'))
    ++i_;
  Token t;
  t.pos = i_;
  // At the end of the text the token keeps its default kind, positioned at the text's length.
  if (i_ >= src_.size()) return t;
  const char c = src_[i_];
  auto single = [&](Tok k, std::size_t len = 1) {
    t.kind = k;
    i_ += len;
    return t;
  };
  auto peek = [&](std::size_t k) { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; };

  // ".5" is a number; a dot before a name character starts a dotted keyword, and any other dot is
  // an error.
  if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return number(i_);
  if (c == '.') {
    if (is_name_start(peek(1))) return dotted(i_);
    fail("unexpected \".\"", i_);
  }
  if (is_name_start(c)) {
    std::size_t j = i_;
    while (j < src_.size() && is_name_char(src_[j])) ++j;
    t.kind = Tok::Name;
    t.text = upper_name(src_.substr(i_, j - i_));
    i_ = j;
    return t;
  }
  if (c == '"' || c == '\'' || c == '[') {
    const char close = c == '[' ? ']' : c;
    // No escapes: the text ends at the first matching closer, so [it's] and "a'b" may hold the
    // other quotes, and the body is kept as written, not upper-cased.
    std::size_t end = src_.find(close, i_ + 1);
    if (end == std::string_view::npos) fail("text without its closing quote", i_);
    t.kind = Tok::String;
    t.text = std::string(src_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
    return t;
  }
  switch (c) {
    case '(': return single(Tok::LParen);
    case ')': return single(Tok::RParen);
    case ',': return single(Tok::Comma);
    case '+': return single(Tok::Plus);
    // Two-character operators are checked before their one-character prefix, so "->" is never a
    // minus followed by ">".
    case '-': return peek(1) == '>' ? single(Tok::Arrow, 2) : single(Tok::Minus);
    case '*': return peek(1) == '*' ? single(Tok::Power, 2) : single(Tok::Star);
    case '/': return single(Tok::Slash);
    case '%': return single(Tok::Percent);
    case '^': return single(Tok::Power);
    case '$': return single(Tok::Dollar);
    // "#", "!=" and "<>" all give Ne, just as "^" and "**" both give Power.
    case '#': return single(Tok::Ne);
    case '=': return peek(1) == '=' ? single(Tok::ExactEq, 2) : single(Tok::Eq);
    case '!': return peek(1) == '=' ? single(Tok::Ne, 2) : single(Tok::Not);
    case '<':
      if (peek(1) == '=') return single(Tok::Le, 2);
      if (peek(1) == '>') return single(Tok::Ne, 2);
      return single(Tok::Lt);
    case '>': return peek(1) == '=' ? single(Tok::Ge, 2) : single(Tok::Gt);
    case '&': {
      std::size_t j = i_ + 1;
      while (j < src_.size() && is_name_char(src_[j])) ++j;
      t.kind = Tok::Macro;
      // With no name characters after "&", the token is a macro whose text is empty.
      t.text = upper_name(src_.substr(i_ + 1, j - i_ - 1));
      i_ = j;
      return t;
    }
    default: break;
  }
  fail("unexpected character", i_);
}

// Ne and Power have one spelling each, whichever form was written, and a kind not listed falls
// through to "token".
std::string_view token_spelling(Tok t) {
  switch (t) {
    case Tok::End: return "end of expression";
    case Tok::Number: return "number";
    case Tok::String: return "text";
    case Tok::Logical: return "logical";
    case Tok::Name: return "name";
    case Tok::LParen: return "\"(\"";
    case Tok::RParen: return "\")\"";
    case Tok::Comma: return "\",\"";
    case Tok::Arrow: return "\"->\"";
    case Tok::Plus: return "\"+\"";
    case Tok::Minus: return "\"-\"";
    case Tok::Star: return "\"*\"";
    case Tok::Slash: return "\"/\"";
    case Tok::Percent: return "\"%\"";
    case Tok::Power: return "\"^\"";
    case Tok::Eq: return "\"=\"";
    case Tok::ExactEq: return "\"==\"";
    case Tok::Ne: return "\"<>\"";
    case Tok::Lt: return "\"<\"";
    case Tok::Le: return "\"<=\"";
    case Tok::Gt: return "\">\"";
    case Tok::Ge: return "\">=\"";
    case Tok::Dollar: return "\"$\"";
    case Tok::And: return "\".AND.\"";
    case Tok::Or: return "\".OR.\"";
    case Tok::Not: return "\".NOT.\"";
    case Tok::Macro: return "macro";
  }
  return "token";
}

}  // namespace pelora::expr::detail

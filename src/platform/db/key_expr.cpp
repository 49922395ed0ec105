/*
 * Builds the fixed-size index key of a record of one work area. The constructor first asks
 * split_direct whether the source is only field names and DTOS(field) joined by "+". If every term
 * names a field of a fitting type, compute() copies those byte spans straight from the record.
 * Otherwise the source is compiled and evaluated once against the blank record, and the length of
 * that key becomes the key size. Later computed keys are formatted by value_bytes, then padded or
 * cut by to_key. seek_text formats a sought value the same way but only cuts it.
 */
#include "platform/db/key_expr.h"

#include <cctype>
#include <cstring>

#include "platform/db/field_codec.h"
#include "platform/db/work_area.h"
#include "platform/db/work_areas.h"

namespace pelora::db {

namespace {

// Splits "A+dtos(B)+C" into its terms when it has the direct form; returns
// false for anything else (literals, other functions, operators).
bool split_direct(std::string_view s, std::vector<std::pair<std::string, bool>>& terms) {
  std::size_t i = 0;
  auto skip_ws = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto ident = [&](std::string& out) {
    skip_ws();
    std::size_t b = i;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
      ++i;
    // An empty term or one that starts with a digit (a literal such as "10") makes the key go
    // through the evaluator.
    if (i == b || std::isdigit(static_cast<unsigned char>(s[b]))) return false;
    out = field_name_key(s.substr(b, i - b));
    skip_ws();
    return true;
  };
  for (;;) {
    std::string name;
    if (!ident(name)) return false;
    bool dtos = false;
    if (i < s.size() && s[i] == '(') {
      // Only DTOS may take an argument; any other call is not direct.
      if (name != "DTOS") return false;
      ++i;
      if (!ident(name)) return false;
      if (i >= s.size() || s[i] != ')') return false;
      ++i;
      skip_ws();
      dtos = true;
    }
    terms.emplace_back(name, dtos);
    if (i == s.size()) return true;
    if (s[i] != '+') return false;
    ++i;
  }
}

}  // namespace

KeyExpr::KeyExpr(WorkArea& area, std::string_view source) : area_(area), source_(source) {
  std::vector<std::pair<std::string, bool>> terms;
  bool direct = split_direct(source, terms);
  if (direct) {
    for (const auto& [name, dtos] : terms) {
      int fi = area.field_index(name);
      if (fi < 0) {
        direct = false;
        break;
      }
      const FieldDesc& f = area.fields()[static_cast<std::size_t>(fi)];
      bool ok = false;
      switch (f.type) {
        case FieldType::Character: ok = !dtos; break;
        // A lone date field without dtos is also direct; its stored bytes are copied as they are.
        case FieldType::Date: ok = dtos || terms.size() == 1; break;
        case FieldType::Numeric:
          // A numeric field is direct only as the whole key, so "AMOUNT" is direct but
          // "CODE+AMOUNT" is not; its width and decimals are kept for seek_text.
          ok = !dtos && terms.size() == 1;
          numeric_ = ok;
          width_ = f.width;
          decimals_ = f.decimals;
          break;
        case FieldType::Logical: ok = false; break;
      }
      if (!ok) {
        direct = false;
        numeric_ = false;
        break;
      }
      spans_.push_back({f.offset, f.width});
      size_ += f.width;
    }
    // Terms checked before a failing one left spans behind; they are dropped before falling back.
    if (!direct) {
      spans_.clear();
      size_ = 0;
    }
  }
  if (!direct) {
    expr_ = std::make_unique<expr::Expr>(area.compile(source));
    // The key size is the length of the key of a blank record.
    WorkArea::RecordOverride blank(area, area.file()->blank_record().data());
    WorkAreas::CurrentScope cur(area.owner(), area);
    expr_->eval(scratch_);
    if (scratch_.is_number()) {
      numeric_ = true;
      // A number from a computed expression is written 10 wide with no decimals.
      width_ = 10;
      decimals_ = 0;
    }
    std::string k;
    // Setting the sentinel size stops to_key from padding or cutting while the key is measured.
    // For example, UPPER(NAME) with NAME 20 wide gives 20 bytes, so size_ is 20.
    size_ = 0x7FFFFFFF;
    to_key(scratch_, k);
    size_ = static_cast<int>(k.size());
  }
  if (size_ < 1 || size_ > 256)
    throw DbError(area.table_name() + ": index key \"" + source_ + "\" has size " +
                  std::to_string(size_) + " (1-256 allowed)");
}

KeyExpr::~KeyExpr() = default;

void KeyExpr::value_bytes(const expr::Value& v, std::string& out) const {
  char buf[32];  // numeric widths are 1-20
  switch (v.type()) {
    case expr::Type::Text: out.assign(v.text()); return;
    case expr::Type::Number:
      format_number(v.number(), buf, width_, decimals_);
      out.assign(buf, static_cast<std::size_t>(width_));
      return;
    case expr::Type::Date:
      format_date(v.date(), buf);
      out.assign(buf, 8);
      return;
    case expr::Type::Logical: out.assign(v.logical() ? "T" : "F"); return;
    case expr::Type::Nil: out.clear(); return;
  }
}

void KeyExpr::to_key(const expr::Value& v, std::string& out) const {
  if (v.type() == expr::Type::Nil)
    throw DbError(area_.table_name() + ": index key \"" + source_ + "\" gives no value");
  value_bytes(v, out);
  // Fits the key to size_. With size 8, "ABC" becomes "ABC" plus five blanks, and a longer text is
  // cut to 8.
  if (out.size() != static_cast<std::size_t>(size_) && size_ != 0x7FFFFFFF)
    out.resize(static_cast<std::size_t>(size_), ' ');
}

void KeyExpr::compute(const char* record, std::string& out) const {
  if (!spans_.empty()) {
    // size_ is the sum of the span widths, so the copies fill out exactly.
    out.resize(static_cast<std::size_t>(size_));
    char* p = out.data();
    for (const Span& s : spans_) {
      std::memcpy(p, record + s.offset, static_cast<std::size_t>(s.width));
      p += s.width;
    }
    return;
  }
  WorkArea::RecordOverride rec(area_, record);
  WorkAreas::CurrentScope cur(area_.owner(), area_);
  expr_->eval(scratch_);
  to_key(scratch_, out);
}

std::string KeyExpr::seek_text(const expr::Value& v) const {
  // Only a number sought in a text key is refused here; other value types go on to value_bytes.
  if (v.type() == expr::Type::Number && !numeric_)
    throw DbError(area_.table_name() + ": a number is sought in the text key \"" + source_ + "\"");
  std::string out;
  value_bytes(v, out);
  if (out.size() > static_cast<std::size_t>(size_)) out.resize(static_cast<std::size_t>(size_));
  return out;
}

}  // namespace pelora::db

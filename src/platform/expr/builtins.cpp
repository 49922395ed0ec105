/*
 * Implements the bodies of the built-in functions and the sorted table that names them, and
 * supplies the number-display defaults that the compiler and printing share. Each body reads
 * already-typed argument Values and fills the result Value in place. Numeric arguments that act as
 * counts or positions go through to_int, and any result length is passed to check_text_length
 * before the text is built. Each table entry pairs a body with its parameter letters, its required
 * count, its result type, an optional compile-time shape function and a flag for reading the
 * clock. find_builtin relies on that table being in name order.
 */
#include "platform/expr/builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/expr/error.h"
#include "platform/text/date.h"
#include "platform/text/number.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::expr::detail {
namespace {

// A count or position from a number: whole part, NaN as 0, far-out values
// clamped so that nothing overflows (lengths are checked separately).
long long to_int(double x) {
  if (std::isnan(x)) return 0;
  x = std::trunc(x);
  // Truncation goes toward zero, so to_int(-3.9) is -3. The ±1e12 bound keeps sums such as len +
  // start + 1 far inside long long.
  if (x > 1e12) return 1'000'000'000'000LL;
  if (x < -1e12) return -1'000'000'000'000LL;
  return static_cast<long long>(x);
}

}  // namespace

// Positions are 1-based and the returned view points into `s`. For example, SUBSTR("ABCDE", -2, 5)
// sets start = 5 - 2 + 1 = 4 and clamps n to 5 - 4 + 1 = 2, giving "DE". A start of 0 becomes 1.
std::string_view substr_of(std::string_view s, double from, bool has_count, double count) {
  const long long len = static_cast<long long>(s.size());
  long long start = to_int(from);
  if (start < 0) start = len + start + 1;  // counted from the end
  if (start < 1) start = 1;
  // A start past the end gives an empty view. Returning here also keeps the clamp bound below
  // non-negative.
  if (start > len) return {};
  long long n = has_count ? to_int(count) : len;
  n = std::clamp<long long>(n, 0, len - start + 1);
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

std::string_view left_of(std::string_view s, double count) {
  // A negative count gives an empty text, and a count past the end gives the whole text.
  long long n = std::clamp<long long>(to_int(count), 0, static_cast<long long>(s.size()));
  return s.substr(0, static_cast<std::size_t>(n));
}

std::string_view right_of(std::string_view s, double count) {
  long long n = std::clamp<long long>(to_int(count), 0, static_cast<long long>(s.size()));
  // The last n bytes. RIGHT("ABC", 5) clamps n to 3 and returns all of "ABC".
  return s.substr(s.size() - static_cast<std::size_t>(n));
}

namespace {

using Args = std::span<const Value>;

// Turns a requested text length into a size. A non-positive value gives 0. The value handed to the
// check is capped at one past the limit, so a huge request still reaches it as over the limit.
std::size_t to_length(double x) {
  long long n = to_int(x);
  if (n <= 0) return 0;
  check_text_length(static_cast<std::size_t>(std::min<long long>(n, kMaxTextLength + 1)));
  return static_cast<std::size_t>(n);
}

int clamp_decimals(double x) { return static_cast<int>(std::clamp<long long>(to_int(x), 0, 15)); }

using text::write_dtoc;
using text::write_dtos;

// With a width argument, a non-positive width gives an empty text, and decimals come from argument
// 3 or default to 0. Without one, the value and format decide: STR(3.5) with unknown decimals
// shows 2 decimals in width 10 + 3 = 13.
std::string str_of(double x, NumberFormat f, Args args) {
  int decimals = 0;
  int width = 0;
  if (args.size() >= 2) {
    decimals = args.size() >= 3 ? clamp_decimals(args[2].number()) : 0;
    long long w = to_int(args[1].number());
    if (w <= 0) return {};
    check_text_length(static_cast<std::size_t>(std::min<long long>(w, kMaxTextLength + 1)));
    width = static_cast<int>(w);
  } else {
    decimals = shown_decimals(f, x);
    width = shown_width(f, decimals);
  }
  return text::str(x, width, decimals);
}

// A value as PADR/PADL/PADC pad it.
std::string_view padded_source(const Value& v, NumberFormat f, std::string& scratch) {
  switch (v.type()) {
    case Type::Text: return v.text();
    // The returned view points either into `v` or into `scratch`, so the caller's scratch must
    // outlive its use.
    case Type::Number: scratch = text::str_trimmed(v.number(), shown_decimals(f, v.number())); return scratch;
    case Type::Date: write_dtoc(v.date(), scratch); return scratch;
    default: break;
  }
  // Logical and Nil values end here. shape_pad rejects Logical only when the type is known at
  // compile time.
  type_error("PAD: argument 1 must be a text, number or date");
}

enum class Side { Right, Left, Center };

// A source longer than the width is cut to its leftmost `width` bytes for every side. The fill is
// the first byte of argument 3, or a space when that text is missing or empty.
void pad(Side side, const CallEnv& env, Args a, Value& out) {
  std::string scratch;
  std::string_view s = padded_source(a[0], env.formats[0], scratch);
  std::size_t width = to_length(a[1].number());
  char fill = a.size() >= 3 && !a[2].text().empty() ? a[2].text()[0] : ' ';
  std::string& r = out.text_buffer();
  if (s.size() >= width) {
    r.assign(s.data(), width);
    return;
  }
  std::size_t gap = width - s.size();
  // Center puts the smaller half on the left. PADC("AB", 5) has gap 3, left 1 and right 2, giving
  // " AB  ".
  std::size_t left = side == Side::Left ? gap : (side == Side::Center ? gap / 2 : 0);
  r.assign(left, fill);
  r.append(s.data(), s.size());
  r.append(gap - left, fill);
}

// ---- date and time ----

void f_dtos(const CallEnv&, Args a, Value& out) { write_dtos(a[0].date(), out.text_buffer()); }
void f_dtoc(const CallEnv&, Args a, Value& out) { write_dtoc(a[0].date(), out.text_buffer()); }
void f_ctod(const CallEnv&, Args a, Value& out) { out.set_date(text::from_ctod(a[0].text())); }
void f_date(const CallEnv& env, Args, Value& out) { out.set_date(env.clock->today()); }

void f_time(const CallEnv& env, Args, Value& out) {
  // Clamping to one day keeps every field two digits wide, so the text always fits in eight
  // characters. For example, 3725 seconds prints "01:02:05".
  int s = std::clamp(env.clock->seconds_since_midnight(), 0, 86399);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  out.set_text(buf);
}

void f_seconds(const CallEnv& env, Args, Value& out) {
  out.set_number(env.clock->seconds_since_midnight());
}

void f_day(const CallEnv&, Args a, Value& out) {
  // An empty date gives 0 here, as it does in MONTH() and YEAR().
  out.set_number(a[0].date().empty() ? 0 : a[0].date().day());
}
void f_month(const CallEnv&, Args a, Value& out) {
  out.set_number(a[0].date().empty() ? 0 : a[0].date().month());
}
void f_year(const CallEnv&, Args a, Value& out) {
  out.set_number(a[0].date().empty() ? 0 : a[0].date().year());
}
void f_dow(const CallEnv&, Args a, Value& out) { out.set_number(a[0].date().dow()); }
void f_cdow(const CallEnv&, Args a, Value& out) {
  out.set_text(a[0].date().empty() ? std::string_view() : text::day_name(a[0].date().dow()));
}
void f_cmonth(const CallEnv&, Args a, Value& out) {
  out.set_text(a[0].date().empty() ? std::string_view() : text::month_name(a[0].date().month()));
}

// ---- numbers as texts ----

void f_str(const CallEnv& env, Args a, Value& out) { out.set_text(str_of(a[0].number(), env.formats[0], a)); }

// Turns STR()'s leading spaces into zeros. If a minus sign follows the spaces, it moves to the
// front, so "   -12" becomes "-00012" and keeps its width.
void f_strzero(const CallEnv& env, Args a, Value& out) {
  std::string s = str_of(a[0].number(), env.formats[0], a);
  std::size_t lead = s.find_first_not_of(' ');
  // An all-blank result, or one whose first non-space byte is '*', is returned unchanged.
  if (lead == std::string::npos || s[lead] == '*') {
    out.set_text(s);
    return;
  }
  std::string& r = out.text_buffer();
  if (s[lead] == '-') {
    r.assign("-");
    r.append(lead, '0');
    r.append(s, lead + 1, std::string::npos);
  } else {
    r.assign(lead, '0');
    r.append(s, lead, std::string::npos);
  }
}

void f_val(const CallEnv&, Args a, Value& out) { out.set_number(text::val(a[0].text())); }

void f_transform(const CallEnv& env, Args a, Value& out) {
  const std::string& pic = a[1].text();
  switch (a[0].type()) {
    case Type::Text: out.set_text(text::transform(std::string_view(a[0].text()), pic)); return;
    case Type::Number: {
      const double x = a[0].number();
      const int decimals = shown_decimals(env.formats[0], x);
      // A number gets the same default decimals and width that STR() gives it.
      out.set_text(text::transform(x, pic, shown_width(env.formats[0], decimals), decimals));
      return;
    }
    case Type::Date: out.set_text(text::transform(a[0].date(), pic)); return;
    case Type::Logical: out.set_text(text::transform_logical(a[0].logical(), pic)); return;
    case Type::Nil: break;
  }
  type_error("TRANSFORM: argument 1 has no value");
}

// ---- texts ----

void f_substr(const CallEnv&, Args a, Value& out) {
  // The count is passed only when a third argument exists. The 0 is never read otherwise.
  out.set_text(substr_of(a[0].text(), a[1].number(), a.size() >= 3, a.size() >= 3 ? a[2].number() : 0));
}

void f_left(const CallEnv&, Args a, Value& out) { out.set_text(left_of(a[0].text(), a[1].number())); }

void f_right(const CallEnv&, Args a, Value& out) { out.set_text(right_of(a[0].text(), a[1].number())); }

void f_rtrim(const CallEnv&, Args a, Value& out) { out.set_text(text::rtrim(a[0].text())); }
void f_ltrim(const CallEnv&, Args a, Value& out) { out.set_text(text::ltrim(a[0].text())); }
void f_alltrim(const CallEnv&, Args a, Value& out) { out.set_text(text::alltrim(a[0].text())); }

// The text layer's case rule as 256-entry tables: UPPER() runs per byte of
// index keys.
using CaseTable = std::array<unsigned char, 256>;

// Each case table is built once per mapping function, on first use, as a function-local static.
// UPPER() and LOWER() then cost one table lookup per byte.
template <unsigned char (*Map)(unsigned char)>
const CaseTable& case_table() {
  static const CaseTable table = [] {
    CaseTable t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = Map(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

void map_case(const CaseTable& t, const std::string& in, Value& out) {
  std::string& r = out.text_buffer();
  r.resize(in.size());
  // The output has exactly as many bytes as the input, because every byte maps to one byte.
  for (std::size_t i = 0; i < in.size(); ++i) r[i] = static_cast<char>(t[static_cast<unsigned char>(in[i])]);
}

void f_upper(const CallEnv&, Args a, Value& out) { map_case(case_table<text::to_upper>(), a[0].text(), out); }
void f_lower(const CallEnv&, Args a, Value& out) { map_case(case_table<text::to_lower>(), a[0].text(), out); }

void f_space(const CallEnv&, Args a, Value& out) {
  out.text_buffer().assign(to_length(a[0].number()), ' ');
}

void f_replicate(const CallEnv&, Args a, Value& out) {
  const std::string& s = a[0].text();
  long long n = to_int(a[1].number());
  std::string& r = out.text_buffer();
  r.clear();
  if (n <= 0 || s.empty()) return;
  // The limit is compared by division so that n * s.size() is never computed and cannot overflow.
  // An over-limit request is reported as one past the limit.
  if (static_cast<unsigned long long>(n) > kMaxTextLength / s.size()) check_text_length(kMaxTextLength + 1);
  for (long long i = 0; i < n; ++i) r.append(s);
}

void f_chr(const CallEnv&, Args a, Value& out) {
  // C++ % keeps the sign of the dividend, so negative values are shifted back into range: CHR(-1)
  // gives -1, then 255.
  long long n = to_int(a[0].number()) % 256;
  if (n < 0) n += 256;
  out.text_buffer().assign(1, static_cast<char>(n));
}

void f_asc(const CallEnv&, Args a, Value& out) {
  const std::string& s = a[0].text();
  out.set_number(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

void f_len(const CallEnv&, Args a, Value& out) {
  out.set_number(static_cast<double>(a[0].text().size()));
}

void f_at(const CallEnv&, Args a, Value& out) {
  const std::string& needle = a[0].text();
  // An empty needle gives 0, not the 1 that find() would imply. Positions found are reported
  // 1-based.
  std::size_t p = needle.empty() ? std::string::npos : a[1].text().find(needle);
  out.set_number(p == std::string::npos ? 0 : static_cast<double>(p + 1));
}

void f_rat(const CallEnv&, Args a, Value& out) {
  const std::string& needle = a[0].text();
  std::size_t p = needle.empty() ? std::string::npos : a[1].text().rfind(needle);
  out.set_number(p == std::string::npos ? 0 : static_cast<double>(p + 1));
}

void f_stuff(const CallEnv&, Args a, Value& out) {
  const std::string& s = a[0].text();
  const long long len = static_cast<long long>(s.size());
  // A start of len + 1 appends at the end. The deletion count is limited to what lies at and after
  // start. For example, STUFF("ABCDE", 2, 3, "xy") deletes "BCD" and gives "AxyE".
  long long start = std::clamp<long long>(to_int(a[1].number()), 1, len + 1);
  long long del = std::clamp<long long>(to_int(a[2].number()), 0, len - start + 1);
  const std::string& ins = a[3].text();
  // The final length is checked before any text is built.
  check_text_length(s.size() - static_cast<std::size_t>(del) + ins.size());
  std::string r = s.substr(0, static_cast<std::size_t>(start - 1));
  r += ins;
  r.append(s, static_cast<std::size_t>(start - 1 + del), std::string::npos);
  out.set_text(r);
}

void f_strtran(const CallEnv&, Args a, Value& out) {
  const std::string& s = a[0].text();
  const std::string& from = a[1].text();
  const std::string empty;
  // Without a third argument, every match is deleted.
  const std::string& to = a.size() >= 3 ? a[2].text() : empty;
  if (from.empty()) {
    out.set_text(s);
    return;
  }
  std::string r;
  std::size_t i = 0;
  // Matches do not overlap: each search resumes just after the previous match. The length is
  // checked inside the loop, so growth is stopped before the whole text is built.
  for (std::size_t p; (p = s.find(from, i)) != std::string::npos; i = p + from.size()) {
    r.append(s, i, p - i);
    r.append(to);
    check_text_length(r.size());
  }
  r.append(s, i, std::string::npos);
  check_text_length(r.size());
  out.set_text(r);
}

void f_padr(const CallEnv& env, Args a, Value& out) { pad(Side::Right, env, a, out); }
void f_padl(const CallEnv& env, Args a, Value& out) { pad(Side::Left, env, a, out); }
void f_padc(const CallEnv& env, Args a, Value& out) { pad(Side::Center, env, a, out); }

template <bool (*Test)(unsigned char)>
void f_is(const CallEnv&, Args a, Value& out) {
  const std::string& s = a[0].text();
  // Only the first byte is tested, and an empty text gives false.
  out.set_logical(!s.empty() && Test(static_cast<unsigned char>(s[0])));
}

// ---- any type ----

void f_empty(const CallEnv&, Args a, Value& out) {
  const Value& v = a[0];
  switch (v.type()) {
    case Type::Text: out.set_logical(text::is_blank(v.text())); return;
    case Type::Number: out.set_logical(v.number() == 0); return;
    case Type::Date: out.set_logical(v.date().empty()); return;
    case Type::Logical: out.set_logical(!v.logical()); return;
    case Type::Nil: break;
  }
  // Nil counts as empty.
  out.set_logical(true);
}

// MIN and MAX accept any type at compile time, so the same-type rule is enforced here at run time
// for values whose types were unknown then.
int compare_same(const char* fn, const Value& a, const Value& b) {
  if (a.type() != b.type())
    type_error(std::string(fn) + ": arguments of different types (" +
               std::string(type_name(a.type())) + ", " + std::string(type_name(b.type())) + ")");
  switch (a.type()) {
    case Type::Number: return compare_number(a.number(), b.number());
    case Type::Date: return a.date() < b.date() ? -1 : (a.date() == b.date() ? 0 : 1);
    case Type::Text: return compare_text(a.text(), b.text());
    default: break;
  }
  type_error(std::string(fn) + ": arguments must be numbers, dates or texts");
}

// On a tie MIN keeps the first argument, and so does MAX at the next line.
void f_min(const CallEnv&, Args a, Value& out) { out = compare_same("MIN", a[0], a[1]) <= 0 ? a[0] : a[1]; }
void f_max(const CallEnv&, Args a, Value& out) { out = compare_same("MAX", a[0], a[1]) >= 0 ? a[0] : a[1]; }

// ---- numbers ----

void f_round(const CallEnv&, Args a, Value& out) {
  const double x = a[0].number();
  // The decimals argument is clamped to -15..15. NaN and infinities are returned as they are.
  const int d = static_cast<int>(std::clamp<long long>(to_int(a[1].number()), -15, 15));
  out.set_number(std::isfinite(x) ? text::round_half_away(x, d) : x);
}

void f_int(const CallEnv&, Args a, Value& out) { out.set_number(std::trunc(a[0].number())); }
void f_abs(const CallEnv&, Args a, Value& out) { out.set_number(std::fabs(a[0].number())); }

// MOD() takes the sign of the divisor, unlike "%"; MOD(x, 0) is x.
void f_mod(const CallEnv&, Args a, Value& out) {
  const double x = a[0].number();
  const double y = a[1].number();
  if (y == 0) {
    out.set_number(x);
    return;
  }
  double r = std::fmod(x, y);
  // fmod takes the dividend's sign, so the divisor is added when the signs differ. MOD(-7, 3)
  // gives -1 + 3 = 2, and MOD(7, -3) gives 1 - 3 = -2.
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  out.set_number(r);
}

// ---- shapes ----

std::string shape_whole(std::span<const NodePtr>, Type&, NumberFormat& f) {
  // A width of -1 leaves shown_width to its default, and 0 decimals marks a whole-number result.
  f = {-1, 0};
  return {};
}

std::string shape_same_as_arg(std::span<const NodePtr> args, Type&, NumberFormat& f) {
  // The result shows as many decimals as argument 1 does.
  f = {-1, args[0]->format.decimals};
  return {};
}

// Decimals are fixed only when argument 2 is a literal. That includes constant expressions, which
// the compiler has already folded into literals. Otherwise -1 leaves the choice to shown_decimals
// for each value.
std::string shape_round(std::span<const NodePtr> args, Type&, NumberFormat& f) {
  f = {-1, -1};
  if (const auto* lit = dynamic_cast<const Literal*>(args[1].get()))
    f.decimals = static_cast<int>(std::clamp<long long>(to_int(lit->number()), 0, 15));
  return {};
}

std::string shape_mod(std::span<const NodePtr> args, Type&, NumberFormat& f) {
  int a = args[0]->format.decimals, b = args[1]->format.decimals;
  // The larger of the two known decimal counts is used. If either is unknown, the result's count
  // is unknown too.
  f = {-1, a < 0 || b < 0 ? -1 : std::max(a, b)};
  return {};
}

// When both types are known, they must match and must not be Logical, and the result takes that
// type. If either is Nil, the result stays Nil and compare_same checks the values at run time.
std::string shape_minmax(std::span<const NodePtr> args, Type& result, NumberFormat& f) {
  const Type a = args[0]->type(), b = args[1]->type();
  if (a != Type::Nil && b != Type::Nil) {
    if (a != b) return "arguments of different types";
    if (a == Type::Logical) return "arguments must be numbers, dates or texts";
    result = a;
  }
  const int da = args[0]->format.decimals, db = args[1]->format.decimals;
  f = {-1, da < 0 || db < 0 ? -1 : std::max(da, db)};
  return {};
}

std::string shape_pad(std::span<const NodePtr> args, Type&, NumberFormat&) {
  // A Nil-typed argument passes here and is checked by padded_source at run time.
  return args[0]->type() == Type::Logical ? "argument 1 must be a text, number or date" : "";
}

using T = Type;

// Sorted by name.
const Builtin kBuiltins[] = {
    {"ABS", "N", 1, T::Number, f_abs, shape_same_as_arg},
    {"ALLTRIM", "C", 1, T::Text, f_alltrim},
    {"ASC", "C", 1, T::Number, f_asc, shape_whole},
    {"AT", "CC", 2, T::Number, f_at, shape_whole},
    {"CDOW", "D", 1, T::Text, f_cdow},
    {"CHR", "N", 1, T::Text, f_chr},
    {"CMONTH", "D", 1, T::Text, f_cmonth},
    {"CTOD", "C", 1, T::Date, f_ctod},
    {"DATE", "", 0, T::Date, f_date, nullptr, true},
    {"DAY", "D", 1, T::Number, f_day, shape_whole},
    {"DOW", "D", 1, T::Number, f_dow, shape_whole},
    {"DTOC", "D", 1, T::Text, f_dtoc},
    {"DTOS", "D", 1, T::Text, f_dtos},
    {"EMPTY", "X", 1, T::Logical, f_empty},
    {"INT", "N", 1, T::Number, f_int, shape_whole},
    {"ISALPHA", "C", 1, T::Logical, f_is<text::is_alpha>},
    {"ISDIGIT", "C", 1, T::Logical, f_is<text::is_digit>},
    {"ISLOWER", "C", 1, T::Logical, f_is<text::is_lower>},
    {"ISUPPER", "C", 1, T::Logical, f_is<text::is_upper>},
    {"LEFT", "CN", 2, T::Text, f_left},
    {"LEN", "C", 1, T::Number, f_len, shape_whole},
    {"LOWER", "C", 1, T::Text, f_lower},
    {"LTRIM", "C", 1, T::Text, f_ltrim},
    {"MAX", "XX", 2, T::Nil, f_max, shape_minmax},
    {"MIN", "XX", 2, T::Nil, f_min, shape_minmax},
    {"MOD", "NN", 2, T::Number, f_mod, shape_mod},
    {"MONTH", "D", 1, T::Number, f_month, shape_whole},
    {"PADC", "XNC", 2, T::Text, f_padc, shape_pad},
    {"PADL", "XNC", 2, T::Text, f_padl, shape_pad},
    {"PADR", "XNC", 2, T::Text, f_padr, shape_pad},
    {"RAT", "CC", 2, T::Number, f_rat, shape_whole},
    {"REPLICATE", "CN", 2, T::Text, f_replicate},
    {"RIGHT", "CN", 2, T::Text, f_right},
    {"ROUND", "NN", 2, T::Number, f_round, shape_round},
    {"RTRIM", "C", 1, T::Text, f_rtrim},
    {"SECONDS", "", 0, T::Number, f_seconds, shape_whole, true},
    {"SPACE", "N", 1, T::Text, f_space},
    {"STR", "NNN", 1, T::Text, f_str},
    {"STRTRAN", "CCC", 2, T::Text, f_strtran},
    {"STRZERO", "NNN", 1, T::Text, f_strzero},
    {"STUFF", "CNNC", 4, T::Text, f_stuff},
    {"SUBSTR", "CNN", 2, T::Text, f_substr},
    {"TIME", "", 0, T::Text, f_time, nullptr, true},
    {"TRANSFORM", "XC", 2, T::Text, f_transform},
    {"TRIM", "C", 1, T::Text, f_rtrim},
    {"UPPER", "C", 1, T::Text, f_upper},
    {"VAL", "C", 1, T::Number, f_val},
    {"YEAR", "D", 1, T::Number, f_year, shape_whole},
};

}  // namespace

// A binary search over kBuiltins, which works only while the table stays in byte-wise name order.
// An entry placed out of order can become impossible to find.
const Builtin* find_builtin(std::string_view upper_name) {
  auto it = std::lower_bound(std::begin(kBuiltins), std::end(kBuiltins), upper_name,
                             [](const Builtin& b, std::string_view n) { return b.name < n; });
  return it != std::end(kBuiltins) && it->name == upper_name ? &*it : nullptr;
}

// The whole table in name order. The compiler searches it for abbreviated names.
std::span<const Builtin> builtins() { return kBuiltins; }

int shown_decimals(NumberFormat f, double value) {
  // For example, 3.0 shows 0 decimals, while 3.25 and NaN show 2. A format's own decimals are
  // capped at 15.
  if (f.decimals >= 0) return std::min(f.decimals, 15);
  return std::isfinite(value) && value == std::trunc(value) ? 0 : 2;
}

int shown_width(NumberFormat f, int decimals) {
  if (f.width > 0) return f.width;
  // The extra one is for the decimal point: 2 decimals give 10 + 3 = 13.
  return 10 + (decimals > 0 ? decimals + 1 : 0);
}

// Numbers print with STR()'s defaults, logicals as ".T." or ".F.", and Nil as "NIL".
void print_value(const Value& v, NumberFormat f, std::string& out) {
  switch (v.type()) {
    case Type::Text: out.append(v.text()); return;
    case Type::Number: {
      const int d = shown_decimals(f, v.number());
      out.append(text::str(v.number(), shown_width(f, d), d));
      return;
    }
    case Type::Date: {
      std::string s;
      write_dtoc(v.date(), s);
      out.append(s);
      return;
    }
    case Type::Logical: out.append(v.logical() ? ".T." : ".F."); return;
    case Type::Nil: out.append("NIL"); return;
  }
}

}  // namespace pelora::expr::detail

/*
 * Reads an airline booking file and turns its records into import lines. The file is opened only
 * as a regular file and read whole under a size cap; parse_records splits it into CR-ended records
 * of '|'-separated fields and checks them, stopping at the first fault with its line and field,
 * which fault_message puts into German or Dutch. convert_record then maps one record to an
 * ImportLine: text recoded from UTF-8, legs, prices under the import settings and the line's kind.
 */
#include "bookings/ams_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/texts.h"
#include "platform/text/cp850.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::bookings::ams {

namespace {

// Indexed by source number minus one through source(), so this order fixes the numbers that
// convert_record tests: 1 is PGS, 2 SNX, 6 DUS, 9 AJT.
constexpr std::array<Source, kSources> kSourceTable{{
    {"PEGASUS             ", "PEGASUS", "PGS"},
    {"SUN EXPRESS         ", "SUN EXPRESS", "SNX"},
    {"ONUR AIR            ", "ONUR AIR", "OHY"},
    {"IATI                ", "IATI", "IAT"},
    {"GTS                 ", "GTS", "GTS"},
    {"EUROSTAR/DUSAIR     ", "EUROSTAR/DUSAIR", "DUS"},
    {"TURKISH AIRLINES    ", "TURKISH AIRLINES", "THY"},
    {"ATR TOURISTIK       ", "ATR", "ATR"},
    {"AJET                ", "AJET", "AJT"},
}};

// Fields (1-based) read as numbers: the four legs' times and the amounts.
bool numeric_field(int f) {
  // Example: field 12 gives (12 - 7) % 7 = 5, the departure time of the first leg, and field 20
  // gives 6, the arrival time of the second; fields 35 to 38 are fare, two taxes and total.
  if (f >= 35 && f <= 38) return true;
  if (f >= 7 && f <= 34) {
    const int in_leg = (f - 7) % 7;  // 5 departure, 6 arrival
    return in_leg == 5 || in_leg == 6;
  }
  return false;
}

std::string cut(std::string_view s, std::size_t width) {
  return std::string(s.substr(0, std::min(width, s.size())));
}

ReadResult fault_at(Fault f, int line, int field, std::string_view text) {
  ReadResult r;
  r.fault = f;
  r.line = line;
  r.field = field;
  r.text = cut(text, 40);
  return r;
}

// Length of the UTF-8 sequence starting at s[i] and its code point; 0 when
// the bytes there are no well-formed sequence.
std::size_t utf8_at(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  // Lead bytes C2 to F4 only: C0 and C1 could start only overlong two-byte forms, F5 and above
  // only values past Unicode. Each continuation byte must be 10xxxxxx and adds six bits.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

double num(const std::string& s) { return text::val(text::alltrim(s)); }

}  // namespace

const Source& source(int n) { return kSourceTable[static_cast<std::size_t>(n - 1)]; }

bool is_number_text(std::string_view s) {
  s = text::alltrim(s);
  // A blank field counts as a number and later reads as zero; a bare sign, a lone "." or a second
  // point does not, since at least one digit is required.
  if (s.empty()) return true;
  if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

ReadResult parse_records(std::string_view bytes, const Limits& limits) {
  ReadResult out;
  if (bytes.size() > limits.max_file) return fault_at(Fault::TooLarge, 0, 0, {});
  // Every record is built in its place: growing the list would move each
  // record's 42 texts again and again, which cost more than the reading.
  // (Bounded: a file of bare line ends must not reserve gigabytes up front.)
  const auto ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
  out.records.reserve(std::min<std::size_t>(ends, 100000));
  std::size_t at = 0;
  int line = 0;
  while (at < bytes.size()) {
    const std::size_t cr = bytes.find('\r', at);
    if (cr == std::string_view::npos) break;  // a last record without CR is not read
    ++line;
    const std::string_view rec = bytes.substr(at, cr - at);
    at = cr + 2;  // CR and the one byte after it
    if (rec.size() > limits.max_line) return fault_at(Fault::LineTooLong, line, 0, rec);
    // Without any '|' the whole file is refused; text after the last '|' is never read as a field,
    // so "A|B|x" gives only the fields "A" and "B".
    const std::size_t last_bar = rec.rfind('|');
    if (last_bar == std::string_view::npos) return fault_at(Fault::NoFieldEnd, line, 0, rec);
    Record& r = out.records.emplace_back();
    std::size_t from = 0;
    for (int f = 1; f <= kFields && from <= last_bar; ++f) {
      const std::size_t bar = rec.find('|', from);
      const std::string_view field = rec.substr(from, bar - from);
      from = bar + 1;
      // Every fault returns a fresh result, so the records already read are dropped and nothing of
      // the file is imported.
      if (field.size() > limits.max_field) return fault_at(Fault::FieldTooLong, line, f, field);
      for (char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return fault_at(Fault::ControlByte, line, f, field);
      }
      if (numeric_field(f) && !is_number_text(field))
        return fault_at(Fault::NotANumber, line, f, field);
      r[static_cast<std::size_t>(f - 1)].assign(field);
    }
  }
  return out;
}

FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  FileBytes out;
  // O_NOFOLLOW refuses a link in the name's place; O_NONBLOCK keeps a fifo
  // from holding the station; fstat then refuses anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A symbolic link in the name's place fails with ELOOP under O_NOFOLLOW and is reported as not
    // a regular file.
    out.fault = errno == ENOENT ? Fault::NotFound : errno == ELOOP ? Fault::NotRegular : Fault::Unreadable;
    return out;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) {
    out.fault = Fault::Unreadable;
    return out;
  }
  if (!S_ISREG(sb.st_mode)) {
    out.fault = Fault::NotRegular;
    return out;
  }
  if (static_cast<std::uintmax_t>(sb.st_size) > max_bytes) {
    out.fault = Fault::TooLarge;
    return out;
  }
  out.bytes.resize(static_cast<std::size_t>(sb.st_size));
  std::size_t got = 0;
  while (got < out.bytes.size()) {
    const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.bytes.clear();
      out.fault = Fault::Unreadable;
      return out;
    }
    if (n == 0) break;  // shrank while read: take what is there
    got += static_cast<std::size_t>(n);
  }
  out.bytes.resize(got);
  return out;
}

ReadResult GETRESLIST(const std::filesystem::path& path, const Limits& limits) {
  FileBytes file = read_regular_file(path, limits.max_file);
  if (file.fault != Fault::None) return fault_at(file.fault, 0, 0, {});
  return parse_records(file.bytes, limits);
}

std::string fault_message(const ReadResult& r, std::string_view file, std::string_view lang) {
  using core::Text3;
  using core::in_language;
  std::string what;
  switch (r.fault) {
    case Fault::None: return {};
    case Fault::NotFound:
      return std::string(in_language(lang, Text3{"AMS-Datei nicht gefunden.", "AMS bestand niet gevonden."}));
    case Fault::NotRegular: what = in_language(lang, Text3{"keine gewoehnliche Datei", "geen gewoon bestand"}); break;
    case Fault::Unreadable: what = in_language(lang, Text3{"nicht lesbar", "niet leesbaar"}); break;
    case Fault::TooLarge: what = in_language(lang, Text3{"zu gross", "te groot"}); break;
    case Fault::NoFieldEnd: what = in_language(lang, Text3{"kein Feldende '|'", "geen veldeinde '|'"}); break;
    case Fault::LineTooLong: what = in_language(lang, Text3{"Zeile zu lang", "regel te lang"}); break;
    case Fault::FieldTooLong: what = in_language(lang, Text3{"Feld zu lang", "veld te lang"}); break;
    case Fault::ControlByte: what = in_language(lang, Text3{"Steuerzeichen im Feld", "stuurteken in veld"}); break;
    case Fault::NotANumber: what = in_language(lang, Text3{"keine Zahl", "geen getal"}); break;
  }
  std::string m(in_language(lang, Text3{"AMS-Datei ", "AMS bestand "}));
  m += file;
  if (r.line > 0) {
    m += in_language(lang, Text3{", Zeile ", ", regel "});
    m += std::to_string(r.line);
  }
  if (r.field > 0) {
    m += in_language(lang, Text3{", Feld ", ", veld "});
    m += std::to_string(r.field);
  }
  m += ": ";
  m += what;
  if (r.fault == Fault::NotANumber) m += " \"" + r.text + "\"";
  m += in_language(lang, Text3{". Nichts importiert.", ". Niets geimporteerd."});
  return m;
}

std::string SZT(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    // ASCII bytes are copied; a well-formed multibyte sequence becomes one CP850 byte, with '?'
    // passed as the fallback; a malformed byte is copied as it is and the scan resumes at the next
    // byte, so a stray lead byte does not swallow the ASCII after it.
    const std::size_t n = static_cast<unsigned char>(s[i]) < 0x80 ? 0 : utf8_at(s, i, cp);
    if (n == 0) {
      out += s[i];
      ++i;
      continue;
    }
    out += static_cast<char>(text::unicode_to_cp850(cp, '?'));
    i += n;
  }
  return out;
}

ImportLine convert_record(const Record& r, int src, const ImportRules& rules,
                          const std::function<std::string(std::string_view)>& airport) {
  // F is 1-based like the file's field numbers. Names are trimmed, recoded, upper-cased and cut to
  // their width; airports pass the optional lookup before being cut to three characters.
  auto F = [&](int f) -> const std::string& { return r[static_cast<std::size_t>(f - 1)]; };
  auto name = [&](int f, std::size_t w) { return cut(text::upper(SZT(text::alltrim(F(f)))), w); };
  auto port = [&](int f) {
    std::string a = SZT(text::alltrim(F(f)));
    if (airport) a = airport(a);
    return cut(a, 3);
  };

  ImportLine x;
  const std::string_view kind = text::alltrim(F(1));
  x.kind = kind == "S" ? 'S' : 'C';
  x.ver_bch_nr = cut(text::alltrim(F(2)), 12);
  x.tix = cut(text::alltrim(F(3)), 18);
  x.sex = cut(text::upper(text::alltrim(F(4))), 3);
  x.name = name(5, 24);
  x.vorname = name(6, 24);

  bool has[4] = {};
  for (int l = 0; l < 4; ++l) {
    // Each leg takes seven fields from 7 + 7 * l: code, number, date, from, to, departure and
    // arrival time; leg 2 starts at field 14.
    const int b = 7 + 7 * l;
    Leg& g = x.legs[static_cast<std::size_t>(l)];
    g.code = cut(text::alltrim(F(b)), 3);
    g.nr = cut(text::alltrim(F(b + 1)), 4);
    g.date = text::from_ctod(text::alltrim(F(b + 2)));
    g.von = port(b + 3);
    g.nach = port(b + 4);
    g.dep = num(F(b + 5));
    g.arr = num(F(b + 6));
    const bool both_ports = !text::is_blank(g.von) && !text::is_blank(g.nach);
    // A leg with a date gets its weekday; one with both airports but no date is marked open.
    // Either makes the leg count as present.
    if (!g.date.empty()) {
      g.weekday = text::weekday_code(g.date);
    } else if (both_ports) {
      g.remark = "OPEN";
    }
    has[l] = !g.date.empty() || both_ports;
  }
  // Only legs 1 and 4 decide: three filled legs with an empty fourth are still one way.
  x.flg_art = has[0] && has[3] ? "RT" : "OW";

  const double fare = num(F(35)), tax1 = num(F(36)), tax2 = num(F(37)), total = num(F(38));
  // Example: fare 200 and total 260 give list, gross and net prices of 200, purchase, rs and sales
  // prices of 260, and tax 60.
  x.lst_prs = x.brutto = x.netto = fare;
  x.ek_prs = x.rs_prs = x.vk_prs = total;
  // The file's two tax parts need not add up; the tax is what makes the
  // fare reach the total.
  x.tax_3 = total - fare;
  // Example for source 6: total 300, tax1 40 and tax2 20 give net, list, purchase and rs prices of
  // 240, gross and sales prices of 280, and tax 40.
  if (rules.fee_net && src == 6) {
    x.lst_prs = x.netto = x.ek_prs = x.rs_prs = total - tax2 - tax1;
    x.brutto = x.vk_prs = total - tax2;
    x.tax_3 = tax1;
  }
  if (rules.service_charge) {
    // Infants pay no charge; others pay 10 on a round trip and 5 one way, added to the sales price
    // only.
    x.zuschlag_5 = text::alltrim(x.sex) == "INF" ? 0.0 : (x.flg_art == "RT" ? 10.0 : 5.0);
    x.vk_prs += x.zuschlag_5;
  }
  // Coming after the service charge, it zeroes that charge as well, so these sources keep only the
  // purchase price, set to the total.
  if (rules.purchase_only && (src == 1 || src == 2 || src == 3 || src == 9)) {
    x.lst_prs = x.brutto = x.netto = x.rs_prs = x.vk_prs = x.tax_3 = x.zuschlag_5 = 0;
    x.ek_prs = total;
  }
  // Extra-charge lines: for source 2 any non-blank first field, "S" included, overrides the kind
  // set above; for source 9 a line whose fare and both taxes are zero is one.
  if ((src == 2 && !kind.empty()) || (src == 9 && fare == 0 && tax1 == 0 && tax2 == 0)) x.kind = 'E';

  x.agent_id = text::alltrim(F(39));
  x.agency_name = text::alltrim(F(40));
  x.email = text::alltrim(F(41));
  x.phone = text::alltrim(F(42));
  return x;
}

}  // namespace pelora::bookings::ams

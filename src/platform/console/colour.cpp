/*
 * Turns colour strings into per-slot attributes and back. parse_colour_string splits the text at
 * commas into at most five slots, parse_pair splits each slot at its slash, and parse_side reads
 * one colour name together with any bright or blink marks, which parse_pair then folds into the
 * high bit of the foreground and background. The resulting ColourSpec is laid over an existing
 * Colours by apply_to, leaving unnamed slots alone, and attr_to_string writes one attribute back
 * in the same notation.
 */
#include "platform/console/colour.h"

#include <cctype>
#include <stdexcept>

namespace pelora::console {
namespace {

struct Letter {
  std::string_view text;
  int colour;
};

// The colour names a side may spell (its letters are compared whole; "RG" is
// another spelling of "GR").
constexpr Letter kLetters[] = {
    {"BG", colour::BG}, {"RB", colour::RB}, {"GR", colour::GR}, {"RG", colour::GR},
    {"N", colour::N},   {"B", colour::B},   {"G", colour::G},   {"R", colour::R},
    {"W", colour::W},
};

// Indexed by base colour 0-7, giving one spelling per colour, so the pair "GR"/"RG" always prints
// as "GR".
constexpr std::string_view kNames[] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

[[noreturn]] void bad(std::string_view text, std::string_view why) {
  throw std::invalid_argument("colour string \"" + std::string(text) + "\": " + std::string(why));
}

// One side of a pair: a colour name with "+"/"*" marks anywhere around it.
// The marks count for the whole pair, so they are reported through flags.
int parse_side(std::string_view whole, std::string_view side, bool& bright, bool& blink) {
  std::string letters;
  for (char c : side) {
    if (c == '+') bright = true;
    else if (c == '*') blink = true;
    else if (c != ' ') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // A side with only marks or blanks, such as the empty back of "W+/", reads as black.
  if (letters.empty()) return colour::N;
  for (const auto& l : kLetters)
    if (letters == l.text) return l.colour;
  bad(whole, "unknown colour \"" + letters + "\"");
}

Attr parse_pair(std::string_view whole, std::string_view pair) {
  bool bright = false, blink = false;
  const auto slash = pair.find('/');
  // With no slash, substr(0, npos) takes the whole slot as foreground and the background stays
  // black.
  const int fg = parse_side(whole, pair.substr(0, slash), bright, blink);
  int bg = colour::N;
  if (slash != std::string_view::npos) {
    const auto back = pair.substr(slash + 1);
    if (back.find('/') != std::string_view::npos) bad(whole, "more than one \"/\" in a slot");
    bg = parse_side(whole, back, bright, blink);
  }
  // Example "W+/B": the foreground W with bright is 7 | 8 = 15 and the background B is 1, so the
  // byte is 0x1F. Blink "*" sets the background's bright bit instead, from either side.
  return Attr::of(fg | (bright ? colour::kBright : 0), bg | (blink ? colour::kBright : 0));
}

bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

}  // namespace

Colours ColourSpec::apply_to(Colours base) const {
  for (std::size_t i = 0; i < slot.size(); ++i)
    if (slot[i]) base.slot[i] = *slot[i];
  return base;
}

ColourSpec parse_colour_string(std::string_view text) {
  ColourSpec spec;
  std::size_t start = 0;
  for (std::size_t n = 0;; ++n) {
    const auto comma = text.find(',', start);
    const auto part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Checked before the part is parsed, so a sixth part throws even when it is blank, as after a
    // trailing comma.
    if (n >= spec.slot.size()) bad(text, "more than five slots");
    // A blank part leaves its optional empty, so ",," keeps the earlier slot; an empty string
    // gives a spec with no slot set.
    if (!blank(part)) spec.slot[n] = parse_pair(text, part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return spec;
}

std::string attr_to_string(Attr a) {
  // Only the low three bits pick the name; bit 3 becomes the "+" or "*" mark.
  std::string out(kNames[a.fg() & 7]);
  if (a.fg() & colour::kBright) out += '+';
  out += '/';
  out += kNames[a.bg() & 7];
  if (a.bg() & colour::kBright) out += '*';
  return out;
}

}  // namespace pelora::console

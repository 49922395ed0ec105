#pragma once
// Colour attributes and colour strings. A cell's attribute is the PC
// attribute byte: foreground in the low four bits, background in the high
// four (bit 3 of each half = bright). Colour strings are written as the
// screens write them: "W+/B,N/W,W/N,,N/W" gives up to five slots (standard,
// enhanced, border, background, unselected), each "fore/back" with the
// letters N B G BG R RB GR (or RG) W, "+" for a bright foreground and "*"
// for blink, which this console always shows as a bright background.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelora::console {

// The eight base colours in PC order; add kBright for the light variants.
namespace colour {
inline constexpr int N = 0;   // black
inline constexpr int B = 1;   // blue
inline constexpr int G = 2;   // green
inline constexpr int BG = 3;  // cyan
inline constexpr int R = 4;   // red
inline constexpr int RB = 5;  // magenta
inline constexpr int GR = 6;  // brown (bright: yellow)
inline constexpr int W = 7;   // light grey (bright: white)
inline constexpr int kBright = 8;
}  // namespace colour

// One cell's colours.
struct Attr {
  std::uint8_t byte = 0x07;  // W/N

  // REQUIRES: 0 <= fg, bg <= 15.
  static constexpr Attr of(int fg, int bg) {
    return Attr{static_cast<std::uint8_t>((bg << 4) | fg)};
  }
  constexpr int fg() const { return byte & 0x0F; }
  constexpr int bg() const { return byte >> 4; }
  friend constexpr bool operator==(Attr, Attr) = default;
};

// The slots of a colour setting, in the order a colour string lists them.
enum class Slot : int { standard = 0, enhanced = 1, border = 2, background = 3, unselected = 4 };
inline constexpr int kSlotCount = 5;

// A complete colour setting: one attribute per slot.
struct Colours {
  std::array<Attr, kSlotCount> slot{Attr::of(7, 0), Attr::of(0, 7), Attr::of(0, 0),
                                    Attr::of(0, 0), Attr::of(0, 7)};

  Attr operator[](Slot s) const { return slot[static_cast<std::size_t>(s)]; }
  Attr standard() const { return (*this)[Slot::standard]; }
  Attr enhanced() const { return (*this)[Slot::enhanced]; }
  Attr unselected() const { return (*this)[Slot::unselected]; }
  friend bool operator==(const Colours&, const Colours&) = default;
};

// A parsed colour string: the slots it names. Slots left empty (",,") or
// past its end keep what the setting had before.
struct ColourSpec {
  std::array<std::optional<Attr>, kSlotCount> slot;

  // The setting `base` with this string's slots put over it.
  Colours apply_to(Colours base) const;
};

// Parses a colour string. Blanks around slots and colours are ignored; a
// missing background ("W+") is black. Throws std::invalid_argument, naming
// the string, for an unknown colour letter or more than five slots.
ColourSpec parse_colour_string(std::string_view text);

// One attribute as a colour pair: "W+/B", "N/W*" (bright background shown
// with "*"). parse_colour_string(attr_to_string(a)) gives a back again.
std::string attr_to_string(Attr a);

}  // namespace pelora::console

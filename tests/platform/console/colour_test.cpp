/*
 * Tests how colour strings are turned into per-slot attributes, how malformed strings are
 * rejected, how a parsed spec overlays an existing Colours set, and the round trip through
 * attr_to_string for every attribute byte. A slot left empty between commas, or past the last
 * entry, must come back without a value so that it can keep the earlier setting.
 */
#include "platform/console/colour.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelora::console {
namespace {

using namespace colour;

// A nullopt slot means the string does not name that slot. Aggregate initialisation leaves every
// trailing slot as nullopt, so short cases list only the slots they name.
struct ParseCase {
  const char* text;
  std::array<std::optional<Attr>, kSlotCount> slots;
};

TEST(ColourString, ParsesSlotsLettersAndMarks) {
  // Letter order inside a colour does not matter (RG and GR give the same byte). A blink mark
  // lands in the background's bright bit. A missing background gives N, and the empty string names
  // no slot.
  const ParseCase cases[] = {
      {"W+/B,N/W,W/N,,N/W",
       {Attr::of(W | kBright, B), Attr::of(N, W), Attr::of(W, N), std::nullopt, Attr::of(N, W)}},
      {"GR+/RB,W+/BG", {Attr::of(GR | kBright, RB), Attr::of(W | kBright, BG)}},
      {"W+/RG,RG+/W", {Attr::of(W | kBright, GR), Attr::of(GR | kBright, W)}},  // RG = GR
      {"N/W, W+/N", {Attr::of(N, W), Attr::of(W | kBright, N)}},                // blank after comma
      {"R*/W", {Attr::of(R, W | kBright)}},    // blink shows as bright background
      {"BG+/GR", {Attr::of(BG | kBright, GR)}},
      {"N/BG,GR+/W,,,N/G", {Attr::of(N, BG), Attr::of(GR | kBright, W), {}, {}, Attr::of(N, G)}},
      {"N/N", {Attr::of(N, N)}},              // hidden input
      {"w+/b", {Attr::of(W | kBright, B)}},   // lower case
      {"W+", {Attr::of(W | kBright, N)}},     // no background: black
      {"", {}},
  };
  for (const auto& c : cases) {
    const ColourSpec spec = parse_colour_string(c.text);
    for (int i = 0; i < kSlotCount; ++i) {
      const auto& got = spec.slot[static_cast<std::size_t>(i)];
      const auto& want = c.slots[static_cast<std::size_t>(i)];
      ASSERT_EQ(got.has_value(), want.has_value()) << c.text << " slot " << i;
      if (want) {
        EXPECT_EQ(got->byte, want->byte) << c.text << " slot " << i;
      }
    }
  }
}

// Five entries are accepted in the cases above, so the sixth entry here is what makes that string
// fail, along with an unknown letter, a second slash and the other unaccepted letter groups.
TEST(ColourString, RejectsWhatItCannotRead) {
  for (const char* bad : {"X/B", "W/B/G", "W/B,N/W,W/N,N/N,N/W,W/B", "WB/N", "I/N"})
    EXPECT_THROW(parse_colour_string(bad), std::invalid_argument) << bad;
}

// apply_to changes only the slots a string names. The second string names standard and background,
// so enhanced, border and unselected keep N/W, W/N and N/W from the first string.
TEST(ColourString, UnnamedSlotsKeepTheSettingBefore) {
  Colours c = parse_colour_string("W+/B,N/W,W/N,,N/W").apply_to(Colours{});
  c = parse_colour_string("R/W,,,G/N").apply_to(c);
  EXPECT_EQ(c[Slot::standard], Attr::of(R, W));
  EXPECT_EQ(c[Slot::enhanced], Attr::of(N, W));
  EXPECT_EQ(c[Slot::border], Attr::of(W, N));
  EXPECT_EQ(c[Slot::background], Attr::of(G, N));
  EXPECT_EQ(c[Slot::unselected], Attr::of(N, W));
}

TEST(ColourString, EveryAttributeWritesAndReadsBack) {
  // All 256 bytes must survive writing and reading back, so the writer must produce a form the
  // parser accepts for every foreground, background and bright combination.
  for (int b = 0; b < 256; ++b) {
    const Attr a{static_cast<std::uint8_t>(b)};
    const auto spec = parse_colour_string(attr_to_string(a));
    ASSERT_TRUE(spec.slot[0]) << attr_to_string(a);
    EXPECT_EQ(spec.slot[0]->byte, a.byte) << attr_to_string(a);
  }
  EXPECT_EQ(attr_to_string(Attr::of(GR | kBright, RB)), "GR+/RB");
  EXPECT_EQ(attr_to_string(Attr::of(R, W | kBright)), "R/W*");
}

}  // namespace
}  // namespace pelora::console

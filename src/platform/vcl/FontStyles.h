/*
 * Holds a set of the four font styles as the bits of one byte, bit n for the style numbered n.
 * Sets are built from a list of styles, changed one style at a time, and compared by their bits
 * alone.
 */
#pragma once
// The class library's font style set (bold, italic, underline, strike-out).

#include <cstdint>
#include <initializer_list>

namespace tabrix {

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) Include(s);
  }

  constexpr bool Contains(TFontStyle style) const { return (FBits >> style) & 1u; }
  constexpr void Include(TFontStyle style) { FBits = static_cast<std::uint8_t>(FBits | (1u << style)); }
  constexpr void Exclude(TFontStyle style) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << style)); }
  constexpr bool Empty() const { return FBits == 0; }
  // Bit n stands for the style numbered n.
  constexpr std::uint8_t Bits() const { return FBits; }
  static constexpr TFontStyles FromBits(std::uint8_t bits) {
    TFontStyles s;
    // Only the low four bits, one per style, are kept, so FromBits(0xFF) equals the set of all
    // four styles.
    s.FBits = static_cast<std::uint8_t>(bits & 0x0F);
    return s;
  }

  friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.FBits == b.FBits; }

 private:
  std::uint8_t FBits = 0;
};

}  // namespace tabrix

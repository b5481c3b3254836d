#pragma once
// The class library's font style set (bold, italic, underline, strike-out).

#include <cstdint>
#include <initializer_list>

namespace tabrix {

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

// A set of font styles; Bits() is its stored byte (1 bold, 2 italic,
// 4 underline, 8 strike-out): bit n stands for the style numbered n.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) Include(s);
  }
  static constexpr TFontStyles FromBits(unsigned bits) {
    TFontStyles s;
    s.FBits = static_cast<std::uint8_t>(bits & 0x0F);
    return s;
  }

  constexpr std::uint8_t Bits() const { return FBits; }
  constexpr bool Contains(TFontStyle style) const { return (FBits >> style) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TFontStyles& Include(TFontStyle style) {
    FBits = static_cast<std::uint8_t>(FBits | (1u << style));
    return *this;
  }
  constexpr TFontStyles& Exclude(TFontStyle style) {
    FBits = static_cast<std::uint8_t>(FBits & ~(1u << style));
    return *this;
  }

  friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.FBits == b.FBits; }

 private:
  std::uint8_t FBits = 0;
};

}  // namespace tabrix

#include "platform/vcl/format/EditMask.h"

#include <vector>

#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

namespace {

constexpr char16_t kDefaultBlank = u'_';

// The positions of the three fields: ";" outside "\" escapes.
std::vector<std::u16string_view> SplitFields(std::u16string_view mask) {
  std::vector<std::u16string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == u'\\') {
      ++i;
      continue;
    }
    if (mask[i] == u';' && fields.size() < 2) {
      fields.push_back(mask.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(mask.substr(start));
  return fields;
}

enum class TCase { None, Upper, Lower };

// One place of the laid-out picture.
struct TSlot {
  bool Input = false;     // filled from the value
  bool Optional = false;  // may stay empty
  char16_t Literal = 0;   // the literal shown, for non-input places
  TCase Case = TCase::None;
};

std::vector<TSlot> ParsePicture(std::u16string_view picture, const TFormatSettings& fs, bool& leadingBlanks) {
  std::vector<TSlot> slots;
  TCase current = TCase::None;
  leadingBlanks = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char16_t c = picture[i];
    TSlot slot;
    switch (c) {
      case u'!': leadingBlanks = true; continue;
      case u'<':
        if (i + 1 < picture.size() && picture[i + 1] == u'>') {
          current = TCase::None;
          ++i;
        } else {
          current = TCase::Lower;
        }
        continue;
      case u'>': current = TCase::Upper; continue;
      case u'\\':
        if (i + 1 >= picture.size()) continue;
        slot.Literal = picture[++i];
        break;
      case u'L':
      case u'A':
      case u'C':
      case u'0': slot.Input = true; break;
      case u'l':
      case u'a':
      case u'c':
      case u'9':
      case u'#':
        slot.Input = true;
        slot.Optional = true;
        break;
      case u':': slot.Literal = fs.TimeSeparator; break;
      case u'/': slot.Literal = fs.DateSeparator; break;
      case u'_': slot.Literal = u' '; break;
      default: slot.Literal = c; break;
    }
    slot.Case = current;
    slots.push_back(slot);
  }
  return slots;
}

char16_t ApplyCase(char16_t c, TCase mode) {
  if (mode == TCase::None) return c;
  const UnicodeString one(1, c);
  const UnicodeString changed = mode == TCase::Upper ? AnsiUpperCase(one) : AnsiLowerCase(one);
  return changed.size() == 1 ? changed[0] : c;
}

}  // namespace

std::u16string_view MaskPicture(std::u16string_view editMask) { return SplitFields(editMask)[0]; }

bool MaskGetMaskSave(std::u16string_view editMask) {
  const auto fields = SplitFields(editMask);
  return !(fields.size() >= 2 && !fields[1].empty() && fields[1][0] == u'0');
}

char16_t MaskGetMaskBlank(std::u16string_view editMask) {
  const auto fields = SplitFields(editMask);
  return (fields.size() >= 3 && !fields[2].empty()) ? fields[2][0] : kDefaultBlank;
}

UnicodeString FormatMaskText(std::u16string_view editMask, std::u16string_view value, const TFormatSettings& settings) {
  const std::u16string_view picture = MaskPicture(editMask);
  // No picture, nothing to lay out: the value as it is.
  if (picture.empty()) return UnicodeString(value);
  bool leadingBlanks = false;
  const std::vector<TSlot> slots = ParsePicture(picture, settings, leadingBlanks);
  const bool save = MaskGetMaskSave(editMask);

  // The value characters meant for input places, in order.
  std::u16string input;
  if (save) {
    size_t v = 0;
    for (const TSlot& slot : slots) {
      if (v >= value.size()) break;
      if (!slot.Input) {
        if (value[v] == slot.Literal) ++v;
        continue;
      }
      input += value[v++];
    }
  } else {
    input = value;
  }

  size_t inputPlaces = 0;
  for (const TSlot& slot : slots) inputPlaces += slot.Input ? 1 : 0;
  if (input.size() > inputPlaces) input.resize(inputPlaces);
  // With "!" the value fills the last places, the missing ones lead.
  const size_t skip = leadingBlanks ? inputPlaces - input.size() : 0;

  UnicodeString out;
  size_t place = 0, next = 0;
  for (const TSlot& slot : slots) {
    if (!slot.Input) {
      out += slot.Literal;
      continue;
    }
    if (place++ < skip || next >= input.size()) {
      out += u' ';
      continue;
    }
    out += ApplyCase(input[next++], slot.Case);
  }
  return out;
}

}  // namespace tabrix

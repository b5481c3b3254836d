/*
 * Parses edit masks and lays out values by them. SplitFields cuts a mask into picture, save flag
 * and blank character, and ParsePicture turns the picture into one TMaskSlot per shown character,
 * consuming case switches, "!" and escapes. FormatMaskText gathers the value's input characters,
 * passing over literals when the value holds them, trims them to the number of input places, and
 * writes literals and inputs slot by slot. MaskSlots, MaskCharAllowed and MaskApplyCase give a
 * masked edit the same parse and checks.
 */
#include "platform/vcl/format/EditMask.h"

#include <vector>

#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CaseMap.h"

namespace tabrix {

namespace {

constexpr char16_t kDefaultBlank = u'_';

// The positions of the three fields: ";" outside "\" escapes.
std::vector<std::u16string_view> SplitFields(std::u16string_view mask) {
  // "!(999)000-00-00;0;_" splits into "!(999)000-00-00", "0" and "_".
  std::vector<std::u16string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == u'\\') {
      // Skips the escaped character, so "\;" stays inside the picture.
      ++i;
      continue;
    }
    // Only two separators split, so the blank field may itself contain ";".
    if (mask[i] == u';' && fields.size() < 2) {
      fields.push_back(mask.substr(start, i - start));
      start = i + 1;
    }
  }
  // The remainder always forms a field, so the result is never empty and field 0 always exists.
  fields.push_back(mask.substr(start));
  return fields;
}

std::vector<TMaskSlot> ParsePicture(std::u16string_view picture, const TFormatSettings& fs, bool& leadingBlanks) {
  std::vector<TMaskSlot> slots;
  TMaskCase current = TMaskCase::None;
  leadingBlanks = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char16_t c = picture[i];
    TMaskSlot slot;
    switch (c) {
      // "!", "<", ">" and "<>" only set state and add no slot.
      case u'!': leadingBlanks = true; continue;
      case u'<':
        if (i + 1 < picture.size() && picture[i + 1] == u'>') {
          current = TMaskCase::None;
          ++i;
        } else {
          current = TMaskCase::Lower;
        }
        continue;
      case u'>': current = TMaskCase::Upper; continue;
      case u'\\':
        // A trailing "\" adds nothing.
        if (i + 1 >= picture.size()) continue;
        slot.Literal = picture[++i];
        break;
      case u'L':
      case u'A':
      case u'C':
      case u'0':
        slot.Input = true;
        slot.Kind = c;
        break;
      case u'l':
      case u'a':
      case u'c':
      case u'9':
      case u'#':
        slot.Input = true;
        slot.Optional = true;
        slot.Kind = c;
        break;
      case u':': slot.Literal = fs.TimeSeparator; break;
      case u'/': slot.Literal = fs.DateSeparator; break;
      // A picture "_" shows a space.
      case u'_': slot.Literal = u' '; break;
      default: slot.Literal = c; break;
    }
    // Literal slots record the case too, but only input places apply it.
    slot.Case = current;
    slots.push_back(slot);
  }
  return slots;
}

}  // namespace

char16_t MaskApplyCase(char16_t c, TMaskCase mode) {
  if (mode == TMaskCase::None) return c;
  const UnicodeString one(1, c);
  const UnicodeString changed = mode == TMaskCase::Upper ? AnsiUpperCase(one) : AnsiLowerCase(one);
  // Keeps the original when the mapping would change the length.
  return changed.size() == 1 ? changed[0] : c;
}

std::vector<TMaskSlot> MaskSlots(std::u16string_view editMask, const TFormatSettings& settings, bool* leadingBlanks) {
  bool leading = false;
  std::vector<TMaskSlot> slots = ParsePicture(MaskPicture(editMask), settings, leading);
  if (leadingBlanks) *leadingBlanks = leading;
  return slots;
}

bool MaskCharAllowed(char16_t kind, char16_t c) {
  const bool digit = c >= u'0' && c <= u'9';
  const bool letter = IsCharAlphaW(c);
  switch (kind) {
    case u'0': return digit;
    case u'9': return digit || c == u' ';
    case u'#': return digit || c == u' ' || c == u'+' || c == u'-';
    case u'L': return letter;
    case u'l': return letter || c == u' ';
    case u'A': return letter || digit;
    case u'a': return letter || digit || c == u' ';
    case u'C':
    // Any character from space upward, control characters excluded.
    case u'c': return c >= u' ';
    default: return false;
  }
}

std::u16string_view MaskPicture(std::u16string_view editMask) { return SplitFields(editMask)[0]; }

bool MaskGetMaskSave(std::u16string_view editMask) {
  const auto fields = SplitFields(editMask);
  // False only when the second field starts with "0"; a mask without one keeps its literals.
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
  const std::vector<TMaskSlot> slots = ParsePicture(picture, settings, leadingBlanks);
  const bool save = MaskGetMaskSave(editMask);

  // The value characters meant for input places, in order.
  std::u16string input;
  if (save) {
    size_t v = 0;
    for (const TMaskSlot& slot : slots) {
      // Picture "(999)" with value "123": "1" does not match "(", so the literal consumes nothing
      // and inputs take 1, 2, 3.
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
  for (const TMaskSlot& slot : slots) inputPlaces += slot.Input ? 1 : 0;
  // Extra characters are dropped here, before the "!" shift is computed, so skip cannot go
  // negative.
  if (input.size() > inputPlaces) input.resize(inputPlaces);
  // With "!" the value fills the last places, the missing ones lead.
  const size_t skip = leadingBlanks ? inputPlaces - input.size() : 0;

  UnicodeString out;
  size_t place = 0, next = 0;
  for (const TMaskSlot& slot : slots) {
    if (!slot.Input) {
      out += slot.Literal;
      continue;
    }
    // With "!", picture "999" and input "7", skip is 2 and the result is "  7"; missing places are
    // spaces, not the mask's blank character.
    if (place++ < skip || next >= input.size()) {
      out += u' ';
      continue;
    }
    out += MaskApplyCase(input[next++], slot.Case);
  }
  return out;
}

}  // namespace tabrix

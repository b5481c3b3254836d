/*
 * Splits a UTF-16 text into items with FriBidi, orders them left to right, and shapes each item
 * with HarfBuzz over a face built on demand from the TPdfFontFace's own tables, giving glyphs with
 * their clusters and advances in font units. ShapeText runs Itemize, then VisualOrder, then
 * ShapeItem per item. ShapeItemWith reshapes a single item with a second face. The remaining
 * helpers give the characters and copy text of an item without touching any face. No state is kept
 * between calls; each call builds and destroys its own HarfBuzz face, font and buffer.
 */
#include "pdf/PdfShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace tabrix {
namespace {

// The face's tables for HarfBuzz, by its tag. Tables the source holds in
// memory are lent (the face outlives the HarfBuzz face made here); others
// are copied.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
  // userData is the TPdfFontFace handed to hb_face_create_for_tables; tag 0 is answered with an
  // empty blob rather than asked of the face.
  auto* face = static_cast<TPdfFontFace*>(userData);
  if (tag == 0) return hb_blob_get_empty();
  // HarfBuzz packs the first letter highest, GDI lowest.
  const DWORD gdiTag = ((tag >> 24) & 0xFF) | ((tag >> 8) & 0xFF00) | ((tag << 8) & 0xFF0000) | (tag << 24);
  // With the swap, 'GSUB' 0x47535542 becomes 0x42555347. A table the face already holds is wrapped
  // with no destroy callback, so its bytes must stay valid as long as the HarfBuzz face does.
  if (const std::string_view held = face->FontTableBytes(gdiTag); !held.empty())
    return hb_blob_create(held.data(), static_cast<unsigned>(held.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  // The first call, with no buffer, asks only for the size; an empty blob makes HarfBuzz treat the
  // table as absent.
  const DWORD size = face->GetFontData(gdiTag, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return hb_blob_get_empty();
  // The copy stays owned by the unique_ptr until the second read succeeds, then passes to the
  // blob, whose callback deletes it.
  auto copy = std::make_unique<std::string>(size, '\0');
  if (face->GetFontData(gdiTag, 0, copy->data(), size) == GDI_ERROR) return hb_blob_get_empty();
  std::string* bytes = copy.release();
  return hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                        [](void* p) { delete static_cast<std::string*>(p); });
}

// Deleters for unique_ptr, so every early return in the shaping functions still destroys the
// HarfBuzz objects.
struct HbFace {
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
};
struct HbFont {
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
};
struct HbBuffer {
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};

// Scripts whose letters are set one glyph per character, left to right,
// as the unshaped road writes them.
bool IsSimpleScript(hb_script_t s) {
  switch (s) {
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_UNKNOWN:
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO: return true;
    default: return false;
  }
}

// These three never decide an item's script: they inherit a neighbour's in Itemize and are skipped
// when ShapeItemWith picks a script.
bool HasOwnScript(hb_script_t s) { return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN; }

// Level is FriBidi's embedding level; an odd level is right-to-left.
struct Item {
  std::size_t Start, Length;  // UTF-16 units
  FriBidiLevel Level;
  hb_script_t Script;
};

// Runs of one script at one embedding level, in logical order.
std::vector<Item> Itemize(std::u16string_view text, bool rightToLeft) {
  // An unpaired surrogate stays a character of its own. `at` gets one extra entry, text.size(), so
  // at[j] also works for j at the end: for u"a😀b", chars has 3 entries and at is {0,1,3,4}.
  std::vector<FriBidiChar> chars;
  std::vector<std::size_t> at;  // UTF-16 position of each character
  chars.reserve(text.size());
  at.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    at.push_back(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    chars.push_back(c);
  }
  at.push_back(text.size());
  const auto n = static_cast<FriBidiStrIndex>(chars.size());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  // `base` is passed by pointer and may be changed by FriBidi; when the call fails, every
  // character takes the base level asked for.
  FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(rightToLeft ? 1 : 0));

  // Characters without a script of their own (blanks, digits, marks) take
  // the one of the character before them at the same level, else of the
  // one after them.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(chars.size());
  // Forward pass: a chain of blanks after a letter inherits its script one by one, but never
  // across a level change.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    scripts[i] = hb_unicode_script(unicode, chars[i]);
    if (!HasOwnScript(scripts[i]) && i > 0 && levels[i - 1] == levels[i]) scripts[i] = scripts[i - 1];
  }
  // Backward pass, k from size-2 down to 0: only characters still without a script, such as a
  // leading blank, take the one after them. An empty text skips both passes.
  for (std::size_t i = chars.size(); i >= 2; --i) {
    const std::size_t k = i - 2;
    if (!HasOwnScript(scripts[k]) && levels[k + 1] == levels[k]) scripts[k] = scripts[k + 1];
  }

  std::vector<Item> items;
  // Maximal runs of equal level and script, measured in UTF-16 units through `at`. In an LTR
  // paragraph "ab אב" gives {0,3,0,Latin} (the blank joined the Latin run) and {3,2,1,Hebrew}.
  for (std::size_t i = 0; i < chars.size();) {
    std::size_t j = i + 1;
    while (j < chars.size() && levels[j] == levels[i] && scripts[j] == scripts[i]) ++j;
    items.push_back({at[i], at[j] - at[i], levels[i], scripts[i]});
    i = j;
  }
  return items;
}

// The items' positions from left to right: from the highest level down to
// the lowest odd one, every sequence at that level or above is reversed.
std::vector<std::size_t> VisualOrder(const std::vector<Item>& items) {
  // Levels {0,1,2,1}: at level 2 only item 2 is reversed, at level 1 items 1..3 are, giving
  // {0,3,2,1}. With no odd level, lowestOdd stays 0xFF and nothing is reversed.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  FriBidiLevel highest = 0, lowestOdd = 0xFF;
  for (const Item& it : items) {
    highest = std::max(highest, it.Level);
    if (it.Level % 2) lowestOdd = std::min(lowestOdd, it.Level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (std::size_t i = 0; i < order.size();) {
      if (items[order[i]].Level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < order.size() && items[order[j]].Level >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

// The features that change letters or their advances, left out where only
// marks are placed.
constexpr hb_tag_t kLetterFeatures[] = {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('l', 'i', 'g', 'a'),
                                        HB_TAG('c', 'l', 'i', 'g'), HB_TAG('c', 'a', 'l', 't'),
                                        HB_TAG('r', 'l', 'i', 'g')};

// The character at UTF-16 position `at`, a surrogate pair joined.
char32_t CharAt(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char32_t c = text[at];
  if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
    return 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  return c;
}

bool IsComplex(const Item& it) { return it.Level % 2 || !IsSimpleScript(it.Script); }

// out.RightToLeft must be set by the caller before the call; on return, Shaped is false with
// Glyphs empty, or true with one entry per glyph.
void ShapeItem(hb_font_t* font, std::u16string_view text, const Item& item, bool marksOnly, TPdfShapedItem& out) {
  std::unique_ptr<hb_buffer_t, HbBuffer> buffer(hb_buffer_create());
  // The whole text is given as context, so that a letter joins across the
  // item's edge as it does in the text.
  hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(item.Start), static_cast<int>(item.Length));
  hb_buffer_set_direction(buffer.get(), out.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer.get(), item.Script);
  // Joiners and other invisible controls take no glyph.
  hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
  // A mark keeps a cluster of its own, so that its glyph copies out as it.
  hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  // Each listed feature is set to 0 over the whole buffer, but the array is passed to hb_shape
  // only for marksOnly.
  hb_feature_t off[std::size(kLetterFeatures)];
  for (std::size_t i = 0; i < std::size(kLetterFeatures); ++i)
    off[i] = hb_feature_t{kLetterFeatures[i], 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(font, buffer.get(), marksOnly ? off : nullptr, marksOnly ? static_cast<unsigned>(std::size(off)) : 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
  std::vector<std::uint32_t> starts;
  for (unsigned i = 0; i < count; ++i) {
    // Glyphs are only collected here, so an item that fails leaves out.Glyphs empty and records
    // the character of the failing cluster.
    if (info[i].codepoint == 0 || info[i].codepoint > 0xFFFF) {  // the face lacks a glyph: not shaped
      out.Lacking = CharAt(text, info[i].cluster);
      return;
    }
    starts.push_back(info[i].cluster);
  }
  // A cluster ends where the next greater cluster value starts, and the last one ends at the
  // item's end. Sorting makes this work for right-to-left glyph order, and upper_bound gives all
  // glyphs of a cluster one length: clusters {2,0,0} of an item at 0 of length 4 give lengths 2, 2
  // and 2.
  std::sort(starts.begin(), starts.end());
  const auto itemEnd = static_cast<std::uint32_t>(item.Start + item.Length);
  out.Glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    TPdfShapedGlyph g;
    g.Glyph = static_cast<std::uint16_t>(info[i].codepoint);
    g.Cluster = info[i].cluster;
    const auto next = std::upper_bound(starts.begin(), starts.end(), g.Cluster);
    g.ClusterLength = (next == starts.end() ? itemEnd : *next) - g.Cluster;
    g.Advance = pos[i].x_advance;
    g.OffsetX = pos[i].x_offset;
    g.OffsetY = pos[i].y_offset;
    // hb_font_create scales to the face's units per em, so this and the positions above are in
    // font units.
    g.NominalAdvance = hb_font_get_glyph_h_advance(font, info[i].codepoint);
    out.Glyphs.push_back(g);
  }
  out.Shaped = true;
}

}  // namespace

// Items not shaped have no glyphs and so add nothing.
std::int64_t TPdfShapedText::ShapedAdvance() const {
  std::int64_t sum = 0;
  for (const TPdfShapedItem& item : Items)
    for (const TPdfShapedGlyph& g : item.Glyphs) sum += g.Advance;
  return sum;
}

// `out` is reset first, so every false answer leaves it empty.
bool ShapeText(TPdfFontFace& face, std::u16string_view text, bool rightToLeft, TPdfShapedText& out, bool marksOnly) {
  out = {};
  if (text.empty()) return false;
  const std::vector<Item> items = Itemize(text, rightToLeft);
  const bool complex = std::any_of(items.begin(), items.end(), IsComplex);
  // With marksOnly, a text goes on only if every item is simple and it has a mark; otherwise it
  // goes on if it has a complex item or a mark.
  if (marksOnly ? complex || !HasCombiningMark(text) : !complex && !HasCombiningMark(text)) return false;
  const std::unique_ptr<hb_face_t, HbFace> hbFace(hb_face_create_for_tables(ReferenceTable, &face, nullptr));
  const unsigned upem = hb_face_get_upem(hbFace.get());
  // A face with no glyphs or no units per em is taken as having unreadable tables.
  if (hb_face_get_glyph_count(hbFace.get()) == 0 || upem == 0) return false;
  const std::unique_ptr<hb_font_t, HbFont> font(hb_font_create(hbFace.get()));
  out.UnitsPerEm = static_cast<int>(upem);
  // Items are stored in visual order; an item the face lacks a glyph for is kept with Shaped
  // false, and the answer is still true.
  for (const std::size_t i : VisualOrder(items)) {
    TPdfShapedItem shaped;
    shaped.Start = items[i].Start;
    shaped.Length = items[i].Length;
    shaped.RightToLeft = items[i].Level % 2;
    ShapeItem(font.get(), text, items[i], marksOnly, shaped);
    out.Items.push_back(std::move(shaped));
  }
  return true;
}

bool ShapeItemWith(TPdfFontFace& face, std::u16string_view text, TPdfShapedItem& item, int& unitsPerEm,
                   bool marksOnly) {
  // Checking Length against size - Start keeps Start + Length from overflowing before it is used.
  if (item.Start >= text.size() || item.Length == 0 || item.Length > text.size() - item.Start) return false;
  const std::unique_ptr<hb_face_t, HbFace> hbFace(hb_face_create_for_tables(ReferenceTable, &face, nullptr));
  const unsigned upem = hb_face_get_upem(hbFace.get());
  if (hb_face_get_glyph_count(hbFace.get()) == 0 || upem == 0) return false;
  const std::unique_ptr<hb_font_t, HbFont> font(hb_font_create(hbFace.get()));
  // The item's script: that of its first character that has one of its own.
  Item it{item.Start, item.Length, static_cast<FriBidiLevel>(item.RightToLeft ? 1 : 0), HB_SCRIPT_COMMON};
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  // When no character has a script of its own, the last one looked up is kept.
  for (std::size_t i = item.Start; i < item.Start + item.Length && !HasOwnScript(it.Script); ++i)
    it.Script = hb_unicode_script(unicode, CharAt(text, i));
  TPdfShapedItem shaped;
  shaped.Start = item.Start;
  shaped.Length = item.Length;
  shaped.RightToLeft = item.RightToLeft;
  ShapeItem(font.get(), text, it, marksOnly, shaped);
  // On failure neither `item` nor `unitsPerEm` is changed.
  if (!shaped.Shaped) return false;
  item = std::move(shaped);
  unitsPerEm = static_cast<int>(upem);
  return true;
}

// The same itemization ShapeText uses, with no face needed.
bool HasComplexItem(std::u16string_view text, bool rightToLeft) {
  if (text.empty()) return false;
  const std::vector<Item> items = Itemize(text, rightToLeft);
  return std::any_of(items.begin(), items.end(), IsComplex);
}

bool HasCombiningMark(std::u16string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  // Below U+0300 there are none: most texts are answered without a lookup.
  return std::any_of(text.begin(), text.end(), [unicode](char16_t c) {
    return c >= 0x300 && hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
  });
}

std::u16string VisualCharacters(std::u16string_view text, const TPdfShapedItem& item) {
  // substr clamps a Length that runs past the text.
  if (item.Start > text.size()) return {};
  const std::u16string_view chars = text.substr(item.Start, item.Length);
  if (!item.RightToLeft) return std::u16string(chars);
  std::u16string out;
  out.reserve(chars.size());
  // Walks the item from its end, keeping a surrogate pair whole and in order. A single unit is
  // mirrored; fribidi_get_mirror_char leaves `mirror` unchanged when there is none. For "(אב)"
  // this gives "(בא)".
  for (std::size_t end = chars.size(); end > 0;) {
    std::size_t start = end - 1;
    if (start > 0 && chars[start] >= 0xDC00 && chars[start] < 0xE000 && chars[start - 1] >= 0xD800 &&
        chars[start - 1] < 0xDC00)
      --start;
    if (end - start == 1) {
      FriBidiChar mirror = chars[start];
      fribidi_get_mirror_char(chars[start], &mirror);
      out += mirror <= 0xFFFF ? static_cast<char16_t>(mirror) : chars[start];
    } else {
      out.append(chars.substr(start, end - start));
    }
    end = start;
  }
  return out;
}

std::u16string ReplacementText(std::u16string_view text, const TPdfShapedItem& item, bool rightToLeftLine) {
  std::u16string chars = VisualCharacters(text, item);
  if (!item.RightToLeft) {
    if (rightToLeftLine) chars.insert(chars.begin(), u'\u200F');
    return chars;
  }
  // `first` is the item's leftmost character after reversal; an empty item counts as neutral and
  // so still gets U+200F, the right-to-left mark; U+200E is the left-to-right mark.
  const FriBidiCharType first = chars.empty() ? FRIBIDI_TYPE_ON : fribidi_get_bidi_type(CharAt(chars, 0));
  if (first != FRIBIDI_TYPE_RTL && first != FRIBIDI_TYPE_AL) chars.insert(chars.begin(), u'\u200F');
  if (!rightToLeftLine) chars += u'\u200E';
  return chars;
}

// Past the end, CharAt gives 0, so the answer is 1.
std::size_t CharUnits(std::u16string_view text, std::size_t i) { return CharAt(text, i) > 0xFFFF ? 2 : 1; }

}  // namespace tabrix

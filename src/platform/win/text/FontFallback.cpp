#include "platform/win/text/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win/strings/CodePages.h"
#include "platform/win/text/FontEngineInternal.h"

namespace tabrix {

namespace {

// The installed faces sorted by likeness to one requested face, and the
// answers given for it so far. Lives until the process ends, as the font
// engine's caches do.
struct TFallbackCache {
  std::mutex Lock;
  std::map<std::u16string, FcFontSet*> Sorted;
  std::map<std::pair<std::u16string, char32_t>, std::u16string> Found;
};

TFallbackCache& Cache() {
  static TFallbackCache* cache = new TFallbackCache;
  return *cache;
}

// Characters no other face stands in for: controls draw nothing, a lone
// surrogate is no character, and private-use codes mean what their own
// face makes them mean.
bool MayFallBack(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c >= 0xD800 && c < 0xE000) return false;
  if (c >= 0xE000 && c < 0xF900) return false;
  return c <= 0x10FFFF;
}

// Every installed face in fontconfig's order of likeness to `family` at
// `weight` and `italic`; null when fontconfig has none.
FcFontSet* SortFaces(const std::string& family, LONG weight, bool italic) {
  InitFontConfig();
  FcPattern* pat = FaceRequestPattern(family, weight, italic);
  if (!pat) return nullptr;
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
  FcPatternDestroy(pat);
  return set;
}

// The family of the first face of `set` that is TrueType (the PDF writer
// embeds glyph outlines of that kind only) and maps `c`, when the face the
// platform resolves that family to maps it too.
std::u16string FirstFaceWith(FcFontSet* set, LONG weight, bool italic, char32_t c) {
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* format = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format ||
        std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
      continue;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
        !FcCharSetHasChar(chars, static_cast<FcChar32>(c)))
      continue;
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    const std::u16string name = Utf8ToUtf16(reinterpret_cast<const char*>(family));
    const TFontMatch match = MatchFont(name, weight, italic);
    if (match.File && match.File->GlyphIndex(c) != 0) return name;
  }
  return {};
}

}  // namespace

std::u16string FallbackFaceName(const std::u16string& face, LONG weight, bool italic, char32_t c) {
  if (!MayFallBack(c)) return {};
  if (weight <= 0) weight = FW_NORMAL;
  const std::u16string requested = face.empty() ? std::u16string(u"Arial") : face;
  const TFontMatch own = MatchFont(requested, weight, italic);
  if (own.File && own.File->GlyphIndex(c) != 0) return {};

  const std::u16string key = FaceRequestKey(requested, weight, italic);
  TFallbackCache& cache = Cache();
  const std::lock_guard<std::mutex> guard(cache.Lock);
  auto found = cache.Found.find({key, c});
  if (found != cache.Found.end()) return found->second;
  auto sorted = cache.Sorted.find(key);
  if (sorted == cache.Sorted.end())
    sorted = cache.Sorted.emplace(key, SortFaces(Utf16ToUtf8(AliasedFaceName(requested)), weight, italic)).first;
  std::u16string name = FirstFaceWith(sorted->second, weight, italic, c);
  cache.Found.emplace(std::make_pair(key, c), name);
  return name;
}

}  // namespace tabrix

// EnumFontFamiliesExW over fontconfig's list of scalable faces.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/FontEngineInternal.h"

namespace tabrix {

namespace {

// One face as fontconfig lists it, with Weight and Slant still on fontconfig's scales; the
// defaults stand when the listing carries no value for them.
struct TFace {
  std::u16string Family;
  std::u16string Style;
  int Weight = FC_WEIGHT_REGULAR;
  int Slant = FC_SLANT_ROMAN;
  bool Mono = false;
};

// An empty pattern matches every installed face; only scalable faces with a family name are kept,
// each under its first family and style name. A family with several styles appears once per style,
// and the vector is empty when fontconfig cannot build the pattern, the object set or the list.
std::vector<TFace> InstalledFaces() {
  InitFontConfig();
  std::vector<TFace> faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_SCALABLE, nullptr);
  FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    TFace f;
    f.Family = Utf8ToUtf16(reinterpret_cast<const char*>(family));
    FcChar8* style = nullptr;
    if (FcPatternGetString(p, FC_STYLE, 0, &style) == FcResultMatch && style) {
      f.Style = Utf8ToUtf16(reinterpret_cast<const char*>(style));
    }
    // The results go unchecked: FcPatternGetInteger writes only on a match, so a face without a
    // weight or slant keeps the TFace default.
    FcPatternGetInteger(p, FC_WEIGHT, 0, &f.Weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &f.Slant);
    int spacing = FC_PROPORTIONAL;
    // Only FC_MONO counts as fixed pitch; dual-width and charcell spacing are reported as
    // proportional.
    if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch) f.Mono = spacing == FC_MONO;
    faces.push_back(f);
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return faces;
}

// ASCII letters only; every other character is compared as it stands, so family names match
// case-insensitively in ASCII alone.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return s;
}

// Fills the records for one face reported under `name`, which for an alias is the Windows name
// rather than the face's own family. The metrics are nominal (height 16), not measured, and both
// records are locals, so the callback's pointers hold only during the call.
int Call(FONTENUMPROCW proc, LPARAM param, const std::u16string& name, const TFace& face, BYTE charset) {
  ENUMLOGFONTEXW elf;
  LOGFONTW& lf = elf.elfLogFont;
  lf.lfHeight = 16;
  // From fontconfig's weight scale to OpenType's: FC_WEIGHT_REGULAR (80) gives 400, FC_WEIGHT_BOLD
  // (200) gives 700.
  lf.lfWeight = static_cast<LONG>(FcWeightToOpenTypeDouble(face.Weight));
  // Any slant other than roman, italic or oblique alike, is reported as italic.
  lf.lfItalic = face.Slant != FC_SLANT_ROMAN ? 1 : 0;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = face.Mono ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
  for (std::size_t i = 0; i < name.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = name[i];
  const std::u16string full = face.Style.empty() ? name : name + u" " + face.Style;
  for (std::size_t i = 0; i < full.size() && i < LF_FULLFACESIZE - 1; ++i) elf.elfFullName[i] = full[i];
  for (std::size_t i = 0; i < face.Style.size() && i < LF_FACESIZE - 1; ++i) elf.elfStyle[i] = face.Style[i];
  // Only RUSSIAN_CHARSET is named Cyrillic; every other set is reported as Western.
  const std::u16string script = charset == RUSSIAN_CHARSET ? u"Cyrillic" : u"Western";
  for (std::size_t i = 0; i < script.size(); ++i) elf.elfScript[i] = script[i];
  NEWTEXTMETRICEXW tm;
  tm.ntmTm.tm.tmHeight = 16;
  tm.ntmTm.tm.tmWeight = lf.lfWeight;
  tm.ntmTm.tm.tmItalic = lf.lfItalic ? 255 : 0;
  tm.ntmTm.tm.tmCharSet = charset;
  // GDI's TMPF_FIXED_PITCH bit, when set, means variable pitch, so only the proportional faces
  // carry it.
  tm.ntmTm.tm.tmPitchAndFamily = static_cast<BYTE>((face.Mono ? FF_MODERN : FF_SWISS) | TMPF_TRUETYPE | TMPF_VECTOR |
                                                   (face.Mono ? 0 : TMPF_FIXED_PITCH));
  return proc(&elf.elfLogFont, &tm.ntmTm.tm, TRUETYPE_FONTTYPE, param);
}

}  // namespace

int EnumFontFamiliesExW(HDC dc, const LOGFONTW* logFont, FONTENUMPROCW proc, LPARAM param, DWORD) {
  if (!DeviceContextFromHandle(dc) || !logFont || !proc) return 0;
  const std::vector<TFace> faces = InstalledFaces();
  // DEFAULT_CHARSET is reported as ANSI_CHARSET; any other set is passed on without checking that
  // the face covers it.
  const BYTE charset = logFont->lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : logFont->lfCharSet;
  std::u16string wanted;
  for (int i = 0; i < LF_FACESIZE && logFont->lfFaceName[i]; ++i) wanted.push_back(logFont->lfFaceName[i]);

  int result = 0;
  if (wanted.empty()) {
    // One call per family, in name order; installed families first, then the
    // Windows names whose metric twin is installed.
    std::map<std::u16string, TFace> families;
    // A family is represented by its first listed face until a regular upright one replaces it; a
    // family without one keeps whichever style fontconfig listed first.
    for (const TFace& f : faces) {
      auto it = families.find(f.Family);
      if (it == families.end() || (f.Weight == FC_WEIGHT_REGULAR && f.Slant == FC_SLANT_ROMAN)) families[f.Family] = f;
    }
    std::map<std::u16string, TFace> all = families;
    // A Windows name is added only when its target is installed under that exact, case-sensitive
    // family name, and it takes the target's representative face; an installed family of the same
    // name keeps its own entry.
    for (const auto& [windows, target] : WindowsFaceAliases()) {
      auto it = families.find(target);
      if (it != families.end() && !all.count(windows)) all[windows] = it->second;
    }
    // Both kinds sit in one map, so the calls come in UTF-16 code-unit order of the names, upper
    // case before lower.
    for (const auto& [name, face] : all) {
      result = Call(proc, param, name, face, charset);
      // A callback answering 0 ends the enumeration with 0; otherwise the last answer is returned,
      // and 0 when there was no family at all.
      if (!result) return 0;
    }
    return result;
  }
  // The requested name goes through the alias table (a Windows name to its installed twin) and is
  // matched case-insensitively; each style of the family gets its own call, still reported under
  // the name asked for. No matching family answers 0.
  const std::u16string target = Lower(AliasedFaceName(wanted));
  for (const TFace& f : faces) {
    if (Lower(f.Family) != target) continue;
    result = Call(proc, param, wanted, f, charset);
    if (!result) return 0;
  }
  return result;
}

}  // namespace tabrix

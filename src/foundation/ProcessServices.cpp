#include "foundation/ProcessServices.h"

#include <array>

#include "foundation/AnsiStrings.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

constexpr int kCounterKinds = 5;
constexpr const char* kCounterLabels[kCounterKinds] = {"TItems", "TAnsiStrings", "TProjectObject",
                                                       "TProjectComponent", "TProjectStream"};

// Constant-initialised, so every list may count itself at any time, even
// while the registry is being made or freed.
std::array<std::atomic<std::int32_t>, kCounterKinds> gCounters{};

struct ModuleNames {
  UnicodeString FileName;
  UnicodeString Path;
  ModuleNames() : FileName(GetModuleFileName()), Path(ExtractFilePath(FileName)) {}
};

const ModuleNames& Names() {
  static const ModuleNames names;
  return names;
}

}  // namespace

const UnicodeString& ModuleFileName() { return Names().FileName; }
const UnicodeString& ModulePath() { return Names().Path; }

std::atomic<std::int32_t>& InstanceCount(TInstanceCounterKind kind) {
  return gCounters[static_cast<std::size_t>(kind)];
}

TBlockStrings& InstanceCounters() {
  static const std::unique_ptr<TBlockStrings> registry = [] {
    auto list = std::make_unique<TBlockStrings>(false, false);
    for (int i = 0; i < kCounterKinds; ++i)
      list->AddObject(kCounterLabels[i], reinterpret_cast<TObject*>(&gCounters[static_cast<std::size_t>(i)]));
    return list;
  }();
  return *registry;
}

int RegisterInstanceCounter(const AnsiString& name, std::atomic<std::int32_t>* counter) {
  TBlockStrings& registry = InstanceCounters();
  registry.BeginWrite();
  int index;
  try {
    index = registry.AddObject(name, reinterpret_cast<TObject*>(counter));
  } catch (...) {
    registry.EndWrite();
    throw;
  }
  registry.EndWrite();
  return index;
}

std::atomic<std::int32_t>* FindInstanceCounter(const AnsiString& name) {
  TBlockStrings& registry = InstanceCounters();
  registry.BeginRead();
  int index = registry.IndexOf(name);
  TObject* slot = registry.GetObject(index);
  registry.EndRead();
  return reinterpret_cast<std::atomic<std::int32_t>*>(slot);
}

std::unique_ptr<TStringList> CreateSortedList() {
  auto list = std::make_unique<TStringList>();
  list->SetDuplicates(dupIgnore);
  list->SetSorted(true);
  return list;
}

char WideCharToAnsiChar(WideChar ch) {
  AnsiString s = UnicodeToAnsi(std::u16string_view(&ch, 1));
  return s.empty() ? '\0' : s[0];
}

bool EqualTextA(const AnsiString& s1, const AnsiString& s2) {
  return CompareStringA(NORM_IGNORECASE, s1, s2) == CSTR_EQUAL;
}

bool EqualText(const UnicodeString& s1, const UnicodeString& s2) { return AnsiCompareText(s1, s2) == 0; }

std::int32_t ScaleByFontRatio(std::int32_t v) {
  if (FontRatioNumerator == FontRatioDenominator) return v;
  return MulDiv(v, FontRatioNumerator, FontRatioDenominator);
}

const UnicodeString& MsgDlgCaption(TMsgDlgType type) {
  static const UnicodeString captions[] = {U("Предупреждение"), U("Ошибка"), U("Информация"),
                                           U("Подтверждение"), UnicodeString()};
  return captions[static_cast<int>(type) >= 0 && type <= mtCustom ? type : mtCustom];
}

const UnicodeString& MsgDlgButtonCaption(TMsgDlgBtn button) {
  static const UnicodeString captions[] = {
      U("&Да"),        U("&Нет"),          U("&ОК"),         U("О&тмена"),
      U("&Прервать"),  U("Повто&рить"),    U("Пропу&стить"), U("Для &всех"),
      U("Нет для всех"), U("Да для всех"), U("Справ&ка"),    U("&Закрыть")};
  static const UnicodeString none;
  return static_cast<int>(button) >= 0 && button <= mbClose ? captions[button] : none;
}

}  // namespace tabrix

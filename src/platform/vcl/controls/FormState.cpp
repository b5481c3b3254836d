// The per-user form-state file.

#include "platform/vcl/controls/FormState.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

// The first line of the file must equal this exactly; otherwise ReadAll ignores the whole file.
constexpr const char* kHeader = "TabrixFormState 1";
constexpr const char* kFileName = "forms.state";
// This limit is 1 MiB.
constexpr std::size_t kMaxFileSize = 1 << 20;  // larger is no file of ours
// The placement is eleven 4-byte integers: length, flags, showCmd, two points and a rectangle.
constexpr std::size_t kPlacementSize = 44;

using TStateMap = std::map<std::pair<std::string, std::string>, std::string>;

// Two digits make one byte, in either case; an odd length or any other character fails. For
// example, "4A0f" gives bytes 0x4A and 0x0F.
bool FromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (std::size_t j = i; j < i + 2; ++j) {
      const char c = hex[j];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= c - '0';
      else if (c >= 'A' && c <= 'F')
        value |= c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        value |= c - 'a' + 10;
      else
        return false;
    }
    bytes += static_cast<char>(value);
  }
  return true;
}

std::string ToHex(const std::string& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    // The high nibble is written first, in upper case, so FromHex always reads ToHex's output
    // back.
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

std::filesystem::path StatePath() {
  const std::string folder = UserConfigFolder();
  // An empty folder gives an empty path, which ReadAll and WriteAll both treat as no file.
  return folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / kFileName;
}

// The whole file, or an empty map when it is missing or damaged.
TStateMap ReadAll() {
  TStateMap map;
  const std::filesystem::path path = StatePath();
  std::error_code error;
  // A missing file, a non-regular file, a size above the limit or any filesystem error yields an
  // empty map.
  if (path.empty() || !std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) > kMaxFileSize || error)
    return map;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // The header must match byte for byte; a header line ending in a carriage return does not match.
  if (!std::getline(in, line) || line != kHeader) return map;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::size_t tab1 = line.find('\t');
    // The second tab is searched for only after the first, so a line with a single tab is
    // rejected.
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    std::string bytes;
    // One bad line discards the whole map, not just that line. An empty form name (a tab at the
    // start) is rejected, but an empty value name is accepted.
    if (tab2 == std::string::npos || tab1 == 0 || !FromHex(line.substr(tab2 + 1), bytes)) return TStateMap();
    // For example, "Main\tLocation\t2C00..." is stored under the key (Main, Location); a later
    // line with the same key overwrites an earlier one.
    map[{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)}] = bytes;
  }
  return map;
}

bool WriteAll(const TStateMap& map) {
  const std::filesystem::path path = StatePath();
  if (path.empty()) return false;
  std::error_code error;
  // Any error is ignored here; a folder that could not be made shows up as the stream failing
  // below.
  std::filesystem::create_directories(path.parent_path(), error);
  std::string text = kHeader;
  text += '\n';
  // std::map keeps its keys sorted, so the file's lines come out ordered by form name and then
  // value name.
  for (const auto& [key, bytes] : map) text += key.first + '\t' + key.second + '\t' + ToHex(bytes) + '\n';
  try {
    TReplacingFileStream out(NativeToFileName(path.string()));
    out.WriteBuffer(text.data(), static_cast<Longint>(text.size()));
    // Commit puts the finished text in place; an exception before it returns false.
    out.Commit();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Names go into the file without the characters that separate its fields.
std::string KeyText(const UnicodeString& name) {
  std::string text = Utf16ToUtf8(name);
  // Tabs and line breaks become spaces so a name cannot split a line. As a result, "a\tb" and "a
  // b" share one key.
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

void PutInt(std::string& out, std::int32_t v) {
  // The bytes are written least significant first, so 44 becomes 2C 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

std::int32_t GetInt(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  // The caller must ensure at + 4 <= in.size(); LoadFormPlacement checks the 44-byte size first.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::string UserConfigFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/tabrix";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/tabrix";
  return std::string();
}

bool ReadFormState(const UnicodeString& form, const UnicodeString& value, std::string& bytes) {
  // Every lookup reads and parses the whole file again.
  const TStateMap map = ReadAll();
  const auto it = map.find({KeyText(form), KeyText(value)});
  if (it == map.end()) return false;
  bytes = it->second;
  return true;
}

bool WriteFormState(const UnicodeString& form, const UnicodeString& value, const std::string& bytes) {
  // This read-modify-write keeps every other stored value; a damaged file reads as empty, so only
  // this value survives.
  TStateMap map = ReadAll();
  map[{KeyText(form), KeyText(value)}] = bytes;
  return WriteAll(map);
}

bool LoadFormPlacement(TCustomForm* form) {
  std::string bytes;
  if (!form || !ReadFormState(form->Name(), u"Location", bytes)) return false;
  // Both the total size and the stored length field must be 44.
  if (bytes.size() != kPlacementSize || GetInt(bytes, 0) != static_cast<std::int32_t>(kPlacementSize)) return false;
  WINDOWPLACEMENT wp;
  wp.length = kPlacementSize;
  wp.flags = static_cast<UINT>(GetInt(bytes, 4));
  wp.showCmd = static_cast<UINT>(GetInt(bytes, 8));
  wp.ptMinPosition = POINT{GetInt(bytes, 12), GetInt(bytes, 16)};
  wp.ptMaxPosition = POINT{GetInt(bytes, 20), GetInt(bytes, 24)};
  // The file is anybody's to edit: a rectangle without area is no
  // placement; a size is brought between the smallest usable window and
  // the screen, and the window is moved wholly onto the screen.
  const std::int64_t left = GetInt(bytes, 28), top = GetInt(bytes, 32);
  // The width and height are computed in 64 bits so extreme stored values cannot overflow; for
  // example, left 100 and right 900 give a width of 800.
  std::int64_t width = static_cast<std::int64_t>(GetInt(bytes, 36)) - left;
  std::int64_t height = static_cast<std::int64_t>(GetInt(bytes, 40)) - top;
  if (width <= 0 || height <= 0) return false;
  const std::int64_t screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  width = std::clamp<std::int64_t>(width, GetSystemMetrics(SM_CXMINTRACK), screenWidth);
  height = std::clamp<std::int64_t>(height, GetSystemMetrics(SM_CYMINTRACK), screenHeight);
  // Example: on a 1920-wide screen, left 1800 with width 800 moves to x 1120, so the right edge is
  // at 1920.
  const std::int64_t x = std::clamp<std::int64_t>(left, 0, screenWidth - width);
  const std::int64_t y = std::clamp<std::int64_t>(top, 0, screenHeight - height);
  wp.rcNormalPosition =
      RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
  return SetWindowPlacement(form->Handle(), &wp) != FALSE;
}

bool SaveFormPlacement(TCustomForm* form) {
  WINDOWPLACEMENT wp;
  if (!form || !GetWindowPlacement(form->Handle(), &wp)) return false;
  std::string bytes;
  // The constant size is stored as the length field, which is exactly what Load checks.
  PutInt(bytes, static_cast<std::int32_t>(kPlacementSize));
  PutInt(bytes, static_cast<std::int32_t>(wp.flags));
  PutInt(bytes, static_cast<std::int32_t>(wp.showCmd));
  // This order matches the offsets that Load reads: 12 and 16 for the minimum position, 20 and 24
  // for the maximum, and 28 to 40 for the normal rectangle.
  for (const LONG v :
       {wp.ptMinPosition.x, wp.ptMinPosition.y, wp.ptMaxPosition.x, wp.ptMaxPosition.y, wp.rcNormalPosition.left,
        wp.rcNormalPosition.top, wp.rcNormalPosition.right, wp.rcNormalPosition.bottom})
    PutInt(bytes, static_cast<std::int32_t>(v));
  return WriteFormState(form->Name(), u"Location", bytes);
}

}  // namespace tabrix

/*
 * Splits and tests UTF-16 file names around the last path delimiter: the name part starts after
 * it, and the extension starts at the last dot inside that part. The existence checks convert to a
 * native name and answer false, not an error, on empty input or any file-system failure.
 */
#include "platform/vcl/system/FileNames.h"

#include <filesystem>

#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

std::size_t NameStart(const UnicodeString& fileName) {
  auto at = fileName.rfind(PathDelim);
  return at == UnicodeString::npos ? 0 : at + 1;
}

// Position of the extension's dot inside the name part, or npos.
std::size_t ExtensionDot(const UnicodeString& fileName) {
  auto dot = fileName.rfind(u'.');
  // A dot in the folder part is no extension: in "a.b/c" the dot at 1 lies before the name start
  // 4, so "c" has none.
  if (dot == UnicodeString::npos || dot < NameStart(fileName)) return UnicodeString::npos;
  return dot;
}

}  // namespace

UnicodeString ExtractFilePath(const UnicodeString& fileName) { return fileName.substr(0, NameStart(fileName)); }

UnicodeString ExtractFileName(const UnicodeString& fileName) { return fileName.substr(NameStart(fileName)); }

UnicodeString ExtractFileExt(const UnicodeString& fileName) {
  auto dot = ExtensionDot(fileName);
  return dot == UnicodeString::npos ? UnicodeString() : fileName.substr(dot);
}

UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension) {
  auto dot = ExtensionDot(fileName);
  return (dot == UnicodeString::npos ? fileName : fileName.substr(0, dot)) + extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path) {
  // An empty path gains a delimiter too: "" becomes "/".
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

bool FileExists(const UnicodeString& fileName) {
  std::error_code ec;
  return !fileName.empty() && std::filesystem::is_regular_file(FileNameToNative(fileName), ec);
}

bool DirectoryExists(const UnicodeString& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(FileNameToNative(path), ec);
}

}  // namespace tabrix

/*
 * Answers the program's path, arguments and settings folder from /proc and the environment. The
 * argument list is filled once under a mutex, by SetCommandLine or lazily from /proc/self/cmdline.
 */
#include "platform/vcl/system/Process.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/base/Limits.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

std::mutex gCommandLineLock;
bool gCommandLineSet = false;
std::vector<UnicodeString> gArguments;  // without the program's name

// The words are NUL-terminated and reading stops at kMaxCommandLineBytes. For "prog\0a\0" the loop
// yields prog and a, with no empty trailing word, and then drops prog.
std::vector<UnicodeString> ArgumentsFromProc() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string bytes;
  char c;
  while (bytes.size() < kMaxCommandLineBytes && in.get(c)) bytes += c;
  std::vector<UnicodeString> words;
  std::size_t start = 0;
  while (start < bytes.size()) {
    auto end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    words.push_back(NativeToFileName(std::string_view(bytes).substr(start, end - start)));
    start = end + 1;
  }
  if (!words.empty()) words.erase(words.begin());
  return words;
}

const std::vector<UnicodeString>& Arguments() {
  std::lock_guard<std::mutex> lock(gCommandLineLock);
  if (!gCommandLineSet) {
    gArguments = ArgumentsFromProc();
    gCommandLineSet = true;
  }
  return gArguments;
}

}  // namespace

// readlink adds no terminator, and a result filling all 4096 bytes may be cut short, so that case
// answers empty.
UnicodeString GetModuleFileName() {
  std::string buffer(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return UnicodeString();
  buffer.resize(static_cast<std::size_t>(n));
  return NativeToFileName(buffer);
}

void SetCommandLine(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> lock(gCommandLineLock);
  gArguments.clear();
  for (int i = 1; i < argc && argv; ++i) gArguments.push_back(NativeToFileName(argv[i] ? argv[i] : ""));
  gCommandLineSet = true;
}

int ParamCount() { return static_cast<int>(Arguments().size()); }

// Arguments are stored at index-1: with arguments a and b, ParamStr(2) is b and ParamStr(3) is
// empty.
UnicodeString ParamStr(int index) {
  if (index == 0) return GetModuleFileName();
  const auto& args = Arguments();
  if (index < 0 || index > static_cast<int>(args.size())) return UnicodeString();
  return args[static_cast<std::size_t>(index - 1)];
}

// An empty $TABRIX_WINDIR counts as unset, so /etc/tabrix is used.
UnicodeString WindowsFolder() {
  const char* dir = std::getenv("TABRIX_WINDIR");
  return IncludeTrailingPathDelimiter(NativeToFileName(dir && *dir ? dir : "/etc/tabrix"));
}

}  // namespace tabrix

#pragma once
// The built converter run as a server runs it: a copy in a fresh folder of
// its own, so that its log lands there and nothing else does.

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix::testing {

// A copy of the built converter in a fresh folder, so that its log lands
// there and nothing else does.
class Converter {
 public:
  Converter() { std::filesystem::copy_file(std::filesystem::path(TABRIX_BINARY_DIR) / "zvk2pdf", Exe()); }
  std::filesystem::path Exe() const { return FDir / "zvk2pdf"; }
  std::filesystem::path Log() const { return FDir / "zvk2pdf.log"; }
  std::filesystem::path Folder() const { return FDir.Path(); }
  std::filesystem::path operator/(const std::string& name) const { return FDir / name; }

  // The environment every run gets.
  static std::vector<std::string> Environment(const std::string& lang = "C") {
    return {"PATH=/usr/bin:/bin", "LANG=" + lang};
  }
  ProcessOutcome Run(const std::vector<std::string>& args, const std::string& lang = "C") const {
    return RunWith({}, args, Environment(lang));
  }
  // `wrapper` comes before the program on its command line; `env` is the
  // whole environment.
  ProcessOutcome RunWith(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = Environment()) const {
    std::vector<std::string> argv = wrapper;
    argv.push_back(Exe().string());
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, FDir.Path(), env);
  }
  // Starts a run without waiting (WaitProcess).
  pid_t Start(std::vector<std::string> args) const {
    args.insert(args.begin(), Exe().string());
    return StartProcess(args, FDir.Path(), Environment());
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FDir.Path())) names.insert(e.path().filename().string());
    return names;
  }

  // Entries of the log: each ends with two CR LF pairs in a row.
  int LogEntries() const {
    const std::string log = ReadFileBytes(Log());
    int count = 0;
    for (std::size_t at = log.find("\r\n\r\n"); at != std::string::npos; at = log.find("\r\n\r\n", at + 4)) ++count;
    return count;
  }

 private:
  TempFolder FDir;
};

}  // namespace tabrix::testing

#pragma once
// TPdfSaveFile: the file a document is saved into, written beside its final
// name and put in place only when complete, so that a failed or interrupted
// save neither destroys an earlier file of that name nor leaves anything
// behind.
//
// Where the file system allows it the file has no name while it is written
// (O_TMPFILE): whatever ends the process, SIGKILL included, the system frees
// it. Elsewhere it is named "<name>.~<pid>-<n>.tmp" and removed when the
// object is destroyed, and also by SIGTERM, SIGINT and SIGHUP before the
// process dies of them (unless the program handles or ignores that signal
// itself: its own disposition is kept).
//
// Call order: construct, write through Handle(), close whatever writes to it,
// then Commit once. Destroying an object that was not committed discards the
// file. One object per thread; objects in different threads are independent.

#include <string>

namespace tabrix {

class TPdfSaveFile {
 public:
  // Opens the file for `fileName` for reading and writing. `unnamed` False
  // forces the named form (tests). Raises EFCreateError when no file can be
  // created there.
  explicit TPdfSaveFile(const std::string& fileName, bool unnamed = true);
  ~TPdfSaveFile();
  TPdfSaveFile(const TPdfSaveFile&) = delete;
  TPdfSaveFile& operator=(const TPdfSaveFile&) = delete;

  // The open descriptor; owned by this object (write through a duplicate).
  int Handle() const { return FHandle; }
  // True when the file has no name while it is written.
  bool Unnamed() const { return FTempName.empty(); }
  // The temporary name, empty for an unnamed file.
  const std::string& TempName() const { return FTempName; }
  // Puts the complete file under its final name, replacing a file there.
  // Raises EWriteError when that fails; the file is then discarded.
  void Commit();

 private:
  void LinkUnnamed();
  void Discard();

  std::string FFileName;
  std::string FTempName;
  int FHandle = -1;
  int FSlot = -1;  // the signal cleanup's entry for FTempName, or -1
  bool FCommitted = false;
};

}  // namespace tabrix

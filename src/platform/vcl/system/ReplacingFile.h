#pragma once
// TReplacingFile: the one way the product writes a file that may replace
// another (a saved document, a package, a PDF, the form state, the user's
// word list). The new bytes go into a temporary file in the target's own
// folder and are put in place only when complete, so that a failed or
// interrupted save neither destroys the earlier file of that name nor leaves
// anything behind.
//
// Where the file system allows it the temporary file has no name while it is
// written (O_TMPFILE): whatever ends the process, SIGKILL included, the system
// frees it. Elsewhere it gets a random name "<name>.~<random>.tmp", created
// with O_EXCL and O_NOFOLLOW (a name taken by anything, a planted symlink
// included, is never opened: another random name is tried), removed when the
// object is destroyed uncommitted, and also by SIGTERM, SIGINT and SIGHUP
// before the process dies of them (unless the program handles or ignores that
// signal itself: its own disposition is kept).
//
// Permissions: a file that replaces another gets the old one's permission
// bits and, where the system allows it, its group; the temporary file is
// never readable by more people than the old file while it is written. A new
// file gets 0666 under the umask, as any created file.
//
// Call order: construct, write through Handle() (or the stream below), close
// whatever writes to it, then Commit once. Commit flushes the bytes to the
// disk before the rename. One object per thread; objects in different threads
// are independent.

#include <string>

#include "platform/vcl/system/Streams.h"

namespace tabrix {

class TReplacingFile {
 public:
  // Opens the temporary file for `fileName` (UTF-8) for reading and writing.
  // `unnamed` False forces the named form (tests). Raises EFCreateError
  // ("Cannot create file \"<name>\". <reason>") when no file can be made in
  // that folder.
  explicit TReplacingFile(const std::string& fileName, bool unnamed = true);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // The open descriptor; owned by this object.
  int Handle() const { return FHandle; }
  const std::string& FileName() const { return FFileName; }
  // True when the file has no name while it is written.
  bool Unnamed() const { return FTempName.empty(); }
  // The temporary name, empty for an unnamed file.
  const std::string& TempName() const { return FTempName; }
  // Flushes the file and puts it under its final name, replacing a file
  // there. Raises EWriteError (flush) or EFCreateError (rename) with the
  // system's reason; the file is then discarded and the earlier one stays.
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

// A stream that writes a file through TReplacingFile: nothing of the file
// named changes until Commit. Destroyed without Commit, it leaves the earlier
// file as it was. A write the system refuses raises EWriteError with the
// file's name and the system's reason ("Cannot write file \"<name>\".
// <reason>").
class TReplacingFileStream : public THandleStream {
 public:
  explicit TReplacingFileStream(const UnicodeString& fileName);
  ~TReplacingFileStream() override;

  Longint Write(const void* buffer, Longint count) override;
  void Commit();

 private:
  UnicodeString FName;
  TReplacingFile FFile;
};

}  // namespace tabrix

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
// Whose name it is decides what happens to links and to the file itself:
// - a file the program names itself (TNamedBy::Program: the form state, the
//   word list, the converter's PDF) replaces whatever has its name; a
//   symbolic link planted there is replaced, never followed;
// - a document the person named (TNamedBy::Person) stays the file it is: a
//   symbolic link at its name is followed and its target replaced (the link
//   stays a link); a document that a new file cannot stand for (it has other
//   hard links, or an owner or group the user cannot give to a new file),
//   or whose folder takes no new file, is rewritten in place once its new
//   bytes are complete, after a backup copy of the old ones (FileRewrite.h)
//   that goes once the new bytes are on the disk. The new bytes then wait in
//   the user's cache folder when the document's own takes no file. Such a
//   document that the user may not write (read-only, another user's) is not
//   saved at all: the constructor raises EFCreateError ("Access is denied")
//   and the document, its links, owner and mode stay as they were.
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

enum class TNamedBy { Program, Person };

class TReplacingFile {
 public:
  // Opens the temporary file for `fileName` (UTF-8) for reading and writing.
  // `unnamed` False forces the named form (tests). Raises EFCreateError
  // ("Cannot create file \"<name>\". <reason>") when no file can be made in
  // that folder (nor, for a document that can be written, in the cache
  // folder), or when a document to be rewritten in place cannot be written.
  explicit TReplacingFile(const std::string& fileName, bool unnamed = true, TNamedBy namedBy = TNamedBy::Program);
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
  // The name the bytes go to: FileName() with its links followed (a
  // document), or FileName() itself.
  const std::string& Target() const { return FTarget; }
  // True when the commit rewrites the document in place.
  bool InPlace() const { return FTargetHandle >= 0; }
  // Flushes the file and puts it under its final name, replacing a file
  // there (or rewrites the document in place). Raises EWriteError (flush,
  // rewrite) or EFCreateError (rename, backup) with the system's reason; the
  // file is then discarded and the earlier one stays.
  void Commit();

 private:
  // The temporary file in `folder`; 0, or the system's reason.
  int OpenTemporary(const std::string& folder, bool unnamed);
  // Opens the document for the rewrite in place (it is read for the backup
  // first); 0, or why it cannot be.
  int OpenTargetForRewrite();
  void LinkUnnamed();
  void RewriteTarget();
  void Discard();

  std::string FFileName;
  std::string FTarget;
  std::string FTempName;
  int FHandle = -1;
  int FTargetHandle = -1;  // the document, open for the rewrite in place
  int FSlot = -1;          // the signal cleanup's entry for FTempName, or -1
  bool FCommitted = false;
};

// A stream that writes a file through TReplacingFile: nothing of the file
// named changes until Commit. Destroyed without Commit, it leaves the earlier
// file as it was. A write the system refuses raises EWriteError with the
// file's name and the system's reason ("Cannot write file \"<name>\".
// <reason>").
class TReplacingFileStream : public THandleStream {
 public:
  explicit TReplacingFileStream(const UnicodeString& fileName, TNamedBy namedBy = TNamedBy::Program);
  ~TReplacingFileStream() override;

  Longint Write(const void* buffer, Longint count) override;
  void Commit();

 private:
  UnicodeString FName;
  TReplacingFile FFile;
};

}  // namespace tabrix

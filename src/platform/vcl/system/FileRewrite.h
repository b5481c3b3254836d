#pragma once
// Rewriting a file in place, for a save that must keep the file itself (its
// other hard links, an owner the saving user cannot give to a new file, a
// folder that takes no new file): the old bytes first go to a backup copy,
// then the new bytes over the old ones, and the backup goes once the new
// bytes are on the disk. A failure on the way writes the old bytes back.
//
// The rewrite runs in a short-lived child process of its own (its own
// process group, deaf to the signals a terminal or a session sends), so that
// the saving program ending at any moment, SIGKILL included, leaves the file
// old or new, whole: the child finishes either way. Where no child can be
// made, the same steps run in the caller.
//
// Used by TReplacingFile (ReplacingFile.h); not a general-purpose API.

#include <string>

namespace tabrix {

struct TRewriteOutcome {
  int Error = 0;          // errno of the step that failed; 0: done
  bool Restored = true;   // false: the old bytes are only in BackupName
  bool AtBackup = false;  // the backup could not be made; the file is untouched
  std::string BackupName;
};

// Writes the whole content of `source` (an open descriptor, read with
// pread) over the file open for reading and writing as `target`. The backup copy goes
// into `folder` (the file's own), else into the user's cache folder, as
// "<baseName>.~<random>.bak".
TRewriteOutcome RewriteInPlace(int target, int source, const std::string& folder, const std::string& baseName);

// `fileName` + ".~<12 random letters and digits>" + `suffix`: a name a
// process planting links at the names this program will use cannot foresee.
std::string UnforeseeableName(const std::string& fileName, const char* suffix);

// "/proc/self/fd/<fd>": the name through which an open file, an unnamed one
// too, is linked into a folder.
std::string ProcLink(int fd);

// The user's cache folder for this program ($XDG_CACHE_HOME/tabrix, else
// ~/.cache/tabrix), made (0700) when missing; empty when it cannot be.
std::string UserCacheFolder();

}  // namespace tabrix

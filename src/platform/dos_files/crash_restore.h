// What a fault signal's handler can still do for a file being rewritten:
// remove the file's unfinished new version and the backup waiting for its
// name (both hidden files of this process's), so that the folder holds
// what it held before. The name itself
// always holds its previous version and is never touched. The entries,
// the folder that holds them open and the files' identities are taken
// when the rewrite starts, so that the handler makes only system calls
// that are safe in a signal handler.
#pragma once

#include <sys/types.h>

#include <string>

namespace crash_restore {

// A file as the handler knows it: its entry in the folder open as
// `folderFd` (open for as long as the entry is armed), its path as a
// report shows it, and which file it must still be.
struct Entry {
  int folderFd = -1;
  std::string entry;
  std::string shown;
  dev_t dev = 0;
  ino_t ino = 0;
};

// An entry with an empty name: nothing of that kind to remove. `claim` is
// the claim's own file, whose name goes as well.
void Arm(const Entry& newVersion, const Entry& backup, const Entry& claim);
// For a fault signal's handler (async-signal-safe); does nothing unless
// armed, and disarms.
void Run();

}  // namespace crash_restore

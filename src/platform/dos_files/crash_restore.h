// What a fault signal's handler can still do for a file being rewritten:
// remove the file's unfinished new version and, when this process made it,
// the backup, so that the folder holds what it held before. The name itself
// always holds its previous version and is never touched. The paths and
// the files' identities are taken when the rewrite starts, so that the
// handler makes only system calls that are safe in a signal handler.
#pragma once

#include <sys/types.h>

#include <string>

namespace crash_restore {

// A file as the handler knows it: its path and which file it must still be.
struct Entry {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
};

// `backup` with an empty path: no backup of this process's to remove.
void Arm(const Entry& newVersion, const Entry& backup);
void Disarm();
// For a fault signal's handler (async-signal-safe); does nothing unless
// armed, and disarms.
void Run();

}  // namespace crash_restore

// The claim on a file that is being rewritten: a hidden companion file
// beside it, locked with an advisory lock that the kernel drops when the
// process ends, however it ends. The companion is also where the file's
// new version is written. A companion that no process holds is a leftover
// of a process that was killed; it can be removed or taken over.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace fileclaim {

// The hidden companion of an entry of a folder; and whether an entry's
// name is one (so that a sweep touches nothing else).
std::string CompanionName(std::string_view entry);
bool IsCompanionName(std::string_view entry);

struct Held {
  int code = 0;  // 0, 32 when another process holds it, or why it cannot be made
  int fd = -1;   // open for reading and writing, emptied
  dev_t dev = 0;
  ino_t ino = 0;
};

// Creates or takes over the companion at `path` and locks it. `mode` is
// given to a companion this process creates, whatever the umask.
Held Claim(const std::string& path, mode_t mode);
// Removes the companion at `path` when no process holds it; true when it
// went.
bool RemoveIfAbandoned(const std::string& path);
// Removes the entry at `path` when it is still the file dev/ino; 0, or the
// errno of a failed removal.
int RemoveIfSame(const std::string& path, dev_t dev, ino_t ino);

}  // namespace fileclaim

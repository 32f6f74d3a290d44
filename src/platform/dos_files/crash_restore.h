// What a fault signal's handler can still do for a file being rewritten:
// remove the incomplete new file and give the backup its name back. The
// Linux paths are worked out when the rewrite starts, so that the handler
// makes only the two system calls, which are safe in a signal handler.
#pragma once

#include <string>

namespace crash_restore {

void Arm(const std::string& filePath, const std::string& backupPath);
void Disarm();
// For a fault signal's handler only.
void Run();

}  // namespace crash_restore

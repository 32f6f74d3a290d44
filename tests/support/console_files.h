// The real file services for a test's virtual console: drive letters are
// looked up in the console's own environment.
#pragma once

#include "platform/dos_files/linux_files.h"
#include "platform/virtual/virtual_console.h"

class ConsoleFiles : public LinuxFiles {
 public:
  explicit ConsoleFiles(VirtualConsole& console)
      : LinuxFiles([&console](std::string_view name) { return console.GetEnv(name); }) {}
};

// What the fuzz targets share: file services that stay inside the
// working folder, and a scratch folder for each process.
#pragma once

#include <string>
#include <string_view>

#include "platform/virtual/virtual_console.h"
#include "support/console_files.h"

// Refuses, as access denied, every name that could leave the working
// folder (a folder separator or a drive), so that nothing the fuzzer types
// touches a file outside it.
// Nothing a fuzzer writes must outlive a power loss: no flushes to the disk.
class SandboxFiles : public ConsoleFiles {
 public:
  explicit SandboxFiles(VirtualConsole& console) : ConsoleFiles(console) { SetFlushing(false); }
  DosCode FindFirst(std::string_view name, int attributeMask) override;
  DosCode OpenForReading(std::string_view name, int& handle) override;
  DosCode CreateForWriting(std::string_view name, int& handle) override;
  DosCode DeleteFile(std::string_view name) override;
  DosCode PrepareBackup(std::string_view from, std::string_view to) override;
  DosCode ClaimFile(std::string_view name) override;
  DosCode CreateReplacement(std::string_view name, int& handle) override;
};

// Makes a scratch folder the working directory (once per process, removed
// when the process exits) and empties it; returns its path.
std::string EnterScratchFolder();
void WriteScratchFile(const std::string& name, std::string_view bytes);

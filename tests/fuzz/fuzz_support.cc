#include "fuzz_support.h"

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace {

// A separator or a colon anywhere refuses the name: "C:X" fails by its colon, "..\X" by its
// backslash. An empty name passes and is left to ConsoleFiles to judge.
bool Confined(std::string_view name) {
  return name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

DosCode SandboxFiles::FindFirst(std::string_view name, int mask) {
  return Confined(name) ? ConsoleFiles::FindFirst(name, mask) : dos::kAccessDenied;
}

DosCode SandboxFiles::OpenForReading(std::string_view name, int& handle) {
  return Confined(name) ? ConsoleFiles::OpenForReading(name, handle) : dos::kAccessDenied;
}

DosCode SandboxFiles::CreateForWriting(std::string_view name, int& handle) {
  return Confined(name) ? ConsoleFiles::CreateForWriting(name, handle) : dos::kAccessDenied;
}

DosCode SandboxFiles::PrepareBackup(std::string_view from, std::string_view to) {
  return Confined(from) && Confined(to) ? ConsoleFiles::PrepareBackup(from, to)
                                        : dos::kAccessDenied;
}

DosCode SandboxFiles::ClaimFile(std::string_view name) {
  return Confined(name) ? ConsoleFiles::ClaimFile(name) : dos::kAccessDenied;
}

DosCode SandboxFiles::CreateReplacement(std::string_view name, int& handle) {
  return Confined(name) ? ConsoleFiles::CreateReplacement(name, handle) : dos::kAccessDenied;
}

DosCode SandboxFiles::DeleteFile(std::string_view name) {
  return Confined(name) ? ConsoleFiles::DeleteFile(name) : dos::kAccessDenied;
}

std::string EnterScratchFolder() {
  // Made at the first input and removed when the process ends: the fuzzer
  // ends a run with exit(), which destroys it.
  static const TempFolder folder;
  // With an error code, a folder that cannot be listed gives an empty loop instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
  return folder.PathText();
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

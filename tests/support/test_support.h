// A fresh program context on a virtual console, with a temporary folder
// that the test's files live in (the working directory while it runs).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/virtual/console_files.h"
#include "platform/virtual/virtual_console.h"
#include "state/program_state.h"

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The lines of a DOS text file, each ended with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

struct Fixture {
  explicit Fixture(int rows = 25) : console(rows), files(console), ctx(console, files) {}
  VirtualConsole console;
  ConsoleFiles files;
  Context ctx;
};

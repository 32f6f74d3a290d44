// What the tests of the file check share: the two modes run in process on
// the working folder, their output gathered, and a record of every file's
// bytes and times to show that the modes change nothing.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "check/show_command.h"
#include "platform/dos_files/linux_file_reading.h"

struct ModeRun {
  int status = -1;
  std::string out;
  std::string err;
};

using Environment = std::map<std::string, std::string>;

// The real read-only file services with the given environment.
inline LinuxFileReading FilesFor(const Environment& env) {
  return LinuxFileReading([env](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

inline ModeRun RunCheckWith(FileReading& files, const std::vector<std::string>& names,
                            Charset charset = Charset::Ascii, bool quiet = false,
                            bool strict = false) {
  ModeRun run;
  run.status = RunCheckCommand(names, {files, charset, quiet, strict},
                               [&](std::string_view line) { run.out.append(line); });
  return run;
}

// The real read-only services, but every read after the first `goodBytes`
// bytes of a file fails as a failing disk's does.
class FailingReads : public LinuxFileReading {
 public:
  explicit FailingReads(std::size_t goodBytes)
      : LinuxFileReading([](std::string_view) { return std::optional<std::string>(); }),
        goodBytes_(goodBytes) {}
  ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) override {
    left_ = goodBytes_;
    return LinuxFileReading::Open(file, handle, size);
  }
  ReadingResult Read(int handle, char* buffer, std::size_t size, std::size_t& got) override {
    if (left_ == 0) return ReadingResult::Failed("Input/output error");
    ReadingResult read = LinuxFileReading::Read(handle, buffer, std::min(size, left_), got);
    left_ -= got;
    return read;
  }

 private:
  std::size_t goodBytes_;
  std::size_t left_ = 0;
};

inline ModeRun RunCheck(const std::vector<std::string>& names, const Environment& env = {},
                        Charset charset = Charset::Ascii) {
  LinuxFileReading files = FilesFor(env);
  return RunCheckWith(files, names, charset);
}

inline ModeRun RunShowWith(FileReading& files, const std::string& name,
                           Charset charset = Charset::Ascii) {
  ModeRun run;
  run.status = RunShowCommand(
      name, {files, charset}, [&](std::string_view line) { run.out.append(line); },
      [&](std::string_view line) { run.err.append(line); });
  return run;
}

inline ModeRun RunShow(const std::string& name, const Environment& env = {},
                       Charset charset = Charset::Ascii) {
  LinuxFileReading files = FilesFor(env);
  return RunShowWith(files, name, charset);
}

// Every entry under a folder: the bytes of its files and the times of
// all. Before a run every file's access time is set far back first, so that
// a read that updates it cannot hide behind the system's relaxed updates;
// after the run the times are taken before the bytes are read again. A
// folder's access time is left out: listing a folder reads it.
struct FolderSnapshot {
  std::map<std::string, std::string> bytes;
  std::map<std::string, struct stat> stats;
};
FolderSnapshot SnapshotBefore(const std::filesystem::path& folder);
FolderSnapshot SnapshotAfter(const std::filesystem::path& folder);
// An empty text when the two are alike, else what differs.
std::string SnapshotDifference(const FolderSnapshot& before, const FolderSnapshot& after);

// The read-only file services on real Linux files: DOS names found as the
// program's file services find them, the same rule for links that lead
// out of their folder, and reads that never block on a pipe or a device.
// A found file is opened beneath its real folder with no link followed
// (openat2 where the kernel has it, else the real path without following
// its last part), and read only when its device and inode are still those
// of the lookup.
#pragma once

#include "platform/dos_files/dos_path.h"
#include "platform/file_reading.h"

class LinuxFileReading : public FileReading {
 public:
  // How a found file is opened: beneath its folder by the kernel, or (where
  // the kernel has no openat2, and for the tests) by its real path.
  enum class Opening { Beneath, RealPath };
  explicit LinuxFileReading(dospath::EnvLookup env, Opening opening = Opening::Beneath)
      : env_(std::move(env)), opening_(opening) {}

  FoundFile Find(std::string_view dosName, const std::string& base,
                 const std::string& boundary) override;
  std::vector<std::string> Entries(const std::string& folder) override;
  std::string FolderOf(const std::string& path) override;
  std::string LeftoverBase(std::string_view entry) override;
  std::string RewriteBase(std::string_view entry) override;
  ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) override;
  ReadingResult Read(int handle, char* buffer, std::size_t size, std::size_t& got) override;
  void Close(int handle) override;

 private:
  dospath::EnvLookup env_;
  Opening opening_;
};

// The read-only file services on real Linux files: DOS names found as the
// program's file services find them, the same rule for links that lead
// out of their folder, and reads that never block on a pipe or a device.
#pragma once

#include "platform/dos_files/dos_path.h"
#include "platform/file_reading.h"

class LinuxFileReading : public FileReading {
 public:
  explicit LinuxFileReading(dospath::EnvLookup env) : env_(std::move(env)) {}

  FoundFile Find(std::string_view dosName, const std::string& base,
                 const std::string& boundary) override;
  std::vector<std::string> Entries(const std::string& folder) override;
  std::string FolderOf(const std::string& path) override;
  std::string LeftoverBase(std::string_view entry) override;
  std::string RewriteBase(std::string_view entry) override;
  bool Open(const std::string& path, int& handle, std::string& why) override;
  bool Read(int handle, char* buffer, std::size_t size, std::size_t& got,
            std::string& why) override;
  void Close(int handle) override;

 private:
  dospath::EnvLookup env_;
};

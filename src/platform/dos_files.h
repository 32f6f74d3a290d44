// The DOS file services, on names as the program holds them. Every service
// returns a result code: 0 for success, otherwise a DOS error code (find,
// open, create, close, rename, delete) or the run-time code of a halting
// failure (read, write).
#pragma once

#include <string_view>

namespace dos {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kSharingViolation = 32;
inline constexpr int kFileExists = 80;
// Run-time codes of a halting failure.
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
}  // namespace dos

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Finds a regular file matching the name (wildcards * and ?) with the
  // attribute mask: 0 when there is one, otherwise kNoMoreFiles, or the
  // code of why the name cannot be searched.
  virtual int FindFirst(std::string_view name, int attributeMask) = 0;
  virtual int OpenForReading(std::string_view name, int& handle) = 0;
  virtual int CreateForWriting(std::string_view name, int& handle) = 0;
  // Reads up to `size` bytes; `got` 0 at the end of the file.
  virtual int ReadFile(int handle, char* buffer, int size, int& got) = 0;
  // Writes all bytes; a short write is a failure (101).
  virtual int WriteFile(int handle, std::string_view bytes) = 0;
  virtual int CloseFile(int handle) = 0;
  virtual int RenameFile(std::string_view from, std::string_view to) = 0;
  virtual int DeleteFile(std::string_view name) = 0;
  // While a file is being rewritten, what a fault that ends the process
  // at once should still put back: the file's backup under the file's name.
  // Empty names: nothing to put back.
  virtual void SetCrashRestore(std::string_view fileName, std::string_view backupName) = 0;
};

// The DOS file services, on names as the program holds them. Every service
// returns a DosCode: 0 for success, otherwise a DOS error code (find,
// open, create, close, link, delete, claim) or the run-time code of a
// halting failure (read, write).
//
// A file is rewritten whole through the rewrite's own services
// (platform/rewrite_files.h). A name that passes through a symbolic link must stay inside the
// folder it starts from (the drive's folder, or the working folder for a name without a drive
// letter): any other link, and a link that leads nowhere, is refused with 5.
#pragma once

#include <cstdint>
#include <string_view>

// The result of a file service or of one of its helpers: 0 for success,
// otherwise a DOS error code or the run-time code of a halting failure.
// It is never dropped (the compiler refuses a result left unused), and it
// is what the program keeps as the last I/O result. It is no number: a code
// is made from one only where a number really is a code (DosCode(n)), and
// its number is taken only where it is shown or becomes an exit status
// (Value()).
class [[nodiscard]] DosCode {
 public:
  constexpr DosCode() = default;
  constexpr explicit DosCode(int code) : code_(static_cast<std::int16_t>(code)) {}
  constexpr std::int16_t Value() const { return code_; }
  constexpr bool Ok() const { return code_ == 0; }
  friend constexpr bool operator==(DosCode, DosCode) = default;
  // Shown in a stream (a failed test's message) as its number.
  template <typename Stream>
  friend auto operator<<(Stream& out, DosCode code) -> decltype(out << std::int16_t{}) {
    return out << code.code_;
  }

 private:
  std::int16_t code_ = 0;
};

namespace dos {
inline constexpr DosCode kOk{0};
inline constexpr DosCode kFileNotFound{2};
inline constexpr DosCode kPathNotFound{3};
inline constexpr DosCode kTooManyOpenFiles{4};
inline constexpr DosCode kAccessDenied{5};
inline constexpr DosCode kInvalidHandle{6};
inline constexpr DosCode kNotSameDevice{17};
inline constexpr DosCode kNoMoreFiles{18};
inline constexpr DosCode kSharingViolation{32};
// No lock can be had on the folder's file system (a network folder
// without locks): the claim is refused, never taken as won.
inline constexpr DosCode kLockViolation{33};
inline constexpr DosCode kFileExists{80};
// Run-time codes of a halting failure.
inline constexpr DosCode kDiskReadError{100};
inline constexpr DosCode kDiskWriteError{101};
inline constexpr DosCode kFileNotOpen{103};
// What ends a line of a text file.
inline constexpr std::string_view kLineEnd = "\r\n";
// Search attributes besides read-only and archive.
inline constexpr int kHiddenAttribute = 2;
inline constexpr int kDirectoryAttribute = 16;
}  // namespace dos

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Finds a regular file matching the name (wildcards * and ?) with the
  // attribute mask: 0 when there is one, otherwise kNoMoreFiles, or the
  // code of why the name cannot be searched.
  virtual DosCode FindFirst(std::string_view name, int attributeMask) = 0;
  virtual DosCode OpenForReading(std::string_view name, int& handle) = 0;
  // Creates the file, or empties it in place (a file that has other names
  // as well gets a new file of its own instead, so that they keep theirs).
  virtual DosCode CreateForWriting(std::string_view name, int& handle) = 0;
  // Reads up to `size` bytes; `got` 0 at the end of the file.
  virtual DosCode ReadFile(int handle, char* buffer, int size, int& got) = 0;
  // Writes whole lines: after a short write (a full disk, a size limit)
  // the file is cut back to the end of the last whole line (kLineEnd) that
  // got through, or to where it was when none did, and the result is 101.
  virtual DosCode WriteFile(int handle, std::string_view bytes) = 0;
  virtual DosCode CloseFile(int handle) = 0;
  // Deletes the name (a link inside the folder goes as a name: the file it
  // leads to stays under its own). A read-only file stays (5).
  virtual DosCode DeleteFile(std::string_view name) = 0;
};

// Forwards every service to another object's: a test's stand-in derives
// from it and overrides only the services it changes.
class DosFilesWrapper : public DosFiles {
 public:
  explicit DosFilesWrapper(DosFiles& target) : target_(&target) {}

  DosCode FindFirst(std::string_view name, int attributeMask) override {
    return target_->FindFirst(name, attributeMask);
  }
  DosCode OpenForReading(std::string_view name, int& handle) override {
    return target_->OpenForReading(name, handle);
  }
  DosCode CreateForWriting(std::string_view name, int& handle) override {
    return target_->CreateForWriting(name, handle);
  }
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override {
    return target_->ReadFile(handle, buffer, size, got);
  }
  DosCode WriteFile(int handle, std::string_view bytes) override {
    return target_->WriteFile(handle, bytes);
  }
  DosCode CloseFile(int handle) override { return target_->CloseFile(handle); }
  DosCode DeleteFile(std::string_view name) override { return target_->DeleteFile(name); }

 private:
  DosFiles* target_;
};

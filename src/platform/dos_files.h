// The DOS file services, on names as the program holds them. Every service
// returns a result code: 0 for success, otherwise a DOS error code (find,
// open, create, close, link, delete, claim) or the run-time code of a
// halting failure (read, write).
//
// A file is rewritten whole: its new version is written beside it under a
// hidden name and takes the file's name in one step at the end, so that
// the name always holds a whole file, the previous version or the new one.
// A name that passes through a symbolic link must stay inside the folder it
// starts from (the drive's folder, or the working folder for a name
// without a drive letter): any other link, and a link that leads nowhere,
// is refused with 5.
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
  virtual int FindFirst(std::string_view name, int attributeMask) = 0;
  virtual int OpenForReading(std::string_view name, int& handle) = 0;
  // Creates the file, or empties it in place (a file that has other names
  // as well gets a new file of its own instead, so that they keep theirs).
  virtual int CreateForWriting(std::string_view name, int& handle) = 0;
  // Reads up to `size` bytes; `got` 0 at the end of the file.
  virtual int ReadFile(int handle, char* buffer, int size, int& got) = 0;
  // Writes all bytes or none: after a short write (a full disk, a size
  // limit) the file is cut back to where it was, and the result is 101.
  virtual int WriteFile(int handle, std::string_view bytes) = 0;
  virtual int CloseFile(int handle) = 0;
  // Deletes the name (a link inside the folder goes as a name: the file it
  // leads to stays under its own). A read-only file stays (5).
  virtual int DeleteFile(std::string_view name) = 0;

  // --- keeping a file whole ---

  // Gives the file `from` the second name `to`, which must not exist (5):
  // a hard link where the file system has them, a flushed copy where not.
  virtual int LinkFile(std::string_view from, std::string_view to) = 0;
  // True when the name, its links followed, leads through the entry
  // `other`: deleting `other` would take the file away from the name.
  virtual bool LeadsThrough(std::string_view name, std::string_view other) = 0;
  // Claims the name for this process until ReleaseFile: refused with 32
  // while another process holds it. The claim is an advisory lock that the
  // kernel drops when a process ends, however it ends; it holds between
  // processes, and on a network folder where the lock call allows it.
  virtual int ClaimFile(std::string_view name) = 0;
  // Gives up the claim; a new version that was not put in place goes.
  // 0, or the code of why what was left could not be removed.
  virtual int ReleaseFile(std::string_view name) = 0;
  // The new version of the name: a hidden file beside it (claimed with
  // the name, if this process has not claimed it yet), open for writing.
  virtual int CreateReplacement(std::string_view name, int& handle) = 0;
  // Puts the new version in place and closes its handle: flushed to the
  // disk, renamed over the name in one step, the folder flushed. On a
  // failure the name keeps its previous version.
  virtual int CommitReplacement(int handle) = 0;
  // Deletes a file that this process made under that name (a backup),
  // whatever its mode: a file of the operator's is never taken for one
  // (5). 0 also when it has gone already.
  virtual int DeleteOwnFile(std::string_view name) = 0;
  // Removes what a process that was killed left behind: new versions and
  // claims that no process holds any more, in the working folder and the
  // drives' folders. Nothing else is touched.
  virtual void SweepLeftovers() = 0;
  // While a file is being rewritten, what a fault that ends the process at
  // once should still remove: the file's unfinished new version and, when
  // this process made it, the backup. An empty file name: nothing.
  virtual void SetCrashRestore(std::string_view fileName, std::string_view backupName) = 0;
};

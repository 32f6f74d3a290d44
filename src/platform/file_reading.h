// What the read-only modes may do with the board's files: find a DOS name
// as the program's file search does, list a folder, and read a file.
// Nothing here creates, changes, locks or deletes a file, and a file is
// opened without touching its access time where the system allows it. A
// file is read only as it was found: opened inside the folder it was found
// in, without following a link, and only when it is still the file that
// its lookup saw.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reading_result.h"

// What a file is on the system's side, to know it again under another name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Where a DOS name leads.
struct FoundFile {
  enum class State {
    Found,          // `path` is a regular file that the file search sees
    Missing,        // its folder is there, the file is not (or it is hidden)
    FolderMissing,  // a folder on its way is not there
    DriveNotSet,    // its drive letter names no folder: `variable` is not set
    NotAFile,       // it is a folder or a device: `why`
    CannotFollow,   // it cannot be looked at (a link that leads nowhere, a loop): `why`
    LinkOutside,    // a symbolic link leads out of the folder it starts from
    Outside,        // it leads out of the folders it may read, by ".." or from the root
  };
  State state = State::Missing;
  std::string path;      // the system's path, when it was found
  std::string boundary;  // the folder its own names may not leave: the drive's, or the one given
  std::string real;      // the path with every link followed, as the lookup saw it
  std::string realBoundary;  // the real folder that `real` lies in: where it is opened
  std::string variable;
  std::string why;
  FileIdentity id;
};

class FileReading {
 public:
  virtual ~FileReading() = default;

  // A name without a drive or a leading separator starts in `base`; a name
  // with a drive in the drive's folder. A file found outside `boundary`
  // (for a name without a drive) or the drive's folder is not opened.
  virtual FoundFile Find(std::string_view dosName, const std::string& base,
                         const std::string& boundary) = 0;
  // Every entry of a folder ("." and ".." left out), in byte order.
  virtual std::vector<std::string> Entries(const std::string& folder) = 0;
  // The folder part of a path: "." for a bare name.
  virtual std::string FolderOf(const std::string& path) = 0;
  // For a hidden entry that a rewrite writes beside a file (a leftover
  // when it is there after the rewrite), the base name of the file it
  // belongs to; empty for any other entry.
  virtual std::string LeftoverBase(std::string_view entry) = 0;
  // The base name that a file's rewrite claims, as LeftoverBase gives it.
  virtual std::string RewriteBase(std::string_view entry) = 0;

  // Opens a file that Find found, for reading: a failure, with the reason,
  // when it is no longer there, no longer a regular file, or no longer the
  // file that Find saw (an entry replaced in between is not read). `size`
  // is its size when it was opened.
  virtual ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) = 0;
  // Up to `size` bytes, `got` 0 at the end; a failure, with the system's
  // message, when the read fails.
  virtual ReadingResult Read(int handle, char* buffer, std::size_t size, std::size_t& got) = 0;
  virtual void Close(int handle) = 0;
};

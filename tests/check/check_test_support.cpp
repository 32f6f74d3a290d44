/*
 * Takes a snapshot of a folder on either side of a run and puts into words what differs. Both
 * snapshots key their maps by the path relative to the folder, so entries pair up by name. Call
 * SnapshotBefore, the run, then SnapshotAfter, with no other read of the files between, since that
 * would show as a changed access time.
 */
#include "check_test_support.h"

#include <fcntl.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder itself is not in the list; links to folders are listed but not entered.
std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.push_back(entry);
  return entries;
}

std::string Name(const fs::path& folder, const fs::path& entry) {
  return entry.lexically_relative(folder).string();
}

// A file, not a link: a link's target is never touched, and counts by the
// name it leads to.
bool IsFile(const fs::path& entry) { return !fs::is_symlink(entry) && fs::is_regular_file(entry); }

void ReadBytes(const fs::path& folder, FolderSnapshot& snapshot) {
  for (const fs::path& entry : Entries(folder)) {
    if (fs::is_symlink(entry)) snapshot.bytes[Name(folder, entry)] = fs::read_symlink(entry);
    if (!IsFile(entry)) continue;
    std::ifstream in(entry, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    snapshot.bytes[Name(folder, entry)] = bytes.str();
  }
}

void ReadTimes(const fs::path& folder, FolderSnapshot& snapshot) {
  for (const fs::path& entry : Entries(folder)) {
    struct stat st {};
    // lstat describes a link itself, where stat would describe its target.
    lstat(entry.c_str(), &st);
    snapshot.stats[Name(folder, entry)] = st;
  }
}

}  // namespace

FolderSnapshot SnapshotBefore(const fs::path& folder) {
  FolderSnapshot snapshot;
  ReadBytes(folder, snapshot);
  // UTIME_OMIT leaves the modification time as it is.
  const timespec times[2] = {{946684800, 0}, {0, UTIME_OMIT}};  // 2000-01-01, before any write
  for (const fs::path& entry : Entries(folder)) {
    if (IsFile(entry)) utimensat(AT_FDCWD, entry.c_str(), times, 0);
  }
  // Must come last: reading the bytes can move access times, and utimensat moves the change time.
  ReadTimes(folder, snapshot);
  return snapshot;
}

FolderSnapshot SnapshotAfter(const fs::path& folder) {
  FolderSnapshot snapshot;
  ReadTimes(folder, snapshot);
  ReadBytes(folder, snapshot);
  return snapshot;
}

std::string SnapshotDifference(const FolderSnapshot& before, const FolderSnapshot& after) {
  std::string diff;
  for (const auto& [name, was] : before.stats) {
    auto it = after.stats.find(name);
    if (it == after.stats.end()) {
      diff += name + " is gone; ";
      continue;
    }
    const struct stat& is = it->second;
    if (!SameTime(was.st_mtim, is.st_mtim)) diff += name + " was modified; ";
    // Catches what the modification time misses, such as a write whose old time was put back.
    if (!SameTime(was.st_ctim, is.st_ctim)) diff += name + " was changed; ";
    if (!S_ISDIR(was.st_mode) && !SameTime(was.st_atim, is.st_atim)) {
      diff += name + " was read with its access time changed; ";
    }
    if (was.st_mode != is.st_mode) diff += name + " has another mode; ";
  }
  for (const auto& [name, is] : after.stats) {
    if (before.stats.count(name) == 0) diff += name + " is new; ";
  }
  if (before.bytes != after.bytes) diff += "the bytes of a file differ; ";
  return diff;
}

/*
 * Models a disk beside the real folder in two maps: entry names to inodes, and inodes to bytes.
 * Successful flushes update them, while writes, renames and links change just the real files.
 * Calls end in Done, which at the chosen count freezes the modelled disk in image_ and throws
 * PowerLost. The test catches that and calls RestoreDisk to see what a restart would find.
 */
#include "support/power_loss_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string BytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes of an open file, also of one open for writing only.
std::string BytesOf(int fd) { return BytesOf(fs::path("/proc/self/fd/" + std::to_string(fd))); }

// lstat looks at the entry itself and not at a link's target; 0 stands for an entry that cannot be
// read.
ino_t InodeOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

PowerLossFiles::PowerLossFiles(VirtualConsole& console) : ConsoleFiles(console) {
  // What is there at the start is on the disk.
  for (const auto& e : fs::directory_iterator(".")) {
    if (!e.is_regular_file()) continue;
    ino_t ino = InodeOf(e.path());
    flushedEntries_[e.path().filename().string()] = ino;
    flushedBytes_[ino] = BytesOf(e.path());
  }
}

// Names with the same inode, such as a file and its hard-linked backup, get the same bytes. An
// entry flushed without its file's bytes comes back as an empty file.
std::map<std::string, std::string> PowerLossFiles::DiskImage() const {
  std::map<std::string, std::string> image;
  for (const auto& [name, ino] : flushedEntries_) {
    auto bytes = flushedBytes_.find(ino);
    image[name] = bytes == flushedBytes_.end() ? std::string() : bytes->second;
  }
  return image;
}

// Needs Lost() to be true: image_ is filled only when the power goes, and with it empty the folder
// would just be cleared.
void PowerLossFiles::RestoreDisk() const {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  for (const auto& [name, bytes] : image_) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
}

void PowerLossFiles::Done() {
  ++calls_;
  // With callsBeforeLoss at 3, the third call does its work and then throws. Once lost_ is set,
  // later calls, as from clean-up code during unwinding, run on without a second throw and leave
  // image_ as it was.
  if (lost_ || callsBeforeLoss < 0 || calls_ < callsBeforeLoss) return;
  lost_ = true;
  image_ = DiskImage();
  throw PowerLost{};
}

DosCode PowerLossFiles::FlushHandle(int fd) {
  DosCode err = ConsoleFiles::FlushHandle(fd);
  struct stat st {};
  // A failed flush records nothing, so the model keeps the older state.
  if (err.Ok() && fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      // A folder flush replaces the whole list, so that names deleted or renamed away since the
      // last one are gone from the disk too.
      flushedEntries_.clear();
      for (const auto& e : fs::directory_iterator(".")) {
        if (e.is_regular_file()) flushedEntries_[e.path().filename().string()] = InodeOf(e.path());
      }
    } else {
      // Keyed by inode and not by name, so bytes flushed under a temporary name still belong to
      // the file after its rename.
      flushedBytes_[st.st_ino] = BytesOf(fd);
    }
  }
  Done();
  return err;
}

DosCode PowerLossFiles::RenameEntry(int fromFolder, const std::string& from, int toFolder,
                                    const std::string& to) {
  // Neither map changes here: until the folder is flushed, a power loss brings the old name back.
  DosCode err = ConsoleFiles::RenameEntry(fromFolder, from, toFolder, to);
  Done();
  return err;
}

int PowerLossFiles::LinkEntry(const std::string& from, int folderFd, const std::string& to) {
  // EPERM is what link() reports on a file system without hard links. The refused attempt still
  // counts as a call.
  int err = noHardLinks ? EPERM : ConsoleFiles::LinkEntry(from, folderFd, to);
  Done();
  return err;
}

// Every service is one call, counted once it has been made.
#define AFTER_CALL(expression) \
  auto result = expression;    \
  Done();                      \
  return result

// AFTER_CALL expands to several statements with the return among them, so it has to be the whole
// body of a function. When Done throws, the caller never gets the result, though the work is done.
DosCode PowerLossFiles::FindFirst(std::string_view name, int attributeMask) {
  AFTER_CALL(ConsoleFiles::FindFirst(name, attributeMask));
}
DosCode PowerLossFiles::OpenForReading(std::string_view name, int& handle) {
  AFTER_CALL(ConsoleFiles::OpenForReading(name, handle));
}
DosCode PowerLossFiles::CreateForWriting(std::string_view name, int& handle) {
  AFTER_CALL(ConsoleFiles::CreateForWriting(name, handle));
}
DosCode PowerLossFiles::ReadFile(int handle, char* buffer, int size, int& got) {
  AFTER_CALL(ConsoleFiles::ReadFile(handle, buffer, size, got));
}
DosCode PowerLossFiles::WriteFile(int handle, std::string_view bytes) {
  AFTER_CALL(ConsoleFiles::WriteFile(handle, bytes));
}
DosCode PowerLossFiles::CloseFile(int handle) { AFTER_CALL(ConsoleFiles::CloseFile(handle)); }
DosCode PowerLossFiles::DeleteFile(std::string_view name) {
  AFTER_CALL(ConsoleFiles::DeleteFile(name));
}
bool PowerLossFiles::IsSpecialFile(std::string_view name) {
  AFTER_CALL(ConsoleFiles::IsSpecialFile(name));
}
DosCode PowerLossFiles::PrepareBackup(std::string_view from, std::string_view to) {
  AFTER_CALL(ConsoleFiles::PrepareBackup(from, to));
}
bool PowerLossFiles::LeadsThrough(std::string_view name, std::string_view other) {
  AFTER_CALL(ConsoleFiles::LeadsThrough(name, other));
}
DosCode PowerLossFiles::ClaimFile(std::string_view name) {
  AFTER_CALL(ConsoleFiles::ClaimFile(name));
}
DosCode PowerLossFiles::ReleaseFile(std::string_view name) {
  AFTER_CALL(ConsoleFiles::ReleaseFile(name));
}
DosCode PowerLossFiles::CreateReplacement(std::string_view name, int& handle) {
  AFTER_CALL(ConsoleFiles::CreateReplacement(name, handle));
}
DosCode PowerLossFiles::CommitReplacement(int handle, std::string& kept) {
  int result = ConsoleFiles::CommitReplacement(handle, kept);
  // Set before Done, which may throw at this very call although the commit has succeeded. A loss
  // at a step inside the commit throws past this line and leaves committed_ false.
  if (result == 0 && !lost_) committed_ = true;
  Done();
  return result;
}
DosCode PowerLossFiles::DeleteOwnFile(std::string_view name) {
  AFTER_CALL(ConsoleFiles::DeleteOwnFile(name));
}
void PowerLossFiles::SweepLeftovers() {
  ConsoleFiles::SweepLeftovers();
  Done();
}

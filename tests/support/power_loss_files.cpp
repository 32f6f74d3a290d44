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

PowerLossFiles* g_files = nullptr;  // the one that holds the table

std::string BytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The bytes of an open file, also of one open for writing only.
std::string BytesOf(int fd) { return BytesOf(fs::path(FdPath(fd))); }

// A call that changes the disk: made, then counted.
template <typename R>
R Counted(R result) {
  const int saved = errno;
  g_files->Done();
  errno = saved;
  return result;
}

const syscalls::Table& Real() { return g_files->Saved(); }

int Fsync(int fd) {
  int result = Real().fsync(fd);
  if (result == 0) g_files->Flushed(fd);
  return Counted(result);
}
int OpenAt(int folderFd, const char* path, int flags, mode_t mode) {
  return Counted(Real().openat(folderFd, path, flags, mode));
}
ssize_t Write(int fd, const void* bytes, std::size_t size) {
  return Counted(Real().write(fd, bytes, size));
}
int Ftruncate(int fd, off_t size) { return Counted(Real().ftruncate(fd, size)); }
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return Counted(Real().renameat(fromFolder, from, toFolder, to));
}
int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
  return Counted(Real().renameNoReplace(fromFolder, from, toFolder, to));
}
int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (g_files->NoHardLinks()) {
    errno = EPERM;
    return Counted(-1);
  }
  return Counted(Real().linkat(fromFolder, from, toFolder, to, flags));
}
int UnlinkAt(int folderFd, const char* path, int flags) {
  return Counted(Real().unlinkat(folderFd, path, flags));
}
int Fchmod(int fd, mode_t mode) { return Counted(Real().fchmod(fd, mode)); }
int Fchown(int fd, uid_t uid, gid_t gid) { return Counted(Real().fchown(fd, uid, gid)); }

}  // namespace

PowerLossFiles::PowerLossFiles(VirtualConsole& console)
    : RealFilesHolder(console), CountedFiles(real), saved_(syscalls::Calls()) {
  // What is there at the start is on the disk, in every folder.
  std::vector<std::string> folders = {fs::canonical(".").string()};
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    if (e.is_directory() && !e.is_symlink()) folders.push_back(fs::canonical(e.path()).string());
  }
  for (const std::string& folder : folders) {
    flushedFolders_[folder] = EntriesOf(folder);
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.is_regular_file() && !e.is_symlink()) {
        struct stat st {};
        if (lstat(e.path().c_str(), &st) == 0) flushedBytes_[st.st_ino] = BytesOf(e.path());
      }
    }
  }
  g_files = this;
  syscalls::Table& calls = syscalls::Calls();
  calls.fsync = Fsync;
  calls.openat = OpenAt;
  calls.write = Write;
  calls.ftruncate = Ftruncate;
  calls.renameat = RenameAt;
  calls.renameNoReplace = RenameNoReplace;
  calls.linkat = LinkAt;
  calls.unlinkat = UnlinkAt;
  calls.fchmod = Fchmod;
  calls.fchown = Fchown;
}

// The table goes back before the services' own release runs.
PowerLossFiles::~PowerLossFiles() {
  syscalls::Calls() = saved_;
  g_files = nullptr;
}

PowerLossFiles::Folder PowerLossFiles::EntriesOf(const std::string& folder) const {
  Folder entries;
  for (const auto& e : fs::directory_iterator(folder)) {
    struct stat st {};
    if (lstat(e.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    OnDisk d;
    d.ino = st.st_ino;
    if (S_ISLNK(st.st_mode)) d.link = fs::read_symlink(e.path()).string();
    entries[e.path().filename().string()] = d;
  }
  return entries;
}

void PowerLossFiles::Flushed(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    flushedBytes_[st.st_ino] = BytesOf(fd);
    return;
  }
  std::error_code ec;
  const std::string folder = fs::read_symlink(FdPath(fd), ec).string();
  auto modelled = flushedFolders_.find(folder);
  if (!ec && modelled != flushedFolders_.end()) modelled->second = EntriesOf(folder);
}

// Each folder: its entries as last flushed, "-> target" for a link.
std::map<std::string, std::map<std::string, std::string>> PowerLossFiles::DiskImage() const {
  std::map<std::string, std::map<std::string, std::string>> image;
  for (const auto& [folder, entries] : flushedFolders_) {
    auto& out = image[folder];
    for (const auto& [name, d] : entries) {
      auto bytes = flushedBytes_.find(d.ino);
      if (!d.link.empty()) {
        out[name] = "-> " + d.link;
      } else {
        out[name] = bytes == flushedBytes_.end() ? std::string() : bytes->second;
      }
    }
  }
  return image;
}

void PowerLossFiles::RestoreDisk() const {
  for (const auto& [folder, entries] : image_) {
    for (const auto& e : fs::directory_iterator(folder)) {
      if (!e.is_directory() || e.is_symlink()) fs::remove(e.path());
    }
    for (const auto& [name, bytes] : entries) {
      const fs::path path = fs::path(folder) / name;
      if (bytes.rfind("-> ", 0) == 0) {
        fs::create_symlink(bytes.substr(3), path);
        continue;
      }
      std::ofstream out(path, std::ios::binary);
      out << bytes;
    }
  }
}

void PowerLossFiles::Done() {
  if (lost_) return;
  ++calls_;
  if (callsBeforeLoss < 0 || calls_ < callsBeforeLoss) return;
  lost_ = true;
  image_ = DiskImage();
  throw PowerLost{};
}

DosCode PowerLossFiles::CommitReplacement(int handle, CommitKept& kept) {
  DosCode result = real.CommitReplacement(handle, kept);
  if (result.Ok() && !lost_) committed_ = true;
  Done();
  return result;
}

#include "platform/dos_files/linux_file_reading.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos_files.h"
#include "platform/dos_files/descriptor.h"
#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/real_path.h"

namespace {

namespace fs = std::filesystem;

// Read only, never blocking on a pipe or a device, never through a link.
constexpr int kLookingFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

constexpr const char* kReplaced = "it was replaced after it was looked up";

// An open that a signal broke is made again; one that the access time
// refuses (the file is not the user's own) is made without keeping it.
template <typename OpenCall>
int OpenForLooking(const OpenCall& open) {
  int fd = -1;
  do {
    fd = open(kLookingFlags | O_NOATIME);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EPERM) {
    do {
      fd = open(kLookingFlags);
    } while (fd < 0 && errno == EINTR);
  }
  return fd;
}

// The file's real path from its real folder on; empty when it lies
// elsewhere.
std::string Below(const FoundFile& file) {
  const std::string& folder = file.realBoundary;
  if (folder.empty() || file.real.size() <= folder.size() + 1) return {};
  if (folder == "/") return file.real.substr(1);
  if (file.real.compare(0, folder.size() + 1, folder + "/") != 0) return {};
  return file.real.substr(folder.size() + 1);
}

// The file opened by the kernel beneath its real folder, refusing every
// link on the way: a part replaced by a link since the lookup is not
// followed (ELOOP), and nothing leads above the folder (EXDEV).
int OpenBeneath(const FoundFile& file, const std::string& below) {
  const Descriptor folder(open(file.realBoundary.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) return -1;
  const int fd = OpenForLooking([&](int flags) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    return static_cast<int>(syscall(SYS_openat2, folder.Get(), below.c_str(), &how, sizeof how));
  });
  return fd;  // errno stays that of the open when the folder closes
}

std::string WhyNot(int err) {
  if (err == ENOENT) return "not found";
  return std::strerror(err);
}

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  // Normalizing keeps a trailing slash, so "/data/./work/" becomes "/data/work/" and the loop
  // makes it "/data/work"; a lone "/" stays.
  std::string absolute = fs::absolute(path, ignored).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

// The path the name's parts spell from where it starts, no folder looked
// at: a name whose parts climb out of its boundary is never looked up.
std::string SpelledPath(const dospath::DosName& parts, const std::string& start) {
  // From "/data/work", the folders ".." and ".." and the last part "A.TXT" spell "/A.TXT", which
  // Find then reports as Outside.
  fs::path spelled = Absolute(start);
  for (const std::string& folder : parts.folders) spelled /= folder;
  spelled /= parts.last;
  return spelled.lexically_normal().string();
}

// An empty value counts as not set, as does a missing lookup. The variable's name is filled in
// either way, because Find reports it on failure.
bool DriveIsSet(char drive, const dospath::EnvLookup& env, std::string& variable) {
  variable = dospath::DriveVariable(drive);
  std::optional<std::string> value = env ? env(variable) : std::nullopt;
  return value && !value->empty();
}

FoundFile WithState(FoundFile::State state, std::string why = {}) {
  FoundFile found;
  found.state = state;
  found.why = std::move(why);
  return found;
}

// A located name whose links the rewriting commands would refuse: one that
// leads nowhere or round in a loop cannot be followed at all.
FoundFile Refused(const dospath::Location& loc) {
  struct stat st {};
  if (stat(loc.Path().c_str(), &st) != 0) {
    const int err = errno;
    return WithState(FoundFile::State::CannotFollow,
                     err == ENOENT ? "it is a link that leads nowhere" : std::strerror(err));
  }
  return WithState(FoundFile::State::LinkOutside);
}

// stat follows links, so the id is that of the target: two names that lead to one file get the
// same id.
FoundFile Looked(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return WithState(FoundFile::State::CannotFollow, WhyNot(errno));
  if (!S_ISREG(st.st_mode)) {
    return WithState(FoundFile::State::NotAFile,
                     S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  FoundFile found;
  found.state = FoundFile::State::Found;
  found.path = path;
  found.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return found;
}

}  // namespace

FoundFile LinuxFileReading::Find(std::string_view dosName, const std::string& base,
                                 const std::string& boundary) {
  const dospath::DosName parts = dospath::SplitDosName(dosName);
  std::string variable;
  if (parts.drive != 0 && !DriveIsSet(parts.drive, env_, variable)) {
    FoundFile found = WithState(FoundFile::State::DriveNotSet);
    found.variable = variable;
    return found;
  }
  const std::string start = parts.rooted && parts.drive == 0 ? "/" : base;
  if (parts.drive == 0 && !dospath::Inside(SpelledPath(parts, start), Absolute(boundary))) {
    return WithState(FoundFile::State::Outside);
  }
  const dospath::Location loc = dospath::Locate(dosName, env_, base);
  if (loc.code != dos::kOk) return WithState(FoundFile::State::FolderMissing);
  if (!loc.existing || loc.existing->empty() || (*loc.existing)[0] == '.') {
    return WithState(FoundFile::State::Missing);
  }
  const dospath::RealEntry real = dospath::Resolve(loc, *loc.existing);
  if (real.code != dos::kOk) return Refused(loc);
  const std::optional<std::string> realBoundary =
      dospath::RealPath(parts.drive != 0 ? loc.start : boundary);
  if (!realBoundary || !dospath::Inside(real.Path(), *realBoundary)) {
    return WithState(FoundFile::State::Outside);
  }
  FoundFile found = Looked(loc.Path());
  if (found.state == FoundFile::State::Found) {
    found.path = loc.Path();
    found.boundary = parts.drive != 0 ? loc.start : boundary;
    found.real = real.Path();
    found.realBoundary = *realBoundary;
  }
  return found;
}

std::vector<std::string> LinuxFileReading::Entries(const std::string& folder) {
  return dospath::FolderEntries(folder);
}

std::string LinuxFileReading::FolderOf(const std::string& path) { return dospath::FolderOf(path); }

std::string LinuxFileReading::LeftoverBase(std::string_view entry) {
  return fileclaim::IsHiddenName(entry) ? fileclaim::BaseOf(entry) : std::string();
}

std::string LinuxFileReading::RewriteBase(std::string_view entry) {
  return fileclaim::BaseOfFile(entry);
}

ReadingResult LinuxFileReading::Open(const FoundFile& file, int& handle, std::uint64_t& size) {
  const std::string below = Below(file);
  if (below.empty()) return ReadingResult::Failed("not found");
  Descriptor fd;
  if (opening_ == Opening::Beneath) {
    fd = Descriptor(OpenBeneath(file, below));
    // A kernel without openat2, or a filter that refuses the call (EPERM
    // once the access time is out of the way): the real path, checked alike.
    if (!fd.IsOpen() && (errno == ENOSYS || errno == EPERM)) opening_ = Opening::RealPath;
  }
  if (opening_ == Opening::RealPath) {
    fd = Descriptor(OpenForLooking([&](int flags) { return open(file.real.c_str(), flags); }));
  }
  if (!fd.IsOpen()) {
    return ReadingResult::Failed(errno == ELOOP || errno == EXDEV ? kReplaced : WhyNot(errno));
  }
  struct stat st {};
  const bool looked = fstat(fd.Get(), &st) == 0;
  const FileIdentity id{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
  if (!looked || !S_ISREG(st.st_mode) || id != file.id) {
    return ReadingResult::Failed(!looked ? std::strerror(errno) : kReplaced);
  }
  handle = fd.Release();
  size = static_cast<std::uint64_t>(st.st_size);
  return {};
}

ReadingResult LinuxFileReading::Read(int handle, char* buffer, std::size_t size, std::size_t& got) {
  ssize_t n = -1;
  do {
    n = read(handle, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    got = 0;
    return ReadingResult::Failed(std::strerror(errno));
  }
  got = static_cast<std::size_t>(n);
  return {};
}

void LinuxFileReading::Close(int handle) { close(handle); }

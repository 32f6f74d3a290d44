#include "platform/dos_files/real_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/dos_files.h"

namespace dospath {
namespace {

namespace fs = std::filesystem;

constexpr int kMostHops = 40;  // as the kernel's own limit on a chain of links

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The path the name's parts spell, on the real starting folder, with no
// link followed.
std::string SpelledPath(const Location& loc, const std::string& realStart, std::string_view entry) {
  std::string rest = loc.folder.substr(loc.start.size());
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  fs::path spelled = fs::path(realStart) / rest / std::string(entry);
  return spelled.lexically_normal().string();
}

// An entry of a real folder, split into the folder's real path and the
// entry's name; nullopt when the folder is not there.
std::optional<RealEntry> EntryOf(const std::string& path, RealFolders& folders) {
  fs::path p(path);
  std::optional<std::string> folder =
      folders.Of(p.parent_path().empty() ? std::string(".") : p.parent_path().string());
  if (!folder) return std::nullopt;
  RealEntry e;
  e.folder = *folder;
  e.entry = p.filename().string();
  return e;
}

std::optional<RealEntry> EntryOf(const std::string& path) {
  RealFolders folders;
  return EntryOf(path, folders);
}

// A path that realpath gave, split: its folder is a real path already.
RealEntry SplitReal(const std::string& real) {
  RealEntry e;
  const std::size_t slash = real.rfind('/');
  e.folder = slash == 0 ? std::string("/") : real.substr(0, slash);
  e.entry = real.substr(slash + 1);
  return e;
}

RealEntry Refused() {
  RealEntry e;
  e.code = dos::kAccessDenied;
  return e;
}

}  // namespace

std::optional<std::string> RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

bool Inside(const std::string& path, const std::string& boundary) {
  if (boundary == "/") return true;
  return path == boundary || path.rfind(boundary + "/", 0) == 0;
}

std::optional<std::string> RealFolders::Of(const std::string& path) {
  if (known_ && path == path_) return real_;
  path_ = path;
  real_ = RealPath(path);
  known_ = true;
  return real_;
}

RealEntry Resolve(const Location& loc, std::string_view newName) {
  RealFolders folders;
  return Resolve(loc, newName, folders);
}

RealEntry Resolve(const Location& loc, std::string_view newName, RealFolders& folders) {
  std::optional<std::string> realStart = folders.Of(loc.start);
  if (!realStart) return Refused();
  const std::string spelledEntry = loc.existing ? *loc.existing : std::string(newName);
  std::optional<RealEntry> at = EntryOf(JoinPath(loc.folder, spelledEntry), folders);
  if (!at) return Refused();
  at->exists = loc.existing.has_value();
  // The lookup's lstat tells a link; a location made without a lookup is
  // looked at here.
  const bool link = loc.seen.known ? loc.seen.IsLink() : at->exists && IsLink(at->Path());
  if (at->exists && link) {
    std::optional<std::string> target = RealPath(at->Path());
    if (!target) return Refused();  // a link that leads nowhere
    at = SplitReal(*target);
    at->exists = true;
  } else if (at->exists) {
    at->seen = loc.seen;
  }
  const std::string real = at->Path();
  if (real != SpelledPath(loc, *realStart, spelledEntry) && !Inside(real, *realStart)) {
    return Refused();
  }
  return *at;
}

bool StatFollowed(const RealEntry& file, struct stat& st) {
  if (file.seen.known) {
    st = file.seen.st;
    return true;
  }
  return stat(file.Path().c_str(), &st) == 0;
}

bool PassesThrough(const Location& name, const Location& other) {
  if (!name.existing || !other.existing) return false;
  // A name that its lookup saw as no link is its own entry: beside `other`
  // it passes through it only by being it, which no real path need tell.
  if (name.folder == other.folder && name.seen.known && !name.seen.IsLink()) {
    return *name.existing == *other.existing;
  }
  RealFolders folders;
  std::optional<RealEntry> target = EntryOf(JoinPath(other.folder, *other.existing), folders);
  std::optional<RealEntry> hop = EntryOf(JoinPath(name.folder, *name.existing), folders);
  if (!target) return false;
  for (int i = 0; i < kMostHops && hop; ++i) {
    if (hop->Path() == target->Path()) return true;
    // The first hop is the name's own entry, which its lookup saw.
    const bool isLink = i == 0 && name.seen.known ? name.seen.IsLink() : IsLink(hop->Path());
    if (!isLink) return false;
    char link[PATH_MAX];
    ssize_t n = readlink(hop->Path().c_str(), link, sizeof link - 1);
    if (n < 0) return false;
    fs::path next(std::string(link, static_cast<std::size_t>(n)));
    if (next.is_relative()) next = fs::path(hop->folder) / next;
    hop = EntryOf(next.lexically_normal().string());
  }
  return hop.has_value();  // a chain without end: counted as passing
}

}  // namespace dospath

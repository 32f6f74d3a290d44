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
std::optional<RealEntry> EntryOf(const std::string& path) {
  fs::path p(path);
  std::optional<std::string> folder = RealPath(p.parent_path().empty() ? "." : p.parent_path());
  if (!folder) return std::nullopt;
  RealEntry e;
  e.folder = *folder;
  e.entry = p.filename().string();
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

RealEntry Resolve(const Location& loc, std::string_view newName) {
  std::optional<std::string> realStart = RealPath(loc.start);
  if (!realStart) return Refused();
  const std::string spelledEntry = loc.existing ? *loc.existing : std::string(newName);
  std::optional<RealEntry> at = EntryOf(JoinPath(loc.folder, spelledEntry));
  if (!at) return Refused();
  at->exists = loc.existing.has_value();
  if (at->exists && IsLink(at->Path())) {
    std::optional<std::string> target = RealPath(at->Path());
    if (!target) return Refused();  // a link that leads nowhere
    at = EntryOf(*target);
    if (!at) return Refused();
    at->exists = true;
  }
  const std::string real = at->Path();
  if (real != SpelledPath(loc, *realStart, spelledEntry) && !Inside(real, *realStart)) {
    return Refused();
  }
  return *at;
}

bool PassesThrough(const Location& name, const Location& other) {
  if (!name.existing || !other.existing) return false;
  std::optional<RealEntry> target = EntryOf(JoinPath(other.folder, *other.existing));
  std::optional<RealEntry> hop = EntryOf(JoinPath(name.folder, *name.existing));
  if (!target) return false;
  for (int i = 0; i < kMostHops && hop; ++i) {
    if (hop->Path() == target->Path()) return true;
    if (!IsLink(hop->Path())) return false;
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

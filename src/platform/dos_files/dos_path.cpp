#include "platform/dos_files/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_files.h"
#include "platform/dos_files/descriptor.h"
#include "text/text_utils.h"

namespace dospath {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string LowerCaseCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder part that its lookup saw as no link is what the lookup saw;
// through a link the folder it leads to is looked at.
bool IsFolder(const std::string& path, const EntrySeen& seen) {
  if (seen.known && !seen.IsLink()) return S_ISDIR(seen.st.st_mode);
  return IsFolder(path);
}

// The entries of an open folder, read with getdents64 straight into a
// buffer: a listing takes its open, its reads and its close, and nothing
// else (no stat of the folder as the directory stream makes). The caller
// opened the folder and closes it.
std::vector<std::string> ReadEntries(int dirFd, std::string_view prefix = {}) {
  std::vector<std::string> entries;
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    ssize_t n = getdents64(dirFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      std::string_view name = e->d_name;
      if (name != "." && name != ".." && name.substr(0, prefix.size()) == prefix) {
        entries.emplace_back(name);
      }
      at += e->d_reclen;
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The raw parts between separators, empty ones included.
std::vector<std::string_view> RawParts(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Drops "." and empty parts; ".." takes back the part before it, or stays
// at the start of a relative name, or is dropped at a root.
std::vector<std::string> NormalParts(const std::vector<std::string_view>& raw, bool rooted) {
  std::vector<std::string> kept;
  for (std::string_view part : raw) {
    if (part.empty() || part == ".") continue;
    if (part == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
    } else if (part != ".." || !rooted) {
      kept.emplace_back(part);
    }
  }
  return kept;
}

bool GlobMatch(std::string_view p, std::string_view n) {
  std::size_t pi = 0;
  std::size_t ni = 0;
  std::size_t star = std::string_view::npos;
  std::size_t mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] != '*' &&
        (p[pi] == '?' || UpperCaseChar(p[pi]) == UpperCaseChar(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// The folder a name starts from: a drive's folder, the root, or the
// working folder; nullopt when the drive is not mapped to a folder.
std::optional<std::string> StartFolder(const DosName& name, const EnvLookup& env,
                                       const std::string& base) {
  if (name.drive == 0) return name.rooted ? std::string("/") : base;
  std::optional<std::string> value = env(DriveVariable(name.drive));
  if (!value || value->empty()) return std::nullopt;
  std::string folder = *value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!IsFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace

std::string DriveVariable(char letter) {
  return std::string("BRINDSET_DRIVE_") + UpperCaseChar(letter);
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

DosName SplitDosName(std::string_view name) {
  DosName out;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    out.drive = UpperCaseChar(name[0]);
    out.rooted = true;  // a drive's names start at its folder
    name.remove_prefix(2);
  }
  if (!name.empty() && IsSeparator(name[0])) out.rooted = true;
  std::vector<std::string_view> raw = RawParts(name);
  std::string_view final = raw.back();
  bool namesFolder = final.empty() || final == "." || final == "..";
  out.folders = NormalParts(raw, out.rooted);
  if (!namesFolder) {
    out.last = out.folders.back();
    out.folders.pop_back();
  }
  return out;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
  const Descriptor fd(open(folder.c_str(), kFlags));
  return fd.IsOpen() ? ReadEntries(fd.Get()) : std::vector<std::string>();
}

std::vector<std::string> FolderEntriesAt(int folderFd, std::string_view prefix) {
  const Descriptor fd(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  return fd.IsOpen() ? ReadEntries(fd.Get(), prefix) : std::vector<std::string>();
}

std::optional<std::string> FindForm(std::string_view part,
                                    const std::function<bool(const std::string&)>& found) {
  const std::string forms[] = {std::string(part), UpperCaseCopy(part), LowerCaseCopy(part)};
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::string& form = forms[i];
    if (std::find(forms, forms + i, form) != forms + i) continue;  // asked already
    if (found(form)) return form;
    if (errno != ENOENT) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> FindEntry(const std::string& folder, std::string_view part,
                                     EntrySeen* seen) {
  // Each form is one lstat of that name: the folder is never listed.
  return FindForm(part, [&](const std::string& form) {
    struct stat st {};
    if (lstat(JoinPath(folder, form).c_str(), &st) != 0) return false;
    if (seen != nullptr) *seen = EntrySeen{true, st};
    return true;
  });
}

bool SameFolder(std::string_view name, std::string_view other) {
  if (name.find('\0') != std::string_view::npos || other.find('\0') != std::string_view::npos) {
    return false;
  }
  const DosName a = SplitDosName(name);
  const DosName b = SplitDosName(other);
  return !b.last.empty() && !HasWildcards(b.last) && a.drive == b.drive && a.rooted == b.rooted &&
         a.folders == b.folders;
}

std::string JoinPath(const std::string& folder, std::string_view entry) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(entry);
  return path;
}

Location Locate(std::string_view name, const EnvLookup& env, const std::string& base) {
  Location loc;
  if (name.empty()) {
    loc.code = dos::kFileNotFound;
    return loc;
  }
  loc.code = dos::kPathNotFound;
  if (name.find('\0') != std::string_view::npos) return loc;  // no such DOS name
  DosName parts = SplitDosName(name);
  std::optional<std::string> folder = StartFolder(parts, env, base);
  if (!folder) return loc;
  loc.start = *folder;
  for (const std::string& part : parts.folders) {
    EntrySeen seen;
    std::optional<std::string> entry = FindEntry(*folder, part, &seen);
    if (!entry) return loc;
    *folder = JoinPath(*folder, *entry);
    if (!IsFolder(*folder, seen)) return loc;
  }
  if (parts.last.empty()) return loc;
  loc.code = dos::kOk;
  loc.folder = *folder;
  loc.part = parts.last;
  if (!HasWildcards(parts.last)) loc.existing = FindEntry(*folder, parts.last, &loc.seen);
  return loc;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace dospath

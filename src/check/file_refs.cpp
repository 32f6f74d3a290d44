#include "check/file_refs.h"

#include <sys/stat.h>

#include "platform/dos_files.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program's own lookup starts a relative name in the working folder;
// a name held by a file elsewhere starts in that file's folder, each part
// found as the lookup finds it.
dospath::Location LocateFrom(std::string_view name, const Surroundings& where) {
  const dospath::DosName parts = dospath::SplitDosName(name);
  if (parts.drive != 0 || parts.rooted || where.folder == "." || name.empty() ||
      name.find('\0') != std::string_view::npos) {
    return dospath::Locate(name, where.env);
  }
  dospath::Location loc;
  loc.code = dos::kPathNotFound;
  std::string folder = where.folder;
  for (const std::string& part : parts.folders) {
    std::optional<std::string> entry = dospath::FindEntry(folder, part);
    if (!entry) return loc;
    folder = dospath::JoinPath(folder, *entry);
    if (!IsFolder(folder)) return loc;
  }
  if (parts.last.empty()) return loc;
  loc.code = dos::kOk;
  loc.folder = folder;
  loc.part = parts.last;
  if (!dospath::HasWildcards(parts.last)) loc.existing = dospath::FindEntry(folder, parts.last);
  return loc;
}

bool DriveIsSet(char drive, const Surroundings& where, std::string& variable) {
  variable = dospath::DriveVariable(drive);
  std::optional<std::string> value = where.env ? where.env(variable) : std::nullopt;
  return value && !value->empty();
}

}  // namespace

FileRef FindNamedFile(std::string_view dosName, const Surroundings& where) {
  FileRef ref;
  const dospath::DosName parts = dospath::SplitDosName(dosName);
  if (parts.drive != 0 && !DriveIsSet(parts.drive, where, ref.variable)) {
    ref.state = FileRef::State::DriveNotSet;
    return ref;
  }
  const dospath::Location loc = LocateFrom(dosName, where);
  if (loc.code != dos::kOk) {
    ref.state = FileRef::State::FolderMissing;
    return ref;
  }
  ref.state = FileRef::State::Missing;
  if (!loc.existing || loc.existing->empty() || (*loc.existing)[0] == '.') return ref;
  struct stat st {};
  const std::string path = loc.Path();
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ref;
  ref.state = FileRef::State::Found;
  ref.path = path;
  ref.id = {st.st_dev, st.st_ino};
  return ref;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ShownPath(const std::string& path) {
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

bool IdOf(const std::string& path, FileId& id) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

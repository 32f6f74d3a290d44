#include "check/file_refs.h"

#include <sys/stat.h>

#include "platform/dos_files.h"

bool DriveIsSet(char drive, const dospath::EnvLookup& env, std::string& variable) {
  variable = dospath::DriveVariable(drive);
  std::optional<std::string> value = env ? env(variable) : std::nullopt;
  return value && !value->empty();
}

FileRef FindNamedFile(std::string_view dosName, const Surroundings& where) {
  FileRef ref;
  const dospath::DosName parts = dospath::SplitDosName(dosName);
  if (parts.drive != 0 && !DriveIsSet(parts.drive, where.env, ref.variable)) {
    ref.state = FileRef::State::DriveNotSet;
    return ref;
  }
  // A name held by a file elsewhere starts in that file's folder.
  const dospath::Location loc = dospath::Locate(dosName, where.env, where.folder);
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

std::string ShownPath(const std::string& path) {
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

bool IdOf(const std::string& path, FileId& id) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

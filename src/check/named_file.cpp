#include "check/named_file.h"

#include "check/file_refs.h"
#include "check/reader_lines.h"
#include "platform/dos_files.h"
#include "script/script_format.h"

bool LocateNamedFile(const std::string& name, const dospath::EnvLookup& env, std::string& path,
                     std::string& why) {
  const dospath::Location loc = dospath::Locate(name, env);
  if (loc.code != dos::kOk || !loc.existing) {
    const dospath::DosName parts = dospath::SplitDosName(name);
    std::string variable;
    const bool driveUnset = parts.drive != 0 && !DriveIsSet(parts.drive, env, variable);
    why = driveUnset ? "not found (" + variable + " is not set)" : "not found";
    return false;
  }
  path = loc.Path();
  return true;
}

FileKind KindOfFile(const std::string& path) {
  if (dospath::MatchesDosPattern("*.CNF", path)) return FileKind::Config;
  if (dospath::MatchesDosPattern("*.DAT", path)) return FileKind::Script;
  const int first = FirstByteOf(path);
  if (first < 0) return FileKind::Script;
  const char marker[1] = {static_cast<char>(first)};
  return LineKindOf(std::string_view(marker, 1)) != nullptr ? FileKind::Script : FileKind::Config;
}

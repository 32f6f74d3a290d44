#include "check/named_file.h"

#include "check/reader_lines.h"
#include "formats/script_format.h"
#include "text/text_utils.h"

FoundFile LocateNamedFile(FileReading& files, const std::string& name, std::string& why) {
  // A name given on the command line may be anywhere.
  FoundFile found = files.Find(name, ".", "/");
  // `why` stays untouched when the file is found. A link that leads outside reads as plain "not
  // found", so a caller that needs the difference must look at the state.
  switch (found.state) {
    case FoundFile::State::Found: break;
    case FoundFile::State::DriveNotSet:
      why = "not found (" + found.variable + " is not set)";
      break;
    case FoundFile::State::NotAFile:
    case FoundFile::State::CannotFollow: why = found.why; break;
    case FoundFile::State::Missing:
    case FoundFile::State::FolderMissing:
    case FoundFile::State::LinkOutside:
    case FoundFile::State::Outside: why = "not found"; break;
  }
  return found;
}

bool HasExtension(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() &&
         SameIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

FileKind KindOfFile(FileReading& files, const FoundFile& file) {
  if (HasExtension(file.path, ".CNF")) return FileKind::Config;
  if (HasExtension(file.path, ".DAT")) return FileKind::Script;
  const int first = FirstByteOf(files, file);
  if (first < 0) return FileKind::Script;
  const char marker[1] = {static_cast<char>(first)};
  return LineKindOf(std::string_view(marker, 1)) != nullptr ? FileKind::Script : FileKind::Config;
}

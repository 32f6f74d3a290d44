#include "platform/dos_files/linux_file_state.h"

#include <sys/stat.h>

#include "text/text_utils.h"

dospath::Location LinuxFileState::Locate(std::string_view name) const {
  return dospath::Locate(name, env);
}

// A name for anything but a search: wildcards name no DOS file.
dospath::Location LinuxFileState::LocateFile(std::string_view name) const {
  if (dospath::HasWildcards(name)) {
    dospath::Location refused;
    refused.code = dos::kPathNotFound;
    return refused;
  }
  return Locate(name);
}

dospath::RealEntry LinuxFileState::Resolve(std::string_view name,
                                           dospath::RealFolders& folders) const {
  dospath::Location loc = LocateFile(name);
  if (loc.code != dos::kOk) {
    dospath::RealEntry failed;
    failed.code = loc.code;
    return failed;
  }
  return dospath::Resolve(loc, UpperCaseCopy(loc.part), folders);
}

dospath::RealEntry LinuxFileState::Resolve(std::string_view name) const {
  dospath::RealFolders folders;
  return Resolve(name, folders);
}

LinuxFileState::Claim* LinuxFileState::ClaimOfHandle(int handle) {
  for (auto& [name, claim] : claims) {
    if (claim.replacement.Get() == handle && handle >= 0) return &claim;
  }
  return nullptr;
}

LinuxFileState::Claim* LinuxFileState::ClaimOfBackup(std::string_view backupName) {
  for (auto& [name, claim] : claims) {
    if (!claim.backup.entry.empty() && claim.backupName == backupName) return &claim;
  }
  return nullptr;
}

bool HiddenFromSearch(const std::string& entry, int mask) {
  return entry.empty() || (entry[0] == '.' && (mask & dos::kHiddenAttribute) == 0);
}

bool CountsForSearch(const std::string& folder, const std::string& entry, int mask,
                     const dospath::EntrySeen& seen) {
  if (HiddenFromSearch(entry, mask)) return false;
  struct stat st = seen.st;
  if ((!seen.known || seen.IsLink()) && stat(dospath::JoinPath(folder, entry).c_str(), &st) != 0) {
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  return S_ISDIR(st.st_mode) && (mask & dos::kDirectoryAttribute) != 0;
}

bool SearchFinds(const dospath::Location& loc, int mask) {
  return loc.code == dos::kOk && loc.existing &&
         CountsForSearch(loc.folder, *loc.existing, mask, loc.seen);
}

const std::string& LinuxFileState::WorkingFolderShown(const EntryFacts& folder) {
  const bool same =
      working_.known && folder.ok && working_.dev == folder.dev && working_.ino == folder.ino;
  if (!same) {
    working_ = {folder.ok, folder.dev, folder.ino, dospath::RealPath(".").value_or(".")};
  }
  return working_.path;
}

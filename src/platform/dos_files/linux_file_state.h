// What the DOS file services and the rewrite services of one process
// share: where a DOS name leads (drive letters looked up through `env`),
// and the claims this process holds, with their rewrites' hidden files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files/descriptor.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/real_path.h"
#include "platform/dos_files/rewrite_decisions.h"

// The folder of a rewrite, looked at once through the descriptor that the
// rewrite holds open: the checks of the backup and of the new version ask
// it again of that descriptor, never of a path that may lead elsewhere.
struct FolderFacts {
  bool looked = false;
  EntryFacts facts;
  bool fixed = false;            // its attributes keep its entries as they are
  std::optional<bool> readOnly;  // on a file system mounted read-only
};

struct LinuxFileState {
  // A hidden file of this process's: its entry in the claim's folder and
  // which file it must still be.
  struct Hidden {
    std::string entry;  // empty: none
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;  // the mode this process gave it
  };
  // A base name claimed by this process, and the rewrite of the file it
  // was claimed for: its new version and the backup waiting for its name.
  struct Claim {
    Descriptor folderFd;      // the file's folder, held open
    FolderFacts folderFacts;  // asked of folderFd once
    std::string folder;       // the real folder of the file
    std::string entry;        // the file's entry there
    std::string claimEntry;   // the claim's entry there
    fileclaim::Held lock;     // the claim's file, its descriptor holding the lock
    uid_t me = 0;             // the user the program runs as
    Hidden newVersion;
    struct stat newVersionSeen {};  // its owner, group and mode, as this process made them
    // The new version, while open: the command's handle on it, which the
    // command closes (CloseFile, the commit) or the release does.
    Descriptor replacement;
    bool handedOut = false;  // the new version was given to the command
    Hidden backup;
    std::string backupName;   // as the program holds it
    Descriptor backupFolder;  // the older backup's folder, where it is not the file's
    // The backup, open for reading since it was made, until the command
    // opens it (OpenForReading hands this descriptor out once).
    Descriptor backupReader;
    std::string backupEntry;           // the older backup's entry, to be replaced
    std::optional<mode_t> createMode;  // what the umask leaves of 0666, seen at the create
    // The name was found straight in the folder it starts from, as no
    // link: a name beside it is an entry of this folder.
    bool direct = false;
    bool found = false;  // a search for files found the name when it was claimed
    // What the claim's file was when first looked at, and whether no
    // rename could replace it then.
    bool fileLooked = false;
    EntryFacts fileFacts;
    bool fileBlocked = false;
    bool committed = false;
    bool backupLeft = false;  // the backup could not be removed: its new version stays too
    DosCode trouble;          // what the commit could not finish after the rename

    // Committed, with the backup left under its hidden name: the previous
    // version's only name, which keeps the claim's name beside it for the
    // next claim to put it in place.
    bool PreviousLeftHidden() const { return committed && !backup.entry.empty(); }
    // The older backup's folder, the file's when it lies beside it.
    int BackupFolderFd() const {
      return backupFolder.IsOpen() ? backupFolder.Get() : folderFd.Get();
    }
  };

  explicit LinuxFileState(dospath::EnvLookup lookup) : env(std::move(lookup)) {}

  // The working folder's path, as reports show it, for the folder that
  // `folder` is (what a claim saw of the working folder it opened): asked
  // of the system again whenever that is another folder than the one it
  // was asked for. Only shown: a folder moved meanwhile shows its old path.
  const std::string& WorkingFolderShown(const EntryFacts& folder);

  dospath::Location Locate(std::string_view name) const;
  // The same for a name that must name one file: wildcards are refused (3).
  dospath::Location LocateFile(std::string_view name) const;
  // Where a name leads, its links followed: the existing entry, or a new
  // one in capitals, as DOS stores names.
  dospath::RealEntry Resolve(std::string_view name) const;
  // The same, the real folders already asked for in this call known.
  dospath::RealEntry Resolve(std::string_view name, dospath::RealFolders& folders) const;
  // The claim whose new version is open as `handle`, or whose backup
  // waits for the name `backupName`; null when there is none.
  Claim* ClaimOfHandle(int handle);
  Claim* ClaimOfBackup(std::string_view backupName);

  dospath::EnvLookup env;
  std::map<std::string, Claim, std::less<>> claims;  // by the name as the program holds it

 private:
  struct ShownFolder {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
  };
  ShownFolder working_;
};

// Names that begin with "." are hidden: a search finds them only with the
// hidden bit in its attribute mask.
bool HiddenFromSearch(const std::string& entry, int mask);
// Whether an entry counts for a search with this attribute mask: regular
// files always, folders with the directory bit, hidden names as above;
// devices, pipes and sockets are never found. An entry that its lookup saw
// as no link is what the lookup saw.
bool CountsForSearch(const std::string& folder, const std::string& entry, int mask,
                     const dospath::EntrySeen& seen = {});
// The same for a name that its lookup found (a name that names one file).
bool SearchFinds(const dospath::Location& loc, int mask);

// The services that keep a file whole while it is rewritten: the claim on
// its base name, its new version and its backup under hidden names beside
// it, the commit that gives them their names, and the sweep of what a
// killed process left behind.
//
// The commit, step by step, and what a kill between two steps leaves:
//   1. the new version is flushed to the disk and closed
//      (killed before: the file and its older backup as they were, two
//      hidden files that the next start removes);
//   2. the new version's entry is checked to be still the file written,
//      and renamed over the file's name
//      (killed after: the name holds the new version, the older backup is
//      as it was, the hidden backup goes at the next start);
//   3. the hidden backup is renamed over the older backup
//      (killed after: the name holds the new version, the backup the
//      previous one, a claim that the next start removes);
//   4. the folder is flushed, so that a power loss keeps both names.
// At no step is the backup a second name of the file: the hidden backup
// is one only while the file holds its previous version.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/linux_files.h"
#include "text/text_utils.h"

namespace {

constexpr int kDriveLetters = 26;
constexpr int kNameTries = 4;
constexpr int kVisibleNames = 100;

// The mode of a file the program creates: what the umask leaves of 0666.
mode_t CreateMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A file system without hard links (FAT, some network folders) refuses
// them with one of these; the backup is then a copy.
bool HasNoLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == EXDEV || err == ENOSYS;
}

DosCode CopyBytes(int from, int to) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SystemResult(n == 0);
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w == 0) return dos::kAccessDenied;  // no room left
      if (w < 0) return SystemResult(false);
      done += w;
    }
  }
}

// Whether the attributes of an open file or folder keep its entries as
// they are (immutable or append-only).
bool AttributesFix(int fd) {
  int attributes = 0;
  return ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 &&
         (attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// One statx of an entry (never through a link) or, with AT_EMPTY_PATH, of
// the open folder itself.
EntryFacts LookAt(int dirFd, const char* path, int flags) {
  struct statx sx {};
  EntryFacts facts;
  if (statx(dirFd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) {
    return facts;
  }
  facts.ok = true;
  facts.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  facts.uid = sx.stx_uid;
  facts.mode = sx.stx_mode;
  if ((sx.stx_mask & STATX_MNT_ID) != 0) facts.mount = sx.stx_mnt_id;
  constexpr std::uint64_t kFixing = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  const bool told = (sx.stx_attributes_mask & kFixing) == kFixing;
  if (told) facts.fixed = (sx.stx_attributes & kFixing) != 0;
  return facts;
}

// The rewrite's folder, looked at the first time a check needs it.
const FolderFacts& LookedAt(FolderFacts& folder, int folderFd) {
  if (folder.looked) return folder;
  folder.looked = true;
  folder.facts = LookAt(folderFd, "", AT_EMPTY_PATH);
  folder.fixed = folder.facts.fixed ? *folder.facts.fixed : AttributesFix(folderFd);
  return folder;
}

// A folder in which no rename can replace an entry: one that its
// attributes fix, or on a file system mounted read-only.
bool FolderRefusesRenames(FolderFacts& folder, int folderFd) {
  if (!folder.readOnly) {
    struct statvfs vfs {};
    folder.readOnly = fstatvfs(folderFd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
  }
  return *folder.readOnly || LookedAt(folder, folderFd).fixed;
}

// A sticky folder lets only the owner of an entry (or of the folder)
// replace it.
bool StickyRefuses(const EntryFacts& folder, const EntryFacts& entry) {
  if ((folder.mode & S_ISVTX) == 0) return false;
  const uid_t me = geteuid();
  return me != 0 && entry.uid != me && folder.uid != me;
}

// Whether the attributes of the entry fix it: a regular file's are in its
// statx where the file system tells them; else they are asked of the
// entry opened (never through a link).
bool EntryFixed(int folderFd, const std::string& entry, const EntryFacts& facts) {
  if (S_ISREG(facts.mode) && facts.fixed) return *facts.fixed;
  int fd =
      openat(folderFd, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool fixed = AttributesFix(fd);
  close(fd);
  return fixed;
}

// An existing entry that no rename can replace: a folder, a file that its
// attributes fix, a mount point (a file bound over another), or another
// owner's file in a sticky folder. Found at the start, so that no dialogue
// is answered for a version that cannot be put in place. `entry` gives
// what the check saw of it (not ok: it is not there).
bool CannotBeReplaced(FolderFacts& folderFacts, int folderFd, const std::string& name,
                      EntryFacts& entry) {
  entry = LookAt(folderFd, name.c_str(), 0);
  if (!entry.ok) return false;
  const EntryFacts& folder = LookedAt(folderFacts, folderFd).facts;
  if (S_ISDIR(entry.mode) || !folder.ok) return true;
  if (entry.dev != folder.dev || StickyRefuses(folder, entry)) return true;
  if (entry.mount != folder.mount) return true;
  return EntryFixed(folderFd, name, entry);
}

// A hidden file is as readable as the file it stands beside, so that
// another user of a shared folder can tell what it is: the file the check
// just saw, or what its path leads to.
mode_t HiddenMode(mode_t createMode, const EntryFacts& file, const std::string& path) {
  struct stat st {};
  mode_t readers = 0;
  if (file.ok && S_ISREG(file.mode)) {
    readers = file.mode & 0044;
  } else if (stat(path.c_str(), &st) == 0) {
    readers = st.st_mode & 0044;
  }
  return createMode | 0600 | readers;
}

mode_t CreateModeOf(std::optional<mode_t>& known) {
  if (!known) known = CreateMode();
  return *known;
}

int OpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Removes what no running process claims in a folder; the hidden files of
// `ownBase`, which this process has just claimed, are a killed run's.
void SweepFolder(int folderFd, const std::string& ownBase) {
  for (const std::string& entry : dospath::FolderEntriesAt(folderFd)) {
    bool hidden = fileclaim::IsHiddenName(entry);
    if (!hidden && !fileclaim::IsClaimName(entry)) continue;
    if (fileclaim::BaseOf(entry) != ownBase) {
      fileclaim::RemoveIfAbandoned(folderFd, entry);
    } else if (hidden && unlinkat(folderFd, entry.c_str(), 0) != 0) {
      // A leftover that cannot be removed is never used: it stays.
    }
  }
}

// The older backup must be one that the commit can replace, and one that
// DOS would delete: a file that nobody may write stays.
bool OlderBackupRefused(FolderFacts& facts, int folderFd, const dospath::RealEntry& older) {
  if (FolderRefusesRenames(facts, folderFd)) return true;
  if (!older.exists) return false;
  EntryFacts entry;
  const bool blocked = CannotBeReplaced(facts, folderFd, older.entry, entry);
  if (!entry.ok) return true;
  return !S_ISREG(entry.mode) || (entry.mode & 0222) == 0 || blocked;
}

bool IsSpecialEntry(const dospath::RealEntry& file) {
  struct stat st {};
  if (file.code != dos::kOk || !file.exists || !dospath::StatFollowed(file, st)) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

LinuxFiles::~LinuxFiles() {
  // This class's own release: a derived one has already been destroyed.
  // What a release leaves goes at the next start.
  while (!claims_.empty()) (void)LinuxFiles::ReleaseFile(claims_.begin()->first);
}

DosCode LinuxFiles::RenameEntry(int fromFolder, const std::string& from, int toFolder,
                                const std::string& to) {
  return SystemResult(renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0);
}

DosCode LinuxFiles::FlushHandle(int fd) {
  if (!flushing_) return dos::kOk;
  return SystemResult(fsync(fd) == 0);
}

int LinuxFiles::LinkEntry(const std::string& from, int folderFd, const std::string& to) {
  return linkat(AT_FDCWD, from.c_str(), folderFd, to.c_str(), 0) == 0 ? 0 : errno;
}

bool LinuxFiles::IsSpecialFile(std::string_view name) {
  dospath::Location loc = LocateFile(name);
  if (loc.code != dos::kOk || !loc.existing) return false;
  // What the lookup of a direct name saw is what it is.
  if (loc.Direct()) {
    return !S_ISREG(loc.seen.st.st_mode) && !S_ISDIR(loc.seen.st.st_mode);
  }
  return IsSpecialEntry(dospath::Resolve(loc, UpperCaseCopy(loc.part)));
}

// A copy of `from` as the new entry `to` of the folder: flushed, with the
// file's attributes.
DosCode LinuxFiles::CopyInto(const std::string& from, int folderFd, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return SystemResult(false);
  struct stat st {};
  int out = -1;
  DosCode code = SystemResult(fstat(in, &st) == 0);
  if (code.Ok()) {
    out = openat(folderFd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    code = SystemResult(out >= 0);
  }
  if (code.Ok()) code = CopyBytes(in, out);
  if (code.Ok()) code = SystemResult(fchmod(out, st.st_mode & 07777) == 0);
  if (code.Ok()) code = FlushHandle(out);
  close(in);  // read only: nothing of the copy depends on it
  if (out >= 0) {
    const DosCode closed = SystemResult(close(out) == 0 || errno == EINTR);
    if (code.Ok()) code = closed;
  }
  if (!code.Ok() && out >= 0 && unlinkat(folderFd, to.c_str(), 0) != 0) {
    // A half copy under a hidden name goes at the next start.
  }
  return code;
}

// The hidden backup of the claim's file: a second name of it, or a copy.
DosCode LinuxFiles::MakeHidden(Claim& claim, const std::string& source) {
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  for (int i = 0; i < kNameTries; ++i) {
    std::string entry = fileclaim::HiddenName(base, fileclaim::Kind::Backup);
    const int linkErr = LinkEntry(source, claim.folderFd, entry);
    DosCode code =
        HasNoLinks(linkErr) ? CopyInto(source, claim.folderFd, entry) : DosCodeFromErrno(linkErr);
    if (code == dos::kFileExists) continue;  // taken meanwhile: another name
    if (!code.Ok()) return code;
    struct stat st {};
    if (fstatat(claim.folderFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return SystemResult(false);
    }
    claim.backup = Hidden{entry, st.st_dev, st.st_ino};
    PublishCrashRestore(&claim);
    return dos::kOk;
  }
  return dos::kAccessDenied;
}

DosCode LinuxFiles::PrepareBackup(std::string_view from, std::string_view to) {
  DosCode code = ClaimFile(from);
  if (code != dos::kOk) return code;
  Claim& claim = claims_.find(from)->second;
  dospath::RealFolders folders;  // the folder both names start from is looked up once
  dospath::RealEntry source = Resolve(from, folders);
  if (source.code != dos::kOk) return source.code;
  if (!source.exists) return dos::kFileNotFound;
  // A real path has no link left: its lstat is what the lookup saw.
  struct stat st = source.seen.st;
  if (!source.seen.known && lstat(source.Path().c_str(), &st) != 0) return SystemResult(false);
  EntryFacts file;
  if (!S_ISREG(st.st_mode) ||
      CannotBeReplaced(claim.folderFacts, claim.folderFd, claim.entry, file)) {
    return dos::kAccessDenied;
  }
  dospath::RealEntry older = Resolve(to, folders);
  if (older.code != dos::kOk) return older.code;
  if ((older.folder == claim.folder && older.entry == claim.entry) || claim.committed ||
      !claim.backup.entry.empty()) {
    return dos::kAccessDenied;
  }
  return PlaceBackup(claim, source, older, to);
}

// The hidden backup of the claim's file, to take the place of the older
// backup `older` at the commit. An older backup beside the file is in the
// folder that the claim holds open and has looked at already.
DosCode LinuxFiles::PlaceBackup(Claim& claim, const dospath::RealEntry& source,
                                const dospath::RealEntry& older, std::string_view to) {
  const bool beside = older.folder == claim.folder;
  const int olderFolder = beside ? claim.folderFd : OpenFolder(older.folder);
  if (olderFolder < 0) return SystemResult(false);
  FolderFacts elsewhere;
  FolderFacts& facts = beside ? claim.folderFacts : elsewhere;
  DosCode code = OlderBackupRefused(facts, olderFolder, older) ? DosCode(dos::kAccessDenied)
                                                               : MakeHidden(claim, source.Path());
  if (code != dos::kOk) {
    if (!beside) close(olderFolder);
    return code;
  }
  claim.backupName = std::string(to);
  claim.backupFolderFd = olderFolder;
  claim.backupEntry = older.entry;
  return dos::kOk;
}

bool LinuxFiles::LeadsThrough(std::string_view name, std::string_view other) {
  // Nothing leads through an entry that is not there: the name is looked
  // up only when `other` is.
  dospath::Location b = LocateFile(other);
  if (b.code != dos::kOk || !b.existing) return false;
  dospath::Location a = LocateFile(name);
  return a.code == dos::kOk && dospath::PassesThrough(a, b);
}

DosCode LinuxFiles::ClaimFile(std::string_view name) {
  if (claims_.find(name) != claims_.end()) return dos::kOk;
  dospath::RealEntry file = Resolve(name);
  if (file.code != dos::kOk) return file.code;
  if (IsSpecialEntry(file)) return dos::kAccessDenied;
  return TakeClaim(name, file);
}

// The claim on the base name of `file`, which the name resolved to.
DosCode LinuxFiles::TakeClaim(std::string_view name, const dospath::RealEntry& file) {
  Claim claim;
  claim.folder = file.folder;
  claim.entry = file.entry;
  const std::string base = fileclaim::BaseOfFile(file.entry);
  claim.claimEntry = fileclaim::ClaimName(base);
  claim.folderFd = OpenFolder(file.folder);
  if (claim.folderFd < 0) return SystemResult(false);
  if (LookedAt(claim.folderFacts, claim.folderFd).fixed) {
    // A folder that keeps its entries would keep the claim's as well.
    close(claim.folderFd);
    return dos::kAccessDenied;
  }
  fileclaim::Held held = fileclaim::Claim(claim.folderFd, claim.claimEntry);
  if (held.code != dos::kOk) {
    close(claim.folderFd);
    return held.code;
  }
  claim.lockFd = held.fd;
  claim.lockDev = held.dev;
  claim.lockIno = held.ino;
  SweepFolder(claim.folderFd, base);  // what a killed run left
  PublishCrashRestore(&claims_.emplace(std::string(name), claim).first->second);
  return dos::kOk;
}

DosCode LinuxFiles::ReleaseFile(std::string_view name) {
  auto it = claims_.find(name);
  if (it == claims_.end()) return dos::kOk;
  Claim& claim = it->second;
  if (claim.replacement >= 0) close(claim.replacement);
  DosCode removed;
  if (!claim.committed && !claim.newVersion.entry.empty()) {
    const Hidden& h = claim.newVersion;
    removed = fileclaim::RemoveIfSame(claim.folderFd, h.entry, h.dev, h.ino);
  }
  DosCode code = LinuxFiles::DeleteOwnFile(claim.backupName);
  if (code.Ok()) code = removed;
  if (code == dos::kOk) code = claim.trouble;
  PublishCrashRestore(nullptr);
  fileclaim::Release(claim.folderFd, claim.claimEntry,
                     fileclaim::Held{dos::kOk, claim.lockFd, claim.lockDev, claim.lockIno});
  if (claim.backupFolderFd >= 0 && claim.backupFolderFd != claim.folderFd) {
    close(claim.backupFolderFd);
  }
  close(claim.folderFd);
  claims_.erase(it);
  return code;
}

DosCode LinuxFiles::CreateReplacement(std::string_view name, int& handle) {
  handle = -1;
  DosCode code = ClaimFile(name);
  if (code != dos::kOk) return code;
  Claim& claim = claims_.find(name)->second;
  EntryFacts file;
  if (claim.committed || !claim.newVersion.entry.empty() ||
      CannotBeReplaced(claim.folderFacts, claim.folderFd, claim.entry, file) ||
      FolderRefusesRenames(claim.folderFacts, claim.folderFd)) {
    return dos::kAccessDenied;
  }
  const std::string path = dospath::JoinPath(claim.folder, claim.entry);
  return CreateHidden(claim, HiddenMode(CreateModeOf(claim.createMode), file, path), handle);
}

// The new version under a fresh hidden name, with the mode `mode` (given
// again only where the umask or the folder's defaults made another).
DosCode LinuxFiles::CreateHidden(Claim& claim, mode_t mode, int& handle) {
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  for (int i = 0; i < kNameTries; ++i) {
    std::string entry = fileclaim::HiddenName(base, fileclaim::Kind::NewVersion);
    int fd = openat(claim.folderFd, entry.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return SystemResult(false);
    claim.newVersion.entry = entry;
    struct stat st {};
    if (fstat(fd, &st) != 0 || ((st.st_mode & 07777) != mode && fchmod(fd, mode) != 0)) {
      const DosCode code = SystemResult(false);
      close(fd);
      return code;  // the entry goes with the claim
    }
    claim.newVersion = Hidden{entry, st.st_dev, st.st_ino, mode};
    claim.replacement = fd;
    handle = fd;
    PublishCrashRestore(&claim);
    return dos::kOk;
  }
  return dos::kAccessDenied;
}

LinuxFiles::Claim* LinuxFiles::ClaimOfHandle(int handle) {
  for (auto& [name, claim] : claims_) {
    if (claim.replacement == handle && handle >= 0) return &claim;
  }
  return nullptr;
}

LinuxFiles::Claim* LinuxFiles::ClaimOfBackup(std::string_view backupName) {
  for (auto& [name, claim] : claims_) {
    if (!claim.backup.entry.empty() && claim.backupName == backupName) return &claim;
  }
  return nullptr;
}

// Steps 1 and 2 of the commit; 0, or the DOS code of the failure, the
// file and its older backup untouched.
DosCode LinuxFiles::CommitSteps(Claim& claim, int handle) {
  // Its mode is the one this process gave it: it changes only where the
  // hidden mode was not the final one already.
  const mode_t final = CreateModeOf(claim.createMode);
  bool written =
      (claim.newVersion.mode == final || fchmod(handle, final) == 0) && FlushHandle(handle) == 0;
  int closed = close(handle);
  if (!written || (closed != 0 && errno != EINTR)) return dos::kDiskWriteError;
  struct stat st {};
  const Hidden& h = claim.newVersion;
  if (fstatat(claim.folderFd, h.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      st.st_dev != h.dev || st.st_ino != h.ino) {
    return dos::kAccessDenied;  // not the file written: never put in place
  }
  return RenameEntry(claim.folderFd, h.entry, claim.folderFd, claim.entry);
}

DosCode LinuxFiles::CommitReplacement(int handle, std::string& kept) {
  kept.clear();
  Claim* claim = ClaimOfHandle(handle);
  if (claim == nullptr) {
    close(handle);
    return dos::kInvalidHandle;
  }
  claim->replacement = -1;
  DosCode code = CommitSteps(*claim, handle);
  if (code != dos::kOk) {
    KeepVisible(*claim, kept);
    return code;
  }
  claim->committed = true;
  claim->newVersion = Hidden{};
  PublishCrashRestore(claim);
  if (!claim->backup.entry.empty()) {
    const DosCode renamed = RenameEntry(claim->folderFd, claim->backup.entry, claim->backupFolderFd,
                                        claim->backupEntry);
    if (renamed.Ok()) claim->backup = Hidden{};
    claim->trouble = renamed;
    PublishCrashRestore(claim);
  }
  // Once renamed, the name holds a whole version whatever the folder's
  // flush gives: at worst, after a power loss, the previous one.
  if (!FlushHandle(claim->folderFd).Ok() && claim->trouble.Ok()) {
    claim->trouble = dos::kDiskWriteError;
  }
  return dos::kOk;
}

// A new version that could not take its name keeps the operator's answers
// under a visible name beside the file: BASE.NEW, else BASE.N01 to N99.
void LinuxFiles::KeepVisible(Claim& claim, std::string& kept) {
  const Hidden& h = claim.newVersion;
  struct stat st {};
  if (h.entry.empty() || fstatat(claim.folderFd, h.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      st.st_dev != h.dev || st.st_ino != h.ino) {
    return;
  }
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  for (int i = 0; i < kVisibleNames; ++i) {
    // NAME.NEW, then NAME.N01 to NAME.N99.
    std::string entry = base;
    entry += i == 0 ? ".NEW" : (i < 10 ? ".N0" : ".N");
    if (i > 0) entry += std::to_string(i);
    if (linkat(claim.folderFd, h.entry.c_str(), claim.folderFd, entry.c_str(), 0) != 0) continue;
    if (unlinkat(claim.folderFd, h.entry.c_str(), 0) == 0) claim.newVersion = Hidden{};
    kept = dospath::JoinPath(claim.folder, entry);
    return;
  }
}

DosCode LinuxFiles::DeleteOwnFile(std::string_view name) {
  Claim* claim = name.empty() ? nullptr : ClaimOfBackup(name);
  if (claim == nullptr) return dos::kOk;
  const Hidden h = claim->backup;
  claim->backup = Hidden{};
  PublishCrashRestore(claim);
  return fileclaim::RemoveIfSame(claim->folderFd, h.entry, h.dev, h.ino);
}

void LinuxFiles::SweepLeftovers() {
  std::vector<std::string> folders = {"."};
  for (int i = 0; i < kDriveLetters; ++i) {
    std::optional<std::string> folder = env_(dospath::DriveVariable(static_cast<char>('A' + i)));
    if (folder && !folder->empty()) folders.push_back(*folder);
  }
  for (const std::string& folder : folders) {
    int fd = OpenFolder(folder);
    if (fd < 0) continue;
    SweepFolder(fd, std::string());
    close(fd);
  }
}

// The fault handler's record follows the hidden files of the claim that
// last changed them.
void LinuxFiles::PublishCrashRestore(const Claim* claim) {
  crash_restore::Entry newVersion;
  crash_restore::Entry backup;
  crash_restore::Entry held;
  if (claim != nullptr) {
    held = {dospath::JoinPath(claim->folder, claim->claimEntry), claim->lockDev, claim->lockIno};
  }
  if (claim != nullptr && !claim->committed && !claim->newVersion.entry.empty()) {
    const Hidden& h = claim->newVersion;
    newVersion = {dospath::JoinPath(claim->folder, h.entry), h.dev, h.ino};
  }
  if (claim != nullptr && !claim->backup.entry.empty()) {
    const Hidden& h = claim->backup;
    backup = {dospath::JoinPath(claim->folder, h.entry), h.dev, h.ino};
  }
  crash_restore::Arm(newVersion, backup, held);
}

// The services that keep a file whole while it is rewritten: the claim on
// its base name, its new version and its backup under hidden names beside
// it, the commit that gives them their names, and the sweep of what a
// killed process left behind.
//
// The states a rewrite passes through, and what a kill in each leaves
// (the next claim of the base finishes it):
//   0. claimed: nothing of the operator's touched;
//   1. prepared: the new version created empty, then the backup made as
//      a second name of the file (or a flushed copy) under hidden names
//      fixed by the base (killed: both hidden names go);
//   2. written: the new version filled during the dialogue (the same);
//   3. committing: the new version given the owner, group and mode that
//      the file had when the rewrite began, flushed and closed (the same);
//   4. renamed: the new version's entry checked to be still the file
//      written, and renamed over the file's name (killed: the name holds
//      the new version; the hidden backup, now without its partner, is
//      the previous version's only name and takes the backup's name);
//   5. backed up: the hidden backup renamed over the older backup, or,
//      where that fails, to BASE.OLD beside the file (or, failing that
//      too, left for the next claim as in 4);
//   6. flushed: the file's folder and the backup's, where that is another.
// At no step is the backup a second name of the file: the hidden backup
// is one only while the file holds its previous version.
#include "platform/dos_files/linux_rewrite.h"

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
#include <utility>
#include <vector>

#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/descriptor.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/file_claim.h"
#include "platform/dos_files/leftovers.h"
#include "platform/dos_files/rewrite_decisions.h"
#include "platform/dos_files/system_calls.h"
#include "platform/dos_files/system_result.h"
#include "text/text_utils.h"

namespace {

DosCode CopyBytes(int from, int to) {
  char buffer[16384];
  for (;;) {
    ssize_t n = syscalls::Calls().read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SystemResult(n == 0);
    for (ssize_t done = 0; done < n;) {
      ssize_t w = syscalls::Calls().write(to, buffer + done, static_cast<std::size_t>(n - done));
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
  facts.ino = sx.stx_ino;
  facts.uid = sx.stx_uid;
  facts.gid = sx.stx_gid;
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

// Whether the attributes of the entry, opened (never through a link),
// fix it.
bool EntryFixed(int folderFd, const std::string& entry) {
  const Descriptor fd(
      openat(folderFd, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  return fd.IsOpen() && AttributesFix(fd.Get());
}

// An existing entry that no rename can replace (ReplacingOf), found at
// the start, so that no dialogue is answered for a version that cannot be
// put in place. `entry` gives what the check saw of it (not ok: it is not
// there).
bool CannotBeReplaced(FolderFacts& folderFacts, int folderFd, const std::string& name,
                      const EntryFacts& entry, uid_t me) {
  const EntryFacts& folder = entry.ok ? LookedAt(folderFacts, folderFd).facts : entry;
  switch (ReplacingOf(folder, entry, me)) {
    case Replacing::Allowed: return false;
    case Replacing::Refused: return true;
    case Replacing::AskAttributes: return EntryFixed(folderFd, name);
  }
  return true;
}

// The entry of the open folder that a name names, found as DOS names are
// found, each form one statx through the folder: the lookup and what the
// checks ask of the entry in one call. `facts` is what was seen of it.
std::optional<std::string> FindThrough(int folderFd, std::string_view part, EntryFacts& facts) {
  return dospath::FindForm(part, [&](const std::string& form) {
    facts = LookAt(folderFd, form.c_str(), 0);
    return facts.ok;
  });
}

// The mode of the file the check just saw, or, where it saw none, of what
// its path leads to: what a hidden file beside it may show of it.
mode_t FileModeBeside(const EntryFacts& file, int folderFd, const std::string& entry) {
  struct stat st {};
  if (file.ok && S_ISREG(file.mode)) return file.mode;
  return fstatat(folderFd, entry.c_str(), &st, 0) == 0 ? st.st_mode : 0;
}

Descriptor OpenFolder(const std::string& folder) {
  return Descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Gives the open file `fd`, which has the owner, group and mode `now`
// (a new version made by this process), the owner, group and mode of the
// file `old`: what could not be kept is in `kept`.
bool CarryOwnership(int fd, const struct stat& now, const struct stat& old, CommitKept& kept) {
  const syscalls::Table& sys = syscalls::Calls();
  bool ownerKept = now.st_uid == old.st_uid;
  bool groupKept = now.st_gid == old.st_gid;
  if (!ownerKept || !groupKept) {
    if (sys.fchown(fd, old.st_uid, old.st_gid) == 0) {
      ownerKept = groupKept = true;
    } else if (!groupKept && sys.fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
      groupKept = true;  // a group this user belongs to
    }
  }
  const mode_t mode = ModeKept(old.st_mode, ownerKept, groupKept);
  if (!ownerKept || !groupKept) {
    kept.ownerChanged = true;
    kept.oldUid = old.st_uid;
    kept.oldGid = old.st_gid;
    kept.uid = ownerKept ? old.st_uid : now.st_uid;
    kept.gid = groupKept ? old.st_gid : now.st_gid;
    kept.mode = mode;
  }
  return (now.st_mode & 07777) == mode || sys.fchmod(fd, mode) == 0;
}

// Whether the older backup, in the folder `folderFd`, is one that the
// commit may not replace (OlderBackupRefused). `seen`: what its lookup
// through that folder saw of it (null: it is looked at here).
bool OlderBackupRefusedIn(FolderFacts& facts, int folderFd, const dospath::RealEntry& older,
                          uid_t me, const EntryFacts* seen) {
  const bool folderRefuses = FolderRefusesRenames(facts, folderFd);
  EntryFacts entry = seen != nullptr ? *seen : EntryFacts{};
  bool blocked = false;
  if (!folderRefuses && older.exists) {
    if (seen == nullptr) entry = LookAt(folderFd, older.entry.c_str(), 0);
    blocked = CannotBeReplaced(facts, folderFd, older.entry, entry, me);
  }
  return OlderBackupRefused(folderRefuses, older.exists, entry, blocked);
}

// A search for files: no hidden name, no folder.
constexpr int kFilesOnly = 0;

bool IsSpecialEntry(const dospath::RealEntry& file) {
  struct stat st {};
  if (file.code != dos::kOk || !file.exists || !dospath::StatFollowed(file, st)) return false;
  return IsSpecialMode(st.st_mode);
}

}  // namespace

LinuxRewriteFiles::~LinuxRewriteFiles() {
  // This class's own release: a derived one has already been destroyed.
  // What a release leaves goes at the next claim.
  while (!state_.claims.empty()) (void)LinuxRewriteFiles::ReleaseFile(state_.claims.begin()->first);
}

// The program never changes its user: it is asked at the first claim.
uid_t LinuxRewriteFiles::Me() {
  if (!me_) me_ = geteuid();
  return *me_;
}

DosCode LinuxRewriteFiles::FlushHandle(int fd) {
  if (!flushing_) return dos::kOk;
  return SystemResult(syscalls::Calls().fsync(fd) == 0);
}

bool LinuxRewriteFiles::IsSpecialFile(std::string_view name) {
  dospath::Location loc = state_.LocateFile(name);
  if (loc.code != dos::kOk || !loc.existing) return false;
  // What the lookup of a direct name saw is what it is.
  if (loc.Direct()) {
    return IsSpecialMode(loc.seen.st.st_mode);
  }
  return IsSpecialEntry(dospath::Resolve(loc, UpperCaseCopy(loc.part)));
}

// A copy of `from` as the new entry `to` of the folder: flushed, with the
// file's attributes.
DosCode LinuxRewriteFiles::CopyInto(int folderFd, const std::string& from, const std::string& to) {
  const Descriptor in(openat(folderFd, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.IsOpen()) return SystemResult(false);
  struct stat st {};
  Descriptor out;
  DosCode code = SystemResult(fstat(in.Get(), &st) == 0);
  if (code.Ok()) {
    out = Descriptor(syscalls::Calls().openat(
        folderFd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    code = SystemResult(out.IsOpen());
  }
  const bool made = out.IsOpen();
  if (code.Ok()) code = CopyBytes(in.Get(), out.Get());
  // The copy stays this user's, so that the next claim may put it in place
  // after a kill; it is no more readable than the file.
  if (code.Ok()) {
    code = SystemResult(
        syscalls::Calls().fchmod(
            out.Get(), ModeKept(st.st_mode, st.st_uid == geteuid(), st.st_gid == getegid())) == 0);
  }
  if (code.Ok()) code = FlushHandle(out.Get());
  // The copy counts only once closed; the file read closes with `in`, and
  // nothing of the copy depends on that.
  if (made) {
    const DosCode closed = SystemResult(out.Close());
    if (code.Ok()) code = closed;
  }
  if (!code.Ok() && made && syscalls::Calls().unlinkat(folderFd, to.c_str(), 0) != 0) {
    // A half copy under a hidden name goes at the next claim.
  }
  return code;
}

// A second name of the open file `fd` (its entry in /proc, followed):
// the very file that is open, whatever its name leads to meanwhile. 0, or
// the errno; ENOENT also where /proc is not there.
int LinkOpenFile(int fd, int folderFd, const std::string& entry) {
  const std::string open = "/proc/self/fd/" + std::to_string(fd);
  return syscalls::Calls().linkat(AT_FDCWD, open.c_str(), folderFd, entry.c_str(),
                                  AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

// The hidden backup of the claim's file: a second name of it, or a copy.
// What stands at its name already is not the program's (the claim's
// sweep has seen to that): the rewrite is refused (80), nothing written.
// The file open in the plan is linked as it is open, and stays open as
// the command's reading of the backup; otherwise the claim's entry is
// linked, in the folder the claim holds.
DosCode LinuxRewriteFiles::MakeHidden(Claim& claim, BackupPlan& plan) {
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  const std::string entry = fileclaim::HiddenName(base, fileclaim::Kind::Backup);
  const int folderFd = claim.folderFd.Get();
  int linkErr = ENOENT;
  if (plan.opened.IsOpen()) linkErr = LinkOpenFile(plan.opened.Get(), folderFd, entry);
  const bool linkedOpen = linkErr == 0;
  if (linkErr == ENOENT) {
    linkErr =
        syscalls::Calls().linkat(folderFd, claim.entry.c_str(), folderFd, entry.c_str(), 0) == 0
            ? 0
            : errno;
  }
  DosCode code =
      HasNoLinks(linkErr) ? CopyInto(folderFd, claim.entry, entry) : DosCodeFromErrno(linkErr);
  if (!code.Ok()) return code;
  if (linkedOpen) {
    claim.backup = Hidden{entry, plan.file.dev, plan.file.ino};
    claim.backupReader = std::move(plan.opened);
    PublishCrashRestore(&claim);
    return dos::kOk;
  }
  // The hidden name is what was made, whatever the name led to meanwhile:
  // it is opened for the command to read, and what is open is the backup.
  Descriptor reader(openat(claim.folderFd.Get(), entry.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!reader.IsOpen() || fstat(reader.Get(), &st) != 0) return SystemResult(false);
  claim.backup = Hidden{entry, st.st_dev, st.st_ino};
  if (S_ISREG(st.st_mode)) claim.backupReader = std::move(reader);
  PublishCrashRestore(&claim);
  return dos::kOk;
}

DosCode LinuxRewriteFiles::PrepareBackup(std::string_view from, std::string_view to) {
  DosCode code = ClaimFile(from);
  if (code != dos::kOk) return code;
  Claim& claim = state_.claims.find(from)->second;
  if (claim.direct && dospath::SameFolder(from, to)) return PrepareBackupBeside(claim, to);
  // A name through a link or in another folder is looked up by its path.
  if (LeadsThrough(from, to)) return dos::kAccessDenied;
  if (!SearchFinds(state_.LocateFile(from), kFilesOnly)) return dos::kFileNotFound;
  dospath::RealFolders folders;  // the folder both names start from is looked up once
  dospath::RealEntry source = state_.Resolve(from, folders);
  if (source.code != dos::kOk) return source.code;
  if (!source.exists) return dos::kFileNotFound;
  // A real path has no link left: its lstat is what the lookup saw.
  struct stat st = source.seen.st;
  if (!source.seen.known && lstat(source.Path().c_str(), &st) != 0) return SystemResult(false);
  EntryFacts file;
  if (!S_ISREG(st.st_mode) || FileCannotBeReplaced(claim, file)) return dos::kAccessDenied;
  dospath::RealEntry older = state_.Resolve(to, folders);
  if (older.code != dos::kOk) return older.code;
  if (IsClaimedEntry(claim, older) || claim.committed || !claim.backup.entry.empty()) {
    return dos::kAccessDenied;
  }
  BackupPlan plan;
  plan.older = std::move(older);
  plan.file = file;
  return PlaceBackup(claim, plan, to);
}

// The claim's file, opened through the claim's folder (never through a
// link): what is open is what the checks look at, what the backup is made
// of and what the command reads. 2 when it is not there.
DosCode LinuxRewriteFiles::OpenClaimedFile(Claim& claim, BackupPlan& plan) {
  plan.opened = Descriptor(
      syscalls::Calls().openat(claim.folderFd.Get(), claim.entry.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (!plan.opened.IsOpen()) {
    if (errno == ENOENT) return dos::kFileNotFound;
    return errno == ELOOP ? dos::kAccessDenied : SystemResult(false);
  }
  plan.file = LookAt(plan.opened.Get(), "", AT_EMPTY_PATH);
  if (!plan.file.ok) return SystemResult(false);
  KeepFileFacts(claim, plan.file);
  return dos::kOk;
}

// The backup of a file that its claim found straight in its folder, as no
// link, to take a name beside it: the file is the claim's entry, opened,
// and the older backup is found through the folder that the claim holds
// open, so that each is looked at once, where the commit renames.
DosCode LinuxRewriteFiles::PrepareBackupBeside(Claim& claim, std::string_view to) {
  const std::string part = dospath::SplitDosName(to).last;
  EntryFacts seen;
  const std::optional<std::string> found = FindThrough(claim.folderFd.Get(), part, seen);
  BackupPlan plan;
  const DosCode opened = OpenClaimedFile(claim, plan);
  // A name that is no link reaches its file through `to` only by being it.
  if (found && *found == claim.entry) return dos::kAccessDenied;
  if (!opened.Ok()) return opened;
  // What a search would not find is no file to back up.
  if (!S_ISREG(plan.file.mode) || HiddenFromSearch(claim.entry, kFilesOnly)) {
    return dos::kFileNotFound;
  }
  if (claim.fileBlocked || claim.committed || !claim.backup.entry.empty()) {
    return dos::kAccessDenied;
  }
  // An older backup that is a link is followed to where it leads.
  if (found && S_ISLNK(seen.mode)) {
    plan.older = state_.Resolve(to);
    if (plan.older.code != dos::kOk) return plan.older.code;
    if (IsClaimedEntry(claim, plan.older)) return dos::kAccessDenied;
    return PlaceBackup(claim, plan, to);
  }
  plan.older.folder = claim.folder;
  plan.older.entry = found ? *found : UpperCaseCopy(part);
  plan.older.exists = found.has_value();
  plan.olderSeen = &seen;
  return PlaceBackup(claim, plan, to);
}

// The hidden backup of the claim's file, to take the place of the older
// backup `older` at the commit. An older backup beside the file is in the
// folder that the claim holds open and has looked at already.
DosCode LinuxRewriteFiles::PlaceBackup(Claim& claim, BackupPlan& plan, std::string_view to) {
  const dospath::RealEntry& older = plan.older;
  const bool beside = older.folder == claim.folder;
  Descriptor opened = beside ? Descriptor() : OpenFolder(older.folder);
  const int olderFolder = beside ? claim.folderFd.Get() : opened.Get();
  if (olderFolder < 0) return SystemResult(false);
  FolderFacts elsewhere;
  FolderFacts& facts = beside ? claim.folderFacts : elsewhere;
  // The new version is made first: while it is there, the next claim
  // knows the backup for one that waits for the commit.
  DosCode code = OlderBackupRefusedIn(facts, olderFolder, older, claim.me, plan.olderSeen)
                     ? dos::kAccessDenied
                     : MakeNewVersion(claim, plan.file);
  if (code == dos::kOk) code = MakeHidden(claim, plan);
  if (code != dos::kOk) return code;
  claim.backupName = std::string(to);
  claim.backupFolder = std::move(opened);
  claim.backupEntry = older.entry;
  return dos::kOk;
}

bool LinuxRewriteFiles::LeadsThrough(std::string_view name, std::string_view other) {
  // Nothing leads through an entry that is not there: the name is looked
  // up only when `other` is.
  dospath::Location b = state_.LocateFile(other);
  if (b.code != dos::kOk || !b.existing) return false;
  dospath::Location a = state_.LocateFile(name);
  return a.code == dos::kOk && dospath::PassesThrough(a, b);
}

DosCode LinuxRewriteFiles::ClaimFile(std::string_view name) {
  if (state_.claims.find(name) != state_.claims.end()) return dos::kOk;
  const dospath::Location loc = state_.LocateFile(name);
  if (loc.code != dos::kOk) return loc.code;
  // A name straight in the working folder that is no link is where it was
  // found: the claim opens the working folder itself, whose path it only
  // shows. Any other name is followed to its real folder.
  const bool working = loc.start == "." && loc.folder == loc.start && !loc.seen.IsLink();
  dospath::RealEntry file;
  if (working) {
    file.entry = loc.existing.value_or(UpperCaseCopy(loc.part));
    file.exists = loc.existing.has_value();
    file.seen = loc.seen;
  } else {
    file = dospath::Resolve(loc, UpperCaseCopy(loc.part));
    if (file.code != dos::kOk) return file.code;
  }
  if (IsSpecialEntry(file)) return dos::kAccessDenied;
  Claim claim;
  claim.direct = loc.Direct();
  claim.found = SearchFinds(loc, kFilesOnly);
  return TakeClaim(name, file, working, std::move(claim));
}

bool LinuxRewriteFiles::IsClaimedEntry(Claim& claim, const dospath::RealEntry& older) {
  if (older.entry != claim.entry) return false;
  if (older.folder == claim.folder) return true;
  const EntryFacts& folder = LookedAt(claim.folderFacts, claim.folderFd.Get()).facts;
  struct stat st {};
  return folder.ok && stat(older.folder.c_str(), &st) == 0 && st.st_dev == folder.dev &&
         st.st_ino == folder.ino;
}

bool LinuxRewriteFiles::ClaimFound(std::string_view name) {
  auto it = state_.claims.find(name);
  return it != state_.claims.end() && it->second.found;
}

ClaimHeld LinuxRewriteFiles::HolderOf(std::string_view name) {
  ClaimHeld held;
  dospath::RealEntry file = state_.Resolve(name);
  if (file.code != dos::kOk) return held;
  held.claim =
      dospath::JoinPath(file.folder, fileclaim::ClaimName(fileclaim::BaseOfFile(file.entry)));
  struct stat st {};
  if (lstat(held.claim.c_str(), &st) == 0) held.pid = fileclaim::LockHolder(st.st_dev, st.st_ino);
  return held;
}

// The claim on the base name of `file`, which the name resolved to.
DosCode LinuxRewriteFiles::TakeClaim(std::string_view name, const dospath::RealEntry& file,
                                     bool working, Claim claim) {
  claim.entry = file.entry;
  claim.me = Me();
  const std::string base = fileclaim::BaseOfFile(file.entry);
  claim.claimEntry = fileclaim::ClaimName(base);
  claim.folderFd = OpenFolder(working ? std::string(".") : file.folder);
  if (!claim.folderFd.IsOpen()) return SystemResult(false);
  const FolderFacts& folder = LookedAt(claim.folderFacts, claim.folderFd.Get());
  claim.folder = working ? state_.WorkingFolderShown(folder.facts) : file.folder;
  // A folder that keeps its entries would keep the claim's as well.
  if (folder.fixed) return dos::kAccessDenied;
  claim.lock = fileclaim::Claim(claim.folderFd.Get(), claim.claimEntry);
  if (claim.lock.code != dos::kOk) return claim.lock.code;
  // What a killed run of the base left: only where a claim's name was. A
  // claim created in the folder proves that it is not mounted read-only.
  if (claim.lock.created) {
    claim.folderFacts.readOnly = false;
  } else {
    leftovers::SweepBase(claim.folderFd.Get(), base);
  }
  PublishCrashRestore(&state_.claims.emplace(std::string(name), std::move(claim)).first->second);
  return dos::kOk;
}

DosCode LinuxRewriteFiles::ReleaseFile(std::string_view name) {
  auto it = state_.claims.find(name);
  if (it == state_.claims.end()) return dos::kOk;
  Claim& claim = it->second;
  // Once committed, the hidden backup that did not take its name is the
  // previous version's only name: it stays for the next claim.
  DosCode code = claim.committed ? DosCode() : LinuxRewriteFiles::DeleteOwnFile(claim.backupName);
  // A backup that could not be removed keeps its new version beside it,
  // which tells the next claim that it waited for a commit.
  DosCode removed;
  if (!claim.committed && !claim.newVersion.entry.empty() && !claim.backupLeft) {
    const Hidden& h = claim.newVersion;
    removed = fileclaim::RemoveIfSame(claim.folderFd.Get(), h.entry, h.dev, h.ino);
  }
  if (code.Ok()) code = removed;
  if (code == dos::kOk) code = claim.trouble;
  PublishCrashRestore(nullptr);
  // A hidden file that stays keeps the claim's name beside it, so that
  // the next claim of the base looks for it.
  const bool hiddenStays = claim.backupLeft || !removed.Ok() || claim.PreviousLeftHidden();
  fileclaim::Release(claim.folderFd.Get(), claim.claimEntry, std::move(claim.lock), hiddenStays);
  state_.claims.erase(it);  // its folders close with it
  return code;
}

DosCode LinuxRewriteFiles::CreateReplacement(std::string_view name, int& handle) {
  handle = -1;
  DosCode code = ClaimFile(name);
  if (code != dos::kOk) return code;
  Claim& claim = state_.claims.find(name)->second;
  EntryFacts file;
  const bool made = !claim.newVersion.entry.empty();
  if (claim.committed || claim.handedOut || (made && !claim.replacement.IsOpen()) ||
      FileCannotBeReplaced(claim, file) ||
      FolderRefusesRenames(claim.folderFacts, claim.folderFd.Get())) {
    return dos::kAccessDenied;
  }
  // Made with the backup already, or now.
  if (!made) code = MakeNewVersion(claim, file);
  if (code != dos::kOk) return code;
  claim.handedOut = true;
  handle = claim.replacement.Get();
  return dos::kOk;
}

// The new version, empty, as readable as the file it stands beside.
DosCode LinuxRewriteFiles::MakeNewVersion(Claim& claim, const EntryFacts& file) {
  return CreateHidden(claim, FileModeBeside(file, claim.folderFd.Get(), claim.entry));
}

// The new version under the rewrite's hidden name. It is created with
// 0666, so that the mode it has tells what the umask (or the folder's
// default) leaves of it, the mode of a file made new; it is then given
// the hidden mode beside a file of the mode `fileMode` where that is
// another. What stands at the name already is not the program's (the
// claim's sweep has seen to that): the rewrite is refused (80).
DosCode LinuxRewriteFiles::CreateHidden(Claim& claim, mode_t fileMode) {
  std::string entry =
      fileclaim::HiddenName(fileclaim::BaseOf(claim.claimEntry), fileclaim::Kind::NewVersion);
  Descriptor fd(syscalls::Calls().openat(
      claim.folderFd.Get(), entry.c_str(),
      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.IsOpen()) return SystemResult(false);
  claim.newVersion.entry = entry;
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return SystemResult(false);  // the entry goes with the claim
  claim.createMode = st.st_mode & 0666;
  const mode_t mode = HiddenMode(*claim.createMode, fileMode);
  if ((st.st_mode & 07777) != mode && syscalls::Calls().fchmod(fd.Get(), mode) != 0) {
    return SystemResult(false);
  }
  st.st_mode = (st.st_mode & ~07777) | mode;
  claim.newVersion = Hidden{entry, st.st_dev, st.st_ino, mode};
  claim.newVersionSeen = st;
  claim.replacement = std::move(fd);
  PublishCrashRestore(&claim);
  return dos::kOk;
}

// What the claim's file is, asked once per claim: the checks before the
// rewrite and the commit's owner, group and mode take it from there.
bool LinuxRewriteFiles::FileCannotBeReplaced(Claim& claim, EntryFacts& file) {
  if (!claim.fileLooked) KeepFileFacts(claim, LookAt(claim.folderFd.Get(), claim.entry.c_str(), 0));
  file = claim.fileFacts;
  return claim.fileBlocked;
}

// What the claim's file is, the first time it is seen, and whether no
// rename could replace it.
void LinuxRewriteFiles::KeepFileFacts(Claim& claim, const EntryFacts& seen) {
  if (claim.fileLooked) return;
  claim.fileFacts = seen;
  claim.fileBlocked =
      CannotBeReplaced(claim.folderFacts, claim.folderFd.Get(), claim.entry, seen, claim.me);
  claim.fileLooked = true;
}

// The new version takes the owner, group and mode that the old file had
// when the rewrite began; a file made new, the mode the umask leaves.
bool LinuxRewriteFiles::GiveOwnership(Claim& claim, int handle, CommitKept& kept) {
  const EntryFacts& file = claim.fileFacts;
  if (claim.fileLooked && file.ok && S_ISREG(file.mode)) {
    struct stat old {};
    old.st_uid = file.uid;
    old.st_gid = file.gid;
    old.st_mode = file.mode;
    return CarryOwnership(handle, claim.newVersionSeen, old, kept);
  }
  const mode_t final = claim.createMode.value_or(0);
  return claim.newVersion.mode == final || syscalls::Calls().fchmod(handle, final) == 0;
}

// Steps 3 and 4 of the commit; 0, or the DOS code of the failure, the
// file and its older backup untouched.
DosCode LinuxRewriteFiles::CommitSteps(Claim& claim, int handle, CommitKept& kept) {
  bool written = GiveOwnership(claim, handle, kept) && FlushHandle(handle).Ok();
  int closed = syscalls::Calls().close(handle);
  if (!written || (closed != 0 && errno != EINTR)) return dos::kDiskWriteError;
  struct stat st {};
  const Hidden& h = claim.newVersion;
  if (fstatat(claim.folderFd.Get(), h.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      st.st_dev != h.dev || st.st_ino != h.ino) {
    return dos::kAccessDenied;  // not the file written: never put in place
  }
  return SystemResult(syscalls::Calls().renameat(claim.folderFd.Get(), h.entry.c_str(),
                                                 claim.folderFd.Get(), claim.entry.c_str()) == 0);
}

DosCode LinuxRewriteFiles::CommitReplacement(int handle, CommitKept& kept) {
  kept = CommitKept{};
  Claim* claim = state_.ClaimOfHandle(handle);
  if (claim == nullptr || !claim->handedOut) {
    close(handle);
    return dos::kInvalidHandle;
  }
  static_cast<void>(claim->replacement.Release());  // the commit closes it
  DosCode code = CommitSteps(*claim, handle, kept);
  if (code != dos::kOk) {
    KeepNewVersion(*claim, kept);
    return code;
  }
  claim->committed = true;
  claim->newVersion = Hidden{};
  PublishCrashRestore(claim);
  if (!claim->backup.entry.empty()) RenameBackup(*claim, kept);
  // Once renamed, the name holds a whole version whatever the folders'
  // flushes give: at worst, after a power loss, the previous one.
  DosCode flushed = FlushHandle(claim->folderFd.Get());
  if (claim->backupFolder.IsOpen()) {
    const DosCode second = FlushHandle(claim->backupFolder.Get());
    if (flushed.Ok()) flushed = second;
  }
  if (!flushed.Ok()) claim->trouble = dos::kDiskWriteError;
  return dos::kOk;
}

// Step 5: the hidden backup takes the older backup's name. Where it
// cannot, the previous version, whose only name it is now, is kept beside
// the file as BASE.OLD (or O01 to O99), or failing that where it is, for
// the next claim to put in place.
void LinuxRewriteFiles::RenameBackup(Claim& claim, CommitKept& kept) {
  const Hidden h = claim.backup;
  kept.backupCode = SystemResult(syscalls::Calls().renameat(claim.folderFd.Get(), h.entry.c_str(),
                                                            claim.BackupFolderFd(),
                                                            claim.backupEntry.c_str()) == 0);
  if (kept.backupCode.Ok()) {
    claim.backup = Hidden{};
    return;
  }
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  std::string visible =
      leftovers::KeepVisible(claim.folderFd.Get(), h.entry, base, leftovers::Visible::Previous);
  kept.previousHidden = visible.empty();
  kept.previous = dospath::JoinPath(claim.folder, visible.empty() ? h.entry : visible);
  if (!visible.empty()) claim.backup = Hidden{};
}

// A new version that could not take its name keeps the operator's answers
// under a visible name beside the file: BASE.NEW, else BASE.N01 to N99.
void LinuxRewriteFiles::KeepNewVersion(Claim& claim, CommitKept& kept) {
  const Hidden& h = claim.newVersion;
  struct stat st {};
  if (h.entry.empty() ||
      fstatat(claim.folderFd.Get(), h.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      st.st_dev != h.dev || st.st_ino != h.ino) {
    return;
  }
  const std::string base = fileclaim::BaseOf(claim.claimEntry);
  std::string visible =
      leftovers::KeepVisible(claim.folderFd.Get(), h.entry, base, leftovers::Visible::NewVersion);
  if (visible.empty()) return;
  claim.newVersion = Hidden{};
  kept.newVersion = dospath::JoinPath(claim.folder, visible);
}

DosCode LinuxRewriteFiles::DeleteOwnFile(std::string_view name) {
  Claim* claim = name.empty() ? nullptr : state_.ClaimOfBackup(name);
  if (claim == nullptr) return dos::kOk;
  const Hidden h = claim->backup;
  claim->backup = Hidden{};
  const DosCode code = fileclaim::RemoveIfSame(claim->folderFd.Get(), h.entry, h.dev, h.ino);
  claim->backupLeft = !code.Ok();
  PublishCrashRestore(claim);
  return code;
}

// The fault handler's record follows the hidden files of the claim that
// last changed them.
void LinuxRewriteFiles::PublishCrashRestore(const Claim* claim) {
  crash_restore::Entry newVersion;
  crash_restore::Entry backup;
  crash_restore::Entry held;
  const auto armed = [claim](const std::string& entry, dev_t dev, ino_t ino) {
    return crash_restore::Entry{claim->folderFd.Get(), entry,
                                dospath::JoinPath(claim->folder, entry), dev, ino};
  };
  if (claim != nullptr && !claim->PreviousLeftHidden()) {
    held = armed(claim->claimEntry, claim->lock.dev, claim->lock.ino);
  }
  if (claim != nullptr && !claim->committed && !claim->newVersion.entry.empty() &&
      !claim->backupLeft) {
    const Hidden& h = claim->newVersion;
    newVersion = armed(h.entry, h.dev, h.ino);
  }
  // Once committed, a hidden backup left is the previous version's only
  // name: the handler leaves it for the next claim.
  if (claim != nullptr && !claim->committed && !claim->backup.entry.empty()) {
    const Hidden& h = claim->backup;
    backup = armed(h.entry, h.dev, h.ino);
  }
  crash_restore::Arm(newVersion, backup, held);
}

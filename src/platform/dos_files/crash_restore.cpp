#include "platform/dos_files/crash_restore.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace crash_restore {
namespace {

struct Armed {
  int folderFd;
  char entry[NAME_MAX + 1];
  char shown[PATH_MAX];
  dev_t dev;
  ino_t ino;
};

volatile std::sig_atomic_t g_armed = 0;
volatile std::sig_atomic_t g_newArmed = 0;
volatile std::sig_atomic_t g_backupArmed = 0;
volatile std::sig_atomic_t g_claimArmed = 0;
Armed g_newVersion;
Armed g_backup;
Armed g_claim;

bool Copy(Armed& to, const Entry& from) {
  if (from.entry.empty() || from.folderFd < 0 || from.entry.size() > NAME_MAX) return false;
  std::memcpy(to.entry, from.entry.c_str(), from.entry.size() + 1);
  // A path too long to show is shown by its entry alone.
  const std::string& shown = from.shown.size() < PATH_MAX ? from.shown : from.entry;
  std::memcpy(to.shown, shown.c_str(), shown.size() + 1);
  to.folderFd = from.folderFd;
  to.dev = from.dev;
  to.ino = from.ino;
  return true;
}

// Removes the entry if it is still the same file; false when that failed.
bool RemoveIfSame(const Armed& a, bool& removed) {
  struct stat st {};
  removed = false;
  if (fstatat(a.folderFd, a.entry, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != a.dev ||
      st.st_ino != a.ino) {
    return true;
  }
  removed = unlinkat(a.folderFd, a.entry, 0) == 0;
  return removed;
}

void Say(const char* text) {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
    // Nothing more can be done for standard error in a handler.
  }
}

void ReportLeftOver(const char* what, const char* path) {
  Say("brindset: could not remove ");
  Say(what);
  Say(" ");
  Say(path);
  Say("; the file itself holds its previous version\n");
}

}  // namespace

void Arm(const Entry& newVersion, const Entry& backup, const Entry& claim) {
  // The handler sees the record either whole or not at all: it is
  // withdrawn before it changes and published after.
  g_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_newArmed = Copy(g_newVersion, newVersion) ? 1 : 0;
  g_backupArmed = Copy(g_backup, backup) ? 1 : 0;
  g_claimArmed = Copy(g_claim, claim) ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = g_newArmed || g_backupArmed || g_claimArmed ? 1 : 0;
}

void Run() {
  if (!g_armed) return;
  g_armed = 0;
  bool removed = false;
  // A backup that has not taken its name is a hidden file of this run's:
  // the older backup under its own name is the one that counts. While it
  // stays, its new version stays beside it, which tells the next claim
  // that it waited for a commit.
  const bool backupStays = g_backupArmed && !RemoveIfSame(g_backup, removed);
  if (backupStays) ReportLeftOver("the backup made by this run,", g_backup.shown);
  const bool newStays = g_newArmed && (backupStays || !RemoveIfSame(g_newVersion, removed));
  if (newStays && !backupStays) ReportLeftOver("the unfinished new version", g_newVersion.shown);
  // The claim's lock goes with the process; its name is removed while it
  // is still held, as a release removes it, unless a hidden file stays:
  // the name tells the next claim of the base to look for it.
  if (g_claimArmed && !newStays) RemoveIfSame(g_claim, removed);
}

}  // namespace crash_restore

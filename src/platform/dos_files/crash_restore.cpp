#include "platform/dos_files/crash_restore.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace crash_restore {
namespace {

struct Armed {
  char path[PATH_MAX];
  dev_t dev;
  ino_t ino;
};

volatile std::sig_atomic_t g_armed = 0;
volatile std::sig_atomic_t g_backupArmed = 0;
Armed g_newVersion;
Armed g_backup;

bool Copy(Armed& to, const Entry& from) {
  if (from.path.empty() || from.path.size() >= PATH_MAX) return false;
  std::memcpy(to.path, from.path.c_str(), from.path.size() + 1);
  to.dev = from.dev;
  to.ino = from.ino;
  return true;
}

// Removes the entry if it is still the same file; false when that failed.
bool RemoveIfSame(const Armed& a, bool& removed) {
  struct stat st {};
  removed = false;
  if (lstat(a.path, &st) != 0 || st.st_dev != a.dev || st.st_ino != a.ino) return true;
  removed = unlink(a.path) == 0;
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

void Arm(const Entry& newVersion, const Entry& backup) {
  g_armed = 0;
  g_backupArmed = 0;
  if (!Copy(g_newVersion, newVersion)) return;
  g_backupArmed = Copy(g_backup, backup) ? 1 : 0;
  g_armed = 1;
}

void Disarm() {
  g_armed = 0;
  g_backupArmed = 0;
}

void Run() {
  if (!g_armed) return;
  g_armed = 0;
  bool removed = false;
  if (!RemoveIfSame(g_newVersion, removed)) {
    ReportLeftOver("the unfinished new version", g_newVersion.path);
  }
  // The backup goes only with an unfinished new version: once the new
  // version has the file's name, the backup is the previous version.
  bool backupGone = false;
  if (removed && g_backupArmed && !RemoveIfSame(g_backup, backupGone)) {
    ReportLeftOver("the backup made by this run,", g_backup.path);
  }
  g_backupArmed = 0;
}

}  // namespace crash_restore

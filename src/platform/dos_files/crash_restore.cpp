#include "platform/dos_files/crash_restore.h"

#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace crash_restore {
namespace {

volatile std::sig_atomic_t g_armed = 0;
char g_file[PATH_MAX];
char g_backup[PATH_MAX];

bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.empty() || from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

}  // namespace

void Arm(const std::string& filePath, const std::string& backupPath) {
  g_armed = 0;
  if (CopyPath(g_file, filePath) && CopyPath(g_backup, backupPath)) g_armed = 1;
}

void Disarm() { g_armed = 0; }

void Run() {
  if (!g_armed) return;
  g_armed = 0;
  unlink(g_file);
  // rename(2) replaces nothing here: the new file was just removed.
  std::rename(g_backup, g_file);
}

}  // namespace crash_restore

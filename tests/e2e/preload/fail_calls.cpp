// Preloaded into the program by the end-to-end tests: the system calls
// that a rewrite makes are the real ones, but those that
// BRINDSET_TEST_FAIL names, as a comma-separated list of CALL:NTH:WHAT.
// CALL is renameat, renameat2, linkat, flock or fsync; NTH counts that
// call's invocations from 1, and NTH+ means that one and every one after;
// WHAT is an errno name (EIO, EXDEV, EPERM, ENOSPC, EBUSY, ENOLCK) that the
// call fails with, or "kill": the process is killed with SIGKILL just
// before the call.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCalls = 5;
constexpr int kKill = -1;
const char* const kNames[kCalls] = {"renameat", "renameat2", "linkat", "flock", "fsync"};

struct Rule {
  int nth = 0;  // 0: none
  bool onward = false;
  int what = 0;  // an errno, or kKill
};

Rule g_rules[kCalls];
int g_counts[kCalls];

int ErrnoNamed(const char* name) {
  struct Named {
    const char* name;
    int value;
  };
  static const Named kErrors[] = {{"EIO", EIO},       {"EXDEV", EXDEV},   {"EPERM", EPERM},
                                  {"ENOSPC", ENOSPC}, {"EBUSY", EBUSY},   {"ENOLCK", ENOLCK},
                                  {"EROFS", EROFS},   {"EACCES", EACCES}, {"kill", kKill}};
  for (const Named& e : kErrors) {
    if (std::strcmp(e.name, name) == 0) return e.value;
  }
  return EIO;
}

void ReadRule(const char* text) {
  char rule[96] = {};
  const std::size_t length = std::strcspn(text, ",");
  std::memcpy(rule, text, length < sizeof rule - 1 ? length : sizeof rule - 1);
  char call[32] = {};
  int nth = 0;
  const char* what = std::strrchr(rule, ':');
  if (what == nullptr || std::sscanf(rule, "%31[a-z0-9]:%d", call, &nth) != 2) return;
  const bool onward = what > rule && what[-1] == '+';
  for (int i = 0; i < kCalls; ++i) {
    if (std::strcmp(kNames[i], call) == 0) g_rules[i] = {nth, onward, ErrnoNamed(what + 1)};
  }
}

__attribute__((constructor)) void ReadRules() {
  const char* rules = std::getenv("BRINDSET_TEST_FAIL");
  for (const char* at = rules; at != nullptr && *at != '\0';) {
    ReadRule(at);
    at = std::strchr(at, ',');
    if (at != nullptr) ++at;
  }
}

// Whether this invocation of call `i` fails (errno set), after a kill if
// that is what is due.
bool Fails(int i) {
  const int n = ++g_counts[i];
  const Rule& r = g_rules[i];
  if (r.nth == 0 || n < r.nth || (!r.onward && n != r.nth)) return false;
  if (r.what == kKill) static_cast<void>(raise(SIGKILL));
  errno = r.what;
  return true;
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return Fails(0) ? -1 : real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return Fails(1) ? -1 : real(fromFolder, from, toFolder, to, flags);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return Fails(2) ? -1 : real(fromFolder, from, toFolder, to, flags);
}

int flock(int fd, int operation) {
  static auto real = Next<int (*)(int, int)>("flock");
  return Fails(3) ? -1 : real(fd, operation);
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  return Fails(4) ? -1 : real(fd);
}

}  // extern "C"

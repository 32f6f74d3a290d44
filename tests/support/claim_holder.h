// A child process that holds the claim on a name, as another run of the
// program does, until it is killed: it makes the hidden files it is given
// (as that run's own) once it holds the claim.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/console_files.h"

struct ClaimHolder {
  explicit ClaimHolder(const std::string& name, const std::vector<std::string>& made = {}) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    pid = fork();
    if (pid == 0) {
      VirtualConsole c;
      ConsoleFiles f(c);
      auto code = static_cast<unsigned char>(f.ClaimFile(name).Value());
      for (const std::string& entry : made) std::ofstream(entry) << "live";
      if (write(ready[1], &code, 1) != 1) _exit(1);
      char byte = 0;
      if (read(go[0], &byte, 1) < 0) _exit(1);
      _exit(0);  // without a release: the kernel drops the lock
    }
    close(ready[1]);
    close(go[0]);
    unsigned char code = 0;
    if (read(ready[0], &code, 1) == 1) claimCode = code;
    close(ready[0]);
    release = go[1];
  }
  ~ClaimHolder() { Kill(); }
  ClaimHolder(const ClaimHolder&) = delete;
  ClaimHolder& operator=(const ClaimHolder&) = delete;
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(release);
    pid = -1;
  }
  pid_t pid = -1;
  int claimCode = -1;
  int release = -1;
};

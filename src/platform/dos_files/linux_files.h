// The file services on real Linux files, for the program and its tests
// alike: the DOS file services and the rewrite services over one state
// (where names lead, the claims held), given as one object of both
// interfaces. A test's stand-in derives from it and overrides only the
// services it changes.
#pragma once

#include <utility>

#include "platform/dos_files.h"
#include "platform/dos_files/dos_path.h"
#include "platform/dos_files/linux_dos_files.h"
#include "platform/dos_files/linux_file_state.h"
#include "platform/dos_files/linux_rewrite.h"
#include "platform/rewrite_files.h"

// The services, made before the wrappers that give them.
struct LinuxFileServices {
  explicit LinuxFileServices(dospath::EnvLookup env) : state(std::move(env)) {}
  LinuxFileState state;
  LinuxDosFiles dos{state};
  LinuxRewriteFiles rewrite{state};
};

class LinuxFiles : private LinuxFileServices, public DosFilesWrapper, public RewriteFilesWrapper {
 public:
  explicit LinuxFiles(dospath::EnvLookup env)
      : LinuxFileServices(std::move(env)), DosFilesWrapper(dos), RewriteFilesWrapper(rewrite) {}
  LinuxFiles(const LinuxFiles&) = delete;
  LinuxFiles& operator=(const LinuxFiles&) = delete;

  void SetFlushing(bool on) { rewrite.SetFlushing(on); }
};

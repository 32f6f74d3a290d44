// Test file services that lose power, in the manner of a fault-injection
// file system: the real services on real files, their system calls seen
// through the services' table of them, recording for every file what has
// been flushed to the disk and for every folder which entries have. After
// any chosen call (a file service, or one of the system calls that change
// what is on the disk) the power goes: every byte not flushed and every
// folder entry not flushed is dropped, and the folders are left as the
// disk would hold them after the restart. Every folder under the working
// one is modelled, so that a rewrite whose backup lies in another folder
// than its file is seen in both.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/dos_files/system_calls.h"
#include "support/console_files.h"
#include "support/counted_files.h"

// Thrown out of the call after which the power went.
struct PowerLost {};

// The real services that a PowerLossFiles counts, made before the counting.
struct RealFilesHolder {
  explicit RealFilesHolder(VirtualConsole& console) : real(console) {}
  ConsoleFiles real;
};

// Every call of a file service is one call, counted once it has been made.
class PowerLossFiles : private RealFilesHolder, public CountedFiles {
 public:
  // One at a time: it holds the table of system calls while it lives.
  explicit PowerLossFiles(VirtualConsole& console);
  ~PowerLossFiles() override;
  PowerLossFiles(const PowerLossFiles&) = delete;
  PowerLossFiles& operator=(const PowerLossFiles&) = delete;
  // The power goes after this many calls; -1: never.
  int callsBeforeLoss = -1;
  // The file system has no hard links: every backup is a copy.
  bool noHardLinks = false;

  int Calls() const { return calls_; }
  bool Lost() const { return lost_; }
  // True once a commit has returned success before the power went.
  bool Committed() const { return committed_; }
  // Makes the folders what the disk held when the power went: the entries
  // flushed last, each with the bytes flushed last (none for a file that
  // was never flushed).
  void RestoreDisk() const;

  // A commit is counted once what it returned is known.
  DosCode CommitReplacement(int handle, CommitKept& kept) override;

  // For the table's entries: a flush seen, a call made.
  void Flushed(int fd);
  void Done();
  bool NoHardLinks() const { return noHardLinks; }
  const syscalls::Table& Saved() const { return saved_; }

 protected:
  void AfterCall() override { Done(); }

 private:
  // What a folder entry is on the disk: a file (by its inode) or a link.
  struct OnDisk {
    ino_t ino = 0;
    std::string link;  // a symbolic link's target; empty for a file
  };
  using Folder = std::map<std::string, OnDisk>;
  Folder EntriesOf(const std::string& folder) const;
  std::map<std::string, std::map<std::string, std::string>> DiskImage() const;

  syscalls::Table saved_;
  std::map<std::string, Folder> flushedFolders_;                     // each folder as last flushed
  std::map<ino_t, std::string> flushedBytes_;                        // each file as last flushed
  std::map<std::string, std::map<std::string, std::string>> image_;  // when the power went
  int calls_ = 0;
  bool lost_ = false;
  bool committed_ = false;
};

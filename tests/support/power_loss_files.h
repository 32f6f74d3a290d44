// Test file services that lose power, in the manner of a fault-injection
// file system: the real services on real files, recording for every file
// what has been flushed to the disk and for the folder which entries have.
// After any chosen call the power goes: every byte not flushed and every
// folder entry not flushed is dropped, and the folder is left as the disk
// would hold it after the restart. Only one folder (the working one) is
// modelled.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

#include "support/console_files.h"

// Thrown out of the call after which the power went.
struct PowerLost {};

class PowerLossFiles : public ConsoleFiles {
 public:
  explicit PowerLossFiles(VirtualConsole& console);
  // The power goes after this many calls (file services and the steps of
  // a commit: flushes, renames, links); -1: never.
  int callsBeforeLoss = -1;
  // The file system has no hard links: every backup is a copy.
  bool noHardLinks = false;

  int Calls() const { return calls_; }
  bool Lost() const { return lost_; }
  // True once a commit has returned success before the power went.
  bool Committed() const { return committed_; }
  // Makes the folder what the disk held when the power went: the entries
  // flushed last, each with the bytes flushed last (none for a file that
  // was never flushed).
  void RestoreDisk() const;

  DosCode FindFirst(std::string_view name, int attributeMask) override;
  DosCode OpenForReading(std::string_view name, int& handle) override;
  DosCode CreateForWriting(std::string_view name, int& handle) override;
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override;
  DosCode WriteFile(int handle, std::string_view bytes) override;
  DosCode CloseFile(int handle) override;
  DosCode DeleteFile(std::string_view name) override;
  bool IsSpecialFile(std::string_view name) override;
  DosCode PrepareBackup(std::string_view from, std::string_view to) override;
  bool LeadsThrough(std::string_view name, std::string_view other) override;
  DosCode ClaimFile(std::string_view name) override;
  DosCode ReleaseFile(std::string_view name) override;
  DosCode CreateReplacement(std::string_view name, int& handle) override;
  DosCode CommitReplacement(int handle, std::string& kept) override;
  DosCode DeleteOwnFile(std::string_view name) override;
  void SweepLeftovers() override;

 protected:
  DosCode RenameEntry(int fromFolder, const std::string& from, int toFolder,
                      const std::string& to) override;
  DosCode FlushHandle(int fd) override;
  int LinkEntry(const std::string& from, int folderFd, const std::string& to) override;

 private:
  // Counts a call that has been made; the power goes when it is due.
  void Done();
  std::map<std::string, std::string> DiskImage() const;

  std::map<std::string, ino_t> flushedEntries_;  // the folder as last flushed
  std::map<ino_t, std::string> flushedBytes_;    // each file as last flushed
  std::map<std::string, std::string> image_;     // the disk when the power went
  int calls_ = 0;
  bool lost_ = false;
  bool committed_ = false;
};

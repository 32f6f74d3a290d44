// The file services of another object, both interfaces, with a hook
// before and after every call of a service (but HolderOf, which only
// reports): the doubles that stop the process or cut the power at a
// chosen call count the calls here, and override only the services they
// change.
#pragma once

#include <concepts>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/rewrite_files.h"

class CountedFiles : public DosFilesWrapper, public RewriteFilesWrapper {
 public:
  template <typename Both>
  requires std::derived_from<Both, DosFiles> && std::derived_from<Both, RewriteFiles>
  explicit CountedFiles(Both& target)
      : DosFilesWrapper(static_cast<DosFiles&>(target)),
        RewriteFilesWrapper(static_cast<RewriteFiles&>(target)) {}

 protected:
  // Before the call is made, and once it has returned.
  virtual void BeforeCall() {}
  virtual void AfterCall() {}

 private:
  template <typename Call>
  auto Around(Call call) {
    BeforeCall();
    auto result = call();
    AfterCall();
    return result;
  }

 public:
  DosCode FindFirst(std::string_view name, int attributeMask) override {
    return Around([&] { return DosFilesWrapper::FindFirst(name, attributeMask); });
  }
  DosCode OpenForReading(std::string_view name, int& handle) override {
    return Around([&] { return DosFilesWrapper::OpenForReading(name, handle); });
  }
  DosCode CreateForWriting(std::string_view name, int& handle) override {
    return Around([&] { return DosFilesWrapper::CreateForWriting(name, handle); });
  }
  DosCode ReadFile(int handle, char* buffer, int size, int& got) override {
    return Around([&] { return DosFilesWrapper::ReadFile(handle, buffer, size, got); });
  }
  DosCode WriteFile(int handle, std::string_view bytes) override {
    return Around([&] { return DosFilesWrapper::WriteFile(handle, bytes); });
  }
  DosCode CloseFile(int handle) override {
    return Around([&] { return DosFilesWrapper::CloseFile(handle); });
  }
  DosCode DeleteFile(std::string_view name) override {
    return Around([&] { return DosFilesWrapper::DeleteFile(name); });
  }
  bool IsSpecialFile(std::string_view name) override {
    return Around([&] { return RewriteFilesWrapper::IsSpecialFile(name); });
  }
  DosCode PrepareBackup(std::string_view from, std::string_view to) override {
    return Around([&] { return RewriteFilesWrapper::PrepareBackup(from, to); });
  }
  DosCode ClaimFile(std::string_view name) override {
    return Around([&] { return RewriteFilesWrapper::ClaimFile(name); });
  }
  DosCode ReleaseFile(std::string_view name) override {
    return Around([&] { return RewriteFilesWrapper::ReleaseFile(name); });
  }
  DosCode CreateReplacement(std::string_view name, int& handle) override {
    return Around([&] { return RewriteFilesWrapper::CreateReplacement(name, handle); });
  }
  DosCode CommitReplacement(int handle, CommitKept& kept) override {
    return Around([&] { return RewriteFilesWrapper::CommitReplacement(handle, kept); });
  }
  DosCode DeleteOwnFile(std::string_view name) override {
    return Around([&] { return RewriteFilesWrapper::DeleteOwnFile(name); });
  }
};

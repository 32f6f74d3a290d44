// Runs a test's body in a child process of its own, for the limits, users,
// mounts and umasks it needs, and brings back what it saw: the run's
// status and messages, its screen rows and what its folder holds. The
// checks are made in the parent, so that a child that dies cannot take
// a verdict with it. Also the set-ups such a child makes: a small or
// read-only disk, another user, a size limit, an immutable file.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What a child sends back.
struct Observation {
  int status = 0;
  std::string message;  // for standard output
  std::string errors;   // for standard error
  std::vector<std::string> transcript;
  std::map<std::string, std::string> entries;  // name -> file bytes, or kFolderMark and its names
};

inline const std::string kFolderMark = "<folder>";

// Thrown by a child that cannot set itself up: the test skips with the reason.
struct Skip {
  std::string reason;
};
// The reason with the last system error.
std::string Why(const char* what);

struct ChildResult {
  int exitStatus = -1;  // kSkipped: `reply` is the reason; -1: killed by a signal
  std::string reply;    // the encoded observation, or why the child failed
};
// Runs the body in a child process and brings its observation back.
ChildResult RunObserved(const std::function<Observation()>& body);
Observation Decode(const std::string& reply);

// ---- what a child uses ----

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// Every entry of the folder but `skipped`; a file that nobody may read is
// made readable first, so that what the program left can be looked at.
std::map<std::string, std::string> LookAtFolder(const std::filesystem::path& folder,
                                                const std::string& skipped = {});

inline constexpr uid_t kNobody = 65534;
// A mount namespace of the child's own, so that its mounts stay its own.
void EnterPrivateMounts();
void MountTmpfs(const char* at, const char* options);
void RemountReadOnly(const char* at);
// Sets or clears the attribute that keeps a file from being deleted or
// replaced, even by root; false when the file system has no such thing.
bool SetImmutable(const std::filesystem::path& path, bool on);
// The same for the attribute that lets a file or folder only grow (a
// folder's entries cannot be removed or replaced).
bool SetAppendOnly(const std::filesystem::path& path, bool on);
// As root, the child becomes uid 65534, whose rights a folder's mode decides.
// Why uid 65534 cannot enter the folder (a folder on its path is closed
// to others, as a private TMPDIR made by mktemp -d is), or empty when it
// can. A test that acts as that user skips with the reason.
std::string WhyNobodyCannotEnter(const std::filesystem::path& folder);
// As root, the child becomes uid 65534, whose rights a folder's mode
// decides; it skips when that user cannot enter the working folder.
void BecomeNobody();
void GiveToNobody(const std::filesystem::path& path);
void LimitFileSize(rlim_t bytes);

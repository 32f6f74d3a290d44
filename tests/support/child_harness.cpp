/*
 * Runs a test body in a forked child and brings what it observed back through a pipe, so that the
 * body can change its process in ways that cannot be undone. The child encodes an Observation as
 * length-prefixed fields, the parent reads them to the end, collects the exit status and leaves
 * the decoding to Decode. The other functions prepare such a body: mounts, file attributes, user
 * id and file size limit. Most of them throw Skip when the system does not allow the step, and
 * ChildMain turns that into an exit status of its own.
 */
#include "support/child_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A four-byte length comes before the bytes, so a field may hold line ends or zero bytes; "abc"
// takes 7 bytes. The length is in the machine's own byte order, which is enough between a process
// and its child.
void Put(std::string& out, std::string_view field) {
  std::uint32_t size = static_cast<std::uint32_t>(field.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(field);
}

std::string Take(std::string_view& in) {
  std::uint32_t size = 0;
  if (in.size() < sizeof size) return {};
  // Copied rather than read through a pointer, because the length can start at any address in the
  // reply.
  std::memcpy(&size, in.data(), sizeof size);
  in.remove_prefix(sizeof size);
  std::string field(in.substr(0, size));
  in.remove_prefix(field.size());
  return field;
}

// Decode must take the fields in this same order. The rows need a count because name and content
// pairs follow them; the pairs need none, as they run to the end.
std::string Encode(const Observation& o) {
  std::string out;
  Put(out, std::to_string(o.status));
  Put(out, o.message);
  Put(out, o.errors);
  Put(out, std::to_string(o.transcript.size()));
  for (const std::string& row : o.transcript) Put(out, row);
  for (const auto& [name, content] : o.entries) {
    Put(out, name);
    Put(out, content);
  }
  return out;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A pipe may accept only part of the bytes, so the loop goes on from where the last write
    // stopped.
    ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Exit status 0 means that the reply is an encoded observation; with any other status set here it
// is a plain text giving the reason. The exceptions are caught because they would otherwise unwind
// into the child's copy of the test runner.
[[noreturn]] void ChildMain(const std::function<Observation()>& body, int fd) {
  int status = 0;
  std::string reply;
  try {
    reply = Encode(body());
  } catch (const Skip& skip) {
    status = kSkipped;
    reply = skip.reason;
  } catch (const std::exception& e) {
    status = 1;
    reply = std::string("the child failed: ") + e.what();
  }
  SendAll(fd, reply);
  close(fd);
  // Unlike exit, this runs no exit handlers and does not flush output buffers copied from the
  // parent, whose text would then appear twice.
  _exit(status);
}

}  // namespace

// Uses errno as it stands, so it has to be called straight after the call that failed.
std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

ChildResult RunObserved(const std::function<Observation()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {-2, Why("pipe")};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ChildMain(body, fds[1]);
  }
  // The parent must give up its own write end, or the read below would never see the end of the
  // data.
  close(fds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.reply.append(buffer, n);
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: a child with more to say than the pipe holds blocks until someone
  // reads, and waiting first would stop both.
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Meant for the reply of a child that ended with 0; std::stoi throws on a reply that does not
// start with a number field.
Observation Decode(const std::string& reply) {
  std::string_view in = reply;
  Observation o;
  o.status = std::stoi(Take(in));
  o.message = Take(in);
  o.errors = Take(in);
  std::size_t rows = std::stoul(Take(in));
  for (std::size_t i = 0; i < rows; ++i) o.transcript.push_back(Take(in));
  while (!in.empty()) {
    // Taken in a statement of its own, because an assignment evaluates its right side first and
    // would swap name and content.
    std::string name = Take(in);
    o.entries[name] = Take(in);
  }
  return o;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Flushing here brings a write error to light while it can still be reported.
  if (!out.flush()) throw Skip{"cannot write " + path.string()};
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> LookAtFolder(const fs::path& folder,
                                                const std::string& skipped) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name == skipped) continue;
    if (!e.is_directory()) {
      std::error_code ec;
      // A body may have taken away the right to read; it is added back so the content can be
      // compared. This changes the mode of the file looked at.
      fs::permissions(e.path(), fs::perms::owner_read, fs::perm_options::add, ec);
      entries[name] = ReadBytes(e.path());
      continue;
    }
    std::string listing = kFolderMark;
    for (const fs::directory_entry& inner : fs::directory_iterator(e.path())) {
      listing += " " + inner.path().filename().string();
    }
    entries[name] = listing;
  }
  return entries;
}

void EnterPrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) throw Skip{Why("no private mount namespace")};
  // A new namespace can still pass mounts on to the one it was copied from, so propagation is
  // switched off for the whole tree before anything is mounted.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    throw Skip{Why("cannot make the mounts private")};
  }
}

void MountTmpfs(const char* at, const char* options) {
  EnterPrivateMounts();
  if (mount("tmpfs", at, "tmpfs", 0, options) != 0) throw Skip{Why("cannot mount a tmpfs")};
}

void RemountReadOnly(const char* at) {
  EnterPrivateMounts();
  // The bind mount makes the folder a mount of its own, so that the second call can make it
  // read-only without touching the file system around it.
  if (mount(at, at, nullptr, MS_BIND, nullptr) != 0) throw Skip{Why("cannot bind-mount")};
  if (mount(nullptr, at, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    throw Skip{Why("cannot remount read-only")};
  }
}

namespace {

bool SetAttribute(const fs::path& path, int attribute, bool on) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Only the one bit changes; the flags read before are written back, and nothing is written if
  // reading them failed.
  flags = on ? (flags | attribute) : (flags & ~attribute);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

}  // namespace

// Must be switched off again before the file can be deleted.
bool SetImmutable(const fs::path& path, bool on) { return SetAttribute(path, FS_IMMUTABLE_FL, on); }

bool SetAppendOnly(const fs::path& path, bool on) { return SetAttribute(path, FS_APPEND_FL, on); }

std::string WhyNobodyCannotEnter(const fs::path& folder) {
  const fs::path whole = fs::absolute(folder);
  for (fs::path at = whole;; at = at.parent_path()) {
    struct stat st {};
    if (stat(at.c_str(), &st) != 0) return Why(("cannot look at " + at.string()).c_str());
    // Just one permission class counts, as in the kernel: a folder owned by uid 65534 is judged by
    // its owner bit even if others may enter. A root-owned folder with mode 0700 fails on the bit
    // for others.
    mode_t search = st.st_uid == kNobody ? S_IXUSR : st.st_gid == kNobody ? S_IXGRP : S_IXOTH;
    if ((st.st_mode & search) == 0) {
      return "uid 65534 cannot enter " + whole.string() + ": " + at.string() +
             " is closed to other users";
    }
    // The root is its own parent, which ends the walk; an empty result means that every folder on
    // the way can be entered.
    if (at == at.parent_path()) return {};
  }
}

void BecomeNobody() {
  if (geteuid() != 0) return;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (std::string why = WhyNobodyCannotEnter(here); !ec && !why.empty()) throw Skip{why};
  // The user id goes last, since without root the groups could no longer be changed. Setting real,
  // effective and saved ids leaves no way back.
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
      setresuid(kNobody, kNobody, kNobody) != 0) {
    throw Skip{Why("cannot become uid 65534")};
  }
}

void GiveToNobody(const fs::path& path) {
  if (geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) != 0) {
    throw Skip{Why("cannot give a file to uid 65534")};
  }
}

void LimitFileSize(rlim_t bytes) {
  (void)signal(SIGXFSZ, SIG_IGN);
  // With the signal ignored, a write past the limit fails with an error instead of killing the
  // process. The hard limit is lowered too, so an unprivileged process cannot raise it again.
  rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw Skip{Why("cannot limit the file size")};
}

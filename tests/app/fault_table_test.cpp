// Every file fault against every command, through the whole program on real
// files: a disk that fills, a folder that cannot be written, a file that
// vanishes, a backup that cannot be replaced, a read that fails. Each case
// runs in a child process of its own (for the limits, users and mounts it
// needs), which sends back what the run showed and what its folder holds;
// the checks are made here. Whatever happens, nothing is lost: the previous
// content stays under the file's own name, or the run ended as the operator
// asked.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "support/fault_console.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkipStatus = kSkipped;
constexpr uid_t kNobody = 65534;
constexpr rlim_t kSizeLimit = 16;
constexpr const char* kWork = "work";          // the folder the program runs in
constexpr const char* kFiller = "FILLER";      // what fills the small disk
constexpr const char* kKeepFile = "KEEP.TXT";  // inside a backup name that is a folder

const std::string kCheck = "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;";
const std::string kOlderBackup = "older generation\r\n";
const std::string kQuestionnaire = Lines({"Your name?"});
// The old configuration: an 18th line that a rewrite drops.
const std::string kOldConfig =
    Lines({"BIOS", "OLD BOARD", "NO", "NO", "NO", "HELLO", "BYE", "D:\\LOG", "START.DAT", "20",
           "10", "60", "500", "0102", "30", "05", "Ready?", "EXTRA"});
const std::string kNewConfig =
    Lines({"HANDSHAKE", "OLD BOARD", "NO", "NO", "NO", "HELLO", "BYE", "D:\\LOG", "START.DAT", "20",
           "10", "60", "500", "0102", "30", "05", "Ready?"});
// The old script ends at a line without a marker, which a review drops.
const std::string kOldScript =
    Lines({"%WELCOME", "&Read this first", "#Your age?", kCheck, "Xend"});
const std::string kReviewedScript = Lines({"%HELLO", "&Read this first", "#Your age?", kCheck});
const std::string kNewScript = Lines({"%WELCOME", "#Your name?", kCheck});

// ---- the commands ----

enum class Command { S, C, IKeep, IOverwrite, INew, D };

struct CommandRun {
  const char* id;
  char key;
  const char* file;    // the file the command works on
  const char* backup;  // its backup name
  const std::string* old;
  const std::string* rewritten;  // the file after the command ran to its end
  std::vector<std::string> answers;
};

// The new script takes its question from the questionnaire in the folder
// above, so that a read of it can fail.
std::vector<std::string> NewScriptAnswers(std::vector<std::string> start) {
  for (const char* answer : {"y", "..\\QUEST.TXT",    // convert
                             "welcome", "", "", "n",  // one bulletin alone
                             "", "", "", "",          // Your name? with its check
                             "n"})                    // no other question
    start.push_back(answer);
  return start;
}

std::vector<std::string> ConfigAnswers() {
  std::vector<std::string> answers = {"conf", "handshake"};  // the name, a new driver type
  answers.resize(answers.size() + 16);  // ENTER for the other ten fields and the six access values
  return answers;
}

CommandRun ScriptRun(const char* id, char key, const std::string* rewritten,
                     std::vector<std::string> answers) {
  return {id, key, "SCRIPT.DAT", "SCRIPT.BAK", &kOldScript, rewritten, std::move(answers)};
}

CommandRun RunOf(Command command) {
  switch (command) {
    case Command::S:
      return {"S", 's', "CONF.CNF", "CONF.BAK", &kOldConfig, &kNewConfig, ConfigAnswers()};
    case Command::C:
      // A new bulletin text; ENTER for the comment, the question and its check.
      return ScriptRun("C", 'c', &kReviewedScript, {"script", "hello", "", "", "", "", ""});
    case Command::IKeep: return ScriptRun("IKeep", 'i', &kOldScript, {"script", "N"});
    case Command::IOverwrite:
      return ScriptRun("IOverwrite", 'i', &kNewScript, NewScriptAnswers({"script", "Y"}));
    case Command::INew: return ScriptRun("INew", 'i', &kNewScript, NewScriptAnswers({"script"}));
    case Command::D: return ScriptRun("D", 'd', nullptr, {"script"});
  }
  return {};
}

bool AsksToOverwrite(Command command) {
  return command == Command::IKeep || command == Command::IOverwrite;
}

// ---- the faults ----

// Where the program runs.
enum class Place {
  Plain,
  SizeLimit,      // a file-size limit of kSizeLimit bytes
  FullDisk,       // a tmpfs of 8 KiB, filled up
  NoInodes,       // a tmpfs with room for its folder and one file, no other
  LockedFolder,   // mode 0555, the program not its owner (uid 65534 when root)
  ReadOnlyMount,  // the folder remounted read-only in a private mount namespace
  OtherUser,      // the program's own folder, as uid 65534 when root
};

// What is done to the command's files.
enum class Trap {
  None,
  Vanishes,      // the file is deleted just before the program first touches it
  BakVanishes,   // the backup copy is deleted just before it is opened
  ReadFails,     // every read of a file fails
  BakFolder,     // the backup name is a folder
  BakReadOnly,   // the backup is a read-only file of another owner
  BakImmutable,  // the backup has the immutable attribute
};

struct Fault {
  const char* id;
  Place place;
  Trap trap;
};

const Fault kNone{"NoFault", Place::Plain, Trap::None};
const Fault kSizeLimit16{"FileSizeLimit", Place::SizeLimit, Trap::None};
const Fault kFullDisk{"FullTmpfs", Place::FullDisk, Trap::None};
const Fault kNoInodes{"TmpfsNoInodes", Place::NoInodes, Trap::None};
const Fault kLocked{"Folder0555", Place::LockedFolder, Trap::None};
const Fault kReadOnly{"ReadOnlyMount", Place::ReadOnlyMount, Trap::None};
const Fault kVanishes{"FileVanishes", Place::Plain, Trap::Vanishes};
const Fault kBakVanishes{"BakVanishes", Place::Plain, Trap::BakVanishes};
const Fault kBakFolder{"BakIsFolder", Place::Plain, Trap::BakFolder};
const Fault kBakReadOnly{"BakReadOnly", Place::OtherUser, Trap::BakReadOnly};
const Fault kBakImmutable{"BakImmutable", Place::Plain, Trap::BakImmutable};
const Fault kReadFails{"ReadFails", Place::Plain, Trap::ReadFails};

// ---- the outcomes ----

enum class Left { Old, Rewritten, Prefix, Gone };  // under the file's own name
enum class Bak { None, Old, Planted };  // under the backup name (Planted: as the trap left it)

struct Expected {
  int status;                       // 0 after Q, or the run-time code of a halt
  std::vector<std::string> report;  // screen rows the run showed
  Left file;
  Bak backup;
  std::size_t prefix = 0;  // Left::Prefix: the bytes of the new file written before the halt
};

struct Case {
  Fault fault;
  Command command;
  Expected expected;
};

const char* const kKept = "Returning to menu.";
const char* const kOverwriteQuestion =
    "SCRIPT.DAT, exists. Do you wish to overwrite the file?  (y/n)";
const char* const kCode2 = "Error Code =  2";
const char* const kCode5 = "Error Code =  5";
const char* const kConfBackup = "Unable to backup CONF.CNF.";
const char* const kScriptBackup = "Unable to backup SCRIPT.DAT.";
const char* const kScriptNotFound = "SCRIPT.DAT not found.";

const Case kCases[] = {
    {kNone, Command::S, {0, {}, Left::Rewritten, Bak::Old}},
    {kNone, Command::C, {0, {}, Left::Rewritten, Bak::Old}},
    {kNone, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    {kNone, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::None}},
    {kNone, Command::D, {0, {}, Left::Gone, Bak::None}},

    {kSizeLimit16, Command::S, {101, {}, Left::Old, Bak::None}},
    {kSizeLimit16, Command::C, {101, {}, Left::Old, Bak::None}},
    {kSizeLimit16, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // A new script keeps no backup: the old one was emptied, and the new one
    // holds what fitted under the limit.
    {kSizeLimit16, Command::IOverwrite, {101, {}, Left::Prefix, Bak::None, kSizeLimit}},
    {kSizeLimit16, Command::D, {0, {}, Left::Gone, Bak::None}},

    {kFullDisk, Command::S, {101, {}, Left::Old, Bak::None}},
    {kFullDisk, Command::C, {101, {}, Left::Old, Bak::None}},
    {kFullDisk, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // Emptying the old script gives its space to the new one.
    {kFullDisk, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::None}},
    {kFullDisk, Command::D, {0, {}, Left::Gone, Bak::None}},

    // The rename needs no new file, the new configuration or script does:
    // its create fails, and the backup takes the file's name again.
    {kNoInodes,
     Command::S,
     {0, {"Unable to open CONF.CNF Press ENTER to continue.", kCode5}, Left::Old, Bak::None}},
    {kNoInodes,
     Command::C,
     {0, {"Unable to open SCRIPT.DAT Press ENTER to continue.", kCode5}, Left::Old, Bak::None}},
    {kNoInodes, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    {kNoInodes, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::None}},
    {kNoInodes, Command::D, {0, {}, Left::Gone, Bak::None}},

    {kLocked, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // The folder is locked, not the file: it is emptied and written in place.
    {kLocked, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::None}},
    {kLocked, Command::D, {0, {kScriptNotFound, kCode5}, Left::Old, Bak::None}},

    {kReadOnly, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    {kReadOnly,
     Command::IOverwrite,
     {0, {"Unable to open SCRIPT.DAT Press ENTER to continue.", kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::D, {0, {kScriptNotFound, kCode5}, Left::Old, Bak::None}},

    {kVanishes, Command::S, {0, {kConfBackup, kCode2}, Left::Gone, Bak::None}},
    {kVanishes, Command::C, {0, {kScriptBackup, kCode2}, Left::Gone, Bak::None}},
    // Gone before the existence test: a new script, no question.
    {kVanishes, Command::INew, {0, {}, Left::Rewritten, Bak::None}},
    {kVanishes, Command::D, {0, {kScriptNotFound, kCode2}, Left::Gone, Bak::None}},

    // Gone between the backup and its opening: there is nothing left to put
    // back. (The configuration's question is declined by the next answer.)
    {kBakVanishes,
     Command::S,
     {0, {"CONF.CNF not found.  Do you wish to create a new one (y/n)?"}, Left::Gone, Bak::None}},
    {kBakVanishes,
     Command::C,
     {0, {"SCRIPT.DAT not found.  Returning to menu."}, Left::Gone, Bak::None}},

    {kBakFolder, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::IKeep, {0, {kKept}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::Planted}},
    {kBakFolder, Command::D, {0, {}, Left::Gone, Bak::Planted}},

    // A read-only backup is kept, as DOS keeps it: the rename onto it fails.
    {kBakReadOnly, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakReadOnly, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakReadOnly, Command::IKeep, {0, {kKept}, Left::Old, Bak::Planted}},
    {kBakReadOnly, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::Planted}},
    {kBakReadOnly, Command::D, {0, {}, Left::Gone, Bak::Planted}},

    {kBakImmutable, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakImmutable, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakImmutable, Command::IKeep, {0, {kKept}, Left::Old, Bak::Planted}},
    {kBakImmutable, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::Planted}},
    {kBakImmutable, Command::D, {0, {}, Left::Gone, Bak::Planted}},

    {kReadFails, Command::S, {100, {}, Left::Old, Bak::None}},
    {kReadFails, Command::C, {100, {}, Left::Old, Bak::None}},
    {kReadFails, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // The questionnaire's first read fails after the bulletin was written;
    // as with the size limit, the old script was emptied before.
    {kReadFails, Command::IOverwrite, {100, {}, Left::Prefix, Bak::None, 10}},
    {kReadFails, Command::D, {0, {}, Left::Gone, Bak::None}},
};

std::string CaseName(const Case& c) { return std::string(c.fault.id) + "_" + RunOf(c.command).id; }

void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

// ---- what a child sends back ----

struct Observation {
  int status = 0;
  std::string message;
  std::vector<std::string> transcript;
  std::map<std::string, std::string> entries;  // name -> file bytes, or "<folder>" and its names
};

const std::string kFolderMark = "<folder>";

void Put(std::string& out, std::string_view field) {
  std::uint32_t size = static_cast<std::uint32_t>(field.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out.append(field);
}

std::string Take(std::string_view& in) {
  std::uint32_t size = 0;
  if (in.size() < sizeof size) return {};
  std::memcpy(&size, in.data(), sizeof size);
  in.remove_prefix(sizeof size);
  std::string field(in.substr(0, size));
  in.remove_prefix(field.size());
  return field;
}

std::string Encode(const Observation& o) {
  std::string out;
  Put(out, std::to_string(o.status));
  Put(out, o.message);
  Put(out, std::to_string(o.transcript.size()));
  for (const std::string& row : o.transcript) Put(out, row);
  for (const auto& [name, content] : o.entries) {
    Put(out, name);
    Put(out, content);
  }
  return out;
}

Observation Decode(std::string_view in) {
  Observation o;
  o.status = std::stoi(Take(in));
  o.message = Take(in);
  std::size_t rows = std::stoul(Take(in));
  for (std::size_t i = 0; i < rows; ++i) o.transcript.push_back(Take(in));
  while (!in.empty()) {
    std::string name = Take(in);
    o.entries[name] = Take(in);
  }
  return o;
}

// ---- the child: sets up its place, runs the program, looks ----

struct Skip {
  std::string reason;
};

std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw Skip{"cannot write " + path.string()};
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void EnterPrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) throw Skip{Why("no private mount namespace")};
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    throw Skip{Why("cannot make the mounts private")};
  }
}

// A small disk: 8 KiB, filled up once the command's file is on it; or
// with room for no file but that one.
void MountSmallDisk(Place place) {
  EnterPrivateMounts();
  const char* options = place == Place::FullDisk ? "size=8k" : "size=64k,nr_inodes=2";
  if (mount("tmpfs", kWork, "tmpfs", 0, options) != 0) throw Skip{Why("cannot mount a tmpfs")};
}

void FillDisk() {
  int fd = open((fs::path(kWork) / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw Skip{Why("cannot create the filler")};
  const std::string block(512, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

void RemountReadOnly() {
  EnterPrivateMounts();
  if (mount(kWork, kWork, nullptr, MS_BIND, nullptr) != 0) throw Skip{Why("cannot bind-mount")};
  if (mount(nullptr, kWork, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    throw Skip{Why("cannot remount read-only")};
  }
}

// Sets or clears the attribute that keeps a file from being deleted or
// renamed over, even by root.
bool SetImmutable(const fs::path& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

void PlantBackup(Trap trap, const fs::path& bak) {
  switch (trap) {
    case Trap::BakFolder:
      fs::create_directory(bak);
      WriteBytes(bak / kKeepFile, kOlderBackup);
      break;
    case Trap::BakReadOnly:
      WriteBytes(bak, kOlderBackup);
      fs::permissions(bak, fs::perms(0444));
      break;
    case Trap::BakImmutable:
      WriteBytes(bak, kOlderBackup);
      if (!SetImmutable(bak, true)) throw Skip{Why("cannot set the immutable attribute")};
      break;
    default: break;
  }
}

// As root, the program becomes a user whose rights the folder's mode decides.
void BecomeNobody() {
  if (geteuid() != 0) return;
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

void LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{kSizeLimit, kSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw Skip{Why("cannot limit the file size")};
}

// The command's file, then the fault's: in the order that each needs.
void PrepareFolder(const Case& c, const CommandRun& run) {
  const fs::path file = fs::path(kWork) / run.file;
  if (c.fault.place == Place::FullDisk || c.fault.place == Place::NoInodes) {
    MountSmallDisk(c.fault.place);
  }
  WriteBytes(file, *run.old);
  PlantBackup(c.fault.trap, fs::path(kWork) / run.backup);
  switch (c.fault.place) {
    case Place::FullDisk: FillDisk(); break;
    case Place::SizeLimit: LimitFileSize(); break;
    case Place::ReadOnlyMount: RemountReadOnly(); break;
    case Place::LockedFolder:
      GiveToNobody(file);
      fs::permissions(kWork, fs::perms(0555));
      BecomeNobody();
      break;
    case Place::OtherUser:
      GiveToNobody(kWork);
      GiveToNobody(file);
      BecomeNobody();
      break;
    case Place::NoInodes:
    case Place::Plain: break;
  }
  if (chdir(kWork) != 0) throw Skip{Why("cannot enter the folder")};
}

std::map<std::string, std::string> LookAtFolder() {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (name == kFiller) continue;
    if (!e.is_directory()) {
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

Observation RunInFolder(const Case& c, const CommandRun& run) {
  FaultConsole console;
  FaultFiles files(console);
  Context ctx(console, files);
  if (c.fault.trap == Trap::Vanishes) files.vanishingFile = run.file;
  if (c.fault.trap == Trap::BakVanishes) files.vanishingFile = run.backup;
  if (c.fault.trap == Trap::ReadFails) files.readsBeforeFailure = 0;
  for (const std::string& answer : run.answers) console.AddInputLine(answer);
  console.TypeKeys(std::string(1, run.key));
  console.TypeKeys("q");
  Observation o;
  try {
    RunResult r = RunProgram(ctx);
    o.status = r.status;
    o.message = r.message;
  } catch (const ScriptExhausted&) {
    o = {-1, "the program waited for a key after Q", {}, {}};
  }
  o.transcript = console.Transcript();
  o.entries = LookAtFolder();
  return o;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void ChildMain(const Case& c, int fd) {
  int status = 0;
  std::string reply;
  try {
    const CommandRun run = RunOf(c.command);
    PrepareFolder(c, run);
    reply = Encode(RunInFolder(c, run));
  } catch (const Skip& skip) {
    status = kSkipStatus;
    reply = skip.reason;
  } catch (const std::exception& e) {
    status = 1;
    reply = std::string("the child failed: ") + e.what();
  }
  SendAll(fd, reply);
  close(fd);
  _exit(status);
}

// ---- the parent ----

struct ChildResult {
  int exitStatus = -1;  // -1: killed by a signal
  std::string reply;
};

ChildResult RunChild(const Case& c) {
  int fds[2];
  if (pipe(fds) != 0) return {-2, Why("pipe")};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ChildMain(c, fds[1]);
  }
  close(fds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.reply.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What the trap left under the backup name, when the program leaves it alone.
std::string PlantedBackup(Trap trap) {
  return trap == Trap::BakFolder ? kFolderMark + " " + kKeepFile : kOlderBackup;
}

std::map<std::string, std::string> ExpectedEntries(const Case& c, const CommandRun& run) {
  std::map<std::string, std::string> entries;
  const Expected& e = c.expected;
  switch (e.file) {
    case Left::Old: entries[run.file] = *run.old; break;
    case Left::Rewritten: entries[run.file] = *run.rewritten; break;
    case Left::Prefix: entries[run.file] = run.rewritten->substr(0, e.prefix); break;
    case Left::Gone: break;
  }
  if (e.backup == Bak::Old) entries[run.backup] = *run.old;
  if (e.backup == Bak::Planted) entries[run.backup] = PlantedBackup(c.fault.trap);
  return entries;
}

bool ShowedRowStarting(const Observation& o, std::string_view start) {
  for (const std::string& row : o.transcript) {
    if (row.rfind(start, 0) == 0) return true;
  }
  return false;
}

// True when the rows follow one another somewhere in the transcript.
bool ShowedTogether(const Observation& o, const std::vector<std::string>& rows) {
  if (rows.empty()) return true;
  auto at = o.transcript.begin();
  while ((at = std::find(at, o.transcript.end(), rows.front())) != o.transcript.end()) {
    if (static_cast<std::size_t>(o.transcript.end() - at) >= rows.size() &&
        std::equal(rows.begin(), rows.end(), at)) {
      return true;
    }
    ++at;
  }
  return false;
}

void CheckScreen(const Case& c, const Observation& o, const std::string& name) {
  const std::vector<std::string>& report = c.expected.report;
  EXPECT_TRUE(ShowedTogether(o, report))
      << name << ": the screen never showed, row after row: " << ::testing::PrintToString(report);
  bool reportsCode = std::any_of(report.begin(), report.end(), [](const std::string& row) {
    return row.rfind("Error Code", 0) == 0;
  });
  if (!reportsCode) {
    EXPECT_FALSE(ShowedRowStarting(o, "Error Code")) << name << ": a report nobody expected";
  }
  EXPECT_EQ(ShowedTogether(o, {kOverwriteQuestion}), AsksToOverwrite(c.command))
      << name << ": the overwrite question";
}

void CheckEnding(const Case& c, const Observation& o, const std::string& name) {
  EXPECT_EQ(o.status, c.expected.status) << name << ": " << o.message;
  if (c.expected.status == 0) {
    EXPECT_EQ(o.message, "") << name;
  } else {
    std::string start = "Runtime error " + std::to_string(c.expected.status) + " at ";
    EXPECT_EQ(o.message.rfind(start, 0), 0u) << name << ": " << o.message;
  }
}

class FaultTable : public ::testing::TestWithParam<Case> {
 protected:
  TempFolder folder;
};

TEST_P(FaultTable, EndsWithItsReportAndLosesNothing) {
  const Case& c = GetParam();
  const std::string name = CaseName(c);
  const CommandRun run = RunOf(c.command);
  fs::create_directory(folder.Path() / kWork);
  fs::permissions(folder.Path(), fs::perms(0755));  // a user other than root may enter
  WriteBytes(folder.Path() / "QUEST.TXT", kQuestionnaire);

  ChildResult child = RunChild(c);

  std::error_code ec;
  fs::permissions(folder.Path() / kWork, fs::perms::owner_all, fs::perm_options::add, ec);
  if (c.fault.trap == Trap::BakImmutable && fs::exists(folder.Path() / kWork / run.backup, ec)) {
    SetImmutable(folder.Path() / kWork / run.backup, false);
  }
  if (child.exitStatus == kSkipStatus) GTEST_SKIP() << name << ": " << child.reply;
  ASSERT_EQ(child.exitStatus, 0) << name << ": " << child.reply;

  Observation o = Decode(child.reply);
  CheckEnding(c, o, name);
  CheckScreen(c, o, name);
  EXPECT_EQ(o.entries, ExpectedEntries(c, run)) << name << ": what the folder holds";
}

INSTANTIATE_TEST_SUITE_P(AllCommands, FaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return CaseName(info.param);
                         });

}  // namespace

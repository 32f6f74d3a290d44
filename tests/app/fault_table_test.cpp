// Every file fault against every command, through the whole program on real
// files: a disk that fills, a folder that cannot be written, a file that
// vanishes, a backup that cannot be replaced, a read that fails, a file
// system without hard links, an interrupt under any umask. Each case runs
// in a child process of its own (child_harness.h), which sends back what
// the run showed and what its folder holds; the checks are made here.
// Whatever happens, nothing is lost: the previous content stays under the
// file's own name, or the run ended as the operator asked, and nothing of
// the program's own is left in the folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "support/child_harness.h"
#include "support/fault_console.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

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
  int interruptAt;  // bytes of the answers read before an interrupt, in the middle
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

// The bytes of the first `count` answers, each with its CR LF.
int BytesOf(const std::vector<std::string>& answers, std::size_t count) {
  int bytes = 0;
  for (std::size_t i = 0; i < count && i < answers.size(); ++i) {
    bytes += static_cast<int>(answers[i].size()) + 2;
  }
  return bytes;
}

CommandRun ScriptRun(const char* id, char key, const std::string* rewritten,
                     std::vector<std::string> answers, std::size_t answeredBeforeInterrupt) {
  int at = BytesOf(answers, answeredBeforeInterrupt);
  return {id, key, "SCRIPT.DAT", "SCRIPT.BAK", &kOldScript, rewritten, std::move(answers), at};
}

CommandRun RunOf(Command command) {
  switch (command) {
    case Command::S: {
      std::vector<std::string> answers = ConfigAnswers();
      int at = BytesOf(answers, 2);  // at the third prompt
      return {"S", 's', "CONF.CNF", "CONF.BAK", &kOldConfig, &kNewConfig, answers, at};
    }
    case Command::C:
      // A new bulletin text; ENTER for the comment, the question and its check.
      return ScriptRun("C", 'c', &kReviewedScript, {"script", "hello", "", "", "", "", ""}, 2);
    case Command::IKeep: return ScriptRun("IKeep", 'i', &kOldScript, {"script", "N"}, 0);
    case Command::IOverwrite:
      // Interrupted at the comment of the first bulletin.
      return ScriptRun("IOverwrite", 'i', &kNewScript, NewScriptAnswers({"script", "Y"}), 5);
    case Command::INew: return ScriptRun("INew", 'i', &kNewScript, NewScriptAnswers({"script"}), 4);
    case Command::D: return ScriptRun("D", 'd', nullptr, {"script"}, 0);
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
  NoHardLinks,    // uid 65534's folder, the file root's: the kernel refuses a link
  Umask222,       // the program runs with umask 222: its files have no write bit
  Umask777,       // umask 777: its files have no bit at all
};

// What is done to the command's files.
enum class Trap {
  None,
  Vanishes,       // the file is deleted just before the program first touches it
  BakVanishes,    // the backup copy is deleted just before it is opened
  ReadFails,      // every read of a file fails
  BakFolder,      // the backup name is a folder
  BakReadOnly,    // the backup is a read-only file of another owner
  BakImmutable,   // the backup has the immutable attribute
  FileImmutable,  // the file itself has the immutable attribute
  CommitFails,    // the new version cannot take the file's name at the end
  BackupFails,    // the new version takes the name, the backup cannot take its own (EIO)
  Interrupt,      // the operator interrupts in the middle of the dialogue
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
const Fault kFileImmutable{"FileImmutable", Place::Plain, Trap::FileImmutable};
const Fault kCommitFails{"CommitFails", Place::Plain, Trap::CommitFails};
const Fault kBackupFails{"BackupRenameFails", Place::Plain, Trap::BackupFails};
const Fault kReadFails{"ReadFails", Place::Plain, Trap::ReadFails};
const Fault kNoLinks{"NoHardLinks", Place::NoHardLinks, Trap::None};
const Fault kInterrupt{"Interrupt", Place::Plain, Trap::Interrupt};
const Fault kInterrupt222{"InterruptUmask222", Place::Umask222, Trap::Interrupt};
const Fault kInterrupt777{"InterruptUmask777", Place::Umask777, Trap::Interrupt};

// ---- the outcomes ----

enum class Left { Old, Rewritten, Prefix, Gone };  // under the file's own name
enum class Bak { None, Old, Planted };  // under the backup name (Planted: as the trap left it)

constexpr int kInterrupted = 255;

struct Expected {
  int status;                       // 0 after Q, 255 after an interrupt, or a halt's code
  std::vector<std::string> report;  // screen rows the run showed
  Left file;
  Bak backup;
  std::size_t prefix = 0;      // Left::Prefix: the bytes of the new file written before the end
  bool keptAside = false;      // the new version is kept under BASE.NEW, and standard error says so
  bool ownerLost = false;      // the file's owner could not be kept, and standard error says so
  bool previousAside = false;  // the previous version is kept as BASE.OLD, as both outputs say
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
// I makes no backup: its claim is refused as its create would be.
const char* const kScriptCreate = "Unable to open SCRIPT.DAT Press ENTER to continue.";
const char* const kScriptNotFound = "SCRIPT.DAT not found.";
const std::size_t kFirstLine = 10;  // "%WELCOME" and its CR LF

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
    // holds the whole lines that fitted under the limit.
    {kSizeLimit16, Command::IOverwrite, {101, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kSizeLimit16, Command::D, {0, {}, Left::Gone, Bak::None}},

    {kFullDisk, Command::S, {101, {}, Left::Old, Bak::None}},
    {kFullDisk, Command::C, {101, {}, Left::Old, Bak::None}},
    {kFullDisk, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // Emptying the old script gives its space to the new one.
    {kFullDisk, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::None}},
    {kFullDisk, Command::D, {0, {}, Left::Gone, Bak::None}},

    // Every new name takes an inode there, the claim's own file too: every
    // command is refused with the claim's code before anything is touched.
    {kNoInodes, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kNoInodes, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},
    {kNoInodes, Command::IKeep, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kNoInodes, Command::IOverwrite, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kNoInodes, Command::D, {0, {kScriptNotFound, kCode5}, Left::Old, Bak::None}},

    // The claim cannot be made in a folder that cannot be written.
    {kLocked, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::IKeep, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::IOverwrite, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kLocked, Command::D, {0, {kScriptNotFound, kCode5}, Left::Old, Bak::None}},

    {kReadOnly, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::IKeep, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::IOverwrite, {0, {kScriptCreate, kCode5}, Left::Old, Bak::None}},
    {kReadOnly, Command::D, {0, {kScriptNotFound, kCode5}, Left::Old, Bak::None}},

    {kVanishes, Command::S, {0, {kConfBackup, kCode2}, Left::Gone, Bak::None}},
    {kVanishes, Command::C, {0, {kScriptBackup, kCode2}, Left::Gone, Bak::None}},
    // Gone before the existence test: a new script, no question.
    {kVanishes, Command::INew, {0, {}, Left::Rewritten, Bak::None}},
    {kVanishes, Command::D, {0, {kScriptNotFound, kCode2}, Left::Gone, Bak::None}},

    // Whatever happens at the backup name before the commit changes
    // nothing: the command reads the backup made for it, where it waits.
    {kBakVanishes, Command::S, {0, {}, Left::Rewritten, Bak::Old}},
    {kBakVanishes, Command::C, {0, {}, Left::Rewritten, Bak::Old}},

    {kBakFolder, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::IKeep, {0, {kKept}, Left::Old, Bak::Planted}},
    {kBakFolder, Command::IOverwrite, {0, {}, Left::Rewritten, Bak::Planted}},
    {kBakFolder, Command::D, {0, {}, Left::Gone, Bak::Planted}},

    // A read-only backup is kept, as DOS keeps it: the backup cannot be made.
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

    // No rename can put a new version in place of an immutable file: it is
    // refused before the dialogue, as its backup cannot be made.
    {kFileImmutable, Command::S, {0, {kConfBackup, kCode5}, Left::Old, Bak::None}},
    {kFileImmutable, Command::C, {0, {kScriptBackup, kCode5}, Left::Old, Bak::None}},

    // The last step fails: the file keeps its previous version, the
    // operator's answers are kept beside it under a visible name, and the
    // backup made for the rewrite goes.
    {kCommitFails, Command::S, {101, {}, Left::Old, Bak::None, 0, true}},
    {kCommitFails, Command::C, {101, {}, Left::Old, Bak::None, 0, true}},

    // The new version has the name, the backup cannot take its own: the
    // previous version is kept beside the file as BASE.OLD, the screen
    // reports the failed backup with its code, and the run ends with 1.
    {kBackupFails,
     Command::S,
     {1, {kConfBackup, "Error Code =  31"}, Left::Rewritten, Bak::None, 0, false, false, true}},
    {kBackupFails,
     Command::C,
     {1, {kScriptBackup, "Error Code =  31"}, Left::Rewritten, Bak::None, 0, false, false, true}},

    {kReadFails, Command::S, {100, {}, Left::Old, Bak::None}},
    {kReadFails, Command::C, {100, {}, Left::Old, Bak::None}},
    {kReadFails, Command::IKeep, {0, {kKept}, Left::Old, Bak::None}},
    // The questionnaire's first read fails after the bulletin was written;
    // as with the size limit, the old script was emptied before.
    {kReadFails, Command::IOverwrite, {100, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kReadFails, Command::D, {0, {}, Left::Gone, Bak::None}},

    // The backup is a copy where the file system gives no second name. The
    // file is root's, rewritten by another user: the new version is that
    // user's, no more readable than before, and standard error says so
    // (a notice, not a failure: the run ends with 0).
    {kNoLinks, Command::S, {0, {}, Left::Rewritten, Bak::Old, 0, false, true}},
    {kNoLinks, Command::C, {0, {}, Left::Rewritten, Bak::Old, 0, false, true}},
    {kNoLinks, Command::D, {0, {}, Left::Gone, Bak::None}},

    // An interrupt in the middle: the new version and the backup made for
    // it go, whatever the umask made of their modes; a new script keeps the
    // lines accepted so far.
    {kInterrupt, Command::S, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt, Command::C, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt, Command::IOverwrite, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kInterrupt, Command::INew, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kInterrupt, Command::D, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt222, Command::S, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt222, Command::C, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt222, Command::IOverwrite, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kInterrupt222, Command::INew, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kInterrupt777, Command::S, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt777, Command::C, {kInterrupted, {}, Left::Old, Bak::None}},
    {kInterrupt777, Command::IOverwrite, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
    {kInterrupt777, Command::INew, {kInterrupted, {}, Left::Prefix, Bak::None, kFirstLine}},
};

std::string CaseName(const Case& c) { return std::string(c.fault.id) + "_" + RunOf(c.command).id; }

void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

// ---- the child: sets up its place, runs the program, looks ----

void FillDisk() {
  std::ofstream out(fs::path(kWork) / kFiller, std::ios::binary);
  const std::string block(512, 'f');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
  }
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

// A user may link only a file that is theirs or that they may write.
void RefuseHardLinks(const fs::path& file) {
  std::ifstream setting("/proc/sys/fs/protected_hardlinks");
  int protectedLinks = 0;
  if (!(setting >> protectedLinks) || protectedLinks != 1 || geteuid() != 0) {
    throw Skip{"links are refused only with fs.protected_hardlinks = 1, and as root"};
  }
  fs::permissions(file, fs::perms(0644));
  GiveToNobody(kWork);
  BecomeNobody();
}

void PrepareSmallDisk(Place place) {
  if (place == Place::FullDisk) MountTmpfs(kWork, "size=8k");
  if (place == Place::NoInodes) MountTmpfs(kWork, "size=64k,nr_inodes=2");
}

// The command's file, then the fault's: in the order that each needs.
void PrepareFolder(const Case& c, const CommandRun& run) {
  const fs::path file = fs::path(kWork) / run.file;
  PrepareSmallDisk(c.fault.place);
  // A new script has no file before it, unless one vanishes from under it.
  if (c.command != Command::INew || c.fault.trap == Trap::Vanishes) WriteBytes(file, *run.old);
  PlantBackup(c.fault.trap, fs::path(kWork) / run.backup);
  if (c.fault.trap == Trap::FileImmutable && !SetImmutable(file, true)) {
    throw Skip{Why("cannot set the immutable attribute")};
  }
  switch (c.fault.place) {
    case Place::FullDisk: FillDisk(); break;
    case Place::SizeLimit: LimitFileSize(kSizeLimit); break;
    case Place::ReadOnlyMount: RemountReadOnly(kWork); break;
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
    case Place::NoHardLinks: RefuseHardLinks(file); break;
    case Place::NoInodes:
    case Place::Umask222:
    case Place::Umask777:
    case Place::Plain: break;
  }
  if (chdir(kWork) != 0) throw Skip{Why("cannot enter the folder")};
}

mode_t UmaskOf(Place place) {
  if (place == Place::Umask222) return 0222;
  if (place == Place::Umask777) return 0777;
  return 022;
}

Observation RunInFolder(const Case& c, const CommandRun& run) {
  FaultConsole console;
  FaultFiles files(console);
  Context ctx(console, files);
  if (c.fault.trap == Trap::Vanishes) files.vanishingFile = run.file;
  if (c.fault.trap == Trap::BakVanishes) files.vanishingFile = run.backup;
  if (c.fault.trap == Trap::ReadFails) files.readsBeforeFailure = 0;
  if (c.fault.trap == Trap::CommitFails) files.commitsBeforeFailure = 0;
  if (c.fault.trap == Trap::Interrupt) console.stdinBytesBeforeInterrupt = run.interruptAt;
  for (const std::string& answer : run.answers) console.AddInputLine(answer);
  console.TypeKeys(std::string(1, run.key));
  console.TypeKeys("q");
  Observation o;
  // The commit's second rename, the backup's, fails.
  FailingCall<&syscalls::Table::renameat> renames(c.fault.trap == Trap::BackupFails ? 2 : 0, EIO);
  mode_t previous = umask(UmaskOf(c.fault.place));
  try {
    RunResult r = RunProgram(ctx);
    o.status = r.status;
    o.message = r.message;
    o.errors = r.errors;
  } catch (const ScriptExhausted&) {
    o.status = -1;
    o.message = "the program waited for a key after Q";
  }
  umask(previous);
  o.transcript = console.Transcript();
  o.entries = LookAtFolder(".", kFiller);
  return o;
}

// ---- the parent ----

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
  std::string base(run.file);
  base = base.substr(0, base.find('.'));
  if (e.keptAside) entries[base + ".NEW"] = *run.rewritten;
  if (e.previousAside) entries[base + ".OLD"] = *run.old;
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
  bool interruptedEarly = c.fault.trap == Trap::Interrupt && c.command == Command::D;
  // A claim that cannot be taken refuses the command before the question.
  interruptedEarly =
      interruptedEarly || ShowedTogether(o, {kScriptBackup}) || ShowedTogether(o, {kScriptCreate});
  EXPECT_EQ(ShowedTogether(o, {kOverwriteQuestion}),
            AsksToOverwrite(c.command) && !interruptedEarly)
      << name << ": the overwrite question";
}

void CheckEnding(const Case& c, const Observation& o, const std::string& name) {
  EXPECT_EQ(o.status, c.expected.status) << name << ": " << o.message;
  if (c.expected.status == 0 || c.expected.status == kInterrupted || c.expected.ownerLost ||
      c.expected.previousAside) {
    EXPECT_EQ(o.message, "") << name;
  } else {
    std::string start = "Runtime error " + std::to_string(c.expected.status) + " at ";
    EXPECT_EQ(o.message.rfind(start, 0), 0u) << name << ": " << o.message;
  }
  if (c.expected.keptAside) {
    std::string kept = std::string(RunOf(c.command).file) +
                       " holds its previous version; the new "
                       "version is kept as ";
    EXPECT_NE(o.errors.find(kept), std::string::npos) << name << ": " << o.errors;
    EXPECT_TRUE(ShowedRowStarting(o, "The new version is kept as ")) << name;
  } else if (c.expected.previousAside) {
    const std::string file = RunOf(c.command).file;
    const std::string base = file.substr(0, file.find('.'));
    EXPECT_NE(o.errors.find("brindset: " + file + " holds its new version; " + base +
                            ".BAK could not take the previous version (DOS code 31), which is "
                            "kept as "),
              std::string::npos)
        << name << ": " << o.errors;
    EXPECT_NE(o.errors.find(base + ".OLD\n"), std::string::npos) << name << ": " << o.errors;
    EXPECT_TRUE(ShowedRowStarting(o, "The previous version is kept as ")) << name;
  } else if (c.expected.ownerLost) {
    std::string note = std::string(RunOf(c.command).file) +
                       " could not keep its owner and group (uid 0, gid 0): it is now uid 65534, "
                       "gid 65534, mode 0604\n";
    EXPECT_EQ(o.errors, "brindset: " + note) << name;
  } else {
    EXPECT_EQ(o.errors, "") << name << ": every clean-up was done";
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

  ChildResult child = RunObserved([&c, &run] {
    PrepareFolder(c, run);
    return RunInFolder(c, run);
  });

  std::error_code ec;
  fs::permissions(folder.Path() / kWork, fs::perms::owner_all, fs::perm_options::add, ec);
  if (c.fault.trap == Trap::BakImmutable && fs::exists(folder.Path() / kWork / run.backup, ec)) {
    SetImmutable(folder.Path() / kWork / run.backup, false);
  }
  if (c.fault.trap == Trap::FileImmutable && fs::exists(folder.Path() / kWork / run.file, ec)) {
    SetImmutable(folder.Path() / kWork / run.file, false);
  }
  if (child.exitStatus == kSkipped) GTEST_SKIP() << name << ": " << child.reply;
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

// The file modes through the real program: no terminal, standard input
// from /dev/null, output only on standard output and standard error, no
// file changed, the exit status, and a write that fails. Skipped when the program is not built
// beside the tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check_test_support.h"
#include "formats/door_config.h"
#include "script/script_command_support.h"
#include "support/console_files.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Finds the program in the folder of the running test binary, through the link /proc/self/exe. If
// that link cannot be read the path is empty, which does not exist, so the tests skip themselves.
fs::path Program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path() / "brindset";
}

// `status` is the exit status, or 128 plus the signal number. `out` stays empty when the caller
// sent the output to a path of its own.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program in its own session (no controlling terminal), standard
// input from /dev/null (or `inPath`), the output to files or to `outPath`;
// under the `prefix` command when one is given.
Ran RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& outPath = "", rlim_t addressLimit = RLIM_INFINITY,
               const std::string& inPath = "/dev/null",
               const std::vector<std::string>& prefix = {}) {
  TempFolder streams(TempFolder::Enter::No);
  const std::string out = outPath.empty() ? (streams.Path() / "out").string() : outPath;
  const std::string err = (streams.Path() / "err").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const struct rlimit limit = {addressLimit, addressLimit};
    if (addressLimit != RLIM_INFINITY) setrlimit(RLIMIT_AS, &limit);
    const int in = open(inPath.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<std::string> argv = prefix;
    argv.push_back(Program().string());
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    a.reserve(argv.size() + 1);
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> e2;
    e2.reserve(envCopy.size() + 1);
    for (std::string& s : envCopy) e2.push_back(s.data());
    e2.push_back(nullptr);
    execve(a[0], a.data(), e2.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (outPath.empty()) ran.out = ReadAll(out);
  ran.err = ReadAll(err);
  return ran;
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* outHas;  // "" for no output
  const char* errHas;  // "" for no output
};

TEST(ProgramModes, NoTerminalOnlyTheTwoStreamsAndTheStatus) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  // The "$" fields here are what the show row spells out: 03 and 20 become "3 to 20 characters",
  // and 20 and 60 become the security level and the daily time.
  folder.Write("GOOD.DAT", Lines({"#Your town?", "$03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;"}));
  // The empty second line is the error that the rows expect at BAD.DAT:2.
  folder.Write("BAD.DAT", Lines({"#Q", "", "#R"}));
  const std::vector<ProgramCase> rows = {
      {"a clean script",
       {"--check", "good.dat"},
       0,
       "checked 1 file: 0 errors, 0 warnings, 0 notes\n",
       ""},
      {"a script with an error", {"--check", "BAD.DAT"}, 1, "BAD.DAT:2: error: empty line", ""},
      {"the folder", {"--check"}, 1, "checked 2 files: 1 error, 1 warning, 2 notes\n", ""},
      {"a file that is not there",
       {"--check", "NONE.DAT"},
       2,
       "NONE.DAT:1: error: cannot be read: not found",
       ""},
      {"an unknown option", {"--check", "--all"}, 2, "", "brindset: unknown option '--all'"},
      {"show",
       {"--show", "GOOD.DAT"},
       0,
       "   1  script question    Your town?\n                         answer of 3 to 20 "
       "characters; word check for RED; when it passes: security level 20, daily time 60 "
       "minutes; no branch\n",
       ""},
      {"show a file that is not there",
       {"--show", "NONE.DAT"},
       1,
       "",
       "NONE.DAT:1: error: cannot be read: not found"},
      {"show without a file", {"--show"}, 2, "", "brindset: --show takes one FILE\n"},
  };
  // Taken after the fixtures are written and compared once after the last row, so a change by any
  // of the runs is caught.
  const FolderSnapshot before = SnapshotBefore(folder.Path());
  for (const ProgramCase& row : rows) {
    const Ran ran = RunProgram(row.args, {"LC_ALL=C"});
    EXPECT_EQ(ran.status, row.status) << row.name << "\n" << ran.out << ran.err;
    // An empty expectation has to be compared as a whole, since a search for "" succeeds in any
    // text and would let stray output pass.
    if (*row.outHas == '\0') {
      EXPECT_EQ(ran.out, "") << row.name;
    } else {
      EXPECT_NE(ran.out.find(row.outHas), std::string::npos) << row.name << "\n" << ran.out;
    }
    if (*row.errHas == '\0') {
      EXPECT_EQ(ran.err, "") << row.name;
    } else {
      EXPECT_NE(ran.err.find(row.errHas), std::string::npos) << row.name << "\n" << ran.err;
    }
  }
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(folder.Path())), "");
}

TEST(ProgramModes, OutputThatCannotBeWrittenEndsWithAnError) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  folder.Write("GOOD.DAT", Lines({"#Q", kDefaultCheck}));
  // The status depends on the mode: a failed write ends --version and --help with 1, but --check
  // and --show with 2.
  const struct {
    std::vector<std::string> args;
    int status;
  } rows[] = {{{"--version"}, 1}, {{"--help"}, 1}, {{"--check"}, 2}, {{"--show", "GOOD.DAT"}, 2}};
  for (const auto& row : rows) {
    // Each write to /dev/full fails as on a full disk, which gives the fixed system message
    // compared below.
    const Ran ran = RunProgram(row.args, {"LC_ALL=C"}, "/dev/full");
    EXPECT_EQ(ran.status, row.status) << row.args[0];
    EXPECT_EQ(ran.err, "brindset: write error: No space left on device\n") << row.args[0];
  }
}

TEST(ProgramModes, TheLocaleChoosesTheCharacterSet) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  // The bytes are code page 437: an o with two dots, then three pieces of a double-line frame.
  // ASCII output replaces them with "o" and "+-+", while UTF-8 output keeps the characters in
  // their longer encoding.
  folder.Write("K.DAT", Lines({"%K\x94ln \xc9\xcd\xbb"}));
  const Ran ascii = RunProgram({"--show", "K.DAT"}, {"LANG=C"});
  EXPECT_NE(ascii.out.find("bulletin           Koln +-+\n"), std::string::npos) << ascii.out;
  const Ran utf8 = RunProgram({"--show", "K.DAT"}, {"LANG=C.UTF-8"});
  // On a machine without this locale the output is the ASCII form again, which says nothing about
  // the program, so the test is skipped.
  if (utf8.out.find("Koln") != std::string::npos) GTEST_SKIP() << "no C.UTF-8 locale here";
  EXPECT_NE(utf8.out.find("bulletin           K\xc3\xb6ln \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"),
            std::string::npos)
      << utf8.out;
}

// BRINDSET_CHARSET chooses over the locale, as it does for the screen; a
// name it does not know is a bad command line.
TEST(ProgramModes, TheCharacterSetVariableChoosesOverTheLocale) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  folder.Write("K.DAT", Lines({"%K\x94ln"}));
  // LANG=C alone would give "Koln", as in the test above, so the umlaut in the output proves that
  // the variable wins.
  const Ran utf8 = RunProgram({"--show", "K.DAT"}, {"LANG=C", "BRINDSET_CHARSET=utf-8"});
  EXPECT_NE(utf8.out.find("bulletin           K\xc3\xb6ln\n"), std::string::npos) << utf8.out;
  // With cp437 the byte 0x94 comes out just as it stands in the file.
  const Ran cp437 = RunProgram({"--show", "K.DAT"}, {"LANG=C", "BRINDSET_CHARSET=cp437"});
  EXPECT_NE(cp437.out.find("bulletin           K\x94ln\n"), std::string::npos) << cp437.out;
  // The wrong value stops a --check run too, before it has written anything to standard output.
  const Ran bad = RunProgram({"--check", "K.DAT"}, {"BRINDSET_CHARSET=koi8"});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_NE(bad.err.find("BRINDSET_CHARSET=koi8 is none of cp437, utf-8 and ascii"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.out, "");
}

// The check on hostile files through the real program: a read that fails,
// a link that leads nowhere, names that lead out of the board, the quiet
// and strict statuses.
TEST(ProgramModes, HostileFilesAreFindingsWithTheirStatus) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  // The board is a folder inside this one, so "..\S.DAT" in a script names a file that really
  // exists. Were it missing, the test would pass even if the check followed the branch.
  TempFolder outside;
  // What a check that opened it would quote in a finding.
  outside.Write("S.DAT", Lines({"#Q", "$01;68;SECRETFIELD;NONE;N;~;~;~;~;~;~;N;NONE;"}));
  const fs::path board = outside.Path() / "board";
  fs::create_directory(board);
  outside.Write("board/A.DAT", Lines({"#Q", "$01;68;N;NONE;N;~;~;~;~;~;~;Y;..\\S.DAT;", "#R",
                                      "$01;68;N;NONE;N;~;~;~;~;~;~;Y;\\etc\\passwd;"}));
  // A question with no "$" line after it gives one warning and no error, so the strict and quiet
  // rows differ only by their options.
  outside.Write("board/W.DAT", Lines({"#Q"}));
  fs::create_symlink("NOWHERE.DAT", board / "GONE.DAT");
  fs::current_path(board);  // the folder goes back when `outside` goes
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string outHas;
  };
  // /proc/self/mem opens without trouble, but a read at its start fails, because nothing is mapped
  // at address 0. That gives a real input error without a failing disk.
  const std::vector<Row> rows = {
      {"a read that fails",
       {"--check", "/proc/self/mem"},
       2,
       "/proc/self/mem:1: error: cannot read: Input/output error"},
      {"a link that leads nowhere",
       {"--check"},
       2,
       "GONE.DAT:1: error: cannot be read: it is a link that leads nowhere"},
      {"a branch up and out",
       {"--check", "A.DAT"},
       0,
       "A.DAT:2: warning: branch file ..\\S.DAT leads outside the board's folders, not read"},
      {"a branch from the root",
       {"--check", "A.DAT"},
       0,
       "A.DAT:4: warning: branch file \\etc\\passwd leads outside the board's folders"},
      {"a warning", {"--check", "W.DAT"}, 0, "checked 1 file: 0 errors, 1 warning, 0 notes"},
      {"a warning, strict", {"--check", "--strict", "W.DAT"}, 1, "W.DAT:1: warning:"},
      {"a warning, quiet and strict",
       {"--check", "-q", "--strict", "W.DAT"},
       1,
       "W.DAT:1: warning:"},
      {"a warning, quiet", {"--check", "--quiet", "W.DAT"}, 0, ""},
  };
  for (const Row& row : rows) {
    const Ran ran = RunProgram(row.args, {"LC_ALL=C"});
    EXPECT_EQ(ran.status, row.status) << row.name << "\n" << ran.out << ran.err;
    if (row.outHas.empty()) {
      EXPECT_EQ(ran.out, "") << row.name;
    } else {
      EXPECT_NE(ran.out.find(row.outHas), std::string::npos) << row.name << "\n" << ran.out;
    }
    EXPECT_EQ(ran.out.find("SECRETFIELD"), std::string::npos) << row.name << ": S.DAT was read";
    // The colon matters: the warning about the branch names \etc\passwd followed by a space, while
    // a finding in the file itself would begin with its name and ":LINE:".
    EXPECT_EQ(ran.out.find("passwd:"), std::string::npos) << row.name << ": /etc/passwd was read";
    EXPECT_EQ(ran.err, "") << row.name;
  }
}

// 3,000 scripts, each branching to the next and back to the first, under
// a 48 MB limit of address space: the whole report, within its limits.
TEST(ProgramModes, ALongChainIsCheckedWithinAnAddressSpaceLimit) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
#ifdef BRINDSET_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves far more address space than any such limit";
#endif
  constexpr int kScripts = 3000;
  TempFolder folder;
  // The ninth of the 17 lines is the opening script, so the configuration leads into the chain at
  // S1.DAT. It is also the one file that makes the total 3001.
  folder.Write("CHAIN.CNF",
               Lines({"INTERRUPT", "BBS", "YES", "YES", "YES", "CHAIN.CNF", "CHAIN.CNF",
                      "CHAIN.CNF", "S1.DAT", "0", "~", "~", "~", "~", "~", "~", "Ready?"}));
  const std::string back = "$01;68;N;NONE;N;~;~;~;~;~;~;Y;S1.DAT;";
  for (int i = 1; i <= kScripts; ++i) {
    // S1 branches to itself and to S2, S2 to S1 and to S3, and so on; S3000 has only the way back.
    // The branches thus form a path 3,000 scripts deep with a loop at each step.
    std::vector<std::string> lines = {"#Q", back};
    if (i < kScripts) {
      lines.push_back("#R");
      lines.push_back("$01;68;N;NONE;N;~;~;~;~;~;~;Y;S" + std::to_string(i + 1) + ".DAT;");
    }
    folder.Write("S" + std::to_string(i) + ".DAT", Lines(lines));
  }
  // 48u << 20 is 50,331,648 bytes. The limit covers all address space, including the program's
  // code and libraries, not just the memory it fills.
  const Ran ran = RunProgram({"--check"}, {"LC_ALL=C"}, "", 48u << 20);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  // Spread over 3,000 warnings this leaves about 333 bytes for each, so a finding cannot list the
  // whole chain that led to it.
  EXPECT_LT(ran.out.size(), 1000u * 1000u);
  EXPECT_NE(ran.out.find("checked 3001 files: 0 errors, 3000 warnings, 0 notes\n"),
            std::string::npos)
      << ran.out.substr(ran.out.size() > 500 ? ran.out.size() - 500 : 0);
}

// --- the modes that set a board up without a terminal ---

// The lines of the example board's configuration, as the file holds them.
const std::vector<std::string> kExampleConfig = {"INTERRUPT",
                                                 "HARBOR LIGHT BBS",
                                                 "YES",
                                                 "YES",
                                                 "NO",
                                                 "WELCOME",
                                                 "CLOSE",
                                                 "BRINDLEX.LOG",
                                                 "BASIC.DAT",
                                                 "10",
                                                 "15",
                                                 "60",
                                                 "~",
                                                 "~",
                                                 "~",
                                                 "~",
                                                 "Would you like to continue with registration?"};

// A board folder with the example configuration in it.
struct Board {
  TempFolder folder;
  Board() { folder.Write("BRINDLEX.CNF", Lines(kExampleConfig)); }
  std::vector<std::string> Config() const {
    std::vector<std::string> lines;
    std::string bytes = folder.Read("BRINDLEX.CNF");
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n")) {
      lines.push_back(bytes.substr(0, end));
      bytes.erase(0, end + 2);
    }
    return lines;
  }
};

Ran RunMode(const std::vector<std::string>& args, const std::string& inPath = "/dev/null") {
  return RunProgram(args, {"LC_ALL=C"}, "", RLIM_INFINITY, inPath);
}

class GetKey : public testing::TestWithParam<std::size_t> {};

// Every key alone gives its line's value, bare.
TEST_P(GetKey, GivesItsLineBare) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  const ConfigLine& line = ConfigLineNumbered(GetParam());
  const Ran ran = RunMode({"--get", "BRINDLEX.CNF", std::string(line.key)});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, kExampleConfig[GetParam() - 1] + "\n");
  EXPECT_EQ(ran.err, "");
}

INSTANTIATE_TEST_SUITE_P(EveryLine, GetKey, testing::Range<std::size_t>(1, kConfigLineCount + 1),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return std::string(ConfigLineNumbered(info.param).key);
                         });

TEST(GetValues, AllKeysInTheFilesOrderAndAnUnknownKeyIsStatusTwo) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran all = RunMode({"--get", "BRINDLEX.CNF"});
  EXPECT_EQ(all.status, 0);
  std::string expected;
  for (const ConfigLine& line : ConfigLines()) {
    expected += std::string(line.key) + "=" + kExampleConfig[line.number - 1] + "\n";
  }
  EXPECT_EQ(all.out, expected);
  const Ran two = RunMode({"--get", "BRINDLEX.CNF", "max_security", "driver"});
  EXPECT_EQ(two.out, "max_security=10\ndriver=INTERRUPT\n");
  const Ran unknown = RunMode({"--get", "BRINDLEX.CNF", "driver", "colour"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("brindset: unknown key 'colour'"), std::string::npos) << unknown.err;
  const Ran missing = RunMode({"--get", "NONE.CNF"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("brindset: NONE.CNF: cannot be read", 0), 0u) << missing.err;
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
}

// A value that holds control bytes (a file written by hand) reaches the
// terminal as --show shows it, never raw.
TEST(GetValues, AControlByteOfTheFileNeverGoesOutRaw) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  folder.Write("ODD.CNF", "BIOS\r\nA\x1b[2JB\x07\r\n");
  const Ran ran = RunMode({"--get", "ODD.CNF", "bbs_name"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "A^[[2JB^G\n");
}

// A --set whose commit fails after its claim, through a system call made
// to fail by the library the end-to-end tests preload (built beside the
// program): every version stays under a visible name, standard error says
// where, and the status is the dialogue's (101 for a commit that did not
// happen, 1 for a previous version kept beside the backup).
struct FailedSetCase {
  const char* name;
  const char* fail;
  int status;
  const char* keptAs;  // the visible name of what did not take its own
  bool fileIsNew;      // whether the file holds the new version
  const char* errHas;
};

class FailedSet : public testing::TestWithParam<FailedSetCase> {};

TEST_P(FailedSet, KeepsEveryVersionAndSaysWhere) {
  const fs::path preload = Program().parent_path() / "libbrindset_fail_calls.so";
  if (!fs::exists(Program()) || !fs::exists(preload)) {
    GTEST_SKIP() << "the program and its failing-call library are not built beside the tests";
  }
  const FailedSetCase& row = GetParam();
  const Board board;
  const std::string before = board.folder.Read("BRINDLEX.CNF");
  board.folder.Write("BRINDLEX.BAK", "an older backup\r\n");
  std::vector<std::string> env = {"LC_ALL=C"};
  for (const auto& [name, value] : FailingCallsEnv(preload.string(), row.fail)) {
    env.push_back(name);
    env.back().append("=").append(value);
  }
  const Ran ran = RunProgram({"--set", "BRINDLEX.CNF", "max_security=20"}, env);
  EXPECT_EQ(ran.status, row.status) << ran.err;
  EXPECT_NE(ran.err.find(row.errHas), std::string::npos) << ran.err;
  EXPECT_EQ(ran.err.find("internal error"), std::string::npos) << ran.err;
  const std::string now = board.folder.Read("BRINDLEX.CNF");
  const std::string kept = board.folder.Read(row.keptAs);
  EXPECT_NE(now, kept);
  EXPECT_EQ(row.fileIsNew ? kept : now, before) << "the previous version";
  EXPECT_NE((row.fileIsNew ? now : kept).find("\r\n20\r\n"), std::string::npos) << "the new one";
  EXPECT_EQ(board.folder.Read("BRINDLEX.BAK"), "an older backup\r\n");
  EXPECT_EQ(SortedEntries(board.folder.Path()),
            (std::vector<std::string>{"BRINDLEX.BAK", "BRINDLEX.CNF", row.keptAs}));
}

INSTANTIATE_TEST_SUITE_P(Commits, FailedSet,
                         testing::Values(FailedSetCase{"RenameOverTheFileFails", "renameat:1:EIO",
                                                       101, "BRINDLEX.NEW", false,
                                                       "the new version is kept as "},
                                         FailedSetCase{"FlushFails", "fsync:1:EIO", 101,
                                                       "BRINDLEX.NEW", false, "run-time error 101"},
                                         FailedSetCase{"BackupRenameFails", "renameat:2:EIO", 1,
                                                       "BRINDLEX.OLD", true, "which is kept as "}),
                         ByRowName());

// One value set by S's rules: what the line then holds, or a refusal
// (nullptr) that names the rule and what was typed, with nothing written.
struct SetCase {
  const char* name;
  const char* key;
  std::string value;
  const char* stored;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

const SetCase kSetCases[] = {
    {"DriverUpperCased", "driver", "bios", "BIOS"},
    {"DriverLongest", "driver", "HANDSHAKE", "HANDSHAKE"},
    {"DriverUnknown", "driver", "FOSSIL", nullptr},
    {"BbsNameUpperCased", "bbs_name", "Harbor", "HARBOR"},
    {"BbsNameShortest", "bbs_name", "AB", "AB"},
    {"BbsNameWidest", "bbs_name", Repeat('N', 40), "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
    {"BbsNamePastTheWidth", "bbs_name", Repeat('N', 41), nullptr},
    {"BbsNameOneCharacter", "bbs_name", "A", nullptr},
    {"LogSettingNo", "log_no_upgrade", "no", "NO"},
    {"LogSettingWidest", "log_no_upgrade", "NOP", "NOP"},
    {"LogSettingPastTheWidth", "log_no_upgrade", "NOPE", nullptr},
    {"Comment2OneCharacter", "comment2", "N", nullptr},
    {"Comment2No", "comment2", "NO", "NO"},
    {"OpeningScreenYes", "opening_screen", "yes", "YES"},
    {"OpeningScreenPastTheWidth", "opening_screen", "YESS", nullptr},
    {"WelcomeScreenWidest", "welcome_screen", Repeat('w', 40),
     "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
    {"WelcomeScreenPastTheWidth", "welcome_screen", Repeat('W', 41), nullptr},
    {"ClosingScreen", "closing_screen", "c:\\pcb\\bye", "C:\\PCB\\BYE"},
    {"ClosingScreenPastTheWidth", "closing_screen", Repeat('C', 41), nullptr},
    {"LogFile", "log_file", "door.log", "DOOR.LOG"},
    {"LogFilePastTheWidth", "log_file", Repeat('L', 41), nullptr},
    {"InitialScriptGetsItsExtension", "initial_script", "intro", "INTRO.DAT"},
    {"InitialScriptGivenWithItsExtension", "initial_script", "next.dat", "NEXT.DAT"},
    {"InitialScriptWidest", "initial_script", "ABCDEFGH", "ABCDEFGH.DAT"},
    {"InitialScriptCutByS", "initial_script", "ABCDEFGHI", nullptr},
    {"InitialScriptEmpty", "initial_script", "", nullptr},
    {"MaxSecurityTwoDigits", "max_security", "05", "05"},
    {"MaxSecurityWidest", "max_security", "255", "255"},
    {"MaxSecurityOneDigit", "max_security", "5", nullptr},
    {"MaxSecurityPastTheWidth", "max_security", "1000", nullptr},
    {"SecurityLevelAsTyped", "security", "20", "20"},
    {"SecurityLevelNone", "security", "~", "~"},
    {"SecurityLevelBlankIsNone", "security", " ", "~"},
    {"SecurityLevelPastTheWidth", "security", "1234", nullptr},
    {"SecurityLevelEmpty", "security", "", nullptr},
    {"TimeLimitWidest", "time_limit", "999", "999"},
    {"TimeLimitPastTheWidth", "time_limit", "1000", nullptr},
    {"ByteLimitWidest", "byte_limit", "12345", "12345"},
    {"ByteLimitPastTheWidth", "byte_limit", "123456", nullptr},
    {"Conferences", "conferences", "010539", "010539"},
    {"ConferencesAll", "conferences",
     "010203040506070809101112131415161718192021222324252627282930313233343536373839",
     "010203040506070809101112131415161718192021222324252627282930313233343536373839"},
    {"ConferencesNone", "conferences", "", "~"},
    {"ConferencesOutOfOrder", "conferences", "0501", nullptr},
    {"ConferencePastTheLast", "conferences", "40", nullptr},
    {"ConferenceRepeated", "conferences", "0101", nullptr},
    {"ExpiryDaysBelowTen", "expiry_days", "7", "07"},
    {"ExpiryDaysWidest", "expiry_days", "365", "365"},
    {"ExpiryDaysPastTheWidth", "expiry_days", "1234", nullptr},
    {"ExpiryDaysNotANumber", "expiry_days", "abc", nullptr},
    {"ExpiredSecurityLeadingZeros", "expired_security", "007", "07"},
    {"ExpiredSecurityPastTheWidth", "expired_security", "1000", nullptr},
    {"OpeningQuestionKeepsItsCase", "opening_question", "Ready to register?", "Ready to register?"},
    {"OpeningQuestionWidest", "opening_question", Repeat('q', 68),
     "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
    {"OpeningQuestionPastTheWidth", "opening_question", Repeat('q', 69), nullptr},
    {"OpeningQuestionPastTheAnswer", "opening_question", Repeat('q', 80), nullptr},
};

class SetValue : public testing::TestWithParam<SetCase> {};

TEST_P(SetValue, AsSTakesIt) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const SetCase& row = GetParam();
  const Board board;
  const std::string assignment = std::string(row.key) + "=" + row.value;
  const Ran ran = RunMode({"--set", "BRINDLEX.CNF", assignment});
  const std::size_t line = FindConfigKey(row.key)->number;
  std::vector<std::string> expected = kExampleConfig;
  const bool changes = row.stored != nullptr && row.stored != expected[line - 1];
  if (row.stored == nullptr) {
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err.rfind("brindset: " + assignment + ": refused: ", 0), 0u) << ran.err;
  } else {
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, changes ? "BRINDLEX.CNF: written; the previous version is BRINDLEX.BAK\n"
                               : "BRINDLEX.CNF: unchanged\n");
    expected[line - 1] = row.stored;
  }
  EXPECT_EQ(board.Config(), expected);
  if (changes) {
    EXPECT_EQ(board.folder.Read("BRINDLEX.BAK"), Lines(kExampleConfig)) << "the previous version";
  } else {
    EXPECT_EQ(SortedEntries(board.folder.Path()), std::vector<std::string>{"BRINDLEX.CNF"})
        << "nothing written";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKey, SetValue, testing::ValuesIn(kSetCases),
                         [](const testing::TestParamInfo<SetCase>& info) {
                           return std::string(info.param.name);
                         });

struct SetRefusalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* errHas;
};

class SetRefusal : public testing::TestWithParam<SetRefusalCase> {};

// A refused command writes nothing, whatever else it holds.
TEST_P(SetRefusal, WritesNothing) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const SetRefusalCase& row = GetParam();
  const Board board;
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran ran = RunMode(row.args);
  EXPECT_EQ(ran.status, row.status) << ran.err;
  EXPECT_NE(ran.err.find(row.errHas), std::string::npos) << ran.err;
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SetRefusal,
    testing::Values(
        SetRefusalCase{"UnknownKey",
                       {"--set", "BRINDLEX.CNF", "colour=red"},
                       2,
                       "brindset: unknown key 'colour'"},
        SetRefusalCase{
            "NotKeyValue", {"--set", "BRINDLEX.CNF", "driver"}, 2, "'driver' is not KEY=VALUE"},
        SetRefusalCase{
            "KeyTwice", {"--set", "BRINDLEX.CNF", "driver=BIOS", "driver=BIOS"}, 2, "given twice"},
        SetRefusalCase{"OneGoodOneRefused",
                       {"--set", "BRINDLEX.CNF", "driver=BIOS", "max_security=5"},
                       1,
                       "brindset: max_security=5: refused: "},
        SetRefusalCase{"MissingFileWithoutCreate",
                       {"--set", "NEW.CNF", "driver=BIOS"},
                       2,
                       "NEW.CNF: no such file (--create makes it from the defaults)"},
        SetRefusalCase{
            "AScript", {"--set", "BASIC.DAT", "driver=BIOS"}, 2, "work on a configuration"}),
    [](const testing::TestParamInfo<SetRefusalCase>& info) {
      return std::string(info.param.name);
    });

TEST(SetValues, CreateMakesANewFileFromTheDefaultsWithoutABackup) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  TempFolder folder;
  const Ran ran = RunMode({"--create", "--set", "NEW.CNF", "driver=bios"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(folder.Read("NEW.CNF"),
            Lines({"BIOS", "Lantern Harbor", "YES", "YES", "YES", "WELCOME", "CLOSE",
                   "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG", "BASIC.DAT", "0", "~", "~", "~", "~",
                   "~", "~", "Would you like to continue with registration?"}));
  EXPECT_EQ(SortedEntries(folder.Path()), std::vector<std::string>{"NEW.CNF"});
}

// A --set that changes nothing leaves the file and its older backup as
// they were, their times included.
TEST(SetValues, NothingChangedNothingWritten) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  board.folder.Write("BRINDLEX.BAK", "an older version");
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran ran = RunMode({"--set", "BRINDLEX.CNF", "driver=interrupt", "security=15"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "BRINDLEX.CNF: unchanged\n");
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
}

TEST(SetValues, DryRunShowsTheDiffAndTellsByItsStatus) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran change = RunMode({"--set", "--dry-run", "BRINDLEX.CNF", "driver=bios"});
  EXPECT_EQ(change.status, 1) << change.err;
  EXPECT_NE(change.out.find("--- BRINDLEX.CNF\n+++ BRINDLEX.CNF (as it would be written)\n"
                            "@@ -1,6 +1,6 @@\n configuration of 17 lines\n"
                            "    1  Driver type [HANDSHAKE, INTERRUPT, BIOS]  [driver]\n"
                            "-        INTERRUPT\n+        BIOS\n"),
            std::string::npos)
      << change.out;
  const Ran same = RunMode({"--dry-run", "--set", "BRINDLEX.CNF", "driver=INTERRUPT"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  const Ran created = RunMode({"--set", "--dry-run", "--create", "NEW.CNF", "driver=bios"});
  EXPECT_EQ(created.status, 1) << created.err;
  EXPECT_EQ(
      created.out.rfind("--- /dev/null\n+++ NEW.CNF (as it would be written)\n@@ -0,0 +1,", 0), 0u)
      << created.out;
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
}

// While another Brindset holds the claim on the file's base name, --set
// is refused with the claim's code, 32, and writes nothing.
TEST(SetValues, AClaimHeldElsewhereRefusesWith32) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  VirtualConsole console;
  ConsoleFiles files(console);
  ASSERT_EQ(files.ClaimFile("BRINDLEX.CNF"), dos::kOk);
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran ran = RunMode({"--set", "BRINDLEX.CNF", "driver=bios"});
  EXPECT_EQ(ran.status, 32);
  EXPECT_NE(ran.err.find("another Brindset is working on it"), std::string::npos) << ran.err;
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
  EXPECT_EQ(files.ReleaseFile("BRINDLEX.CNF"), dos::kOk);
}

// A --set killed as it flushes its new version, or at its commit's
// first rename, leaves the file and its older backup as they were and
// hidden files that the next start removes.
class KilledSet : public testing::TestWithParam<const char*> {};

TEST_P(KilledSet, KeepsTheFileAsItWas) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace kills at a chosen system call";
  const Board board;
  board.folder.Write("BRINDLEX.BAK", "an older version");
  const Ran killed =
      RunProgram({"--set", "BRINDLEX.CNF", "driver=bios"}, {"LC_ALL=C"}, "", RLIM_INFINITY,
                 "/dev/null", {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", GetParam()});
  EXPECT_NE(killed.status, 0);
  EXPECT_EQ(board.Config(), kExampleConfig);
  EXPECT_EQ(board.folder.Read("BRINDLEX.BAK"), "an older version");
  EXPECT_FALSE(board.folder.HiddenFiles("BRINDLEX", ".new").empty()) << "left for the next start";
  const Ran next = RunMode({"--set", "BRINDLEX.CNF", "driver=handshake"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(board.Config()[0], "HANDSHAKE");
  EXPECT_EQ(SortedEntries(board.folder.Path()),
            (std::vector<std::string>{"BRINDLEX.BAK", "BRINDLEX.CNF"}));
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, KilledSet,
                         testing::Values("inject=fsync:signal=SIGKILL:when=1",
                                         "inject=renameat:signal=SIGKILL:when=1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? std::string("FlushingTheNewVersion")
                                                  : std::string("AtTheCommit");
                         });

// --apply of a document that cannot be taken: refused with where the
// fault is, and nothing written.
struct ApplyRefusalCase {
  const char* name;
  const char* file;
  std::string document;
  int status;
  const char* errHas;
};

const std::string kScriptHead = "{\"kind\": \"script\",\n \"items\": [\n";
const std::string kCheck =
    R"({"min_length": "01", "max_length": "68", "edit_type": "W", "keyword": "RED",)"
    R"( "adjust": "N", "access": {"security": "~", "time_limit": "~", "byte_limit": "~",)"
    R"( "conferences": "~", "expiry_days": "~", "expired_security": "~"},)"
    R"( "branch": "N", "branch_file": "NONE"})";

class ApplyRefusal : public testing::TestWithParam<ApplyRefusalCase> {};

TEST_P(ApplyRefusal, SaysWhereAndWritesNothing) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const ApplyRefusalCase& row = GetParam();
  const Board board;
  board.folder.Write("BASIC.DAT", Lines({"%HELLO"}));
  const TempFolder elsewhere(TempFolder::Enter::No);
  elsewhere.Write("DOC.JSON", row.document);
  const FolderSnapshot before = SnapshotBefore(board.folder.Path());
  const Ran ran = RunMode({"--apply", row.file, (elsewhere.Path() / "DOC.JSON").string()});
  EXPECT_EQ(ran.status, row.status) << ran.err;
  EXPECT_NE(ran.err.find(row.errHas), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("nothing was written"), std::string::npos) << ran.err;
  EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(board.folder.Path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyRefusal,
    testing::Values(
        ApplyRefusalCase{"SyntaxError", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"bulletin\" \"text\": \"HI\"}]}", 2,
                         "/DOC.JSON:3:28: syntax error"},
        ApplyRefusalCase{"WrongType", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"bulletin\", \"text\": 7}]}", 2,
                         "/DOC.JSON:3:33: /items/0/text: a text (in double quotes) is wanted here"},
        ApplyRefusalCase{
            "UnknownField", "BASIC.DAT",
            kScriptHead + "  {\"kind\": \"bulletin\", \"text\": \"HI\", \"colour\": \"red\"}]}", 2,
            "/DOC.JSON:3:52: /items/0/colour: unknown field"},
        ApplyRefusalCase{"MissingField", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"script_question\"}]}", 2,
                         "/DOC.JSON:3:3: /items/0: the field \"text\" is missing"},
        ApplyRefusalCase{"UnknownKind", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"poem\", \"text\": \"HI\"}]}", 2,
                         "/DOC.JSON:3:17: /items/0/kind: unknown kind of item"},
        ApplyRefusalCase{"ACheckOnABulletin", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"bulletin\", \"text\": \"HI\", \"check\": " +
                             kCheck + "}]}",
                         2, "/DOC.JSON:3:"},
        ApplyRefusalCase{"AKeywordWithABlank", "BASIC.DAT",
                         kScriptHead +
                             "  {\"kind\": \"script_question\", \"text\": \"Q?\", \"check\": " +
                             std::string(kCheck).replace(kCheck.find("RED"), 3, "RED CAR") + "}]}",
                         1, "/DOC.JSON:3:"},
        ApplyRefusalCase{"AnItemPastItsWidth", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"bulletin\", \"text\": \"" +
                             std::string(80, 'B') + "\"}]}",
                         1, "/DOC.JSON:3:"},
        ApplyRefusalCase{"AnItemThatWouldBeDeleted", "BASIC.DAT",
                         kScriptHead + "  {\"kind\": \"bulletin\", \"text\": \" HI\"}]}", 1,
                         "/DOC.JSON:3:"},
        ApplyRefusalCase{
            "AValueSWouldRefuse", "BRINDLEX.CNF",
            "{\"kind\": \"configuration\", \"values\": {\"driver\": \"FOSSIL\", "
            "\"bbs_name\": \"HARBOR LIGHT BBS\", \"log_no_upgrade\": \"YES\", "
            "\"comment2\": \"YES\", \"opening_screen\": \"NO\", \"welcome_screen\": "
            "\"WELCOME\", \"closing_screen\": \"CLOSE\", \"log_file\": \"BRINDLEX.LOG\", "
            "\"initial_script\": \"BASIC.DAT\", \"max_security\": \"10\", \"security\": "
            "\"15\", \"time_limit\": \"60\", \"byte_limit\": \"~\", \"conferences\": \"~\", "
            "\"expiry_days\": \"~\", \"expired_security\": \"~\", \"opening_question\": "
            "\"Would you like to continue with registration?\"}}",
            1, "brindset: driver=FOSSIL: refused: "},
        ApplyRefusalCase{"AMissingKey", "BRINDLEX.CNF",
                         "{\"kind\": \"configuration\",\n \"values\": {\"driver\": \"BIOS\"}}", 2,
                         "/DOC.JSON:2:12: /values: the field \"bbs_name\" is missing"},
        ApplyRefusalCase{"AScriptIntoAConfiguration", "BRINDLEX.CNF", kScriptHead + "]}", 2,
                         "brindset: BRINDLEX.CNF: the document is a script"}),
    [](const testing::TestParamInfo<ApplyRefusalCase>& info) {
      return std::string(info.param.name);
    });

// Every mode runs in a session of its own with no controlling terminal,
// standard input from a file or /dev/null, and no TERM or locale at all.
TEST(NoTerminal, EveryModeRunsWithoutOne) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const Board board;
  board.folder.Write("BASIC.DAT", Lines({"%HELLO"}));
  const std::string document = (board.folder.Path() / "NEW.JSON").string();
  board.folder.Write("NEW.JSON", kScriptHead + "  {\"kind\": \"bulletin\", \"text\": \"HI\"}]}");
  const std::vector<std::pair<std::vector<std::string>, int>> rows = {
      {{"--get", "BRINDLEX.CNF", "driver"}, 0},
      {{"--set", "BRINDLEX.CNF", "driver=bios"}, 0},
      {{"--set", "--dry-run", "BRINDLEX.CNF", "driver=handshake"}, 1},
      {{"--show", "BRINDLEX.CNF"}, 0},
      {{"--show", "--json", "BASIC.DAT"}, 0},
      {{"--apply", "--create", "NEW.DAT"}, 0},
      {{"--check", "BASIC.DAT"}, 0},
  };
  for (const auto& [args, status] : rows) {
    const Ran ran =
        RunProgram(args, {}, "", RLIM_INFINITY, args[0] == "--apply" ? document : "/dev/null");
    EXPECT_EQ(ran.status, status) << args[0] << "\n" << ran.err;
    EXPECT_EQ(ran.err.find("terminal"), std::string::npos) << args[0] << "\n" << ran.err;
  }
  EXPECT_EQ(board.folder.Read("NEW.DAT"), Lines({"%HI"}));
  EXPECT_EQ(board.Config()[0], "BIOS");
  // The dialogue stays as it is: it needs its terminal.
  const Ran dialogue = RunProgram({"BRINDLEX.CNF"}, {});
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_NE(dialogue.err.find("terminal"), std::string::npos) << dialogue.err;
}

// A name without an extension is taken as the dialogues take it, where
// the bare name names no file: NAME.DAT, else NAME.CNF, and standard error
// says which.
struct BareNameCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* note;  // "" for none
};

class BareName : public testing::TestWithParam<BareNameCase> {};

TEST_P(BareName, IsTakenAsTheDialoguesTakeIt) {
  if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built beside the tests";
  const BareNameCase& row = GetParam();
  const Board board;
  board.folder.Write("MAIN.DAT", Lines({"%HELLO"}));
  board.folder.Write("BOTH.DAT", Lines({"%A SCRIPT"}));
  board.folder.Write("BOTH.CNF", Lines(kExampleConfig));
  board.folder.Write("PLAIN", Lines({"%A FILE OF NO EXTENSION"}));
  const Ran ran = RunMode(row.args);
  EXPECT_EQ(ran.status, row.status) << ran.err;
  if (*row.note == '\0') {
    EXPECT_EQ(ran.err.find("taking"), std::string::npos) << ran.err;
  } else {
    EXPECT_NE(ran.err.find(row.note), std::string::npos) << ran.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BareName,
    testing::Values(
        BareNameCase{"ShowAScript",
                     {"--show", "MAIN"},
                     0,
                     "brindset: MAIN: no such file; taking MAIN.DAT\n"},
        BareNameCase{"ShowTheScriptFirst", {"--show", "both"}, 0, "taking both.DAT"},
        BareNameCase{"ShowAConfiguration", {"--show", "BRINDLEX"}, 0, "taking BRINDLEX.CNF"},
        BareNameCase{"ShowJson", {"--show", "--json", "MAIN"}, 0, "taking MAIN.DAT"},
        BareNameCase{"CheckAConfiguration", {"--check", "BRINDLEX"}, 1, "taking BRINDLEX.CNF"},
        BareNameCase{"ABareNameThatIsThere", {"--show", "PLAIN"}, 0, ""},
        BareNameCase{"NeitherIsThere", {"--show", "NONE"}, 1, ""}),
    [](const testing::TestParamInfo<BareNameCase>& info) { return std::string(info.param.name); });

}  // namespace

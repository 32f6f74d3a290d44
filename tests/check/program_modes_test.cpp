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
#include "script/script_command_support.h"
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
// input from /dev/null, the output to files or to `outPath`.
Ran RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& outPath = "", rlim_t addressLimit = RLIM_INFINITY) {
  // The streams get a folder of their own that is not entered: the child must start in the
  // caller's current folder, where relative names such as GOOD.DAT are found, and the two output
  // files must not show up in a snapshot of that folder.
  TempFolder streams(TempFolder::Enter::No);
  const std::string out = outPath.empty() ? (streams.Path() / "out").string() : outPath;
  const std::string err = (streams.Path() / "err").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const struct rlimit limit = {addressLimit, addressLimit};
    // Set in the child, so the test process keeps its own limit, and before execve, which passes
    // limits on to the new program.
    if (addressLimit != RLIM_INFINITY) setrlimit(RLIMIT_AS, &limit);
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<std::string> argv = {Program().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    // The pointers lead into the strings of `argv`, so no string may be added or changed between
    // here and execve. The extra place is for the null pointer that ends the list.
    a.reserve(argv.size() + 1);
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> e2;
    e2.reserve(envCopy.size() + 1);
    for (std::string& s : envCopy) e2.push_back(s.data());
    e2.push_back(nullptr);
    // The program gets exactly the variables in `env` and none of the tester's, so a locale set in
    // the shell cannot change the expected text.
    execve(a[0], a.data(), e2.data());
    // Reached only if execve fails. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the test process, and no row expects 127, so the failure shows up as a
    // wrong status.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Ran ran;
  // A program ended by a signal still gets a status that differs from the expected ones: an abort,
  // signal 6, gives 134.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // A path given by the caller is not read back: /dev/full, for one, yields zero bytes without
  // end.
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

}  // namespace

// The check of a folder and of named files: which files are read, how the
// branch graph is walked, where names are looked for, the summary and the
// exit status.
#include "check/check_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check_test_support.h"
#include "script/script_command_support.h"
#include "support/test_support.h"

namespace {

// The harmless "$" line: under a question it draws no finding and names no branch file, so a
// script of "#Q" and this line checks with nothing to report.
constexpr const char* kCheck = kDefaultCheck;

// Thirteen fields, the full count, so the line draws no field-count warning; the last two, Y and
// the target, are what make it a branch.
std::string Branch(const std::string& target) {
  return "$01;68;W;RED;N;~;~;~;~;~;~;Y;" + target + ";";
}

// A configuration whose screens and log file are itself, so that only its
// initial script matters.
std::string ConfigFor(const std::string& initialScript, const std::string& self) {
  // Seventeen lines, with the initial script on the ninth. Lines six to eight name the
  // configuration itself, a file sure to exist, so they add no finding and no further file to the
  // totals.
  return Lines({"INTERRUPT", "BBS", "YES", "YES", "YES", self, self, self, initialScript, "0", "~",
                "~", "~", "~", "~", "~", "Ready?"});
}

// Each search restarts one character past the last match, so overlapping matches would count too;
// the bracketed tags counted here cannot overlap.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One folder and the loops expected in it. The size of `loopsAt` is also the exact number of loop
// warnings allowed, so an extra warning fails the row as much as a lacking one.
struct GraphCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> loopsAt;  // "FILE:LINE" of each loop warning
};

// What counts is whether the target is on the path now being walked, not whether it was visited
// before. In the diamond, D.DAT is reached through both B.DAT and C.DAT but is never its own
// ancestor, so no warning is due. The branch to "a.dat" closes the ring at A.DAT, as names match
// whatever their case.
TEST(CheckGraph, ABranchBackToAScriptOnThePathIsALoop) {
  const std::vector<GraphCase> rows = {
      {"a script that branches to itself",
       {{"A.CNF", ConfigFor("A.DAT", "A.CNF")}, {"A.DAT", Lines({"#Q", Branch("A.DAT")})}},
       {"A.DAT:2:"}},
      {"a diamond is no loop",
       {{"A.CNF", ConfigFor("A.DAT", "A.CNF")},
        {"A.DAT", Lines({"#Q", Branch("B.DAT"), "#R", Branch("C.DAT")})},
        {"B.DAT", Lines({"#Q", Branch("D.DAT")})},
        {"C.DAT", Lines({"#Q", Branch("D.DAT")})},
        {"D.DAT", Lines({"#Q", kCheck})}},
       {}},
      {"three scripts round",
       {{"A.CNF", ConfigFor("A.DAT", "A.CNF")},
        {"A.DAT", Lines({"#Q", Branch("B.DAT")})},
        {"B.DAT", Lines({"@", "#Q", Branch("C.DAT")})},
        {"C.DAT", Lines({"%", "@", "#Q", Branch("a.dat")})}},
       {"C.DAT:4:"}},
      {"two configurations reach one loop: it is told once",
       {{"A.CNF", ConfigFor("A.DAT", "A.CNF")},
        {"B.CNF", ConfigFor("B.DAT", "B.CNF")},
        {"A.DAT", Lines({"#Q", Branch("B.DAT")})},
        {"B.DAT", Lines({"#Q", Branch("A.DAT")})}},
       {"B.DAT:2:", "A.DAT:2:"}},
      {"a loop below the start",
       {{"A.CNF", ConfigFor("A.DAT", "A.CNF")},
        {"A.DAT", Lines({"#Q", Branch("B.DAT")})},
        {"B.DAT", Lines({"#Q", Branch("C.DAT")})},
        {"C.DAT", Lines({"#Q", Branch("B.DAT")})}},
       {"C.DAT:2:"}},
  };
  for (const GraphCase& row : rows) {
    TempFolder folder;
    for (const auto& [name, bytes] : row.files) folder.Write(name, bytes);
    // No names means the working folder, so the files must be written before this call.
    const ModeRun run = RunCheck({});
    EXPECT_EQ(Count(run.out, "[branch-loop]"), row.loopsAt.size()) << row.name << "\n" << run.out;
    for (const std::string& at : row.loopsAt) {
      EXPECT_NE(run.out.find(at + " warning: branch to"), std::string::npos)
          << row.name << ": " << at << "\n"
          << run.out;
    }
    // Every script in these rows can be reached from a configuration, also those inside a ring.
    EXPECT_EQ(Count(run.out, "[unreached-script]"), 0u) << row.name << "\n" << run.out;
    EXPECT_EQ(run.status, 0) << row.name << ": a loop is a warning";
  }
}

TEST(CheckGraph, ALongChainIsWalkedToItsEnd) {
  TempFolder folder;
  constexpr int kScripts = 400;
  folder.Write("A.CNF", ConfigFor("S0.DAT", "A.CNF"));
  for (int i = 0; i < kScripts; ++i) {
    const std::string next = i + 1 < kScripts ? "S" + std::to_string(i + 1) + ".DAT" : "S0.DAT";
    folder.Write("S" + std::to_string(i) + ".DAT", Lines({"#Q", Branch(next)}));
  }
  const ModeRun run = RunCheck({});
  EXPECT_EQ(Count(run.out, "[branch-loop]"), 1u) << run.out.substr(0, 2000);
  EXPECT_NE(run.out.find("S399.DAT:2: warning: branch to S0.DAT, which is already on the path "
                         "S0.DAT -> S1.DAT -> "),
            std::string::npos);
  EXPECT_EQ(Count(run.out, "[unreached-script]"), 0u);
  // 400 scripts and the configuration.
  EXPECT_NE(run.out.find("checked 401 files: 0 errors, 1 warning, 0 notes"), std::string::npos);
}

TEST(CheckCommand, WithoutANameTheWholeFolderAndOnlyItsScriptsAndConfigurations) {
  TempFolder folder;
  // The configuration says start.dat and the disk START.DAT; the script still counts as reached,
  // or a second note would appear below.
  folder.Write("main.cnf", ConfigFor("start.dat", "main.cnf"));
  folder.Write("START.DAT", Lines({"#Q", kCheck}));
  folder.Write("OLD.DAT", Lines({"#Q", kCheck}));
  // An empty first line is an error in a script, so if this file or either of the next two were
  // read, the error count would not stay 0.
  folder.Write("OLD.BAK", Lines({"", "x"}));  // a backup is no script
  folder.Write(".HIDDEN.DAT", Lines({"", "x"}));
  folder.Write("NOTES.TXT", Lines({"", "x"}));
  std::filesystem::create_directory(folder.Path() / "SUB.DAT");
  const ModeRun run = RunCheck({});
  // The whole output is compared: main.cnf, START.DAT and OLD.DAT make the three files, and the
  // folder SUB.DAT is not a fourth.
  EXPECT_EQ(run.out,
            "OLD.DAT:1: note: no configuration in this folder reaches this script "
            "[unreached-script]\n"
            "checked 3 files: 0 errors, 0 warnings, 1 note\n");
  EXPECT_EQ(run.status, 0);
}

TEST(CheckCommand, NamedFilesAreCheckedAloneAndAConfigurationWithItsScripts) {
  TempFolder folder;
  folder.Write("A.CNF", ConfigFor("A.DAT", "A.CNF"));
  folder.Write("A.DAT", Lines({"#Q", Branch("B.DAT")}));
  // The bad minimum length marks B.DAT: its error shows up only when the branch from A.DAT is
  // followed.
  folder.Write("B.DAT", Lines({"#Q", "$0x"}));
  folder.Write("C.DAT", Lines({"", "#Q"}));
  const ModeRun config = RunCheck({"a.cnf"});
  EXPECT_NE(config.out.find("B.DAT:2: error: minimum length '0x'"), std::string::npos)
      << config.out;
  EXPECT_EQ(config.out.find("C.DAT"), std::string::npos) << "not reached, not named";
  // C.DAT is reached by nothing here, yet gets no note, unlike OLD.DAT in the whole-folder check
  // above.
  EXPECT_EQ(config.out.find("unreached"), std::string::npos) << config.out;
  EXPECT_EQ(config.status, 1);
  // The branch to B.DAT is not followed, so its error is missing and the count is 1.
  const ModeRun script = RunCheck({"A.DAT"});
  EXPECT_EQ(script.out, "checked 1 file: 0 errors, 0 warnings, 0 notes\n")
      << "a named script is checked alone";
  EXPECT_EQ(script.status, 0);
  const ModeRun twice = RunCheck({"C.DAT", "c.dat", "./C.DAT"});
  EXPECT_EQ(Count(twice.out, "[script-stops]"), 1u) << "one file under three names";
  EXPECT_EQ(twice.status, 1);
}

// A name in a file is looked for from the folder of that file, by the DOS
// name rules; a drive letter through its variable.
TEST(CheckCommand, NamesAreFoundFromTheFileThatHoldsThem) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "door" / "s");
  std::filesystem::create_directories(folder.Path() / "drive" / "bb");
  folder.Write("door/BRINDLEX.CNF", ConfigFor("S\\FIRST.DAT", "brindlex.cnf"));
  folder.Write("door/s/FIRST.DAT", Lines({"#Q", Branch("D:\\BB\\NX.DAT")}));
  folder.Write("drive/bb/nx.dat", Lines({"#Q", Branch("LAST.DAT")}));
  folder.Write("drive/bb/LAST.DAT", Lines({"#Q", "$", "", "#unread"}));
  folder.Write("door/LAST.DAT", Lines({"#Q", kCheck}));  // not the one meant
  const ModeRun run = RunCheck({"DOOR\\brindlex.cnf"}, {{"BRINDSET_DRIVE_D", "drive"}});
  EXPECT_EQ(run.out,
            "drive/bb/LAST.DAT:2: warning: \"$\" line of 0 fields, not thirteen: the missing ones "
            "take their defaults [field-count]\n"
            "drive/bb/LAST.DAT:3: error: empty line: the review and the door stop here; 1 line "
            "after it is never read [script-stops]\n"
            "checked 4 files: 1 error, 1 warning, 0 notes\n");
  const ModeRun unset = RunCheck({"door/BRINDLEX.CNF"});
  EXPECT_NE(unset.out.find("door/s/FIRST.DAT:2: note: branch file D:\\BB\\NX.DAT is "
                           "not checked: BRINDSET_DRIVE_D is not set [not-checked]"),
            std::string::npos)
      << unset.out;
}

TEST(CheckCommand, TheSummaryCountsAndTheStatus) {
  struct Row {
    const char* name;
    std::string script;
    std::string summary;
    int status;
  };
  // In the last row each "$" gives two findings: an error for standing before any question and a
  // warning for its missing fields. Only errors raise the status.
  const std::vector<Row> rows = {
      {"clean", Lines({"#Q", kCheck}), "checked 1 file: 0 errors, 0 warnings, 0 notes", 0},
      {"a note", "", "checked 1 file: 0 errors, 0 warnings, 1 note", 0},
      {"a warning", Lines({"#Q"}), "checked 1 file: 0 errors, 1 warning, 0 notes", 0},
      {"two errors", Lines({"$", "$"}), "checked 1 file: 2 errors, 2 warnings, 0 notes", 1},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    folder.Write("T.DAT", row.script);
    const ModeRun run = RunCheck({"T.DAT"});
    // Cuts out the last line: the search starts at size - 2 to pass over the final newline. When
    // the summary is the only line, rfind gives npos, and npos + 1 is 0, the start of the text.
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), row.summary + "\n")
        << row.name;
    EXPECT_EQ(run.status, row.status) << row.name;
  }
}

TEST(CheckCommand, QuietPrintsOnlyTheErrorsAndStrictFailsOnAWarning) {
  struct Row {
    const char* name;
    std::string script;
    bool quiet;
    bool strict;
    std::string out;  // "" for nothing at all
    int status;
  };
  const std::string warning = Lines({"#Q"});
  const std::string warned = "T.DAT:1: warning: script question without a \"$\" line after it: ";
  const std::string error = Lines({"$"});
  // Strict turns a warning into a failure, and quiet then prints it, so that a status of 1 is
  // never without its reason. A note stays hidden and harmless under both.
  const std::vector<Row> rows = {
      {"a warning", warning, false, false, warned, 0},
      {"a warning, strict", warning, false, true, warned, 1},
      {"a warning, quiet", warning, true, false, "", 0},
      {"a warning, quiet and strict", warning, true, true, warned, 1},
      {"a note, quiet and strict", "", true, true, "", 0},
      {"an error, quiet", error, true, false, "T.DAT:1: error: \"$\" line after the start", 1},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    folder.Write("T.DAT", row.script);
    LinuxFileReading files = FilesFor({});
    const ModeRun run = RunCheckWith(files, {"T.DAT"}, Charset::Ascii, row.quiet, row.strict);
    EXPECT_EQ(run.status, row.status) << row.name << "\n" << run.out;
    if (row.out.empty()) {
      EXPECT_EQ(run.out, "") << row.name;
    } else {
      // `out` is only the beginning of the expected text; rfind at position 0 tests for a prefix.
      EXPECT_EQ(run.out.rfind(row.out, 0), 0u) << row.name << "\n" << run.out;
    }
    // Quiet drops the summary; otherwise its first and last places must agree, so it is not
    // printed twice.
    EXPECT_EQ(run.out.find("checked "), row.quiet ? std::string::npos : run.out.rfind("checked "))
        << row.name << ": the summary";
    if (row.quiet) {
      EXPECT_EQ(run.out.find(": note: "), std::string::npos) << row.name;
    }
  }
}

// 3,000 scripts, each branching to the next and back to the first: each
// loop once, at the branch that closes it, its path cut to its ends.
TEST(CheckGraph, ALongChainOfLoopsGivesOneShortLineEach) {
  constexpr int kScripts = 3000;
  TempFolder folder;
  folder.Write("CHAIN.CNF", ConfigFor("S1.DAT", "CHAIN.CNF"));
  for (int i = 1; i <= kScripts; ++i) {
    std::vector<std::string> lines = {"#Q", Branch("S1.DAT")};
    if (i < kScripts) {
      lines.push_back("#R");
      lines.push_back(Branch("S" + std::to_string(i + 1) + ".DAT"));
    }
    folder.Write("S" + std::to_string(i) + ".DAT", Lines(lines));
  }
  const ModeRun run = RunCheck({"CHAIN.CNF"});
  EXPECT_EQ(Count(run.out, "[branch-loop]"), static_cast<std::size_t>(kScripts));
  // Paths written in full would hold about 4.5 million names, as the one for script n has n + 1.
  EXPECT_LT(run.out.size(), 1000u * 1000u);
  std::size_t longest = 0;
  // Relies on every output line ending in a newline: with npos as `end`, `start` would return to
  // 0.
  for (std::size_t start = 0; start < run.out.size();) {
    const std::size_t end = run.out.find('\n', start);
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  EXPECT_LT(longest, 300u);
  // Three names at each end and 2,994 between make the 3,000 on the path; the closing S1.DAT comes
  // after them.
  EXPECT_NE(run.out.find("S3000.DAT:2: warning: branch to S1.DAT, which is already on the path "
                         "S1.DAT -> S2.DAT -> S3.DAT -> (2994 more scripts) -> S2998.DAT -> "
                         "S2999.DAT -> S3000.DAT -> S1.DAT"),
            std::string::npos);
  EXPECT_NE(run.out.find("S1.DAT:2: warning: branch to S1.DAT, which is already on the path "
                         "S1.DAT -> S1.DAT: "),
            std::string::npos);
  EXPECT_NE(run.out.find("checked 3001 files: 0 errors, 3000 warnings, 0 notes"),
            std::string::npos);
}

}  // namespace

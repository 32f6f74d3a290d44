#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files/linux_file_reading.h"
#include "support/test_support.h"

namespace {

// Builds an argument list as main gets it, with the program name first and a null pointer behind
// the last word. The words live in args and die on return, so the tests need a result that does
// not point into them.
CommandLine Parse(std::vector<std::string> args) {
  // Comes before any pointer is taken, since inserting moves the strings and would leave earlier
  // pointers stale.
  args.insert(args.begin(), "brindset");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count leaves out the closing null pointer.
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// A row whose hasName is false expects an empty configName, so nothing may be left over from a
// word that was passed over.
struct NameCase {
  const char* name;
  std::vector<std::string> args;
  bool hasName;
  const char* configName;
};

// The rows pin three rules: a name is neither completed nor changed in case, the first double dash
// ends the options and is itself dropped, and 12 characters still fit. "ABCDEFGH.CNF" is exactly
// 12.
TEST(CommandLine, FirstParameterIsTheConfigurationFileAsTyped) {
  const NameCase rows[] = {
      {"no parameter", {}, false, ""},
      {"lower case, with its extension", {"brindlex.cnf"}, true, "brindlex.cnf"},
      {"no extension added", {"BRINDLEX"}, true, "BRINDLEX"},
      {"exactly 12 characters", {"ABCDEFGH.CNF"}, true, "ABCDEFGH.CNF"},
      {"a file named like an option", {"./--help"}, true, "./--help"},
      {"a dash alone is a name", {"-"}, true, "-"},
      {"a name that begins with a dash, after a double dash", {"--", "-x"}, true, "-x"},
      {"after a double dash, -h is a name", {"--", "-h"}, true, "-h"},
      {"an empty word is no name", {""}, false, ""},
      {"a backup name is passed on", {"OLD.BAK"}, true, "OLD.BAK"},
      {"a double dash alone ends the options", {"--"}, false, ""},
      {"after a double dash a name may look like an option", {"--", "--NAME"}, true, "--NAME"},
      {"after a double dash, --help is a name", {"--", "--help"}, true, "--help"},
      {"a double dash before a plain name", {"--", "A.CNF"}, true, "A.CNF"},
  };
  for (const NameCase& row : rows) {
    CommandLine c = Parse(row.args);
    EXPECT_FALSE(c.exitNow) << row.name;
    EXPECT_EQ(c.hasConfigName, row.hasName) << row.name;
    EXPECT_EQ(c.configName, row.configName) << row.name;
  }
}

// mustName may be a fragment, which leaves the wording free, or a whole line with its line end,
// which pins it.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* mustName;  // a text the one-line message holds
};

// Compared to the last character, here and in the test of standard error, so a change to the hint
// has to be made here too.
constexpr const char* kTryHelp = "Try 'brindset --help' for more information.\n";

// The length limit counts every character: "ABCDEFGHI.CNF" has 13, and so has "--ABCDEFGHIJK" with
// its two dashes, even after a double dash. The row with "--bogus" before "--help" shows that an
// earlier unknown option is not excused by a later request for help.
TEST(CommandLine, RefusedParametersEndWithStatusTwoAndTheLineThatPointsToHelp) {
  const RefusalCase rows[] = {
      {"13 characters", {"ABCDEFGHI.CNF"}, "12 characters"},
      {"a long path", {"C:\\PCB\\BRINDLEX.CNF"}, "12 characters"},
      {"an unknown long option", {"--bogus"}, "brindset: unknown option '--bogus'\n"},
      {"an unknown short option", {"-x"}, "brindset: unknown option '-x'\n"},
      {"an unknown option after a name", {"A.CNF", "-x"}, "unknown option '-x'"},
      {"an unknown option before --help", {"--bogus", "--help"}, "unknown option '--bogus'"},
      {"two configuration names", {"A.CNF", "B.CNF"}, "'A.CNF', 'B.CNF'"},
      {"two names, one after a double dash", {"A.CNF", "--", "-B"}, "'A.CNF', '-B'"},
      {"both file modes", {"--check", "--show", "A.DAT"}, "together"},
      {"a long name after a double dash", {"--", "--ABCDEFGHIJK"}, "12 characters"},
      {"an unknown option among the files to check", {"--check", "A.DAT", "--bogus"}, "--bogus"},
      {"--show without a file", {"--show"}, "one FILE"},
      {"--show with two files", {"--show", "A.DAT", "B.DAT"}, "one FILE"},
      {"--strict is an option of --check only", {"--show", "--strict", "A.DAT"}, "--strict"},
      {"--quiet is an option of --check only", {"--show", "--quiet", "A.DAT"}, "--quiet"},
  };
  for (const RefusalCase& row : rows) {
    CommandLine c = Parse(row.args);
    EXPECT_TRUE(c.exitNow) << row.name;
    EXPECT_EQ(c.status, 2) << row.name;
    EXPECT_FALSE(c.hasConfigName) << row.name;
    EXPECT_NE(c.output.find(row.mustName), std::string::npos) << row.name << ": " << c.output;
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(c.output.rfind("brindset: ", 0), 0u) << row.name << ": " << c.output;
    // What is wrong on the first line, the pointer to the help on the second.
    const std::size_t firstLineEnd = c.output.find('\n');
    // Has to stop the test, since npos + 1 wraps to 0 and the next check would then compare the
    // whole output with the hint.
    ASSERT_NE(firstLineEnd, std::string::npos) << row.name;
    EXPECT_EQ(c.output.substr(firstLineEnd + 1), kTryHelp) << row.name << ": " << c.output;
  }
}

// Looks for fragments only, so the help can be reworded as long as it still mentions each of
// these.
TEST(CommandLine, HelpNamesTheParameterTheEnvironmentAndTheVersion) {
  CommandLine c = Parse({"--help"});
  EXPECT_TRUE(c.exitNow);
  EXPECT_EQ(c.status, 0);
  for (const char* text : {"CONFIG-FILE", "OVCRT", "BRINDSET_DRIVE_X", "12 characters", "--version",
                           kVersion, "--quiet", "--strict"}) {
    EXPECT_NE(c.output.find(text), std::string::npos) << text;
  }
}

// The whole output is compared, so an extra line or a missing line end fails.
TEST(CommandLine, VersionIsOneLine) {
  CommandLine c = Parse({"--version"});
  EXPECT_TRUE(c.exitNow);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.output, std::string("brindset ") + kVersion + "\n");
}

struct PrintedCase {
  const char* name;
  std::vector<std::string> args;
  bool version;  // the version line, otherwise the usage
};

// -h and -V are --help and --version, wherever they stand before "--".
TEST(CommandLine, TheShortFormsOfHelpAndVersion) {
  const std::string version = std::string("brindset ") + kVersion + "\n";
  // The usage is taken from the long form instead of being spelled out, so the test asks only that
  // both forms print the same. The check below makes sure that this is the usage and not, say, two
  // empty texts.
  const std::string usage = Parse({"--help"}).output;
  ASSERT_NE(usage.find("Usage: brindset"), std::string::npos);
  const PrintedCase rows[] = {
      {"-h", {"-h"}, false},
      {"-h after a name", {"A.CNF", "-h"}, false},
      {"-h with a file mode", {"--check", "-h"}, false},
      {"-V", {"-V"}, true},
      {"-V after a name", {"A.CNF", "-V"}, true},
  };
  for (const PrintedCase& row : rows) {
    CommandLine c = Parse(row.args);
    EXPECT_TRUE(c.exitNow) << row.name;
    EXPECT_EQ(c.status, 0) << row.name;
    EXPECT_EQ(c.output, row.version ? version : usage) << row.name;
  }
}

struct ModeCase {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  std::vector<std::string> files;
};

// Only the first double dash is dropped; a second one is a file name, as in the row that expects
// "--X.DAT" and "--". The limit of 12 characters does not hold here: the path in the first --show
// row has 16. None of these words may be taken for a configuration name.
TEST(CommandLine, TheFileModesTakeTheirFiles) {
  const ModeCase rows[] = {
      {"check the folder", {"--check"}, Mode::Check, {}},
      {"check two files", {"--check", "A.DAT", "b.cnf"}, Mode::Check, {"A.DAT", "b.cnf"}},
      {"a double dash ends the options",
       {"--check", "--", "--X.DAT", "--"},
       Mode::Check,
       {"--X.DAT", "--"}},
      {"an empty word is no file", {"--check", "", "A.DAT"}, Mode::Check, {"A.DAT"}},
      {"a single dash is a name", {"--check", "-"}, Mode::Check, {"-"}},
      {"show a file", {"--show", "c:\\bbs\\basic.dat"}, Mode::Show, {"c:\\bbs\\basic.dat"}},
      {"show a file named like an option", {"--show", "--", "--help"}, Mode::Show, {"--help"}},
  };
  for (const ModeCase& row : rows) {
    CommandLine c = Parse(row.args);
    EXPECT_FALSE(c.exitNow) << row.name;
    EXPECT_EQ(c.mode, row.mode) << row.name;
    EXPECT_EQ(c.files, row.files) << row.name;
    EXPECT_FALSE(c.hasConfigName) << row.name;
  }
}

struct CheckOptionCase {
  const char* name;
  std::vector<std::string> args;
  bool quiet;
  bool strict;
  std::vector<std::string> files;
};

// The two options may stand before or after the files and in either order. They must not turn up
// in the list of files, except after a double dash, where "-q" and "--strict" are plain names and
// leave both flags off.
TEST(CommandLine, TheCheckTakesQuietAndStrictAmongItsFiles) {
  const CheckOptionCase rows[] = {
      {"neither", {"--check", "A.DAT"}, false, false, {"A.DAT"}},
      {"-q", {"--check", "-q", "A.DAT"}, true, false, {"A.DAT"}},
      {"--quiet after a file", {"--check", "A.DAT", "--quiet"}, true, false, {"A.DAT"}},
      {"--strict", {"--check", "--strict"}, false, true, {}},
      {"both", {"--check", "--strict", "-q", "B.CNF"}, true, true, {"B.CNF"}},
      {"after a double dash they are names",
       {"--check", "--", "-q", "--strict"},
       false,
       false,
       {"-q", "--strict"}},
  };
  for (const CheckOptionCase& row : rows) {
    CommandLine c = Parse(row.args);
    EXPECT_FALSE(c.exitNow) << row.name << ": " << c.output;
    EXPECT_EQ(c.mode, Mode::Check) << row.name;
    EXPECT_EQ(c.quiet, row.quiet) << row.name;
    EXPECT_EQ(c.strict, row.strict) << row.name;
    EXPECT_EQ(c.files, row.files) << row.name;
  }
}

// What a stream got, read back from the start.
std::string Contents(std::FILE* stream) {
  // Comes before the rewind, which reports no error, so that a failed write shows up here. The
  // flush and rewind also make it lawful to read a stream that was just written.
  EXPECT_EQ(std::fflush(stream), 0);
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  // Reads in blocks until nothing comes, so output longer than the buffer is returned whole.
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  return text;
}

struct WriteCase {
  const char* name;
  std::vector<std::string> args;
  int status;  // when nothing can be written
};

// Each command runs twice, first with an output that refuses every byte and then with a working
// one. Status 0 in the second run shows that the first failed because of the device and not
// because of the command.
TEST(CommandLine, OutputThatCannotBeWrittenIsReportedAndFails) {
  TempFolder folder;  // an empty working folder for --check
  const WriteCase rows[] = {
      {"version", {"--version"}, 1},
      {"help", {"--help"}, 1},
      {"check", {"--check"}, 2},
  };
  // Answers that no variable is set, so the environment of whoever runs the tests cannot change a
  // result.
  LinuxFileReading noEnv([](std::string_view) { return std::optional<std::string>(); });
  for (const WriteCase& row : rows) {
    // Opening this Linux device succeeds and only writing fails. As a stream buffers, the error
    // may not appear before the flush, and the run has to notice it even then.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr) << row.name;
    std::FILE* err = std::tmpfile();
    const int status = RunWithoutTerminal(Parse(row.args), full, err, noEnv);
    (void)std::fclose(full);  // fails again as the device is full
    const std::string said = Contents(err);
    EXPECT_EQ(std::fclose(err), 0) << row.name;
    EXPECT_EQ(status, row.status) << row.name;
    EXPECT_EQ(said.rfind("brindset: write error: ", 0), 0u) << row.name << ": " << said;
    // The first line end must also be the last character. An empty text would pass here, as npos
    // equals 0 - 1, but the check above already fails for it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << row.name << ": one line";

    std::FILE* out = std::tmpfile();
    // The variable is used again for a fresh stream, so the message of the failed run cannot be
    // mistaken for one of this run.
    err = std::tmpfile();
    EXPECT_EQ(RunWithoutTerminal(Parse(row.args), out, err, noEnv), 0) << row.name;
    EXPECT_NE(Contents(out), "") << row.name;
    EXPECT_EQ(Contents(err), "") << row.name;
    EXPECT_EQ(std::fclose(out), 0) << row.name;
    EXPECT_EQ(std::fclose(err), 0) << row.name;
  }
}

// Standard output must stay empty, so that a program reading it through a pipe never takes the
// complaint for data.
TEST(CommandLine, ARefusedCommandLineGoesToStandardError) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  LinuxFileReading noEnv([](std::string_view) { return std::optional<std::string>(); });
  EXPECT_EQ(RunWithoutTerminal(Parse({"--show"}), out, err, noEnv), 2);
  EXPECT_EQ(Contents(out), "");
  EXPECT_EQ(Contents(err), std::string("brindset: --show takes one FILE\n") + kTryHelp);
  EXPECT_EQ(std::fclose(out), 0);
  EXPECT_EQ(std::fclose(err), 0);
}

// Read-only services whose every look-up fails as an exhausted heap does.
class ExhaustedFiles : public LinuxFileReading {
 public:
  ExhaustedFiles() : LinuxFileReading(nullptr) {}
  FoundFile Find(std::string_view, const std::string&, const std::string&) override {
    // Thrown directly, which gives the test the real exception without using up any memory.
    throw std::bad_alloc();
  }
};

// The exception has to be turned into a status and a message inside RunWithoutTerminal; if it
// escaped, the test itself would fail. Both file modes are tried, since each has to reach a
// look-up and end the same way.
TEST(CommandLine, AFailureOfTheCheckItselfIsStatusTwoWithAMessage) {
  ExhaustedFiles files;
  for (const char* mode : {"--check", "--show"}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunWithoutTerminal(Parse({mode, "A.DAT"}), out, err, files), 2) << mode;
    EXPECT_EQ(Contents(err), "brindset: out of memory\n") << mode;
    EXPECT_EQ(std::fclose(out), 0) << mode;
    EXPECT_EQ(std::fclose(err), 0) << mode;
  }
}

// The modes without a terminal, their options in any order before the file.
struct WritingModeCase {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  std::vector<std::string> files;
  bool json;
  bool dryRun;
  bool create;
};

class WritingModes : public testing::TestWithParam<WritingModeCase> {};

TEST_P(WritingModes, TakeTheirOptionsInAnyOrder) {
  const WritingModeCase& row = GetParam();
  const CommandLine c = Parse(row.args);
  EXPECT_FALSE(c.exitNow) << c.output;
  EXPECT_EQ(c.mode, row.mode);
  EXPECT_EQ(c.files, row.files);
  EXPECT_EQ(c.json, row.json);
  EXPECT_EQ(c.dryRun, row.dryRun);
  EXPECT_EQ(c.create, row.create);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WritingModes,
    testing::Values(
        WritingModeCase{"GetAll", {"--get", "B.CNF"}, Mode::Get, {"B.CNF"}, false, false, false},
        WritingModeCase{"GetKeys",
                        {"--get", "B.CNF", "driver", "log_file"},
                        Mode::Get,
                        {"B.CNF", "driver", "log_file"},
                        false,
                        false,
                        false},
        WritingModeCase{"SetDryRunFirst",
                        {"--set", "--dry-run", "B.CNF", "driver=BIOS"},
                        Mode::Set,
                        {"B.CNF", "driver=BIOS"},
                        false,
                        true,
                        false},
        WritingModeCase{"SetOptionsAfterTheFile",
                        {"B.CNF", "--create", "--set", "x=1"},
                        Mode::Set,
                        {"B.CNF", "x=1"},
                        false,
                        false,
                        true},
        WritingModeCase{"ShowJsonFirst",
                        {"--json", "--show", "A.DAT"},
                        Mode::Show,
                        {"A.DAT"},
                        true,
                        false,
                        false},
        WritingModeCase{"ApplyFromStandardInput",
                        {"--apply", "A.DAT"},
                        Mode::Apply,
                        {"A.DAT"},
                        false,
                        false,
                        false},
        WritingModeCase{"ApplyADocument",
                        {"--apply", "--create", "--dry-run", "A.DAT", "a.json"},
                        Mode::Apply,
                        {"A.DAT", "a.json"},
                        false,
                        true,
                        true}),
    [](const testing::TestParamInfo<WritingModeCase>& info) {
      return std::string(info.param.name);
    });

struct WritingRefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* mustName;
};

class WritingModeRefusals : public testing::TestWithParam<WritingRefusalCase> {};

TEST_P(WritingModeRefusals, EndWithStatusTwo) {
  const WritingRefusalCase& row = GetParam();
  const CommandLine c = Parse(row.args);
  EXPECT_TRUE(c.exitNow);
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.output.rfind("brindset: ", 0), 0u) << c.output;
  EXPECT_NE(c.output.find(row.mustName), std::string::npos) << c.output;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WritingModeRefusals,
    testing::Values(
        WritingRefusalCase{"TwoModes",
                           {"--get", "--set", "B.CNF", "a=b"},
                           "--get and --set cannot be given together"},
        WritingRefusalCase{"GetWithoutAFile", {"--get"}, "--get takes a configuration FILE"},
        WritingRefusalCase{"SetWithoutAValue", {"--set", "B.CNF"}, "one KEY=VALUE or more"},
        WritingRefusalCase{
            "ApplyTwoDocuments", {"--apply", "A.DAT", "a.json", "b.json"}, "at most one DOCUMENT"},
        WritingRefusalCase{
            "JsonWithoutShow", {"--get", "--json", "B.CNF"}, "--json is an option of --show"},
        WritingRefusalCase{"JsonAlone", {"--json", "B.CNF"}, "--json is an option of --show"},
        WritingRefusalCase{
            "DryRunWithGet", {"--get", "--dry-run", "B.CNF"}, "options of --set and --apply"},
        WritingRefusalCase{
            "CreateWithShow", {"--show", "--create", "B.CNF"}, "options of --set and --apply"},
        WritingRefusalCase{"QuietWithSet", {"--set", "-q", "B.CNF", "a=b"}, "options of --check"},
        WritingRefusalCase{
            "ANameTooLong", {"--set", "ABCDEFGHI.CNF", "a=b"}, "longer than 12 characters"},
        WritingRefusalCase{
            "GetOfAScript", {"--get", "BASIC.DAT"}, "not on the script 'BASIC.DAT'"}),
    [](const testing::TestParamInfo<WritingRefusalCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace

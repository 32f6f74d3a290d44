// The exit statuses that the manual lists, held to the program: the rows of
// EXIT STATUS in doc/brindset.1 are read from the page itself, every row
// has a case here and every case a row, and each case runs the real
// program and ends with the status its row names.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"

namespace {

namespace fs = std::filesystem;

fs::path ManualPage() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "doc" / "brindset.1";
}

// The words of a request line, a quoted one as one word.
std::vector<std::string> RequestWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// A tag as the page shows it: ".BR \-\-check \" 0\"" reads "--check 0". The
// alternating-font requests join their words, .B and .I put blanks between.
std::string ShownTag(const std::string& line) {
  std::vector<std::string> words = RequestWords(line);
  if (words.empty()) return "";
  const std::string request = words.front();
  words.erase(words.begin());
  const bool alternating = request.size() == 3;  // .BR, .RB, .IR, .BI ...
  std::string shown;
  for (const std::string& w : words) {
    if (!shown.empty() && !alternating) shown += ' ';
    shown += w;
  }
  std::string plain;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '-') {
      plain += '-';
      ++i;
    } else {
      plain += shown[i];
    }
  }
  return plain;
}

// The tags of the rows of EXIT STATUS: the line after each .TP.
std::set<std::string> ManualRows() {
  std::ifstream in(ManualPage());
  std::set<std::string> rows;
  std::string line;
  bool inSection = false;
  bool tagNext = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) {
      inSection = line == ".SH EXIT STATUS";
      continue;
    }
    if (!inSection) continue;
    if (tagNext) rows.insert(ShownTag(line));
    tagNext = line == ".TP";
  }
  return rows;
}

const std::string kSignalRow = "128 plus the signal's number";
const std::string kRuntimeRow = "other";

// One way to a status: the row of the manual that names it, what is in
// the folder, how the program is started and what is done at it.
struct StatusCase {
  std::string name;  // the test's name
  std::string row;   // the manual's tag
  int status;
  std::vector<std::string> args = {};
  std::function<void(PtySession&)> act = {};
  std::vector<std::pair<std::string, std::string>> env = {};
  std::string stdinFile = {};
  std::string stdoutFile = {};
};

// A case is named by its name in a test's output.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name << " (" << c.row << ")"; }

void AtTheMenu(PtySession& s, std::string_view keys) {
  ASSERT_TRUE(WaitForMenu(s));
  s.Send(keys);
}

void Signalled(PtySession& s, int sig) {
  ASSERT_TRUE(WaitForMenu(s));
  s.Signal(sig);
}

const std::vector<StatusCase>& Cases() {
  static const std::vector<StatusCase> cases = {
      {"Quit", "0", 0, {}, [](PtySession& s) { AtTheMenu(s, "q"); }},
      {"DumbTerminal", "1", 1, {}, {}, {{"TERM", "dumb"}}},
      {"UnknownCharset", "1", 1, {}, {}, {{"BRINDSET_CHARSET", "klingon"}}},
      {"InputEnded", "1", 1, {}, [](PtySession& s) { AtTheMenu(s, "s"); }, {}, "/dev/null"},
      {"UnknownOption", "2", 2, {"--bogus"}},
      {"TwoConfigurationNames", "2", 2, {"A.CNF", "B.CNF"}},
      {"NameOf13Characters", "2", 2, {"ABCDEFGHI.CNF"}},
      {"CtrlC", "255", 255, {}, [](PtySession& s) { AtTheMenu(s, pty_keys::kCtrlC); }},
      {"Sigterm", kSignalRow, 128 + SIGTERM, {}, [](PtySession& s) { Signalled(s, SIGTERM); }},
      {"Sighup", kSignalRow, 128 + SIGHUP, {}, [](PtySession& s) { Signalled(s, SIGHUP); }},
      {"FailedWrite",
       kRuntimeRow,
       101,
       {},
       [](PtySession& s) {
         AtTheMenu(s, "c");
         ASSERT_TRUE(WaitForPrompt(s, kArrow, "Name of script configuration to view/change?"));
         s.Send("bell\r");  // BELL.DAT shows a bell, which rings on a full stdout
       },
       {},
       "",
       "/dev/full"},
      {"CheckClean", "--check 0", 0, {"--check", "GOOD.DAT"}},
      {"CheckError", "--check 1", 1, {"--check", "LF.DAT"}},
      {"CheckFolder", "--check 2", 2, {"--check", "DIR.DAT"}},
      {"CheckDanglingLink", "--check 2", 2, {"--check", "GONE.DAT"}},
      {"CheckBadCommandLine", "--check 2", 2, {"--check", "--bogus"}},
      {"CheckUnknownCharset",
       "--check 2",
       2,
       {"--check", "GOOD.DAT"},
       {},
       {{"BRINDSET_CHARSET", "klingon"}}},
      {"CheckOutputFails", "--check 2", 2, {"--check", "LF.DAT"}, {}, {}, "", "/dev/full"},
      {"ShowReadable", "--show 0", 0, {"--show", "GOOD.DAT"}},
      {"ShowMissing", "--show 1", 1, {"--show", "MISSING.DAT"}},
      {"ShowFolder", "--show 1", 1, {"--show", "DIR.DAT"}},
      {"ShowTwoFiles", "--show 2", 2, {"--show", "GOOD.DAT", "LF.DAT"}},
      {"ShowOutputFails", "--show 2", 2, {"--show", "GOOD.DAT"}, {}, {}, "", "/dev/full"},
      {"HelpOutputFails", "--help, --version 1", 1, {"--help"}, {}, {}, "", "/dev/full"},
      {"VersionOutputFails", "--help, --version 1", 1, {"--version"}, {}, {}, "", "/dev/full"},
  };
  return cases;
}

TEST(ManualStatuses, EveryRowOfExitStatusHasACaseAndEveryCaseARow) {
  const std::set<std::string> manual = ManualRows();
  ASSERT_FALSE(manual.empty()) << "no EXIT STATUS rows read from " << ManualPage();
  std::set<std::string> held;
  for (const StatusCase& c : Cases()) held.insert(c.row);
  for (const std::string& row : manual) {
    EXPECT_TRUE(held.count(row) == 1) << "the manual lists \"" << row << "\", which no case holds";
  }
  for (const std::string& row : held) {
    EXPECT_TRUE(manual.count(row) == 1) << "a case holds \"" << row << "\", which the manual lacks";
  }
}

// What a row promises for a status: its number, the number of a signal
// above 128, or (for "other") a run-time error code that no row names.
bool RowNames(const std::string& row, int status) {
  if (row == kSignalRow) return status > 128 && status < 128 + 65;
  if (row == kRuntimeRow) {
    for (const std::string& r : ManualRows()) {
      if (r == std::to_string(status)) return false;
    }
    return status >= 100 && status < 128;
  }
  const std::size_t blank = row.find_last_of(' ');
  return row.substr(blank == std::string::npos ? 0 : blank + 1) == std::to_string(status);
}

class ManualStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ManualStatus, TheProgramEndsWithTheStatusOfItsRow) {
  const StatusCase& c = GetParam();
  ASSERT_TRUE(RowNames(c.row, c.status)) << "the case's status is not its row's: " << c.row;
  ScratchFolder folder;
  folder.Write("GOOD.DAT", "#Name?\r\n$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;\r\n");
  folder.Write("LF.DAT", "#Name?\n$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;\n");
  folder.Write("BELL.DAT", "#Ring \a here\r\n");
  fs::create_directory(folder.Path() + "/DIR.DAT");
  fs::create_symlink("nowhere", folder.Path() + "/GONE.DAT");
  PtyOptions options = InFolder(folder);
  options.args = c.args;
  options.env = c.env;
  options.stdinFile = c.stdinFile;
  options.stdoutFile = c.stdoutFile;
  PtySession s(options);
  if (c.act) c.act(s);
  EXPECT_EQ(s.WaitForExit(), c.status) << c.row << "\n" << s.Picture();
  if (c.row == kRuntimeRow) {
    EXPECT_TRUE(s.WaitForText("Runtime error " + std::to_string(c.status)));
  }
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualStatus, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                           return info.param.name;
                         });

}  // namespace

// The golden folder: each case is a folder of scripts and configurations
// (files/) with the expected output of both modes beside it:
//   check.txt          brindset --check in files/, with no FILE
//   check-named.txt    its first line "args: NAME..." names the FILEs
//   show-NAME.txt      brindset --show NAME ("/" in NAME written as "_")
//   show-NAME.utf8.txt the same in a UTF-8 locale
//   env.txt            variables for the runs, one NAME=value a line
// Each expected output ends with a line "exit status: N". With the
// environment variable BRINDSET_UPDATE_GOLDEN set, the test writes the
// outputs it gets instead (to be read before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "check/check_rules.h"
#include "check_test_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path GoldenRoot() { return fs::path(__FILE__).parent_path() / "golden"; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Environment EnvironmentOf(const fs::path& caseFolder) {
  Environment env;
  std::istringstream lines(ReadText(caseFolder / "env.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return env;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

struct Expectation {
  fs::path file;
  std::string got;
};

std::string WithStatus(const ModeRun& run) {
  return run.out + run.err + "exit status: " + std::to_string(run.status) + "\n";
}

// The files of a case that --show is expected for: every .DAT and .CNF
// that is not a link.
std::vector<std::string> ShownFiles(const fs::path& files) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(files)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_symlink() && entry.is_regular_file() && (ext == ".DAT" || ext == ".CNF")) {
      names.push_back(entry.path().lexically_relative(files).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExpectationName(std::string name, const char* suffix) {
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "show-" + name + suffix;
}

std::vector<Expectation> RunCase(const fs::path& caseFolder) {
  const Environment env = EnvironmentOf(caseFolder);
  std::vector<Expectation> runs;
  runs.push_back({caseFolder / "check.txt", WithStatus(RunCheck({}, env))});
  const fs::path named = caseFolder / "check-named.txt";
  if (fs::exists(named)) {
    const std::string firstLine = ReadText(named).substr(0, ReadText(named).find('\n'));
    std::vector<std::string> args = Words(firstLine.substr(firstLine.find(':') + 1));
    runs.push_back({named, firstLine + "\n" + WithStatus(RunCheck(args, env))});
  }
  for (const std::string& name : ShownFiles(caseFolder / "files")) {
    runs.push_back({caseFolder / ExpectationName(name, ".txt"), WithStatus(RunShow(name, env))});
    const fs::path utf8 = caseFolder / ExpectationName(name, ".utf8.txt");
    if (fs::exists(utf8)) runs.push_back({utf8, WithStatus(RunShow(name, env, Charset::Utf8))});
  }
  return runs;
}

TEST(Golden, EveryCaseGivesTheExpectedOutputAndChangesNoFile) {
  const bool update = std::getenv("BRINDSET_UPDATE_GOLDEN") != nullptr;
  std::size_t cases = 0;
  for (const auto& entry : fs::directory_iterator(GoldenRoot())) {
    if (!entry.is_directory()) continue;
    ++cases;
    const fs::path& caseFolder = entry.path();
    const std::string name = caseFolder.filename().string();
    TempFolder folder;  // the working folder, a copy of files/
    fs::copy(caseFolder / "files", folder.Path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const FolderSnapshot before = SnapshotBefore(folder.Path());
    for (const Expectation& run : RunCase(caseFolder)) {
      if (update) {
        std::ofstream(run.file, std::ios::binary) << run.got;
        continue;
      }
      ASSERT_TRUE(fs::exists(run.file)) << name << ": " << run.file.filename();
      EXPECT_EQ(run.got, ReadText(run.file)) << name << ": " << run.file.filename();
    }
    EXPECT_EQ(SnapshotDifference(before, SnapshotAfter(folder.Path())), "") << name;
  }
  EXPECT_GE(cases, 7u);
}

// Every rule of the table has a fixture whose expected output shows it.
TEST(Golden, EveryRuleIsShownByAFixture) {
  std::string expected;
  for (const auto& entry : fs::recursive_directory_iterator(GoldenRoot())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && entry.path().extension() == ".txt" && name != "env.txt") {
      expected += ReadText(entry.path());
    }
  }
  for (const RuleRow& row : AllRules()) {
    EXPECT_NE(expected.find("[" + std::string(row.id) + "]"), std::string::npos) << row.id;
  }
}

// The findings of every expected --check output, one line each.
std::vector<std::string> GoldenFindings() {
  std::vector<std::string> findings;
  for (const auto& entry : fs::recursive_directory_iterator(GoldenRoot())) {
    const std::string name = entry.path().filename().string();
    if (name != "check.txt" && name != "check-named.txt") continue;
    std::istringstream lines(ReadText(entry.path()));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("checked ", 0) == 0 || line.rfind("exit status: ", 0) == 0 ||
          line.rfind("args: ", 0) == 0) {
        continue;
      }
      findings.push_back(line);
    }
  }
  return findings;
}

// "NAME:LINE: level: message [rule]": the file and the line, as a gcc-style
// error format takes them (the first ":LINE: level: " after the name).
struct CompilerForm {
  std::string file;
  std::string line;
};

bool StartsWithLevel(std::string_view rest) {
  for (std::string_view level : {"error: ", "warning: ", "note: "}) {
    if (rest.rfind(level, 0) == 0 && rest.size() > level.size()) return true;
  }
  return false;
}

std::optional<CompilerForm> ParseCompilerForm(std::string_view text) {
  const std::size_t rule = text.rfind(" [");
  if (text.empty() || text.back() != ']' || rule == std::string_view::npos) return std::nullopt;
  for (std::size_t colon = text.find(':', 1); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const bool number = end > colon + 1 && text[colon + 1] != '0';
    if (number && text.substr(end, 2) == ": " && StartsWithLevel(text.substr(end + 2))) {
      return CompilerForm{std::string(text.substr(0, colon)),
                          std::string(text.substr(colon + 1, end - colon - 1))};
    }
  }
  return std::nullopt;
}

TEST(Golden, EveryFindingHasAFileAndALineInTheCompilersForm) {
  const std::vector<std::string> findings = GoldenFindings();
  EXPECT_GT(findings.size(), 100u);
  for (const std::string& line : findings) {
    EXPECT_TRUE(ParseCompilerForm(line).has_value()) << line;
  }
}

// vim with its default 'errorformat' reads each finding as an entry it can
// jump to, with the file and the line the finding names.
TEST(Golden, VimsDefaultErrorFormatReadsEveryFinding) {
  if (std::system("command -v vim >/dev/null 2>&1") != 0) GTEST_SKIP() << "no vim here";
  const std::vector<std::string> findings = GoldenFindings();
  TempFolder folder;
  {
    std::ofstream list("findings.txt", std::ios::binary);
    for (const std::string& line : findings) list << line << "\n";
  }
  const int status = std::system(
      "vim -u NONE -N -i NONE -es -c 'cgetfile findings.txt' -c 'redir! > entries.txt' "
      "-c 'for e in getqflist() | echo e.valid e.lnum bufname(e.bufnr) | endfor' "
      "-c 'redir END' -c 'qa!' </dev/null >/dev/null 2>&1");
  ASSERT_EQ(status, 0);
  std::istringstream entries(ReadText("entries.txt"));
  std::string entry;
  std::size_t n = 0;
  while (std::getline(entries, entry)) {
    if (entry.empty()) continue;
    ASSERT_LT(n, findings.size()) << entry;
    const std::optional<CompilerForm> form = ParseCompilerForm(findings[n]);
    ASSERT_TRUE(form.has_value()) << findings[n];
    EXPECT_EQ(entry, "1 " + form->line + " " + form->file) << findings[n];
    ++n;
  }
  EXPECT_EQ(n, findings.size());
}

}  // namespace

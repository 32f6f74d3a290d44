// Every file the program can write, shown as JSON and applied again, is
// the same file byte for byte: the examples and every file of the fuzz
// corpus that the program could have written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "formats/door_config.h"
#include "formats/script_format.h"
#include "platform/dos_files/linux_file_reading.h"
#include "script/script_command_support.h"
#include "support/console_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The two modes in process, on the working folder.
struct Modes {
  VirtualConsole console;
  ConsoleFiles files{console};
  LinuxFileReading reading{[](std::string_view) { return std::optional<std::string>(); }};
  FileModeServices services{reading, files, files, nullptr, Charset::Ascii};

  ModeResult Show(const std::string& name) {
    CommandLine args;
    args.mode = Mode::Show;
    args.json = true;
    args.files = {name};
    return RunShowJson(args, services);
  }
  // --apply [--create] NAME DOCUMENT, the document in a file of its own.
  ModeResult Apply(const std::string& name, const std::string& document, bool create) {
    const std::string documentName = "document.json";
    {
      std::ofstream out(documentName, std::ios::binary);
      out << document;
    }
    CommandLine args;
    args.mode = Mode::Apply;
    args.create = create;
    args.files = {name, documentName};
    ModeResult result = RunApplyCommand(args, services);
    fs::remove(documentName);
    return result;
  }
};

class ExampleJson : public testing::TestWithParam<const char*> {};

// The example's JSON beside it is what --show --json prints, and applied
// to a new file it makes the example again.
TEST_P(ExampleJson, IsShownAndAppliedAgain) {
  const fs::path examples = kSourceRoot / "examples";
  const std::string name = GetParam();
  TempFolder folder;
  const std::string bytes = ReadFile(examples / name);
  folder.Write(name, bytes);
  Modes modes;
  const ModeResult shown = modes.Show(name);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, ReadFile(examples / (name + ".json")))
      << "make the examples again: bash tools/make-examples.sh";
  const std::string copy = "NEW" + name.substr(name.find('.'));
  const ModeResult applied = modes.Apply(copy, shown.out, true);
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(folder.Read(copy), bytes);
  const ModeResult again = modes.Apply(name, shown.out, false);
  EXPECT_EQ(again.out, name + ": unchanged\n") << again.err;
  std::vector<std::string> both = {copy, name};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(SortedEntries(folder.Path()), both);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleJson,
                         testing::Values("BRINDLEX.CNF", "BASIC.DAT", "HARBOR.DAT", "SURVEY.DAT"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// Lines of a file that ends each with CR LF; false for any other file.
bool CrLfLines(std::string bytes, std::vector<std::string>& lines) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string::npos) return false;
    lines.push_back(bytes.substr(0, end));
    bytes.erase(0, end + 2);
  }
  return true;
}

struct CorpusFile {
  std::string name;  // the test's name
  fs::path path;
  bool config;
};

std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  for (const char* target : {"fuzz_config_reader", "fuzz_script_reader"}) {
    const fs::path folder = kSourceRoot / "tests" / "fuzz" / "corpus" / target;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    const bool config = std::string(target) == "fuzz_config_reader";
    for (const fs::path& path : paths) {
      std::string name = std::string(config ? "Config_" : "Script_") + path.filename().string();
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
      files.push_back({name, path, config});
    }
  }
  return files;
}

// The file as the program writes it: the corpus file rewritten by S or by
// C, every prompt answered with ENTER.
std::string WrittenByTheProgram(const CorpusFile& file, const std::string& name) {
  TempFolder folder;
  folder.Write(name, ReadFile(file.path));
  CommandFixture f;
  f.Answers({name.substr(0, name.find('.'))});
  for (int i = 0; i < 5000; ++i) f.console.AddInputLine("");
  EXPECT_EQ(f.RunMenu(file.config ? "s" : "c").status, 0);
  return folder.Exists(name) ? folder.Read(name) : std::string();
}

class CorpusJson : public testing::TestWithParam<CorpusFile> {};

// What the program wrote, shown as JSON: applied to the file itself it
// changes nothing; applied to a new file it makes the same bytes (a
// script always; a configuration unless it keeps a value that S would not
// take in place of its defaults, which is refused by its rule).
TEST_P(CorpusJson, RoundTrips) {
  const CorpusFile& file = GetParam();
  const std::string extension = file.config ? ".CNF" : ".DAT";
  const std::string bytes = WrittenByTheProgram(file, "FILE" + extension);
  std::vector<std::string> lines;
  EXPECT_TRUE(CrLfLines(bytes, lines)) << "the program ends every line with CR LF";
  if (file.config) {
    EXPECT_EQ(lines.size(), kConfigLineCount) << "S writes its 17 lines";
  }
  TempFolder folder;
  folder.Write("FILE" + extension, bytes);
  Modes modes;
  const ModeResult shown = modes.Show("FILE" + extension);
  ASSERT_EQ(shown.status, 0) << shown.err;
  const ModeResult same = modes.Apply("FILE" + extension, shown.out, false);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(folder.Read("FILE" + extension), bytes);
  const ModeResult made = modes.Apply("NEW" + extension, shown.out, true);
  if (file.config && made.status == 1) {
    EXPECT_NE(made.err.find(": refused: "), std::string::npos) << made.err;
    EXPECT_FALSE(folder.Exists("NEW" + extension));
    return;
  }
  EXPECT_EQ(made.status, 0) << made.err << shown.out;
  EXPECT_EQ(folder.Read("NEW" + extension), bytes) << shown.out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusJson, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<CorpusFile>& info) {
                           return info.param.name;
                         });

}  // namespace

// DOS text files on real files: how lines are read and written, and the
// run time's halting codes when a read or write fails or the file is not
// open.
#include "files/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/console_files.h"
#include "support/row_names.h"
#include "support/system_call_faults.h"
#include "support/test_support.h"

namespace {

// A result of 0 means that the body returned, and the message is then left as it was. Exceptions
// other than ProgramExit pass through and fail the test.
int HaltStatus(const std::function<void()>& body, std::string* message = nullptr) {
  try {
    body();
  } catch (const ProgramExit& e) {
    if (message) *message = e.message;
    return e.status;
  }
  return 0;
}

// The iterator holds a descriptor of its own while it counts, so the number is one too high. It is
// so on every call, which makes differences between two counts correct.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

auto ReadRows() {
  struct Row {
    const char* name;
    std::string bytes;
    std::size_t width;
    std::vector<std::string> lines;
  };
  return std::vector<Row>{
      {"CR LF ends a line", "ab\r\ncd\r\n", 255, {"ab", "cd"}},
      {"CR alone ends a line", "ab\rcd", 255, {"ab", "cd"}},
      {"LF alone is an ordinary character", "ab\ncd\r\n", 255, {"ab\ncd"}},
      {"only one LF after the CR is skipped", "ab\r\n\ncd\r\n", 255, {"ab", "\ncd"}},
      {"CR CR is an empty line", "ab\r\r\ncd", 255, {"ab", "", "cd"}},
      {"Ctrl-Z ends the file",
       "ab\r\ncd\x1a"
       "ef\r\ngh\r\n",
       255,
       {"ab", "cd"}},
      {"Ctrl-Z at the start of a line",
       "ab\r\n\x1a"
       "cd\r\n",
       255,
       {"ab"}},
      {"the width cuts, the rest of the line is skipped", "abcdef\r\nxy\r\n", 3, {"abc", "xy"}},
      {"a long line across buffer refills",
       std::string(600, 'a') + "\r\nz",
       255,
       {std::string(255, 'a'), "z"}},
      {"CR LF split by a refill",
       std::string(511, 'b') + "\r\nnext",
       1000,
       {std::string(511, 'b'), "next"}},
      {"a lone LF in a long line, the width cutting it after a refill",
       std::string(300, 'c') + "\n" + std::string(300, 'd') + "\r\nz",
       400,
       {std::string(300, 'c') + "\n" + std::string(99, 'd'), "z"}},
      {"an empty file", "", 255, {}},
      {"any other byte is kept",
       std::string("\0\x80\xff\t", 4) + "\r\n",
       255,
       {std::string("\0\x80\xff\t", 4)}},
  };
}

using TextFileLines = RowTest<decltype(ReadRows())::value_type>;

TEST_P(TextFileLines, LinesEndAtCrAndTheFileAtCtrlZ) {
  TempFolder folder;
  Fixture f;
  folder.Write("T.TXT", row.bytes);
  TextFile file;
  ASSERT_EQ(OpenTextForReading(f.ctx, file, "T.TXT"), dos::kOk) << row.name;
  for (std::size_t i = 0; i < row.lines.size(); ++i) {
    EXPECT_FALSE(TextAtEnd(f.ctx, file)) << row.name << " before line " << i;
    EXPECT_EQ(ReadTextLine(f.ctx, file, row.width), row.lines[i]) << row.name << " line " << i;
  }
  EXPECT_TRUE(TextAtEnd(f.ctx, file)) << row.name;
  for (int extra = 0; extra < 3; ++extra) {
    EXPECT_EQ(ReadTextLine(f.ctx, file, row.width), "") << row.name << " read at the end";
  }
  EXPECT_EQ(CloseText(f.ctx, file), dos::kOk) << row.name;
}

INSTANTIATE_TEST_SUITE_P(TextFileReading, TextFileLines, ::testing::ValuesIn(ReadRows()),
                         ByRowName());

// Three files that are not open for reading: one never opened, one whose
// open failed, one open for writing.
struct NotOpenFiles {
  TextFile closed;
  TextFile missing;
  TextFile writing;
};

class NotOpenForReading : public ::testing::Test {
 protected:
  void SetUp() override {
    EXPECT_EQ(OpenTextForReading(f.ctx, files.missing, "NOSUCH.TXT"), dos::kFileNotFound);
    ASSERT_EQ(CreateTextForWriting(f.ctx, files.writing, "OUT.TXT"), dos::kOk);
  }
  void TearDown() override { static_cast<void>(CloseText(f.ctx, files.writing)); }
  TempFolder folder;
  Fixture f;
  NotOpenFiles files;
};

auto NotOpenRows() {
  struct Row {
    const char* name;
    void (*body)(Context& ctx, NotOpenFiles& files);
    const char* message;
  };
  return std::vector<Row>{
      {"read a closed file", [](Context& ctx, NotOpenFiles& x) { ReadTextLine(ctx, x.closed, 10); },
       "Runtime error 103 at ReadTextLine.\r\n"},
      {"test the end of a closed file",
       [](Context& ctx, NotOpenFiles& x) { TextAtEnd(ctx, x.closed); },
       "Runtime error 103 at TextAtEnd.\r\n"},
      {"read a file whose open failed",
       [](Context& ctx, NotOpenFiles& x) { ReadTextLine(ctx, x.missing, 10); },
       "Runtime error 103 at ReadTextLine.\r\n"},
      {"read a file open for writing",
       [](Context& ctx, NotOpenFiles& x) { ReadTextLine(ctx, x.writing, 10); },
       "Runtime error 103 at ReadTextLine.\r\n"},
      {"write a closed file",
       [](Context& ctx, NotOpenFiles& x) { WriteTextLine(ctx, x.closed, "x"); },
       "Runtime error 103 at WriteTextLine.\r\n"},
  };
}

using NotOpenForReadingRow = RowTest<decltype(NotOpenRows())::value_type, NotOpenForReading>;

TEST_P(NotOpenForReadingRow, HaltsWith103) {
  std::string message;
  EXPECT_EQ(HaltStatus([this] { row.body(f.ctx, files); }, &message), 103) << row.name;
  EXPECT_EQ(message, row.message) << row.name;
}

INSTANTIATE_TEST_SUITE_P(TextFileReading, NotOpenForReadingRow, ::testing::ValuesIn(NotOpenRows()),
                         ByRowName());

TEST_F(NotOpenForReading, ClosingIsNotHalting) {
  EXPECT_EQ(CloseText(f.ctx, files.closed), dos::kFileNotOpen) << "closing is not halting";
  EXPECT_EQ(CloseText(f.ctx, files.writing), dos::kOk);
  EXPECT_EQ(CloseText(f.ctx, files.writing), dos::kFileNotOpen) << "closing twice";
}

// Only reading is replaced, so opening and closing still work on the real file and the failure
// falls in the read alone.
class FailingReads : public ConsoleFiles {
 public:
  using ConsoleFiles::ConsoleFiles;
  DosCode ReadFile(int, char*, int, int& got) override {
    got = 0;
    return dos::kDiskReadError;
  }
};

TEST(TextFileReading, AFailedReadHaltsWith100) {
  TempFolder folder;
  folder.Write("T.TXT", "abc\r\n");
  VirtualConsole console;
  FailingReads files(console);
  Context ctx(console, files);
  TextFile file;
  ASSERT_EQ(OpenTextForReading(ctx, file, "T.TXT"), dos::kOk);
  std::string message;
  EXPECT_EQ(HaltStatus([&] { ReadTextLine(ctx, file, 10); }, &message), 100);
  EXPECT_EQ(message, "Runtime error 100 at ReadTextLine.\r\n");
  EXPECT_EQ(HaltStatus([&] { TextAtEnd(ctx, file); }), 100);
  static_cast<void>(CloseText(ctx, file));
}

// The lines are gathered and reach the file at its close, each with CR
// LF, in one write: a return to one write per line fails here.
TEST(TextFileWriting, TheLinesReachTheFileInOneWriteAtTheCloseWithCrLf) {
  TempFolder folder;
  Fixture f;
  folder.Write("OUT.TXT", "old contents that must go");
  TextFile file;
  ASSERT_EQ(CreateTextForWriting(f.ctx, file, "OUT.TXT"), dos::kOk);
  EXPECT_EQ(folder.Read("OUT.TXT"), "") << "creating empties the file";
  const FailingCall<&syscalls::Table::write> writes(0, 0);  // counts, never fails
  WriteTextLine(f.ctx, file, "first");
  WriteTextLine(f.ctx, file, "");
  WriteTextLine(f.ctx, file, std::string("\x80\xff", 2));
  EXPECT_EQ(folder.Read("OUT.TXT"), "") << "before the file is closed";
  EXPECT_EQ(CloseText(f.ctx, file), dos::kOk);
  EXPECT_EQ(folder.Read("OUT.TXT"), "first\r\n\r\n\x80\xff\r\n");
  EXPECT_EQ(writes.Calls(), 1) << "one write for the whole file";
}

// A file far larger than one run of writes goes in big runs, never a line
// at a time, and whole.
TEST(TextFileWriting, ALargeFileGoesInBigRuns) {
  TempFolder folder;
  Fixture f;
  TextFile file;
  ASSERT_EQ(CreateTextForWriting(f.ctx, file, "BIG.TXT"), dos::kOk);
  const FailingCall<&syscalls::Table::write> writes(0, 0);
  const std::string line(98, 'x');  // 100 bytes with CR LF
  constexpr int kLines = 5000;      // 500,000 bytes
  for (int i = 0; i < kLines; ++i) WriteTextLine(f.ctx, file, line);
  EXPECT_EQ(CloseText(f.ctx, file), dos::kOk);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() / "BIG.TXT"), 100u * kLines);
  EXPECT_GE(writes.Calls(), 2) << "not held whole until the close";
  EXPECT_LE(writes.Calls(), 10) << "runs of tens of kilobytes";
}

// The write of the gathered lines that passes the size limit leaves the
// whole lines that fitted, and the close halts with 101 as a line's write
// did, the file closed.
TEST(TextFileWriting, AWriteBeyondTheFileSizeLimitHaltsWith101) {
  TempFolder folder;
  int status = RunInChild([] {
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
    Fixture f;
    TextFile file;
    if (CreateTextForWriting(f.ctx, file, "BIG.TXT") != dos::kOk) return 1;
    rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSkipped;
    std::string message;
    const int halted = HaltStatus(
        [&] {
          WriteTextLine(f.ctx, file, "1234");  // 6 bytes: under the limit
          WriteTextLine(f.ctx, file, "this one is too long");
          static_cast<void>(CloseText(f.ctx, file));
        },
        &message);
    if (file.mode != TextFile::Mode::Closed) return 2;
    return message == "Runtime error 101 at WriteTextLine.\r\n" ? halted : 3;
  });
  if (status == kSkipped) GTEST_SKIP() << "the file-size limit cannot be set";
  EXPECT_EQ(status, 101) << "2: the file was left open, 3: another message";
  EXPECT_EQ(folder.Read("BIG.TXT"), "1234\r\n") << "the line that did not fit is not there at all";
}

TEST(TextFileOpening, OpeningAnOpenFileAgainClosesItsHandleFirst) {
  TempFolder folder;
  Fixture f;
  folder.Write("IN.TXT", "line\r\n");
  TextFile file;
  ASSERT_EQ(OpenTextForReading(f.ctx, file, "IN.TXT"), dos::kOk);
  const std::size_t before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(OpenTextForReading(f.ctx, file, "IN.TXT"), dos::kOk);
    ASSERT_EQ(CreateTextForWriting(f.ctx, file, "OUT.TXT"), dos::kOk);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(CloseText(f.ctx, file), dos::kOk);
  EXPECT_EQ(OpenDescriptors(), before - 1);
}

}  // namespace

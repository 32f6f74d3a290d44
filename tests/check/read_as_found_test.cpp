// The check reads only what it looked up: an entry replaced between the
// lookup and the read (by a link out of the board, by another file, a
// folder on the way by a link) is a finding, and nothing of what took its
// place is read; a file larger than any script can be is refused unread.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "check/reader_lines.h"
#include "check_test_support.h"
#include "script/script_command_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kReplaced = "cannot be read: it was replaced after it was looked up";
// What a file outside the board holds: read, it would be reported.
const std::string kSecret = "XSECRET\r\n#Q\r\n";
constexpr const char* kSecretFinding = "unknown marker 'X'";

// The real services, with a swap made right before the first opening of a
// file whose path ends in `name`: after its lookup, before its read.
class SwappingReads : public LinuxFileReading {
 public:
  SwappingReads(Opening opening, std::string name, std::function<void()> swap)
      : LinuxFileReading(nullptr, opening), name_(std::move(name)), swap_(std::move(swap)) {}
  ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) override {
    const bool match = file.path.size() >= name_.size() &&
                       file.path.compare(file.path.size() - name_.size(), name_.size(), name_) == 0;
    if (match && swap_) std::exchange(swap_, nullptr)();
    return LinuxFileReading::Open(file, handle, size);
  }

 private:
  std::string name_;
  std::function<void()> swap_;
};

// Files by their paths from a folder; a path with "/" makes its folder.
using Files = std::vector<std::pair<std::string, std::string>>;

void Make(const TempFolder& folder, const Files& files) {
  for (const auto& [path, bytes] : files) {
    fs::create_directories((folder.Path() / path).parent_path());
    folder.Write(path, bytes);
  }
}

struct SwapCase {
  std::string name;
  std::string swapped;             // the path, as the check shows it, of the file replaced
  std::vector<std::string> names;  // what the check is asked for: none, the whole folder
  Files board;                     // the working folder
  Files outside;                   // a folder outside it, beside SECRET.DAT
  std::function<void(const TempFolder& board, const TempFolder& outside)> swap;
  LinuxFileReading::Opening opening = LinuxFileReading::Opening::Beneath;
};

// A configuration whose initial script is T.DAT: the check walks its branches.
const std::string kBoard =
    "INTERRUPT\r\nBBS\r\nYES\r\nYES\r\nYES\r\nBOARD.CNF\r\nBOARD.CNF\r\nBOARD.CNF\r\nT.DAT\r\n"
    "0\r\n~\r\n~\r\n~\r\n~\r\n~\r\n~\r\nReady?\r\n";
const std::string kBranchToNext = "$01;68;N;NONE;N;~;~;~;~;~;~;Y;NEXT.DAT;";
const std::string kBranchIntoSub = "$01;68;N;NONE;N;~;~;~;~;~;~;Y;SUB\\NEXT.DAT;";

// The swap: the entry becomes a link to SECRET.DAT outside the board.
std::function<void(const TempFolder&, const TempFolder&)> LinkOut(const char* name) {
  return [name](const TempFolder& board, const TempFolder& outside) {
    fs::remove(board.Path() / name);
    fs::create_symlink(outside.Path() / "SECRET.DAT", board.Path() / name);
  };
}

std::vector<SwapCase> SwapCases() {
  const std::string script = Lines({"#Q", kDefaultCheck});
  const std::vector<SwapCase> swaps = {
      {"AScriptOfTheFolderBecomesALinkOut", "T.DAT", {}, {{"T.DAT", script}}, {}, LinkOut("T.DAT")},
      {"ABranchTargetBecomesALinkOut",
       "NEXT.DAT",
       {"BOARD.CNF"},
       {{"BOARD.CNF", kBoard}, {"T.DAT", Lines({"#Q", kBranchToNext})}, {"NEXT.DAT", script}},
       {},
       LinkOut("NEXT.DAT")},
      {"AScriptIsReplacedByAnotherFile",
       "T.DAT",
       {},
       {{"T.DAT", script}, {"OTHER.TXT", kSecret}},
       {},
       [](const TempFolder& board, const TempFolder&) {
         fs::rename(board.Path() / "OTHER.TXT", board.Path() / "T.DAT");
       }},
      {"AFolderOnTheWayBecomesALinkOut",
       "SUB/NEXT.DAT",
       {"BOARD.CNF"},
       {{"BOARD.CNF", kBoard}, {"T.DAT", Lines({"#Q", kBranchIntoSub})}, {"SUB/NEXT.DAT", script}},
       {{"SUB/NEXT.DAT", kSecret}},
       [](const TempFolder& board, const TempFolder& outside) {
         fs::rename(board.Path() / "SUB", board.Path() / "OLDSUB");
         fs::create_symlink(outside.Path() / "SUB", board.Path() / "SUB");
       }},
  };
  std::vector<SwapCase> rows;
  for (const auto opening :
       {LinuxFileReading::Opening::Beneath, LinuxFileReading::Opening::RealPath}) {
    for (SwapCase row : swaps) {
      row.name += opening == LinuxFileReading::Opening::Beneath ? "Beneath" : "RealPath";
      row.opening = opening;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

void PrintTo(const SwapCase& row, std::ostream* out) { *out << row.name; }

class CheckSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(CheckSwap, IsAFindingAndNothingOfWhatTookItsPlaceIsRead) {
  const SwapCase& row = GetParam();
  const TempFolder outside(TempFolder::Enter::No);
  outside.Write("SECRET.DAT", kSecret);
  const TempFolder board;
  Make(board, row.board);
  Make(outside, row.outside);
  SwappingReads files(row.opening, row.swapped, [&] { row.swap(board, outside); });
  const ModeRun run = RunCheckWith(files, row.names);
  EXPECT_NE(run.out.find(row.swapped + ":1: error: " + kReplaced), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(kSecretFinding), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 2);
  // Without the swap, what now stands there is read and reported: the
  // finding above is the swap's, not a file that cannot be read at all.
  SwappingReads again(row.opening, row.swapped, nullptr);
  const ModeRun after = RunCheckWith(again, row.names);
  EXPECT_EQ(after.out.find(kReplaced), std::string::npos) << after.out;
}

INSTANTIATE_TEST_SUITE_P(Swaps, CheckSwap, ::testing::ValuesIn(SwapCases()),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                           return info.param.name;
                         });

// The check's report holds the error, and its status says so.
void ExpectError(const ModeRun& run, const std::string& finding) {
  EXPECT_NE(run.out.find(finding), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 2);
}

// A sparse file of 1 TiB; why not, when the file system cannot hold one.
std::string MakeTerabyte(const TempFolder& folder, const char* name) {
  folder.Write(name, "");
  std::error_code ec;
  fs::resize_file(folder.Path() / name, std::uintmax_t{1} << 40, ec);
  return ec ? "no sparse file of 1 TiB here: " + ec.message() : std::string();
}

// A sparse file of 1 TiB reached by a branch is refused unread, by its
// size: the check ends with the finding, not after reading a terabyte.
TEST(CheckSize, ATerabyteScriptReachedByABranchIsRefusedUnread) {
  const TempFolder board;
  board.Write("BOARD.CNF", kBoard);
  board.Write("T.DAT", Lines({"#Q", kBranchToNext}));
  if (std::string why = MakeTerabyte(board, "NEXT.DAT"); !why.empty()) GTEST_SKIP() << why;
  const ModeRun run = RunCheck({"BOARD.CNF"});
  ExpectError(run,
              "NEXT.DAT:1: error: cannot be read: it holds 1099511627776 bytes, more than the "
              "268435456 bytes that a script or a configuration can usefully hold [cannot-read]");
  LinuxFileReading files(nullptr);
  const ModeRun show = RunShowWith(files, "NEXT.DAT");
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("it holds 1099511627776 bytes"), std::string::npos) << show.err;
}

// Services that take the file for empty when it is opened, as a file that
// grows after it was opened would be: the read stops at the limit.
class GrowingFile : public LinuxFileReading {
 public:
  GrowingFile() : LinuxFileReading(nullptr) {}
  ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) override {
    ReadingResult opened = LinuxFileReading::Open(file, handle, size);
    size = 0;
    return opened;
  }
};

TEST(CheckSize, AReadThatPassesTheLimitStopsThere) {
  const TempFolder board;
  if (std::string why = MakeTerabyte(board, "BIG.DAT"); !why.empty()) GTEST_SKIP() << why;
  GrowingFile files;
  const ModeRun run = RunCheckWith(files, {"BIG.DAT"});
  ExpectError(run,
              "BIG.DAT:1: error: cannot read: it grew past 268435456 bytes, more than the "
              "268435456 bytes that a script or a configuration can usefully hold; what was read "
              "before is not checked as the whole file [read-error]");
}

}  // namespace

namespace {

// The real services, with a line added to the file at its second opening:
// --show reads a script twice, its findings first and then its items.
class GrowsAtSecondOpening : public LinuxFileReading {
 public:
  explicit GrowsAtSecondOpening(fs::path file)
      : LinuxFileReading(nullptr), file_(std::move(file)) {}
  ReadingResult Open(const FoundFile& found, int& handle, std::uint64_t& size) override {
    if (++openings_ == 2) std::ofstream(file_, std::ios::app | std::ios::binary) << "#ADDED\r\n";
    return LinuxFileReading::Open(found, handle, size);
  }

 private:
  fs::path file_;
  int openings_ = 0;
};

TEST(ShowReadings, AScriptThatChangesBetweenThemIsNotShownAsWhole) {
  const TempFolder board;
  board.Write("T.DAT", Lines({"#Q", kDefaultCheck}));
  GrowsAtSecondOpening files(board.Path() / "T.DAT");
  const ModeRun show = RunShowWith(files, "T.DAT");
  EXPECT_EQ(show.status, 1);
  EXPECT_NE(show.err.find("T.DAT:1: error: cannot be read: it changed while it was shown"),
            std::string::npos)
      << show.err;
  EXPECT_EQ(show.out.find("ADDED"), std::string::npos) << show.out;
  // Unchanged, the same script is shown whole.
  LinuxFileReading plain(nullptr);
  const ModeRun again = RunShowWith(plain, "T.DAT");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("ADDED"), std::string::npos) << again.out;
}

}  // namespace

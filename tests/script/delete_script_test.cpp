#include "script/delete_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "script_command_support.h"
#include "support/row_names.h"
#include "support/test_support.h"

namespace {

// Members are built in this order and destroyed in reverse, so the folder exists for the whole
// life of the command fixture.
struct DeleteTest : ::testing::Test {
  TempFolder folder;
  CommandFixture f;
};

TEST_F(DeleteTest, ANameDeletesItsScriptThroughTheMenu) {
  folder.Write("BASIC.DAT", "#Q\r\n");
  folder.Write("BASIC.BAK", "#Old\r\n");
  f.Answers({"basic"});
  RunResult r = f.RunMenu("d");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(folder.Exists("BASIC.DAT"));
  EXPECT_TRUE(folder.Exists("BASIC.BAK")) << "only the script goes";
  // A reported failure takes at least 5000 ms on the console's clock, so a smaller figure means
  // that no failure was reported.
  EXPECT_LT(f.console.ElapsedMs(), 5000);
}

TEST_F(DeleteTest, TheQuestionAndNoMessageAfterADeletion) {
  folder.Write("BASIC.DAT", "#Q\r\n");
  f.Answers({"basic", kUnaskedAnswer});
  DeleteScript(f.ctx);
  EXPECT_FALSE(folder.Exists("BASIC.DAT"));
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "one question";
  EXPECT_EQ(f.ctx.state.CurrentFileName, "BASIC.DAT");
  EXPECT_EQ(f.console.Line(2), "   Name of script configuration to delete? (NO extension please)");
  EXPECT_EQ(f.console.Line(3), "       [----------------------------------------]");
  EXPECT_EQ(f.console.Line(4), "------>");
  EXPECT_EQ(f.console.CursorRow(), 5) << "an answer from redirected input is not echoed";
  EXPECT_EQ(f.console.ElapsedMs(), 0);
}

auto FailureRows() {
  struct Row {
    const char* name;
    const char* typed;
    const char* message;
    int code;
  };
  return std::vector<Row>{
      {"a missing file", "nosuch", "NOSUCH.DAT not found.", 2},
      {"a name with its extension", "ab.dat", "AB.DAT.DAT not found.", 2},
      {"a missing directory", "x\\y", "X\\Y.DAT not found.", 3},
  };
}

using DeleteFailure = RowTest<decltype(FailureRows())::value_type, DeleteTest>;

TEST_P(DeleteFailure, IsReportedAsNotFound) {
  folder.Write("AB.DAT", "#Q\r\n");
  f.Answers({row.typed, kUnaskedAnswer});
  DeleteScript(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << row.name << ": one question";
  EXPECT_TRUE(f.ShowsLine(row.message)) << row.name;
  EXPECT_TRUE(f.ShowsLine("Error Code =  " + std::to_string(row.code))) << row.name;
  EXPECT_EQ(f.ctx.state.LastIoResult.Value(), row.code) << row.name;
  EXPECT_GE(f.console.ElapsedMs(), 5000) << row.name;
  EXPECT_EQ(folder.Read("AB.DAT"), "#Q\r\n") << row.name;
}

INSTANTIATE_TEST_SUITE_P(DeleteTest, DeleteFailure, ::testing::ValuesIn(FailureRows()),
                         ByRowName());

// An empty answer ends the command at once, without a message or a pause.
TEST_F(DeleteTest, EnterAloneDeletesNothing) {
  folder.Write("BASIC.DAT", "#Q\r\n");
  f.Answers({"", kUnaskedAnswer});
  DeleteScript(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "one question";
  EXPECT_EQ(f.console.Text().find("not found"), std::string::npos) << "no report";
  EXPECT_EQ(f.console.ElapsedMs(), 0);
  EXPECT_TRUE(folder.Exists("BASIC.DAT"));
}

auto TooLongRows() {
  // Cut to 12, ABCDEFGHI.DAT would be ABCDEFGHI.DA, and ABCDEFGH.DAT.DAT
  // would be ABCDEFGH.DAT: neither is the file that was named.
  struct Row {
    const char* typed;
    const char* message;
  };
  return std::vector<Row>{
      {"abcdefghi", "   ABCDEFGHI is too long for a script name. Returning to menu."},
      {"abcdefgh.dat", "   ABCDEFGH.DAT is too long for a script name. Returning to menu."},
  };
}

using DeleteTooLong = RowTest<decltype(TooLongRows())::value_type, DeleteTest>;

TEST_P(DeleteTooLong, ANameTooLongForItsExtensionIsRefused) {
  folder.Write("ABCDEFGHI.DA", "#Q\r\n");
  folder.Write("ABCDEFGH.DAT", "#Q\r\n");
  f.Answers({row.typed, kUnaskedAnswer});
  DeleteScript(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << row.typed << ": one question";
  EXPECT_TRUE(f.ShowsLine(row.message)) << row.typed;
  EXPECT_GE(f.console.ElapsedMs(), 5000) << row.typed;
  EXPECT_TRUE(folder.Exists("ABCDEFGHI.DA")) << row.typed;
  EXPECT_TRUE(folder.Exists("ABCDEFGH.DAT")) << row.typed;
}

INSTANTIATE_TEST_SUITE_P(DeleteTest, DeleteTooLong, ::testing::ValuesIn(TooLongRows()),
                         SpeltBy<&DeleteTooLong::ParamType::typed>());

// The search never sees a hidden file, and neither does D: "SUB\" names
// SUB\.DAT.
TEST_F(DeleteTest, AHiddenFileIsRefused) {
  std::filesystem::create_directory(folder.Path() / "SUB");
  folder.Write("SUB/.DAT", "#Q\r\n");
  f.Answers({"sub\\", kUnaskedAnswer});
  DeleteScript(f.ctx);
  EXPECT_EQ(UnreadInput(f.console), kUnaskedInput) << "one question";
  EXPECT_TRUE(f.ShowsLine("SUB\\.DAT not found."));
  // Code 5 is access denied in DOS. It tells this refusal from a file or folder that is missing,
  // which would give 2 or 3.
  EXPECT_TRUE(f.ShowsLine("Error Code =  5"));
  EXPECT_TRUE(folder.Exists("SUB/.DAT"));
}

// The longest name that is accepted: eight letters and .DAT make exactly 12.
TEST_F(DeleteTest, EightLettersStillFit) {
  folder.Write("ABCDEFGH.DAT", "#Q\r\n");
  f.Answers({"abcdefgh"});
  DeleteScript(f.ctx);
  EXPECT_FALSE(folder.Exists("ABCDEFGH.DAT"));
  EXPECT_EQ(f.console.Text().find("not found"), std::string::npos) << "no report";
}

}  // namespace

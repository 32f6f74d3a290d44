// Input typed ahead (a paste, a fast typist) on a real terminal: what is
// already waiting is taken without a frame, the screen comes when the
// input is drained, and the operator ends on the screen a slow typist
// would see. Keys typed during a pause wait for the next read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"

namespace {

constexpr int kLines = 120;
constexpr int kAnswers = 100;

// The token that names line `i` of the tale.
std::string Token(int i) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "Tale%03dx", i);
  return text;
}

// Every kind of item in turn, each naming its line.
std::string TaleOfLines() {
  const char markers[] = {'%', '&', '*', '@'};
  std::string script;
  for (int i = 0; i < kLines; ++i) script += std::string(1, markers[i % 4]) + Token(i) + "\r\n";
  return script;
}

// The keys of answer `i`: ENTER alone, but every tenth a new text typed
// with a slip taken back.
constexpr std::string_view kSlip = "Chanx";
std::string AnswerKeys(int i) {
  if (i % 10 != 1) return "\r";
  return std::string(kSlip) + "\x7fged " + std::to_string(i) + "\r";
}

PtyOptions WithTheTale(const ScratchFolder& folder) {
  folder.Write("TALE.DAT", TaleOfLines());
  return InFolder(folder);
}

// From the menu to the review's first prompt.
::testing::AssertionResult IntoTheTale(PtySession& s) {
  if (auto r = WaitForMenu(s); !r) return r;
  return Type(s, {{"c", kArrow, "Name of script configuration to view/change?"},
                  {"tale\r", kArrow, Token(0)}});
}

struct Screen {
  std::vector<std::string> rows;
  int row = 0;
  int column = 0;
  bool operator==(const Screen&) const = default;
};

Screen ScreenOf(const PtySession& s) { return {s.Rows(), s.CursorRow(), s.CursorColumn()}; }

// The slow typist: each answer typed once its prompt is on the screen.
Screen TypedOneAtATime() {
  ScratchFolder folder;
  PtySession s(WithTheTale(folder));
  EXPECT_TRUE(IntoTheTale(s));
  std::vector<Step> steps;
  steps.reserve(kAnswers);
  for (int i = 0; i < kAnswers; ++i) steps.push_back({AnswerKeys(i), kArrow, Token(i + 1)});
  EXPECT_TRUE(Type(s, steps));
  return ScreenOf(s);
}

std::string ThePaste() {
  std::string paste;
  for (int i = 0; i < kAnswers; ++i) paste += AnswerKeys(i);
  return paste;
}

TEST(TypedAhead, APasteOfAHundredAnswersEndsOnTheScreenOfASlowTypist) {
  const Screen slow = TypedOneAtATime();
  ScratchFolder folder;
  PtySession s(WithTheTale(folder));
  ASSERT_TRUE(IntoTheTale(s));
  s.Send(ThePaste());
  ASSERT_TRUE(WaitForPrompt(s, kArrow, Token(kAnswers)));
  EXPECT_EQ(ScreenOf(s), slow) << s.Picture();
}

// With the longest time without a frame set to nothing, every key taken
// while the paste runs finds its frame due: each slip of the paste shows
// on the terminal before it is taken back, not only the screens at which
// the input ran dry.
TEST(TypedAhead, APasteThatRunsPastTheFrameTimeStillDrawsItsFrames) {
  const Screen slow = TypedOneAtATime();
  ScratchFolder folder;
  PtyOptions options = WithTheTale(folder);
  options.env = {{"BRINDSET_FRAME_MS", "0"}};
  PtySession s(options);
  ASSERT_TRUE(IntoTheTale(s));
  const std::size_t mark = s.Output().size();
  s.Send(ThePaste());
  ASSERT_TRUE(WaitForPrompt(s, kArrow, Token(kAnswers)));
  int slipsShown = 0;
  for (std::size_t at = s.Output().find(kSlip, mark); at != std::string::npos;
       at = s.Output().find(kSlip, at + 1)) {
    ++slipsShown;
  }
  EXPECT_EQ(slipsShown, kAnswers / 10);
  EXPECT_EQ(ScreenOf(s), slow) << s.Picture();
}

// D's report of a missing name pauses; a key typed meanwhile is not lost
// but taken by the menu after the pause.
TEST(TypedAhead, AKeyTypedDuringAPauseIsTakenAfterIt) {
  ScratchFolder folder;
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Type(s, {{"d", kArrow, "Name of script configuration to delete?"}}));
  s.Send("NOSUCH\r");
  ASSERT_TRUE(s.WaitForText("NOSUCH.DAT not found."));
  s.Send("q");
  ASSERT_TRUE(s.WaitForText("Thank you for using Brindset."));
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace

#include "console/prompts.h"

#include <cstdio>

#include "console/line_editor.h"
#include "console/screen_driver.h"

namespace {

constexpr int kEndOfInputMark = 26;
constexpr int kNoByte = -3;
constexpr int kStdinEnd = -1;
constexpr int kStdinFailed = -2;

int NextStdinByte(Context& ctx) {
  int& look = ctx.state.StdinLookahead;
  if (look != kNoByte) {
    int b = look;
    look = kNoByte;
    return b;
  }
  int b = ctx.platform.ReadStdinByte();
  if (b == kStdinFailed) HaltWithRuntimeError(dos::kDiskReadError, "ReadInputLine");
  return b;
}

// Skips the rest of a line: up to and including its CR (and one LF right
// behind it) or a LF alone; the end mark stays unread and ends input.
void SkipRestOfLine(Context& ctx, int b) {
  while (b != '\r' && b != '\n') {
    if (b == kStdinEnd || b == kEndOfInputMark) {
      ctx.state.InputEnded = true;
      return;
    }
    b = NextStdinByte(ctx);
  }
  if (b == '\r') {
    int next = NextStdinByte(ctx);
    if (next != '\n') ctx.state.StdinLookahead = next;
  }
}

std::string ReadRedirectedLine(Context& ctx, std::size_t width) {
  std::string line;
  int b = NextStdinByte(ctx);
  while (b != '\r' && b != '\n' && b != kStdinEnd && b != kEndOfInputMark && line.size() < width) {
    line.push_back(static_cast<char>(b));
    b = NextStdinByte(ctx);
  }
  SkipRestOfLine(ctx, b);
  return line;
}

std::string ReadConsoleLine(Context& ctx, std::size_t width) {
  EditedLine typed = EditConsoleLine(ctx);
  std::string line = typed.text.substr(0, typed.text.find(static_cast<char>(kEndOfInputMark)));
  if (typed.endOfInput || line.size() != typed.text.size()) ctx.state.InputEnded = true;
  if (line.size() > width) line.resize(width);
  return line;
}

}  // namespace

void Write(Context& ctx, std::string_view text) { ScreenWrite(ctx, text); }

void ShowLine(Context& ctx, std::string_view text) {
  ScreenWrite(ctx, text);
  ScreenWrite(ctx, "\r\n");
}

std::string ReadInputLine(Context& ctx, std::size_t width) {
  if (ctx.state.InputEnded) return {};
  if (ctx.platform.StdinIsConsole()) return ReadConsoleLine(ctx, width);
  return ReadRedirectedLine(ctx, width);
}

void AskAnswer(Context& ctx, std::string_view prompt) {
  Write(ctx, Join({prompt}).View());
  ctx.state.Answer = ReadInputLine(ctx, ctx.state.Answer.Capacity());
}

void AskReply(Context& ctx, std::string_view prompt) {
  Write(ctx, Join({prompt}).View());
  ctx.state.ReplyText = ReadInputLine(ctx, ctx.state.ReplyText.Capacity());
}

void WriteBell(Context& ctx) {
  if (!ctx.platform.WriteStdout("\a")) HaltWithRuntimeError(dos::kDiskWriteError, "WriteBell");
}

void HaltWithRuntimeError(int code, std::string_view place) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", code & 0xFFFF);
  throw ProgramExit{code,
                    "Runtime error " + std::string(digits) + " at " + std::string(place) + ".\r\n"};
}

void HaltInputEnded(std::string_view where) {
  throw ProgramExit{1, "Brindset: standard input has ended at " + std::string(where) +
                           "; nothing more can be answered.\n"};
}

#include "console/prompts.h"

#include <cstdio>

#include "console/line_editor.h"
#include "console/screen_driver.h"
#include "text/text_utils.h"

namespace {

int NextStdinByte(Context& ctx) {
  int& look = ctx.state.StdinLookahead;
  // A byte that SkipRestOfLine read too far is handed out first, once.
  if (look != kNoLookahead) {
    int b = look;
    look = kNoLookahead;
    return b;
  }
  int b = ctx.console.ReadStdinByte();
  if (b == kStdinFailed) HaltWithRuntimeError(dos::kDiskReadError, "ReadInputLine");
  return b;
}

// Skips the rest of a line: up to and including its CR (and one LF right
// behind it) or a LF alone; the end mark stays unread and ends input.
void SkipRestOfLine(Context& ctx, int b) {
  while (b != '\r' && b != '\n') {
    if (b == kStdinEnded || b == kEndOfFileMark) {
      ctx.state.InputEnded = true;
      return;
    }
    b = NextStdinByte(ctx);
  }
  if (b == '\r') {
    int next = NextStdinByte(ctx);
    // With "AB", CR, "CD", the C has already been read here; keeping it lets the next line start
    // with it.
    if (next != '\n') ctx.state.StdinLookahead = next;
  }
}

std::string ReadRedirectedLine(Context& ctx, std::size_t width) {
  std::string line;
  int b = NextStdinByte(ctx);
  // At full width the loop stops with one byte read but not kept, and SkipRestOfLine starts from
  // that byte. With width 3, "ABCDE" gives "ABC" and the next read begins on the following line.
  while (b != '\r' && b != '\n' && b != kStdinEnded && b != kEndOfFileMark && line.size() < width) {
    line.push_back(static_cast<char>(b));
    b = NextStdinByte(ctx);
  }
  SkipRestOfLine(ctx, b);
  return line;
}

std::string ReadConsoleLine(Context& ctx, std::size_t width) {
  EditedLine typed = EditConsoleLine(ctx);
  if (typed.endOfInput) ctx.state.InputEnded = true;
  // The editor has its own limit, so the cut to the caller's width comes after typing.
  if (typed.text.size() > width) typed.text.resize(width);
  return typed.text;
}

}  // namespace

void Write(Context& ctx, std::string_view text) { ScreenWrite(ctx, text); }

void ShowLine(Context& ctx, std::string_view text) {
  ScreenWrite(ctx, text);
  ScreenWrite(ctx, "\r\n");
}

std::string ReadInputLine(Context& ctx, std::size_t width) {
  // Text typed before the end mark was still returned by the call that met it; only later calls
  // come back empty.
  if (ctx.state.InputEnded) return {};
  if (ctx.console.StdinIsConsole()) return ReadConsoleLine(ctx, width);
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
  if (ctx.console.WriteStdout("\a") != dos::kOk) {
    HaltWithRuntimeError(dos::kDiskWriteError, "WriteBell");
  }
}

void HaltWithRuntimeError(DosCode code, std::string_view place) {
  char digits[8];
  (void)std::snprintf(digits, sizeof digits, "%03d", code.Value() & 0xFFFF);
  throw ProgramExit{code.Value(),
                    "Runtime error " + std::string(digits) + " at " + std::string(place) + ".\r\n",
                    ""};
}

void HaltInputEnded(std::string_view where) {
  // Status 1, with the text in the last member rather than the middle one that run-time errors
  // use.
  throw ProgramExit{1, "",
                    "brindset: standard input has ended at " + std::string(where) +
                        "; nothing more can be answered.\n"};
}

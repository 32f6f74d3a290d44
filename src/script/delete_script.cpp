#include "script/delete_script.h"

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/file_names.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kDeleteQuestion =
    "   Name of script configuration to delete? (NO extension please) ";
constexpr const char* kScriptExtension = ".DAT";
constexpr const char* kNotFound = " not found.";
constexpr const char* kTooLong = " is too long for a script name. Returning to menu.";

// The name with ".DAT" must fit the 12 bytes of a file name: a cut name
// would name some other file.
bool NameFits(const ProgramState& s) {
  return s.Answer.Length() + 4 <= s.CurrentFileName.Capacity();
}

void RefuseLongName(Context& ctx) {
  ShowLine(ctx, Join({"   ", ctx.state.Answer, kTooLong}).View());
  PauseMillis(ctx, kReportPauseMs);
  ctx.state.AbortToMenu = true;
}

}  // namespace

void DeleteScript(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  s.AbortToMenu = false;
  ShowLine(ctx, kDeleteQuestion);
  ShowLine(ctx, kNameRuler);
  AskAnswer(ctx, kArrow);
  UpperCaseInPlace(s.Answer);
  if (!s.Answer.Empty()) s.CurrentFileName = Join({s.Answer, kScriptExtension});
  ShowLine(ctx);
  if (s.Answer.Empty()) {
    s.AbortToMenu = true;
    return;
  }
  if (!NameFits(s)) {
    RefuseLongName(ctx);
    return;
  }
  s.LastIoResult = static_cast<std::int16_t>(ctx.files.DeleteFile(s.CurrentFileName));
  if (s.LastIoResult == 0) return;
  s.ErrorText = Join({s.CurrentFileName, kNotFound});
  ReportError(ctx);
}

#include "script/questionnaire.h"

#include "console/furniture.h"
#include "console/prompts.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "formats/script_format.h"
#include "script/answer_check_editor.h"
#include "script/item_editors.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kConvertQuestion =
    "   Would you like to convert an existing PCBoard script questionaire? (y/n) ";
constexpr const char* kPathQuestion = "   Drive, Path, Name of script questionaire? ";
constexpr const char* kUnableToOpen = "Unable to open ";
constexpr std::size_t kLineWidth = 255;

void AskBoxed(Context& ctx, const char* question, std::string_view ruler) {
  ShowLine(ctx, question);
  ShowLine(ctx, ruler);
  AskAnswer(ctx, kArrow);
  UpperCaseInPlace(ctx.state.Answer);
}

// The path question; an empty answer keeps the path of an earlier
// conversion in this run (empty before the first one).
void AskPath(Context& ctx) {
  ShowLine(ctx);
  AskBoxed(ctx, kPathQuestion, kNameRuler);
  if (!ctx.state.Answer.Empty()) ctx.state.QuestionnairePath = ctx.state.Answer;
  ShowLine(ctx);
}

void OpenQuestionnaire(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LastIoResult = OpenTextForReading(ctx, s.QuestionnaireFile, s.QuestionnairePath);
  if (s.LastIoResult.Ok()) return;
  s.ErrorText = Join({kUnableToOpen, s.QuestionnairePath});
  ReportError(ctx);
}

}  // namespace

void AskQuestionnaire(Context& ctx) {
  ProgramState& s = ctx.state;
  s.AbortToMenu = false;
  ShowLine(ctx);
  s.ConvertMode = false;
  AskBoxed(ctx, kConvertQuestion, Ruler(3));
  // An empty answer leaves ConvertMode false, so ENTER means no conversion.
  if (!s.Answer.Empty()) s.ConvertMode = s.Answer.StartsWith('Y');
  ShowLine(ctx);
  if (!s.ConvertMode) return;
  AskPath(ctx);
  // A path that begins with a blank is the operator's way to give up.
  if (s.QuestionnairePath.StartsWith(' ')) {
    s.AbortToMenu = true;
    return;
  }
  OpenQuestionnaire(ctx);
}

void ConvertNextLine(Context& ctx) {
  ProgramState& s = ctx.state;
  s.Answer = " ";
  if (TextAtEnd(ctx, s.QuestionnaireFile)) {
    s.LineText = " ";
  } else {
    // Written on DOS or on Linux: a lone LF ends a line as CR LF does.
    s.LineText = ReadTextLine(ctx, s.QuestionnaireFile, kLineWidth, LoneLf::EndsLine);
  }
  if (s.LineText.StartsWith(';')) {
    EditScriptComment(ctx);
    if (s.ItemKept) WriteScriptLine(ctx);
    return;
  }
  EditScriptQuestion(ctx);
  if (!s.ItemKept) return;
  WriteScriptLine(ctx);
  EditAnswerCheck(ctx);
  WriteScriptLine(ctx);
}

#include "script/new_script_command.h"

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/command_rewrite.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "formats/script_format.h"
#include "script/answer_check_editor.h"
#include "script/item_editors.h"
#include "script/questionnaire.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kCreatePrompt =
    "Name of script configuration to initilize? (NO extension please) ";
constexpr const char* kExistsQuestion = ", exists. Do you wish to overwrite the file?  (y/n)  ";
constexpr const char* kReturning = "Returning to menu. ";
constexpr const char* kAnotherBulletin = "   Show another bulletin? (Enter = Yes) ---> ";
constexpr const char* kAnotherQuestion = "   Ask another question? (Enter = Yes) ---> ";

// The file exists: true when the operator lets it be overwritten.
bool MayOverwrite(Context& ctx) {
  ProgramState& s = ctx.state;
  AskReply(ctx, Join({s.CurrentFileName, kExistsQuestion}).View());
  // An answer that input never gave must not destroy the file: the run
  // ends as at any other question that cannot be answered.
  if (s.InputEnded && s.ReplyText.Empty()) {
    HaltInputEnded("the question whether to overwrite " + s.CurrentFileName.Str());
  }
  UpperCaseInPlace(s.ReplyText);
  ShowLine(ctx);
  if (!s.ReplyText.StartsWith('N')) return true;
  ShowLine(ctx, kReturning);
  PauseMillis(ctx, kReportPauseMs);
  s.AbortToMenu = true;
  return false;
}

// A question just edited: when kept, its line and then its answer check.
void WriteQuestionWithCheck(Context& ctx) {
  if (!ctx.state.ItemKept) return;
  WriteScriptLine(ctx);
  EditAnswerCheck(ctx);
  WriteScriptLine(ctx);
}

void WriteIfKept(Context& ctx) {
  if (ctx.state.ItemKept) WriteScriptLine(ctx);
}

void RunBulletinGroup(Context& ctx) {
  EditBulletin(ctx);
  if (!ctx.state.ItemKept) return;
  WriteScriptLine(ctx);
  EditBulletinComment(ctx);
  WriteIfKept(ctx);
  EditBulletinQuestion(ctx);
  WriteQuestionWithCheck(ctx);
}

void RunQuestionGroup(Context& ctx) {
  ctx.state.QuestionPhase = true;
  if (ctx.state.ConvertMode) {
    ConvertNextLine(ctx);
    return;
  }
  EditScriptComment(ctx);
  WriteIfKept(ctx);
  EditScriptQuestion(ctx);
  WriteQuestionWithCheck(ctx);
}

// Asks one "another?" question; true unless the reply begins with "N".
// ENTER means yes, so once input has ended the question would be asked
// for ever: the program ends instead.
bool AnswerIsYes(Context& ctx, const char* question, const char* where) {
  ShowLine(ctx);
  AskAnswer(ctx, question);
  UpperCaseInPlace(ctx.state.Answer);
  bool yes = !ctx.state.Answer.StartsWith('N');
  if (yes && ctx.state.InputEnded) HaltInputEnded(where);
  return yes;
}

}  // namespace

void OpenScriptForCreate(Context& ctx, Rewrite& claim) {
  ProgramState& s = ctx.state;
  s.AbortToMenu = false;
  s.FileExtension = kScriptExtension;
  s.FileNamePrompt = kCreatePrompt;
  AskFileName(ctx);
  if (s.AbortToMenu) return;
  // A name that does not fit with ".DAT" would make a script that C and D
  // could not name.
  if (!ScriptNameFits(s)) {
    RefuseLongScriptName(ctx);
    return;
  }
  claim = BeginRewrite(ctx, ClaimRefusal::AsCreate);
  if (s.AbortToMenu) return;
  // The question is asked whenever a file of the name exists, whether or
  // not it can be read.
  s.LastIoResult = OpenTextForReading(ctx, s.InputFile, s.CurrentFileName);
  bool exists = s.LastIoResult.Ok() || FileExists(ctx, s.CurrentFileName);
  if (exists && !MayOverwrite(ctx)) return;
  AskQuestionnaire(ctx);
  if (s.AbortToMenu) return;
  ResetScriptItems(ctx);
  CreateClaimedFile(ctx, claim);
}

void CreateNextItems(Context& ctx) {
  ctx.state.Answer = " ";
  ctx.state.LineText = " ";
  if (ctx.state.BulletinMode) RunBulletinGroup(ctx);
  if (ctx.state.QuestionMode) RunQuestionGroup(ctx);
  AskMoreItems(ctx);
}

void AskMoreItems(Context& ctx) {
  ProgramState& s = ctx.state;
  if (s.BulletinMode) {
    s.BulletinMode = AnswerIsYes(ctx, kAnotherBulletin, "the question \"Show another bulletin?\"");
  }
  if (!s.BulletinMode) s.QuestionMode = true;
  if (s.QuestionMode && s.QuestionPhase) {
    s.QuestionMode = AnswerIsYes(ctx, kAnotherQuestion, "the question \"Ask another question?\"");
  }
  if (!s.BulletinMode && !s.QuestionMode) s.ContinueLoop = false;
}

// The script is written under its own name, its lines gathered; the claim
// on it goes when the command ends, however it ends, and the lines reach
// the script before it goes (at the close, which halts when their write
// fails, or, when the command is cut short, as it ends).
void RunNewScriptCommand(Context& ctx) {
  Rewrite claim;
  const LinesWrittenAtEnd written(ctx, ctx.state.OutputFile);
  OpenScriptForCreate(ctx, claim);
  if (ctx.state.AbortToMenu) return;
  ctx.state.QuestionPhase = false;
  ctx.state.ContinueLoop = true;
  while (ctx.state.ContinueLoop) CreateNextItems(ctx);
  ctx.state.LastIoResult = CloseText(ctx, ctx.state.OutputFile);
}

/*
 * Edits one marked line of a script through a single routine, RunItemEditor, driven by a row of
 * kEditors. The old text is taken from LineText and shown, and the reply or the old text goes back
 * into LineText behind its marker. The outcome is left in ItemKept, which callers test before they
 * write the line. ClearBeforeQuestion carries screen state from one editor to the next.
 */
#include "script/item_editors.h"

#include <array>
#include <string>

#include "console/furniture.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "formats/script_format.h"
#include "text/text_utils.h"

namespace {

void StartBulletin(Context& ctx) {
  ClearScreen(ctx);
  ctx.state.ClearBeforeQuestion = true;
}

void StartInline(Context&) {}

void StartScriptComment(Context& ctx) {
  ClearScreen(ctx);
  // Keeps this comment on the screen while the question that follows it is edited.
  ctx.state.ClearBeforeQuestion = false;
}

void StartScriptQuestion(Context& ctx) {
  if (ctx.state.ClearBeforeQuestion) ClearScreen(ctx);
  // Set again for the next question, which clears the screen unless a script comment comes before
  // it.
  ctx.state.ClearBeforeQuestion = true;
}

// One member of the family: what sets an editor apart from the others.
struct ItemEditor {
  char marker;
  BoundedText<79> ProgramState::*itemText;
  std::string_view promptLine;
  void (*startScreen)(Context& ctx);  // the screen and flag step
  bool upperCaseReply;
};

enum EditorIndex {
  kBulletin,
  kBulletinComment,
  kBulletinQuestion,
  kScriptComment,
  kScriptQuestion
};

// The rows must stand in the order of EditorIndex, which is used to index them.
constexpr std::array<ItemEditor, 5> kEditors = {{
    {'%', &ProgramState::BulletinText,
     "   Change this BULLETIN, enter spaces to delete, ENTER to accept", StartBulletin, true},
    {'&', &ProgramState::BulletinCommentText,
     "   Change this bulletin COMMENT, enter spaces to delete, ENTER to accept", StartInline,
     false},
    {'*', &ProgramState::BulletinQuestionText,
     "   Change this bulletin QUESTION, enter spaces to delete, ENTER to accept", StartInline,
     false},
    {'@', &ProgramState::ScriptCommentText,
     "   Change this script COMMENT, enter spaces to delete, ENTER to accept", StartScriptComment,
     false},
    {'#', &ProgramState::ScriptQuestionText,
     "   Change this script QUESTION, enter spaces to delete, ENTER to accept", StartScriptQuestion,
     false},
}};

void TakeItemText(ProgramState& s, const ItemEditor& e) {
  s.*e.itemText = ItemTextOf(e.marker, s.LineText.View());
}

void RunItemEditor(Context& ctx, const ItemEditor& e) {
  ProgramState& s = ctx.state;
  e.startScreen(ctx);
  TakeItemText(s, e);
  const BoundedText<79>& item = s.*e.itemText;
  ShowLine(ctx);
  ShowLine(ctx, e.promptLine);
  ShowLine(ctx, kTextRuler);
  ShowLine(ctx, Join({"Enter = ", item.View()}).View());
  AskAnswer(ctx, kArrow);
  if (e.upperCaseReply) UpperCaseInPlace(s.Answer);
  // A view: the answer and the item are kept apart from the line.
  const std::string_view chosen = s.Answer.Empty() ? item.View() : s.Answer.View();
  // The test covers the old text too, so ENTER removes an item whose own text counts as deleted.
  if (DeletesItem(chosen)) {
    s.LineText = " ";
    // In a review this also drops the "$" line after a deleted question, because EditAnswerCheck
    // does not set the flag again.
    s.ItemKept = false;
    return;
  }
  // The marker is a lone character with no terminator, hence the explicit length of 1. A bulletin
  // reply "hello" becomes "%HELLO".
  s.LineText = Join({std::string_view(&e.marker, 1), chosen});
  s.ItemKept = true;
}

}  // namespace

void EditBulletin(Context& ctx) { RunItemEditor(ctx, kEditors[kBulletin]); }
void EditBulletinComment(Context& ctx) { RunItemEditor(ctx, kEditors[kBulletinComment]); }
void EditBulletinQuestion(Context& ctx) { RunItemEditor(ctx, kEditors[kBulletinQuestion]); }
void EditScriptComment(Context& ctx) { RunItemEditor(ctx, kEditors[kScriptComment]); }
void EditScriptQuestion(Context& ctx) { RunItemEditor(ctx, kEditors[kScriptQuestion]); }

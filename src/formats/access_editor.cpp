/*
 * Runs the dialogue that changes the access values in WorkingAccess, asking one question for each
 * row of a shared table. The screen is cleared and pending messages are shown first; then the
 * row's form decides whether an answer is stored as text, stored as a number or gathered as marks
 * under a ruler. ENTER alone leaves a value as it was. The conference editor changes
 * ConferenceWorkList, not the record, so its caller copies the list in before and back out after.
 */
#include "formats/access_editor.h"

#include <array>
#include <string>

#include "console/furniture.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "formats/access_values.h"
#include "text/text_utils.h"

namespace {

constexpr std::string_view kPromptEnd = " ] --> ";
// Conference 1 gets column 9 and conference 39 column 47, because the ruler's blanks, bracket and
// M fill the first eight.
constexpr int kFirstConferenceColumn = 8;  // conference k owns column k + 8

void ShowAndResetMessages(Context& ctx) {
  ProgramState& s = ctx.state;
  for (BoundedText<255>* buffer : {&s.HeadingText, &s.ErrorText, &s.FileNamePrompt}) {
    if (!buffer->StartsWith(' ')) ShowLine(ctx, buffer->View());
  }
  // A leading blank means nothing to show, so this keeps the same messages from appearing again on
  // the next call.
  for (BoundedText<255>* buffer : {&s.HeadingText, &s.ErrorText, &s.FileNamePrompt}) {
    *buffer = " ";
  }
}

void AskAccessValue(Context& ctx, const AccessValue& v) {
  ProgramState& s = ctx.state;
  AskAnswer(ctx, Join({v.lead, v.field.get(s.WorkingAccess), kPromptEnd}).View());
  if (s.Answer.Empty()) return;
  if (v.form == AccessForm::Number) {
    v.field.set(s.WorkingAccess, NumberFromAnswer(s.Answer.View()).View());
  } else {
    v.field.set(s.WorkingAccess, s.Answer.View());
  }
}

void AskConferences(Context& ctx, const AccessValue& v) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, v.lead);
  s.ConferenceWorkList = s.WorkingAccess.ConferenceList;
  EditConferenceList(ctx);
  s.WorkingAccess.ConferenceList = s.ConferenceWorkList;
}

// Puts an "X" in the column of every conference of the list, up to the
// first piece that names none.
void MarkListedConferences(Context& ctx) {
  for (int number : MarkConferences(ctx.state.ConferenceWorkList.View()).numbers) {
    const int column = number + kFirstConferenceColumn;
    SetCursor(ctx, InDialogueColumn(GetCursorRow(ctx), column));
    Write(ctx, "X");
  }
}

}  // namespace

// Each value in the record's order, an empty line between two of them.
void EditAccessAdjustment(Context& ctx) {
  ClearScreen(ctx);
  ShowAndResetMessages(ctx);
  ShowLine(ctx);
  for (std::size_t i = 0; i < kAccessValues.size(); ++i) {
    const AccessValue& v = kAccessValues[i];
    if (v.form == AccessForm::ConferenceList) {
      AskConferences(ctx, v);
    } else {
      AskAccessValue(ctx, v);
    }
    if (i + 1 < kAccessValues.size()) ShowLine(ctx);
  }
}

void EditConferenceList(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, "      (M---------1---------2---------3---------)");
  ShowLine(ctx, "      (M123456789012345678901234567890123456789)");
  Write(ctx, "Enter = ");
  MarkListedConferences(ctx);
  ShowLine(ctx);
  Write(ctx, kArrow);
  s.ConferenceEntry = ReadInputLine(ctx, kConferenceCount);
  // ConferenceListFromEntry counts capital "X" only, so a typed "x" has to be raised first.
  UpperCaseInPlace(s.ConferenceEntry);
  // Only a bare ENTER keeps the old list; a non-empty entry without an "X" replaces it with an
  // empty one.
  if (s.ConferenceEntry.Empty()) return;
  s.ConferenceWorkList = ConferenceListFromEntry(s.ConferenceEntry.View());
}

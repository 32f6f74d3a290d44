#include "script/review_command.h"

#include <array>

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/file_names.h"
#include "files/restore.h"
#include "files/text_file.h"
#include "formats/script_format.h"
#include "script/answer_check_editor.h"
#include "script/item_editors.h"

namespace {

constexpr const char* kReviewPrompt =
    "Name of script configuration to view/change? (NO extension please) ";
constexpr const char* kNotFound = " not found.  Returning to menu. ";

// Which editor a line goes to, by its marker.
struct LineEditor {
  char marker;
  void (*edit)(Context&);
};

const std::array<LineEditor, 6> kLineEditors = {{
    {'@', EditScriptComment},
    {'#', EditScriptQuestion},
    {'$', EditAnswerCheck},
    {'%', EditBulletin},
    {'&', EditBulletinComment},
    {'*', EditBulletinQuestion},
}};

void (*EditorFor(const BoundedText<2>& marker))(Context&) {
  if (marker.Length() != 1) return nullptr;
  for (const LineEditor& row : kLineEditors) {
    if (row.marker == static_cast<char>(marker.At(0))) return row.edit;
  }
  return nullptr;
}

void ReportNotFound(Context& ctx) {
  Write(ctx, Join({ctx.state.CurrentFileName, kNotFound}).View());
  PauseMillis(ctx, kReportPauseMs);
  ctx.state.AbortToMenu = true;
}

// Opens the backup copy (under the full name that the backup was given)
// and creates the new script beside the old one; on failure the folder is
// put back as it was before the menu returns.
void OpenBothFiles(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LastIoResult = static_cast<std::int16_t>(
      OpenTextForReading(ctx, s.InputFile, BackupNameOf(s.CurrentFileName).View()));
  if (s.LastIoResult != 0) {
    ReportNotFound(ctx);
    PutFilesBack(ctx);
    return;
  }
  ResetScriptItems(ctx);
  CreateNewVersion(ctx);
  if (s.AbortToMenu) PutFilesBack(ctx);
}

}  // namespace

void OpenScriptForReview(Context& ctx) {
  ProgramState& s = ctx.state;
  s.AbortToMenu = false;
  s.ItemKept = true;  // a "$" line at the very start is kept
  s.FileExtension = kScriptExtension;
  s.FileNamePrompt = kReviewPrompt;
  AskFileName(ctx);
  if (s.AbortToMenu || RefuseSpecialFile(ctx)) return;
  if (!FileExists(ctx, s.CurrentFileName)) {
    ReportNotFound(ctx);
    return;
  }
  ClaimCurrentFile(ctx);
  if (s.AbortToMenu) return;
  MakeBackup(ctx);
  if (s.AbortToMenu) {
    PutFilesBack(ctx);
    return;
  }
  ArmRestore(ctx, true);
  OpenBothFiles(ctx);
}

void ReviewNextLine(Context& ctx) {
  ProgramState& s = ctx.state;
  ReadScriptLine(ctx);
  void (*edit)(Context&) = EditorFor(s.Marker);
  if (edit == nullptr) {
    s.ContinueLoop = false;
    CommitRewrite(ctx);  // the review has ended: the new script takes the name
    return;
  }
  edit(ctx);
  if (s.ItemKept) WriteScriptLine(ctx);
}

void RunReviewCommand(Context& ctx) {
  OpenScriptForReview(ctx);
  if (!ctx.state.AbortToMenu) {
    ctx.state.ContinueLoop = true;
    while (ctx.state.ContinueLoop) ReviewNextLine(ctx);
  }
  PutFilesBack(ctx);
}

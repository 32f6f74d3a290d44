#include "script/review_command.h"

#include <array>

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/command_rewrite.h"
#include "files/file_names.h"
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

// With the backup copy open (the backup opened it, under the full name it
// was given), creates the new script beside the old one.
void OpenBothFiles(Context& ctx, Rewrite& rewrite) {
  ResetScriptItems(ctx);
  CreateNewVersion(ctx, rewrite);
}

}  // namespace

void OpenScriptForReview(Context& ctx, Rewrite& rewrite) {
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
  rewrite = BeginRewrite(ctx);
  if (s.AbortToMenu) return;
  MakeBackup(ctx, rewrite);
  if (s.AbortToMenu) return;
  OpenBothFiles(ctx, rewrite);
}

void ReviewNextLine(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  ReadScriptLine(ctx);
  void (*edit)(Context&) = EditorFor(s.Marker);
  if (edit == nullptr) {
    s.ContinueLoop = false;
    CommitRewrite(ctx, rewrite);  // the review has ended: the new script takes the name
    return;
  }
  edit(ctx);
  if (s.ItemKept) WriteScriptLine(ctx);
}

// Whatever ends the review before its commit, the rewrite puts the folder
// back as it was when it goes.
void RunReviewCommand(Context& ctx) {
  Rewrite rewrite;
  OpenScriptForReview(ctx, rewrite);
  if (ctx.state.AbortToMenu) return;
  ctx.state.ContinueLoop = true;
  while (ctx.state.ContinueLoop) ReviewNextLine(ctx, rewrite);
}

#include "script/delete_script.h"

#include <string>
#include <utility>

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/file_names.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kDeleteQuestion =
    "   Name of script configuration to delete? (NO extension please) ";
constexpr const char* kNotFound = " not found.";

// A file that the search does not see (a hidden one, such as "SUB\" and
// its ".DAT") is no script to delete.
bool IsUnseenFile(Context& ctx, std::string_view name) {
  return !FileExists(ctx, name) &&
         ctx.files.FindFirst(name, kOrdinaryFiles | dos::kHiddenAttribute) == dos::kOk;
}

// A script that another Brindset is rewriting is not deleted under it
// (32); a claim refused for any other reason refuses the deletion with
// its code.
DosCode DeleteNamedScript(Context& ctx) {
  std::string_view name = ctx.state.CurrentFileName.View();
  if (IsUnseenFile(ctx, name)) return dos::kAccessDenied;
  Rewrite::Hooks hooks;
  hooks.note = [&ctx, name](RewriteLeft, DosCode) {
    ctx.state.PutBackTrouble += "brindset: the claim on " + std::string(name) +
                                ", left beside it, goes at the next rewrite of that name\n";
  };
  Rewrite claim = BeginRewrite(ctx.rewrites, name, std::move(hooks));
  if (!claim.ClaimCode().Ok()) return claim.ClaimCode();
  return ctx.files.DeleteFile(name);  // the claim goes with the command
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
  if (!ScriptNameFits(s)) {
    RefuseLongScriptName(ctx);
    return;
  }
  if (RefuseSpecialFile(ctx)) return;
  s.LastIoResult = DeleteNamedScript(ctx);
  if (s.LastIoResult.Ok()) return;
  s.ErrorText = Join({s.CurrentFileName, kNotFound});
  ReportError(ctx);
}

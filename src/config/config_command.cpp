#include "config/config_command.h"

#include <array>
#include <string>

#include "console/furniture.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "files/command_rewrite.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "formats/access_editor.h"
#include "formats/access_values.h"
#include "formats/config_prompts.h"
#include "formats/door_config.h"
#include "state/record_field.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kNamePrompt =
    "Name of Brindlex configuration file to load? (NO extension please) ";
constexpr const char* kNotFound = " not found.  Do you wish to create a new one (y/n)?";
constexpr const char* kUpgradeHeading = "Please enter the starting values for user upgrade ";

// The script name is shown up to its first dot; without a dot, as nothing.
std::string_view ShownValue(AnswerRule rule, std::string_view value) {
  if (rule != AnswerRule::ScriptName) return value;
  std::size_t dot = value.find('.');
  return dot == std::string_view::npos ? std::string_view() : value.substr(0, dot);
}

void AskField(Context& ctx, const ConfigPrompt& prompt) {
  const RecordField<DoorConfig>& field = prompt.field;
  ShowLine(ctx);
  ShowLine(ctx, prompt.label);
  ShowLine(ctx, Ruler(static_cast<std::size_t>(prompt.dashes)));
  ShowLine(ctx, Join({"Enter = ", ShownValue(prompt.rule, field.get(ctx.config))}).View());
  AskAnswer(ctx, kArrow);
  if (prompt.upperCase) UpperCaseInPlace(ctx.state.Answer);
  std::string_view answer = ctx.state.Answer.View();
  if (!Accepts(prompt.rule, answer)) return;
  field.set(ctx.config, StoredAnswer(prompt.rule, answer));
}

// The starting access values through the access dialogue; a value left
// empty or as a single blank is stored as "~".
void EditStartingAccess(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  s.HeadingText = kUpgradeHeading;
  s.ErrorText = " ";
  s.FileNamePrompt = " ";
  s.WorkingAccess = ctx.config.StartingAccess;
  EditAccessAdjustment(ctx);
  for (const AccessValue& value : kAccessValues) {
    std::string_view text = value.field.get(s.WorkingAccess);
    value.field.set(ctx.config.StartingAccess, StoredStartingValue(text));
  }
}

// The file name: the command line's, as typed, or the operator's answer.
void TakeFileName(Context& ctx) {
  ProgramState& s = ctx.state;
  if (s.HasConfigParameter) {
    s.CurrentFileName = s.ConfigParameter;
    return;
  }
  s.FileExtension = kConfigExtension;
  s.FileNamePrompt = kNamePrompt;
  AskFileName(ctx);
}

void StartNewConfig(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  AskReply(ctx, Join({s.CurrentFileName.View(), kNotFound}).View());
  ShowLine(ctx);
  if (s.ReplyText == "Y" || s.ReplyText == "y") {
    SetConfigDefaults(ctx);
    CreateNewVersion(ctx, rewrite);
    return;
  }
  s.AbortToMenu = true;
}

// A file that the search does not see (a hidden one) but that opens would
// be read from the very name that the new version replaces: it is refused
// with the report of a failed create, as DOS refuses to create over a
// hidden file.
void RefuseUnseenFile(Context& ctx) {
  ctx.state.LastIoResult = dos::kAccessDenied;
  ReportUnableToOpen(ctx);
}

// No file of the name: the not-found question, unless something unseen
// opens under it.
void OpenNoFile(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  s.BackupFileName = s.CurrentFileName;
  s.LastIoResult = OpenTextForReading(ctx, s.InputFile, s.CurrentFileName.View());
  if (s.LastIoResult == dos::kOk) {
    RefuseUnseenFile(ctx);
  } else {
    StartNewConfig(ctx, rewrite);
  }
}

// The file exists: it was backed up and is loaded from the backup, which
// the backup opened under the full name it was given. A backup that
// cannot be opened is a failed backup: the question for a new file is
// only for a name without one.
void OpenOldFile(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  if (s.AbortToMenu) return;
  SetConfigDefaults(ctx);
  CreateNewVersion(ctx, rewrite);
  if (s.AbortToMenu) return;
  ReadConfig(ctx);
}

}  // namespace

void OpenConfig(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  s.NameAccepted = false;
  s.AbortToMenu = false;
  TakeFileName(ctx);
  if (s.AbortToMenu) return;
  // The claim comes first: its backup's lookup tells whether the file is
  // there, so that the file is looked up once.
  rewrite = BeginRewrite(ctx, ClaimRefusal::AsFound);
  if (s.AbortToMenu) return;
  if (MakeBackupIfFound(ctx, rewrite)) {
    OpenOldFile(ctx, rewrite);
  } else {
    OpenNoFile(ctx, rewrite);
  }
}

void EditConfig(Context& ctx) {
  ClearScreen(ctx);
  for (const ConfigPrompt& prompt : ConfigPrompts()) AskField(ctx, prompt);
  EditStartingAccess(ctx);
}

// A command that gives up (or is cut short) leaves the folder as it was
// when the rewrite goes: the configuration under its own name, no new
// version and no backup of this run's.
void RunConfigCommand(Context& ctx) {
  Rewrite rewrite;
  OpenConfig(ctx, rewrite);
  if (ctx.state.AbortToMenu) return;
  EditConfig(ctx);
  WriteConfig(ctx);
  CommitRewrite(ctx, rewrite);
}

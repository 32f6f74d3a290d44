#include "files/file_names.h"

#include <algorithm>

#include "console/furniture.h"
#include "console/pause.h"
#include "console/prompts.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr const char* kNoExtension = "   Please do NOT add an extension!";
constexpr const char* kIllegalName = "   Illegal filename. Returning to menu.";
constexpr const char* kTooLong = " is too long for a script name. Returning to menu.";

// One round of the question: shows it, reads the answer and judges it.
// An empty answer leaves both flags clear, so the question comes again.
void AskNameOnce(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, Join({"   ", s.FileNamePrompt}).View());
  ShowLine(ctx, kNameRuler);
  AskAnswer(ctx, kArrow);
  UpperCaseInPlace(s.Answer);
  if (s.Answer.Empty()) {
    // Once input has ended every answer is empty: asking again is endless.
    if (s.InputEnded) HaltInputEnded("the file name prompt");
    return;
  }
  bool hasDot = s.Answer.Contains('.');
  bool blankFirst = s.Answer.StartsWith(' ');
  if (hasDot) {
    ShowLine(ctx, kNoExtension);
  } else if (blankFirst) {
    ShowLine(ctx, kIllegalName);
  } else {
    s.CurrentFileName = Join({s.Answer, s.FileExtension}).View();
  }
  s.NameAccepted = !hasDot;
  s.AbortToMenu = blankFirst;
}

// A file that cannot be read cannot be backed up, nor read back: it is
// refused before anything takes a name (a link out of the folder is
// refused by the backup itself).
DosCode ProbeFile(Context& ctx, std::string_view name) {
  int handle = -1;
  DosCode code = ctx.files.OpenForReading(name, handle);
  return code.Ok() ? ctx.files.CloseFile(handle) : code;
}

// The backup is made beside the file under a hidden name and takes the
// backup name only when the new version takes the file's: until then the
// file and its older backup are as they were. Two names never reach that
// step: a name whose file is its backup (the commit would put the
// previous version over the new one: its own backup name, or a link to
// it, which the backup refuses with 5) and a name that names no file (2).
// A rewrite whose claim was refused makes no backup: 2 for a name that
// names no file, as for a claimed one.
DosCode PrepareBackupOf(Context& ctx, Rewrite& rewrite, std::string_view name) {
  BoundedText<128> file(name);
  BoundedText<128> backup = BackupNameOf(file);
  if (SameIgnoringCase(file, backup)) return dos::kAccessDenied;
  if (!rewrite.Holds() && ctx.files.FindFirst(file, kOrdinaryFiles) != dos::kOk) {
    return dos::kFileNotFound;
  }
  return rewrite.PrepareBackup(backup);
}

}  // namespace

void AskFileName(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  s.NameAccepted = false;
  s.AbortToMenu = false;
  do {
    AskNameOnce(ctx);
  } while (!s.NameAccepted && !s.AbortToMenu);
  ShowLine(ctx);
  s.FileNamePrompt = " ";
  if (s.AbortToMenu) PauseMillis(ctx, kReportPauseMs);
}

bool FileExists(Context& ctx, std::string_view name) {
  BoundedText<50> searched(name);
  return ctx.files.FindFirst(searched, kOrdinaryFiles) == dos::kOk;
}

BoundedText<128> BackupNameOf(std::string_view name) {
  return BoundedText<128>(Join({StripExtension(name), kBackupExtension}));
}

// The backup waits under its hidden name: opening it reads the file.
DosCode BackupFile(Context& ctx, Rewrite& rewrite, std::string_view name) {
  const DosCode code = PrepareBackupOf(ctx, rewrite, name);
  return code.Ok() ? ProbeFile(ctx, BackupNameOf(name).View()) : code;
}

// The backup is opened as the input file once made: the command reads the
// file's lines from it.
void MakeBackup(Context& ctx, Rewrite& rewrite) {
  ProgramState& s = ctx.state;
  s.LastIoResult = PrepareBackupOf(ctx, rewrite, s.CurrentFileName);
  if (s.LastIoResult.Ok()) {
    s.LastIoResult = OpenTextForReading(ctx, s.InputFile, BackupNameOf(s.CurrentFileName).View());
  }
  s.BackupFileName = Join({StripExtension(s.CurrentFileName), kBackupExtension}).View();
  if (s.LastIoResult == dos::kOk) return;
  ReportBackupFailure(ctx);
}

bool MakeBackupIfFound(Context& ctx, Rewrite& rewrite) {
  if (!rewrite.FileFound()) return false;
  MakeBackup(ctx, rewrite);
  return true;
}

void ReportBackupFailure(Context& ctx) {
  ProgramState& s = ctx.state;
  s.ErrorText = Join({"Unable to backup ", s.CurrentFileName, "."});
  ReportError(ctx);
}

bool RefuseSpecialFile(Context& ctx) {
  if (!ctx.rewrites.IsSpecialFile(ctx.state.CurrentFileName)) return false;
  ctx.state.LastIoResult = dos::kAccessDenied;
  ReportUnableToOpen(ctx);
  return true;
}

void CreateOutputFile(Context& ctx) {
  ProgramState& s = ctx.state;
  s.LastIoResult = CreateTextForWriting(ctx, s.OutputFile, s.CurrentFileName);
  if (s.LastIoResult == dos::kOk) return;
  ReportUnableToOpen(ctx);
}

void ReportUnableToOpen(Context& ctx) {
  ProgramState& s = ctx.state;
  s.ErrorText = Join({"Unable to open ", s.CurrentFileName, " Press ENTER to continue."});
  ReportError(ctx);
}

void ReportError(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, s.ErrorText);
  Write(ctx, "Error Code =  ");
  ShowLine(ctx, IntToText(s.LastIoResult.Value()));
  PauseMillis(ctx, kReportPauseMs);
  s.AbortToMenu = true;
  s.ErrorText = " ";
}

bool ScriptNameFits(const ProgramState& s) {
  return s.Answer.Length() + kScriptExtension.size() <= s.CurrentFileName.Capacity();
}

void RefuseLongScriptName(Context& ctx) {
  ShowLine(ctx, Join({"   ", ctx.state.Answer, kTooLong}).View());
  PauseMillis(ctx, kReportPauseMs);
  ctx.state.AbortToMenu = true;
}

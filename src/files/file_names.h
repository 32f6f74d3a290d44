// The file plumbing every command shares: asking for a file name, testing
// that a file exists, the one-generation backup, creating the output file
// and the one error report.
#pragma once

#include <string_view>

#include "platform/rewrite.h"
#include "state/program_state.h"

inline constexpr int kOrdinaryFiles = 33;  // read-only plus archive

// The extensions of the door's files and of a backup.
inline constexpr std::string_view kScriptExtension = ".DAT";
inline constexpr std::string_view kConfigExtension = ".CNF";
inline constexpr std::string_view kBackupExtension = ".BAK";

void AskFileName(Context& ctx);
bool FileExists(Context& ctx, std::string_view name);
// The backup name of a file: its name without the last extension, ".BAK".
BoundedText<128> BackupNameOf(std::string_view name);
// The backup of `name`, the rewrite's file, that takes the backup name in
// the rewrite's commit.
DosCode BackupFile(Context& ctx, Rewrite& rewrite, std::string_view name);
// The backup of the current file, opened as the input file; a failure is
// reported as a failed backup.
void MakeBackup(Context& ctx, Rewrite& rewrite);
// The same where the file may not be there: false, with nothing reported
// or set, when the rewrite's claim did not find it (its lookup is the
// search), or holds nothing.
bool MakeBackupIfFound(Context& ctx, Rewrite& rewrite);
// "Unable to backup NAME.", with LastIoResult's code: every way in which a
// file cannot be backed up or claimed for its rewrite.
void ReportBackupFailure(Context& ctx);
// A name that holds a device, a FIFO or a socket is no file of the door's:
// refused with the report of a file that cannot be opened (5) and
// AbortToMenu. True when it was refused.
bool RefuseSpecialFile(Context& ctx);
void CreateOutputFile(Context& ctx);
// "Unable to open NAME Press ENTER to continue.", with LastIoResult's code.
void ReportUnableToOpen(Context& ctx);
void ReportError(Context& ctx);
// A script's name with ".DAT" must fit the 12 bytes of a file name: a cut
// name would name some other file. True when Answer, the typed name, fits.
bool ScriptNameFits(const ProgramState& s);
// The refusal of a name that does not fit: the message, the pause, the menu.
void RefuseLongScriptName(Context& ctx);

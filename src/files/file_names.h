// The file plumbing every command shares: asking for a file name, testing
// that a file exists, the one-generation backup, creating the output file
// and the one error report.
#pragma once

#include <string_view>

#include "state/program_state.h"

inline constexpr int kOrdinaryFiles = 33;  // read-only plus archive

void AskFileName(Context& ctx);
bool FileExists(Context& ctx, std::string_view name);
// The backup name of a file: its name without the last extension, ".BAK".
BoundedText<128> BackupNameOf(std::string_view name);
int BackupFile(Context& ctx, std::string_view name);
void MakeBackup(Context& ctx);
void CreateOutputFile(Context& ctx);
// "Unable to open NAME Press ENTER to continue.", with LastIoResult's code.
void ReportUnableToOpen(Context& ctx);
void ReportError(Context& ctx);

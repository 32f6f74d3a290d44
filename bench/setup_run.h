// What the benchmarks of S share: the configuration that S rewrites with
// ENTER at every prompt, and the bare durable rewrite of the same file
// that S's promise costs at the least.
#pragma once

inline constexpr const char* kConfigFile = "CFG.CNF";
inline constexpr const char* kConfig =
    "INTERRUPT\r\nLantern Harbor\r\nYES\r\nYES\r\nYES\r\nWELCOME\r\nCLOSE\r\n"
    "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG\r\nBASIC.DAT\r\n0\r\n"
    "~\r\n~\r\n~\r\n~\r\n~\r\n~\r\nWould you like to continue with registration?\r\n";
inline constexpr const char* kBackupOfConfig = "CFG.BAK";
// The prompts of one S.
inline constexpr int kSetupPrompts = 17;
// The menu's prompt: when it comes, the program is ready.
inline constexpr const char* kMenuPrompt = "Please Enter Your Choice ===>";

// One rewrite that keeps one backup generation and survives a power loss,
// done directly with the fewest calls: the file read, a new version created
// exclusively beside it, written and flushed, the file linked as the hidden
// backup, both renamed into place, the folder flushed. In the folder open
// as `folderFd`, which holds kConfigFile.
bool BareRewrite(int folderFd);

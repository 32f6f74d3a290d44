// The main menu: start-up, the heading and the five one-key commands, the
// dispatch of a key, the closing step after every command, and Q.
#pragma once

#include "state/program_state.h"

void StartUp(Context& ctx);
void ShowMainMenu(Context& ctx);
// Runs passes of the menu until Q; returns the exit status (0).
int RunMainLoop(Context& ctx);
// One key as the poll took it, upper-cased.
void DispatchKey(Context& ctx, char key);
// Closes the three command files and discards what the closes report.
void CloseCommandFiles(Context& ctx);

/*
 * Drives the terminal menu as two nested loops: each outer pass resets the pass state and redraws
 * the screen and prompt, and the inner loop hands upper-cased keys to the dispatcher until one is
 * accepted. MenuDone ends the inner loop and QuitRequested the outer one, both kept in the shared
 * program state. StartUp has to run before the loop, since it sets up the screen and clears
 * QuitRequested.
 */
#include "app/main_menu.h"

#include <array>
#include <string>

#include "app/commands.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "files/text_file.h"
#include "text/text_utils.h"

namespace {

const std::array<const char*, 14> kMenuLines = {
    "",
    "",
    "                     Brindlex SysOp Configuration Program",
    "",
    "     Brindset v" BRINDSET_VERSION ", " BRINDSET_RELEASE_DATE,
    "",
    "",
    "                (S) Setup an Brindlex Configuration (.CNF)    ",
    "                (I) Initialize a new Script data (.DAT) file  ",
    "                (C) Change or Review a Script data (.DAT) file",
    "                (D) Delete a Script.dat from the directory    ",
    "                (Q) Quit Configuration Program                ",
    "",
    "",
};

constexpr const char* kPrompt = "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ";
constexpr const char* kWrongKey = "   Oops!  Wanna try that again?";
constexpr const char* kClosing = "                         Thank you for using Brindset.";

// MenuDone must be cleared for each pass: left true from the last command, it would make
// RunMainLoop redraw the menu endlessly without reading a key.
void ResetPass(ProgramState& s) {
  s.MenuDone = false;
  s.QuestionMode = false;
  s.BulletinMode = true;
  s.ContinueLoop = true;
  s.HeadingText = " ";
  s.ErrorText = " ";
  s.FileNamePrompt = " ";
}

void Echo(Context& ctx, char lower) {
  ctx.state.MenuDone = true;
  Write(ctx, std::string(1, lower));
  ShowLine(ctx);
  ShowLine(ctx);
}

void Quit(Context& ctx) {
  ShowLine(ctx, kClosing);
  ctx.state.QuitRequested = true;
}

}  // namespace

void StartUp(Context& ctx) {
  InitScreenDriver(ctx);
  ctx.state.AbortToMenu = false;
  ctx.state.QuitRequested = false;
}

void ShowMainMenu(Context& ctx) {
  ClearScreen(ctx);
  for (const char* line : kMenuLines) ShowLine(ctx, line);
}

void CloseCommandFiles(Context& ctx) {
  // Each close's result is taken as the last I/O result, as the run time
  // keeps it; nothing reports it: most commands leave a file unopened,
  // whose close fails.
  ProgramState& s = ctx.state;
  s.LastIoResult = CloseText(ctx, s.InputFile);
  s.LastIoResult = CloseText(ctx, s.OutputFile);
  s.LastIoResult = CloseText(ctx, s.QuestionnaireFile);
}

// Expects an upper-case key, since the table is compared exactly. An unknown key leaves MenuDone
// false, so the next key is read without a redraw. When a command throws ProgramExit, the close
// here is skipped and RunProgram's handler does it.
void DispatchKey(Context& ctx, char key) {
  if (key == 'Q') {
    Echo(ctx, 'q');
    Quit(ctx);
    return;
  }
  for (const MenuCommand& command : MenuCommands()) {
    if (command.key != key) continue;
    Echo(ctx, command.echo);
    command.run(ctx);
    CloseCommandFiles(ctx);
    return;
  }
  ShowLine(ctx, kWrongKey);
  ShowLine(ctx);
}

int RunMainLoop(Context& ctx) {
  while (!ctx.state.QuitRequested) {
    ResetPass(ctx.state);
    ShowMainMenu(ctx);
    Write(ctx, kPrompt);
    // ReadKey waits in the console until a key comes.
    while (!ctx.state.MenuDone) DispatchKey(ctx, UpperCaseChar(ReadKey(ctx)));
  }
  return 0;
}

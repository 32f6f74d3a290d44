// Program entry on a real terminal.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/dos_files/linux_files.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  CommandLine args = ParseCommandLine(argc, argv);
  if (args.exitNow) {
    std::fputs(args.output.c_str(), args.status == 0 ? stdout : stderr);
    return args.status;
  }
  std::string error;
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "brindset: %s\n", error.c_str());
    return 1;
  }
  LinuxFiles files([&terminal](std::string_view name) { return terminal->GetEnv(name); });
  Context ctx(*terminal, files);
  ctx.state.HasConfigParameter = args.hasConfigName;
  ctx.state.ConfigParameter = args.configName;
  RunResult result = RunProgram(ctx);
  terminal->Shutdown();
  // The message reaches someone: on standard error when standard output
  // fails.
  if (!result.message.empty() && terminal->WriteStdout(result.message) != dos::kOk) {
    std::fputs(result.message.c_str(), stderr);
  }
  return result.status & 0xFF;
}

// Program entry on a real terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/dos_files/linux_files.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  CommandLine args = ParseCommandLine(argc, argv);
  if (args.exitNow || args.mode != Mode::Program) {
    return RunWithoutTerminal(args, stdout, stderr, [](std::string_view name) {
      const char* value = std::getenv(std::string(name).c_str());
      return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    });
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
  if (!result.errors.empty()) std::fputs(result.errors.c_str(), stderr);
  return result.status & 0xFF;
}

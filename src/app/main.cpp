// Program entry on a real terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/dos_files/crash_restore.h"
#include "platform/dos_files/linux_file_reading.h"
#include "platform/dos_files/linux_files.h"
#include "platform/terminal/terminal.h"

namespace {

// A standard stream that the caller closed is given a stand-in, so that
// none of the program's own descriptors (the terminal, the signal pipe, a
// file) takes its number: input from it has ended, output to it fails.
void FillClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int standIn = fd == 0 ? open("/dev/null", O_RDONLY) : open("/dev/full", O_WRONLY);
    if (standIn >= 0 && standIn != fd) {
      dup2(standIn, fd);
      close(standIn);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  FillClosedStandardStreams();
  CommandLine args = ParseCommandLine(argc, argv);
  if (args.exitNow || args.mode != Mode::Program) {
    const auto env = [](std::string_view name) {
      const char* value = std::getenv(std::string(name).c_str());
      return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    LinuxFileReading files(env);
    LinuxFiles dosFiles(env);  // --set and --apply write through the rewrite of the dialogues
    return RunWithoutTerminal(args, stdout, stderr, files, &dosFiles, &dosFiles, stdin);
  }
  std::string error;
  // A fault puts back a file being rewritten before the process dies.
  TerminalPlatform::SetFaultHook(crash_restore::Run);
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Open(error);
  if (!terminal) {
    (void)std::fprintf(stderr, "brindset: %s\n", error.c_str());
    return 1;
  }
  LinuxFiles files([&terminal](std::string_view name) { return terminal->GetEnv(name); });
  Context ctx(*terminal, files);
  ctx.state.HasConfigParameter = args.hasConfigName;
  ctx.state.ConfigParameter = args.configName;
  RunResult result = RunProgram(ctx);  // every halting error ends here as well
  terminal->Shutdown();
  // The message reaches someone: on standard error when standard output
  // fails.
  if (!result.message.empty() && terminal->WriteStdout(result.message) != dos::kOk) {
    (void)std::fputs(result.message.c_str(), stderr);
  }
  if (!result.errors.empty()) (void)std::fputs(result.errors.c_str(), stderr);
  return result.status & 0xFF;
}

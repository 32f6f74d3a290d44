// The whole program on the virtual console, fed random keys and answers in
// a scratch folder that holds a script, a configuration and a
// questionnaire: no crash, no sanitizer report, every run ends, and no run
// leaves a file open.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/main_menu.h"
#include "app/program.h"
#include "fuzz_support.h"
#include "state/program_state.h"
#include "support/console_files.h"

namespace {

// Most keys are menu commands, so the dialogues are reached often.
void PressKeyFor(VirtualConsole& console, std::uint8_t b) {
  static constexpr char kMenu[] = {'S', 'I', 'C', 'D', 'c', 'q', 'x'};
  switch (b >> 5) {
    case 0: console.PressExtended(b); break;
    case 1: console.PressKey(b & 0x7F, 0); break;
    default: console.PressKey(static_cast<std::uint8_t>(kMenu[b % sizeof kMenu]), 0); break;
  }
}

int OpenDescriptors() {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

void PrepareFolder() {
  EnterScratchFolder();
  WriteScratchFile("BASIC.DAT",
                   "%BULL\r\n&comment\r\n*question?\r\n$03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;\r\n"
                   "@;c\r\n#Age?\r\n$\r\n\x01\xff\r\n");
  WriteScratchFile("BRINDLEX.CNF", "BIOS\r\nBoard\r\nNO\r\n");
  WriteScratchFile("Q1", ";Welcome\r\nName?\r\n\r\nAge?\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  PrepareFolder();
  const int openBefore = OpenDescriptors();
  VirtualConsole console(25);
  const bool typedAnswers = (data[0] & 0x80) != 0;
  const std::size_t keys = std::min<std::size_t>(data[0] & 0x3F, size - 1);
  for (std::size_t i = 1; i <= keys; ++i) PressKeyFor(console, data[i]);
  std::string_view rest(reinterpret_cast<const char*>(data + 1 + keys), size - 1 - keys);
  if (typedAnswers) {
    console.TypeKeys(rest);
  } else {
    console.RedirectStdin(rest);
  }
  SandboxFiles files(console);
  Context ctx(console, files);
  if (data[1] & 1) {
    ctx.state.HasConfigParameter = true;
    ctx.state.ConfigParameter = "brindlex.cnf";
  }
  try {
    RunProgram(ctx);
  } catch (const ScriptExhausted&) {
    // The keys ran out in the middle of a command: end it as the program
    // would (its rewrite has put its files back on the way here).
    CloseCommandFiles(ctx);
  }
  if (OpenDescriptors() != openBefore) std::abort();  // a file left open
  return 0;
}

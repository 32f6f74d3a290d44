// The whole program on the virtual console, fed random keys and answers in
// a scratch folder that holds a script, a configuration and a
// questionnaire: no crash, no sanitizer report, and every run ends.
#include <cstdint>
#include <string_view>

#include "app/program.h"
#include "app/program_state.h"
#include "fuzz_support.h"

namespace {

// Most keys are menu commands, so the dialogues are reached often.
void PressKeyFor(SandboxConsole& console, std::uint8_t b) {
  static constexpr char kMenu[] = {'S', 'I', 'C', 'D', 'c', 'q', 'x'};
  switch (b >> 5) {
    case 0: console.PressExtended(b); break;
    case 1: console.PressKey(b & 0x7F, 0); break;
    default: console.PressKey(static_cast<std::uint8_t>(kMenu[b % sizeof kMenu]), 0); break;
  }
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
  SandboxConsole console(25);
  const bool typedAnswers = (data[0] & 0x80) != 0;
  const std::size_t keys = std::min<std::size_t>(data[0] & 0x3F, size - 1);
  for (std::size_t i = 1; i <= keys; ++i) PressKeyFor(console, data[i]);
  std::string_view rest(reinterpret_cast<const char*>(data + 1 + keys), size - 1 - keys);
  if (typedAnswers) {
    console.TypeKeys(rest);
  } else {
    console.RedirectStdin(rest);
  }
  Context ctx(console);
  if (data[1] & 1) {
    ctx.state.HasConfigParameter = true;
    ctx.state.ConfigParameter = "brindlex.cnf";
  }
  try {
    RunProgram(ctx);
  } catch (const ScriptExhausted&) {
    PutFilesBack(ctx);
  }
  return 0;
}

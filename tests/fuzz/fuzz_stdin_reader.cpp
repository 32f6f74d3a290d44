// Redirected standard input: every answer is at most 79 bytes, holds no
// line end or end mark, and reading ends once input has ended.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/prompts.h"
#include "fuzz_support.h"
#include "state/program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VirtualConsole console;
  SandboxFiles files(console);
  Context ctx(console, files);
  console.RedirectStdin(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i <= size + 1; ++i) {
    AskAnswer(ctx, "");
    std::string_view a = ctx.state.Answer.View();
    if (a.size() > 79 || a.find_first_of("\r\n\x1a") != std::string_view::npos) std::abort();
    if (ctx.state.InputEnded) {
      AskAnswer(ctx, "");
      if (!ctx.state.Answer.Empty()) std::abort();
      return 0;
    }
  }
  std::abort();  // every line takes at least one byte: input must have ended
}

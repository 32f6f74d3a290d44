// The script line reader on any file: lines of at most 255 bytes without a
// CR, a marker of at most one byte, and an end that is always reached.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/text_file.h"
#include "formats/script_format.h"
#include "fuzz_support.h"
#include "state/program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  WriteScratchFile("FUZZ.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  VirtualConsole console;
  SandboxFiles files(console);
  Context ctx(console, files);
  if (OpenTextForReading(ctx, ctx.state.InputFile, "FUZZ.DAT") != dos::kOk) std::abort();
  std::size_t lines = 0;
  while (!TextAtEnd(ctx, ctx.state.InputFile)) {
    ReadScriptLine(ctx);
    if (ctx.state.Marker.Length() > 1) std::abort();
    if (ctx.state.LineText.Length() > 254) std::abort();
    if (ctx.state.LineText.View().find('\r') != std::string_view::npos) std::abort();
    if (++lines > size) std::abort();  // every line uses at least one byte
  }
  ReadScriptLine(ctx);  // at the end: an empty line, no error
  if (!ctx.state.Marker.Empty() || !ctx.state.LineText.Empty()) std::abort();
  if (CloseText(ctx, ctx.state.InputFile) != dos::kOk) std::abort();
  return 0;
}

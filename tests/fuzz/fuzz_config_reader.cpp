// The configuration reader on any file: what it reads is written back and
// read again unchanged, 17 lines of CR LF.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "files/text_file.h"
#include "formats/door_config.h"
#include "fuzz_support.h"
#include "state/program_state.h"

namespace {

std::string ReadAll(const char* name) {
  // Binary mode keeps CR LF as two bytes on every platform, which the count of line ends relies
  // on.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ReadFrom(Context& ctx, const char* name) {
  if (OpenTextForReading(ctx, ctx.state.InputFile, name) != dos::kOk) std::abort();
  SetConfigDefaults(ctx);
  ReadConfig(ctx);
  if (CloseText(ctx, ctx.state.InputFile) != dos::kOk) std::abort();
}

void WriteTo(Context& ctx, const char* name) {
  if (CreateTextForWriting(ctx, ctx.state.OutputFile, name) != dos::kOk) std::abort();
  WriteConfig(ctx);
  if (CloseText(ctx, ctx.state.OutputFile) != dos::kOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratchFolder();
  WriteScratchFile("IN.CNF", std::string_view(reinterpret_cast<const char*>(data), size));
  VirtualConsole console;
  SandboxFiles files(console);
  Context ctx(console, files);
  ReadFrom(ctx, "IN.CNF");
  WriteTo(ctx, "ONE.CNF");
  ReadFrom(ctx, "ONE.CNF");
  WriteTo(ctx, "TWO.CNF");
  const std::string one = ReadAll("ONE.CNF");
  // The input itself is not compared, since over-long lines are cut and extra ones dropped.
  // ONE.CNF is already in the written form, so reading and writing it must change nothing.
  if (one != ReadAll("TWO.CNF")) std::abort();
  std::size_t lines = 0;
  // Writing the bound as i + 1 avoids size() - 1, which would wrap around for an empty file.
  for (std::size_t i = 0; i + 1 < one.size(); ++i) lines += one[i] == '\r' && one[i + 1] == '\n';
  if (lines != 17) std::abort();
  return 0;
}

// The "$" line: composing a parsed line and parsing it again gives the
// same thirteen fields, and composing is stable.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/script_format.h"
#include "fuzz_support.h"
#include "state/program_state.h"

namespace {

// Joins the fields into one string for comparing. The byte after each field keeps the borders
// visible: "1" and "23" would otherwise look like "12" and "3". The result is a copy, so it
// outlasts the next parse.
std::string Fields(const ProgramState& s) {
  const AnswerCheck& c = s.Check;
  const AccessAdjustment& a = s.WorkingAccess;
  std::string out;
  for (std::string_view f :
       {c.MinLength.View(), c.MaxLength.View(), c.EditType.View(), c.KeywordOrNumber.View(),
        c.AdjustFlag.View(), a.SecurityLevel.View(), a.DailyTimeLimit.View(),
        a.DailyByteLimit.View(), a.ConferenceList.View(), a.DaysUntilExpiry.View(),
        a.ExpiredSecurityLevel.View(), c.BranchFlag.View(), c.BranchFile.View()}) {
    out.append(f);
    out.push_back('\x01');  // cannot occur inside a field after the split
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VirtualConsole console;
  SandboxFiles files(console);
  Context ctx(console, files);
  ctx.state.LineText = std::string_view(reinterpret_cast<const char*>(data), size);
  ParseAnswerCheck(ctx);
  const std::string first = Fields(ctx.state);
  ComposeAnswerCheck(ctx);
  const std::string line = ctx.state.LineText.Str();
  // Checked before substr(1), which throws on an empty string and would otherwise drop a character
  // that is not the marker.
  if (line.empty() || line[0] != '$') std::abort();
  ctx.state.LineText = line.substr(1);
  ParseAnswerCheck(ctx);
  if (Fields(ctx.state) != first) std::abort();
  ComposeAnswerCheck(ctx);
  // The second parse overwrote LineText without the "$", so this compares a newly composed line
  // with the first.
  if (ctx.state.LineText.Str() != line) std::abort();
  return 0;
}

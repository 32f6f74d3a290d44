// The JSON document reader on any text: it never fails but by a refusal
// with a place inside the text; a document it takes is written again as
// JSON and read back to the same file lines and values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/json_document.h"
#include "fuzz_support.h"
#include "state/program_state.h"

namespace {

// The refusal's place lies inside the text (or just past its end).
void CheckPlace(std::string_view text, const JsonRefusal& refusal) {
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  if (refusal.line < 1 || refusal.line > lines || refusal.column < 1) std::abort();
  if (refusal.why.empty()) std::abort();
}

// The document, written again, reads back as it was taken.
void CheckAgain(Context& ctx, const JsonDocument& document) {
  std::string again;
  if (document.kind == JsonDocument::Kind::Config) {
    DoorConfig config;
    for (const ConfigLine& line : ConfigLines()) {
      line.field.set(config, document.values[line.number - 1]);
    }
    again = ConfigToJson(config);
  } else {
    again = ScriptToJson(ctx, document.lines);
  }
  JsonDocument read;
  JsonRefusal refusal;
  if (!ReadJsonDocument(ctx, again, read, refusal)) std::abort();
  if (read.kind != document.kind || read.lines != document.lines) std::abort();
  if (document.kind == JsonDocument::Kind::Config && read.values != document.values) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VirtualConsole console;
  SandboxFiles files(console);
  Context ctx(console, files);
  JsonDocument document;
  JsonRefusal refusal;
  if (!ReadJsonDocument(ctx, text, document, refusal)) {
    CheckPlace(text, refusal);
    return 0;
  }
  CheckAgain(ctx, document);
  return 0;
}

#include "app/file_commands.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "app/no_terminal.h"
#include "check/named_file.h"
#include "check/reader_lines.h"
#include "check/show_command.h"
#include "check/visible_text.h"
#include "files/command_rewrite.h"
#include "files/file_names.h"
#include "files/text_file.h"
#include "formats/config_prompts.h"
#include "formats/door_config.h"
#include "formats/json_document.h"
#include "formats/script_format.h"
#include "text/line_diff.h"

namespace {

constexpr int kRefused = 1;      // a value the dialogues would not take
constexpr int kWouldChange = 1;  // --dry-run: something would change
constexpr int kCannotRun = 2;    // the file, a key or the document

ModeResult Failure(int status, std::string message) {
  return {status, {}, "brindset: " + std::move(message) + "\n"};
}

std::string KeyList() {
  std::string keys;
  for (const ConfigLine& line : ConfigLines()) {
    if (!keys.empty()) keys += ", ";
    keys += line.key;
  }
  return keys;
}

// A mode's work on a context of its own, which has no terminal: a halting
// failure (a read or write that fails) ends it as it ends the program.
ModeResult Guarded(const std::function<ModeResult()>& work, Context& ctx) {
  try {
    ModeResult result = work();
    result.err += ctx.state.PutBackTrouble + ctx.state.Notices;
    return result;
  } catch (const ProgramExit& exit) {
    AbandonText(ctx, ctx.state.InputFile);
    AbandonText(ctx, ctx.state.OutputFile);
    // The run time's words end in CR LF, for the screen.
    std::string message = exit.message;
    if (message.ends_with("\r\n")) message.replace(message.size() - 2, 2, "\n");
    return {exit.status,
            {},
            exit.note + (message.empty() ? "" : "brindset: " + message) + ctx.state.PutBackTrouble +
                ctx.state.Notices};
  }
}

// The bytes under a name, read as they are; 0 or the DOS code of the failure.
DosCode ReadBytes(Context& ctx, std::string_view name, std::string& bytes) {
  int handle = -1;
  DosCode code = ctx.files.OpenForReading(name, handle);
  if (!code.Ok()) return code;
  char buffer[4096];
  int got = 0;
  bytes.clear();
  while ((code = ctx.files.ReadFile(handle, buffer, sizeof buffer, got)).Ok() && got > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const DosCode closed = ctx.files.CloseFile(handle);
  return code.Ok() ? closed : code;
}

std::string ConfigBytes(const DoorConfig& config) {
  std::string bytes;
  for (const ConfigLine& line : ConfigLines()) {
    bytes += line.field.get(config);
    bytes += "\r\n";
  }
  return bytes;
}

std::string ScriptBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The file's lines as the program reads them: a configuration's record,
// a script's lines up to the one that ends it (as the review stops).
void ReadConfigFrom(Context& ctx, std::string_view name) {
  SetConfigDefaults(ctx);
  if (!OpenTextForReading(ctx, ctx.state.InputFile, name).Ok()) return;
  ReadConfig(ctx);
  AbandonText(ctx, ctx.state.InputFile);
}

// A file as the read-only modes read it, its access time untouched: found
// by its DOS name, as --show finds it.
struct Untouched {
  FoundFile found;
  std::string bytes;
  std::string why;  // empty when it was read
};

Untouched ReadUntouched(FileReading& files, const std::string& name) {
  Untouched file;
  const FoundFile found = LocateNamedFile(files, name, file.why);
  if (found.state != FoundFile::State::Found) {
    if (file.why.empty()) file.why = "not found";
    return file;
  }
  file.found = found;
  int handle = -1;
  std::uint64_t size = 0;
  ReadingResult read = files.Open(found, handle, size);
  if (read.Ok()) {
    char buffer[4096];
    std::size_t got = 0;
    while ((read = files.Read(handle, buffer, sizeof buffer, got)).Ok() && got > 0) {
      file.bytes.append(buffer, got);
    }
    files.Close(handle);
  }
  file.why = read.Why();
  return file;
}

// The configuration as the program's reader takes the lines: a line past
// the end of the file is empty, a longer one cut to its field's width.
DoorConfig ConfigOfFile(FileReading& files, const FoundFile& file) {
  DoorConfig config;
  for (const ConfigLine& line : ConfigLines()) line.field.set(config, "");
  ReaderLines reader(files);
  if (!reader.Open(file).Ok()) return config;
  ReaderLine line;
  while (reader.Next(line) && line.number <= kConfigLineCount) {
    ConfigLineNumbered(line.number).field.set(config, line.text);
  }
  return config;
}

// A script's lines up to the one that ends it, where the review stops.
std::vector<std::string> ScriptOfFile(FileReading& files, const FoundFile& file) {
  std::vector<std::string> lines;
  ReaderLines reader(files);
  if (!reader.Open(file).Ok()) return lines;
  ReaderLine line;
  while (reader.Next(line) && LineKindOf(line.text) != nullptr) lines.push_back(line.text);
  return lines;
}

// A read-only mode's work on the file it names, read untouched; a file
// that cannot be read ends it with `failed`.
ModeResult WithFile(FileModeServices& services, const std::string& name, int failed,
                    const std::function<ModeResult(Context&, const Untouched&)>& work) {
  NoTerminal console;
  Context ctx(console, services.files, services.rewrites);
  return Guarded(
      [&]() -> ModeResult {
        const Untouched file = ReadUntouched(services.reading, name);
        if (!file.why.empty()) return Failure(failed, name + ": cannot be read: " + file.why);
        return work(ctx, file);
      },
      ctx);
}

ModeResult UnknownKey(std::string_view key) {
  return Failure(kCannotRun,
                 "unknown key '" + std::string(key) + "' (the keys: " + KeyList() + ")");
}

// --- the --show text of a file that is not written yet ---

// The read-only services, but one name reads the given bytes: the file as
// it would be written.
class WouldBeFile final : public FileReading {
 public:
  WouldBeFile(FileReading& real, std::string name, std::string bytes)
      : real_(real), name_(std::move(name)), bytes_(std::move(bytes)) {}

  FoundFile Find(std::string_view dosName, const std::string& base,
                 const std::string& boundary) override {
    FoundFile found = real_.Find(dosName, base, boundary);
    if (dosName != name_) return found;
    if (found.state != FoundFile::State::Found) found.path = name_;
    found.state = FoundFile::State::Found;
    path_ = found.path;
    return found;
  }
  std::vector<std::string> Entries(const std::string& folder) override {
    return real_.Entries(folder);
  }
  std::string FolderOf(const std::string& path) override { return real_.FolderOf(path); }
  std::string LeftoverBase(std::string_view entry) override { return real_.LeftoverBase(entry); }
  std::string RewriteBase(std::string_view entry) override { return real_.RewriteBase(entry); }
  ReadingResult Open(const FoundFile& file, int& handle, std::uint64_t& size) override {
    if (file.path != path_) return real_.Open(file, handle, size);
    handle = kOwnHandle;
    size = bytes_.size();
    read_ = 0;
    return {};
  }
  ReadingResult Read(int handle, char* buffer, std::size_t size, std::size_t& got) override {
    if (handle != kOwnHandle) return real_.Read(handle, buffer, size, got);
    got = std::min(size, bytes_.size() - read_);
    std::memcpy(buffer, bytes_.data() + read_, got);
    read_ += got;
    return {};
  }
  void Close(int handle) override {
    if (handle != kOwnHandle) real_.Close(handle);
  }

 private:
  static constexpr int kOwnHandle = 1 << 30;
  FileReading& real_;
  std::string name_;
  std::string bytes_;
  std::string path_;
  std::size_t read_ = 0;
};

std::string ShowText(FileReading& files, const std::string& name, Charset charset) {
  std::string text;
  const CheckOptions options{files, charset, false, false};
  const LineSink sink = [&text](std::string_view line) { text += line; };
  static_cast<void>(RunShowCommand(name, options, sink, sink));
  return text;
}

// --dry-run: the change as a diff of the --show text.
ModeResult DryRun(FileModeServices& services, const std::string& name, bool exists,
                  const std::string& after) {
  ModeResult result;
  const std::string shownBefore = exists ? ShowText(services.reading, name, services.charset) : "";
  WouldBeFile would(services.reading, name, after);
  const std::string shownAfter = ShowText(would, name, services.charset);
  result.status = kWouldChange;
  result.out = UnifiedDiff(SplitLines(shownBefore), SplitLines(shownAfter),
                           exists ? name : "/dev/null", name + " (as it would be written)");
  if (result.out.empty()) {
    result.err =
        "brindset: " + name + ": the values stay; the file's lines would be written anew\n";
  }
  return result;
}

// --- the rewrite ---

// What a mode does with the file's current bytes: the bytes to write, or
// a refusal.
using NewBytes = std::function<ModeResult(const std::string& current, std::string& bytes)>;

ModeResult RewriteRefused(const std::string& name, DosCode code, const char* what) {
  std::string why = name + ": " + what + " (DOS code " + std::to_string(code.Value());
  if (code == dos::kSharingViolation) why += ": another Brindset is working on it";
  return Failure(code.Value(), why + "); nothing was written");
}

// The file's new version, written as the dialogues write theirs: the
// claim, the backup made ready from which the file is read, the new
// version, one commit. Nothing is written when nothing changes: the
// rewrite then puts back what it made.
ModeResult RewriteFile(Context& ctx, const std::string& name, bool exists, const NewBytes& make,
                       const std::function<void(Context&)>& write) {
  ctx.state.CurrentFileName = name;
  if (ctx.rewrites.IsSpecialFile(name))
    return RewriteRefused(name, dos::kAccessDenied, "not a file");
  Rewrite rewrite = BeginRewrite(ctx.rewrites, name, RewriteHooksFor(ctx, name));
  if (!rewrite.ClaimCode().Ok())
    return RewriteRefused(name, rewrite.ClaimCode(), "cannot be claimed");
  std::string current;
  // A file that the search does not see (a hidden one) but that opens is
  // not made anew over: S refuses it the same way.
  if (!exists && ReadBytes(ctx, name, current).Ok()) {
    return RewriteRefused(name, dos::kAccessDenied, "a file that the search does not see is there");
  }
  if (exists) {
    const DosCode backed = BackupFile(ctx, rewrite, name);
    if (!backed.Ok()) return RewriteRefused(name, backed, "cannot be backed up");
    const DosCode read = ReadBytes(ctx, BackupNameOf(name).View(), current);
    if (!read.Ok()) return RewriteRefused(name, read, "cannot be read");
  }
  std::string bytes;
  ModeResult made = make(current, bytes);
  if (made.status != 0) return made;
  if (exists && bytes == current) return {0, name + ": unchanged\n", {}};
  const DosCode created = CreateTextReplacement(ctx, ctx.state.OutputFile, rewrite);
  if (!created.Ok()) return RewriteRefused(name, created, "its new version cannot be made");
  write(ctx);
  CommitKept kept;
  switch (CommitAndNote(ctx, rewrite, kept)) {
    case CommitEnd::Failed:
      return Failure(dos::kDiskWriteError.Value(),
                     name + ": the new version could not take the file's name (run-time error " +
                         std::to_string(dos::kDiskWriteError.Value()) + ")");
    case CommitEnd::PreviousKept:  // standard error says where it is
      return {1, name + ": written\n", {}};
    case CommitEnd::InPlace: break;
  }
  return {
      0,
      name +
          (exists ? ": written; the previous version is " + BackupNameOf(name).Str() : ": made") +
          "\n",
      {}};
}

// Whether the file is there, or a refusal: a missing file is made only
// with --create.
std::optional<ModeResult> FindTarget(Context& ctx, const CommandLine& args, bool& exists) {
  const std::string& name = args.files.front();
  exists = FileExists(ctx, name);
  if (exists || args.create) return std::nullopt;
  return Failure(kCannotRun, name + ": no such file (--create makes it from the defaults)");
}

// --- configuration values ---

struct Assignment {
  const ConfigLine* line;
  std::string typed;
  std::string word;  // as given, KEY=VALUE
};

std::optional<ModeResult> ParseAssignments(const std::vector<std::string>& words,
                                           std::vector<Assignment>& out) {
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      return Failure(kCannotRun, "'" + word + "' is not KEY=VALUE");
    }
    const ConfigLine* line = FindConfigKey(std::string_view(word).substr(0, equals));
    if (line == nullptr) return UnknownKey(std::string_view(word).substr(0, equals));
    for (const Assignment& a : out) {
      if (a.line == line)
        return Failure(kCannotRun, "the key '" + std::string(line->key) + "' is given twice");
    }
    out.push_back({line, word.substr(equals + 1), word});
  }
  return std::nullopt;
}

// Every value by S's rules; every refusal is told, and then nothing is set.
ModeResult TakeValues(DoorConfig& config, const std::vector<Assignment>& values) {
  ModeResult result;
  DoorConfig changed = config;
  for (const Assignment& a : values) {
    const TakenValue taken = TakeTypedValue(*a.line, a.typed, a.line->field.get(config));
    if (taken.taken) {
      a.line->field.set(changed, taken.value);
    } else {
      result.status = kRefused;
      result.err += "brindset: " + a.word + ": refused: " + taken.why + "\n";
    }
  }
  if (result.status == 0) config = changed;
  if (result.status != 0) result.err += "brindset: nothing was written\n";
  return result;
}

// A change of a file: its new bytes made from the configuration it holds
// (none for a new file, which starts from the defaults), and the writing
// of them through the program's own writer.
struct Change {
  std::function<ModeResult(Context&, const DoorConfig* current, std::string& bytes)> make;
  std::function<void(Context&)> write;
};

ModeResult ChangeFile(const CommandLine& args, FileModeServices& services, const Change& change) {
  NoTerminal console;
  Context ctx(console, services.files, services.rewrites);
  const std::string& name = args.files.front();
  return Guarded(
      [&]() -> ModeResult {
        bool exists = false;
        if (auto refused = FindTarget(ctx, args, exists)) return *refused;
        Untouched before;
        DoorConfig current;
        if (exists) {
          before = ReadUntouched(services.reading, name);
          if (!before.why.empty())
            return Failure(kCannotRun, name + ": cannot be read: " + before.why);
          current = ConfigOfFile(services.reading, before.found);
        }
        std::string after;
        ModeResult made = change.make(ctx, exists ? &current : nullptr, after);
        if (made.status != 0) return made;
        if (exists && after == before.bytes)
          return {0, args.dryRun ? "" : name + ": unchanged\n", {}};
        if (args.dryRun) return DryRun(services, name, exists, after);
        // Under the claim the file is read again, from its backup, as S reads it.
        const NewBytes make = [&](const std::string& /*current*/, std::string& bytes) {
          if (exists) ReadConfigFrom(ctx, BackupNameOf(name).View());
          const DoorConfig backedUp = ctx.config;
          return change.make(ctx, exists ? &backedUp : nullptr, bytes);
        };
        return RewriteFile(ctx, name, exists, make, change.write);
      },
      ctx);
}

// A configuration changed by values given by key.
Change ConfigChange(const std::vector<Assignment>& values) {
  return {[values](Context& ctx, const DoorConfig* current, std::string& bytes) {
            if (current != nullptr) {
              ctx.config = *current;
            } else {
              SetConfigDefaults(ctx);
            }
            ModeResult taken = TakeValues(ctx.config, values);
            bytes = ConfigBytes(ctx.config);
            return taken;
          },
          WriteConfig};
}

// A script made anew of the document's lines.
Change ScriptChange(const std::vector<std::string>& lines) {
  return {[lines](Context& /*ctx*/, const DoorConfig* /*current*/, std::string& bytes) {
            bytes = ScriptBytes(lines);
            return ModeResult{};
          },
          [lines](Context& ctx) {
            for (const std::string& line : lines) WriteTextLine(ctx, ctx.state.OutputFile, line);
          }};
}

std::optional<ModeResult> ReadDocumentText(const CommandLine& args, FileModeServices& services,
                                           std::string& text, std::string& source) {
  const bool named = args.files.size() > 1;
  source = named ? args.files[1] : "(standard input)";
  std::FILE* in = named ? std::fopen(source.c_str(), "rb") : services.in;
  if (in == nullptr) {
    return Failure(kCannotRun, source + ": cannot be read: " + std::strerror(errno));
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  if (named) static_cast<void>(std::fclose(in));
  if (failed) return Failure(kCannotRun, source + ": cannot be read");
  return std::nullopt;
}

// The document's kind must be the file's: a configuration's values are
// not written into a script, nor a script into a configuration.
std::optional<ModeResult> MatchKinds(const std::string& name, const JsonDocument& document) {
  const bool config = document.kind == JsonDocument::Kind::Config;
  const std::string_view other = config ? kScriptExtension : kConfigExtension;
  if (!HasExtension(name, other)) return std::nullopt;
  return Failure(kCannotRun, name + ": the document is a " +
                                 std::string(config ? "configuration" : "script") +
                                 ", the file is not; nothing was written");
}

}  // namespace

ModeResult RunGetCommand(const CommandLine& args, FileModeServices& services) {
  std::vector<const ConfigLine*> keys;
  for (std::size_t i = 1; i < args.files.size(); ++i) {
    const ConfigLine* line = FindConfigKey(args.files[i]);
    if (line == nullptr) return UnknownKey(args.files[i]);
    keys.push_back(line);
  }
  if (keys.empty()) {
    for (const ConfigLine& line : ConfigLines()) keys.push_back(&line);
  }
  const bool bare = keys.size() == 1 && args.files.size() == 2;
  return WithFile(services, args.files.front(), kCannotRun,
                  [&](Context& /*ctx*/, const Untouched& file) {
                    const DoorConfig config = ConfigOfFile(services.reading, file.found);
                    ModeResult result;
                    // A value reaches the terminal as --show shows it: a
                    // control byte of the file never goes out raw.
                    for (const ConfigLine* line : keys) {
                      const std::string value = Visible(line->field.get(config), services.charset);
                      result.out += (bare ? "" : std::string(line->key) + "=") + value + "\n";
                    }
                    return result;
                  });
}

ModeResult RunSetCommand(const CommandLine& args, FileModeServices& services) {
  std::vector<Assignment> values;
  const std::vector<std::string> words(args.files.begin() + 1, args.files.end());
  if (auto refused = ParseAssignments(words, values)) return *refused;
  return ChangeFile(args, services, ConfigChange(values));
}

ModeResult RunApplyCommand(const CommandLine& args, FileModeServices& services) {
  std::string text;
  std::string source;
  if (auto refused = ReadDocumentText(args, services, text, source)) return *refused;
  NoTerminal console;
  Context ctx(console, services.files, services.rewrites);
  JsonDocument document;
  JsonRefusal refusal;
  if (!ReadJsonDocument(ctx, text, document, refusal)) {
    return Failure(refusal.value ? kRefused : kCannotRun,
                   source + ":" + std::to_string(refusal.line) + ":" +
                       std::to_string(refusal.column) + ": " + refusal.why +
                       "; nothing was written");
  }
  const std::string& name = args.files.front();
  if (auto refused = MatchKinds(name, document)) return *refused;
  if (document.kind == JsonDocument::Kind::Script) {
    return ChangeFile(args, services, ScriptChange(document.lines));
  }
  std::vector<Assignment> values;
  for (const ConfigLine& line : ConfigLines()) {
    const std::string& value = document.values[line.number - 1];
    values.push_back({&line, value, std::string(line.key) + "=" + value});
  }
  return ChangeFile(args, services, ConfigChange(values));
}

ModeResult RunShowJson(const CommandLine& args, FileModeServices& services) {
  return WithFile(services, args.files.front(), 1, [&](Context& ctx, const Untouched& file) {
    if (KindOfFile(services.reading, file.found) == FileKind::Config) {
      return ModeResult{0, ConfigToJson(ConfigOfFile(services.reading, file.found)), {}};
    }
    return ModeResult{0, ScriptToJson(ctx, ScriptOfFile(services.reading, file.found)), {}};
  });
}

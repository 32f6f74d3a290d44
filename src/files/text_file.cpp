#include "files/text_file.h"

#include "console/prompts.h"
#include "text/dos_lines.h"
#include "text/text_utils.h"

namespace {

constexpr int kEnd = -1;
// The lines written to a file are gathered and given to the system in one
// write when the file is closed or committed; a file that grows past this
// much goes in runs of about this size.
constexpr std::size_t kWriteRun = std::size_t{1} << 16;
constexpr const char* kWritePlace = "WriteTextLine";

void Reset(TextFile& file) {
  file.mode = TextFile::Mode::Closed;
  file.handle = -1;
  file.bufferPos = 0;
  file.bufferLen = 0;
  file.atEnd = false;
  file.pending.clear();
}

// The gathered lines go to the system, and are gone from the file's
// gathering whatever the write gives: a write that fails is not tried
// again.
DosCode WritePending(Context& ctx, TextFile& file) {
  if (file.mode != TextFile::Mode::Writing || file.pending.empty()) return dos::kOk;
  const std::string bytes = std::move(file.pending);
  file.pending.clear();
  return ctx.files.WriteFile(file.handle, bytes);
}

// A failed write halts as the line's own write would have.
void WritePendingOrHalt(Context& ctx, TextFile& file) {
  if (WritePending(ctx, file) != dos::kOk) HaltWithRuntimeError(dos::kDiskWriteError, kWritePlace);
}

}  // namespace

// What the close of a file whose bytes no longer count reports changes
// nothing: its handle is gone either way. Its gathered lines still go to
// the file first (a script that I writes under its own name keeps the
// lines written before the program was cut short, as they were written).
void AbandonText(Context& ctx, TextFile& file) {
  if (file.mode != TextFile::Mode::Closed) {
    const DosCode written = WritePending(ctx, file);
    static_cast<void>(written);
    const DosCode closed = ctx.files.CloseFile(file.handle);
    static_cast<void>(closed);
  }
  Reset(file);
}

namespace {

// As the run time does, opening a file that is still open closes it first,
// so that its handle is not lost.
void CloseIfOpen(Context& ctx, TextFile& file) { AbandonText(ctx, file); }

void RequireReading(const TextFile& file, std::string_view place) {
  if (file.mode != TextFile::Mode::Reading) HaltWithRuntimeError(dos::kFileNotOpen, place);
}

// The next byte without taking it; -1 at the physical end.
int Peek(Context& ctx, TextFile& file) {
  if (file.bufferPos < file.bufferLen)
    return static_cast<unsigned char>(file.buffer[file.bufferPos]);
  if (file.atEnd) return kEnd;
  int got = 0;
  DosCode code = ctx.files.ReadFile(file.handle, file.buffer, sizeof file.buffer, got);
  if (code != dos::kOk) HaltWithRuntimeError(dos::kDiskReadError, "ReadTextLine");
  file.bufferPos = 0;
  file.bufferLen = got;
  if (got == 0) {
    file.atEnd = true;
    return kEnd;
  }
  return static_cast<unsigned char>(file.buffer[0]);
}

// Opens a name with one of the file services and makes it the text file's
// handle; a file still open is closed first.
DosCode AttachFile(Context& ctx, TextFile& file, std::string_view name,
                   DosCode (DosFiles::*open)(std::string_view, int&), TextFile::Mode mode) {
  CloseIfOpen(ctx, file);
  int handle = -1;
  DosCode code = (ctx.files.*open)(name, handle);
  if (code != dos::kOk) return code;
  file.mode = mode;
  file.handle = handle;
  return dos::kOk;
}

// The plain text from the buffer's next byte on, up to the buffer's end or
// a byte that the splitter takes otherwise; false when there is none.
bool TakePlainRun(TextFile& file, DosLineSplitter& split) {
  const std::string_view rest =
      std::string_view(file.buffer, static_cast<std::size_t>(file.bufferLen))
          .substr(static_cast<std::size_t>(file.bufferPos));
  std::size_t n = 0;
  while (n < rest.size() && DosLineSplitter::IsPlainText(static_cast<unsigned char>(rest[n]))) {
    ++n;
  }
  if (n == 0) return false;
  split.TakeTextRun(rest.substr(0, n));
  file.bufferPos += static_cast<int>(n);
  return true;
}

}  // namespace

DosCode OpenTextForReading(Context& ctx, TextFile& file, std::string_view name) {
  return AttachFile(ctx, file, name, &DosFiles::OpenForReading, TextFile::Mode::Reading);
}

DosCode CreateTextForWriting(Context& ctx, TextFile& file, std::string_view name) {
  return AttachFile(ctx, file, name, &DosFiles::CreateForWriting, TextFile::Mode::Writing);
}

DosCode CreateTextReplacement(Context& ctx, TextFile& file, Rewrite& rewrite) {
  CloseIfOpen(ctx, file);
  int handle = -1;
  DosCode code = rewrite.CreateNewVersion(handle);
  if (code != dos::kOk) return code;
  file.mode = TextFile::Mode::Writing;
  file.handle = handle;
  return dos::kOk;
}

DosCode CommitText(Context& ctx, TextFile& file, Rewrite& rewrite, CommitKept& kept) {
  kept = CommitKept{};
  if (file.mode != TextFile::Mode::Writing) return dos::kFileNotOpen;
  WritePendingOrHalt(ctx, file);
  DosCode code = rewrite.Commit(file.handle, kept);
  Reset(file);  // the handle is closed either way
  return code;
}

DosCode CloseText(Context& ctx, TextFile& file) {
  if (file.mode == TextFile::Mode::Closed) return dos::kFileNotOpen;
  const DosCode written = WritePending(ctx, file);
  DosCode code = ctx.files.CloseFile(file.handle);
  Reset(file);
  if (written != dos::kOk) HaltWithRuntimeError(dos::kDiskWriteError, kWritePlace);
  return code;
}

std::string ReadTextLine(Context& ctx, TextFile& file, std::size_t width, LoneLf lf) {
  RequireReading(file, "ReadTextLine");
  using Role = DosLineSplitter::Role;
  DosLineSplitter split(width);
  split.StartLine();
  for (int b = Peek(ctx, file); b != kEnd; b = Peek(ctx, file)) {
    // Most of a line is plain text: it is taken a run at a time.
    if (split.TakesTextRun() && TakePlainRun(file, split)) continue;
    if (lf == LoneLf::EndsLine && b == '\n' && split.TakesTextRun()) {
      ++file.bufferPos;
      break;
    }
    const Role role = split.Take(static_cast<unsigned char>(b));
    if (role == Role::EndMark || role == Role::NextLine) break;
    ++file.bufferPos;
    if (role == Role::LfAfterCr) break;
  }
  return split.ReleaseText();
}

bool TextAtEnd(Context& ctx, TextFile& file) {
  RequireReading(file, "TextAtEnd");
  int b = Peek(ctx, file);
  return b == kEnd || b == kEndOfFileMark;
}

void WriteTextLine(Context& ctx, TextFile& file, std::string_view text) {
  if (file.mode != TextFile::Mode::Writing) HaltWithRuntimeError(dos::kFileNotOpen, kWritePlace);
  file.pending.append(text);
  file.pending.append(dos::kLineEnd);
  if (file.pending.size() >= kWriteRun) WritePendingOrHalt(ctx, file);
}

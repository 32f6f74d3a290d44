#include "check/reader_lines.h"

#include <cstdint>
#include <cstring>

#include "formats/script_format.h"

namespace {

constexpr int kEnd = -1;

// Whether a word holds a zero byte.
constexpr bool HasZeroByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  return ((word - kOnes) & ~word & kHighs) != 0;
}

// Where the first CR, LF or Ctrl-Z stands from `from` on (`end` when none
// does), looked for eight bytes at a time.
const char* FirstLineByte(const char* from, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const char* at = from;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if (HasZeroByte(word ^ (kOnes * '\r')) || HasZeroByte(word ^ (kOnes * '\n')) ||
        HasZeroByte(word ^ (kOnes * kEndOfFileMark))) {
      break;
    }
  }
  while (at != end && DosLineSplitter::IsPlainText(static_cast<unsigned char>(*at))) ++at;
  return at;
}

std::string TooLarge(const std::string& what) {
  return what + ", more than the " + std::to_string(kLargestReadFile) +
         " bytes that a script or a configuration can usefully hold";
}

}  // namespace

ReaderLines::ReaderLines(FileReading& files) : files_(files), split_(kScriptLineWidth) {}

ReaderLines::~ReaderLines() {
  if (handle_ >= 0) files_.Close(handle_);
}

ReadingResult ReaderLines::Open(const FoundFile& file) {
  std::uint64_t size = 0;
  ReadingResult opened = files_.Open(file, handle_, size);
  if (!opened.Ok() || size <= kLargestReadFile) return opened;
  files_.Close(handle_);
  handle_ = -1;
  return ReadingResult::Failed(TooLarge("it holds " + std::to_string(size) + " bytes"));
}

bool ReaderLines::Fill() {
  pos_ = 0;
  len_ = 0;
  if (!readError_.empty()) return false;
  const ReadingResult read = files_.Read(handle_, buffer_, sizeof buffer_, len_);
  if (!read.Ok()) {
    readError_ = read.Why().empty() ? "read failed" : read.Why();
    len_ = 0;
  }
  readBytes_ += len_;
  if (readBytes_ > kLargestReadFile) {
    readError_ = TooLarge("it grew past " + std::to_string(kLargestReadFile) + " bytes");
    len_ = 0;
  }
  return len_ > 0;
}

int ReaderLines::Peek() {
  if (pos_ == len_ && !Fill()) return kEnd;
  return static_cast<unsigned char>(buffer_[pos_]);
}

// Most of a line is plain text: it is taken a run at a time.
bool ReaderLines::TakePlainRun() {
  const char* const from = buffer_ + pos_;
  const char* const at = FirstLineByte(from, buffer_ + len_);
  if (at == from) return false;
  split_.TakeTextRun(std::string_view(from, static_cast<std::size_t>(at - from)));
  pos_ += static_cast<std::size_t>(at - from);
  return true;
}

// The bytes from the Ctrl-Z to the physical end, the Ctrl-Z not counted.
std::size_t ReaderLines::CountRest() {
  // `pos_` still stands on the Ctrl-Z, hence the 1 taken off: with 10 bytes buffered and `pos_` at
  // 3, 6 remain.
  std::size_t rest = len_ - pos_ - 1;
  pos_ = len_;
  while (Fill()) rest += len_;
  return rest;
}

bool ReaderLines::Next(ReaderLine& line) {
  if (ended_ || handle_ < 0) return false;
  using Role = DosLineSplitter::Role;
  split_.StartLine();
  line.editorLine = split_.EditorLine();
  bool any = false;
  for (int b = Peek(); b != kEnd; b = Peek()) {
    if (split_.TakesTextRun() && TakePlainRun()) {
      any = true;
      continue;
    }
    const Role role = split_.Take(static_cast<unsigned char>(b));
    if (role == Role::NextLine) break;
    if (role == Role::EndMark) {
      ctrlZ_ = true;
      ctrlZEditorLine_ = split_.EditorLine();
      bytesAfterCtrlZ_ = CountRest();
      break;
    }
    ++pos_;
    any = true;
    if (role == Role::LfAfterCr) break;
  }
  if (ctrlZ_ || Peek() == kEnd) ended_ = true;
  if (!any) return false;
  line.number = split_.Number();
  line.text = split_.Text();
  line.length = split_.Length();
  return true;
}

int FirstByteOf(FileReading& files, const FoundFile& file) {
  int handle = -1;
  std::uint64_t size = 0;
  if (!files.Open(file, handle, size).Ok()) return kEnd;
  char b = 0;
  std::size_t got = 0;
  const bool read = files.Read(handle, &b, 1, got).Ok();
  files.Close(handle);
  return read && got == 1 ? static_cast<unsigned char>(b) : kEnd;
}

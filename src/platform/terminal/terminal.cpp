// The terminal backend: its start and end, the screen drawn on the shadow
// grid and sent as frames, and the input that its waits bring. The
// control sequences it sends are listed, and defined, in
// escape_sequences.h.
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_services.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int kLongestWaitSettingMs = 1000;
// Input typed ahead goes at most this long without a frame: 30 a second.
constexpr int kDefaultFrameMs = 33;
constexpr int kUnknownSizeRows = 25;
constexpr int kMostRows = 255;
// The grid holds at least the rows the screen driver may take without
// asking the adapter (OVCRT), whatever the terminal's size.
constexpr int kFewestGridRows = 25;
constexpr std::size_t kStdinBufferSize = 4096;
// Past this much unwritten, a frame of input taken ahead is left out.
constexpr std::size_t kMostQueued = 131072;
// At the end, a terminal that takes nothing for this long is given up.
constexpr int kExitDrainMs = 200;
// Standard output is written in pieces that fit once poll says it can
// take more (the bell is one byte).
constexpr std::size_t kStdoutPiece = PIPE_BUF;
// The pause sleeps at most this long at once, so that a clock set meanwhile
// is seen within a second.
constexpr std::int64_t kLongestIdleMs = 1000;

// A time in milliseconds from the environment, 0 to 1000: how long a lone
// ESC waits for the rest of a sequence (BRINDSET_ESC_MS), how long input
// typed ahead goes without a frame (BRINDSET_FRAME_MS).
int MillisOfEnvironment(const char* name, int unset) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return unset;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return unset;
  return static_cast<int>(std::min<long>(ms, kLongestWaitSettingMs));
}

// The size at start; a terminal that does not tell is taken as 80 by 25.
void StartSize(int& rows, int& columns) {
  if (!tty::Size(rows, columns)) rows = columns = 0;
  if (columns == 0) columns = kScreenColumns;
  if (rows == 0) rows = kUnknownSizeRows;
  rows = std::min(rows, kMostRows);
}

// A terminal that cannot address its cursor cannot show a screen.
bool CanPlaceCursor(std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set; brindset needs a terminal that can place its cursor";
    return false;
  }
  if (std::strcmp(term, "dumb") == 0) {
    error = "TERM=dumb cannot place its cursor; brindset needs a terminal that can";
    return false;
  }
  return true;
}

}  // namespace

void TerminalPlatform::SetFaultHook(void (*hook)()) { term_signals::SetFaultHook(hook); }

std::unique_ptr<TerminalPlatform> TerminalPlatform::Open(std::string& error) {
  if (!tty::Open(error)) return nullptr;
  int rows = 0;
  int columns = 0;
  StartSize(rows, columns);
  Charset charset = Charset::Utf8;
  bool usable = CanPlaceCursor(error) && CharsetOfEnvironment(charset, error);
  if (usable && columns < kScreenColumns) {
    error = "the terminal is " + std::to_string(columns) +
            " columns wide; brindset needs at least " + std::to_string(kScreenColumns);
    usable = false;
  }
  if (!usable || !term_signals::Install(error)) {
    tty::Close();
    return nullptr;
  }
  if (!tty::EnterRaw(error)) {
    term_signals::Uninstall();
    tty::Close();
    return nullptr;
  }
  return std::unique_ptr<TerminalPlatform>(
      new TerminalPlatform(rows, columns, MillisOfEnvironment("BRINDSET_ESC_MS", kDefaultEscapeMs),
                           MillisOfEnvironment("BRINDSET_FRAME_MS", kDefaultFrameMs), charset));
}

// Nothing is sent yet: what the terminal shows outside the program's
// window stays, and the first clear blanks the window alone.
TerminalPlatform::TerminalPlatform(int rows, int columns, int escapeMs, int frameMs,
                                   Charset charset)
    : startRows_(rows),
      screen_(std::max(rows, kFewestGridRows), kUnknownCell),
      frameMs_(frameMs),
      view_(std::max(rows, kFewestGridRows), charset),
      wait_(charset, escapeMs, frames_),
      stdinIsConsole_(isatty(STDIN_FILENO) == 1) {
  SetTerminalSize(rows, columns);
}

TerminalPlatform::~TerminalPlatform() { Shutdown(); }

void TerminalPlatform::Shutdown() {
  if (!open_) return;
  Render();
  open_ = false;
  // The shell goes on at the start of a line.
  if (!view_.pen.placed || view_.pen.at.column != 0) {
    frames_.Queue(std::string{seq::kCarriageReturn, seq::kLineFeed});
  }
  frames_.Drain(kExitDrainMs);
  tty::RestoreModes();
  term_signals::Uninstall();
  tty::Close();
}

void TerminalPlatform::SetTerminalSize(int rows, int columns) {
  clip_ = {std::min(rows, screen_.Rows()), std::min(columns, kScreenColumns),
           columns <= kScreenColumns, rows <= screen_.Rows()};
}

// On a terminal smaller than the grid, the part shown moves as little as
// keeps the cursor in it.
void TerminalPlatform::FollowCursor() {
  auto follow = [](int& first, int at, int shown, int all) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    first = std::clamp(first, 0, all - shown);
  };
  follow(origin_.row, cursor_.row, clip_.rows, screen_.Rows());
  follow(origin_.column, cursor_.column, clip_.columns, kScreenColumns);
}

void TerminalPlatform::Render() {
  if (!dirty_ || !open_) return;
  dirty_ = false;
  heldSinceMs_ = -1;
  FollowCursor();
  const Position at{cursor_.row - origin_.row, cursor_.column - origin_.column};
  if (origin_ == Position{}) {
    // Straight into the frame buffer, after the frames queued before.
    if (frames_.HungUp()) return;
    std::string& out = frames_.Buffer();
    const std::size_t start = out.size();
    if (scrolled_ > 0) out += ScrollTerminal(view_, scrolled_, clip_, &screen_);
    if (scrolled_ < 0) view_.inStep = false;  // the cells moved, the terminal's did not
    scrolled_ = 0;
    AppendChanges(screen_, at, view_, clip_, out);
    screen_.ClearChanges();
    frames_.EndFrame(start);
    return;
  }
  scrolled_ = 0;
  ScreenGrid shown(clip_.rows, kUnknownCell);
  for (int r = 0; r < clip_.rows; ++r) {
    for (int c = 0; c < clip_.columns; ++c) {
      shown.Set(r, c, screen_.At(r + origin_.row, c + origin_.column));
    }
  }
  frames_.Queue(RenderChanges(shown, at, view_, clip_));
  view_.inStep = false;  // in step with the part shown, not with the grid's rows
}

// After a resize or a stop the terminal may show anything: its size is
// asked again and the window painted afresh.
void TerminalPlatform::Repaint() {
  int rows = 0;
  int columns = 0;
  if (tty::Size(rows, columns) && rows > 0 && columns > 0) SetTerminalSize(rows, columns);
  ForgetTerminal(view_);
  scrolled_ = 0;
  frames_.DropUnstarted();  // all of it is painted again
  Changed();
  Render();
}

void TerminalPlatform::SetCursorPosition(Position at) {
  cursor_ = {static_cast<std::uint8_t>(at.row), static_cast<std::uint8_t>(at.column)};
  Changed();
}

// Every attribute the program uses is 7, the terminal's default colours.
void TerminalPlatform::WriteGlyph(std::uint8_t code, std::uint8_t) {
  screen_.Put(cursor_.row, cursor_.column, code, kDefaultAttribute);
  Changed();
}

void TerminalPlatform::WriteGlyphs(std::string_view codes, std::uint8_t) {
  screen_.PutRun(cursor_.row, cursor_.column, codes, kDefaultAttribute);
  Changed();
}

void TerminalPlatform::ScrollWindowUp(std::uint8_t lines, std::uint8_t, std::uint8_t rows) {
  screen_.ScrollUp(lines, kDefaultAttribute, rows);
  Changed();
  bool wholeTerminal = rows == clip_.rows && clip_.bottomEdge && clip_.rightEdge &&
                       origin_ == Position{} && lines > 0 && lines < rows;
  scrolled_ = wholeTerminal && scrolled_ >= 0 ? scrolled_ + lines : -1;
}

// --- input ---

// A key already typed is taken without a frame; the screen goes out when
// the terminal has sent nothing more (a real wait), or once it has been
// held back too long while keys keep coming.
KeyStroke TerminalPlatform::WaitForKey() {
  if (!wait_.HasKey() && !wait_.Drained()) Wait(0, false, false);
  if (!wait_.HasKey()) {
    Render();
    while (!wait_.HasKey()) Wait(-1, false, false);
  } else {
    RenderIfHeldTooLong();
  }
  return wait_.TakeKey();
}

// Shows the screen and takes in what the terminal has sent so far, without
// waiting.
bool TerminalPlatform::KeyWaiting() {
  Render();
  if (!wait_.HasKey()) Wait(0, false, false);
  return wait_.HasKey();
}

// The pause's target is a time of day; the wait ends when a reading of the
// clock may be past it (or midnight has come), or something else came.
// Keys typed meanwhile wait for the next read.
void TerminalPlatform::IdleUntil(std::int32_t targetMillisOfDay) {
  Render();
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  GetTimeOfDay(hours, minutes, seconds, hundredths);
  const std::int64_t now = ((hours * 60LL + minutes) * 60 + seconds) * 1000 + hundredths * 10LL;
  std::int64_t ms =
      std::clamp<std::int64_t>(FirstReadingPast(targetMillisOfDay) - now, 0, kLongestIdleMs);
  Wait(static_cast<int>(ms), false, false);
}

// Asked once for each change at most: the clock is read for the first
// input taken after something was drawn. A due frame goes out at once, as
// far as the terminal takes it, and the wait of no time that sends it also
// acts on signals and keys that came meanwhile. While a whole batch waits
// unwritten, the frame is left out and the next brings its changes too: a
// terminal slower than the program gets fewer frames, not a growing queue.
void TerminalPlatform::RenderIfHeldTooLong() {
  if (!dirty_ || heldLooked_) return;
  heldLooked_ = true;
  const std::int64_t now = tty::NowMs();
  if (heldSinceMs_ < 0) heldSinceMs_ = now;
  if (now - heldSinceMs_ < frameMs_) return;
  if (frames_.Unwritten() < kMostQueued) Render();
  Wait(0, false, false);
}

// An answer of redirected input already read is taken without a frame, as
// a key typed ahead is.
int TerminalPlatform::ReadStdinByte() {
  if (stdinPos_ < stdinBuffer_.size()) {
    RenderIfHeldTooLong();
    return static_cast<unsigned char>(stdinBuffer_[stdinPos_++]);
  }
  if (stdinEnded_) return kStdinEnded;
  return RefillStdin();
}

// A read that filled the buffer may have left more waiting: that is taken
// without a frame too. Otherwise (and at the first read, when nothing
// tells yet) the screen goes out before the wait for more.
int TerminalPlatform::RefillStdin() {
  bool ready = stdinMayWait_ && Wait(0, true, false).stdinReady;
  if (!ready) Render();
  stdinBuffer_.resize(kStdinBufferSize);
  for (;;) {
    if (!ready && !Wait(-1, true, false).stdinReady) continue;
    ready = false;
    ssize_t n = read(STDIN_FILENO, stdinBuffer_.data(), stdinBuffer_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      stdinBuffer_.clear();
      stdinEnded_ = n == 0;
      return n == 0 ? kStdinEnded : kStdinFailed;
    }
    stdinMayWait_ = static_cast<std::size_t>(n) == stdinBuffer_.size();
    stdinBuffer_.resize(static_cast<std::size_t>(n));
    stdinPos_ = 1;
    return static_cast<unsigned char>(stdinBuffer_[0]);
  }
}

// While the program runs, standard output (the bell) waits in the one wait
// until it can take a piece; after the end, main's message goes at once.
DosCode TerminalPlatform::WriteStdout(std::string_view bytes) {
  while (!bytes.empty()) {
    if (open_ && !Wait(-1, false, true).stdoutReady) continue;
    ssize_t n = write(STDOUT_FILENO, bytes.data(), std::min(bytes.size(), kStdoutPiece));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return dos::kDiskWriteError;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return dos::kOk;
}

// The one wait; a terminal that was out of our hands is painted afresh.
TerminalWait::Ready TerminalPlatform::Wait(int timeoutMs, bool watchStdin, bool watchStdout) {
  const TerminalWait::Ready ready = wait_.Wait(timeoutMs, watchStdin, watchStdout);
  if (ready.repaint) Repaint();
  return ready;
}

// --- the other services ---

// The bell goes with the screen's output, in order.
void TerminalPlatform::Beep() {
  if (open_) frames_.Queue(std::string_view(&seq::kBell, 1));
}

// Asked once, at start: standard input does not change during the run.
bool TerminalPlatform::StdinIsConsole() { return stdinIsConsole_; }

std::optional<std::string> TerminalPlatform::GetEnv(std::string_view name) {
  return term_services::EnvironmentValue(name);
}

void TerminalPlatform::GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) {
  term_services::TimeOfDay(hours, minutes, seconds, hundredths);
}

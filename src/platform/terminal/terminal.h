// The terminal backend: the platform on the controlling terminal of a
// Linux process (any xterm-compatible terminal, the Linux console, tmux).
// The program draws on a shadow grid; when it waits (a key, an answer, the
// pause, the end) the changed cells go to the terminal in one frame, in its
// character set: one write when the terminal takes it. Keys come from the
// terminal's byte stream through the key decoder. A key or an answer
// already waiting (typed ahead, pasted, redirected) is taken without a
// frame: the screen goes out when the input has run dry, and at least
// every BRINDSET_FRAME_MS (33) milliseconds while it keeps coming.
//
// Every wait (a key, the menu's poll, the pause, redirected standard input,
// output that the terminal cannot take yet) is one poll on the terminal,
// on the signal pipe and, where asked, on standard input or output, until
// the next deadline: idle, the program does not wake. Output is queued and
// written as the terminal takes it, so a terminal that reads nothing holds
// up no signal.
//
// A terminal smaller than the window shows the part of it around the
// cursor: the row being answered and the rows above it, and the columns
// around the cursor on a narrower one. (Rather than a notice to make the
// terminal larger: with OVCRT the window is 25 rows on a terminal of 24,
// the commonest size, and the program must still be usable there.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen_grid.h"
#include "platform/terminal/frame_queue.h"
#include "platform/terminal/terminal_output.h"
#include "platform/terminal/terminal_wait.h"
#include "text/cp437.h"

class TerminalPlatform : public Console {
 public:
  // Opens /dev/tty in raw mode; on failure (no controlling terminal, a
  // TERM that cannot place the cursor, an unknown BRINDSET_CHARSET, fewer
  // than 80 columns) returns null and says why in `error`, having drawn
  // nothing.
  static std::unique_ptr<TerminalPlatform> Open(std::string& error);
  // What a fault signal's handler does before it restores the terminal
  // (the entry gives the one that puts back a file being rewritten); it
  // must be safe in a signal handler. Given before Open.
  static void SetFaultHook(void (*hook)());
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;
  // Draws what is left, as far as the terminal takes it in a moment, and
  // restores the terminal's modes. Safe to call twice.
  void Shutdown();

  // --- Console ---
  Position ReadCursor() override { return cursor_; }
  void SetCursorPosition(Position at) override;
  void WriteGlyph(std::uint8_t code, std::uint8_t attribute) override;
  void WriteGlyphs(std::string_view codes, std::uint8_t attribute) override;
  void ScrollWindowUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t rows) override;
  int StartRows() override { return startRows_; }
  KeyStroke WaitForKey() override;
  bool KeyWaiting() override;
  void Beep() override;
  bool StdinIsConsole() override;
  int ReadStdinByte() override;
  DosCode WriteStdout(std::string_view bytes) override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void GetTimeOfDay(int& hours, int& minutes, int& seconds, int& hundredths) override;
  void IdleUntil(std::int32_t targetMillisOfDay) override;

 private:
  TerminalPlatform(int rows, int columns, int escapeMs, int frameMs, Charset charset);

  // --- drawing ---
  void SetTerminalSize(int rows, int columns);
  void FollowCursor();
  // The changes since the last time, queued for the terminal.
  void Render();
  // Input already waiting is taken without a frame: the screen goes out
  // when the input is drained, or once it has been held back for
  // frameMs_ while input keeps coming.
  void RenderIfHeldTooLong();
  // Something was drawn or moved: the next frame has work.
  void Changed() {
    dirty_ = true;
    heldLooked_ = false;
  }
  void Repaint();

  // --- input ---
  // The one wait, and a repaint where the terminal was out of our hands.
  TerminalWait::Ready Wait(int timeoutMs, bool watchStdin, bool watchStdout);
  int RefillStdin();

  bool open_ = true;
  int startRows_;  // the terminal's rows at start: the adapter's answer
  ScreenGrid screen_;
  Position cursor_;
  bool dirty_ = true;  // the screen or the cursor changed
  // Since the last change, input taken has looked whether the frame held
  // back is due.
  bool heldLooked_ = false;
  int frameMs_;
  std::int64_t heldSinceMs_ = -1;  // when a frame was first held back; -1: none
  TerminalView view_;
  Clip clip_;
  Position origin_;  // the cell of the grid at the terminal's top left
  // Rows the whole window has scrolled since the last drawing, where the
  // window is the whole terminal (the terminal can then scroll too); -1
  // when something else moved the cells meanwhile.
  int scrolled_ = 0;
  FrameQueue frames_;
  TerminalWait wait_;
  bool stdinIsConsole_;
  std::vector<char> stdinBuffer_;
  std::size_t stdinPos_ = 0;
  // The last read filled the buffer: more may wait.
  bool stdinMayWait_ = false;
  bool stdinEnded_ = false;
};
